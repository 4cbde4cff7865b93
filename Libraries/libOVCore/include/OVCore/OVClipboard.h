#pragma once
#include <map>
#include <memory>
#include <cstdint>
#include <vector>
#include <wx/string.h>
#include "OVCore/OVElementType.h"

namespace Orvane {

class OVElement;
class OVExperiment;

// The process-wide element clipboard. It keeps its own copies, so the originals may be
// deleted (a cut) or their experiment closed.
class OVClipboard {
 public:
  static OVClipboard& GetRef();

  void Clear();
  // The content was cut (its originals deleted), not copied; until the next Clear.
  void MarkAsCut() { m_cut = true; }
  bool WasCut() const { return m_cut; }
  // Adds a copy of the element; elements of another type than the content refuse (false).
  bool Add(const OVElement* element);
  unsigned GetSize() const { return static_cast<unsigned>(m_items.size()); }
  // Type of the content; OVAnyElementType when empty.
  OVElementType GetType() const { return m_type; }
  // New copies for the experiment, with fresh ids and names no element there has (each line
  // below names them so), owned by the caller until added. Pasted into
  // another experiment than the one they were copied from, the copies bring what they use with
  // them: the stimulus files, stimulus lists, time-limit trial variables, responses (and their
  // inputs, when the experiment does not use them yet), tags (into
  // the tag set of the same name there, or a new one), rules with what they name, and for trials
  // and blocks the events and trials they link are added to that experiment first (an identical
  // variable, response or rule there is used instead), naming their files by full path.
  // What they use and cannot bring (a rule or condition naming a block, or a parameter whose name
  // has another kind there, a list's following another list's sublists, trial variables kept in
  // an event's own settings) is left out of the copies and named in `notBrought`, one line per
  // element. A response whose input and settings a response of the experiment has under another
  // name is that one (two responses on one key would record only the first); `changed` says so,
  // one line per response. An event that took every response of its experiment takes those
  // responses (brought as any others) where the experiment has others too; `narrowed` names
  // each such event and its responses, one line per event.
  bool GetNewInstances(std::vector<OVElement*>& out, OVExperiment* experiment,
                       std::vector<wxString>* notBrought = nullptr, std::vector<wxString>* changed = nullptr,
                       std::vector<wxString>* narrowed = nullptr) const;
  // A name for a pasted element that no element of its type in the experiment uses.
  wxString GetNewName(const wxString& name, OVExperiment* experiment) const;
  // The experiment is closing: content copied from it is pasted anywhere as into another one.
  static void ForgetSource(const OVExperiment* experiment);

 private:
  OVClipboard() = default;
  // Keeps, once each, what the element links that a paste elsewhere has to re-create, the
  // linked before the linking.
  void AddDependencies(const OVElement& element, const OVExperiment& source);
  void AddDependency(const OVElement* element, const OVExperiment& source);
  // What the stored condition and action bytes name.
  void AddReferencedDependencies(std::vector<uint8_t> predicate, std::vector<uint8_t> actions,
                                 const OVExperiment& source);
  void AddTagDependency(const OVElement* tag);
  struct TagSetNeeded;
  TagSetNeeded* AddTagSetDependency(const OVElement* tagSet);
  // The dependencies made in the target; the ids they had in the source mapped to the new ones.
  // Rules that could not be brought get a note by their source id.
  std::map<uint32_t, uint32_t> RecreateDependencies(OVExperiment& target, std::vector<wxString>* notBrought,
                                                    std::vector<wxString>* changed, std::vector<wxString>* narrowed,
                                                    std::map<uint32_t, wxString>& rulesLeftOut) const;
  void BringTagSets(OVExperiment& target, std::map<uint32_t, uint32_t>& ids) const;

  // A tag set a paste elsewhere finds by name and kind there, or makes, with the tags used.
  struct TagSetNeeded {
    uint32_t id = 0;
    wxString name;
    int context = 0;
    std::vector<std::pair<uint32_t, wxString>> tags;
  };

  std::vector<std::unique_ptr<OVElement>> m_items;
  // Detached from their experiment, with the ids they have there; stimulus paths are full.
  std::vector<std::unique_ptr<OVElement>> m_dependencies;
  // By source id: what a dependency's copy had to leave behind, for the note.
  std::map<uint32_t, std::vector<wxString>> m_leftBehind;
  std::vector<TagSetNeeded> m_tagSets;
  // The source's responses, in order, once a copied event takes every response there.
  std::vector<uint32_t> m_sourceResponses;
  OVElementType m_type = OVAnyElementType;
  bool m_cut = false;
};

}  // namespace Orvane
