/*
 * Hands the sound plug-in class to the SDK's declaration macro.
 */
#include "SoundPlugIn.h"

OV_SDK_DECLARE_PLUGIN(OrvaneSDK::OVSdkSoundPlugIn)
