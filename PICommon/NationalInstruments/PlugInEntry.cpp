/*
 * Names OVHwNatInstDevice as the class this plug-in library provides.
 */
#include "OVHwNatInst.h"

OV_SDK_DECLARE_PLUGIN(OrvaneSDK::OVHwNatInstDevice)
