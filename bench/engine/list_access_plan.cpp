// Time to plan the presentations of a trial crossing two 100-item stimulus lists: the shuffled
// item pairs of all 10,000 presentations, drawn anew each repetition ("every time").
//   list_access_plan [repetitions=21]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "OVRunOrder.h"

using namespace Orvane;

int main(int argc, char** argv) {
  const int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  OVPlanTrial trial;
  trial.id = 1;
  for (int l = 0; l < 2; ++l) {
    OVPlanList list;
    for (int i = 0; i < 100; ++i) list.items.push_back(OVPlanListItem{i + 1, {{1, i}}, {}});
    trial.lists.push_back(list);
  }
  trial.listPairing = kListCrossed;
  trial.listShuffle = kRandEveryTime;
  trial.presentations = 100 * 100;
  OVRunOrder order(12345, 0);
  std::vector<double> ms;
  size_t check = 0;
  for (int r = 0; r < reps; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    auto items = order.ListItems(trial);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    check += items.size();
  }
  std::sort(ms.begin(), ms.end());
  std::printf("plan crossed 100 x 100 lists: %zu presentations, median %.3f ms, max %.3f ms over %d repetitions\n",
              check / size_t(reps), ms[ms.size() / 2], ms.back(), reps);
  return ms[ms.size() / 2] < 50 ? 0 : 1;
}
