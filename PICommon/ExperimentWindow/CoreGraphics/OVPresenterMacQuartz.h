#pragma once
// The primary presenter: draws the experiment window through the bottom-left graphics layer
// (Cairo/Pango) and marks stimulus onsets at the display's frame boundary.

#include "OrvaneSDK/OVPresenter.h"
#include "Platform/Graphics.h"
#include "Platform/Text.h"
#include "Platform/WindowSurface.h"

#include <list>
#include <map>
#include <memory>
#include <vector>

#include <wx/longlong.h>

class wxPaintEvent;
class wxSizeEvent;

namespace OrvaneSDK {

class OVPresenterMacQuartz;

// Centre-offset rectangle to a bottom-left layer rectangle.
Tavrel::Gfx::Rect ConvertRect(const wxRect& r, const wxSize& target);
Tavrel::Gfx::Color ToGfxColor(const wxColour& c);

// A picture read from a file.
class OV_SDK_API OVSdkBitmapCGImageRef : public OVSdkBitmapFromFile {
 public:
  explicit OVSdkBitmapCGImageRef(const wxString& path);
  // A picture already decoded from path.
  OVSdkBitmapCGImageRef(const wxString& path, const Tavrel::Gfx::Image& decoded);
  ~OVSdkBitmapCGImageRef() override;
  // Loads path; unless force, the current path is refused. True when a picture is loaded.
  bool SetFileName_Internal(const wxString& path, bool force);
  void ReleaseBitmap();
  const Tavrel::Gfx::Image& GetImage() const { return m_Image; }
  // The decoder's text of the last failed load ("" after a success).
  const wxString& GetLastError() const { return m_LastError; }

 private:
  Tavrel::Gfx::Image m_Image;
  wxString m_LastError;
};

// An offscreen buffer: a layer that events draw into, with a bitmap copy beside it.
class OV_SDK_API OVSdkBitmapBufferCGBitmapContext : public OVSdkOffscreenBitmap {
 public:
  OVSdkBitmapBufferCGBitmapContext(OVSdkStimPosition& position, OVSdkStimSize& size, bool transparent);
  ~OVSdkBitmapBufferCGBitmapContext() override;
  // A resized buffer is always opaque.
  bool SetSize(unsigned width, unsigned height, unsigned depth) override;
  bool SetSize(unsigned width, unsigned height, unsigned bitsPerComponent, unsigned depth, bool transparent);
  bool CreateOffscreenBuffer();
  void DestroyOffscreenBuffer();
  // What callers draw into.
  Tavrel::Gfx::Context* GetBitmapContext() const { return m_Layer ? &m_Layer->GetContext() : nullptr; }
  // What the presenter copies into the window.
  Tavrel::Gfx::Layer* GetLayerRef() const { return m_Layer.get(); }
  // Marks the bitmap copy out of date with the layer; it is brought up to date when asked for,
  // so preparing a stimulus copies its pixels only once.
  void RecreateImageRef() const { m_SnapshotStale = true; }
  const Tavrel::Gfx::Context* GetSnapshotContext() const;
  bool IsTransparent() const { return m_Transparent; }
  // Takes this buffer for a stimulus of the given position and size when its pixels have the
  // same dimensions and kind; false (nothing changed) otherwise.
  bool Reuse(const OVSdkStimPosition& position, const OVSdkStimSize& size, bool transparent);

 private:
  std::unique_ptr<Tavrel::Gfx::Context> m_BitmapContext;
  std::unique_ptr<Tavrel::Gfx::Layer> m_Layer;
  bool m_Transparent;
  unsigned m_BitsPerComponent = 8;
  unsigned m_Depth = 32;
  mutable bool m_SnapshotStale = false;
};

class OV_SDK_API OVPresenterMacQuartz : public OVPresenterBase {
 public:
  OVPresenterMacQuartz();
  ~OVPresenterMacQuartz() override;

  int GetPlugInID() const override { return 4010; }
  bool GetString(int id, wxString& text) const override;
  int GetYAxisOrientation() override { return 1; }
  bool ManuallyKeepsOffscreenBuffer() const override { return false; }
  OVSdkOffscreenBitmap* CreateBitmap(OVSdkStimPosition& position, OVSdkStimSize& size, bool transparent) override;
  OVSdkBitmapFromFile* CreateBitmap(const wxString& path) override;
  void DeleteBitmap(OVSdkBitmapFromFile* bitmap) const override;
  void DeleteBitmap(OVSdkOffscreenBitmap* bitmap) const override;
  bool IsFileReadable(const wxFileName& name) const override;
  bool ExperimentWindowHasKeyboardFocus() const override { return true; }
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
  bool InitSdkWindow() override;
  int GetTextHeightForFont(const wxFont* font) override;
  void DrawOneLabeledRectangle(const wxRect& rect, const wxColour& colour, const wxString& label) override;
  virtual void DestroySdkWindow_fixme();  // 46

  // Shows what was drawn into ctx. For the window: flush to the screen and record the onset
  // (the next frame's start where the display gives vertical blanks, else the flush's
  // completion); for any other context only synchronise it.
  void ForceUpdates(Tavrel::Gfx::Context* ctx);
  void DrawImageIntoContext(const Tavrel::Gfx::Image* image, const Tavrel::Gfx::Layer* layer, bool keepBackground,
                            Tavrel::Gfx::Context* ctx, const Tavrel::Gfx::Rect& rect, bool forceUpdate);
  void HelperForDrawingBitmap(Tavrel::Gfx::Context* ctx, wxSize size, const OVSdkBitmapBase* bitmap,
                              bool keepBackground, const wxRect* rect, bool forceUpdate, bool flipped);
  void AutoWrapTextThenDrawTextIntoContext(const wxString& text, const Interface_NonPersistentFont& font,
                                           Tavrel::Gfx::Rect area, const wchar_t& wrapChar, Tavrel::Gfx::Context* ctx,
                                           bool forceUpdate, bool);
  void FillRectWithBackgroundColor_CallerAlreadyHasContextSaver(Tavrel::Gfx::Context* ctx,
                                                                const Tavrel::Gfx::Rect& rect);

  // The window context (null while the window is not set up).
  Tavrel::Gfx::WindowSurface* GetWindowContext() const { return m_WindowContext.get(); }

 private:
  wxSize PresenterSize() const;
  void BindWindowSurface();
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);

  // Flushes the window and answers the run time its pixels reached the screen.
  double FlushAndTakeOnset();
  // Without frames an update is on the screen as soon as it is flushed: a stimulus presented
  // ahead of its due moment is held until then, less what a flush takes.
  void HoldUntilDue();

  OVSdkBitmapBufferCGBitmapContext* TakeSpareBuffer(const OVSdkStimPosition& position, const OVSdkStimSize& size,
                                                    bool transparent);
  // Spare buffers and decoded pictures live for one run.
  void ReleaseRunCaches();

  std::unique_ptr<Tavrel::Gfx::WindowSurface> m_WindowContext;
  mutable std::vector<std::unique_ptr<OVSdkBitmapBufferCGBitmapContext>> m_SpareBuffers;
  // What tells a picture file changed on disk since it was decoded: a file written again within
  // the same second, or replaced by another of the same size, counts as changed.
  struct FileStamp {
    long long modifiedNs = -1;
    long long size = -1;
    unsigned long long inode = 0;
    bool operator==(const FileStamp& o) const {
      return modifiedNs == o.modifiedNs && size == o.size && inode == o.inode;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
  };
  static FileStamp StampOf(const wxString& path);
  std::map<wxString, std::pair<FileStamp, Tavrel::Gfx::Image>> m_DecodedPictures;
  // Outside runs: the pictures decoded last, newest first.
  struct RecentPicture {
    wxString path;
    FileStamp stamp;
    Tavrel::Gfx::Image image;
  };
  std::list<RecentPicture> m_RecentPictures;
  void KeepRecentPicture(const wxString& path, const FileStamp& stamp, const Tavrel::Gfx::Image& image);
  bool m_HasVerticalBlank = false;
  // How long recent flushes took until their pixels were shown, ms.
  std::vector<double> m_FlushTimes;
  size_t m_NextFlushTime = 0;
};

}  // namespace OrvaneSDK
