/*
 * Reads the stored conditions, rules and feedback actions of an experiment, checks them, and
 * evaluates them while the run goes on. BuildRuleProgram decodes everything up front and refuses
 * codes it does not know or targets that do not exist; OVRunRules then compiles the conditions
 * into rows that are quick to test. During the run, the started, done and ended calls update the
 * trial records, tags and counts that the criteria read. Actions change that state at once, while
 * a change of flow is returned to the caller as an OVFlow. A trial has to be reported as ended
 * before its rules run, because they expect its record in the history.
 */
#include "OVRunRules.h"

#include <algorithm>

#include "EngineText.h"
#include "OVCore/EventSettingsCheck.h"
#include "OVCore/OVExperiment.h"

namespace Orvane {

using EngineText::Utf8;

namespace {

// Functions a collection criterion evaluates (its comparand kind).
enum {
  // The numeric order matters, since CheckCriteria tests these values as ranges: kinds below
  // kCollFull compare a number, and kinds from kCollContains on need a current trial.
  kCollTagged = 0,
  kCollPercentTagged = 1,
  kCollCorrect = 2,
  kCollPercentCorrect = 3,
  kCollAverageRT = 4,
  kCollFull = 5,
  kCollContains = 6,
  kCollContainsInCondition = 7
};
// The model's id of a response that is not defined; a response criterion stores it for "unset".
constexpr int kUndefinedResponseId = -999;
// Codes a trial-level criterion stores for the first and last level; other numbers count from 0.
constexpr int kCriterionFirstLevel = 3302;
// Both codes are replaced by a real level index when the criterion is evaluated.
constexpr int kCriterionLastLevel = 3303;

// What this build evaluates, by rules context; everything else stops the run before it starts.
bool KnownMeasure(int m) {
  switch (m) {
    case kMeasureBlockStats:
    case kMeasureTimeInBlock:
    case kMeasureTimeInRun:
    case kMeasureTagCondition:
    case kMeasurePresentationsBefore:
    case kMeasurePresentations:
    case kMeasureTagRules:
    case kMeasureLastResponse:
    case kMeasureParticipant:
    case kMeasureTrialRT:
    case kMeasureTypedText:
      return true;
    default:
      return false;
  }
}

bool KnownAction(int k) {
  switch (k) {
    case kActExitRun:
    case kActPresentBlock:
    case kActPresentEvent:
    case kActTrialFlow:
    case kActSetTrialTag:
    case kActSkipNextTrial:
    case kActRepeatBlock:
    case kActRepeatTrial:
    case kActSetBlockTag:
    case kActClearBuiltInCollection:
    case kActParameter:
    case kActTrialLevel:
    case kActParameterFromParameter:
    case kActPreviousBlock:
    case kActExitBlock:
      return true;
    default:
      return false;
  }
}

// Contexts in which an action is offered (the rest make no sense there: no trial to repeat in
// a block's rules, no block to leave from feedback).
bool ActionFitsContext(int kind, int operation, int context) {
  // The result depends on the operation only for kActParameter, where changing the background is
  // the one operation that feedback may not use.
  switch (kind) {
    case kActExitRun:
    case kActPresentBlock:
    case kActRepeatBlock:
    case kActPreviousBlock:
    case kActClearBuiltInCollection:
    case kActSetBlockTag:
      return context != kContextFeedback;
    case kActTrialFlow:
      return context == kContextFeedback;
    case kActRepeatTrial:
    case kActSkipNextTrial:
    case kActExitBlock:
      return context == kContextTrialRules;
    case kActSetTrialTag:
      return context == kContextTrialRules || context == kContextFeedback;
    case kActParameter:
      return operation != kOperationBackground || context != kContextFeedback;
    default:
      return true;
  }
}

std::string Quoted(const wxString& s) { return "\"" + Utf8(s) + "\""; }

bool CompareNumbers(double left, int op, double right) {
  switch (op) {
    case kOpEqual:
      return left == right;
    case kOpNotEqual:
      return left != right;
    case kOpGreater:
      return left > right;
    case kOpLess:
      return left < right;
    default:
      return false;
  }
}

bool CompareTexts(const std::string& left, int op, const std::string& right) {
  switch (op) {
    case kOpEqual:
      return left == right;
    case kOpNotEqual:
      return left != right;
    case kOpContains:
      return left.find(right) != std::string::npos;
    case kOpNotContains:
      return left.find(right) == std::string::npos;
    case kOpBeginsWith:
      // No length check is needed here: a shorter left text simply compares unequal. The ends-with
      // case needs one, because its start position is a subtraction that would wrap below 0.
      return left.compare(0, right.size(), right) == 0;
    case kOpEndsWith:
      return left.size() >= right.size() && left.compare(left.size() - right.size(), right.size(), right) == 0;
    default:
      return false;
  }
}

bool TextOperator(int op) { return op >= kOpEqual && op <= kOpEndsWith; }
bool NumberOperator(int op) { return op >= kOpEqual && op <= kOpLess; }
bool EqualityOperator(int op) { return op == kOpEqual || op == kOpNotEqual; }

}  // namespace

// Stops at the first row that fails and writes error only then. An empty list of rows passes. Only
// codes and contexts are checked here; whether the named elements exist is checked afterwards by
// the reader.
bool CheckCriteria(const MetaTFPredicate& p, int context, const std::string& owner, std::string& error) {
  const bool trialContext = context == kContextTrialCondition || context == kContextTrialRules;
  for (size_t i = 0; i < p.m_rows.size(); ++i) {
    const ExpressionFromGUI& f = p.m_rows[i];
    const std::string where = owner + ", criterion " + std::to_string(i + 1);
    // Parameter, level and collection rows start as false here and get their verdict in the switch
    // below; a kind that no case handles stays false and is refused.
    bool ok = f.m_kind == kExprAlways || (f.m_kind == kExprMeasure && KnownMeasure(f.m_measure));
    switch (f.m_kind) {
      case kExprParameter:
        ok = f.m_comparandKind == kComparandFixedNumber
                 ? NumberOperator(f.m_operator)
                 : (f.m_comparandKind == kComparandParameter || f.m_comparandKind == kComparandFixedText) &&
                       TextOperator(f.m_operator);
        break;
      case kExprTrialLevel:
        ok = EqualityOperator(f.m_operator);
        break;
      case kExprCollection:
        // Membership needs the trial the rules are about.
        ok = f.m_comparandKind >= kCollTagged && f.m_comparandKind <= kCollContainsInCondition &&
             (f.m_comparandKind >= kCollFull || NumberOperator(f.m_operator)) &&
             (f.m_comparandKind < kCollContains || trialContext);
        break;
      default:
        break;
    }
    // A known measure must also come with an operator that its comparison can evaluate, such as
    // equality only for tags and responses.
    if (ok && f.m_kind == kExprMeasure) {
      switch (f.m_measure) {
        case kMeasureParticipant:
        case kMeasureTypedText:
          ok = TextOperator(f.m_operator);
          break;
        case kMeasureTagCondition:
        case kMeasureTagRules:
        case kMeasureLastResponse:
          ok = EqualityOperator(f.m_operator);
          break;
        case kMeasureBlockStats:
          ok = NumberOperator(f.m_operator) && f.m_comparandKind >= kComparandCount &&
               f.m_comparandKind <= kComparandAverageRT &&
               (f.m_trialSubset.m_rangeKind == TrialSubsetDescription::AllTrials ||
                f.m_trialSubset.m_rangeKind == TrialSubsetDescription::LastTrials);
          break;
        default:
          ok = NumberOperator(f.m_operator);
      }
      // These measures read the current trial's record, count or tags, which a block's condition
      // or rules do not have.
      const bool needsTrial = f.m_measure == kMeasureTrialRT || f.m_measure == kMeasurePresentationsBefore ||
                              f.m_measure == kMeasurePresentations || f.m_measure == kMeasureTagCondition ||
                              f.m_measure == kMeasureTagRules;
      if (needsTrial && !trialContext) ok = false;
    }
    if (!ok) {
      error = where + ", has a code this version does not know (kind " + std::to_string(f.m_kind) + ", measure " +
              std::to_string(f.m_measure) + ", operator " + std::to_string(f.m_operator) + ").";
      return false;
    }
  }
  return true;
}

// Applies the same approach as CheckCriteria to actions: the kind must be known and fit the
// context, and then the operation must be one that the kind can carry out. The first failure ends
// the check, and error names the action by its position, counted from 1.
bool CheckActions(const OVActionList& a, int context, const std::string& owner, std::string& error) {
  for (size_t i = 0; i < a.m_actions.size(); ++i) {
    const OrderFormForActionCreation& f = a.m_actions[i];
    const std::string where = owner + ", action " + std::to_string(i + 1);
    bool ok = KnownAction(f.m_kind) && ActionFitsContext(f.m_kind, f.m_operation, context);
    if (f.m_kind == kActTrialFlow)
      ok = ok && (f.m_operation == kTrialFlowRestart || f.m_operation == kTrialFlowSkipRest);
    if (f.m_kind == kActParameter)
      ok = ok && (f.m_operation == kOperationBackground ||
                  (f.m_operation >= OVRunParameters::kSetText && f.m_operation <= OVRunParameters::kPauseTimer));
    // Only the operations that OVRunParameters::ApplyFrom handles are let through; the others have
    // no meaning with a second parameter as their source.
    if (f.m_kind == kActParameterFromParameter)
      ok = ok && (f.m_operation == OVRunParameters::kSetText || f.m_operation == OVRunParameters::kAppendText ||
                  (f.m_operation >= OVRunParameters::kSetCounter && f.m_operation <= OVRunParameters::kDecrement));
    if (f.m_kind == kActTrialLevel) ok = ok && f.m_operation >= kTrialLevelNext && f.m_operation <= kTrialLevelSpecific;
    if (!ok) {
      error = where + ", has a code this version does not know here (action " + std::to_string(f.m_kind) +
              ", operation " + std::to_string(f.m_operation) + ").";
      return false;
    }
  }
  return true;
}

namespace {

// Reads one element's stored rules into the program, checking what they name.
class ProgramReader {
 public:
  // The reader only borrows all three objects, so they must outlive it.
  ProgramReader(const OVExperiment& x, OVRuleProgram& p, wxString& error) : m_x(x), m_p(p), m_error(error) {}

  bool Read() {
    ReadTags();
    const OVElementsList& rules = *m_x.GetElementsList(OVRuleType);
    for (OVElementType type : {OVBlockType, OVTrialType}) {
      const OVElementsList& list = *m_x.GetElementsList(type);
      for (unsigned i = 0; i < list.Size(); ++i) {
        const OVElement* e = list[i];
        const bool block = type == OVBlockType;
        const auto& when = block ? static_cast<const OVBlock*>(e)->GetWhenToPresentData()
                                 : static_cast<const OVTrial*>(e)->GetWhenToPresentData();
        const auto& used =
            block ? static_cast<const OVBlock*>(e)->GetUsedRules() : static_cast<const OVTrial*>(e)->GetUsedRules();
        const std::string owner =
            std::string(block ? "The condition of the block " : "The condition of the trial ") + Quoted(e->GetName());
        MetaTFPredicate cond;
        if (!Condition(when, block ? kContextBlockCondition : kContextTrialCondition, owner, cond)) return false;
        // A condition that always holds is not stored; PresentBlock and PresentTrial take a
        // missing entry as permission to present.
        if (!cond.IsAlways()) (block ? m_p.blockConditions : m_p.trialConditions)[int(e->GetElementID())] = cond;
        // The element's rules in the experiment's rule order.
        for (unsigned r = 0; r < rules.Size(); ++r) {
          auto* rule = static_cast<const OVRule*>(rules[r]);
          // The outer loop runs over the experiment's rules and not over the element's own list,
          // which is what fixes the order in which they later act.
          if (!used.ContainsThisElement(rule)) continue;
          OVRuleProgram::Rule pr;
          if (!RuleOf(*rule, block ? kContextBlockRules : kContextTrialRules, pr)) return false;
          (block ? m_p.blockRules : m_p.trialRules)[int(e->GetElementID())].push_back(pr);
        }
      }
    }
    return ReadFeedback();
  }

 private:
  void ReadTags() {
    const OVElementsList& tags = *m_x.GetElementsList(OVTagType);
    for (unsigned i = 0; i < tags.Size(); ++i) {
      auto* t = static_cast<const OVTag*>(tags[i]);
      // Tags are entered before the trials are read, because the second half of this method looks
      // up the set of each tag a trial uses.
      m_p.tagSetOfTag[int(t->GetElementID())] = int(t->GetParentTagsetID());
      m_p.tagNames[int(t->GetElementID())] = Utf8(t->GetName());
    }
    const OVElementsList& trials = *m_x.GetElementsList(OVTrialType);
    for (unsigned i = 0; i < trials.Size(); ++i) {
      auto* t = static_cast<const OVTrial*>(trials[i]);
      const OVUsedElements& used = t->GetUsedTags();
      for (unsigned k = 0; k < used.GetCount(); ++k) {
        int tag = int(used.GetID(int(k)));
        auto set = m_p.tagSetOfTag.find(tag);
        // A trial holds at most one tag per set: if it uses two tags of the same set, the later
        // one replaces the earlier. A tag that is not in the table is passed over.
        if (set != m_p.tagSetOfTag.end()) m_p.trialTags[int(t->GetElementID())][set->second] = tag;
      }
    }
  }

  bool ReadFeedback() {
    const OVElementsList& events = *m_x.GetElementsList(OVEventType);
    for (unsigned i = 0; i < events.Size(); ++i) {
      auto* e = static_cast<const OVEvent*>(events[i]);
      for (size_t f = 0; f < e->m_feedbackSet.GetCount(); ++f) {
        const std::string owner = FeedbackOwner(*e, f);
        OVActionList a;
        if (!Actions(e->m_feedbackSet[f].m_actionData, kContextFeedback, owner, a)) return false;
        // The key is the event id with the position of the feedback in its set. OnFeedback looks
        // it up with the planned feedback's id, so the two must agree.
        if (!a.m_actions.empty()) m_p.feedbackActions[{int(e->GetElementID()), int(f)}] = a;
      }
    }
    return true;
  }

  bool RuleOf(const OVRule& rule, int context, OVRuleProgram::Rule& out) {
    out.name = Utf8(rule.GetName());
    const std::string owner = "The rule " + Quoted(rule.GetName());
    return Condition(rule.m_predicateData, context, owner, out.when) &&
           Actions(rule.m_actionData, context, owner, out.actions);
  }

  bool Condition(const std::vector<uint8_t>& bytes, int context, const std::string& owner, MetaTFPredicate& out) {
    wxString problem;
    // The three steps build on each other: the rows can be read only after a successful decode,
    // and their targets are looked up only once their codes are known to be valid.
    if (MetaTFPredicate::Decode(bytes, out, problem) != RulesBytesStatus::Ok)
      return Fail(owner + ": " + Utf8(problem) + ".");
    std::string err;
    if (!CheckCriteria(out, context, owner, err)) return Fail(err);
    for (size_t i = 0; i < out.m_rows.size(); ++i)
      if (!CriterionTargetsExist(out.m_rows[i], owner + ", criterion " + std::to_string(i + 1))) return false;
    return true;
  }

  bool Actions(const std::vector<uint8_t>& bytes, int context, const std::string& owner, OVActionList& out) {
    wxString problem;
    // Actions go through the same three steps as conditions: decode, check the codes, then check
    // the targets.
    if (OVActionList::Decode(bytes, out, problem) != RulesBytesStatus::Ok)
      return Fail(owner + ": " + Utf8(problem) + ".");
    std::string err;
    if (!CheckActions(out, context, owner, err)) return Fail(err);
    for (size_t i = 0; i < out.m_actions.size(); ++i)
      if (!ActionTargetsExist(out.m_actions[i], owner + ", action " + std::to_string(i + 1))) return false;
    return true;
  }

  bool CriterionTargetsExist(const OrderFormForExpressionCreation& f, const std::string& where) {
    std::string err;
    // Fail stores the message and returns false, so the expression as a whole gives the result of
    // the lookup.
    return Orvane::CriterionTargetsExist(m_x, f, where, err) || Fail(err);
  }

  bool ActionTargetsExist(const OrderFormForActionCreation& a, const std::string& where) {
    std::string err;
    if (!Orvane::ActionTargetsExist(m_x, a, where, err)) return Fail(err);
    // The targets of these actions are collected because an action can call for a block or an
    // event at run time. An id is listed once for each action that names it, so duplicates can
    // occur.
    if (a.m_kind == kActPresentBlock) m_p.blocksToPlan.push_back(a.m_targetId);
    if (a.m_kind == kActPresentEvent) m_p.eventsToPlan.push_back(a.m_targetId);
    return true;
  }

  bool Fail(const std::string& why) {
    m_error = wxString::FromUTF8(why);
    return false;
  }

  const OVExperiment& m_x;
  OVRuleProgram& m_p;
  wxString& m_error;
};

}  // namespace

bool BuildRuleProgram(const OVExperiment& experiment, OVRuleProgram& program, wxString& error) {
  // Starting from an empty program keeps out anything left by an earlier call. After a failure the
  // program may be partly filled and should not be run.
  program = OVRuleProgram();
  return ProgramReader(experiment, program, error).Read();
}

// ---------------------------------------------------------------------------------------------
OVRunRules::OVRunRules(OVRuleProgram program, const OVRunPlan& plan) : m_program(std::move(program)), m_plan(plan) {
  // m_tags is the working copy that actions change; the tags in m_program stay as they were read.
  m_tags = m_program.trialTags;
  for (auto& c : m_program.blockConditions) m_blockConditions[c.first] = Compile(c.second);
  for (auto& c : m_program.trialConditions) m_trialConditions[c.first] = Compile(c.second);
  for (auto* from : {&m_program.blockRules, &m_program.trialRules}) {
    auto& to = from == &m_program.blockRules ? m_blockRules : m_trialRules;
    // Compiled rules keep pointers to the actions and names inside m_program, so m_program must
    // not change after this point. A plain copy of this object would still point into the one it
    // was copied from.
    for (auto& element : *from)
      for (const auto& r : element.second) to[element.first].push_back({Compile(r.when), &r.actions, &r.name});
  }
}

// Texts are converted to UTF-8 and times to milliseconds once here, so that testing a row during
// the run needs no conversion. The values are listed in the order of Criterion's fields; a new
// field must be added at the same place in both.
OVRunRules::Condition OVRunRules::Compile(const MetaTFPredicate& p) {
  Condition c;
  c.negated = p.m_negated;
  for (const ExpressionFromGUI& f : p.m_rows)
    c.rows.push_back({f.m_kind, f.m_measure, f.m_operator, f.m_number, f.m_comparandKind, f.m_elementId,
                      f.ComparandMilliseconds(), Utf8(f.m_text), Utf8(f.m_parameterName),
                      f.m_featureTags.Contains(COLLFUNC_NOT_CONT), f.m_trialSubset, f.m_joinedByAnd});
  return c;
}

void OVRunRules::RunStarted(IOVRunClock& clock, IOVRunDevices& devices) {
  m_clock = &clock;
  m_devices = &devices;
  // Both clocks start together, so time in block counts from the start of the run until the first
  // BlockStarted.
  m_runStart = m_blockStart = clock.Now();
}

// Asking for a trial that has no tags creates an empty entry for it, so callers can write through
// the result. TrialTagNow uses find instead and adds nothing.
std::map<int, int>& OVRunRules::TagsOf(int trialId) { return m_tags[trialId]; }

// Returns false and leaves name untouched when the trial has no tag in that set or the tag has no
// known name.
bool OVRunRules::TrialTagNow(int trialId, int tagSetId, std::string& name) {
  auto trial = m_tags.find(trialId);
  if (trial == m_tags.end()) return false;
  auto tag = trial->second.find(tagSetId);
  if (tag == trial->second.end()) return false;
  auto named = m_program.tagNames.find(tag->second);
  if (named == m_program.tagNames.end()) return false;
  name = named->second;
  return true;
}

bool OVRunRules::PresentBlock(const OVPlanBlock& block) {
  m_block = &block;
  // No trial is current while a block's condition is tested, so -1 keeps the previous block's last
  // trial from being taken for one.
  m_trialId = -1;
  auto c = m_blockConditions.find(block.id);
  return c == m_blockConditions.end() || Holds(c->second);
}

void OVRunRules::BlockStarted(const OVPlanBlock& block) {
  m_block = &block;
  m_blockStart = m_clock ? m_clock->Now() : 0;
  // Presentation counts and the history belong to one block and start again here, also when a
  // block is repeated. Tags, the last response and the latest record of each trial carry over to
  // the next block.
  m_presented.clear();
  m_history.clear();
  // Raising the version makes every cached statistic out of date, so it has to accompany any
  // change to the history.
  ++m_historyVersion;
  m_skipNext = false;
}

bool OVRunRules::PresentTrial(const OVPlanBlock& block, const OVPlanTrial& trial, unsigned) {
  m_block = &block;
  // The request to skip is used up by the next trial whether or not that trial's condition would
  // hold, and the condition is not tested. Asking twice before that trial still skips only one.
  if (m_skipNext) {
    m_skipNext = false;
    return false;
  }
  auto c = m_trialConditions.find(trial.id);
  if (c == m_trialConditions.end()) return true;
  // The trial must be current before Holds runs, since tag, presentation and collection criteria
  // look it up by m_trialId.
  m_trialId = trial.id;
  return Holds(c->second);
}

void OVRunRules::TrialStarted(const OVPlanTrial& trial) {
  m_trialId = trial.id;
  // The fresh record must be in place before the trial's first EventDone, or responses would be
  // added to the previous trial's record.
  m_current = TrialRecord();
  m_current.trialId = trial.id;
  // The count is raised at the start, so a condition tested earlier does not include this
  // presentation, whereas the trial's feedback and rules do.
  ++m_presented[trial.id];
}

void OVRunRules::EventDone(const OVPlanEvent& ev, const OVEventOutcome& o) {
  if (o.responded) {
    m_haveResponse = true;
    m_lastResponse = o.response.responseId;
    m_current.responded = true;
    // If several events of a trial are answered, the last response time replaces the earlier ones.
    m_current.rt = o.rt;
    // A response without additional text leaves the last typed text as it was, even if that text
    // came from an earlier trial.
    if (!o.response.additional.empty()) m_lastText = o.response.additional[0];
  }
  // A trial counts as correct when none of its recorded events was scored otherwise.
  if (ev.record && o.code != kCodeCorrect && o.code != kCodeSelfCorrect) m_current.correct = false;
}

void OVRunRules::TrialEnded(const OVPlanTrial& trial) {
  // The record takes a copy of the tags as they stand now, so later tag changes do not alter past
  // trials unless an action edits the record itself.
  m_current.tags = TagsOf(trial.id);
  // m_lastOf keeps one record per trial across blocks for the collection criteria, while m_history
  // keeps every presentation in the block.
  m_lastOf[trial.id] = m_current;
  m_history.push_back(m_current);
  ++m_historyVersion;
}

OVFlow OVRunRules::AfterTrial(const OVPlanTrial& trial) {
  // Expects TrialEnded to have run for this trial, so that its record is the newest one in the
  // history.
  m_trialId = trial.id;
  auto r = m_trialRules.find(trial.id);
  return r == m_trialRules.end() ? OVFlow::Continue : RunRules(r->second, kContextTrialRules);
}

OVFlow OVRunRules::AfterBlock(const OVPlanBlock& block) {
  m_block = &block;
  // Block rules have no current trial, so an action that adds the trial to a collection is turned
  // down by Apply.
  m_trialId = -1;
  auto r = m_blockRules.find(block.id);
  return r == m_blockRules.end() ? OVFlow::Continue : RunRules(r->second, kContextBlockRules);
}

OVFlow OVRunRules::OnFeedback(const OVPlanEvent& ev, const OVPlanFeedback& fb, const OVEventOutcome&) {
  auto a = m_program.feedbackActions.find({ev.id, fb.id});
  if (a == m_program.feedbackActions.end()) return OVFlow::Continue;
  const OVFlow f = Act(a->second, kContextFeedback);
  // The source is recorded only when the flow changes, so m_flowSource describes the latest such
  // change and not the latest feedback.
  if (f != OVFlow::Continue) m_flowSource = "The feedback of the event \"" + ev.name + "\"";
  return f;
}

std::vector<int> OVRunRules::TakeEventsToPresent() {
  std::vector<int> out;
  // The swap empties the queue, so each requested event is handed out once.
  out.swap(m_eventsToPresent);
  return out;
}

// Each rule whose condition holds acts; the first action that changes the flow ends the rules.
OVFlow OVRunRules::RunRules(const std::vector<Rule>& rules, int context) {
  for (const Rule& rule : rules) {
    // Conditions are tested one after the other and not all beforehand, so a rule sees the
    // counters and tags that earlier rules in the list have just changed.
    if (!Holds(rule.when)) continue;
    OVFlow f = Act(*rule.actions, context);
    if (f != OVFlow::Continue) {
      m_flowSource = "The rule \"" + *rule.name + "\"";
      return f;
    }
  }
  return OVFlow::Continue;
}

// Rows combine left to right: each join links its row to the result of the rows above it, so a
// row that cannot change the result is not evaluated.
bool OVRunRules::Holds(const Condition& c) {
  // The time is read once per condition, so all its rows, timers included, are compared at the
  // same moment.
  m_now = m_clock ? m_clock->Now() : 0;
  bool result = true;
  // There is no precedence between the joins: A or B and C is read as (A or B) and C. With A true,
  // B false and C false the result is false, where the usual precedence would give true. The first
  // row has nothing above it, so its join is ignored.
  for (size_t i = 0; i < c.rows.size(); ++i) {
    const Criterion& row = c.rows[i];
    if (i == 0)
      result = Holds(row);
    else if (row.joinedByAnd)
      result = result && Holds(row);
    else
      result = result || Holds(row);
  }
  // Negation applies to the combined result and not to single rows. A condition without rows
  // holds, and negated it does not.
  return c.negated ? !result : result;
}

bool OVRunRules::Holds(const Criterion& f) {
  switch (f.kind) {
    case kExprAlways:
      return true;
    case kExprParameter:
      return ParameterCriterion(f);
    case kExprTrialLevel: {
      // The level drop-down counts levels from 0; a variable without a level is at none.
      const int current = m_levels ? m_levels->Current(f.elementId) : -1;
      // Levels run from 0, so for a variable with four levels the code for the last level becomes
      // 3.
      int wanted = f.number;
      if (wanted == kCriterionFirstLevel) wanted = 0;
      if (wanted == kCriterionLastLevel) wanted = m_levels ? m_levels->LevelCount(f.elementId) - 1 : -1;
      // The test for current >= 0 keeps two missing levels, both -1, from counting as equal.
      const bool same = current >= 0 && current == wanted;
      return f.op == kOpEqual ? same : !same;
    }
    case kExprCollection:
      return CollectionCriterion(f);
    default:
      break;
  }
  // Rows of the remaining kind are told apart by their measure.
  switch (f.measure) {
    case kMeasureTimeInBlock:
      return CompareNumbers(m_now - m_blockStart, f.op, f.ms);
    case kMeasureTimeInRun:
      return CompareNumbers(m_now - m_runStart, f.op, f.ms);
    case kMeasureParticipant:
      return CompareTexts(m_plan.who.participant, f.op, f.text);
    case kMeasureTypedText:
      return CompareTexts(m_lastText, f.op,
                          f.comparand == kComparandParameter && m_params ? m_params->ValueText(f.text, m_now) : f.text);
    case kMeasureLastResponse: {
      // The unset code matches as long as no response has been given at all. Neither a new trial
      // nor a new block clears m_haveResponse, so afterwards the latest response counts, however
      // old it is.
      const bool same = f.number == kUnsetResponse ? !m_haveResponse : m_haveResponse && m_lastResponse == f.number;
      return f.op == kOpEqual ? same : !same;
    }
    case kMeasureTrialRT:
      // Without a response there is no time to compare, so the criterion fails for every operator,
      // not equal included. In a condition, m_current is still the record of the trial before.
      return m_current.responded && CompareNumbers(m_current.rt, f.op, f.ms);
    case kMeasurePresentationsBefore:
    case kMeasurePresentations: {
      // Conditions see the presentations before this one; rules include the one just ended.
      auto it = m_presented.find(m_trialId);
      const unsigned n = it == m_presented.end() ? 0 : it->second;
      return CompareNumbers(n, f.op, f.number);
    }
    case kMeasureTagCondition:
    case kMeasureTagRules:
      return TagCriterion(f);
    case kMeasureBlockStats:
      return BlockStatistic(f);
    default:
      return false;
  }
}

// Compares the trial's current tag in one set, given by f.number, with a fixed tag or with the
// previous trial's tag in that set. The value -1 stands for no tag and does not equal anything,
// itself included.
bool OVRunRules::TagCriterion(const Criterion& f) {
  const std::map<int, int>& tags = TagsOf(m_trialId);
  auto own = tags.find(f.number);
  const int mine = own == tags.end() ? -1 : own->second;
  int wanted = f.elementId;
  if (wanted == kSameTagAsPreviousTrial) {
    // The trial presented before this one: for a condition the last in the history, for rules
    // the one before the trial that just ended.
    const size_t back = f.measure == kMeasureTagRules ? 2 : 1;
    // With no previous trial, or one without a tag in this set, equal fails and not equal holds.
    // So on the first trial of a block, "same tag as before" is false.
    if (m_history.size() < back) return f.op == kOpNotEqual;
    const auto& prev = m_history[m_history.size() - back].tags;
    auto p = prev.find(f.number);
    wanted = p == prev.end() ? -1 : p->second;
    if (wanted < 0) return f.op == kOpNotEqual;
  }
  const bool same = mine >= 0 && mine == wanted;
  return f.op == kOpEqual ? same : !same;
}

// A parameter compared with a fixed value or another parameter: counters and timers as numbers
// (a timer in the criterion's time unit), texts and responses as texts.
bool OVRunRules::ParameterCriterion(const Criterion& f) {
  if (!m_params) return false;
  // An unknown name gives type -1 and is then treated as an empty text; a collection is compared
  // by its size written as text.
  const int type = m_params->TypeOf(f.parameter);
  const bool numeric = type == OVPlanParameter::kCounter || type == OVPlanParameter::kTimer;
  if (numeric) {
    const double left = double(m_params->NumberOf(f.parameter, m_now));
    double right = 0;
    // The right side follows the left parameter's type. NumberOf gives a timer in milliseconds, so
    // a fixed value for a timer is taken from f.ms, while a counter uses the plain number.
    if (f.comparand == kComparandParameter)
      right = double(m_params->NumberOf(f.text, m_now));
    else if (f.comparand == kComparandFixedNumber)
      right = type == OVPlanParameter::kTimer ? f.ms : f.number;
    else
      return false;
    return NumberOperator(f.op) ? CompareNumbers(left, f.op, right) : false;
  }
  const std::string left = m_params->ValueText(f.parameter, m_now);
  std::string right;
  if (f.comparand == kComparandParameter) {
    right = m_params->ValueText(f.text, m_now);
  } else if (f.comparand == kComparandFixedText) {
    right = f.text;
  } else if (type == OVPlanParameter::kResponse) {
    // A fixed response: its name, or no response at all for "unset".
    if (f.number != kUndefinedResponseId && f.number != kUnsetResponse) {
      const OVPlanResponse* r = m_plan.FindResponse(f.number);
      // A response that the plan does not know cannot match, so equal fails and not equal holds.
      if (!r) return f.op == kOpNotEqual;
      right = r->name;
    }
  } else {
    return false;
  }
  return CompareTexts(left, f.op, right);
}

// A function of the trials in a collection, each as its latest presentation left it.
bool OVRunRules::CollectionCriterion(const Criterion& f) {
  if (!m_params) return false;
  switch (f.comparand) {
    // The first three kinds need no walk through the records: they depend only on the size of the
    // collection or on whether the current trial is in it.
    case kCollFull:
      return m_params->Full(f.parameter);
    case kCollContains:
    case kCollContainsInCondition: {
      const std::vector<int> trials = m_params->Trials(f.parameter);
      const bool in = std::find(trials.begin(), trials.end(), m_trialId) != trials.end();
      return f.notContains ? !in : in;
    }
    default:
      break;
  }
  // A trial that was added twice is listed twice, and both entries are judged by the same latest
  // record.
  const std::vector<int> trials = m_params->Trials(f.parameter);
  auto set = m_program.tagSetOfTag.find(f.elementId);
  unsigned count = 0, hits = 0, responded = 0;
  double rtSum = 0;
  for (int id : trials) {
    ++count;
    auto last = m_lastOf.find(id);
    // A trial that has not ended yet has no record. It still counts towards the total but cannot
    // be a hit: of four trials, with three ended and two of them correct, the share is 50 percent.
    const TrialRecord* r = last == m_lastOf.end() ? nullptr : &last->second;
    switch (f.comparand) {
      case kCollTagged:
      case kCollPercentTagged: {
        if (set == m_program.tagSetOfTag.end()) break;
        // Tags are taken from the live table and not from the record, so a tag set by an action
        // since then counts.
        const std::map<int, int>& tags = TagsOf(id);
        auto t = tags.find(set->second);
        if (t != tags.end() && t->second == f.elementId) ++hits;
        break;
      }
      case kCollCorrect:
      case kCollPercentCorrect:
        // The measure field holds 1 for correct trials, 0 for incorrect ones.
        if (r && r->correct == (f.measure != 0)) ++hits;
        break;
      case kCollAverageRT:
        if (r && r->responded) {
          ++responded;
          rtSum += r->rt;
        }
        break;
      default:
        return false;
    }
  }
  switch (f.comparand) {
    case kCollTagged:
    case kCollCorrect:
      return CompareNumbers(hits, f.op, f.number);
    case kCollPercentTagged:
    case kCollPercentCorrect:
      // An empty collection fails for every operator, which also avoids a division by zero.
      return count > 0 && CompareNumbers(100.0 * hits / count, f.op, f.number);
    default:
      // The average covers only trials with a response; if there are none, the criterion fails.
      return responded > 0 && CompareNumbers(rtSum / responded, f.op, f.number);
  }
}

// Keeps one cached result per distinct subset, so several criteria on the same subset walk the
// history once. The result is valid until the history changes; use the reference before asking for
// another subset, which may add an entry to m_statistics.
const OVRunRules::Statistic& OVRunRules::StatisticOf(const TrialSubsetDescription& s) {
  Statistic* st = nullptr;
  for (Statistic& c : m_statistics)
    if (c.subset == s) st = &c;
  if (!st) {
    m_statistics.push_back(Statistic());
    st = &m_statistics.back();
    st->subset = s;
  }
  // An unchanged version means that the history is the same as when this entry was counted.
  if (st->version == m_historyVersion) return *st;
  *st = Statistic();
  st->subset = s;
  st->version = m_historyVersion;
  // Without a "last N" range the limit is the whole history. A negative count is raised to 0
  // first, because it would turn into a huge number as a size_t.
  const size_t limit =
      s.m_rangeKind == TrialSubsetDescription::LastTrials ? size_t(std::max(0, int(s.m_lastCount))) : m_history.size();
  auto set = m_program.tagSetOfTag.find(s.m_rangeTagId);
  // Newest first, so "the last N trials" stops early.
  for (auto it = m_history.rbegin(); it != m_history.rend() && st->count < limit; ++it) {
    if (s.m_useTag) {
      // The tag belongs to no known set, so no trial can carry it and all counts stay at 0.
      if (set == m_program.tagSetOfTag.end()) break;
      auto t = it->tags.find(set->second);
      // Trials with another tag do not use up the limit, so "last 2" means the last two with this
      // tag. If the tags from the newest back are X, Y, X, X, the first and third records are
      // counted.
      if (t == it->tags.end() || t->second != s.m_rangeTagId) continue;
    }
    ++st->count;
    if (it->correct) ++st->correct;
    if (it->responded) {
      ++st->responded;
      st->rtSum += it->rt;
    }
  }
  return *st;
}

bool OVRunRules::BlockStatistic(const Criterion& f) {
  const Statistic& s = StatisticOf(f.subset);
  switch (f.comparand) {
    case kComparandCount:
      return CompareNumbers(s.count, f.op, f.number);
    case kComparandPercent:
      // Before any matching trial has ended, a percentage fails for every operator; the plain
      // count above can still be compared with 0.
      return s.count > 0 && CompareNumbers(100.0 * s.correct / s.count, f.op, f.number);
    case kComparandAverageRT:
      return s.responded > 0 && CompareNumbers(s.rtSum / s.responded, f.op, f.number);
    default:
      return false;
  }
}

// Every action of the list acts, in order; the first one that changes the flow decides it, so
// a counter listed after "Restart trial" still counts.
OVFlow OVRunRules::Act(const OVActionList& list, int context) {
  OVFlow flow = OVFlow::Continue;
  // Only the first change of flow is kept, and the target block is stored only if that change is
  // PresentBlock. A later "present block" in the same list therefore cannot overwrite the target
  // of an earlier one.
  auto steer = [&](OVFlow f, int target = -1) {
    if (flow != OVFlow::Continue) return;
    flow = f;
    if (f == OVFlow::PresentBlock) m_flowTarget = target;
  };
  for (const OrderFormForActionCreation& a : list.m_actions) {
    switch (a.m_kind) {
      case kActExitRun:
        steer(OVFlow::EndRun);
        break;
      case kActExitBlock:
        steer(OVFlow::EndBlock);
        break;
      case kActRepeatBlock:
        steer(OVFlow::RepeatBlock);
        break;
      case kActPreviousBlock:
        steer(OVFlow::PreviousBlock);
        break;
      case kActRepeatTrial:
        steer(OVFlow::RepeatTrial);
        break;
      case kActPresentBlock:
        steer(OVFlow::PresentBlock, a.m_targetId);
        break;
      case kActTrialFlow:
        // CheckActions lets only restart and skip rest through, so everything other than restart
        // is skip rest.
        steer(a.m_operation == kTrialFlowRestart ? OVFlow::RestartTrial : OVFlow::EndTrial);
        break;
      case kActSkipNextTrial:
        // This does not change the flow, so later actions can still do so. PresentTrial uses the
        // flag up, and BlockStarted clears it, so it does not reach into the next block.
        m_skipNext = true;
        break;
      case kActPresentEvent:
        // Events are only queued here, in the order of the actions; the caller fetches them with
        // TakeEventsToPresent.
        m_eventsToPresent.push_back(a.m_targetId);
        break;
      case kActClearBuiltInCollection:
        // Empties the records behind the block statistics and the previous-trial criterion.
        // Presentation counts and the latest record of each trial are kept.
        m_history.clear();
        ++m_historyVersion;
        break;
      case kActSetTrialTag:
        // m_targetId is the tag set and m_secondTargetId the tag. Feedback changes only the live
        // table, from which TrialEnded later copies; the newest history record could then belong
        // to an earlier presentation of the same trial, so it is edited in trial rules only.
        if (m_trialId >= 0) TagsOf(m_trialId)[a.m_targetId] = a.m_secondTargetId;
        // Rules act on the trial that just ended: later "previous trial" criteria see the new tag.
        if (context == kContextTrialRules && !m_history.empty() && m_history.back().trialId == m_trialId)
          m_history.back().tags[a.m_targetId] = a.m_secondTargetId;
        // Block statistics filter by the tags in the records, so the cached ones must be counted
        // again.
        ++m_historyVersion;
        break;
      case kActSetBlockTag:
        // This changes the live tags of all trials in the block, while records already in the
        // history keep their own copies. Cached statistics read those copies and stay valid, so
        // the version is not raised.
        if (m_block)
          for (const auto& t : m_block->trials) TagsOf(t.id)[a.m_targetId] = a.m_secondTargetId;
        break;
      case kActParameter:
        // The background colour shares this action kind but is no parameter: it goes to the
        // devices, and only if the action holds a valid colour.
        if (a.m_operation != kOperationBackground) {
          ActOnParameter(a);
        } else if (m_devices && a.m_colour.IsOk()) {
          m_devices->SetBackgroundColour(a.m_colour.Red(), a.m_colour.Green(), a.m_colour.Blue());
        }
        break;
      case kActParameterFromParameter:
        ActOnParameter(a);
        break;
      case kActTrialLevel:
        ActOnTrialLevel(a);
        break;
      default:
        break;
    }
  }
  return flow;
}

void OVRunRules::ActOnParameter(const OrderFormForActionCreation& a) {
  if (!m_params) return;
  OVRunParameters::Moment at;
  // The clock is read again because m_now dates from the last condition tested, and feedback
  // actions run without testing one.
  at.now = m_clock ? m_clock->Now() : 0;
  // If there was no response yet, or the plan does not know it, at.response stays empty and
  // storing it clears the parameter's text.
  if (m_haveResponse)
    if (const OVPlanResponse* r = m_plan.FindResponse(m_lastResponse)) at.response = r->name;
  at.typedText = m_lastText;
  at.trialId = m_trialId;
  // The return values are not used: an action on an unknown parameter or one of the wrong type has
  // no effect, and the rest of the list goes on.
  if (a.m_kind == kActParameterFromParameter)
    m_params->ApplyFrom(Utf8(a.m_parameterName), a.m_operation, Utf8(a.m_text), at);
  else
    m_params->Apply(Utf8(a.m_parameterName), a.m_operation, Utf8(a.m_text), a.m_number, at);
}

void OVRunRules::ActOnTrialLevel(const OrderFormForActionCreation& a) {
  if (!m_levels) return;
  switch (a.m_operation) {
    case kTrialLevelNext:
      m_levels->MoveNext(a.m_targetId);
      break;
    case kTrialLevelPrevious:
      m_levels->MovePrevious(a.m_targetId);
      break;
    case kTrialLevelFirst:
      m_levels->SetLevel(a.m_targetId, 0);
      break;
    case kTrialLevelLast:
      // Levels are counted from 0 here, so the last of four levels is 3.
      m_levels->SetLevel(a.m_targetId, m_levels->LevelCount(a.m_targetId) - 1);
      break;
    case kTrialLevelRandom:
      m_levels->SetLevel(a.m_targetId, OVRunTrialLevels::kRandomLevel);
      break;
    // Actions number levels from 1.
    default:
      // Level 3 in the action becomes index 2. The code for a random level is tested first,
      // because subtracting 1 from it would turn it into some other number.
      m_levels->SetLevel(a.m_targetId,
                         a.m_number == kRandomLevel ? int(OVRunTrialLevels::kRandomLevel) : a.m_number - 1);
      break;
  }
}

}  // namespace Orvane
