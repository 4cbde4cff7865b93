#include "EventEditorNeighbours.h"

#include <wx/intl.h>
#include <wx/log.h>

namespace Orvane {
namespace EventEditorNeighbours {

// The participant-input dialog and the trial-variable editor are not part of this library yet:
// until they are linked here the buttons say so instead of doing nothing.
bool LaunchParticipantInput(wxWindow*, OVExperiment*) {
  wxLogMessage(_("Responses are edited in Experiment > Participant Input."));
  return false;
}

bool LaunchTrialVariableEditor(wxWindow*, OVExperiment*, wxChoice*) {
  wxLogMessage(_("Trial variables are edited in Experiment > Trial Variables."));
  return false;
}

}  // namespace EventEditorNeighbours
}  // namespace Orvane
