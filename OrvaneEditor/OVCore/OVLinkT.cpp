/*
 * Keeps ordered links in which the id is what gets stored and compared, while the pointer is a
 * cache that can be looked up again in the experiment. Adding a link and removing one by index
 * both end in a purge of links whose id no longer resolves, so either call can drop further links
 * and shift positions. The sorting methods first write a key into each link and then share one
 * exchange sort. Links read from a stream start with null pointers, which GetElementPtr, a refresh
 * or a purge fills in.
 */
#include "OVLinkT.h"

#include <wx/datstrm.h>
#include <wx/log.h>

#include "OVCore/OVElement.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/OVTagSet.h"
#include "OVElementsList.h"
#include <OrvaneSDK/OVStreamLimits.h>

namespace Orvane {

OVLinkT::OVLinkT(OVExperiment* experiment, OVElementType type) : m_type(type), m_experiment(experiment) {}

OVLinkT::OVLinkT(const OVLinkT& other)
    : m_unique(other.m_unique), m_type(other.m_type), m_links(other.m_links), m_experiment(other.m_experiment) {}

OVLinkT& OVLinkT::operator=(const OVLinkT& other) {
  if (&other == this) return *this;
  m_unique = other.m_unique;
  m_type = other.m_type;
  m_links.clear();
  m_links.reserve(other.m_links.size());
  // Cached pointers are taken over only when both lists resolve in the same experiment; otherwise
  // they start null and are looked up by id later.
  for (const auto& l : other.m_links)
    m_links.emplace_back(m_experiment == other.m_experiment ? l.element : nullptr, l.id, l.extra);
  // Adopted after the copy, so a list that had no experiment starts with null caches under the new
  // one.
  if (!m_experiment) m_experiment = other.m_experiment;
  return *this;
}

bool OVLinkT::AddChildElement(OVElement* element, unsigned int extra, bool) {
  if (!element) return false;
  // A duplicate id is refused, yet the purge still runs, so a false answer can come with a shorter
  // list.
  if (m_unique && GetIndexByID(element->GetElementID()) >= 0) {
    PurgeAllElementsWithUnrecognizedIDNumbers(true);
    return false;
  }
  m_links.emplace_back(element, element->GetElementID(), extra);
  // The new link survives this purge because its pointer is already set; only links with a null
  // cache are looked up.
  PurgeAllElementsWithUnrecognizedIDNumbers(true);
  return true;
}

OVElement* OVLinkT::GetElementPtr(unsigned int i) const {
  // Filling the cache from a const method needs the cast. A failed lookup leaves null, so the next
  // call asks again; i must be below GetCount().
  auto& link = const_cast<UsedElementData&>(m_links[i]);
  if (!link.element && m_experiment) link.element = m_experiment->GetElementByTypeAndID(m_type, link.id);
  return link.element;
}

int OVLinkT::GetIndexByID(unsigned int id) const {
  for (size_t i = 0; i < m_links.size(); ++i)
    if (m_links[i].id == id) return static_cast<int>(i);
  return -1;
}

int OVLinkT::GetIndexByExtraData(unsigned int extra) const {
  for (size_t i = 0; i < m_links.size(); ++i)
    if (m_links[i].extra == extra) return static_cast<int>(i);
  return -1;
}

unsigned int OVLinkT::CountElementsWithExtraData(unsigned int extra) const {
  unsigned int n = 0;
  for (const auto& l : m_links) n += l.extra == extra;
  return n;
}

bool OVLinkT::ContainsThisElement(const Minimal_OVElement* element) const {
  return element && GetIndexByID(element->GetElementID()) >= 0;
}

bool OVLinkT::RemoveUsedElement(const Minimal_OVElement* element) {
  if (!element) return false;
  const int i = GetIndexByID(element->GetElementID());
  return i >= 0 && RemoveElementByIndex(static_cast<unsigned int>(i));
}

bool OVLinkT::RemoveElementByIndex(unsigned int i) {
  const bool ok = i < m_links.size();
  // Erasing assigns the later links one place down, and that assignment clears their caches, so
  // the purge looks them up afresh. With ids 4, 7, 9, removing index 0 gets 7 and 9 checked again.
  if (ok) m_links.erase(m_links.begin() + i);
  PurgeAllElementsWithUnrecognizedIDNumbers(true);
  return ok;
}

void OVLinkT::RefreshAllElementPointers() {
  for (auto& l : m_links) l.element = m_experiment ? m_experiment->GetElementByTypeAndID(m_type, l.id) : nullptr;
}

void OVLinkT::PurgeAllElementsWithUnrecognizedIDNumbers(bool report) {
  const bool quiet = !report || (m_experiment && m_experiment->IsSilencingLinkWarnings());
  if (!m_experiment) return;  // nothing to resolve against: an editing copy keeps its links as they are
  size_t i = 0;
  while (i < m_links.size()) {
    auto& l = m_links[i];
    if (!l.element) l.element = m_experiment->GetElementByTypeAndID(m_type, l.id);
    if (l.element) {
      ++i;
      continue;
    }
    if (!quiet) wxLogWarning("%s", UnresolvedLinkText(m_type));
    // Counted even when the warning is silenced.
    m_experiment->IncrementPurgedLinkCount();
    // i stays where it is, since the next link has moved into this slot.
    m_links.erase(m_links.begin() + i);
  }
}

void OVLinkT::PurgeUnresolvable(const std::function<void(OVElementType, unsigned)>& removed) {
  const unsigned before = GetCount();
  PurgeAllElementsWithUnrecognizedIDNumbers(true);
  // Five links before and three after give removed(m_type, 2); when nothing went, the callback is
  // not called.
  if (GetCount() < before) removed(m_type, before - GetCount());
}

wxString OVLinkT::UnresolvedLinkText(OVElementType type) {
  return wxString::Format("Orvane was unable to resolve a link to %s, please report this to Tavrel.",
                          OVElement::TypeDisplayNameWithArticle(type));
}

// Swaps field by field because assigning whole links would clear element and sortKey, and Sort
// would then compare zeroed keys.
void OVLinkT::SwapLinks(UsedElementData& a, UsedElementData& b) {
  std::swap(a.element, b.element);
  std::swap(a.id, b.id);
  std::swap(a.extra, b.extra);
  std::swap(a.sortKey, b.sortKey);
}

// Repeats passes until one makes no exchange; the keys must be set beforehand. Only a strictly
// smaller key moves forward, so links with equal keys keep their order. Keys 3, 1, 2 are in order
// after the first pass, and the second confirms it.
void OVLinkT::Sort() {
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (size_t i = 1; i < m_links.size(); ++i)
      if (m_links[i].sortKey < m_links[i - 1].sortKey) {
        SwapLinks(m_links[i], m_links[i - 1]);
        exchanged = true;
      }
  }
}

void OVLinkT::SortByExtraData() {
  if (m_links.size() < 2) return;
  // The key is signed, so an extra of 0xFFFFFFFF becomes -1 and sorts ahead of 0.
  for (auto& l : m_links) l.sortKey = static_cast<int32_t>(l.extra);
  Sort();
}

void OVLinkT::SortByChildNum() {
  if (m_links.empty()) return;
  // Only the cache is consulted: an unresolved link gets key 0 instead of a lookup, so pointers
  // should be refreshed before this call.
  for (auto& l : m_links) l.sortKey = l.element ? l.element->GetChildNumForRandomization() : 0;
  Sort();
}

void OVLinkT::SortByOrderInOVElementsList() {
  if (m_links.size() < 2 || !m_experiment) return;
  OVElementsList* list = m_experiment->GetElementsList(m_type);
  // Links that do not resolve are dropped here with no warning and no purge count. Each erase
  // clears the later caches, which GetElementPtr refills as i reaches them.
  for (size_t i = 0; i < m_links.size();)
    if (!GetElementPtr(static_cast<unsigned int>(i)))
      m_links.erase(m_links.begin() + i);
    else
      ++i;
  for (auto& l : m_links) {
    // A link whose id the list does not know keeps -1 and sorts ahead of position 0.
    l.sortKey = -1;
    if (OVElement* el = list ? list->LookupElementPtrByID(l.id) : nullptr) l.sortKey = list->GetElementIndex(el);
  }
  Sort();
}

bool OVLinkT::OnReadFromFile(int, wxDataInputStream& in) {
  const uint8_t unique = in.Read8();
  const int32_t type = static_cast<int32_t>(in.Read32());
  uint32_t count = 0;
  // One stored link takes 8 bytes, four for the id and four for the extra.
  if (!StreamLimits::Ok(in) || !StreamLimits::ReadCount(in, 8, count)) return false;
  std::vector<UsedElementData> read;
  read.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t id = in.Read32();
    const uint32_t extra = in.Read32();
    read.emplace_back(nullptr, id, extra);
  }
  if (!StreamLimits::Ok(in)) return false;
  // Members change only once the whole record has been read. Uniqueness and type are replaced,
  // while the links are added behind the present ones.
  m_unique = unique != 0;
  m_type = static_cast<OVElementType>(type);
  m_links.reserve(m_links.size() + read.size());
  m_links.insert(m_links.end(), read.begin(), read.end());
  return true;
}

bool OVLinkT::OnSaveToFile(wxDataOutputStream& out) const {
  out.Write8(m_unique ? 1 : 0);
  out.Write32(static_cast<wxUint32>(m_type));
  out.Write32(static_cast<wxUint32>(m_links.size()));
  for (const auto& l : m_links) {
    out.Write32(l.id);
    out.Write32(l.extra);
  }
  return true;
}

// Order counts: ids 4, 7 and ids 7, 4 are not the same links.
bool OVLinkT::SameLinks(const OVLinkT& other) const {
  if (m_unique != other.m_unique || m_type != other.m_type || m_links.size() != other.m_links.size()) return false;
  for (size_t i = 0; i < m_links.size(); ++i)
    if (m_links[i].id != other.m_links[i].id || m_links[i].extra != other.m_links[i].extra) return false;
  return true;
}

void OVUsedElements::OverwriteWithCopiedInfo_UsesOVCodesLinker(const OVUsedElements& source) {
  if (&source == this) return;
  m_unique = source.m_unique;
  m_type = source.m_type;
  m_links.clear();
  // Ids are resolved in the source's experiment, so a source without one leaves this list empty,
  // with only its flag and type copied.
  if (!source.m_experiment) return;
  for (const auto& l : source.m_links) {
    OVElement* found = source.m_experiment->GetElementByTypeAndID(OVAnyElementType, l.id);
    if (!found) continue;
    // Tag lists of trials, events and stimulus lists drop tags whose tag set is gone.
    if ((m_type == OVTrialType || m_type == OVEventType || m_type == OVStimListType || m_type == OVTagType) &&
        found->GetElementType() == OVTagType && !static_cast<OVTag*>(found)->GetParentTagset())
      continue;
    // Going through AddChildElement applies the uniqueness rule, so an element repeated in a
    // unique source is added once.
    AddChildElement(found, l.extra);
  }
}

// Bypasses AddChildElement, so even a unique list can end up with repeated ids, and no purge runs.
// Appending ids 4, 7 to themselves gives 4, 7, 4, 7.
void OVUsedElements::AppendGivenElements_OmitCheckingForDuplicates(const OVUsedElements& source) {
  if (source.m_type != m_type) return;
  const std::vector<UsedElementData> copy(source.m_links);  // source may be this list
  for (const auto& l : copy) {
    m_links.emplace_back(l.element, l.id, l.extra);
  }
}

}  // namespace Orvane
