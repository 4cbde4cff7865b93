#include "OVSdkPulseStream.h"

#include <OrvaneSDK/OVTimer.h>

#include <pulse/pulseaudio.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>

namespace OrvaneSDK {
namespace {
// How long the server is given to take the connection and the stream.
constexpr double kConnectTimeoutMs = 5000.0;
// How long a timing answer is waited for.
constexpr double kTimingTimeoutMs = 500.0;
// How long frames given take to reach the server, with room to spare.
constexpr double kLandingSeconds = 0.002;
// The sink's pace is measured over reports at least this far apart (and at most that far, to follow
// a clock that wanders), from this far into the stream, and believed within this share of its rate.
constexpr double kPaceLeastUsec = 2e6;
constexpr double kPaceMostUsec = 30e6;
constexpr double kPaceAfterFrames = 1.0;  // seconds' worth
constexpr double kPaceLimit = 0.005;
// The sink's reports whose answers are weighed.
constexpr size_t kRecentReports = 9;
// Late buffers remembered until the server says where it ran dry.
constexpr size_t kLateKept = 64;

double Now() { return Orvane::OVTimer::GetTimer()->GetElapsedTimeExact(); }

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
                                                         wxString& why) {
  std::unique_ptr<OVSdkPulseStream> stream(new OVSdkPulseStream);
  stream->m_Feed = std::move(feed);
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
  pa_stream_set_underflow_callback(m_Stream, &OVSdkPulseStream::OnUnderflow, this);
  pa_buffer_attr attr;
  attr.maxlength = uint32_t(-1);
  attr.tlength = uint32_t(pa_usec_to_bytes(pa_usec_t(latencySeconds * 1e6), &spec));
  // No prebuffering: a stream that ran dry plays on with silence, so its frames keep their places
  // on the sink's clock (a refilled prebuffer would put every later frame late).
  attr.prebuf = 0;
  attr.minreq = uint32_t(-1);
  attr.fragsize = uint32_t(-1);
  const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE);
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
  return true;
}

OVSdkPulseStream::~OVSdkPulseStream() {
  if (m_Loop) pa_threaded_mainloop_stop(m_Loop);
  if (m_TimingAsked) pa_operation_unref(m_TimingAsked);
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
    const double age = pa_timeval_cmp(&now, &p.at) >= 0 ? double(pa_timeval_diff(&now, &p.at))
                                                         : -double(pa_timeval_diff(&now, &p.at));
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

void OVSdkPulseStream::OnUnderflow(pa_stream* s, void* user) {
  auto* self = static_cast<OVSdkPulseStream*>(user);
  const int64_t index = pa_stream_get_underflow_index(s);
  const size_t frameBytes = sizeof(float) * size_t(self->m_Channels);
  const uint64_t from = index >= 0 ? uint64_t(index) / frameBytes : self->m_Given;
  // What was given late since went to places the sink had already read; the next frames given
  // skip past where it reads.
  Gap gap{from, from + 1};
  for (const Gap& late : self->m_Late)
    if (late.to > from) gap.to = std::max(gap.to, late.to);
  self->m_Late.clear();
  self->m_Gaps.push_back(gap);
  self->m_Recovering = true;
}

uint64_t OVSdkPulseStream::SkipPastSink() {
  m_Recovering = false;
  double read = 0.0, heard = 0.0;
  if (!SinkNow(read, heard)) return 0;
  // A frame given now reaches the server a moment later.
  read += kLandingSeconds * m_Rate;
  return read > double(m_Given) ? uint64_t(std::ceil(read)) - m_Given : 0;
}

void OVSdkPulseStream::Write(size_t bytes) {
  const size_t frameBytes = sizeof(float) * size_t(m_Channels);
  const unsigned long frames = (unsigned long)(bytes / frameBytes);
  if (frames == 0) return;
  // After the server ran dry, what is given goes where the sink will still read it: a sound not
  // yet begun is heard whole, at the onset its frames say.
  const uint64_t skip = m_Recovering ? SkipPastSink() : 0;
  m_Given += skip;
  m_Buffer.resize(size_t(frames) * size_t(m_Channels));
  m_Feed(m_Buffer.data(), frames, m_Given, AheadOf(m_Given));
  // Frames for places the sink has read already are dropped by the server, which says so later.
  double read = 0.0, heard = 0.0;
  if (SinkNow(read, heard) && read > double(m_Given))
    m_Late.push_back(Gap{m_Given, std::min(m_Given + frames, uint64_t(std::ceil(read)))});
  if (m_Late.size() > kLateKept) m_Late.erase(m_Late.begin());
  pa_stream_write(m_Stream, m_Buffer.data(), size_t(frames) * frameBytes, nullptr, int64_t(skip * frameBytes),
                  PA_SEEK_RELATIVE);
  m_Given += frames;
}

bool OVSdkPulseStream::UpdateTiming(double timeoutMs) {
  pa_operation* op = pa_stream_update_timing_info(m_Stream, nullptr, nullptr);
  if (!op) return false;
  const bool done =
      WaitLocked(m_Loop, timeoutMs, [op] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
  pa_operation_unref(op);
  return done;
}

bool OVSdkPulseStream::SinkReadPast(uint64_t frame) {
  const pa_timing_info* timing = pa_stream_get_timing_info(m_Stream);
  const uint64_t frameBytes = sizeof(float) * uint64_t(m_Channels);
  return timing && timing->read_index >= 0 && uint64_t(timing->read_index) / frameBytes >= frame;
}

OVSdkHeard OVSdkPulseStream::Judge(uint64_t from, uint64_t to, double timeoutMs) {
  Locked lock(m_Loop);
  // The server tells of a gap before it answers for a moment after it: once its sink has read
  // past the stretch, every gap inside it is known.
  const double deadline = Now() + timeoutMs;
  while (Now() < deadline) {
    if (UpdateTiming(kTimingTimeoutMs) && SinkReadPast(to)) break;
    WaitLocked(m_Loop, 2.0, [] { return false; });
  }
  return Verdict(from, to);
}

bool OVSdkPulseStream::VerdictIfKnown(uint64_t from, uint64_t to, OVSdkHeard& verdict) {
  Locked lock(m_Loop);
  if (SinkReadPast(to)) {
    verdict = Verdict(from, to);
    return true;
  }
  // Any answer will do (the stream's own updates too); one is asked for so that it comes soon.
  if (m_TimingAsked && pa_operation_get_state(m_TimingAsked) != PA_OPERATION_RUNNING) {
    pa_operation_unref(m_TimingAsked);
    m_TimingAsked = nullptr;
  }
  if (!m_TimingAsked) m_TimingAsked = pa_stream_update_timing_info(m_Stream, nullptr, nullptr);
  return false;
}

uint64_t OVSdkPulseStream::FrameHeardNow() {
  Locked lock(m_Loop);
  double read = 0.0, heard = 0.0;
  return SinkNow(read, heard) && heard > 0.0 ? uint64_t(heard) : 0;
}

OVSdkHeard OVSdkPulseStream::Verdict(uint64_t from, uint64_t to) const {
  // A sound whose first frame fell into a gap was not heard at its onset; one with a gap after
  // its first frame was cut short.
  OVSdkHeard verdict = OVSdkHeard::Whole;
  for (const Gap& gap : m_Gaps) {
    if (from >= gap.from && from < gap.to) return OVSdkHeard::NotHeard;
    if (gap.from > from && gap.from < to) verdict = OVSdkHeard::CutShort;
  }
  return verdict;
}

}  // namespace OrvaneSDK
