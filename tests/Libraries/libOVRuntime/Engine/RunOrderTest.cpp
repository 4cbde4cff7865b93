#include <gtest/gtest.h>

#include <set>

#include "ScriptedRun.h"

using namespace Orvane;
using namespace ovtest;

namespace {

OVPlanBlock TenTrials(int when) {
  std::vector<OVPlanTrial> trials;
  for (int i = 0; i < 10; ++i) trials.push_back(Tr("T" + std::to_string(i), {Ev("e")}));
  OVPlanBlock b = Bl("B", trials);
  b.randomizeTrials = true;
  b.randomizeWhen = when;
  return b;
}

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
    OVRunOrder run(1, 99), otherParticipant(2, 99), otherGroup(1, 100);
    auto p1 = Trials(run.TrialSequence(b));
    bool allSame = true;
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
  for (int i = 0; i < 20; ++i) {
    auto order = o.EventOrder(t);
    EXPECT_EQ(order.front(), 0u);
    EXPECT_EQ(order.back(), 7u);
    for (size_t k = 1; k < 7; ++k) moved = moved || order[k] != k;
  }
  EXPECT_TRUE(moved);
  t.randomizeEvents = false;
  EXPECT_EQ(o.EventOrder(t), (std::vector<size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}
