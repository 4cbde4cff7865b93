#include "OVCore/OVDeletionMgr.h"

#include <wx/log.h>

#include <algorithm>
#include <array>
#include <vector>

#include "OVCore/EventScoring.h"
#include "OVCore/OVClipboard.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/RulesStoredForms.h"

namespace Orvane {

namespace {
OVDeletionMgr::Confirmer& TheConfirmer() {
  static OVDeletionMgr::Confirmer confirmer;
  return confirmer;
}
}  // namespace

void OVDeletionMgr::SetConfirmer(Confirmer confirmer) { TheConfirmer() = std::move(confirmer); }

OVDeletionMgr::OVDeletionMgr(wxWindow* parent, OVExperiment* experiment, OVElement* element)
    : m_parent(parent), m_experiment(experiment) {
  if (element) m_elements.push_back(element);
}

OVDeletionMgr::OVDeletionMgr(wxWindow* parent, OVExperiment* experiment, const std::vector<OVElement*>& elements)
    : m_parent(parent), m_experiment(experiment), m_elements(elements) {}

namespace {
// Whether `user` links the target: as a child, a rule or a tag.
bool Links(const OVElement* user, const Minimal_OVElement* target) {
  if (user->IsChild(target)) return true;
  if (const auto* rules = dynamic_cast<const Interface_UsesRules*>(user))
    if (rules->GetUsedRules().ContainsThisElement(target)) return true;
  if (const auto* trial = dynamic_cast<const OVTrial*>(user)) return trial->GetUsedTags().ContainsThisElement(target);
  const auto* event = dynamic_cast<const OVEvent*>(user);
  return event && event->GetUsedTags().ContainsThisElement(target);
}

bool AmongThem(const std::vector<OVElement*>& elements, const OVElement* element) {
  return std::find(elements.begin(), elements.end(), element) != elements.end();
}

void AddOnce(std::vector<const OVElement*>& users, const OVElement* user) {
  if (std::find(users.begin(), users.end(), user) == users.end()) users.push_back(user);
}

void LeaveOut(std::vector<const OVElement*>& users, const std::vector<OVElement*>& goingToo) {
  users.erase(std::remove_if(users.begin(), users.end(),
                             [&goingToo](const OVElement* u) { return AmongThem(goingToo, u); }),
              users.end());
}

// The events that take their time limit from the variable.
std::vector<const OVEvent*> EventsTimedBy(const OVExperiment& experiment, uint32_t variableId) {
  std::vector<const OVEvent*> events;
  const OVElementsList& list = *experiment.GetElementsList(OVEventType);
  for (unsigned i = 0; i < list.Size(); ++i)
    if (static_cast<const OVEvent*>(list[i])->UsesTimeLimitVariable(variableId))
      events.push_back(static_cast<const OVEvent*>(list[i]));
  return events;
}

// The elements whose links name the target, each once, leaving out those removed with it. A tag's
// own set holds it rather than uses it; a tag set is used by whatever uses its tags (lists by
// their items and sublists too); responses and stimulus lists are named by events' settings,
// time-limit variables by events' endings.
std::vector<const OVElement*> Users(const OVExperiment& experiment, const OVElement* element,
                                    const std::vector<OVElement*>& goingToo) {
  std::vector<const Minimal_OVElement*> targets{element};
  if (element->GetElementType() == OVTagSetType) {
    const OVLinkT& tags = static_cast<const OVTagSet*>(element)->GetCollectionOfUsedTags_deprecated();
    for (unsigned i = 0; i < tags.GetCount(); ++i)
      if (const OVElement* tag = tags.GetElementPtr(i)) targets.push_back(tag);
  }
  const bool ofTags = element->GetElementType() == OVTagSetType || element->GetElementType() == OVTagType;
  std::vector<const OVElement*> users;
  for (int t = 0; t < OVElementTypeCount; ++t) {
    if (ofTags && t == OVTagSetType) continue;
    const OVElementsList* list = experiment.GetElementsList(static_cast<OVElementType>(t));
    for (unsigned i = 0; i < list->Size(); ++i) {
      const OVElement* user = (*list)[i];
      if (user != element && std::any_of(targets.begin(), targets.end(),
                                         [user](const Minimal_OVElement* x) { return Links(user, x); }))
        users.push_back(user);
    }
  }
  std::vector<const OVEvent*> events;
  const uint32_t id = element->GetElementID();
  if (element->GetElementType() == OVResponseType) events = experiment.EventsUsingResponse(id);
  if (element->GetElementType() == OVStimListType) events = experiment.EventsUsingStimList(id);
  if (element->GetElementType() == OVTrialVariableType) events = EventsTimedBy(experiment, id);
  for (const OVEvent* e : events) AddOnce(users, e);
  if (ofTags) {
    const OVElementsList& lists = *experiment.GetElementsList(OVStimListType);
    for (unsigned i = 0; i < lists.Size(); ++i)
      for (const Minimal_OVElement* tag : targets)
        if (tag->GetElementType() == OVTagType && static_cast<const OVStimList*>(lists[i])->UsesTag(tag->GetElementID()))
          AddOnce(users, lists[i]);
  }
  LeaveOut(users, goingToo);
  return users;
}

// "2 participant groups", "1 block"
wxString Counted(unsigned count, int type) {
  return wxString::Format("%u %s%s", count, OVElement::TypeDisplayName(type).Lower(), count == 1 ? "" : "s");
}

// "a", "b and c", "a, b and c"
wxString Enumerated(const std::vector<wxString>& parts) {
  wxString text;
  for (size_t i = 0; i < parts.size(); ++i)
    text += (i == 0 ? "" : i + 1 == parts.size() ? _(" and ") : wxString(", ")) + parts[i];
  return text;
}

// The names, quoted: "Word", "Probe" and 3 more.
wxString NamesInWords(const std::vector<const OVElement*>& elements) {
  constexpr size_t kNamed = 5;
  wxString text;
  for (size_t i = 0; i < elements.size() && i < kNamed; ++i)
    text += (i ? ", \"" : "\"") + elements[i]->GetName() + "\"";
  if (elements.size() > kNamed) text += wxString::Format(_(" and %zu more"), elements.size() - kNamed);
  return text;
}

std::vector<const OVElement*> OfType(const std::vector<const OVElement*>& elements, int type) {
  std::vector<const OVElement*> out;
  for (const OVElement* e : elements)
    if (e->GetElementType() == type) out.push_back(e);
  return out;
}

// "2 blocks ("Main", "Practice") and 1 participant group ("Group A")"
wxString CountsAndNamesInWords(const std::vector<const OVElement*>& users) {
  std::vector<wxString> parts;
  for (int t = 0; t < OVElementTypeCount; ++t) {
    const std::vector<const OVElement*> ofType = OfType(users, t);
    if (!ofType.empty()) parts.push_back(Counted(unsigned(ofType.size()), t) + " (" + NamesInWords(ofType) + ")");
  }
  return Enumerated(parts);
}

// Where stored rule bytes other than rules' own name an element: the conditions of blocks and
// trials, and events' feedback actions.
std::vector<const OVElement*> OwnersOfBytesNaming(const OVExperiment& experiment, const OVElement* element,
                                                  int ownerType) {
  std::vector<const OVElement*> owners;
  const OVElementsList& list = *experiment.GetElementsList(static_cast<OVElementType>(ownerType));
  const int type = element->GetElementType();
  const uint32_t id = element->GetElementID();
  for (unsigned i = 0; i < list.Size(); ++i) {
    bool names = false;
    if (list[i] == element) continue;  // its own condition or feedback goes with it
    if (const auto* block = dynamic_cast<const OVBlock*>(list[i]))
      names = RuleBytesName(experiment, block->GetWhenToPresentData(), {}, type, id);
    if (const auto* trial = dynamic_cast<const OVTrial*>(list[i]))
      names = RuleBytesName(experiment, trial->GetWhenToPresentData(), {}, type, id);
    if (const auto* event = dynamic_cast<const OVEvent*>(list[i]))
      for (size_t f = 0; f < event->m_feedbackSet.GetCount() && !names; ++f)
        names = RuleBytesName(experiment, {}, event->m_feedbackSet[f].m_actionData, type, id);
    if (names) owners.push_back(list[i]);
  }
  return owners;
}

// The events whose own plug-in settings name the trial variable (its location or colour).
std::vector<const OVElement*> EventsWhoseSettingsName(const OVExperiment& experiment, const OVElement* element) {
  std::vector<const OVElement*> events;
  if (element->GetElementType() != OVTrialVariableType) return events;
  const OVElementsList& list = *experiment.GetElementsList(OVEventType);
  for (unsigned i = 0; i < list.Size(); ++i) {
    const std::vector<int> ids = static_cast<const OVEvent*>(list[i])->TrialVariableIDsInSettings();
    if (std::find(ids.begin(), ids.end(), int(element->GetElementID())) != ids.end()) events.push_back(list[i]);
  }
  return events;
}

// The events whose Correct Response page names the tag set, or has a choice of its own for the tag.
std::vector<const OVElement*> EventsScoringBy(const OVExperiment& experiment, const OVElement* element) {
  std::vector<const OVElement*> events;
  const int type = element->GetElementType();
  if (type != OVTagSetType && type != OVTagType) return events;
  const OVElementsList& list = *experiment.GetElementsList(OVEventType);
  for (unsigned i = 0; i < list.Size(); ++i) {
    const auto* event = static_cast<const OVEvent*>(list[i]);
    if (!event->IsUsingResponsesBasedOnTags()) continue;
    const ScoreTypeAndChosenResponsesForGUI* own = event->GetCorrectResponses(int32_t(element->GetElementID()));
    if (type == OVTagSetType ? event->GetTagSetID_ForCorrectResponses() == element->GetElementID()
                             : own && own->m_scoreType != ScoreTypeAndChosenResponsesForGUI::AnyResponse)
      events.push_back(event);
  }
  return events;
}

// "The rule "Jump" names the block "Extra"; runs stop at it until it is changed." `many` starts
// the sentence for several owners, `one` for a single one; a plural `one` ("The feedback actions
// of the event") takes the plural verb.
wxString NamedBySentence(const wxString& one, const wxString& many, const std::vector<const OVElement*>& owners,
                         const OVElement* element, bool pluralForOne = false) {
  if (owners.empty()) return wxString();
  const bool single = owners.size() == 1 && !pluralForOne;
  return wxString::Format(single ? _("%s %s names the %s \"%s\"; runs stop at it until it is changed.")
                                 : _("%s %s name the %s \"%s\"; runs stop at them until they are changed."),
                          owners.size() == 1 ? one : many, NamesInWords(owners), element->GetTypeName().Lower(),
                          element->GetName());
}

// The column the data files have for the element: tag sets and the trial variables saved there.
wxString DataColumnSentence(const OVElement* element) {
  const auto* variable = dynamic_cast<const OVTrialVariable*>(element);
  if (element->GetElementType() != OVTagSetType && !(variable && variable->GetSaveToDataFlag())) return wxString();
  return wxString::Format(_("The data files will no longer have its column \"%s\"."), element->GetName());
}

void AddLine(wxString& text, const wxString& line) {
  if (!line.empty()) text += (text.empty() ? "" : "\n") + line;
}

// What the events that take their time limit from the variable do once it is gone: end on their
// own fixed limit, which the user may never have typed.
wxString FixedLimitSentences(const OVExperiment& experiment, const OVElement* element,
                             const std::vector<OVElement*>& goingToo) {
  wxString text;
  if (element->GetElementType() != OVTrialVariableType) return text;
  for (const OVEvent* e : EventsTimedBy(experiment, element->GetElementID()))
    if (!AmongThem(goingToo, e))
      AddLine(text, wxString::Format(_("The event \"%s\" will then end on its own time limit of %u ms."), e->GetName(),
                                     unsigned(e->m_timeLimitMs)));
  return text;
}

// The response is ticked for the key under "One or more of the following:".
bool Ticks(const OVEvent& event, int32_t key, const OVElement* response) {
  const ScoreTypeAndChosenResponsesForGUI* record = event.GetCorrectResponses(key);
  return record &&
         std::count(record->m_responses.begin(), record->m_responses.end(), int32_t(response->GetElementID())) > 0;
}

// Where the response is the last one ticked under "One or more of the following:", no answer is
// correct once it is gone (with the other responses going too).
wxString NothingCorrectSentences(const OVExperiment& experiment, const OVElement* element,
                                 const std::vector<OVElement*>& goingToo) {
  wxString text;
  if (element->GetElementType() != OVResponseType) return text;
  std::vector<int32_t> gone{int32_t(element->GetElementID())};
  for (const OVElement* e : goingToo)
    if (e->GetElementType() == OVResponseType) gone.push_back(int32_t(e->GetElementID()));
  for (const OVEvent* e : experiment.EventsUsingResponse(element->GetElementID())) {
    if (AmongThem(goingToo, e)) continue;
    const std::vector<int32_t> before = KeysWithoutCorrectResponse(*e);
    for (int32_t key : KeysWithoutCorrectResponse(*e, gone))
      if (std::find(before.begin(), before.end(), key) == before.end() && Ticks(*e, key, element))
        AddLine(text, wxString::Format(_("The Correct Response page of the event \"%s\" will then have \"One or more of "
                                         "the following:\" with no response ticked%s; runs stop at it until it is "
                                         "changed."),
                                       e->GetName(), ForKeyInWords(*e, key)));
  }
  return text;
}

// Events that present items of the list have nothing to present once it is gone.
wxString NoStimulusSentence(const OVExperiment& experiment, const OVElement* element,
                            const std::vector<OVElement*>& goingToo) {
  if (element->GetElementType() != OVStimListType) return wxString();
  std::vector<const OVElement*> events;
  for (const OVEvent* e : experiment.EventsUsingStimList(element->GetElementID())) events.push_back(e);
  LeaveOut(events, goingToo);
  if (events.empty()) return wxString();
  return wxString::Format(events.size() == 1 ? _("The event %s will then have no stimulus file; runs stop at it until "
                                                 "it is changed.")
                                             : _("The events %s will then have no stimulus file; runs stop at them "
                                                 "until they are changed."),
                          NamesInWords(events));
}

// Lists that synchronize their sublists with the list keep the sublists they have, on their own.
wxString FollowersSentence(const OVExperiment& experiment, const OVElement* element,
                           const std::vector<OVElement*>& goingToo) {
  if (element->GetElementType() != OVStimListType) return wxString();
  std::vector<const OVElement*> followers;
  const OVElementsList& lists = *experiment.GetElementsList(OVStimListType);
  for (unsigned i = 0; i < lists.Size(); ++i)
    if (static_cast<const OVStimList*>(lists[i])->GetSyncWardenID() == element->GetElementID())
      followers.push_back(lists[i]);
  LeaveOut(followers, goingToo);
  if (followers.empty()) return wxString();
  return wxString::Format(followers.size() == 1
                              ? _("The stimulus list %s synchronizes its sublists with it; the synchronization will "
                                  "end and it will keep the sublists it has.")
                              : _("The stimulus lists %s synchronize their sublists with it; the synchronization "
                                  "will end and they will keep the sublists they have."),
                          NamesInWords(followers));
}
}  // namespace

wxString OVDeletionMgr::DescribeUses(const OVExperiment& experiment, const OVElement* element,
                                     const std::vector<OVElement*>& goingToo) {
  const std::vector<const OVElement*> users = Users(experiment, element, goingToo);
  wxString text;
  if (!users.empty())
    text = wxString::Format(users.size() == 1 ? _("The %s \"%s\" is used by %s. It will be removed from it.")
                                              : _("The %s \"%s\" is used by %s. It will be removed from them."),
                            element->GetTypeName().Lower(), element->GetName(), CountsAndNamesInWords(users));
  AddLine(text, FixedLimitSentences(experiment, element, goingToo));
  AddLine(text, NoStimulusSentence(experiment, element, goingToo));
  AddLine(text, NothingCorrectSentences(experiment, element, goingToo));
  AddLine(text, FollowersSentence(experiment, element, goingToo));
  AddLine(text, DescribeRulesNaming(experiment, element, goingToo));
  AddLine(text, DataColumnSentence(element));
  return text;
}

// Rules, conditions, feedback actions and events' own settings keep element ids where deleting
// the element cannot reach them, so it would break them unseen.
wxString OVDeletionMgr::DescribeRulesNaming(const OVExperiment& experiment, const OVElement* element,
                                            const std::vector<OVElement*>& goingToo) {
  std::vector<const OVElement*> rules;
  for (const OVRule* r : RulesNamingElement(experiment, element->GetElementType(), element->GetElementID()))
    rules.push_back(r);
  std::vector<const OVElement*> blocks = OwnersOfBytesNaming(experiment, element, OVBlockType);
  std::vector<const OVElement*> trials = OwnersOfBytesNaming(experiment, element, OVTrialType);
  std::vector<const OVElement*> feedback = OwnersOfBytesNaming(experiment, element, OVEventType);
  std::vector<const OVElement*> settings = EventsWhoseSettingsName(experiment, element);
  std::vector<const OVElement*> scoring = EventsScoringBy(experiment, element);
  for (auto* owners : {&rules, &blocks, &trials, &feedback, &settings, &scoring}) LeaveOut(*owners, goingToo);
  wxString text;
  AddLine(text, NamedBySentence(_("The rule"), _("The rules"), rules, element));
  AddLine(text, NamedBySentence(_("The condition of the block"), _("The conditions of the blocks"), blocks, element));
  AddLine(text, NamedBySentence(_("The condition of the trial"), _("The conditions of the trials"), trials, element));
  AddLine(text, NamedBySentence(_("The feedback actions of the event"), _("The feedback actions of the events"),
                                feedback, element, true));
  AddLine(text,
          NamedBySentence(_("The settings of the event"), _("The settings of the events"), settings, element, true));
  AddLine(text, NamedBySentence(_("The Correct Response page of the event"),
                                _("The Correct Response pages of the events"), scoring, element));
  return text;
}

wxString OVDeletionMgr::DescribeFollowers(const OVExperiment& experiment, const OVElement* list) {
  return FollowersSentence(experiment, list, {});
}

bool OVDeletionMgr::Confirm(wxWindow* parent, const wxString& question) {
  return !TheConfirmer() || TheConfirmer()(parent, question + "\n\n" + _("Do you want to continue?"));
}

bool OVDeletionMgr::HandleDeletion(int removalType, bool askUser, bool carryOut) {
  if (!m_experiment || m_elements.empty()) return false;
  wxString reason;
  if (m_experiment->IsLocked(reason)) {
    wxLogError("%s", reason);
    return false;
  }
  if (askUser && TheConfirmer()) {
    wxString question;
    if (!m_cause.empty())
      question = wxString::Format(_("%s deletes %s."), m_cause,
                                  CountsAndNamesInWords(std::vector<const OVElement*>(m_elements.begin(), m_elements.end())));
    // Elements going together may lead to the same sentence (two responses ticked for one key):
    // it is said once.
    std::vector<wxString> said;
    for (const OVElement* e : m_elements)
      for (const wxString& line : wxSplit(DescribeUses(*m_experiment, e, m_elements), '\n', '\0'))
        if (!line.empty() && std::find(said.begin(), said.end(), line) == said.end()) {
          said.push_back(line);
          AddLine(question, line);
        }
    if (!question.empty() && !Confirm(m_parent, question)) return false;
  }
  if (!carryOut) return true;
  if (removalType == Cut) {
    OVClipboard& clip = OVClipboard::GetRef();
    clip.Clear();
    for (const OVElement* e : m_elements) clip.Add(e);
    clip.MarkAsCut();
  }
  bool removed = false;
  for (OVElement* e : m_elements) removed = m_experiment->DeleteElementAndPurgeLinks(e) || removed;
  return removed;
}

}  // namespace Orvane
