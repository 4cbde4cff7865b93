/*
 * Hands the placeholder media presenter class to the SDK's plug-in declaration macro.
 */
#include "OVMediaPresenterDummy.h"

OV_SDK_DECLARE_PLUGIN(OrvaneSDK::OVMediaPresenterDummy)
