#pragma once
// The run-time pane: a child window laid over the experiment window at the movie's place. Frames
// are drawn on the GUI thread into a back buffer and flushed to the screen, so a frame is on
// the screen when its flush returns; each frame's timing goes to the user-debug log.
#include "MoviePlatform.h"

#include <Platform/WindowSurface.h>

#include <memory>

namespace OrvaneSDK {

class MacSingleMovieOnscreenPaneForExperiments : public Interface_MacPlaybackPane {
 public:
  MacSingleMovieOnscreenPaneForExperiments(MoviePtr movie, const wxString& path, wxSize natural);
  ~MacSingleMovieOnscreenPaneForExperiments() override;

  void ResizePane(wxPoint corner, wxSize size, bool flag) override;
  void DestroyAndCleanup() override;
  void SetVolume(double volume) override;
  bool IsPlaybackActive() override;
  void ShowViewAndPlay(wxWindow* window, boost::function<void()> started) override;
  void StopAndResetToBeginning() override;
  void PausePlayback() override;
  void EndPlaybackAndHide() override;
  void TakeExtraordinaryHiddennessMeasures() override;

  // Draws the frames that became due since the last call (the newest of them). GUI thread.
  void ShowDueFrames();
  // Top-left window coordinates of the movie in the experiment window.
  wxRect GetFrameRect() const { return m_Frame; }
  wxWindow* GetChildWindow() const { return m_pChild; }

  struct Stats {
    int shown = 0, dropped = 0, late = 0;
  };
  Stats GetStats() const { return m_Stats; }

 private:
  bool ShowFrame(const Tavrel::Media::MovieFrame& frame, double dueMs);
  void CloseChildWindow();
  void Summarise();
  int FrameNumber(double ptsMs) const;

  bool m_Sized = false;
  bool m_Shown = false;
  bool m_WithoutPicture;
  MoviePtr m_Movie;
  wxString m_Path;
  wxWindow* m_pChild = nullptr;
  wxRect m_Frame;
  std::unique_ptr<Tavrel::Gfx::WindowSurface> m_Surface;
  boost::function<void()> m_Started;
  std::shared_ptr<bool> m_Alive;  // lets frame notices from the streaming thread outlive the pane
  Stats m_Stats;
  int m_LastNumber = -1;
  double m_LastPts = -1;
  double m_LastShown = -1;  // run time of the last frame's flush
  bool m_Summarised = false;
};

}  // namespace OrvaneSDK
