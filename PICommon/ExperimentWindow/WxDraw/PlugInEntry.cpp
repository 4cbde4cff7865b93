/*
 * Hands the generic wx presenter to the SDK's plug-in declaration macro.
 */
#include "OVPresenterWx.h"

OV_SDK_DECLARE_PLUGIN(OrvaneSDK::OVPresenterWx)
