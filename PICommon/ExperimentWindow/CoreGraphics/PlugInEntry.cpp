/*
 * Hands the Quartz presenter class to the SDK's plug-in declaration macro.
 */
#include "OVPresenterMacQuartz.h"

OV_SDK_DECLARE_PLUGIN(OrvaneSDK::OVPresenterMacQuartz)
