// A module built against another plug-in interface (or none): the loader must refuse it before
// calling anything in it, so its entry function aborts.
#include <cstdlib>

namespace OrvaneSDK {
class OVSdkBase;
}

#ifdef OV_TEST_FOREIGN_TAG
extern "C" __attribute__((visibility("default"))) const char OVSdkAbiTag[] = OV_TEST_FOREIGN_TAG;
#endif
extern "C" __attribute__((visibility("default"))) OrvaneSDK::OVSdkBase* OVSdkGetObjectPtr() { std::abort(); }
