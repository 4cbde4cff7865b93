#include "OVDialogBase.h"

#include <wx/xrc/xmlres.h>

namespace Orvane {

OVDialogBase::OVDialogBase(wxWindow* parent, OVExperiment* experiment, const wxString& layoutName) {
  Create(parent, experiment, layoutName);
}

bool OVDialogBase::Create(wxWindow* parent, OVExperiment* experiment, const wxString& layoutName) {
  m_pExperiment = experiment;
  // An unknown layout leaves the object without a window; the registry logs the error itself.
  wxXmlResource::Get()->LoadDialog(this, parent, layoutName);
  return true;
}

int OVDialogBase::SelectItemByOVElementPtr(wxControlWithItems& control, const OVElement* element) {
  if (!control.HasClientUntypedData()) return -1;
  const unsigned count = control.GetCount();
  for (unsigned i = 0; i < count; ++i) {
    if (control.GetClientData(i) == element) {
      control.SetSelection(static_cast<int>(i));
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace Orvane
