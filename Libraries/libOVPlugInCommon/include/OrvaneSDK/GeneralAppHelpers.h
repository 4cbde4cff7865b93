#pragma once
// Small helpers over the application's configuration shared by the editor and plug-ins.
#include "OrvaneSDK/OVSdkExport.h"

#include <wx/string.h>

#include <vector>

class wxConfigBase;
class wxWindow;

namespace Tavrel {
namespace GeneralAppHelpers {

// Reads a list of numbers stored as comma-separated text under group/key into values (cleared
// first). Entries that are not numbers are skipped, so a hand-edited value cannot break start-up.
OV_SDK_API void GetFloatArrayPreferenceValue(wxConfigBase* config, const wxString& group, const wxString& key,
                                             std::vector<double>& values);

// Pops every handler pushed onto the window, deleting each when `deleteThem`, so a window can
// be destroyed after the objects that pushed them are gone.
OV_SDK_API void PopRemoveDeleteAllCustomEventHandlers(wxWindow* window, bool deleteThem);

}  // namespace GeneralAppHelpers
}  // namespace Tavrel
