// The bounded wait for the display's beam, and the centre-offset rectangle conversions.
#include "BeamWait.h"
#include "CenterRect.h"

#include <gtest/gtest.h>

#include <vector>

using namespace OrvaneSDK;

namespace {
// Stands in for the display and the timer: the beam readings come from a list that must not be
// empty, and the clock moves only when the wait pauses, so no real time passes.
struct Scripted {
  std::vector<uint32_t> beams;
  size_t next = 0;
  double clock = 0;
  int pauses = 0;
  // Once the list runs out, its last reading repeats and next stays put, so a single entry acts as
  // a stuck beam.
  uint32_t Read() { return next < beams.size() ? beams[next++] : beams.back(); }
};

BeamWaitResult RunWait(Scripted& s, int height, double timeoutMs) {
  return WaitForBeamToWrap([&] { return s.Read(); }, height, [&] { ++s.pauses, s.clock += 1; },
                           [&] { return s.clock; }, timeoutMs);
}
}  // namespace

TEST(BeamWait, WaitsForTheFirstSmallerReading) {
  struct Case {
    std::vector<uint32_t> beams;
    BeamWaitResult result;
    size_t reads;
  } cases[] = {
      {{0}, BeamWaitResult::NoWait, 1},
      {{10}, BeamWaitResult::NoWait, 1},     // 1% of 1000 lines: at the threshold
      {{11, 500, 900, 3}, BeamWaitResult::Wrapped, 4},
      {{600, 600, 601, 599}, BeamWaitResult::Wrapped, 4},  // a reading equal to the last is no wrap
  };
  for (const Case& c : cases) {
    Scripted s{c.beams};
    EXPECT_EQ(RunWait(s, 1000, 100), c.result);
    EXPECT_EQ(s.next, c.reads);
  }
}

TEST(BeamWait, StuckBeamEndsAtTheTimeOut) {
  Scripted s{{700}};
  EXPECT_EQ(RunWait(s, 1000, 18.7), BeamWaitResult::TimedOut);
  // Pauses of one millisecond first reach 18.7 at 19; the tolerance allows for stopping one pause
  // earlier or later.
  EXPECT_NEAR(s.clock, 19, 1);
}

TEST(CenterRect, ConvertsToBothCornerModels) {
  struct Case {
    wxRect r;
    wxSize target;
    int left, bottom, top, wxX, wxY;
  } cases[] = {
      {wxRect(0, 0, 11, 11), wxSize(100, 100), 45, 44, 55, 45, 45},
      {wxRect(0, 0, 10, 10), wxSize(100, 100), 45, 45, 55, 45, 45},
      {wxRect(-20, 30, 20, 7), wxSize(100, 100), 20, 76, 83, 20, 17},
      {wxRect(0, 0, 100, 100), wxSize(100, 100), 0, 0, 100, 0, 0},
  };
  for (const Case& c : cases) {
    const BottomLeftRect b = ConvertRectBottomLeft(c.r, c.target);
    EXPECT_EQ(b.left, c.left);
    EXPECT_EQ(b.bottom, c.bottom);
    // The top is counted up from the target's bottom edge: for the 20 x 7 rectangle at (-20, 30)
    // it is 76 + 7 = 83, while its y from the top is 50 - 30 - 3 = 17.
    EXPECT_EQ(b.bottom + b.height, TextTopForRect(c.r, c.target));
    EXPECT_EQ(TextTopForRect(c.r, c.target), c.top);
    const wxRect t = ConvertRectTopLeft(c.r, c.target);
    EXPECT_EQ(t.GetTopLeft(), wxPoint(c.wxX, c.wxY));
  }
}
