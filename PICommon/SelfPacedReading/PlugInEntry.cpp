/*
 * Names SelfPacedReading as the class this plug-in library provides.
 */
#include "SelfPacedReading.h"

OV_SDK_DECLARE_PLUGIN(OrvaneSDK::SelfPacedReading)
