#pragma once
#include "OVStartupOptions.h"

#include "TavrelThreads/wxASIO.h"

#include <boost/shared_ptr.hpp>
#include <wx/debugrpt.h>

#include <wx/dnd.h>
#include <wx/intl.h>

#include <list>
#include <memory>

class wxDocument;
class wxLog;

namespace Tavrel {
class ConnectionViaShmem;
}

namespace Orvane {
class OVMainFrame;
class OVVersionCheckHelper;
class RAII_SplashScreenHelper;

// Lets code that knows the application only by this interface hide and re-show the splash.
class Interface_OwnsSplashscreen {
 public:
  virtual ~Interface_OwnsSplashscreen() = default;
  virtual void HideSplashscreen() = 0;
  virtual void UnhideSplashscreen() = 0;
};

// The editor's application object: start-up in order, the main loop (restarted after a plug-in
// SDK exception), the event filter, the background-work switch around runs, and shut-down.
class OVApp : public Tavrel::wxAppASIO, public Interface_OwnsSplashscreen {
 public:
  OVApp();
  ~OVApp() override;

  bool OnInit() override;
  int OnRun() override;
  int OnExit() override;
  void CleanUp() override;
  void OnFatalException() override {}
  void OnInitCmdLine(wxCmdLineParser& parser) override;
  bool OnCmdLineParsed(wxCmdLineParser& parser) override;
  bool OnCmdLineError(wxCmdLineParser& parser) override;
  int FilterEvent(wxEvent& event) override;
  void HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const override;
  void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                       const wxChar* msg) override;
  wxWindow* GetTopWindow() const override;
  void HideSplashscreen() override;
  void UnhideSplashscreen() override;

  Tavrel::wxDocManagerASIO* GetDocManager() const { return m_docManager; }
  OVMainFrame* GetMainFrame() const { return m_mainFrame; }
  const OVStartupOptions& GetStartupOptions() const { return m_startupOptions; }
  const std::list<wxDocument*>& GetQueuedExperiments() const { return m_queuedExperiments; }

  // True from each (re)entry of the main loop until its first idle event.
  bool FirstIdlePending() const { return m_firstIdlePending; }

  void MakeSureSplashscreenIsDestroyedNow();
  RAII_SplashScreenHelper* GetSplash() const { return m_splash.get(); }
  void OnNotifyFrameIsDestroyedNow();

  // false while an experiment runs: the pump stops and the main menu bar is detached.
  void AllowNetworkingAndDiskInputOutputAndOtherIntensiveTasks(bool allow, bool);
  bool IntensiveTasksAllowed() const { return m_intensiveTasksAllowed; }

  bool AppLocaleIsDefinitelyNonEng() const;
  // True when the canonical language name is known and not English.
  static bool LanguageNameIsDefinitelyNonEng(const wxString& canonicalName);

  wxString GetUpdateStringOrEmptyStringMeansNoUpdates() const { return m_updateNotice; }
  wxString GetChangelogString() const { return m_changeLog; }
  wxString GetVersionString() const { return m_latestVersion; }
  // Completion of the start-up version check.
  void VersionCheckCallback(bool ok, wxString message);
  // True while the start-up version check waits for its answer.
  bool VersionCheckPending() const { return bool(m_versionChecker); }
  // Shows the toolkit's debug report for the context; when the user accepts, saves it and
  // names the file. No command of the editor offers it.
  void GenerateReport(wxDebugReport::Context context);

  static void EnsureThatGUIDisplayEssentialsAreInitialized();
  static bool ConfigureTheSingletonWxConfigObject();
  static bool ValidateConfigFile(const wxString& path);
  // true means the program is closing.
  bool IfNeeded_ExitingWhenCustomerHasElCapitanAndMustUpgrade();

  bool OnRemoteRequest(const wxString& path);

  // Data-hook test mode only: saves the list-expanded copy of one of the experiments, picked
  // at random, into the command line's data folder (never over an experiment file).
  void DoAutomatedExpansionAndFilesaveTests(const std::list<wxDocument*>& experiments);

  // The pump period: 1000 ms, or the value of OVERRIDE_ORVANE_UPDATE_CHECKER_MS_TIMING when it
  // is an unsigned decimal number.
  static unsigned int PumpPeriodFromEnvironment();

 private:
  void OpenExperimentsFromCommandLine();
  void RunQueuedExperiments();
  void OnFirstIdle();
  void StartMeasuringEventEditorPages();
  void StopMeasuringOnUserAction(const wxEvent& event);
  void CloseWhenNothingIsLeftOpen();
  // -q (or --quit) among the arguments, seen before the parser runs.
  bool CommandLineAsksForUnattendedRun() const;
  wxAppTraits* CreateTraits() override;
  void ShowSplashWindow(bool show);
  void StartVersionCheck();

  OVStartupOptions m_startupOptions;
  std::list<wxDocument*> m_queuedExperiments;
  boost::shared_ptr<OVVersionCheckHelper> m_versionChecker;
  boost::shared_ptr<Tavrel::ConnectionViaShmem> m_companion;
  wxLocale m_locale;
  Tavrel::wxDocManagerASIO* m_docManager = nullptr;
  OVMainFrame* m_mainFrame = nullptr;
  std::shared_ptr<RAII_SplashScreenHelper> m_splash;
  wxLog* m_runSuspendingLog = nullptr;
  wxString m_changeLog;
  wxString m_updateNotice;
  wxString m_latestVersion;
  bool m_intensiveTasksAllowed = true;
  mutable uint32_t m_suppressionMessageCount = 0;
  bool m_firstIdlePending = false;
  bool m_firstIdleDone = false;
  // From the start-up dialog's showing until its choice is carried out.
  bool m_startUpChoicePending = false;
  // Unattended: the queue is worked through (and the program ended) even when nothing in it
  // could be opened.
  bool m_queuePending = false;
};

// The program: runs the editor's application object with the process arguments.
int EditorMain(int argc, char** argv);
// Every option the editor takes, the toolkit's help and verbose switches included.
void DeclareAllCommandLineOptions(wxCmdLineParser& parser);

// Opens files dropped on the main frame, in drop order, each silently.
class DnDFile : public wxFileDropTarget {
 public:
  explicit DnDFile(wxDocManager* manager) : m_docManager(manager) {}
  bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

 private:
  wxDocManager* m_docManager;
};
}  // namespace Orvane

wxDECLARE_APP(Orvane::OVApp);
