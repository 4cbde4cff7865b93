#pragma once
// One running output stream per device and sound format, shared by every sound that plays
// through it: each stream is a connection to the sound server, which takes only so many, so a
// trial of a hundred sounds holds what a trial of one holds.
//
// A run opens its stream once, before its first trial, and keeps it until it ends: a sound server
// whose sink is idle holds a new stream back for a second or two, and may do so again for any
// stream opened later, so nothing is opened or closed between the run's trials. Every sound of
// the run plays in the run's format (its sample rate, and at least its channels).
#include <pa_linux_alsa.h>
#include <portaudio.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <wx/string.h>

#include "OVSdkPulseStream.h"

namespace OrvaneSDK {

// A sound fed by a shared stream.
class OVSdkSoundVoice {
 public:
  virtual ~OVSdkSoundVoice() = default;
  // Audio thread: writes this sound's next `frames` frames (interleaved, in the stream's format)
  // over `out`, or silence; `frame` is the stream's frame they begin at.
  virtual void Render(float* out, unsigned long frames, const PaStreamCallbackTimeInfo* time, uint64_t frame) = 0;
  // Audio thread: a sound is due (Play was called) and how much of it has been given.
  virtual bool Due(bool& begun) const = 0;
  // Audio thread: how much of the sound due has been given, in ms.
  virtual double MsGiven() const { return 0.0; }
};

// Where a stream plays: the sound server's stream device when there is one, else the default
// output device.
struct OVSdkOutputDevice {
  PaStreamParameters params{};
  PaAlsaStreamInfo alsa{};
  bool throughPulse = false;
  // What to open the stream with; it points into this object.
  const PaStreamParameters* Parameters() {
    params.hostApiSpecificStreamInfo = throughPulse ? &alsa : nullptr;
    return &params;
  }
};

// How far ahead of its callback a buffer of a stream opened with `latencyMs` is heard, in ms.
// Through ALSA's pulse plug-in a stream's times at times say, for a whole stream, that each buffer
// is heard the moment it is given, which would date every onset a latency early: no buffer is
// heard as it is given, so the stream's latency is taken then.
double OVSdkHeardAheadMs(const PaStreamCallbackTimeInfo* time, double latencyMs);

// Waits until a started stream plays at its device's pace: for `flowingMs` it has taken frames
// (`given` counts them) and said they are heard within its latency (`aheadMs`, beyond `latencyMs`).
// A stream held back takes its first buffers at once and then nothing for seconds; a sink that was
// idle then plays at a pace of its own for a while. False (`why` says why) when it never plays.
bool OVSdkWaitUntilStreamFlows(const std::function<uint64_t()>& given, const std::function<double()>& aheadMs,
                               double rate, double latencyMs, double flowingMs, wxString& why);

// Logs each line of `why` as an error of its own, so that each is named by the run.
void OVSdkLogSoundErrors(const wxString& why);

class OVSdkSharedSoundOutput {
 public:
  // The output a sound of `channels` channels at `rate` Hz plays through (Add the sound to it).
  // In a run: the run's stream (or one the run opened for more channels), in the run's rate.
  // Otherwise a stream of exactly that format, opened, started and settled when no sound holds one.
  // Null when it cannot run; `why` then says why.
  static std::shared_ptr<OVSdkSharedSoundOutput> Join(int channels, double rate, wxString& why);
  // The output device for `channels` channels: the sound server's stream device, else the
  // default output device, the probe tried again (PortAudio started anew) while neither is found;
  // `rate` becomes the device's own when `deviceRate`.
  static bool ChooseDevice(int channels, double& rate, bool deviceRate, OVSdkOutputDevice& device, wxString& why);
  // A run with sound begins: PortAudio is started (its device probe tried again while it finds no
  // output device) and the run's stream opened and settled, kept until EndRun. False when it
  // could not be; `why` says why, and the run's sounds try again when they need the stream.
  static bool BeginRun(wxString& why);
  // The run is over: its streams close once no sound still playing holds them.
  static void EndRun();

  ~OVSdkSharedSoundOutput();
  OVSdkSharedSoundOutput(const OVSdkSharedSoundOutput&) = delete;
  OVSdkSharedSoundOutput& operator=(const OVSdkSharedSoundOutput&) = delete;

  void Add(OVSdkSoundVoice* voice);
  // Once this returns the audio thread no longer reaches `voice`.
  void Leave(OVSdkSoundVoice* voice);
  bool IsActive() const;
  // How the stream's frames [from, to) were heard: known where the sound server is spoken to
  // directly (waits until its sink has played them), else taken as whole.
  OVSdkHeard Judge(uint64_t from, uint64_t to);
  // The first of frames [from, to) heard (waited for up to `timeoutMs`); `from` where that is not
  // known, `answered` false where the server did not answer in time.
  uint64_t FirstHeard(uint64_t from, uint64_t to, double timeoutMs, bool& answered);
  // The same without waiting: false while the server has not yet said.
  bool VerdictIfKnown(uint64_t from, uint64_t to, OVSdkHeard& verdict);
  // The stream's frame heard now; 0 where the server is not spoken to directly.
  uint64_t FrameHeardNow();
  // Where the server is spoken to directly: places a sound to be heard from `dueMs` (run timer)
  // where that is still ahead, else as soon as it can be; `place` is given its first frame
  // (OVSdkPulseStream::kNoFrame: at the next buffer), and frames already given from there on are
  // given again with it added; `askedLateByMs` says how much earlier a sound with a due moment
  // should have been asked for (see OVSdkPulseStream::PlaceAt). False (`place` not called) elsewhere.
  bool PlaceSound(double dueMs, const std::function<void(uint64_t)>& place, double& askedLateByMs);
  double LatencyMs() const { return m_LatencyMs; }
  int Channels() const { return m_Channels; }
  double Rate() const { return m_Rate; }

 private:
  OVSdkSharedSoundOutput() = default;
  static std::shared_ptr<OVSdkSharedSoundOutput> OpenSettled(OVSdkOutputDevice& device, double rate, bool forRun,
                                                             wxString& why);
  bool Open(OVSdkOutputDevice& device, double rate, bool forRun, wxString& why);
  bool OpenOnServer(double rate, wxString& why);
  bool WaitUntilFlowing(double flowingMs, wxString& why);
  static int Callback(const void* in, void* out, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                      PaStreamCallbackFlags flags, void* user);
  void Mix(float* out, unsigned long frames, const PaStreamCallbackTimeInfo* time, uint64_t frame, bool again);
  // Test hook: feeding stops where the environment asks (read as the stream opens), for 100 ms
  // longer than the stream's queue.
  void ReadStallsAsked();
  void StallIfAsked();

  PaStream* m_Stream = nullptr;
  std::unique_ptr<OVSdkPulseStream> m_Server;  // instead of m_Stream, on the sound server itself
  int m_Channels = 0;
  double m_Rate = 0.0;
  double m_LatencyMs = 0.0;
  std::atomic<unsigned long> m_FramesGiven{0};
  std::atomic<double> m_AheadMs{1e9};  // how far ahead of now the last buffer is heard
  std::mutex m_VoicesLock;  // held by the audio thread while it mixes
  std::vector<OVSdkSoundVoice*> m_Voices;
  std::vector<float> m_Scratch;  // audio thread only
  bool m_PriorityAsked = false;  // audio thread only
  struct Stall {
    bool inside;  // once some of the sound was given (see kStallInsideAfterMs), else before it
    int sound;    // the stream's sound, counted from 1 as each becomes due
    bool done = false;
  };
  std::vector<Stall> m_Stalls;                  // audio thread only, once open
  std::map<OVSdkSoundVoice*, int> m_SoundsDue;  // under m_VoicesLock
  int m_SoundsSeen = 0;                         // audio thread only
};

}  // namespace OrvaneSDK
