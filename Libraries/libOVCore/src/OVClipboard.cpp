#include "OVCore/OVClipboard.h"

#include "OVCore/OVExperiment.h"

#include <wx/filename.h>

namespace Orvane {

namespace {
// The experiment the content was copied from, while it is open. A plain pointer, so experiments
// closing at any time (even after the clipboard itself is gone) can clear it.
const OVExperiment* g_source = nullptr;

// A copy that belongs to no experiment, not even as an editing copy's source, so it outlives
// the experiment it came from.
template <class T>
std::unique_ptr<T> Detached(const T& element) {
  auto copy = std::make_unique<T>(nullptr);
  *copy = element;
  return copy;
}

wxString UnusedName(const wxString& name, OVElementType type, const OVExperiment& experiment) {
  const OVElementsList* list = experiment.GetElementsList(type);
  if (!list || !list->FindElement(name, nullptr)) return name;
  const wxString first = name + " copy";
  if (!list->FindElement(first, nullptr)) return first;
  for (unsigned n = 2;; ++n) {
    const wxString candidate = wxString::Format("%s copy %u", name, n);
    if (!list->FindElement(candidate, nullptr)) return candidate;
  }
}

// Links to what a paste elsewhere re-created take the new ids; links to anything else of those
// kinds would name an unrelated element there and go.
void Relink(OVLinkT& links, const std::map<uint32_t, uint32_t>& ids) {
  for (unsigned i = links.GetCount(); i-- > 0;) {
    const auto found = ids.find(links.GetID(static_cast<int>(i)));
    if (found == ids.end())
      links.RemoveElementByIndex(i);
    else
      links.SetID(i, static_cast<int>(found->second));
  }
}

void Relink(OVElement& element, const std::map<uint32_t, uint32_t>& ids) {
  // Nothing resolves while the ids change: the old ones belong to the source.
  element.SetOwner(nullptr);
  if (auto* event = dynamic_cast<OVEvent*>(&element)) {
    Relink(event->GetUsedStimFiles(), ids);
    if (event->IsListEvent()) {
      const auto found = ids.find(event->GetStimListID());
      event->SetStimListID(found == ids.end() ? 0u : found->second);
    }
  } else if (auto* trial = dynamic_cast<OVTrial*>(&element))
    Relink(trial->GetUsedEvents(), ids);
  else if (auto* block = dynamic_cast<OVBlock*>(&element))
    Relink(block->GetUsedTrials(), ids);
}

// A list whose items name their files by full path, following no other list.
std::unique_ptr<OVStimList> DetachedList(const OVStimList& list) {
  auto copy = Detached(list);
  for (size_t i = 0; i < copy->m_items.size(); ++i) {
    const wxString full = list.GetItemFilePath(list.m_items[i]);
    if (full.empty()) continue;
    const wxScopedCharBuffer utf8 = full.utf8_str();
    copy->m_items[i].m_data.assign(utf8.data(), utf8.data() + utf8.length());
    copy->m_items[i].m_stimFileID = 0;
  }
  copy->SyncSublistsToGivenStimList(nullptr);
  copy->GetSublistLinks().RemoveAllElements();
  return copy;
}

std::unique_ptr<OVStimFile> DetachedFile(const OVStimFile& file) {
  auto copy = Detached(file);
  const wxFileName full(file.GetFullPath());
  copy->Set(full.GetPath(), full.GetFullName(), file.GetPlugInID());
  return copy;
}

OVStimFile* SameFileIn(const OVExperiment& experiment, const OVStimFile& file) {
  const OVElementsList& files = *experiment.GetElementsList(OVStimFileType);
  for (unsigned i = 0; i < files.Size(); ++i) {
    auto* f = static_cast<OVStimFile*>(files[i]);
    if (f->GetPlugInID() == file.GetPlugInID() && f->GetFullPath() == file.GetFullPath()) return f;
  }
  return nullptr;
}
}  // namespace

OVClipboard& OVClipboard::GetRef() {
  static OVClipboard clipboard;
  return clipboard;
}

void OVClipboard::ForgetSource(const OVExperiment* experiment) {
  if (g_source == experiment) g_source = nullptr;
}

void OVClipboard::Clear() {
  m_items.clear();
  m_dependencies.clear();
  m_type = OVAnyElementType;
  g_source = nullptr;
}

bool OVClipboard::Add(const OVElement* element) {
  if (!element || (m_type != OVAnyElementType && element->GetElementType() != m_type)) return false;
  const OVExperiment* source = element->GetExperimentOrSource();
  if (m_items.empty()) g_source = source;
  if (source) AddDependencies(*element, *source);
  // The copy keeps resolving its links in the source experiment; a paste into the source itself
  // links what the original links.
  m_items.emplace_back(element->CopyForExperiment(nullptr));
  m_type = element->GetElementType();
  return true;
}

void OVClipboard::AddDependencies(const OVElement& element, const OVExperiment& source) {
  if (const auto* event = dynamic_cast<const OVEvent*>(&element)) {
    for (unsigned i = 0; i < event->GetNumberOfUsedStimFiles(); ++i) AddDependency(event->GetStimFile(i), source);
    if (event->IsListEvent()) AddDependency(source.GetElement<OVStimList>(event->GetStimListID()), source);
  } else if (const auto* trial = dynamic_cast<const OVTrial*>(&element)) {
    for (unsigned i = 0; i < trial->GetNumberOfUsedEvents(); ++i)
      AddDependency(trial->GetUsedEvents().GetElementPtr(i), source);
  } else if (const auto* block = dynamic_cast<const OVBlock*>(&element)) {
    for (unsigned i = 0; i < block->GetNumberOfUsedTrials(); ++i)
      AddDependency(block->GetUsedTrials().GetElementPtr(i), source);
  }
}

void OVClipboard::AddDependency(const OVElement* element, const OVExperiment& source) {
  if (!element) return;
  for (const auto& d : m_dependencies)
    if (d->GetElementType() == element->GetElementType() && d->GetElementID() == element->GetElementID()) return;
  AddDependencies(*element, source);
  std::unique_ptr<OVElement> copy;
  if (const auto* file = dynamic_cast<const OVStimFile*>(element))
    copy = DetachedFile(*file);
  else if (const auto* list = dynamic_cast<const OVStimList*>(element))
    copy = DetachedList(*list);
  else if (const auto* event = dynamic_cast<const OVEvent*>(element))
    copy = Detached(*event);
  else if (const auto* trial = dynamic_cast<const OVTrial*>(element))
    copy = Detached(*trial);
  else
    return;
  copy->m_id = element->GetElementID();
  m_dependencies.push_back(std::move(copy));
}

std::map<uint32_t, uint32_t> OVClipboard::RecreateDependencies(OVExperiment& target) const {
  std::map<uint32_t, uint32_t> ids;
  for (const auto& d : m_dependencies) {
    if (const auto* file = dynamic_cast<const OVStimFile*>(d.get()))
      if (const OVStimFile* same = SameFileIn(target, *file)) {
        ids[d->GetElementID()] = same->GetElementID();
        continue;
      }
    OVElement* copy = d->CopyForExperiment(nullptr);
    Relink(*copy, ids);
    copy->SetName(UnusedName(copy->GetName(), copy->GetElementType(), target));
    copy->m_id = 0;
    if (target.AddNewElement(copy) < 0) {
      delete copy;
      continue;
    }
    ids[d->GetElementID()] = copy->GetElementID();
  }
  return ids;
}

bool OVClipboard::GetNewInstances(std::vector<OVElement*>& out, OVExperiment* experiment) const {
  if (!experiment || m_items.empty()) return false;
  const bool elsewhere = experiment != g_source;
  const std::map<uint32_t, uint32_t> ids = elsewhere ? RecreateDependencies(*experiment) : std::map<uint32_t, uint32_t>();
  for (const auto& item : m_items) {
    OVElement* copy = item->CopyForExperiment(nullptr);
    if (elsewhere) Relink(*copy, ids);
    // A fresh id, then links re-resolved in the target experiment.
    copy->m_id = experiment->NewElementID();
    copy->SetOwner(experiment);
    copy->RefreshChildElementPointers();
    copy->MarkAsEditingCopy(false);
    out.push_back(copy);
  }
  return true;
}

wxString OVClipboard::GetNewName(const wxString& name, OVExperiment* experiment) const {
  if (!experiment) return name;
  return UnusedName(name, m_type == OVAnyElementType ? OVBlockType : m_type, *experiment);
}

}  // namespace Orvane
