/*
 * Draws the order in which a run presents trials, list items, sublist items and events. SeedFor
 * turns a timing code, a kind number and an element id into a seed, and each ordering method
 * shuffles plain indexes with its own OVRandom built from that seed. Two pieces of state carry
 * over between calls: m_oncePerRun keeps seeds that must repeat within a run, and m_sublistDraws
 * keeps finished sublist draws. Other seeds advance m_run, so the same calls in the same order are
 * needed to get the same run again.
 */
#include "OVRunOrder.h"

#include "OVCore/ListAccessOrder.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

namespace Orvane {

uint64_t OVRandom::Next() {  // splitmix64
  uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t OVRandom::Below(uint64_t n) {
  // Values from limit upwards are redrawn so that every remainder is equally likely. With a top
  // value of 15 and n = 6, limit would be 12: 0 to 11 give each remainder twice, and 12 to 15 are
  // rejected. n must not be 0.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  uint64_t x;
  do x = Next();
  while (x >= limit);
  return x % n;
}

uint64_t OVRunOrder::SeedFromClock() {
  std::random_device rd;
  uint64_t s = (uint64_t(rd()) << 32) ^ rd();
  s ^= uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  return s ? s : 1;
}

uint64_t OVRunOrder::SeedFor(int when, int kind, int elementId) {
  if (when == kRandOncePerGroup) {
    // This seed leaves m_run untouched, so runs with the same group key get the same order
    // whatever was drawn before. The shift by 8 keeps the small kind numbers out of the id's bits.
    OVRandom r(m_groupKey * 0x100000001B3ull ^ (uint64_t(uint32_t(elementId)) << 8) ^ uint64_t(kind));
    return r.Next();
  }
  if (when == kRandOncePerRun) {
    auto key = std::make_pair(kind, elementId);
    auto it = m_oncePerRun.find(key);
    // Only the first request draws from m_run; later requests for the same kind and element reuse
    // that seed and so repeat the shuffle.
    if (it == m_oncePerRun.end()) it = m_oncePerRun.emplace(key, m_run.Next()).first;
    return it->second;
  }
  return m_run.Next();  // every presentation, and unknown codes
}

std::vector<OVTrialSlot> OVRunOrder::TrialSequence(const OVPlanBlock& block) {
  std::vector<OVTrialSlot> seq;
  for (size_t t = 0; t < block.trials.size(); ++t)
    for (unsigned p = 0; p < block.trials[t].presentations; ++p) seq.push_back({t, p});
  if (block.randomizeTrials && seq.size() > 1) {
    OVRandom r(SeedFor(block.randomizeWhen, 0, block.id));
    r.Shuffle(seq, 0, seq.size());
    // Unless the block mixes list items across trials, each trial still walks its items in the
    // order its list access gives.
    if (!block.jumbleLists) {
      std::vector<unsigned> next(block.trials.size(), 0);
      // Presentations are renumbered in shuffled order: A1, B0, A0 becomes A0, B0, A1.
      for (auto& slot : seq) slot.presentation = next[slot.trial]++;
    }
  }
  return seq;
}

std::vector<std::vector<size_t>> OVRunOrder::ListItems(const OVPlanTrial& trial) {
  const size_t lists = trial.lists.size();
  std::vector<std::vector<size_t>> out;
  if (!lists) return out;
  const size_t count = trial.presentations;
  out.assign(count, std::vector<size_t>(lists, 0));
  const bool shuffle = trial.listShuffle != kListNeverShuffle;
  std::unique_ptr<OVRandom> r;
  if (shuffle) r.reset(new OVRandom(SeedFor(trial.listShuffle, 2, trial.id)));
  std::vector<size_t> order(count);
  for (size_t p = 0; p < count; ++p) order[p] = p;
  if (trial.listPairing == kListUnpaired) {
    // Each list on its own: in order, or in rounds of a fresh shuffle, each item once a round.
    for (size_t l = 0; l < lists; ++l) {
      const size_t n = trial.lists[l].items.size();
      std::vector<size_t> round(n);
      for (size_t p = 0; p < count && n; ++p) {
        // With 3 items and 7 presentations, rounds start at p = 0, 3 and 6, the last one cut
        // short. An empty list skips the loop and keeps index 0.
        if (p % n == 0) {
          for (size_t i = 0; i < n; ++i) round[i] = i;
          if (shuffle) r->Shuffle(round, 0, n);
        }
        out[p][l] = round[p % n];
      }
    }
    return out;
  }
  if (shuffle) r->Shuffle(order, 0, count);
  std::vector<size_t> sizes;
  for (const OVPlanList& l : trial.lists) sizes.push_back(l.items.size());
  // Paired: item k of every list; crossed: every combination once.
  for (size_t p = 0; p < count; ++p)
    out[p] = ListItemsOfPresentation(trial.listPairing == kListCrossed, sizes, order[p]);
  return out;
}

const std::vector<int>& OVRunOrder::SublistOfItems(const OVPlanList& list) {
  auto known = m_sublistDraws.find(list.id);
  if (known != m_sublistDraws.end()) return known->second;
  std::vector<int>& draw = m_sublistDraws[list.id];
  const size_t n = list.items.size();
  // -1 marks an item that belongs to no sublist.
  draw.assign(n, -1);
  if (list.sublists.empty() || !n) return draw;
  std::vector<size_t> shuffled(n);
  for (size_t i = 0; i < n; ++i) shuffled[i] = i;
  // Every code other than once per group is treated as once per run.
  const int when = list.sublistDraw == kRandOncePerGroup ? kRandOncePerGroup : kRandOncePerRun;
  OVRandom r(SeedFor(when, 3, list.sublistDrawKey ? list.sublistDrawKey : list.id));
  r.Shuffle(shuffled, 0, n);
  // Each sublist takes its count of items from the shuffled order; what is left stays untagged.
  size_t next = 0;
  for (size_t s = 0; s < list.sublists.size(); ++s)
    for (int k = 0; k < list.sublists[s].itemCount && next < n; ++k) draw[shuffled[next++]] = int(s);
  return draw;
}

std::vector<size_t> OVRunOrder::EventOrder(const OVPlanTrial& trial) {
  std::vector<size_t> order(trial.events.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (!trial.randomizeEvents) return order;
  size_t from = trial.keepFirst ? 1 : 0;
  size_t to = order.size();
  // With five events and both ends kept, from is 1 and to is 4, so only indexes 1 to 3 are
  // shuffled.
  if (trial.keepLast && to > from) --to;
  if (to > from + 1) {
    OVRandom r(SeedFor(trial.randomizeWhen, 1, trial.id));
    r.Shuffle(order, from, to);
  }
  return order;
}

}  // namespace Orvane
