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
  // `aheadMs` how far from now the sink plays them; `again`: they were given before, and only a sound
  // placed there since is given in them (the stream adds what it gave there before).
  using Feed = std::function<void(float* out, unsigned long frames, uint64_t frame, double aheadMs, bool again)>;

  // Connects to the server the environment names (else the user's) and starts a stream on its
  // default sink; null when it cannot, `why` then says why. `beforeWrite` (may be empty) is called
  // as each write begins (also one that places a sound), the mainloop locked.
  static std::unique_ptr<OVSdkPulseStream> Open(int channels, double rate, double latencySeconds, Feed feed,
                                                std::function<void()> beforeWrite, wxString& why);
  ~OVSdkPulseStream();
  OVSdkPulseStream(const OVSdkPulseStream&) = delete;
  OVSdkPulseStream& operator=(const OVSdkPulseStream&) = delete;

  bool IsActive() const;
  double LatencyMs() const { return m_LatencyMs; }
  uint64_t FramesGiven() const;
  // How far ahead of now the last frames given are heard.
  double AheadMs();
  // How frames [from, to) were heard, once the server has answered for every write that gave them
  // (waited for, up to `timeoutMs`; frames it has not answered for by then, or not yet given,
  // count as not heard).
  OVSdkHeard Judge(uint64_t from, uint64_t to, double timeoutMs);
  // The first of frames [from, to) heard, once the server has answered for them (waited for up to
  // `timeoutMs`; `from`, `answered` false, when it has not answered by then).
  uint64_t FirstHeard(uint64_t from, uint64_t to, double timeoutMs, bool& answered);
  // The same without waiting: false until the server has answered for the stretch.
  bool VerdictIfKnown(uint64_t from, uint64_t to, OVSdkHeard& verdict);
  // The frame heard now (0 before the server has told).
  uint64_t FrameHeardNow();
  // Places a sound to be heard from `dueMs` (run timer) where that is still ahead, else as soon as
  // the server can still play it: `place` is given the frame (none: the server has not yet told
  // where its sink plays). Frames already written from there on are written again with the sound
  // added (the server plays what it has not yet played), `place` having set them. Returns how much
  // earlier a sound with a due moment should have been asked for to have its room (negative: it
  // could have been asked for that much later); NaN for one without, or not placed.
  double PlaceAt(double dueMs, const std::function<void(uint64_t)>& place);
  static constexpr uint64_t kNoFrame = ~uint64_t(0);

 private:
  OVSdkPulseStream() = default;
  bool Connect(int channels, double rate, double latencySeconds, wxString& why);
  static void OnWrite(pa_stream* s, size_t bytes, void* user);
  static void OnAnswer(pa_stream* s, int success, void* user);
  static void OnStateChange(pa_stream* s, void* user);
  static void OnContextChange(pa_context* c, void* user);
  void Write(size_t bytes);
  // Gives frames [from, to) as the feed has them (mainloop locked); `from` may be behind what was
  // given, which is written over.
  void Give(uint64_t from, uint64_t to, uint64_t skip);
  // Frames to leave out so that the next ones given land ahead of where the sink plays.
  uint64_t SkipPastSink();
  // Where the sink reads now and which frame is heard now (mainloop locked); false before the
  // server has told.
  bool SinkNow(double& read, double& heard);
  // The sink's frames per second, as its reports show (mainloop locked).
  double Pace(const pa_timing_info& report);
  double AheadOf(uint64_t frame);
  // How long the server has said nothing: since its newest report, or since the oldest ask it has
  // not answered.
  double SilentMs() const;
  // `frame`, or the frame after another sound that ends within a couple of ms of it.
  uint64_t AfterSoundEndingAt(uint64_t frame) const;
  // Asks where the sink plays, right after a write (mainloop locked): the answer says which of
  // the frames written came too late to be heard.
  void AskAfterWrite();
  void TakeAnswer(bool success);
  // Frames [from, to) were never heard (mainloop locked).
  void Lose(uint64_t from, uint64_t to);
  // Whether every write that gave frames [from, to) has been answered (mainloop locked).
  bool Answered(uint64_t from, uint64_t to) const;
  // How frames [from, to) were heard, by the frames known lost (mainloop locked).
  OVSdkHeard Verdict(uint64_t from, uint64_t to) const;

  // A stretch of the stream's frames [from, to).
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
  std::function<void()> m_BeforeWrite;
  int m_Channels = 0;
  double m_Rate = 0.0;
  double m_LatencyMs = 0.0;
  uint64_t m_Given = 0;  // frames written (mainloop)
  std::vector<float> m_Buffer;
  // The last frames written, as written (a ring, frame f at f modulo its length): a sound placed
  // over them is added to them.
  std::vector<float> m_Written;
  size_t m_WrittenFrames = 0;
  // What a report says of the sink's place: the frame it read, the frames on the way to the
  // client and those inside the sink.
  struct Placed {
    timeval at;
    double read, transport, sink;
  };
  std::deque<Placed> m_Recent;
  Report m_Anchor;  // the sink's pace is measured from here
  Report m_Latest;
  // Writes the server has not yet answered for, in order, and the asks awaiting an answer (each
  // answers for the writes given before it: the number of writes given up to then).
  struct Unanswered {
    Gap frames;
    uint64_t write;
  };
  std::deque<Unanswered> m_Unanswered;
  struct Ask {
    uint64_t writes;
    double at;  // run timer, when asked
  };
  std::deque<Ask> m_Asked;
  uint64_t m_Writes = 0;
  std::deque<Gap> m_Lost;  // in order, merged
};

}  // namespace OrvaneSDK
