// Orders of trials in a block and of events in a trial, drawn from a seedable generator so a
// run can be reproduced from its seed. The generator is our own so a seed means the same order
// on every platform and library version.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "OVRunPlan.h"

namespace Orvane {

class OVRandom {
 public:
  explicit OVRandom(uint64_t seed) : m_state(seed) {}
  uint64_t Next();
  // Uniform in [0, n), without modulo bias; n > 0.
  uint64_t Below(uint64_t n);
  template <class T>
  void Shuffle(std::vector<T>& v, size_t from, size_t to) {  // [from, to)
    for (size_t i = to; i > from + 1; --i) {
      size_t j = from + size_t(Below(i - from));
      std::swap(v[i - 1], v[j]);
    }
  }

 private:
  uint64_t m_state;
};

struct OVTrialSlot {
  size_t trial = 0;  // index into the block's trials
  unsigned presentation = 0;
  bool operator==(const OVTrialSlot& o) const { return trial == o.trial && presentation == o.presentation; }
};

class OVRunOrder {
 public:
  // groupKey identifies the participant group: orders "once per group" derive from it alone,
  // so every participant of a group gets the same order whatever the run's seed.
  OVRunOrder(uint64_t seed, uint64_t groupKey) : m_run(seed), m_groupKey(groupKey) {}

  // One pass through a block: every presentation of every trial, randomised as the block says.
  std::vector<OVTrialSlot> TrialSequence(const OVPlanBlock& block);
  // Indices into trial.events in presentation order.
  std::vector<size_t> EventOrder(const OVPlanTrial& trial);
  // For each presentation of a trial whose events use stimulus lists, the item index of each of
  // its lists, as its list access pairs and shuffles them. One call per pass through the block.
  std::vector<std::vector<size_t>> ListItems(const OVPlanTrial& trial);
  // For each item of a list with sublists, the sublist that drew it (-1: none did). Drawn once
  // per run, or once per participant group, and kept for the run.
  const std::vector<int>& SublistOfItems(const OVPlanList& list);

  static uint64_t SeedFromClock();

 private:
  uint64_t SeedFor(int when, int kind, int elementId);

  OVRandom m_run;
  uint64_t m_groupKey;
  std::map<std::pair<int, int>, uint64_t> m_oncePerRun;
  std::map<int, std::vector<int>> m_sublistDraws;  // by list id
};

}  // namespace Orvane
