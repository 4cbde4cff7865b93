// The whole editor against an update server on 127.0.0.1 (started by the test on a free port):
// the notice in the About box and in experiment windows, the change-log window, failures that
// stay quiet, and the switch that keeps the check from asking at all.
#include "AboutOrvanePopup.h"
#include "AppScenario.h"
#include "ExperimentCanvas.h"
#include "LocalHttpServer.h"
#include "OVExperimentView.h"
#include "OVMainFrame.h"
#include "Screenshot.h"
#include "VersionCheckChangeLogWindow.h"
#include "WindowModalSheet.h"

#include <wx/debugrpt.h>
#include <wx/docview.h>
#include <wx/hyperlink.h>
#include <wx/modalhook.h>
#include <wx/timer.h>

#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <cstdio>

using ovtest::CloseAllDocumentWindows;
using ovtest::Count;
using ovtest::Fact;
using ovtest::Find;
using ovtest::LocalServer;
using ovtest::NewExperimentFromStartUpDialog;
using ovtest::ScriptedApp;

namespace {
Orvane::OVExperimentView* NewestView(ScriptedApp& app) {
  const wxDocVector docs = app.GetDocManager()->GetDocumentsVector();
  return docs.empty() ? nullptr : dynamic_cast<Orvane::OVExperimentView*>(docs.back()->GetFirstView());
}

long long MsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
}

void FactNoticeOf(Orvane::OVExperimentView* view) {
  Fact("status [" + view->GetCanvas()->GetStatusText()->GetLabel() + "]");
  Fact("link [" + view->GetCanvas()->GetChangeLogLink()->GetLabel() + "]");
}

// Waits, while the About box is open, for its update label to be written; then closes it.
class AboutWatcher : public wxTimer {
 public:
  explicit AboutWatcher(AboutOrvanePopup* about) : m_about(about) { Start(50); }
  void Notify() override {
    if (m_about->m_updateLabel->GetLabel().empty() && ++m_ticks < 600) return;  // 30 s at most
    Stop();
    wxString update = m_about->m_updateLabel->GetLabel();
    update.Replace("\n", " ");  // wrapped to the box's column
    Fact("about update [" + update + "]");
    ovtest::SaveScreenshot(m_about, "about_box_with_update");
    m_about->EndModal(wxID_OK);
  }

 private:
  AboutOrvanePopup* m_about;
  int m_ticks = 0;
};

// Every modal dialog of the editor passes here: the change-log window and the About box are
// looked at and closed, the About box at once when closeAboutAtOnce is set.
class EditorDialogs : public wxModalDialogHook {
 public:
  bool closeAboutAtOnce = false;
  bool changeLogDone = false;
  bool aboutDone = false;
  int others = 0;

 protected:
  int Enter(wxDialog* dialog) override {
    if (auto* log = dynamic_cast<VersionCheckChangeLogWindow*>(dialog)) {
      Fact("window [" + log->GetTitle() + "] header [" + log->m_header->GetLabel() + "] text [" +
           log->m_changeLog->GetValue() + "]");
      log->CallAfter([this, log] {
        ovtest::SaveScreenshot(log, "change_log_window");
        log->EndModal(0);
        changeLogDone = true;
      });
      return wxID_NONE;
    }
    if (auto* about = dynamic_cast<AboutOrvanePopup*>(dialog)) {
      if (closeAboutAtOnce) {
        aboutDone = true;
        return wxID_OK;
      }
      m_watcher = std::make_unique<AboutWatcher>(about);
      return wxID_NONE;
    }
    // The start-up dialog is answered by the scenario's first step.
    if (dynamic_cast<ExperimentSelectLaunchDialog*>(dialog)) return wxID_NONE;
    ++others;
    Fact("other dialog [" + dialog->GetTitle() + "]");
    return wxID_OK;
  }
  void Exit(wxDialog* dialog) override {
    if (dynamic_cast<AboutOrvanePopup*>(dialog)) {
      m_watcher.reset();
      aboutDone = true;
    }
  }

 private:
  std::unique_ptr<AboutWatcher> m_watcher;
};

EditorDialogs& Dialogs() {
  static EditorDialogs* dialogs = [] {
    auto* d = new EditorDialogs;
    d->Register();
    return d;
  }();
  return *dialogs;
}

void OpenAboutBox(ScriptedApp& app) {
  Orvane::OVMainFrame* frame = app.GetMainFrame();
  frame->CallAfter([frame] {
    wxCommandEvent about(wxEVT_MENU, wxID_ABOUT);
    frame->ProcessWindowEvent(about);
  });
}

// The editor in a child process with the version check on and the given update server.
void RunWithUpdateServer(const std::string& folder, ovtest::Scenario s, const std::string& server) {
  unsetenv("TAVREL_ORVANE_DISABLE_VERSION_UPDATE_CHECKING");
  setenv("ORVANE_UPDATE_SERVER", server.c_str(), 1);
  ovtest::RunEditor(folder, std::move(s));
}

std::string Reply(const std::string& body) { return "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" + body; }
}  // namespace

TEST(VersionCheck, ANewerVersionIsAnnouncedInTheAboutBoxAndInNewWindows) {
  LocalServer server([](const std::string&) { return Reply("5.0.6||pro_file_separator||Fixes"); });
  const std::string folder = ovtest::TestFolder("version_newer");
  ovtest::Scenario s;
  s.steps = {
      [](ScriptedApp& app) {
        Dialogs();
        return NewExperimentFromStartUpDialog(app) && !app.VersionCheckPending();
      },
      [](ScriptedApp& app) {
        Fact("notice [" + app.GetUpdateStringOrEmptyStringMeansNoUpdates() + "]");
        return app.GetDocManager()->CreateDocument(wxEmptyString, wxDOC_NEW) != nullptr;
      },
      [](ScriptedApp& app) {
        // A new experiment has no input: its window asks for one first, once it is up; go on
        // once that sheet is gone, so the next click reaches the window.
        static bool ended = false;
        InputSelectLaunchDialog* sheet = ovtest::InputSheetOf(NewestView(app)->GetFrame());
        if (sheet && sheet->IsShown()) {
          if (!ended) Tavrel::EndSheetOrModal(sheet, wxID_CANCEL);
          ended = true;
          return false;
        }
        return ended;
      },
      [](ScriptedApp& app) {
        Orvane::OVExperimentView* view = NewestView(app);
        FactNoticeOf(view);
        ovtest::SaveScreenshot(view->GetFrame(), "experiment_window_update_notice");
        wxHyperlinkCtrl* link = view->GetCanvas()->GetChangeLogLink();
        // The click goes to whichever window is on top there: put this one on top first.
        view->GetFrame()->Raise();
        link->CallAfter([link] { ovtest::ClickOn(link); });
        return true;
      },
      [](ScriptedApp& app) {
        if (!Dialogs().changeLogDone) return false;
        OpenAboutBox(app);
        return true;
      },
      [](ScriptedApp& app) { return Dialogs().aboutDone && CloseAllDocumentWindows(app); },
  };
  EXPECT_EXIT(RunWithUpdateServer(folder, s, server.Host()), ::testing::ExitedWithCode(0), "");

  const auto log = ovtest::ReadLines(folder + "/log.txt");
  EXPECT_NE(Find(log, "FACT notice [Version 5.0.6 is now available.]"), -1);
  EXPECT_NE(Find(log, "FACT status [Version 5.0.6 is now available.]"), -1);
  EXPECT_NE(Find(log, "FACT link [Click here for list of changes.]"), -1);
  EXPECT_NE(Find(log, "FACT window [Latest Changes] header [Changes in Orvane 5.0.6] text [Fixes]"), -1);
  EXPECT_NE(Find(log, "FACT about update [Version 5.0.6 is now available.]"), -1);
  EXPECT_EQ(Count(log, "FACT other dialog"), 0);
  EXPECT_EQ(server.Connections(), 2) << "one check at start-up, one for the About box";
}

TEST(VersionCheck, AServerThatFailsGivesNoNoticeAndDelaysNothing) {
  static std::chrono::steady_clock::time_point started;
  LocalServer error([](const std::string&) { return std::string("HTTP/1.0 500 Internal Server Error\r\n\r\noops"); });
  LocalServer noSeparator([](const std::string&) { return Reply("<html>5.0.6 Fixes</html>"); });
  LocalServer silent([](const std::string&) { return std::string(); });
  std::string downHost;
  {
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor a(io, {boost::asio::ip::address_v4::loopback(), 0});
    downHost = "127.0.0.1:" + std::to_string(a.local_endpoint().port());
  }
  struct Case {
    const char* name;
    std::string host;
    const char* diagnostic;  // null: the server never answers
  };
  const Case cases[] = {
      {"down", downHost, "Error retrieving version file."},
      {"error", error.Host(), "Error retrieving version file. Message: \"The server 127.0.0.1 answered \"500"},
      {"no_separator", noSeparator.Host(), "Web version-update file is missing expected flag content."},
      {"silent", silent.Host(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = ovtest::TestFolder(std::string("version_") + c.name);
    const bool answers = c.diagnostic != nullptr;
    ovtest::Scenario s;
    s.steps = {
        [](ScriptedApp& app) {
          Dialogs().closeAboutAtOnce = true;
          if (!NewExperimentFromStartUpDialog(app)) return false;
          Fact(wxString::Format("window up, check pending %d", app.VersionCheckPending()));
          return true;
        },
        // A server that answers ends the check (and writes its diagnostic) whenever it answers.
        [answers](ScriptedApp& app) { return !answers || !app.VersionCheckPending(); },
        [](ScriptedApp& app) {
          // Closed before any answer can come: the box's check ends with it.
          OpenAboutBox(app);
          return true;
        },
        [](ScriptedApp& app) {
          if (!Dialogs().aboutDone) return false;
          Fact(wxString::Format("about check pending %d", app.GetMainFrame()->VersionCheckPending()));
          Fact("notice [" + app.GetUpdateStringOrEmptyStringMeansNoUpdates() + "]");
          FactNoticeOf(NewestView(app));
          Fact(wxString::Format("closing, check pending %d", app.VersionCheckPending()));
          Fact(wxString::Format("closing %lld ms after start", static_cast<long long>(MsSince(started))));
          return CloseAllDocumentWindows(app);
        },
    };
    started = std::chrono::steady_clock::now();  // the editor is forked from here
    EXPECT_EXIT(RunWithUpdateServer(folder, s, c.host), ::testing::ExitedWithCode(0), "");

    const auto log = ovtest::ReadLines(folder + "/log.txt");
    EXPECT_NE(Find(log, "FACT about check pending 0"), -1);
    EXPECT_NE(Find(log, "FACT notice []"), -1);
    EXPECT_NE(Find(log, "FACT status []"), -1);
    EXPECT_NE(Find(log, "FACT link []"), -1);
    EXPECT_EQ(Count(log, "FACT other dialog"), 0);
    EXPECT_EQ(Find(log, "Version update routine"), -1) << "no callback after the About box closed";
    if (c.diagnostic) {
      const int at = Find(log, c.diagnostic);
      ASSERT_NE(at, -1);
      EXPECT_EQ(log[at].rfind("5 ", 0), 0u) << "verbose only: " << log[at];
    } else {
      // The silent server holds the check for two 10 s attempts by the check's own timers, which
      // start after the editor does. The window came up with the check still waiting; and when the
      // scenario closed the editor within 15 s of its start (a second or two on an idle machine;
      // 5 s left for the exit), it ended with the check still waiting: neither waited for the
      // server. A machine so busy that the scenario outlasts the timers cannot show the second.
      EXPECT_NE(Find(log, "FACT window up, check pending 1"), -1);
      EXPECT_NE(Find(log, "Asynchronous services stopped."), -1);
      long long closedAfterMs = -1;
      const int closing = Find(log, "FACT closing ");
      ASSERT_NE(closing, -1);
      ASSERT_EQ(std::sscanf(log[closing].substr(log[closing].find("FACT closing ")).c_str(),
                            "FACT closing %lld ms", &closedAfterMs), 1) << log[closing];
      if (closedAfterMs < 15000) {
        EXPECT_NE(Find(log, "FACT closing, check pending 1"), -1);
        EXPECT_EQ(Find(log, "Version check completed."), -1);
      }
    }
  }
}

TEST(VersionCheck, TheEnvironmentSwitchKeepsTheCheckFromAsking) {
  LocalServer server([](const std::string&) { return Reply("5.0.6||pro_file_separator||Fixes"); });
  const std::string folder = ovtest::TestFolder("version_disabled");
  ovtest::Scenario s;
  s.env = {{"TAVREL_ORVANE_DISABLE_VERSION_UPDATE_CHECKING", "1"}, {"ORVANE_UPDATE_SERVER", server.Host()}};
  s.steps = {
      NewExperimentFromStartUpDialog,
      [](ScriptedApp& app) {
        static int ticks = 0;
        if (++ticks < 20)  // 1 s
          return false;
        Fact(wxString::Format("pending %d notice [%s]", app.VersionCheckPending(),
                              app.GetUpdateStringOrEmptyStringMeansNoUpdates()));
        return CloseAllDocumentWindows(app);
      },
  };
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  EXPECT_NE(Find(log, "FACT pending 0 notice []"), -1);
  EXPECT_EQ(Find(log, "Version check started."), -1);
  EXPECT_EQ(server.Connections(), 0);
}

TEST(StartupDiagnostics, AssertionsAreFilteredAndTheDebugReportIsSavedUnderItsName) {
  const std::string folder = ovtest::TestFolder("diagnostics");
  ovtest::Scenario s;
  s.steps = {
      NewExperimentFromStartUpDialog,
      [](ScriptedApp& app) {
        Dialogs();
        app.OnAssertFailure(L"../src/osx/carbon/font.cpp", 463, L"SetPointSize", L"size > 0",
                            L"Point size should not be zero.");
        app.OnAssertFailure(L"../src/osx/carbon/font.cpp", 464, L"SetPointSize", L"size > 0",
                            L"Point size should not be zero.");
        app.GenerateReport(wxDebugReport::Context_Current);
        return CloseAllDocumentWindows(app);
      },
  };
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  EXPECT_EQ(Find(log, "line 463"), -1);
  EXPECT_NE(Find(log,
                 "5 ../src/osx/carbon/font.cpp - line 464 - func SetPointSize - cond [[ size > 0 ]] - msg: "
                 "Point size should not be zero."),
            -1);
  // The companion program is only started from a setting; there is none.
  EXPECT_NE(Find(log, "Skipping creation of OVIPC connection."), -1);
  EXPECT_EQ(Find(log, "successfully uploaded"), -1);
  const int saved = Find(log, "The debug report was saved as \"");
  ASSERT_NE(saved, -1);
  const std::string line = log[saved];
  const size_t open = line.find('"') + 1;
  const std::string zip = line.substr(open, line.rfind('"') - open);
  EXPECT_EQ(zip.rfind(folder, 0), 0u) << zip;
  EXPECT_TRUE(wxFileExists(zip)) << zip;
}
