#pragma once
// The experiment window's Run command: run dialog, data-file prompt, then the compiled run on
// the GUI thread with the application's background work switched off.
#include <boost/function.hpp>
#include <functional>

#include <wx/filename.h>
#include <wx/string.h>

class wxWindow;

namespace Orvane {
class OVExperiment;

// Registers the command with the experiment windows. background is the application's switch
// for its background work (off with false, false; on with true, true).
void RegisterRunCommand(const boost::function<void(bool, bool)>& background);

// The whole command for one window (parent) and its experiment; what the registered command
// calls. True when a run started.
bool RunExperimentFromWindow(wxWindow* parent, OVExperiment& experiment,
                             const boost::function<void(bool, bool)>& background);

// The data-file save dialog: (parent, prompt, start folder, proposed name) -> the chosen path,
// empty when cancelled. Replaceable so tests can answer without a person.
using DataFileDialogFunction = std::function<wxString(wxWindow*, const wxString&, const wxString&, const wxString&)>;
DataFileDialogFunction& DataFileDialogHook();

// Asks where the collected data goes, starting in the experiment's preferred data folder (a
// missing one is offered for creation first); remembers the chosen folder for the next run.
bool PromptForDataFileName(wxWindow* parent, OVExperiment& experiment, wxString& path, const wxString& prompt);

// The event log goes beside the data file: Data.txt gives Data.log (a data file named *.log gives
// "<name> (event log).log").
wxFileName EventLogNameFor(const wxString& dataPath);
// Keeps the computed event-log name when the run options say so; otherwise asks for one.
bool LogicForSavingVerboseLogThatIsMostlyUnknownToCustomers(wxWindow* parent, OVExperiment& experiment,
                                                            const wxString& dataPath, wxFileName& logName);
bool TentativeProposedLogFileLogicThatCurrently_NEVER_Runs(wxWindow* parent, const wxString& dataPath,
                                                           wxFileName& logName);
}  // namespace Orvane
