#pragma once
// What the pieces inside an element editor (heading, rules panel, plug-in pages) may ask of the
// editor that hosts them, whichever editor family it belongs to.
#include <wx/string.h>

namespace Orvane {

class Interface_UsesRules;
class IOVListCtrl;
class OVElement;
class OVExperiment;

class Interface_MasterOVObjectEditor {
 public:
  virtual ~Interface_MasterOVObjectEditor() = default;
  virtual bool DialogIsLocked() = 0;
  virtual bool IsNewObject() = 0;
  virtual OVExperiment* TheExperiment() = 0;
  virtual OVElement* TheTempObject() = 0;
  virtual OVElement* TheOriginalObject() = 0;
  virtual IOVListCtrl* TheListCtrl() = 0;
  virtual Interface_UsesRules* TempCopyObjectUsingRules() = 0;
  virtual bool IsCurrentlyInteractingWithUser() = 0;
};

}  // namespace Orvane

namespace Tavrel {
// Replaces each line feed, tab, bell, backspace and carriage return by one blank, so a name stays
// on one line of the lists and one field of the data file; nothing is trimmed.
void StripBadCharsToGuaranteeSingleLineString(wxString& text);
}  // namespace Tavrel
