#pragma once
// Presenters (the experiment window), media players and audio engines.
// The order of the virtual members is part of the binary contract with plug-ins.
#include "OrvaneSDK/OVSdkBase.h"
#include "OrvaneSDK/OVSdkBitmap.h"

#include <boost/weak_ptr.hpp>
class wxTopLevelWindow;

namespace OrvaneSDK {

class Interface_StreamableInputFile;

// One kind of stimulus file a presenter or engine can read.
struct OV_SDK_API OVStimFileType {
  wxString m_Description;              // "PNG image"
  std::vector<wxString> m_Extensions;  // lower case, without the dot
  int m_FileType = 1;                  // OVSdkBaseStimFile::OVSdkFileType
  bool IsExtensionSupported(const wxString& extension) const;
  // "WAVE sound (*.wav), AIFF sound (*.aif, *.aiff)"; "none" for no types.
  static wxString SupportedTypesDescriptionString(const std::vector<const OVStimFileType*>& types);
};

class OV_SDK_API OVPresenterCore : public OVSdkBase {
 public:
  OVPresenterCore();
  ~OVPresenterCore() override;

  // Open-file filters (ids 100, 101) come from the supported types; other ids as OVSdkBase.
  bool GetString(int id, wxString& text) const override;

  virtual int GetXAxisOrientation() = 0;  // 17
  virtual int GetYAxisOrientation() = 0;  // 18

  // An open-file filter of `types`: every type after the combined entry, or the combined entry
  // alone when `combinedOnly`.
  static wxString GetFileFilterString(const std::vector<const OVStimFileType*>& types, bool combinedOnly);

  void InitializeWithWxPresenterCommonTypes();
  void InitializeWithMacQuartzSupportedTypes();
  void InitializeWithPortAudioSupportedTypes();
  void InitializeWithQuickTimeSupportedTypes();
  // A hidden top-level window where plug-ins park windows between uses. It lives while anyone
  // holds it; destroying it is its owner's affair.
  static boost::shared_ptr<wxWindow> GetHiddenWindow_DontCallDestroyOnTheResult();
  const std::vector<OVStimFileType>& GetSupportedTypes() const { return m_SupportedTypes; }
  // Whether one of the supported types has the extension.
  bool SupportsExtension(const wxString& extension) const;

  // The drawing area (x, y, width, height in pixels).
  wxRect GetPresenterRect() const { return m_PresenterRect; }
  void SetPresenterRect(const wxRect& rect) { m_PresenterRect = rect; }
  // Converts in place from user space (centre offset, y per GetYAxisOrientation) to top-left
  // window coordinates of `target` (the drawing area when null).
  void ConvertUserToTopLeftSpace(wxRect& rect, const wxSize* target = nullptr);

 protected:
  std::vector<OVStimFileType> m_SupportedTypes;
  wxRect m_PresenterRect;
};

class OV_SDK_API Interface_StreamingMediaPresenterPlugin : public OVPresenterCore {
 public:
  virtual bool CanHandleThisFileType(const wxString& extension) = 0;  // 19
  virtual bool IsPreferred() const { return false; }                  // 20
  // The file object is not loaded yet; empty when the engine cannot make one.
  virtual boost::shared_ptr<Interface_StreamableInputFile> CreateStreamingMediaFile(const wxString& path) = 0;  // 21
};

class OV_SDK_API OVPresenterBase : public OVPresenterCore {
 public:
  OVPresenterBase();
  ~OVPresenterBase() override;

  int GetXAxisOrientation() override { return 1; }        // 17
  int GetYAxisOrientation() override { return -1; }       // 18
  virtual bool ManuallyKeepsOffscreenBuffer() const = 0;  // 19
  virtual OVSdkOffscreenBitmap* CreateBitmap(OVSdkStimPosition& position, OVSdkStimSize& size,
                                             bool transparent) = 0;                           // 20
  virtual OVSdkBitmapFromFile* CreateBitmap(const wxString& path) = 0;                        // 21
  virtual void DeleteBitmap(OVSdkBitmapFromFile* bitmap) const = 0;                           // 22
  virtual void DeleteBitmap(OVSdkOffscreenBitmap* bitmap) const = 0;                          // 23
  virtual bool IsFileReadable(const wxFileName& name) const = 0;                              // 24
  virtual bool ExperimentWindowHasKeyboardFocus() const = 0;                                  // 25
  virtual wxSize GetTextSize(const wxString& text, const Interface_NonPersistentFont& font);  // 26
  // Lines end at line breaks, carriage returns and the wrap character.
  virtual wxSize GetTextSizeConsideringAutowrapChars(const wxString& text, const Interface_NonPersistentFont& font,
                                                     wchar_t wrapChar);  // 27
  // `done(ok, cancelled)` is called when the presenter has started.
  virtual bool Start(boost::function<void(bool, bool)> done, bool previewOnly,
                     bool smallWindow) = 0;  // 28
  virtual void Terminate() = 0;              // 29
  virtual int DrawBitmap(const OVSdkBitmapFromFile* bitmap, bool keepBackground, OVSdkOffscreenBitmap& buffer,
                         const wxRect* rect) = 0;  // 30
  virtual int DrawBitmapIntoExperimentWindow(const OVSdkBitmapBase* bitmap, bool keepBackground, const wxRect* rect,
                                             bool forceUpdate) = 0;  // 31
  virtual int DrawBitmapIntoWidget(const OVSdkBitmapBase* bitmap, wxDC& dc, bool keepBackground, wxWindow* window,
                                   const wxRect* rect) = 0;  // 32
  virtual int DrawTextOffscreen(const wxString& text, const Interface_NonPersistentFont& font, const wxRect& rect,
                                OVSdkOffscreenBitmap& buffer,
                                const wchar_t& wrapChar) = 0;  // 33
  virtual int DrawTextIntoExperimentWindow(const wxString& text, const Interface_NonPersistentFont& font,
                                           const wxRect& rect, const wchar_t& wrapChar, bool forceUpdate, bool clip,
                                           int n) = 0;               // 34
  virtual void EraseScreen(bool forceUpdate) = 0;                    // 35
  virtual void EraseStim(const wxRect& rect, bool forceUpdate) = 0;  // 36
  virtual void ForceUpdates() = 0;                                   // 37
  virtual void DrawSolidColoredPatch(const wxRect& rect, const wxColour& line,
                                     const wxColour& fill) = 0;                          // 38
  virtual void DrawGrid() = 0;                                                           // 39
  virtual void FillWindowWithExperimentBackgroundColor(wxWindow* window, wxDC* dc) = 0;  // 40
  virtual int LastStimOnset() { return m_LastStimOnset; }                                // 41
  virtual void GetPresenterTextExtent(const wxString& text, int* width, int* height,
                                      const wxFont* font) = 0;  // 42
  // Creates the experiment window (full screen unless a window rectangle was asked for).
  virtual bool InitSdkWindow();                              // 43
  virtual int GetTextHeightForFont(const wxFont* font) = 0;  // 44
  virtual void DrawOneLabeledRectangle(const wxRect& rect, const wxColour& colour,
                                       const wxString& label) = 0;  // 45

  // The presenter every visual event draws through; set by the editor at start-up.
  static OVPresenterBase* GetActivePresenter();
  static void SetActivePresenter(OVPresenterBase* presenter);

  // Draws `bitmap` into the experiment window at `rect` and marks the stimulus onset.
  int PresentBitmap(const OVSdkBitmapBase* bitmap, const OVSdkStimPresentation& options, const wxRect& rect, int code);
  // Tells the listeners (screenshots, lab broadcasts) that an event was painted.
  void MulticastPaintingOneEvent(bool deferred, int code, wxRect rect);
  typedef boost::function<void(bool deferred, int code, wxRect rect)> PaintingListener;
  void SetPaintingListener(PaintingListener listener) { m_PaintingListener = listener; }
  // Runs after erasing while previewing (the editor's preview refresh).
  void DoPreviewRelatedTasks();
  void SetPreviewTask(boost::function<void()> task) { m_PreviewTask = task; }

  bool OnlyPreviewingNow() const { return m_OnlyPreviewing; }
  void SetOnlyPreviewing(bool previewing) { m_OnlyPreviewing = previewing; }
  wxWindow* GetExperimentWindow() const { return m_pExperimentWindow; }
  // Makes `window` cover its whole screen: full screen through the window manager where one
  // takes the request, else the screen's geometry.
  static void CoverScreen(wxTopLevelWindow* window);
  // Destroys the experiment window made by InitSdkWindow.
  void DestroySdkWindow();
  // A window rectangle instead of full screen (an empty rectangle means full screen).
  void SetRequestedWindowRect(const wxRect& rect) { m_RequestedWindowRect = rect; }
  const wxColour& GetExperimentBackgroundColour() const { return m_BackgroundColour; }
  void SetExperimentBackgroundColour(const wxColour& colour) { m_BackgroundColour = colour; }
  void SetLastStimOnset(int onset) { SetLastStimOnset(double(onset)); }
  // The onset with its fraction of a millisecond; the whole-millisecond slot keeps the truncation.
  void SetLastStimOnset(double onset) {
    m_LastStimOnsetExact = onset;
    m_LastStimOnset = static_cast<int>(onset);
    m_OnsetFresh = true;
  }
  double LastStimOnsetExact() const { return m_LastStimOnsetExact; }
  // The onset stamped since the last call, if any: lets the run tell a fresh onset from the
  // previous stimulus's.
  bool TakeFreshOnset(double& onset) {
    if (!m_OnsetFresh) return false;
    m_OnsetFresh = false;
    onset = m_LastStimOnsetExact;
    return true;
  }
  // The display's frame period where the presenter can time frames; 0 where a stimulus shows
  // as soon as it is flushed (no vertical-blank source).
  double FramePeriodMs() const { return m_FramePeriodMs; }
  void SetFramePeriodMs(double ms) { m_FramePeriodMs = ms; }
  bool IsUpToDate() const { return m_UpToDate; }
  void SetUpToDate(bool upToDate) { m_UpToDate = upToDate; }
  boost::shared_ptr<Interface_DREForPlugins> GetRunTimeEnvironment() const { return m_DRE.lock(); }
  void SetRunTimeEnvironment(boost::shared_ptr<Interface_DREForPlugins> dre) { m_DRE = dre; }
  static bool IsStarted() { return ms_bStarted; }

 protected:
  wxWindow* m_pExperimentWindow = nullptr;
  wxColour m_BackgroundColour;
  bool m_UpToDate = false;
  int m_LastStimOnset = 0;
  double m_LastStimOnsetExact = 0;
  bool m_OnsetFresh = false;
  double m_FramePeriodMs = 0;
  boost::weak_ptr<Interface_DREForPlugins> m_DRE;
  bool m_SkipFirstPreviewErase = false;
  bool m_OnlyPreviewing = false;
  wxRect m_RequestedWindowRect;
  PaintingListener m_PaintingListener;
  boost::function<void()> m_PreviewTask;
  static bool ms_bStarted;
};

}  // namespace OrvaneSDK
