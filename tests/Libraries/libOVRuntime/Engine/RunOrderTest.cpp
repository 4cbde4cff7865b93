/*
 * Pins down the orders OVRunOrder draws for a run: the trial slots of a block, the events within a
 * trial and the list items used by each presentation. Small helpers build the blocks and trials,
 * and the tests compare the sequences that come back. The first constructor number stands for the
 * participant's seed and the second for the group. A second call on the same object means that the
 * block or trial comes again, so the object carries state between calls and the sequence of calls
 * matters.
 */
#include <gtest/gtest.h>

#include <set>

#include "ScriptedRun.h"

using namespace Orvane;
using namespace ovtest;

namespace {

// Ten distinct trials allow 10! (about 3.6 million) orders, so two independent draws hardly ever
// agree by accident.
OVPlanBlock TenTrials(int when) {
  std::vector<OVPlanTrial> trials;
  for (int i = 0; i < 10; ++i) trials.push_back(Tr("T" + std::to_string(i), {Ev("e")}));
  OVPlanBlock b = Bl("B", trials);
  b.randomizeTrials = true;
  b.randomizeWhen = when;
  return b;
}

// Drops the presentation number, so two sequences compare equal when their trials come in the same
// order.
std::vector<size_t> Trials(const std::vector<OVTrialSlot>& s) {
  std::vector<size_t> v;
  for (auto& x : s) v.push_back(x.trial);
  return v;
}

}  // namespace

TEST(RunOrder, SeedReproducesOrderAndShuffleIsAPermutation) {
  OVPlanBlock b = TenTrials(kRandOncePerRun);
  OVRunOrder a(42, 7), again(42, 7), other(43, 7);
  auto first = Trials(a.TrialSequence(b));
  EXPECT_EQ(first, Trials(again.TrialSequence(b)));
  EXPECT_NE(first, Trials(other.TrialSequence(b)));
  // A set merges duplicates: if one trial came twice in place of another, the size would be 9.
  std::set<size_t> all(first.begin(), first.end());
  EXPECT_EQ(all.size(), 10u);
}

TEST(RunOrder, WhenToRandomizeAcrossPassesSeedsAndGroups) {
  struct Case {
    int when;
    bool samePassToPass;   // the same run presents the block again
    bool sameAcrossSeeds;  // two participants of the same group
  } cases[] = {
      {kRandOncePerRun, true, false},
      {kRandEveryTime, false, false},
      {kRandOncePerGroup, true, true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.when);
    OVPlanBlock b = TenTrials(c.when);
    // Each of the other two objects differs from run in one number, so a changed order can be
    // traced to the seed or to the group alone.
    OVRunOrder run(1, 99), otherParticipant(2, 99), otherGroup(1, 100);
    auto p1 = Trials(run.TrialSequence(b));
    bool allSame = true;
    // One differing pass out of four is enough to turn allSame false, which is what drawing every
    // time has to produce.
    for (int i = 0; i < 4; ++i) allSame = allSame && Trials(run.TrialSequence(b)) == p1;
    EXPECT_EQ(allSame, c.samePassToPass);
    EXPECT_EQ(Trials(otherParticipant.TrialSequence(b)) == p1, c.sameAcrossSeeds);
    if (c.when == kRandOncePerGroup) {
      EXPECT_NE(Trials(otherGroup.TrialSequence(b)), p1);
    }
  }
}

TEST(RunOrder, PresentationsOfATrialAreSlotsAndUnrandomisedBlocksKeepOrder) {
  OVPlanBlock b = Bl("B", {Tr("A", {Ev("e")}), Tr("B", {Ev("e")})});
  // Trial 0 now fills two slots that differ in their presentation number, and trial 1 fills one: 2
  // + 1 = 3.
  b.trials[0].presentations = 2;
  OVRunOrder o(5, 0);
  auto s = o.TrialSequence(b);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0], (OVTrialSlot{0, 0}));
  EXPECT_EQ(s[1], (OVTrialSlot{0, 1}));
  EXPECT_EQ(s[2], (OVTrialSlot{1, 0}));
}

TEST(RunOrder, EventRandomisationKeepsFirstAndLastWhenAsked) {
  std::vector<OVPlanEvent> evs;
  for (int i = 0; i < 8; ++i) evs.push_back(Ev("e" + std::to_string(i)));
  OVPlanTrial t = Tr("T", evs);
  t.randomizeEvents = true;
  t.randomizeWhen = kRandEveryTime;
  t.keepFirst = t.keepLast = true;
  OVRunOrder o(11, 0);
  bool moved = false;
  // Positions 1 to 6 are free to move. A single draw could leave them in place by chance (1 in
  // 720), so movement need only show once in 20 draws.
  for (int i = 0; i < 20; ++i) {
    auto order = o.EventOrder(t);
    EXPECT_EQ(order.front(), 0u);
    EXPECT_EQ(order.back(), 7u);
    for (size_t k = 1; k < 7; ++k) moved = moved || order[k] != k;
  }
  EXPECT_TRUE(moved);
  // The kept ends and the every-time code stay set; with the switch off they must have no effect.
  t.randomizeEvents = false;
  EXPECT_EQ(o.EventOrder(t), (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

namespace {

// A trial whose events use lists of the given sizes.
OVPlanTrial ListTrial(std::vector<size_t> sizes, int pairing, int shuffle, unsigned presentations) {
  OVPlanTrial t = Tr("L", {Ev("e")});
  for (size_t n : sizes) {
    OVPlanList l;
    // The first field counts from 1, while the expected results are positions counted from 0.
    for (size_t i = 0; i < n; ++i) l.items.push_back(OVPlanListItem{int(i + 1), {}, {}});
    t.lists.push_back(l);
  }
  t.listPairing = pairing;
  t.listShuffle = shuffle;
  t.presentations = presentations;
  return t;
}

using Items = std::vector<std::vector<size_t>>;

}  // namespace

TEST(RunOrder, ListAccessPairsItemsInListOrderWhenNeverShuffled) {
  struct Case {
    const char* what;
    int pairing;
    unsigned presentations;
    Items expect;
  } cases[] = {
      {"paired: item k of each list, as many as the shorter list", kListPaired, 2, {{0, 0}, {1, 1}}},
      {"unpaired: each list on its own, the shorter one again from its start",
       kListUnpaired,
       3,
       {{0, 0}, {1, 1}, {0, 2}}},
      {"crossed: every pair, the last list changing fastest",
       kListCrossed,
       6,
       {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 2}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    OVRunOrder o(3, 0);
    // With sizes 2 and 3, the third unpaired presentation is past the end of the short list and
    // takes its item 0 again, giving {0, 2}.
    EXPECT_EQ(o.ListItems(ListTrial({2, 3}, c.pairing, kListNeverShuffle, c.presentations)), c.expect);
  }
}

TEST(RunOrder, ShuffledListAccessKeepsEachCombinationAndFollowsItsCode) {
  auto asSet = [](const Items& v) { return std::set<std::vector<size_t>>(v.begin(), v.end()); };
  OVRunOrder none(3, 0);
  // 4 x 5 = 20 pairs and 20 presentations, so a full pass uses each pair exactly once.
  const Items crossedInOrder = none.ListItems(ListTrial({4, 5}, kListCrossed, kListNeverShuffle, 20));
  for (int code : {kRandOncePerRun, kRandEveryTime, kRandOncePerGroup}) {
    SCOPED_TRACE(code);
    OVRunOrder run(3, 77), otherParticipant(4, 77);
    const OVPlanTrial crossed = ListTrial({4, 5}, kListCrossed, code, 20);
    const Items first = run.ListItems(crossed);
    EXPECT_NE(first, crossedInOrder);
    EXPECT_EQ(asSet(first), asSet(crossedInOrder));  // each pair once
    // "Only once per experiment run" and "Once per participant group" repeat their order when
    // the trial comes again; "every time" draws anew.
    EXPECT_EQ(run.ListItems(crossed) == first, code != kRandEveryTime);
    EXPECT_EQ(otherParticipant.ListItems(crossed) == first, code == kRandOncePerGroup);

    // The shorter list sets the length: 6 pairs, and the last two items of the longer list stay
    // unused.
    const Items paired = run.ListItems(ListTrial({6, 8}, kListPaired, code, 6));
    std::set<size_t> seen;
    for (auto& p : paired) {
      EXPECT_EQ(p[0], p[1]);  // item 1 of list A always with item 1 of list B
      seen.insert(p[0]);
    }
    EXPECT_EQ(seen.size(), 6u);

    // Unpaired: every item of the short list once before any repeats.
    const Items unpaired = run.ListItems(ListTrial({3, 6}, kListUnpaired, code, 6));
    // Six presentations go through the three-item list twice, in rounds starting at 0 and 3.
    for (size_t round : {0, 3}) {
      std::set<size_t> shortList;
      for (size_t p = round; p < round + 3; ++p) shortList.insert(unpaired[p][0]);
      EXPECT_EQ(shortList.size(), 3u);
    }
    std::set<size_t> longList;
    for (auto& p : unpaired) longList.insert(p[1]);
    EXPECT_EQ(longList.size(), 6u);
  }
}

TEST(RunOrder, RandomisedBlocksKeepEachTrialsItemOrderUnlessItemsMixAcrossTrials) {
  for (bool jumble : {false, true}) {
    SCOPED_TRACE(jumble);
    OVPlanBlock b = Bl("B", {ListTrial({8}, kListPaired, kListNeverShuffle, 8), Tr("X", {Ev("x")})});
    b.trials[1].presentations = 8;
    b.randomizeTrials = true;
    b.jumbleLists = jumble;
    OVRunOrder o(9, 0);
    std::vector<unsigned> ofFirst;
    // Takes trial 0's slots in the order they come among X's, so rising numbers mean that its
    // items kept their order although the trials were shuffled.
    for (auto& s : o.TrialSequence(b))
      if (s.trial == 0) ofFirst.push_back(s.presentation);
    const std::vector<unsigned> inOrder{0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(ofFirst == inOrder, !jumble);
  }
}
