// The centre-offset rectangle conversions.
#include "CenterRect.h"

#include <gtest/gtest.h>

using namespace OrvaneSDK;

TEST(CenterRect, ConvertsToBothCornerModels) {
  // A rectangle's x and y offset its centre from the target's centre, with y upwards. Half sizes
  // are cut to whole pixels, so widths 11 and 10 both start at 50 - 5 = 45.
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
    // Both edges are measured up from the target's bottom: 100 - 45 - 11 = 44, then 44 + 11 = 55.
    EXPECT_EQ(b.bottom + b.height, TextTopForRect(c.r, c.target));
    EXPECT_EQ(TextTopForRect(c.r, c.target), c.top);
    const wxRect t = ConvertRectTopLeft(c.r, c.target);
    EXPECT_EQ(t.GetTopLeft(), wxPoint(c.wxX, c.wxY));
  }
}
