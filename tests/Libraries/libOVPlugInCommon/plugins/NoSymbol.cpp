// A library that looks like a plug-in by name but does not export the plug-in function.
extern "C" __attribute__((visibility("default"))) int NotThePlugInFunction() { return 1; }
