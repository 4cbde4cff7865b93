// Runs started from an experiment window the way a user starts them: Ctrl-R, the Run menu
// command or the toolbar tool, in a window opened through the document manager. A timer answers
// the run dialog and the data-file prompt as they appear; during the run a second X connection
// watches the screen and presses keys through XTest; the data file is read back.
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/config.h>
#include <wx/dir.h>
#include <wx/docview.h>
#include <wx/evtloop.h>
#include <wx/fileconf.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/toolbar.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "DataTable.h"
#include "DocumentWindowServices.h"
#include "DummyWindowForMainMenuBarCode.h"
#include "ExperimentCanvas.h"
#include "MainMenuCommandIds.h"
#include "OVExperimentView.h"
#include "OVMainFrame.h"
#include "OVOptionsDlg.h"
#include "OVPlugIn.h"
#include "OVRunCommand.h"
#include "OVRunDlg.h"
#include "OVToolBar.h"
#include "OVCore/OVExperiment.h"
#include "PictureExperiment.h"
#include "ScreenSize.h"
#include "TestPlugIns.h"
#include "WxTestEnvironment.h"
#include "ExperimentWindowHarness.h"

WX_TEST_ENVIRONMENT_GUI();

using namespace Orvane;
using Clock = std::chrono::steady_clock;

namespace {
const char kPrompt[] = "Save the Collected Data File as:";
const char kNotEnough[] =
    "You need to have at least one block, one trial, and one event linked together before you can run an experiment.";

wxString TempDir() { return ovtest::ScratchDir(); }

int ElapsedMs(Clock::time_point since) {
  return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

using ovtest::CaptureLog;

// ---- the background-work switch, as the application hands it to the run command --------------
struct Background {
  std::vector<std::pair<bool, bool>> calls;
  std::atomic<bool> on{true};
  OVMainFrame* mainFrame = nullptr;  // gets the menu-bar half of the switch when set

  void Switch(bool allow, bool all) {
    calls.emplace_back(allow, all);
    on = allow;
    if (mainFrame) mainFrame->SetMenuEnablednessForExperimentRun_EmptyCallOnMSWindows(allow);
  }
};
Background* g_background = nullptr;

// ---- X input --------------------------------------------------------------------------------
Display* XDisplay() {
  static Display* d = XOpenDisplay(nullptr);
  return d;
}

void Tap(Display* d, KeySym key, KeySym modifier = NoSymbol) {
  if (modifier != NoSymbol) XTestFakeKeyEvent(d, XKeysymToKeycode(d, modifier), True, CurrentTime);
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, key), True, CurrentTime);
  XTestFakeKeyEvent(d, XKeysymToKeycode(d, key), False, CurrentTime);
  if (modifier != NoSymbol) XTestFakeKeyEvent(d, XKeysymToKeycode(d, modifier), False, CurrentTime);
  XSync(d, False);
}

// Lower-case letters, digits, '-' and '.'.
void Type(Display* d, const std::string& text) {
  for (char c : text) Tap(d, c == '-' ? XK_minus : c == '.' ? XK_period : XStringToKeysym(std::string(1, c).c_str()));
}

void PointAt(wxWindow* window) {
  Display* d = XDisplay();
  const wxRect r = window->GetScreenRect();
  XTestFakeMotionEvent(d, -1, r.x + r.width / 2, r.y + r.height / 2, CurrentTime);
  XSync(d, False);
}

// A click of the first mouse button at the middle of `r` (screen coordinates).
void ClickAt(const wxRect& r) {
  Display* d = XDisplay();
  XTestFakeMotionEvent(d, -1, r.x + r.width / 2, r.y + r.height / 2, CurrentTime);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XSync(d, False);
}

// ---- modal dialogs --------------------------------------------------------------------------
// Notes every modal dialog as it opens. Message boxes are answered without being shown (OK, or
// Yes to a question); everything else is shown and left to the Answerer.
class ModalWatch : public wxModalDialogHook {
 public:
  struct Box {
    wxString caption, message;
    long style;
    wxWindow* parent;
  };
  std::vector<Box> boxes;
  int runDialogs = 0;
  // Open modal dialogs, innermost last. The GTK file dialog is not among the toolkit's
  // top-level windows, so this is the only place to find it.
  std::vector<wxDialog*> open;
  // Counts dialogs shown: a new dialog may reuse the address of one already gone.
  int shown = 0;

 protected:
  int Enter(wxDialog* dialog) override {
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) {
      boxes.push_back({box->GetCaption(), box->GetMessage(), box->GetMessageDialogStyle(), dialog->GetParent()});
      return box->GetMessageDialogStyle() & wxYES_NO ? wxID_YES : wxID_OK;
    }
    if (dynamic_cast<OVRunDlg*>(dialog)) ++runDialogs;
    ++shown;
    open.push_back(dialog);
    return wxID_NONE;
  }
  void Exit(wxDialog* dialog) override {
    const auto it = std::find(open.rbegin(), open.rend(), dialog);
    if (it != open.rend()) open.erase(std::next(it).base());
  }
};
ModalWatch* g_watch = nullptr;

wxDialog* OpenModal() { return g_watch && !g_watch->open.empty() ? g_watch->open.back() : nullptr; }

// Answers the run dialog and the data-file prompt as a person would: a click on Run, then the
// file name typed into the save dialog and Return. Waits a little before each answer so that
// commands queued meanwhile arrive while the dialog is up.
class Answerer : public wxTimer {
 public:
  struct Prompt {
    wxString title, message, folder, name;
    wxString shownFolder;  // the folder the GTK chooser itself shows
    bool backgroundOn;
  };
  bool acceptRunDialog = true;
  std::string fileName;         // empty: the data-file prompt is cancelled
  bool confirmReplace = false;  // the name is taken: answer the toolkit's replace question
  std::function<void()> onRunDialog;
  std::vector<Prompt> prompts;
  std::vector<wxString> others;
  bool fileNameSetDirectly = false;
  // Answers any other dialog: called with the time since it opened and a step count of its
  // own; false leaves it to the default (Cancel after a second).
  std::function<bool(wxDialog*, int ms, int& step)> other;

  void Notify() override {
    wxDialog* dlg = OpenModal();
    const int shown = g_watch ? g_watch->shown : 0;
    if (dlg != m_current || shown != m_shown) {
      m_current = dlg;
      m_shown = shown;
      m_since = Clock::now();
      m_step = 0;
      if (dlg) FirstSight(dlg);
    }
    if (dlg) Act(dlg, ElapsedMs(m_since));
  }

 private:
  void FirstSight(wxDialog* dlg) {
    if (dynamic_cast<OVRunDlg*>(dlg)) {
      if (onRunDialog) onRunDialog();
    } else if (auto* file = dynamic_cast<wxFileDialog*>(dlg)) {
      // The title as the window shows it, from the GTK dialog itself.
      const gchar* title = gtk_window_get_title(GTK_WINDOW(file->GetHandle()));
      prompts.push_back({wxString::FromUTF8(title ? title : ""), file->GetMessage(), file->GetDirectory(),
                         file->GetFilename(), wxString(), g_background->on});
    } else
      others.push_back(dlg->GetTitle());
  }

  void Act(wxDialog* dlg, int ms) {
    if (ms < 300) return;
    if (auto* run = dynamic_cast<OVRunDlg*>(dlg)) {
      wxWindow* button = run->FindWindow(acceptRunDialog ? int(OVRunDlg::ID_RUN) : int(OVRunDlg::ID_CANCEL));
      if (m_step == 0) {
        wxUIActionSimulator sim;
        sim.MouseMove(button->GetScreenRect().GetPosition() + wxPoint(8, button->GetSize().y / 2));
        sim.MouseClick();
        m_step = 1;
      } else if (ms > 2500) {
        // The display routed the click elsewhere; the button's own event still counts.
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
      }
      return;
    }
    if (auto* file = dynamic_cast<wxFileDialog*>(dlg)) {
      if (fileName.empty()) {
        dlg->EndModal(wxID_CANCEL);
        return;
      }
      if (m_step == 0) {
        // The chooser has settled on its folder by now.
        gchar* shown = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(file->GetHandle()));
        if (!prompts.empty()) prompts.back().shownFolder = wxString::FromUTF8(shown ? shown : "");
        g_free(shown);
        // The name field has the focus with the proposed name in it: replace it all.
        PointAt(dlg);
        Tap(XDisplay(), XK_a, XK_Control_L);
        Type(XDisplay(), fileName);
        Tap(XDisplay(), XK_Return);
        m_step = 1;
      } else if (m_step == 1 && confirmReplace && ms > 1500) {
        // GTK's own question whether to replace the file: Return takes Replace.
        Tap(XDisplay(), XK_Return);
        m_step = 2;
      } else if (ms > 4000 && m_step == 1) {
        // No keyboard focus for the dialog on this display: the chooser's own accept.
        fileNameSetDirectly = true;
        file->SetFilename(wxString::FromUTF8(fileName));
        gtk_dialog_response(GTK_DIALOG(file->GetHandle()), GTK_RESPONSE_ACCEPT);
        m_step = 2;
      }
      return;
    }
    if (other && other(dlg, ms, m_step)) return;
    if (ms > 1000) dlg->EndModal(wxID_CANCEL);
  }

  wxDialog* m_current = nullptr;
  int m_shown = 0;
  Clock::time_point m_since;
  int m_step = 0;
};

// Runs the event loop, as the program's main loop does, until done() holds with no dialog open;
// false on time-out (after ending any dialog still open).
bool RunLoopUntil(const std::function<bool()>& done, int ms = 20000) {
  wxGUIEventLoop loop;
  const auto start = Clock::now();
  bool ok = false;
  wxTimer check;
  check.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (wxEventLoopBase::GetActive() == &loop) {
      if (done()) {
        ok = true;
        loop.Exit();
      } else if (ElapsedMs(start) > ms)
        loop.Exit();
    } else if (ElapsedMs(start) > ms) {
      if (wxDialog* dlg = OpenModal()) dlg->EndModal(wxID_CANCEL);
    }
  });
  check.Start(20);
  loop.Run();
  return ok;
}

std::vector<std::vector<std::string>> ReadTable(const wxString& path) {
  return ovtest::ReadTable(std::string(path.fn_str()));
}

std::vector<wxString> FilesIn(const wxString& folder) {
  std::vector<wxString> names;
  wxDir dir(folder);
  wxString name;
  for (bool more = dir.IsOpened() && dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
    names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

// ---- the participant -------------------------------------------------------------------------
struct Rgb {
  int r, g, b;
};

bool Near(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) < 40 && std::abs(a.g - b.g) < 40 && std::abs(a.b - b.b) < 40;
}

// Waits for each picture at the screen centre and answers it with its key.
class Participant {
 public:
  struct Answer {
    Rgb colour;
    KeySym key;
  };
  explicit Participant(std::vector<Answer> plan) : m_plan(std::move(plan)) {}
  void Start() {
    m_thread = std::thread([this] { Run(); });
  }
  void Join() {
    if (m_thread.joinable()) m_thread.join();
  }
  ~Participant() { Join(); }
  std::vector<std::string> problems;
  std::vector<bool> backgroundOnAtPicture;
  std::vector<Rgb> cornerAtPicture;  // the window's top-left corner while each picture shows

 private:
  static Rgb Pixel(Display* d, int x, int y) {
    XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return {-1, -1, -1};
    const unsigned long v = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return {int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff)};
  }
  void Run() {
    Display* d = XOpenDisplay(nullptr);
    const ovtest::ScreenSize screen = ovtest::SizeOfScreen(d);
    const int cx = screen.CentreX(), cy = screen.CentreY();
    for (size_t i = 0; i < m_plan.size(); ++i) {
      const auto giveUp = Clock::now() + std::chrono::seconds(20);
      while (!Near(Pixel(d, cx, cy), m_plan[i].colour) && Clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (Clock::now() >= giveUp) {
        problems.push_back("picture " + std::to_string(i) + " never appeared");
        break;
      }
      backgroundOnAtPicture.push_back(g_background->on);
      cornerAtPicture.push_back(Pixel(d, 5, 5));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      Tap(d, m_plan[i].key);
      while (Near(Pixel(d, cx, cy), m_plan[i].colour) && Clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    XCloseDisplay(d);
  }
  std::vector<Answer> m_plan;
  std::thread m_thread;
};

// A presenter that fails as it opens the experiment window; notes whether the main menu bar
// was away at that moment.
struct FailingPresenter : ovtest::TestPresenter {
  std::function<void()> fail;
  OVMainFrame* mainFrame = nullptr;
  bool menuBarAwayDuringRun = false;
  bool Start(boost::function<void(bool, bool)>, bool, bool) override {
    menuBarAwayDuringRun = mainFrame && !mainFrame->GetMenuBar();
    fail();
    return true;
  }
};

struct NotAStdException {};
}  // namespace

class WindowRun : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    s_manager = ovtest::SetUpExperimentWindows();
    // The installed plug-ins, found where the program finds them.
    s_pluginsLoaded = OVPlugIn::LocateAll(nullptr);
    RegisterRunCommand([](bool allow, bool all) { g_background->Switch(allow, all); });
    RegisterOptionsDialog();
  }
  static void TearDownTestSuite() {
    delete s_manager;
    s_manager = nullptr;
    OrvaneSDK::OVPresenterBase::SetActivePresenter(nullptr);
    OVPlugIn::DeleteAllObjects();
    delete wxConfigBase::Set(nullptr);
  }

 protected:
  void SetUp() override {
    ASSERT_TRUE(s_pluginsLoaded) << "plug-ins did not load from " << OVPlugIn::GetPlugInFolder();
    g_background = &m_background;
    m_oldLog = wxLog::SetActiveTarget(m_log = new CaptureLog);
    m_watch.Register();
    g_watch = &m_watch;
    m_plugins.image = OVPlugIn::GetSdkBaseEventPtr(300);
    m_plugins.keys = dynamic_cast<OrvaneSDK::OVSdkInputPlugin*>(
        OVPlugIn::GetSdkBasePtr(OrvaneSDK::kPlugInIdKeyboardKeys, OrvaneSDK::kPlugInKindInput));
    m_plugins.presenter = dynamic_cast<OrvaneSDK::OVPresenterBase*>(
        OVPlugIn::GetSdkBasePtr(OrvaneSDK::kPlugInIdPresenterCoreGraphics, OrvaneSDK::kPlugInKindPresenter));
    ASSERT_TRUE(m_plugins.image && m_plugins.keys && m_plugins.presenter);
    OrvaneSDK::OVPresenterBase::SetActivePresenter(m_plugins.presenter);
    m_plugins.presenter->SetExperimentBackgroundColour(*wxWHITE);
    m_answers.Start(40);
  }
  void TearDown() override {
    m_answers.Stop();
    s_manager->CloseDocuments(true);
    wxTheApp->ProcessPendingEvents();
    m_watch.Unregister();
    g_watch = nullptr;
    delete wxLog::SetActiveTarget(m_oldLog);
    g_background = nullptr;
  }

  static wxString WritePicture(const wxString& name, Rgb c) {
    wxImage img(200, 150);
    img.SetRGB(wxRect(0, 0, 200, 150), c.r, c.g, c.b);
    const wxString path = TempDir() + "/" + name + ".png";
    img.SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
  }

  // A picture experiment, one trial per colour, keys a and b as responses, saved and opened in
  // its window. Its data folder is "$(ExperimentFolder)/<name>-data".
  OVExperimentView* OpenPictureExperiment(const wxString& name, const std::vector<std::pair<Rgb, wchar_t>>& trials) {
    std::vector<ovdemo::PictureTrial> pictures;
    for (size_t i = 0; i < trials.size(); ++i) {
      const wxString trial = wxString::Format("%s %zu", name, i + 1);
      pictures.push_back({trial, WritePicture(trial, trials[i].first), 0, 0, trials[i].second, 8000});
    }
    OVExperiment x;
    wxString error;
    EXPECT_TRUE(ovdemo::BuildPictureExperiment(x, m_plugins, pictures, {L'a', L'b'}, error)) << error;
    OVSaveDataOptions& saving = x.GetSaveDataOptions();
    saving.m_folderChoice = OVSaveDataOptions::DataFolder_AnotherFolder;
    saving.m_folderPath = wxFileName::DirName("$(ExperimentFolder)/" + name + "-data");
    const wxString path = TempDir() + "/" + name + ".ov5";
    EXPECT_TRUE(x.SaveToFile(path, error)) << error;
    return Open(path);
  }
  OVExperimentView* Open(const wxString& path) {
    wxDocument* doc = s_manager->CreateDocument(path, wxDOC_SILENT);
    RunLoopUntil([] { return true; });
    auto* view = doc ? dynamic_cast<OVExperimentView*>(doc->GetFirstView()) : nullptr;
    if (view) {
      // Whatever the file says, the data folder of these tests is beside the experiment.
      OVSaveDataOptions& saving = view->GetExperimentPtr()->GetSaveDataOptions();
      saving.m_folderChoice = OVSaveDataOptions::DataFolder_AnotherFolder;
      saving.m_folderPath = wxFileName::DirName("$(ExperimentFolder)/" + wxFileName(path).GetName() + "-data");
    }
    return view;
  }
  // One picture nobody answers: the run ends by its time limit.
  OVExperimentView* OpenUnansweredExperiment(const wxString& name) {
    OVExperimentView* v = OpenPictureExperiment(name, {{{20, 40, 220}, L'a'}});
    if (v) static_cast<OVEvent*>((*v->GetExperimentPtr()->GetElementsList(OVEventType))[0])->m_timeLimitMs = 300;
    return v;
  }
  static wxString DataFolder(const wxString& name) { return TempDir() + "/" + name + "-data/"; }
  void CheckEventLog(const wxString& experiment, const wxString& dataName, const wxString& logName);

  // A command as the window's menu, accelerator or toolbar hands it over: queued.
  static void Queue(OVExperimentView* v, int id) {
    v->GetFrame()->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, id));
  }
  // The command has ended: background work is on again and nothing is left to handle.
  bool Settled() const { return m_background.on && !wxTheApp->HasPendingEvents() && !OpenModal(); }

  static wxDocManager* s_manager;
  static bool s_pluginsLoaded;
  Background m_background;
  CaptureLog* m_log = nullptr;
  wxLog* m_oldLog = nullptr;
  ModalWatch m_watch;
  Answerer m_answers;
  ovdemo::PicturePlugIns m_plugins;
};

wxDocManager* WindowRun::s_manager = nullptr;
bool WindowRun::s_pluginsLoaded = false;

TEST_F(WindowRun, CtrlRRunsThroughTheDialogAndThePromptAndWritesTheAnsweredRows) {
  const Rgb red{230, 20, 20}, green{20, 200, 40};
  OVExperimentView* v = OpenPictureExperiment("full", {{red, L'a'}, {green, L'a'}});
  ASSERT_NE(v, nullptr);
  const wxString folder = DataFolder("full");
  m_answers.fileName = "session-a.txt";
  Participant participant({{red, XK_a}, {green, XK_b}});  // the second answer is the wrong key
  m_answers.onRunDialog = [&] { participant.Start(); };

  // Ctrl-R typed into the window; its menu's accelerator starts the command.
  wxFrame* frame = static_cast<wxFrame*>(v->GetFrame());
  frame->Raise();
  RunLoopUntil([] { return true; });
  PointAt(frame);
  Tap(XDisplay(), XK_r, XK_Control_L);
  bool queued = false;
  const auto pressed = Clock::now();
  const bool ended = RunLoopUntil([&] {
    if (!queued && m_watch.runDialogs == 0 && ElapsedMs(pressed) > 3000) {
      // This display gave the window no keyboard: the menu command does what Ctrl-R does.
      queued = true;
      Queue(v, ID_RUN_EXPERIMENT);
    }
    return m_watch.runDialogs > 0 && Settled();
  });
  participant.Join();
  ASSERT_TRUE(ended) << m_log->all;
  EXPECT_FALSE(queued) << "Ctrl-R did not reach the window";
  for (const auto& p : participant.problems) ADD_FAILURE() << p;

  EXPECT_EQ(m_watch.runDialogs, 1);
  ASSERT_EQ(m_answers.prompts.size(), 1u);
  const Answerer::Prompt& prompt = m_answers.prompts[0];
  EXPECT_EQ(prompt.message, kPrompt);
  EXPECT_EQ(prompt.title, kPrompt);
  EXPECT_EQ(prompt.name, "Orvane Data File.txt");
  EXPECT_EQ(wxFileName::DirName(prompt.folder), wxFileName::DirName(folder)) << prompt.folder;
  EXPECT_EQ(wxFileName::DirName(prompt.shownFolder).GetFullPath(), folder) << prompt.shownFolder;
  // The data folder did not exist: it was offered, and Yes made it before the prompt.
  ASSERT_EQ(m_watch.boxes.size(), 1u);
  EXPECT_EQ(m_watch.boxes[0].caption, "Please Confirm");
  EXPECT_TRUE(m_watch.boxes[0].message.StartsWith("The directory \"" + folder + "\" does not exist."))
      << m_watch.boxes[0].message;
  EXPECT_FALSE(prompt.backgroundOn) << "background work is off from before the prompt";
  EXPECT_FALSE(m_answers.fileNameSetDirectly) << "the typed name did not reach the save dialog";
  EXPECT_TRUE(m_answers.others.empty());

  const wxString data = folder + "session-a.txt";
  ASSERT_TRUE(wxFileExists(data)) << m_log->all;
  const auto rows = ReadTable(data);
  ASSERT_EQ(rows.size(), 3u);
  const auto col = [&](const char* name) {
    return size_t(std::find(rows[0].begin(), rows[0].end(), name) - rows[0].begin());
  };
  const size_t response = col("Response"), code = col("Correctness");
  ASSERT_LT(code, rows[0].size());
  ASSERT_LT(response, rows[0].size());
  EXPECT_EQ(rows[1][response], "a");
  EXPECT_EQ(rows[1][code], "C");
  EXPECT_EQ(rows[2][response], "b");
  EXPECT_EQ(rows[2][code], "E");

  EXPECT_EQ(wxConfigBase::Get()->Read("/LastExperimentRun/last_saved_results_dir", ""), folder);
  EXPECT_EQ(participant.backgroundOnAtPicture, (std::vector<bool>{false, false}));
  ASSERT_FALSE(m_background.calls.empty());
  EXPECT_EQ(m_background.calls.front(), std::make_pair(false, false));
  EXPECT_EQ(m_background.calls.back(), std::make_pair(true, true));
}

TEST_F(WindowRun, CancelledDataFilePromptRunsNothingWritesNothingAndLeavesBackgroundWorkOn) {
  OVExperimentView* v = OpenPictureExperiment("cancel", {{{230, 20, 20}, L'a'}});
  ASSERT_NE(v, nullptr);
  wxConfigBase::Get()->Write("/LastExperimentRun/last_saved_results_dir", "/before/");
  m_answers.fileName.clear();
  // The toolbar's Run tool.
  static_cast<wxFrame*>(v->GetFrame())
      ->GetToolBar()
      ->GetEventHandler()
      ->QueueEvent(new wxCommandEvent(wxEVT_TOOL, ID_TOOL_RUN));
  ASSERT_TRUE(RunLoopUntil([&] { return m_watch.runDialogs > 0 && Settled(); })) << m_log->all;

  EXPECT_EQ(m_answers.prompts.size(), 1u);
  EXPECT_TRUE(FilesIn(DataFolder("cancel")).empty());
  EXPECT_EQ(wxConfigBase::Get()->Read("/LastExperimentRun/last_saved_results_dir", ""), "/before/");
  // Off for the prompt, on after it; a run would have switched it again.
  EXPECT_EQ(m_background.calls, (std::vector<std::pair<bool, bool>>{{false, false}, {true, true}}));
}

TEST_F(WindowRun, ReplacingAnExistingDataFileKeepsItAndSaysWhereTheDataWent) {
  OVExperimentView* v = OpenUnansweredExperiment("kept");
  ASSERT_NE(v, nullptr);
  const wxString folder = DataFolder("kept");
  ASSERT_TRUE(wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
  {
    wxFFile earlier(folder + "kept.txt", "w");
    earlier.Write("earlier participant\n");
  }
  m_answers.fileName = "kept.txt";
  m_answers.confirmReplace = true;
  Queue(v, ID_RUN_EXPERIMENT);
  ASSERT_TRUE(RunLoopUntil([&] { return m_watch.runDialogs > 0 && Settled(); })) << m_log->all;

  wxString earlier;
  ASSERT_TRUE(wxFFile(folder + "kept.txt").ReadAll(&earlier));
  EXPECT_EQ(earlier, "earlier participant\n");
  EXPECT_EQ(FilesIn(folder), (std::vector<wxString>{"kept 1.txt", "kept.txt"}));
  EXPECT_TRUE(m_log->all.Contains("the collected data are in \"" + folder + "kept 1.txt\"")) << m_log->all;
}

TEST_F(WindowRun, RunChosenTwiceQuicklyShowsOneDialogAndRunsOnce) {
  OVExperimentView* v = OpenUnansweredExperiment("twice");
  ASSERT_NE(v, nullptr);
  m_answers.fileName = "twice.txt";
  // Another Run arrives from the toolbar while the run dialog is up.
  m_answers.onRunDialog = [&] {
    static_cast<wxFrame*>(v->GetFrame())
        ->GetToolBar()
        ->GetEventHandler()
        ->QueueEvent(new wxCommandEvent(wxEVT_TOOL, ID_TOOL_RUN));
  };
  Queue(v, ID_RUN_EXPERIMENT);
  Queue(v, ID_RUN_EXPERIMENT);
  ASSERT_TRUE(RunLoopUntil([&] { return m_watch.runDialogs > 0 && Settled(); })) << m_log->all;
  // Anything still on its way would show a second dialog now.
  RunLoopUntil([] { return false; }, 500);

  EXPECT_EQ(m_watch.runDialogs, 1);
  EXPECT_EQ(m_answers.prompts.size(), 1u);
  EXPECT_EQ(FilesIn(DataFolder("twice")), std::vector<wxString>{"twice.txt"});
}

TEST_F(WindowRun, WithoutBlockTrialAndEventLinkedTheMessageShowsAndNothingElse) {
  struct Case {
    const char* what;
    bool blockLinksTrial, trialLinksEvent;
  } cases[] = {{"nothing linked", false, false},
               {"no event under the trial", true, false},
               {"the trial under no block", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OVExperiment x;
    auto* b = ovdemo::AddElement<OVBlock>(x, "Block");
    auto* t = ovdemo::AddElement<OVTrial>(x, "Trial");
    auto* e = ovdemo::AddElement<OVEvent>(x, "Event");
    if (c.blockLinksTrial) b->LinkChild(t);
    if (c.trialLinksEvent) t->LinkChild(e);
    const wxString path = TempDir() + "/unlinked.ov5";
    wxString error;
    ASSERT_TRUE(x.SaveToFile(path, error)) << error;
    OVExperimentView* v = Open(path);
    ASSERT_NE(v, nullptr);
    m_watch.boxes.clear();
    Queue(v, ID_RUN_EXPERIMENT);
    ASSERT_TRUE(RunLoopUntil([&] { return !m_watch.boxes.empty() && Settled(); }));

    ASSERT_EQ(m_watch.boxes.size(), 1u);
    EXPECT_EQ(m_watch.boxes[0].message, kNotEnough);
    EXPECT_EQ(m_watch.boxes[0].caption, "Orvane");
    EXPECT_TRUE(m_watch.boxes[0].style & wxICON_INFORMATION);
    // Shown on the experiment's window (the toolkit parents a box to the canvas's frame).
    EXPECT_EQ(m_watch.boxes[0].parent, v->GetFrame());
    EXPECT_EQ(m_watch.runDialogs, 0);
    EXPECT_TRUE(m_background.calls.empty());
    s_manager->CloseDocuments(true);
  }
}

TEST_F(WindowRun, FailingRunStillSwitchesBackgroundWorkOnAndPutsTheMenuBarBack) {
  OVExperimentView* v = OpenPictureExperiment("fails", {{{230, 20, 20}, L'a'}});
  ASSERT_NE(v, nullptr);
  // No data file: the run dialog leads straight to the run.
  v->GetExperimentPtr()->GetRunOptions().SetSaveCollectedDataFlag(false, "");
  OVMainFrame* mainFrame = new OVMainFrame(s_manager);
  struct DestroyFrame {
    OVMainFrame* f;
    ~DestroyFrame() {
      g_background->mainFrame = nullptr;
      delete f;  // now, while the document manager it refers to still exists
    }
  } destroyFrame{mainFrame};
  wxMenuBar* bar = mainFrame->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  m_background.mainFrame = mainFrame;

  struct Case {
    const char* what;
    std::function<void()> fail;
    bool escapes;  // the exception leaves the command (the main loop deals with it)
  } cases[] = {
      {"plug-in error", [] { OrvaneSDK::OVException::Throw(OrvaneSDK::OVException::kGeneral, "No display."); }, false},
      {"foreign exception", [] { throw NotAStdException(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FailingPresenter presenter;
    presenter.fail = c.fail;
    presenter.mainFrame = mainFrame;
    OrvaneSDK::OVPresenterBase::SetActivePresenter(&presenter);
    m_background.calls.clear();
    m_watch.runDialogs = 0;
    m_log->all.clear();
    bool escaped = false;
    // Handled at once, as the menu hands it over; an exception comes back here.
    wxCommandEvent run(wxEVT_MENU, ID_RUN_EXPERIMENT);
    try {
      v->GetFrame()->GetEventHandler()->ProcessEvent(run);
    } catch (const NotAStdException&) {
      escaped = true;
    }
    OrvaneSDK::OVPresenterBase::SetActivePresenter(m_plugins.presenter);
    EXPECT_EQ(escaped, c.escapes);
    EXPECT_EQ(m_watch.runDialogs, 1);
    EXPECT_TRUE(m_answers.prompts.empty()) << "no data saved: nothing between the run dialog and the run";
    EXPECT_TRUE(presenter.menuBarAwayDuringRun);
    EXPECT_EQ(mainFrame->GetMenuBar(), bar);
    ASSERT_FALSE(m_background.calls.empty());
    EXPECT_EQ(m_background.calls.back(), std::make_pair(true, true));
    EXPECT_TRUE(m_background.on);
    if (!c.escapes) {
      EXPECT_TRUE(m_log->all.Contains("No display.")) << m_log->all;
    }

    // The command is free again: the next Run shows its dialog (cancelled here).
    m_answers.acceptRunDialog = false;
    Queue(v, ID_RUN_EXPERIMENT);
    EXPECT_TRUE(RunLoopUntil([&] { return m_watch.runDialogs == 2 && Settled(); }));
    m_answers.acceptRunDialog = true;
  }
}

// With the event log asked for, the run's timing lines go beside the data file and are closed
// with the run: a later run without the log adds nothing to it.
void WindowRun::CheckEventLog(const wxString& experiment, const wxString& dataName, const wxString& logName) {
  OVExperimentView* v = OpenUnansweredExperiment(experiment);
  ASSERT_NE(v, nullptr);
  OVRunOptions& options = v->GetExperimentPtr()->GetRunOptions();
  options.SetSaveInternalEventLog(true);
  options.SetAppendLogExtension(true);
  m_answers.fileName = std::string(dataName.utf8_str());
  Queue(v, ID_RUN_EXPERIMENT);
  ASSERT_TRUE(RunLoopUntil([&] { return m_watch.runDialogs > 0 && Settled(); })) << m_log->all;

  const wxString folder = DataFolder(experiment);
  std::vector<wxString> expected{dataName, logName};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FilesIn(folder), expected);
  wxString data, log;
  ASSERT_TRUE(wxFFile(folder + dataName).ReadAll(&data));
  ASSERT_TRUE(wxFFile(folder + logName).ReadAll(&log));
  EXPECT_FALSE(data.Contains("Log opened")) << data;
  EXPECT_TRUE(log.StartsWith("Log opened ")) << log;
  for (const char* line : {"\tBlock 1: ", "\t\tTrial 1: ", "\t\t\tEvent 1: ", "\tRun ended normally."})
    EXPECT_TRUE(log.Contains(line)) << line << "\n" << log;

  // The next run does not want the log: the file stays as it was.
  options.SetSaveInternalEventLog(false);
  m_answers.fileName = "again.txt";
  const int before = m_watch.runDialogs;
  Queue(v, ID_RUN_EXPERIMENT);
  ASSERT_TRUE(RunLoopUntil([&] { return m_watch.runDialogs > before && Settled(); })) << m_log->all;
  ASSERT_TRUE(wxFileExists(folder + "again.txt"));
  wxString after;
  ASSERT_TRUE(wxFFile(folder + logName).ReadAll(&after));
  EXPECT_EQ(after, log);
}

TEST_F(WindowRun, EventLogGoesBesideTheDataFile) { CheckEventLog("evlog", "session.txt", "session.log"); }

TEST_F(WindowRun, EventLogOfADataFileNamedLogIsNotTheDataFile) {
  CheckEventLog("evlog2", "session.log", "session (event log).log");
}

// Without the automatic name the log's own save dialog asks; answering it with the data file's
// name still gives the log a file of its own (the dialog's filter makes it a .log).
TEST_F(WindowRun, EventLogDialogAsksForTheLogAndNeverTakesTheDataFile) {
  OVExperimentView* v = OpenUnansweredExperiment("evlog3");
  ASSERT_NE(v, nullptr);
  OVRunOptions& options = v->GetExperimentPtr()->GetRunOptions();
  options.SetSaveInternalEventLog(true);
  options.SetAppendLogExtension(false);
  m_answers.fileName = "pick.txt";  // typed into both dialogs
  Queue(v, ID_RUN_EXPERIMENT);
  ASSERT_TRUE(RunLoopUntil([&] { return m_watch.runDialogs > 0 && Settled(); })) << m_log->all;

  ASSERT_EQ(m_answers.prompts.size(), 2u);
  EXPECT_EQ(m_answers.prompts[1].message, "Save the Collected Log File as:");
  EXPECT_EQ(m_answers.prompts[1].name, "Orvane Data File.log");
  EXPECT_EQ(FilesIn(DataFolder("evlog3")), (std::vector<wxString>{"pick.log", "pick.txt"}));
}

// Escape stops a run from the window at once, whatever window has the keyboard: the rows so far
// stay in the file marked incomplete and nothing is left asking.
TEST_F(WindowRun, EscapeStopsTheRunAndKeepsTheDataSoFarMarkedIncomplete) {
  const Rgb red{230, 20, 20}, green{20, 200, 40}, blue{20, 40, 220};
  OVExperimentView* v = OpenPictureExperiment("escape", {{red, L'a'}, {green, L'a'}, {blue, L'a'}});
  ASSERT_NE(v, nullptr);
  for (unsigned i = 0; i < 3; ++i)
    static_cast<OVEvent*>((*v->GetExperimentPtr()->GetElementsList(OVEventType))[i])->m_timeLimitMs = 6000;
  m_answers.fileName = "escape.txt";
  // The first picture is answered; Escape comes while the second is up.
  Participant participant({{red, XK_a}, {green, XK_Escape}});
  m_answers.onRunDialog = [&] { participant.Start(); };
  Queue(v, ID_RUN_EXPERIMENT);
  const auto started = Clock::now();
  ASSERT_TRUE(RunLoopUntil([&] { return m_watch.runDialogs > 0 && Settled(); }, 30000)) << m_log->all;
  participant.Join();
  for (const auto& p : participant.problems) ADD_FAILURE() << p;
  // Two 6 s pictures unanswered would take 12 s; the answer and Escape come within a second.
  EXPECT_LT(ElapsedMs(started), 9000);
  EXPECT_TRUE(m_log->all.Contains("The run was cancelled.")) << m_log->all;
  EXPECT_EQ(FilesIn(DataFolder("escape")), std::vector<wxString>{"escape (incomplete).txt"});
  const auto rows = ReadTable(DataFolder("escape") + "escape (incomplete).txt");
  ASSERT_GE(rows.size(), 2u);
  EXPECT_LE(rows.size(), 3u);
}

// Two options set by mouse and keyboard in "Experiment Options" (a black background, and a code
// typed for incorrect responses), then OK and a run: the window is black and the row has the code.
TEST_F(WindowRun, OptionsSetInTheDialogDriveTheNextRun) {
  const Rgb red{230, 20, 20};
  OVExperimentView* v = OpenPictureExperiment("options", {{red, L'a'}});
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(wxFileName::Mkdir(DataFolder("options"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
  v->GetDocument()->Modify(false);
  bool optionsShown = false, codesPageShown = false;
  // Each step waits for what the one before did to show (a busy machine is slow to map pages and
  // take clicks), and a click that went astray is made again.
  int lastClick = 0;
  m_answers.other = [&](wxDialog* dlg, int ms, int& step) {
    auto* options = dynamic_cast<OVOptionsDlg*>(dlg);
    if (!options) return false;
    optionsShown = true;
    if (ms < 400 || !options->IsShownOnScreen()) return ms < 30000;
    wxTreeCtrl* tree = options->GetPageTree();
    auto* black = dynamic_cast<wxRadioButton*>(options->FindWindow(10037));
    auto* incorrect = dynamic_cast<wxTextCtrl*>(options->FindWindow(10049));
    if (!black || !incorrect || ms > 30000) return false;  // the clicks went astray: Cancel
    const bool again = ms - lastClick > 1500;
    if (step == 0 && (lastClick == 0 || again)) {
      ClickAt(black->GetScreenRect());  // "Black"
      lastClick = ms;
    } else if (step == 0 && black->GetValue()) {
      step = 1;
    } else if (step == 1 && (incorrect->IsShownOnScreen() || again)) {
      if (incorrect->IsShownOnScreen()) {
        step = 2;
        return true;
      }
      wxTreeItemIdValue cookie;
      wxTreeItemId saving = tree->GetFirstChild(tree->GetRootItem(), cookie);
      while (saving.IsOk() && tree->GetItemText(saving) != "Saving Data") saving = tree->GetNextSibling(saving);
      wxTreeItemId codes = saving.IsOk() ? tree->GetFirstChild(saving, cookie) : wxTreeItemId();
      wxRect r;
      if (codes.IsOk() && tree->GetBoundingRect(codes, r, true)) {
        r.SetPosition(tree->ClientToScreen(r.GetPosition()));
        ClickAt(r);
      }
      lastClick = ms;
    } else if (step == 2) {
      codesPageShown = true;
      ClickAt(incorrect->GetScreenRect());
      Tap(XDisplay(), XK_a, XK_Control_L);
      Type(XDisplay(), "miss");
      lastClick = ms;
      step = 3;
    } else if (step == 3 && incorrect->GetValue() == "miss" && ms - lastClick > 300) {
      ClickAt(options->FindWindow(wxID_OK)->GetScreenRect());
      lastClick = ms;
      step = 4;
    } else if (step == 3 && again) {
      step = 2;  // the typing went elsewhere: once more
    } else if (step == 4 && again) {
      step = 3;  // OK was not taken
    }
    return true;
  };
  Queue(v, ID_EXPERIMENT_OPTIONS);
  ASSERT_TRUE(RunLoopUntil([&] { return optionsShown && !OpenModal(); })) << m_log->all;
  EXPECT_TRUE(codesPageShown) << "the click on \"Error Codes\" did not show its page";
  OVExperiment& x = *v->GetExperimentPtr();
  EXPECT_TRUE(x.GetBackgroundColour() == OVColour(0, 0, 0));
  EXPECT_EQ(x.GetErrorCodes().GetCodeAsString(OVErrorCodes::Incorrect), "miss");
  EXPECT_TRUE(v->GetDocument()->IsModified());

  m_answers.fileName = "options.txt";
  Participant participant({{red, XK_b}});  // the wrong key
  m_answers.onRunDialog = [&] { participant.Start(); };
  Queue(v, ID_RUN_EXPERIMENT);
  ASSERT_TRUE(RunLoopUntil([&] { return m_watch.runDialogs > 0 && Settled(); })) << m_log->all;
  participant.Join();
  for (const auto& p : participant.problems) ADD_FAILURE() << p;
  ASSERT_EQ(participant.cornerAtPicture.size(), 1u);
  const Rgb corner = participant.cornerAtPicture[0];
  EXPECT_TRUE(Near(corner, {0, 0, 0})) << corner.r << "," << corner.g << "," << corner.b;
  const auto rows = ReadTable(DataFolder("options") + "options.txt");
  ASSERT_EQ(rows.size(), 2u) << m_log->all;
  const size_t code = size_t(std::find(rows[0].begin(), rows[0].end(), "Correctness") - rows[0].begin());
  ASSERT_LT(code, rows[1].size());
  EXPECT_EQ(rows[1][code], "miss");
  for (const auto& box : m_watch.boxes) ADD_FAILURE() << "a box: " << box.caption << ": " << box.message;
}
