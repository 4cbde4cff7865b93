// The folders ctest gives every test program (ov_add_test in cmake/Orvane.cmake). A program
// started some other way without them says which are missing and how to run it, and stops,
// instead of failing later on an empty path or crashing on a missing one.
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

const char* const kGiven[] = {"OV_TEST_BUILD_DIR", "OV_SOURCE_DIR", "OV_PLUGIN_DIR"};

// `cd <build> && ctest -R <program>` for a program in <build>/tests/bin; else the ctest part.
std::string HowToRun() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  const std::string exe = n > 0 ? std::string(path, size_t(n)) : std::string(program_invocation_name);
  const std::string name = exe.substr(exe.rfind('/') + 1), bin = "/tests/bin/" + name;
  const bool inBuild = exe.size() > bin.size() && exe.compare(exe.size() - bin.size(), bin.size(), bin) == 0;
  return (inBuild ? "cd " + exe.substr(0, exe.size() - bin.size()) + " && " : std::string()) + "ctest -R " + name;
}

// Before any other initialiser of the program, which may already need the folders.
__attribute__((constructor(101))) void RequireWhatCTestGives() {
  std::string missing;
  int count = 0;
  for (const char* name : kGiven) {
    const char* value = getenv(name);
    if (!value || !*value) missing += std::string(count++ ? ", " : "") + name;
  }
  if (!count) return;
  std::fprintf(stderr, "Error: %s %s not set; ctest sets %s: run this test as `%s`.\n", missing.c_str(),
               count > 1 ? "are" : "is", count > 1 ? "them" : "it", HowToRun().c_str());
  std::exit(EXIT_FAILURE);
}

}  // namespace
