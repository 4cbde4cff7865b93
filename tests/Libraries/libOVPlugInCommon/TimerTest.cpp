// The run timer: elapsed time, waits that end on time, cancellable waits.
#include "OrvaneSDK/OVTimer.h"

#include <gtest/gtest.h>

#include <cmath>

#include <time.h>

using Orvane::OVTimer;

namespace {

double MonotonicMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

TEST(RunTimer, OneTimerWholeMillisecondsThatNeverGoBack) {
  OVTimer* t = OVTimer::GetTimer();
  ASSERT_EQ(t, OVTimer::GetTimer());
  double exact = t->GetElapsedTimeExact();
  int ms = t->GetElapsedTime();
  EXPECT_GE(ms, static_cast<int>(exact));
  EXPECT_LE(ms, static_cast<int>(exact) + 1);
  int prev = ms;
  for (int i = 0; i < 1000; ++i) {
    int now = t->GetElapsedTime();
    ASSERT_GE(now, prev);
    prev = now;
  }
}

TEST(RunTimer, BlockWaitsAtLeastTheTimeAndNotMuchLonger) {
  OVTimer* t = OVTimer::GetTimer();
  for (double ms : {0.5, 3.0, 20.0}) {
    double before = MonotonicMs();
    t->Block(ms);
    double waited = MonotonicMs() - before;
    EXPECT_GE(waited, ms);
    // A busy machine wakes a sleeper late (46 ms for 20 ms seen at a load of 18); a wait in the
    // wrong unit or one that sleeps in whole ticks would be far longer. Idle lateness is bench's.
    EXPECT_LT(waited, ms + 100.0);
  }
  // Nothing, a negative or NaN wait, or a deadline already past returns at once.
  double before = MonotonicMs();
  t->Block(0);
  t->Block(-5);
  t->Block(std::nan(""));
  t->BlockUntil(t->GetElapsedTimeExact() - 100);
  EXPECT_LT(MonotonicMs() - before, 5.0);
}

TEST(RunTimer, BlockInsideTimingCriticalStepStillEndsOnTime) {
  OVTimer* t = OVTimer::GetTimer();
  t->Start();
  t->Start();
  t->Stop();
  EXPECT_TRUE(t->IsInTimingCriticalStep());
  double before = MonotonicMs();
  t->Block(2.0);
  EXPECT_GE(MonotonicMs() - before, 2.0);
  t->Stop();
  t->Stop();  // unbalanced Stop does not go negative
  EXPECT_FALSE(t->IsInTimingCriticalStep());
  t->Start();
  EXPECT_TRUE(t->IsInTimingCriticalStep());
  t->Stop();
}

TEST(RunTimer, CancellableWaitsPollThePredicateAndTheCancelKey) {
  OVTimer* t = OVTimer::GetTimer();
  int polls = 0;
  auto threeTimesTrue = [&] { return ++polls <= 3; };
  t->SetCancellationCheck({});
  EXPECT_FALSE(t->BlockEverythingExceptCancellationKeypress_InputPlugin(threeTimesTrue));
  EXPECT_EQ(polls, 4);

  int checks = 0;
  t->SetCancellationCheck([&] { return ++checks >= 3; });
  polls = 0;
  EXPECT_TRUE(t->BlockEverythingExceptCancellationKeypress_PresenterPlugin([&] {
    ++polls;
    return true;  // would wait for ever without the cancel key
  }));
  EXPECT_EQ(checks, 3);
  EXPECT_EQ(polls, 2);

  // The key stays marked for every later wait of the run, until the host clears it.
  EXPECT_TRUE(OrvaneSDK::OVSdkUserCancelChecker::HasUserCancelled());
  t->SetCancellationCheck({});
  EXPECT_TRUE(t->BlockEverythingExceptCancellationKeypress_InputPlugin([] { return true; }));
  OrvaneSDK::OVSdkUserCancelChecker::ClearUserCancel();

  // An empty predicate has nothing to wait for.
  EXPECT_FALSE(t->BlockEverythingExceptCancellationKeypress_InputPlugin({}));
}

}  // namespace
