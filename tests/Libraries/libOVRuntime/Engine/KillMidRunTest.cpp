// A real run killed mid-block keeps every trial it finished.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include "ScriptedRun.h"

// Forks a child that runs the engine with instant devices, reads its "done N" lines through a pipe
// until seven trials are reported, kills it with SIGKILL and then reads the incomplete data file.
// The file may hold more trials than were reported, since the kill can fall between writing a
// trial and reporting it, but not fewer.
TEST(KillMidRun, EveryFinishedTrialIsInTheFile) {
  const char* buildDir = std::getenv("OV_TEST_BUILD_DIR");
  ASSERT_NE(buildDir, nullptr);
  std::string child = std::string(buildDir) + "/tests/bin/engine_run_child";
  std::string dir = ovtest::TempDir();
  std::string data = dir + "/Data.txt";

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    execl(child.c_str(), child.c_str(), data.c_str(), (char*)nullptr);
    _exit(127);
  }
  // While the parent holds this end open, fgets would not see end of file after the child's death.
  close(fds[1]);
  FILE* out = fdopen(fds[0], "r");
  int reported = 0;
  char line[64];
  while (reported < 7 && std::fgets(line, sizeof line, out)) std::sscanf(line, "done %d", &reported);
  if (reported < 7) {
    // Say how the child ended (its own error line went to standard error) instead of leaving it running.
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    std::fclose(out);
    FAIL() << "the run did not get going: " << reported << " trials reported, child "
           << (WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status))
                                 : "ended by signal " + std::to_string(WTERMSIG(status)));
  }
  // Lines still in the pipe are read after the kill, so reported ends as the last trial announced.
  kill(pid, SIGKILL);
  while (std::fgets(line, sizeof line, out)) std::sscanf(line, "done %d", &reported);
  std::fclose(out);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));

  auto rows = ovtest::ReadTable(dir + "/Data (incomplete).txt");
  // A header plus two rows per trial: 7 reported trials need at least 15 rows.
  ASSERT_GE(rows.size(), 1u + 2u * reported);
  const auto& hdr = rows[0];
  size_t trialCol = size_t(std::find(hdr.begin(), hdr.end(), "TrialNumber") - hdr.begin());
  std::multiset<int> trials;
  for (size_t i = 1; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].size(), hdr.size()) << "torn row " << i;
    trials.insert(std::atoi(rows[i][trialCol].c_str()));
  }
  for (int t = 1; t <= reported; ++t) EXPECT_EQ(trials.count(t), 2u) << "trial " << t;
}
