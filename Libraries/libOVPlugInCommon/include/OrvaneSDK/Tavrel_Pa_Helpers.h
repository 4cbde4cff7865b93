#pragma once
// PortAudio start-up and error reporting shared by the audio engines.
#include "OrvaneSDK/OVSdkExport.h"

#include <wx/string.h>

namespace Tavrel_Pa_Helpers {

// Starts PortAudio for the process (once, however often it is called); false when it failed,
// with the reason logged.
OV_SDK_API bool Initialize_PortAudio();
// Ends what Initialize_PortAudio started; harmless when nothing was started.
OV_SDK_API void Destroy_PortAudio();
// Logs "Error in PortAudio. <context>. Code: <code>. Message: ..." for any code but 0 and
// answers whether it did.
OV_SDK_API bool PrintPortAudioErrorIfPresent(int code, const wxString& context);
// The same text without logging it.
OV_SDK_API wxString PortAudioErrorText(int code, const wxString& context);

}  // namespace Tavrel_Pa_Helpers
