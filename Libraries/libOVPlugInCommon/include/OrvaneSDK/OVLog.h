#pragma once
// The user-debug timing log: one line per call, stamped with the run timer. Off unless the
// host sets a file (or the environment variable OV_USER_DEBUG_LOG names one; "-" is stderr).
#include "OrvaneSDK/OVSdkExport.h"

#include <boost/function.hpp>
#include <wx/string.h>

OV_SDK_API void OVLogUserDebug(const wxString& text);

namespace OrvaneSDK {
// Empty path: off. "-": standard error. False when the file cannot be opened.
OV_SDK_API bool SetUserDebugLogFile(const wxString& path);
// Receives every line instead of a file (tests, the editor's log window); empty to remove.
OV_SDK_API void SetUserDebugLogSink(boost::function<void(const wxString&)> sink);
OV_SDK_API bool IsUserDebugLogOn();
}  // namespace OrvaneSDK
