// Time the rules take per trial: a block of trials on a virtual clock, each trial under a
// condition of 12 rows and 50 trial rules of 12 criteria, some of them block statistics over the
// last 1,000 trials. Only the rule hooks are timed (wall clock), not the scripted devices.
//   bench_rule_eval [trials=10000]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "OVRunRules.h"
#include "RulesFormsFixtures.h"
#include "ScriptedRun.h"

using namespace Orvane;
using OVTest::Crit;

namespace {

using Clock = std::chrono::steady_clock;

// Forwards to the rules and adds up the time each trial spends in them.
struct TimedRules : IOVRunRules {
  // Keeps a reference, so the rules have to outlive the wrapper.
  explicit TimedRules(OVRunRules& r) : rules(r) {}
  OVRunRules& rules;
  std::vector<double> perTrialUs;
  // Time gathered since the last AfterTrial. It is cleared nowhere else, so time spent on a trial
  // that was refused would be carried into the next one shown.
  double pendingUs = 0;

  // Runs f, adds its duration to pendingUs and passes its result on. The result is stored in a
  // variable, so f cannot return void; the hooks without a result return a 0 for that reason.
  template <class F>
  auto Timed(F f) {
    auto t0 = Clock::now();
    auto r = f();
    pendingUs += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    return r;
  }
  // The run and block hooks are forwarded without timing, so their cost is not in the figures per
  // trial.
  void RunStarted(IOVRunClock& c, IOVRunDevices& d) override { rules.RunStarted(c, d); }
  bool PresentBlock(const OVPlanBlock& b) override { return rules.PresentBlock(b); }
  void BlockStarted(const OVPlanBlock& b) override { rules.BlockStarted(b); }
  bool PresentTrial(const OVPlanBlock& b, const OVPlanTrial& t, unsigned p) override {
    return Timed([&] { return rules.PresentTrial(b, t, p); });
  }
  void TrialStarted(const OVPlanTrial& t) override {
    Timed([&] {
      rules.TrialStarted(t);
      return 0;
    });
  }
  void EventDone(const OVPlanEvent& e, const OVEventOutcome& o) override {
    Timed([&] {
      rules.EventDone(e, o);
      return 0;
    });
  }
  void TrialEnded(const OVPlanTrial& t) override {
    Timed([&] {
      rules.TrialEnded(t);
      return 0;
    });
  }
  // The last hook of a trial: it adds its own time, then stores the sum as one entry and starts
  // again from zero. The entry is appended after the clock has stopped.
  OVFlow AfterTrial(const OVPlanTrial& t) override {
    OVFlow f = Timed([&] { return rules.AfterTrial(t); });
    perTrialUs.push_back(pendingUs);
    pendingUs = 0;
    return f;
  }
  OVFlow AfterBlock(const OVPlanBlock& b) override { return rules.AfterBlock(b); }
};

// Twelve rows that are all evaluated (joined by "or", none true) and read every kind of state.
std::vector<ExpressionFromGUI> TwelveRows(int salt) {
  std::vector<ExpressionFromGUI> rows;
  // Makes a criterion on a block statistic over the last 1,000 trials, the costly kind of row
  // here.
  auto stat = [&](int comparand, int op, int n) {
    ExpressionFromGUI f = Crit(kExprMeasure, kMeasureBlockStats, op, n, comparand, -1, "", "", false);
    f.m_trialSubset.m_rangeKind = TrialSubsetDescription::LastTrials;
    f.m_trialSubset.m_lastCount = 1000;
    return f;
  };
  // A count over 1,000 trials cannot reach 100,000. The salt gives each rule of a trial its own
  // threshold, so the rules are not exact copies of one another.
  rows.push_back(stat(kComparandCount, kOpGreater, 100000 + salt));
  // Can't be true, as a percentage ends at 100; in the same way the times below cannot be less
  // than -1, nor a count less than 0.
  rows.push_back(stat(kComparandPercent, kOpGreater, 101));
  rows.push_back(stat(kComparandAverageRT, kOpGreater, 100000));
  rows.push_back(Crit(kExprMeasure, kMeasureTimeInBlock, kOpLess, -1, -1, -1, "", "", false));
  rows.push_back(Crit(kExprMeasure, kMeasureTimeInRun, kOpLess, -1, -1, -1, "", "", false));
  rows.push_back(Crit(kExprMeasure, kMeasureParticipant, kOpEqual, -1, -1, -1, "nobody", "", false));
  // The plan defines response 1 and no other, so the last response is never 99.
  rows.push_back(Crit(kExprMeasure, kMeasureLastResponse, kOpEqual, 99, -1, -1, "", "", false));
  rows.push_back(Crit(kExprMeasure, kMeasureTypedText, kOpContains, -1, kComparandFixedText, -1, "zzz", "", false));
  rows.push_back(Crit(kExprMeasure, kMeasurePresentations, kOpGreater, 100000, -1, -1, "", "", false));
  rows.push_back(Crit(kExprMeasure, kMeasureTrialRT, kOpGreater, 100000, -1, -1, "", "", false));
  // False because main tags every trial element with 51 in set 50, while this row asks for 52.
  rows.push_back(Crit(kExprMeasure, kMeasureTagRules, kOpEqual, 50, -1, 52, "", "", false));
  rows.push_back(stat(kComparandCount, kOpLess, 0));
  return rows;
}

// Takes a copy, sorts it and caps the index at the last element: 10,000 values at 0.99 give
// element 9,900. The list must not be empty.
double Quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  const int trials = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
  const int distinct = 100;  // trial elements; the block presents each many times
  ovtest::VirtualClock clock;
  ovtest::ScriptedDevices dev{clock};
  OVRunPlan plan;
  plan.seed = 1;
  plan.who.participant = "P1";
  plan.responses = {{1, "left", 2001}};
  OVPlanBlock block = ovtest::Bl("B", {});
  block.id = 1;
  for (int i = 0; i < trials; ++i) {
    OVPlanEvent ev = ovtest::Ev("e", 10);
    // Response 1 is both the correct one and the one scripted below, so the statistics have
    // answered trials to work on.
    ev.correct.kind = kCorrectOneOf;
    ev.correct.responseIds = {1};
    OVPlanTrial t = ovtest::Tr("T", {ev});
    // With 100 elements, presentations 0, 100 and 200 all carry id 100 and share its condition and
    // rules.
    t.id = 100 + i % distinct;
    block.trials.push_back(t);
    // One response with id 1 for presentation i, at 3, 4, 5, 6 or 7 in turn, so the response times
    // vary a little.
    dev.script[i] = {{3.0 + i % 5, 1}};
  }
  // Copies the block, so this has to come after the loop that fills it.
  plan.blocks = {block};

  OVRuleProgram program;
  program.tagSetOfTag = {{51, 50}, {52, 50}};
  for (int id = 100; id < 100 + distinct; ++id) {
    program.trialTags[id] = {{50, 51}};
    MetaTFPredicate cond;
    cond.m_rows = TwelveRows(id);
    cond.m_negated = true;  // all rows false: the trial is shown
    program.trialConditions[id] = cond;
    for (int r = 0; r < 50; ++r) {
      OVRuleProgram::Rule rule;
      rule.name = "rule";
      rule.when.m_rows = TwelveRows(r);
      // No rule should fire, as all its rows are false. If one did, the run would end early and
      // the check after it would report that.
      rule.actions.m_actions = {OVTest::Act(kActExitRun)};
      // Each presented trial thus has 50 x 12 = 600 criteria in rules and 12 in its condition.
      program.trialRules[id].push_back(rule);
    }
  }
  OVRunRules rules(program, plan);
  TimedRules timed(rules);
  OVRunEngine engine(plan, dev, clock);
  // The engine gets the wrapper and not the rules themselves; otherwise nothing would be timed.
  engine.SetRules(&timed);
  OVRunResult res = engine.Run();
  // One entry per trial is the proof that the conditions let every trial through, without which
  // the quantiles would describe a shorter run.
  if (!res.complete || timed.perTrialUs.size() != size_t(trials)) {
    std::fprintf(stderr, "the run did not present every trial: %s\n", res.error.c_str());
    return 1;
  }
  std::printf("trials %d, 50 rules x 12 criteria + a 12-row condition per trial\n", trials);
  std::printf("rules per trial: median %.1f us, p99 %.1f us, max %.1f us\n", Quantile(timed.perTrialUs, 0.5),
              Quantile(timed.perTrialUs, 0.99), *std::max_element(timed.perTrialUs.begin(), timed.perTrialUs.end()));
  return 0;
}
