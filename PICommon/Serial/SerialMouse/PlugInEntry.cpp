/*
 * Declares the serial mouse input as this module's plug-in class.
 */
#include "OVSdkMSMouseInput.h"

OV_SDK_DECLARE_PLUGIN(OrvaneSDK::OVSdkMSMouseInput)
