#pragma once
// The editor's pane: the movie's view with a play/pause and position bar inside a MovieWindow,
// which the pane moves into the event editor's preview area. The user plays it from the bar.
#include "MoviePlatform.h"
#include "MovieWindow.h"

#include <boost/enable_shared_from_this.hpp>

class wxButton;
class wxSlider;
class wxTimer;
class wxTimerEvent;

namespace OrvaneSDK {

class MovieView;

class MacSingleMovieOnscreenPaneForGUIEmbedding
    : public Interface_MacPlaybackPane,
      public boost::enable_shared_from_this<MacSingleMovieOnscreenPaneForGUIEmbedding> {
 public:
  MacSingleMovieOnscreenPaneForGUIEmbedding(MoviePtr movie, const wxString& path, wxSize natural);
  ~MacSingleMovieOnscreenPaneForGUIEmbedding() override;

  void ResizePane(wxPoint corner, wxSize size, bool flag) override;
  void DestroyAndCleanup() override;
  void SetVolume(double volume) override;
  // The editor window (or one of its descendants) must hold the preview area, id 10006, whose
  // own sizer takes the movie window.
  void ShowViewAndPlay(wxWindow* window, boost::function<void()> started) override;
  void StopAndResetToBeginning() override;
  void PausePlayback() override;
  void EndPlaybackAndHide() override;

  void LastMinuteConfigurationForEvtEditorWindowEmbeddedPreviewOnly(wxWindow* editorWindow, wxSizer* sizer);
  void DoResizingForEvtEditorWindowEmbeddedPreviewOnly();
  void ReactToWindowDeathFromPreview();

  MovieWindow* GetMovieWindow() const { return m_pMovieWindow; }
  MovieView* GetView() const { return m_pView; }

 private:
  void MakeView();

  boost::shared_ptr<wxWindow> m_HiddenWindow;
  MovieWindow* m_pMovieWindow = nullptr;
  MoviePtr m_Movie;
  MovieView* m_pView = nullptr;
  bool m_LastShownOnScreen = false;
  wxSize m_Natural;
};

// The movie's picture with its bar. Frames are taken on a timer while the movie plays.
class MovieView : public wxPanel {
 public:
  MovieView(wxWindow* parent, MoviePtr movie);
  ~MovieView() override;
  void TogglePlay();
  bool IsPlaying() const { return m_Playing; }
  void Pause();
  void ShowFirstFrame();
  void SeekToPermille(int permille);
  wxButton* GetPlayButton() const { return m_pPlay; }
  wxSlider* GetPositionBar() const { return m_pBar; }
  int FramesShown() const { return m_FramesShown; }

 private:
  void OnPaintPicture(wxPaintEvent&);
  void OnTimer(wxTimerEvent&);
  void TakeFrames();

  MoviePtr m_Movie;
  wxWindow* m_pPicture = nullptr;
  wxButton* m_pPlay = nullptr;
  wxSlider* m_pBar = nullptr;
  wxTimer* m_pTimer = nullptr;
  std::shared_ptr<cairo_surface_t> m_Frame;
  bool m_Playing = false;
  int m_FramesShown = 0;
};

}  // namespace OrvaneSDK
