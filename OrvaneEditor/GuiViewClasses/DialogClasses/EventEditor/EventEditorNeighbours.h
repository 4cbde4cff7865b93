#pragma once
// The dialogs of other parts of the editor that the event editor opens: responses (participant
// input), trial variables and stimulus lists. Each answers true when it changed the experiment.
class wxWindow;
class wxChoice;

namespace Orvane {
class OVExperiment;

namespace EventEditorNeighbours {
bool LaunchParticipantInput(wxWindow* parent, OVExperiment* experiment);
bool LaunchTrialVariableEditor(wxWindow* parent, OVExperiment* experiment, wxChoice* variables);
}  // namespace EventEditorNeighbours
}  // namespace Orvane
