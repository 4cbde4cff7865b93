// Whether a sound was over when the product said so, against the sink's own recording of it.
#pragma once

#include "MonitorRecording.h"
#include "PulseTestServer.h"

#include <gtest/gtest.h>

namespace ovtest {

// At `over` the sound of `ms` that began at `onset` was over: never before its length (a busy
// machine may hold it back and stretch it), and once the sink had played its last sample (the
// poll that sees that may come late on a busy machine, by up to 100 ms here). `monitor` was armed
// before the sound and `underruns` counted then: a sound the server ran dry in (more than the once
// at the end of a stream let run out) may have lost its end there, and only its length is checked.
inline void ExpectOverOnceHeardOut(const MonitorRecording& monitor, const PulseTestServer& server, int underruns,
                                   double onset, double over, int ms) {
  EXPECT_GE(over - onset, ms - 10.0) << ms << " ms sound";  // an onset stamp may come a few ms late
  ASSERT_TRUE(monitor.WaitUntilRecorded(over + 5));
  if (monitor.Overflowed() || server.Underruns() > underruns + 1) return;
  // Both stamps jitter: the device's end time, as PortAudio tells it through the sound server,
  // wanders by up to ~10 ms on a busy machine (8 ms early was seen in a suite run).
  EXPECT_GE(over, monitor.LastLoud() - 12.0) << ms << " ms sound";
  EXPECT_LT(over - monitor.LastLoud(), 100.0) << ms << " ms sound";
}

}  // namespace ovtest
