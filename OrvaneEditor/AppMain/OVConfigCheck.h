#pragma once
// The user configuration: its file, the check for repeated file-history entries that runs before
// anything reads it, and the operating-system gate.
#include <wx/log.h>
#include <wx/string.h>

#include <functional>

namespace Orvane {
extern const char* const kConfigAppName;     // "Orvane 5"
extern const char* const kConfigVendorName;  // "Tavrel"

// The per-user configuration file of the editor (in the user's configuration folder).
wxString ConfigFilePath();

// Makes `folder` and the folders above it; false, with a message of the given level naming it,
// when it cannot be. Another copy of the editor starting at the same moment may make some of them
// first: not an error.
bool MakeFolderTree(const wxString& folder, wxLogLevel level = wxLOG_Error);

// Sets the application and vendor names, checks the configuration file and installs the one
// global wxFileConfig.
bool ConfigureTheSingletonWxConfigObject();

enum class DuplicatePreferencesChoice {
  Unavailable,  // the question could not be shown
  Cancel,
  DeleteDuplicates,
  MoveFile
};
// How the check asks the user what to do about repeated entries. By default the embedded
// "dlg_delete_preferences" dialog; tests replace it.
std::function<DuplicatePreferencesChoice()>& DuplicatePreferencesQuestion();

// Removes repeated "file1=" .. "file9=" history lines of the root group after one question, or
// moves the whole file aside with " (old)" appended. Always true: problems never stop start-up.
bool ValidateConfigFile(const wxString& path);

// Sets aside the lines of the configuration file the toolkit cannot read, once, with a warning:
// the damaged file is kept beside it ("<name>.damaged", or with a number when that is taken) and
// the file is written anew without them. False when they could not be set aside.
bool SetAsideUnreadableSettingsLines(const wxString& path);

// The operating-system gate's reading of the configuration: the value of "allow" in
// "/allow_el_cap" (-99 when absent) and the bypass value that opens the gate.
int GateAllowValue();
int GateBypassValue();
}  // namespace Orvane
