// The editor as a whole, each case in a child process of its own: start-up in order, the main
// loop and its restart after a plug-in SDK exception, the background-work switch and shut-down.
#include "AppScenario.h"
#include "ExperimentCanvas.h"
#include "ExperimentSelectLaunchDialog.h"
#include "MainMenuCommandIds.h"
#include "OVMainFrame.h"
#include "OVSplashScreen.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/RulesStoredForms.h"
#include "OVExperimentView.h"
#include "OVListCtrlBTE.h"
#include "WhenModal.h"
#include "OrvaneSDK/OVException.h"

#include <gtk/gtk.h>
#include <wx/config.h>
#include <wx/docview.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>

#include <sys/stat.h>

#include <cstdio>

using ovtest::CloseAllDocumentWindows;
using ovtest::Count;
using ovtest::Fact;
using ovtest::Find;
using ovtest::NewExperimentFromStartUpDialog;
using ovtest::OneDocumentOpen;
using ovtest::ScriptedApp;

namespace {
std::vector<std::string> LogOf(const std::string& folder) { return ovtest::ReadLines(folder + "/log.txt"); }
}  // namespace

TEST(EditorLifecycle, StartsUpInOrderAndShutsDownWhenTheLastWindowCloses) {
  const std::string folder = ovtest::TestFolder("order");
  const std::string remembered = folder + "/remembered.ov5";
  ovtest::Scenario s;
  s.steps = {
      NewExperimentFromStartUpDialog,
      [](ScriptedApp& app) {
        Orvane::OVMainFrame* frame = app.GetMainFrame();
        Fact(wxString::Format("splash %s", app.GetSplash() ? "alive" : "released"));
        // GTK gives a frame with a menu bar a minimum size; the position is what keeps it
        // out of sight.
        Fact(wxString::Format("main frame at %d,%d", frame->GetPosition().x, frame->GetPosition().y));
        Fact(wxString::Format("top window is main frame %d", app.GetTopWindow() == frame));
        Fact(wxString::Format("menus %zu", frame->GetMenuBar()->GetMenuCount()));
        Fact(wxString::Format("drop target %d", frame->GetDropTarget() != nullptr));
        return true;
      },
      [remembered](ScriptedApp& app) {
        app.GetDocManager()->AddFileToHistory(remembered);
        return CloseAllDocumentWindows(app);
      },
  };
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");

  const auto log = LogOf(folder);
  const char* order[] = {"Trace masks added.",
                         "Configuration checked and installed.",
                         "Command line parsed.",
                         "Splash shown.",
                         "Locale set.",
                         "Document manager created with pump period 1000 ms.",
                         "File history loaded.",
                         "Main frame created.",
                         "Plug-ins loaded.",
                         "Active presenter installed.",
                         "Start-up complete.",
                         "Main loop entered.",
                         "First idle.",
                         "Start-up dialog shown.",
                         "FACT splash released",
                         "FACT main frame at -10000,-10000",
                         "FACT top window is main frame 1",
                         "FACT menus 5",
                         "FACT drop target 1",
                         "No window left open; closing the main frame.",
                         "Main frame destroyed.",
                         "Main loop ended.",
                         "Shut-down started.",
                         "File history saved.",
                         "Plug-ins released.",
                         "Asynchronous services stopped."};
  int at = -1;
  for (const char* step : order) {
    const int found = Find(log, step, at + 1);
    ASSERT_GT(found, at) << "missing or out of order: " << step;
    at = found;
  }
  EXPECT_EQ(Count(log, "Main loop entered."), 1);

  const auto config = ovtest::ReadLines(folder + "/config/Orvane 5.conf");
  EXPECT_NE(Find(config, "file1=" + remembered), -1) << "file history not saved";
}

TEST(EditorLifecycle, BadOptionEndsStartUpWithTheParsersMessage) {
  const std::string folder = ovtest::TestFolder("bad_option");
  ovtest::Scenario s;
  s.args = {"--bogus"};
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(255), "Unknown long option 'bogus'");
  const auto log = LogOf(folder);
  EXPECT_NE(Find(log, "Configuration checked and installed."), -1);
  EXPECT_EQ(Find(log, "Command line parsed."), -1);
  EXPECT_EQ(Find(log, "Main frame created."), -1);
}

TEST(EditorLifecycle, SdkExceptionFromAHandlerRestartsTheLoop) {
  const std::string folder = ovtest::TestFolder("exception");
  ovtest::Scenario s;
  s.steps = {
      NewExperimentFromStartUpDialog,
      [](ScriptedApp&) {
        // Thrown from a timer handler; the script goes on after the loop has restarted.
        static bool thrown = false;
        if (!thrown) {
          thrown = true;
          throw OrvaneSDK::OVException("The stimulus file could not be read.");
        }
        return true;
      },
      [](ScriptedApp& app) {
        // Usable after the restart: documents stay and new ones open.
        return !app.FirstIdlePending() && app.GetDocManager()->CreateDocument(wxEmptyString, wxDOC_NEW) != nullptr;
      },
      [](ScriptedApp& app) {
        Fact(wxString::Format("documents %zu", app.GetDocManager()->GetDocumentsVector().size()));
        return CloseAllDocumentWindows(app);
      },
  };
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");

  const auto log = LogOf(folder);
  const int caught = Find(log, "Caught an exception in OVApp::OnRun.  Attempting to continue.");
  ASSERT_NE(caught, -1);
  const int shown = Find(log, "The stimulus file could not be read.", caught);
  const int restart = Find(log, "Restarting the event loop!", shown);
  const int reentered = Find(log, "Main loop entered.", restart);
  EXPECT_GT(shown, caught);
  EXPECT_GT(restart, shown);
  EXPECT_GT(reentered, restart);
  EXPECT_GT(Find(log, "First idle.", reentered), reentered);
  EXPECT_NE(Find(log, "FACT documents 2"), -1);
}

TEST(EditorLifecycle, BackgroundWorkSwitchDetachesMenusAndLimitsTheGuardsReports) {
  const std::string folder = ovtest::TestFolder("switch");
  ovtest::Scenario s;
  s.steps = {
      NewExperimentFromStartUpDialog,
      [](ScriptedApp& app) {
        Orvane::OVMainFrame* frame = app.GetMainFrame();
        wxMenuBar* bar = frame->GetMenuBar();
        auto dispatch = [frame](int times) {
          for (int i = 0; i < times; ++i) {
            wxCommandEvent e(wxEVT_MENU, ID_SHOW_STATUSBAR);
            frame->GetEventHandler()->ProcessEvent(e);
          }
        };
        Fact("first run");
        app.AllowNetworkingAndDiskInputOutputAndOtherIntensiveTasks(false, false);
        Fact(wxString::Format("during run bar %d", frame->GetMenuBar() != nullptr));
        dispatch(6);
        app.AllowNetworkingAndDiskInputOutputAndOtherIntensiveTasks(true, true);
        Fact(wxString::Format("after run same bar %d", frame->GetMenuBar() == bar));
        dispatch(2);
        Fact("second run");
        app.AllowNetworkingAndDiskInputOutputAndOtherIntensiveTasks(false, false);
        dispatch(1);
        app.AllowNetworkingAndDiskInputOutputAndOtherIntensiveTasks(true, true);
        Fact("done");
        return CloseAllDocumentWindows(app);
      },
  };
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");

  const auto log = LogOf(folder);
  EXPECT_NE(Find(log, "FACT during run bar 0"), -1);
  EXPECT_NE(Find(log, "FACT after run same bar 1"), -1);
  // At most three reports after each change of the switch, none while work is allowed.
  const auto reports = [&log](const char* from, const char* to) {
    const int a = Find(log, from), b = Find(log, to);
    return Count(std::vector<std::string>(log.begin() + a, log.begin() + b),
                 "Unexpected app event evaded suppression.");
  };
  EXPECT_EQ(reports("FACT first run", "FACT after run same bar"), 3);
  EXPECT_EQ(reports("FACT after run same bar", "FACT second run"), 0);
  const int second = reports("FACT second run", "FACT done");
  EXPECT_GE(second, 1);
  EXPECT_LE(second, 3);
}

TEST(EditorLifecycle, PumpPeriodOverride) {
  struct Case {
    const char* value;
    const char* period;
    const char* report;
  };
  const Case cases[] = {
      {"0", "pump period 0 ms", "Override for update checker set to 0 ms."},
      {"250", "pump period 250 ms", "Override for update checker set to 250 ms."},
      {"abc", "pump period 1000 ms",
       "The value found in OVERRIDE_ORVANE_UPDATE_CHECKER_MS_TIMING is not an unsigned int."},
      {"-5", "pump period 1000 ms",
       "The value found in OVERRIDE_ORVANE_UPDATE_CHECKER_MS_TIMING is not an unsigned int."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string folder = ovtest::TestFolder(std::string("pump_") + c.value);
    ovtest::Scenario s;
    s.args = {"--nosplash"};
    s.env = {{"OVERRIDE_ORVANE_UPDATE_CHECKER_MS_TIMING", c.value}};
    s.steps = {NewExperimentFromStartUpDialog, CloseAllDocumentWindows};
    EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
    const auto log = LogOf(folder);
    EXPECT_NE(Find(log, c.period), -1);
    EXPECT_NE(Find(log, c.report), -1);
    EXPECT_NE(Find(log, "No splash."), -1);
  }
}

TEST(EditorLifecycle, RunRequestForAMissingExperimentOpensANewOne) {
  const std::string folder = ovtest::TestFolder("missing_experiment");
  ovtest::Scenario s;
  s.args = {"-r", "-e", folder + "/missing.ov5"};
  s.steps = {
      [](ScriptedApp& app) {
        // Opened during start-up, before the first idle event.
        Fact(wxString::Format("documents at first tick %zu", app.GetDocManager()->GetDocumentsVector().size()));
        return true;
      },
      OneDocumentOpen,
      CloseAllDocumentWindows,
  };
  EXPECT_EXIT(
      {
        Orvane::OVStartupOptions::ShowMessage() = [](const wxString& text, const wxString&, long) {
          wxLogMessage("BOX %s", text);
          return wxOK;
        };
        ovtest::RunEditor(folder, s);
      },
      ::testing::ExitedWithCode(0), "");
  const auto log = LogOf(folder);
  EXPECT_NE(Find(log, "BOX Experiment file " + folder + "/missing.ov5 doesn't exist"), -1);
  EXPECT_NE(Find(log, "FACT documents at first tick 1"), -1);
}

// Nothing slow stands between starting with an experiment and its window on the screen: the
// audio devices are probed only once the experiment window has been drawn, and the block and
// trial editors are built when first opened.
TEST(EditorLifecycle, SlowStartUpWorkWaitsUntilTheWindowIsDrawn) {
  const std::string folder = ovtest::TestFolder("first_window");
  const std::string logPath = folder + "/log.txt";
  ovtest::Scenario s;
  s.args = {std::string(std::getenv("OV_SOURCE_DIR")) + "/examples/demo/Demo.ov5"};
  s.timeoutSeconds = 120;
  s.steps = {
      OneDocumentOpen,
      [logPath](ScriptedApp&) {
        const auto log = ovtest::ReadLines(logPath);
        return Find(log, "Audio device probe started.") != -1;
      },
      CloseAllDocumentWindows,
  };
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");

  const auto log = LogOf(folder);
  const int loaded = Find(log, "Plug-ins loaded.");
  const int mapped = Find(log, "Experiment window mapped.");
  const int drawn = Find(log, "Experiment window drawn.");
  ASSERT_NE(loaded, -1);
  EXPECT_GT(mapped, loaded);
  EXPECT_GT(drawn, mapped);
  EXPECT_GT(Find(log, "Audio device probe started."), drawn);
}

// An experiment in a folder whose name is no UTF-8 opens in its window and is saved over itself.
TEST(EditorLifecycle, ExperimentInAFolderWhoseNameIsNotUtf8OpensAndSaves) {
  const std::string folder = ovtest::TestFolder("not_utf8");
  {
    Orvane::OVExperiment experiment;
    wxString error;
    wxFileName::Mkdir(folder + "/plain");
    ASSERT_TRUE(experiment.SaveToFile(folder + "/plain/exp.ov5", error)) << error;
    ASSERT_TRUE(experiment.SaveToFile(folder + "/other.ov5", error)) << error;
  }
  const std::string bad = folder + "/bad\xff\xfe";
  ASSERT_EQ(std::rename((folder + "/plain").c_str(), bad.c_str()), 0);
  struct stat before {};
  ASSERT_EQ(stat((bad + "/exp.ov5").c_str(), &before), 0);
  ovtest::Scenario s;
  s.args = {folder + "/other.ov5"};  // started with a file: no start-up dialog
  s.steps = {
      [&](ScriptedApp& app) {
        // Named as the editor names what it is given: by the file system's bytes.
        const wxString path = wxConvFileName->cMB2WC((bad + "/exp.ov5").c_str());
        Fact(app.GetDocManager()->CreateDocument(path, wxDOC_SILENT) ? "opened" : "not opened");
        return true;
      },
      [](ScriptedApp& app) {
        for (wxDocument* doc : app.GetDocManager()->GetDocumentsVector()) {
          doc->Modify(true);
          Fact(doc->Save() ? "saved" : "not saved");
        }
        return true;
      },
      CloseAllDocumentWindows,
  };
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = LogOf(folder);
  EXPECT_NE(Find(log, "FACT opened"), -1);
  EXPECT_NE(Find(log, "FACT saved"), -1);
  EXPECT_EQ(Find(log, "FACT not"), -1);
  struct stat after {};
  ASSERT_EQ(stat((bad + "/exp.ov5").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino) << "saving writes a new file in place of the old one";
}

namespace {
// The text of the message box on the screen, answered with OK; empty while none is shown.
std::string AnswerMessageBoxOnScreen(const ovtest::ModalDialogSpy& open) {
  auto* box = dynamic_cast<wxMessageDialogBase*>(open.current);
  auto* widget = box ? static_cast<GtkWidget*>(box->GetHandle()) : nullptr;
  if (!widget || !GTK_IS_MESSAGE_DIALOG(widget) || !gtk_widget_get_visible(widget)) return "";
  gchar* shown = nullptr;
  g_object_get(widget, "text", &shown, nullptr);
  const std::string text = shown ? shown : "";
  g_free(shown);
  gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_OK);
  return text;
}

// Opens the file in the editor with the editor's own log target, answering each box with OK and
// noting its text ("FACT box ...") until `seen` takes one; then the `more` steps, and every window
// closes. The editor must end with status 0. Returns the log.
std::vector<std::string> OpenAnsweringBoxes(const std::string& folder, const std::string& path,
                                            const std::function<bool(const std::string&)>& seen,
                                            std::vector<ScriptedApp::Step> more = {}) {
  auto open = std::make_shared<ovtest::ModalDialogSpy>();
  ovtest::Scenario s;
  s.args = {path};
  s.productLog = true;
  s.timeoutSeconds = 120;  // a limit for a busy machine; the script waits for what it reads
  s.steps = {
      OneDocumentOpen,
      [open, folder, seen](ScriptedApp&) {
        const std::string text = AnswerMessageBoxOnScreen(*open);
        if (!text.empty()) ovtest::FactToFile(folder, "box " + wxString::FromUTF8(text));
        return !text.empty() && seen(text);
      },
  };
  s.steps.insert(s.steps.end(), more.begin(), more.end());
  s.steps.push_back(CloseAllDocumentWindows);
  EXPECT_EXIT(
      {
        open->Register();  // the box may come up before the script's first step
        ovtest::RunEditor(folder, s);
      },
      ::testing::ExitedWithCode(0), "");
  return LogOf(folder);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const auto& line : lines) all += line + "\n";
  return all;
}
}  // namespace

// A file whose block links a trial the file does not hold, opened in the editor: the editor's
// own log shows the warning in a box, and the window then shows the block with the trial it has.
TEST(EditorLifecycle, AFileWithADanglingLinkWarnsInABoxAndShowsWhatItHas) {
  const std::string folder = ovtest::TestFolder("dangling_link");
  const std::string path = folder + "/dangling.ov5";
  {
    Orvane::OVExperiment x;
    auto* block = new Orvane::OVBlock(&x);
    block->SetName("Main");
    x.AddNewElement(block);
    for (const char* name : {"Kept", "Gone"}) {
      auto* trial = new Orvane::OVTrial(&x);
      trial->SetName(name);
      x.AddNewElement(trial);
      block->LinkChild(trial);
    }
    x.GetElementsList(Orvane::OVTrialType)->DeleteElement(1ul);  // the record goes, the link stays
    x.LoadInputPlugin(2001);  // with an input the window asks for none
    wxString error;
    ASSERT_TRUE(x.SaveToFile(path, error)) << error;
  }
  const auto log = OpenAnsweringBoxes(folder, path, [](const std::string&) { return true; }, {
      [folder](ScriptedApp& app) {
        auto* view = dynamic_cast<Orvane::OVExperimentView*>(app.GetDocManager()->GetDocumentsVector()[0]->GetFirstView());
        ExperimentCanvas* canvas = view ? view->GetCanvas() : nullptr;
        if (!canvas) return false;
        canvas->GetBlocksList()->SetSelected(std::vector<unsigned long>{0});
        Orvane::OVListCtrlBTECheckable* trials = canvas->GetTrialsList();
        for (long row = 0; row < trials->GetItemCount(); ++row)
          ovtest::FactToFile(folder, "trial " + trials->GetItemText(row) +
                                         (trials->OnGetItemImage(row) == Orvane::OVListCtrlBTECheckable::CHK_CHECKED
                                              ? " linked"
                                              : " not linked"));
        return true;
      }});
  const std::string all = Joined(log);
  EXPECT_NE(Find(log, "FACT box Orvane was unable to resolve a link to a Trial, please report this to Tavrel."), -1)
      << all;
  EXPECT_NE(Find(log, "FACT trial Kept linked"), -1) << all;
  EXPECT_EQ(Count(log, "FACT trial "), 1) << all;
}

// Files whose event names what the file does not hold, or holds a time limit the editor refuses,
// opened in the editor: a box says what a run of it would refuse, in the run's own words, as a
// box says of a link the file cannot resolve.
TEST(EditorLifecycle, AFileWhoseEventARunWouldRefuseSaysWhyInABox) {
  using namespace Orvane;
  const struct {
    const char* name;
    std::function<void(OVEvent&)> damage;
    const char* box;
  } cases[] = {
      {"tag_set", [](OVEvent& e) { e.SetTagSetID_ForCorrectResponses(9001); },
       "The Correct Response page of the event \"Probe\" names a tag set that no longer exists."},
      {"stimulus_list", [](OVEvent& e) { e.SetStimListID(9001u); },
       "The event \"Probe\" uses a stimulus list that is not in the experiment."},
      {"time_limit_variable",
       [](OVEvent& e) {
         e.m_timeLimitKind = OVEvent::VariableTimeLimit;
         e.m_timeLimitVariableID = 9001;
       },
       "The event \"Probe\" takes its time limit from a trial variable that no longer exists."},
      {"counter",
       [](OVEvent& e) {
         OVActionList actions;
         actions.m_actions.resize(1);
         actions.m_actions[0].m_kind = kActParameter;
         actions.m_actions[0].m_operation = 0;
         actions.m_actions[0].m_parameterName = "Score";
         actions.m_actions[0].m_parameterType = OVParameter::Counter;
         e.m_feedbackSet.AddFeedback(OVFeedback::ResponseCorrect).m_actionData = actions.Encode();
       },
       "The feedback 1 of the event \"Probe\", action 1, names the parameter \"Score\", which no longer exists."},
      {"time_limit", [](OVEvent& e) { e.m_timeLimitMs = 0xFFFFFFFFu; },
       "The event \"Probe\" has a time limit of 4294967295 ms, longer than the 86400000 ms the editor allows."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = ovtest::TestFolder(std::string("refused_event_") + c.name);
    const std::string path = folder + "/refused.ov5";
    {
      OVExperiment x;
      auto* block = new OVBlock(&x);
      block->SetName("Main");
      x.AddNewElement(block);
      auto* trial = new OVTrial(&x);
      trial->SetName("Only");
      x.AddNewElement(trial);
      block->LinkChild(trial);
      auto* event = new OVEvent(&x);
      event->SetName("Probe");
      x.AddNewElement(event);
      trial->LinkChild(event);
      c.damage(*event);
      x.LoadInputPlugin(2001);  // with an input the window asks for none
      wxString error;
      ASSERT_TRUE(x.SaveToFile(path, error)) << error;
    }
    const std::string box = c.box;
    const auto log = OpenAnsweringBoxes(folder, path, [box](const std::string& text) { return text == box; });
    EXPECT_NE(Find(log, "FACT box " + box), -1) << Joined(log);
  }
}
