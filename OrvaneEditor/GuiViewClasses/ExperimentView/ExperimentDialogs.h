#pragma once
// The experiment's dialogs (tag sets, groups, parameters, trial variables, stimulus lists,
// options, information, packages) are built by other parts of the editor; each registers how to
// make its dialog for the menu command that opens it.
#include <functional>

class wxDialog;
class wxWindow;

namespace Orvane {
class OVExperiment;

namespace ExperimentDialogs {
// Makes the dialog on the heap for (parent, experiment); the window shows it modally, marks the
// experiment modified when it ends with wxID_OK, and destroys it.
using Factory = std::function<wxDialog*(wxWindow* parent, OVExperiment* experiment)>;
// A command that does its whole work itself (shows, marks, disposes).
using Action = std::function<void(wxWindow* parent, OVExperiment* experiment)>;

void RegisterDialog(int commandId, Factory factory);
void RegisterAction(int commandId, Action action);
Factory FindDialog(int commandId);
Action FindAction(int commandId);
}  // namespace ExperimentDialogs
}  // namespace Orvane
