/*
 * Starts a program as a child process under resource limits, collects its standard error and
 * reports how it ended, with scratch folders to work in. A Launch goes into Child, whose
 * constructor forks and starts a thread that drains the error pipe; Finish then polls for the end,
 * stops the process group if need be, joins the thread and fills an Outcome. The waiting side and
 * the thread share State, where a mutex guards the collected text. Finish kills the group before
 * it joins, because the thread ends only once no process holds the pipe's write end.
 */
#include "HostileHarness.h"
#include "TestScratch.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace hostile {
namespace fs = std::filesystem;

namespace {
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The test's environment with the given entries added, replacing those of the same name;
// an entry without "=" only removes its name.
std::vector<std::string> Environment(const std::vector<std::string>& changes) {
  // With changes {"HOME=/tmp/a", "DISPLAY"}, the inherited HOME and DISPLAY are both dropped here,
  // and only HOME=/tmp/a is appended below.
  std::vector<std::string> env;
  auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const bool changed = std::any_of(changes.begin(), changes.end(),
                                     [&](const std::string& x) { return nameOf(x) == nameOf(entry); });
    if (!changed) env.push_back(entry);
  }
  for (const std::string& change : changes)
    if (change.find('=') != std::string::npos) env.push_back(change);
  return env;
}

// Above what a run reserves (one works within 3 GB, most of it reserved by the toolkit and never
// used).
constexpr rlim_t kAddressSpaceLimit = rlim_t(4) << 30;

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void Exec(const std::string& program, char* const* argv, char* const* envp, int errFd, long sizeLimit) {
  setpgid(0, 0);  // a group of its own, so a time-out reaches whatever it started
  // Soft and hard limit are the same, 4 GiB, so an unprivileged child cannot raise it again.
  const rlimit space{kAddressSpaceLimit, kAddressSpaceLimit};
  setrlimit(RLIMIT_AS, &space);
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  // The copy made by dup2 does not carry O_CLOEXEC, so descriptor 2 survives exec while both
  // original pipe ends close.
  dup2(errFd, 2);
  if (sizeLimit >= 0) {
    // Writes past the limit fail with EFBIG, as on a full disk, instead of ending the process.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{rlim_t(sizeLimit), rlim_t(sizeLimit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  execve(program.c_str(), argv, envp);
  // Reached only when execve fails. _exit skips the exit handlers and stream buffers copied from
  // the test process, and the parent sees status 127.
  _exit(127);
}
}  // namespace

Scratch::Scratch() {
  m_dir = ovtest::NewScratchFolder("ovhostile");
}

Scratch::~Scratch() {
  std::error_code ec;
  if (!m_dir.empty()) fs::remove_all(m_dir, ec);
}

bool Scratch::Exists(const std::string& name) const {
  std::error_code ec;
  // symlink_status does not follow links, so a dangling link counts as existing.
  return fs::exists(fs::symlink_status(Path(name), ec));
}

std::string Scratch::Read(const std::string& name) const {
  // A file that cannot be opened reads as an empty string.
  std::ifstream in(Path(name), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void Scratch::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(Path(name), std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::string> Scratch::Names(const std::string& sub) const {
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(sub.empty() ? m_dir : Path(sub), ec))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Once ended is set the child has been reaped: raw and usage are final, and it must not be waited
// for again.
struct Child::State {
  std::function<bool()> doneWhen;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  mutable std::mutex errLock;
  std::string err;
  std::thread reader;
  bool ended = false;
  int raw = 0;
  struct rusage usage {};
};

Child::Child(const Launch& launch) : m(new State) {
  m->doneWhen = launch.doneWhen;
  const std::string program = launch.program.empty() ? Env("OV_TEST_BUILD_DIR") + "/bin/OrvaneEditor" : launch.program;
  std::vector<std::string> args{program};
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  const std::vector<std::string> env = Environment(launch.env);
  // Everything the child needs is made before fork: between fork and exec only system calls.
  std::vector<char*> argv, envp;
  // These pointers lead into the strings of args and env, which must stay unchanged until the
  // fork.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  // Standard error through a pipe: a file there would be cut by the case's own file-size limit.
  int errPipe[2];
  // On failure m_pid stays -1, so Started() is false and Finish returns a default Outcome.
  if (pipe2(errPipe, O_CLOEXEC) != 0) return;
  m_pid = fork();
  if (m_pid == 0) Exec(program, argv.data(), envp.data(), errPipe[1], launch.fileSizeLimit);
  // While the parent held this end open, the reader would never see the end of the pipe.
  close(errPipe[1]);
  if (m_pid < 0) {
    close(errPipe[0]);
    return;
  }
  setpgid(m_pid, m_pid);  // also from here, whichever runs first
  // The thread uses a plain pointer to State, so it has to be joined before m is destroyed.
  m->reader = std::thread([state = m.get(), fd = errPipe[0]] {
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      std::lock_guard<std::mutex> hold(state->errLock);
      state->err.append(buffer, size_t(n));
    }
    close(fd);
  });
}

Child::~Child() {
  if (m_pid > 0 && !m->ended) {
    kill(-m_pid, SIGKILL);
    wait4(m_pid, &m->raw, 0, &m->usage);
  }
  // Also reaches group members that outlived the leader; one still holding the pipe would block
  // the join.
  if (m_pid > 0) kill(-m_pid, SIGKILL);
  if (m->reader.joinable()) m->reader.join();
}

bool Child::Running() {
  if (m_pid <= 0 || m->ended) return false;
  // WNOHANG makes wait4 return 0 while the child runs and its pid once, when it is reaped.
  m->ended = wait4(m_pid, &m->raw, WNOHANG, &m->usage) == m_pid;
  return !m->ended;
}

std::string Child::Err() const {
  std::lock_guard<std::mutex> hold(m->errLock);
  return m->err;
}

// With 120 seconds, a child that ignores SIGTERM is killed after about 125.
Outcome Child::Finish(int seconds) {
  Outcome o;
  if (m_pid <= 0) return o;
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (Running() && Clock::now() < deadline) {
    if (m->doneWhen && m->doneWhen()) {
      o.stoppedWhenDone = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Asked again because the child may have ended just as the loop stopped.
  if (Running()) {
    o.timedOut = !o.stoppedWhenDone;
    kill(-m_pid, SIGTERM);
    const auto grace = Clock::now() + std::chrono::seconds(5);
    while (Running() && Clock::now() < grace) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (Running()) {
      kill(-m_pid, SIGKILL);
      wait4(m_pid, &m->raw, 0, &m->usage);
      m->ended = true;
    }
  }
  kill(-m_pid, SIGKILL);  // anything it left running, so the pipe ends
  if (m->reader.joinable()) m->reader.join();
  // Exit code 3 gives exited, status 3 and signal 0; death by SIGSEGV leaves status at -1 and sets
  // signal.
  o.exited = WIFEXITED(m->raw);
  if (o.exited) o.status = WEXITSTATUS(m->raw);
  if (WIFSIGNALED(m->raw)) o.signal = WTERMSIG(m->raw);
  o.peakMemoryKb = m->usage.ru_maxrss;
  o.seconds = std::chrono::duration<double>(Clock::now() - m->started).count();
  const auto inSeconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
  o.cpuSeconds = inSeconds(m->usage.ru_utime) + inSeconds(m->usage.ru_stime);
  // Complete by now, since the reader has been joined.
  o.err = Err();
  return o;
}

Outcome Run(const Launch& launch, int seconds) { return Child(launch).Finish(seconds); }

Outcome RunEditor(const Scratch& scratch, const Launch& launch, int seconds) {
  // Works on a copy, so the caller's Launch keeps its own environment list.
  Launch withHome = launch;
  withHome.env.push_back("HOME=" + scratch.Dir());
  return Run(withHome, seconds);
}

std::string QuickDemo() { return Env("OV_TEST_BUILD_DIR") + "/tests/quick-demo/Demo.ov5"; }

std::string CopyQuickDemo(const Scratch& scratch, const std::string& sub) {
  const std::string folder = scratch.Path(sub);
  fs::create_directories(folder);
  // copy_file throws if the target already exists, so each copy needs a fresh sub-folder.
  for (const auto& entry : fs::directory_iterator(fs::path(QuickDemo()).parent_path()))
    fs::copy_file(entry.path(), folder + "/" + entry.path().filename().string());
  return folder;
}

TEST_P(HostileCase, EndsInTimeAndAsItShould) {
  const Case& c = GetParam();
  Scratch scratch;
  ASSERT_FALSE(scratch.Dir().empty()) << std::strerror(errno);
  // The limit is only handed over here; the body passes it to each run it makes.
  c.body(scratch, c.seconds);
}

}  // namespace hostile
