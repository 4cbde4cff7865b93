/*
 * Declares the QP-x60 pad input as this plug-in's class.
 */
#include "OVSdkQPx60Input.h"

OV_SDK_DECLARE_PLUGIN(OrvaneSDK::OVSdkQPx60Input)
