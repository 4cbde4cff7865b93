#pragma once
// The platform half of mp-QTKitMovie: a playback stream that loads one movie file and shows it
// through a pane, either over the experiment window during a run or inside the event editor.
#include "GstMovie.h"

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <memory>

class wxWindow;

namespace OrvaneSDK {

typedef std::shared_ptr<Tavrel::Media::GstMovie> MoviePtr;

class Interface_AbstractMoviePlatform {
 public:
  virtual ~Interface_AbstractMoviePlatform() = default;
  // `started` is called once, when the first frame is on the screen (never for the editor).
  virtual void BeginShowViewAndPlay(wxWindow* window, boost::function<void()> started) = 0;
  virtual void PauseAndHide() = 0;
  virtual bool Pause() = 0;
  virtual bool StopAndResetPosition() = 0;
  virtual void Resize(wxPoint corner, wxSize size, bool flag) = 0;
  virtual void DestroyAndCleanupMedia() = 0;
  virtual void ApplyVolume(double volume) = 0;
  virtual bool IsVideoActive() = 0;
  virtual wxSize GetNaturalOnScreenDimensions() const = 0;
  virtual void OnTrialEnd_TakeExtraordinaryHiddennessMeasures(bool flag) = 0;
  virtual void SetEnablednessOfGuiDialogEmbedding(bool enable) = 0;
};

class Interface_MacPlaybackPane {
 public:
  virtual ~Interface_MacPlaybackPane() = default;
  virtual void ResizePane(wxPoint corner, wxSize size, bool flag) = 0;
  virtual void DestroyAndCleanup() = 0;
  virtual void SetVolume(double volume) = 0;
  virtual bool IsPlaybackActive() { return true; }
  virtual void ShowViewAndPlay(wxWindow* window, boost::function<void()> started) = 0;
  virtual void StopAndResetToBeginning() = 0;
  virtual void PausePlayback() = 0;
  virtual void EndPlaybackAndHide() = 0;
  virtual void TakeExtraordinaryHiddennessMeasures() {}
};

class SinglePlaybackStreamQuickTime : public Interface_AbstractMoviePlatform {
 public:
  explicit SinglePlaybackStreamQuickTime(const wxString& path);
  ~SinglePlaybackStreamQuickTime() override;

  // GStreamer 1.20 or newer with the elements the player needs; logs a warning otherwise.
  static bool ConfirmNecessaryQuickTimeVersion();
  // How long a load may take before the file is given up (milliseconds).
  static int LoadLimitMs();

  bool LoadFile(const wxString& path);

  void BeginShowViewAndPlay(wxWindow* window, boost::function<void()> started) override;
  void PauseAndHide() override;
  bool Pause() override;
  bool StopAndResetPosition() override;
  void Resize(wxPoint corner, wxSize size, bool flag) override;
  void DestroyAndCleanupMedia() override;
  void ApplyVolume(double volume) override;
  bool IsVideoActive() override;
  wxSize GetNaturalOnScreenDimensions() const override { return m_NaturalSize; }
  void OnTrialEnd_TakeExtraordinaryHiddennessMeasures(bool flag) override;
  void SetEnablednessOfGuiDialogEmbedding(bool enable) override;

  bool EmbedsIntoEditor() const { return m_EmbeddingDecided && m_EmbedIntoEditor; }
  Interface_MacPlaybackPane* GetPane() const { return m_Pane.get(); }

 private:
  void LazyInstantiatePimpl();

  wxString m_Path;
  boost::shared_ptr<Interface_MacPlaybackPane> m_Pane;
  MoviePtr m_Movie;
  wxSize m_NaturalSize{0, 0};
  bool m_EmbeddingDecided = false;
  bool m_EmbedIntoEditor = false;
  bool m_PaneMade = false;
};

boost::shared_ptr<Interface_AbstractMoviePlatform> FactoryFunction_CreateMoviePlatform(const wxString& path);

}  // namespace OrvaneSDK
