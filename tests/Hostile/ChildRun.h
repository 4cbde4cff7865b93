// The product run as a child process with a time limit of its own: a run that hangs is killed
// and reported as hung, so one case fails instead of stalling the whole test program.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace ovhostile {

struct ChildOutcome {
  bool hung = false;     // still running when its time was up (then killed)
  bool exited = false;   // ended by exit(), status valid
  int status = -1;       // exit status
  int signal = 0;        // the signal that ended it, when it did not exit
  std::string err;       // all of standard error
  long peakMemoryKb = 0; // the largest resident size it reached
};

// Above what a run reserves (one works within 3 GB, most of it reserved by the toolkit and never
// used): a runaway allocation fails in the child instead of taking the machine's memory.
constexpr rlim_t kAddressSpaceLimit = rlim_t(4) << 30;

struct ChildRun {
  std::vector<std::string> args;  // args[0] is the program
  // "NAME=value" set, "NAME" removed, on top of this process's environment.
  std::vector<std::string> env;
  int seconds = 120;              // generous: a busy machine slows a run several-fold
  std::string errFile;            // where standard error is collected
};

// The environment of this process with run.env applied, as execve takes it.
inline std::vector<std::string> ChildEnvironment(const ChildRun& run) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  for (const std::string& change : run.env) {
    const std::string name = change.substr(0, change.find('='));
    for (auto it = env.begin(); it != env.end();)
      it = it->compare(0, name.size() + 1, name + "=") == 0 ? env.erase(it) : it + 1;
    if (change.find('=') != std::string::npos) env.push_back(change);
  }
  return env;
}

inline ChildOutcome Run(const ChildRun& run) {
  ChildOutcome o;
  // Everything the child needs is made before fork: between fork and exec only system calls.
  const std::vector<std::string> env = ChildEnvironment(run);
  std::vector<char*> envp, argv;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  for (const std::string& a : run.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
  const int errFd = open(run.errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);  // its own group: a kill reaches whatever it started
    // A runaway allocation fails in the child instead of taking the machine's memory.
    const struct rlimit space = {kAddressSpaceLimit, kAddressSpaceLimit};
    setrlimit(RLIMIT_AS, &space);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(null);
  close(errFd);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(run.seconds);
  int raw = 0;
  struct rusage usage {};
  for (;;) {
    const pid_t done = wait4(pid, &raw, WNOHANG, &usage);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      o.hung = true;
      kill(-pid, SIGKILL);
      wait4(pid, &raw, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // polling for the child's end
  }
  kill(-pid, SIGKILL);  // anything it left behind in its group
  o.exited = !o.hung && WIFEXITED(raw);
  o.status = o.exited ? WEXITSTATUS(raw) : -1;
  o.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
  o.peakMemoryKb = usage.ru_maxrss;
  std::ifstream in(run.errFile);
  std::stringstream err;
  err << in.rdbuf();
  o.err = err.str();
  return o;
}

}  // namespace ovhostile
