#pragma once
#include <memory>
#include <wx/string.h>
#include "OVCore/OVElementType.h"

namespace Orvane {

class OVElement;
class Minimal_OVElement;
class OVExperiment;

// Ordered collection of the elements of one type, owning them, with a unique id index.
class OVElementsList {
 public:
  // Results of AddElement that are not positions or counts.
  enum { AddFailedNullElement = -1, AddFailedDuplicateID = -2 };

  explicit OVElementsList(OVElementType type);
  virtual ~OVElementsList();
  OVElementsList(const OVElementsList&) = delete;

  // Inserts before position (−1 or Size() appends). Returns the new count when appending,
  // position otherwise, AddFailedNullElement for null and AddFailedDuplicateID when the id is
  // already present (the caller then still owns the element).
  int AddElement(OVElement* element, int position);

  virtual OVElement* operator[](unsigned long position) const;
  virtual unsigned int Size() const;
  bool Empty() const { return Size() == 0; }

  int GetElementIndex(const OVElement* element) const;
  OVElement* FindElement(const wxString& name, const Minimal_OVElement* except) const;
  OVElement* LookupElementPtrByID(unsigned int id) const;

  void DeleteElement(unsigned long position);
  void DeleteElement(Minimal_OVElement* element);
  void RemoveElement(const OVElement* element);
  void DeleteAllElements();

  OVElementsList& operator=(const OVElementsList& source);

  void ExchangeElements(unsigned long a, unsigned long b);
  void ExchangeElementsByPointer(const OVElement* x, const OVElement* y);

  void SetSortKeys();
  void Sort();
  void RefreshChildElementPointers();
  void SetOwner(OVExperiment* experiment);
  void OnlyOverwriteOnePointer_HackForExpansionTimeOnly(OVExperiment* experiment) { m_owner = experiment; }

  OVElementType GetType() const { return m_type; }
  OVExperiment* GetOwner() const { return m_owner; }

  class PrivateImpl;

 private:
  std::unique_ptr<PrivateImpl> m_impl;
  OVElementType m_type;
  OVExperiment* m_owner = nullptr;
};

// Order by ascending element sort key.
struct LessByOVElementSortKey {
  bool operator()(const OVElement* p, const OVElement* q) const;
};

}  // namespace Orvane
