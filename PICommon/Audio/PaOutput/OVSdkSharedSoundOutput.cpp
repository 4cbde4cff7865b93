#include "OVSdkSharedSoundOutput.h"

#include <OrvaneSDK/OVRunThreadPriority.h>
#include <OrvaneSDK/OVTimer.h>
#include <OrvaneSDK/Tavrel_Pa_Helpers.h>

#include <wx/arrstr.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <thread>
#include <tuple>

using Tavrel_Pa_Helpers::PortAudioErrorText;

namespace OrvaneSDK {
namespace {
// A new stream counts as flowing once the device has taken this much beyond its first buffers
// at its own pace: until then (a sound server whose sink was idle holds a new stream back for
// a second or two) its DAC times only count what was written, and a sound would be heard late.
constexpr double kFlowingMs = 60.0;
// A sink that was idle plays a new stream's first few hundred ms at a pace of its own (heard up to
// 300 ms away from the device's times, seen on a null sink): a run's stream, opened once, plays
// silence through that before the first trial.
constexpr double kRunFlowingMs = 800.0;
// How far beyond its own latency a stream that plays on time may say its buffers are heard.
constexpr double kAheadSlackMs = 15.0;
// The longest a sound server has been seen to hold a new stream back (twenty programs starting
// at once on a busy machine), with room to spare.
constexpr double kLongestHoldBackMs = 15000.0;
// A device the server refused is asked this often, waiting 100, then 200 ms ... in between.
constexpr int kOpenAttempts = 4;
constexpr double kOpenRetryMs = 100.0;
// A device probe that found no output device (the sound server did not answer it in time) is
// tried again this often, waiting 100, then 200 ms ... in between.
constexpr int kProbeAttempts = 5;
constexpr double kProbeRetryMs = 100.0;
// A run plays in its device's own rate, or this where the device names none that is usable.
constexpr double kFallbackRate = 48000.0;
constexpr double kFallbackLatencySeconds = 0.01;
// The device's "low" latency through PulseAudio (about 9 ms) leaves the audio thread a few ms to
// give each buffer; a machine that wakes it late (an idle virtual machine does, often) lets the
// stream run dry and a gap is heard inside a sound. The onsets stay where the sound is heard.
constexpr double kShortestLatencySeconds = 0.015;
// On the sound server itself the stream keeps this much queued ahead of its sink: a feeder or a
// server held up for less (a machine busy with other programs holds them up for tens of ms) never
// lets it run dry. A sound is written at its place in the queue as soon as it is placed, over the
// silence queued there, so the queue's length delays no sound.
constexpr double kServerQueueSeconds = 0.2;
// PortAudio's device index that says the host API's stream info names the device (by name, here).
constexpr PaDeviceIndex kDeviceNamedInStreamInfo = PaDeviceIndex(-2);
// What a run's stream has at least: stereo (a mono sound plays on both sides).
constexpr int kRunChannels = 2;
// How long a sound's verdict waits for the sink to play past its last frame.
constexpr double kJudgeTimeoutMs = 1000.0;
// A test's stall "inside" a sound waits until this much of it was given: a first buffer holding
// only its first few frames (quieter than anything heard) would make a stall before it of one
// inside it.
constexpr double kStallInsideAfterMs = 10.0;

// What PortAudio's ALSA layer answers when the server behind the device did not take the stream.
bool Refused(PaError e) {
  return e == paBadIODeviceCombination || e == paUnanticipatedHostError || e == paDeviceUnavailable;
}

using Key = std::tuple<int, double>;  // channels, rate (on the one output device)

struct Outputs {
  std::mutex lock;
  std::map<Key, std::weak_ptr<OVSdkSharedSoundOutput>> running;
  // While a run is on, the streams it opened, kept until it ends.
  bool runOn = false;
  double runRate = 0.0;
  std::vector<std::shared_ptr<OVSdkSharedSoundOutput>> held;
};

Outputs& Registry() {
  static Outputs* outputs = new Outputs;  // outlives the sounds that static objects may hold
  return *outputs;
}

double Now() { return Orvane::OVTimer::GetTimer()->GetElapsedTimeExact(); }

double UsableRate(double rate) { return rate >= 8000.0 && rate <= 384000.0 ? rate : kFallbackRate; }
}  // namespace

void OVSdkLogSoundErrors(const wxString& why) {
  for (const wxString& line : wxSplit(why, '\n', '\0'))
    if (!line.empty()) wxLogError("%s", line);
}

bool OVSdkSharedSoundOutput::ChooseDevice(int channels, double& rate, bool deviceRate, OVSdkOutputDevice& device,
                                          wxString& why) {
  if (!Tavrel_Pa_Helpers::Initialize_PortAudio()) {
    why = "PortAudio could not be started (see the messages above).";
    return false;
  }
  for (int attempt = 0; attempt < kProbeAttempts; ++attempt) {
    if (attempt > 0) {
      // Many programs connecting to the sound server at once can make it miss an answer; a
      // probe that failed then found no device, and PortAudio keeps that until started anew.
      Orvane::OVTimer::GetTimer()->Block(kProbeRetryMs * (1 << (attempt - 1)));
      if (Pa_GetDefaultOutputDevice() == paNoDevice && !Tavrel_Pa_Helpers::Reprobe_PortAudio()) break;
    }
    const PaDeviceIndex fallback = Pa_GetDefaultOutputDevice();
    const PaDeviceInfo* info = fallback == paNoDevice ? nullptr : Pa_GetDeviceInfo(fallback);
    device.params = PaStreamParameters{};
    device.params.channelCount = channels;
    device.params.sampleFormat = paFloat32;
    device.params.suggestedLatency = std::max(kShortestLatencySeconds,
                                              info ? info->defaultLowOutputLatency : kFallbackLatencySeconds);
    const double candidate = deviceRate ? UsableRate(info ? info->defaultSampleRate : kFallbackRate) : rate;
    if (const char* pulse = Tavrel_Pa_Helpers::PulseStreamDeviceName()) {
      device.throughPulse = true;
      PaAlsa_InitializeStreamInfo(&device.alsa);
      device.alsa.deviceString = pulse;
      device.params.device = kDeviceNamedInStreamInfo;
      if (Pa_IsFormatSupported(nullptr, device.Parameters(), candidate) == paFormatIsSupported) {
        rate = candidate;
        return true;
      }
    }
    device.throughPulse = false;
    device.params.device = fallback;
    if (info) {
      rate = candidate;
      return true;
    }
  }
  // The stream that could not be opened is named too, as the line a user searches for.
  why = "No default audio device found.\n" + PortAudioErrorText(paInvalidDevice, "Open stream");
  return false;
}

bool OVSdkSharedSoundOutput::BeginRun(wxString& why) {
  Outputs& outputs = Registry();
  std::lock_guard<std::mutex> lock(outputs.lock);
  outputs.held.clear();
  outputs.runOn = true;
  outputs.runRate = 0.0;
  OVSdkOutputDevice device;
  double rate = 0.0;
  if (!ChooseDevice(kRunChannels, rate, true, device, why)) return false;
  std::shared_ptr<OVSdkSharedSoundOutput> output = OpenSettled(device, rate, true, why);
  if (!output) return false;
  outputs.runRate = rate;
  outputs.held.push_back(output);
  outputs.running[Key(kRunChannels, rate)] = output;
  return true;
}

void OVSdkSharedSoundOutput::EndRun() {
  std::vector<std::shared_ptr<OVSdkSharedSoundOutput>> ending;
  {
    Outputs& outputs = Registry();
    std::lock_guard<std::mutex> lock(outputs.lock);
    outputs.runOn = false;
    outputs.runRate = 0.0;
    ending.swap(outputs.held);
  }
  // Closed here, outside the lock, unless a sound still playing holds its stream.
}

std::shared_ptr<OVSdkSharedSoundOutput> OVSdkSharedSoundOutput::Join(int channels, double rate, wxString& why) {
  Outputs& outputs = Registry();
  std::lock_guard<std::mutex> lock(outputs.lock);
  std::shared_ptr<OVSdkSharedSoundOutput> output;
  if (outputs.runOn) {
    // The run's stream with the fewest channels that still has room for this sound's.
    for (const auto& held : outputs.held)
      if (held->IsActive() && held->m_Channels >= channels && (!output || held->m_Channels < output->m_Channels))
        output = held;
  } else {
    for (const auto& entry : outputs.running) {
      std::shared_ptr<OVSdkSharedSoundOutput> running = entry.second.lock();
      if (running && running->IsActive() && running->m_Channels == channels && running->m_Rate == rate) output = running;
    }
  }
  if (!output) {
    // In a run that could not open its stream at the start, or whose sound needs more channels.
    const bool runRate = outputs.runOn && outputs.runRate <= 0.0;
    if (outputs.runOn && !runRate) rate = outputs.runRate;
    OVSdkOutputDevice device;
    const int wanted = std::max(channels, outputs.runOn ? kRunChannels : 1);
    if (!ChooseDevice(wanted, rate, runRate, device, why)) return nullptr;
    output = OpenSettled(device, rate, outputs.runOn, why);
    if (!output) return nullptr;
    outputs.running[Key(wanted, rate)] = output;
    if (outputs.runOn) {
      if (runRate) outputs.runRate = rate;
      outputs.held.push_back(output);
    }
  }
  return output;
}

std::shared_ptr<OVSdkSharedSoundOutput> OVSdkSharedSoundOutput::OpenSettled(OVSdkOutputDevice& device, double rate,
                                                                           bool forRun, wxString& why) {
  std::shared_ptr<OVSdkSharedSoundOutput> output(new OVSdkSharedSoundOutput);
  if (!output->Open(device, rate, forRun, why) || !output->WaitUntilFlowing(forRun ? kRunFlowingMs : kFlowingMs, why))
    return nullptr;
  return output;
}

bool OVSdkSharedSoundOutput::OpenOnServer(double rate, wxString& why) {
  auto feed = [this](float* out, unsigned long frames, uint64_t frame, double aheadMs, bool again) {
    PaStreamCallbackTimeInfo time{};
    time.outputBufferDacTime = aheadMs / 1000.0;
    Mix(out, frames, &time, frame, again);
  };
  m_Server = OVSdkPulseStream::Open(m_Channels, rate, kServerQueueSeconds, feed, [this] { StallIfAsked(); }, why);
  if (!m_Server) return false;
  m_LatencyMs = m_Server->LatencyMs();
  return true;
}

bool OVSdkSharedSoundOutput::Open(OVSdkOutputDevice& device, double rate, bool forRun, wxString& why) {
  const PaStreamParameters& params = *device.Parameters();
  m_Channels = params.channelCount;
  ReadStallsAsked();
  m_Rate = rate;
  // A run's stream goes to the sound server itself where there is one: it tells when it ran dry
  // and where its sink plays, which its ALSA plug-in keeps to itself.
  if (forRun && device.throughPulse) {
    wxString notOnServer;
    if (OpenOnServer(rate, notOnServer)) return true;
    wxLogTrace("orvane", "The run's sound plays through ALSA: %s", notOnServer);
  }
  PaStream* stream = nullptr;
  // A sound server with many clients arriving at once (runs side by side) may turn one away
  // for a moment; the device is asked again before the sound is given up.
  PaError answer = paNoError;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    if (attempt > 0) Orvane::OVTimer::GetTimer()->Block(kOpenRetryMs * attempt);
    answer = Pa_OpenStream(&stream, nullptr, &params, rate, paFramesPerBufferUnspecified,
                           paPrimeOutputBuffersUsingStreamCallback, &OVSdkSharedSoundOutput::Callback, this);
    if (!Refused(answer)) break;
  }
  if (answer != paNoError) {
    why = PortAudioErrorText(answer, "Open stream");
    return false;
  }
  m_Stream = stream;
  const PaStreamInfo* opened = Pa_GetStreamInfo(stream);
  m_LatencyMs = opened ? opened->outputLatency * 1000.0 : 0.0;
  const PaError started = Pa_StartStream(stream);
  if (started == paNoError) return true;
  why = PortAudioErrorText(started, "Start stream");
  return false;
}

bool OVSdkWaitUntilStreamFlows(const std::function<uint64_t()>& given, const std::function<double()>& aheadMs,
                               double rate, double latencyMs, double flowingMs, wxString& why) {
  Orvane::OVTimer* timer = Orvane::OVTimer::GetTimer();
  const double deadline = Now() + kLongestHoldBackMs;
  const double perMs = std::max(1.0, rate / 1000.0);
  uint64_t from = 0;
  double since = -1.0;
  while (Now() < deadline) {
    const uint64_t frames = given();
    const double now = Now();
    const bool onTime = aheadMs() <= latencyMs + kAheadSlackMs;
    if (since < 0.0 || !onTime) {
      from = frames;
      since = now;
    } else if (double(frames - from) >= flowingMs * perMs * 0.8 && now - since >= flowingMs) {
      return true;
    } else if (now - since > 2.0 * flowingMs + latencyMs && double(frames - from) < flowingMs * perMs * 0.5) {
      // Held back: start counting again from here.
      from = frames;
      since = now;
    }
    timer->BlockIfNecessary(0.5);
  }
  if (double(given()) > 1000.0 * perMs) {
    // Playing, though the device's times never came within its latency: sounds are heard, their
    // onsets as exact as the device tells.
    wxLogTrace("orvane", "The sound stream plays %.0f ms ahead of its latency of %.1f ms.", aheadMs(), latencyMs);
    return true;
  }
  why = PortAudioErrorText(paTimedOut, "Start stream") +
        wxString::Format(" The sound server did not play the new stream within %.0f s.", kLongestHoldBackMs / 1000.0);
  return false;
}

bool OVSdkSharedSoundOutput::WaitUntilFlowing(double flowingMs, wxString& why) {
  if (m_Server)
    return OVSdkWaitUntilStreamFlows([this] { return m_Server->FramesGiven(); }, [this] { return m_Server->AheadMs(); },
                                     m_Rate, m_LatencyMs, flowingMs, why);
  return OVSdkWaitUntilStreamFlows([this] { return uint64_t(m_FramesGiven.load()); },
                                   [this] { return m_AheadMs.load(); }, m_Rate, m_LatencyMs, flowingMs, why);
}

OVSdkSharedSoundOutput::~OVSdkSharedSoundOutput() {
  m_Server.reset();
  if (!m_Stream) return;
  // Every sound has been heard out or stopped by now: only silence is dropped.
  const PaError e = Pa_AbortStream(m_Stream);
  if (e != paStreamIsStopped) Tavrel_Pa_Helpers::PrintPortAudioErrorIfPresent(e, "Close stream");
  Tavrel_Pa_Helpers::PrintPortAudioErrorIfPresent(Pa_CloseStream(m_Stream), "Close stream");
}

void OVSdkSharedSoundOutput::Add(OVSdkSoundVoice* voice) {
  std::lock_guard<std::mutex> lock(m_VoicesLock);
  m_Voices.push_back(voice);
}

void OVSdkSharedSoundOutput::Leave(OVSdkSoundVoice* voice) {
  std::lock_guard<std::mutex> lock(m_VoicesLock);
  m_Voices.erase(std::remove(m_Voices.begin(), m_Voices.end(), voice), m_Voices.end());
  m_SoundsDue.erase(voice);  // a voice made later in its place is another sound
}

bool OVSdkSharedSoundOutput::IsActive() const {
  if (m_Server) return m_Server->IsActive();
  return m_Stream && Pa_IsStreamActive(m_Stream) == 1;
}

OVSdkHeard OVSdkSharedSoundOutput::Judge(uint64_t from, uint64_t to) {
  return m_Server && to > from ? m_Server->Judge(from, to, kJudgeTimeoutMs) : OVSdkHeard::Whole;
}

bool OVSdkSharedSoundOutput::VerdictIfKnown(uint64_t from, uint64_t to, OVSdkHeard& verdict) {
  verdict = OVSdkHeard::Whole;
  return !(m_Server && to > from) || m_Server->VerdictIfKnown(from, to, verdict);
}

uint64_t OVSdkSharedSoundOutput::FirstHeard(uint64_t from, uint64_t to, double timeoutMs, bool& answered) {
  answered = true;
  return m_Server && to > from ? m_Server->FirstHeard(from, to, timeoutMs, answered) : from;
}

uint64_t OVSdkSharedSoundOutput::FrameHeardNow() { return m_Server ? m_Server->FrameHeardNow() : 0; }

bool OVSdkSharedSoundOutput::PlaceSound(double dueMs, const std::function<void(uint64_t)>& place,
                                        double& askedLateByMs) {
  askedLateByMs = std::numeric_limits<double>::quiet_NaN();
  if (!m_Server) return false;
  askedLateByMs = m_Server->PlaceAt(dueMs, place);
  return true;
}

double OVSdkHeardAheadMs(const PaStreamCallbackTimeInfo* time, double latencyMs) {
  const double ahead = time ? (time->outputBufferDacTime - time->currentTime) * 1000.0 : 0.0;
  // Within a millisecond of its callback is no device's time; a real device may well be heard
  // sooner than the latency it was opened with.
  return ahead < 1.0 && latencyMs > 0.0 ? latencyMs : ahead;
}

int OVSdkSharedSoundOutput::Callback(const void*, void* out, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                                     PaStreamCallbackFlags, void* user) {
  auto* self = static_cast<OVSdkSharedSoundOutput*>(user);
  self->StallIfAsked();
  PaStreamCallbackTimeInfo heard{};
  heard.outputBufferDacTime = OVSdkHeardAheadMs(time, self->m_LatencyMs) / 1000.0;
  self->Mix(static_cast<float*>(out), frames, &heard, self->m_FramesGiven.load(), false);
  return paContinue;
}

void OVSdkSharedSoundOutput::ReadStallsAsked() {
  // "start" or "inside" (the first sound), or a list such as "start:3,inside:6" (the stream's
  // third sound, its sixth).
  const char* asked = std::getenv("ORVANE_TEST_STALL_SOUND");
  if (!asked) return;
  for (const wxString& item : wxSplit(wxString::FromUTF8(asked), ',', '\0')) {
    const wxString where = item.BeforeFirst(':');
    long sound = 1;
    if (item.Contains(":") && !item.AfterFirst(':').ToLong(&sound)) continue;
    if (where == "start" || where == "inside") m_Stalls.push_back({where == "inside", int(sound)});
  }
}

void OVSdkSharedSoundOutput::StallIfAsked() {
  if (m_Stalls.empty()) return;
  bool stall = false;
  {
    std::lock_guard<std::mutex> lock(m_VoicesLock);
    for (OVSdkSoundVoice* voice : m_Voices) {
      bool begun = false;
      const bool due = voice->Due(begun);
      auto seen = m_SoundsDue.find(voice);
      if (!due) {
        if (seen != m_SoundsDue.end()) m_SoundsDue.erase(seen);
        continue;
      }
      if (seen == m_SoundsDue.end()) seen = m_SoundsDue.emplace(voice, ++m_SoundsSeen).first;
      const bool inside = begun && voice->MsGiven() >= kStallInsideAfterMs;
      for (Stall& s : m_Stalls)
        if (!s.done && s.sound == seen->second && (s.inside ? inside : !begun)) stall = s.done = true;
    }
  }
  // Longer than the queue by 100 ms, so that the server runs dry for that long.
  if (stall) std::this_thread::sleep_for(std::chrono::microseconds(int64_t((m_LatencyMs + 100.0) * 1000.0)));
}

void OVSdkSharedSoundOutput::Mix(float* out, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                                 uint64_t frame, bool again) {
  if (!m_PriorityAsked) {
    // This thread feeds the device: a run thread at real-time priority would otherwise starve it.
    m_PriorityAsked = true;
    if (!Orvane::RaiseToRunThreadPriority()) wxLogTrace("orvane", "The audio thread keeps its normal priority.");
  }
  const size_t n = size_t(frames) * size_t(m_Channels);
  std::fill(out, out + n, 0.0f);
  {
    std::lock_guard<std::mutex> lock(m_VoicesLock);
    if (m_Scratch.size() < n) m_Scratch.resize(n);
    for (OVSdkSoundVoice* voice : m_Voices) {
      // Frames given again take only the sound just placed there (the stream adds what it gave
      // there before): every other one was given its frames already.
      bool begun = false;
      if (again && !(voice->Due(begun) && !begun)) continue;
      voice->Render(m_Scratch.data(), frames, time, frame);
      for (size_t i = 0; i < n; ++i) out[i] += m_Scratch[i];
    }
  }
  // Sounds that overlap add up; the sum stays within what the device takes.
  for (size_t i = 0; i < n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  if (again) return;
  if (time) m_AheadMs.store((time->outputBufferDacTime - time->currentTime) * 1000.0);
  m_FramesGiven.fetch_add(frames);
}

}  // namespace OrvaneSDK
