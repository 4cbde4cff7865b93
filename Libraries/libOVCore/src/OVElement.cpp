#include "OVCore/OVElement.h"

#include "OVCore/OVExperiment.h"

namespace Orvane {

const wxString OVElement::m_ElementTypeName[OVElementTypeCount] = {
    "Block",        "Trial",         "Event",         "Trial Variable",    "Rule",      "Response",
    "Input Device", "Stimulus File", "Stimulus List", "Participant Group", "Parameter", "Tag Set",
    "Tag"};

wxString OVElement::TypeDisplayName(int type) {
  return IsConcreteElementType(type) ? m_ElementTypeName[type] : wxString("Element");
}

wxString OVElement::TypeDisplayNameWithArticle(int type) {
  const wxString name = TypeDisplayName(type);
  return (wxString("AEIOU").find(name[0]) != wxString::npos ? "an " : "a ") + name;
}

void Minimal_OVElement::SetName(const wxString& name) { m_name = OVExperiment::CleanElementName(name); }

OVElement::OVElement(OVElementType type, OVExperiment* experiment)
    : Minimal_OVElement(type, experiment ? experiment->NewElementID() : 0), m_experiment(experiment) {}

OVElement::OVElement(const OVElement& other)
    : Minimal_OVElement(other.m_type, other.m_id),
      m_experiment(other.m_experiment),
      m_sourceExperiment(other.GetExperimentOrSource()),
      m_note(other.m_note),
      m_sortKey(other.m_sortKey),
      m_selected(other.m_selected) {
  m_name = other.m_name;
}

OVElement& OVElement::operator=(const OVElement& other) {
  // Identity (id, type, owning experiment) stays; the edited values come over.
  if (&other != this) {
    m_name = other.m_name;
    m_note = other.m_note;
    m_sortKey = other.m_sortKey;
    m_selected = other.m_selected;
  }
  return *this;
}

void OVElement::AdoptExperiment(OVExperiment* experiment) {
  // An editing copy has no experiment; its links keep resolving in the source's.
  if (experiment)
    SetOwner(experiment);
  else {
    if (m_experiment) m_sourceExperiment = m_experiment;
    m_experiment = nullptr;
  }
}

void OVElement::SetOwner(OVExperiment* experiment) { m_experiment = experiment; }

bool OVElement::LinkChild(OVElement*, uint32_t, int) { return false; }
bool OVElement::UnlinkChild(const Minimal_OVElement*) { return false; }
bool OVElement::IsChild(const Minimal_OVElement*) const { return false; }
int OVElement::FindChild(const Minimal_OVElement*) const { return -1; }
bool OVElement::MoveChild(unsigned, unsigned) { return false; }

}  // namespace Orvane
