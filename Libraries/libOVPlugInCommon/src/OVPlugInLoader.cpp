#include "OrvaneSDK/OVPlugInLoader.h"

#include "OrvaneSDK/OVSdkBase.h"

#include <wx/filename.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace OrvaneSDK {

namespace {

// The tag a module exports, read no further than the symbol's own size; empty when the module
// has none.
wxString ReadAbiTag(void* handle, bool& found) {
  const char* tag = static_cast<const char*>(dlsym(handle, OV_SDK_ABI_TAG_SYMBOL));
  found = tag != nullptr;
  if (!tag) return wxString();
  Dl_info info;
  void* entry = nullptr;
  size_t size = 0;
  if (dladdr1(tag, &info, &entry, RTLD_DL_SYMENT) && entry) size = static_cast<const ElfW(Sym)*>(entry)->st_size;
  const size_t limit = std::min<size_t>(size, 200);
  return wxString::From8BitData(tag, strnlen(tag, limit));
}

}  // namespace

OVPlugInLoader::~OVPlugInLoader() { Unload(); }

OVPlugInLoader::OVPlugInLoader(OVPlugInLoader&& other) noexcept
    : m_Handle(std::exchange(other.m_Handle, nullptr)),
      m_pObject(std::exchange(other.m_pObject, nullptr)),
      m_Path(std::move(other.m_Path)),
      m_Error(std::move(other.m_Error)) {}

OVPlugInLoader& OVPlugInLoader::operator=(OVPlugInLoader&& other) noexcept {
  if (this != &other) {
    Unload();
    m_Handle = std::exchange(other.m_Handle, nullptr);
    m_pObject = std::exchange(other.m_pObject, nullptr);
    m_Path = std::move(other.m_Path);
    m_Error = std::move(other.m_Error);
  }
  return *this;
}

bool OVPlugInLoader::Load(const wxString& path) {
  Unload();
  m_Path = path;
  m_Error.clear();
  dlerror();
  // Local binding: plug-ins keep their own symbols apart.
  void* handle = dlopen(path.fn_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    m_Error = wxString::Format("The plug-in file \"%s\" could not be loaded as a library: %s", path,
                               why ? wxString::FromUTF8(why) : wxString("unknown reason"));
    return false;
  }
  // The module's tag is checked before any of its code runs: a module built against another
  // interface would be called through the wrong slots.
  bool hasTag = false;
  const wxString tag = ReadAbiTag(handle, hasTag);
  if (!hasTag || tag != OV_SDK_ABI_TAG) {
    m_Error = hasTag ? wxString::Format(
                           "The plug-in file \"%s\" was built for another plug-in interface "
                           "(\"%s\"; this program needs \"%s\").",
                           path, tag, OV_SDK_ABI_TAG)
                     : wxString::Format(
                           "The plug-in file \"%s\" has no plug-in interface tag; it was not "
                           "built for this program (which needs \"%s\").",
                           path, OV_SDK_ABI_TAG);
    dlclose(handle);
    return false;
  }
  typedef OVSdkBase* (*GetObjectFn)();
  dlerror();
  void* sym = dlsym(handle, "OVSdkGetObjectPtr");
  if (!sym) {
    m_Error = wxString::Format("The plug-in file \"%s\" lacks the function OVSdkGetObjectPtr.", path);
    dlclose(handle);
    return false;
  }
  OVSdkBase* object = reinterpret_cast<GetObjectFn>(sym)();
  if (!object) {
    m_Error = wxString::Format("The plug-in file \"%s\" gave no plug-in object.", path);
    dlclose(handle);
    return false;
  }
  m_Handle = handle;
  m_pObject = object;
  return true;
}

void OVPlugInLoader::Unload() {
  m_pObject = nullptr;
  if (m_Handle) {
    dlclose(m_Handle);
    m_Handle = nullptr;
  }
}

OVSdkPlugInKind OVPlugInLoader::KindFromFileName(const wxString& fileName) {
  static const struct {
    const char* prefix;
    OVSdkPlugInKind kind;
  } kinds[] = {{"ev-", kPlugInKindEvent},       {"in-", kPlugInKindInput},       {"dv-", kPlugInKindDevice},
               {"ap-", kPlugInKindAudioEngine}, {"mp-", kPlugInKindMediaPlayer}, {"pr-", kPlugInKindPresenter}};
  wxString name = wxFileName(fileName).GetFullName();
  for (const auto& k : kinds)
    if (name.StartsWith(k.prefix)) return k.kind;
  return kPlugInKindUnknown;
}

wxString OVPlugInLoader::ComputeResourceFileNameFromDLLName(const wxFileName& library) {
  wxFileName r(library);
  r.SetExt("xrc");
  return r.GetFullPath();
}

}  // namespace OrvaneSDK
