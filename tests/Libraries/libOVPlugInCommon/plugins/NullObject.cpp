// A plug-in whose function answers with no object.
namespace OrvaneSDK { class OVSdkBase; }
extern "C" __attribute__((visibility("default"))) OrvaneSDK::OVSdkBase* OVSdkGetObjectPtr() { return nullptr; }
