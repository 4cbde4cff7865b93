/*
 * Declares the chain from a movie's path to a playing control. The plug-in object answers for file
 * extensions and makes the file objects; a file object holds the platform that plays the movie; a
 * control is given the file and its platform together. File and control have private constructors
 * and are made through factory functions that return shared pointers.
 */
#pragma once
// mp-QTKitMovie: the movie player. Its file objects load movies through the playback stream
// (over GStreamer) and make the controls through which a movie event or the event editor plays
// them.
#include "MoviePlatform.h"

#include <OrvaneSDK/OVPresenter.h>
#include <OrvaneSDK/OVSdkStimFile.h>

#include <boost/enable_shared_from_this.hpp>

namespace OrvaneSDK {

class OVMediaPresenterQuickTime : public Interface_StreamingMediaPresenterPlugin {
 public:
  int Init() override;
  int DeInit() override;
  int GetPlugInID() const override { return 4110; }
  bool GetString(int id, wxString& text) const override;
  int GetXAxisOrientation() override { return 1; }
  int GetYAxisOrientation() override { return -1; }
  bool CanHandleThisFileType(const wxString& extension) override;
  boost::shared_ptr<Interface_StreamableInputFile> CreateStreamingMediaFile(const wxString& path) override;
};

// Inherits enable_shared_from_this so that a file object can hand out shared ownership of itself.
// That works only for an object a shared_ptr already owns, so create it through the factory
// function and not on the stack.
class OVMovieFile : public Interface_StreamableInputFile, public boost::enable_shared_from_this<OVMovieFile> {
 public:
  static boost::shared_ptr<OVMovieFile> FactoryFunction_CreateMovieFile(const wxString& path);
  ~OVMovieFile() override;

  // False when the movie cannot be loaded (the reason is logged); the host then answers -2.
  bool LoadStimFile(const wxString& path) override;
  int GetFileType() const override { return kMovie; }
  boost::shared_ptr<Interface_PlayableMediaOutputStream> CreatePlaybackCtrl_Private_ReservedForFacade(
      const OVSdkStimPosition& position, const wxSize& size, bool forEditor) override;
  virtual bool Load();

 private:
  explicit OVMovieFile(const wxString& path);
  boost::shared_ptr<Interface_AbstractMoviePlatform> m_Platform;
};

// The control shares ownership of both the file and the platform, so neither can go away while the
// control lives.
class OVMovieControl : public Interface_PlayableMediaOutputStream {
 public:
  static boost::shared_ptr<OVMovieControl> FactoryFunction_CreatePlayableOutput(const OVSdkStimPosition& position,
                                                                                const wxSize& size);
  ~OVMovieControl() override;

  bool IsPlaying() const override;
  int Play(wxWindow* window, boost::function<void()> started) override;
  void Pause() override;
  void Stop(bool hide) override;
  void WaitForStreamToFinish() override;
  void ResetPosition() override;
  void SetVolume(double volume) override;
  wxRect GetRuntimePositionAndSizeInExperimentWindow_OVRect() override { return m_Rect; }
  void CalculateDimensionsForExperimentThenResizeToMatch(int& width, int& height, wxSize& size,
                                                         const OVSdkStimSize& stimSize,
                                                         const OVSdkStimPosition* position, bool keepSize) override;
  void OnTrialEnd_TakeExtraordinaryHiddennessMeasures(bool flag) override;

  // The constructor takes just a position and a size, so the file and platform have to be supplied
  // here before there is a movie to play.
  virtual void SetMovieMediaFile(boost::shared_ptr<OVMovieFile> file,
                                 boost::shared_ptr<Interface_AbstractMoviePlatform> platform);
  virtual bool IsReadyToPlay() const;

  // The pointer is borrowed from m_Platform and is null when none is set; do not keep it longer
  // than the control.
  Interface_AbstractMoviePlatform* GetPlatform() const { return m_Platform.get(); }

 private:
  OVMovieControl(const OVSdkStimPosition& position, const wxSize& size);
  void ResizeTo(const wxRect& userRect, wxSize size);

  boost::shared_ptr<OVMovieFile> m_File;
  boost::shared_ptr<Interface_AbstractMoviePlatform> m_Platform;
  OVSdkStimPosition m_Position;
  wxSize m_Size;
  // Starts as an empty rectangle at the origin, which is what the host gets if it asks before a
  // position has been worked out.
  wxRect m_Rect{0, 0, 0, 0};
};

}  // namespace OrvaneSDK
