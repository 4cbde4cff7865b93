/*
 * Holds one experiment as a wxWidgets document and owns its elements in one list per element type.
 * Elements refer to each other by id, so adding settles an id that is free across all the lists,
 * and deleting first purges what refers to the element. Opening loads the file and then warns
 * about lost links and event problems; saving rewrites stimulus paths for the target folder before
 * writing. For a run, a separate copy is made through the file format and its list-driven events
 * are expanded in that copy. Stimulus paths resolve against the document's current file name, so
 * the order of rewriting paths and changing that name matters.
 */
#include "OVCore/OVExperiment.h"

#include "OVCore/EventSettingsCheck.h"
#include "OVCore/OVClipboard.h"
#include "OVCore/OVStimulusPaths.h"
#include "OVListExpansion.h"
#include "OrvaneSDK/OVSdkQuestions.h"

#include <algorithm>
#include <atomic>
#include <set>

#include <wx/filename.h>
#include <wx/window.h>
#include <wx/log.h>
#include <wx/utils.h>

namespace Orvane {

// Gives wxWidgets the class information that CLASSINFO needs below, so the document template can
// create an experiment through the default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(OVExperiment, wxDocument);

namespace {
// Counts live OVExperiment objects, not windows: a temporary copy such as the one
// GetExpandedExperiment builds counts as well while it exists.
std::atomic<int> g_numOpen{0};
const char* const kPlatform = "Linux";
}  // namespace

// Each list is created for the type that equals its index, so m_lists[type] can be used directly
// with any concrete type. Much of the code below relies on this and does not test the pointers.
OVExperiment::OVExperiment() : m_platform(kPlatform), m_sensorPatch(std::make_shared<OVSensorPatch>()) {
  for (int t = 0; t < OVElementTypeCount; ++t) {
    m_lists[t].reset(new OVElementsList(static_cast<OVElementType>(t)));
    m_lists[t]->SetOwner(this);
  }
  ++g_numOpen;
}

OVExperiment::~OVExperiment() {
  // The clipboard is told while the elements still exist, before any list is emptied.
  OVClipboard::ForgetSource(this);
  // Elements first, while the lists they link through still exist.
  for (auto& l : m_lists) l->DeleteAllElements();
  --g_numOpen;
}

int OVExperiment::GetNumOpen() { return g_numOpen.load(); }

wxDocTemplate* OVExperiment::CreateOneWxDocTemplate(wxDocManager* manager, wxClassInfo* viewClass) {
  // Both extensions can be picked in the file dialog, but ov5 is the default one for a new file.
  return new wxDocTemplate(manager, "Orvane Experiment", "*.ov5;*.ov4", "", "ov5", "Orvane Experiment",
                           "Orvane Experiment View", CLASSINFO(OVExperiment), viewClass);
}

// --- lock --------------------------------------------------------------------------------------
bool OVExperiment::IsLocked(wxString& reason) const {
  // The lock is tested first, so an experiment that is both locked and run-only gets the message
  // about unlocking. When neither applies, reason is left as the caller passed it.
  if (m_isLocked)
    reason = _("This experiment is locked. Unlock it (Experiment menu, Lock) before making changes.");
  else if (m_runOnly)
    reason = _("This experiment can only be run; it cannot be changed.");
  else
    return false;
  return true;
}

bool OVExperiment::LockAndSave() {
  // The lock has to be set before saving so that the file can carry it. If saving fails, the
  // previous state comes back, so an experiment that was unlocked does not stay locked in memory
  // alone.
  const bool wasLocked = m_isLocked;
  m_isLocked = true;
  // wxDocument::Save() returns success without writing when an already saved document has no
  // changes, so the document must be marked as modified first.
  Modify(true);
  if (Save()) return true;
  m_isLocked = wasLocked;
  return false;
}

void OVExperiment::Unlock() {
  if (m_isLocked) {
    // Unlike LockAndSave this does not write the file; the change waits for the next save. The
    // run-only state is separate and is not lifted here.
    m_isLocked = false;
    Modify(true);
  }
}

// Guard for code about to change the design: it returns normally if changes are allowed, and
// otherwise throws with the text from IsLocked.
void OVExperiment::ThrowExceptionIfExperimentIsLockedOrRunOnly() const {
  wxString reason;
  if (IsLocked(reason)) throw OVExperimentLockedError(reason);
}

// --- elements ----------------------------------------------------------------------------------
OVElementsList* OVExperiment::GetElementsList(OVElementType type) {
  // OVAnyElementType and other values that are not concrete have no slot in m_lists, so they give
  // null instead of an index outside the array.
  return IsConcreteElementType(type) ? m_lists[type].get() : nullptr;
}

const OVElementsList* OVExperiment::GetElementsList(OVElementType type) const {
  return IsConcreteElementType(type) ? m_lists[type].get() : nullptr;
}

OVElement* OVExperiment::GetElementByTypeAndID(OVElementType type, uint32_t id) const {
  // Searches the lists in type order and returns the first match. A search by id alone is
  // meaningful because AddNewElement avoids ids already in use by an element of any type.
  if (type == OVAnyElementType) {
    for (const auto& l : m_lists)
      if (OVElement* e = l->LookupElementPtrByID(id)) return e;
    return nullptr;
  }
  return IsConcreteElementType(type) ? m_lists[type]->LookupElementPtrByID(id) : nullptr;
}

uint32_t OVExperiment::NewElementID() {
  // 0 means "no element" in stored links, and the top value is reserved by the collections.
  if (m_nextElementID == 0 || m_nextElementID == 0xFFFFFFFFu) m_nextElementID = 1;
  while (GetElementByTypeAndID(OVAnyElementType, m_nextElementID)) ++m_nextElementID;
  // The counter ends up one past the id handed out. With the counter at 7 and elements 7 and 8
  // present, the loop stops at 9, 9 is returned and the counter becomes 10.
  return m_nextElementID++;
}

void OVExperiment::GiveBackUnusedElementID(uint32_t id) {
  // Only the id handed out last can be taken back, and not if an element already has it. With the
  // counter at 10, giving back 9 sets it to 9, while giving back 5 changes nothing.
  if (id != 0 && id + 1 == m_nextElementID && !GetElementByTypeAndID(OVAnyElementType, id)) m_nextElementID = id;
}

// An element keeps the id it brings if that is nonzero and free in all lists; otherwise it gets a
// new one, so callers should read the id after this call. A null element or one without a concrete
// type is refused before anything is changed. The document is not marked as modified here;
// LoadInputPlugin and CreateDefaultResponses do that themselves.
int OVExperiment::AddNewElement(OVElement* element, int position) {
  if (!element || !IsConcreteElementType(element->GetElementType())) return OVElementsList::AddFailedNullElement;
  if (element->m_id == 0 || GetElementByTypeAndID(OVAnyElementType, element->m_id)) element->m_id = NewElementID();
  element->SetOwner(this);
  element->MarkAsEditingCopy(false);
  return m_lists[element->GetElementType()]->AddElement(element, position);
}

void OVExperiment::OnElementCopiedByCollectionAssignment(OVElement* copy, uint32_t sourceID) {
  (void)copy;
  // Keeps the counter ahead of ids that arrive with copied elements: with the counter at 12, a
  // source id of 40 moves it to 41. The top value is left out because adding one would wrap to 0,
  // which means no element.
  if (sourceID >= m_nextElementID && sourceID != 0xFFFFFFFFu) m_nextElementID = sourceID + 1;
}

// Removes references to the element but not the element itself, which must still be alive because
// its type and id are read here. After the general pass over all elements, the branches handle
// references that are held by id: responses in events, stimulus lists in events and in
// synchronized lists, and tags in stimulus lists. A new kind of reference by id needs its own step
// here.
void OVExperiment::PurgeAllLinksTo(const OVElement* element) {
  for (auto& l : m_lists)
    for (unsigned i = 0; i < l->Size(); ++i)
      if (OVElement* e = (*l)[i]) e->PurgeLinksTo(element);
  if (element->GetElementType() == OVResponseType) {
    for (unsigned i = 0; i < m_lists[OVEventType]->Size(); ++i)
      static_cast<OVEvent*>((*m_lists[OVEventType])[i])->PurgeResponse(static_cast<int32_t>(element->GetElementID()));
  } else if (element->GetElementType() == OVStimListType) {
    for (unsigned i = 0; i < m_lists[OVEventType]->Size(); ++i) {
      auto* ev = static_cast<OVEvent*>((*m_lists[OVEventType])[i]);
      // 0 is the stored form of "no list", the same value EventsUsingStimList refuses to search
      // for.
      if (ev->GetStimListID() == element->GetElementID()) ev->SetStimListID(0);
    }
    // Lists synchronized with it keep the sublists they have, on their own.
    for (unsigned i = 0; i < m_lists[OVStimListType]->Size(); ++i) {
      auto* list = static_cast<OVStimList*>((*m_lists[OVStimListType])[i]);
      if (list->GetSyncWardenID() == element->GetElementID()) list->SyncSublistsToGivenStimList(nullptr);
    }
  } else if (element->GetElementType() == OVTagType) {
    for (unsigned i = 0; i < m_lists[OVStimListType]->Size(); ++i)
      static_cast<OVStimList*>((*m_lists[OVStimListType])[i])->ForgetTag(element->GetElementID());
  }
}

bool OVExperiment::DeleteElementAndPurgeLinks(OVElement* element) {
  if (!element || !IsConcreteElementType(element->GetElementType())) return false;
  OVElementsList* list = m_lists[element->GetElementType()].get();
  // An element that is not in this experiment's own list is refused, so nothing of another
  // document gets purged or deleted.
  if (list->GetElementIndex(element) < 0) return false;
  if (element->GetElementType() == OVTagSetType) {
    auto* set = static_cast<OVTagSet*>(element);
    const OVLinkT& tags = set->GetCollectionOfUsedTags_deprecated();
    // The tags are gathered first because deleting one purges links to it from all elements, this
    // set included, which would change the collection while it is being walked.
    std::vector<OVElement*> owned;
    for (unsigned i = 0; i < tags.GetCount(); ++i)
      if (OVElement* t = tags.GetElementPtr(i)) owned.push_back(t);
    for (OVElement* t : owned) {
      // The set's flag decides whether its tags are deleted with it or stay in the experiment with
      // no parent set.
      if (set->GetDeleteTagsFlag())
        DeleteElementAndPurgeLinks(t);
      else
        static_cast<OVTag*>(t)->SetParentTagsetID(0);
    }
  }
  PurgeAllLinksTo(element);
  // The name is kept under type and id so that NameOfDeletedElement can still give it later. This
  // and the purge must come before the list deletes the element, since both read from it.
  m_deletedNames[{element->GetElementType(), element->GetElementID()}] = element->GetName();
  list->DeleteElement(static_cast<Minimal_OVElement*>(element));
  Modify(true);
  return true;
}

wxString OVExperiment::NameOfDeletedElement(OVElementType type, uint32_t id) const {
  // An empty result means that no deletion was recorded for this type and id.
  const auto found = m_deletedNames.find({type, id});
  return found == m_deletedNames.end() ? wxString() : found->second;
}

// --- names -------------------------------------------------------------------------------------
wxString OVExperiment::CleanElementName(const wxString& name) {
  // Each line-breaking character becomes one space, so the length stays the same: "Block", a
  // newline and "A" give "Block A".
  wxString out(name);
  for (auto it = out.begin(); it != out.end(); ++it) {
    if (IsLineBreakingChar(static_cast<wxUniChar>(*it).GetValue())) *it = ' ';
  }
  return out;
}

// Returns the message to show, or an empty string if the name can be used. For a type without a
// list only the empty-name test applies.
wxString OVExperiment::ProblemWithElementName(OVElementType type, const wxString& name,
                                              const Minimal_OVElement* self) const {
  const wxString clean = CleanElementName(name);
  // Trimming serves only the emptiness test, so a name made of spaces is refused. The duplicate
  // search uses the cleaned name with its outer spaces still in place.
  wxString trimmed(clean);
  trimmed.Trim(true).Trim(false);
  if (trimmed.empty())
    return wxString::Format(_("Please enter a name for the %s."), OVElement::TypeDisplayName(type).Lower());
  const OVElementsList* list = GetElementsList(type);
  if (list && list->FindElement(clean, self))
    return wxString::Format(_("The name \"%s\" is already used by another %s. Please choose a different name."), clean,
                            OVElement::TypeDisplayName(type).Lower());
  return wxString();
}

bool OVExperiment::CheckElementName_ShowMessageIfDuplicate(OVElementType type, const wxString& name,
                                                           const Minimal_OVElement* self) const {
  // Reports any problem found, so an empty name is logged and refused here too, not just a
  // duplicate.
  const wxString problem = ProblemWithElementName(type, name, self);
  if (problem.empty()) return true;
  wxLogError("%s", problem);
  return false;
}

wxString OVExperiment::MakeUniqueName(OVElementType type, const wxString& base) const {
  // Takes the lowest free number, counting from 1: with "Trial 1" and "Trial 3" in use, the base
  // "Trial" gives "Trial 2". The bare base is never tried; CreateDefaultResponses tests that
  // itself before calling.
  const OVElementsList* list = GetElementsList(type);
  for (unsigned n = 1;; ++n) {
    const wxString candidate = wxString::Format("%s %u", base, n);
    if (!list || !list->FindElement(candidate, nullptr)) return candidate;
  }
}

// --- opening -----------------------------------------------------------------------------------
bool OVExperiment::DoesExperimentHaveDifferentPlatform() const { return m_platform != kPlatform; }

wxString OVExperiment::DescribeCreatingPlatform() const {
  const wxString lower = m_platform.Lower();
  // The tests look at the start of the text, which matters because "darwin" also contains "win"
  // and would otherwise be taken for Windows.
  if (lower.StartsWith("win")) return "a Windows computer";
  if (lower.StartsWith("mac") || lower.StartsWith("darwin") || lower.Contains("os x")) return "a Mac";
  if (lower.StartsWith("linux")) return "a Linux computer";
  // The text comes from the file: only printable characters, and not a page of them.
  wxString shown;
  for (wxUniChar c : m_platform)
    if (c >= 0x20 && c != 0x7f && shown.size() < 40) shown += c;
  return shown.empty() ? wxString("another kind of computer")
                       : wxString::Format("a computer of the kind \"%s\"", shown);
}

wxString OVExperiment::NewerOptionalFeaturesWhichFailedToLoadFromDisk() const {
  wxString out;
  for (const auto& s : m_unknownSections) {
    if (!out.empty()) out += ", ";
    // The section key packs four characters into one number, highest byte first: 0x41424344
    // becomes "ABCD". The fifth element ends the string.
    char tag[5] = {char(s.first >> 24), char(s.first >> 16), char(s.first >> 8), char(s.first), 0};
    out += wxString::FromAscii(tag);
  }
  return out;
}

// --- running -----------------------------------------------------------------------------------
bool OVExperiment::HasEnoughBTEs() const {
  // Looks for a single complete chain of block, trial and event, and stops at the first one. Links
  // that do not lead to an element are skipped, and neither group membership nor selection is
  // considered.
  const OVElementsList& blocks = *m_lists[OVBlockType];
  for (unsigned b = 0; b < blocks.Size(); ++b) {
    const OVUsedElements& trials = static_cast<OVBlock*>(blocks[b])->GetUsedTrials();
    for (unsigned t = 0; t < trials.GetCount(); ++t) {
      const auto* trial = static_cast<const OVTrial*>(trials.GetElementPtr(t));
      if (!trial) continue;
      const OVUsedElements& events = trial->GetUsedEvents();
      for (unsigned e = 0; e < events.GetCount(); ++e)
        if (events.GetElementPtr(e)) return true;
    }
  }
  return false;
}

bool OVExperiment::InstructCompiledExperimentBuilderToBuild(ICompiledExperimentBuilder& builder,
                                                            wxString& error) const {
  // The builder is not called at all for a design without such a chain; error then holds text
  // meant for the user.
  if (!HasEnoughBTEs()) {
    error =
        _("You need to have at least one block, one trial, and one event linked together before you can run an "
          "experiment.");
    return false;
  }
  return builder.BuildFromExperiment(*this, error);
}

// Makes an independent copy by serializing this experiment and loading the bytes into a new one,
// so expansion never touches the original. The caller owns the result and must delete it; null
// means that loading or expanding failed and the reason was logged. Selection is carried over by
// type and id at the end, so elements that have no counterpart in the copy are skipped.
OVExperiment* OVExperiment::GetExpandedExperiment() const {
  std::unique_ptr<OVExperiment> copy(new OVExperiment);
  wxString problem;
  const std::vector<uint8_t> bytes = SerializeToBytes();
  if (!copy->LoadFromBytes(bytes.data(), bytes.size(), problem)) {
    wxLogError("%s", problem);
    return nullptr;
  }
  // These are copied after loading, so that nothing read from the bytes can replace them.
  copy->m_isLocked = m_isLocked;
  copy->m_backgroundColour = m_backgroundColour;
  copy->m_deletedNames = m_deletedNames;
  // The copy needs this file name before its stimulus paths are rewritten, since relative paths
  // resolve against the folder of that name.
  copy->SetFilename(GetFilename());
  if (!ExpandEventsThatUseLists(*copy, problem)) {
    wxLogError("%s", problem);
    return nullptr;
  }
  // The copy becomes a document of its own (untitled, or saved elsewhere): its stimuli are named
  // in full while it still resolves them against this experiment's folder.
  copy->RewriteStimulusPaths([](const wxString& full) { return full; });
  // Selection marks (which blocks the user picked to run) are not part of the file.
  for (int t = 0; t < OVElementTypeCount; ++t)
    for (unsigned i = 0; i < m_lists[t]->Size(); ++i)
      if (OVElement* e = copy->m_lists[t]->LookupElementPtrByID((*m_lists[t])[i]->GetElementID()))
        e->SetSelected((*m_lists[t])[i]->IsSelected());
  return copy.release();
}

OVParticipantGroup* OVExperiment::GetGroupElementByName(const wxString& name) const {
  return static_cast<OVParticipantGroup*>(m_lists[OVParticipantGroupType]->FindElement(name, nullptr));
}

OVParticipantGroup* OVExperiment::GetDefaultGroup() const {
  const OVElementsList& groups = *m_lists[OVParticipantGroupType];
  // The default is simply the first group in list order. Without groups the result is null, which
  // GetBlocksToRun takes to mean all blocks.
  return groups.Empty() ? nullptr : static_cast<OVParticipantGroup*>(groups[0]);
}

// With no group, or one that uses all blocks, the order is that of the block list; otherwise it is
// the order of the group's own links. The pointers still belong to the experiment.
std::vector<OVBlock*> OVExperiment::GetBlocksToRun(const OVParticipantGroup* group) const {
  std::vector<OVBlock*> out;
  if (!group || group->m_usesAllBlocks) {
    const OVElementsList& blocks = *m_lists[OVBlockType];
    for (unsigned i = 0; i < blocks.Size(); ++i) out.push_back(static_cast<OVBlock*>(blocks[i]));
    return out;
  }
  // Blocks are looked up by id in this experiment, so the result holds its own blocks even if the
  // group came from another copy. Links whose block is gone are left out.
  const OVUsedElements& used = group->GetBlocksUsedByTheGroup();
  for (unsigned i = 0; i < used.GetCount(); ++i)
    if (OVElement* b = GetElementByTypeAndID(OVBlockType, used.GetID(static_cast<int>(i))))
      out.push_back(static_cast<OVBlock*>(b));
  return out;
}

bool OVExperiment::IsLackingAnInputDevice() const { return m_lists[OVInputDeviceType]->Empty(); }

wxString OVExperiment::GetExperimentFolder() const {
  // An experiment without a file name falls back to the current working directory.
  // ResolveStimulusPath does not share this fallback: it passes an empty folder instead.
  return GetFilename().empty() ? wxGetCwd() : wxFileName(GetFilename()).GetPath();
}

wxString OVExperiment::ResolveStimulusPath(const wxString& stored) const {
  return Orvane::ResolveStimulusPath(stored, GetFilename().empty() ? wxString() : wxFileName(GetFilename()).GetPath());
}

// Hands the full path of each stimulus file, and then the paths in stimulus lists, to newStored
// and keeps what it returns. Returning the path unchanged makes the stored paths absolute;
// DoSaveDocument passes a function that makes them relative where possible. The document's file
// name must still be the one the stored paths belong to.
void OVExperiment::RewriteStimulusPaths(const std::function<wxString(const wxString&)>& newStored) {
  OVElementsList& files = *m_lists[OVStimFileType];
  for (unsigned i = 0; i < files.Size(); ++i) {
    auto* file = static_cast<OVStimFile*>(files[i]);
    const wxFileName stored(newStored(file->GetFullPath()));
    file->Set(stored.GetPath(), stored.GetFullName(), file->GetPlugInID());
  }
  OVElementsList& lists = *m_lists[OVStimListType];
  for (unsigned i = 0; i < lists.Size(); ++i) static_cast<OVStimList*>(lists[i])->RewriteItemFilePaths(newStored);
}

OVFolderPathVariable& OVExperiment::GetMutableFolderPathVariable(int id) {
  // The object is made on first request and reused afterwards. SwapContent empties this cache, so
  // a returned reference must not be kept across a swap.
  auto it = m_folderPathVariableObjects.find(id);
  if (it == m_folderPathVariableObjects.end()) {
    const wxString name =
        id == OVFolderPathVariable::FolderPathID ? wxString("ExperimentFolder") : m_folderPathVariables[id];
    it = m_folderPathVariableObjects.emplace(id, OVFolderPathVariable(this, id, name)).first;
  }
  return it->second;
}

wxString OVExperiment::SubstitutePathVariables(const wxString& path) const {
  // Works in one pass from left to right. Inserted values are not scanned again, so a value that
  // itself contains "$(" stays as it is and cannot cause endless replacement.
  wxString out;
  size_t i = 0;
  while (i < path.length()) {
    const size_t start = path.find("$(", i);
    if (start == wxString::npos) {
      out += path.Mid(i);
      break;
    }
    const size_t end = path.find(')', start + 2);
    // An opening "$(" without a closing bracket is ordinary text, and the rest of the path is
    // copied unchanged.
    if (end == wxString::npos) {
      out += path.Mid(i);
      break;
    }
    out += path.Mid(i, start - i);
    // In "a/$(X)/b" start is 2 and end is 5, so the name is the one character at 4 and scanning
    // goes on at 6. The two built-in names are tested first and therefore win over environment
    // variables of the same name.
    const wxString name = path.Mid(start + 2, end - start - 2);
    wxString value;
    if (name == "ExperimentFolder") {
      value = GetExperimentFolder();
    } else if (name == "Home") {
      value = wxGetHomeDir();
    } else if (!wxGetEnv(name, &value)) {
      value = path.Mid(start, end - start + 1);  // unknown: left as written
    }
    out += value;
    i = end + 1;
  }
  return out;
}

// --- inputs ------------------------------------------------------------------------------------
std::vector<int32_t> OVExperiment::GetUsedInputPlugInIDs() const {
  std::vector<int32_t> ids;
  const OVElementsList& devices = *m_lists[OVInputDeviceType];
  for (unsigned i = 0; i < devices.Size(); ++i) ids.push_back(static_cast<OVInputDevice*>(devices[i])->GetPlugInID());
  return ids;
}

OVInputDevice* OVExperiment::GetInputDevice(int32_t plugInID) const {
  const OVElementsList& devices = *m_lists[OVInputDeviceType];
  for (unsigned i = 0; i < devices.Size(); ++i)
    if (static_cast<OVInputDevice*>(devices[i])->GetPlugInID() == plugInID)
      return static_cast<OVInputDevice*>(devices[i]);
  return nullptr;
}

OVInputDevice* OVExperiment::LoadInputPlugin(int32_t plugInID) {
  // Calling this again for the same plug-in returns the existing device and leaves the document
  // unmodified, so repeated calls add no second device.
  if (OVInputDevice* d = GetInputDevice(plugInID)) return d;
  auto* d = new OVInputDevice(this);
  d->SetPlugInID(plugInID);
  d->SetName(wxString::Format("Input %d", plugInID));
  AddNewElement(d);
  Modify(true);
  return d;
}

bool OVExperiment::RemoveInputPluginFromExperiment(int32_t plugInID) {
  OVInputDevice* d = GetInputDevice(plugInID);
  if (!d) return false;
  // The responses go first and are purged from the events that use them. If the experiment has no
  // device for the plug-in, the function has already returned and any such responses stay.
  DeleteThePlugInsResponses(plugInID);
  return DeleteElementAndPurgeLinks(d);
}

unsigned OVExperiment::DeleteThePlugInsResponses(int32_t plugInID) {
  // Deleting changes the response list, so the matches are collected before the first one is
  // removed.
  std::vector<OVElement*> doomed;
  const OVElementsList& responses = *m_lists[OVResponseType];
  for (unsigned i = 0; i < responses.Size(); ++i)
    if (static_cast<OVResponse*>(responses[i])->GetPlugInID() == plugInID) doomed.push_back(responses[i]);
  for (OVElement* r : doomed) DeleteElementAndPurgeLinks(r);
  return static_cast<unsigned>(doomed.size());
}

void OVExperiment::CreateDefaultResponses(int32_t plugInID,
                                          const std::vector<std::pair<wxString, OVPlugInData>>& defaults) {
  for (const auto& d : defaults) {
    auto* r = new OVResponse(this);
    r->SetNewSDKResponsePlugInID(plugInID);
    r->SetResponseData(d.second);
    // Each response is added before the next name is chosen, so repeated defaults are told apart
    // too: two entries named "a" become "a" and "a 1" if neither name was in use.
    r->SetName(m_lists[OVResponseType]->FindElement(d.first, nullptr) ? MakeUniqueName(OVResponseType, d.first)
                                                                      : d.first);
    AddNewElement(r);
  }
  if (!defaults.empty()) Modify(true);
}

unsigned OVExperiment::UseCountFromEventsForThisResponse(uint32_t responseID) const {
  // Counts events, not mentions: an event that names the response in several places counts once.
  return static_cast<unsigned>(EventsUsingResponse(responseID).size());
}

std::vector<const OVEvent*> OVExperiment::EventsUsingResponse(uint32_t responseID) const {
  std::vector<const OVEvent*> users;
  const OVElementsList& events = *m_lists[OVEventType];
  for (unsigned i = 0; i < events.Size(); ++i) {
    const auto* e = static_cast<const OVEvent*>(events[i]);
    // A response can be used in two places: among those the event accepts, or in the response
    // lists of its summary entries, which hold ids as signed numbers. Either one is enough.
    bool uses = e->GetAcceptedResponses().GetIndexByID(responseID) >= 0;
    for (const auto& c : e->GetSummaryInformationForEventEditorGUI())
      uses = uses || std::find(c->m_responses.begin(), c->m_responses.end(), static_cast<int32_t>(responseID)) !=
                         c->m_responses.end();
    if (uses) users.push_back(e);
  }
  return users;
}

std::vector<const OVEvent*> OVExperiment::EventsUsingStimList(uint32_t listID) const {
  std::vector<const OVEvent*> users;
  const OVElementsList& events = *m_lists[OVEventType];
  for (unsigned i = 0; i < events.Size(); ++i) {
    const auto* e = static_cast<const OVEvent*>(events[i]);
    // Events without a list store 0, so without the first test a search for 0 would return all of
    // those.
    if (listID != 0 && e->GetStimListID() == listID) users.push_back(e);
  }
  return users;
}

// --- options -----------------------------------------------------------------------------------
const OVPlugInData* OVExperiment::GetPlugInSettings(int32_t plugInID) const {
  auto it = m_plugInSettings.find(plugInID);
  // Null means that no settings are stored for the plug-in, which differs from settings that are
  // stored but empty.
  return it == m_plugInSettings.end() ? nullptr : &it->second;
}

void OVExperiment::SetPlugInSettings(int32_t plugInID, const OVPlugInData& data) { m_plugInSettings[plugInID] = data; }

// --- content swap --------------------------------------------------------------------------------
void OVExperiment::SwapContent(OVExperiment& other) {
  // Only the content changes sides; the file name, the views and the modified state stay with
  // their documents. A new member that belongs to the stored content has to be added here, or it
  // stays behind with the wrong experiment.
  std::swap(m_lists, other.m_lists);
  std::swap(m_nextElementID, other.m_nextElementID);
  std::swap(m_runOnly, other.m_runOnly);
  std::swap(m_purgedLinkCount, other.m_purgedLinkCount);
  std::swap(m_linksPurgedWhileReading, other.m_linksPurgedWhileReading);
  std::swap(m_deletedNames, other.m_deletedNames);
  std::swap(m_loadedFormatVersion, other.m_loadedFormatVersion);
  std::swap(m_platform, other.m_platform);
  std::swap(m_errorCodes, other.m_errorCodes);
  std::swap(m_saveDataOptions, other.m_saveDataOptions);
  std::swap(m_sensorPatch, other.m_sensorPatch);
  std::swap(m_stimuliManagement, other.m_stimuliManagement);
  std::swap(m_plugInSettings, other.m_plugInSettings);
  std::swap(m_folderPathVariables, other.m_folderPathVariables);
  std::swap(m_unknownSections, other.m_unknownSections);
  std::swap(m_metadata, other.m_metadata);
  std::swap(m_isLocked, other.m_isLocked);
  std::swap(m_backgroundColour, other.m_backgroundColour);
  // The event-log choice is stored with the experiment; the rest of the run options are not.
  const bool saveLog = m_runOptions.GetSaveInternalEventLog(), append = m_runOptions.GetAppendLogExtension();
  m_runOptions.SetSaveInternalEventLog(other.m_runOptions.GetSaveInternalEventLog());
  m_runOptions.SetAppendLogExtension(other.m_runOptions.GetAppendLogExtension());
  other.m_runOptions.SetSaveInternalEventLog(saveLog);
  other.m_runOptions.SetAppendLogExtension(append);
  // Variable objects point at their experiment and take their names from the stored table.
  m_folderPathVariableObjects.clear();
  other.m_folderPathVariableObjects.clear();
  // The swapped lists still name their former experiment as owner. Without this step they would
  // point at the wrong document, and at a destroyed one once the other is gone.
  AdoptElements();
  other.AdoptElements();
}

void OVExperiment::AdoptElements() {
  for (auto& l : m_lists) l->SetOwner(this);
}

// --- wx document ---------------------------------------------------------------------------------
bool OVExperiment::DoOpenDocument(const wxString& file) {
  wxString error;
  if (!LoadFromFile(file, error)) {
    wxLogError("%s", error);
    return false;
  }
  // The user who opens it is told that the design shown lacks what the file linked; an
  // unattended run refuses such a file itself, naming what is missing.
  if (OrvaneSDK::OVSdkQuestions::IsUnattended()) return true;
  // Gives one warning for each lost link, so an entry with a count of 3 produces three lines.
  for (const PurgedLinks& purged : m_linksPurgedWhileReading)
    for (unsigned i = 0; i < purged.count; ++i) wxLogWarning("%s", OVLinkT::UnresolvedLinkText(purged.targetType));
  // So are events whose settings a run refuses, in the run's words.
  for (const wxString& line : EventProblems(*this)) wxLogWarning("%s", line);
  return true;
}

bool OVExperiment::OnSaveDocument(const wxString& file) {
  // The base class calls DoSaveDocument and takes over the new file name on success. The
  // recent-file list is therefore not touched by a failed save.
  if (!wxDocument::OnSaveDocument(file)) return false;
  // Save As does this itself; Save (also from the question on closing) did not, so a file
  // opened before others fell out of the list however recently it was saved.
  // Only a document the user sees: unattended runs save expanded copies that are no one's recent file.
  wxView* view = GetFirstView();
  wxWindow* frame = view ? view->GetFrame() : nullptr;
  if (wxDocManager* manager = GetDocumentManager(); manager && frame && frame->IsShown())
    manager->AddFileToHistory(file);
  return true;
}

bool OVExperiment::DoSaveDocument(const wxString& file) {
  // Stimuli in or under the experiment's folder are stored relative to it, so the folder can be
  // copied or moved whole; saved elsewhere, every stimulus still names the same file.
  const wxString folder = wxFileName(file).GetPath();
  // This runs while the document still has its old name, so existing paths resolve against the old
  // folder before being made relative to the new one. With the target folder /exp, /exp/pics/a.png
  // is stored as pics/a.png.
  RewriteStimulusPaths([&](const wxString& full) { return StimulusPathToStore(full, folder); });
  wxString error;
  if (SaveToFile(file, error)) return true;
  // Relative paths were made for the new folder: back to full paths while the old name holds.
  const wxString oldName = GetFilename();
  // The new name is borrowed for a moment so that the paths just made relative resolve against the
  // folder they were made for; under the old name, pics/a.png could point to a different file.
  // Afterwards the old name returns and the stimuli keep full paths, which no longer depend on
  // either folder.
  SetFilename(file);
  RewriteStimulusPaths([](const wxString& full) { return full; });
  SetFilename(oldName);
  wxLogError("%s", error);
  return false;
}

}  // namespace Orvane
