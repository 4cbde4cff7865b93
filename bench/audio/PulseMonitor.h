// A libpulse client of the sound bench's own: it records a sink's monitor, stamping every buffer
// with CLOCK_MONOTONIC as it arrives, and plays tones of its own whose moment it knows from the
// server's timing of its stream (to check where the recording puts them). It shares nothing with
// the product's sound code, so what it hears is a witness of what the product played.
#pragma once

#include <pulse/pulseaudio.h>

#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ovbench {

inline double MonotonicMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Asks for a real-time priority for the calling thread (below the sound server's 20), so that its
// stamps are taken when the data comes; goes on as it is where the system refuses.
inline void AskForRealTimePriority(int priority = 10) {
  sched_param p{};
  p.sched_priority = priority;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &p);
}

// The tone every sound of the bench's experiments plays (make-demo --sounds): 1 kHz, half full
// scale, from phase 0.
inline double ToneSample(long frame, int rate) { return 0.5 * std::sin(2 * M_PI * 1000.0 * double(frame) / rate); }

class PulseMonitor {
 public:
  static constexpr int kRate = 44100;

  // Connects to the server PULSE_SERVER names and records `source`; Error() says what failed.
  bool Start(const std::string& source) {
    m_loop = pa_threaded_mainloop_new();
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "sound bench");
    pa_context_set_state_callback(m_context, &Signal, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr) < 0 || pa_threaded_mainloop_start(m_loop) < 0)
      return Fail("the sound server could not be reached");
    Lock lock(m_loop);
    for (;;) {
      const pa_context_state_t s = pa_context_get_state(m_context);
      if (s == PA_CONTEXT_READY) break;
      if (!PA_CONTEXT_IS_GOOD(s)) return Fail("the sound server refused the connection");
      pa_threaded_mainloop_wait(m_loop);
    }
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, 2};
    m_record = pa_stream_new(m_context, "monitor", &spec, nullptr);
    pa_stream_set_state_callback(m_record, &Signal, this);
    pa_stream_set_read_callback(m_record, &OnRead, this);
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
    attr.fragsize = uint32_t(pa_usec_to_bytes(1000, &spec));  // 1 ms: each piece comes as it is made
    m_samples.reserve(size_t(kRate) * 120);
    if (pa_stream_connect_record(m_record, source.c_str(), &attr, PA_STREAM_ADJUST_LATENCY) < 0)
      return Fail("the monitor could not be recorded");
    if (!WaitReady(m_record)) return Fail("the monitor's recording did not start");
    return true;
  }

  ~PulseMonitor() {
    if (!m_loop) return;
    pa_threaded_mainloop_lock(m_loop);
    for (pa_stream* s : {m_record, m_player})
      if (s) {
        pa_stream_disconnect(s);
        pa_stream_unref(s);
      }
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
  }

  const std::string& Error() const { return m_error; }
  long long Frames() const {
    std::lock_guard<std::mutex> lock(m_dataLock);
    return (long long)m_samples.size();
  }
  // Waits until `ms` more of sound has been recorded, at most `limitMs`.
  bool WaitFor(double ms, double limitMs = 10000) const {
    const long long until = Frames() + (long long)(ms * kRate / 1000.0);
    const double end = MonotonicMs() + limitMs;
    while (Frames() < until) {
      if (MonotonicMs() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Plays `count` tones of `toneMs`, `spacingMs` apart (the first `spacingMs` in), and returns when
  // each was due on CLOCK_MONOTONIC by the server's own timing of the stream; empty on failure.
  std::vector<double> PlayStampedTones(int count, int toneMs, int spacingMs) {
    const pa_sample_spec spec{PA_SAMPLE_S16LE, kRate, 2};
    const long spacing = long(kRate) * spacingMs / 1000, tone = long(kRate) * toneMs / 1000;
    std::vector<int16_t> data(size_t(spacing * (count + 1)) * 2, 0);
    for (int k = 0; k < count; ++k)
      for (long i = 0; i < tone; ++i) {
        const auto v = int16_t(std::lrint(ToneSample(i, kRate) * 32767.0));
        data[size_t((k + 1) * spacing + i) * 2] = data[size_t((k + 1) * spacing + i) * 2 + 1] = v;
      }
    {
      Lock lock(m_loop);
      m_player = pa_stream_new(m_context, "stamped tones", &spec, nullptr);
      pa_stream_set_state_callback(m_player, &Signal, this);
      pa_buffer_attr attr;
      attr.maxlength = uint32_t(-1);
      attr.tlength = uint32_t(pa_usec_to_bytes(50000, &spec));
      attr.prebuf = attr.minreq = attr.fragsize = uint32_t(-1);
      if (pa_stream_connect_playback(m_player, nullptr, &attr,
                                     pa_stream_flags_t(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE |
                                                       PA_STREAM_ADJUST_LATENCY),
                                     nullptr, nullptr) < 0 ||
          !WaitReady(m_player) ||
          pa_stream_write(m_player, data.data(), data.size() * sizeof(int16_t), nullptr, 0, PA_SEEK_RELATIVE) < 0) {
        Fail("the stamped tones could not be played");
        return {};
      }
    }
    // Where the stream plays now, against the clock: the median over the whole play.
    std::vector<double> origins;
    const double end = MonotonicMs() + double(spacingMs) * (count + 1) + 200.0;
    while (MonotonicMs() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(7));
      Lock lock(m_loop);
      pa_usec_t played = 0;
      if (pa_stream_get_time(m_player, &played) == 0 && played > 20000 &&
          played < pa_usec_t(spacingMs) * 1000 * pa_usec_t(count + 1))
        origins.push_back(MonotonicMs() - double(played) / 1000.0);
    }
    {
      Lock lock(m_loop);
      pa_stream_disconnect(m_player);
      pa_stream_unref(m_player);
      m_player = nullptr;
    }
    if (origins.empty()) return {};
    std::nth_element(origins.begin(), origins.begin() + long(origins.size() / 2), origins.end());
    const double origin = origins[origins.size() / 2];
    std::vector<double> due;
    for (int k = 0; k < count; ++k) due.push_back(origin + double((k + 1) * spacingMs));
    return due;
  }

  // The recording so far (one channel) and CLOCK_MONOTONIC of each frame, fitted to the stamps.
  struct Recording {
    std::vector<float> samples;
    double origin = 0, msPerFrame = 1000.0 / kRate;  // the frame n was made at origin + n * msPerFrame
    long long lostFrames = 0;
    double TimeOf(double frame) const { return origin + frame * msPerFrame; }
  };
  // The frames' clock: a buffer comes at the earliest when its first frame is made, and late by
  // however long the machine held it up; so the clock is the line under the earliest arrivals (the
  // least of each second, fitted, then fitted again without those more than 0.3 ms above it).
  Recording Take() const {
    std::lock_guard<std::mutex> lock(m_dataLock);
    Recording r;
    r.samples = m_samples;
    r.lostFrames = m_lost;
    std::vector<std::pair<double, double>> least;  // (frame, arrival - frame's nominal time)
    for (size_t i = 0; i < m_stamps.size();) {
      const long long window = m_stamps[i].frame / kRate;
      std::pair<double, double> best{double(m_stamps[i].frame), 1e300};
      for (; i < m_stamps.size() && m_stamps[i].frame / kRate == window; ++i) {
        const double lag = m_stamps[i].at - double(m_stamps[i].frame) * 1000.0 / kRate;
        if (lag < best.second) best = {double(m_stamps[i].frame), lag};
      }
      least.push_back(best);
    }
    if (least.empty()) return r;
    double a = least[0].second, b = 0;
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<std::pair<double, double>> used;
      for (const auto& p : least)
        if (pass == 0 || p.second - (a + b * p.first) < 0.3) used.push_back(p);
      if (used.size() < 2) break;
      double mx = 0, my = 0;
      for (const auto& p : used) mx += p.first, my += p.second;
      mx /= double(used.size());
      my /= double(used.size());
      double sxx = 0, sxy = 0;
      for (const auto& p : used) sxx += (p.first - mx) * (p.first - mx), sxy += (p.first - mx) * (p.second - my);
      b = sxx > 0 ? sxy / sxx : 0;
      a = my - b * mx;
    }
    r.origin = a;
    r.msPerFrame = 1000.0 / kRate + b;
    return r;
  }

 private:
  struct Lock {
    explicit Lock(pa_threaded_mainloop* l) : loop(l) { pa_threaded_mainloop_lock(loop); }
    ~Lock() { pa_threaded_mainloop_unlock(loop); }
    pa_threaded_mainloop* loop;
  };
  struct Stamp {
    long long frame;  // the buffer's first frame
    double at;        // CLOCK_MONOTONIC when it came
  };

  bool Fail(const char* what) {
    m_error = what;
    return false;
  }
  // With the loop locked.
  bool WaitReady(pa_stream* s) {
    for (;;) {
      const pa_stream_state_t st = pa_stream_get_state(s);
      if (st == PA_STREAM_READY) return true;
      if (!PA_STREAM_IS_GOOD(st)) return false;
      pa_threaded_mainloop_wait(m_loop);
    }
  }
  static void Signal(pa_context*, void* self) { pa_threaded_mainloop_signal(static_cast<PulseMonitor*>(self)->m_loop, 0); }
  static void Signal(pa_stream*, void* self) { pa_threaded_mainloop_signal(static_cast<PulseMonitor*>(self)->m_loop, 0); }
  static void OnRead(pa_stream* s, size_t, void* self) {
    const double now = MonotonicMs();
    auto* m = static_cast<PulseMonitor*>(self);
    if (!m->m_prioritySet) {
      AskForRealTimePriority();
      m->m_prioritySet = true;
    }
    const void* data = nullptr;
    size_t bytes = 0;
    while (pa_stream_peek(s, &data, &bytes) == 0 && bytes > 0) {
      const size_t frames = bytes / (2 * sizeof(float));
      {
        std::lock_guard<std::mutex> lock(m->m_dataLock);
        const long long first = (long long)m->m_samples.size();
        if (data) {
          m->m_stamps.push_back({first, now});
          const float* f = static_cast<const float*>(data);
          for (size_t i = 0; i < frames; ++i) m->m_samples.push_back(f[2 * i]);
        } else {  // a hole: the server dropped what it could not give in time
          m->m_samples.resize(m->m_samples.size() + frames, 0.0f);
          m->m_lost += (long long)frames;
        }
      }
      pa_stream_drop(s);
    }
  }

  pa_threaded_mainloop* m_loop = nullptr;
  pa_context* m_context = nullptr;
  pa_stream* m_record = nullptr;
  pa_stream* m_player = nullptr;
  std::string m_error;
  bool m_prioritySet = false;
  mutable std::mutex m_dataLock;
  std::vector<float> m_samples;
  std::vector<Stamp> m_stamps;
  long long m_lost = 0;
};

// One sound found in a recording: where its tone began and how much of it was heard.
struct HeardTone {
  long long frame;   // its first frame (the tone's phase 0)
  double at;         // CLOCK_MONOTONIC of that frame
  long matched;      // frames equal to the untouched tone's
  long length;       // the tone's frames
  int gaps;          // stretches of frames that were not the tone's
  int pieces;        // stretches of frames that were
  bool Whole() const { return matched == length; }
};
// Sound that is not the start of a tone: what is left of one cut, or one whose start was lost.
struct StrayPiece {
  long long frame;
  double at;
  double ms;
};

// Finds every tone of `toneMs` in the recording, compared sample by sample with the untouched tone
// (a 16-bit tone heard through the server differs from it by far less than `kTolerance`; a gap, a
// dropped or repeated frame differs by far more). A 1 kHz tone at 44.1 kHz repeats every 441
// frames, so the rest of a tone cut at a multiple of 10 ms looks like a start: such a piece is
// taken for a tone not heard whole, which it is. Two tones back to back where the first was cut at
// such a multiple and the second began at once look like a whole tone and a cut one.
inline void FindTones(const PulseMonitor::Recording& r, int toneMs, std::vector<HeardTone>& tones,
                      std::vector<StrayPiece>& strays, long long fromFrame = 0, long long toFrame = -1) {
  constexpr double kLoud = 0.01, kTolerance = 0.004;
  const int rate = PulseMonitor::kRate;
  const long length = long(rate) * toneMs / 1000;
  const auto& x = r.samples;
  const long long n = toFrame < 0 ? (long long)x.size() : std::min<long long>(toFrame, (long long)x.size());
  // Whether the tone starts at frame s: its first 2 ms are there.
  const auto startsAt = [&](long long s) {
    if (s < 0 || s + rate / 500 >= n) return false;
    for (long j = 0; j < rate / 500; ++j)
      if (std::fabs(double(x[size_t(s + j)]) - ToneSample(j, rate)) > kTolerance) return false;
    return true;
  };
  long long pos = std::max<long long>(fromFrame, 0);
  StrayPiece* stray = nullptr;
  long long strayLast = -1;
  while (pos < n) {
    if (std::fabs(x[size_t(pos)]) <= kLoud) {
      ++pos;
      continue;
    }
    long long start = -1;
    for (long long s = pos - 2; s <= pos && start < 0; ++s)
      if (startsAt(s)) start = s;
    if (start < 0) {  // loud, but no tone begins here
      if (!stray || pos - strayLast > rate / 200) {
        strays.push_back({pos, r.TimeOf(double(pos)), 0});
        stray = &strays.back();
      }
      strayLast = pos;
      stray->ms = double(pos - stray->frame + 1) * 1000.0 / rate;
      ++pos;
      continue;
    }
    stray = nullptr;
    HeardTone t{start, r.TimeOf(double(start)), 0, length, 0, 0};
    bool inGap = true;
    long j = 0;
    for (; j < length; ++j) {
      const bool same = start + j < n && std::fabs(double(x[size_t(start + j)]) - ToneSample(j, rate)) <= kTolerance;
      if (!same && j > 0 && startsAt(start + j)) break;  // the next tone began before this one ended
      t.matched += same;
      if (!same && !inGap) ++t.gaps;
      if (same && inGap) ++t.pieces;
      inGap = !same;
    }
    if (j < length && !inGap) ++t.gaps;
    tones.push_back(t);
    pos = start + j;
  }
}

}  // namespace ovbench
