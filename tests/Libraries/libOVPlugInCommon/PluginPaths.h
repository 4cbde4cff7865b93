/*
 * Builds a test plug-in's path from its file name and OV_SDK_TEST_PLUGIN_DIR.
 */
#pragma once
#include <wx/string.h>

inline wxString SdkTestPlugin(const char* name) { return wxString(OV_SDK_TEST_PLUGIN_DIR) + "/" + name; }
