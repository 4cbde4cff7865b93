#include "OVCore/OVDeletionMgr.h"

#include <wx/log.h>

#include <algorithm>
#include <array>
#include <vector>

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

// The elements whose links name the target, each once, leaving out those removed with it. A tag's
// own set holds it rather than uses it; a tag set is used by whatever uses its tags; responses
// and stimulus lists are named by events' settings.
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
  if (element->GetElementType() == OVResponseType) events = experiment.EventsUsingResponse(element->GetElementID());
  if (element->GetElementType() == OVStimListType) events = experiment.EventsUsingStimList(element->GetElementID());
  for (const OVEvent* e : events)
    if (std::find(users.begin(), users.end(), e) == users.end()) users.push_back(e);
  users.erase(std::remove_if(users.begin(), users.end(),
                             [&goingToo](const OVElement* u) { return AmongThem(goingToo, u); }),
              users.end());
  return users;
}

// "2 blocks and 1 participant group"
wxString CountsInWords(const std::vector<const OVElement*>& users) {
  std::array<unsigned, OVElementTypeCount> counts{};
  for (const OVElement* u : users) ++counts[u->GetElementType()];
  std::vector<wxString> parts;
  for (int t = 0; t < OVElementTypeCount; ++t)
    if (counts[t])
      parts.push_back(wxString::Format("%u %s%s", counts[t], OVElement::TypeDisplayName(t).Lower(),
                                       counts[t] == 1 ? "" : "s"));
  wxString text;
  for (size_t i = 0; i < parts.size(); ++i)
    text += (i == 0 ? "" : i + 1 == parts.size() ? _(" and ") : wxString(", ")) + parts[i];
  return text;
}

// The users by name, for kinds of use the lists' link boxes do not show: "Word", "Probe" and 3 more.
wxString NamesInWords(const std::vector<const OVElement*>& users) {
  constexpr size_t kNamed = 5;
  wxString text;
  for (size_t i = 0; i < users.size() && i < kNamed; ++i) text += (i ? ", \"" : "\"") + users[i]->GetName() + "\"";
  if (users.size() > kNamed) text += wxString::Format(_(" and %zu more"), users.size() - kNamed);
  return text;
}
}  // namespace

wxString OVDeletionMgr::DescribeUses(const OVExperiment& experiment, const OVElement* element,
                                     const std::vector<OVElement*>& goingToo) {
  const std::vector<const OVElement*> users = Users(experiment, element, goingToo);
  wxString text;
  if (!users.empty()) {
    wxString who = CountsInWords(users);
    if (element->GetElementType() == OVStimListType) who += " (" + NamesInWords(users) + ")";
    text = wxString::Format(_("The %s \"%s\" is used by %s. It will be removed from them."),
                            element->GetTypeName().Lower(), element->GetName(), who);
  }
  const wxString rules = DescribeRulesNaming(experiment, element, goingToo);
  return text.empty() || rules.empty() ? text + rules : text + "\n" + rules;
}

// Rules keep element ids inside their stored forms, so deleting the element breaks them unseen.
wxString OVDeletionMgr::DescribeRulesNaming(const OVExperiment& experiment, const OVElement* element,
                                            const std::vector<OVElement*>& goingToo) {
  wxString names;
  for (const OVRule* r : RulesNamingElement(experiment, element->GetElementType(), element->GetElementID()))
    if (!AmongThem(goingToo, r)) names += (names.empty() ? "\"" : ", \"") + r->GetName() + "\"";
  if (names.empty()) return wxString();
  return wxString::Format(_("The rules %s name the %s \"%s\"; runs stop at them until they are changed."), names,
                          element->GetTypeName().Lower(), element->GetName());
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
    for (const OVElement* e : m_elements) {
      const wxString uses = DescribeUses(*m_experiment, e, m_elements);
      if (!uses.empty()) question += (question.empty() ? "" : "\n") + uses;
    }
    if (!question.empty() && !TheConfirmer()(m_parent, question + "\n\n" + _("Do you want to continue?"))) return false;
  }
  if (!carryOut) return true;
  if (removalType == Cut) {
    OVClipboard& clip = OVClipboard::GetRef();
    clip.Clear();
    for (const OVElement* e : m_elements) clip.Add(e);
  }
  bool removed = false;
  for (OVElement* e : m_elements) removed = m_experiment->DeleteElementAndPurgeLinks(e) || removed;
  return removed;
}

}  // namespace Orvane
