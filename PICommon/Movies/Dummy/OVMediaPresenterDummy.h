#pragma once
// mp-Placeholder: a media player that takes every file and stands for it with one still picture
// ("movie_bckd.jpg" beside the plug-in's resource file); its controls play nothing and only
// report themselves as playing for two seconds after Play.
#include <OrvaneSDK/OVPresenter.h>
#include <OrvaneSDK/OVSdkStimFile.h>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <wx/bitmap.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

namespace OrvaneSDK {

class OVMediaPresenterDummy : public Interface_StreamingMediaPresenterPlugin {
 public:
  ~OVMediaPresenterDummy() override;
  int GetPlugInID() const override { return 4130; }
  bool GetString(int id, wxString& text) const override;
  int GetXAxisOrientation() override { return 1; }
  int GetYAxisOrientation() override { return -1; }
  bool CanHandleThisFileType(const wxString&) override { return true; }
  boost::shared_ptr<Interface_StreamableInputFile> CreateStreamingMediaFile(const wxString& path) override;

  // The cached picture, loaded on first use; null while it cannot be had.
  wxBitmap* GetBitmap();
  // Where the picture is looked for: beside the resource file of the plug-in at `pluginPath`.
  static wxString PicturePathFor(const wxString& pluginPath);

 private:
  wxBitmap* m_pBitmap = nullptr;
};

class OVMediaFileDummy : public Interface_StreamableInputFile {
 public:
  static boost::shared_ptr<OVMediaFileDummy> FactoryFunction_CreateDummyMovieFile(const wxString& path,
                                                                                  const wxBitmap& picture);
  bool LoadStimFile(const wxString& path) override;
  int GetFileType() const override { return kMovie; }
  boost::shared_ptr<Interface_PlayableMediaOutputStream> CreatePlaybackCtrl_Private_ReservedForFacade(
      const OVSdkStimPosition& position, const wxSize& size, bool forPreview) override;
  virtual void ShowView(bool, wxWindow*) {}
  virtual bool Unload() { return true; }
  virtual wxSize GetMediaSize() const;

 private:
  OVMediaFileDummy(const wxString& path, const wxBitmap& picture);
  const wxBitmap* m_pBitmap;  // the plug-in's; null without a picture
};

class OVSdkDummyMovieControl : public Interface_PlayableMediaOutputStream {
 public:
  static boost::shared_ptr<OVSdkDummyMovieControl> FactoryFunction_CreatePlayableOutputDummy(const wxBitmap& picture);
  ~OVSdkDummyMovieControl() override;

  bool IsPlaying() const override;
  int Play(wxWindow* window, boost::function<void()> started) override;
  void Pause() override {}
  void Stop(bool) override { m_StartTime = -1.0; }
  void WaitForStreamToFinish() override {}
  void ResetPosition() override {}
  void SetVolume(double) override {}
  wxRect GetRuntimePositionAndSizeInExperimentWindow_OVRect() override;

  virtual void SetMovieMediaFile(boost::shared_ptr<OVMediaFileDummy>) {}
  virtual void SetShouldShowControls(bool) {}
  virtual wxSize DoGetBestSize() const;
  virtual bool IsReadyToPlay() { return true; }
  virtual void WaitForMovieToFinish();
  virtual bool Layout();
  virtual bool HasTransparentBackground() { return true; }

  // The run timer's elapsed milliseconds, replaceable so tests can set the time.
  void SetClock(boost::function<int()> clock) { m_Clock = clock; }

 private:
  explicit OVSdkDummyMovieControl(const wxBitmap& picture);
  double Now() const;

  double m_StartTime = -1.0;
  const wxBitmap* m_pBitmap;
  wxStaticBitmap m_Picture;  // never created as windows
  wxStaticText m_Label;
  boost::function<int()> m_Clock;
};

}  // namespace OrvaneSDK
