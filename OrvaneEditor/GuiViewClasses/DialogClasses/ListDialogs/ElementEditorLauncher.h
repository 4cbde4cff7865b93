#pragma once
// Runs one element editor modally for the list dialogs; true when it ended with OK. Creating in
// a locked experiment is refused with the lock reason.
#include "OVCore/OVExperiment.h"

#include <wx/log.h>

namespace Orvane {

template <class Editor>
bool LaunchElementEditor(wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool create,
                         bool keepAdding) {
  wxString reason;
  if (create && experiment && experiment->IsLocked(reason)) {
    wxLogError("%s", reason);
    return false;
  }
  // Showing it loads the element into the controls (the dialog's init event).
  Editor editor(parent, experiment, listWindow, create, keepAdding);
  return editor.ShowModal() == wxID_OK;
}

}  // namespace Orvane
