#pragma once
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
  // New copies for the experiment, with fresh ids, owned by the caller until added.
  bool GetNewInstances(std::vector<OVElement*>& out, OVExperiment* experiment) const;
  // A name for a pasted element that no element of its type in the experiment uses.
  wxString GetNewName(const wxString& name, OVExperiment* experiment) const;

 private:
  OVClipboard() = default;
  std::vector<std::unique_ptr<OVElement>> m_items;
  OVElementType m_type = OVAnyElementType;
};

}  // namespace Orvane
