/*
 * Hands the movie presenter class to the SDK macro that declares a plug-in.
 */
#include "OVMediaPresenterQuickTime.h"

OV_SDK_DECLARE_PLUGIN(OrvaneSDK::OVMediaPresenterQuickTime)
