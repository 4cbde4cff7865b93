/*
 * Gives elements their shared base behaviour: display names of types, a name with a program-wide
 * change counter, copying, and the link to the owning experiment. Names set through SetName are
 * cleaned first and then go through AssignName, which counts real changes for NameChangeCount. The
 * child-link methods refuse here, so an element kind without children needs no code for them.
 */
#include "OVCore/OVElement.h"

#include "OVCore/OVExperiment.h"

#include <atomic>

namespace Orvane {

// Indexed by the element type's number, so the order here must follow the enum.
const wxString OVElement::m_ElementTypeName[OVElementTypeCount] = {
    "Block",        "Trial",         "Event",         "Trial Variable",    "Rule",      "Response",
    "Input Device", "Stimulus File", "Stimulus List", "Participant Group", "Parameter", "Tag Set",
    "Tag"};

wxString OVElement::TypeDisplayName(int type) {
  return IsConcreteElementType(type) ? m_ElementTypeName[type] : wxString("Element");
}

// The article goes by the first letter: "Event" gives "an Event", "Block" gives "a Block".
wxString OVElement::TypeDisplayNameWithArticle(int type) {
  const wxString name = TypeDisplayName(type);
  return (wxString("AEIOU").find(name[0]) != wxString::npos ? "an " : "a ") + name;
}

namespace {
std::atomic<unsigned long> g_nameChanges{0};
}  // namespace

unsigned long Minimal_OVElement::NameChangeCount() { return g_nameChanges.load(std::memory_order_acquire); }

// An equal name returns early, so the counter moves only when a name really changed.
void Minimal_OVElement::AssignName(const wxString& name) {
  if (m_name == name) return;
  m_name = name;
  g_nameChanges.fetch_add(1, std::memory_order_acq_rel);
}

void Minimal_OVElement::SetName(const wxString& name) { AssignName(OVExperiment::CleanElementName(name)); }

OVElement::OVElement(OVElementType type, OVExperiment* experiment)
    : Minimal_OVElement(type, experiment ? experiment->NewElementID() : 0), m_experiment(experiment) {}

// Unlike assignment, a copy takes over the id too, and remembers where its links resolve.
OVElement::OVElement(const OVElement& other)
    : Minimal_OVElement(other.m_type, other.m_id, other.GetName()),
      m_experiment(other.m_experiment),
      m_sourceExperiment(other.GetExperimentOrSource()),
      m_note(other.m_note),
      m_sortKey(other.m_sortKey),
      m_selected(other.m_selected) {}

OVElement& OVElement::operator=(const OVElement& other) {
  // Identity (id, type, owning experiment) stays; the edited values come over.
  if (&other != this) {
    AssignName(other.GetName());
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
    // A second call with null keeps the source remembered by the first.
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
