// Plug-in files of the build loaded for a test, kept loaded for the test's life.
#pragma once

#include "OrvaneSDK/OVPlugInLoader.h"
#include "OrvaneSDK/OVSdkBase.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace ovtest {

// Loads "<file>" from the folder OV_PLUGIN_DIR names into loader and initialises its plug-in
// object; null when the folder is unset or the file does not load.
inline OrvaneSDK::OVSdkBase* LoadAndInitPlugIn(OrvaneSDK::OVPlugInLoader& loader, const char* file) {
  const char* dir = std::getenv("OV_PLUGIN_DIR");
  if (!dir || !loader.Load(wxString(dir) + "/" + file)) return nullptr;
  loader.GetObject()->Init();
  return loader.GetObject();
}

class LoadedPlugIns {
 public:
  // The plug-in object of "<name>.so" in the folder OV_PLUGIN_DIR names, as T (null on failure).
  template <class T>
  T* Load(const char* name) {
    m_loaders.emplace_back(new OrvaneSDK::OVPlugInLoader);
    const char* dir = std::getenv("OV_PLUGIN_DIR");
    EXPECT_TRUE(dir &&
                m_loaders.back()->Load(wxFileName(wxString::FromUTF8(dir), wxString(name) + ".so").GetFullPath()))
        << name;
    return dynamic_cast<T*>(m_loaders.back()->GetObject());
  }

 private:
  std::vector<std::unique_ptr<OrvaneSDK::OVPlugInLoader>> m_loaders;
};

}  // namespace ovtest
