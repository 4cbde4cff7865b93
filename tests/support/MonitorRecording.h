// Records the test PulseAudio server's default input (the null sink's monitor, see
// PulseTestServer.h) with a PortAudio input stream and finds loud samples in it, each stamped on
// the run timer: when the sound reached the sink, by the monitor's own capture time.
//
// The server's capture-time reports are smoothed: for up to a second after a playback stream
// joins a sink that was idle they run several hundred ms early and then close in at real time,
// while the recorded frames themselves come at the sink's steady pace (its own, a little off its
// rate). So the sounds of a whole run (HeardSoFar) are placed by their frame, on the capture
// times the reports settled to.
#pragma once

#include <OrvaneSDK/OVRunThreadPriority.h>
#include <OrvaneSDK/OVTimer.h>

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace ovtest {

class MonitorRecording {
 public:
  // Starts recording; IsRecording tells whether that worked (PortAudio must be initialised).
  explicit MonitorRecording(double rate = 48000) : m_rate(rate) {
    // The recording's threads are made from the opening thread and inherit its scheduling: at a
    // test's real-time priority, PortAudio's loop over ALSA's pulse plug-in busy-waits on the
    // plug-in's thread and the sound server and holds a one-core machine for ever.
    std::thread opener([this] {
      Orvane::DropToNormalPriority();
      Open();
    });
    opener.join();
    if (!m_stream) return;
    // The server's record stream stamps its first buffers before it has settled.
    WaitUntilRecorded(Now());
  }
  ~MonitorRecording() { Stop(); }
  // Before PortAudio is shut down.
  void Stop() {
    if (!m_stream) return;
    Pa_AbortStream(m_stream);
    Pa_CloseStream(m_stream);
    m_stream = nullptr;
  }
  MonitorRecording(const MonitorRecording&) = delete;
  MonitorRecording& operator=(const MonitorRecording&) = delete;

  bool IsRecording() const { return m_stream != nullptr; }
  // Looks for sound captured after `afterMs` (run timer) only.
  void Arm(double afterMs) {
    m_first.store(-1);
    m_last.store(-1);
    m_firstFrame.store(-1);
    m_lastFrame.store(-1);
    m_overflows.store(0);
    m_armedAfter.store(afterMs);
    m_framesAtArm.store(m_framesRecorded.load());
  }
  // Waits until sound that reached the sink by run time `t` has been recorded, at most
  // `timeoutMs`; false when it has not (the server's record stream lags by a varying amount).
  bool WaitUntilRecorded(double t, double timeoutMs = 5000) const {
    const double end = Now() + timeoutMs;
    while (m_recordedUntil.load() < t) {
      if (Now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Waits until the recording holds `ms` of frames after the last loud one since Arm (after Arm
  // itself when none was loud), at most `timeoutMs`: counted in frames, which come at the sink's
  // pace, where the capture times are estimates a busy machine may put some ms off.
  bool WaitUntilRecordedPastLoud(double ms, double timeoutMs = 5000) const {
    const double end = Now() + timeoutMs;
    const long long loud = m_lastFrame.load();
    const long long from = loud >= 0 ? loud : m_framesAtArm.load();
    while (m_framesRecorded.load() < from + (long long)(ms * m_rate / 1000.0)) {
      if (Now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // The recording lost samples since Arm (its client was held up too long).
  bool Overflowed() const { return m_overflows.load() > 0; }
  // Capture times of the first and last loud samples since Arm; negative when none.
  double FirstLoud() const { return m_first.load(); }
  double LastLoud() const { return m_last.load(); }
  // A stretch of sound: loud samples with no quiet gap longer than a few milliseconds between them.
  struct Heard {
    double at;   // run time of its first loud sample, placed by its frame (see SettledTimeOf)
    double ms;   // from its first loud sample to its last, counted in samples
    bool lost;   // the recording lost samples while it was heard
  };
  // Every stretch heard since the recording started, in order (a test playing several sounds).
  std::vector<Heard> HeardSoFar() const {
    std::lock_guard<std::mutex> lock(m_heardLock);
    std::vector<Heard> heard;
    for (const Stretch& s : m_stretches)
      heard.push_back({SettledTimeOf(s.first), 1000.0 * double(s.last - s.first + 1) / m_rate, s.lost});
    return heard;
  }
  // From the first loud sample to the last, counted in samples (capture times of separate
  // buffers jitter by a millisecond or so); 0 when nothing was loud.
  double LoudForMs() const {
    const long long first = m_firstFrame.load(), last = m_lastFrame.load();
    return first < 0 ? 0.0 : 1000.0 * double(last - first + 1) / m_rate;
  }

 private:
  void Open() {
    const PaDeviceIndex device = Pa_GetDefaultInputDevice();
    if (device == paNoDevice) return;
    PaStreamParameters in{};
    in.device = device;
    in.channelCount = 1;
    in.sampleFormat = paFloat32;
    in.suggestedLatency = Pa_GetDeviceInfo(device)->defaultLowInputLatency;
    if (Pa_OpenStream(&m_stream, &in, nullptr, m_rate, paFramesPerBufferUnspecified, paNoFlag, &Callback, this) !=
        paNoError) {
      m_stream = nullptr;
      return;
    }
    if (Pa_StartStream(m_stream) != paNoError) {
      Pa_CloseStream(m_stream);
      m_stream = nullptr;
    }
  }
  static double Now() { return Orvane::OVTimer::GetTimer()->GetElapsedTimeExact(); }

  // Run time of a frame: frames run at the sink's pace, so a frame's time is the frames' origin
  // plus its place. The sink's pace is its own (a null sink runs about 0.03 % fast): over a long
  // continuous stretch the origin is a line fitted to the settled reports, which follows that pace;
  // over a short one it is the median of the last reports before the next lost stretch (where
  // frames stop being continuous), or before now.
  double SettledTimeOf(long long frame) const {
    const size_t n = m_origins.size();
    size_t end = 0;  // the first report of the next continuous stretch of frames
    while (end < n && !(end > 0 && m_origins[end].afterLoss && m_origins[end].frame > frame)) ++end;
    size_t start = 0;  // the first report of this continuous stretch
    for (size_t i = end; i > 0; --i)
      if (m_origins[i - 1].afterLoss) {
        start = i - 1;
        break;
      }
    double fitted = 0.0;
    if (FittedOrigin(start, end, frame, fitted)) return fitted + 1000.0 * double(frame) / m_rate;
    size_t begin = std::max(start, end > kSettledReports ? end - kSettledReports : 0);
    if (begin == end) return -1;
    std::vector<double> origins;
    for (size_t i = begin; i < end; ++i) origins.push_back(m_origins[i].ms);
    std::nth_element(origins.begin(), origins.begin() + long(origins.size() / 2), origins.end());
    return origins[origins.size() / 2] + 1000.0 * double(frame) / m_rate;
  }

  // The least-squares line of the origins of reports [start, end) settled (kSettleMs into the
  // stretch), refitted without the reports more than kFitOutlierMs off it, at `frame`; false with
  // too few reports.
  bool FittedOrigin(size_t start, size_t end, long long frame, double& origin) const {
    if (start >= end) return false;
    const long long settled = m_origins[start].frame + (long long)(kSettleMs * m_rate / 1000.0);
    std::vector<const Origin*> used;
    for (size_t i = start; i < end; ++i)
      if (m_origins[i].frame >= settled) used.push_back(&m_origins[i]);
    double a = 0.0, b = 0.0;
    for (int pass = 0; pass < 2; ++pass) {
      if (used.size() < kFitReports) return false;
      double mf = 0.0, mo = 0.0;
      for (const Origin* o : used) {
        mf += double(o->frame);
        mo += o->ms;
      }
      mf /= double(used.size());
      mo /= double(used.size());
      double sff = 0.0, sfo = 0.0;
      for (const Origin* o : used) {
        sff += (double(o->frame) - mf) * (double(o->frame) - mf);
        sfo += (double(o->frame) - mf) * (o->ms - mo);
      }
      b = sff > 0.0 ? sfo / sff : 0.0;
      a = mo - b * mf;
      used.erase(std::remove_if(used.begin(), used.end(),
                                [&](const Origin* o) { return std::fabs(o->ms - (a + b * double(o->frame))) > kFitOutlierMs; }),
                 used.end());
    }
    origin = a + b * double(frame);
    return true;
  }

  static int Callback(const void* in, void*, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                      PaStreamCallbackFlags flags, void* user) {
    auto* r = static_cast<MonitorRecording*>(user);
    const float* s = static_cast<const float*>(in);
    if (!s) return paContinue;
    // When the first sample of this buffer entered the monitor, on the run timer.
    const double first = Now() - (time->currentTime - time->inputBufferAdcTime) * 1000.0;
    const bool lost = (flags & paInputOverflow) != 0;
    for (unsigned long i = 0; i < frames; ++i) {
      const double t = first + 1000.0 * double(i) / r->m_rate;
      const long long frame = r->m_frames + (long long)i;
      if (std::fabs(s[i]) > 0.25f) r->NoteLoud(frame, lost);
      if (t <= r->m_armedAfter.load() || std::fabs(s[i]) <= 0.25f) continue;
      if (r->m_first.load() < 0) {
        r->m_first.store(t);
        r->m_firstFrame.store(frame);
      }
      r->m_last.store(t);
      r->m_lastFrame.store(frame);
    }
    {
      std::lock_guard<std::mutex> lock(r->m_heardLock);
      if (r->m_origins.size() < r->m_origins.capacity())
        r->m_origins.push_back({first - 1000.0 * double(r->m_frames) / r->m_rate, r->m_frames, lost});
    }
    r->m_frames += (long long)frames;
    r->m_framesRecorded.store(r->m_frames);
    if (flags & paInputOverflow) r->m_overflows.fetch_add(1);
    r->m_recordedUntil.store(first + 1000.0 * double(frames) / r->m_rate);
    return paContinue;
  }

  // Audio thread: a loud sample joins the last stretch unless a quiet gap came before it.
  void NoteLoud(long long frame, bool lost) {
    const long long gap = (long long)(m_rate * kQuietGapMs / 1000.0);
    std::lock_guard<std::mutex> lock(m_heardLock);
    if (m_stretches.empty() || frame - m_stretches.back().last > gap) {
      if (m_stretches.size() == m_stretches.capacity()) return;  // never allocates here
      m_stretches.push_back({frame, frame, lost});
      return;
    }
    m_stretches.back().last = frame;
    m_stretches.back().lost = m_stretches.back().lost || lost;
  }

  static constexpr double kQuietGapMs = 5.0;
  struct Stretch {
    long long first, last;
    bool lost;
  };
  // What one buffer's report says of the frames' origin.
  struct Origin {
    double ms;         // run time of frame 0
    long long frame;   // the buffer's first frame
    bool afterLoss;    // frames were lost just before it
  };
  static constexpr size_t kSettledReports = 64;
  static constexpr double kSettleMs = 1500.0;
  static constexpr size_t kFitReports = 200;  // about 2 s of reports
  static constexpr double kFitOutlierMs = 2.0;
  mutable std::mutex m_heardLock;
  std::vector<Origin> m_origins = [] {
    std::vector<Origin> v;
    v.reserve(1 << 17);  // 20 minutes of 10 ms buffers; never allocates in the audio thread
    return v;
  }();
  std::vector<Stretch> m_stretches = [] {
    std::vector<Stretch> v;
    v.reserve(4096);
    return v;
  }();
  double m_rate;
  PaStream* m_stream = nullptr;
  std::atomic<double> m_armedAfter{1e300};
  std::atomic<double> m_first{-1};
  std::atomic<double> m_last{-1};
  long long m_frames = 0;  // recorded so far, audio thread only
  std::atomic<long long> m_framesRecorded{0};
  std::atomic<long long> m_framesAtArm{0};
  std::atomic<long long> m_firstFrame{-1};
  std::atomic<long long> m_lastFrame{-1};
  std::atomic<int> m_overflows{0};
  std::atomic<double> m_recordedUntil{-1};
};

}  // namespace ovtest
