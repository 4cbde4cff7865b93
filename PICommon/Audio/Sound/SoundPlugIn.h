#pragma once
// The ev-Sound plug-in class: the streamed-media event template made for sound.
#include "AudioFacadeWhichHidesAudioSubPlugins.h"
#include "OVSdkAudioEditorPage.h"
#include "OVSdkAudioObject.h"
#include "StreamingEventPluginT.h"

namespace OrvaneSDK {
typedef StreamingEventPluginT<false, OVSdkAudioObject::kPlugInID, OVSdkAudioObject, OVSdkAudioEditorPage,
                              AudioFacadeWhichHidesAudioSubPlugins, AudioPluginGetStringPolicy, AudioPluginPanelPolicy>
    OVSdkSoundPlugIn;
}
