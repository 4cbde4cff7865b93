#pragma once
// Loads one plug-in file and finds its plug-in object.
#include "OrvaneSDK/OVSdkTypes.h"

class wxFileName;

namespace OrvaneSDK {

class OV_SDK_API OVPlugInLoader {
 public:
  OVPlugInLoader() = default;
  ~OVPlugInLoader();  // unloads
  OVPlugInLoader(const OVPlugInLoader&) = delete;
  OVPlugInLoader& operator=(const OVPlugInLoader&) = delete;
  OVPlugInLoader(OVPlugInLoader&& other) noexcept;
  OVPlugInLoader& operator=(OVPlugInLoader&& other) noexcept;

  // Opens `path` and asks it for its plug-in object. On failure returns false and GetError
  // names the file and the reason (not a library, no or another interface tag, no
  // OVSdkGetObjectPtr, no object).
  bool Load(const wxString& path);
  // Unloading destroys the plug-in object; nothing of it may be used afterwards.
  void Unload();

  OVSdkBase* GetObject() const { return m_pObject; }
  const wxString& GetError() const { return m_Error; }
  const wxString& GetPath() const { return m_Path; }
  bool IsLoaded() const { return m_Handle != nullptr; }

  // The kind a file name's prefix stands for (ev-, in-, dv-, ap-, mp-, pr-), or unknown.
  static OVSdkPlugInKind KindFromFileName(const wxString& fileName);
  // The dialog resource file that belongs to a plug-in file (same folder and name, ".xrc").
  static wxString ComputeResourceFileNameFromDLLName(const wxFileName& library);

 private:
  void* m_Handle = nullptr;
  OVSdkBase* m_pObject = nullptr;
  wxString m_Path;
  wxString m_Error;
};

}  // namespace OrvaneSDK
