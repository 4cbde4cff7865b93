// Modules that misbehave in their own code: a constructor that never returns (built without a
// tag, so the loader must refuse it before the constructor runs), and tagged entry functions
// that throw or crash. One behaviour per build, chosen by a definition.
#include "OrvaneSDK/OVSdkAbi.h"

#include <stdexcept>

namespace OrvaneSDK {
class OVSdkBase;
}

#if defined(OV_TEST_CONSTRUCTOR_LOOPS)
namespace {
volatile bool g_forever = true;
struct Loops {
  Loops() {
    while (g_forever) {
    }
  }
} g_loops;
}  // namespace
extern "C" __attribute__((visibility("default"))) OrvaneSDK::OVSdkBase* OVSdkGetObjectPtr() { return nullptr; }
#else
OV_SDK_EXPORT_ABI_TAG()
extern "C" __attribute__((visibility("default"))) OrvaneSDK::OVSdkBase* OVSdkGetObjectPtr() {
#if defined(OV_TEST_ENTRY_THROWS)
  throw std::runtime_error("no hardware here");
#else
  volatile int* nowhere = nullptr;
  return reinterpret_cast<OrvaneSDK::OVSdkBase*>(static_cast<long>(*nowhere));
#endif
}
#endif
