#include "OVCore/OVStimulusPaths.h"

#include <wx/filename.h>

namespace Orvane {

wxString ResolveStimulusPath(const wxString& stored, const wxString& experimentFolder) {
  if (stored.empty()) return stored;
  wxFileName path(stored, wxPATH_UNIX);
  if (path.IsRelative() && !experimentFolder.empty()) path.MakeAbsolute(experimentFolder, wxPATH_UNIX);
  path.Normalize(wxPATH_NORM_DOTS, wxString(), wxPATH_UNIX);
  return path.GetFullPath(wxPATH_UNIX);
}

wxString StimulusPathToStore(const wxString& fullPath, const wxString& experimentFolder) {
  if (fullPath.empty() || experimentFolder.empty()) return fullPath;
  wxFileName folder = wxFileName::DirName(experimentFolder, wxPATH_UNIX);
  folder.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE, wxString(), wxPATH_UNIX);
  // A full path that is relative came from an experiment named relative to the working folder,
  // and is relative to that folder too: never to the experiment's, which would name it twice.
  wxFileName path(fullPath, wxPATH_UNIX);
  path.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE, wxString(), wxPATH_UNIX);
  const wxArrayString& under = folder.GetDirs();
  const wxArrayString& dirs = path.GetDirs();
  if (dirs.size() < under.size()) return fullPath;
  for (size_t i = 0; i < under.size(); ++i)
    if (dirs[i] != under[i]) return fullPath;
  path.MakeRelativeTo(folder.GetPath(wxPATH_GET_VOLUME, wxPATH_UNIX), wxPATH_UNIX);
  return path.GetFullPath(wxPATH_UNIX);
}

}  // namespace Orvane
