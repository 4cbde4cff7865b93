// Hostile cases against the whole program: each case runs the editor as a child process with a
// time limit of its own, so a case that hangs fails by itself instead of holding up the suite.
// A file of cases registers its table with INSTANTIATE_TEST_SUITE_P(<Name>, HostileCase, ...).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace hostile {

struct Outcome {
  int status = -1;        // exit status; -1 when the program did not exit by itself
  int signal = 0;         // the signal that ended it, 0 when it exited
  bool exited = false;    // ended by exit(): status is valid
  bool timedOut = false;  // still running when its time was up: stopped by the harness
  bool stoppedWhenDone = false;  // Launch::doneWhen said so
  std::string err;        // standard error
  long peakMemoryKb = 0;  // the largest resident size it reached
  double seconds = 0;     // from its start to its end
  double cpuSeconds = 0;  // processor time it took (user and system)
};

struct Launch {
  std::string program;            // empty: bin/OrvaneEditor of the build
  std::vector<std::string> args;  // after the program's name; no shell in between
  // "NAME=value" added to (or replacing in) the test's environment; "NAME" alone removes it.
  std::vector<std::string> env;
  long fileSizeLimit = -1;        // bytes any file may grow to (a full disk), -1 for none
  // For a program that stays open when its work is done (no -q): asked every few milliseconds;
  // true stops it as a finished run, not as a time-out.
  std::function<bool()> doneWhen;
};

// A program started as a child process in a group of its own, its address space capped so a
// runaway allocation fails in the child instead of taking the machine's memory. Destroying a
// Child that still runs stops it and everything it started.
class Child {
 public:
  explicit Child(const Launch& launch);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return m_pid > 0; }
  bool Running();
  // Standard error so far.
  std::string Err() const;
  // Waits at most `seconds` for the end (or Launch::doneWhen); then stops it (SIGTERM, and
  // SIGKILL 5 s later) and reports how it ended.
  Outcome Finish(int seconds);

 private:
  struct State;
  std::unique_ptr<State> m;
  pid_t m_pid = -1;
};

// Starts the program and finishes it within `seconds`.
Outcome Run(const Launch& launch, int seconds);

// A folder of the case's own, removed afterwards; the program's settings live in it too.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& Dir() const { return m_dir; }
  std::string Path(const std::string& name) const { return m_dir + "/" + name; }
  bool Exists(const std::string& name) const;
  std::string Read(const std::string& name) const;
  void Write(const std::string& name, const std::string& bytes) const;
  // The names in the folder (or a sub-folder), sorted.
  std::vector<std::string> Names(const std::string& sub = "") const;

 private:
  std::string m_dir;
};

// Runs bin/OrvaneEditor of the build with HOME in the scratch folder. When seconds pass before
// it ends, it and every process it started are stopped (SIGTERM, then SIGKILL).
Outcome RunEditor(const Scratch& scratch, const Launch& launch, int seconds);

struct Case {
  std::string name;  // a test name: letters, digits and underscores
  int seconds;       // the time limit of each run of the editor in the case
  std::function<void(const Scratch&, int seconds)> body;
};

class HostileCase : public ::testing::TestWithParam<Case> {};

struct CaseName {
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const { return info.param.name; }
};

// The quick demo experiment (short waits), built beside the tests.
std::string QuickDemo();
// Copies the quick demo's files into a sub-folder of the scratch folder; returns the folder.
std::string CopyQuickDemo(const Scratch& scratch, const std::string& sub);

}  // namespace hostile
