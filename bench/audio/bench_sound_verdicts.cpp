// Whether a run's sound verdicts and sound trial times can be trusted, by a witness of its own.
// Runs the editor unattended (OrvaneEditor -q -e exp.ov5 -o out.txt -n P1) on one of make-demo's
// sound experiments, under a private Xvfb, into a private PulseAudio server with a plain null sink,
// and records the sink's monitor with a libpulse client of its own (PulseMonitor.h) that stamps
// every buffer with CLOCK_MONOTONIC. Every tone is found in the recording and compared sample by
// sample with the untouched tone; sound k heard is matched with the data file's row of event sk
// (its onset, its CutShort mark, an empty onset) and with the run's error lines. Prints per run:
//   sounds heard whole with a clean row, cut or not heard with a marked row, heard whole but marked
//   (mismatch 1), cut but clean (mismatch 2) - both must be 0;
//   the trial period as heard against the design, the sound event's length by the rows;
//   the onset error: the row's onset minus the onset heard, on CLOCK_MONOTONIC (the run timer's
//   origin comes from the moments the event log's lines arrive on standard error);
//   the recorder's own alignment: tones of its own played with the server's timing of their
//   moment, found in the recording (heard minus due);
//   the exit status and the load average.
// Usage: bench_sound_verdicts --exp a|b|c|d [--runs N] [--busy] [--trials N]
//   --busy runs 2 x nproc processes that only spin beside each run.
#include "BenchLoad.h"
#include "DataTable.h"
#include "PulseMonitor.h"
#include "PulseTestServer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using ovbench::MonotonicMs;

std::string BinFolder() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return ".";
  self[n] = 0;
  std::string s(self);
  return s.substr(0, s.rfind('/'));
}

// A program started with the given environment added; its standard error, line by line, each
// with the CLOCK_MONOTONIC it came at.
class Child {
 public:
  struct Line {
    double at;
    std::string text;
  };
  Child(const std::vector<std::string>& args, const std::vector<std::string>& env, bool captureErr) {
    std::vector<std::string> envs;
    for (char** e = environ; *e; ++e) envs.push_back(*e);
    for (const std::string& add : env) {
      const std::string name = add.substr(0, add.find('=') + 1);
      envs.erase(std::remove_if(envs.begin(), envs.end(), [&](const std::string& e) { return e.rfind(name, 0) == 0; }),
                 envs.end());
      envs.push_back(add);
    }
    std::vector<char*> argv, envp;
    std::vector<std::string> a = args;
    for (auto& s : a) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    for (auto& s : envs) envp.push_back(&s[0]);
    envp.push_back(nullptr);
    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (captureErr && pipe2(pipeFds, O_CLOEXEC) == 0) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (pipeFds[1] >= 0) close(pipeFds[1]);
    if (pipeFds[0] >= 0) m_reader = std::thread([this, fd = pipeFds[0]] { Read(fd); });
  }
  ~Child() {
    Kill();
    if (m_reader.joinable()) m_reader.join();
  }
  bool Started() const { return m_pid > 0; }
  // Its exit status once it ended within `limitMs`; -1 when it was ended for taking longer, -2 when it died of a signal.
  int Wait(double limitMs) {
    const double end = MonotonicMs() + limitMs;
    while (m_pid > 0) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        if (m_reader.joinable()) m_reader.join();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
      }
      if (MonotonicMs() > end) {
        Kill();
        if (m_reader.joinable()) m_reader.join();
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  void Kill() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }
  std::vector<Line> lines;

 private:
  void Read(int fd) {
    ovbench::AskForRealTimePriority(5);
    std::string partial;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) {
      const double at = MonotonicMs();
      partial.append(buf, size_t(n));
      for (size_t nl; (nl = partial.find('\n')) != std::string::npos; partial.erase(0, nl + 1))
        lines.push_back({at, partial.substr(0, nl)});
    }
    if (!partial.empty()) lines.push_back({MonotonicMs(), partial});
    close(fd);
  }
  pid_t m_pid = -1;
  std::thread m_reader;
};

// A private Xvfb; its display ("":N") once it said it listens.
class PrivateDisplay {
 public:
  PrivateDisplay() {
    // Xvfb says its display number on fd 3 once it listens; only that end of the pipe is its.
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    if (posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // The number's line, read whole: its end comes in a write of its own, which must not fail.
    std::string num;
    const double end = MonotonicMs() + 30000;
    while (m_pid > 0 && num.find('\n') == std::string::npos && MonotonicMs() < end) {
      fd_set set;
      FD_ZERO(&set);
      FD_SET(fds[0], &set);
      timeval limit{1, 0};
      char c;
      if (select(fds[0] + 1, &set, nullptr, nullptr, &limit) == 1 && read(fds[0], &c, 1) != 1) break;
      if (FD_ISSET(fds[0], &set)) num += c;
    }
    if (num.find('\n') != std::string::npos) m_display = ":" + std::to_string(std::atoi(num.c_str()));
    close(fds[0]);
  }
  ~PrivateDisplay() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
  }
  const std::string& Display() const { return m_display; }

 private:
  pid_t m_pid = -1;
  std::string m_display;
};

struct Spread {
  double median = NAN, p95 = NAN;
  size_t n = 0;
};
Spread Of(std::vector<double> v, bool absolute95 = false) {
  Spread s;
  s.n = v.size();
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  s.median = v[v.size() / 2];
  if (absolute95)
    for (double& x : v) x = std::fabs(x);
  std::sort(v.begin(), v.end());
  s.p95 = v[std::min(v.size() - 1, size_t(std::ceil(0.95 * double(v.size()))) - 1)];
  return s;
}

struct Experiment {
  char kind;
  int trials;
  int toneMs;
  double periodMs;  // the design's time from one sound to the next
  double eventMs;   // the sound event's time limit
};

Experiment Design(char kind, int trials) {
  switch (kind) {
    case 'b':
      return {kind, trials ? trials : 100, 200, 300, 0};
    case 'd':
      return {kind, trials ? trials : 32, 100, 100, 100};
    default:
      return {kind, trials ? trials : 100, 200, 320, 20};
  }
}

// One run's verdicts, summed over runs at the end.
struct Tally {
  int wholeClean = 0, cutMarked = 0, wholeMarked = 0, cutClean = 0, noRow = 0, errorLines = 0, linesWithoutMark = 0,
      marksWithoutLine = 0;
};

int RunOnce(const Experiment& e, const std::string& expFile, const std::string& display, bool busy, int runNo,
            Tally& total) {
  ovtest::PulseTestServer server;
  if (!server.IsRunning()) {
    std::fprintf(stderr, "bench_sound_verdicts: pulseaudio could not be started\n");
    return 1;
  }
  ovbench::PulseMonitor monitor;
  if (!monitor.Start("ovtest_sink.monitor")) {
    std::fprintf(stderr, "bench_sound_verdicts: %s\n", monitor.Error().c_str());
    return 1;
  }
  monitor.WaitFor(1500);
  const std::vector<double> dueBefore = monitor.PlayStampedTones(3, 20, 400);
  const std::string dir = ovtest::NewScratchFolder("verdicts");
  const std::string data = dir + "/out.txt";
  const int loops = busy ? 2 * int(std::thread::hardware_concurrency()) : 0;
  const double loadBefore = ovbench::LoadAverage();
  long long runFrom = monitor.Frames();
  int status;
  std::vector<Child::Line> lines;
  {
    ovbench::BusyLoops spinning(loops);
    Child editor({BinFolder() + "/OrvaneEditor", "-q", "-e", expFile, "-o", data, "-n", "P1"},
                 {"DISPLAY=" + display, "HOME=" + dir, "OV_USER_DEBUG_LOG=-"}, true);
    if (!editor.Started()) {
      std::fprintf(stderr, "bench_sound_verdicts: %s/OrvaneEditor could not be started\n", BinFolder().c_str());
      return 1;
    }
    status = editor.Wait(60000 + 3 * e.periodMs * e.trials);
    lines = editor.lines;
  }
  const double loadAfter = ovbench::LoadAverage();
  monitor.WaitFor(400);
  const long long runTo = monitor.Frames();
  const std::vector<double> dueAfter = monitor.PlayStampedTones(3, 20, 400);
  monitor.WaitFor(100);
  const ovbench::PulseMonitor::Recording rec = monitor.Take();

  // The recorder's alignment: its own tones, heard minus due.
  std::vector<double> alignment;
  {
    std::vector<ovbench::HeardTone> tones;
    std::vector<ovbench::StrayPiece> strays;
    ovbench::FindTones(rec, 20, tones, strays, 0, runFrom);
    ovbench::FindTones(rec, 20, tones, strays, runTo, -1);
    std::vector<double> due = dueBefore;
    due.insert(due.end(), dueAfter.begin(), dueAfter.end());
    for (double d : due)
      for (const auto& t : tones)
        if (std::fabs(t.at - d) < 50 && t.Whole()) alignment.push_back(t.at - d);
  }

  // The run timer's origin on CLOCK_MONOTONIC: a log line comes at the earliest when stamped.
  double epoch = 1e300, runStart = -1;
  const std::regex stamped("^([0-9]+\\.[0-9]+)\t(.*)$");
  const std::regex said("The event \"(s[0-9]+)\" of the trial \"[^\"]*\": The sound was (cut short|not heard)");
  std::map<std::string, std::string> errorOf;  // event -> what its error line said
  std::vector<std::string> errors;
  for (const auto& l : lines) {
    std::smatch m;
    if (std::regex_match(l.text, m, stamped)) {
      epoch = std::min(epoch, l.at - std::stod(m[1]));
      if (m[2].str().rfind("Run started", 0) == 0) runStart = std::stod(m[1]);
      continue;
    }
    if (std::regex_search(l.text, m, said))
      errorOf[m[1]] = m[2];
    else if (l.text.rfind("Error", 0) == 0 && errors.size() < 5)  // other errors
      errors.push_back(l.text);
  }
  std::vector<double> lags;  // how late the lines came after the earliest
  for (const auto& l : lines) {
    std::smatch m;
    if (std::regex_match(l.text, m, stamped)) lags.push_back(l.at - std::stod(m[1]) - epoch);
  }

  // The rows of the sound events, in order.
  struct Row {
    bool present = false, cut = false, empty = false;
    double onset = NAN, next = NAN;  // its onset, and the next row's (the event's end)
  };
  std::vector<Row> rows(size_t(e.trials));
  const auto table = ovtest::ReadTable(data);
  if (!table.empty()) {
    const auto& h = table[0];
    const size_t name = size_t(std::find(h.begin(), h.end(), "EventName") - h.begin());
    const size_t cum = size_t(std::find(h.begin(), h.end(), "CumulativeTime") - h.begin());
    const size_t cut = size_t(std::find(h.begin(), h.end(), "CutShort") - h.begin());
    for (size_t i = 1; i < table.size(); ++i) {
      if (name >= table[i].size() || cum >= table[i].size()) continue;
      const std::string& ev = table[i][name];
      if (ev.size() < 2 || ev[0] != 's') continue;
      const int k = std::atoi(ev.c_str() + 1);
      if (k < 1 || k > e.trials) continue;
      Row& r = rows[size_t(k - 1)];
      r.present = true;
      const std::string& c = table[i][cum];
      r.cut = cut < table[i].size() && table[i][cut] == "cut short";
      r.empty = c.empty();
      if (!r.empty) r.onset = std::atof(c.c_str());
      if (i + 1 < table.size() && cum < table[i + 1].size() && !table[i + 1][cum].empty())
        r.next = std::atof(table[i + 1][cum].c_str());
    }
  }

  std::vector<ovbench::HeardTone> tones;
  std::vector<ovbench::StrayPiece> strays;
  ovbench::FindTones(rec, e.toneMs, tones, strays, runFrom, runTo);
  const double origin = epoch + runStart;  // CLOCK_MONOTONIC of the run's start
  // Where each sound was due: its row's onset; a sound without one between its neighbours'.
  std::vector<double> due(size_t(e.trials), NAN);
  for (int k = 0; k < e.trials; ++k)
    if (!std::isnan(rows[size_t(k)].onset)) due[size_t(k)] = origin + rows[size_t(k)].onset;
  for (int k = 0; k < e.trials; ++k) {
    if (!std::isnan(due[size_t(k)])) continue;
    int before = k - 1, after = k + 1;
    while (before >= 0 && std::isnan(due[size_t(before)])) --before;
    while (after < e.trials && std::isnan(due[size_t(after)])) ++after;
    if (before >= 0)
      due[size_t(k)] = due[size_t(before)] + e.periodMs * (k - before);
    else if (after < e.trials)
      due[size_t(k)] = due[size_t(after)] - e.periodMs * (after - k);
  }
  Tally t;
  std::vector<double> heardAt(size_t(e.trials), NAN), onsetError, eventLength;
  std::vector<bool> used(tones.size(), false);
  int strayTouched = 0, wholeCount = 0;
  std::vector<std::string> details;  // the sounds not heard whole, marked, or named on an error line
  for (int k = 0; k < e.trials; ++k) {
    const Row& row = rows[size_t(k)];
    const ovbench::HeardTone* heard = nullptr;
    for (size_t i = 0; i < tones.size(); ++i)
      if (!used[i] && !std::isnan(due[size_t(k)]) && std::fabs(tones[i].at - due[size_t(k)]) < e.periodMs / 2 &&
          (!heard || std::fabs(tones[i].at - due[size_t(k)]) < std::fabs(heard->at - due[size_t(k)]))) {
        heard = &tones[i];
      }
    bool whole = heard && heard->Whole();
    if (heard) {
      used[size_t(heard - tones.data())] = true;
      heardAt[size_t(k)] = heard->at;
      // Sound of its own after its end (the rest of it, played late) means it was not heard whole.
      const double end = heard->at + e.toneMs;
      for (const auto& s : strays)
        if (s.at >= heard->at && s.at < end + 5) whole = false, ++strayTouched;
    }
    wholeCount += whole;
    const bool marked = !row.present || row.cut || row.empty;
    if (!row.present) ++t.noRow;
    if (whole && !marked) ++t.wholeClean;
    if (!whole && marked) ++t.cutMarked;
    if (whole && marked) ++t.wholeMarked;
    if (!whole && !marked) ++t.cutClean;
    const std::string name = "s" + std::to_string(k + 1);
    const bool line = errorOf.count(name) > 0;
    if ((!whole || marked || line) && details.size() < 12) {
      char h[200];
      if (heard)
        std::snprintf(h, sizeof h, "%.1f of %d ms in %d piece(s)%s, %+.1f ms from its row's onset", 
                      double(heard->matched) * 1000.0 / ovbench::PulseMonitor::kRate, e.toneMs, heard->pieces,
                      heard->Whole() && !whole ? " and sound after it" : "", heard->at - due[size_t(k)]);
      else
        std::snprintf(h, sizeof h, "its start nowhere within %.0f ms of where it was due", e.periodMs / 2);
      char d[400];
      std::snprintf(d, sizeof d, "  %s: row %s; heard %s; error line: %s", name.c_str(),
                    !row.present ? "missing"
                    : row.empty  ? "without an onset"
                    : row.cut    ? "marked cut short"
                                 : "clean",
                    h, line ? errorOf[name].c_str() : "none");
      details.push_back(d);
    }
    t.errorLines += line;
    if (line && !marked) ++t.linesWithoutMark;
    if (!line && marked) ++t.marksWithoutLine;
    // Onsets and periods of sounds heard whole only: the tone repeats every 10 ms, so where a
    // sound was cut, what seems its start may be a later part of it.
    if (whole && !std::isnan(row.onset) && runStart >= 0) onsetError.push_back(origin + row.onset - heard->at);
    if (!whole) heardAt[size_t(k)] = NAN;
    if (!std::isnan(row.onset) && !std::isnan(row.next)) eventLength.push_back(row.next - row.onset);
  }
  std::vector<double> period;
  for (int k = 1; k < e.trials; ++k)
    if (!std::isnan(heardAt[size_t(k)]) && !std::isnan(heardAt[size_t(k - 1)]))
      period.push_back(heardAt[size_t(k)] - heardAt[size_t(k - 1)]);
  int first = 0, last = e.trials - 1;
  while (first < e.trials && std::isnan(heardAt[size_t(first)])) ++first;
  while (last >= 0 && std::isnan(heardAt[size_t(last)])) --last;
  const double mean = last > first ? (heardAt[size_t(last)] - heardAt[size_t(first)]) / (last - first) : NAN;

  const Spread p = Of(period), err = Of(onsetError, true), align = Of(alignment, true), len = Of(eventLength),
               lag = Of(lags);
  std::printf("run %d (%c%s): exit %d; load %.1f -> %.1f; %d sounds, %zu tones heard, %d heard whole; %zu stray "
              "pieces of sound (%d after a tone); %lld frames lost by the recording\n",
              runNo, e.kind, busy ? ", beside busy loops" : "", status, loadBefore, loadAfter, e.trials, tones.size(),
              wholeCount, strays.size(), strayTouched, rec.lostFrames);
  std::printf("  heard whole & clean row %d | cut/not heard & marked row %d | MISMATCH heard whole but marked %d | "
              "MISMATCH cut but clean %d | rows missing %d\n",
              t.wholeClean, t.cutMarked, t.wholeMarked, t.cutClean, t.noRow);
  std::printf("  error lines for %d sounds (%d of them with a clean row); %d marked rows without a line\n", t.errorLines,
              t.linesWithoutMark, t.marksWithoutLine);
  std::printf("  trial period heard: median %.2f ms, p95 %.2f ms, mean %.2f ms, design %.0f ms (%+.2f ms per trial); "
              "sound event by the rows: median %.2f ms, p95 %.2f ms, design %.0f ms\n",
              p.median, p.p95, mean, e.periodMs, mean - e.periodMs, len.median, len.p95, e.eventMs);
  std::printf("  onset error (row - heard): median %+.2f ms, p95 of |x| %.2f ms (n=%zu); run timer's origin from %zu "
              "log lines (median %.2f ms after the earliest)\n",
              err.median, err.p95, err.n, lags.size(), lag.median);
  std::printf("  recorder's alignment (own tones, heard - due by the server's timing): median %+.2f ms, p95 of |x| "
              "%.2f ms (%zu of 6 tones)\n",
              align.median, align.p95, align.n);
  for (const auto& d : details) std::printf("%s\n", d.c_str());
  for (const auto& l : errors) std::printf("  stderr: %s\n", l.c_str());
  total.wholeClean += t.wholeClean;
  total.cutMarked += t.cutMarked;
  total.wholeMarked += t.wholeMarked;
  total.cutClean += t.cutClean;
  total.noRow += t.noRow;
  std::fflush(stdout);
  return status == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  char kind = 0;
  int runs = 3, trials = 0;
  bool busy = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--exp" && i + 1 < argc && std::strlen(argv[i + 1]) == 1 && std::strchr("abcd", argv[i + 1][0]))
      kind = argv[++i][0];
    else if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--trials" && i + 1 < argc)
      trials = std::max(2, std::atoi(argv[++i]));
    else if (a == "--busy")
      busy = true;
    else
      kind = 0, i = argc;
  }
  if (!kind) {
    std::fprintf(stderr, "usage: bench_sound_verdicts --exp a|b|c|d [--runs N] [--busy] [--trials N]\n");
    return 2;
  }
  const Experiment e = Design(kind, trials);
  const std::string folder = ovtest::NewScratchFolder("experiment");
  {
    Child make({BinFolder() + "/make-demo", "--sounds", std::string(1, kind), folder, "", std::to_string(e.trials)}, {},
               false);
    if (make.Wait(60000) != 0) {
      std::fprintf(stderr, "bench_sound_verdicts: make-demo could not write the experiment\n");
      return 1;
    }
  }
  PrivateDisplay display;
  if (display.Display().empty()) {
    std::fprintf(stderr, "bench_sound_verdicts: Xvfb did not start\n");
    return 1;
  }
  std::printf("bench_sound_verdicts: experiment %c, %d sounds of %d ms, %.0f ms from sound to sound; %d cores; display %s%s\n",
              kind, e.trials, e.toneMs, e.periodMs, int(std::thread::hardware_concurrency()), display.Display().c_str(),
              busy ? "; 2 x nproc busy loops beside each run" : "");
  std::fflush(stdout);
  Tally total;
  int failed = 0;
  for (int r = 1; r <= runs; ++r) failed += RunOnce(e, folder + "/exp.ov5", display.Display(), busy, r, total);
  std::printf("all %d runs: heard whole & clean %d | cut & marked %d | MISMATCH whole but marked %d | MISMATCH cut but "
              "clean %d | rows missing %d; %d runs exited non-zero\n",
              runs, total.wholeClean, total.cutMarked, total.wholeMarked, total.cutClean, total.noRow, failed);
  return total.wholeMarked || total.cutClean ? 1 : 0;
}
