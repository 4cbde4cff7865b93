/*
 * Works out row numbers for moving, pasting and removing elements without touching a list or a
 * window. PlanMove checks the whole move first, so the caller gets either a complete plan or an
 * empty one.
 */
#include "ElementCommandLogic.h"

#include <cstddef>

namespace Orvane {
namespace ElementCommandLogic {
MovePlan PlanMove(const Rows& selected, int step, unsigned long rowCount) {
  MovePlan plan;
  if (selected.empty() || step == 0) return plan;
  // Rows are ascending, so the first one decides: rows 2 and 3 cannot move by -3, because 2 is
  // less than 3.
  if (step < 0 && selected.front() < static_cast<unsigned long>(-step)) return plan;
  // Testing for a row past the end first keeps the unsigned subtraction from wrapping round.
  if (step > 0 && (selected.back() >= rowCount || rowCount - selected.back() - 1 < static_cast<unsigned long>(step)))
    return plan;
  plan.newSelection.resize(selected.size());
  // Moving down, the last row goes first so every exchange meets an unmoved neighbour.
  for (size_t k = 0; k < selected.size(); ++k) {
    // Moving rows 1 and 2 down by one gives the exchanges (3,2) and then (2,1), while newSelection
    // stays ascending as 2, 3.
    const size_t i = step > 0 ? selected.size() - 1 - k : k;
    const unsigned long r = selected[i];
    const unsigned long to = static_cast<unsigned long>(static_cast<long>(r) + step);
    plan.exchanges.emplace_back(to, r);
    plan.newSelection[i] = to;
  }
  return plan;
}

Rows SelectionAfterPaste(const Rows& selected, unsigned long count) {
  Rows rows;
  rows.reserve(selected.size());
  for (unsigned long r : selected) rows.push_back(r + count);
  return rows;
}

// With row 4 removed and three rows left, the result is 2. A negative firstSelected gives -1.
long RowToSelectAfterRemoval(long firstSelected, unsigned long newCount) {
  if (newCount == 0 || firstSelected < 0) return -1;
  return firstSelected < static_cast<long>(newCount) ? firstSelected : static_cast<long>(newCount) - 1;
}
}  // namespace ElementCommandLogic
}  // namespace Orvane
