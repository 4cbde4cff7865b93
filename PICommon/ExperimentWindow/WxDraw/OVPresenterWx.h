#pragma once
// The generic presenter: draws with toolkit device contexts into a back buffer the size of the
// screen and copies it to the experiment window on every forced update. No frame clock, no
// onsets of its own.

#include "OrvaneSDK/OVPresenter.h"

#include <wx/bitmap.h>

class wxMemoryDC;

namespace OrvaneSDK {

class OV_SDK_API OVSdkBitmapWx : public OVSdkBitmapFromFile {
 public:
  explicit OVSdkBitmapWx(const wxString& path);
  const wxBitmap& GetBitmap() const { return m_Bitmap; }

 private:
  wxBitmap m_Bitmap;
};

class OV_SDK_API OVSdkBitmapBufferWx : public OVSdkOffscreenBitmap {
 public:
  OVSdkBitmapBufferWx(const OVSdkStimPosition& position, const OVSdkStimSize& size);
  OVSdkBitmapBufferWx(int width, int height, int depth);
  // Resizes the bitmap only; the base's width and height stay as they were.
  bool SetSize(unsigned width, unsigned height, unsigned depth) override;
  wxBitmap& GetBitmap() { return m_Bitmap; }
  const wxBitmap& GetBitmap() const { return m_Bitmap; }

 private:
  wxBitmap m_Bitmap;
};

class OV_SDK_API OVPresenterWx : public OVPresenterBase {
 public:
  OVPresenterWx();
  ~OVPresenterWx() override;

  int GetPlugInID() const override { return 4000; }
  bool GetString(int id, wxString& text) const override;
  bool ManuallyKeepsOffscreenBuffer() const override { return true; }
  OVSdkOffscreenBitmap* CreateBitmap(OVSdkStimPosition& position, OVSdkStimSize& size, bool transparent) override;
  OVSdkBitmapFromFile* CreateBitmap(const wxString& path) override;
  void DeleteBitmap(OVSdkBitmapFromFile* bitmap) const override { delete bitmap; }
  void DeleteBitmap(OVSdkOffscreenBitmap* bitmap) const override { delete bitmap; }
  bool IsFileReadable(const wxFileName& name) const override;
  bool ExperimentWindowHasKeyboardFocus() const override { return false; }
  bool Start(boost::function<void(bool, bool)> done, bool previewOnly, bool smallWindow) override;
  void Terminate() override;
  int DrawBitmap(const OVSdkBitmapFromFile* bitmap, bool keepBackground, OVSdkOffscreenBitmap& buffer,
                 const wxRect* rect) override;
  int DrawBitmapIntoExperimentWindow(const OVSdkBitmapBase* bitmap, bool keepBackground, const wxRect* rect,
                                     bool forceUpdate) override;
  int DrawBitmapIntoWidget(const OVSdkBitmapBase* bitmap, wxDC& dc, bool keepBackground, wxWindow* window,
                           const wxRect* rect) override;
  int DrawTextOffscreen(const wxString& text, const Interface_NonPersistentFont& font, const wxRect& rect,
                        OVSdkOffscreenBitmap& buffer, const wchar_t& wrapChar) override;
  int DrawTextIntoExperimentWindow(const wxString& text, const Interface_NonPersistentFont& font, const wxRect& rect,
                                   const wchar_t& wrapChar, bool forceUpdate, bool clip, int n) override;
  void EraseScreen(bool forceUpdate) override;
  void EraseStim(const wxRect& rect, bool forceUpdate) override;
  void ForceUpdates() override;
  void DrawSolidColoredPatch(const wxRect& rect, const wxColour& line, const wxColour& fill) override;
  void DrawGrid() override;
  void FillWindowWithExperimentBackgroundColor(wxWindow* window, wxDC* dc) override;
  void GetPresenterTextExtent(const wxString& text, int* width, int* height, const wxFont* font) override;
  int GetTextHeightForFont(const wxFont* font) override;
  void DrawOneLabeledRectangle(const wxRect& rect, const wxColour& colour, const wxString& label) override;
  virtual void DrawLine(wxPoint from, wxPoint to, const wxColour& colour);  // 46

  void ForceUpdates(wxDC* dc);
  // Scales bitmap into target on dc; nothing is drawn for an empty bitmap or target.
  static void DrawBitmapIntoContext(const wxBitmap& bitmap, bool keepBackground, wxDC* dc, wxRect target);
  void HelperForDrawingBitmap(wxDC* dc, const OVSdkBitmapBase* bitmap, bool keepBackground, const wxRect* rect);
  void DrawTextIntoContext(const wxString& text, const Interface_NonPersistentFont& font, const wxRect& rect,
                           const wchar_t& wrapChar, wxDC* dc);
  void DoDrawRect(const wxRect& rect, const wxColour& colour, const wxBrush& brush);

  // The back buffer and its device context (null before Start); the back buffer may be given
  // directly for drawing without a window.
  wxMemoryDC* GetMemoryDC() const { return m_pMemDC; }
  OVSdkBitmapBufferWx* GetBackBuffer() const { return m_pBackBuffer; }
  bool MakeBackBuffer(const wxSize& size);

 private:
  void DeleteBackBuffer();

  OVSdkBitmapBufferWx* m_pBackBuffer = nullptr;
  wxMemoryDC* m_pMemDC = nullptr;
};

}  // namespace OrvaneSDK
