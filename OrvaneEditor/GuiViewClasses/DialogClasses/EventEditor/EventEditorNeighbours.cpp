#include "EventEditorNeighbours.h"

#include "OVEditTrialVariableDlg.h"
#include "OVParticipantInputDlg.h"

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

}  // namespace EventEditorNeighbours
}  // namespace Orvane
