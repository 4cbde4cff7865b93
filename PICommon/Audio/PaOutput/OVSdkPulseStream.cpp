#include "OVSdkPulseStream.h"

#include <OrvaneSDK/OVTimer.h>

#include <pulse/pulseaudio.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace OrvaneSDK {
namespace {
// How long the server is given to take the connection and the stream.
constexpr double kConnectTimeoutMs = 5000.0;
// How much the server asks for at a time (and its sink keeps).
constexpr double kRequestSeconds = 0.003;
// How long a timing answer is waited for.
constexpr double kTimingTimeoutMs = 500.0;
// How long frames given take to reach the server, with room to spare.
constexpr double kLandingSeconds = 0.002;
// A sound due on the last frames of another (its due moment rounded onto them) begins after them
// where they end within this: sounds back to back stay apart, each heard as it is.
constexpr double kJoinSeconds = 0.002;
// A sound placed to be heard at once is placed this far ahead: the server may take a few ms to
// take a write on a busy machine, and a first frame given too late is lost.
constexpr double kPlacedAheadSeconds = 0.004;
// A sound placed at its due moment is asked for at least this long before it, and one to be heard
// as soon as it can be is placed this far ahead: a server on an idle machine now and then takes a
// write 5 or 6 ms late, and one that takes it after its sink has played the sound's first frame
// loses that frame, where its answer cannot always say so.
constexpr double kRoomAskedMs = 12.0;
// A server that has neither answered nor reported for longer than this is late with what it is
// given (about once in a thousand sounds on an idle machine it took a write 9 ms late).
constexpr double kSilentMs = 5.0;
// ... but a sound is never put further than this past where it could go: the stream's whole queue
// is not much more, and a server silent for longer has stopped rather than slowed.
constexpr double kSilentMostMs = 50.0;
// The sink's pace is measured over reports at least this far apart (and at most that far, to follow
// a clock that wanders), from this far into the stream, and believed within this share of its rate.
constexpr double kPaceLeastUsec = 2e6;
constexpr double kPaceMostUsec = 30e6;
constexpr double kPaceAfterFrames = 1.0;  // seconds' worth
constexpr double kPaceLimit = 0.005;
// The sink's reports whose answers are weighed.
constexpr size_t kRecentReports = 9;
// Stretches of frames lost that are kept for verdicts still to come (a few minutes' worth at
// the worst).
constexpr size_t kLostKept = 4096;

double Now() { return Orvane::OVTimer::GetTimer()->GetElapsedTimeExact(); }

// Microseconds from `at` to `now`, negative where `at` is later.
double UsecSince(const timeval& now, const timeval& at) {
  const double usec = double(pa_timeval_diff(&now, &at));
  return pa_timeval_cmp(&now, &at) >= 0 ? usec : -usec;
}

double Median(std::vector<double>& v) {
  std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
  return v[v.size() / 2];
}

// The mainloop is held by the caller: it is let go while waiting, so that its thread can answer.
bool WaitLocked(pa_threaded_mainloop* loop, double timeoutMs, const std::function<bool()>& done) {
  const double deadline = Now() + timeoutMs;
  while (!done()) {
    if (Now() > deadline) return false;
    pa_threaded_mainloop_unlock(loop);
    Orvane::OVTimer::GetTimer()->BlockIfNecessary(0.5);
    pa_threaded_mainloop_lock(loop);
  }
  return true;
}

class Locked {
 public:
  explicit Locked(pa_threaded_mainloop* loop) : m_Loop(loop) { pa_threaded_mainloop_lock(m_Loop); }
  ~Locked() { pa_threaded_mainloop_unlock(m_Loop); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  pa_threaded_mainloop* m_Loop;
};

wxString ServerError(const char* what, pa_context* context) {
  return wxString::Format("The sound server: %s (%s).", what,
                          context ? pa_strerror(pa_context_errno(context)) : "no connection");
}
}  // namespace

std::unique_ptr<OVSdkPulseStream> OVSdkPulseStream::Open(int channels, double rate, double latencySeconds, Feed feed,
                                                         std::function<void()> beforeWrite, wxString& why) {
  std::unique_ptr<OVSdkPulseStream> stream(new OVSdkPulseStream);
  stream->m_Feed = std::move(feed);
  stream->m_BeforeWrite = std::move(beforeWrite);
  if (!stream->Connect(channels, rate, latencySeconds, why)) return nullptr;
  return stream;
}

bool OVSdkPulseStream::Connect(int channels, double rate, double latencySeconds, wxString& why) {
  m_Channels = channels;
  m_Rate = rate;
  m_Loop = pa_threaded_mainloop_new();
  if (!m_Loop) {
    why = ServerError("no mainloop", nullptr);
    return false;
  }
  m_Context = pa_context_new(pa_threaded_mainloop_get_api(m_Loop), "Orvane");
  if (!m_Context || pa_threaded_mainloop_start(m_Loop) < 0) {
    why = ServerError("no connection could be made", m_Context);
    return false;
  }
  Locked lock(m_Loop);
  if (pa_context_connect(m_Context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    why = ServerError("it did not answer", m_Context);
    return false;
  }
  auto contextSettled = [this] { return PA_CONTEXT_IS_GOOD(pa_context_get_state(m_Context)) == 0 ||
                                        pa_context_get_state(m_Context) == PA_CONTEXT_READY; };
  if (!WaitLocked(m_Loop, kConnectTimeoutMs, contextSettled) || pa_context_get_state(m_Context) != PA_CONTEXT_READY) {
    why = ServerError("it did not take the connection", m_Context);
    return false;
  }
  pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, uint32_t(std::lround(rate)), uint8_t(channels)};
  pa_channel_map map;
  pa_channel_map_init_extend(&map, unsigned(channels), PA_CHANNEL_MAP_DEFAULT);
  m_Stream = pa_stream_new(m_Context, "Orvane run", &spec, &map);
  if (!m_Stream) {
    why = ServerError("it did not make the stream", m_Context);
    return false;
  }
  pa_stream_set_write_callback(m_Stream, &OVSdkPulseStream::OnWrite, this);
  pa_buffer_attr attr;
  attr.maxlength = uint32_t(-1);
  attr.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(latencySeconds * 1e6), &spec));
  // No prebuffering: a stream that ran dry plays on with silence, so its frames keep their places
  // on the sink's clock (a refilled prebuffer would put every later frame late).
  attr.prebuf = 0;
  attr.minreq = uint32_t(pa_usec_to_bytes(pa_usec_t(kRequestSeconds * 1e6), &spec));
  attr.fragsize = uint32_t(-1);
  // Early requests: the sink's own buffer is one request long, and the queue is kept by the server
  // for the stream, where a sound placed in it can still be written over.
  const auto flags = pa_stream_flags_t(PA_STREAM_EARLY_REQUESTS | PA_STREAM_AUTO_TIMING_UPDATE);
  if (pa_stream_connect_playback(m_Stream, nullptr, &attr, flags, nullptr, nullptr) < 0) {
    why = ServerError("it did not take the stream", m_Context);
    return false;
  }
  auto streamSettled = [this] { return pa_stream_get_state(m_Stream) != PA_STREAM_CREATING; };
  if (!WaitLocked(m_Loop, kConnectTimeoutMs, streamSettled) || pa_stream_get_state(m_Stream) != PA_STREAM_READY) {
    why = ServerError("it did not start the stream", m_Context);
    return false;
  }
  const pa_buffer_attr* got = pa_stream_get_buffer_attr(m_Stream);
  m_LatencyMs = got ? double(pa_bytes_to_usec(got->tlength, &spec)) / 1000.0 : latencySeconds * 1000.0;
  // Room for twice the queue: a sound is only ever placed ahead of the sink.
  m_WrittenFrames = size_t(2.0 * m_LatencyMs * rate / 1000.0) + 1;
  m_Written.assign(m_WrittenFrames * size_t(channels), 0.0f);
  return true;
}

OVSdkPulseStream::~OVSdkPulseStream() {
  if (m_Loop) pa_threaded_mainloop_stop(m_Loop);
  if (m_Stream) {
    pa_stream_disconnect(m_Stream);
    pa_stream_unref(m_Stream);
  }
  if (m_Context) {
    pa_context_disconnect(m_Context);
    pa_context_unref(m_Context);
  }
  if (m_Loop) pa_threaded_mainloop_free(m_Loop);
}

bool OVSdkPulseStream::IsActive() const {
  if (!m_Loop) return false;
  Locked lock(m_Loop);
  return m_Stream && pa_stream_get_state(m_Stream) == PA_STREAM_READY;
}

uint64_t OVSdkPulseStream::FramesGiven() const {
  Locked lock(m_Loop);
  return m_Given;
}

double OVSdkPulseStream::Pace(const pa_timing_info& report) {
  // The sink keeps a clock of its own, a little off its rate (a null sink runs 0.03 % fast): its
  // pace is taken from reports seconds apart, once it has left the pace of its waking.
  const double frameBytes = double(sizeof(float)) * double(m_Channels);
  const Report now{report.timestamp, double(report.read_index) / frameBytes};
  if (now.frame < kPaceAfterFrames * m_Rate) return m_Rate;
  if (!m_Anchor.set) {
    m_Anchor = now;
    m_Anchor.set = true;
  }
  if (pa_timeval_cmp(&now.at, &m_Latest.at) != 0) {
    if (pa_timeval_diff(&now.at, &m_Anchor.at) > kPaceMostUsec && m_Latest.set) m_Anchor = m_Latest;
    m_Latest = now;
    m_Latest.set = true;
  }
  const double span = double(pa_timeval_diff(&now.at, &m_Anchor.at));
  if (span < kPaceLeastUsec) return m_Rate;
  const double pace = (now.frame - m_Anchor.frame) * 1e6 / span;
  return std::fabs(pace / m_Rate - 1.0) <= kPaceLimit ? pace : m_Rate;
}

bool OVSdkPulseStream::SinkNow(double& read, double& heard) {
  // The server's reports carried forward on the system clock they were stamped with, at the
  // sink's own pace, without smoothing. A sink thread that woke late reports a place behind its
  // clock for a moment: the median of the last few reports' answers is taken.
  const pa_timing_info* timing = pa_stream_get_timing_info(m_Stream);
  if (!timing || timing->read_index_corrupt || timing->read_index < 0) return false;
  const double pace = Pace(*timing);
  if (m_Recent.empty() || pa_timeval_cmp(&m_Recent.back().at, &timing->timestamp) != 0) {
    const double frameBytes = double(sizeof(float)) * double(m_Channels);
    m_Recent.push_back({timing->timestamp, double(timing->read_index) / frameBytes,
                        double(timing->transport_usec) * pace / 1e6, double(timing->sink_usec) * pace / 1e6});
    if (m_Recent.size() > kRecentReports) m_Recent.pop_front();
  }
  timeval now;
  pa_gettimeofday(&now);
  std::vector<double> reads, sinks;
  for (const Placed& p : m_Recent) {
    const double age = UsecSince(now, p.at);
    reads.push_back(p.read + p.transport + age * pace / 1e6);
    sinks.push_back(p.read + p.transport + age * pace / 1e6 - p.sink);
  }
  read = Median(reads);
  heard = Median(sinks);
  return true;
}

double OVSdkPulseStream::AheadOf(uint64_t frame) {
  double read = 0.0, heard = 0.0;
  if (!SinkNow(read, heard)) return m_LatencyMs;
  return (double(frame) - heard) * 1000.0 / m_Rate;
}

double OVSdkPulseStream::AheadMs() {
  Locked lock(m_Loop);
  return AheadOf(m_Given);
}

void OVSdkPulseStream::OnWrite(pa_stream*, size_t bytes, void* user) { static_cast<OVSdkPulseStream*>(user)->Write(bytes); }

uint64_t OVSdkPulseStream::SkipPastSink() {
  double read = 0.0, heard = 0.0;
  if (!SinkNow(read, heard)) return 0;
  // A frame given now reaches the server a moment later; one for a place the sink has already
  // played is never heard (the server takes back what its sink has read but not yet played).
  heard += kLandingSeconds * m_Rate;
  return heard > double(m_Given) ? uint64_t(std::ceil(heard)) - m_Given : 0;
}

void OVSdkPulseStream::Write(size_t bytes) {
  if (m_BeforeWrite) m_BeforeWrite();
  const size_t frameBytes = sizeof(float) * size_t(m_Channels);
  const unsigned long frames = (unsigned long)(bytes / frameBytes);
  if (frames == 0) return;
  // Where the server ran dry (its client late), what is given goes where the sink will still play
  // it: a sound not yet begun is heard whole, at the onset its frames say; the frames left out are
  // silence, and a sound they fall inside was cut short.
  const uint64_t skip = SkipPastSink();
  if (skip > 0) Lose(m_Given, m_Given + skip);
  m_Given += skip;
  // After it ran dry the server asks for little at a time at first: the whole queue is given at
  // once, or it runs dry again.
  const uint64_t queue = skip > 0 ? uint64_t(m_LatencyMs * m_Rate / 1000.0) : 0;
  Give(m_Given, m_Given + std::max<uint64_t>(frames, queue), skip);
}

void OVSdkPulseStream::Give(uint64_t from, uint64_t to, uint64_t skip) {
  const size_t frameBytes = sizeof(float) * size_t(m_Channels);
  const unsigned long frames = (unsigned long)(to - from);
  m_Buffer.resize(size_t(frames) * size_t(m_Channels));
  const bool again = from < m_Given;
  m_Feed(m_Buffer.data(), frames, from, AheadOf(from), again);
  // Written again: what was there stays, with the placed sound added (the ring still holds it).
  const bool add = again && from + m_WrittenFrames >= m_Given;
  const size_t ch = size_t(m_Channels);
  for (uint64_t f = from; f < to && m_WrittenFrames > 0; ++f) {
    float* was = &m_Written[size_t(f % m_WrittenFrames) * ch];
    float* now = &m_Buffer[size_t(f - from) * ch];
    for (size_t c = 0; c < ch; ++c) {
      if (add && f < m_Given) now[c] = std::clamp(now[c] + was[c], -1.0f, 1.0f);
      was[c] = now[c];
    }
  }
  // Relative to where the last write ended: past the frames left out, or back over frames given.
  const int64_t seek = from >= m_Given ? int64_t(skip * frameBytes) : -int64_t((m_Given - from) * frameBytes);
  pa_stream_write(m_Stream, m_Buffer.data(), size_t(frames) * frameBytes, nullptr, seek, PA_SEEK_RELATIVE);
  m_Unanswered.push_back(Unanswered{Gap{from, to}, ++m_Writes});
  m_Given = std::max(m_Given, to);
  AskAfterWrite();
}

double OVSdkPulseStream::SilentMs() const {
  double ms = 0.0;
  const pa_timing_info* timing = pa_stream_get_timing_info(m_Stream);
  if (timing) {
    timeval now;
    pa_gettimeofday(&now);
    ms = std::max(0.0, UsecSince(now, timing->timestamp) / 1000.0);
  }
  if (!m_Asked.empty()) ms = std::max(ms, Now() - m_Asked.front().at);
  return ms;
}

double OVSdkPulseStream::PlaceAt(double dueMs, const std::function<void(uint64_t)>& place) {
  Locked lock(m_Loop);
  // Taken before this write begins: a hold-up of this client from here on says nothing of the server.
  const double silent = SilentMs();
  // Placing the sound writes to the server as a write of the feeding thread does.
  if (m_BeforeWrite) m_BeforeWrite();
  double read = 0.0, heard = 0.0;
  if (!SinkNow(read, heard)) {
    place(kNoFrame);
    return std::numeric_limits<double>::quiet_NaN();
  }
  // One without a due moment (after a response, the run's first) is given its room at once.
  const double ahead = std::isnan(dueMs) ? kRoomAskedMs : dueMs - Now();
  const double askedLateBy = std::isnan(dueMs) ? dueMs : kRoomAskedMs - ahead;
  // The first frame reaches the server a moment after it is written, and the server has already
  // handed its sink the frames up to where it reads (they play as they were).
  // The sink takes a buffer of its own length at a time, so it may already read that much past
  // where its last report says. A server that has kept silent for longer than it does takes this
  // write about as late, while its sink plays on.
  const double nearest = kPlacedAheadSeconds + (silent > kSilentMs ? std::min(silent, kSilentMostMs) / 1000.0 : 0.0);
  const double at = std::max(heard + ahead / 1000.0 * m_Rate, read + (read - heard) + nearest * m_Rate);
  const uint64_t frame = AfterSoundEndingAt(uint64_t(std::ceil(at)));
  place(frame);
  if (frame < m_Given) {
    Give(frame, m_Given, 0);
  } else if (heard + kLandingSeconds * m_Rate > double(m_Given)) {
    // It ran dry: the queue is given anew from the sound on.
    Lose(m_Given, frame);
    Give(frame, frame + uint64_t(m_LatencyMs * m_Rate / 1000.0), frame - m_Given);
  }
  return askedLateBy;
}

uint64_t OVSdkPulseStream::AfterSoundEndingAt(uint64_t frame) const {
  // Only frames still held as written are looked at.
  if (frame >= m_Given || m_WrittenFrames == 0 || frame + m_WrittenFrames < m_Given) return frame;
  const uint64_t upTo = std::min<uint64_t>(m_Given, frame + uint64_t(kJoinSeconds * m_Rate) + 1);
  const size_t ch = size_t(m_Channels);
  uint64_t end = frame;
  for (uint64_t f = frame; f < upTo; ++f)
    for (size_t c = 0; c < ch; ++c)
      if (m_Written[size_t(f % m_WrittenFrames) * ch + c] != 0.0f) end = f + 1;
  // A sound that goes on past the stretch is one this sound plays with.
  return end < upTo ? end : frame;
}

void OVSdkPulseStream::AskAfterWrite() {
  // The server takes the ask after the frames just written: its answer says where its sink
  // played when they came.
  pa_operation* op = pa_stream_update_timing_info(m_Stream, &OVSdkPulseStream::OnAnswer, this);
  if (!op) return;  // too many asks on the way: the next one answers for these frames too
  pa_operation_unref(op);
  m_Asked.push_back(Ask{m_Writes, Now()});
}

void OVSdkPulseStream::OnAnswer(pa_stream*, int success, void* user) {
  static_cast<OVSdkPulseStream*>(user)->TakeAnswer(success != 0);
}

void OVSdkPulseStream::TakeAnswer(bool success) {
  if (m_Asked.empty()) return;
  const uint64_t upTo = m_Asked.front().writes;
  m_Asked.pop_front();
  // The frame the sink played when the writes came: frames written for earlier places were
  // never heard. Without an answer, none of them is known to have been.
  double heard = 1e18;
  const pa_timing_info* timing = success ? pa_stream_get_timing_info(m_Stream) : nullptr;
  if (timing && !timing->read_index_corrupt && timing->read_index >= 0) {
    const double frameBytes = double(sizeof(float)) * double(m_Channels);
    heard = double(timing->read_index) / frameBytes - double(timing->sink_usec) * m_Rate / 1e6;
  }
  while (!m_Unanswered.empty() && m_Unanswered.front().write <= upTo) {
    const Gap w = m_Unanswered.front().frames;
    m_Unanswered.pop_front();
    if (heard > double(w.from)) Lose(w.from, std::min(w.to, uint64_t(std::ceil(heard))));
  }
}

void OVSdkPulseStream::Lose(uint64_t from, uint64_t to) {
  if (to <= from) return;
  if (!m_Lost.empty() && from <= m_Lost.back().to && to >= m_Lost.back().from) {
    m_Lost.back().from = std::min(m_Lost.back().from, from);
    m_Lost.back().to = std::max(m_Lost.back().to, to);
    return;
  }
  m_Lost.push_back(Gap{from, to});
  if (m_Lost.size() > kLostKept) m_Lost.pop_front();
}

bool OVSdkPulseStream::Answered(uint64_t from, uint64_t to) const {
  if (m_Given < to) return false;
  for (const Unanswered& w : m_Unanswered)
    if (w.frames.from < to && w.frames.to > from) return false;
  return true;
}

OVSdkHeard OVSdkPulseStream::Judge(uint64_t from, uint64_t to, double timeoutMs) {
  Locked lock(m_Loop);
  WaitLocked(m_Loop, timeoutMs, [&] { return Answered(from, to); });
  OVSdkHeard verdict = Verdict(from, to);
  if (verdict == OVSdkHeard::NotHeard || Answered(from, to)) return verdict;
  // What the server never answered for, or was never given, was not heard when it was due.
  uint64_t known = std::min(to, m_Given);
  for (const Unanswered& w : m_Unanswered)
    if (w.frames.from < to && w.frames.to > from) known = std::min(known, std::max(w.frames.from, from));
  return known <= from ? OVSdkHeard::NotHeard : OVSdkHeard::CutShort;
}

uint64_t OVSdkPulseStream::FirstHeard(uint64_t from, uint64_t to, double timeoutMs, bool& answered) {
  Locked lock(m_Loop);
  answered = WaitLocked(m_Loop, timeoutMs, [&] { return Answered(from, to); });
  if (!answered) return from;
  uint64_t first = from;
  for (bool moved = true; moved && first < to;) {
    moved = false;
    for (const Gap& gap : m_Lost)
      if (first >= gap.from && first < gap.to) {
        first = gap.to;
        moved = true;
      }
  }
  return std::min(first, to);
}

bool OVSdkPulseStream::VerdictIfKnown(uint64_t from, uint64_t to, OVSdkHeard& verdict) {
  Locked lock(m_Loop);
  if (!Answered(from, to)) return false;
  verdict = Verdict(from, to);
  return true;
}

uint64_t OVSdkPulseStream::FrameHeardNow() {
  Locked lock(m_Loop);
  double read = 0.0, heard = 0.0;
  return SinkNow(read, heard) && heard > 0.0 ? uint64_t(heard) : 0;
}

OVSdkHeard OVSdkPulseStream::Verdict(uint64_t from, uint64_t to) const {
  // Nothing of it heard, or only part of it (cut short, wherever its frames were lost).
  std::vector<Gap> inside;
  for (const Gap& gap : m_Lost)
    if (gap.from < to && gap.to > from) inside.push_back(Gap{std::max(gap.from, from), std::min(gap.to, to)});
  std::sort(inside.begin(), inside.end(), [](const Gap& a, const Gap& b) { return a.from < b.from; });
  uint64_t lost = 0, counted = from;
  for (const Gap& gap : inside) {
    if (gap.to > counted) lost += gap.to - std::max(gap.from, counted);
    counted = std::max(counted, gap.to);
  }
  return lost == 0 ? OVSdkHeard::Whole : lost >= to - from ? OVSdkHeard::NotHeard : OVSdkHeard::CutShort;
}

}  // namespace OrvaneSDK
