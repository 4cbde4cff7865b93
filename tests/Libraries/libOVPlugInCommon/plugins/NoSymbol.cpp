// A library that looks like a plug-in by name and tag but does not export the plug-in function.
#include "OrvaneSDK/OVSdkAbi.h"

OV_SDK_EXPORT_ABI_TAG()
extern "C" __attribute__((visibility("default"))) int NotThePlugInFunction() { return 1; }
