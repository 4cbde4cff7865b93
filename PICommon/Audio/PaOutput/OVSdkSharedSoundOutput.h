#pragma once
// One running output stream per device and sound format, shared by every sound of a run that
// plays through it: each stream is a connection to the sound server, which takes only so many,
// so a trial of a hundred sounds holds what a trial of one holds.
#include <portaudio.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace OrvaneSDK {

// A sound fed by a shared stream.
class OVSdkSoundVoice {
 public:
  virtual ~OVSdkSoundVoice() = default;
  // Audio thread: writes this sound's next `frames` frames (interleaved, in the stream's format)
  // over `out`, or silence.
  virtual void Render(float* out, unsigned long frames, const PaStreamCallbackTimeInfo* time) = 0;
};

class OVSdkSharedSoundOutput {
 public:
  // Adds `voice` to the running stream for this device and format; when no sound holds one, it is
  // opened, started and given time to settle first. Null (with a message) when it cannot run.
  static std::shared_ptr<OVSdkSharedSoundOutput> Join(const PaStreamParameters& params, double rate,
                                                      OVSdkSoundVoice* voice);
  ~OVSdkSharedSoundOutput();
  OVSdkSharedSoundOutput(const OVSdkSharedSoundOutput&) = delete;
  OVSdkSharedSoundOutput& operator=(const OVSdkSharedSoundOutput&) = delete;

  // Once this returns the audio thread no longer reaches `voice`.
  void Leave(OVSdkSoundVoice* voice);
  bool IsActive() const;
  double LatencyMs() const { return m_LatencyMs; }

 private:
  OVSdkSharedSoundOutput() = default;
  bool Open(const PaStreamParameters& params, double rate);
  bool WaitUntilSettled(double rate);
  void Add(OVSdkSoundVoice* voice);
  static int Callback(const void* in, void* out, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                      PaStreamCallbackFlags flags, void* user);
  void Mix(float* out, unsigned long frames, const PaStreamCallbackTimeInfo* time);

  PaStream* m_Stream = nullptr;
  int m_Channels = 0;
  double m_LatencyMs = 0.0;
  std::atomic<unsigned long> m_FramesGiven{0};
  std::mutex m_VoicesLock;  // held by the audio thread while it mixes
  std::vector<OVSdkSoundVoice*> m_Voices;
  std::vector<float> m_Scratch;  // audio thread only
};

}  // namespace OrvaneSDK
