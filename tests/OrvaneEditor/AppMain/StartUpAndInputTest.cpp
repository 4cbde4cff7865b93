// The start-up dialog and the editors under a window manager, driven by the pointer and the keys
// as people use them: every way of opening a recent or chosen file opens it (and ends nothing),
// an entry that holds no file ends nothing, nothing looks chosen before any input, the file saved
// last heads the recent list; the editors take what is typed or ticked at once, survive an early
// Escape, and their menus and texts show what they are.
#include "AppScenario.h"
#include "DemoScenario.h"
#include "ExperimentCanvas.h"
#include "DropdownButton.h"
#include "EventEditorIdleMeasuring.h"
#include "EventFeedbackPanel.h"
#include "EventSettingsPanelSizes.h"
#include "ChoiceDropdownExtendedMenu.h"
#include "RuleComponentRowPanel.h"
#include "MainMenuCommandIds.h"
#include "OVEditBlockDlg.h"
#include "OVEditEventDlg.h"
#include "OVEditTrialDlg.h"
#include "OVExperimentView.h"
#include "OVListCtrlBTE.h"
#include "OVParticipantInputDlg.h"
#include "OVPlugIn.h"
#include "PanelWithHoverActions.h"
#include "ScenarioInput.h"
#include "WindowManagerForTest.h"

#include <gtk/gtk.h>
#include <wx/checklst.h>
#include <wx/config.h>
#include <wx/display.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/xrc/xmlres.h>

#include <filesystem>
#include <fstream>
#include <tuple>
#include <iostream>

using ovtest::Fact;
using ovtest::Find;
using ovtest::ScriptedApp;
using namespace Orvane;

namespace {
const auto* const g_wm = ::testing::AddGlobalTestEnvironment(new ovtest::WindowManagerEnvironment);

ScriptedApp::Step Do(std::function<void(ScriptedApp&)> act) {
  return [act](ScriptedApp& app) {
    act(app);
    return true;
  };
}

// A folder with the demo experiment in it, and a configuration whose recent list names the given
// files of it (most recent first).
std::string FolderWithRecent(const std::string& name, const std::vector<std::string>& recent) {
  const std::string folder = ovtest::TestFolder(name);
  const std::string source = std::string(std::getenv("OV_SOURCE_DIR")) + "/examples/demo/Demo.ov5";
  std::filesystem::create_directories(folder + "/config");
  std::ofstream config(folder + "/config/Orvane 5.conf");
  for (size_t i = 0; i < recent.size(); ++i) {
    std::filesystem::copy_file(source, folder + "/" + recent[i]);
    config << "file" << i + 1 << "=" << folder << "/" << recent[i] << "\n";
  }
  return folder;
}

ExperimentSelectLaunchDialog* StartUpDialog() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = wxDynamicCast(w, ExperimentSelectLaunchDialog); d && d->IsModal() && d->IsShownOnScreen()) return d;
  return nullptr;
}

// The dialog is up and active, the pointer parked away from it.
bool StartUpDialogActive(ScriptedApp&) {
  static int ticks = 0;
  ExperimentSelectLaunchDialog* d = StartUpDialog();
  if (!d || !d->IsActive()) return false;
  if (ticks++ == 0) wxUIActionSimulator().MouseMove(wxDisplay(0u).GetGeometry().GetBottomRight() - wxPoint(2, 2));
  if (ticks < 8) return false;
  ticks = 0;
  return true;
}

// Tab until the entry has the keyboard focus.
bool TabbedTo(wxWindow* entry) {
  static int ticks = 0;
  if (wxWindow::FindFocus() == entry) {
    ticks = 0;
    return true;
  }
  if (++ticks % 5 == 0) wxUIActionSimulator().Char(WXK_TAB);
  return false;
}

// A failed case shows what the script saw; a passed one leaves nothing behind.
void Settle(const std::string& folder, const std::vector<std::string>& log) {
  if (::testing::Test::HasFailure()) {
    for (const std::string& line : log)
      if (line.find("FACT") != std::string::npos || line.find("SCRIPT") != std::string::npos ||
          line.find("window '") != std::string::npos || line.rfind("2 ", 0) == 0 || line.rfind("1 ", 0) == 0)
        std::cout << line << "\n";
    return;
  }
  std::filesystem::remove_all(folder);
}

wxString OpenedFile(ScriptedApp& app) {
  const wxDocVector docs = app.GetDocManager()->GetDocumentsVector();
  return docs.size() == 1 ? docs.front()->GetFilename() : wxString();
}
}  // namespace

// A click on an entry (its name or the entry elsewhere), Space or Return on it, the file chooser
// and the key 1 each open the file and leave the editor running.
TEST(StartUpDialog, EveryWayOfOpeningARecentOrChosenFileOpensIt) {
  enum class Way { ClickName, ClickIcon, Space, Return, Chooser, Key };
  struct Case {
    const char* name;
    Way way;
    const char* opened;
  };
  for (const Case& c : {Case{"click_name", Way::ClickName, "First.ov5"}, Case{"click_icon", Way::ClickIcon, "First.ov5"},
                        Case{"space", Way::Space, "First.ov5"}, Case{"return", Way::Return, "First.ov5"},
                        Case{"chooser", Way::Chooser, "Second.ov5"}, Case{"key", Way::Key, "First.ov5"}}) {
    SCOPED_TRACE(c.name);
    const std::string folder = FolderWithRecent(std::string("start_up_") + c.name, {"First.ov5", "Second.ov5"});
    static std::string s_path;
    s_path = folder + "/Second.ov5";
    ovtest::Scenario s;
    s.timeoutSeconds = 90;
    s.steps = {StartUpDialogActive};
    const Way way = c.way;
    switch (way) {
      case Way::ClickName:
      case Way::ClickIcon:
        s.steps.push_back(Do([way](ScriptedApp&) {
          PanelWithHoverActions* entry = StartUpDialog()->GetRecentPanel(1);
          const wxRect r = way == Way::ClickName ? entry->GetNameLabel()->GetScreenRect() : entry->GetScreenRect();
          wxUIActionSimulator sim;
          sim.MouseMove(r.x + (way == Way::ClickName ? r.width / 2 : 12), r.y + r.height / 2);
          sim.MouseClick();
        }));
        break;
      case Way::Space:
      case Way::Return:
        s.steps.push_back([](ScriptedApp&) { return TabbedTo(StartUpDialog()->GetRecentPanel(1)); });
        s.steps.push_back(ovtest::Settled);
        s.steps.push_back(Do([way](ScriptedApp&) { wxUIActionSimulator().Char(way == Way::Space ? int(' ') : int(WXK_RETURN)); }));
        break;
      case Way::Chooser:
        s.steps.push_back(Do([](ScriptedApp&) { ovtest::ClickControl(StartUpDialog()->GetOpenPanel()->GetNameLabel()); }));
        // The chooser takes a typed path ("/" opens its location field) and Return.
        s.steps.push_back([](ScriptedApp&) {
          GList* all = gtk_window_list_toplevels();
          bool chooser = false;
          for (GList* l = all; l; l = l->next)
            chooser = chooser || (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_window_is_active(GTK_WINDOW(l->data)));
          g_list_free(all);
          return chooser;
        });
        s.steps.push_back(ovtest::Settled);
        s.steps.push_back(Do([](ScriptedApp&) {
          wxUIActionSimulator sim;
          sim.Text(s_path.c_str());
        }));
        s.steps.push_back(ovtest::Settled);
        s.steps.push_back(ovtest::Settled);
        s.steps.push_back(Do([](ScriptedApp&) {
          if (GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), 0, 0, 1024, 768)) {
            gdk_pixbuf_save(shot, ovtest::ScreenshotPath("start_up_chooser.png").c_str(), "png", nullptr, nullptr);
            g_object_unref(shot);
          }
          wxUIActionSimulator().Char(WXK_RETURN);
        }));
        break;
      case Way::Key:
        s.steps.push_back(Do([](ScriptedApp&) { wxUIActionSimulator().Char('1'); }));
        break;
    }
    s.steps.push_back([](ScriptedApp& app) { return !OpenedFile(app).empty(); });
    s.steps.push_back(ovtest::Settled);
    s.steps.push_back([](ScriptedApp& app) {
      Fact("opened " + wxFileName(OpenedFile(app)).GetFullName());
      return ovtest::CloseAllDocumentWindows(app);
    });
    EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
    const auto log = ovtest::ReadLines(folder + "/log.txt");
    EXPECT_NE(Find(log, std::string("FACT opened ") + c.opened), -1);
    Settle(folder, log);
  }
}

// Before any input no entry looks hovered or framed; the key of an entry that holds no file keeps
// the dialog (ending it would end the program, which has no other window), and the dialog's own
// keys still work after it.
TEST(StartUpDialog, NothingLooksChosenBeforeInputAndAnEmptyEntrysKeyEndsNothing) {
  const std::string folder = FolderWithRecent("start_up_empty_entry", {"Only.ov5"});
  ovtest::Scenario s;
  s.timeoutSeconds = 60;
  s.steps = {
      StartUpDialogActive,
      Do([](ScriptedApp&) {
        ExperimentSelectLaunchDialog* d = StartUpDialog();
        wxString looks;
        for (PanelWithHoverActions* entry : {d->GetRecentPanel(1), d->GetOpenPanel()})
          if (entry->IsShowingHover()) looks += entry->GetNameLabel()->GetLabel() + " ";
        Fact("looking chosen before input [" + looks + "]");
        wxUIActionSimulator().Char('2');
      }),
      [](ScriptedApp&) {
        static int ticks = 0;
        return ++ticks > 20;
      },
      Do([](ScriptedApp& app) {
        Fact(wxString::Format("after the empty entry's key: dialog %d, documents %zu", StartUpDialog() != nullptr,
                              app.GetDocManager()->GetDocumentsVector().size()));
        wxUIActionSimulator().Char('n');
      }),
      ovtest::OneDocumentOpen,
      ovtest::Settled,
      Do([](ScriptedApp& app) {
        for (wxDocument* doc : app.GetDocManager()->GetDocumentsVector()) doc->Modify(false);
      }),
      ovtest::CloseAllDocumentWindows,
  };
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  EXPECT_NE(Find(log, "FACT looking chosen before input []"), -1);
  EXPECT_NE(Find(log, "FACT after the empty entry's key: dialog 1, documents 0"), -1);
  Settle(folder, log);
}

namespace {
using ovtest::CopyOfTheDemo;
using ovtest::DoubleClickRow;
using ovtest::TheExperiment;
using ovtest::TheFrame;
using ovtest::TheView;
using ovtest::ClickAt;
using ovtest::TabCentre;

// The demo's window is up, active and has been for a few ticks.
bool DemoWindowActive(ScriptedApp& app) {
  static int ticks = 0;
  wxTopLevelWindow* frame = TheFrame(app);
  if (!frame || !frame->IsActive()) {
    ticks = 0;
    return false;
  }
  return ++ticks % 8 == 0;
}

// The demo opened by the editor; the steps go on once its window is active.
ovtest::Scenario DemoOpened(const std::string& folder, int seconds) {
  ovtest::Scenario s;
  s.args = {folder + "/Demo.ov5"};
  s.timeoutSeconds = seconds;
  s.steps = {ovtest::OneDocumentOpen, DemoWindowActive};
  return s;
}

void Append(std::vector<ScriptedApp::Step>& steps, std::initializer_list<ScriptedApp::Step> more) {
  steps.insert(steps.end(), more);
}

// A click on a list row's text, away from its check box.
void ClickRowText(wxListCtrl* list, long row, int yInRow = -1) {
  wxRect r;
  list->GetItemRect(row, r);
  wxUIActionSimulator sim;
  sim.MouseMove(list->ClientToScreen(wxPoint(r.x + 60, yInRow < 0 ? r.y + r.height / 2 : r.y + yInRow)));
  sim.MouseClick();
}

template <class D>
bool EditorUp(ScriptedApp&) {
  D* d = ovtest::ModalOfType<D>();
  return d && d->IsActive();
}

ScriptedApp::Step Wait(int ticks) {
  auto count = std::make_shared<int>(0);
  return [ticks, count](ScriptedApp&) { return ++*count > ticks; };
}

ScriptedApp::Step CloseUnchanged() {
  return [](ScriptedApp& app) {
    for (wxDocument* doc : app.GetDocManager()->GetDocumentsVector()) doc->Modify(false);
    return ovtest::CloseAllDocumentWindows(app);
  };
}
}  // namespace

namespace {
OVEditTrialDlg* TrialEditorRunning() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<OVEditTrialDlg*>(w); d && d->IsModal()) return d;
  return nullptr;
}
}  // namespace

// Escape pressed while the Trial Editor is on its way ends that opening only: the next double
// click opens the editor again. The window manager's notice that it mapped the window can come
// after the Escape has hidden it again (a busy window manager is that slow); the notice is given
// here as it then arrives, after the real Escape.
TEST(EditorInput, EscapeBeforeTheEditorAppearsLeavesItWorking) {
  const std::string folder = CopyOfTheDemo("escape_before_editor");
  static GtkWidget* s_editor = nullptr;
  ovtest::Scenario s = DemoOpened(folder, 90);
  Append(s.steps, {
      Do([](ScriptedApp& app) { DoubleClickRow(TheView(app)->GetCanvas()->GetTrialsList(), 0); }),
      [](ScriptedApp&) {
        OVEditTrialDlg* d = TrialEditorRunning();
        if (!d) return false;
        s_editor = static_cast<GtkWidget*>(d->GetHandle());
        wxUIActionSimulator().Char(WXK_ESCAPE);
        return true;
      },
      [](ScriptedApp&) { return !TrialEditorRunning(); },
      Do([](ScriptedApp&) {
        GdkEvent* map = gdk_event_new(GDK_MAP);
        map->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(s_editor)));
        gboolean handled = FALSE;
        g_signal_emit_by_name(s_editor, "map-event", map, &handled);
        gdk_event_free(map);
      }),
      ovtest::Settled,
      DemoWindowActive,
      Do([](ScriptedApp& app) { DoubleClickRow(TheView(app)->GetCanvas()->GetTrialsList(), 0); }),
      [](ScriptedApp&) {
        static int waited = 0;
        OVEditTrialDlg* d = TrialEditorRunning();
        if (d && d->IsActive()) {
          Fact("reopened");
          wxUIActionSimulator().Char(WXK_ESCAPE);
          return true;
        }
        if (++waited < 200) return false;
        Fact("dead");
        if (d) d->EndModal(wxID_CANCEL);
        return true;
      },
      [](ScriptedApp&) { return !TrialEditorRunning(); },
      ovtest::Settled,
      CloseUnchanged(),
  });
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  EXPECT_NE(Find(log, "FACT reopened"), -1);
  Settle(folder, log);
}

// A new trial's editor opens on its first page with the name field taking the keys, even when
// the last trial was left on the Rules page: a name typed as soon as the window is up is kept.
TEST(EditorInput, ANameTypedAtOnceIntoANewTrialIsKept) {
  const std::string folder = CopyOfTheDemo("new_trial_name");
  ovtest::Scenario s = DemoOpened(folder, 90);
  Append(s.steps, {
      Do([](ScriptedApp& app) { DoubleClickRow(TheView(app)->GetCanvas()->GetTrialsList(), 0); }),
      EditorUp<OVEditTrialDlg>,
      // The user looks at the Rules page last (a click on its tab), then leaves.
      [](ScriptedApp&) {
        static int ticks = 0;
        OVEditTrialDlg* d = ovtest::ModalOfType<OVEditTrialDlg>();
        wxNotebook* book = d ? d->Parts().notebook : nullptr;
        if (!book) return false;
        const size_t last = book->GetPageCount() - 1;
        if (book->GetSelection() == int(last)) return true;
        if (++ticks % 10 == 1) ClickAt(TabCentre(book, last));
        return false;
      },
      ovtest::Settled,
      Do([](ScriptedApp&) { wxUIActionSimulator().Char(WXK_ESCAPE); }),
      [](ScriptedApp&) { return !ovtest::ModalOfType<OVEditTrialDlg>(); },
      DemoWindowActive,
      Do([](ScriptedApp& app) {
        OVListCtrlBTE* trials = TheView(app)->GetCanvas()->GetTrialsList();
        ClickRowText(trials, 0);
      }),
      ovtest::Settled,
      Do([](ScriptedApp&) { wxUIActionSimulator().Char('n', wxMOD_CONTROL); }),
      EditorUp<OVEditTrialDlg>,
      Do([](ScriptedApp&) { wxUIActionSimulator().Text("Typed"); }),
      Wait(20),
      Do([](ScriptedApp&) {
        OVEditTrialDlg* d = ovtest::ModalOfType<OVEditTrialDlg>();
        wxTextCtrl* name = d ? d->Parts().heading->GetNameField() : nullptr;
        Fact(wxString::Format("name '%s' on page %d", name ? name->GetValue() : wxString("?"),
                              d ? d->Parts().notebook->GetSelection() : -1));
        wxUIActionSimulator().Char(WXK_ESCAPE);
      }),
      [](ScriptedApp&) { return !ovtest::ModalOfType<OVEditTrialDlg>(); },
      ovtest::Settled,
      CloseUnchanged(),
  });
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  EXPECT_NE(Find(log, "FACT name 'Typed' on page 0"), -1);
  Settle(folder, log);
}

namespace {
// The notebook page that holds the window, as the book and the page's index.
std::pair<wxNotebook*, size_t> PageOf(wxWindow* w) {
  for (wxWindow* child = w; child && child->GetParent(); child = child->GetParent())
    if (auto* book = wxDynamicCast(child->GetParent(), wxNotebook)) {
      const int page = book->FindPage(child);
      if (page != wxNOT_FOUND) return {book, size_t(page)};
    }
  return {nullptr, 0};
}

// Clicks the tab of the page that holds the window until that page shows.
ScriptedApp::Step ShowPageOf(std::function<wxWindow*()> window) {
  return [window](ScriptedApp&) {
    static int ticks = 0;
    auto [book, page] = PageOf(window());
    if (!book) return false;
    if (book->GetSelection() == int(page)) return true;
    if (++ticks % 10 == 1) ClickAt(TabCentre(book, page));
    return false;
  };
}

// Ends any sheet the last change showed (an input's conflict notice) and gives the row the focus
// by a click on its text.
ScriptedApp::Step NoSheetOver(std::function<wxWindow*()> window) {
  return [window](ScriptedApp&) {
    for (wxWindow* w : wxGetTopLevelParent(window())->GetChildren())
      if (auto* sheet = wxDynamicCast(w, wxDialog); sheet && sheet->IsShown()) {
        Tavrel::EndSheetOrModal(sheet, wxID_OK);
        return false;
      }
    return wxGetTopLevelParent(window())->IsEnabled();
  };
}

void FocusRow(std::vector<ScriptedApp::Step>& s, std::function<wxListView*()> list, std::function<long()> row) {
  s.push_back(NoSheetOver([list] { return static_cast<wxWindow*>(list()); }));
  s.push_back(Do([list, row](ScriptedApp&) { ClickRowText(list(), row()); }));
  s.push_back([list, row](ScriptedApp&) {
    wxWindow* focus = wxWindow::FindFocus();
    return focus && (focus == list() || focus->GetParent() == list()) && list()->GetFocusedItem() == row();
  });
  s.push_back(ovtest::Settled);
}

// Space pressed twice on a check list's row; the fact "<name> a->b->c" tells the row's box (and
// the state given) before and after each press.
void SpaceTwice(std::vector<ScriptedApp::Step>& s, const char* name, std::function<wxListView*()> list,
                std::function<long()> row, std::function<wxString()> state = {}) {
  static wxString s_seen;
  auto look = [list, row, state] {
    return wxString::Format("%d", list()->IsItemChecked(row())) + (state ? state() : wxString());
  };
  s.push_back(Do([look](ScriptedApp&) { s_seen = look(); }));
  for (int press = 0; press < 2; ++press) {
    FocusRow(s, list, row);
    s.push_back(Do([](ScriptedApp&) { wxUIActionSimulator().Char(' '); }));
    s.push_back(Wait(10));
    s.push_back(Do([look](ScriptedApp&) { s_seen += "->" + look(); }));
  }
  s.push_back(Do([name](ScriptedApp&) { Fact(wxString::Format("%s %s", name, s_seen)); }));
}
}  // namespace

// Space in the Event Editor's Correct Response list ticks and unticks the row that has the focus.
TEST(EditorInput, SpaceTicksTheCorrectResponseList) {
  const std::string folder = CopyOfTheDemo("space_correct_response");
  static auto list = [] {
    OVEditEventDlg* d = ovtest::ModalOfType<OVEditEventDlg>();
    return d ? dynamic_cast<wxListView*>(d->FindWindow(XRCID("checklist_responses"))) : nullptr;
  };
  ovtest::Scenario s = DemoOpened(folder, 90);
  Append(s.steps, {
      Do([](ScriptedApp& app) { DoubleClickRow(TheView(app)->GetCanvas()->GetEventsList(), 0); }),
      EditorUp<OVEditEventDlg>,
      ShowPageOf([] { return static_cast<wxWindow*>(list()); }),
      ovtest::Settled,
  });
  SpaceTwice(s.steps, "responses", [] { return list(); }, [] { return 1L; });
  s.steps.push_back(Do([](ScriptedApp&) { wxUIActionSimulator().Char(WXK_ESCAPE); }));
  s.steps.push_back([](ScriptedApp&) { return !ovtest::ModalOfType<OVEditEventDlg>(); });
  s.steps.push_back(ovtest::Settled);
  s.steps.push_back(CloseUnchanged());
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  EXPECT_NE(Find(log, "FACT responses 0->1->0"), -1);
  Settle(folder, log);
}

namespace {
const int kKeyboardText = 2270;

wxListView* InputList() {
  OVParticipantInputDlg* d = ovtest::ModalOfType<OVParticipantInputDlg>();
  return d ? dynamic_cast<wxListView*>(d->FindWindow(XRCID("list_available"))) : nullptr;
}

long InputRow(int plugInId) {
  OVParticipantInputDlg* d = ovtest::ModalOfType<OVParticipantInputDlg>();
  for (size_t i = 0; d && i < d->GetInputPlugIns().size(); ++i)
    if (d->GetInputPlugIns()[i]->GetPlugInID() == plugInId) return long(i);
  return -1;
}

OVExperiment* g_experiment = nullptr;

wxString UsesKeyboardText() {
  const auto used = g_experiment ? g_experiment->GetUsedInputPlugInIDs() : std::vector<int32_t>();
  return std::count(used.begin(), used.end(), kKeyboardText) ? " used" : " unused";
}
}  // namespace

// In Participant Input, Space ticks and unticks the focused input (loading and removing it), and a
// click anywhere on a row's box column leaves the box and the experiment agreeing.
TEST(EditorInput, ParticipantInputsTickBySpaceAndTheBoxAlwaysTellsTheTruth) {
  const std::string folder = CopyOfTheDemo("space_participant_input");
  ovtest::Scenario s = DemoOpened(folder, 120);
  Append(s.steps, {
      Do([](ScriptedApp& app) { g_experiment = TheExperiment(app); }),
      ovtest::ParticipantInputOpenedByKeys,
      ovtest::Settled,
  });
  SpaceTwice(s.steps, "inputs", InputList, [] { return InputRow(kKeyboardText); }, UsesKeyboardText);
  // Clicks from the top of the row's box column to its bottom, each followed by a look at both.
  for (int y : {1, 3, 5, 8, 12, 16}) {
    s.steps.push_back(Do([y](ScriptedApp&) {
      wxRect r;
      InputList()->GetItemRect(InputRow(kKeyboardText), r);
      if (y >= r.height) return;
      ClickAt(InputList()->ClientToScreen(wxPoint(r.x + 9, r.y + y)));
    }));
    s.steps.push_back(Wait(10));
    s.steps.push_back(NoSheetOver([] { return static_cast<wxWindow*>(InputList()); }));
    s.steps.push_back(Do([y](ScriptedApp&) {
      const bool box = InputList()->IsItemChecked(InputRow(kKeyboardText));
      const bool used = UsesKeyboardText() == " used";
      if (box != used) Fact(wxString::Format("box %d but input %s after a click %d px into the row", box, UsesKeyboardText(), y));
    }));
  }
  s.steps.push_back(NoSheetOver([] { return static_cast<wxWindow*>(InputList()); }));
  s.steps.push_back(Do([](ScriptedApp&) {
    Fact("clicks done");
    ClickAt(ovtest::CentreOf(ovtest::ModalOfType<OVParticipantInputDlg>()->FindWindow(wxID_CANCEL)));
  }));
  s.steps.push_back([](ScriptedApp&) { return !ovtest::ModalOfType<OVParticipantInputDlg>(); });
  s.steps.push_back(ovtest::Settled);
  s.steps.push_back(CloseUnchanged());
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  EXPECT_NE(Find(log, "FACT inputs 0 unused->1 used->0 unused"), -1);
  EXPECT_NE(Find(log, "FACT clicks done"), -1);
  EXPECT_EQ(Find(log, "FACT box "), -1);
  Settle(folder, log);
}

// The note that an input may conflict with another, closed by Return, gives the keys back to the
// list of inputs: Space then unticks the input again.
TEST(EditorInput, TheConflictNoteGivesTheFocusBackToTheInputs) {
  const std::string folder = CopyOfTheDemo("conflict_note_focus");
  static auto sheet = []() -> wxDialog* {
    OVParticipantInputDlg* d = ovtest::ModalOfType<OVParticipantInputDlg>();
    for (wxWindow* w : d ? d->GetChildren() : wxWindowList())
      if (auto* found = wxDynamicCast(w, wxDialog); found && found->IsShown()) return found;
    return nullptr;
  };
  static auto row = [] { return InputRow(kKeyboardText); };
  ovtest::Scenario s = DemoOpened(folder, 120);
  Append(s.steps, {
      Do([](ScriptedApp& app) { g_experiment = TheExperiment(app); }),
      ovtest::ParticipantInputOpenedByKeys,
      ovtest::Settled,
      Do([](ScriptedApp&) { ClickRowText(InputList(), row()); }),
      [](ScriptedApp&) { return wxWindow::FindFocus() == InputList() && InputList()->GetFocusedItem() == row(); },
      ovtest::Settled,
      Do([](ScriptedApp&) { wxUIActionSimulator().Char(' '); }),
      [](ScriptedApp&) { return sheet() && sheet()->IsActive(); },
      ovtest::Settled,
      Do([](ScriptedApp&) { wxUIActionSimulator().Char(WXK_RETURN); }),
      [](ScriptedApp&) { return !sheet() && ovtest::ModalOfType<OVParticipantInputDlg>()->IsActive(); },
      Wait(20),
      Do([](ScriptedApp&) {
        wxWindow* focus = wxWindow::FindFocus();
        Fact("focus after the note: " + (focus ? focus->GetName() + " " + focus->GetLabel() : wxString("none")));
        Fact(wxString::Format("after the note: input%s, focus on the list %d", UsesKeyboardText(),
                              focus && (focus == InputList() || focus->GetParent() == InputList())));
        wxUIActionSimulator().Char(' ');
      }),
      Wait(20),
      Do([](ScriptedApp&) {
        Fact("after Space: input" + UsesKeyboardText());
        ClickAt(ovtest::CentreOf(ovtest::ModalOfType<OVParticipantInputDlg>()->FindWindow(wxID_CANCEL)));
      }),
      [](ScriptedApp&) { return !ovtest::ModalOfType<OVParticipantInputDlg>(); },
      ovtest::Settled,
      CloseUnchanged(),
  });
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  EXPECT_NE(Find(log, "FACT after the note: input used, focus on the list 1"), -1);
  EXPECT_NE(Find(log, "FACT after Space: input unused"), -1);
  Settle(folder, log);
}

namespace {
OVEditEventDlg* EventEditor() { return ovtest::ModalOfType<OVEditEventDlg>(); }

wxCheckListBox* FeedbackConditions() {
  OVEditEventDlg* d = EventEditor();
  return d ? dynamic_cast<wxCheckListBox*>(d->FindWindow("Feedback condition list")) : nullptr;
}

int EditorPage() {
  OVEditEventDlg* d = EventEditor();
  auto* book = d ? dynamic_cast<wxNotebook*>(d->FindWindow("notebook")) : nullptr;
  return book ? book->GetSelection() : -1;
}

wxWindow* FeedbackPage() {
  OVEditEventDlg* d = EventEditor();
  auto* book = d ? dynamic_cast<wxNotebook*>(d->FindWindow("notebook")) : nullptr;
  for (size_t i = 0; book && i < book->GetPageCount(); ++i)
    if (book->GetPageText(i) == "Feedback") return book->GetPage(i);
  return nullptr;
}

// Sends the key once and waits (up to 40 ticks) for the condition.
ScriptedApp::Step KeyUntil(int key, int modifiers, std::function<bool()> done) {
  auto ticks = std::make_shared<int>(0);
  return [key, modifiers, done, ticks](ScriptedApp&) {
    if ((*ticks)++ == 0) wxUIActionSimulator().Char(key, modifiers);
    return done() || *ticks > 40;
  };
}
}  // namespace

// On the Feedback page, shown by a click on its tab, the keys work as on every other page:
// Ctrl+PageUp and Ctrl+PageDown change the page, Tab reaches the name field, Space ticks and
// unticks the focused condition (the first one ticked shows the hint that ticked conditions move
// to the top), and Return presses OK.
TEST(EditorInput, TheFeedbackPageTakesTheKeys) {
  const std::string folder = CopyOfTheDemo("feedback_page_keys");
  ovtest::Scenario s = DemoOpened(folder, 120);
  Append(s.steps, {
      Do([](ScriptedApp& app) { DoubleClickRow(TheView(app)->GetCanvas()->GetEventsList(), 0); }),
      EditorUp<OVEditEventDlg>,
      // The page itself: its rows are made when it is first shown, unless the first editor of the
      // session measured it.
      ShowPageOf(FeedbackPage),
      Wait(20),
      Do([](ScriptedApp&) {
        wxWindow* focus = wxWindow::FindFocus();
        Fact("focus on the Feedback page: " +
             (focus ? wxString::Format("%s enabled %d", focus->GetName(), focus->IsEnabled()) : wxString("none")));
      }),
      KeyUntil(WXK_PAGEUP, wxMOD_CONTROL, [] { return EditorPage() == 2; }),
      Do([](ScriptedApp&) { Fact(wxString::Format("Ctrl+PageUp from Feedback to page %d", EditorPage())); }),
      KeyUntil(WXK_PAGEDOWN, wxMOD_CONTROL, [] { return EditorPage() == 3; }),
      Wait(20),
      Do([](ScriptedApp&) { Fact(wxString::Format("Ctrl+PageDown to page %d", EditorPage())); }),
      // Tab after Tab until the name field has the focus, or 60 were sent.
      [](ScriptedApp&) {
        static int ticks = 0;
        wxTextCtrl* name = EventEditor() ? EventEditor()->GetNameField() : nullptr;
        const bool reached = name && wxWindow::FindFocus() == name;
        if (!reached && ticks < 60 * 4 && ++ticks % 4 == 0) wxUIActionSimulator().Char(WXK_TAB);
        if (!reached && ticks < 60 * 4) return false;
        Fact(wxString::Format("Tab reached the name %d", reached));
        return true;
      },
      // A click on the first condition's text (not its box) gives the list the focus.
      Do([](ScriptedApp&) {
        wxCheckListBox* list = FeedbackConditions();
        int top = -1, bottom = -1;
        for (int y = 0; y < list->GetClientSize().y; ++y)
          if (list->HitTest(wxPoint(60, y)) == 0) {
            if (top < 0) top = y;
            bottom = y;
          }
        ClickAt(list->ClientToScreen(wxPoint(80, (top + bottom) / 2)));
      }),
      [](ScriptedApp&) { return wxWindow::FindFocus() == FeedbackConditions(); },
      ovtest::Settled,
      KeyUntil(' ', wxMOD_NONE, [] { return FeedbackConditions()->IsChecked(0); }),
      Wait(10),
      Do([](ScriptedApp&) {
        const bool hint = EventEditor()->GetFeedbackPanel()->GetReorderPage() == 0;
        Fact(wxString::Format("Space ticked %d, hint %d", FeedbackConditions()->IsChecked(0), hint));
      }),
      KeyUntil(' ', wxMOD_NONE, [] { return !FeedbackConditions()->IsChecked(0); }),
      Do([](ScriptedApp&) { Fact(wxString::Format("Space unticked %d", !FeedbackConditions()->IsChecked(0))); }),
      KeyUntil(WXK_RETURN, wxMOD_NONE, [] { return !EventEditor(); }),
      Do([](ScriptedApp&) { Fact(wxString::Format("Return ended the editor %d", !EventEditor())); }),
      ovtest::Gone<OVEditEventDlg>,
      ovtest::Settled,
      CloseUnchanged(),
  });
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  for (const char* fact : {"FACT Ctrl+PageUp from Feedback to page 2", "FACT Ctrl+PageDown to page 3",
                           "FACT Tab reached the name 1", "FACT Space ticked 1, hint 1", "FACT Space unticked 1",
                           "FACT Return ended the editor 1"})
    EXPECT_NE(Find(log, fact), -1) << "missing: " << fact;
  Settle(folder, log);
}

namespace {
// The action rows the Feedback page shows.
std::vector<RuleComponentRowPanel*> ShownActionRows() {
  std::vector<RuleComponentRowPanel*> rows;
  OVEditEventDlg* d = EventEditor();
  for (RuleComponentRowPanel* row : d ? d->GetFeedbackPanel()->GetActionRows()->m_rows : rows)
    if (row->IsShown()) rows.push_back(row);
  return rows;
}

ChoiceDropdownExtendedMenu* ActionChoice(size_t row) {
  const auto rows = ShownActionRows();
  return row < rows.size() ? rows[row]->GetLeftHandMenu() : nullptr;
}

wxString ActionShown(size_t row) {
  ChoiceDropdownExtendedMenu* choice = ActionChoice(row);
  return choice ? choice->GetTextOfSelectedMenuItem() : wxString("no row");
}

bool Focused(const wxWindow* w) {
  for (wxWindow* f = wxWindow::FindFocus(); f && w; f = f->GetParent())
    if (f == w) return true;
  return false;
}

// The toolkit's menu shown now (a drop-down's or a button's), or null.
GtkMenuShell* ShownMenu() {
  GtkMenuShell* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
    if (child && GTK_IS_MENU(child) && gtk_widget_get_mapped(child)) found = GTK_MENU_SHELL(child);
  }
  g_list_free(all);
  return found;
}

// Down in the shown menu until the item with the label is the selected one (up to 30 presses).
ScriptedApp::Step DownInMenuTo(const wxString& label) {
  auto ticks = std::make_shared<int>(0);
  return [label, ticks](ScriptedApp&) {
    GtkMenuShell* menu = ShownMenu();
    GtkWidget* item = menu ? gtk_menu_shell_get_selected_item(menu) : nullptr;
    wxString selected = item && GTK_IS_MENU_ITEM(item) ? wxString::FromUTF8(gtk_menu_item_get_label(GTK_MENU_ITEM(item)))
                                                      : wxString();
    selected.Replace("_", "");
    if (selected == label || ++*ticks > 30 * 4) return true;
    if (*ticks % 4 == 0) wxUIActionSimulator().Char(WXK_DOWN);
    return false;
  };
}

// Tab after Tab until the window (or a part of it) has the focus, or 60 were sent; notes the fact
// "Tab reached <name> 1|0".
ScriptedApp::Step TabTo(const wxString& name, std::function<wxWindow*()> window) {
  auto ticks = std::make_shared<int>(0);
  return [name, window, ticks](ScriptedApp&) {
    const bool reached = Focused(window());
    if (!reached && *ticks < 60 * 4 && ++*ticks % 4 == 0) wxUIActionSimulator().Char(WXK_TAB);
    if (!reached && *ticks < 60 * 4) return false;
    Fact(wxString::Format("Tab reached %s %d", name, reached));
    return true;
  };
}
}  // namespace

// An action row of the Feedback page by keys alone: Tab reaches its action choice, Alt+Down, F4,
// Space and Return open it (Escape closes it again), Down and Up step through the actions, and
// Return in the open choice chooses without ending the editor. A row deleted by its gear menu
// hands the focus to the next row, where Escape still ends the editor.
TEST(EditorInput, TheFeedbackActionRowsTakeTheKeys) {
  const std::string folder = CopyOfTheDemo("feedback_action_keys");
  ovtest::Scenario s = DemoOpened(folder, 120);
  Append(s.steps, {
      Do([](ScriptedApp& app) { DoubleClickRow(TheView(app)->GetCanvas()->GetEventsList(), 0); }),
      EditorUp<OVEditEventDlg>,
      ShowPageOf(FeedbackPage),
      ovtest::Settled,
      // The first condition ticked (the list focused by a click on its text, then Space): its
      // actions show the first row.
      Do([](ScriptedApp&) {
        wxCheckListBox* list = FeedbackConditions();
        ClickAt(list->ClientToScreen(wxPoint(80, list->GetCharHeight())));
      }),
      [](ScriptedApp&) { return wxWindow::FindFocus() == FeedbackConditions(); },
      KeyUntil(' ', wxMOD_NONE, [] { return FeedbackConditions()->IsChecked(0) && ActionChoice(0) && ActionChoice(0)->IsEnabled(); }),
      ovtest::Settled,
      TabTo("the action choice", [] { return ActionChoice(0); }),
      ovtest::Settled,
  });
  // Each opening key shows the list of actions; Escape closes it and leaves the editor open.
  for (const auto& [key, modifiers, name] : {std::tuple<int, int, const char*>{WXK_DOWN, wxMOD_ALT, "Alt+Down"},
                                             {WXK_F4, wxMOD_NONE, "F4"},
                                             {' ', wxMOD_NONE, "Space"},
                                             {WXK_RETURN, wxMOD_NONE, "Return"}}) {
    const std::string keyName = name;
    Append(s.steps, {
        KeyUntil(key, modifiers, [] { return ShownMenu() != nullptr || !EventEditor(); }),
        Do([keyName](ScriptedApp&) {
          Fact(wxString::Format("%s opened %d, editor open %d", keyName, ShownMenu() != nullptr, EventEditor() != nullptr));
        }),
        [](ScriptedApp&) {
          if (!ShownMenu()) return true;
          static int ticks = 0;
          if (++ticks % 10 == 1) wxUIActionSimulator().Char(WXK_ESCAPE);
          return false;
        },
        [](ScriptedApp&) { return EventEditor() != nullptr; },
        ovtest::Settled,
    });
  }
  static wxString s_first;
  Append(s.steps, {
      Do([](ScriptedApp&) { s_first = ActionShown(0); }),
      KeyUntil(WXK_DOWN, wxMOD_NONE, [] { return ActionShown(0) != s_first; }),
      Do([](ScriptedApp&) { Fact("Down: " + s_first + " -> " + ActionShown(0)); }),
      KeyUntil(WXK_UP, wxMOD_NONE, [] { return ActionShown(0) == s_first; }),
      Do([](ScriptedApp&) { Fact("Up: back " + wxString::Format("%d", ActionShown(0) == s_first)); }),
      // Chosen in the open list: Down to "Increment counter", then Return.
      KeyUntil(WXK_F4, wxMOD_NONE, [] { return ShownMenu() != nullptr; }),
      DownInMenuTo("Increment counter"),
      KeyUntil(WXK_RETURN, wxMOD_NONE, [] { return !ShownMenu(); }),
      Wait(20),
      Do([](ScriptedApp&) {
        const auto rows = ShownActionRows();
        Fact(wxString::Format("Return chose '%s' (%d), editor open %d", ActionShown(0),
                              rows.empty() ? -1 : rows[0]->GetIdOfSelectedLHS(), EventEditor() != nullptr));
      }),
      // A second row by the gear menu's "Add Action", then the first one deleted by its "Delete".
      TabTo("the gear menu", [] { return ShownActionRows().empty() ? nullptr : ShownActionRows()[0]->GetRowMenuButton(); }),
      ovtest::Settled,
      KeyUntil(' ', wxMOD_NONE, [] { return ShownMenu() != nullptr; }),
      DownInMenuTo("Add Action"),
      KeyUntil(WXK_RETURN, wxMOD_NONE, [] { return ShownActionRows().size() == 2; }),
      Wait(10),
      Do([](ScriptedApp&) { Fact(wxString::Format("two rows, focus in the new one %d", Focused(ShownActionRows()[1]))); }),
      TabTo("the first row's gear menu", [] { return ShownActionRows()[0]->GetRowMenuButton(); }),
      ovtest::Settled,
      KeyUntil(' ', wxMOD_NONE, [] { return ShownMenu() != nullptr; }),
      DownInMenuTo("Delete"),
      KeyUntil(WXK_RETURN, wxMOD_NONE, [] { return ShownActionRows().size() == 1; }),
      Wait(20),
      Do([](ScriptedApp&) {
        const auto rows = ShownActionRows();
        wxWindow* focus = wxWindow::FindFocus();
        Fact(wxString::Format("after Delete: rows %zu, focus on the row's gear %d, focus %s", rows.size(),
                              rows.size() == 1 && Focused(rows[0]->GetRowMenuButton()),
                              focus ? focus->GetClassInfo()->GetClassName() : wxT("none")));
      }),
      KeyUntil(WXK_ESCAPE, wxMOD_NONE, [] { return !EventEditor(); }),
      Do([](ScriptedApp&) { Fact(wxString::Format("Escape ended the editor %d", !EventEditor())); }),
      [](ScriptedApp&) {
        if (EventEditor()) EventEditor()->EndModal(wxID_CANCEL);
        return true;
      },
      ovtest::Gone<OVEditEventDlg>,
      ovtest::Settled,
      CloseUnchanged(),
  });
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  for (const char* fact :
       {"FACT Tab reached the action choice 1", "FACT Alt+Down opened 1, editor open 1", "FACT F4 opened 1, editor open 1",
        "FACT Space opened 1, editor open 1", "FACT Return opened 1, editor open 1",
        "FACT Down: Reset parameter -> Store participant's response", "FACT Up: back 1",
        "FACT Return chose 'Increment counter' (15009), editor open 1", "FACT Tab reached the gear menu 1",
        "FACT two rows, focus in the new one 1", "FACT Tab reached the first row's gear menu 1", "FACT after Delete: rows 1, focus on the row's gear 1",
        "FACT Escape ended the editor 1"})
    EXPECT_NE(Find(log, fact), -1) << "missing: " << fact;
  Settle(folder, log);
}

// After Move Up (a click on its tool) a plain click on another row of the events list selects
// that row alone, and the next Move Up moves it alone.
TEST(EditorInput, APlainClickAfterMoveUpSelectsOneRow) {
  const std::string folder = CopyOfTheDemo("click_after_move_up");
  static auto events = [](ScriptedApp& app) { return TheView(app)->GetCanvas()->GetEventsList(); };
  static auto selected = [](ScriptedApp& app) {
    wxString rows;
    for (unsigned long r : events(app)->GetSelectedAll()) rows += wxString::Format(" %lu", r);
    return rows;
  };
  static auto moveUp = [](ScriptedApp& app) {
    ClickAt(ovtest::ToolCentre(static_cast<wxFrame*>(TheFrame(app))->GetToolBar(), ID_TOOL_MOVE_UP));
  };
  ovtest::Scenario s = DemoOpened(folder, 90);
  Append(s.steps, {
      Do([](ScriptedApp& app) { ClickRowText(events(app), 1); }),
      [](ScriptedApp& app) { return selected(app) == " 1"; },
      ovtest::Settled,
      Do(moveUp),
      [](ScriptedApp& app) { return selected(app) == " 0"; },
      ovtest::Settled,
      Do([](ScriptedApp& app) { ClickRowText(events(app), 2); }),
      Wait(20),
      Do([](ScriptedApp& app) {
        Fact("selected after the click:" + selected(app));
        moveUp(app);
      }),
      Wait(20),
      Do([](ScriptedApp& app) { Fact("selected after Move Up:" + selected(app)); }),
      CloseUnchanged(),
  });
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  EXPECT_NE(Find(log, "FACT selected after the click: 2"), -1);
  EXPECT_NE(Find(log, "FACT selected after Move Up: 1"), -1);
  Settle(folder, log);
}

// An experiment opened before four others and saved with Yes in the question on quitting is the
// first of the recent experiments the next start offers.
TEST(StartUpDialog, TheFileSavedLastIsTheFirstRecentOne) {
  const std::string folder = FolderWithRecent("recent_saved_last", {});
  for (const char* name : {"Saved.ov5", "B.ov5", "C.ov5", "D.ov5", "E.ov5"})
    std::filesystem::copy_file(std::string(std::getenv("OV_SOURCE_DIR")) + "/examples/demo/Demo.ov5",
                               folder + "/" + name);
  {
    ovtest::Scenario s;
    s.timeoutSeconds = 90;
    for (const char* name : {"Saved.ov5", "B.ov5", "C.ov5", "D.ov5", "E.ov5"}) s.args.push_back(folder + "/" + name);
    s.steps = {
        [](ScriptedApp& app) { return app.GetDocManager()->GetDocumentsVector().size() == 5; },
        [](ScriptedApp& app) {
          static int ticks = 0;
          wxTopLevelWindow* last = dynamic_cast<wxTopLevelWindow*>(
              app.GetDocManager()->GetDocumentsVector().back()->GetFirstView()->GetFrame());
          return last && last->IsActive() && ++ticks > 8;
        },
        Do([](ScriptedApp& app) {
          app.GetDocManager()->GetDocumentsVector().front()->Modify(true);
          wxUIActionSimulator().Char('q', wxMOD_CONTROL);
        }),
        // The question about the changed experiment: Return answers its default, Yes.
        [](ScriptedApp&) {
          GList* all = gtk_window_list_toplevels();
          bool box = false;
          for (GList* l = all; l; l = l->next)
            box = box || (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_window_is_active(GTK_WINDOW(l->data)));
          g_list_free(all);
          if (!box) return false;
          wxUIActionSimulator().Char(WXK_RETURN);
          return true;
        },
        [](ScriptedApp&) { return false; },  // the program ends
    };
    EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  }
  ovtest::Scenario s;
  s.timeoutSeconds = 60;
  s.steps = {
      StartUpDialogActive,
      Do([](ScriptedApp&) {
        ExperimentSelectLaunchDialog* d = StartUpDialog();
        wxString offered;
        for (int n = 1; n <= 4; ++n)
          if (d->GetRecentPanel(n)->IsShown()) offered += d->GetRecentPanel(n)->GetNameLabel()->GetLabel() + " ";
        Fact("offered " + offered);
        wxUIActionSimulator().Char(WXK_ESCAPE);
      }),
      [](ScriptedApp&) { return false; },
  };
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  EXPECT_NE(Find(log, "FACT offered Saved.ov5 "), -1);
  Settle(folder, log);
}

// The Window menu opened for the first time (Alt+W) is as large as its items, the window list
// included: no strip cut to the size the menu had before the list was filled.
TEST(EditorInput, TheWindowMenuOpensWholeTheFirstTime) {
  const std::string folder = CopyOfTheDemo("window_menu");
  static auto windowMenu = [](ScriptedApp& app) -> wxMenu* {
    wxMenuBar* bar = TheFrame(app) ? dynamic_cast<wxFrame*>(TheFrame(app))->GetMenuBar() : nullptr;
    const int at = bar ? bar->FindMenu(_("Window")) : wxNOT_FOUND;
    return at == wxNOT_FOUND ? nullptr : bar->GetMenu(size_t(at));
  };
  ovtest::Scenario s = DemoOpened(folder, 60);
  Append(s.steps, {
      Do([](ScriptedApp&) { wxUIActionSimulator().Char('w', wxMOD_ALT); }),
      [](ScriptedApp& app) {
        wxMenu* menu = windowMenu(app);
        return menu && gtk_widget_get_mapped(menu->m_menu);
      },
      ovtest::Settled,
      Do([](ScriptedApp& app) {
        GtkWidget* menu = windowMenu(app)->m_menu;
        GtkRequisition natural{};
        gtk_widget_get_preferred_size(menu, nullptr, &natural);
        GtkAllocation shown{};
        gtk_widget_get_allocation(menu, &shown);
        Fact(wxString::Format("window menu %s, %zu items",
                              shown.width >= natural.width && shown.height >= natural.height ? "whole" : "cut",
                              windowMenu(app)->GetMenuItemCount()));
        Fact(wxString::Format("window menu shown %dx%d, needs %dx%d", shown.width, shown.height, natural.width, natural.height));
        wxUIActionSimulator().Char(WXK_ESCAPE);
      }),
      [](ScriptedApp& app) { return !gtk_widget_get_mapped(windowMenu(app)->m_menu); },
      ovtest::Settled,
      CloseUnchanged(),
  });
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  EXPECT_NE(Find(log, "FACT window menu whole, 4 items"), -1);
  Settle(folder, log);
}

namespace {
// The windows of the tree whose tool tip is the text, shown on the screen.
wxWindow* ShownWithToolTip(wxWindow* top, const wxString& tip) {
  if (top->IsShownOnScreen() && top->GetToolTipText() == tip) return top;
  for (wxWindow* child : top->GetChildren())
    if (wxWindow* found = child->IsTopLevel() ? nullptr : ShownWithToolTip(child, tip)) return found;
  return nullptr;
}

wxStaticText* ShownTextStarting(wxWindow* top, const wxString& start) {
  if (auto* text = wxDynamicCast(top, wxStaticText); text && text->IsShownOnScreen() && text->GetLabel().StartsWith(start))
    return text;
  for (wxWindow* child : top->GetChildren())
    if (wxStaticText* found = child->IsTopLevel() ? nullptr : ShownTextStarting(child, start)) return found;
  return nullptr;
}
}  // namespace

// A block without rules: the Rules page's sentence names the control that creates the first rule,
// and a click on the control it names shows "Create Rule...".
TEST(EditorInput, TheEmptyRulesPageNamesTheControlThatCreatesARule) {
  const std::string folder = CopyOfTheDemo("first_rule");
  static wxWindow* s_named = nullptr;
  ovtest::Scenario s = DemoOpened(folder, 60);
  Append(s.steps, {
      Do([](ScriptedApp& app) { DoubleClickRow(TheView(app)->GetCanvas()->GetBlocksList(), 0); }),
      EditorUp<OVEditBlockDlg>,
      [](ScriptedApp&) {
        static int ticks = 0;
        wxNotebook* book = ovtest::ModalOfType<OVEditBlockDlg>()->Parts().notebook;
        const size_t last = book->GetPageCount() - 1;
        if (book->GetSelection() == int(last)) return true;
        if (++ticks % 10 == 1) ClickAt(TabCentre(book, last));
        return false;
      },
      ovtest::Settled,
      Do([](ScriptedApp&) {
        OVEditBlockDlg* d = ovtest::ModalOfType<OVEditBlockDlg>();
        wxStaticText* sentence = ShownTextStarting(d, "Click on ");
        wxString named = sentence ? sentence->GetLabel().AfterFirst(' ').AfterFirst(' ').BeforeFirst(' ') : "";
        s_named = named.empty() ? nullptr : ShownWithToolTip(d, named);
        Fact(wxString::Format("the sentence names '%s', found %d", named, s_named != nullptr));
        if (s_named) ClickAt(ovtest::CentreOf(s_named));
      }),
      [](ScriptedApp&) {
        static int ticks = 0;
        DropdownButton* gears = nullptr;
        for (wxWindow* w = s_named; w && !gears; w = w->GetParent()) gears = dynamic_cast<DropdownButton*>(w);
        if (gears && gears->GetMenu() && gtk_widget_get_mapped(gears->GetMenu()->m_menu)) {
          wxString items;
          for (wxMenuItem* item : gears->GetMenu()->GetMenuItems()) items += item->GetItemLabelText() + "; ";
          Fact("its menu: " + items);
          wxUIActionSimulator().Char(WXK_ESCAPE);
          return true;
        }
        return !s_named || ++ticks > 100;
      },
      ovtest::Settled,
      Do([](ScriptedApp&) { wxUIActionSimulator().Char(WXK_ESCAPE); }),
      [](ScriptedApp&) { return !ovtest::ModalOfType<OVEditBlockDlg>(); },
      ovtest::Settled,
      CloseUnchanged(),
  });
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  EXPECT_NE(Find(log, "FACT the sentence names 'Edit', found 1"), -1);
  EXPECT_NE(Find(log, "FACT its menu: Create Rule...;"), -1);
  Settle(folder, log);
}

namespace {
// The event editor's sizes kept in the settings, "entry=value;" each.
std::string KeptPanelSizes() {
  wxConfigBase* config = wxConfigBase::Get();
  const wxString path = config->GetPath();
  config->SetPath("/EventEditorPanelSizes");
  std::string kept;
  wxString name;
  long index = 0;
  for (bool more = config->GetFirstEntry(name, index); more; more = config->GetNextEntry(name, index))
    kept += (name + "=" + config->Read(name, wxString()) + ";").utf8_string();
  config->SetPath(path);
  return kept;
}

// What the open event editor made: its types' settings panels and whether the Feedback page.
wxString PanelsMade() {
  OVEditEventDlg* d = EventEditor();
  wxWindow* switcher = d ? d->FindWindow(XRCID("panel_plugins")) : nullptr;
  if (!switcher) return "no editor";
  return wxString::Format("settings panels %zu, Feedback page %d", switcher->GetChildren().size(),
                          d->FindWindow(10013) != nullptr);
}

// A double click on the first event, what its editor made noted after `fact`, then Escape.
void AppendOpeningAndCancel(std::vector<ScriptedApp::Step>& steps, const wxString& fact) {
  Append(steps, {
      Do([](ScriptedApp& app) { DoubleClickRow(TheView(app)->GetCanvas()->GetEventsList(), 0); }),
      EditorUp<OVEditEventDlg>,
      ovtest::Settled,
      Do([fact](ScriptedApp&) { Fact(fact + PanelsMade()); }),
      KeyUntil(WXK_ESCAPE, wxMOD_NONE, [] { return !EventEditor(); }),
      ovtest::Gone<OVEditEventDlg>,
  });
}
}  // namespace

// In a first session (no kept settings) the editor measures the event editor's pages while the
// user reads the window: the first Event Editor then makes only the panel it shows, and the sizes
// kept are those an editor measuring them all keeps. An editor opened while that measuring is
// under way measures the rest itself and keeps the same sizes.
TEST(EditorInput, TheFirstEventEditorFindsItsPagesMeasuredOnIdle) {
  for (const bool waitForTheMeasuring : {true, false}) {
    SCOPED_TRACE(waitForTheMeasuring ? "opened after the measuring" : "opened during the measuring");
    const std::string folder = CopyOfTheDemo(waitForTheMeasuring ? "idle_measured" : "idle_measuring_cut");
    static std::string keptFirst;
    ovtest::Scenario s = DemoOpened(folder, 120);
    // Under way: once the window is mapped, with some sizes kept and others not yet.
    // The window in use keeps the focus: dialogs opened without a parent take the focused
    // window's, never the hidden editor's.
    static bool focusInAHiddenWindow;
    focusInAHiddenWindow = false;
    if (waitForTheMeasuring)
      s.steps.push_back([](ScriptedApp&) {
        wxWindow* focus = wxWindow::FindFocus();
        if (focus && !wxGetTopLevelParent(focus)->IsShown()) focusInAHiddenWindow = true;
        return !EventEditorIdleMeasuring::Measuring();
      });
    else
      s.steps[1] = [](ScriptedApp& app) {
        return TheFrame(app) && TheFrame(app)->IsShownOnScreen() && EventEditorIdleMeasuring::Measuring() && !KeptPanelSizes().empty();
      };
    Append(s.steps, {
        Do([](ScriptedApp&) {
          Fact(wxString::Format("measuring at the click %d", EventEditorIdleMeasuring::Measuring()));
          Fact(wxString::Format("focus in a hidden window %d", focusInAHiddenWindow));
        }),
    });
    AppendOpeningAndCancel(s.steps, "first opening: ");
    Append(s.steps, {
        // Today's editor measuring everything, as in a session whose settings lack the sizes.
        Do([](ScriptedApp&) {
          keptFirst = KeptPanelSizes();
          wxConfigBase::Get()->DeleteGroup("/EventEditorPanelSizes");
          EventSettingsPanelSizes::ForgetThisRun();
          OVEditEventDlg::ForgetFeedbackPageSize();
        }),
        DemoWindowActive,
    });
    AppendOpeningAndCancel(s.steps, "measuring editor: ");
    Append(s.steps, {
        Do([](ScriptedApp&) {
          const std::string kept = KeptPanelSizes();
          Fact(kept == keptFirst ? "the same sizes kept" : "kept first " + keptFirst + " then " + kept);
        }),
        CloseUnchanged(),
    });
    EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
    const auto log = ovtest::ReadLines(folder + "/log.txt");
    EXPECT_NE(Find(log, "FACT measuring at the click " + std::string(waitForTheMeasuring ? "0" : "1")), -1);
    if (waitForTheMeasuring) {
      EXPECT_NE(Find(log, "FACT first opening: settings panels 1, Feedback page 0"), -1);
      EXPECT_NE(Find(log, "FACT focus in a hidden window 0"), -1);
    }
    EXPECT_EQ(Find(log, "FACT measuring editor: settings panels 1,"), -1) << "the sizes were not forgotten";
    EXPECT_NE(Find(log, "FACT the same sizes kept"), -1);
    Settle(folder, log);
  }
}

// A plain start shows the start-up dialog before any experiment window: the measuring starts once
// the window the user chose there (a new experiment, or a recent file) is up.
TEST(EditorInput, TheEventEditorPagesAreMeasuredAfterTheStartUpDialog) {
  struct Case {
    const char* name;
    char key;
  };
  for (const Case& c : {Case{"new", 'n'}, Case{"recent", '1'}}) {
    SCOPED_TRACE(c.name);
    const std::string folder = FolderWithRecent(std::string("idle_measured_after_welcome_") + c.name, {"Demo.ov5"});
    ovtest::Scenario s;
    s.timeoutSeconds = 120;
    s.steps = {
        StartUpDialogActive,
        Do([c](ScriptedApp&) { wxUIActionSimulator().Char(c.key); }),
        ovtest::OneDocumentOpen,
        DemoWindowActive,
        [](ScriptedApp&) { return !EventEditorIdleMeasuring::Measuring(); },
        Wait(20),
        Do([](ScriptedApp& app) {
          Fact(wxString::Format("opened %s", TheExperiment(app) && TheExperiment(app)->GetFilename().EndsWith("Demo.ov5")
                                                 ? "the demo"
                                                 : "a new experiment"));
          Fact(wxString::Format("sizes kept %d", KeptPanelSizes().find("Feedback=") != std::string::npos));
        }),
        CloseUnchanged(),
    };
    EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
    const auto log = ovtest::ReadLines(folder + "/log.txt");
    EXPECT_NE(Find(log, c.key == 'n' ? "FACT opened a new experiment" : "FACT opened the demo"), -1);
    EXPECT_NE(Find(log, "FACT sizes kept 1"), -1);
    Settle(folder, log);
  }
}
