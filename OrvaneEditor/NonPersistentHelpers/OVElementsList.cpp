/*
 * Keeps an ordered list of elements, each id at most once, and deletes the elements it still holds
 * when it is destroyed. One container offers two views, a sequence for positions and a hash for
 * ids, while a separate index built on demand serves names. Methods that add or drop entries mark
 * the name index stale through ForgetNames, and FindElement rebuilds it when needed. Reordering
 * leaves it alone, since it holds pointers and not positions.
 */
#include "OVElementsList.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <boost/multi_index/hashed_index.hpp>
#include <boost/multi_index/member.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>
#include <wx/hashmap.h>
#include <wx/log.h>

#include "OVCore/OVElement.h"
#include "OVCore/OVExperiment.h"

namespace Orvane {

namespace bmi = boost::multi_index;

class OVElementsList::PrivateImpl {
 public:
  // elID is a copy taken when the element is added, and the id lookup uses this copy. An element
  // whose own id changed afterwards would still be found under the old one.
  struct ElInfo {
    OVElement* elPtr;
    unsigned int elID;
    bool elReleased;
  };

  // The id no element uses; an entry parked here while an exchange is in progress.
  static constexpr unsigned int kWaitingZoneID = 0xFFFFFFFFu;

  // The id stays as it is, so the unique id index cannot reject the change.
  static void Nullify(ElInfo& e) {
    e.elPtr = nullptr;
    e.elReleased = true;
  }
  // The pointer is a dummy that must not be followed. What matters is the reserved id, which frees
  // the entry's real id for another entry.
  static void MoveToWaitingZone_AboutToSwap(ElInfo& e) {
    e.elPtr = reinterpret_cast<OVElement*>(static_cast<uintptr_t>(1234));
    e.elID = kWaitingZoneID;
  }
  static void CopyFrom(ElInfo& target, const ElInfo& source) { target = source; }

  // get<0>() is the sequence and get<1>() the hash on elID. Entries are changed through modify so
  // that the hash keeps up; if a new id collides, modify returns false and the entry is erased.
  typedef bmi::multi_index_container<
      ElInfo,
      bmi::indexed_by<bmi::random_access<>, bmi::hashed_unique<bmi::member<ElInfo, unsigned int, &ElInfo::elID>>>>
      Container;

  Container items;

  // Name lookups go through an index by the name's hash. It is rebuilt when the list changed or
  // any element was renamed since it was built: names change without the list being told.
  std::mutex namesLock;
  // A multimap, because elements may share a name and different names may share a hash.
  std::unordered_multimap<unsigned long, OVElement*> byName;
  unsigned long namesAt = 0;
  bool namesValid = false;

  // Only the flag changes here. byName may keep pointers to deleted elements until IndexNames
  // clears it, so it must not be read without calling that first.
  void ForgetNames() {
    std::lock_guard<std::mutex> lock(namesLock);
    namesValid = false;
  }
  // Called with namesLock held.
  void IndexNames() {
    // The counter is read before the names, so a rename during the build makes the index count as
    // stale next time.
    const unsigned long now = Minimal_OVElement::NameChangeCount();
    if (namesValid && namesAt == now) return;
    byName.clear();
    byName.reserve(items.size());
    for (const auto& e : items.get<0>())
      if (e.elPtr) byName.emplace(wxStringHash()(e.elPtr->GetName()), e.elPtr);
    namesAt = now;
    namesValid = true;
  }
};

bool LessByOVElementSortKey::operator()(const OVElement* p, const OVElement* q) const {
  return p->GetSortKey() < q->GetSortKey();
}

OVElementsList::OVElementsList(OVElementType type) : m_impl(new PrivateImpl), m_type(type) {}

OVElementsList::~OVElementsList() { DeleteAllElements(); }

// Inserts before the entry at position, or appends if position is negative or past the end. In a
// list of 3, position 1 returns 1, while -1 appends and returns the new size, 4. On failure the
// list has not taken the element, and the caller still has to delete it, as operator= does.
int OVElementsList::AddElement(OVElement* element, int position) {
  if (!element) return AddFailedNullElement;
  auto& seq = m_impl->items.get<0>();
  const PrivateImpl::ElInfo info{element, element->GetElementID(), false};
  if (m_impl->items.get<1>().count(info.elID)) return AddFailedDuplicateID;
  m_impl->ForgetNames();
  if (position < 0 || static_cast<unsigned>(position) >= seq.size()) {
    seq.push_back(info);
    return position < 0 ? static_cast<int>(seq.size()) : position;
  }
  seq.insert(seq.begin() + position, info);
  return position;
}

// There is no range check, so position must be below Size().
OVElement* OVElementsList::operator[](unsigned long position) const { return m_impl->items.get<0>()[position].elPtr; }

unsigned int OVElementsList::Size() const { return static_cast<unsigned int>(m_impl->items.size()); }

int OVElementsList::GetElementIndex(const OVElement* element) const {
  const auto& seq = m_impl->items.get<0>();
  for (size_t i = 0; i < seq.size(); ++i)
    if (seq[i].elPtr == element) return static_cast<int>(i);
  return -1;
}

// The hash only narrows the search; names are compared as well because different names can hash
// alike. The element given as except is passed over, so a caller can ask whether another one has
// the name.
OVElement* OVElementsList::FindElement(const wxString& name, const Minimal_OVElement* except) const {
  std::vector<OVElement*> matches;
  {
    std::lock_guard<std::mutex> lock(m_impl->namesLock);
    m_impl->IndexNames();
    const auto range = m_impl->byName.equal_range(wxStringHash()(name));
    for (auto it = range.first; it != range.second; ++it)
      if (it->second != except && it->second->GetName() == name) matches.push_back(it->second);
  }
  if (matches.size() < 2) return matches.empty() ? nullptr : matches.front();
  // Several elements share the name: the first in the list's order is the one found.
  return *std::min_element(matches.begin(), matches.end(), [this](const OVElement* a, const OVElement* b) {
    return GetElementIndex(a) < GetElementIndex(b);
  });
}

OVElement* OVElementsList::LookupElementPtrByID(unsigned int id) const {
  const auto& byId = m_impl->items.get<1>();
  auto it = byId.find(id);
  return it == byId.end() ? nullptr : it->elPtr;
}

void OVElementsList::DeleteElement(unsigned long position) {
  m_impl->ForgetNames();
  auto& seq = m_impl->items.get<0>();
  delete seq[position].elPtr;
  seq.erase(seq.begin() + position);
}

// An element that is not in the list is left alone, not deleted.
void OVElementsList::DeleteElement(Minimal_OVElement* element) {
  const int i = GetElementIndex(static_cast<OVElement*>(element));
  if (i >= 0) DeleteElement(static_cast<unsigned long>(i));
}

// Takes the entry out without deleting the element, which then belongs to the caller.
void OVElementsList::RemoveElement(const OVElement* element) {
  const int i = GetElementIndex(element);
  if (i >= 0) {
    m_impl->ForgetNames();
    auto& seq = m_impl->items.get<0>();
    seq.erase(seq.begin() + i);
  }
}

void OVElementsList::DeleteAllElements() {
  // Delete every element first, then drop the entries in one go: erasing the front entry
  // one at a time would be quadratic for large collections.
  m_impl->ForgetNames();
  auto& seq = m_impl->items.get<0>();
  for (auto it = seq.begin(); it != seq.end(); ++it) {
    OVElement* el = it->elPtr;
    // The entry is nulled before the delete, so code reached from the element's destructor finds a
    // null pointer here; loops such as RefreshChildElementPointers skip those.
    if (!seq.modify(it, &PrivateImpl::Nullify))
      wxLogError("Problem with element list of type %d.  Please report this to Tavrel Corp. for assistance.",
                 static_cast<int>(m_type));
    delete el;
  }
  m_impl->items.clear();
}

// Makes a deep copy whose elements belong to this list's own experiment. Self-assignment must
// return early, because DeleteAllElements would destroy the source. A copy the list refuses is
// deleted so that it does not leak.
OVElementsList& OVElementsList::operator=(const OVElementsList& source) {
  if (&source == this) return *this;
  DeleteAllElements();
  for (const auto& e : source.m_impl->items.get<0>()) {
    if (!e.elPtr) continue;
    OVElement* copy = e.elPtr->CopyForExperiment(m_owner);
    if (m_owner) m_owner->OnElementCopiedByCollectionAssignment(copy, e.elID);
    if (AddElement(copy, -1) < 0) delete copy;
  }
  return *this;
}

// Swaps in three steps, because no id may occur twice even for a moment. With id 5 at a and 8 at
// b, a is parked under the reserved id, b becomes 5, and then a becomes 8.
void OVElementsList::ExchangeElements(unsigned long a, unsigned long b) {
  const unsigned long n = Size();
  if (a >= n || b >= n) {
    wxLogError("Cannot swap the elements at position %d and %d. Please report this to Tavrel Corp.",
               static_cast<int>(a), static_cast<int>(b));
    return;
  }
  if (a == b) return;
  auto& seq = m_impl->items.get<0>();
  auto report = [this] {
    wxLogError("Error during swap of elements of type %d.  Please report this to Tavrel Corp. for assistance.",
               static_cast<int>(m_type));
  };
  // Both entries are saved by value, since the modify calls overwrite the originals.
  const PrivateImpl::ElInfo entryA = seq[a];
  if (!seq.modify(seq.begin() + a, &PrivateImpl::MoveToWaitingZone_AboutToSwap)) report();
  const PrivateImpl::ElInfo entryB = seq[b];
  if (!seq.modify(seq.begin() + b, [&](PrivateImpl::ElInfo& t) { PrivateImpl::CopyFrom(t, entryA); })) report();
  if (!seq.modify(seq.begin() + a, [&](PrivateImpl::ElInfo& t) { PrivateImpl::CopyFrom(t, entryB); })) report();
}

void OVElementsList::ExchangeElementsByPointer(const OVElement* x, const OVElement* y) {
  const int px = GetElementIndex(x);
  const int py = GetElementIndex(y);
  if (px < 0 || py < 0) {
    wxLogError("Unable to swap the requested element pointers.");
    return;
  }
  ExchangeElements(static_cast<unsigned long>(px), static_cast<unsigned long>(py));
}

// Null entries use up a number too, so a key equals the element's position.
void OVElementsList::SetSortKeys() {
  int32_t k = 0;
  for (const auto& e : m_impl->items.get<0>())
    if (e.elPtr)
      e.elPtr->SetSortKey(k++);
    else
      ++k;
}

// Sorts references to the entries and lets rearrange put the sequence in that order, for which
// each entry must occur exactly once. The comparison follows the pointers, so none may be null.
// Elements with equal keys may change places, as std::sort is not stable.
void OVElementsList::Sort() {
  auto& seq = m_impl->items.get<0>();
  std::vector<std::reference_wrapper<const PrivateImpl::ElInfo>> refs(seq.begin(), seq.end());
  std::sort(refs.begin(), refs.end(), [](const PrivateImpl::ElInfo& p, const PrivateImpl::ElInfo& q) {
    return LessByOVElementSortKey()(p.elPtr, q.elPtr);
  });
  seq.rearrange(refs.begin());
}

void OVElementsList::RefreshChildElementPointers() {
  for (const auto& e : m_impl->items.get<0>())
    if (e.elPtr) e.elPtr->RefreshChildElementPointers();
}

// Reaches only the elements present now; AddElement does not set an owner on later ones.
void OVElementsList::SetOwner(OVExperiment* experiment) {
  m_owner = experiment;
  for (const auto& e : m_impl->items.get<0>())
    if (e.elPtr) e.elPtr->SetOwner(experiment);
}

}  // namespace Orvane
