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
// Edits the list held by `list` (a one-row choice), or creates a list of `listType` (an event
// plug-in id); true when the stimulus-list editor closed with OK.
bool LaunchStimListEditor(wxWindow* parent, OVExperiment* experiment, wxChoice* list, bool create, int listType);
}  // namespace EventEditorNeighbours
}  // namespace Orvane
