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
const wxString TIMEUNITS_MILLIS = "|blk_exp_timeu=O|";
const wxString TIMEUNITS_SECS = "|blk_exp_timeu=S|";
const wxString TIMEUNITS_MIN = "|blk_exp_timeu=N|";

int OrderFormForExpressionCreation::ComputeExpressionFormStreamingVersion(bool) { return kRulesFormVersion; }
int OrderFormForActionCreation::ComputeActionFormStreamingVersion(bool) { return kRulesFormVersion; }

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

auto TieRow(ExpressionFromGUI& r) {
  return std::tie(r.m_joinedByAnd, r.m_featureTags, r.m_spareInt, r.m_kind, r.m_number, r.m_operator, r.m_measure,
                  r.m_comparandKind, r.m_elementId, r.m_parameterName, r.m_text, r.m_trialSubset.m_rangeKind,
                  r.m_trialSubset.m_lastCount, r.m_trialSubset.m_useTag, r.m_trialSubset.m_rangeTagId);
}

struct Rgba {
  uint8_t r = 255, g = 255, b = 255, a = 255;
};

auto TieAction(OrderFormForActionCreation& f, Rgba& c) {
  return std::tie(f.m_featureTags, f.m_spareInt, f.m_kind, f.m_targetId, f.m_secondTargetId, f.m_operation,
                  f.m_parameterType, f.m_number, f.m_parameterName, f.m_text, c.r, c.g, c.b, c.a);
}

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
  if (status == RulesBytesStatus::Ok && f.Encode() != bytes) {
    problem = "the stored rule data are damaged";
    return RulesBytesStatus::Damaged;
  }
  return status;
}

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

std::vector<uint8_t> MetaTFPredicate::Encode() const {
  if (IsAlways()) return {};
  return Orvane::Encode(kPredicateMark, [&](wxDataOutputStream& out) {
    Fields::Put(out, m_negated);
    out.Write32(uint32_t(m_rows.size()));
    for (const ExpressionFromGUI& r : m_rows) Fields::PutAll(out, TieRow(const_cast<ExpressionFromGUI&>(r)));
  });
}

RulesBytesStatus MetaTFPredicate::Decode(const std::vector<uint8_t>& bytes, MetaTFPredicate& out, wxString& problem) {
  out = MetaTFPredicate();
  if (bytes.empty()) return RulesBytesStatus::Ok;
  return Canonical(out, bytes, problem,
                   Orvane::Decode(bytes, kPredicateMark, problem, [&](wxDataInputStream& in, int version) {
                     uint32_t n = 0;
                     if (!Fields::Get(in, out.m_negated) || !StreamLimits::ReadCount(in, 40, n)) return false;
                     out.m_rows.resize(n);
                     for (ExpressionFromGUI& r : out.m_rows) {
                       r.m_streamingVersion = version;
                       if (!Fields::GetAll(in, TieRow(r))) return false;
                     }
                     return true;
                   }));
}

bool MetaTFPredicate::BuildFromForms(const std::vector<ExpressionFromGUI>& rows, bool negated, int context,
                                     std::vector<uint8_t>& out, wxString& error) {
  if (!RefuseUnmapped(rows, context, error)) return false;
  MetaTFPredicate p;
  p.m_negated = negated;
  p.m_rows = rows;
  out = p.Encode();
  return true;
}

std::vector<uint8_t> OVActionList::Encode() const {
  if (m_actions.empty()) return {};
  return Orvane::Encode(kActionMark, [&](wxDataOutputStream& out) {
    out.Write32(uint32_t(m_actions.size()));
    for (const OrderFormForActionCreation& a : m_actions) {
      Rgba c;
      if (a.m_colour.IsOk()) c = {a.m_colour.Red(), a.m_colour.Green(), a.m_colour.Blue(), a.m_colour.Alpha()};
      Fields::PutAll(out, TieAction(const_cast<OrderFormForActionCreation&>(a), c));
    }
  });
}

RulesBytesStatus OVActionList::Decode(const std::vector<uint8_t>& bytes, OVActionList& out, wxString& problem) {
  out = OVActionList();
  if (bytes.empty()) return RulesBytesStatus::Ok;
  return Canonical(out, bytes, problem,
                   Orvane::Decode(bytes, kActionMark, problem, [&](wxDataInputStream& in, int version) {
                     uint32_t n = 0;
                     if (!StreamLimits::ReadCount(in, 40, n)) return false;
                     out.m_actions.resize(n);
                     for (OrderFormForActionCreation& a : out.m_actions) {
                       Rgba c;
                       a.m_streamingVersion = version;
                       if (!Fields::GetAll(in, TieAction(a, c))) return false;
                       a.m_colour.Set(c.r, c.g, c.b, c.a);
                     }
                     return true;
                   }));
}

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

bool ExpressionNames(const OrderFormForExpressionCreation& f, int type, int32_t id) {
  if (type == OVTagType) {
    const bool tagMeasure =
        f.m_kind == kExprMeasure && (f.m_measure == kMeasureTagCondition || f.m_measure == kMeasureTagRules);
    if (tagMeasure && f.m_elementId == id) return true;
    if (f.m_kind == kExprMeasure && f.m_measure == kMeasureBlockStats && f.m_trialSubset.m_useTag &&
        f.m_trialSubset.m_rangeTagId == id)
      return true;
    return f.m_kind == kExprCollection && (f.m_comparandKind == 0 || f.m_comparandKind == 1) && f.m_elementId == id;
  }
  if (type == OVTagSetType)
    return f.m_kind == kExprMeasure && (f.m_measure == kMeasureTagCondition || f.m_measure == kMeasureTagRules) &&
           f.m_number == id;
  if (type == OVResponseType)
    return f.m_kind == kExprMeasure && f.m_measure == kMeasureLastResponse && f.m_number == id;
  if (type == OVTrialVariableType) return f.m_kind == kExprTrialLevel && f.m_elementId == id;
  return false;
}

bool ActionNames(const OrderFormForActionCreation& a, int type, int32_t id) {
  switch (type) {
    case OVBlockType:
      return a.m_kind == kActPresentBlock && a.m_targetId == id;
    case OVEventType:
      return a.m_kind == kActPresentEvent && a.m_targetId == id;
    case OVTagSetType:
      return (a.m_kind == kActSetTrialTag || a.m_kind == kActSetBlockTag) && a.m_targetId == id;
    case OVTagType:
      return (a.m_kind == kActSetTrialTag || a.m_kind == kActSetBlockTag) && a.m_secondTargetId == id;
    case OVTrialVariableType:
      return a.m_kind == kActTrialLevel && a.m_targetId == id;
    default:
      return false;
  }
}

}  // namespace

std::vector<const OVRule*> RulesNamingElement(const OVExperiment& experiment, int elementType, uint32_t id) {
  std::vector<const OVRule*> out;
  const OVElementsList& rules = *experiment.GetElementsList(OVRuleType);
  wxString ignored;
  for (unsigned i = 0; i < rules.Size(); ++i) {
    auto* rule = static_cast<const OVRule*>(rules[i]);
    MetaTFPredicate p;
    OVActionList a;
    bool names = false;
    if (MetaTFPredicate::Decode(rule->m_predicateData, p, ignored) == RulesBytesStatus::Ok)
      for (const auto& row : p.m_rows) names = names || ExpressionNames(row, elementType, int32_t(id));
    if (OVActionList::Decode(rule->m_actionData, a, ignored) == RulesBytesStatus::Ok)
      for (const auto& act : a.m_actions) names = names || ActionNames(act, elementType, int32_t(id));
    if (names) out.push_back(rule);
  }
  return out;
}

// Damaged rule bytes make the element unreadable; newer ones are kept for a newer build.
namespace {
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

bool OVRule::ReadBody(int version, wxDataInputStream& in) {
  return OVElementT::ReadBody(version, in) && Readable(m_predicateData, true) && Readable(m_actionData, false);
}

bool OVBlock::ReadBody(int version, wxDataInputStream& in) {
  return OVElementT::ReadBody(version, in) && Readable(m_whenToPresent, true);
}

bool OVTrial::ReadBody(int version, wxDataInputStream& in) {
  return OVElementT::ReadBody(version, in) && Readable(m_whenToPresent, true);
}

bool OVEvent::ReadBody(int version, wxDataInputStream& in) {
  m_sdkObject.Reset();  // the object would no longer match the bytes read
  if (!OVElementT::ReadBody(version, in)) return false;
  for (const OVFeedback& f : m_feedbackSet.m_feedbacks)
    if (!Readable(f.m_actionData, false)) return false;
  return true;
}

}  // namespace Orvane
