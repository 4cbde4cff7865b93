#pragma once
// Row arithmetic of the element commands, kept apart from the windows so it can be checked alone.
#include <cstddef>
#include <utility>
#include <vector>

namespace Orvane {
namespace ElementCommandLogic {
using Rows = std::vector<unsigned long>;

// The exchanges (in order) that move the selected rows (ascending) by step, and the rows they
// end on. Empty when the move is not allowed: nothing selected, step 0, or a row would leave
// the list.
struct MovePlan {
  std::vector<std::pair<unsigned long, unsigned long>> exchanges;
  Rows newSelection;
};
MovePlan PlanMove(const Rows& selected, int step, unsigned long rowCount);

// Pasting count elements above the first selected row shifts every selected row by count.
Rows SelectionAfterPaste(const Rows& selected, unsigned long count);

// After removing rows from firstSelected onward, the row to select: the same index, the last
// row when that is past the end, -1 when the list is empty.
long RowToSelectAfterRemoval(long firstSelected, unsigned long newCount);
}  // namespace ElementCommandLogic
}  // namespace Orvane
