#pragma once
// Small helpers over the application's configuration shared by the editor and plug-ins.
#include "OrvaneSDK/OVSdkExport.h"

#include <wx/string.h>

#include <vector>

class wxConfigBase;

namespace Tavrel {
namespace GeneralAppHelpers {

// Reads a list of numbers stored as comma-separated text under group/key into values (cleared
// first). Entries that are not numbers are skipped, so a hand-edited value cannot break start-up.
OV_SDK_API void GetFloatArrayPreferenceValue(wxConfigBase* config, const wxString& group, const wxString& key,
                                             std::vector<double>& values);

}  // namespace GeneralAppHelpers
}  // namespace Tavrel
