/*
 * Hands the picture plug-in class to the SDK's plug-in declaration macro.
 */
#include "OVSdkPicture.h"

OV_SDK_DECLARE_PLUGIN(OrvaneSDK::OVSdkPicture)
