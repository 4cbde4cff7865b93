/*
 * Names the single-key keyboard input as this module's plug-in class.
 */
#include "OVSdkKeybSingleKeyInput.h"

OV_SDK_DECLARE_PLUGIN(OrvaneSDK::OVSdkKeybSingleKeyInput)
