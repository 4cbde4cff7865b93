// Unattended runs of the experiments named on the command line: output-file and group checks,
// automatic data-file names, and the loop that runs the queue at the first idle event.
#include "OVStartupOptions.h"

#include "OVCompiledExperiment.h"
#include "OVRunDlg.h"
#include "OVCore/OVExperiment.h"
#include "TavrelLogHelpers.h"

#include <wx/app.h>
#include <wx/docview.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/translation.h>

#include <wx/utils.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>

namespace Orvane {
namespace {
constexpr long kWarningStyle = wxOK | wxICON_WARNING;

wxString FolderWithVolume(const wxString& path) { return wxFileName(path).GetPath(wxPATH_GET_VOLUME); }
}  // namespace

OVStartupOptions::RunDialogFunction& OVStartupOptions::ShowRunDialog() {
  static RunDialogFunction show = [](OVExperiment& experiment) {
    OVRunDlg dialog(nullptr, &experiment, experiment.GetRunOptions(), experiment.GetLabStreamOptions(),
                    OVRunDlg::ID_RUN_DIALOG, _("Run Experiment"));
    return dialog.ShowModal() == OVRunDlg::ID_RUN;
  };
  return show;
}

bool OVStartupOptions::VerifyPath(const wxString& label, const wxString& folder) {
  if (folder.empty() || wxFileName::DirExists(folder)) return true;
  Tell(label + _(" folder ") + folder + _(" doesn't exist"), kWarningStyle);
  return false;
}

bool OVStartupOptions::VerifyOutputDataFile(OVExperiment& experiment, wxString& path) {
  path = experiment.SubstitutePathVariables(path);
  const bool folderOk = VerifyPath(_("Output"), FolderWithVolume(path));
  // Found before anything runs: a name the run could never write its data under.
  wxString refusal;
  std::string problem;
  if (folderOk && wxFileName::DirExists(path))
    refusal = wxString::Format(_("Output file %s is a folder"), path);
  else if (folderOk && !OVDataFile::CheckChosenName(OVCompiledExperiment::ToFileSystemBytes(path), problem))
    refusal = OVCompiledExperiment::MessageText(problem);
  if (!folderOk || !refusal.empty()) {
    if (m_unattended) {
      // Nobody is there to pick another file.
      if (folderOk) Tell(refusal, kWarningStyle);
      return false;
    }
    wxFileDialog dialog(nullptr, _("Select output file:"), wxEmptyString, wxFileName(path).GetFullName(),
                        _("Text Files (*.txt)|*.txt"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return false;
    path = dialog.GetPath();
  }
  // The name stays as given: the data file takes the first free numbered name when it is
  // written, so repeated and simultaneous runs all number from the name given.
  return true;
}

wxString OVStartupOptions::FirstNameNotTaken(const wxString& path, const std::function<bool(const wxString&)>& taken) {
  wxString folder, name, ext;
  wxFileName::SplitPath(path, &folder, &name, &ext);
  wxString stem = name;
  if (!folder.empty()) stem = wxFileName(folder, name).GetFullPath();
  const wxString dotExt = ext.empty() ? wxString() : "." + ext;
  wxString candidate = path;
  for (unsigned n = 1; taken(candidate); ++n) candidate = wxString::Format("%s %u%s", stem, n, dotExt);
  return candidate;
}

bool DataHookModeEnabled() { return wxGetEnv("ORVANE_ENABLE_DATA_HOOK_PLUGIN_OPERATION", nullptr); }

bool SameFile(const wxString& a, const wxString& b) {
  if (a.empty() || b.empty()) return false;
  namespace fs = std::filesystem;
  const fs::path pa(a.fn_str().data()), pb(b.fn_str().data());
  std::error_code ec;
  if (fs::equivalent(pa, pb, ec) && !ec) return true;
  // A name not on disk yet can still be another spelling of an experiment's name.
  const fs::path ca = fs::weakly_canonical(fs::absolute(pa, ec), ec);
  if (ec) return false;
  const fs::path cb = fs::weakly_canonical(fs::absolute(pb, ec), ec);
  return !ec && ca == cb;
}

wxString NameThatSparesExperimentFiles(const wxString& path, const wxArrayString& experimentFiles) {
  auto isExperiment = [&](const wxString& candidate) {
    return std::any_of(experimentFiles.begin(), experimentFiles.end(),
                       [&](const wxString& file) { return SameFile(candidate, file); });
  };
  // Nor any other file: the copy is a test product, whatever is there belongs to someone.
  return OVStartupOptions::FirstNameNotTaken(
      path, [&](const wxString& candidate) { return wxFileName::Exists(candidate) || isExperiment(candidate); });
}

wxString OVStartupOptions::GetAutomaticOutputFileName(const wxString& outputPath, const OVExperiment& experiment) {
  wxString folder = FolderWithVolume(outputPath);
  if (!folder.empty() && !folder.EndsWith(wxFileName::GetPathSeparator())) folder += wxFileName::GetPathSeparator();
  const wxString name = wxFileName(experiment.GetFilename()).GetFullName();
  return folder + name + ".txt";
}

namespace {
wxString GroupNames(const OVElementsList& groups) {
  wxString names;
  for (unsigned i = 0; i < groups.Size(); ++i) names += (i ? ", " : "") + groups[i]->GetName();
  return names;
}

// The experiment's file as a one-line message shows it.
wxString QuotedFileOf(const OVExperiment& experiment) {
  return wxString::FromUTF8(OVDataFile::Quoted(OVCompiledExperiment::ToFileSystemBytes(experiment.GetFilename())));
}

wxString UnknownGroupRefusal(OVExperiment& experiment, const wxString& named) {
  const wxString what = named.empty()
                            ? wxString(_("The participant group was not specified."))
                            : wxString::Format(_("The participant group that you specified, %s, does not exist."), named);
  const wxString nothing = experiment.GetFilename().empty()
                               ? wxString(_("Nothing was run"))
                               : wxString::Format(_("Nothing of %s was run"), QuotedFileOf(experiment));
  return what + wxString::Format(_("  %s: give one of the groups %s with -g."), nothing,
                                 GroupNames(*experiment.GetElementsList(OVParticipantGroupType)));
}

// Links the file held to elements it lacks were dropped as it was read: what is left is not the
// design the file describes.
wxString PurgedLinksRefusal(const OVExperiment& experiment, const OVExperiment::PurgedLinks& purged) {
  const wxString holder = OVElement::TypeDisplayName(purged.holderType).Lower();
  const wxString targets = purged.count == 1
                               ? OVElement::TypeDisplayNameWithArticle(purged.targetType).Lower()
                               : wxString::Format("%u %ss", purged.count,
                                                  OVElement::TypeDisplayName(purged.targetType).Lower());
  return OVLinkT::UnresolvedLinkText(purged.targetType) +
         wxString::Format(_(" The %s \"%s\" of %s links %s that the file does not hold, so nothing was run."), holder,
                          purged.holderName, QuotedFileOf(experiment), targets);
}
}  // namespace

bool OVStartupOptions::VerifyGroup(OVExperiment& experiment) {
  OVRunOptions& options = experiment.GetRunOptions();
  if (!m_groupName.empty()) {
    if (OVParticipantGroup* group = experiment.GetGroupElementByName(m_groupName)) {
      options.SetGroupID(int(group->GetElementID()));
      return true;
    }
  }
  OVParticipantGroup* fallback = experiment.GetDefaultGroup();
  const OVElementsList* groups = experiment.GetElementsList(OVParticipantGroupType);
  const unsigned count = groups ? groups->Size() : 0;
  if (!fallback || count == 0) {
    // An experiment without groups runs every block; only a named group that is not
    // there stops the run.
    if (m_groupName.empty()) {
      options.SetGroupID(-1);
      return true;
    }
    Tell(wxString::Format(_("The participant group %s does not exist."), m_groupName), kWarningStyle);
    return false;
  }

  if (m_unattended && !m_groupName.empty()) {
    // A group named for a participant that the experiment no longer has (renamed, deleted):
    // running another group's order would record the participant under the wrong design.
    Tell(UnknownGroupRefusal(experiment, m_groupName), kWarningStyle);
    return false;
  }
  if (count == 1) {
    const wxString text =
        m_groupName.empty()
            ? wxString::Format(_("The participant group was not specified.  Orvane will use the group %s."),
                               fallback->GetName())
            : wxString::Format(_("The participant group that you specified, %s, does not "
                                 "exist.  Orvane will use the group %s instead."),
                               m_groupName, fallback->GetName());
    // The run goes on with the only group there is.
    Tell(text, kWarningStyle, false);
    options.SetGroupID(int(fallback->GetElementID()));
    return true;
  }

  if (m_unattended) {
    // Nobody is there to pick a group: say what happened and what to give instead.
    Tell(UnknownGroupRefusal(experiment, m_groupName), kWarningStyle);
    return false;
  }
  const wxString question = m_groupName.empty()
                                ? wxString::Format(_("The participant group was not specified.  Would you like to "
                                                     "use the group %s instead?"),
                                                   fallback->GetName())
                                : wxString::Format(_("The participant group that you specified, %s, does not exist.  "
                                                     "Would you like to use the group %s instead?"),
                                                   m_groupName, fallback->GetName());
  if (Tell(question, wxYES_NO | wxICON_QUESTION) == wxYES) {
    options.SetGroupID(int(fallback->GetElementID()));
    return true;
  }
  if (m_unattended || !ShowRunDialog()) return false;
  return ShowRunDialog()(experiment);
}

bool OVStartupOptions::OnRun(OVExperiment& experiment, const boost::function<void(bool, bool)>& allow) {
  if (m_expPaths.empty() || !m_run) return false;
  if (m_unattended && m_outputPath.empty()) {
    // A run nobody watches must leave its data somewhere a script knows of.
    Tell(_("No data file was given: an unattended run (-q) needs -o with the data file's path. Nothing was "
           "run."),
         kWarningStyle);
    return false;
  }
  if (m_unattended && !experiment.GetLinksPurgedWhileReading().empty()) {
    for (const OVExperiment::PurgedLinks& purged : experiment.GetLinksPurgedWhileReading())
      Tell(PurgedLinksRefusal(experiment, purged), kWarningStyle);
    return false;
  }
  // Each run's unique name comes from the name given, not from the previous run's.
  wxString dataPath = m_outputPath;
  if (!VerifyOutputDataFile(experiment, dataPath)) {
    m_failed = true;
    return false;
  }
  if (!m_unattended) m_outputPath = dataPath;
  if (!dataPath.empty() && m_fromTextList) dataPath = GetAutomaticOutputFileName(dataPath, experiment);

  OVRunOptions& options = experiment.GetRunOptions();
  options.SetSubjectName(m_participantName);
  options.SetSaveCollectedDataFlag(!dataPath.empty(), dataPath);

  if (!VerifyGroup(experiment)) {
    m_failed = true;
    return false;
  }

  OVCompiledExperiment compiled(allow);
  compiled.SetUnattended(m_unattended);
  wxString error;
  if (experiment.InstructCompiledExperimentBuilderToBuild(compiled, error)) {
    const bool complete = compiled.Run(false, false);
    const OVRunResult& result = compiled.GetResult();
    const wxString written = compiled.GetWrittenDataPath();
    if (!complete) {
      m_failed = true;
      m_cancelled = m_cancelled || result.cancelled;
      // The run's own messages are dropped in the data-hook test mode.
      if (m_unattended && DataHookModeEnabled()) {
        PrintToStandardError(_("Error"), result.cancelled ? wxString(_("The run was cancelled."))
                                                          : OVCompiledExperiment::MessageText(result.error));
      }
    } else if (m_unattended && !dataPath.empty()) {
      if (written.empty() || !wxFileName::FileExists(written)) {
        m_failed = true;
        PrintToStandardError(_("Error"),
                             wxString::Format(_("The run ended but its data file %s was not written."), dataPath));
      } else {
        PrintToStandardError(_("Message"), wxString::Format(_("The collected data are in %s."), compiled.QuotedDataPath()));
      }
    }
  } else {
    m_failed = true;
    if (m_unattended)
      PrintToStandardError(_("Error"), error);
    else if (!error.empty())
      wxLogError("%s", error);
  }
  return m_quit;
}

wxString OVStartupOptions::CommandLineDatafileFolderPath_IntendedForUseInTests() const {
  return wxFileName(m_outputPath).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

namespace {
// Data-hook test mode: the runs log into a collector that is emptied after every run; the
// previous target comes back afterwards, whatever happens in between.
class DataHookLog {
 public:
  DataHookLog() {
    if (!DataHookModeEnabled()) return;
    m_log = std::make_unique<Tavrel::EasyRedirectMinimalErrorLog>(wxString());
    m_previous = wxLog::SetActiveTarget(m_log.get());
  }
  ~DataHookLog() {
    if (m_log) wxLog::SetActiveTarget(m_previous);
  }
  DataHookLog(const DataHookLog&) = delete;
  DataHookLog& operator=(const DataHookLog&) = delete;

  void Drain() {
    if (m_log) m_log->GetAllMessagesConcatenatedTogetherAndClearQueue("\r\n");
  }

 private:
  std::unique_ptr<Tavrel::EasyRedirectMinimalErrorLog> m_log;
  wxLog* m_previous = nullptr;
};

// Every queued experiment as often as -i says, until a run is cancelled; the quit flag of the last
// attempted run.
bool RunEachQueuedExperiment(OVStartupOptions& options, wxDocManager* manager, const std::list<wxDocument*>& queue,
                             const boost::function<void(bool, bool)>& background) {
  auto stillOpen = [manager](wxDocument* doc) {
    if (!manager) return false;
    const wxDocVector docs = manager->GetDocumentsVector();
    return std::find(docs.begin(), docs.end(), doc) != docs.end();
  };

  DataHookLog dataHookLog;
  const uint32_t repetitions = options.GetRepetitionCount();
  bool quit = false;
  for (wxDocument* doc : queue) {
    for (uint32_t i = 0; i < repetitions && !options.SessionCancelled(); ++i) {
      // A window closed before its run leaves only a stale pointer in the queue.
      if (!stillOpen(doc)) break;
      auto* experiment = wxDynamicCast(doc, OVExperiment);
      if (!experiment) break;
      if (wxView* view = doc->GetFirstView()) view->Activate(true);
      experiment->OnSetActive();
      background(false, false);
      try {
        quit = options.OnRun(*experiment, background);
      } catch (const std::exception& e) {
        wxLogError("%s", e.what());
        options.MarkUnattendedFailure();
        quit = options.QuitRequested();
      }
      background(true, true);
      for (int n = 0; n < 5; ++n) wxTheApp->SafeYieldFor(nullptr, wxEVT_CATEGORY_ALL & ~wxEVT_CATEGORY_USER_INPUT);
      if (wxLog* log = wxLog::GetActiveTarget()) log->Flush();
      dataHookLog.Drain();
    }
  }
  return quit;
}
}  // namespace

void RunQueuedExperimentsFromCommandLine(OVStartupOptions& options, wxDocManager* manager,
                                         const std::list<wxDocument*>& queue,
                                         const boost::function<void(bool, bool)>& background,
                                         const std::function<void()>& closeMainFrame) {
  const bool quit = RunEachQueuedExperiment(options, manager, queue, background);

  // Unattended with nothing run (no repetitions, or every run refused): still end the program
  // so that a script waiting on it gets its status.
  if (quit || options.IsUnattended()) {
    if (wxLog* log = wxLog::GetActiveTarget()) log->Flush();
    OVRunOptions().FlushTestOutput();
    if (closeMainFrame) closeMainFrame();
  }
}
}  // namespace Orvane
