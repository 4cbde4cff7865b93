#include "OVSdkSharedSoundOutput.h"

#include <OrvaneSDK/OVTimer.h>
#include <OrvaneSDK/Tavrel_Pa_Helpers.h>

#include <wx/log.h>

#include <algorithm>
#include <map>
#include <tuple>

using Tavrel_Pa_Helpers::PrintPortAudioErrorIfPresent;

namespace OrvaneSDK {
namespace {
// A new stream gives this much silence beyond its own latency before its DAC times are
// believed: until the sound server has started the stream they only count what was written.
constexpr double kSettleMs = 30.0;
// A new sound server can hold a new stream back for a second or more after its first buffers.
constexpr double kLongestSettlingMs = 3000.0;
// A device the server refused is asked this often, waiting 100, then 200 ms ... in between.
constexpr int kOpenAttempts = 4;
constexpr double kOpenRetryMs = 100.0;
// What PortAudio's ALSA layer answers when the server behind the device did not take the stream.
bool Refused(PaError e) {
  return e == paBadIODeviceCombination || e == paUnanticipatedHostError || e == paDeviceUnavailable;
}

using Format = std::tuple<PaDeviceIndex, int, double>;  // device, channels, rate

struct Outputs {
  std::mutex lock;
  std::map<Format, std::weak_ptr<OVSdkSharedSoundOutput>> running;
};

Outputs& Registry() {
  static Outputs* outputs = new Outputs;  // outlives the sounds that static objects may hold
  return *outputs;
}
}  // namespace

std::shared_ptr<OVSdkSharedSoundOutput> OVSdkSharedSoundOutput::Join(const PaStreamParameters& params, double rate,
                                                                     OVSdkSoundVoice* voice) {
  Outputs& outputs = Registry();
  std::lock_guard<std::mutex> lock(outputs.lock);
  std::weak_ptr<OVSdkSharedSoundOutput>& slot = outputs.running[Format(params.device, params.channelCount, rate)];
  std::shared_ptr<OVSdkSharedSoundOutput> output = slot.lock();
  if (!output || !output->IsActive()) {
    output.reset(new OVSdkSharedSoundOutput);
    if (!output->Open(params, rate) || !output->WaitUntilSettled(rate)) return nullptr;
    slot = output;
  }
  output->Add(voice);
  return output;
}

bool OVSdkSharedSoundOutput::Open(const PaStreamParameters& params, double rate) {
  m_Channels = params.channelCount;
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
  if (PrintPortAudioErrorIfPresent(answer, "Open stream")) return false;
  m_Stream = stream;
  const PaStreamInfo* opened = Pa_GetStreamInfo(stream);
  m_LatencyMs = opened ? opened->outputLatency * 1000.0 : 0.0;
  return !PrintPortAudioErrorIfPresent(Pa_StartStream(stream), "Start stream");
}

bool OVSdkSharedSoundOutput::WaitUntilSettled(double rate) {
  const unsigned long settled = (unsigned long)(rate * (m_LatencyMs + kSettleMs) / 1000.0);
  Orvane::OVTimer* timer = Orvane::OVTimer::GetTimer();
  const double deadline = timer->GetElapsedTimeExact() + kLongestSettlingMs;
  while (m_FramesGiven.load() < settled) {
    if (timer->GetElapsedTimeExact() > deadline) {
      // Held back, but running: sounds will play, their onsets as exact as the device allows.
      if (m_FramesGiven.load() > 0) return true;
      wxLogError("%s", Tavrel_Pa_Helpers::PortAudioErrorText(paTimedOut, "Start stream"));
      return false;
    }
    timer->BlockIfNecessary(0.5);
  }
  return true;
}

OVSdkSharedSoundOutput::~OVSdkSharedSoundOutput() {
  if (!m_Stream) return;
  // Every sound has been heard out or stopped by now: only silence is dropped.
  const PaError e = Pa_AbortStream(m_Stream);
  if (e != paStreamIsStopped) PrintPortAudioErrorIfPresent(e, "Close stream");
  PrintPortAudioErrorIfPresent(Pa_CloseStream(m_Stream), "Close stream");
}

void OVSdkSharedSoundOutput::Add(OVSdkSoundVoice* voice) {
  std::lock_guard<std::mutex> lock(m_VoicesLock);
  m_Voices.push_back(voice);
}

void OVSdkSharedSoundOutput::Leave(OVSdkSoundVoice* voice) {
  std::lock_guard<std::mutex> lock(m_VoicesLock);
  m_Voices.erase(std::remove(m_Voices.begin(), m_Voices.end(), voice), m_Voices.end());
}

bool OVSdkSharedSoundOutput::IsActive() const { return m_Stream && Pa_IsStreamActive(m_Stream) == 1; }

int OVSdkSharedSoundOutput::Callback(const void*, void* out, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                                     PaStreamCallbackFlags, void* user) {
  static_cast<OVSdkSharedSoundOutput*>(user)->Mix(static_cast<float*>(out), frames, time);
  return paContinue;
}

void OVSdkSharedSoundOutput::Mix(float* out, unsigned long frames, const PaStreamCallbackTimeInfo* time) {
  const size_t n = size_t(frames) * size_t(m_Channels);
  std::fill(out, out + n, 0.0f);
  {
    std::lock_guard<std::mutex> lock(m_VoicesLock);
    if (m_Scratch.size() < n) m_Scratch.resize(n);
    for (OVSdkSoundVoice* voice : m_Voices) {
      voice->Render(m_Scratch.data(), frames, time);
      for (size_t i = 0; i < n; ++i) out[i] += m_Scratch[i];
    }
  }
  // Sounds that overlap add up; the sum stays within what the device takes.
  for (size_t i = 0; i < n; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  m_FramesGiven.fetch_add(frames);
}

}  // namespace OrvaneSDK
