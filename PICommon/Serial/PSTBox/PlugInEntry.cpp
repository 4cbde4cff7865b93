/*
 * Registers OVSdkPSTInput as a plug-in through the SDK's macro.
 */
#include "OVSdkPSTInput.h"

OV_SDK_DECLARE_PLUGIN(OrvaneSDK::OVSdkPSTInput)
