#pragma once
#include <cstdint>
#include <functional>
#include <vector>
#include <wx/string.h>
#include "OVCore/OVElementType.h"

class wxDataInputStream;
class wxDataOutputStream;

namespace Orvane {

class OVElement;
class Minimal_OVElement;
class OVExperiment;

// Ordered links from one element to elements of one type: target id, an extra number whose
// meaning belongs to the owner, and a cached target pointer resolved on demand.
class OVLinkT {
 public:
  struct UsedElementData {
    OVElement* element = nullptr;
    uint32_t id = 0;
    uint32_t extra = 0;
    int32_t sortKey = 0;

    UsedElementData() = default;
    UsedElementData(OVElement* e, uint32_t i, uint32_t x) : element(e), id(i), extra(x) {}
    // A copy keeps the cache; an assignment over an existing link drops it, so links that
    // move up after a removal are resolved again.
    UsedElementData(const UsedElementData& o) : element(o.element), id(o.id), extra(o.extra) {}
    UsedElementData& operator=(const UsedElementData& o) {
      id = o.id;
      extra = o.extra;
      element = nullptr;
      sortKey = 0;
      return *this;
    }
  };

  OVLinkT(OVExperiment* experiment, OVElementType type);
  OVLinkT(const OVLinkT& other);
  virtual ~OVLinkT() = default;
  // Takes the other list's links; ids keep resolving in this list's experiment.
  OVLinkT& operator=(const OVLinkT& other);

  bool AddChildElement(OVElement* element, unsigned int extra, bool = false);
  OVElement* GetElementPtr(unsigned int i) const;
  unsigned int GetCount() const { return static_cast<unsigned int>(m_links.size()); }
  unsigned int GetID(int i) const { return m_links[i].id; }
  unsigned int GetExtraData(int i) const { return m_links[i].extra; }
  void SetID(unsigned int i, int id) { m_links[i].id = static_cast<uint32_t>(id); }
  void SetExtraData(unsigned int i, unsigned int extra) { m_links[i].extra = extra; }
  void SetElementPtr(unsigned int i, OVElement* element) { m_links[i].element = element; }
  int GetIndexByID(unsigned int id) const;
  int GetIndexByExtraData(unsigned int extra) const;
  unsigned int CountElementsWithExtraData(unsigned int extra) const;
  bool ContainsThisElement(const Minimal_OVElement* element) const;
  bool RemoveUsedElement(const Minimal_OVElement* element);
  bool RemoveElementByIndex(unsigned int i);
  void RemoveAllElements() { m_links.clear(); }
  void RefreshAllElementPointers();
  void PurgeAllElementsWithUnrecognizedIDNumbers(bool report);
  // The purge, telling `removed` the links' type and how many went when some did.
  void PurgeUnresolvable(const std::function<void(OVElementType, unsigned)>& removed);
  // What the purge logs for each link it removes.
  static wxString UnresolvedLinkText(OVElementType type);
  void Sort();
  void SortByExtraData();
  void SortByChildNum();
  void SortByOrderInOVElementsList();
  bool CollectionIsEnforcingUniquenessOfElements() const { return m_unique; }
  OVExperiment* GetOwningExperiment() const { return m_experiment; }
  OVElementType GetElementType() const { return m_type; }
  void OnDump(const wxString&, const wxString&) const {}

  // Stored form: u8 uniqueness, i32 type, u32 count, count x (u32 id, u32 extra).
  // Reading appends to the links already present and answers false, appending nothing, when
  // the stream is truncated or announces more links than it holds.
  bool OnReadFromFile(int fileVersion, wxDataInputStream& in);
  bool OnSaveToFile(wxDataOutputStream& out) const;

  // Experiment in which ids are resolved (used when an element moves to another experiment).
  void SetOwningExperiment(OVExperiment* experiment) {
    if (experiment != m_experiment)
      for (auto& l : m_links) l.element = nullptr;  // cached targets belong to the old experiment
    m_experiment = experiment;
  }
  // Same ids, extras and flags (caches are ignored).
  bool SameLinks(const OVLinkT& other) const;

 protected:
  static void SwapLinks(UsedElementData& a, UsedElementData& b);

  bool m_unique = true;
  OVElementType m_type;
  std::vector<UsedElementData> m_links;
  OVExperiment* m_experiment;
};

// The elements an element uses (its tags, for example).
class OVUsedElements : public OVLinkT {
 public:
  OVUsedElements(OVExperiment* experiment, OVElementType type) : OVLinkT(experiment, type) {}
  OVUsedElements(const OVUsedElements& other) = default;
  OVUsedElements& operator=(const OVUsedElements& other) = default;
  ~OVUsedElements() override = default;

  void OverwriteWithCopiedInfo_UsesOVCodesLinker(const OVUsedElements& source);
  void AppendGivenElements_OmitCheckingForDuplicates(const OVUsedElements& source);
};

}  // namespace Orvane
