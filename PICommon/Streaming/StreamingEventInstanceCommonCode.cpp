/*
 * Takes one streamed-media event through a trial: it binds the file, has the lifetime manager make
 * a playback control, starts it, reads its onset and ends it. OnStartingTrial must come before
 * StartEvent, which leaves in m_notHeard whether the start failed; the onset method reads that
 * flag. The control and the run's environment are held by weak pointers, so methods lock them at
 * each use and skip the work when they are gone. How a sound was heard is judged at once when the
 * event waits for its end, and otherwise handed to the run to ask later.
 */
#include "StreamingEventInstanceCommonCode.h"

#include <OrvaneSDK/Interface_DREForPlugins.h>
#include <OrvaneSDK/Interface_EventDue.h>
#include <OrvaneSDK/OVLog.h>
#include <OrvaneSDK/OVSdkEventInstance.h>
#include <OrvaneSDK/OVStreaming.h>
#include <OrvaneSDK/OVTimer.h>

#include <TavrelLogHelpers.h>
#include <boost/bind/bind.hpp>
#include <wx/log.h>
#include <wx/stattext.h>

#include <limits>

namespace OrvaneSDK {
namespace {

// Runs as the control's callback, so it takes a weak pointer: a call that comes after the
// environment is gone does nothing.
void AnnounceLabBroadcastOfOnset(boost::weak_ptr<const Interface_DREForPlugins> dre, int onsetCode, wxRect where) {
  if (boost::shared_ptr<const Interface_DREForPlugins> env = dre.lock()) env->BroadcastStimulusOnset(onsetCode, where);
}

}  // namespace

StreamingEventInstanceCommonCode::StreamingEventInstanceCommonCode(OVSdkBaseStimFile::OVSdkFileType fileType,
                                                                   int onsetCode)
    : m_fileType(fileType), m_onsetCode(onsetCode) {}

int StreamingEventInstanceCommonCode::OnStartingTrial(OVSdkBaseStimFile** files, int fileCount, int startMode,
                                                      const wxString& eventName, const OVSdkStimPosition* position,
                                                      wxSize size, int mediaEndAction, const wxString& mediaKind,
                                                      boost::shared_ptr<const Interface_DREForPlugins> dre) {
  // Set ahead of the early return for start mode 2, so that such a start also gets the current
  // environment and forgets an earlier failure.
  m_dre = dre;
  m_notHeard = false;
  if (startMode == 2) return 0;
  if (fileCount < 1 || !files || !files[0]) {
    wxLogError("No %s file available for playback on event \"%s\". Please attach a valid %s file to the event \"%s\".",
               mediaKind, eventName, mediaKind, eventName);
    return -2;
  }
  if (files[0]->GetFileType() != m_fileType) {
    wxLogError("Invalid file attached to event \"%s\". Please attach a valid %s file to the event \"%s\".", eventName,
               mediaKind, eventName);
    return -1;
  }
  // A matching type code is not enough: the object must also implement the streaming interface, or
  // the trial gets -2.
  m_pStreamFile = dynamic_cast<Interface_StreamableInputFile*>(files[0]);
  if (!m_pStreamFile) {
    wxLogError("During start of trial, encountered an invalid file for %s event \"%s.\"", mediaKind, eventName);
    return -2;
  }
  const OVSdkStimPosition where = position ? *position : OVSdkStimPosition();
  boost::shared_ptr<Interface_PlayableMediaOutputStream> control =
      LifetimeManagerForStreamingObjects::CreatePlaybackCtrl(m_pStreamFile, unsigned(mediaEndAction), where, size,
                                                             false);
  // A null result is stored too. It clears the control of an earlier trial, so StartEvent cannot
  // replay that one after a failure here.
  m_playbackControl = control;
  if (control) return 0;
  // Running the event without it would record an onset for silence.
  wxLogError("The %s of event \"%s\" cannot be played (see the messages above). The event \"%s\" does not run.",
             mediaKind, eventName, eventName);
  return -2;
}

void StreamingEventInstanceCommonCode::StartEvent(int mediaEndAction, double volume) {
  boost::shared_ptr<Interface_PlayableMediaOutputStream> control = m_playbackControl.lock();
  if (!control) return;
  // The margin lets a zero that came out slightly negative, such as -0.005, still be set, while -1
  // is skipped.
  if (volume >= -0.01) control->SetVolume(volume);
  const wxRect where = control->GetRuntimePositionAndSizeInExperimentWindow_OVRect();
  // A sound is heard from the moment its event begins by the design, where that is still ahead, and
  // says when it was heard.
  auto* placed = dynamic_cast<Interface_PlayedAt*>(control.get());
  // Keeps the environment alive while due, a plain pointer into the same object, is in use below.
  boost::shared_ptr<const Interface_DREForPlugins> env = m_dre.lock();
  auto* due = dynamic_cast<const Interface_EventDue*>(env.get());
  if (placed)
    placed->PlayNextAt(due ? due->EventDueAt() : std::numeric_limits<double>::quiet_NaN(),
                       due ? due->HandBackAheadMs() : 0.0);
  // The bound arguments are copies, so the callback does not depend on this object. A negative
  // result from Play is a failed start.
  m_notHeard = control->Play(nullptr, boost::bind(&AnnounceLabBroadcastOfOnset, m_dre, m_onsetCode, where)) < 0;
  if (!m_notHeard && placed && due && placed->HeardFrom() >= 0) due->StimulusHeardFrom(placed->HeardFrom());
  // Not tied to m_notHeard: lateness is passed on even when the start failed. NaN means there is
  // none to report.
  if (placed && due && !std::isnan(placed->AskedLateByMs())) due->StimulusAskedLateBy(placed->AskedLateByMs());
  if (m_notHeard) {
    // The reason is logged as an error by the control; a participant who pressed Escape was
    // heard to cancel, not to fail.
    if (!OVSdkUserCancelChecker::HasUserCancelled())
      OVLogUserDebug("The stimulus did not start: it was not heard or seen, and the event has no onset.");
    return;
  }
  // End action 0 blocks here until the stream ends, so the verdict can be taken at once, unless
  // the user cancelled during the wait.
  if (mediaEndAction == 0) {
    control->WaitForStreamToFinish();
    if (!OVSdkUserCancelChecker::HasUserCancelled()) SayHowItWasHeard(*control);
  } else {
    LeaveVerdictToTheRun(*control);
  }
}

// Used only after the stream has finished. A control that cannot judge itself counts as 0.
void StreamingEventInstanceCommonCode::SayHowItWasHeard(Interface_PlayableMediaOutputStream& control) {
  auto* judged = dynamic_cast<Interface_HeardAsGiven*>(&control);
  const int heard = judged ? judged->HowItWasHeard() : 0;
  if (!SayItWasNotHeardWhole(heard)) return;
  OVLogUserDebug(heard == kOnsetNeverHappened
                     ? "The stimulus did not start: it was not heard or seen, and the event has no onset."
                     : "The stimulus was cut short: it was not heard whole.");
  // The run marks the event's row.
  if (boost::shared_ptr<const Interface_DREForPlugins> env = m_dre.lock()) env->BroadcastStimulusOnset(heard, wxRect());
}

// Static, so the deferred verdict can call it without an event object. A code other than the two
// tested logs nothing and gives false.
bool StreamingEventInstanceCommonCode::SayItWasNotHeardWhole(int heard) {
  if (heard == kOnsetNeverHappened)
    wxLogError("The sound was not heard: the sound server ran dry while it was due.");
  else if (heard == kOnsetCutShort)
    wxLogError("The sound was cut short: the sound server ran dry while it played.");
  return heard == kOnsetNeverHappened || heard == kOnsetCutShort;
}

void StreamingEventInstanceCommonCode::LeaveVerdictToTheRun(Interface_PlayableMediaOutputStream& control) {
  // The event goes on while the sound plays: the run asks how it was heard once it has been.
  auto* judged = dynamic_cast<Interface_HeardAsGiven*>(&control);
  boost::shared_ptr<const Interface_DREForPlugins> env = m_dre.lock();
  auto* run = dynamic_cast<const Interface_LateVerdicts*>(env.get());
  // Stays empty when the control cannot judge or the run does not take late verdicts; nothing is
  // then queued.
  LateVerdict verdict = judged && run ? judged->LateVerdictOfLastPlay() : LateVerdict();
  if (!verdict) return;
  // Captures the verdict by value and neither this object nor the control, so it may run after
  // both are gone. False means not settled yet; once settled, the error is logged and the code
  // goes back to the run through heard.
  run->JudgeLater([verdict](bool final, int& heard) {
    if (!verdict(final, heard)) return false;
    SayItWasNotHeardWhole(heard);
    return true;
  });
}

int StreamingEventInstanceCommonCode::GetStreamingOnset_TIME_SENSITIVE_NotIdempotent(int mediaEndAction,
                                                                                     const wxString& eventName) const {
  if (m_notHeard) return kOnsetNeverHappened;
  Orvane::OVTimer* timer = Orvane::OVTimer::GetTimer();
  const int t0 = timer->GetElapsedTime();
  boost::shared_ptr<Interface_PlayableMediaOutputStream> control = m_playbackControl.lock();
  // With end action 0 StartEvent has already waited for the end, so polling for a playing control
  // would only run into the timeout.
  if (mediaEndAction == 0 || !control || control->IsPlaying()) return t0;
  // Polls without sleeping, to catch the start as closely as it can. The time is read before
  // IsPlaying, so the onset returned is never later than the check that saw it. With t0 at 1000, a
  // reading of 1299 still polls, and 1300 gives up and returns 1000.
  for (;;) {
    const int t = timer->GetElapsedTime();
    if (t - t0 > 299) {
      OVLogUserDebug("WARNING:  THIS STIMULUS MAY HAVE NEVER STARTED!  Unable to get stimulus onset time.");
      Tavrel::EitherLogVerboseOrLogErrorBasedOnEnvironment(
          wxString::Format("Output may not have launched for media event \"%s.\"", eventName));
      return t0;
    }
    if (control->IsPlaying()) return t;
  }
}

// The manager acts first, and the control is looked at as that call left it. One that is still
// playing is not stopped here.
void StreamingEventInstanceCommonCode::OnEndingEvent(bool flag) {
  LifetimeManagerForStreamingObjects::OnEndEvent(flag);
  boost::shared_ptr<Interface_PlayableMediaOutputStream> control = m_playbackControl.lock();
  if (control && !control->IsPlaying()) control->Stop(true);
}

int StreamingEventInstanceCommonCode::OnEndingTrial(OVSdkBaseStimFile**, int) {
  // The lock holds the control through both calls, since the manager gets only a plain pointer.
  // Hiding comes before the manager is told.
  if (auto control = m_playbackControl.lock()) {
    control->OnTrialEnd_TakeExtraordinaryHiddennessMeasures(true);
    LifetimeManagerForStreamingObjects::OnTrialEnded(control.get());
  }
  return 0;
}

void StreamingEventInstanceCommonCode::SetStimuliFiles(OVSdkBaseStimFile** files, unsigned int count) {
  // Cleared first, so an empty list or a file of the wrong type leaves no file bound instead of
  // the previous one. Unlike OnStartingTrial, this reports nothing.
  m_pStreamFile = nullptr;
  if (count != 0 && files && files[0] && files[0]->GetFileType() == m_fileType)
    m_pStreamFile = dynamic_cast<Interface_StreamableInputFile*>(files[0]);
}

// Has no lower limit, unlike StartEvent: a negative value goes to the control as it is.
void StreamingEventInstanceCommonCode::SetVolume(double volume) {
  if (auto control = m_playbackControl.lock()) control->SetVolume(volume);
}

bool StreamingEventInstanceCommonCode::ControlIsAlive() const { return !m_playbackControl.expired(); }

void StreamingEventInstanceCommonCode::CalculateDimensionsForExperimentThenResizeToMatch(
    int& x, int& y, wxSize& size, const OVSdkStimSize& stimSize, const OVSdkStimPosition* position, bool flag) {
  // Without a live control x, y and size keep the caller's values.
  if (auto control = m_playbackControl.lock())
    control->CalculateDimensionsForExperimentThenResizeToMatch(x, y, size, stimSize, position, flag);
}

void StreamingEventInstanceCommonCode::PrintAudioMetadataDetails(wxStaticText* rate, wxStaticText* format,
                                                                 wxStaticText* channels, wxStaticText* length,
                                                                 wxStaticText* frames) const {
  if (m_pStreamFile) {
    m_pStreamFile->PrintFileMetadataDetails(rate, format, channels, length, frames);
    return;
  }
  // Blanks the labels so that details of an earlier file do not stay on show; null labels are
  // skipped.
  for (wxStaticText* label : {rate, format, channels, length, frames})
    if (label) label->SetLabel(wxString());
}

// Gives the file's path as GetPath returns it, without shortening, or an empty string when no file
// is bound.
wxString StreamingEventInstanceCommonCode::GetBaseFileName() const {
  return m_pStreamFile ? m_pStreamFile->GetPath() : wxString();
}

// The caller holds the player returned; m_playbackControl is not touched, so a preview does not
// replace the trial's control. With requireFile false, a null file is passed on to the manager.
boost::shared_ptr<Interface_PlayableMediaOutputStream> StreamingEventInstanceCommonCode::CreatePreviewPlayer(
    const wxSize& size, bool requireFile) const {
  if (!m_pStreamFile && requireFile) return boost::shared_ptr<Interface_PlayableMediaOutputStream>();
  return LifetimeManagerForStreamingObjects::CreatePlaybackCtrl(m_pStreamFile, 6, OVSdkStimPosition(), size, true);
}

}  // namespace OrvaneSDK
