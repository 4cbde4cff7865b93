/*
 * Collects the full paths of the files in a folder and its subfolders, sorted. The root is made
 * absolute first, so the paths built below it are too.
 */
#include "OVCore/FileStimlistItem.h"

#include <algorithm>

#include <wx/dir.h>
#include <wx/filename.h>

namespace Orvane {

namespace {
void Walk(const wxString& folder, std::vector<wxString>& out) {
  wxDir dir(folder);
  // A folder that cannot be opened adds nothing and the walk goes on.
  if (!dir.IsOpened()) return;
  wxString name;
  // Without wxDIR_HIDDEN, ".name" entries (and Mac "._name" companions) are skipped.
  for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS); more; more = dir.GetNext(&name)) {
    wxFileName entry(folder, name);
    // Lets the link itself be tested below: linked folders are not entered, so a link to a parent
    // cannot loop.
    entry.DontFollowLink();
    const wxString path = entry.GetFullPath();
    if (!wxFileName::DirExists(path))
      out.push_back(path);
    else if (!entry.Exists(wxFILE_EXISTS_SYMLINK))
      Walk(path, out);
  }
}
}  // namespace

std::vector<wxString> FileStimlistItem::GetFileNamesTraversingDirectory(const wxString& folder) {
  std::vector<wxString> out;
  wxFileName root = wxFileName::DirName(folder);
  root.MakeAbsolute();
  root.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
  Walk(root.GetPath(), out);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace Orvane
