#include "EventEditorNeighbours.h"

#include "OVEditTrialVariableDlg.h"
#include "OVParticipantInputDlg.h"
#include "OVCore/OVExperiment.h"

#include <wx/log.h>
#include <wx/msgdlg.h>

namespace Orvane {
namespace EventEditorNeighbours {

bool LaunchParticipantInput(wxWindow* parent, OVExperiment* experiment) {
  OVParticipantInputDlg::LaunchModalParticipantInputDlg(parent, experiment);
  return true;
}

// Edits the variable selected in the time-limit choice; the choice keeps its rows.
bool LaunchTrialVariableEditor(wxWindow* parent, OVExperiment* experiment, wxChoice* variables) {
  return OVEditTrialVariableDlg::EitherExplainThatCreationIsDisallowed_Or_LaunchTrialVarDialog(
      parent, experiment, variables, false, false, 0);
}

// The stimulus-list editor is launched here, and only here, through
// FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditStimListDlg>
// (parent, experiment, list, create, false, listType, 0, {}). Until that editor is part of the
// program, creation in a locked experiment is still refused with the reason and the user is told
// that lists are edited in the stimulus-list manager.
bool LaunchStimListEditor(wxWindow* parent, OVExperiment* experiment, wxChoice* list, bool create, int listType) {
  (void)list;
  (void)listType;
  wxString reason;
  if (create && experiment && experiment->IsLocked(reason)) {
    wxLogError("%s", reason);
    return false;
  }
  wxMessageBox(_("The stimulus list editor is not available in this version."), "Orvane", wxOK | wxICON_INFORMATION,
               parent);
  return false;
}

}  // namespace EventEditorNeighbours
}  // namespace Orvane
