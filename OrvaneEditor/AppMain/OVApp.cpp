#include "OVApp.h"

#include "ExperimentSelectLaunchDialog.h"
#include "GuiEssentials.h"
#include "LogThatSuspendsDuringExpRun.h"

#include <memory>
#include <typeinfo>
#include "OVConfigCheck.h"
#include "OVExperimentInfoDlg.h"
#include "OVMainFrame.h"
#include "OVEditEventDlg.h"
#include "OVEditTrialDlg.h"
#include "OVEventPlugInPage.h"
#include "OVOptionsDlg.h"
#include "OVParticipantGroupsDlg.h"
#include "OVEditBlockDlg.h"
#include "OVParticipantInputDlg.h"
#include "OVManageAllTrialLevelsDlg.h"
#include "OVManageAllStimListsDlg.h"
#include "ParametersDialog.h"
#include "ExperimentCanvas.h"
#include "OVListCtrlBTE.h"
#include "OVExperimentView.h"
#include "OVRunCommand.h"
#include "OVSplashScreen.h"
#include "OVStartupDiagnostics.h"
#include "OVUnattendedQuestions.h"
#include "OVVersionCheckHelper.h"
#include "ShellInterim.h"
#include "ThemeColours.h"

#include "ConnectionViaShmem.h"
#include "DeletionQuestion.h"
#include "EventEditorIdleMeasuring.h"
#include "OVCore/OVExperiment.h"
#include "OVRunOptions.h"
#include "OrvaneSDK/OVException.h"

#include "TavrelImagesArtworkEtc.h"
#include "TavrelLogHelpers.h"
#include "TavrelSystemHelpers.h"

#include <wx/cmdline.h>
#include <wx/config.h>
#include <wx/menu.h>
#include <wx/msgout.h>
#include <wx/scopeguard.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/sysopt.h>
#include <wx/utils.h>

#include <glib.h>
#include <wx/apptrait.h>
#include <wx/filehistory.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

wxIMPLEMENT_APP_NO_MAIN(Orvane::OVApp);

namespace {
// File names are bytes on this system: arguments and file names are read as UTF-8, and bytes
// that are not UTF-8 travel as escapes that turn back into the same bytes.
wxMBConv& FileNameConversion() {
  static wxMBConvUTF8 conversion(wxMBConvUTF8::MAP_INVALID_UTF8_TO_OCTAL);
  return conversion;
}

// The toolkit's own warnings, in unattended sessions: one line each with its level, like ours.
void GLibMessageToStandardError(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
  if (level & (G_LOG_LEVEL_DEBUG | G_LOG_LEVEL_INFO)) return;
  const char* name = (level & G_LOG_LEVEL_ERROR)                              ? "Error"
                     : (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) ? "Warning"
                                                                              : "Message";
  Tavrel::WriteLineToStandardError(
      name, wxString::FromUTF8(domain ? domain : "GLib") + ": " + wxString::FromUTF8(message ? message : ""));
}

GLogWriterOutput GLibRecordToStandardError(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
  const gchar* domain = nullptr;
  const gchar* message = nullptr;
  for (gsize i = 0; i < count; ++i) {
    if (g_strcmp0(fields[i].key, "GLIB_DOMAIN") == 0)
      domain = static_cast<const gchar*>(fields[i].value);
    else if (g_strcmp0(fields[i].key, "MESSAGE") == 0)
      message = static_cast<const gchar*>(fields[i].value);
  }
  GLibMessageToStandardError(domain, level, message, nullptr);
  return G_LOG_WRITER_HANDLED;
}

// -q alone or among other switches ("-rq"), or --quit; an option value ends the scan of a word.
bool AsksForUnattendedRun(const wxString& arg) {
  if (arg == "--quit") return true;
  return arg.size() > 1 && arg[0] == '-' && arg[1] != '-' && arg.find_first_not_of("rq", 1) == wxString::npos &&
         arg.find('q') != wxString::npos;
}

// What reaches the toolkit's message output in an unattended session is the command-line
// parser's complaint: one "Error" line each, like every other line there.
class UnattendedMessageOutput : public wxMessageOutput {
 public:
  void Output(const wxString& text) override {
    for (const wxString& line : wxSplit(text, '\n', '\0'))
      if (!line.Strip(wxString::both).empty()) Tavrel::WriteLineToStandardError("Error", line);
  }
};

// Messages logged while the toolkit shuts down (the configuration file cannot be written, say)
// need a log target after the session's own is gone. The toolkit's default shows a window and,
// once the application object is deleted, crashes; an unattended session gets standard error.
class OVAppTraits : public wxGUIAppTraits {
 public:
  wxLog* CreateLogTarget() override {
    if (Tavrel::IsUnattendedSession()) return new Tavrel::UnattendedStandardErrorLog;
    return wxGUIAppTraits::CreateLogTarget();
  }
};

// A script's runs are no documents a person opened: they stay out of the desktop's list of
// recent files (whose saving, on a full disk, would only add warnings); the editor's own list
// keeps them.
// A long name in the File menu gives up its middle, as the desktop's own recent-file menus do;
// the status bar shows the whole path.
class EditorFileHistory : public wxFileHistory {
 public:
  // The list is read in other working folders: it keeps names in full.
  void AddFileToHistory(const wxString& file) override {
    if (Tavrel::IsUnattendedSession())
      wxFileHistoryBase::AddFileToHistory(Tavrel::AbsolutePath(file));
    else
      wxFileHistory::AddFileToHistory(Tavrel::AbsolutePath(file));
    ShortenLabels();
  }
  void RemoveFileFromHistory(size_t i) override {
    wxFileHistory::RemoveFileFromHistory(i);
    ShortenLabels();
  }
  void Load(const wxConfigBase& config) override {
    wxFileHistory::Load(config);
    SettleEntriesWithoutFolder();
    ShortenLabels();
  }
  void AddFilesToMenu() override {
    wxFileHistory::AddFilesToMenu();
    ShortenLabels();
  }
  void AddFilesToMenu(wxMenu* menu) override {
    wxFileHistory::AddFilesToMenu(menu);
    ShortenLabels();
  }

 private:
  static constexpr size_t kLongest = 60;

  // Older versions kept names as typed, against a working folder no longer known: such an entry
  // is taken in full where the file is found in just one of the likely folders, and otherwise
  // leaves the list (opening it could only fail).
  void SettleEntriesWithoutFolder() {
    bool changed = false;
    for (size_t i = m_fileHistory.size(); i-- > 0;) {
      const wxString entry = m_fileHistory[i];
      if (wxFileName(entry).IsAbsolute()) continue;
      const wxString found = FindInOneLikelyFolder(entry);
      if (found.empty() || m_fileHistory.Index(found) != wxNOT_FOUND) {
        if (found.empty())
          Tavrel::WriteLineToStandardError(
              "Warning", wxString::Format(_("The recent experiment \"%s\" has no folder in the list and is not found "
                                            "in just one of the working and home folders; it is removed from the list."),
                                          entry));
        m_fileHistory.RemoveAt(i);
      } else {
        m_fileHistory[i] = found;
      }
      changed = true;
    }
    if (changed) wxFileHistory::AddFilesToMenu();
  }

  static wxString FindInOneLikelyFolder(const wxString& entry) {
    wxArrayString found;
    for (const wxString& folder : {wxGetCwd(), wxGetHomeDir()}) {
      wxFileName name(entry);
      if (!name.MakeAbsolute(folder) || !name.FileExists()) continue;
      name.Normalize(wxPATH_NORM_DOTS);
      if (found.Index(name.GetFullPath()) == wxNOT_FOUND) found.push_back(name.GetFullPath());
    }
    return found.size() == 1 ? found[0] : wxString();
  }

  void ShortenLabels() {
    for (wxList::compatibility_iterator node = GetMenus().GetFirst(); node; node = node->GetNext())
      for (size_t i = 0; i < GetCount(); ++i)
        if (wxMenuItem* item = static_cast<wxMenu*>(node->GetData())->FindItem(GetBaseId() + int(i))) {
          // "&1 name": the number keeps its mnemonic, the name is cut unescaped and escaped again.
          const wxString label = item->GetItemLabel();
          const int space = label.Find(' ');
          wxString name = space == wxNOT_FOUND ? label : label.Mid(space + 1);
          name.Replace("&&", "&");
          if (name.length() > kLongest) {
            name = name.Left(kLongest / 2 - 1) + wxString::FromUTF8("\u2026") + name.Right(kLongest / 2 - 1);
            name.Replace("&", "&&");
            item->SetItemLabel(label.Left(space + 1) + name);
          }
          item->SetHelp(GetHistoryFile(i));
        }
  }
};

class EditorDocManager : public Tavrel::wxDocManagerASIO {
 public:
  explicit EditorDocManager(unsigned int periodMs) : wxDocManagerASIO(1, false, periodMs) { Initialize(); }
  wxFileHistory* OnCreateFileHistory() override { return new EditorFileHistory; }
};

// Opening the display, the toolkit probes OpenGL for its visuals (loading Mesa and its compiler,
// a tenth of a second) though no window of ours draws with it; a user's own setting stays.
bool g_toolkitOpenGlOffByUs = false;

void KeepToolkitFromProbingOpenGl() {
  if (std::getenv("GDK_GL")) return;
  g_toolkitOpenGlOffByUs = setenv("GDK_GL", "disable", 1) == 0;
}

// Programs started from the editor get the environment the user gave it.
void RestoreToolkitOpenGlSetting() {
  if (g_toolkitOpenGlOffByUs) unsetenv("GDK_GL");
  g_toolkitOpenGlOffByUs = false;
}

bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-h" || arg == "--help" || arg == "-?") return true;
  }
  return false;
}
}  // namespace

void Orvane::DeclareAllCommandLineOptions(wxCmdLineParser& parser) {
  // The toolkit's own options, as its application object declares them.
  parser.AddSwitch("h", "help", _("show this help message"), wxCMD_LINE_OPTION_HELP);
  parser.AddSwitch("", "verbose", _("generate verbose log messages"));
  DeclareCommandLineOptions(parser);
}

int Orvane::EditorMain(int argc, char** argv) {
  // Help needs no display and is the answer a person asked for: standard output, status 0.
  if (AsksForHelp(argc, argv)) {
    wxCmdLineParser parser;
    DeclareAllCommandLineOptions(parser);
    wxString usage = parser.GetUsageString();
    usage.Replace("Usage:  ", "Usage: OrvaneEditor ", false);
    fputs(usage.utf8_str(), stdout);
    return 0;
  }
  std::vector<wxWCharBuffer> kept;
  std::vector<wxChar*> wideArgv;
  bool unattended = false;
  for (int i = 0; i < argc; ++i) {
    kept.push_back(FileNameConversion().cMB2WC(argv[i]));
    wideArgv.push_back(kept.back().data());
    unattended = unattended || (i > 0 && AsksForUnattendedRun(wideArgv.back()));
  }
  wideArgv.push_back(nullptr);
  // The toolkit may fail before the application starts (no display): even that message is one
  // line with its level first, without the time stamp of the default log.
  if (unattended) {
    Tavrel::SetUnattendedSession(true);
    delete wxLog::SetActiveTarget(new Tavrel::UnattendedStandardErrorLog);
  }
  KeepToolkitFromProbingOpenGl();
  const int status = wxEntry(argc, wideArgv.data());
  // A script reads the status, not the lines: an error printed is a session that failed.
  return status == 0 && Tavrel::UnattendedStandardErrorLog::ErrorCount() > 0 ? 1 : status;
}

namespace Orvane {
namespace {
// Start-up and shut-down milestones, traced under the editor's own mask.
void Milestone(const wxString& text) { wxLogTrace("orvane", "%s", text); }

bool g_exitForced = false;

// Off-screen, but large enough for the toolkit to lay out the frame's notebook without
// complaining on standard error.
constexpr int kMainFrameSide = 64;
}  // namespace

bool OVApp::CommandLineAsksForUnattendedRun() const {
  for (int i = 1; i < argc; ++i)
    if (AsksForUnattendedRun(argv[i])) return true;
  return false;
}

wxAppTraits* OVApp::CreateTraits() { return new OVAppTraits; }

OVApp::OVApp() {
  SetAppName(kConfigAppName);
  SetVendorName(kConfigVendorName);
  // The toolkit's own boxes (the save question on closing) are captioned as ours are.
  SetAppDisplayName("Orvane");
}

OVApp::~OVApp() = default;

void OVApp::EnsureThatGUIDisplayEssentialsAreInitialized() { EnsureGuiDisplayEssentials(); }

bool OVApp::ConfigureTheSingletonWxConfigObject() { return Orvane::ConfigureTheSingletonWxConfigObject(); }

bool OVApp::ValidateConfigFile(const wxString& path) { return Orvane::ValidateConfigFile(path); }

unsigned int OVApp::PumpPeriodFromEnvironment() {
  unsigned int period = 1000;
  wxString value;
  if (wxGetEnv("OVERRIDE_ORVANE_UPDATE_CHECKER_MS_TIMING", &value)) {
    unsigned long parsed = 0;
    if (!value.empty() && value[0] != '-' && value[0] != '+' && value.ToULong(&parsed, 10) && parsed <= 0xFFFFFFFFul) {
      period = static_cast<unsigned int>(parsed);
      Tavrel::EitherLogVerboseOrLogNormalPopupMessageBasedOnEnvironment(
          wxString::Format("Override for update checker set to %d ms.", int(period)));
    } else {
      Tavrel::EitherLogVerboseOrLogErrorBasedOnEnvironment(
          "The value found in OVERRIDE_ORVANE_UPDATE_CHECKER_MS_TIMING is not an unsigned "
          "int.");
    }
  }
  return period;
}

bool OVApp::OnInit() {
  RestoreToolkitOpenGlSetting();  // the display is open
  // The arguments were read this way; every file name must go back to the same bytes.
  wxConvFileName = &FileNameConversion();
  wxSystemOptions::SetOption("msw.remap", 0);
  m_changeLog.clear();
  m_updateNotice.clear();
  m_latestVersion.clear();

  // Before anything can log: with -q no message may open a window.
  if (CommandLineAsksForUnattendedRun()) {
    Tavrel::SetUnattendedSession(true);
    delete wxLog::SetActiveTarget(new Tavrel::UnattendedStandardErrorLog);
    delete wxMessageOutput::Set(new UnattendedMessageOutput);
    g_log_set_default_handler(GLibMessageToStandardError, nullptr);
    g_log_set_writer_func(GLibRecordToStandardError, nullptr, nullptr);
    (new UnattendedQuestions)->Register();  // for the whole session: nobody answers
  }

  EnsureThatGUIDisplayEssentialsAreInitialized();
  Tavrel::FitColoursToThemeEverywhere();

  // Trace lines only when asked for: scripts read standard error for the messages that count.
  if (wxGetEnv("ORVANE_TRACE", nullptr)) {
    for (const char* mask :
         {"TRACE_TIB_COLLECTION", "TRACE_MASK_AUDIO_EVENT_DEBUG", "ovfocus", "orvane", "OVCustomPlugInLoaderThread"})
      wxLog::AddTraceMask(mask);
  }
  Milestone("Trace masks added.");

  ConfigureTheSingletonWxConfigObject();
  Milestone("Configuration checked and installed.");

  if (!Tavrel::wxAppASIO::OnInit()) return false;
  Milestone("Command line parsed.");

  // Nobody watches an unattended start.
  m_splash = std::make_shared<RAII_SplashScreenHelper>(m_startupOptions.ShowSplash() && !m_startupOptions.IsUnattended(),
                                                       _("Loading preferences..."));
  Milestone(m_splash->GetSplashWindow() ? "Splash shown." : "No splash.");

  // The toolkit's own message boxes give way to ours; a target set on purpose stays.
  wxLog* current = wxLog::GetActiveTarget();
  if (!Tavrel::IsUnattendedSession() && current && typeid(*current) == typeid(wxLogGui)) {
    std::unique_ptr<wxLog> earlier(wxLog::SetActiveTarget(new OrvaneLogGui));
    earlier->Flush();
  }
  if (!m_runSuspendingLog) m_runSuspendingLog = new LogThatSuspendsDuringExpRun;
  // Deleting what others use asks first; an unattended run deletes nothing and asks nothing.
  if (!Tavrel::IsUnattendedSession()) InstallDeletionQuestion();

  if (!wxGetEnv("TAVREL_VALGRIND_MEMDEBUGGING", nullptr) && m_startupOptions.GetLanguage() != wxLANGUAGE_UNKNOWN) {
    // A language the system cannot switch to would only produce a warning box.
    if (wxLocale::IsAvailable(m_startupOptions.GetLanguage())) {
      m_locale.Init(m_startupOptions.GetLanguage(), wxLOCALE_LOAD_DEFAULT);
      wxLocale::AddCatalogLookupPathPrefix(wxStandardPaths::Get().GetDataDir());
      m_locale.AddCatalog("orvane");
    }
  }
  Milestone("Locale set.");

  const unsigned int period = PumpPeriodFromEnvironment();
  m_docManager = new EditorDocManager(period);
  RegisterExperimentTemplate(m_docManager);
  RegisterListDialogs();
  RegisterParticipantInputDialog();
  OVEditEventDlg::Register();
  OVEditBlockDlg::Register();
  OVEditTrialDlg::Register();
  RegisterOptionsDialog();
  RegisterExperimentInfoDialog();
  RegisterParameterDialogs();
  RegisterTrialVariableDialogs();
  RegisterStimListDialogs();
  const boost::function<void(bool, bool)> background = [this](bool allow, bool all) {
    AllowNetworkingAndDiskInputOutputAndOtherIntensiveTasks(allow, all);
  };
  RegisterRunCommand(background);
  OVEventPlugInPage::PreviewBackgroundSwitch() = background;
  Milestone(wxString::Format("Document manager created with pump period %u ms.", period));

  wxConfigBase* config = wxConfigBase::Get();
  config->SetPath("/");
  m_docManager->FileHistoryLoad(*config);
  Milestone("File history loaded.");

  m_mainFrame = new OVMainFrame(m_docManager);
  m_mainFrame->SetSize(-10000, -10000, kMainFrameSide, kMainFrameSide);
  SetTopWindow(m_mainFrame);
  m_mainFrame->SetOwnerApp(this);
  Milestone("Main frame created.");

  IPlugInLoadProgressDisplay* display = m_splash->GetDisplayPtr();
  if (!LocateAllPlugIns(display))
    wxLogWarning(
        _("There were one or more errors loading plug-ins.  Some functionality may "
          "not be available."));
  KeepPlugInSettingsWithExperiments(m_docManager);
  Milestone("Plug-ins loaded.");
  if (display) display->ShowText(_("Loading user-interface elements..."));

  InstallActivePresenter();
  Milestone("Active presenter installed.");

  Yield(false);

  if (m_docManager->GetDocumentsVector().empty() && !m_startupOptions.HasZeroParameters())
    OpenExperimentsFromCommandLine();
  m_queuePending = m_startupOptions.IsUnattended();

  m_mainFrame->SetDropTarget(new DnDFile(m_docManager));
  m_mainFrame->SetSize(-10000, -10000, kMainFrameSide, kMainFrameSide);
  // Never shown: a window manager would pull the frame onto the screen, and a hidden frame
  // is no parent for dialogs, so they open over the experiment window in use instead.
  SetTopWindow(m_mainFrame);
  SetExitOnFrameDelete(true);
  Milestone("Start-up complete.");
  return true;
}

void OVApp::OpenExperimentsFromCommandLine() {
  bool anyOpened = false;
  wxDocument* last = nullptr;
  for (const wxString& path : m_startupOptions.GetFilesToOpen())
    if (wxDocument* doc = m_docManager->CreateDocument(path, wxDOC_SILENT)) last = doc, anyOpened = true;
  // Windows opened together are mapped in no fixed order; the last file named is the one the
  // user expects in front, once every window is up.
  if (last)
    CallAfter([this, last] {
      for (wxDocument* doc : m_docManager->GetDocumentsVector())
        if (doc == last)
          if (wxView* view = doc->GetFirstView())
            if (wxWindow* frame = view->GetFrame()) frame->Raise();
    });
  if (!m_startupOptions.IsRunnable()) {
    // Every window of the editor belongs to an experiment: with none opened the program
    // would run on without a window to use or close. Why the files were refused is shown first,
    // from the main loop: the new window's input sheet would cover the box, and a key meant for
    // the sheet close it.
    if (!anyOpened)
      CallAfter([this] {
        // Nothing is open while the box is up: the program must not end for that meanwhile.
        m_startUpChoicePending = true;
        wxON_BLOCK_EXIT_SET(m_startUpChoicePending, false);
        wxLog::FlushActive();
        if (m_docManager->GetDocumentsVector().empty()) m_docManager->CreateDocument(wxEmptyString, wxDOC_NEW);
      });
    return;
  }
  for (const wxString& path : m_startupOptions.GetExpPaths()) {
    wxDocument* found = nullptr;
    for (wxDocument* doc : m_docManager->GetDocumentsVector()) {
      if (wxFileName(doc->GetFilename()) == wxFileName(path)) {
        found = doc;
        break;
      }
    }
    if (!found) found = m_docManager->CreateDocument(path, wxDOC_SILENT);
    if (found)
      m_queuedExperiments.push_back(found);
    else if (m_startupOptions.IsUnattended()) {
      // The document classes said why; the script must still learn that a run is missing.
      OVStartupOptions::PrintToStandardError(
          _("Error"), wxString::Format(_("The experiment %s could not be opened and was not run."), path));
      m_startupOptions.MarkUnattendedFailure();
    }
  }
}

void OVApp::OnInitCmdLine(wxCmdLineParser& parser) {
  Tavrel::wxAppASIO::OnInitCmdLine(parser);
  DeclareCommandLineOptions(parser);
}

bool OVApp::OnCmdLineError(wxCmdLineParser& parser) {
  // The complaint itself was printed; a script's log needs no page of usage after it.
  if (CommandLineAsksForUnattendedRun()) return false;
  return Tavrel::wxAppASIO::OnCmdLineError(parser);
}

bool OVApp::OnCmdLineParsed(wxCmdLineParser& parser) {
  if (!Tavrel::wxAppASIO::OnCmdLineParsed(parser)) return false;
  m_startupOptions.Create(parser);
  // Unattended and already failed (the message went to standard error): nobody is there to
  // use the editor, so start-up ends with a failure status.
  return !m_startupOptions.UnattendedFailed();
}

int OVApp::OnRun() {
  EmitErrorIfGarbageCollectorIsFound();
  m_companion = CreateQtProcess(CompanionProgramPath());
  if (Tavrel::RunningInObtrusiveDiagnosticMode()) Tavrel::TavrelImagesArtworkEtc::TestAllImages();
  int exitCode = 0;
  for (;;) {
    m_firstIdlePending = true;
    Milestone("Main loop entered.");
    try {
      exitCode = Tavrel::wxAppASIO::OnRun();
      break;
    } catch (const OrvaneSDK::OVException& e) {
      wxLogError("Caught an exception in OVApp::OnRun.  Attempting to continue.");
      e.DisplayErrorMessage();
      wxLogError("Restarting the event loop!");
    } catch (...) {
      wxLogError("Caught an unknown exception in OVApp::OnRun.  Attempting to continue.");
      if (wxLog* log = wxLog::GetActiveTarget()) log->Flush();
      throw;
    }
  }
  Milestone("Main loop ended.");
  if (m_versionChecker) {
    m_versionChecker->DisposeOfVersionTesterObj();
    m_versionChecker.reset();
  }
  if (m_startupOptions.ExitStatus() != 0) return m_startupOptions.ExitStatus();
  return exitCode;
}

void OVApp::StartVersionCheck() {
  // A script's run has nobody to tell about a newer version.
  if (wxGetEnv("TAVREL_ORVANE_DISABLE_VERSION_UPDATE_CHECKING", nullptr) || m_startupOptions.IsUnattended()) return;
  m_versionChecker.reset(new OVVersionCheckHelper);
  m_versionChecker->GetVersionInfo([this](bool ok, wxString message) { VersionCheckCallback(ok, message); });
  Milestone("Version check started.");
}

void OVApp::VersionCheckCallback(bool ok, wxString message) {
  if (!m_versionChecker) return;
  if (ok) {
    m_changeLog = m_versionChecker->GetChangeLogString();
    m_latestVersion = m_versionChecker->GetLatestVersionString();
    if (!m_versionChecker->IsCurrentAppOutOfDate(&m_updateNotice)) m_updateNotice.clear();
  } else {
    Tavrel::EitherLogVerboseOrLogErrorBasedOnEnvironment(
        "Obtrusive diagnostics: Error retrieving version file. Message: \"" + message + "\"");
  }
  m_versionChecker->DisposeOfVersionTesterObj();
  m_versionChecker.reset();
  Milestone("Version check completed.");
}

int OVApp::FilterEvent(wxEvent& event) {
  if (event.GetEventType() != wxEVT_IDLE) {
    StopMeasuringOnUserAction(event);
    return m_companion && m_companion->PeriodicCheckinToVerifyChildIsShownAndInteractive() ? 1 : -1;
  }

  if (!m_queuedExperiments.empty() || m_queuePending) {
    m_queuePending = false;
    if (IfNeeded_ExitingWhenCustomerHasElCapitanAndMustUpgrade()) return 1;
    m_splash.reset();
    RunQueuedExperiments();
    return 1;
  }
  if (m_firstIdlePending) {
    if (IfNeeded_ExitingWhenCustomerHasElCapitanAndMustUpgrade()) return 1;
    m_firstIdlePending = false;
    OnFirstIdle();
    return -1;
  }
  CloseWhenNothingIsLeftOpen();
  return -1;
}

void OVApp::CloseWhenNothingIsLeftOpen() {
  // The main frame stays off-screen, so once the last document window has gone the user has
  // nothing left to work with: end the program as closing the main frame would.
  // A click ends the start-up dialog from an idle pass, which then finds it hidden and nothing
  // open yet: the file it chose opens only once its modal loop has returned.
  if (!m_firstIdleDone || m_startUpChoicePending || !m_mainFrame || !m_docManager || !m_intensiveTasksAllowed ||
      m_mainFrame->IsBeingDeleted() || !m_docManager->GetDocumentsVector().empty())
    return;
  for (wxWindow* window : wxTopLevelWindows) {
    if (window != m_mainFrame && window->IsShown() && !window->IsBeingDeleted()) return;
  }
  Milestone("No window left open; closing the main frame.");
  m_mainFrame->Close(false);
}

void OVApp::OnFirstIdle() {
  Milestone("First idle.");
  // Once the windows of the start are up: the check never stands before them.
  if (!m_firstIdleDone) StartVersionCheck();
  m_firstIdleDone = true;
  if (m_docManager && m_docManager->GetDocumentsVector().empty() && m_startupOptions.HasZeroParameters()) {
    ExperimentSelectLaunchDialog launch(m_mainFrame, m_docManager, 10002, _("Welcome to Orvane"), wxDefaultPosition,
                                        wxDefaultSize,
                                        wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    m_splash.reset();
    m_startUpChoicePending = true;
    wxON_BLOCK_EXIT_SET(m_startUpChoicePending, false);
    Milestone("Start-up dialog shown.");
    launch.ShowModal();
    launch.CarryOutUserRequest();
  }
  m_splash.reset();
  StartMeasuringEventEditorPages();
}

// What the first event editor of a session with fresh settings would measure is measured while
// the user reads the window; never for a run named on the command line, nor by a script's run.
void OVApp::StartMeasuringEventEditorPages() {
  if (m_startupOptions.IsUnattended() || m_startupOptions.IsRunnable() || Tavrel::IsUnattendedSession() ||
      !m_intensiveTasksAllowed || !m_docManager)
    return;
  // The event the window's events list has selected is the one its editor would open on.
  for (wxDocument* doc : m_docManager->GetDocumentsVector())
    if (auto* experiment = wxDynamicCast(doc, OVExperiment))
      if (auto* view = dynamic_cast<OVExperimentView*>(doc->GetFirstView()))
        if (view->GetFrame() && view->GetCanvas()) {
          EventEditorIdleMeasuring::Start(view->GetFrame(), experiment, view->GetCanvas()->GetEventsList());
          return;
        }
}

// A key, a click or a window's closing is the user's: the measuring gives way at once.
void OVApp::StopMeasuringOnUserAction(const wxEvent& event) {
  if (!EventEditorIdleMeasuring::Measuring()) return;
  const wxEventType type = event.GetEventType();
  if (type == wxEVT_KEY_DOWN || type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN ||
      type == wxEVT_LEFT_DCLICK || type == wxEVT_CLOSE_WINDOW || type == wxEVT_MENU)
    EventEditorIdleMeasuring::Stop();
}

void OVApp::RunQueuedExperiments() {
  std::list<wxDocument*> queue;
  queue.swap(m_queuedExperiments);
  DoAutomatedExpansionAndFilesaveTests(queue);
  RunQueuedExperimentsFromCommandLine(
      m_startupOptions, m_docManager, queue,
      [this](bool allow, bool all) { AllowNetworkingAndDiskInputOutputAndOtherIntensiveTasks(allow, all); },
      [this] {
        if (m_mainFrame) m_mainFrame->Close(false);
      });
}

void OVApp::DoAutomatedExpansionAndFilesaveTests(const std::list<wxDocument*>& experiments) {
  if (!DataHookModeEnabled() || !m_docManager) return;
  // Only documents still open; a closed one left a stale pointer.
  const wxDocVector open = m_docManager->GetDocumentsVector();
  std::vector<OVExperiment*> candidates;
  wxArrayString experimentFiles;
  for (wxDocument* doc : experiments) {
    if (std::find(open.begin(), open.end(), doc) == open.end()) continue;
    if (auto* experiment = wxDynamicCast(doc, OVExperiment)) {
      candidates.push_back(experiment);
      experimentFiles.Add(experiment->GetFilename());
    }
  }
  if (candidates.empty()) return;

  std::srand(static_cast<unsigned>(std::time(nullptr)));
  OVExperiment* picked = candidates[static_cast<size_t>(std::rand()) % candidates.size()];

  wxFileName name(picked->GetFilename());
  name.SetExt("ov5");
  const wxString target = NameThatSparesExperimentFiles(
      m_startupOptions.CommandLineDatafileFolderPath_IntendedForUseInTests() + name.GetFullName(), experimentFiles);

  // The document classes report their failures through the log; here they must reach
  // standard error when nobody is there to read a box.
  wxString problem;
  bool saved = false;
  {
    Tavrel::RAII_LogRedirection capture(wxString(), [&](Tavrel::EasyRedirectMinimalErrorLog& log) {
      problem = log.GetAllMessagesConcatenatedTogetherAndClearQueue("\n");
    });
    if (wxDocument* copy = ExpandEventsIntoNewDocument(picked)) {
      copy->SetFilename(target, false);
      copy->SetDocumentSaved(true);
      copy->Modify(true);
      saved = copy->Save();
      // A copy that could not be saved is dropped without asking about its changes.
      copy->Modify(false);
      m_docManager->CloseDocument(copy, true);
    }
  }
  if (saved) return;
  const wxString text =
      wxString::Format(_("The expanded copy of %s could not be saved as %s."), picked->GetFilename(), target) +
      (problem.empty() ? wxString() : "\n" + problem);
  if (m_startupOptions.IsUnattended()) {
    OVStartupOptions::PrintToStandardError(_("Error"), text);
    m_startupOptions.MarkUnattendedFailure();
  } else {
    wxLogError("%s", text);
  }
}

void OVApp::HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const {
  static bool reentered = false;
  if (!m_intensiveTasksAllowed && m_suppressionMessageCount <= 2 && !reentered) {
    reentered = true;
    Tavrel::EitherLogVerboseOrLogNormalPopupMessageBasedOnEnvironment("Unexpected app event evaded suppression.");
    ++m_suppressionMessageCount;
    reentered = false;
  }
  Tavrel::wxAppASIO::HandleEvent(handler, func, event);
}

void OVApp::AllowNetworkingAndDiskInputOutputAndOtherIntensiveTasks(bool allow, bool) {
  // A run begins: nothing is measured while it starts or runs.
  if (!allow) EventEditorIdleMeasuring::Stop();
  m_intensiveTasksAllowed = allow;
  m_suppressionMessageCount = 0;
  LogThatSuspendsDuringExpRun::SetRunInProgress(!allow);
  if (m_docManager) m_docManager->SetAsioEvents(allow);
  if (m_mainFrame) m_mainFrame->SetMenuEnablednessForExperimentRun_EmptyCallOnMSWindows(allow);
}

bool OVApp::LanguageNameIsDefinitelyNonEng(const wxString& canonicalName) {
  return Tavrel::LanguageNameIsDefinitelyNonEnglish(canonicalName);
}

bool OVApp::AppLocaleIsDefinitelyNonEng() const { return Tavrel::SystemLanguageIsDefinitelyNonEnglish(); }

int OVApp::OnExit() {
  Milestone("Shut-down started.");
  wxConfigBase* config = wxConfigBase::Get();
  config->SetPath("/");
  if (m_docManager) m_docManager->FileHistorySave(*config);
  config->Flush();
  Milestone("File history saved.");
  EndStreaming();
  ReleaseAllPlugIns();
  Milestone("Plug-ins released.");
  const int result = Tavrel::wxAppASIO::OnExit();
  Milestone("Asynchronous services stopped.");
  return result;
}

void OVApp::CleanUp() {
  // The document manager lives until the process ends; it goes before the toolkit does.
  delete m_docManager;
  m_docManager = nullptr;
  Tavrel::wxAppASIO::CleanUp();
}

void OVApp::OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond, const wxChar* msg) {
  // Toolkit assertions never open the toolkit's dialog. An assertion raised while one is
  // being logged is dropped rather than logged in a loop.
  static bool reporting = false;
  if (reporting || IsDroppedToolkitAssertion(file, line, msg)) return;
  reporting = true;
  const wxString report = FormatAssertionReport(file, line, func, cond, msg);
  OVRunOptions().PushAssertionFailureToAutomatedTestPluginIfPossible(report);
  wxLogVerbose("%s", report);
  reporting = false;
}

void OVApp::GenerateReport(wxDebugReport::Context context) {
  OVDebugReport report;
  report.AddAll(context);
  wxDebugReportPreviewStd preview;
  if (preview.Show(report) && report.Process())
    wxLogMessage(_("The debug report was saved as \"%s\"."), report.GetCompressedFileName());
}

wxWindow* OVApp::GetTopWindow() const { return m_mainFrame; }

void OVApp::ShowSplashWindow(bool show) {
  if (m_splash && m_splash->GetHidableWindowPtr()) {
    wxWindow* w = m_splash->GetHidableWindowPtr();
    w->Show(show);
    w->Refresh(true);
    w->Update();
  }
}

void OVApp::HideSplashscreen() { ShowSplashWindow(false); }

void OVApp::UnhideSplashscreen() { ShowSplashWindow(true); }

void OVApp::MakeSureSplashscreenIsDestroyedNow() { m_splash.reset(); }

void OVApp::OnNotifyFrameIsDestroyedNow() {
  m_mainFrame = nullptr;
  Milestone("Main frame destroyed.");
}

bool OVApp::IfNeeded_ExitingWhenCustomerHasElCapitanAndMustUpgrade() {
  if (g_exitForced) return true;
  const int allow = GateAllowValue();
  // The gate concerns one edition on one family of systems; elsewhere it never closes.
  if (!Tavrel::WeHaveAtLeastThisMinimumMacVersion(10, 11) || Tavrel::ModernBuildForElCapitan_HardcodedOnWin32ToTrue())
    return false;
  if (allow == GateBypassValue()) {
    wxLogWarning("Tavrel provides a free Orvane upgrade for use on Mac OS X 10.11 and later.");
    return false;
  }
  g_exitForced = true;
  m_splash.reset();
  Tavrel::EitherLogVerboseOrLogNormalPopupMessageBasedOnEnvironment(
      "To force Orvane to launch, there is a bypass code you can put in the preferences file.");
  wxLogError(
      "This edition of Orvane is not compatible with the latest Mac OS X.\n\nPlease get "
      "the free upgrade built for Mac OS X 10.11 and later.\n\n%s",
      WebPages::kUpgrade);
  if (wxLog* log = wxLog::GetActiveTarget()) log->Flush();
  SetExitOnFrameDelete(true);
  if (m_mainFrame) m_mainFrame->Close(false);
  return true;
}

bool OVApp::OnRemoteRequest(const wxString& path) {
  wxDocument* doc = !path.empty() && m_docManager ? m_docManager->CreateDocument(path, wxDOC_SILENT) : nullptr;
  // The main frame stays hidden; the experiment's own window is the one to bring forward.
  if (wxView* view = doc ? doc->GetFirstView() : nullptr)
    if (wxWindow* frame = view->GetFrame()) frame->Raise();
  return true;
}

bool DnDFile::OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) {
  for (const wxString& file : files) m_docManager->CreateDocument(file, wxDOC_SILENT);
  return true;
}
}  // namespace Orvane
