#pragma once
// Naming what a path is when a regular file was expected, for messages: a FIFO, device or
// folder is neither missing nor a damaged file, and opening one may block or read for ever.
#include "OrvaneSDK/OVSdkExport.h"

#include <wx/string.h>

namespace OrvaneSDK {

// "a folder", "a named pipe (FIFO)", "a device", "a socket" for what stat reports at path;
// empty for a regular file or when nothing is there.
OV_SDK_API wxString NonRegularFileKind(const wxString& path);
// The same for a file mode as stat gives it.
OV_SDK_API wxString NonRegularFileKind(unsigned mode);

}  // namespace OrvaneSDK
