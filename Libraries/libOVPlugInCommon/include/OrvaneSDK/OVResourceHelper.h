#pragma once
// Files of the installed shared-support folder (pictures, configuration files).
#include "OrvaneSDK/OVSdkExport.h"

#include <wx/string.h>

#include <memory>

class wxXmlResource;

namespace OrvaneSDK {
struct OVSdkPlugInInfo;
}

class OV_SDK_API OVResourceHelper {
 public:
  // Full path of `name` in the shared-support folder: $OV_SHARED_SUPPORT_DIR, else
  // SharedSupport/ beside the program, else ../share/orvane from the program. When the file is
  // in none of them, the path in the first folder that exists.
  static wxString FindPath_SharedSupport_OrWin32Substitute(const wxString& name);
  static wxString GetSharedSupportFolder();
  // A plug-in's dialog layouts, loaded once into `cache`: the file its plug-in information names,
  // else `layoutFile` in $OV_PLUGIN_DIR. Null when there is none or it cannot be read.
  static wxXmlResource* PlugInDialogResources(const OrvaneSDK::OVSdkPlugInInfo* info, const wxString& layoutFile,
                                              std::unique_ptr<wxXmlResource>& cache);
};
