/*
 * Declares OVSdkSerialOutput to the SDK as this module's plug-in class.
 */
#include "OVSdkSerialOutput.h"

OV_SDK_DECLARE_PLUGIN(OrvaneSDK::OVSdkSerialOutput)
