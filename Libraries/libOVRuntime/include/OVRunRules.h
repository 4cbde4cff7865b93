// Rules in runs: the conditions, block and trial rules and feedback actions of an experiment,
// read once before the run into a program, then evaluated by the engine's rule hooks.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "OVCore/RulesStoredForms.h"
#include "OVRunEngine.h"

namespace Orvane {

class OVExperiment;

struct OVRuleProgram {
  struct Rule {
    std::string name;  // for messages
    MetaTFPredicate when;
    OVActionList actions;
  };
  std::map<int, MetaTFPredicate> blockConditions, trialConditions;  // by element id
  std::map<int, std::vector<Rule>> blockRules, trialRules;          // in the experiment's rule order
  std::map<std::pair<int, int>, OVActionList> feedbackActions;      // (event id, feedback index)
  std::map<int, std::map<int, int>> trialTags;                      // trial id -> (tag set -> tag)
  std::map<int, int> tagSetOfTag;
  std::map<int, std::string> tagNames;  // tag id -> name, for the data file's tag columns
  std::vector<int> blocksToPlan, eventsToPlan;  // targets of "Present block" / "Present event"

  bool Empty() const {
    return blockConditions.empty() && trialConditions.empty() && blockRules.empty() && trialRules.empty() &&
           feedbackActions.empty();
  }
};

// Reads the experiment's rules. False, with a message naming the rule and what is missing, for
// a rule this build cannot run: bytes of a newer version, a code it does not know, an element,
// tag, response, parameter or trial variable that no longer exists.
bool BuildRuleProgram(const OVExperiment& experiment, OVRuleProgram& program, wxString& error);

// Checks one condition or action list the same way (also used for programs built in tests).
bool CheckCriteria(const MetaTFPredicate& p, int context, const std::string& owner, std::string& error);
bool CheckActions(const OVActionList& a, int context, const std::string& owner, std::string& error);

class OVRunRules : public IOVRunRules {
 public:
  OVRunRules(OVRuleProgram program, const OVRunPlan& plan);

  void AttachRunState(OVRunTrialLevels* levels, OVRunParameters* params) override {
    m_levels = levels;
    m_params = params;
  }
  void RunStarted(IOVRunClock& clock, IOVRunDevices& devices) override;
  bool PresentBlock(const OVPlanBlock& block) override;
  void BlockStarted(const OVPlanBlock& block) override;
  bool PresentTrial(const OVPlanBlock& block, const OVPlanTrial& trial, unsigned presentation) override;
  void TrialStarted(const OVPlanTrial& trial) override;
  void EventDone(const OVPlanEvent& ev, const OVEventOutcome& outcome) override;
  void TrialEnded(const OVPlanTrial& trial) override;
  OVFlow AfterTrial(const OVPlanTrial& trial) override;
  bool OutcomesSteerTheRun() const override {
    return !m_program.blockConditions.empty() || !m_program.trialConditions.empty() ||
           !m_program.blockRules.empty() || !m_program.trialRules.empty();
  }
  OVFlow AfterBlock(const OVPlanBlock& block) override;
  OVFlow OnFeedback(const OVPlanEvent& ev, const OVPlanFeedback& fb, const OVEventOutcome& o) override;
  int FlowTarget() override { return m_flowTarget; }
  std::string FlowSource() override { return m_flowSource; }
  std::vector<int> TakeEventsToPresent() override;
  bool TrialTagNow(int trialId, int tagSetId, std::string& name) override;

 private:
  struct TrialRecord {
    int trialId = 0;
    bool correct = true;
    bool responded = false;
    double rt = 0;
    std::map<int, int> tags;  // tag set -> tag, as the trial carried them
  };
  // A criterion as evaluated: texts in UTF-8 and times in milliseconds, read once.
  struct Criterion {
    int kind, measure, op, number, comparand, elementId;
    double ms;
    std::string text;
    std::string parameter;  // the left-hand parameter or collection
    bool notContains;       // collections: "does not contain"
    TrialSubsetDescription subset;
    bool joinedByAnd;
  };
  struct Condition {
    bool negated = false;
    std::vector<Criterion> rows;
  };
  struct Rule {
    Condition when;
    const OVActionList* actions;
    const std::string* name;
  };
  // Block statistics of one subset, kept until the block's history changes.
  struct Statistic {
    TrialSubsetDescription subset;
    unsigned version = 0;
    unsigned count = 0, correct = 0, responded = 0;
    double rtSum = 0;
  };
  static Condition Compile(const MetaTFPredicate& p);
  bool Holds(const Condition& c);
  bool Holds(const Criterion& f);
  bool BlockStatistic(const Criterion& f);
  const Statistic& StatisticOf(const TrialSubsetDescription& s);
  bool TagCriterion(const Criterion& f);
  bool ParameterCriterion(const Criterion& f);
  bool CollectionCriterion(const Criterion& f);
  OVFlow RunRules(const std::vector<Rule>& rules, int context);
  OVFlow Act(const OVActionList& list, int context);
  std::map<int, int>& TagsOf(int trialId);
  void ActOnParameter(const OrderFormForActionCreation& a);
  void ActOnTrialLevel(const OrderFormForActionCreation& a);

  OVRuleProgram m_program;
  const OVRunPlan& m_plan;
  std::unordered_map<int, Condition> m_blockConditions, m_trialConditions;
  std::unordered_map<int, std::vector<Rule>> m_blockRules, m_trialRules;
  IOVRunClock* m_clock = nullptr;
  IOVRunDevices* m_devices = nullptr;
  OVRunTrialLevels* m_levels = nullptr;
  OVRunParameters* m_params = nullptr;
  double m_runStart = 0, m_blockStart = 0, m_now = 0;
  const OVPlanBlock* m_block = nullptr;
  int m_trialId = -1;                             // the trial a criterion is about
  std::unordered_map<int, unsigned> m_presented;  // trial id -> presentations in this block
  std::deque<TrialRecord> m_history;              // presented trials of this block, oldest first
  std::unordered_map<int, TrialRecord> m_lastOf;  // trial id -> its latest presentation in the run
  unsigned m_historyVersion = 1;
  std::vector<Statistic> m_statistics;
  TrialRecord m_current;
  std::map<int, std::map<int, int>> m_tags;  // trial id -> tags as changed during the run
  bool m_skipNext = false;
  bool m_haveResponse = false;
  int m_lastResponse = 0;
  std::string m_lastText;
  int m_flowTarget = -1;
  std::string m_flowSource;
  std::vector<int> m_eventsToPresent;
};

}  // namespace Orvane
