/*
 * Makes the digital-output class this module's plug-in through the SDK's macro.
 */
#include "OVSdkDigitalOutput.h"

OV_SDK_DECLARE_PLUGIN(OrvaneSDK::OVSdkDigitalOutput)
