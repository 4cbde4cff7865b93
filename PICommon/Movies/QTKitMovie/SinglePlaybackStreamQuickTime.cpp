/*
 * Loads a movie through GStreamer and plays it in one of two kinds of pane: an on-screen one for
 * experiments or one embedded in the editor. LoadFile has to succeed first, because it fills in
 * the movie and the natural size from which a pane is made. The choice of pane comes next, and the
 * first playback call that needs the pane makes it. After that the methods pass their work on to
 * the pane.
 */
#include "MacSingleMovieOnscreenPaneForExperiments.h"
#include "MoviePlatform.h"

#include <OrvaneSDK/OVLog.h>

#include <wx/intl.h>
#include <wx/log.h>

namespace OrvaneSDK {

boost::shared_ptr<Interface_MacPlaybackPane> MakeEditorPane(MoviePtr movie, const wxString& path, wxSize natural);

SinglePlaybackStreamQuickTime::SinglePlaybackStreamQuickTime(const wxString& path) : m_Path(path) {}

SinglePlaybackStreamQuickTime::~SinglePlaybackStreamQuickTime() { m_Pane.reset(); }

bool SinglePlaybackStreamQuickTime::ConfirmNecessaryQuickTimeVersion() {
  std::string why;
  if (Tavrel::Media::GstMovie::IsUsable(why)) return true;
  // This system plays movies with GStreamer: the message names it and its Debian packages.
  wxLogWarning(_("The movie plug-in requires %s or later. Please install it on this computer (on Debian: "
                 "apt-get install gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav)."),
               _("GStreamer version 1.20 with its playbin and appsink elements"));
  // The reason goes in as an argument to "%s", so a percent sign in its text is not taken for a
  // format directive.
  if (!why.empty()) wxLogWarning("%s", wxString::FromUTF8(why.c_str()));
  return false;
}

int SinglePlaybackStreamQuickTime::LoadLimitMs() { return 5000; }

bool SinglePlaybackStreamQuickTime::LoadFile(const wxString& path) {
  std::string error;
  std::unique_ptr<Tavrel::Media::GstMovie> movie =
      Tavrel::Media::GstMovie::Open(std::string(path.fn_str()), LoadLimitMs(), error);
  if (!movie) {
    wxLogError(_("The movie \"%s\" cannot be loaded: %s"), path, wxString::FromUTF8(error.c_str()));
    return false;
  }
  if (movie->SoundIsSilent())
    OVLogUserDebug(wxString::Format("No sound output: the sound of movie \"%s\" is not heard.", path));
  // The size is read while the unique_ptr still owns the movie; after release() on the next line
  // that pointer is null.
  m_NaturalSize = wxSize(movie->Width(), movie->Height());
  m_Movie = MoviePtr(movie.release());
  return true;
}

// The first decision stands and later calls are ignored, because the pane may already have been
// made to match it. The fallback in LazyInstantiatePimpl counts as a decision too.
void SinglePlaybackStreamQuickTime::SetEnablednessOfGuiDialogEmbedding(bool enable) {
  if (m_EmbeddingDecided) return;
  m_EmbedIntoEditor = enable;
  m_EmbeddingDecided = true;
}

// Makes the pane at the first use. If nobody has chosen the kind by then, it logs an error and
// settles for the experiment pane, so playback can still go on.
void SinglePlaybackStreamQuickTime::LazyInstantiatePimpl() {
  if (m_Pane) return;
  if (!m_EmbeddingDecided) {
    wxLogError("Please report this bug. Movie plugin lacked pane context. %s", m_Path);
    m_EmbeddingDecided = true;
    m_EmbedIntoEditor = false;
  }
  m_PaneMade = true;
  if (m_EmbedIntoEditor)
    m_Pane = MakeEditorPane(m_Movie, m_Path, m_NaturalSize);
  else
    m_Pane.reset(new MacSingleMovieOnscreenPaneForExperiments(m_Movie, m_Path, m_NaturalSize));
}

void SinglePlaybackStreamQuickTime::BeginShowViewAndPlay(wxWindow* window, boost::function<void()> started) {
  LazyInstantiatePimpl();
  // The editor's preview has no onset to report.
  m_Pane->ShowViewAndPlay(window, m_EmbedIntoEditor ? boost::function<void()>() : started);
}

void SinglePlaybackStreamQuickTime::PauseAndHide() {
  LazyInstantiatePimpl();
  m_Pane->EndPlaybackAndHide();
}

bool SinglePlaybackStreamQuickTime::Pause() {
  LazyInstantiatePimpl();
  m_Pane->PausePlayback();
  return true;
}

bool SinglePlaybackStreamQuickTime::StopAndResetPosition() {
  LazyInstantiatePimpl();
  m_Pane->StopAndResetToBeginning();
  return true;
}

void SinglePlaybackStreamQuickTime::Resize(wxPoint corner, wxSize size, bool flag) {
  LazyInstantiatePimpl();
  m_Pane->ResizePane(corner, size, flag);
}

void SinglePlaybackStreamQuickTime::ApplyVolume(double volume) {
  LazyInstantiatePimpl();
  m_Pane->SetVolume(volume);
}

bool SinglePlaybackStreamQuickTime::IsVideoActive() {
  LazyInstantiatePimpl();
  return m_Pane->IsPlaybackActive();
}

// Asks an existing pane and does not make one: with no pane there is nothing to hide.
void SinglePlaybackStreamQuickTime::OnTrialEnd_TakeExtraordinaryHiddennessMeasures(bool) {
  if (m_Pane) m_Pane->TakeExtraordinaryHiddennessMeasures();
}

// Drops the pane and keeps m_Movie, so a later playback call would make a new pane from the same
// movie.
void SinglePlaybackStreamQuickTime::DestroyAndCleanupMedia() { m_Pane.reset(); }

// Answers an empty pointer when the file cannot be loaded, so a caller that gets a stream knows
// its movie and size are set.
boost::shared_ptr<Interface_AbstractMoviePlatform> FactoryFunction_CreateMoviePlatform(const wxString& path) {
  boost::shared_ptr<SinglePlaybackStreamQuickTime> stream(new SinglePlaybackStreamQuickTime(path));
  if (stream->LoadFile(path)) return stream;
  return boost::shared_ptr<Interface_AbstractMoviePlatform>();
}

}  // namespace OrvaneSDK
