#include "TestScratch.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace ovtest {
namespace {

// Names the folder screenshots wait in; a process the test program starts inherits it, so a
// screenshot taken there is settled with the test that started it.
const char kShotsVariable[] = "OV_TEST_SHOTS_DIR";

std::string& Folder() {
  static std::string folder;
  return folder;
}

pid_t& Owner() {
  static pid_t owner = 0;
  return owner;
}

// Removes `path` and all below it, also folders a test made read-only.
void RemoveTree(const fs::path& path) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path, ec);
}

// Only the process that made the folder removes it: a forked child (a death test, a scripted
// editor) that exits runs the same exit handlers while its parent still works in the folder.
void RemoveScratchFolder() {
  if (getpid() == Owner() && !Folder().empty()) RemoveTree(Folder());
}

// Runs before any other initialiser of the program, so that every later use of TMPDIR (glib keeps
// the first it sees) finds the scratch folder.
__attribute__((constructor(101))) void MakeScratchFolder() {
  const char* base = getenv("TMPDIR");
  std::string pattern =
      std::string(base && *base ? base : "/tmp") + "/ovtest-" + program_invocation_short_name + "-XXXXXX";
  if (!mkdtemp(&pattern[0])) {
    std::fprintf(stderr, "Error: no scratch folder could be made as %s: %s\n", pattern.c_str(), std::strerror(errno));
    return;
  }
  Folder() = pattern;
  Owner() = getpid();
  setenv("TMPDIR", pattern.c_str(), 1);
  setenv("TEST_TMPDIR", pattern.c_str(), 1);
  if (!getenv(kShotsVariable)) setenv(kShotsVariable, (pattern + "/screenshots").c_str(), 1);
  atexit(RemoveScratchFolder);
}

// Moves the screenshots waiting in the scratch folder into <build>/screenshots (`keep`), or
// removes them together with an earlier failure's screenshot of the same name.
void SettleScreenshots(bool keep) {
  const char* waiting = getenv(kShotsVariable);
  const char* build = getenv("OV_TEST_BUILD_DIR");
  if (!waiting) return;
  const fs::path kept = fs::path(build ? build : "") / "screenshots";
  std::error_code ec;
  for (auto it = fs::directory_iterator(waiting, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path to = kept / it->path().filename();
    std::error_code step;
    if (keep && build) {
      fs::create_directories(kept, step);
      fs::copy_file(it->path(), to, fs::copy_options::overwrite_existing, step);
      if (!step) std::printf("Screenshot kept: %s\n", to.c_str());
    } else if (build) {
      fs::remove(to, step);
    }
    fs::remove(it->path(), step);
  }
}

class ScreenshotsOfFailures : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo& info) override {
    if (getpid() == Owner()) SettleScreenshots(info.result()->Failed());
  }
  // Screenshots taken outside a test (a test environment's set-up) go with the whole program.
  void OnTestProgramEnd(const testing::UnitTest& unit) override {
    if (getpid() == Owner()) SettleScreenshots(unit.Failed());
  }
};

const bool kListening = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new ScreenshotsOfFailures);
  return true;
}();

// googletest (1.12) keeps a captured stream, and so every death test's standard error, in a
// named file in /tmp whatever TMPDIR or TEST_TMPDIR say; a program killed while it captures (a
// time-out) leaves the file there. The test programs are linked with googletest's calls of these
// three wrapped (see CMakeLists.txt), so the file is made, read and removed in the scratch folder.
const char kCapturedStream[] = "/tmp/gtest_captured_stream.";

bool IsCapturedStream(const char* path) {
  return path && !Folder().empty() && std::strncmp(path, kCapturedStream, sizeof kCapturedStream - 1) == 0;
}

// The scratch folder's file for googletest's /tmp/<name>.
std::string InScratch(const char* path) { return Folder() + "/" + (path + std::strlen("/tmp/")); }

}  // namespace
}  // namespace ovtest

extern "C" {
int __real_mkstemp(char* pattern);
FILE* __real_fopen(const char* path, const char* mode);
int __real_remove(const char* path);

int __wrap_mkstemp(char* pattern) {
  if (!ovtest::IsCapturedStream(pattern)) return __real_mkstemp(pattern);
  std::string moved = ovtest::InScratch(pattern);
  const int fd = __real_mkstemp(&moved[0]);
  // The caller keeps the name it gave, with the letters the file was made with.
  const size_t letters = std::strlen("XXXXXX");
  if (fd >= 0) std::memcpy(pattern + std::strlen(pattern) - letters, moved.data() + moved.size() - letters, letters);
  return fd;
}

FILE* __wrap_fopen(const char* path, const char* mode) {
  return __real_fopen(ovtest::IsCapturedStream(path) ? ovtest::InScratch(path).c_str() : path, mode);
}

int __wrap_remove(const char* path) {
  return __real_remove(ovtest::IsCapturedStream(path) ? ovtest::InScratch(path).c_str() : path);
}
}

namespace ovtest {

const std::string& ScratchFolder() { return Folder(); }

std::string NewScratchFolder(const std::string& stem) {
  std::string pattern = (Folder().empty() ? std::string("/tmp") : Folder()) + "/" + stem + "-XXXXXX";
  if (!mkdtemp(&pattern[0])) {
    ADD_FAILURE() << "no folder could be made as " << pattern << ": " << std::strerror(errno);
    return Folder();
  }
  return pattern;
}

std::string ScreenshotPath(const std::string& fileName) {
  const char* waiting = getenv(kShotsVariable);
  const fs::path folder = waiting ? fs::path(waiting) : fs::path(Folder()) / "screenshots";
  std::error_code ec;
  fs::create_directories(folder, ec);
  return (folder / fileName).string();
}

}  // namespace ovtest
