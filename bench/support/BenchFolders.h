// Where the benchmarks find the installed plug-ins and keep their scratch files.
#pragma once

#include <unistd.h>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/string.h>

namespace ovbench {

// The plug-in folder beside this program, as the editor has it.
inline wxString InstalledPlugInFolder() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return wxString();
  self[n] = 0;
  return wxFileName(wxString::FromUTF8(self)).GetPath() + "/PlugIns";
}

// A new empty folder under the temporary folder, named from `prefix`.
inline wxString NewScratchFolder(const wxString& prefix) {
  const wxString dir = wxFileName::CreateTempFileName(prefix);
  wxRemoveFile(dir);
  wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  return dir;
}

}  // namespace ovbench
