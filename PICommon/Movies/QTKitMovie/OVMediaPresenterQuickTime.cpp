#include "OVMediaPresenterQuickTime.h"

#include <OrvaneSDK/OVLog.h>
#include <OrvaneSDK/OVSdkDeferredStartup.h>
#include <OrvaneSDK/OVSdkEventInstance.h>
#include <OrvaneSDK/OVTimer.h>

#include <wx/filefn.h>
#include <wx/intl.h>

#include <algorithm>
#include <thread>

namespace OrvaneSDK {

// ---- plug-in

namespace {
std::thread& GStreamerCheck() {
  static std::thread check;
  return check;
}
}  // namespace

int OVMediaPresenterQuickTime::Init() {
  const int base = OVSdkBase::Init();
  if (base < 0) return base;
  // Starting GStreamer takes 30 ms, and seconds while it builds a new registry (a first session):
  // it is checked on a thread of its own once the editor's window is drawn, so that nothing the
  // user does waits for it, and a movie that is opened starts it (or waits for the check, or says
  // why not). Its warnings reach the log from that thread.
  OVSdkAfterFirstWindowDrawn([] {
    if (!GStreamerCheck().joinable())
      GStreamerCheck() = std::thread([] { SinglePlaybackStreamQuickTime::ConfirmNecessaryQuickTimeVersion(); });
  });
  InitializeWithQuickTimeSupportedTypes();
  return 0;
}

// The library must not be unloaded under a check still under way.
int OVMediaPresenterQuickTime::DeInit() {
  if (GStreamerCheck().joinable()) GStreamerCheck().join();
  return 0;
}

bool OVMediaPresenterQuickTime::GetString(int id, wxString& text) const {
  if (id == kStrDisplayName) {
    text = _("QuickTime Media Presenter");
    return true;
  }
  return OVPresenterCore::GetString(id, text);
}

bool OVMediaPresenterQuickTime::CanHandleThisFileType(const wxString& extension) {
  return SupportsExtension(extension);
}

boost::shared_ptr<Interface_StreamableInputFile> OVMediaPresenterQuickTime::CreateStreamingMediaFile(
    const wxString& path) {
  return OVMovieFile::FactoryFunction_CreateMovieFile(path);
}

// ---- movie file

OVMovieFile::OVMovieFile(const wxString& path) { m_Path = path; }
OVMovieFile::~OVMovieFile() { m_Platform.reset(); }

boost::shared_ptr<OVMovieFile> OVMovieFile::FactoryFunction_CreateMovieFile(const wxString& path) {
  return boost::shared_ptr<OVMovieFile>(new OVMovieFile(path));
}

bool OVMovieFile::LoadStimFile(const wxString& path) {
  m_Path = path;
  return Load();
}

bool OVMovieFile::Load() {
  m_Platform = FactoryFunction_CreateMoviePlatform(m_Path);
  return bool(m_Platform);
}

boost::shared_ptr<Interface_PlayableMediaOutputStream> OVMovieFile::CreatePlaybackCtrl_Private_ReservedForFacade(
    const OVSdkStimPosition& position, const wxSize& size, bool forEditor) {
  boost::shared_ptr<OVMovieControl> control = OVMovieControl::FactoryFunction_CreatePlayableOutput(position, size);
  if (!m_Platform) Load();
  if (!m_Platform) return boost::shared_ptr<Interface_PlayableMediaOutputStream>();
  m_Platform->SetEnablednessOfGuiDialogEmbedding(forEditor);
  control->SetMovieMediaFile(shared_from_this(), m_Platform);
  // Each control owns its stream: the next control made from this file loads the movie anew.
  m_Platform.reset();
  return control;
}

// ---- playback control

OVMovieControl::OVMovieControl(const OVSdkStimPosition& position, const wxSize& size)
    : m_Position(position), m_Size(size) {}

OVMovieControl::~OVMovieControl() {
  m_Platform.reset();
  m_File.reset();
}

boost::shared_ptr<OVMovieControl> OVMovieControl::FactoryFunction_CreatePlayableOutput(
    const OVSdkStimPosition& position, const wxSize& size) {
  return boost::shared_ptr<OVMovieControl>(new OVMovieControl(position, size));
}

bool OVMovieControl::IsReadyToPlay() const { return m_Platform && m_File && wxFileExists(m_File->GetPath()); }

bool OVMovieControl::IsPlaying() const { return IsReadyToPlay() && m_Platform->IsVideoActive(); }

int OVMovieControl::Play(wxWindow* window, boost::function<void()> started) {
  if (!IsReadyToPlay()) return -1;
  m_Platform->BeginShowViewAndPlay(window, started);
  return 0;
}

void OVMovieControl::Pause() {
  if (IsReadyToPlay()) m_Platform->Pause();
}

void OVMovieControl::Stop(bool hide) {
  if (!IsReadyToPlay()) return;
  if (hide)
    m_Platform->PauseAndHide();
  else
    m_Platform->StopAndResetPosition();
}

void OVMovieControl::ResetPosition() {
  if (m_Platform) m_Platform->StopAndResetPosition();
}

void OVMovieControl::SetVolume(double volume) {
  if (IsReadyToPlay()) m_Platform->ApplyVolume(std::min(1.0, std::max(0.0, volume)));
}

void OVMovieControl::ResizeTo(const wxRect& userRect, wxSize size) {
  wxRect topLeft = userRect;
  if (OVPresenterBase* p = OVPresenterBase::GetActivePresenter()) p->ConvertUserToTopLeftSpace(topLeft);
  m_Platform->Resize(topLeft.GetPosition(), size, true);
}

void OVMovieControl::SetMovieMediaFile(boost::shared_ptr<OVMovieFile> file,
                                       boost::shared_ptr<Interface_AbstractMoviePlatform> platform) {
  m_Rect = wxRect(0, 0, 0, 0);
  if (file == m_File) return;
  if (m_File) {
    m_Platform.reset();
    m_File.reset();
  }
  m_File = file;
  m_Platform = platform;
  if (!m_File || !m_Platform) return;
  m_Platform->StopAndResetPosition();
  wxSize size = m_Size;
  if (size.x == 0 && size.y == 0) size = m_Platform->GetNaturalOnScreenDimensions();
  OVSdkVisualEventInstanceBase::CalculateStimulusFrameForGivenDimensions(m_Position, size.x, size.y, m_Rect);
  ResizeTo(m_Rect, size);
}

void OVMovieControl::CalculateDimensionsForExperimentThenResizeToMatch(int& width, int& height, wxSize& size,
                                                                       const OVSdkStimSize& stimSize,
                                                                       const OVSdkStimPosition* position,
                                                                       bool keepSize) {
  if (!m_Platform) return;  // nothing to place
  const wxSize natural = IsReadyToPlay() ? m_Platform->GetNaturalOnScreenDimensions() : wxSize(0, 0);
  wxSize dims = size;
  if (natural.x * natural.y >= 1) {
    size = natural;
    dims = natural;
  }
  width = dims.x;
  height = dims.y;
  if (!keepSize) {
    width = stimSize.GetCalculatedXSize(width);
    height = stimSize.GetCalculatedYSize(height);
  }
  wxRect rect;
  OVSdkVisualEventInstanceBase::CalculateStimulusFrameForGivenDimensions(position ? *position : m_Position, width,
                                                                         height, rect);
  ResizeTo(rect, wxSize(width, height));
}

void OVMovieControl::OnTrialEnd_TakeExtraordinaryHiddennessMeasures(bool flag) {
  if (m_Platform) m_Platform->OnTrialEnd_TakeExtraordinaryHiddennessMeasures(flag);
}

void OVMovieControl::WaitForStreamToFinish() {
  OVLogUserDebug("Waiting for movie to finish playing...");
  Orvane::OVTimer* timer = Orvane::OVTimer::GetTimer();
  // The cancel key is looked for before each pause, the movie after it; frames are drawn as
  // they become due while waiting.
  bool cancelled = false;
  for (;;) {
    cancelled = timer->BlockEverythingExceptCancellationKeypress_PresenterPlugin([] { return false; });
    if (cancelled) break;
    timer->BlockIfNecessary(1.0);
    if (!IsPlaying()) break;
  }
  if (cancelled) {
    OVSdkUserCancelChecker::MarkUserCancel();
    Pause();
    OVLogUserDebug("User Cancelled.  Stopping movie.");
  } else {
    OVLogUserDebug("Synchronous movie finished playing.");
  }
  // Keys and clicks made while the movie played are not responses to what follows.
  OVSdkPendingInput::DropPendingKeyAndMouseInput();
}

}  // namespace OrvaneSDK
