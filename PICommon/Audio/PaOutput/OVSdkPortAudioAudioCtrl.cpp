#include "OVSdkPortAudioAudioCtrl.h"

#include "OVSdkLibSndFileSoundFile.h"
#include "OVSdkPlayedSound.h"
#include "OVSdkSharedSoundOutput.h"
#include "OVSdkStreamThread.h"

#include <OrvaneSDK/OVLog.h>
#include <OrvaneSDK/OVSdkEventInstance.h>
#include <OrvaneSDK/OVTimer.h>
#include <OrvaneSDK/Tavrel_Pa_Helpers.h>

#include <portaudio.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

using Tavrel_Pa_Helpers::PrintPortAudioErrorIfPresent;

namespace OrvaneSDK {
namespace {
// How long Play waits for PortAudio to take the first buffer before it gives the start up.
constexpr double kFirstBufferTimeoutMs = 1000.0;
// A device that reports its output further ahead than this is not believed.
constexpr double kLongestBelievableLatencyMs = 250.0;
// A stream started at Play gives silence this long at its device's pace before the sound begins.
constexpr double kPreviewFlowingMs = 60.0;
// Silence after a sound never runs longer than this, whatever the device reports.
constexpr double kLongestTailMs = 1000.0;
// A sound waited for is given this long beyond its own length and its device's latency: a device
// that stopped taking data must not hold the run for ever.
constexpr double kFinishGraceMs = 2000.0;
// A sound not yet placed on the run's stream is given nothing.
constexpr uint64_t kNotYetPlaced = OVSdkPulseStream::kNoFrame - 1;
// How long the editor waits for the sound server to open, start, stop or close its own stream: a
// server that stopped answering must not freeze the window.
constexpr double kServerAnswerMs = 2000.0;
}  // namespace

struct OVSdkPortAudioAudioCtrl::PrivateImpl : OVSdkSoundVoice {
  PaStream* stream = nullptr;  // a stream of its own (the editor's preview)
  std::unique_ptr<OVSdkStreamThread> streamThread;  // which makes the calls on it that wait on the server
  bool streamLeft = false;  // left to a server that did not answer: the next Play opens another
  // In a run: the stream shared by the sounds of this device and format, running between sounds.
  std::shared_ptr<OVSdkSharedSoundOutput> output;
  // The last sound given through a run's stream, as it is judged (also once this control is gone).
  std::shared_ptr<OVSdkPlayedSound> played;
  bool playsInRun = false;
  bool outputChosen = false;  // a decoded file, whose format is known
  OVSdkOutputDevice device;  // of the stream of its own
  // What the callback plays: the file's own samples in its format, or (in a run whose stream has
  // another format) a copy made in the stream's.
  std::shared_ptr<const std::vector<float>> converted;
  int channels = 0;
  double rate = 0.0;
  OVSdkPortAudioAudioCtrl* owner;

  explicit PrivateImpl(OVSdkPortAudioAudioCtrl* o) : owner(o) {}

  void Render(float* out, unsigned long frames, const PaStreamCallbackTimeInfo* time, uint64_t frame) override {
    streamFrame = frame;
    DoCallback(nullptr, out, frames, time, 0);
  }

  bool Due(bool& begun) const override {
    begun = owner->m_FirstBufferTaken.load();
    return !owner->m_Finished.load();
  }

  double MsGiven() const override {
    return channels > 0 && rate > 0 ? 1000.0 * double(owner->m_ReadPosition.load()) / double(channels) / rate : 0.0;
  }

  static int PortAudioPrimaryCallback(const void* in, void* out, unsigned long frames,
                                      const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags flags, void* user) {
    if (!user) return paAbort;
    return static_cast<PrivateImpl*>(user)->DoCallback(in, out, frames, time, flags);
  }

  int DoCallback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                 PaStreamCallbackFlags) {
    OVSdkPortAudioAudioCtrl& c = *owner;
    const unsigned long n = frames * (unsigned long)channels;
    float* out = static_cast<float*>(output);
    std::fill(out, out + n, 0.0f);
    // The control thread changes the playing state only between sounds (or to end one), so a
    // buffer of silence while it does is never heard inside a sound.
    std::unique_lock<std::mutex> lock(state, std::try_to_lock);
    if (!lock.owns_lock()) return paContinue;
    // When this buffer reaches the device, on the run timer.
    double ahead = OVSdkHeardAheadMs(time, nominalLatencyMs);
    c.m_AheadMs.store(ahead);
    if (!(ahead >= 0.0 && ahead <= kLongestBelievableLatencyMs)) ahead = 0.0;
    const double now = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact();
    const bool keepRunning = c.m_KeepRunning.load();
    if (c.m_EndReached.load()) return keepRunning ? paContinue : PlaySilentTail(frames, ahead, now);
    if (c.m_Finished.load()) {
      if (!keepRunning) return paAbort;
      c.m_SilentFrames.fetch_add(frames);
      return paContinue;
    }
    // A sound placed on the stream begins at its frame, silence before it; until it is placed
    // (and elsewhere) it begins with this buffer.
    unsigned long skip = 0;
    if (!c.m_FirstBufferTaken.load()) {
      const uint64_t at = c.m_PlacedAt.load();
      if (at == kNotYetPlaced) return paContinue;
      if (at != OVSdkPulseStream::kNoFrame) {
        if (streamFrame + frames <= at) return paContinue;
        if (at > streamFrame) skip = (unsigned long)(at - streamFrame);
      }
    }
    const unsigned long got = Take((unsigned long)c.m_ReadPosition.load(), n - skip * (unsigned long)channels,
                                   out + skip * (unsigned long)channels);
    c.m_ReadPosition.fetch_add(got);
    const double reachesDevice = now + ahead;
    if (!c.m_FirstBufferTaken.load()) {
      c.m_StartDacTime.store(reachesDevice + (rate > 0 ? 1000.0 * double(skip) / rate : 0.0));
      c.m_StartFrame.store(streamFrame + skip);
      c.m_FirstBufferTaken.store(true);
    }
    if (got + skip * (unsigned long)channels >= n) return paContinue;
    // The last buffer was taken; the sound goes on until that buffer has been played out.
    const unsigned long lastFrames = skip + got / (unsigned long)channels;
    if (rate > 0) c.m_EndDacTime.store(reachesDevice + 1000.0 * double(lastFrames) / rate);
    c.m_EndFrame.store(streamFrame + lastFrames);
    if (played) played->Ends(streamFrame + lastFrames, c.m_EndDacTime.load());
    c.ResetPosition();
    tailMs = 0.0;
    c.m_EndReached.store(true);
    c.m_Finished.store(true);
    return paContinue;
  }

  unsigned long Take(unsigned long start, unsigned long count, float* out) {
    if (!converted) return owner->m_File->GetNextData(start, count, out);
    const std::vector<float>& samples = *converted;
    if (start >= samples.size()) return 0;
    const size_t n = std::min<size_t>(count, samples.size() - start);
    std::copy(samples.begin() + long(start), samples.begin() + long(start + n), out);
    return (unsigned long)n;
  }

  // PortAudio's ALSA layer drops whatever is still queued when a stream completes, which through
  // PulseAudio is the sound's last 10 to 30 ms (or all of a click shorter than one buffer). So
  // the stream goes on with silence until everything queued before the silence has been played.
  int PlaySilentTail(unsigned long frames, double ahead, double now) {
    const double queuedSilenceMs = tailMs;
    if (rate > 0) tailMs += 1000.0 * double(frames) / rate;
    const bool soundPlayedOut =
        now >= owner->m_EndDacTime.load() && ahead <= queuedSilenceMs && queuedSilenceMs >= nominalLatencyMs;
    return soundPlayedOut || queuedSilenceMs > kLongestTailMs ? paComplete : paContinue;
  }

  double nominalLatencyMs = 0.0;  // what the stream was opened with
  double tailMs = 0.0;            // silence given after the sound, audio thread only
  uint64_t streamFrame = 0;       // of the shared stream, where the buffer being rendered begins
  std::mutex state;               // held by the callback while it plays, by the control while it changes state
};

boost::shared_ptr<OVSdkPortAudioAudioCtrl> OVSdkPortAudioAudioCtrl::FactoryFunction_CreatePlayableOutputPortAudio() {
  return boost::shared_ptr<OVSdkPortAudioAudioCtrl>(new OVSdkPortAudioAudioCtrl);
}

OVSdkPortAudioAudioCtrl::OVSdkPortAudioAudioCtrl() : m_pImpl(new PrivateImpl(this)) {}

OVSdkPortAudioAudioCtrl::~OVSdkPortAudioAudioCtrl() {
  try {
    LeaveSharedOutput();
    CutPlayed();
    if (m_pImpl->stream) {
      m_KeepRunning.store(false);  // a sound that has ended plays out its tail, then the stream completes
      if (m_EndReached.load()) FinishTail();
      PaError e = paNoError;
      if (m_pImpl->stream) CallOwnStream(&Pa_AbortStream, "Ctrl shutdown", e);
      CloseOwnStream("Ctrl shutdown");
    }
  } catch (...) {
  }
}

void OVSdkPortAudioAudioCtrl::SetAudioMediaFile(boost::shared_ptr<OVSdkLibSndFileSoundFile> file) {
  if (ChooseOutputFor(file)) OpenOwnStream();
}

bool OVSdkPortAudioAudioCtrl::SetAudioMediaFileForRun(boost::shared_ptr<OVSdkLibSndFileSoundFile> file) {
  return ChooseOutputFor(file) && KeepStreamRunning();
}

bool OVSdkPortAudioAudioCtrl::ChooseOutputFor(boost::shared_ptr<OVSdkLibSndFileSoundFile> file) {
  bool loaded = true;
  if (file != m_File) {
    LeaveSharedOutput();
    m_pImpl->playsInRun = false;
    m_KeepRunning.store(false);
    m_File = file;
    if (m_File) loaded = m_File->Load();
  }
  CloseOwnStream("Swap sound file");
  m_pImpl->outputChosen = false;
  // A file that did not decode has no rate or channels to open a stream with.
  if (!m_File || !loaded) return false;
  m_pImpl->converted.reset();
  m_pImpl->channels = m_File->GetNumChannels();
  m_pImpl->rate = double(m_File->GetSampleRate());
  m_pImpl->outputChosen = true;
  return true;
}

void OVSdkPortAudioAudioCtrl::OpenOwnStream() {
  wxString why;
  double rate = m_pImpl->rate;
  if (!OVSdkSharedSoundOutput::ChooseDevice(m_pImpl->channels, rate, false, m_pImpl->device, why)) {
    OVSdkLogSoundErrors(why);
    return;
  }
  m_pImpl->streamLeft = false;
  m_pImpl->streamThread.reset(
      new OVSdkStreamThread(&PrivateImpl::PortAudioPrimaryCallback, m_pImpl.get(), m_pImpl->channels));
  // The thread may open it after the caller gave up: it gets its own copy of the parameters.
  OVSdkOutputDevice device = m_pImpl->device;
  auto open = [device, rate](PaStream** stream, PaStreamCallback* callback, void* user) mutable {
    return Pa_OpenStream(stream, nullptr, device.Parameters(), rate, paFramesPerBufferUnspecified,
                         paPrimeOutputBuffersUsingStreamCallback, callback, user);
  };
  PaError e = paNoError;
  if (!m_pImpl->streamThread->Open(open, e, kServerAnswerMs)) {
    SayServerDidNotAnswer("Open stream");
    LeaveOwnStream();
    return;
  }
  if (PrintPortAudioErrorIfPresent(e, "Open stream")) {
    m_pImpl->streamThread.reset();
    return;
  }
  m_pImpl->stream = m_pImpl->streamThread->Stream();
  const PaStreamInfo* opened = Pa_GetStreamInfo(m_pImpl->stream);
  m_pImpl->nominalLatencyMs = opened ? opened->outputLatency * 1000.0 : 0.0;
}

void OVSdkPortAudioAudioCtrl::CloseOwnStream(const char* what) {
  if (!m_pImpl->streamThread) return;
  PaError e = paNoError;
  if (!m_pImpl->streamThread->Close(e, kServerAnswerMs)) {
    SayServerDidNotAnswer(what);
    LeaveOwnStream();
    return;
  }
  PrintPortAudioErrorIfPresent(e, what);
  m_pImpl->stream = nullptr;
  m_pImpl->streamThread.reset();
}

bool OVSdkPortAudioAudioCtrl::CallOwnStream(PaError (*call)(PaStream*), const char* what, PaError& e) {
  e = paNoError;
  if (!m_pImpl->streamThread) return false;
  if (m_pImpl->streamThread->Run(call, e, kServerAnswerMs)) return true;
  SayServerDidNotAnswer(what);
  LeaveOwnStream();
  return false;
}

void OVSdkPortAudioAudioCtrl::SayServerDidNotAnswer(const char* what) {
  wxLogError("The sound server did not answer within %.0f ms (%s).", kServerAnswerMs,
             Tavrel_Pa_Helpers::PortAudioErrorText(paTimedOut, what));
}

void OVSdkPortAudioAudioCtrl::LeaveOwnStream() {
  // The stream stays with its thread, which closes it once the server answers; the next Play
  // opens another.
  m_pImpl->streamThread.reset();
  m_pImpl->stream = nullptr;
  m_pImpl->streamLeft = true;
  m_KeepRunning.store(false);
  m_Finished.store(true);
  m_EndReached.store(false);
  m_FinishOff.store(false);
}

void OVSdkPortAudioAudioCtrl::LeaveSharedOutput() {
  if (!m_pImpl->output) return;
  m_pImpl->output->Leave(m_pImpl.get());
  m_pImpl->output.reset();
}

int OVSdkPortAudioAudioCtrl::StreamActive() const {
  if (m_pImpl->output) return m_pImpl->output->IsActive() ? 1 : 0;
  return m_pImpl->stream ? Pa_IsStreamActive(m_pImpl->stream) : 0;
}

bool OVSdkPortAudioAudioCtrl::HasOutput() const { return m_pImpl->stream != nullptr || m_pImpl->output != nullptr; }

bool OVSdkPortAudioAudioCtrl::IsReadyToPlay() { return HasOutput(); }

bool OVSdkPortAudioAudioCtrl::WaitForFirstBuffer() {
  Orvane::OVTimer* timer = Orvane::OVTimer::GetTimer();
  const double deadline = timer->GetElapsedTimeExact() + kFirstBufferTimeoutMs;
  while (!m_FirstBufferTaken.load()) {
    if (timer->GetElapsedTimeExact() > deadline) return false;
    timer->BlockIfNecessary(0.1);
  }
  // A sound placed on the stream by this thread counts as taken once the server has answered for
  // its first frames; one whose first frames reached it too late began to be heard later.
  if (m_pImpl->output && m_PlacedAt.load() != OVSdkPulseStream::kNoFrame && m_pImpl->rate > 0) {
    const uint64_t start = m_StartFrame.load(), end = m_EndFrame.load();
    const uint64_t given = end != 0 ? end : start + m_ReadPosition.load() / uint64_t(std::max(1, m_pImpl->channels));
    const double left = std::max(0.0, deadline - timer->GetElapsedTimeExact());
    bool answered = false;
    const uint64_t first = m_pImpl->output->FirstHeard(start, given, left, answered);
    if (!answered) return false;
    if (first > start && first < given)
      m_StartDacTime.store(m_StartDacTime.load() + 1000.0 * double(first - start) / m_pImpl->rate);
  }
  // The onset is when the sound leaves the device, not when PortAudio took the buffer; an event
  // that begins with this one is presented meanwhile where the run asked for that.
  timer->BlockUntil(m_StartDacTime.load() - m_HandBackMs);
  return true;
}

int OVSdkPortAudioAudioCtrl::Play(wxWindow*, boost::function<void()> started) {
  m_HandBackMs = m_NextHandBackMs;
  m_NextHandBackMs = 0;
  // A run's sound whose trial ended takes the shared stream again.
  if (m_pImpl->playsInRun && !m_pImpl->output && !KeepStreamRunning()) return -1;
  // A preview whose stream was left to a server that stopped answering gets a new one.
  if (m_pImpl->streamLeft && m_pImpl->outputChosen && !m_pImpl->playsInRun && !HasOutput()) OpenOwnStream();
  if (!HasOutput()) return -1;
  // A sound that was seen to end (or was stopped after its end) finishes its silent tail first.
  if (m_FinishOff.load() && m_EndReached.load()) FinishTail();
  if (RunningSilent()) {
    // A stream kept running plays one sound at a time, as a stream that has to start would.
    if (!IsIdle()) {
      wxLogError("%s", Tavrel_Pa_Helpers::PortAudioErrorText(paStreamIsNotStopped, "Start stream"));
      return -1;
    }
    const double dueAt = m_DueAt;
    m_DueAt = std::numeric_limits<double>::quiet_NaN();
    {
      std::lock_guard<std::mutex> lock(m_pImpl->state);
      ClearForNewSound();
      if (m_pImpl->output) m_pImpl->played = std::make_shared<OVSdkPlayedSound>(m_pImpl->output);
      if (m_pImpl->output) m_PlacedAt.store(kNotYetPlaced);
    }
    // Where the stream is played on the server itself, the sound is placed where it is heard when
    // it is due, or as soon as it can be: not a whole queue later.
    m_AskedLateByMs = std::numeric_limits<double>::quiet_NaN();
    if (m_pImpl->output &&
        !m_pImpl->output->PlaceSound(dueAt, [this](uint64_t frame) { m_PlacedAt.store(frame); }, m_AskedLateByMs))
      m_PlacedAt.store(OVSdkPulseStream::kNoFrame);
    return AnnounceOnceHeard(started);
  }
  if (m_pImpl->output) {
    wxLogError("%s", Tavrel_Pa_Helpers::PortAudioErrorText(paStreamIsStopped, "Start stream"));
    return -1;
  }
  // Only a stopped stream can start; the flags of one still running (or completed and not yet
  // stopped) belong to its audio thread.
  const bool stopped = Pa_IsStreamStopped(m_pImpl->stream) == 1;
  if (stopped) {
    ClearForNewSound();
    // Silence until the stream plays at its device's pace: a sound server whose sink is idle holds
    // a new stream back, and the sound would be heard seconds after its announced onset.
    m_Finished.store(true);
    m_KeepRunning.store(true);
  }
  PaError startError = paNoError;
  if (!CallOwnStream(&Pa_StartStream, "Start stream", startError)) return -1;
  if (PrintPortAudioErrorIfPresent(startError, "Start stream")) {
    if (stopped) m_KeepRunning.store(false);
    return -1;
  }
  if (stopped && !BeginOnceFlowing()) return -1;
  return AnnounceOnceHeard(started);
}

void OVSdkPortAudioAudioCtrl::ClearForNewSound() {
  m_pImpl->played.reset();
  m_StartFrame.store(0);
  m_EndFrame.store(0);
  m_EndReached.store(false);
  m_FinishOff.store(false);
  m_FirstBufferTaken.store(false);
  m_PlacedAt.store(OVSdkPulseStream::kNoFrame);
  m_StartDacTime.store(-1.0);
  m_EndDacTime.store(-1.0);
  m_Finished.store(false);
}

bool OVSdkPortAudioAudioCtrl::BeginOnceFlowing() {
  wxString why;
  const bool flowing = OVSdkWaitUntilStreamFlows([this] { return m_SilentFrames.load(); },
                                                 [this] { return m_AheadMs.load(); }, m_pImpl->rate,
                                                 m_pImpl->nominalLatencyMs, kPreviewFlowingMs, why);
  std::lock_guard<std::mutex> lock(m_pImpl->state);
  m_KeepRunning.store(false);
  if (!flowing) {
    PaError e = paNoError;
    CallOwnStream(&Pa_AbortStream, "Start stream", e);
    OVSdkLogSoundErrors(why);
    return false;
  }
  m_Finished.store(false);
  return true;
}

int OVSdkPortAudioAudioCtrl::AnnounceOnceHeard(const boost::function<void()>& started) {
  if (!WaitForFirstBuffer()) {
    if (m_pImpl->output) {
      std::lock_guard<std::mutex> lock(m_pImpl->state);
    } else {
      m_KeepRunning.store(false);
      PaError e = paNoError;
      CallOwnStream(&Pa_AbortStream, "Start stream", e);
    }
    m_Finished.store(true);
    // Escape while waiting is the participant's choice, not a fault of the sound.
    if (!OVSdkUserCancelChecker::HasUserCancelled())
      wxLogError("The sound was not heard: the sound device took none of it within %.0f ms (%s).",
                 kFirstBufferTimeoutMs, Tavrel_Pa_Helpers::PortAudioErrorText(paTimedOut, "Start stream"));
    return -1;
  }
  if (m_pImpl->played) m_pImpl->played->Begins(m_StartFrame.load());
  if (started) started();
  return 0;
}

bool OVSdkPortAudioAudioCtrl::RunningSilent() const { return m_KeepRunning.load() && StreamActive() == 1; }

bool OVSdkPortAudioAudioCtrl::KeepStreamRunning() {
  if (m_pImpl->output) return m_pImpl->output->IsActive();
  if (!m_pImpl->outputChosen) return false;
  // The sound plays through the stream shared by every sound of its device and format.
  CloseOwnStream("Share stream");
  m_pImpl->playsInRun = true;
  m_Finished.store(true);
  m_EndReached.store(false);
  m_FinishOff.store(false);
  m_KeepRunning.store(true);
  const int channels = m_File->GetNumChannels();
  const double rate = double(m_File->GetSampleRate());
  wxString why;
  std::shared_ptr<OVSdkSharedSoundOutput> output = OVSdkSharedSoundOutput::Join(channels, rate, why);
  if (!output) {
    OVSdkLogSoundErrors(why);
    return false;
  }
  // A run plays every sound in its stream's format: the sound is made over into it once, here,
  // before its trial begins.
  std::shared_ptr<const std::vector<float>> converted;
  if (output->Channels() != channels || output->Rate() != rate) {
    converted = m_File->SamplesIn(output->Channels(), output->Rate(), why);
    if (!converted) {
      OVSdkLogSoundErrors(why);
      return false;
    }
  }
  {
    std::lock_guard<std::mutex> lock(m_pImpl->state);
    m_pImpl->converted = converted;
    m_pImpl->channels = output->Channels();
    m_pImpl->rate = output->Rate();
    m_ReadPosition.store(0);
  }
  m_pImpl->output = output;
  m_pImpl->nominalLatencyMs = output->LatencyMs();
  output->Add(m_pImpl.get());
  return true;
}

void OVSdkPortAudioAudioCtrl::OnTrialEnd_TakeExtraordinaryHiddennessMeasures(bool) {
  const bool silent = RunningSilent() && IsIdle();
  if (m_pImpl->output) {
    // A sound still playing keeps its place until it has been heard out and the control goes.
    if (silent || SoundIsOver() || StreamActive() != 1) LeaveSharedOutput();
    return;
  }
  // From here a sound still playing completes its stream once it has been heard out.
  m_KeepRunning.store(false);
  if (!silent) return;
  PaError e = paNoError;
  if (CallOwnStream(&Pa_AbortStream, "Trial end", e) && e != paStreamIsStopped)
    PrintPortAudioErrorIfPresent(e, "Trial end");
}

int OVSdkPortAudioAudioCtrl::HowItWasHeard() {
  // Only a sound given whole through the shared stream is judged (one stopped early was not
  // meant to be heard whole).
  const uint64_t end = m_EndFrame.load();
  if (!m_pImpl->played || !m_FirstBufferTaken.load()) return 0;
  // One stopped before all of it was given: as far as it was due.
  int heard = 0;
  if (end == 0) return m_pImpl->played->Verdict(true, heard) ? heard : 0;
  return OVSdkOnsetCode(m_pImpl->played->through->Judge(m_StartFrame.load(), end));
}

void OVSdkPortAudioAudioCtrl::PlayNextAt(double dueAt, double aheadMs) {
  m_DueAt = dueAt;
  m_NextHandBackMs = aheadMs > 0 ? aheadMs : 0;
}

LateVerdict OVSdkPortAudioAudioCtrl::LateVerdictOfLastPlay() {
  std::shared_ptr<OVSdkPlayedSound> played = m_pImpl->played;
  if (!played || !m_FirstBufferTaken.load()) return LateVerdict();
  return [played](bool final, int& heard) { return played->Verdict(final, heard); };
}

void OVSdkPortAudioAudioCtrl::CutPlayed() {
  if (m_pImpl->played) m_pImpl->played->Cut();
}

bool OVSdkPortAudioAudioCtrl::SoundIsOver() const {
  return m_EndReached.load() && Orvane::OVTimer::GetTimer()->GetElapsedTimeExact() >= m_EndDacTime.load();
}

bool OVSdkPortAudioAudioCtrl::LetTailRunOut() {
  if (!SoundIsOver()) return false;
  m_FinishOff.store(true);
  return true;
}

void OVSdkPortAudioAudioCtrl::FinishTail() {
  if (RunningSilent() || !m_pImpl->stream) {
    std::lock_guard<std::mutex> lock(m_pImpl->state);
    m_EndReached.store(false);
    m_FinishOff.store(false);
    return;
  }
  Orvane::OVTimer* timer = Orvane::OVTimer::GetTimer();
  const double deadline = timer->GetElapsedTimeExact() + kLongestTailMs;
  while (Pa_IsStreamActive(m_pImpl->stream) == 1 && timer->GetElapsedTimeExact() < deadline)
    timer->BlockIfNecessary(0.5);
  PaError e = paNoError;
  const bool answered = CallOwnStream(Pa_IsStreamActive(m_pImpl->stream) == 1 ? &Pa_AbortStream : &Pa_StopStream,
                                      "State: callback stopped", e);
  if (answered && e != paStreamIsStopped) PrintPortAudioErrorIfPresent(e, "State: callback stopped");
  m_EndReached.store(false);
  m_FinishOff.store(false);
}

void OVSdkPortAudioAudioCtrl::Halt(const char* what, bool rewind) {
  if (!HasOutput() || LetTailRunOut()) return;
  if (RunningSilent() || !m_pImpl->stream) {
    // The stream goes on with silence; once this returns the callback takes no more data.
    {
      std::lock_guard<std::mutex> lock(m_pImpl->state);
      m_Finished.store(true);
    }
    CutPlayed();
  } else {
    PaError e = paNoError;
    if (CallOwnStream(&Pa_AbortStream, what, e) && e != paStreamIsStopped) PrintPortAudioErrorIfPresent(e, what);
  }
  if (rewind) ResetPosition();
  m_EndReached.store(false);
  m_EndDacTime.store(-1.0);
}

void OVSdkPortAudioAudioCtrl::Pause() { Halt("Pause", false); }

void OVSdkPortAudioAudioCtrl::Stop(bool) { Halt("Stop", true); }

bool OVSdkPortAudioAudioCtrl::IsPlaying() const {
  if (!HasOutput()) return false;
  PaStream* s = m_pImpl->stream;
  const PaError active = StreamActive();
  if (active == 1) {
    if (!m_EndReached.load()) return !(m_KeepRunning.load() && m_Finished.load());
    // The stream is playing the silence after the sound.
    return !const_cast<OVSdkPortAudioAudioCtrl*>(this)->LetTailRunOut();
  }
  if (active < 0) {
    PrintPortAudioErrorIfPresent(active, "Is active");
    return false;
  }
  if (s && Pa_IsStreamStopped(s) == 0) {
    PaError e = paNoError;
    if (const_cast<OVSdkPortAudioAudioCtrl*>(this)->CallOwnStream(&Pa_StopStream, "State: callback stopped", e))
      PrintPortAudioErrorIfPresent(e, "State: callback stopped");
    const_cast<OVSdkPortAudioAudioCtrl*>(this)->m_EndReached.store(false);
  }
  // The device may still be playing the last buffer the stream gave it.
  return Orvane::OVTimer::GetTimer()->GetElapsedTimeExact() < m_EndDacTime.load();
}

void OVSdkPortAudioAudioCtrl::WaitForStreamToFinish() {
  OVLogUserDebug("Waiting for audio to finish playing...");
  Orvane::OVTimer* timer = Orvane::OVTimer::GetTimer();
  const double lengthMs = m_File ? m_File->GetFileLength() : 0.0;
  const double deadline = timer->GetElapsedTimeExact() + lengthMs + m_pImpl->nominalLatencyMs + kFinishGraceMs;
  bool overdue = false;
  const bool cancelled = timer->BlockEverythingExceptCancellationKeypress_PresenterPlugin([&] {
    if (!IsPlaying()) return false;
    overdue = timer->GetElapsedTimeExact() > deadline;
    return !overdue;
  });
  if (overdue) {
    wxLogError("The sound did not finish: the sound device took no more of it for %.0f ms after its length of %.0f ms "
               "(%s).",
               kFinishGraceMs, lengthMs, Tavrel_Pa_Helpers::PortAudioErrorText(paTimedOut, "Wait for stream"));
    Stop(true);
    return;
  }
  if (cancelled) {
    Stop(true);
    OVLogUserDebug("User Cancelled.  Stopping audio.");
  } else {
    OVLogUserDebug("Synchronous audio finished playing.");
  }
}

}  // namespace OrvaneSDK
