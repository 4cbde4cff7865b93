/*
 * Keeps the settings of an experiment's parameters as bytes inside their elements, and presents
 * those elements as a list searched by name. The collection stores nothing but its link to the
 * experiment, so each query reads the experiment's current element list. A form is split on
 * saving: name and description go to the element's name and note, the other settings to m_data
 * behind a two-byte header, while the type is set once on creation. A separate helper finds an
 * unused name by counting on from trailing digits.
 */
#include "OVCore/OVParameterCollection.h"

#include <algorithm>
#include <wx/mstream.h>

#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"

namespace Orvane {

OrderFormForParameterCreation::OrderFormForParameterCreation(const wxString& name, int type)
    : m_paramName(name), m_paramType(type) {}

namespace {

const uint8_t kRecordMark = 0x50;
const uint8_t kRecordVersion = 1;

// Every field but the name and type (the element's own) and the description (its note).
auto RecordFields(OrderFormForParameterCreation& r) {
  // Reading and writing share this tuple, so its order is the stored layout; changing it without a
  // new kRecordVersion would load old bytes into the wrong fields.
  return std::tie(r.m_initialText, r.m_initialCounterValue, r.m_collectionSizeLimit, r.m_saveToDataFile, r.m_hasMinimum,
                  r.m_hasMaximum, r.m_minimum, r.m_maximum, r.m_reserved);
}

}  // namespace

OrderFormForParameterCreation OVParameter::GetOrderForm() const {
  OrderFormForParameterCreation r(GetName(), m_paramType);
  r.m_description = GetNote();
  // Parameters stored before their settings were kept (empty or unknown bytes) get the defaults.
  if (m_data.size() >= 2 && m_data[0] == kRecordMark && m_data[1] == kRecordVersion) {
    wxMemoryInputStream mem(m_data.data() + 2, m_data.size() - 2);
    wxDataInputStream in(mem);
    // Read into a copy, so that bytes ending too early leave r with its defaults instead of a
    // half-filled form.
    OrderFormForParameterCreation stored = r;
    if (Fields::GetAll(in, RecordFields(stored))) r = stored;
  }
  return r;
}

// Leaves m_paramType alone: AddNewItem sets it beforehand, and ReplaceItem therefore keeps the old
// type whatever the form says.
void OVParameter::SetOrderForm(const OrderFormForParameterCreation& record) {
  SetName(record.m_paramName);
  SetNote(record.m_description);
  OrderFormForParameterCreation copy = record;
  wxMemoryOutputStream mem;
  wxDataOutputStream out(mem);
  Fields::Put(out, kRecordMark);
  Fields::Put(out, kRecordVersion);
  Fields::PutAll(out, RecordFields(copy));
  m_data.resize(mem.GetLength());
  mem.CopyTo(m_data.data(), m_data.size());
}

bool PerExperimentParameterCollection::IsKnownType(int type) {
  switch (type) {
    case OVParameter::Timer:
    case OVParameter::Counter:
    case OVParameter::Response:
    case OVParameter::Text:
    case OVParameter::CollectionOfTrials:
      return true;
    default:
      return false;
  }
}

// Zero without an experiment; At and FindItem rely on this to never reach through a null
// m_experiment.
unsigned PerExperimentParameterCollection::ItemCount() const {
  return m_experiment ? unsigned(m_experiment->GetElementsList(OVParameterType)->Size()) : 0;
}

OVParameter* PerExperimentParameterCollection::At(unsigned index) const {
  return index < ItemCount() ? m_experiment->GetElementAt<OVParameter>(index) : nullptr;
}

OrderFormForParameterCreation PerExperimentParameterCollection::ItemDataAtIndex(unsigned index) const {
  const OVParameter* p = At(index);
  return p ? p->GetOrderForm() : OrderFormForParameterCreation();
}

int PerExperimentParameterCollection::FindItem(const wxString& name) const {
  for (unsigned i = 0; i < ItemCount(); ++i)
    if (At(i)->GetName() == name) return int(i);
  return -1;
}

std::vector<wxString> PerExperimentParameterCollection::GetVisibleParamNamesVector() const {
  std::vector<wxString> names;
  for (unsigned i = 0; i < ItemCount(); ++i) names.push_back(At(i)->GetName());
  return names;
}

bool PerExperimentParameterCollection::AddNewItem(const OrderFormForParameterCreation& record) {
  if (!m_experiment || record.m_paramName.empty() || FindItem(record.m_paramName) >= 0 ||
      !IsKnownType(record.m_paramType))
    return false;
  auto* p = new OVParameter(m_experiment);
  p->m_paramType = record.m_paramType;
  p->SetOrderForm(record);
  // Element names lose control characters; the record's name must still find it.
  if (p->GetName() != record.m_paramName || m_experiment->AddNewElement(p) < 0) {
    // The experiment has not taken the element, so it is still ours to free.
    delete p;
    return false;
  }
  return true;
}

bool PerExperimentParameterCollection::ReplaceItem(const wxString& oldName,
                                                   const OrderFormForParameterCreation& record) {
  const int index = FindItem(oldName);
  if (index < 0 || record.m_paramName.empty()) return false;
  // Finding the item itself under the new name is fine, since its settings may change while the
  // name stays; another item's name is refused.
  const int other = FindItem(record.m_paramName);
  if (other >= 0 && other != index) return false;
  At(unsigned(index))->SetOrderForm(record);
  return true;
}

bool PerExperimentParameterCollection::RemoveItem(const wxString& name) {
  const int index = FindItem(name);
  return index >= 0 && m_experiment->DeleteElementAndPurgeLinks(At(unsigned(index)));
}

}  // namespace Orvane

namespace Tavrel {

// With "Cue9" taken, the stem is "Cue" and counting starts at 9, so "Cue9" is tried again and then
// "Cue10". A name without digits counts from 1: "Cue" gives "Cue1". Leading zeros are dropped, as
// "A07" goes on to "A7". The list is only read; adding the result is up to the caller.
wxString GetNewName(const wxString& wanted, std::vector<wxString>* names) {
  wxString stem = wanted;
  unsigned long long counter = 1;
  size_t digits = wanted.size();
  while (digits > 0 && wanted[digits - 1] >= '0' && wanted[digits - 1] <= '9') --digits;
  unsigned long long value = 0;
  // A run too long to count on from is left as part of the stem.
  if (digits < wanted.size() && wanted.Mid(digits).ToULongLong(&value) && value < (1ULL << 62)) {
    counter = value;
    stem = wanted.Left(digits);
  }
  wxString candidate = wanted;
  if (!names) return candidate;
  while (std::find(names->begin(), names->end(), candidate) != names->end())
    candidate = stem + wxString::Format("%llu", counter++);
  return candidate;
}

}  // namespace Tavrel
