/*
 * Looks through an experiment's events for settings that point at missing elements or cannot serve
 * as a time limit, and words each finding as a sentence. An event gives at most one line for its
 * own settings, followed by one for each feedback whose readable actions name a missing target.
 * The experiment is only read.
 */
#include "OVCore/EventSettingsCheck.h"

#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OVCore/RulesStoredForms.h"
#include "OVCore/TrialVariables.h"

namespace Orvane {

// Gives the rest of a sentence, leading space included, so the caller must supply the subject. The
// deleted element's name is used when the experiment still knows it.
wxString NamesWhatIsGone(const OVExperiment& x, OVElementType type, uint32_t id) {
  const wxString what = OVElement::TypeDisplayName(type).Lower();
  const wxString name = x.NameOfDeletedElement(type, id);
  if (name.empty()) return wxString::Format(" names a %s that no longer exists.", what);
  return wxString::Format(" names the %s \"%s\", which was deleted.", what, name);
}

// Returns the first problem in the order tested, or an empty string when there is none, so a later
// problem stays unmentioned while an earlier one holds.
wxString EventSettingsProblem(const OVExperiment& x, const OVEvent& e) {
  // The editor takes no longer limit; a file holding one would keep a run waiting for weeks.
  if (e.m_timeLimitKind != OVEvent::VariableTimeLimit && e.m_timeLimitMs > uint32_t(OVEvent::kMaxTimeLimitMs))
    return wxString::Format("The event \"%s\" has a time limit of %u ms, longer than the %d ms the editor allows.",
                            e.GetName(), unsigned(e.m_timeLimitMs), int(OVEvent::kMaxTimeLimitMs));
  if (e.IsListEvent() && !x.GetElement<OVStimList>(e.GetStimListID()))
    return wxString::Format("The event \"%s\" uses a stimulus list that is not in the experiment.", e.GetName());
  if (e.m_timeLimitKind == OVEvent::VariableTimeLimit) {
    const auto* limits = x.GetElement<OVTrialVariable>(e.m_timeLimitVariableID);
    // This return also guards the use of the variable below, which needs it to exist.
    if (!limits)
      return wxString::Format("The event \"%s\" takes its time limit from a trial variable that no longer exists.",
                              e.GetName());
    // A location or colour variable has no times: the event would end on its fixed limit unseen.
    if (e.m_endOnTimeLimit && limits->GetVariable()->GetTypeID() != Tavrel::Var::kIntegerType)
      return wxString::Format(
          "The event \"%s\" takes its time limit from the trial variable \"%s\", which holds no time limits.",
          e.GetName(), limits->GetName());
  }
  if (e.IsUsingResponsesBasedOnTags() && !x.GetElement<OVTagSet>(e.GetTagSetID_ForCorrectResponses()))
    return wxString::Format("The Correct Response page of the event \"%s\"", e.GetName()) +
           NamesWhatIsGone(x, OVTagSetType, e.GetTagSetID_ForCorrectResponses());
  return wxString();
}

// The index counts from 0 but the text from 1: index 0 reads "The feedback 1 of the event". The
// text is UTF-8, which is why EventProblems converts the finished message back.
std::string FeedbackOwner(const OVEvent& e, size_t index) {
  return "The feedback " + std::to_string(index + 1) + " of the event \"" + e.GetName().utf8_string() + "\"";
}

std::vector<wxString> EventProblems(const OVExperiment& x) {
  std::vector<wxString> lines;
  const OVElementsList& events = *x.GetElementsList(OVEventType);
  for (unsigned i = 0; i < events.Size(); ++i) {
    const auto* e = static_cast<const OVEvent*>(events[i]);
    const wxString problem = EventSettingsProblem(x, *e);
    if (!problem.empty()) lines.push_back(problem);
    for (size_t f = 0; f < e->m_feedbackSet.GetCount(); ++f) {
      OVActionList actions;
      wxString unreadable;
      std::string missing;
      // The order matters: the targets are looked up only once the bytes have decoded, so the
      // check never runs on a partly filled action list.
      if (OVActionList::Decode(e->m_feedbackSet[f].m_actionData, actions, unreadable) == RulesBytesStatus::Ok &&
          !ActionsTargetsExist(x, actions.m_actions, FeedbackOwner(*e, f), missing))
        lines.push_back(wxString::FromUTF8(missing));
    }
  }
  return lines;
}

}  // namespace Orvane
