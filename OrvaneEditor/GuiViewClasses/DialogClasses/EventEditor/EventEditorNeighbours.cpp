#include "EventEditorNeighbours.h"

#include "OVEditStimListDlg.h"
#include "OVEditTrialVariableDlg.h"
#include "OVParticipantInputDlg.h"
#include "OVCore/OVExperiment.h"

#include <wx/choice.h>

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

// The list selected in the event's one-row choice, or a new list of the plug-in's list type.
bool LaunchStimListEditor(wxWindow* parent, OVExperiment* experiment, wxChoice* list, bool create, int listType) {
  return FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditStimListDlg>(
      parent, experiment, list, create, false, listType, 0, {});
}

}  // namespace EventEditorNeighbours
}  // namespace Orvane
