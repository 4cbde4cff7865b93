#pragma once
// The experiment's parameters as records, stored in its parameter elements. It is a view: every
// call reads or changes the experiment's own elements, so any number of views agree.
#include <vector>
#include <wx/string.h>
#include "OVCore/OVParameterRecord.h"

namespace Orvane {

class OVExperiment;
class OVParameter;

class PerExperimentParameterCollection {
 public:
  explicit PerExperimentParameterCollection(OVExperiment* experiment) : m_experiment(experiment) {}

  unsigned ItemCount() const;
  // A copy of the record at index (list order); an index out of range gives an empty record.
  OrderFormForParameterCreation ItemDataAtIndex(unsigned index) const;
  // Index of the parameter with exactly this name, or -1.
  int FindItem(const wxString& name) const;
  std::vector<wxString> GetVisibleParamNamesVector() const;
  // Appends a parameter; refused for an empty or taken name or an unknown type.
  bool AddNewItem(const OrderFormForParameterCreation& record);
  // Stores the record in the parameter named oldName; refused when no parameter has that name
  // or another one already bears the record's name. The type never changes.
  bool ReplaceItem(const wxString& oldName, const OrderFormForParameterCreation& record);
  bool RemoveItem(const wxString& name);

  static bool IsKnownType(int type);

 private:
  OVParameter* At(unsigned index) const;
  OVExperiment* m_experiment;
};

}  // namespace Orvane

namespace Tavrel {
// A name not among names: wanted itself, else its stem followed by a number, counting on from
// a number wanted already ends with ("Item9" gives "Item10"), else from 1.
wxString GetNewName(const wxString& wanted, std::vector<wxString>* names);
}  // namespace Tavrel
