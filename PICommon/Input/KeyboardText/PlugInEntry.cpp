/*
 * Hands the typed-string input class to the SDK's plug-in declaration macro.
 */
#include "OVSdkKeybStringInput.h"

OV_SDK_DECLARE_PLUGIN(OrvaneSDK::OVSdkKeybStringInput)
