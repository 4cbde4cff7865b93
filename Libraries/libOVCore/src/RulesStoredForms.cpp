/*
 * Turns the rows of rule conditions and action lists into versioned bytes and back, follows the
 * references those rows hold, and checks that what they refer to exists in an experiment. Both
 * byte forms share one header and one decoder, which tells damaged data from data of a newer
 * layout. VisitReferences decides by a row's kind which fields are ids or parameter names;
 * rewriting stored rules and searching for rules that name an element both go through it. The
 * target checks have their own switches over the same kinds, so a new kind of reference must be
 * added in both places.
 */
#include "OVCore/RulesStoredForms.h"

#include <wx/datstrm.h>
#include <wx/mstream.h>

#include "OVCore/OVExperiment.h"
#include "OVCore/OVFields.h"

namespace Orvane {

const wxString TIMER_FEATURES_503 = "|timer=Y|";
const wxString TIMER_EXPR_503 = "|timer=Y|";
const wxString COLLFUNC_NOT_CONT = "|collmem=F|";
const wxString COLLFUNC_YES_CONT = "|collmem=T|";
// The bars at both ends let Contains match a complete tag anywhere in m_featureTags. The readers
// below never look for the milliseconds tag: they fall back to it when neither of the others is
// present.
const wxString TIMEUNITS_MILLIS = "|blk_exp_timeu=O|";
const wxString TIMEUNITS_SECS = "|blk_exp_timeu=S|";
const wxString TIMEUNITS_MIN = "|blk_exp_timeu=N|";

int OrderFormForExpressionCreation::ComputeExpressionFormStreamingVersion(bool) { return kRulesFormVersion; }
int OrderFormForActionCreation::ComputeActionFormStreamingVersion(bool) { return kRulesFormVersion; }

// Old unit tags go first, because the readers test for seconds before minutes and a leftover
// seconds tag would win over a new minutes tag. Any text other than "seconds" or "minutes" counts
// as milliseconds.
void OrderFormForExpressionCreation::ApplyAppropriateTimeUnitTranslation(const wxString& unitsText, int) {
  RemoveAnyTimeUnitStrings();
  if (unitsText == "seconds")
    m_featureTags += TIMEUNITS_SECS;
  else if (unitsText == "minutes")
    m_featureTags += TIMEUNITS_MIN;
  else
    m_featureTags += TIMEUNITS_MILLIS;
}

wxString OrderFormForExpressionCreation::GetUserInterfaceStringFromTimeUnitCode() const {
  if (m_featureTags.Contains(TIMEUNITS_SECS)) return "seconds";
  if (m_featureTags.Contains(TIMEUNITS_MIN)) return "minutes";
  return "milliseconds";
}

// The factor is a double, so a large number of minutes cannot overflow an integer: 3 with the
// seconds tag gives 3000.0, 2 with the minutes tag gives 120000.0.
double OrderFormForExpressionCreation::ComparandMilliseconds() const {
  if (m_featureTags.Contains(TIMEUNITS_SECS)) return m_number * 1000.0;
  if (m_featureTags.Contains(TIMEUNITS_MIN)) return m_number * 60000.0;
  return m_number;
}

wxString TrialSubsetDescription::GetFriendlySummaryText(const wxString& tagName) const {
  wxString s =
      m_rangeKind == LastTrials ? wxString::Format("last %d trials", int(m_lastCount)) : wxString("all trials");
  if (m_useTag) s += wxString::Format(" tagged \"%s\"", tagName);
  return s;
}

// Worded to fit after "Row 2 of the" in the message of RefuseUnmapped; an unknown context shows
// its number instead of failing.
wxString RulesContextName(int context) {
  switch (context) {
    case kContextBlockCondition:
      return "block condition";
    case kContextBlockRules:
      return "block rules";
    case kContextTrialCondition:
      return "trial condition";
    case kContextTrialRules:
      return "trial rules";
    case kContextFeedback:
      return "feedback actions";
    default:
      return wxString::Format("rules context %d", context);
  }
}

namespace {

// Marks the two families of stored bytes so one is never read as the other.
constexpr uint8_t kPredicateMark = 'P';
constexpr uint8_t kActionMark = 'A';

// The one definition of a stored row, used by both Encode and Decode, so the order here is the
// byte layout. m_streamingVersion is not part of it: Decode fills that from the header.
auto TieRow(ExpressionFromGUI& r) {
  return std::tie(r.m_joinedByAnd, r.m_featureTags, r.m_spareInt, r.m_kind, r.m_number, r.m_operator, r.m_measure,
                  r.m_comparandKind, r.m_elementId, r.m_parameterName, r.m_text, r.m_trialSubset.m_rangeKind,
                  r.m_trialSubset.m_lastCount, r.m_trialSubset.m_useTag, r.m_trialSubset.m_rangeTagId);
}

// An action without a valid colour is stored as opaque white and read back as that colour.
// Encoding it again then gives the same bytes, which Canonical depends on.
struct Rgba {
  uint8_t r = 255, g = 255, b = 255, a = 255;
};

// The stored layout of an action, in this order. The colour travels as four separate bytes through
// c, which the caller fills before writing and copies into m_colour after reading.
auto TieAction(OrderFormForActionCreation& f, Rgba& c) {
  return std::tie(f.m_featureTags, f.m_spareInt, f.m_kind, f.m_targetId, f.m_secondTargetId, f.m_operation,
                  f.m_parameterType, f.m_number, f.m_parameterName, f.m_text, c.r, c.g, c.b, c.a);
}

// Puts a five-byte header, one byte of mark and four of version, before whatever write adds.
// Callers return no bytes for an empty form before coming here, so a header always has a body
// after it.
template <class WriteBody>
std::vector<uint8_t> Encode(uint8_t mark, WriteBody write) {
  wxMemoryOutputStream mem;
  {
    wxDataOutputStream out(mem);
    out.Write8(mark);
    out.Write32(uint32_t(kRulesFormVersion));
    write(out);
  }
  std::vector<uint8_t> bytes(size_t(mem.GetSize()));
  mem.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

// The header is judged before the body. On any status but Ok, problem holds a text for the user.
template <class ReadBody>
RulesBytesStatus Decode(const std::vector<uint8_t>& bytes, uint8_t mark, wxString& problem, ReadBody read) {
  wxMemoryInputStream mem(bytes.data(), bytes.size());
  wxDataInputStream in(mem);
  uint8_t m = 0;
  int32_t version = 0;
  if (!Fields::Get(in, m) || m != mark || !Fields::Get(in, version) || version < 1) {
    problem = "the stored rule data are damaged";
    return RulesBytesStatus::Damaged;
  }
  // Returned before the body is touched, as a newer layout may hold fields this code cannot read.
  // Callers can then keep the bytes instead of treating them as damage.
  if (version > kRulesFormVersion) {
    problem = wxString::Format("the rule data were saved by a newer version (layout %d)", int(version));
    return RulesBytesStatus::Newer;
  }
  // A short read at the very end is not an error to the stream; trailing bytes are ours to refuse.
  if (!read(in, version) || mem.TellI() != wxFileOffset(bytes.size())) {
    problem = "the stored rule data are damaged";
    return RulesBytesStatus::Damaged;
  }
  return RulesBytesStatus::Ok;
}

// Every field is written one way only, so bytes of this version that read well write back the
// same; anything else (a read cut short at the end, text that is not UTF-8) is damage.
template <class Form>
RulesBytesStatus Canonical(const Form& f, const std::vector<uint8_t>& bytes, wxString& problem,
                           RulesBytesStatus status) {
  // Compared only after a successful read, so the Damaged or Newer status and the message that
  // came with it pass through unchanged.
  if (status == RulesBytesStatus::Ok && f.Encode() != bytes) {
    problem = "the stored rule data are damaged";
    return RulesBytesStatus::Damaged;
  }
  return status;
}

// A negative m_kind marks a row that matches no choice of the model. The first such row stops the
// check, and its index is reported counting from 1, so index 0 appears as "Row 1".
template <class Form>
bool RefuseUnmapped(const std::vector<Form>& rows, int context, wxString& error) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].m_kind < 0) {
      error = wxString::Format("Row %u of the %s has no choice the model knows; nothing was stored.", unsigned(i + 1),
                               RulesContextName(context));
      return false;
    }
  return true;
}

}  // namespace

// A condition that always holds takes no bytes at all, and Decode turns no bytes back into a
// default predicate.
std::vector<uint8_t> MetaTFPredicate::Encode() const {
  if (IsAlways()) return {};
  return Orvane::Encode(kPredicateMark, [&](wxDataOutputStream& out) {
    Fields::Put(out, m_negated);
    out.Write32(uint32_t(m_rows.size()));
    // The cast is there because TieRow gives writable references, which Decode needs to fill rows.
    for (const ExpressionFromGUI& r : m_rows) Fields::PutAll(out, TieRow(const_cast<ExpressionFromGUI&>(r)));
  });
}

// Use out only when the status is Ok: after Damaged it may hold rows that were read in part. After
// Newer it is a default predicate, because the body was never read.
RulesBytesStatus MetaTFPredicate::Decode(const std::vector<uint8_t>& bytes, MetaTFPredicate& out, wxString& problem) {
  out = MetaTFPredicate();
  if (bytes.empty()) return RulesBytesStatus::Ok;
  // Canonical takes out by reference, and the inner Decode has finished filling it by the time the
  // body of Canonical compares. Passing out by value could compare a predicate that is still
  // empty.
  return Canonical(out, bytes, problem,
                   Orvane::Decode(bytes, kPredicateMark, problem, [&](wxDataInputStream& in, int version) {
                     uint32_t n = 0;
                     if (!Fields::Get(in, out.m_negated) || !StreamLimits::ReadCount(in, 40, n)) return false;
                     out.m_rows.resize(n);
                     for (ExpressionFromGUI& r : out.m_rows) {
                       // The version stands once in the header and not in each row, so it is
                       // copied to each row here.
                       r.m_streamingVersion = version;
                       if (!Fields::GetAll(in, TieRow(r))) return false;
                     }
                     return true;
                   }));
}

// The rows are checked before out is assigned, so after a refusal the caller's earlier bytes are
// still there.
bool MetaTFPredicate::BuildFromForms(const std::vector<ExpressionFromGUI>& rows, bool negated, int context,
                                     std::vector<uint8_t>& out, wxString& error) {
  if (!RefuseUnmapped(rows, context, error)) return false;
  MetaTFPredicate p;
  p.m_negated = negated;
  p.m_rows = rows;
  out = p.Encode();
  return true;
}

// An empty list takes no bytes, which is also what Decode reads as an empty list.
std::vector<uint8_t> OVActionList::Encode() const {
  if (m_actions.empty()) return {};
  return Orvane::Encode(kActionMark, [&](wxDataOutputStream& out) {
    out.Write32(uint32_t(m_actions.size()));
    for (const OrderFormForActionCreation& a : m_actions) {
      Rgba c;
      // When m_colour is not valid, c keeps its opaque white.
      if (a.m_colour.IsOk()) c = {a.m_colour.Red(), a.m_colour.Green(), a.m_colour.Blue(), a.m_colour.Alpha()};
      Fields::PutAll(out, TieAction(const_cast<OrderFormForActionCreation&>(a), c));
    }
  });
}

// Works like the predicate's Decode, with the other mark, so condition bytes given here come back
// as Damaged. Here too out may be partly filled unless the status is Ok.
RulesBytesStatus OVActionList::Decode(const std::vector<uint8_t>& bytes, OVActionList& out, wxString& problem) {
  out = OVActionList();
  if (bytes.empty()) return RulesBytesStatus::Ok;
  return Canonical(out, bytes, problem,
                   Orvane::Decode(bytes, kActionMark, problem, [&](wxDataInputStream& in, int version) {
                     uint32_t n = 0;
                     if (!StreamLimits::ReadCount(in, 40, n)) return false;
                     out.m_actions.resize(n);
                     for (OrderFormForActionCreation& a : out.m_actions) {
                       // A new c for each action, so that no colour carries over from the one
                       // before.
                       Rgba c;
                       a.m_streamingVersion = version;
                       if (!Fields::GetAll(in, TieAction(a, c))) return false;
                       a.m_colour.Set(c.r, c.g, c.b, c.a);
                     }
                     return true;
                   }));
}

// As with the predicate, out stays untouched when a row is refused.
bool ActionFactory::BuildFromForms(const std::vector<OrderFormForActionCreation>& rows, int context,
                                   std::vector<uint8_t>& out, wxString& error) {
  if (!RefuseUnmapped(rows, context, error)) return false;
  OVActionList list;
  list.m_actions = rows;
  out = list.Encode();
  return true;
}

wxString ActionFactory::GetDropDownLabelForTrialLevelForcedTarget(int code) {
  switch (code) {
    case kTrialLevelFirst:
      return "First level";
    case kTrialLevelLast:
      return "Last level";
    case kTrialLevelRandom:
      return "Random level";
    case kTrialLevelSpecific:
      return "Specific level";
    default:
      return "[unknown level target]";
  }
}

namespace {

// The kind of the parameter of that name in the experiment; 0 when it has none.
int32_t ParameterKind(const OVExperiment* x, const wxString& name) {
  // Without an experiment no parameter counts as a response parameter, so VisitReferences leaves
  // the fixed number of a parameter criterion unvisited.
  if (!x) return 0;
  const OVElementsList& params = *x->GetElementsList(OVParameterType);
  for (unsigned i = 0; i < params.Size(); ++i)
    if (params[i]->GetName() == name) return static_cast<const OVParameter*>(params[i])->m_paramType;
  return 0;
}

// The id is handed over by reference, so a visitor can replace it in place. Zero and negative ids
// are passed on as well; a visitor that maps ids has to expect them.
void VisitId(const RuleReferenceVisitor& v, int type, int32_t& id) {
  if (v.byId) v.byId(type, id);
}

// An empty name refers to nothing and is skipped, as is a visitor that set no byName.
void VisitName(wxString& name, const RuleReferenceVisitor& v) {
  if (!name.empty() && v.byName) v.byName(name);
}

bool IsTagMeasure(const OrderFormForExpressionCreation& f) {
  return f.m_kind == kExprMeasure && (f.m_measure == kMeasureTagCondition || f.m_measure == kMeasureTagRules);
}

}  // namespace

// The same field means different things by kind and measure: m_number is a tag set for the tag
// measures, a response for the last-response measure, and often just a number. The conditions here
// decide when it is an id; a visitor that renumbers ids would corrupt plain numbers if one were
// too wide.
void VisitReferences(OrderFormForExpressionCreation& f, const OVExperiment* x, const RuleReferenceVisitor& v) {
  if (IsTagMeasure(f)) {
    VisitId(v, OVTagSetType, f.m_number);
    // The "same tag as previous trial" value is a code and not an id, so it must not be mapped to
    // another tag.
    if (f.m_elementId != kSameTagAsPreviousTrial) VisitId(v, OVTagType, f.m_elementId);
  }
  if (f.m_kind == kExprMeasure && f.m_measure == kMeasureBlockStats && f.m_trialSubset.m_useTag)
    VisitId(v, OVTagType, f.m_trialSubset.m_rangeTagId);
  // The "unset" code is no response id and is kept away from the visitor for the same reason.
  if (f.m_kind == kExprMeasure && f.m_measure == kMeasureLastResponse && f.m_number != kUnsetResponse)
    VisitId(v, OVResponseType, f.m_number);
  if (f.m_kind == kExprMeasure && f.m_measure == kMeasureTypedText && f.m_comparandKind == kComparandParameter)
    VisitName(f.m_text, v);
  if (f.m_kind == kExprTrialLevel) VisitId(v, OVTrialVariableType, f.m_elementId);
  if (f.m_kind == kExprCollection) {
    if (f.m_comparandKind == 0 || f.m_comparandKind == 1) VisitId(v, OVTagType, f.m_elementId);
    VisitName(f.m_parameterName, v);
  }
  if (f.m_kind == kExprParameter) {
    // A response parameter compared to a fixed response keeps that response's id.
    if (f.m_comparandKind == kComparandFixedNumber && f.m_number > 0 &&
        ParameterKind(x, f.m_parameterName) == OVParameter::Response)
      VisitId(v, OVResponseType, f.m_number);
    // Comes after the lookup of the parameter's kind above, because a visitor may rename the
    // parameter here and the lookup needs the name as it was stored.
    VisitName(f.m_parameterName, v);
    if (f.m_comparandKind == kComparandParameter) VisitName(f.m_text, v);
  }
}

// Needs no experiment, unlike the version for criteria, since the action's kind and operation
// alone tell which fields are references.
void VisitReferences(OrderFormForActionCreation& a, const RuleReferenceVisitor& v) {
  switch (a.m_kind) {
    case kActPresentBlock:
      VisitId(v, OVBlockType, a.m_targetId);
      break;
    case kActPresentEvent:
      VisitId(v, OVEventType, a.m_targetId);
      break;
    case kActSetTrialTag:
    case kActSetBlockTag:
      VisitId(v, OVTagSetType, a.m_targetId);
      VisitId(v, OVTagType, a.m_secondTargetId);
      break;
    case kActTrialLevel:
      VisitId(v, OVTrialVariableType, a.m_targetId);
      break;
    case kActParameter:
      // The background operation refers to no parameter; ActionTargetsExist makes the same
      // exception.
      if (a.m_operation != kOperationBackground) VisitName(a.m_parameterName, v);
      break;
    case kActParameterFromParameter:
      VisitName(a.m_parameterName, v);
      VisitName(a.m_text, v);
      break;
    default:
      break;
  }
}

// Both parts are decoded before either is written back, so a false result leaves both byte arrays
// as they were. Data of a newer layout also give false. A null actionBytes means there is only a
// condition to visit.
bool VisitRuleBytes(std::vector<uint8_t>& predicateBytes, std::vector<uint8_t>* actionBytes, const OVExperiment* x,
                    const RuleReferenceVisitor& v) {
  wxString ignored;
  MetaTFPredicate p;
  OVActionList a;
  if (MetaTFPredicate::Decode(predicateBytes, p, ignored) != RulesBytesStatus::Ok) return false;
  if (actionBytes && OVActionList::Decode(*actionBytes, a, ignored) != RulesBytesStatus::Ok) return false;
  for (auto& row : p.m_rows) VisitReferences(row, x, v);
  for (auto& act : a.m_actions) VisitReferences(act, v);
  // Non-empty bytes passed Decode only because they encode back to themselves, so a visitor that
  // changes nothing leaves them identical.
  predicateBytes = p.Encode();
  if (actionBytes) *actionBytes = a.Encode();
  return true;
}

namespace {

// Whether a criterion or action names the element of that type and id; parameters are named by
// their name (`parameter`, empty for other types).
template <class Form, class... Context>
bool Names(const Form& form, int type, int32_t id, const wxString& parameter, const Context*... x) {
  // VisitReferences wants a form it can change, so it is given a copy. The pack x holds the
  // experiment for a criterion and nothing for an action, which selects the matching overload.
  Form copy = form;
  bool names = false;
  RuleReferenceVisitor v;
  // The type has to match too, since ids of different types may be equal. A tag criterion with tag
  // set 3 and tag 7 names tag 7, but not tag 3.
  v.byId = [&](int t, int32_t& i) { names = names || (t == type && i == id); };
  v.byName = [&](wxString& name) { names = names || (!parameter.empty() && name == parameter); };
  VisitReferences(copy, x..., v);
  return names;
}

bool ExpressionNames(const OrderFormForExpressionCreation& f, const OVExperiment& x, int type, int32_t id,
                     const wxString& parameter) {
  return Names(f, type, id, parameter, &x);
}

bool ActionNames(const OrderFormForActionCreation& a, int type, int32_t id, const wxString& parameter) {
  return Names(a, type, id, parameter);
}

}  // namespace

namespace {

// Codes a trial-level criterion stores for the variable's first and last level; other numbers
// count levels from 0.
constexpr int32_t kCriterionFirstLevel = 3302;
constexpr int32_t kCriterionLastLevel = 3303;
// The model's id of a response that is not defined; a response criterion stores it for "unset".
constexpr int32_t kUndefinedResponseId = -999;

std::string Quoted(const wxString& s) { return "\"" + s.utf8_string() + "\""; }

// Each check returns true, or writes one message and returns false, so checks can be chained with
// && and the first failure is the one reported. The object keeps references to the experiment, the
// place text and the error text, and must not outlive them.
class TargetCheck {
 public:
  TargetCheck(const OVExperiment& x, const std::string& where, std::string& error)
      : m_x(x), m_where(where), m_error(error) {}

  // Ids start at 1. The sign is tested before the cast, which would turn a negative id into a huge
  // unsigned one. The message depends on the case: nothing chosen, an element deleted in this
  // session whose name is still known, or an id without any trace.
  bool Exists(OVElementType type, int32_t id, const char* what) {
    if (id > 0 && m_x.GetElementByTypeAndID(type, uint32_t(id))) return true;
    if (id <= 0) return Fail(std::string(", names no ") + what + ".");
    // The id means nothing to the user: the name it had, when it was deleted in this session.
    const wxString name = m_x.NameOfDeletedElement(type, uint32_t(id));
    if (!name.empty()) return Fail(std::string(", names the ") + what + " " + Quoted(name) + ", which was deleted.");
    return Fail(std::string(", names ") + IndefiniteArticle(what) + what + " that no longer exists.");
  }

  // The named parameter's type code; -1, with the message, when there is none by that name.
  int ParameterType(const wxString& name) {
    if (name.empty()) {
      Fail(", names no parameter.");
      return -1;
    }
    const OVElementsList& params = *m_x.GetElementsList(OVParameterType);
    for (unsigned i = 0; i < params.Size(); ++i)
      if (params[i]->GetName() == name) return static_cast<const OVParameter*>(params[i])->m_paramType;
    Fail(", names the parameter " + Quoted(name) + ", which no longer exists.");
    return -1;
  }

  // An action on timers, counters, texts or collections works only on a parameter of that kind.
  bool ParameterOfKind(const wxString& name, int32_t kind) {
    // ParameterType has already written its message when it returns -1. A kind of 0 or less makes
    // no demand beyond the parameter's existence.
    const int type = ParameterType(name);
    if (type < 0) return false;
    if (kind <= 0 || type == kind) return true;
    const char* noun = kind == OVParameter::Timer      ? "timer"
                       : kind == OVParameter::Counter  ? "counter"
                       : kind == OVParameter::Text     ? "text parameter"
                       : kind == OVParameter::Response ? "response parameter"
                                                       : "trial collection";
    // For a timer action on the counter "score" this reads: names the parameter "score", which is
    // not a timer.
    return Fail(", names the parameter " + Quoted(name) + ", which is not " + IndefiniteArticle(noun) + noun + ".");
  }

  // The number of levels of an existing trial variable.
  int LevelCount(int32_t variableId) {
    // Gives 0 both for a missing variable and for an element without a variable behind it, so
    // callers treat either as having no levels.
    auto* v = static_cast<const OVTrialVariable*>(m_x.GetElementByTypeAndID(OVTrialVariableType, uint32_t(variableId)));
    return v && v->GetVariable() ? int(v->GetVariable()->GetValueList().size()) : 0;
  }

  // Always returns false, through Fail, so that callers can write a range test followed by || and
  // this call.
  bool NoSuchLevel(int32_t variableId, const std::string& level) {
    auto* v = m_x.GetElementByTypeAndID(OVTrialVariableType, uint32_t(variableId));
    return Fail(", names " + level + " of the trial variable " + Quoted(v ? v->GetName() : wxString()) +
                ", which has " + std::to_string(LevelCount(variableId)) + " levels.");
  }

  bool Fail(const std::string& why) {
    m_error = m_where + why;
    return false;
  }

 private:
  // Looks at the first letter only, in lower case: "an event", but "a tag set".
  static std::string IndefiniteArticle(const char* what) {
    return std::string(what).find_first_of("aeiou") == 0 ? "an " : "a ";
  }

  const OVExperiment& m_x;
  const std::string& m_where;
  std::string& m_error;
};

}  // namespace

// Returns true with error unchanged, or false with one message that begins with where. Kinds and
// measures that refer to no element fall through to true.
bool CriterionTargetsExist(const OVExperiment& x, const OrderFormForExpressionCreation& f, const std::string& where,
                           std::string& error) {
  TargetCheck check(x, where, error);
  switch (f.m_kind) {
    case kExprParameter: {
      const int type = check.ParameterType(f.m_parameterName);
      if (type < 0) return false;
      if (type == OVParameter::CollectionOfTrials)
        return check.Fail(", compares the collection " + Quoted(f.m_parameterName) + " as a value.");
      // The other parameter's name is stored in m_text, the field that VisitReferences also visits
      // for this case.
      if (f.m_comparandKind == kComparandParameter) return check.ParameterType(f.m_text) >= 0;
      if (type == OVParameter::Response && f.m_comparandKind == kComparandFixedNumber &&
          f.m_number != kUndefinedResponseId && f.m_number != kUnsetResponse)
        return check.Exists(OVResponseType, f.m_number, "response");
      return true;
    }
    case kExprTrialLevel: {
      if (!check.Exists(OVTrialVariableType, f.m_elementId, "trial variable")) return false;
      const int count = check.LevelCount(f.m_elementId);
      // The two codes are tested before the range, because as plain level numbers they would be
      // compared with the count. A variable without levels has neither a first nor a last one.
      if (f.m_number == kCriterionFirstLevel || f.m_number == kCriterionLastLevel)
        return count > 0 || check.NoSuchLevel(f.m_elementId, f.m_number == kCriterionFirstLevel ? "the first level"
                                                                                                  : "the last level");
      if (f.m_number < 0) return check.Fail(", names no level of its trial variable.");
      // Levels are stored from 0 here but shown from 1: with three levels, 2 passes, while 3 fails
      // and is reported as "level 4".
      return f.m_number < count || check.NoSuchLevel(f.m_elementId, "level " + std::to_string(f.m_number + 1));
    }
    case kExprCollection: {
      const int type = check.ParameterType(f.m_parameterName);
      if (type < 0) return false;
      if (type != OVParameter::CollectionOfTrials)
        return check.Fail(", reads the parameter " + Quoted(f.m_parameterName) + " as a collection of trials.");
      // Functions 0 and 1 count the trials carrying a tag.
      if (f.m_comparandKind == 0 || f.m_comparandKind == 1) return check.Exists(OVTagType, f.m_elementId, "tag");
      return true;
    }
    case kExprMeasure:
      // Measures are told apart by m_measure, in the second switch below.
      break;
    default:
      return true;
  }
  if (f.m_measure == kMeasureTypedText && f.m_comparandKind == kComparandParameter)
    return check.ParameterType(f.m_text) >= 0;
  switch (f.m_measure) {
    case kMeasureTagCondition:
    case kMeasureTagRules:
      // The tag set is checked first, so when both are missing the message is about the set.
      return check.Exists(OVTagSetType, f.m_number, "tag set") &&
             (f.m_elementId == kSameTagAsPreviousTrial || check.Exists(OVTagType, f.m_elementId, "tag"));
    case kMeasureLastResponse:
      return f.m_number == kUnsetResponse || check.Exists(OVResponseType, f.m_number, "response");
    case kMeasureBlockStats:
      return !f.m_trialSubset.m_useTag || check.Exists(OVTagType, f.m_trialSubset.m_rangeTagId, "tag");
    default:
      return true;
  }
}

// The counterpart of CriterionTargetsExist for actions, with the same contract for error. A kind
// that refers to nothing gives true.
bool ActionTargetsExist(const OVExperiment& x, const OrderFormForActionCreation& a, const std::string& where,
                        std::string& error) {
  TargetCheck check(x, where, error);
  switch (a.m_kind) {
    case kActPresentBlock:
      return check.Exists(OVBlockType, a.m_targetId, "block");
    case kActPresentEvent:
      return check.Exists(OVEventType, a.m_targetId, "event");
    case kActSetTrialTag:
    case kActSetBlockTag:
      return check.Exists(OVTagSetType, a.m_targetId, "tag set") && check.Exists(OVTagType, a.m_secondTargetId, "tag");
    case kActParameter:
      return a.m_operation == kOperationBackground || check.ParameterOfKind(a.m_parameterName, a.m_parameterType);
    case kActParameterFromParameter:
      // Both parameters must exist: the one in m_parameterName and the one whose name is in
      // m_text. The first missing one is reported.
      return check.ParameterType(a.m_parameterName) >= 0 && check.ParameterType(a.m_text) >= 0;
    case kActTrialLevel: {
      if (!check.Exists(OVTrialVariableType, a.m_targetId, "trial variable")) return false;
      const int count = check.LevelCount(a.m_targetId);
      switch (a.m_operation) {
        case kTrialLevelFirst:
        case kTrialLevelLast:
          return count > 0 ||
                 check.NoSuchLevel(a.m_targetId, a.m_operation == kTrialLevelFirst ? "the first level" : "the last level");
        case kTrialLevelSpecific:
          // Levels counted from 1; "Random level" stores its own code.
          if (a.m_number == kRandomLevel) return true;
          if (a.m_number < 1) return check.Fail(", names no level of its trial variable.");
          // Unlike in a criterion, the stored number is already counted from 1, so with three
          // levels 3 passes and 4 fails, and the number is shown without adding one.
          return a.m_number <= count || check.NoSuchLevel(a.m_targetId, "level " + std::to_string(a.m_number));
        default:
          return true;
      }
    }
    default:
      return true;
  }
}

// Stops at the first bad row. With owner "Rule 3" and a second row whose tag set id is 0, error
// becomes "Rule 3, criterion 2, names no tag set."
bool CriteriaTargetsExist(const OVExperiment& x, const std::vector<ExpressionFromGUI>& rows, const std::string& owner,
                          std::string& error) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (!CriterionTargetsExist(x, rows[i], owner + ", criterion " + std::to_string(i + 1), error)) return false;
  return true;
}

// Same as for criteria, with rows reported as "action 1", "action 2" and so on.
bool ActionsTargetsExist(const OVExperiment& x, const std::vector<OrderFormForActionCreation>& rows,
                         const std::string& owner, std::string& error) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (!ActionTargetsExist(x, rows[i], owner + ", action " + std::to_string(i + 1), error)) return false;
  return true;
}

// Rules refer to parameters by name, so a parameter's id is first turned into its current name.
// For other types, or a parameter that is not found, the name stays empty and matches nothing.
bool RuleBytesName(const OVExperiment& experiment, const std::vector<uint8_t>& predicate,
                   const std::vector<uint8_t>& actions, int elementType, uint32_t id) {
  wxString ignored;
  MetaTFPredicate p;
  OVActionList a;
  bool names = false;
  const OVElement* parameter =
      elementType == OVParameterType ? experiment.GetElementByTypeAndID(OVParameterType, id) : nullptr;
  const wxString name = parameter ? parameter->GetName() : wxString();
  // The condition and the actions are judged apart: a part that does not decode as Ok adds no
  // match, and the other one is still searched.
  if (MetaTFPredicate::Decode(predicate, p, ignored) == RulesBytesStatus::Ok)
    for (const auto& row : p.m_rows) names = names || ExpressionNames(row, experiment, elementType, int32_t(id), name);
  if (OVActionList::Decode(actions, a, ignored) == RulesBytesStatus::Ok)
    for (const auto& act : a.m_actions) names = names || ActionNames(act, elementType, int32_t(id), name);
  return names;
}

// Decodes the bytes of each rule on every call, as no index is kept. The pointers belong to the
// experiment and hold only as long as those rules do.
std::vector<const OVRule*> RulesNamingElement(const OVExperiment& experiment, int elementType, uint32_t id) {
  std::vector<const OVRule*> out;
  const OVElementsList& rules = *experiment.GetElementsList(OVRuleType);
  for (unsigned i = 0; i < rules.Size(); ++i) {
    auto* rule = static_cast<const OVRule*>(rules[i]);
    if (RuleBytesName(experiment, rule->m_predicateData, rule->m_actionData, elementType, id)) out.push_back(rule);
  }
  return out;
}

// Damaged rule bytes make the element unreadable; newer ones are kept for a newer build.
namespace {
// The flag has to match the kind of bytes, because the decoder for the other kind finds the wrong
// mark and reports damage. Empty bytes are readable.
bool Readable(const std::vector<uint8_t>& bytes, bool predicate) {
  wxString ignored;
  if (predicate) {
    MetaTFPredicate p;
    return MetaTFPredicate::Decode(bytes, p, ignored) != RulesBytesStatus::Damaged;
  }
  OVActionList a;
  return OVActionList::Decode(bytes, a, ignored) != RulesBytesStatus::Damaged;
}
}  // namespace

// The base class reads first, since the checks look at the bytes it has just loaded; && skips them
// when that read fails.
bool OVRule::ReadBody(int version, wxDataInputStream& in) {
  return OVElementT::ReadBody(version, in) && Readable(m_predicateData, true) && Readable(m_actionData, false);
}

// A block has only a condition to check, and no actions.
bool OVBlock::ReadBody(int version, wxDataInputStream& in) {
  return OVElementT::ReadBody(version, in) && Readable(m_whenToPresent, true);
}

bool OVTrial::ReadBody(int version, wxDataInputStream& in) {
  return OVElementT::ReadBody(version, in) && Readable(m_whenToPresent, true);
}

bool OVEvent::ReadBody(int version, wxDataInputStream& in) {
  m_sdkObject.Reset();  // the object would no longer match the bytes read
  if (!OVElementT::ReadBody(version, in)) return false;
  // Feedbacks carry actions but no condition here; one with damaged actions makes the whole event
  // unreadable.
  for (const OVFeedback& f : m_feedbackSet.m_feedbacks)
    if (!Readable(f.m_actionData, false)) return false;
  return true;
}

}  // namespace Orvane
