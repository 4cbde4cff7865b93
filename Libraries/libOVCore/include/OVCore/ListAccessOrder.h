// The items a trial's presentation shows when its list access does not shuffle; the run and the
// expanded experiment both follow it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace Orvane {

// The item of each list (by position) that presentation k shows: item k of every list, shorter
// lists starting again; crossed, every combination once with the last list changing fastest.
inline std::vector<size_t> ListItemsOfPresentation(bool crossed, const std::vector<size_t>& listSizes, size_t k) {
  std::vector<size_t> items(listSizes.size(), 0);
  for (size_t l = listSizes.size(); l-- > 0;) {
    const size_t n = std::max<size_t>(listSizes[l], 1);
    items[l] = k % n;
    if (crossed) k /= n;
  }
  return items;
}

}  // namespace Orvane
