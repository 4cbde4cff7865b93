#pragma once
// Times of things the X server did, on the monotonic clock in milliseconds. The server stamps
// events (and its SERVERTIME counter) with the monotonic clock cut to whole milliseconds; a
// client learns of them a little later, and later still when it is not scheduled at once.
// Combining the two keeps the precision of the client's clock and bounds its lateness by the
// server's stamp.

#include <cstdint>

typedef struct _XDisplay Display;

namespace Tavrel {
namespace Gfx {

// Monotonic time now, milliseconds.
double MonotonicMs();

// How far past its stamp a stamped moment can lie: 1 ms when the server reads the precise
// clock; 2 ms when the kernel's coarse clock has a tick of 1 ms or less, since the server then
// reads that clock, which lags by up to a tick.
double ServerStampSpanMs();

// When something stamped `serverMs` (the low 32 bits of the server's milliseconds) happened,
// given that the client learnt of it at `seenMs`: `seenMs` while that lies within the stamped
// interval (never earlier than its start); the interval's end when the client learnt of it
// shortly after (a prompt read of something late in the interval), so it keeps the client's own
// precision; the interval's middle when the client learnt of it only later still, so a late
// wake-up costs at most half the interval. A stamp more than a minute away from `seenMs` is taken
// to come from another clock (a remote server), and `seenMs` is answered.
double TimeFromServerStamp(double seenMs, uint32_t serverMs, double spanMs = ServerStampSpanMs());

// Sends what is queued on the connection and waits until the server has handled it; answers
// the monotonic time by which it had (the reply's arrival, bounded by the server's clock where
// the server has the SYNC extension's SERVERTIME counter).
double SyncAndTakeServerTime(Display* dpy);

}  // namespace Gfx
}  // namespace Tavrel
