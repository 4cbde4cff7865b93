#pragma once
// Waiting for the display's beam to wrap to the top of the next frame, bounded so that a
// stuck or nonsensical beam reading cannot hang a run.

#include <cstdint>
#include <functional>

namespace OrvaneSDK {

enum class BeamWaitResult { NoWait, Wrapped, TimedOut };

// readBeam: current scan line; pause: a short yield between polls; nowMs: a monotonic clock in
// milliseconds. No wait when the beam is at 0 or within the top 1% of the display; otherwise
// polls until a reading is smaller than the one before (the wrap) or timeoutMs has passed.
inline BeamWaitResult WaitForBeamToWrap(const std::function<uint32_t()>& readBeam, int displayHeight,
                                        const std::function<void()>& pause, const std::function<double()>& nowMs,
                                        double timeoutMs) {
  uint32_t b = readBeam();
  const uint32_t threshold = static_cast<uint32_t>(static_cast<float>(displayHeight) * 0.01f);
  if (b == 0 || b <= threshold) return BeamWaitResult::NoWait;
  const double deadline = nowMs() + timeoutMs;
  for (;;) {
    const uint32_t next = readBeam();
    if (next < b) return BeamWaitResult::Wrapped;
    if (nowMs() >= deadline) return BeamWaitResult::TimedOut;
    pause();
    b = next;
  }
}

}  // namespace OrvaneSDK
