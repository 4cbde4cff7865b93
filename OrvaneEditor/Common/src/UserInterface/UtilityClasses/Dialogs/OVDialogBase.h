#pragma once
// Base of the editor's dialogs: a remembered place, a layout loaded by name from the embedded
// layouts, and the experiment the dialog works on.
#include "wxDialogPersistentPosition.h"

#include <wx/ctrlsub.h>

namespace Orvane {

class OVExperiment;
class OVElement;

class OVDialogBase : public wxDialogPersistentPosition {
 public:
  OVDialogBase() = default;
  OVDialogBase(wxWindow* parent, OVExperiment* experiment, const wxString& layoutName);

  // Two-step creation for objects built with the default constructor.
  bool Create(wxWindow* parent, OVExperiment* experiment, const wxString& layoutName);

  // Selects the first item whose client data is the element and returns its index; -1 (with
  // the selection untouched) when no item carries it.
  static int SelectItemByOVElementPtr(wxControlWithItems& control, const OVElement* element);

 protected:
  OVExperiment* m_pExperiment = nullptr;  // not owned
};

}  // namespace Orvane
