/*
 * Implements the elements an experiment is built from. Groups link blocks, blocks link trials,
 * trials link events and tag sets link tags, each through a link list that stores element IDs with
 * extra data. Elements named by ID are looked up in the experiment, which an editing copy reaches
 * through its source. A trial derives its list-access numbers from the lists its events name, and
 * its block reads them from there. Stimulus lists keep items under their own ids and divide them
 * among sublists by share. The last part streams sublist tables and prepares events for previews.
 */
#include "OVCore/OVModelElements.h"

#include <algorithm>
#include <map>
#include <set>

#include <wx/datstrm.h>
#include <wx/filename.h>
#include <wx/mstream.h>

#include "OVCore/OVExperiment.h"
#include "OVCore/OVStimulusPaths.h"
#include "OrvaneSDK/OVSdkEventInstance.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"

namespace Orvane {

namespace {
// Inserts a link at a position of a link list (−1 or past the end appends).
bool LinkAt(OVLinkT& links, OVElement* child, uint32_t extra, int position) {
  // The add appends, so the new link sits at index last and has to be moved only when an earlier
  // position was asked for.
  if (!links.AddChildElement(child, extra)) return false;
  const unsigned last = links.GetCount() - 1;
  if (position >= 0 && static_cast<unsigned>(position) < last) {
    // Move the new link up to its place through adjacent exchanges (keeps every field).
    for (unsigned i = last; i > static_cast<unsigned>(position); --i) {
      // With links A B C and D added at position 1, D changes places with C, then with B, giving A
      // D B C.
      const unsigned id = links.GetID(static_cast<int>(i));
      const unsigned x = links.GetExtraData(static_cast<int>(i));
      links.SetID(i, static_cast<int>(links.GetID(static_cast<int>(i - 1))));
      links.SetExtraData(i, links.GetExtraData(static_cast<int>(i - 1)));
      // The slot now names another ID, so the element pointer kept for the old one has to be
      // dropped.
      links.SetElementPtr(i, nullptr);
      links.SetID(i - 1, static_cast<int>(id));
      links.SetExtraData(i - 1, x);
      links.SetElementPtr(i - 1, nullptr);
    }
  }
  return true;
}

// Takes one link out and shifts those between by one place, so the others keep their order: moving
// 0 to 2 turns A B C into B C A. An index past the end changes nothing and returns false.
bool MoveLink(OVLinkT& links, unsigned from, unsigned to) {
  const unsigned n = links.GetCount();
  if (from >= n || to >= n) return false;
  const unsigned id = links.GetID(static_cast<int>(from));
  const unsigned x = links.GetExtraData(static_cast<int>(from));
  // Adding -1 to the unsigned index wraps around, which amounts to stepping down by one. With from
  // equal to to the loop does not run and the link is written back over itself.
  const int step = to > from ? 1 : -1;
  for (unsigned i = from; i != to; i += step) {
    links.SetID(i, static_cast<int>(links.GetID(static_cast<int>(i + step))));
    links.SetExtraData(i, links.GetExtraData(static_cast<int>(i + step)));
    links.SetElementPtr(i, nullptr);
  }
  // The loop has overwritten the moved link's old slot, so it is restored from the saved id and
  // extra data.
  links.SetID(to, static_cast<int>(id));
  links.SetExtraData(to, x);
  links.SetElementPtr(to, nullptr);
  return true;
}
}  // namespace

// --- block -------------------------------------------------------------------------------------
OVBlock::OVBlock(OVExperiment* experiment)
    : OVElementT(experiment),
      m_trials(experiment, OVTrialType),
      m_rules(experiment, OVRuleType),
      m_pauseMessage("Please take a break.\nPress any key when you are ready to continue.") {}

// Refuses null and anything but a trial. The casts to OVTrial elsewhere in the block depend on
// this check.
bool OVBlock::LinkChild(OVElement* child, uint32_t extra, int position) {
  return child && child->GetElementType() == OVTrialType && LinkAt(m_trials, child, extra, position);
}
int OVBlock::FindChild(const Minimal_OVElement* child) const {
  return child ? m_trials.GetIndexByID(child->GetElementID()) : -1;
}
bool OVBlock::MoveChild(unsigned from, unsigned to) { return MoveLink(m_trials, from, to); }

bool OVBlock::RecursiveSearchDoesThisElementUseAnyStimList() const {
  // Stops at the first trial that uses a list; links without an element are passed over.
  for (unsigned i = 0; i < m_trials.GetCount(); ++i)
    if (const OVElement* t = m_trials.GetElementPtr(i))
      if (t->RecursiveSearchDoesThisElementUseAnyStimList()) return true;
  return false;
}

// Names the trials that have at least one list event and a nonzero shuffle setting, in block
// order. Two trials with the same name both appear.
std::vector<wxString> OVBlock::GetListOfTrialsUsingListAccessRandomization() const {
  std::vector<wxString> names;
  for (unsigned i = 0; i < m_trials.GetCount(); ++i) {
    const auto* t = static_cast<const OVTrial*>(m_trials.GetElementPtr(i));
    // Each of these calls recomputes the trial's list access from its current events, so no
    // earlier refresh is needed.
    if (t && t->GetReadOnlyReferenceToListAccess().HowManyStimlists() > 0 &&
        t->GetReadOnlyReferenceToListAccess().WhenToShuffle() != 0)
      names.push_back(t->GetName());
  }
  return names;
}

// Rules have a link list of their own, separate from the trials, and carry no extra data.
bool OVBlock::LinkRule(OVRule* rule) { return m_rules.AddChildElement(static_cast<OVElement*>(rule), 0); }
bool OVBlock::UnlinkRule(OVRule* rule) { return m_rules.RemoveUsedElement(static_cast<OVElement*>(rule)); }
bool OVBlock::UsesRule(const OVRule* rule) const {
  return m_rules.ContainsThisElement(static_cast<const OVElement*>(rule));
}

void OVBlock::GetTimeLimitExtraActionSettings(bool& on, unsigned& value, TimeLimitExtraActionUnits& unit) const {
  on = m_timeLimitOn;
  value = m_timeLimitValue;
  // Any stored unit other than Milliseconds is reported as Seconds, so callers have just two cases
  // to handle.
  unit = m_timeLimitUnit == Milliseconds ? Milliseconds : Seconds;
}
void OVBlock::SetTimeLimitExtraActionSettings(bool on, unsigned value, TimeLimitExtraActionUnits unit) {
  m_timeLimitOn = on;
  m_timeLimitValue = value;
  m_timeLimitUnit = unit;
}
void OVBlock::GetTrialLimitExtraActionSettings(bool& on, unsigned& count) const {
  on = m_trialLimitOn;
  count = m_trialLimitCount;
}
void OVBlock::SetTrialLimitExtraActionSettings(bool on, unsigned count) {
  m_trialLimitOn = on;
  m_trialLimitCount = count;
}
void OVBlock::GetPauseExtraActionSettings(bool& on, unsigned& every, wxString& message) const {
  on = m_pauseOn;
  every = m_pauseEvery;
  message = m_pauseMessage;
}
void OVBlock::SetPauseExtraActionSettings(bool on, unsigned every, const wxString& message) {
  m_pauseOn = on;
  m_pauseEvery = every;
  m_pauseMessage = message;
}

// --- trial -------------------------------------------------------------------------------------
OVTrial::OVTrial(OVExperiment* experiment)
    : OVElementT(experiment),
      m_events(experiment, OVEventType),
      m_rules(experiment, OVRuleType),
      m_tags(experiment, OVTagType) {}

bool OVTrial::LinkChild(OVElement* child, uint32_t extra, int position) {
  return child && child->GetElementType() == OVEventType && LinkAt(m_events, child, extra, position);
}
int OVTrial::FindChild(const Minimal_OVElement* child) const {
  return child ? m_events.GetIndexByID(child->GetElementID()) : -1;
}
bool OVTrial::MoveChild(unsigned from, unsigned to) { return MoveLink(m_events, from, to); }

// Collects list IDs in the order the events first use them, each once: events on lists 7, 3 and 7
// give 7, 3. That order also fixes the order of the sizes in GetReadOnlyReferenceToListAccess.
std::vector<uint32_t> OVTrial::GetUsedStimListIDs() const {
  std::vector<uint32_t> ids;
  for (unsigned i = 0; i < m_events.GetCount(); ++i) {
    const auto* e = static_cast<const OVEvent*>(m_events.GetElementPtr(i));
    if (e && e->IsListEvent() && std::find(ids.begin(), ids.end(), e->GetStimListID()) == ids.end())
      ids.push_back(e->GetStimListID());
  }
  return ids;
}

bool OVTrial::RecursiveSearchDoesThisElementUseAnyStimList() const { return !GetUsedStimListIDs().empty(); }

bool OVTrial::LinkRule(OVRule* rule) { return m_rules.AddChildElement(static_cast<OVElement*>(rule), 0); }
bool OVTrial::UnlinkRule(OVRule* rule) { return m_rules.RemoveUsedElement(static_cast<OVElement*>(rule)); }
bool OVTrial::UsesRule(const OVRule* rule) const {
  return m_rules.ContainsThisElement(static_cast<const OVElement*>(rule));
}

// Refreshes the trial's m_listAccess from its events and the current list sizes, then returns a
// reference to that same member. A later call on the trial therefore changes what an earlier
// reference shows; copy the values to keep them.
const ListAccessHelper& OVTrial::GetReadOnlyReferenceToListAccess() const {
  const std::vector<uint32_t> lists = GetUsedStimListIDs();
  m_listAccess.m_listCount = static_cast<unsigned>(lists.size());
  std::vector<unsigned> sizes;
  for (uint32_t id : lists) {
    const OVExperiment* x = GetExperimentOrSource();
    const OVStimList* l = x ? x->GetElement<OVStimList>(id) : nullptr;
    // A list that cannot be found counts as empty, which brings the crossed and the smallest-list
    // results down to 0.
    sizes.push_back(l ? l->GetItemCount() : 0);
  }
  // A trial without list events counts as one item.
  unsigned count = 1;
  if (!sizes.empty()) {
    // Lists of 4 and 3 items give 12 when crossed, 4 when unpaired (the longest list) and 3 for
    // any other pairing (the shortest).
    switch (m_listAccess.m_pairing) {
      case ListAccessHelper::Crossed: {
        unsigned long long product = 1;
        // Capping after each factor keeps the next product within 64 bits and the result within an
        // unsigned int.
        for (unsigned s : sizes) product = std::min<unsigned long long>(product * s, 0xFFFFFFFFull);
        count = static_cast<unsigned>(product);
        break;
      }
      case ListAccessHelper::Unpaired:
        count = *std::max_element(sizes.begin(), sizes.end());
        break;
      default:
        count = *std::min_element(sizes.begin(), sizes.end());
        break;
    }
  }
  m_listAccess.m_itemCount = count;
  return m_listAccess;
}

void OVTrial::SetListAccessConfiguration(int whenToShuffle, int pairing) {
  m_listAccess.m_whenToShuffle = whenToShuffle;
  m_listAccess.m_pairing = pairing;
}

// --- feedback ----------------------------------------------------------------------------------
OVFeedback* OVFeedbackSet::Find(int condition, int responseId) {
  // The condition and response id together are the key; AddFeedback keeps that pair unique.
  for (auto& f : m_feedbacks)
    if (f.m_condition == condition && f.m_responseId == responseId) return &f;
  return nullptr;
}
const OVFeedback* OVFeedbackSet::Find(int condition, int responseId) const {
  return const_cast<OVFeedbackSet*>(this)->Find(condition, responseId);
}
// Returns the existing feedback when the pair is already there, with its settings untouched. The
// reference points into m_feedbacks, so don't hold it across later additions or removals.
OVFeedback& OVFeedbackSet::AddFeedback(int condition, int responseId) {
  if (OVFeedback* f = Find(condition, responseId)) return *f;
  m_feedbacks.emplace_back();
  m_feedbacks.back().m_condition = condition;
  m_feedbacks.back().m_responseId = responseId;
  return m_feedbacks.back();
}
bool OVFeedbackSet::RemoveFeedback(int condition, int responseId) {
  for (auto it = m_feedbacks.begin(); it != m_feedbacks.end(); ++it)
    if (it->m_condition == condition && it->m_responseId == responseId) {
      m_feedbacks.erase(it);
      return true;
    }
  return false;
}
// The target index is the feedback's place in the finished order: moving 0 to 2 turns A B C D into
// B C A D.
bool OVFeedbackSet::MoveFeedback(size_t from, size_t to) {
  if (from >= m_feedbacks.size() || to >= m_feedbacks.size()) return false;
  OVFeedback f = m_feedbacks[from];
  m_feedbacks.erase(m_feedbacks.begin() + static_cast<long>(from));
  // The erase has already closed the gap, so this index needs no adjustment for moves towards the
  // end; the last index becomes an insert at the end.
  m_feedbacks.insert(m_feedbacks.begin() + static_cast<long>(to), f);
  return true;
}

// --- stimulus file -----------------------------------------------------------------------------
wxString OVStimFile::GetFullPath() const {
  // An editing copy resolves in the experiment of its source.
  const wxString stored = wxFileName(m_folder, m_fileName).GetFullPath();
  const OVExperiment* experiment = GetExperimentOrSource();
  return experiment ? experiment->ResolveStimulusPath(stored) : ResolveStimulusPath(stored, wxString());
}

void OVStimFile::Set(const wxString& folder, const wxString& fileName, int32_t plugInID) {
  m_folder = folder;
  m_fileName = fileName;
  m_plugInID = plugInID;
}

// --- participant group -------------------------------------------------------------------------
OVParticipantGroup::OVParticipantGroup(OVExperiment* experiment)
    : OVElementT(experiment), m_blocks(experiment, OVBlockType) {}

bool OVParticipantGroup::LinkChild(OVElement* child, uint32_t extra, int position) {
  return child && child->GetElementType() == OVBlockType && LinkAt(m_blocks, child, extra, position);
}
int OVParticipantGroup::FindChild(const Minimal_OVElement* child) const {
  return child ? m_blocks.GetIndexByID(child->GetElementID()) : -1;
}

// --- tags --------------------------------------------------------------------------------------
OVTagSet* OVTag::GetParentTagset() const {
  const OVExperiment* x = GetExperimentOrSource();
  return x ? x->GetElement<OVTagSet>(m_parentTagSetID) : nullptr;
}

wxString OVTag::GetLongName_PrependsTagSetNameToTag() const {
  const OVTagSet* set = GetParentTagset();
  return set ? set->GetName() + ": " + GetName() : GetName();
}

OVTagSet::OVTagSet(OVExperiment* experiment) : OVElementT(experiment), m_tags(experiment, OVTagType) {}

// Creates a tag, registers it with the experiment and links it here. Returns null without an
// experiment, when the set already has a tag of that name, or when registration fails.
OVTag* OVTagSet::AddTag(const wxString& name, int position) {
  // An editing copy adds its tags to the experiment of the set it was made from.
  OVExperiment* experiment = GetExperimentOrSource();
  if (!experiment) return nullptr;
  // Cleaning comes before the comparison, so two inputs that clean to the same name count as
  // duplicates.
  const wxString clean = OVExperiment::CleanElementName(name);
  for (unsigned i = 0; i < m_tags.GetCount(); ++i)
    if (const OVElement* t = m_tags.GetElementPtr(i))
      if (t->GetName() == clean) return nullptr;
  auto* tag = new OVTag(experiment);
  tag->SetName(clean);
  tag->SetParentTagsetID(GetElementID());
  // Registration comes before linking, so a refused tag leaves no link behind. A refused tag still
  // belongs to this method, which deletes it.
  if (experiment->AddNewElement(tag) < 0) {
    delete tag;
    return nullptr;
  }
  LinkAt(m_tags, tag, 0, position);
  return tag;
}

bool OVTagSet::LinkChild(OVElement* child, uint32_t extra, int position) {
  if (!child || child->GetElementType() != OVTagType || !LinkAt(m_tags, child, extra, position)) return false;
  // The tag also records its set, because GetParentTagset works from that ID and not from the
  // set's links.
  static_cast<OVTag*>(child)->SetParentTagsetID(GetElementID());
  return true;
}
int OVTagSet::FindChild(const Minimal_OVElement* child) const {
  return child ? m_tags.GetIndexByID(child->GetElementID()) : -1;
}

// --- stimulus list -----------------------------------------------------------------------------
OVStimList::OVStimList(OVExperiment* experiment) : OVElementT(experiment), m_sublists(experiment, OVStimListType) {}

// HasValidPluginID accepts exactly the types listed here, so a new list type has to be added to
// this switch.
bool OVStimList::IsKnownListType(int32_t listType) {
  switch (listType) {
    case 300:
    case 311:
    case 320:
    case 330:
    case 340:
    case 341:
    case 1000:
      return true;
    default:
      return false;
  }
}

bool OVStimList::HasValidPluginID() const { return IsKnownListType(m_listTypeID); }

// False means that the item is unknown or does not carry the tag.
bool OVStimList::RemoveTagFromItem(int32_t itemID, uint32_t tagID) {
  for (auto& i : m_items)
    if (i.m_id == itemID) {
      auto it = std::find(i.m_tagIDs.begin(), i.m_tagIDs.end(), tagID);
      if (it == i.m_tagIDs.end()) return false;
      i.m_tagIDs.erase(it);
      return true;
    }
  return false;
}

// Works in two passes, because the number of uses of a file is known only after every item has
// been seen.
void OVStimList::FillItemSummaries(std::vector<PublicDataSummaryForListItem>& out) const {
  out.clear();
  out.reserve(m_items.size());
  std::map<wxString, int64_t> uses;
  for (const auto& i : m_items) {
    PublicDataSummaryForListItem summary;
    summary.m_itemID = i.m_id;
    summary.m_label = i.m_label;
    summary.m_text = i.m_label;
    summary.m_filePath = GetItemFilePath(i);
    if (!summary.m_filePath.empty()) {
      summary.m_detail = wxFileName(summary.m_filePath).GetPath();
      ++uses[summary.m_filePath];
    }
    out.push_back(summary);
  }
  // Stores how many other items use the same file: a file held by three items gives each of them
  // 2. Items without a path keep the default value.
  for (auto& summary : out)
    if (!summary.m_filePath.empty()) summary.m_value = uses[summary.m_filePath] - 1;
}

namespace {
// The path is held in the item's data as UTF-8 bytes without a terminator, so the length has to be
// passed along.
wxString StoredItemPath(const OVStimList::Item& item) {
  return wxString::FromUTF8(reinterpret_cast<const char*>(item.m_data.data()), item.m_data.size());
}
void SetStoredItemPath(OVStimList::Item& item, const wxString& path) {
  const wxScopedCharBuffer utf8 = path.utf8_str();
  item.m_data.assign(utf8.data(), utf8.data() + utf8.length());
}
}  // namespace

// Stores the resolved path and labels the item with the file name alone. The reference points into
// m_items and may dangle once another item is added or removed.
OVStimList::Item& OVStimList::AddFileItem(const wxString& path) {
  const wxString full = FullItemPath(path);
  Item& item = AddItem(wxFileName(full).GetFullName());
  SetStoredItemPath(item, full);
  return item;
}

// A linked stimulus file takes precedence over the path in the item's own data. Returns an empty
// string when neither applies.
wxString OVStimList::GetItemFilePath(const Item& item) const {
  const OVStimFile* file =
      item.m_stimFileID && GetExperiment() ? GetExperiment()->GetElement<OVStimFile>(item.m_stimFileID) : nullptr;
  if (file) return file->GetFullPath();
  // In lists of other types the data is not a path and must not be read as one.
  if (!IsFileListType(m_listTypeID) || item.m_data.empty()) return wxString();
  return FullItemPath(StoredItemPath(item));
}

wxString OVStimList::FullItemPath(const wxString& path) const {
  // An editing copy (the list editor's) resolves in the experiment of its source.
  const OVExperiment* experiment = GetExperimentOrSource();
  return experiment ? experiment->ResolveStimulusPath(path) : ResolveStimulusPath(path, wxString());
}

// The callback receives the resolved path, and what it returns is stored unchanged. Items that
// name a stimulus file are skipped, since their own data does not hold the path in use.
void OVStimList::RewriteItemFilePaths(const std::function<wxString(const wxString&)>& newStored) {
  if (!IsFileListType(m_listTypeID)) return;
  for (Item& item : m_items)
    if (!item.m_stimFileID && !item.m_data.empty()) SetStoredItemPath(item, newStored(GetItemFilePath(item)));
}

bool OVStimList::RemoveAndDestroyItemAtPosition(unsigned index) {
  if (index >= m_items.size()) return false;
  m_items.erase(m_items.begin() + index);
  return true;
}

bool OVStimList::SwapItems(unsigned a, unsigned b) {
  if (a >= m_items.size() || b >= m_items.size()) return false;
  std::swap(m_items[a], m_items[b]);
  return true;
}

// Returns positions in the given array, in ascending order. Both sides are resolved first, so a
// relative and a full spelling of the same file match. Paths repeated within the array itself are
// not detected.
std::vector<size_t> OVStimList::WhichIndicesInTheGivenArrayDuplicateCurrentListContent(
    const std::vector<wxString>& paths) const {
  std::set<wxString> present;
  for (const auto& i : m_items) present.insert(GetItemFilePath(i));
  std::vector<size_t> out;
  for (size_t k = 0; k < paths.size(); ++k)
    if (present.count(FullItemPath(paths[k]))) out.push_back(k);
  return out;
}

OVStimList::Item& OVStimList::AddItem(const wxString& label) {
  // Raises the counter past every id present before handing one out: with items 1, 2 and 9 and a
  // counter of 3, the new item gets 10 and the counter becomes 11.
  for (const auto& i : m_items) m_nextItemID = std::max(m_nextItemID, i.m_id + 1);
  m_items.emplace_back();
  m_items.back().m_id = m_nextItemID++;
  m_items.back().m_label = label;
  return m_items.back();
}

const OVStimList::Item* OVStimList::FindItem(int32_t itemID) const {
  for (const auto& i : m_items)
    if (i.m_id == itemID) return &i;
  return nullptr;
}

// Checks the items' tags and the sublists' tags, the same two places that ForgetTag clears.
bool OVStimList::UsesTag(uint32_t tagID) const {
  for (const Item& i : m_items)
    if (std::find(i.m_tagIDs.begin(), i.m_tagIDs.end(), tagID) != i.m_tagIDs.end()) return true;
  for (const OVSublist& sublist : m_sublistTable.m_sublists)
    if (sublist.m_tagId == tagID) return true;
  return false;
}

void OVStimList::ForgetTag(uint32_t tagID) {
  for (Item& i : m_items) i.m_tagIDs.erase(std::remove(i.m_tagIDs.begin(), i.m_tagIDs.end(), tagID), i.m_tagIDs.end());
  // The sublist itself stays, with its name and share; 0 means that it has no tag.
  for (OVSublist& sublist : m_sublistTable.m_sublists)
    if (sublist.m_tagId == tagID) sublist.m_tagId = 0;
}

std::vector<uint32_t> OVStimList::GetTagsOfItem(int32_t itemID) const {
  const Item* i = FindItem(itemID);
  return i ? i->m_tagIDs : std::vector<uint32_t>();
}

// True means that the item exists and now carries the tag, including when it already did; the tag
// is not added twice.
bool OVStimList::TagListItemWithThisTag(int32_t itemID, uint32_t tagID) {
  for (auto& i : m_items)
    if (i.m_id == itemID) {
      if (std::find(i.m_tagIDs.begin(), i.m_tagIDs.end(), tagID) == i.m_tagIDs.end()) i.m_tagIDs.push_back(tagID);
      return true;
    }
  return false;
}

// Rebuilds the list in the order of the texts, reusing an old item wherever its label matches so
// that its id, tags and data survive. Old items A(1) B(2) A(3) with texts A, A, C become A(1),
// A(3) and a new C; B is dropped.
void OVStimList::ReconcileItemsAgainstTexts(const std::vector<wxString>& texts) {
  std::vector<Item> old = std::move(m_items);
  // Marks the old items already reused, so that repeated texts each claim a different one.
  std::vector<bool> taken(old.size(), false);
  m_items.clear();
  for (const wxString& text : texts) {
    size_t k = 0;
    while (k < old.size() && (taken[k] || old[k].m_label != text)) ++k;
    if (k < old.size()) {
      taken[k] = true;
      m_items.push_back(old[k]);
    } else {
      AddItem(text);
    }
  }
}

// Changes the label alone; the id and tags stay with the item.
bool OVStimList::ChangeTextItemAtPosition(unsigned index, const wxString& text) {
  if (index >= m_items.size()) return false;
  m_items[index].m_label = text;
  return true;
}

// The checkpoint is a full copy of the items and the id counter, so later edits do not reach it.
// Sublists are not part of it.
std::shared_ptr<const OVStimList::OpaqueSafeCopyAllItems> OVStimList::GetOpaqueCheckpointForPossibleLaterRestoration()
    const {
  auto copy = std::make_shared<OpaqueSafeCopyAllItems>();
  copy->items = m_items;
  copy->nextItemID = m_nextItemID;
  return copy;
}

void OVStimList::RestoreListContentToPriorCheckpoint(const std::shared_ptr<const OpaqueSafeCopyAllItems>& checkpoint) {
  if (!checkpoint) return;
  m_items = checkpoint->items;
  // Ids handed out since the checkpoint are never reused.
  m_nextItemID = std::max(m_nextItemID, checkpoint->nextItemID);
}

// --- sublists ----------------------------------------------------------------------------------

std::vector<GuiInfoForSublist> OVStimList::GetAllSublists() const {
  // Counts are worked out for all sublists together, as each depends on the shares before it.
  const std::vector<int> counts = SublistItemCounts();
  std::vector<GuiInfoForSublist> out;
  for (size_t k = 0; k < m_sublistTable.m_sublists.size(); ++k) {
    const OVSublist& s = m_sublistTable.m_sublists[k];
    GuiInfoForSublist info;
    // Shares are stored in hundredths of a percent: 2500 becomes 0.25.
    info.m_share = s.m_hundredthsOfPercent / 10000.0;
    info.m_tagId = s.m_tagId;
    info.m_itemCount = counts[k];
    // Points into the sublist table, so the info must not outlive a change to the sublists.
    info.m_nameHolder = &s;
    out.push_back(info);
  }
  return out;
}

bool OVStimList::RemoveAllSublists() {
  m_sublistTable.m_sublists.clear();
  return true;
}

namespace {
// Rounds a fraction to hundredths of a percent: 0.33333 becomes 3333. The upper cap keeps the cast
// within the integer's range.
int32_t ShareToHundredths(double share) {
  const double h = share * 10000.0;
  if (!(h > 0)) return 0;  // also NaN
  return h >= 1e6 ? 1000000 : static_cast<int32_t>(h + 0.5);
}
}  // namespace

void OVStimList::CreateSublist(const wxString& name, double share) {
  m_sublistTable.m_sublists.push_back({name, ShareToHundredths(share), 0});
}

// Replaces name, share and tag together; the item count in info is ignored, since it is derived
// from the share.
bool OVStimList::SetSublistInfoForIndex(unsigned index, const wxString& name, const GuiInfoForSublist& info) {
  if (index >= m_sublistTable.m_sublists.size()) return false;
  m_sublistTable.m_sublists[index] = {name, ShareToHundredths(info.m_share), info.m_tagId};
  return true;
}

// Turns the shares into item counts by placing a boundary after each sublist and taking the
// differences. Three shares of 3333 over 10 items put the boundaries at 3, 7 and 10, so the counts
// are 3, 4 and 3.
std::vector<int> OVStimList::SublistItemCounts() const {
  const auto& subs = m_sublistTable.m_sublists;
  std::vector<int> counts(subs.size(), 0);
  const long long n = static_cast<long long>(m_items.size());
  long long total = 0;
  for (const OVSublist& s : subs) total += s.m_hundredthsOfPercent;
  // The total may miss 10000 by half a unit per sublist in either direction and still count as
  // full; for three sublists that is 9999 to 10001.
  const bool atFull = SublistSizesAreOk_FinalCountWins() && total >= 10000 - static_cast<long long>(subs.size()) / 2;
  // Rounding the running total, not each share, keeps the counts adding up to the rounded whole.
  long long cumulative = 0, previousBoundary = 0;
  for (size_t k = 0; k < subs.size(); ++k) {
    cumulative += subs[k].m_hundredthsOfPercent;
    // Adding 5000 before the integer division rounds halves up.
    long long boundary = (cumulative * n + 5000) / 10000;
    // With the shares at 100 % the final sublist takes whatever the others left.
    if (k + 1 == subs.size() && atFull) boundary = n;
    // A total slightly above 10000 can put an earlier boundary past n. Shares 10001 and 0 over
    // 10000 items give boundaries 10001 and 10000, and the clamp makes the last count 0 instead of
    // -1.
    counts[k] = static_cast<int>(std::max(0LL, boundary - previousBoundary));
    previousBoundary = std::max(previousBoundary, boundary);
  }
  return counts;
}

// With shares well above 100 % this can exceed the number of items in the list.
int OVStimList::NumOfListItemsUsedBySublists() const {
  int used = 0;
  for (int c : SublistItemCounts()) used += c;
  return used;
}

bool OVStimList::SublistSizesAreOk_FinalCountWins() const {
  long long total = 0;
  for (const OVSublist& s : m_sublistTable.m_sublists) total += s.m_hundredthsOfPercent;
  // Each share is rounded to two decimals, so each may be up to 0.005 % over its exact value.
  return total <= 10000 + static_cast<long long>(m_sublistTable.m_sublists.size()) / 2;
}

// Copies the other list's sublists and records that list as the one to follow. Null stops
// following but keeps the present sublists.
bool OVStimList::SyncSublistsToGivenStimList(const OVStimList* other) {
  if (!other) {
    m_sublistTable.m_syncWardenID = 0;
    return true;
  }
  // A list may not follow itself, nor a list that already follows it.
  if (other == this || other->GetSyncWardenID() == GetElementID()) return false;
  m_sublistTable.m_sublists = other->m_sublistTable.m_sublists;
  m_sublistTable.m_syncWardenID = other->GetElementID();
  return true;
}

// Drops the sublist links, then copies the sublists again from the followed list, which brings in
// changes made there since the last copy.
void OVStimList::ClearSublistLinksAndResyncIfNeeded() {
  m_sublists.RemoveAllElements();
  if (!m_sublistTable.m_syncWardenID || !GetExperiment()) return;
  const OVStimList* warden = GetExperiment()->GetElement<OVStimList>(m_sublistTable.m_syncWardenID);
  if (warden)
    m_sublistTable.m_sublists = warden->m_sublistTable.m_sublists;
  else
    m_sublistTable.m_syncWardenID = 0;  // the list it followed was deleted
}

// Replaces old tag IDs by new ones and returns false if any had no replacement. With 5 mapped to
// 12, an item tagged 5 and 6 ends up with 12 alone and the result is false.
bool OVStimList::RenameTagIDs(const std::map<uint32_t, uint32_t>& ids) {
  bool all = true;
  auto renamed = [&](uint32_t id) {
    const auto found = ids.find(id);
    all = all && found != ids.end();
    return found == ids.end() ? 0u : found->second;
  };
  for (Item& item : m_items) {
    for (uint32_t& tag : item.m_tagIDs) tag = renamed(tag);
    // Tags without a replacement were set to 0 above and are removed here.
    item.m_tagIDs.erase(std::remove(item.m_tagIDs.begin(), item.m_tagIDs.end(), 0u), item.m_tagIDs.end());
  }
  // A tag of 0 means none, so it is skipped; looking it up would turn the result false.
  for (OVSublist& sublist : m_sublistTable.m_sublists)
    if (sublist.m_tagId) sublist.m_tagId = renamed(sublist.m_tagId);
  return all;
}

// Writes the table as one block of bytes, which stays empty when there are no sublists and no
// followed list.
void Put(wxDataOutputStream& o, const OVSublistTable& t) {
  std::vector<uint8_t> bytes;
  if (!t.m_sublists.empty() || t.m_syncWardenID) {
    wxMemoryOutputStream mem;
    wxDataOutputStream data(mem);
    Fields::Put(data, t.m_sublists);
    Fields::Put(data, t.m_syncWardenID);
    bytes.resize(mem.GetSize());
    mem.CopyTo(bytes.data(), bytes.size());
  }
  Fields::Put(o, bytes);
}

bool Get(wxDataInputStream& i, OVSublistTable& t) {
  std::vector<uint8_t> bytes;
  if (!Fields::Get(i, bytes)) return false;
  // Resets the table first, so nothing of its former content remains when the block is empty.
  t = OVSublistTable();
  if (bytes.empty()) return true;
  wxMemoryInputStream mem(bytes.data(), bytes.size());
  wxDataInputStream data(mem);
  // The block must be used up exactly; bytes left over count as a failure, just like a short read.
  if (Fields::Get(data, t.m_sublists) && Fields::Get(data, t.m_syncWardenID) &&
      mem.TellI() == wxFileOffset(bytes.size()))
    return true;
  // The error arose in the inner stream, so it is passed on to the stream the caller is reading.
  StreamLimits::Fail(i);
  return false;
}

}  // namespace Orvane

namespace Orvane {

// Returns -1 without an experiment; AddTag likewise treats a negative result from AddNewElement as
// failure.
int OVElement::RegisterWithExperiment() { return m_experiment ? m_experiment->AddNewElement(this) : -1; }

namespace {
// Has the plug-in object save itself to memory and labels the bytes with the current format
// version, the form in which an event keeps its plug-in data.
OVPlugInData BytesOf(OrvaneSDK::OVSdkEventInstance& object) {
  wxMemoryOutputStream mem;
  wxDataOutputStream out(mem);
  object.OnSaveToFile(nullptr, out);
  OVPlugInData data;
  data.formatVersion = OVExperiment::kFormatVersion;
  data.bytes.resize(mem.GetSize());
  if (!data.bytes.empty()) mem.CopyTo(data.bytes.data(), data.bytes.size());
  return data;
}
}  // namespace

// Takes over the object's present settings and switches off the list, response recording and
// feedback, so the preview depends on this event alone.
void OVEvent::ConfigureSelfForPreview(OrvaneSDK::OVSdkEventInstance& object) {
  SetPlugInData(BytesOf(object));
  m_stimListID = 0;  // the page's object already holds what the preview shows
  m_recordResponse = false;
  m_feedbackSet.Clear();
}

void OVEvent::ConfigureFakeBackdropEventForNonVisualTypedEventPreview(OrvaneSDK::OVSdkEventInstance& picture,
                                                                      const OrvaneSDK::OVSdkEventPlugin& previewed) {
  wxString kind;
  // If the plug-in supplies no display name, the event is named after the plug-in's ID instead.
  previewed.GetString(OrvaneSDK::kStrDisplayName, kind);
  SetName(kind.empty() ? wxString::Format("Preview of event plug-in %d", previewed.GetPlugInID())
                       : wxString::Format("Preview of %s", kind));
  // Uses the name as the event now holds it, so that the object and the event agree.
  picture.SetEventName(GetName());
  SetPlugInID(picture.GetOwnerPlugInPtr() ? picture.GetOwnerPlugInPtr()->GetPlugInID() : 300);
  SetPlugInData(BytesOf(picture));
  // Drawn once and left on the screen while the previewed event plays.
  m_endImmediately = true;
  // With the other end conditions cleared, m_endImmediately is the one left set.
  m_endOnAnyResponse = m_endOnCorrectResponse = m_endOnTimeLimit = false;
  m_recordResponse = false;
}

}  // namespace Orvane
