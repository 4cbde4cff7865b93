#include "OrvaneSDK/OVTimer.h"

#include <atomic>
#include <cmath>

#include <sched.h>
#include <sys/prctl.h>
#include <time.h>

namespace Orvane {

namespace {

inline double NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The epoch of the run timer: when the library was loaded.
const double g_EpochMs = NowMs();

// How long before a deadline sleeping stops and spinning begins. The kernel wakes a sleeper
// late by its timer slack (1 ns here) plus scheduling latency; half a millisecond covers the
// 99th percentile of that on a desktop or a VM (bench_timer prints both), and keeps the spin
// to a twentieth of a 10 ms wait.
constexpr double kSpinMarginMs = 0.5;

// Sleeps until the absolute monotonic time `untilMs` (it may wake a little later).
void SleepUntil(double untilMs) {
  timespec t;
  double s = std::floor(untilMs / 1000.0);
  t.tv_sec = static_cast<time_t>(s);
  t.tv_nsec = static_cast<long>((untilMs - s * 1000.0) * 1e6);
  if (t.tv_nsec >= 1000000000L) {
    t.tv_sec += 1;
    t.tv_nsec -= 1000000000L;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}

// Timer slack of the calling thread down to the minimum once, so short sleeps end on time.
void TightenTimerSlack() {
  thread_local bool done = false;
  if (!done) {
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    done = true;
  }
}

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

OVTimer::OVTimer() = default;

double OVTimer::SpinMarginMs() { return kSpinMarginMs; }

OVTimer* OVTimer::GetTimer() {
  static OVTimer timer;
  return &timer;
}

double OVTimer::GetElapsedTimeExact() const { return NowMs() - g_EpochMs; }

double OVTimer::FromMonotonicMs(double monotonicMs) { return monotonicMs - g_EpochMs; }

int OVTimer::GetElapsedTime() const { return static_cast<int>(GetElapsedTimeExact()); }

void OVTimer::Start() { m_CriticalDepth.fetch_add(1); }

void OVTimer::Stop() {
  int d = m_CriticalDepth.load();
  while (d > 0 && !m_CriticalDepth.compare_exchange_weak(d, d - 1)) {
  }
}

void OVTimer::BlockUntil(double deadlineMs) {
  TightenTimerSlack();
  const double deadline = g_EpochMs + deadlineMs;
  double now = NowMs();
  if (now >= deadline) return;
  if (!IsInTimingCriticalStep() && deadline - now > kSpinMarginMs) SleepUntil(deadline - kSpinMarginMs);
  while (NowMs() < deadline) CpuRelax();
}

void OVTimer::Block(double ms) {
  if (!(ms > 0)) return;  // also NaN
  BlockUntil(GetElapsedTimeExact() + ms);
}

void OVTimer::BlockIfNecessary(double ms) {
  TightenTimerSlack();
  if (!(ms > 0)) {
    sched_yield();
    return;
  }
  SleepUntil(NowMs() + ms);
}

void OVTimer::SetCancellationCheck(boost::function<bool()> check) { m_CancelCheck = check; }

bool OVTimer::BlockCancellable(const boost::function<bool()>& predicate) {
  if (!predicate) return false;
  for (;;) {
    if (m_CancelCheck && m_CancelCheck()) OrvaneSDK::OVSdkUserCancelChecker::MarkUserCancel();
    if (OrvaneSDK::OVSdkUserCancelChecker::HasUserCancelled()) return true;
    if (!predicate()) return false;
    BlockIfNecessary(m_PollIntervalMs);
  }
}

bool OVTimer::BlockEverythingExceptCancellationKeypress_InputPlugin(boost::function<bool()> predicate) {
  return BlockCancellable(predicate);
}

bool OVTimer::BlockEverythingExceptCancellationKeypress_PresenterPlugin(boost::function<bool()> predicate) {
  return BlockCancellable(predicate);
}

}  // namespace Orvane

namespace OrvaneSDK {
namespace {
std::atomic<bool> g_UserCancelled{false};
}
bool OVSdkUserCancelChecker::HasUserCancelled() { return g_UserCancelled.load(); }
void OVSdkUserCancelChecker::MarkUserCancel() { g_UserCancelled = true; }
void OVSdkUserCancelChecker::ClearUserCancel() { g_UserCancelled = false; }

namespace {
boost::function<void()>& PendingInputDropper() {
  static boost::function<void()> dropper;
  return dropper;
}
}  // namespace

void OVSdkPendingInput::SetDropper(boost::function<void()> dropper) { PendingInputDropper() = dropper; }
void OVSdkPendingInput::DropPendingKeyAndMouseInput() {
  if (PendingInputDropper()) PendingInputDropper()();
}
}  // namespace OrvaneSDK
