#pragma once
// Files of the installed shared-support folder (pictures, configuration files).
#include "OrvaneSDK/OVSdkExport.h"

#include <wx/string.h>

class OV_SDK_API OVResourceHelper {
 public:
  // Full path of `name` in the shared-support folder: $OV_SHARED_SUPPORT_DIR, else
  // SharedSupport/ beside the program, else ../share/orvane from the program. When the file is
  // in none of them, the path in the first folder that exists.
  static wxString FindPath_SharedSupport_OrWin32Substitute(const wxString& name);
  static wxString GetSharedSupportFolder();
};
