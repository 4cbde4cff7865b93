/*
 * Hands the KVD device class to the SDK's plug-in declaration macro.
 */
#include "OVHwKvdDevice.h"

OV_SDK_DECLARE_PLUGIN(OrvaneSDK::OVHwKvdDevice)
