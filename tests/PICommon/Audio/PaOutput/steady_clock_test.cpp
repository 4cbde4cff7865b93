// A held stream's buffers are timed on the frames' steady pace: the audio layer's wandering
// reports are smoothed out, and a change that lasts is followed.
#include "OVSdkSteadyStreamClock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kRate = 48000.0;
constexpr uint64_t kBuffer = 192;  // 4 ms

struct Case {
  const char* what;
  double (*wander)(double seconds);  // what the report adds to the truth at that time
  double worstMs;                    // the clock's largest error once it has heard 1 s of buffers
};

TEST(SteadyStreamClock, HearsBuffersWhereTheyPlayWhateverTheReportsSay) {
  const Case cases[] = {
      {"exact reports", [](double) { return 0.0; }, 0.01},
      {"jitter of a busy machine", [](double t) { return std::fmod(t * 7919.0, 1.0) - 0.5; }, 0.5},
      // The server's smoothing drifts away by 4 ms, then snaps back: the clock keeps nearer.
      {"a drifting smoothing", [](double t) { return 4.0 * std::fmod(t, 1.4) / 1.4; }, 3.0},
  };
  for (const Case& c : cases) {
    OrvaneSDK::OVSdkSteadyStreamClock clock;
    double worst = 0;
    for (uint64_t frame = 0; frame < uint64_t(4 * kRate); frame += kBuffer) {
      const double seconds = double(frame) / kRate, truth = 500.0 + 1000.0 * seconds;
      const double heard = clock.HeardAt(frame, truth + c.wander(seconds), kRate);
      if (seconds >= 1.0) worst = std::max(worst, std::fabs(heard - truth));
    }
    EXPECT_LE(worst, c.worstMs) << c.what;
  }
}

// The server ran dry for 30 ms: everything after plays 30 ms later, and the clock follows within
// a quarter of a second.
TEST(SteadyStreamClock, FollowsAStreamThatNowPlaysLater) {
  OrvaneSDK::OVSdkSteadyStreamClock clock;
  double lastError = 1e9;
  for (uint64_t frame = 0; frame < uint64_t(3 * kRate); frame += kBuffer) {
    const double seconds = double(frame) / kRate;
    const double truth = 500.0 + 1000.0 * seconds + (seconds >= 2.0 ? 30.0 : 0.0);
    const double heard = clock.HeardAt(frame, truth, kRate);
    if (seconds >= 2.25) lastError = std::fabs(heard - truth);
  }
  EXPECT_LT(lastError, 0.01);
}

}  // namespace
