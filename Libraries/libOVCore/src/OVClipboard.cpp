#include "OVCore/OVClipboard.h"

#include "OVCore/OVExperiment.h"

#include <wx/filename.h>
#include <wx/intl.h>

#include "OrvaneSDK/OVSdkEventInstance.h"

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

// Links of a kind a paste cannot bring go; `what` names them for the note.
void DropLinks(OVLinkT& links, const wxString& what, std::vector<wxString>& lost) {
  if (links.GetCount() == 0) return;
  links.RemoveAllElements();
  lost.push_back(what);
}

void RelinkEvent(OVEvent& event, const std::map<uint32_t, uint32_t>& ids, std::vector<wxString>& lost) {
  Relink(event.GetUsedStimFiles(), ids);
  if (event.IsListEvent()) {
    const auto found = ids.find(event.GetStimListID());
    event.SetStimListID(found == ids.end() ? 0u : found->second);
  }
  if (event.m_timeLimitKind == OVEvent::VariableTimeLimit && event.m_timeLimitVariableID != 0) {
    const auto found = ids.find(event.m_timeLimitVariableID);
    if (found != ids.end()) event.m_timeLimitVariableID = found->second;
  }
  Relink(event.GetAcceptedResponses(), ids);
  event.RenameResponseIDs(ids);
  if (event.IsUsingResponsesBasedOnTags()) {
    event.SetTagSetID_ForCorrectResponses(-1);
    lost.push_back(_("its correct responses by tag"));
  }
  DropLinks(event.GetUsedTags(), _("its tags"), lost);
  // The event's plug-in keeps these ids in its own settings, where they cannot be renamed.
  if (OrvaneSDK::OVSdkEventInstance* object = event.GetSdkObject())
    if (object->GetUsedTrialVariableIDs(nullptr) > 0) lost.push_back(_("the location or colour trial variable it uses"));
}

// The element's links renamed for the paste elsewhere; what it had to leave out.
std::vector<wxString> Relink(OVElement& element, const std::map<uint32_t, uint32_t>& ids) {
  // Nothing resolves while the ids change: the old ones belong to the source.
  element.SetOwner(nullptr);
  std::vector<wxString> lost;
  if (auto* event = dynamic_cast<OVEvent*>(&element)) {
    RelinkEvent(*event, ids, lost);
  } else if (auto* trial = dynamic_cast<OVTrial*>(&element)) {
    Relink(trial->GetUsedEvents(), ids);
    DropLinks(trial->GetUsedTags(), _("its tags"), lost);
    DropLinks(trial->GetRuleLinks(), _("its rules"), lost);
  } else if (auto* block = dynamic_cast<OVBlock*>(&element)) {
    Relink(block->GetUsedTrials(), ids);
    DropLinks(block->GetRuleLinks(), _("its rules"), lost);
  }
  return lost;
}

wxString KindName(OVElementType type) {
  switch (type) {
    case OVBlockType:
      return _("Block");
    case OVTrialType:
      return _("Trial");
    case OVEventType:
      return _("Event");
    case OVStimListType:
      return _("Stimulus list");
    default:
      return _("Element");
  }
}

void NoteWhatWasLeftOut(const OVElement& element, const std::vector<wxString>& lost,
                        std::vector<wxString>* notBrought) {
  if (lost.empty() || !notBrought) return;
  wxString line = wxString::Format("%s \"%s\": ", KindName(element.GetElementType()), element.GetName());
  for (size_t i = 0; i < lost.size(); ++i) line += (i ? ", " : "") + lost[i];
  notBrought->push_back(line);
}

// A list whose items name their files by full path, following no other list; its sublists and
// its items' tags stay behind (`lost` names them).
std::unique_ptr<OVStimList> DetachedList(const OVStimList& list, std::vector<wxString>& lost) {
  auto copy = Detached(list);
  bool tagged = false;
  for (auto& item : copy->m_items) {
    tagged = tagged || !item.m_tagIDs.empty();
    item.m_tagIDs.clear();
  }
  if (tagged) lost.push_back(_("its items' tags"));
  if (list.GetSublistLinks().GetCount() > 0) lost.push_back(_("its sublists"));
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

// The name, or a name an earlier paste gave to a copy of it ("Deadline copy", "Deadline copy 2").
bool IsNameOrCopyOf(const wxString& candidate, const wxString& name) {
  if (candidate == name || candidate == name + " copy") return true;
  wxString number;
  unsigned long n = 0;
  return candidate.StartsWith(name + " copy ", &number) && number.ToULong(&n) && n >= 2;
}

// A trial variable of the experiment with the same name, kind and levels, or a response with the
// same name, input and settings: the paste uses it instead of a copy.
OVElement* SameVariableOrResponseIn(const OVExperiment& experiment, const OVElement& wanted) {
  const OVElementsList& list = *experiment.GetElementsList(wanted.GetElementType());
  for (unsigned i = 0; i < list.Size(); ++i) {
    if (!IsNameOrCopyOf(list[i]->GetName(), wanted.GetName())) continue;
    if (const auto* v = dynamic_cast<const OVTrialVariable*>(&wanted)) {
      const auto* there = static_cast<const OVTrialVariable*>(list[i]);
      if (there->GetKind() != v->GetKind() || !there->GetVariable() || !v->GetVariable() ||
          there->GetSaveToDataFlag() != v->GetSaveToDataFlag())
        continue;
      const Tavrel::Var::Variable &a0 = *there->GetVariable(), &b0 = *v->GetVariable();
      if (a0.GetSelectionPolicy() != b0.GetSelectionPolicy() || a0.GetRestartPoint() != b0.GetRestartPoint() ||
          a0.GetPolicyFlag() != b0.GetPolicyFlag())
        continue;
      std::vector<wxString> a, b;
      for (const auto* level : there->GetVariable()->GetValueList()) a.push_back(Tavrel::Var::LevelLabel(*level));
      for (const auto* level : v->GetVariable()->GetValueList()) b.push_back(Tavrel::Var::LevelLabel(*level));
      if (a == b) return list[i];
    } else if (const auto* r = dynamic_cast<const OVResponse*>(&wanted)) {
      const auto* there = static_cast<const OVResponse*>(list[i]);
      if (there->GetPlugInID() == r->GetPlugInID() && there->GetResponseData() == r->GetResponseData()) return list[i];
    }
  }
  return nullptr;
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
  m_leftBehind.clear();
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
    if (event->m_timeLimitKind == OVEvent::VariableTimeLimit)
      AddDependency(source.GetElement<OVTrialVariable>(event->m_timeLimitVariableID), source);
    for (int32_t id : event->NamedResponseIDs())
      AddDependency(source.GetElement<OVResponse>(static_cast<uint32_t>(id)), source);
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
    copy = DetachedList(*list, m_leftBehind[list->GetElementID()]);
  else if (const auto* event = dynamic_cast<const OVEvent*>(element))
    copy = Detached(*event);
  else if (const auto* trial = dynamic_cast<const OVTrial*>(element))
    copy = Detached(*trial);
  else if (const auto* variable = dynamic_cast<const OVTrialVariable*>(element))
    copy = Detached(*variable);
  else if (const auto* response = dynamic_cast<const OVResponse*>(element))
    copy = Detached(*response);
  else
    return;
  copy->m_id = element->GetElementID();
  m_dependencies.push_back(std::move(copy));
}

std::map<uint32_t, uint32_t> OVClipboard::RecreateDependencies(OVExperiment& target,
                                                               std::vector<wxString>* notBrought) const {
  std::map<uint32_t, uint32_t> ids;
  for (const auto& d : m_dependencies) {
    const OVElement* same = nullptr;
    if (const auto* file = dynamic_cast<const OVStimFile*>(d.get()))
      same = SameFileIn(target, *file);
    else
      same = SameVariableOrResponseIn(target, *d);
    if (same) {
      ids[d->GetElementID()] = same->GetElementID();
      continue;
    }
    OVElement* copy = d->CopyForExperiment(nullptr);
    std::vector<wxString> lost = Relink(*copy, ids);
    const auto behind = m_leftBehind.find(d->GetElementID());
    if (behind != m_leftBehind.end()) lost.insert(lost.end(), behind->second.begin(), behind->second.end());
    copy->SetName(UnusedName(copy->GetName(), copy->GetElementType(), target));
    copy->m_id = 0;
    if (target.AddNewElement(copy) < 0) {
      delete copy;
      continue;
    }
    NoteWhatWasLeftOut(*d, lost, notBrought);
    ids[d->GetElementID()] = copy->GetElementID();
  }
  return ids;
}

bool OVClipboard::GetNewInstances(std::vector<OVElement*>& out, OVExperiment* experiment,
                                  std::vector<wxString>* notBrought) const {
  if (!experiment || m_items.empty()) return false;
  const bool elsewhere = experiment != g_source;
  const std::map<uint32_t, uint32_t> ids =
      elsewhere ? RecreateDependencies(*experiment, notBrought) : std::map<uint32_t, uint32_t>();
  for (const auto& item : m_items) {
    OVElement* copy = item->CopyForExperiment(nullptr);
    if (elsewhere) NoteWhatWasLeftOut(*copy, Relink(*copy, ids), notBrought);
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
