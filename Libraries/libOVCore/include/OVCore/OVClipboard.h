#pragma once
#include <map>
#include <memory>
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
  // Adds a copy of the element; elements of another type than the content refuse (false).
  bool Add(const OVElement* element);
  unsigned GetSize() const { return static_cast<unsigned>(m_items.size()); }
  // Type of the content; OVAnyElementType when empty.
  OVElementType GetType() const { return m_type; }
  // New copies for the experiment, with fresh ids, owned by the caller until added. Pasted into
  // another experiment than the one they were copied from, the copies bring what they use with
  // them: the stimulus files, stimulus lists, time-limit trial variables, responses, and for
  // trials and blocks the events and trials they link are added to that experiment first (an
  // identical variable or response there is used instead), naming their files by full path.
  // What they use and cannot bring (tags, rules, sublists, trial variables kept in an
  // event's own settings) is left out of the copies and named in `notBrought`, one line per
  // element.
  bool GetNewInstances(std::vector<OVElement*>& out, OVExperiment* experiment,
                       std::vector<wxString>* notBrought = nullptr) const;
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
  // The dependencies made in the target; the ids they had in the source mapped to the new ones.
  std::map<uint32_t, uint32_t> RecreateDependencies(OVExperiment& target, std::vector<wxString>* notBrought) const;

  std::vector<std::unique_ptr<OVElement>> m_items;
  // Detached from their experiment, with the ids they have there; stimulus paths are full.
  std::vector<std::unique_ptr<OVElement>> m_dependencies;
  // By source id: what a dependency's copy had to leave behind, for the note.
  std::map<uint32_t, std::vector<wxString>> m_leftBehind;
  OVElementType m_type = OVAnyElementType;
};

}  // namespace Orvane
