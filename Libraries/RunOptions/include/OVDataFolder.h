// The experiment's preferred data folder before a data file is asked for: offering to create a
// missing folder, and the folder a data-file prompt starts in. Needs wxBase only.
#pragma once

#include <functional>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/string.h>
#include <wx/translation.h>

#include "OVRunOptions.h"

namespace Orvane {

// The answer to the question whether to create a missing folder (the question's text) ->
// wxYES, wxNO or wxCANCEL.
using FolderQuestion = std::function<int(const wxString&)>;
inline int NobodyToAsk(const wxString&) { return wxNO; }

enum class FolderPreparation { Ready, Declined, FileInTheWay, NotCreated, Cancelled };

// Makes a data folder (a full path) ready: a missing one is offered through ask, and Yes creates
// it with every missing level. A file in its way, or a folder that cannot be made, is logged
// naming the folder.
inline FolderPreparation PrepareDataFolder(const wxString& folder, const FolderQuestion& ask) {
  if (folder.empty() || wxFileName::DirExists(folder)) return FolderPreparation::Ready;
  wxString bare = folder;
  if (bare.length() > 1 && bare.EndsWith(wxFileName::GetPathSeparator())) bare.RemoveLast();
  if (wxFileName::Exists(bare)) {
    wxLogMessage("%s", _("The folder that you selected ") + "\"" + folder + "\"" + _(" could not be used; ") +
                           _("a file already exists at this location.\n\nPlease choose another folder."));
    return FolderPreparation::FileInTheWay;
  }
  const int answer = ask(_("The directory ") + "\"" + folder + "\"" +
                         _(" does not exist.\n\nWould you like Orvane to create it now?"));
  if (answer == wxCANCEL) return FolderPreparation::Cancelled;
  if (answer != wxYES) return FolderPreparation::Declined;
  if (!wxFileName::Mkdir(folder, 0755, wxPATH_MKDIR_FULL)) {
    wxLogError(_("The folder \"%s\" could not be created."), folder);
    return FolderPreparation::NotCreated;
  }
  return FolderPreparation::Ready;
}

// The folder of the last data file chosen in a data-file prompt, with a trailing separator;
// empty before the first.
inline wxString PreviousDataFolder() {
  wxString path;
  if (wxConfigBase* cfg = wxConfigBase::Get(false)) cfg->Read("/LastExperimentRun/last_saved_results_dir", &path);
  return path;
}

// False for a folder that depends on the experiment's own folder while the experiment has no
// file yet. The experiment supplies ExperimentBelongsToSomeOnDiskFile.
template <class Experiment>
bool DataFolderIsKnown(const OVSaveDataOptions& saving, Experiment& experiment) {
  return experiment.ExperimentBelongsToSomeOnDiskFile() || !saving.GetFolderPathText().Contains("$(ExperimentFolder)");
}

// Before a data-file prompt: offers to create the preferred folder when it is missing. False
// only when the question was cancelled (nothing is to run). The previous run's folder is never
// asked about, nor a folder beside an experiment that has no file yet, nor one that is not an
// absolute path.
template <class Experiment>
bool PromptIfNoDataFolder(const OVSaveDataOptions& saving, Experiment& experiment, const FolderQuestion& ask) {
  if (saving.m_folderChoice == OVSaveDataOptions::DataFolder_PreviousFolder || !DataFolderIsKnown(saving, experiment))
    return true;
  const wxString folder = saving.GetExpandedFolder(experiment);
  // A variable nothing stands for leaves a relative path: no folder is made wherever the program runs.
  if (!wxFileName::DirName(folder).IsAbsolute()) return true;
  return PrepareDataFolder(folder, ask) != FolderPreparation::Cancelled;
}

// Where a data-file prompt starts: the preferred folder, or the nearest folder above it that
// exists. An experiment never saved has no folder yet: a folder beside it gives way to the
// previous run's folder. Empty when nothing fits (the prompt then starts where it likes).
template <class Experiment>
wxString DataFileStartFolder(const OVSaveDataOptions& saving, Experiment& experiment) {
  const wxString folder =
      DataFolderIsKnown(saving, experiment) ? saving.GetExpandedFolder(experiment) : PreviousDataFolder();
  wxFileName dir = wxFileName::DirName(folder);
  if (folder.empty() || !dir.IsAbsolute()) return wxString();
  while (!dir.DirExists() && dir.GetDirCount() > 0) dir.RemoveLastDir();
  return dir.DirExists() ? dir.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR) : wxString();
}

}  // namespace Orvane
