// The toolchain and test runner work before any component exists.
#include <gtest/gtest.h>

#include "TestScratch.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(BuildSmoke, PluginDirIsGivenToTests) {
  const char* dir = std::getenv("OV_PLUGIN_DIR");
  ASSERT_NE(dir, nullptr);
  EXPECT_NE(std::string(dir).find("PlugIns"), std::string::npos);
}

// Run by hand without the folders ctest gives, a test program names what is missing and how to
// run it, and stops with a failure before any test.
TEST(BuildSmoke, OutsideCTestAProgramSaysWhatIsMissingAndStops) {
  const std::string build = fs::canonical(std::getenv("OV_TEST_BUILD_DIR")).string();
  const std::string run = " && ctest -R test_build_smoke`.\n";
  const struct {
    const char* env;
    std::string said;
  } cases[] = {
      {"-u OV_TEST_BUILD_DIR", "Error: OV_TEST_BUILD_DIR is not set; ctest sets it: run this test as `cd " + build + run},
      {"-u OV_SOURCE_DIR OV_PLUGIN_DIR=",
       "Error: OV_SOURCE_DIR, OV_PLUGIN_DIR are not set; ctest sets them: run this test as `cd " + build + run},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.env);
    // Only the test that needs nothing, should the program not stop.
    const std::string cmd = std::string("env ") + c.env + " /proc/" + std::to_string(getpid()) +
                            "/exe --gtest_filter=BuildSmoke.PluginDirIsGivenToTests 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_TRUE(p);
    std::string said;
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) said.append(buffer, n);
    const int status = pclose(p);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
    EXPECT_EQ(said, c.said);
  }
}

// googletest keeps what it captures (and a death test's standard error) in a file; a program
// killed meanwhile (a time-out) leaves it in the program's scratch folder under $TMPDIR, never in
// /tmp.
TEST(BuildSmoke, AProgramKilledWhileItCapturesLeavesItsFileUnderTmpdir) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    testing::internal::CaptureStderr();
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(ovtest::ScratchFolder()))
    if (entry.path().filename().string().rfind("gtest_captured_stream.", 0) == 0)
      left.push_back(entry.path().filename().string());
  ASSERT_EQ(left.size(), 1u) << "the captured stream's file is not in " << ovtest::ScratchFolder();
  EXPECT_FALSE(fs::exists("/tmp/" + left[0]));
}
