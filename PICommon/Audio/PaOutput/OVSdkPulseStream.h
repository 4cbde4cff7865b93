#pragma once
// A playback stream on the PulseAudio server itself (not through ALSA's pulse plug-in), for a run's
// held stream: the server says when it ran dry and where its sink reads, so that a sound cut short
// is known and onsets are timed from the sink's own clock.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include <sys/time.h>

#include <wx/string.h>

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_timing_info;
struct pa_operation;

namespace OrvaneSDK {

// How a stretch of the stream's frames was heard.
enum class OVSdkHeard { Whole, CutShort, NotHeard };

class OVSdkPulseStream {
 public:
  // Fills `frames` frames at `out` (interleaved float); `frame` is the stream frame they begin at,
  // `aheadMs` how far from now the sink plays them.
  using Feed = std::function<void(float* out, unsigned long frames, uint64_t frame, double aheadMs)>;

  // Connects to the server the environment names (else the user's) and starts a stream on its
  // default sink; null when it cannot, `why` then says why.
  static std::unique_ptr<OVSdkPulseStream> Open(int channels, double rate, double latencySeconds, Feed feed,
                                                wxString& why);
  ~OVSdkPulseStream();
  OVSdkPulseStream(const OVSdkPulseStream&) = delete;
  OVSdkPulseStream& operator=(const OVSdkPulseStream&) = delete;

  bool IsActive() const;
  double LatencyMs() const { return m_LatencyMs; }
  uint64_t FramesGiven() const;
  // How far ahead of now the last frames given are heard.
  double AheadMs();
  // How frames [from, to) were heard, once the sink has played past them (waited for, up to
  // `timeoutMs`; a stretch the sink has not reached by then counts as heard so far).
  OVSdkHeard Judge(uint64_t from, uint64_t to, double timeoutMs);
  // The same without waiting: false until an answer of the server (asked for here) says its sink
  // has read past the stretch.
  bool VerdictIfKnown(uint64_t from, uint64_t to, OVSdkHeard& verdict);
  // The frame heard now (0 before the server has told).
  uint64_t FrameHeardNow();

 private:
  OVSdkPulseStream() = default;
  bool Connect(int channels, double rate, double latencySeconds, wxString& why);
  static void OnWrite(pa_stream* s, size_t bytes, void* user);
  static void OnUnderflow(pa_stream* s, void* user);
  static void OnStateChange(pa_stream* s, void* user);
  static void OnContextChange(pa_context* c, void* user);
  void Write(size_t bytes);
  // Frames to leave out so that the next ones given land ahead of the sink (it ran dry); closes
  // the last gap there.
  uint64_t SkipPastSink();
  // Where the sink reads now and which frame is heard now (mainloop locked); false before the
  // server has told.
  bool SinkNow(double& read, double& heard);
  // The sink's frames per second, as its reports show (mainloop locked).
  double Pace(const pa_timing_info& report);
  double AheadOf(uint64_t frame);
  bool UpdateTiming(double timeoutMs);
  // Whether an answer of the server has said its sink read `frame` (mainloop locked).
  bool SinkReadPast(uint64_t frame);
  // How frames [from, to) were heard, by the gaps the server has told of (mainloop locked).
  OVSdkHeard Verdict(uint64_t from, uint64_t to) const;

  // The server ran dry at `from`; frames given later for places its sink had passed were dropped,
  // up to `to`, where the frames given after it went.
  struct Gap {
    uint64_t from = 0;
    uint64_t to = 0;
  };

  // A report of the sink's place: when, and the frame it read.
  struct Report {
    timeval at{};
    double frame = 0.0;
    bool set = false;
  };

  pa_threaded_mainloop* m_Loop = nullptr;
  pa_context* m_Context = nullptr;
  pa_stream* m_Stream = nullptr;
  Feed m_Feed;
  int m_Channels = 0;
  double m_Rate = 0.0;
  double m_LatencyMs = 0.0;
  uint64_t m_Given = 0;  // frames written (mainloop)
  bool m_Recovering = false;
  std::vector<float> m_Buffer;
  // What a report says of the sink's place: the frame it read, the frames on the way to the
  // client and those inside the sink.
  struct Placed {
    timeval at;
    double read, transport, sink;
  };
  std::deque<Placed> m_Recent;
  Report m_Anchor;  // the sink's pace is measured from here
  Report m_Latest;
  std::vector<Gap> m_Gaps;
  std::vector<Gap> m_Late;  // frames given for places the sink had read, before it said it ran dry
  pa_operation* m_TimingAsked = nullptr;  // a timing answer asked for without waiting
};

}  // namespace OrvaneSDK
