// Trial-variable levels in runs: the sequences each policy draws from its restart point, the
// event time limits they give and the data-file columns of the levels in use.
#include <gtest/gtest.h>

#include <filesystem>

#include "OVRunTrialLevels.h"
#include "ScriptedRun.h"

using namespace Orvane;
using namespace ovtest;

namespace {

OVPlanVariable Var(int policy, int restart, bool flag, int levels = 3) {
  OVPlanVariable v;
  v.id = 5;
  v.name = "Delay";
  v.policy = policy;
  v.restartPoint = restart;
  v.flag = flag;
  for (int i = 0; i < levels; ++i) {
    v.labels.push_back(std::to_string(100 * (i + 1)));
    v.numbers.push_back(100 * (i + 1));
  }
  return v;
}

// A trial whose one event takes its time limit from the variable.
OVPlanTrial TrialUsing(int variableId) {
  OVPlanEvent ev = Ev("wait");
  ev.timeLimitKind = 1;
  ev.timeLimitVariableId = variableId;
  return Tr("uses", {ev});
}

// Levels (1-based) drawn over blocks of trials, "|" between blocks; "r" marks a restart by
// feedback of the trial before it; "p" a trial with a fixed limit, shown "-" when its level
// column is empty.
std::string Walk(OVPlanVariable v, const std::string& shape, uint64_t seed = 1, uint64_t group = 7,
                 bool newLevelOnRestart = false) {
  v.saveToData = true;
  std::vector<OVPlanVariable> vars{v};
  OVRunTrialLevels levels(vars, seed, group);
  OVPlanTrial trial = TrialUsing(v.id);
  trial.newLevelOnRestart = newLevelOnRestart;
  const OVPlanTrial fixed = Tr("fixed", {Ev("wait", 3000)});
  std::string out;
  bool blockOpen = false;
  for (char c : shape) {
    if (c == '|') {
      blockOpen = false;
      out += '|';
      continue;
    }
    if (!blockOpen) {
      levels.BlockStarted();
      blockOpen = true;
    }
    if (c == 'p') {
      levels.TrialStarted(fixed, false);
      out += levels.SavedValues().at(0).empty() ? "-" : "?";
      continue;
    }
    levels.TrialStarted(trial, c == 'r');
    out += std::to_string(levels.Current(v.id) + 1);
  }
  return out;
}

bool IsPermutationRun(const std::string& s, size_t n) {
  for (size_t at = 0; at + n <= s.size(); at += n) {
    std::string part = s.substr(at, n);
    std::sort(part.begin(), part.end());
    if (part != std::string("123").substr(0, n)) return false;
  }
  return true;
}

}  // namespace

TEST(TrialLevels, SequentialWalksFromItsRestartPoint) {
  using V = OVPlanVariable;
  struct Case {
    const char* what;
    int restart;
    bool flag;
    const char* shape;
    const char* expect;
  } cases[] = {
      {"each run, wrapping", V::kAtEachRun, true, "tttt|tt", "1231|23"},
      {"each run, stays on the last", V::kAtEachRun, false, "tttt|tt", "1233|33"},
      {"each block", V::kAtEachBlock, true, "tttt|tt", "1231|12"},
      {"each trial", V::kAtEachTrial, true, "ttt|t", "111|1"},
      {"group walks on through blocks", V::kAtNewGroup, true, "tt|tt", "12|31"},
      {"restart by feedback keeps the level", V::kAtEachRun, true, "trrt", "1112"},
      // A trial that takes nothing from the variable neither shows nor uses up a level.
      {"fixed-limit trials between", V::kAtEachRun, true, "ptpt|pt", "-1-2|-3"},
      {"fixed-limit practice block", V::kAtEachRun, true, "pp|ttt", "--|123"},
      {"fixed-limit trials at each trial", V::kAtEachTrial, true, "tpt", "1-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Walk(Var(V::kSequential, c.restart, c.flag), c.shape), c.expect) << c.what;
  // The trial's own flag draws the next level on a restart.
  EXPECT_EQ(Walk(Var(V::kSequential, V::kAtEachRun, true), "trrt", 1, 7, true), "1231");
}

TEST(TrialLevels, RandomPoliciesAreReproducibleAndKeepTheirPromises) {
  using V = OVPlanVariable;
  const std::string twelve = "tttttttttttt";
  // Without replacement every level is used once before any repeats.
  const std::string noRepl = Walk(Var(V::kRandNoRepl, V::kAtEachRun, true), twelve);
  EXPECT_TRUE(IsPermutationRun(noRepl, 3)) << noRepl;
  EXPECT_EQ(noRepl, Walk(Var(V::kRandNoRepl, V::kAtEachRun, true), twelve)) << "same seed, same levels";
  // Without the flag the same order comes round again.
  const std::string again = Walk(Var(V::kRandNoRepl, V::kAtEachRun, false), twelve);
  EXPECT_EQ(again.substr(0, 3), again.substr(3, 3));
  EXPECT_EQ(again.substr(0, 3), again.substr(9, 3));
  // Each block starts a new permutation.
  const std::string blocks = Walk(Var(V::kRandNoRepl, V::kAtEachBlock, true), "tt|ttt|ttt");
  EXPECT_TRUE(IsPermutationRun(blocks.substr(3, 3), 3) && IsPermutationRun(blocks.substr(7, 3), 3)) << blocks;

  // Once per group: any run seed, the same sequence; per run: seeds differ.
  for (int policy : {V::kRandNoRepl, V::kRandWithRepl}) {
    const std::string a = Walk(Var(policy, V::kAtNewGroup, true), twelve, 1, 7);
    EXPECT_EQ(a, Walk(Var(policy, V::kAtNewGroup, true), twelve, 999, 7)) << policy;
    EXPECT_NE(a, Walk(Var(policy, V::kAtNewGroup, true), twelve, 1, 8)) << policy;
    EXPECT_NE(Walk(Var(policy, V::kAtEachRun, true), twelve, 1), Walk(Var(policy, V::kAtEachRun, true), twelve, 2))
        << policy;
  }
  // With replacement some level repeats within twelve draws of three, but all come up.
  const std::string with = Walk(Var(V::kRandWithRepl, V::kAtEachRun, true), twelve);
  EXPECT_FALSE(IsPermutationRun(with, 3)) << with;
  for (char l : std::string("123")) EXPECT_NE(with.find(l), std::string::npos) << with;
}

TEST(TrialLevels, RestartByFeedbackDrawsAgainOnlyWhenAsked) {
  using V = OVPlanVariable;
  // A long random walk over restarts: point 4 draws anew each time, point 3 never.
  std::string shape = "t";
  for (int i = 0; i < 20; ++i) shape += 'r';
  const std::string keep = Walk(Var(V::kRandNoRepl, V::kAtEachTrial, true), shape);
  EXPECT_EQ(keep, std::string(keep.size(), keep[0]));
  const std::string redraw = Walk(Var(V::kRandNoRepl, V::kAtEachTrialAndRestart, true), shape);
  EXPECT_NE(redraw, std::string(redraw.size(), redraw[0]));
  const std::string flagged = Walk(Var(V::kRandNoRepl, V::kAtEachRun, true), "trr", 1, 7, true);
  EXPECT_TRUE(IsPermutationRun(flagged, 3)) << flagged;
}

TEST(TrialLevels, ManualLevelsMoveOnlyByActions) {
  using V = OVPlanVariable;
  for (bool wrap : {false, true}) {
    std::vector<OVPlanVariable> vars{Var(V::kManual, V::kAtEachRun, wrap)};
    OVRunTrialLevels levels(vars, 1, 7);
    OVPlanTrial trial;
    levels.TrialStarted(trial, false);
    levels.TrialStarted(trial, false);
    EXPECT_EQ(levels.Current(5), 0);
    EXPECT_TRUE(levels.MovePrevious(5));
    EXPECT_EQ(levels.Current(5), wrap ? 2 : 0);
    EXPECT_TRUE(levels.SetLevel(5, 2));
    EXPECT_TRUE(levels.MoveNext(5));
    EXPECT_EQ(levels.Current(5), wrap ? 0 : 2);
    EXPECT_FALSE(levels.SetLevel(5, 3));
    EXPECT_FALSE(levels.SetLevel(5, -1));
    EXPECT_TRUE(levels.SetLevel(5, OVRunTrialLevels::kRandomLevel));
    EXPECT_GE(levels.Current(5), 0);
    EXPECT_FALSE(levels.MoveNext(99));
  }
  std::vector<OVPlanVariable> none{Var(V::kSequential, V::kAtEachRun, true, 0)};
  OVRunTrialLevels empty(none, 1, 7);
  empty.TrialStarted(OVPlanTrial(), false);
  EXPECT_EQ(empty.Current(5), -1);
  EXPECT_LT(empty.TimeLimitMs(5), 0);
}

namespace {
// Restarts each trial once, as a feedback "restart trial" would.
struct RestartOnce : IOVRunRules {
  std::map<int, int> restarts;
  OVFlow AfterTrial(const OVPlanTrial& t) override {
    return restarts[t.id]++ == 0 ? OVFlow::RestartTrial : OVFlow::Continue;
  }
};
}  // namespace

TEST(TrialLevels, LevelsSetEventLimitsAndFillTheirColumn) {
  for (bool save : {true, false}) {
    VirtualClock clock;
    ScriptedDevices dev{clock};
    // Lengths are read at the events' ends: with no input to gather past them, they end on their limits.
    dev.takesInput = false;
    OVRunPlan plan;
    plan.seed = 3;
    OVPlanVariable v = Var(OVPlanVariable::kSequential, OVPlanVariable::kAtEachRun, true);
    v.numbers = {250, -5, 40};  // a negative level leaves the event's fixed limit
    v.labels = {"250", "-5", "40"};
    v.saveToData = save;
    plan.variables = {v};
    OVPlanBlock block;
    block.name = "B";
    for (int t = 1; t <= 2; ++t) {
      OVPlanTrial trial;
      trial.id = t;
      trial.name = "T" + std::to_string(t);
      trial.newLevelOnRestart = t == 2;
      OVPlanEvent ev;
      ev.name = "wait";
      ev.endTimeLimit = true;
      ev.timeLimitKind = 1;
      ev.timeLimitVariableId = 5;
      ev.fixedTimeLimitMs = 70;
      ev.record = true;
      trial.events = {ev};
      block.trials.push_back(trial);
    }
    plan.blocks = {block};
    RestartOnce rules;
    OVRunEngine engine(plan, dev, clock);
    engine.SetRules(&rules);
    const std::string dir = TempDir();
    engine.SetDataFile(dir + "/d.txt");
    const OVRunResult r = engine.Run();
    ASSERT_TRUE(r.complete) << r.error;
    // T1 twice on level 250 (restart keeps it), T2 on -5 (fixed 70), then restarted on 40.
    ASSERT_EQ(dev.onsets.size(), 4u);
    std::vector<double> lengths;
    for (size_t i = 0; i < 4; ++i) lengths.push_back(dev.ended[i] - dev.onsets[i]);
    EXPECT_EQ(lengths, (std::vector<double>{250, 250, 70, 40}));
    const auto rows = ReadTable(r.dataPath);
    ASSERT_EQ(rows.size(), 5u);
    const auto at = std::find(rows[0].begin(), rows[0].end(), "Delay");
    EXPECT_EQ(at != rows[0].end(), save);
    if (save) {
      const size_t col = size_t(at - rows[0].begin());
      std::vector<std::string> cells;
      for (size_t i = 1; i < rows.size(); ++i) cells.push_back(rows[i][col]);
      EXPECT_EQ(cells, (std::vector<std::string>{"250", "250", "-5", "40"}));
    }
  }
}

// Location levels place an event (from the screen centre), colour levels ink it; an event without
// a variable is left alone and a variable without levels gives the event's own.
TEST(TrialLevels, LocationAndColourLevelsReachTheirEventsAsEachTrialStarts) {
  struct Case {
    const char* what;
    int typeId;
    std::vector<std::pair<int, int>> points;
    std::vector<uint32_t> colours;
    std::vector<std::string> calls;
  } cases[] = {
      {"each trial at the next location",
       2003,
       {{10, -20}, {-300, 40}},
       {},
       {"place dot 10,-20", "place dot -300,40", "place dot 10,-20"}},
      {"a location variable without levels leaves the fixed position",
       2003,
       {},
       {},
       {"place dot fixed", "place dot fixed", "place dot fixed"}},
      {"each trial in the next colour",
       2006,
       {},
       {0xFF0000, 0x00A0FF},
       {"ink dot #FF0000", "ink dot #00A0FF", "ink dot #FF0000"}},
      {"a colour variable without levels leaves the own colour",
       2006,
       {},
       {},
       {"ink dot own", "ink dot own", "ink dot own"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VirtualClock clock;
    ScriptedDevices dev{clock};
    OVRunPlan plan;
    OVPlanVariable v = Var(OVPlanVariable::kSequential, OVPlanVariable::kAtEachRun, true, 0);
    v.typeId = c.typeId;
    v.points = c.points;
    v.colours = c.colours;
    for (size_t i = 0; i < c.points.size() + c.colours.size(); ++i) v.labels.push_back("L" + std::to_string(i + 1));
    plan.variables = {v};
    OVPlanEvent ev = Ev("dot", 10);
    (c.typeId == 2003 ? ev.positionVariableId : ev.colourVariableId) = v.id;
    OVPlanEvent fixed = Ev("still", 10);  // not placed or inked by a variable
    OVPlanBlock block = Bl("B", {Tr("T1", {ev, fixed}), Tr("T2", {ev, fixed}), Tr("T3", {ev, fixed})});
    plan.blocks = {block};
    OVRunEngine engine(plan, dev, clock);
    ASSERT_TRUE(engine.Run().complete);
    std::vector<std::string> calls;
    for (const std::string& call : dev.calls)
      if (call.rfind("place ", 0) == 0 || call.rfind("ink ", 0) == 0) calls.push_back(call);
    EXPECT_EQ(calls, c.calls);
  }
}

// A practice trial with a fixed limit ahead of trials that take theirs from the variable: its
// row's level column is empty and the first real trial gets the first level.
TEST(TrialLevels, OnlyTrialsThatUseAVariableShowAndUseUpItsLevels) {
  VirtualClock clock;
  ScriptedDevices dev{clock};
  // Lengths are read at the events' ends: with no input to gather past them, they end on their limits.
  dev.takesInput = false;
  OVRunPlan plan;
  OVPlanVariable v = Var(OVPlanVariable::kSequential, OVPlanVariable::kAtEachRun, true, 0);
  v.name = "Deadline";
  v.numbers = {1000, 1500};
  v.labels = {"1000", "1500"};
  v.saveToData = true;
  plan.variables = {v};
  plan.blocks = {Bl("B", {Tr("practice", {Ev("wait", 3000)}), TrialUsing(v.id), TrialUsing(v.id)})};
  OVRunEngine engine(plan, dev, clock);
  const std::string dir = TempDir();
  engine.SetDataFile(dir + "/d.txt");
  const OVRunResult r = engine.Run();
  ASSERT_TRUE(r.complete) << r.error;
  ASSERT_EQ(dev.onsets.size(), 3u);
  std::vector<double> lengths;
  for (size_t i = 0; i < 3; ++i) lengths.push_back(dev.ended[i] - dev.onsets[i]);
  EXPECT_EQ(lengths, (std::vector<double>{3000, 1000, 1500}));
  const auto rows = ReadTable(r.dataPath);
  ASSERT_EQ(rows.size(), 4u);
  const size_t col = size_t(std::find(rows[0].begin(), rows[0].end(), "Deadline") - rows[0].begin());
  ASSERT_LT(col, rows[0].size());
  EXPECT_EQ((std::vector<std::string>{rows[1][col], rows[2][col], rows[3][col]}),
            (std::vector<std::string>{"", "1000", "1500"}));
  std::filesystem::remove_all(dir);
}
