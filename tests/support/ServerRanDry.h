// Whether a run that ended non-zero failed only because the test's sound server ran dry for a
// sound: a busy suite can starve that server, and the run then rightly says so and fails.
#pragma once

#include <sstream>
#include <string>

namespace ovtest {

inline bool OnlyTheSoundServerRanDry(const std::string& err) {
  bool said = false;
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Error: ", 0) != 0) continue;
    if (line.find("the sound server ran dry") == std::string::npos) return false;
    said = true;
  }
  return said;
}

}  // namespace ovtest
