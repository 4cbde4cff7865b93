#pragma once
#include "OVSdkStartupOptions.h"

#include <wx/arrstr.h>

#include <boost/function.hpp>

#include <cstdint>
#include <functional>
#include <list>

class wxDocManager;
class wxDocument;

namespace Orvane {
class OVExperiment;

extern const OrvaneSDK::StartupParam OPTION_RUN;
extern const OrvaneSDK::StartupParam OPTION_QUIT;
extern const OrvaneSDK::StartupParam OPTION_NOSPLASH;
extern const OrvaneSDK::StartupParam OPTION_PROJ;
extern const OrvaneSDK::StartupParam OPTION_GROUP;
extern const OrvaneSDK::StartupParam OPTION_DATA;
extern const OrvaneSDK::StartupParam OPTION_PARTICIPANT;
extern const OrvaneSDK::StartupParam OPTION_REPEATS;

// Declares the editor's options on a parser, after the toolkit's standard ones.
void DeclareCommandLineOptions(wxCmdLineParser& parser);

// What the command line asked for: experiments to open, whether to run them, and the
// participant, group, data file and repetitions of unattended runs.
class OVStartupOptions : public OrvaneSDK::OVSdkStartupOptions {
 public:
  // How the options report a problem to the user (text, caption, wxMessageBox style); tests
  // replace it to see the messages without a modal box.
  using MessageFunction = std::function<int(const wxString&, const wxString&, long)>;
  static MessageFunction& ShowMessage();

  ~OVStartupOptions() override = default;

  void Create(wxCmdLineParser& parser) override;

  bool ShowSplash() const { return m_showSplash; }
  bool HasZeroParameters() const { return m_zeroParameters; }
  bool IsRunnable() const { return !m_expPaths.empty(); }
  bool DocumentsGatheredFromTextList() const { return m_fromTextList; }
  const wxArrayString& GetExpPaths() const { return m_expPaths; }
  // Experiment files named without an option (as a desktop hands them over): opened, not run.
  const wxArrayString& GetFilesToOpen() const { return m_filesToOpen; }
  bool RunRequested() const { return m_run; }
  bool QuitRequested() const { return m_quit; }
  const wxString& GetGroupName() const { return m_groupName; }
  const wxString& GetOutputPath() const { return m_outputPath; }
  const wxString& GetParticipantName() const { return m_participantName; }

  // The -i value as a count: 1 when it is not a number or does not fit below 4294967295.
  uint32_t GetRepetitionCount() const;
  // -i takes a whole number of runs from 0 to this; anything else is refused.
  static constexpr unsigned kMaxRepetitions = 100000;
  static bool RepetitionCountIsValid(const wxString& text);

  // Fills the experiment paths from the -e value: the path itself, or the paths listed in a
  // ".txt" experiment list file. True when at least one path results.
  bool Convert_e_ArgumentIntoOneOrMorePaths(const wxString& path);

  // --- unattended runs ------------------------------------------------------------------
  // With -q nothing may wait for a person: messages go to standard error instead of boxes,
  // and anything that stops a run makes the program end with a non-zero status.
  bool IsUnattended() const { return m_unattended; }
  bool UnattendedFailed() const { return m_unattended && m_failed; }
  int ExitStatus() const { return UnattendedFailed() ? 1 : 0; }
  void MarkUnattendedFailure() { m_failed = true; }
  // The participant pressed Escape in a run: the rest of the queue is not run either.
  bool SessionCancelled() const { return m_cancelled; }
  // "caption: text" on standard error, as UTF-8 bytes (the log has made it a byte stream).
  static void PrintToStandardError(const wxString& caption, const wxString& text);

  // False, after saying so, when folder is not empty and does not exist.
  bool VerifyPath(const wxString& label, const wxString& folder);
  // Expands path variables; asks for another file (unattended: refuses) when the folder is
  // missing, or the path is a folder, not a regular file, or a name the run could not write.
  bool VerifyOutputDataFile(OVExperiment& experiment, wxString& path);
  // "name.ext", else "name 1.ext", "name 2.ext", ... the first for which taken is false.
  static wxString FirstNameNotTaken(const wxString& path, const std::function<bool(const wxString&)>& taken);
  // The output folder + the experiment's file name + ".txt" (numbered when it is written).
  static wxString GetAutomaticOutputFileName(const wxString& outputPath, const OVExperiment& experiment);
  // Sets the run's participant group: the named one, else the only or default one.
  bool VerifyGroup(OVExperiment& experiment);
  // One unattended run; the quit flag when the run was attempted, false otherwise.
  bool OnRun(OVExperiment& experiment, const boost::function<void(bool, bool)>& allow);
  wxString CommandLineDatafileFolderPath_IntendedForUseInTests() const;

  // The run dialog as the group check shows it when the user declines the default group;
  // true when it ended with OK.
  using RunDialogFunction = std::function<bool(OVExperiment&)>;
  static RunDialogFunction& ShowRunDialog();

 private:
  // Shows a message (or prints it when unattended); failure marks the unattended run failed.
  int Tell(const wxString& text, long style, bool failure = true);

  wxString m_groupName;
  wxString m_outputPath;
  wxString m_participantName;
  wxArrayString m_expPaths;
  wxArrayString m_filesToOpen;
  bool m_run = false;
  bool m_quit = false;
  bool m_showSplash = true;
  wxString m_iterations;
  bool m_zeroParameters = true;
  bool m_fromTextList = false;
  bool m_unattended = false;
  bool m_failed = false;
  bool m_cancelled = false;
};

// The data-hook test mode: ORVANE_ENABLE_DATA_HOOK_PLUGIN_OPERATION is set (to anything).
bool DataHookModeEnabled();

// True when both names lead to the same file: the same inode, or the same path once the
// folders' links are resolved.
bool SameFile(const wxString& a, const wxString& b);

// Where the data-hook test mode may save an expanded copy: path itself, unless a file of that
// name exists or it is another spelling of an experiment file; then the first free "name n.ext".
wxString NameThatSparesExperimentFiles(const wxString& path, const wxArrayString& experimentFiles);

// Runs the experiments queued from the command line, each as often as -i says, skipping any
// whose document has been closed meanwhile; closes the main frame afterwards when -q asked for
// it. background is the application's background-work switch. In the data-hook test mode the
// messages logged during the runs are collected and dropped after each run.
void RunQueuedExperimentsFromCommandLine(OVStartupOptions& options, wxDocManager* manager,
                                         const std::list<wxDocument*>& queue,
                                         const boost::function<void(bool, bool)>& background,
                                         const std::function<void()>& closeMainFrame);
}  // namespace Orvane
