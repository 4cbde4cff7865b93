// A plug-in whose function answers with no object.
#include "OrvaneSDK/OVSdkAbi.h"

namespace OrvaneSDK {
class OVSdkBase;
}
OV_SDK_EXPORT_ABI_TAG()
extern "C" __attribute__((visibility("default"))) OrvaneSDK::OVSdkBase* OVSdkGetObjectPtr() { return nullptr; }
