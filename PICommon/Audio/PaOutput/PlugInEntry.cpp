/*
 * Declares the PortAudio sound presenter as the plug-in offered here.
 */
#include "OVSdkPortAudioSoundPresenter.h"

OV_SDK_DECLARE_PLUGIN(OrvaneSDK::OVSdkPortAudioSoundPresenter)
