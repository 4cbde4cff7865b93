/*
 * Takes an experiment from the Run command to the end of its run. The run dialog writes the user's
 * answers into the experiment's run options, and the later steps read them back from there: list
 * selections are copied, the experiment is built, output files are chosen, and the compiled run
 * starts. Leaving at any prompt or on a failed build ends the command early, and scope objects
 * then undo what was switched or opened. The event log's name is derived from the data file's
 * path, so the data prompt has to come first.
 */
#include "OVRunCommand.h"

#include "ExperimentCanvas.h"
#include "ExperimentDialogs.h"
#include "OVCompiledExperiment.h"
#include "OVDataFolder.h"
#include "OVCore/OVExperiment.h"
#include "OVExperimentView.h"
#include "OVListCtrlBTE.h"
#include "OVRunDlg.h"
#include "OrvaneSDK/OVLog.h"

#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace Orvane {
namespace {
constexpr int kRunCommandId = 12944;

// Copies the window's list selections into the elements: "Run selected blocks only" reads them.
void UpdateBTEsSelectionFlag(OVExperiment& experiment) {
  auto* view = wxDynamicCast(experiment.GetFirstView(), OVExperimentView);
  ExperimentCanvas* canvas = view ? view->GetCanvas() : nullptr;
  if (!canvas) return;
  for (OVElementType type : {OVBlockType, OVTrialType, OVEventType}) {
    OVListCtrlBTE* list = canvas->GetListOfType(type);
    OVElementsList* elements = experiment.GetElementsList(type);
    if (!list || !elements) continue;
    // Row j of the list stands for element j. With 5 elements and only 3 rows, elements 3 and 4
    // fail the count test and are marked unselected instead of keeping an old flag.
    for (unsigned j = 0; j < elements->Size(); ++j)
      (*elements)[j]->SetSelected(j < unsigned(list->GetItemCount()) &&
                                  list->GetItemState(long(j), wxLIST_STATE_SELECTED));
  }
}

}  // namespace

DataFileDialogFunction& DataFileDialogHook() {
  // The function object lives as long as the program and is handed out by reference, so an
  // assignment through the hook affects all later prompts.
  static DataFileDialogFunction show = [](wxWindow* parent, const wxString& prompt, const wxString& folder,
                                          const wxString& name) {
    wxFileDialog dialog(parent, prompt, folder, name, _("Text Files (*.txt)|*.txt"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
  };
  return show;
}

bool PromptForDataFileName(wxWindow* parent, OVExperiment& experiment, wxString& path, const wxString& prompt) {
  OVSaveDataOptions& saving = experiment.GetSaveDataOptions();
  const auto ask = [parent](const wxString& question) {
    return wxMessageBox(question, _("Please Confirm"), wxYES_NO | wxCANCEL | wxICON_QUESTION, parent);
  };
  // A false answer ends the prompt before the file dialog appears. The caller's path is written
  // only after a file was chosen, so it survives either kind of cancel.
  if (!PromptIfNoDataFolder(saving, experiment, ask)) return false;
  // A folder that is missing or blocked still leaves a prompt that starts somewhere real.
  const wxString chosen =
      DataFileDialogHook()(parent, prompt, DataFileStartFolder(saving, experiment), _("Orvane Data File.txt"));
  if (chosen.empty()) return false;
  path = chosen;
  // There may be no configuration object, and then the folder is simply not remembered. The stored
  // folder keeps its volume and closing separator: C:\Data\run.txt gives C:\Data\.
  if (wxConfigBase* config = wxConfigBase::Get()) {
    config->Write("/LastExperimentRun/last_saved_results_dir",
                  wxFileName(path).GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR));
    // Written out now, so the setting does not depend on how the coming run ends.
    config->Flush();
  }
  // Lets pending events such as repaints through after the dialog has closed, with user input
  // disabled meanwhile.
  wxSafeYield(nullptr, false);
  return true;
}

wxFileName EventLogNameFor(const wxString& dataPath) {
  wxFileName logName(dataPath);
  // Only the last extension is replaced, so a.b.txt gives a.b.log. The comparison below works on
  // normalised paths, so Data.LOG also counts as the data file itself where file names ignore
  // case.
  logName.SetExt("log");
  // A data file that is itself named *.log must not receive the event log's lines.
  if (logName.SameAs(wxFileName(dataPath))) logName.SetName(logName.GetName() + _(" (event log)"));
  return logName;
}

bool LogicForSavingVerboseLogThatIsMostlyUnknownToCustomers(wxWindow* parent, OVExperiment& experiment,
                                                            const wxString& dataPath, wxFileName& logName) {
  // The computed name stands and nothing is asked. On the other path, false means the user
  // cancelled, and the caller then gives up the whole run.
  if (experiment.GetRunOptions().GetAppendLogExtension()) return true;
  return TentativeProposedLogFileLogicThatCurrently_NEVER_Runs(parent, dataPath, logName);
}

bool TentativeProposedLogFileLogicThatCurrently_NEVER_Runs(wxWindow* parent, const wxString& dataPath,
                                                           wxFileName& logName) {
  wxFileDialog dialog(parent, _("Save the Collected Log File as:"), logName.GetPath(), _("Orvane Data File.log"),
                      _("Log Files (*.log)|*.log"), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
  // A cancel leaves logName as the caller passed it.
  if (dialog.ShowModal() != wxID_OK) return false;
  logName = wxFileName(dialog.GetPath());
  if (logName.SameAs(wxFileName(dataPath))) {
    // Never the data file itself: it is neither removed nor shared.
    logName = EventLogNameFor(dataPath);
    return true;
  }
  // The user has agreed to replace this file, so the old one goes before a log is opened under its
  // name.
  if (logName.FileExists()) wxRemoveFile(logName.GetFullPath());
  return true;
}

bool RunExperimentFromWindow(wxWindow* parent, OVExperiment& experiment,
                             const boost::function<void(bool, bool)>& background) {
  {
    // The inner block destroys the dialog before the build and run begin. Its answers are kept,
    // since it writes into the experiment's own options.
    OVRunDlg dialog(parent, &experiment, experiment.GetRunOptions(), experiment.GetLabStreamOptions(),
                    OVRunDlg::ID_RUN_DIALOG, _("Run Experiment"), wxDefaultPosition, wxDefaultSize,
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    // Both Run buttons of the dialog end with this one code; any other result counts as a cancel.
    if (dialog.ShowModal() != OVRunDlg::ID_RUN) return false;
  }

  // Also restores the menus and background work when the run throws.
  OVBackgroundWorkOff off(background);
  // Has to come before the build and run, so that they find the selection the user sees in the
  // window.
  UpdateBTEsSelectionFlag(experiment);
  OVCompiledExperiment compiled(background);

  wxString error;
  // A failed build may leave the error text empty, and then nothing is logged here.
  if (!experiment.InstructCompiledExperimentBuilderToBuild(compiled, error)) {
    if (!error.empty()) wxLogError("%s", error);
    return false;
  }

  OrvaneSDK::OVLog::OVExpLog& eventLog = OrvaneSDK::OVLog::GetLog().GetLogForExperiment(&experiment);
  // The event log is closed after every run, so a later run without it never appends to it.
  struct CloseEventLog {
    // The experiment's address serves only as a key, the same one the log was fetched with above.
    const void* key;
    // Runs on every way out from here on, including a cancelled prompt or an exception.
    ~CloseEventLog() { OrvaneSDK::OVLog::GetLog().ForgetExperiment(key); }
  } closeEventLog{&experiment};

  OVRunOptions& options = experiment.GetRunOptions();
  const bool saveData = options.IsDataSaved();
  const bool screenshots = options.WantsTrialScreenshots();
  wxString path;
  if (saveData || screenshots) {
    const wxString prompt = saveData && screenshots
                                ? _("Save the Collected Data File as: (Screenshots will go in the same folder)")
                            : saveData ? _("Save the Collected Data File as:")
                                       : _("Choose a Folder for Saving the Screenshots:");
    if (!PromptForDataFileName(parent, experiment, path, prompt)) return false;
    // The run dialog stored the flag with an empty path; this adds the chosen one. For screenshots
    // alone the flag stays false but the path is still recorded.
    options.SetSaveCollectedDataFlag(saveData, path);
  }
  compiled.SetDataFilePath(saveData ? path : wxString());

  // The event log is named after the data file, so it is kept only when data are saved too.
  const bool saveLog = saveData && options.GetSaveInternalEventLog();
  eventLog.SetShouldLogUserDetails(saveLog);
  if (saveLog) {
    wxFileName logName = EventLogNameFor(path);
    if (!LogicForSavingVerboseLogThatIsMostlyUnknownToCustomers(parent, experiment, path, logName)) return false;
    // A log that cannot be opened is reported; the data still matter more than the log.
    eventLog.SetPathForLog(OrvaneSDK::OVLog::OVMessageUserDetails, logName);
  }

  const bool complete = compiled.Run(false, false);
  // The engine never writes over a data file, whatever the save dialog's replace question
  // said: the user must learn where the data went.
  const wxString written = compiled.GetWrittenDataPath();
  // Nothing is reported when the run did not complete, no data were to be saved, or the file
  // written is the one chosen.
  if (complete && saveData && !written.empty() && !wxFileName(written).SameAs(wxFileName(path)))
    wxLogMessage(_("\"%s\" already existed and was kept; the collected data are in \"%s\"."), path, written);
  // Flushed while the log is still registered; the guard above closes it only on return. The
  // function returns true even if the run did not complete.
  eventLog.Flush();
  OrvaneSDK::OVLog::GetLog().Flush();
  return true;
}

void RegisterRunCommand(const boost::function<void(bool, bool)>& background) {
  // The callback holds its own copy of background, so it does not depend on the caller's object
  // still existing.
  ExperimentDialogs::RegisterAction(kRunCommandId, [background](wxWindow* parent, OVExperiment* experiment) {
    if (experiment) RunExperimentFromWindow(parent, *experiment, background);
  });
}
}  // namespace Orvane
