// Runs the whole editor inside a forked test process: real start-up, main loop and shut-down,
// driven by a script of steps on a timer, with every log record written to a file that the
// parent process reads afterwards.
#pragma once
#include "ExperimentSelectLaunchDialog.h"
#include "InputSelectLaunchDialog.h"
#include "OVApp.h"
#include "TestScratch.h"

#include <gtest/gtest.h>
#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/timer.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace ovtest {
class FileLog : public wxLog {
 public:
  explicit FileLog(const std::string& path, bool append = false) : m_file(std::fopen(path.c_str(), append ? "a" : "w")) {}
  ~FileLog() override {
    if (m_file) std::fclose(m_file);
  }

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override {
    if (!m_file) return;
    std::fprintf(m_file, "%lu %s\n", level, static_cast<const char*>(msg.utf8_str()));
    std::fflush(m_file);
  }

 private:
  std::FILE* m_file;
};

class ScriptedApp : public Orvane::OVApp {
 public:
  using Step = std::function<bool(ScriptedApp&)>;
  ScriptedApp(std::vector<Step> steps, std::string logPath, int timeoutSeconds = 20, bool productLog = false)
      : m_steps(std::move(steps)),
        m_logPath(std::move(logPath)),
        m_tickLimit(timeoutSeconds * 20),
        m_productLog(productLog) {}

  bool OnInit() override {
    // The toolkit replaces any earlier log target while it initialises.
    if (!m_productLog) delete wxLog::SetActiveTarget(new FileLog(m_logPath));
    wxLog::SetVerbose(!m_productLog);
    if (!OVApp::OnInit()) return false;
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
    m_timer.Start(50);
    return true;
  }
  // The script steps aside for `ms` (no tick meanwhile), as a user who takes the hands off: what a
  // step then measures of the program leaves out the script's own wakes.
  void Rest(int ms) {
    m_timer.StartOnce(ms);
    m_ticks += ms / 50;
  }
  int OnExit() override {
    m_timer.Stop();
    return OVApp::OnExit();
  }

 private:
  void Tick() {
    if (!m_timer.IsRunning()) m_timer.Start(50);  // after a rest
    if (++m_ticks > m_tickLimit) {
      // No box may hold the report back.
      if (m_productLog) wxLog::SetActiveTarget(new FileLog(m_logPath, true));
      wxLogError("SCRIPT TIMEOUT at step %zu", m_next);
      for (wxWindow* w : wxTopLevelWindows) wxLogError("window '%s' shown %d", w->GetLabel(), w->IsShown());
      wxLogError("documents %zu", GetDocManager()->GetDocumentsVector().size());
      wxLog::FlushActive();
      _exit(3);
    }
    while (m_next < m_steps.size() && m_steps[m_next](*this)) ++m_next;
  }

  std::vector<Step> m_steps;
  std::string m_logPath;
  size_t m_next = 0;
  int m_ticks = 0, m_tickLimit;
  bool m_productLog;
  wxTimer m_timer;
};

struct Scenario {
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> env;
  std::vector<ScriptedApp::Step> steps;
  int timeoutSeconds = 20;  // the whole script's
  // The editor's own log target, which shows messages in boxes, instead of the log file; the
  // script then notes its facts with FactToFile.
  bool productLog = false;
};

// A clean folder for one test in the program's scratch folder.
inline std::string TestFolder(const std::string& name) {
  std::string dir = ScratchFolder() + "/shell_app/" + name;
  wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
  wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  return dir;
}

// In the child process: runs the editor and ends the process with its exit code.
[[noreturn]] inline void RunEditor(const std::string& folder, Scenario scenario) {
  setenv("HOME", folder.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  // The start-up milestones are what these tests read.
  setenv("ORVANE_TRACE", "1", 1);
  for (const auto& [name, value] : scenario.env) setenv(name.c_str(), value.c_str(), 1);
  std::vector<std::string> args = scenario.args;
  args.insert(args.begin(), "OrvaneEditor");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = int(args.size());
  wxApp::SetInstance(new ScriptedApp(std::move(scenario.steps), folder + "/log.txt", scenario.timeoutSeconds,
                                     scenario.productLog));
  const int rc = wxEntry(argc, argv.data());
  std::fflush(nullptr);
  _exit(rc);
}

// Script helpers: a fact the parent process looks for in the log, the start-up document, and
// closing every experiment window (the editor then ends).
inline void Fact(const wxString& text) { wxLogMessage("FACT %s", text); }
// A fact written straight to the log file, for a script whose log shows boxes.
inline void FactToFile(const std::string& folder, const wxString& text) {
  std::ofstream(folder + "/log.txt", std::ios::app) << "FACT " << text.utf8_string() << "\n";
}

inline bool OneDocumentOpen(ScriptedApp& app) { return app.GetDocManager()->GetDocumentsVector().size() == 1; }

// Answers the start-up dialog (shown when the editor starts without files) as its "n" key does,
// then waits for the new experiment.
inline bool NewExperimentFromStartUpDialog(ScriptedApp& app) {
  for (wxWindow* window : wxTopLevelWindows)
    if (auto* launch = wxDynamicCast(window, ExperimentSelectLaunchDialog); launch && launch->IsModal()) {
      wxCommandEvent n(wxEVT_MENU, ExperimentSelectLaunchDialog::ID_START_NEW);
      launch->GetEventHandler()->ProcessEvent(n);
    }
  return OneDocumentOpen(app);
}

// The input sheet a window without inputs shows over itself; null when there is none.
inline InputSelectLaunchDialog* InputSheetOf(wxWindow* frame) {
  InputSelectLaunchDialog* sheet = nullptr;
  for (wxWindow* child : frame->GetChildren())
    if (auto* found = dynamic_cast<InputSelectLaunchDialog*>(child)) sheet = found;
  return sheet;
}

// The experiment window of a document; null when it has none.
inline wxFrame* DocumentFrameOf(wxDocument* doc) {
  wxView* view = doc ? doc->GetFirstView() : nullptr;
  return view ? dynamic_cast<wxFrame*>(view->GetFrame()) : nullptr;
}

inline bool CloseAllDocumentWindows(ScriptedApp& app) {
  for (wxDocument* doc : app.GetDocManager()->GetDocumentsVector())
    if (wxView* view = doc->GetFirstView())
      if (view->GetFrame()) view->GetFrame()->Close();
  return true;
}

inline std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Index of the first line at or after `from` that contains the text, or -1.
inline int Find(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
  for (int i = std::max(0, from); i < int(lines.size()); ++i)
    if (lines[i].find(text) != std::string::npos) return i;
  return -1;
}

inline int Count(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const auto& l : lines) n += l.find(text) != std::string::npos;
  return n;
}
}  // namespace ovtest
