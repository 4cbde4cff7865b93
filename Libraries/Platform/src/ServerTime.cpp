#include "Platform/ServerTime.h"

#include <X11/Xlib.h>
#include <X11/extensions/sync.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <mutex>
#include <unordered_map>

namespace Tavrel {
namespace Gfx {

namespace {
// How long after a stamped interval ends a client that was not held up still learns of it: its
// wake-up and reading take a few tenths of a millisecond on an idle machine.
constexpr double kPromptReadMs = 1.0;

// SERVERTIME counter of a connection; 0 when the server has none.
XSyncCounter ServerTimeCounter(Display* dpy) {
  static std::mutex lock;
  static std::unordered_map<Display*, XSyncCounter> counters;
  std::lock_guard<std::mutex> hold(lock);
  auto it = counters.find(dpy);
  if (it != counters.end()) return it->second;
  XSyncCounter found = 0;
  int event = 0, error = 0, major = 0, minor = 0;
  if (XSyncQueryExtension(dpy, &event, &error) && XSyncInitialize(dpy, &major, &minor)) {
    int n = 0;
    if (XSyncSystemCounter* list = XSyncListSystemCounters(dpy, &n)) {
      for (int i = 0; i < n; ++i)
        if (list[i].name && std::strcmp(list[i].name, "SERVERTIME") == 0) found = list[i].counter;
      XSyncFreeSystemCounterList(list);
    }
  }
  counters.emplace(dpy, found);
  return found;
}
}  // namespace

double MonotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

double ServerStampSpanMs() {
  static const double span = [] {
#ifdef CLOCK_MONOTONIC_COARSE
    timespec res;
    if (clock_getres(CLOCK_MONOTONIC_COARSE, &res) == 0 && res.tv_sec == 0 && res.tv_nsec <= 1000000) return 2.0;
#endif
    return 1.0;
  }();
  return span;
}

double TimeFromServerStamp(double seenMs, uint32_t serverMs, double spanMs) {
  // The stamp names the millisecond in which seenMs' low 32 bits of milliseconds would lie
  // (wrapping every 49.7 days): the signed difference finds its full value.
  const uint32_t seenLow = static_cast<uint32_t>(static_cast<uint64_t>(std::floor(seenMs)));
  const int32_t before = static_cast<int32_t>(seenLow - serverMs);
  if (before < -60000 || before > 60000) return seenMs;
  const double start = std::floor(seenMs) - before;
  const double end = start + spanMs;
  // A client reading as promptly as it usually does sees a moment late in the interval just after
  // the interval ended: the interval's end is the nearest time the stamp allows, and it keeps the
  // client's own precision (the middle would add a uniform error of half the interval).
  if (seenMs <= end + kPromptReadMs) return std::clamp(seenMs, start, end);
  // Seen later still, the client was held up and says nothing more about when within the
  // interval it happened: its middle is never more than half the interval away.
  return start + spanMs / 2;
}

double SyncAndTakeServerTime(Display* dpy) {
  if (!dpy) return MonotonicMs();
  if (XSyncCounter counter = ServerTimeCounter(dpy)) {
    XSyncValue value;
    if (XSyncQueryCounter(dpy, counter, &value)) return TimeFromServerStamp(MonotonicMs(), XSyncValueLow32(value));
  }
  XSync(dpy, False);
  return MonotonicMs();
}

}  // namespace Gfx
}  // namespace Tavrel
