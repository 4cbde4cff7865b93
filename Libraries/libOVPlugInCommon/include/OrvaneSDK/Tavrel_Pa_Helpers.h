#pragma once
// PortAudio start-up and error reporting shared by the audio engines.
#include "OrvaneSDK/OVSdkExport.h"

#include <wx/string.h>

namespace Tavrel_Pa_Helpers {

// Starts PortAudio for the process (once, however often it is called; waits for a start in the
// background); false when it failed, with the reason logged.
OV_SDK_API bool Initialize_PortAudio();
// Starts PortAudio on a thread of its own, so that its device probe is done before a sound is
// needed without holding anything up; harmless when it was started already.
OV_SDK_API void Start_PortAudioInBackground();
// Starts PortAudio anew, so that it probes the devices again: a probe made while the sound server
// did not answer finds no device, and PortAudio keeps what it found until it is started again.
// Only while no stream is open (ending PortAudio closes them); false when it failed (logged).
OV_SDK_API bool Reprobe_PortAudio();
// The ALSA device that plays straight into a PulseAudio server (the default one, or PULSE_SERVER's)
// and keeps its stream when the server runs dry for a moment, instead of making a new one as the
// default "pulse" device does (a new stream on an idle sink is held back for seconds). Null when
// it could not be defined. Open it through PaAlsaStreamInfo's deviceString.
OV_SDK_API const char* PulseStreamDeviceName();
// Ends what Initialize_PortAudio started; harmless when nothing was started.
OV_SDK_API void Destroy_PortAudio();
// Logs "Error in PortAudio. <context>. Code: <code>. Message: ..." for any code but 0 and
// answers whether it did.
OV_SDK_API bool PrintPortAudioErrorIfPresent(int code, const wxString& context);
// The same text without logging it.
OV_SDK_API wxString PortAudioErrorText(int code, const wxString& context);

}  // namespace Tavrel_Pa_Helpers
