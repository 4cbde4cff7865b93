// When each buffer of a held output stream is heard, from the times the audio layer reports.
//
// Through PulseAudio a buffer's reported time comes from the server's smoothed latency, which
// wanders by a few ms over a second or two (more on a busy machine) while the frames themselves
// play at the device's steady pace. So a buffer's time is its place in the stream on the origin
// the recent reports agree on (their median). A change that lasts (the server ran dry and plays
// everything later; the device's clock drifts) is followed once the reports have kept to it for
// kFollowAfter buffers.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace OrvaneSDK {

class OVSdkSteadyStreamClock {
 public:
  // The time (ms) the buffer starting at `frame` is heard, given the time reported for it.
  // Audio thread only; never allocates.
  double HeardAt(uint64_t frame, double reportedMs, double rate) {
    if (!(rate > 0) || !std::isfinite(reportedMs)) return reportedMs;
    const double origin = reportedMs - 1000.0 * double(frame) / rate;
    if (m_Count > 0) {
      const double median = Median();
      const int side = origin > median + kAgreeMs ? 1 : origin < median - kAgreeMs ? -1 : 0;
      m_Away = side != 0 && side == m_AwaySide ? m_Away + 1 : (side != 0 ? 1 : 0);
      m_AwaySide = side;
      // The reports moved for good: only the ones since they moved count from now on.
      if (m_Away >= kFollowAfter) Restart(size_t(kFollowAfter - 1));
    }
    m_Origins[m_Next] = origin;
    m_Next = (m_Next + 1) % kKept;
    m_Count = std::min(m_Count + 1, kKept);
    return Median() + 1000.0 * double(frame) / rate;
  }

 private:
  // Long enough that the smoothing's drifts of a second or two even out, short enough that a
  // device clock's slow drift from the system's (0.1 ms a second at most) is followed closely.
  static constexpr size_t kKept = 2048;        // about 8 to 20 s of buffers
  static constexpr double kAgreeMs = 2.0;      // the smoothing's usual wander
  static constexpr int kFollowAfter = 24;      // about 100 to 250 ms of buffers

  double Median() {
    std::copy_n(m_Origins.begin(), m_Count, m_Sorted.begin());
    const auto middle = m_Sorted.begin() + long(m_Count / 2);
    std::nth_element(m_Sorted.begin(), middle, m_Sorted.begin() + long(m_Count));
    return *middle;
  }

  // Keeps only the newest `keep` origins.
  void Restart(size_t keep) {
    std::array<double, kKept> newest{};
    for (size_t i = 0; i < keep; ++i) newest[i] = m_Origins[(m_Next + kKept - keep + i) % kKept];
    m_Origins = newest;
    m_Count = keep;
    m_Next = keep % kKept;
    m_Away = 0;
    m_AwaySide = 0;
  }

  std::array<double, kKept> m_Origins{};
  std::array<double, kKept> m_Sorted{};
  size_t m_Count = 0;
  size_t m_Next = 0;
  int m_Away = 0;
  int m_AwaySide = 0;
};

}  // namespace OrvaneSDK
