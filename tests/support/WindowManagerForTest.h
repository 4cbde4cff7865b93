// A window manager for window tests that need one (stacking, focus, dialogs placed over their
// parent): starts openbox on the test's display unless one already runs there, and ends it
// when the test program ends.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace ovtest {

inline bool WindowManagerRuns() {
  FILE* p = popen("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null", "r");
  if (!p) return false;
  char line[256] = {};
  const bool found = fgets(line, sizeof line, p) && std::string(line).find("window id") != std::string::npos;
  pclose(p);
  return found;
}

class WindowManagerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (WindowManagerRuns()) return;
    Start();
    // On a loaded machine openbox has been seen to give up at once ("Failed to open the display"):
    // it is started again while time is left.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!WindowManagerRuns() && std::chrono::steady_clock::now() < end) {
      if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == m_pid) Start();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(WindowManagerRuns()) << "openbox did not start (scripts/setup installs it)";
  }
  void TearDown() override {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }

 private:
  void Start() {
    m_pid = fork();
    if (m_pid == 0) {
      execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  pid_t m_pid = -1;
};

}  // namespace ovtest
