// The first opening of the block, trial and event editors as in a first session: the whole editor
// (its own start-up, the experiment named on its command line) in a fresh process with fresh
// settings, the editor opened by a double click on the first row of its list in the experiment
// window, closed by Escape and opened again the same way. Each editor in a process of its own,
// on the demo grown to 20 and 20,000 events (or the counts given as arguments), 5 rounds (or
// --rounds=N). An opening's processor time runs from the click until the editor is up and the
// program has been quiet for 0.3 s; its wall-clock time from the click until the editor is up.
// The home folder is new for every session, caches included (GStreamer builds its registry anew,
// as on a first start). With --at-once the first click comes as soon as the experiment window is
// active, as a person's may, instead of once the program is quiet; its processor time is then the
// GUI thread's alone. With --before=PATH (this bench built from the build before) each round runs
// that build too, in turn with this one, and its medians are printed beside.
// Needs a display with a window manager and the built plug-ins; not a pass/fail test.
//
//   bench_first_openings [--rounds=N] [--before=PATH] [--at-once] [events...]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "BenchApp.h"
#include "ExperimentCanvas.h"
#include "GrownDemo.h"
#include "OVApp.h"
#include "OVEditBlockDlg.h"
#include "OVEditEventDlg.h"
#include "OVEditTrialDlg.h"
#include "OVExperimentView.h"
#include "OVListCtrlBTE.h"
#include "OVPlugIn.h"

using namespace Orvane;

namespace {
using ovbench::Median;
using ovbench::ProcessorMs;
const char* const kEditors[] = {"block", "trial", "event"};

// The processor time of the calling thread so far, in ms.
double ThreadProcessorMs() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return 1000.0 * double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

double WallMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

template <class D>
bool EditorUp() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<D*>(w); d && d->IsModal() && d->IsShownOnScreen() && d->IsActive()) return true;
  return false;
}

template <class D>
bool EditorModal() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<D*>(w); d && d->IsModal()) return true;
  return false;
}

// The editor itself, scripted from a timer: waits for the experiment window and for quiet (the
// first time only for the window when `atOnce`), then opens the editor twice; prints "BENCH first
// second wall-first wall-second" (processor and wall-clock ms) and ends.
class Opener : public OVApp {
 public:
  Opener(std::string editor, bool atOnce) : m_editor(std::move(editor)), m_atOnce(atOnce) {}

  bool OnInit() override {
    if (!OVApp::OnInit()) return false;
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
    m_timer.Start(50);
    return true;
  }

 private:
  enum class State { Window, Quiet, Opening, Closing };

  OVExperimentView* View() const {
    const wxDocVector docs = GetDocManager()->GetDocumentsVector();
    return docs.empty() ? nullptr : dynamic_cast<OVExperimentView*>(docs.front()->GetFirstView());
  }

  bool Up() const {
    return m_editor == "block"   ? EditorUp<OVEditBlockDlg>()
           : m_editor == "trial" ? EditorUp<OVEditTrialDlg>()
                                 : EditorUp<OVEditEventDlg>();
  }
  bool Modal() const {
    return m_editor == "block"   ? EditorModal<OVEditBlockDlg>()
           : m_editor == "trial" ? EditorModal<OVEditTrialDlg>()
                                 : EditorModal<OVEditEventDlg>();
  }

  void DoubleClickFirstRow() {
    const int type = m_editor == "block" ? OVBlockType : m_editor == "trial" ? OVTrialType : OVEventType;
    wxListCtrl* list = View()->GetCanvas()->GetListOfType(type);
    wxRect r;
    list->GetItemRect(0, r);
    wxUIActionSimulator sim;
    sim.MouseMove(list->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2)));
    sim.MouseDblClick();
  }

  // True once the program has used almost no processor time for 0.3 s (what an idle editor and
  // this script's ticks use); `since` is then the processor time when that quiet began.
  bool QuietFor300Ms(double& since) {
    const auto now = std::chrono::steady_clock::now();
    const double cpu = ProcessorMs();
    if (cpu - m_quietCpu > 15) {
      m_quietCpu = cpu;
      m_quietStart = now;
      return false;
    }
    since = m_quietCpu;
    return now - m_quietStart > std::chrono::milliseconds(300);
  }

  void Tick() {
    if (++m_ticks > 60 * 20) Finish("the editor did not open within a minute");
    double since = 0;
    switch (m_state) {
      case State::Window:
        if (auto* frame = View() ? wxDynamicCast(View()->GetFrame(), wxTopLevelWindow) : nullptr;
            frame && frame->IsActive())
          m_state = State::Quiet;
        if (m_state != State::Quiet || !m_atOnce) return;
        [[fallthrough]];
      case State::Quiet:
        if (!(m_atOnce && m_costs.empty()) && !QuietFor300Ms(since)) return;
        m_before = Cpu();
        m_clicked = WallMs();
        DoubleClickFirstRow();
        m_state = State::Opening;
        m_ticks = 0;
        m_up = false;
        return;
      case State::Opening:
        if (!m_up && Up()) {
          m_up = true;
          m_walls.push_back(WallMs() - m_clicked);
          m_upCpu = Cpu();
        }
        // At once, the GUI thread's time until the editor is up: later work is not the opening's.
        if (m_up && m_atOnce && m_costs.empty()) {
          since = m_upCpu;
        } else if (!m_up || !QuietFor300Ms(since)) {
          return;
        }
        m_costs.push_back(since - m_before);
        wxUIActionSimulator().Char(WXK_ESCAPE);
        m_state = State::Closing;
        m_ticks = 0;
        return;
      case State::Closing:
        if (Modal()) return;
        if (m_costs.size() == 2) {
          std::printf("BENCH %.1f %.1f %.1f %.1f\n", m_costs[0], m_costs[1], m_walls[0], m_walls[1]);
          Finish(nullptr);
        }
        m_state = State::Quiet;
        return;
    }
  }

  [[noreturn]] void Finish(const char* problem) {
    if (problem) std::printf("BENCH failed: %s\n", problem);
    std::fflush(stdout);
    _exit(problem ? 1 : 0);
  }

  // The first opening at once is the GUI thread's time; every other the whole process's.
  double Cpu() const { return m_atOnce && m_costs.empty() ? ThreadProcessorMs() : ProcessorMs(); }

  std::string m_editor;
  bool m_atOnce;
  wxTimer m_timer;
  State m_state = State::Window;
  int m_ticks = 0;
  bool m_up = false;
  double m_before = 0, m_quietCpu = 0, m_clicked = 0, m_upCpu = 0;
  std::chrono::steady_clock::time_point m_quietStart;
  std::vector<double> m_costs, m_walls;
};

// One fresh session of `program` opening `editor` on the experiment: its first and second
// openings' processor times, then their wall-clock times, or nothing when it failed (the reason on
// standard error).
std::vector<double> Session(const std::string& program, const std::string& editor, const std::string& experiment,
                            const std::string& scratch, bool atOnce) {
  const std::string home = scratch + "/home";
  std::filesystem::remove_all(home);
  std::filesystem::create_directories(home);
  // Its temporary files (the sound server's client folder) go into the home folder too.
  const std::string command = "env -u XDG_CACHE_HOME -u XDG_DATA_HOME -u GST_REGISTRY -u GST_REGISTRY_1_0 HOME='" +
                              home + "' TMPDIR='" + home + "' XDG_CONFIG_HOME='" + home +
                              "/config' TAVREL_ORVANE_DISABLE_VERSION_UPDATE_CHECKING=1 timeout -k 5 180 '" + program +
                              "' --child" + (atOnce ? "-at-once " : " ") + editor + " '" + experiment + "' 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  std::vector<double> costs;
  char line[512];
  while (out && std::fgets(line, sizeof line, out)) {
    double first = 0, second = 0, wallFirst = 0, wallSecond = 0;
    if (std::sscanf(line, "BENCH %lf %lf %lf %lf", &first, &second, &wallFirst, &wallSecond) == 4)
      costs = {first, second, wallFirst, wallSecond};
    else if (std::strncmp(line, "BENCH failed", 12) == 0)
      std::fprintf(stderr, "%s: %s editor: %s", program.c_str(), editor.c_str(), line + 14);
  }
  if (out) pclose(out);
  return costs;
}

class Bench : public BenchApp {
  bool OnInit() override {
    for (int i = 1; i < argc; ++i) {
      wxString value;
      if (argv[i].StartsWith("--rounds=", &value)) m_rounds = std::max(1, wxAtoi(value));
      if (argv[i].StartsWith("--before=", &value)) m_before = value.utf8_string();
      if (argv[i] == "--at-once") m_atOnce = true;
    }
    return BenchApp::OnInit();
  }

  void Run() override {
    setenv("OV_PLUGIN_DIR", OV_BENCH_PLUGIN_DIR, 0);
    OVPlugIn::LocateAll(nullptr);
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string after(self, size_t(std::max<ssize_t>(n, 0)));
    const std::string scratch = wxFileName::CreateTempFileName("ov-bench-first").utf8_string();
    std::filesystem::remove(scratch);
    for (unsigned events : CountsFromArguments({20, 20000})) {
      const std::string experiment = GrownDemo(OV_QUICK_DEMO_DIR, scratch + "/x", events).utf8_string();
      // build -> editor -> first and second openings of each round, processor then wall-clock
      std::map<std::string, std::map<std::string, std::vector<double>[4]>> ms;
      for (int round = 0; round < m_rounds; ++round)
        for (const char* editor : kEditors)
          for (const std::string& program :
               m_before.empty() ? std::vector<std::string>{after} : std::vector<std::string>{m_before, after}) {
            const std::vector<double> costs = Session(program, editor, experiment, scratch, m_atOnce);
            if (costs.size() != 4) continue;
            auto& into = ms[program == after ? "after" : "before"][editor];
            for (size_t i = 0; i < 4; ++i) into[i].push_back(costs[i]);
          }
      for (const char* editor : kEditors) {
        std::printf("%u events, %s editor%s, medians of %d:", events, editor, m_atOnce ? ", first click at once" : "",
                    m_rounds);
        for (const char* build : {"before", "after"}) {
          if (!ms.count(build)) continue;
          const auto& runs = ms[build][editor];
          std::printf(" %s processor ms first %.0f second %.0f, wall ms first %.0f second %.0f (first openings", build,
                      Median(runs[0]), Median(runs[1]), Median(runs[2]), Median(runs[3]));
          for (size_t i = 0; i < runs[0].size(); ++i) std::printf(" %.0f/%.0f", runs[0][i], runs[2][i]);
          std::printf(");");
        }
        std::printf("\n");
      }
      std::fflush(stdout);
    }
    std::filesystem::remove_all(scratch);
    OVPlugIn::DeleteAllObjects();
    ExitMainLoop();
  }

  int m_rounds = 5;
  bool m_atOnce = false;
  std::string m_before;
};
}  // namespace

int main(int argc, char** argv) {
  // A session of the editor: the bench's own child.
  if (argc == 4 && std::strncmp(argv[1], "--child", 7) == 0) {
    setenv("OV_PLUGIN_DIR", OV_BENCH_PLUGIN_DIR, 0);
    wxApp::SetInstance(new Opener(argv[2], std::strcmp(argv[1], "--child-at-once") == 0));
    char* editorArgs[] = {argv[0], argv[3], nullptr};
    return EditorMain(2, editorArgs);
  }
  wxApp::SetInstance(new Bench);
  return wxEntry(argc, argv);
}
