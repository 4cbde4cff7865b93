#pragma once
#include <cstdint>
#include <functional>
#include <wx/string.h>
#include "OVCore/OVElementType.h"

class wxDataInputStream;
class wxDataOutputStream;

namespace Orvane {

class OVExperiment;
class OVElement;

// What every element offers to the collections and links: identity and a name.
class Minimal_OVElement {
 public:
  Minimal_OVElement(OVElementType type, uint32_t id) : m_type(type), m_id(id) {}
  virtual ~Minimal_OVElement() = default;

  uint32_t GetElementID() const { return m_id; }
  OVElementType GetElementType() const { return m_type; }
  const wxString& GetName() const { return m_name; }
  // Names are single-line: control characters that would break a list row become blanks.
  virtual void SetName(const wxString& name);
  void Rename(const wxString& name) { SetName(name); }
  // Counts the changes of any element's name, so name indexes know when to rebuild.
  static unsigned long NameChangeCount();

 protected:
  friend class OVExperiment;
  friend class OVExperimentFile;
  friend class OVClipboard;
  // A copy's name: the copy is in no collection yet, so no index has to learn of it.
  Minimal_OVElement(OVElementType type, uint32_t id, const wxString& name) : m_type(type), m_id(id), m_name(name) {}
  // Every later write of the name goes through here.
  void AssignName(const wxString& name);
  OVElementType m_type;
  uint32_t m_id;

 private:
  wxString m_name;
};

// Base of every experiment element: block, trial, event, trial variable, rule, response,
// input device, stimulus file, stimulus list, participant group, parameter, tag set, tag.
class OVElement : public Minimal_OVElement {
 public:
  // Display names of the element types, indexed by OVElementType.
  static const wxString m_ElementTypeName[OVElementTypeCount];
  static wxString TypeDisplayName(int type);
  // "a Block", "an Event", "an Input Device".
  static wxString TypeDisplayNameWithArticle(int type);

  // A new element gets a fresh id from the experiment; with no experiment its id is 0
  // until it is added to one.
  OVElement(OVElementType type, OVExperiment* experiment);
  // A copy keeps the identity (type, id) and the experiment; it is never an editing copy.
  OVElement(const OVElement& other);
  OVElement& operator=(const OVElement& other);
  ~OVElement() override = default;

  // Copy of this element for another (or the same) experiment, keeping the id.
  virtual OVElement* CopyForExperiment(OVExperiment* experiment) const = 0;

  wxString GetTypeName(int = 0) const { return TypeDisplayName(m_type); }
  wxString GetNote() const { return m_note; }
  void SetNote(const wxString& note) { m_note = note; }

  OVExperiment* GetExperiment() const { return m_experiment; }
  // Makes a new element a member of its experiment (the collection of its type); the position
  // there, or -1 without an experiment.
  int RegisterWithExperiment();
  // The experiment, or for an editing copy the one its source belongs to: copies answer list
  // sizes and response look-ups like the element they were made from.
  OVExperiment* GetExperimentOrSource() const { return m_experiment ? m_experiment : m_sourceExperiment; }
  virtual void SetOwner(OVExperiment* experiment);
  // Moves a fresh copy into an experiment (or none, for an editing copy).
  void AdoptExperiment(OVExperiment* experiment);
  // Resolve the cached targets of this element's links again.
  virtual void RefreshChildElementPointers() {}

  int32_t GetSortKey() const { return m_sortKey; }
  void SetSortKey(int32_t key) { m_sortKey = key; }

  bool IsSelected() const { return m_selected; }
  void SetSelected(bool selected) { m_selected = selected; }

  // Temporary copies owned by an editor are marked so the model never treats them as members.
  void MarkAsEditingCopy(bool editing) { m_editingCopy = editing; }
  bool IsEditingCopy() const { return m_editingCopy; }

  // Position used when the parent randomises its children.
  virtual int32_t GetChildNumForRandomization() const { return m_sortKey; }

  // Links to children (trials of a block, events of a trial, blocks of a group, tags of a
  // tag set). Elements without children refuse.
  virtual bool LinkChild(OVElement* child, uint32_t extra = 0, int position = -1);
  virtual bool UnlinkChild(const Minimal_OVElement* child);
  virtual bool IsChild(const Minimal_OVElement* child) const;
  virtual int FindChild(const Minimal_OVElement* child) const;
  virtual bool MoveChild(unsigned from, unsigned to);
  // Remove every link of this element that points at the given element (any list).
  virtual void PurgeLinksTo(const Minimal_OVElement* target) { (void)target; }
  // Removes the links whose targets the experiment does not hold; `removed` hears, for each
  // list that lost some, the targets' type and how many went.
  using RemovedLinks = std::function<void(OVElementType target, unsigned count)>;
  virtual void PurgeUnresolvableLinks(const RemovedLinks& removed) { (void)removed; }

  virtual bool RecursiveSearchDoesThisElementUseAnyStimList() const { return false; }

  // Stored form of the element's own fields (after the common fields, which the container
  // writes). Reading returns false when the data are inconsistent or truncated.
  virtual void WriteBody(wxDataOutputStream& out) const = 0;
  virtual bool ReadBody(int fileVersion, wxDataInputStream& in) = 0;

 protected:
  friend class OVExperimentFile;
  OVExperiment* m_experiment = nullptr;
  OVExperiment* m_sourceExperiment = nullptr;
  wxString m_note;
  int32_t m_sortKey = 0;
  bool m_selected = false;
  bool m_editingCopy = false;
};

}  // namespace Orvane
