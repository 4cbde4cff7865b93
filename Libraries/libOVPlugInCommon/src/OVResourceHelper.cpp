/*
 * Locates shared support files and loads plug-in dialog layouts. Both path lookups walk the same
 * ordered list of candidate folders, rebuilt on each call, while dialog resources are loaded once
 * into a cache that the caller owns.
 */
#include "OrvaneSDK/OVResourceHelper.h"

#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "OrvaneSDK/OVSdkTypes.h"

#include <vector>

namespace {
// Order is priority: the environment variable, then SharedSupport beside the executable, then the
// share folder. For an executable in /opt/x/bin the last two are /opt/x/bin/SharedSupport and
// /opt/x/share/orvane.
std::vector<wxString> CandidateFolders() {
  std::vector<wxString> folders;
  wxString env;
  if (wxGetEnv("OV_SHARED_SUPPORT_DIR", &env) && !env.empty()) folders.push_back(env);
  wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
  wxString dir = exe.GetPath();
  folders.push_back(wxFileName(dir, "").GetPath() + "/SharedSupport");
  wxFileName share(dir + "/../share/orvane", "");
  share.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
  folders.push_back(share.GetPath());
  return folders;
}
}  // namespace

wxString OVResourceHelper::GetSharedSupportFolder() {
  std::vector<wxString> folders = CandidateFolders();
  for (const wxString& f : folders)
    if (wxFileName::DirExists(f)) return f;
  // The list holds at least the two folders added unconditionally, so front() is valid; the folder
  // returned here need not exist.
  return folders.front();
}

// Tests for the file in every candidate, so a folder holding only some files does not hide the
// rest. If none has it, the path returned names no existing file.
wxString OVResourceHelper::FindPath_SharedSupport_OrWin32Substitute(const wxString& name) {
  for (const wxString& f : CandidateFolders()) {
    wxFileName p(f, name);
    if (p.FileExists()) return p.GetFullPath();
  }
  return wxFileName(GetSharedSupportFolder(), name).GetFullPath();
}

// The cache keeps ownership, so the returned pointer is valid only while the cache is. The
// environment folder is tried only when the plug-in info gives no path.
wxXmlResource* OVResourceHelper::PlugInDialogResources(const OrvaneSDK::OVSdkPlugInInfo* info,
                                                       const wxString& layoutFile,
                                                       std::unique_ptr<wxXmlResource>& cache) {
  if (cache) return cache.get();
  wxString path;
  if (info) path = info->m_ResourcePath;
  wxString folder;
  if (path.empty() && wxGetEnv("OV_PLUGIN_DIR", &folder)) path = folder + wxFILE_SEP_PATH + layoutFile;
  if (path.empty() || !wxFileName::FileExists(path)) return nullptr;
  cache.reset(new wxXmlResource(wxXRC_USE_LOCALE));
  cache->InitAllHandlers();
  // A failed load empties the cache, so null is returned and the next call tries again.
  if (!cache->Load(path)) cache.reset();
  return cache.get();
}
