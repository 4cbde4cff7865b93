/*
 * Drawing requests for the experiment window become short strings in one shared list, in call
 * order, while offscreen, widget, patch and grid requests return without leaving an entry. Both
 * bitmap factories hand back null, so words take the path that draws straight into the window and
 * shows up in the list. Measuring depends only on the characters and never touches the list, so
 * layout can run between two checks without disturbing them.
 */
#pragma once
// A presenter without a window: text is measured by a fixed rule (10 pixels a character, 22 for
// "W", 20 pixels a line) and every drawing call is written down, so layouts and drawing orders
// can be checked exactly.
#include "OrvaneSDK/OVPresenter.h"

#include <string>
#include <vector>

class RecordingPresenter : public OrvaneSDK::OVPresenterBase {
 public:
  RecordingPresenter() { SetPresenterRect(wxRect(0, 0, 1000, 800)); }
  // Nothing in the class empties the list; a test clears it just before the step it wants to
  // observe.
  std::vector<std::string> calls;

  // wxRect(40, -30, 20, 20) becomes "40,-30,20x20". It is public and static so that tests build
  // their expected entries with the same format.
  static std::string R(const wxRect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "x" +
           std::to_string(r.height);
  }
  int GetPlugInID() const override { return 4999; }
  int GetYAxisOrientation() override { return 1; }
  bool ManuallyKeepsOffscreenBuffer() const override { return false; }
  OrvaneSDK::OVSdkOffscreenBitmap* CreateBitmap(OrvaneSDK::OVSdkStimPosition&, OrvaneSDK::OVSdkStimSize&,
                                                bool) override {
    return nullptr;  // words then draw themselves
  }
  OrvaneSDK::OVSdkBitmapFromFile* CreateBitmap(const wxString&) override { return nullptr; }
  void DeleteBitmap(OrvaneSDK::OVSdkBitmapFromFile* b) const override { delete b; }
  void DeleteBitmap(OrvaneSDK::OVSdkOffscreenBitmap* b) const override { delete b; }
  bool IsFileReadable(const wxFileName&) const override { return false; }
  bool ExperimentWindowHasKeyboardFocus() const override { return true; }
  bool Start(boost::function<void(bool, bool)>, bool, bool) override { return true; }
  void Terminate() override {}
  int DrawBitmap(const OrvaneSDK::OVSdkBitmapFromFile*, bool, OrvaneSDK::OVSdkOffscreenBitmap&,
                 const wxRect*) override {
    return 0;
  }
  int DrawBitmapIntoExperimentWindow(const OrvaneSDK::OVSdkBitmapBase*, bool, const wxRect* r, bool) override {
    calls.push_back("bitmap " + R(*r));
    return 0;
  }
  int DrawBitmapIntoWidget(const OrvaneSDK::OVSdkBitmapBase*, wxDC&, bool, wxWindow*, const wxRect*) override {
    return 0;
  }
  int DrawTextOffscreen(const wxString&, const OrvaneSDK::Interface_NonPersistentFont&, const wxRect&,
                        OrvaneSDK::OVSdkOffscreenBitmap&, const wchar_t&) override {
    return 0;
  }
  int DrawTextIntoExperimentWindow(const wxString& text, const OrvaneSDK::Interface_NonPersistentFont&, const wxRect& r,
                                   const wchar_t&, bool, bool, int) override {
    calls.push_back("text '" + std::string(text.utf8_str()) + "' " + R(r));
    return 0;
  }
  void EraseScreen(bool) override { calls.push_back("erase screen"); }
  void EraseStim(const wxRect& r, bool) override { calls.push_back("erase " + R(r)); }
  void ForceUpdates() override { calls.push_back("update"); }
  void DrawSolidColoredPatch(const wxRect&, const wxColour&, const wxColour&) override {}
  void DrawGrid() override {}
  void FillWindowWithExperimentBackgroundColor(wxWindow*, wxDC*) override {}
  // The font is ignored, and either result pointer may be null.
  void GetPresenterTextExtent(const wxString& text, int* w, int* h, const wxFont*) override {
    int width = 0;
    // "ab " measures 30 with its space. At 22, a W is no whole multiple of the other characters,
    // so rounding becomes visible in tests.
    for (wxUniChar c : text) width += c == 'W' ? 22 : 10;
    if (w) *w = width;
    if (h) *h = 20;
  }
  int GetTextHeightForFont(const wxFont*) override { return 20; }
  void DrawOneLabeledRectangle(const wxRect&, const wxColour&, const wxString&) override {}
};
