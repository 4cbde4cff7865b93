/*
 * Stands in for a real presenter so that code drawing through the base class can run without a
 * window or bitmaps. State passes through two public fields, one set by the test and one read by
 * it, and through the onset kept by the base class. The other overrides return fixed answers or do
 * nothing, so no call order is needed.
 */
#pragma once
// A presenter that draws nothing: it answers text sizes of ten pixels per character, 12 high,
// counts erasures and marks an onset of 1234 when a bitmap goes into the window.
#include "OrvaneSDK/OVPresenter.h"

namespace OrvaneSDK {

class FakePresenter : public OVPresenterBase {
 public:
  // Handed back unchanged by GetYAxisOrientation, so a test may assign it at any time to switch
  // orientation.
  int yAxis = -1;
  int GetPlugInID() const override { return 4000; }
  int GetYAxisOrientation() override { return yAxis; }
  bool ManuallyKeepsOffscreenBuffer() const override { return false; }
  // Both overloads give null, so callers get no bitmap to own and DeleteBitmap has nothing to
  // free.
  OVSdkOffscreenBitmap* CreateBitmap(OVSdkStimPosition&, OVSdkStimSize&, bool) override { return nullptr; }
  OVSdkBitmapFromFile* CreateBitmap(const wxString&) override { return nullptr; }
  void DeleteBitmap(OVSdkBitmapFromFile*) const override {}
  void DeleteBitmap(OVSdkOffscreenBitmap*) const override {}
  bool IsFileReadable(const wxFileName&) const override { return false; }
  bool ExperimentWindowHasKeyboardFocus() const override { return true; }
  // Reports success but drops the callback without calling it.
  bool Start(boost::function<void(bool, bool)>, bool, bool) override { return true; }
  void Terminate() override {}
  int DrawBitmap(const OVSdkBitmapFromFile*, bool, OVSdkOffscreenBitmap&, const wxRect*) override { return 0; }
  // The only drawing call that sets an onset; text drawing leaves the last one as it was.
  int DrawBitmapIntoExperimentWindow(const OVSdkBitmapBase*, bool, const wxRect*, bool) override {
    SetLastStimOnset(1234);
    return 0;
  }
  int DrawBitmapIntoWidget(const OVSdkBitmapBase*, wxDC&, bool, wxWindow*, const wxRect*) override { return 0; }
  int DrawTextOffscreen(const wxString&, const Interface_NonPersistentFont&, const wxRect&, OVSdkOffscreenBitmap&,
                        const wchar_t&) override {
    return 0;
  }
  int DrawTextIntoExperimentWindow(const wxString&, const Interface_NonPersistentFont&, const wxRect&, const wchar_t&,
                                   bool, bool, int) override {
    return 0;
  }
  // Only whole-screen erasures count; EraseStim leaves the counter alone.
  void EraseScreen(bool) override { ++erased; }
  void EraseStim(const wxRect&, bool) override {}
  void ForceUpdates() override {}
  void DrawSolidColoredPatch(const wxRect&, const wxColour&, const wxColour&) override {}
  void DrawGrid() override {}
  void FillWindowWithExperimentBackgroundColor(wxWindow*, wxDC*) override {}
  // The font is ignored: "abc" measures 30 by 12, an empty text 0 by 12. Both pointers must be
  // valid.
  void GetPresenterTextExtent(const wxString& t, int* w, int* h, const wxFont*) override {
    *w = 10 * static_cast<int>(t.length());
    *h = 12;
  }
  // Must agree with the height GetPresenterTextExtent gives.
  int GetTextHeightForFont(const wxFont*) override { return 12; }
  void DrawOneLabeledRectangle(const wxRect&, const wxColour&, const wxString&) override {}
  int erased = 0;
};

}  // namespace OrvaneSDK
