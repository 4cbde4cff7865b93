// Rules change runs: conditions, block and trial rules and feedback actions, evaluated on a
// virtual clock with scripted devices.
#include <gtest/gtest.h>

#include <algorithm>

#include "DataTable.h"
#include "OVRunRules.h"
#include "RulesFormsFixtures.h"
#include "ScriptedRun.h"
#include "LogCapture.h"

using namespace Orvane;
using namespace ovtest;

namespace {

// The comparand is filled in for typed text alone; other measures leave it at -1 and compare with
// the number.
ExpressionFromGUI C(int measure, int op, int number, const char* text = "") {
  return OVTest::Crit(kExprMeasure, measure, op, number, measure == kMeasureTypedText ? kComparandFixedText : -1, -1,
                      text);
}

ExpressionFromGUI Always() {
  ExpressionFromGUI f;
  f.m_kind = kExprAlways;
  return f;
}

// The number is given in the named unit, and the translation is applied after the row is built, so
// 250 "milliseconds" and 1 "seconds" can be written as they read.
ExpressionFromGUI Time(int measure, int op, int number, const char* unit) {
  ExpressionFromGUI f = C(measure, op, number);
  f.ApplyAppropriateTimeUnitTranslation(unit, number);
  return f;
}

// A tag row carries the tag set in the number's place and the tag itself as the element.
ExpressionFromGUI Tag(int measure, int op, int tagSet, int tag) {
  ExpressionFromGUI f = C(measure, op, tagSet);
  f.m_elementId = tag;
  return f;
}

// Without a positive lastN the trial subset keeps its default, which the cases over all trials
// rely on.
ExpressionFromGUI Stat(int comparand, int op, int number, int lastN = -1) {
  ExpressionFromGUI f = C(kMeasureBlockStats, op, number);
  f.m_comparandKind = comparand;
  if (lastN > 0) {
    f.m_trialSubset.m_rangeKind = TrialSubsetDescription::LastTrials;
    f.m_trialSubset.m_lastCount = lastN;
  }
  return f;
}

OrderFormForActionCreation A(int kind, int target = -1, int second = -1, int operation = -1) {
  return OVTest::Act(kind, target, second, operation);
}

// The negation applies to the joined result of the rows, not to each row. An empty list that is
// negated therefore never holds, and some tests use it to block a trial.
MetaTFPredicate When(std::vector<ExpressionFromGUI> rows, bool negated = false) {
  MetaTFPredicate p;
  p.m_rows = std::move(rows);
  p.m_negated = negated;
  return p;
}

// Each rule is called "r" unless a test renames it, which matters where an error or log text has
// to name the rule.
OVRuleProgram::Rule R(std::vector<ExpressionFromGUI> when, std::vector<OrderFormForActionCreation> actions,
                      bool negated = false) {
  OVRuleProgram::Rule r;
  r.name = "r";
  r.when = When(std::move(when), negated);
  r.actions.m_actions = std::move(actions);
  return r;
}

// Blocks B1..Bn of trials T1..Tm, each one event "Bx.Ty" of 100 ms; ids: block x = x, trial
// x*10+y, event x*100+y.
OVPlanBlock MakeBlock(int b, int trials) {
  std::vector<OVPlanTrial> ts;
  for (int t = 1; t <= trials; ++t) {
    std::string name = "B" + std::to_string(b) + ".T" + std::to_string(t);
    OVPlanEvent ev = Ev(name, 100);
    ev.id = b * 100 + t;
    ev.correct.kind = kCorrectOneOf;
    // Response 1 ("left") is the correct one throughout, so a scripted 2 counts as a wrong answer.
    ev.correct.responseIds = {1};
    OVPlanTrial tr = Tr("T" + std::to_string(t), {ev});
    tr.id = b * 10 + t;
    ts.push_back(tr);
  }
  OVPlanBlock bl = Bl("B" + std::to_string(b), ts);
  bl.id = b;
  return bl;
}

// One run with its plan, rule program, scripted devices and clock. A test changes plan, program
// and dev first and then calls Run, which hands them to the engine as they stand. Members are
// initialised in the order declared, so clock has to stay above dev, which is built on it.
struct RulesRun {
  VirtualClock clock;
  ScriptedDevices dev{clock};
  OVRunPlan plan;
  OVRuleProgram program;
  std::string dir = TempDir();
  RulesRun(int blocks = 1, int trials = 3) {
    plan.seed = 7;
    // The participant conditions compare with this text: "P17" matches, while "nobody", "other"
    // and a leading "Q" do not.
    plan.who.participant = "P17";
    plan.responses = {{1, "left", 2001}, {2, "right", 2001}};
    dev.names = {{1, "left"}, {2, "right"}};
    for (int b = 1; b <= blocks; ++b) plan.blocks.push_back(MakeBlock(b, trials));
  }
  bool unattended = false;
  // The rules object is a local that the engine gets by pointer, so it is declared before the
  // engine and outlives it.
  OVRunResult Run() {
    OVRunRules rules(program, plan);
    OVRunEngine e(plan, dev, clock);
    e.SetRules(&rules);
    e.SetUnattended(unattended);
    e.SetDataFile(dir + "/data.txt");
    return e.Run();
  }
  // The data file's column headed `name`, a cell per row ("?" for a row without it).
  std::vector<std::string> Column(const std::string& name) const {
    const auto rows = ReadTable(dir + "/data.txt");
    std::vector<std::string> values;
    if (rows.empty()) return values;
    // If no heading matches, find returns the end and column equals the number of headings, so a
    // row no longer than the heading row gives "?" instead of being read past its end.
    const size_t column = size_t(std::find(rows[0].begin(), rows[0].end(), name) - rows[0].begin());
    for (size_t i = 1; i < rows.size(); ++i) values.push_back(column < rows[i].size() ? rows[i][column] : "?");
    return values;
  }
  // Joins the presented names with single spaces, so a whole run can be compared with one string.
  std::string Presented() const {
    std::string s;
    for (auto& p : dev.presented) s += (s.empty() ? "" : " ") + p;
    return s;
  }
};

}  // namespace

// Each case changes a fresh RulesRun and compares the complete list of what was presented, so an
// action that fires too often, too late or in the wrong block shows up as a different string.
TEST(RunRules, ConditionsAndFlowActions) {
  struct Case {
    const char* what;
    int blocks, trials;
    std::function<void(RulesRun&)> setup;
    const char* presented;
  };
  const Case cases[] = {
      {"false trial condition skips the trial", 1, 3,
       [](RulesRun& r) { r.program.trialConditions[12] = When({C(kMeasureParticipant, kOpEqual, 0, "nobody")}); },
       "B1.T1 B1.T3"},
      {"false block condition skips the block", 2, 1,
       [](RulesRun& r) { r.program.blockConditions[1] = When({C(kMeasureParticipant, kOpBeginsWith, 0, "Q")}); },
       "B2.T1"},
      {"presented fewer than 3 times: repeat", 1, 2,
       [](RulesRun& r) {
         // The count includes the presentation just made: 1 and 2 are below 3 and repeat the
         // trial, 3 is not, so T1 is shown three times.
         r.program.trialRules[11] = {R({C(kMeasurePresentations, kOpLess, 3)}, {A(kActRepeatTrial)})};
       },
       "B1.T1 B1.T1 B1.T1 B1.T2"},
      {"conditions count the presentations before", 1, 1,
       [](RulesRun& r) {
         // The block loops four times, but the condition sees 0, 1, 2 and 2 earlier presentations,
         // and only the first two are below 2.
         r.plan.blocks[0].loopMode = kLoopNTimes;
         r.plan.blocks[0].loopCount = 4;
         r.program.trialConditions[11] = When({C(kMeasurePresentationsBefore, kOpLess, 2)});
       },
       "B1.T1 B1.T1"},
      {"skip next trial", 1, 3, [](RulesRun& r) { r.program.trialRules[11] = {R({Always()}, {A(kActSkipNextTrial)})}; },
       "B1.T1 B1.T3"},
      {"exit block, block rules still run", 2, 3,
       [](RulesRun& r) {
         r.program.trialRules[11] = {R({Always()}, {A(kActExitBlock)})};
         // Event 203 belongs to B2.T3. It appears once through this rule, straight after block 1
         // was left, and again when block 2 runs normally.
         r.program.blockRules[1] = {R({Always()}, {A(kActPresentEvent, 203)})};
       },
       "B1.T1 B2.T3 B2.T1 B2.T2 B2.T3"},
      {"exit experiment", 2, 2, [](RulesRun& r) { r.program.trialRules[11] = {R({Always()}, {A(kActExitRun)})}; },
       "B1.T1"},
      {"repeat current block while under 250 ms", 2, 1,
       [](RulesRun& r) {
         // Each pass of block 1 takes 100 ms. The rule sees 100 and 200 and repeats, then 300 and
         // lets block 2 start, hence three passes.
         r.program.blockRules[1] = {R({Time(kMeasureTimeInRun, kOpLess, 250, "milliseconds")}, {A(kActRepeatBlock)})};
       },
       "B1.T1 B1.T1 B1.T1 B2.T1"},
      {"go back to the previous block", 2, 1,
       [](RulesRun& r) {
         // At the end of block 2 the run is 200 ms old, so it goes back to block 1; the second
         // time it is 400 ms old and the run ends.
         r.program.blockRules[2] = {R({Time(kMeasureTimeInRun, kOpLess, 250, "milliseconds")}, {A(kActPreviousBlock)})};
       },
       "B1.T1 B2.T1 B1.T1 B2.T1"},
      {"present a block outside the run", 2, 1,
       [](RulesRun& r) {
         // Block 3 goes into ruleBlocks and not into the plan's own blocks, so only the action can
         // bring it up.
         r.plan.ruleBlocks.push_back(MakeBlock(3, 1));
         r.program.blockRules[1] = {R({Always()}, {A(kActPresentBlock, 3)})};
       },
       "B1.T1 B3.T1 B2.T1"},
      {"times in seconds and minutes", 1, 4,
       [](RulesRun& r) {
         // T2 ends 200 ms into the block, well under a second, so T3 is skipped.
         r.program.trialRules[12] = {R({Time(kMeasureTimeInBlock, kOpLess, 1, "seconds")}, {A(kActSkipNextTrial)})};
         // Both rules hold after T4's first presentation, and the expected second T4 shows that
         // the earlier repeat wins over the later exit.
         r.program.trialRules[14] = {R({Time(kMeasureTimeInRun, kOpLess, 1, "minutes")}, {A(kActRepeatTrial)}),
                                     R({Always()}, {A(kActExitRun)})};
         // Has to hold together with the time row: 1 < 2 repeats T4 once, then 2 < 2 fails and the
         // exit rule acts. On time alone T4 would go on repeating for a whole minute.
         r.program.trialRules[14][0].when.m_rows.push_back(C(kMeasurePresentations, kOpLess, 2));
       },
       "B1.T1 B1.T2 B1.T4 B1.T4"},
      {"feedback skips the remaining events", 1, 1,
       [](RulesRun& r) {
         OVPlanTrial& t = r.plan.blocks[0].trials[0];
         t.events.push_back(Ev("second", 100));
         t.events[0].feedbacks = {{kFbAlways, -1, 0, 0}};
         // Feedback actions are keyed by event id and by the feedback's index within that event,
         // here event 101 and its first feedback.
         r.program.feedbackActions[{101, 0}].m_actions = {A(kActTrialFlow, -1, -1, kTrialFlowSkipRest)};
       },
       "B1.T1"},
      {"feedback restarts within the restart limit", 1, 1,
       [](RulesRun& r) {
         OVPlanTrial& t = r.plan.blocks[0].trials[0];
         t.limitRestarts = true;
         // Two restarts on top of the first showing make three presentations, although the
         // feedback asks for a restart every time.
         t.restartLimit = 2;
         t.events[0].feedbacks = {{kFbAlways, -1, 0, 0}};
         r.program.feedbackActions[{101, 0}].m_actions = {A(kActTrialFlow, -1, -1, kTrialFlowRestart)};
       },
       "B1.T1 B1.T1 B1.T1"},
      {"present event from feedback, after the trial", 1, 2,
       [](RulesRun& r) {
         OVPlanEvent x = Ev("X", 50);
         x.id = 900;
         // An event outside the trials has to be listed in ruleEvents for the action to find it by
         // its id, 900.
         r.plan.ruleEvents.push_back(x);
         r.plan.blocks[0].trials[0].events[0].feedbacks = {{kFbAlways, -1, 0, 0}};
         r.program.feedbackActions[{101, 0}].m_actions = {A(kActPresentEvent, 900)};
       },
       "B1.T1 X B1.T2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RulesRun r(c.blocks, c.trials);
    c.setup(r);
    OVRunResult res = r.Run();
    // Leaving early through a rule still counts as complete; the exit experiment case depends on
    // that.
    EXPECT_TRUE(res.complete) << res.error;
    EXPECT_EQ(r.Presented(), c.presented);
  }
}

TEST(RunRules, RowsCombineLeftToRightAndNegate) {
  const ExpressionFromGUI yes = C(kMeasureParticipant, kOpEqual, 0, "P17");
  const ExpressionFromGUI no = C(kMeasureParticipant, kOpEqual, 0, "other");
  // Sets how a row joins the result of the rows before it, not how it joins the row after it.
  auto join = [](ExpressionFromGUI f, bool andJoin) {
    f.m_joinedByAnd = andJoin;
    return f;
  };
  // In the second case (no and yes) is false, and false or yes is true. Grouped from the right, no
  // and (yes or yes) would be false, so the two readings differ.
  struct Case {
    const char* what;
    MetaTFPredicate when;
    bool shown;
  } cases[] = {
      // (yes or yes) and no: false left to right, where "and before or" would say true.
      {"yes or yes and no", When({yes, join(yes, false), join(no, true)}), false},
      {"no and yes or yes", When({no, join(yes, true), join(yes, false)}), true},
      {"are not met negates the whole list", When({yes, join(yes, false), join(no, true)}, true), true},
      {"no rows, not met", When({}, true), false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    RulesRun r(1, 1);
    // The predicate guards the only trial, so one presentation means that it held and none means
    // that it did not. The run completes either way.
    r.program.trialConditions[11] = c.when;
    ASSERT_TRUE(r.Run().complete);
    EXPECT_EQ(r.dev.presented.size(), c.shown ? 1u : 0u);
  }
}

// All five trials carry the same exit rule, so trialsShown is the number of the first trial after
// which the criterion holds.
TEST(RunRules, ResponsesTextsTagsAndBlockStatistics) {
  struct Case {
    const char* what;
    // Each response is a time in ms, a response id and, where needed, a typed text. An empty list
    // means that nothing is answered in that presentation.
    std::vector<std::vector<ScriptedResponse>> responses;  // per presentation
    std::vector<ExpressionFromGUI> when;                   // trial rule that exits the block
    int trialsShown;
  };
  ExpressionFromGUI lastLeft = C(kMeasureLastResponse, kOpEqual, 1);
  ExpressionFromGUI unset = C(kMeasureLastResponse, kOpEqual, kUnsetResponse);
  ExpressionFromGUI slow = C(kMeasureTrialRT, kOpGreater, 60);
  // The statistics cases turn on their last trial. Right, wrong, wrong gives 50 percent for the
  // last two after trial 2 and 0 after trial 3, whereas all three together would give 33. Reaction
  // times 100, 90, 20, 20 average 100, 95, 70 and finally 57.5, the first value below 60.
  const Case cases[] = {
      {"last response is left", {{{30, 2}}, {{30, 1}}, {}}, {lastLeft}, 2},
      {"no stored response yet", {{}, {{20, 1}}}, {C(kMeasureLastResponse, kOpNotEqual, kUnsetResponse)}, 2},
      {"unset while nothing was answered", {{}, {}}, {unset}, 1},
      {"trial reaction time", {{{20, 1}}, {{80, 1}}, {}}, {slow}, 2},
      {"typed text contains",
       {{{20, 1, "maybe"}}, {{20, 1, "yes please"}}},
       {C(kMeasureTypedText, kOpContains, 0, "yes")},
       2},
      {"count of trials presented", {}, {Stat(kComparandCount, kOpEqual, 3)}, 3},
      {"percent correct of the last 2", {{{10, 1}}, {{10, 2}}, {{10, 2}}}, {Stat(kComparandPercent, kOpLess, 1, 2)}, 3},
      {"average RT over all",
       {{{100, 1}}, {{90, 1}}, {{20, 1}}, {{20, 1}}},
       {Stat(kComparandAverageRT, kOpLess, 60)},
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RulesRun r(1, 5);
    for (int i = 0; i < 5; ++i) {
      // Scripts are keyed by presentation counted from 0. That matches the trial index here
      // because no trial is repeated or skipped.
      if (size_t(i) < c.responses.size()) r.dev.script[i] = c.responses[size_t(i)];
      r.program.trialRules[11 + i] = {R(c.when, {A(kActExitBlock)})};
    }
    ASSERT_TRUE(r.Run().complete);
    EXPECT_EQ(int(r.dev.presented.size()), c.trialsShown) << r.Presented();
  }
}

// Each trial first runs a bookkeeping rule that updates the parameters, then a rule that leaves
// the block if the criterion holds. The expected count is the trial at which that first happens; 5
// also stands for a criterion that never holds.
TEST(RunRules, CriteriaReadParametersTrialLevelsAndCollections) {
  using P = OVRunParameters;
  auto param = [](const char* name, int type, int limit = -1) {
    OVPlanParameter p;
    p.name = name;
    p.type = type;
    p.sizeLimit = limit;
    return p;
  };
  auto crit = [](int kind, int op, int number, int comparand, int element, const char* text, const char* name) {
    return OVTest::Crit(kind, 1, op, number, comparand, element, text, name);
  };
  ExpressionFromGUI notContains = crit(kExprCollection, kOpEqual, 0, 6, -1, "", "bag");
  // Comparand 6 asks whether the collection contains the trial, and this flag turns the question
  // round. Each trial has just been added when the question is asked, so the negated form never
  // holds and all five trials are shown.
  notContains.m_featureTags = COLLFUNC_NOT_CONT;
  // The timer is started again after every trial, yet the "over 0" case expects to leave at trial
  // 2, so starting a running timer must not set it back. Five trials of 100 ms stay far below one
  // minute, so "over 1" never holds.
  auto timer = [&](int minutes) {
    ExpressionFromGUI f = crit(kExprParameter, kOpGreater, minutes, kComparandFixedNumber, -1, "", "clock");
    f.ApplyAppropriateTimeUnitTranslation("minutes", minutes);
    return f;
  };
  struct Case {
    const char* what;
    ExpressionFromGUI when;  // trial rule after the bookkeeping rule; exits the block
    int trialsShown;
  } cases[] = {
      {"counter above a number", crit(kExprParameter, kOpGreater, 2, kComparandFixedNumber, -1, "", "n"), 3},
      {"counter equal to another parameter", crit(kExprParameter, kOpEqual, 0, kComparandParameter, -1, "two", "n"), 2},
      {"text parameter begins with", crit(kExprParameter, kOpBeginsWith, 0, kComparandFixedText, -1, "g", "t"), 1},
      {"response parameter holds a response", crit(kExprParameter, kOpEqual, 1, kComparandFixedNumber, 1, "", "r"), 2},
      {"response parameter no longer unset",
       crit(kExprParameter, kOpNotEqual, -999, kComparandFixedNumber, -999, "", "r"), 1},
      {"timer in minutes, over 0", timer(0), 2},
      {"timer in minutes, over 1", timer(1), 5},
      {"typed text equals a text parameter",
       OVTest::Crit(kExprMeasure, kMeasureTypedText, kOpEqual, 0, kComparandParameter, -1, "t"), 2},
      {"trial level is the second", crit(kExprTrialLevel, kOpEqual, 1, -1, 900, "", ""), 2},
      {"trial level is not the first", crit(kExprTrialLevel, kOpNotEqual, 0, -1, 900, "", ""), 2},
      {"collection is full", crit(kExprCollection, kOpEqual, 0, 5, -1, "", "bag"), 2},
      {"collection holds one tagged trial", crit(kExprCollection, kOpEqual, 1, 0, 51, "", "bag"), 3},
      {"collection is half tagged", crit(kExprCollection, kOpGreater, 49, 1, 51, "", "bag"), 3},
      {"collection's correct trials", crit(kExprCollection, kOpEqual, 2, 2, -1, "", "bag"), 3},
      {"collection's average reaction time", crit(kExprCollection, kOpLess, 30, 4, -1, "", "bag"), 3},
      {"collection contains this trial", crit(kExprCollection, kOpEqual, 0, 6, -1, "", "bag"), 1},
      {"collection does not contain this trial", notContains, 5},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    RulesRun r(1, 5);
    // two starts as a copy of n and shares its name until the next line changes it; criteria and
    // actions find parameters by name, so the names have to differ.
    OVPlanParameter n = param("n", OVPlanParameter::kCounter), two = n, t = param("t", OVPlanParameter::kText);
    two.name = "two";
    two.initialCounter = 2;
    t.initialText = "go";
    r.plan.parameters = {n,
                         two,
                         t,
                         param("r", OVPlanParameter::kResponse),
                         param("clock", OVPlanParameter::kTimer),
                         param("bag", OVPlanParameter::kCollection, 2)};
    OVPlanVariable v;
    v.id = 900;
    // The cases expect these levels to be drawn in order, a for T1 and b for T2, so the criterion
    // for level 1, counted from 0, first holds at trial 2.
    v.labels = {"a", "b", "c"};
    v.numbers = {1, 2, 3};
    r.plan.variables = {v};
    // The trials' events are inked by the variable, so each trial draws its level.
    for (OVPlanBlock& b : r.plan.blocks)
      for (OVPlanTrial& t : b.trials)
        for (OVPlanEvent& e : t.events) e.colourVariableId = v.id;
    r.program.tagSetOfTag = {{51, 50}};
    // Only T3 gets tag 51, so the tagged-trial cases cannot hold before trial 3.
    r.program.trialTags[13][50] = 51;
    // Answers: T1 wrong and slow, T2 right typing "go", T3 right and fast, T4/T5 nothing.
    r.dev.script[0] = {{100, 2}};
    r.dev.script[1] = {{20, 1, "go"}};
    // The collection holds two trials, so adding T3 pushes out T1. What remains is T2 and T3: two
    // correct, an average of 20 ms and one of two tagged, which is 50 percent and above 49. With
    // T1 still in, the average would be about 47 and the tagged share 33 percent.
    r.dev.script[2] = {{20, 1}};
    const OVRuleProgram::Rule bookkeeping =
        R({Always()}, {OVTest::Act(kActParameter, -1, -1, P::kIncrement, 2102, 1, "n"),
                       OVTest::Act(kActParameter, -1, -1, P::kAddTrial, 2201, -1, "bag"),
                       OVTest::Act(kActParameter, -1, -1, P::kStoreResponse, 2103, -1, "r"),
                       OVTest::Act(kActParameter, -1, -1, P::kStartTimer, 2101, -1, "clock")});
    // Bookkeeping has to come first: the counter then reads 3 at T3 and passes "above 2". In the
    // other order it would still read 2 there.
    for (int i = 0; i < 5; ++i) r.program.trialRules[11 + i] = {bookkeeping, R({c.when}, {A(kActExitBlock)})};
    ASSERT_TRUE(r.Run().complete);
    EXPECT_EQ(int(r.dev.presented.size()), c.trialsShown) << r.Presented();
  }
}

// "Set trial level" to the first, last or a given level, then a criterion on the first (3302),
// the last (3303) or a given level (counted from 0): the trial rule exits the block when it holds.
TEST(RunRules, TrialLevelCriteriaReadTheFirstAndLastLevelCodes) {
  struct Case {
    const char* what;
    // The action counts levels from 1 but the criterion counts from 0, so "set level 2" is matched
    // by the criterion number 1.
    int target, level;  // the action's code and level (counted from 1)
    int op, criterion;
    int trialsShown;
  } cases[] = {
      {"set first, is first", kTrialLevelFirst, -1, kOpEqual, 3302, 1},
      {"set last, is last", kTrialLevelLast, -1, kOpEqual, 3303, 1},
      {"set last, is first", kTrialLevelLast, -1, kOpEqual, 3302, 4},
      {"set first, is not last", kTrialLevelFirst, -1, kOpNotEqual, 3303, 1},
      {"set level 3, is last", kTrialLevelSpecific, 3, kOpEqual, 3303, 1},
      {"set level 2, is last", kTrialLevelSpecific, 2, kOpEqual, 3303, 4},
      {"set level 2, is the second", kTrialLevelSpecific, 2, kOpEqual, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RulesRun r(1, 4);
    OVPlanVariable v;
    v.id = 900;
    v.labels = {"a", "b", "c"};
    v.numbers = {1, 2, 3};
    // With the manual policy the level changes only through the action, so a draw cannot make a
    // criterion hold by accident.
    v.policy = OVPlanVariable::kManual;
    r.plan.variables = {v};
    // Every trial sets the level before testing it. A result of 1 means that the criterion held at
    // once, and 4 that it never did.
    for (int t = 11; t <= 14; ++t)
      r.program.trialRules[t] = {R({Always()}, {OVTest::Act(kActTrialLevel, 900, -1, c.target, -1, c.level)}),
                                 R({OVTest::Crit(kExprTrialLevel, -1, c.op, c.criterion, -1, 900)}, {A(kActExitBlock)})};
    ASSERT_TRUE(r.Run().complete);
    EXPECT_EQ(int(r.dev.presented.size()), c.trialsShown) << r.Presented();
  }
}

// A counter that each event's feedback raises by 1 and each trial's rules by 10: every row of a
// trial shows the value after both, and the last row the final total.
TEST(RunRules, ParameterColumnsHoldTheValueAfterTheTrialsFeedbackAndRules) {
  using P = OVRunParameters;
  RulesRun r(1, 3);
  OVPlanParameter n;
  n.name = "n";
  n.type = OVPlanParameter::kCounter;
  n.saveToData = true;
  r.plan.parameters = {n};
  for (OVPlanTrial& t : r.plan.blocks[0].trials) {
    t.events.push_back(Ev(t.name + ".second", 50));
    // Gives the second event an id of its own, such as 151 beside 101, because feedback actions
    // are looked up by event id.
    t.events[1].id = t.events[0].id + 50;
    for (OVPlanEvent& ev : t.events) {
      ev.feedbacks = {{kFbAlways, -1, 0, 0}};
      r.program.feedbackActions[{ev.id, 0}].m_actions = {OVTest::Act(kActParameter, -1, -1, P::kIncrement, 2102, 1, "n")};
    }
    r.program.trialRules[t.id] = {R({Always()}, {OVTest::Act(kActParameter, -1, -1, P::kIncrement, 2102, 10, "n")})};
  }
  ASSERT_TRUE(r.Run().complete);
  // Each trial adds 1 + 1 + 10 = 12. Both of its rows show the total after its rules, so the first
  // row does not show 1.
  EXPECT_EQ(r.Column("n"), (std::vector<std::string>{"12", "12", "24", "24", "36", "36"}));
}

// The tag column shows the tag in effect when the row is written: a tag set by a trial's rules
// shows from its next presentation on, one set by an event's feedback from the trial's next
// event on, and an event's own tag still comes first.
TEST(RunRules, TagColumnShowsTheTagInEffectWhenTheRowIsWritten) {
  RulesRun r(1, 2);
  r.plan.tagSetColumns = {{50, "Colour"}};
  r.program.tagSetOfTag = {{51, 50}, {52, 50}, {53, 50}};
  r.program.tagNames = {{51, "red"}, {52, "blue"}, {53, "green"}};
  // The program holds tag ids, while the plan's tags below hold the text; both start out as red so
  // that they agree.
  r.program.trialTags = {{11, {{50, 51}}}, {12, {{50, 51}}}};
  for (OVPlanTrial& t : r.plan.blocks[0].trials) {
    t.tags[50] = "red";
    t.events.push_back(Ev(t.name + ".second", 50));
    t.events[1].id = t.events[0].id + 50;
  }
  // The tag is set before the repeat, so T1's second presentation is already blue. By then the
  // count is 2, the rule no longer holds and T2 follows.
  r.program.trialRules[11] = {R({C(kMeasurePresentations, kOpLess, 2)}, {A(kActSetTrialTag, 50, 52), A(kActRepeatTrial)})};
  OVPlanTrial& t2 = r.plan.blocks[0].trials[1];
  t2.events[0].feedbacks = {{kFbAlways, -1, 0, 0}};
  // The feedback belongs to T2's first event, whose row keeps its own tag "own"; the new tag 53
  // shows as "green" in the second event's row.
  r.program.feedbackActions[{t2.events[0].id, 0}].m_actions = {A(kActSetTrialTag, 50, 53)};
  t2.events[0].tags[50] = "own";
  ASSERT_TRUE(r.Run().complete);
  EXPECT_EQ(r.Column("Colour"), (std::vector<std::string>{"red", "red", "blue", "blue", "own", "green"}));
}

TEST(RunRules, TagsAndBackground) {
  // Trials carry tags of set 50: T1 51, T2 52, T3 52, T4 51.
  auto tagged = [](RulesRun& r) {
    // Links each tag to its set, so that a row asking about set 50 can be answered from the tag a
    // trial carries.
    r.program.tagSetOfTag = {{51, 50}, {52, 50}};
    r.program.trialTags = {{11, {{50, 51}}}, {12, {{50, 52}}}, {13, {{50, 52}}}, {14, {{50, 51}}}};
  };
  struct Case {
    const char* what;
    std::function<void(RulesRun&)> setup;
    const char* presented;
  } cases[] = {
      {"condition on the trial's tag",
       [](RulesRun& r) {
         for (int t = 11; t <= 14; ++t)
           r.program.trialConditions[t] = When({Tag(kMeasureTagCondition, kOpEqual, 50, 51)});
       },
       "B1.T1 B1.T4"},
      {"same as that of previous trial",
       [](RulesRun& r) {
         // T1 has no trial before it and T2 (52) differs from T1 (51). T3 is the first to match
         // its predecessor, so the block ends there.
         for (int t = 11; t <= 14; ++t)
           r.program.trialRules[t] = {
               R({Tag(kMeasureTagRules, kOpEqual, 50, kSameTagAsPreviousTrial)}, {A(kActExitBlock)})};
       },
       "B1.T1 B1.T2 B1.T3"},
      {"block statistics over the trials tagged 52",
       [](RulesRun& r) {
         // Counts only presented trials tagged 52: none after T1, one after T2 and two after T3,
         // where the rule fires.
         ExpressionFromGUI tagged = Stat(kComparandCount, kOpEqual, 2);
         tagged.m_trialSubset.m_useTag = true;
         tagged.m_trialSubset.m_rangeTagId = 52;
         for (int t = 11; t <= 14; ++t) r.program.trialRules[t] = {R({tagged}, {A(kActExitBlock)})};
       },
       "B1.T1 B1.T2 B1.T3"},
      {"set tag on all trials in block, then a condition",
       [](RulesRun& r) {
         // The first trial retags the whole block to 52, so the later conditions, which want 51,
         // all fail and only T1 is shown.
         r.program.trialRules[11] = {R({Always()}, {A(kActSetBlockTag, 50, 52)})};
         for (int t = 12; t <= 14; ++t)
           r.program.trialConditions[t] = When({Tag(kMeasureTagCondition, kOpEqual, 50, 51)});
       },
       "B1.T1"},
      {"set the trial's tag changes what later trials compare with",
       [](RulesRun& r) {
         // T2 becomes 51 after it was shown. T3 is still 52 and is skipped by its condition, so T4
         // (51) is compared with T2 and finds the same tag, which it would not have done with T2's
         // old tag.
         r.program.trialRules[12] = {R({Always()}, {A(kActSetTrialTag, 50, 51)})};
         r.program.trialConditions[13] = When({Tag(kMeasureTagCondition, kOpNotEqual, 50, 52)});
         r.program.trialRules[14] = {
             R({Tag(kMeasureTagRules, kOpEqual, 50, kSameTagAsPreviousTrial)}, {A(kActRepeatTrial)})};
         r.program.trialRules[14].push_back(R({C(kMeasurePresentations, kOpGreater, 1)}, {A(kActExitRun)}));
         // Puts the exit rule first. After the repeat T4 follows itself with the same tag, so the
         // repeat rule would hold again and, standing first, keep the loop going.
         std::swap(r.program.trialRules[14][0], r.program.trialRules[14][1]);
       },
       "B1.T1 B1.T2 B1.T4 B1.T4"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    RulesRun r(1, 4);
    tagged(r);
    c.setup(r);
    ASSERT_TRUE(r.Run().complete);
    EXPECT_EQ(r.Presented(), c.presented);
  }

  RulesRun r(1, 1);
  // The background is set through a parameter action whose operation is kOperationBackground; the
  // colour travels in the action's own field, and the scripted device records it as text.
  OrderFormForActionCreation colour = A(kActParameter, -1, -1, kOperationBackground);
  colour.m_colour = wxColour(10, 20, 30);
  r.program.trialRules[11] = {R({Always()}, {colour})};
  ASSERT_TRUE(r.Run().complete);
  EXPECT_NE(std::find(r.dev.calls.begin(), r.dev.calls.end(), "background 10,20,30"), r.dev.calls.end());
}

TEST(RunRules, LoopsEndOnEscapeOrAtAFixedDepth) {
  {
    RulesRun r(1, 1);
    r.program.trialRules[11] = {R({Always()}, {A(kActRepeatTrial)})};
    // The rule repeats without end, so this scripted cancel is what stops the run; it must be
    // reported as cancelled and not as complete.
    r.dev.cancelAtPresentation = 20;
    OVRunResult res = r.Run();
    EXPECT_TRUE(res.cancelled);
    EXPECT_FALSE(res.complete);
  }
  {
    RulesRun r(1, 1);  // a block that presents nothing and repeats itself
    // The trial never passes its condition, so no presentation is ever reached at which a cancel
    // could be scripted. The engine has to notice the empty loop itself and end with an error.
    r.program.trialConditions[11] = When({}, true);
    r.program.blockRules[1] = {R({Always()}, {A(kActRepeatBlock)})};
    OVRunResult res = r.Run();
    EXPECT_FALSE(res.complete);
    EXPECT_NE(res.error.find("without presenting a trial"), std::string::npos) << res.error;
  }
  {
    RulesRun r(1, 1);  // an event presented by rules that presents itself again
    OVPlanEvent x = Ev("X", 10);
    x.id = 900;
    // Event 900 triggers its own feedback, which presents event 900 again. The chain has no
    // natural end, so the run has to stop with an error.
    x.feedbacks = {{kFbAlways, -1, 0, 0}};
    r.plan.ruleEvents.push_back(x);
    r.program.trialRules[11] = {R({Always()}, {A(kActPresentEvent, 900)})};
    r.program.feedbackActions[{900, 0}].m_actions = {A(kActPresentEvent, 900)};
    OVRunResult res = r.Run();
    EXPECT_FALSE(res.complete);
    EXPECT_NE(res.error.find("kept presenting further events"), std::string::npos) << res.error;
  }
}

// A loop nobody answers: an unattended run stops with an error naming the rule once the loop has
// repeated kMaxUnansweredRepeats times; a run in a window goes on until Escape and says so once.
// A response starts the count again.
TEST(RunRules, LoopsWithoutAResponseStopUnattendedRunsAndAreToldInWindows) {
  // Read from the engine, so the expected counts below follow the constant if it changes.
  const int most = int(OVRunEngine::kMaxUnansweredRepeats);
  for (const bool unattended : {true, false}) {
    SCOPED_TRACE(unattended ? "unattended" : "window");
    RulesRun r(1, 1);
    r.unattended = unattended;
    r.program.trialRules[11] = {R({Always()}, {A(kActRepeatTrial)})};
    r.program.trialRules[11][0].name = "again";
    // Key 100 is the 101st presentation. Its answer starts the count afresh, so the unattended run
    // ends after 101 + most - 1 presentations and not about a hundred earlier.
    r.dev.script[100] = {{10, 1}};  // answered once, early on
    // Lies 50 presentations beyond the point where the unattended run stops, so the cancel cannot
    // get there first. The window run passes the limit, gives its notice and still has repeats
    // left in which a second notice would be caught.
    r.dev.cancelAtPresentation = 100 + most + 50;
    // Has to exist before Run so that the notice given during the run is captured.
    ovtest::LogCapture log;
    const OVRunResult res = r.Run();
    EXPECT_FALSE(res.complete);
    if (unattended) {
      EXPECT_FALSE(res.cancelled);
      EXPECT_NE(res.error.find("The rule \"again\""), std::string::npos) << res.error;
      EXPECT_NE(res.error.find("without a response"), std::string::npos) << res.error;
      // Counted from the answered presentation: the repeat asked for the most-th time is not made.
      EXPECT_EQ(r.dev.presented.size(), size_t(101 + most - 1));
    } else {
      EXPECT_TRUE(res.cancelled);
      EXPECT_EQ(log.Count("The rule \"again\""), 1u) << log.text;
    }
  }
}

// Every case must be refused before a run starts, with a message that names the rule and gives the
// reason.
TEST(RunRules, ChecksRefuseWhatTheEngineCannotRun) {
  struct Case {
    const char* what;
    MetaTFPredicate when;
    std::vector<OrderFormForActionCreation> actions;
    // The context decides as much as the content: the presentations measure and the repeat action
    // work in trial rules above but are refused in block rules.
    int context;
    const char* says;
  };
  const Case cases[] = {
      {"parameter with an unknown comparand",
       When({OVTest::Crit(kExprParameter, -1, kOpEqual, 1, kComparandCount, -1, "", "n")}),
       {},
       kContextTrialRules,
       "does not know"},
      {"trial level compared as a number",
       When({OVTest::Crit(kExprTrialLevel, -1, kOpGreater, 1, -1, 900)}),
       {},
       kContextTrialRules,
       "does not know"},
      {"collection membership in block rules (no trial to look for)",
       When({OVTest::Crit(kExprCollection, 1, kOpEqual, 0, 6, -1, "", "bag")}),
       {},
       kContextBlockRules,
       "does not know"},
      {"unknown collection function",
       When({OVTest::Crit(kExprCollection, 1, kOpEqual, 0, 8, -1, "", "bag")}),
       {},
       kContextTrialRules,
       "does not know"},
      {"unknown measure", When({C(14091, kOpEqual, 1)}), {}, kContextTrialRules, "does not know"},
      {"trial measure in a block",
       When({C(kMeasurePresentations, kOpLess, 1)}),
       {},
       kContextBlockRules,
       "does not know"},
      {"unknown parameter operation",
       When({}),
       {A(kActParameter, -1, -1, 13)},
       kContextTrialRules,
       "does not know here"},
      {"unknown operation from a parameter",
       When({}),
       {A(kActParameterFromParameter, -1, -1, 9)},
       kContextTrialRules,
       "does not know here"},
      {"unknown trial level operation",
       When({}),
       {A(kActTrialLevel, 4, -1, 3099)},
       kContextFeedback,
       "does not know here"},
      {"repeat trial in block rules", When({}), {A(kActRepeatTrial)}, kContextBlockRules, "does not know here"},
      {"unknown action", When({}), {A(2005)}, kContextTrialRules, "does not know here"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    OVActionList a;
    a.m_actions = c.actions;
    // The actions are checked only if the criteria pass. Each case therefore has one faulty side:
    // a bad criterion without actions, or an empty condition with a bad action.
    const bool ok = CheckCriteria(c.when, c.context, "The rule \"x\"", error) &&
                    CheckActions(a, c.context, "The rule \"x\"", error);
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("The rule \"x\""), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}
