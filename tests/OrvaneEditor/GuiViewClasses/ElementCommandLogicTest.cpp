#include <gtest/gtest.h>

#include "ElementCommandLogic.h"

using namespace Orvane::ElementCommandLogic;
using Exchanges = std::vector<std::pair<unsigned long, unsigned long>>;

TEST(ElementCommandLogic, MovePlans) {
  struct Case {
    Rows selected;
    int step;
    unsigned long count;
    Exchanges exchanges;
    Rows after;
  } cases[] = {
      // Moving rows 2 and 3 down exchanges 3 with 4 first, then 2 with 3.
      {{2, 3}, +1, 6, {{4, 3}, {3, 2}}, {3, 4}},
      {{2, 3}, -1, 6, {{1, 2}, {2, 3}}, {1, 2}},
      {{1, 4}, +1, 6, {{5, 4}, {2, 1}}, {2, 5}},
      {{0}, -1, 6, {}, {}},         // row 0 cannot go up
      {{5}, +1, 6, {}, {}},         // the last row cannot go down
      {{0}, +1, 1, {}, {}},         // a list of one row
      {{}, +1, 6, {}, {}},          // nothing selected
      {{2}, 0, 6, {}, {}},          // no step
      {{1}, -2, 6, {}, {}},         // would leave the list
      {{2}, -2, 6, {{0, 2}}, {0}},  // exactly to the top
  };
  for (const Case& c : cases) {
    const MovePlan plan = PlanMove(c.selected, c.step, c.count);
    EXPECT_EQ(plan.exchanges, c.exchanges)
        << "step " << c.step << " first " << (c.selected.empty() ? -1 : long(c.selected[0]));
    EXPECT_EQ(plan.newSelection, c.after);
  }
}

TEST(ElementCommandLogic, SelectionAfterPasteAndRemoval) {
  EXPECT_EQ(SelectionAfterPaste({5}, 3), Rows({8}));
  EXPECT_EQ(SelectionAfterPaste({5, 7}, 2), Rows({7, 9}));
  EXPECT_TRUE(SelectionAfterPaste({}, 3).empty());

  EXPECT_EQ(RowToSelectAfterRemoval(2, 6), 2);   // same index
  EXPECT_EQ(RowToSelectAfterRemoval(4, 4), 3);   // the last rows went: the new last row
  EXPECT_EQ(RowToSelectAfterRemoval(0, 0), -1);  // everything went
}
