// Start-up and shut-down of the editor, timed from outside: each round starts the editor as a
// person would (an experiment named on the command line) and as a script would (-q), and reads
// its start-up trace (ORVANE_TRACE) as the lines arrive. Needs a display.
//
//   bench_startup [N] [--editor PATH] [--experiment FILE] [--version-check]
//
// Prints medians (and min, max) over N rounds of: start -> window mapped, -> first paint,
// -> first idle; -q start -> first onset, last flush of the data file -> exit; then when each
// start-up milestone and each plug-in's loading took place, to show where the time goes.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {
double NowMs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

struct Options {
  int rounds = 10;
  std::string editor = OV_BENCH_EDITOR;
  std::string experiment = OV_BENCH_EXPERIMENT;
  bool versionCheck = false;
};

// One run of the editor: every trace line's text with the time it arrived (ms after the start).
struct Run {
  std::vector<std::pair<std::string, double>> lines;
  double exitMs = -1;
  double startMonotonicMs = 0;

  std::optional<double> When(const std::string& text) const {
    for (const auto& [line, at] : lines)
      if (line == text) return at;
    return std::nullopt;
  }
};

const char* const kTraceTag = "Trace: (";

// The text of a trace line after its mask ("Trace: (orvane) Main frame created." gives
// "Main frame created."); empty for any other line.
std::string TraceText(const std::string& line) {
  const size_t at = line.find(kTraceTag);
  if (at == std::string::npos) return {};
  const size_t close = line.find(") ", at);
  return close == std::string::npos ? std::string() : line.substr(close + 2);
}

// Starts the editor with its standard error on a pipe and collects its trace lines until `done`
// says so (then the editor is killed) or the editor ends.
template <class Done>
Run RunEditor(const Options& o, const std::vector<std::string>& args, Done done) {
  char folder[] = "/tmp/ov-startup-XXXXXX";
  if (!mkdtemp(folder)) {
    perror("mkdtemp");
    std::exit(1);
  }
  int fds[2];
  if (pipe(fds) != 0) {
    perror("pipe");
    std::exit(1);
  }
  Run run;
  run.startMonotonicMs = NowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    // A home of its own: no earlier session's settings or recent files, nothing left behind. The
    // caches stay the user's: a fresh GStreamer registry alone takes a second to build.
    const std::string home = folder;
    if (!std::getenv("XDG_CACHE_HOME") && std::getenv("HOME"))
      setenv("XDG_CACHE_HOME", (std::string(std::getenv("HOME")) + "/.cache").c_str(), 1);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("ORVANE_TRACE", "1", 1);
    if (!o.versionCheck) setenv("TAVREL_ORVANE_DISABLE_VERSION_UPDATE_CHECKING", "1", 1);
    dup2(fds[1], 2);
    close(fds[0]);
    close(fds[1]);
    if (FILE* null = std::fopen("/dev/null", "w")) dup2(fileno(null), 1);
    std::vector<char*> argv{const_cast<char*>(o.editor.c_str())};
    std::vector<std::string> own = args;
    for (auto& a : own) a = a == "@" ? home + "/data.txt" : a;
    for (auto& a : own) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(o.editor.c_str(), argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string pending;
  bool killed = false;
  const double limit = run.startMonotonicMs + 60000.0;
  for (;;) {
    pollfd p{fds[0], POLLIN, 0};
    const int ready = poll(&p, 1, 20);
    const double now = NowMs();
    if (ready > 0) {
      char buffer[4096];
      const ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      pending.append(buffer, size_t(n));
      for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
        const std::string text = TraceText(pending.substr(0, end));
        if (!text.empty()) run.lines.emplace_back(text, now - run.startMonotonicMs);
      }
    }
    if (!killed && (done(run, now - run.startMonotonicMs) || now > limit)) {
      kill(pid, SIGKILL);
      killed = true;
    }
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitMs = killed ? -1 : NowMs() - run.startMonotonicMs;
  std::filesystem::remove_all(folder);
  return run;
}

struct Figure {
  explicit Figure(std::string n = {}) : name(std::move(n)) {}
  std::string name;
  std::vector<double> values;
  void Add(std::optional<double> v) {
    if (v) values.push_back(*v);
  }
  void Print(int rounds) const {
    if (values.empty()) {
      std::printf("  %-44s %9s\n", name.c_str(), "-");
      return;
    }
    std::vector<double> v = values;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    std::printf("  %-44s %9.1f %9.1f %9.1f   %zu/%d\n", name.c_str(), median, v.front(), v.back(), n, rounds);
  }
};

void PrintHeader(const char* title) {
  std::printf("\n%s\n  %-44s %9s %9s %9s   %s\n", title, "(ms)", "median", "min", "max", "rounds");
}

// "<what> at X ms on the monotonic clock." of a -q run (the run's own lines come at its end).
std::optional<double> OnMonotonicClock(const Run& run, const std::string& what) {
  const std::string head = what + " at ";
  for (const auto& [line, at] : run.lines) {
    (void)at;
    if (line.rfind(head, 0) == 0 && line.find(" ms on the monotonic clock.") != std::string::npos)
      return std::atof(line.c_str() + head.size());
  }
  return std::nullopt;
}

// Every milestone's median time in the order they came, and each plug-in's loading time.
void PrintProfile(const char* title, const std::vector<Run>& runs, int rounds) {
  std::vector<std::string> order;
  std::map<std::string, Figure> at;
  std::map<std::string, Figure> plugins;
  for (const Run& run : runs) {
    std::set<std::string> seen;
    for (const auto& [line, when] : run.lines) {
      // "Loaded ev-Image.so in 12.3 ms.", "Released ...", "Unloaded ...": a plug-in's share.
      const size_t in = line.rfind(" in ");
      if (in != std::string::npos && line.size() > 4 && line.compare(line.size() - 4, 4, " ms.") == 0) {
        const std::string key = line.substr(0, in);
        plugins[key].name = key.size() > 44 ? key.substr(0, 41) + "..." : key;
        plugins[key].values.push_back(std::atof(line.c_str() + in + 4));
        continue;
      }
      if (line.find(" on the monotonic clock.") != std::string::npos || !seen.insert(line).second) continue;
      auto& f = at[line];
      if (f.name.empty()) {
        f.name = line.size() > 44 ? line.substr(0, 41) + "..." : line;
        order.push_back(line);
      }
      f.values.push_back(when);
    }
  }
  std::stable_sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
    auto median = [&](const std::string& k) {
      std::vector<double> v = at[k].values;
      std::sort(v.begin(), v.end());
      return v.empty() ? 0.0 : v[v.size() / 2];
    };
    return median(a) < median(b);
  });
  PrintHeader(title);
  for (const std::string& k : order) at[k].Print(rounds);
  PrintHeader("  plug-ins loaded, released and unloaded, ms per file");
  for (const auto& [name, f] : plugins) f.Print(rounds);
}

Options Parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--editor" && i + 1 < argc)
      o.editor = argv[++i];
    else if (a == "--experiment" && i + 1 < argc)
      o.experiment = argv[++i];
    else if (a == "--version-check")
      o.versionCheck = true;
    else if (!a.empty() && a.find_first_not_of("0123456789") == std::string::npos && std::atoi(a.c_str()) > 0)
      o.rounds = std::atoi(a.c_str());
    else {
      std::fprintf(stderr, "usage: bench_startup [N] [--editor PATH] [--experiment FILE] [--version-check]\n");
      std::exit(2);
    }
  }
  return o;
}
}  // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "bench_startup needs a display (scripts/with-display bench_startup)\n");
    return 2;
  }
  std::printf("editor %s\nexperiment %s\nrounds %d, version check %s\n", o.editor.c_str(), o.experiment.c_str(),
              o.rounds, o.versionCheck ? "on" : "off");

  Figure mapped("start -> window mapped"), drawn("start -> first paint"), idle("start -> first idle");
  Figure onset("-q start -> first onset"), flushToExit("-q last flush -> exit"), qIdle("-q start -> first idle"),
      qWhole("-q start -> exit");
  std::vector<Run> shown, unattended;
  for (int r = 0; r < o.rounds; ++r) {
    // Window: until it is drawn and the first idle has come (a build without the window's
    // trace lines is given two seconds after the first idle).
    Run gui = RunEditor(o, {o.experiment}, [](const Run& run, double now) {
      const auto first = run.When("First idle.");
      return first && (run.When("Experiment window drawn.") || now > *first + 2000.0);
    });
    mapped.Add(gui.When("Experiment window mapped."));
    drawn.Add(gui.When("Experiment window drawn."));
    idle.Add(gui.When("First idle."));
    shown.push_back(gui);

    Run q = RunEditor(o, {"-q", "-e", o.experiment, "-o", "@", "-n", "Bench"}, [](const Run&, double) { return false; });
    if (const auto first = OnMonotonicClock(q, "First onset")) onset.Add(*first - q.startMonotonicMs);
    if (const auto closed = OnMonotonicClock(q, "Data file closed"); closed && q.exitMs >= 0)
      flushToExit.Add(q.startMonotonicMs + q.exitMs - *closed);
    qIdle.Add(q.When("First idle."));
    if (q.exitMs >= 0) qWhole.Add(q.exitMs);
    unattended.push_back(q);
  }

  PrintHeader("Start-up (ms)");
  for (const Figure* f : {&mapped, &drawn, &idle, &onset, &flushToExit, &qIdle, &qWhole}) f->Print(o.rounds);
  PrintProfile("Where the time goes with a window: each trace line, ms after start", shown, o.rounds);
  PrintProfile("Where the time goes with -q (lines of the run itself come at its end)", unattended, o.rounds);
  return 0;
}
