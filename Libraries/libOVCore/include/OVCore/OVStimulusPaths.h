#pragma once
#include <wx/string.h>

namespace Orvane {

// Stimulus paths in an experiment file are either absolute or relative to the experiment file's
// folder, so a folder holding an experiment and its stimuli can be copied or moved as a whole.
// The working folder of the program never takes part.

// The full path a stored stimulus path names, "." and ".." taken out. With no experiment folder
// (an experiment never saved) a relative path stays relative.
wxString ResolveStimulusPath(const wxString& stored, const wxString& experimentFolder);

// How a full stimulus path is stored: relative when it lies in or under the experiment's folder,
// as it is otherwise.
wxString StimulusPathToStore(const wxString& fullPath, const wxString& experimentFolder);

}  // namespace Orvane
