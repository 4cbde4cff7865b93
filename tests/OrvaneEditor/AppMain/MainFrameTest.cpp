// The main frame without the rest of the application: experiment commands disabled while no
// experiment is open, toolbar and status-bar helpers, the menu bar set aside for a run, and the
// geometry it remembers.
#include "LogThatSuspendsDuringExpRun.h"
#include "MainMenuCommandIds.h"
#include "OVMainFrame.h"
#include "ShellTestSupport.h"
#include "WxTestEnvironment.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/docview.h>
#include <wx/fileconf.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/toolbar.h>

#include <functional>
#include <string>
#include <vector>

WX_TEST_ENVIRONMENT_GUI();

namespace {
const int kExperimentCommands[] = {ID_CREATE_PACKAGE, ID_NEW_ONE_ITEM,     ID_EDIT_ITEM,    ID_TOOL_NEW_ITEM,
                                   ID_TOOL_EDIT_ITEM, ID_TOOL_DELETE_ITEM, wxID_CUT,        wxID_COPY,
                                   wxID_PASTE,        wxID_CLEAR,          ID_TOOL_MOVE_UP, ID_TOOL_MOVE_DOWN};
const int kRunCommands[] = {ID_RUN_EXPERIMENT, ID_TOOL_RUN};

struct MainFrameTest : ::testing::Test {
  wxDocManager manager{0, false};
  Orvane::OVMainFrame* frame = nullptr;

  void SetUp() override {
    // No message boxes from the toolkit's log in a test.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxConfigBase::Set(new wxFileConfig("ov-mainframe-test", "", wxFileName::CreateTempFileName("ovmf")));
    wxConfigBase::Get()->DeleteAll();
    new wxDocTemplate(&manager, "Doc", "*.doc", "", "doc", "Doc", "View", CLASSINFO(wxDocument), CLASSINFO(wxView));
    frame = new Orvane::OVMainFrame(&manager);
  }
  void TearDown() override {
    if (frame) frame->Destroy();
    ovtest::ProcessPendingEvents(2);
    for (wxDocument* doc : manager.GetDocumentsVector()) {
      manager.RemoveDocument(doc);
      delete doc;
    }
    delete wxConfigBase::Set(nullptr);
  }

  // Enabled state after the frame's update handlers: 1 enabled, 0 disabled, -1 left alone.
  int UpdateState(int id) {
    wxUpdateUIEvent event(id);
    frame->GetEventHandler()->ProcessEvent(event);
    return event.GetSetEnabled() ? int(event.GetEnabled()) : -1;
  }
};
}  // namespace

TEST_F(MainFrameTest, WithoutExperimentTheExperimentCommandsAreDisabled) {
  for (int id : kExperimentCommands) EXPECT_EQ(UpdateState(id), 0) << id;
  for (int id : kRunCommands) EXPECT_EQ(UpdateState(id), 0) << id;
  EXPECT_EQ(UpdateState(wxID_OPEN), 1);

  wxMenuBar* bar = frame->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->IsEnabledTop(bar->FindMenu("&File")));
  EXPECT_FALSE(bar->IsEnabledTop(bar->FindMenu("&Edit")));
  EXPECT_FALSE(bar->IsEnabledTop(bar->FindMenu("E&xperiment")));
  EXPECT_TRUE(bar->IsEnabledTop(bar->FindMenu("&Help")));

  // With an experiment open the run commands are on; the rest is the view's to decide.
  manager.AddDocument(new wxDocument);
  for (int id : kExperimentCommands) EXPECT_EQ(UpdateState(id), -1) << id;
  for (int id : kRunCommands) EXPECT_EQ(UpdateState(id), 1) << id;

  frame->ToggleExperimentSpecificMenus(true);
  EXPECT_TRUE(bar->IsEnabledTop(bar->FindMenu("&Edit")));
  EXPECT_TRUE(bar->IsEnabledTop(bar->FindMenu("E&xperiment")));
}

TEST_F(MainFrameTest, DocumentWindowToolbarFollowsTheMainFrame) {
  auto* window = new wxFrame(frame, wxID_ANY, "document", wxDefaultPosition, wxSize(640, 200));
  Orvane::OVMainFrame::ShowToolbarHere(window, true);
  Orvane::OVMainFrame::ShowStatusBarHere(window, true);
  wxToolBar* toolbar = window->GetToolBar();
  ASSERT_NE(toolbar, nullptr);
  ASSERT_NE(window->GetStatusBar(), nullptr);

  // A second call leaves the toolbar and status bar as they are.
  wxStatusBar* status = window->GetStatusBar();
  Orvane::OVMainFrame::ShowToolbarHere(window, true);
  Orvane::OVMainFrame::ShowStatusBarHere(window, true);
  EXPECT_EQ(window->GetToolBar(), toolbar);
  EXPECT_EQ(window->GetStatusBar(), status);

  window->Show();
  window->UpdateWindowUI(wxUPDATE_UI_RECURSE);
  for (int id : {int(wxID_CUT), int(wxID_COPY), int(wxID_PASTE), int(ID_TOOL_NEW_ITEM), int(ID_TOOL_EDIT_ITEM),
                 int(ID_TOOL_DELETE_ITEM), int(ID_TOOL_MOVE_DOWN), int(ID_TOOL_MOVE_UP), int(ID_TOOL_RUN)})
    EXPECT_FALSE(toolbar->GetToolEnabled(id)) << id;
  EXPECT_TRUE(toolbar->GetToolEnabled(wxID_OPEN));
  ovtest::ProcessPendingEvents();
  ovtest::SaveScreenshot(window, "document_toolbar_no_experiment");

  Orvane::OVMainFrame::ShowToolbarHere(window, false);
  Orvane::OVMainFrame::ShowStatusBarHere(window, false);
  EXPECT_EQ(window->GetToolBar(), nullptr);
  EXPECT_EQ(window->GetStatusBar(), nullptr);
  window->Destroy();
}

TEST_F(MainFrameTest, MenuBarIsSetAsideDuringARunAndPutBack) {
  wxMenuBar* bar = frame->GetMenuBar();
  frame->SetMenuEnablednessForExperimentRun_EmptyCallOnMSWindows(false);
  EXPECT_EQ(frame->GetMenuBar(), nullptr);
  frame->SetMenuEnablednessForExperimentRun_EmptyCallOnMSWindows(true);
  EXPECT_EQ(frame->GetMenuBar(), bar);

  // Putting back with nothing set aside and no bar attached is an error, reported.
  frame->SetMenuBar(nullptr);
  struct Capture : wxLog {
    wxString text;
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { text += msg; }
  };
  auto* capture = new Capture;
  wxLog* old = wxLog::SetActiveTarget(capture);
  frame->SetMenuEnablednessForExperimentRun_EmptyCallOnMSWindows(true);
  wxLog::SetActiveTarget(old);
  EXPECT_TRUE(capture->text.Contains("Unable to restore main menu bar. Please report this bug to Tavrel Corp."));
  delete capture;
  frame->SetMenuBar(bar);
}

TEST_F(MainFrameTest, SecondMainFrameGetsNoMenuBarOfItsOwn) {
  auto* second = new Orvane::OVMainFrame(&manager);
  EXPECT_EQ(second->GetMenuBar(), nullptr);
  EXPECT_EQ(Orvane::OVMainFrame::GetMainMenuBar(), frame->GetMenuBar());
  second->Destroy();
}

TEST_F(MainFrameTest, GeometryIsRememberedOnlyWhenWhollyOnScreen) {
  wxConfigBase* config = wxConfigBase::Get();
  // Off-screen at one pixel square, as the application keeps it: nothing written.
  frame->SetSize(-10000, -10000, 1, 1);
  frame->Close(true);
  frame = nullptr;
  ovtest::ProcessPendingEvents(2);
  EXPECT_FALSE(config->HasGroup("/OVMainFrame"));

  // A saved rectangle partly off-screen is ignored for the default one.
  config->Write("/OVMainFrame/window_x", -300);
  config->Write("/OVMainFrame/window_y", 10);
  config->Write("/OVMainFrame/window_width", 600);
  config->Write("/OVMainFrame/window_height", 400);
  frame = new Orvane::OVMainFrame(&manager);
  EXPECT_EQ(frame->GetSize(), wxSize(770, 540));

  // On screen: written on close, and used by the next frame.
  frame->SetSize(40, 50, 700, 500);
  frame->Close(true);
  frame = nullptr;
  ovtest::ProcessPendingEvents(2);
  EXPECT_EQ(config->ReadLong("/OVMainFrame/window_x", 0), 40);
  EXPECT_EQ(config->ReadLong("/OVMainFrame/window_width", 0), 700);
  frame = new Orvane::OVMainFrame(&manager);
  EXPECT_EQ(frame->GetSize(), wxSize(700, 500));
}

namespace {
// Titles of the message boxes shown while `show` runs; each is answered with OK.
std::vector<std::string> MessageBoxTitles(const std::function<void()>& show) {
  std::vector<std::string> titles;
  wxTimer answer;
  answer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    GList* all = gtk_window_list_toplevels();
    for (GList* w = all; w; w = w->next)
      if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) {
        const char* title = gtk_window_get_title(GTK_WINDOW(w->data));
        titles.push_back(title ? title : "");
        gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_OK);
      }
    g_list_free(all);
  });
  answer.Start(50);
  show();
  answer.Stop();
  return titles;
}
}  // namespace

TEST(LogMessages, BoxesAreCaptionedOrvaneWhateverTheirLevel) {
  OrvaneLogGui log;
  wxLog* previous = wxLog::SetActiveTarget(&log);
  const std::vector<std::string> titles = MessageBoxTitles([] {
    wxLogMessage("A message.");
    wxLog::FlushActive();
    wxLogError("An error.");
    wxLog::FlushActive();
    wxLogError("Two errors,");
    wxLogError("shown together.");
    wxLog::FlushActive();
  });
  wxLog::SetActiveTarget(previous);
  EXPECT_EQ(titles, std::vector<std::string>({"Orvane", "Orvane", "Orvane"}));
}
