#pragma once
// The binary handshake between the host and plug-in files built separately, and the ids of the
// plug-ins the host asks for by number.
#include <cstddef>  // defines the standard library's ABI macro tested below, in every unit alike

#define OV_SDK_STRINGIZE_(x) #x
#define OV_SDK_STRINGIZE(x) OV_SDK_STRINGIZE_(x)

// Raise the revision whenever a virtual slot, a shared class layout or an exported function of
// the plug-in interface changes: modules built before then are refused instead of misbehaving.
#define OV_SDK_INTERFACE_REVISION 2

#if defined(_GLIBCXX_USE_CXX11_ABI) && _GLIBCXX_USE_CXX11_ABI
#define OV_SDK_STDLIB_ABI "cxx11"
#else
#define OV_SDK_STDLIB_ABI "cxx98"
#endif

// The tag also names the compiler's C++ ABI and the standard library's string ABI, since
// wxString and std::string cross the interface.
#define OV_SDK_ABI_TAG                                                                              \
  "OrvaneSDK interface " OV_SDK_STRINGIZE(OV_SDK_INTERFACE_REVISION) ", C++ ABI " OV_SDK_STRINGIZE( \
      __GXX_ABI_VERSION) " " OV_SDK_STDLIB_ABI

// The exported data symbol holding a module's tag; read before any of the module's code runs.
#define OV_SDK_ABI_TAG_SYMBOL "OVSdkAbiTag"

// Defines the tag of the module being built. Use once per plug-in library (the plug-in
// declaration macro does it).
#define OV_SDK_EXPORT_ABI_TAG() \
  extern "C" __attribute__((visibility("default"))) const char OVSdkAbiTag[] = OV_SDK_ABI_TAG;

namespace OrvaneSDK {

// Plug-in ids the host looks up itself.
enum OVSdkPlugInId { kPlugInIdKeyboardKeys = 2001, kPlugInIdPresenterWx = 4000, kPlugInIdPresenterCoreGraphics = 4010 };

}  // namespace OrvaneSDK
