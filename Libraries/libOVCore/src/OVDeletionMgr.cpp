#include "OVCore/OVDeletionMgr.h"

#include <wx/log.h>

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

wxString OVDeletionMgr::DescribeUses(const OVExperiment& experiment, const OVElement* element) {
  unsigned users = 0;
  for (int t = 0; t < OVElementTypeCount; ++t) {
    const OVElementsList* list = experiment.GetElementsList(static_cast<OVElementType>(t));
    for (unsigned i = 0; i < list->Size(); ++i)
      if ((*list)[i] != element && (*list)[i]->IsChild(element)) ++users;
  }
  if (element->GetElementType() == OVResponseType)
    users += experiment.UseCountFromEventsForThisResponse(element->GetElementID());
  if (element->GetElementType() == OVTagSetType)
    users += static_cast<const OVTagSet*>(element)->GetNumberOfUsedTags() ? 1 : 0;
  wxString text;
  if (users)
    text = wxString::Format(_("The %s \"%s\" is used in %u place(s); those links will be removed."),
                            element->GetTypeName().Lower(), element->GetName(), users);
  const wxString rules = DescribeRulesNaming(experiment, element);
  return text.empty() || rules.empty() ? text + rules : text + "\n" + rules;
}

// Rules keep element ids inside their stored forms, so deleting the element breaks them unseen.
wxString OVDeletionMgr::DescribeRulesNaming(const OVExperiment& experiment, const OVElement* element) {
  wxString names;
  for (const OVRule* r : RulesNamingElement(experiment, element->GetElementType(), element->GetElementID()))
    names += (names.empty() ? "\"" : ", \"") + r->GetName() + "\"";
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
      const wxString uses = DescribeUses(*m_experiment, e);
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
