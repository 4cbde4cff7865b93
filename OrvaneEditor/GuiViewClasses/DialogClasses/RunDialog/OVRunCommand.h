#pragma once
// The experiment window's Run command: run dialog, data-file prompt, then the compiled run on
// the GUI thread with the application's background work switched off.
#include <boost/function.hpp>
#include <wx/string.h>

class wxWindow;

namespace Orvane
{
class OVExperiment;

// Registers the command with the experiment windows. background is the application's switch
// for its background work (off with false, false; on with true, true).
void RegisterRunCommand(const boost::function<void(bool, bool)>& background);

// The whole command for one window (parent) and its experiment; what the registered command
// calls. True when a run started.
bool RunExperimentFromWindow(wxWindow* parent, OVExperiment& experiment,
                             const boost::function<void(bool, bool)>& background);

// Asks where the collected data goes; remembers the chosen folder for the next run.
bool PromptForDataFileName(wxWindow* parent, OVExperiment& experiment, wxString& path,
                           const wxString& prompt);
} // namespace Orvane
