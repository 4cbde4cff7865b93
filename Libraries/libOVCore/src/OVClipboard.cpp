#include "OVCore/OVClipboard.h"

#include "OVCore/OVExperiment.h"

namespace Orvane {

OVClipboard& OVClipboard::GetRef() {
  static OVClipboard clipboard;
  return clipboard;
}

void OVClipboard::Clear() {
  m_items.clear();
  m_type = OVAnyElementType;
}

bool OVClipboard::Add(const OVElement* element) {
  if (!element || (m_type != OVAnyElementType && element->GetElementType() != m_type)) return false;
  // The copy keeps resolving its links in the source experiment while that is open; pasting
  // drops links that do not resolve in the target.
  m_items.emplace_back(element->CopyForExperiment(nullptr));
  m_type = element->GetElementType();
  return true;
}

bool OVClipboard::GetNewInstances(std::vector<OVElement*>& out, OVExperiment* experiment) const {
  if (!experiment || m_items.empty()) return false;
  for (const auto& item : m_items) {
    OVElement* copy = item->CopyForExperiment(nullptr);
    // A fresh id, then links re-resolved in the target experiment.
    copy->m_id = experiment->NewElementID();
    copy->SetOwner(experiment);
    copy->MarkAsEditingCopy(false);
    out.push_back(copy);
  }
  return true;
}

wxString OVClipboard::GetNewName(const wxString& name, OVExperiment* experiment) const {
  if (!experiment) return name;
  const OVElementsList* list = experiment->GetElementsList(m_type == OVAnyElementType ? OVBlockType : m_type);
  if (!list || !list->FindElement(name, nullptr)) return name;
  const wxString first = name + " copy";
  if (!list->FindElement(first, nullptr)) return first;
  for (unsigned n = 2;; ++n) {
    const wxString candidate = wxString::Format("%s copy %u", name, n);
    if (!list->FindElement(candidate, nullptr)) return candidate;
  }
}

}  // namespace Orvane
