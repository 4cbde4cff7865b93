// What the run benchmarks share: the run timer's time, quantiles and one report line, and the
// onsets a run logs.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "OrvaneSDK/OVLog.h"
#include "OrvaneSDK/OVTimer.h"

namespace ovbench {

inline double Now() { return Orvane::OVTimer::GetTimer()->GetElapsedTimeExact(); }

inline double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

inline void Report(const char* what, const std::vector<double>& v) {
  std::printf("%-52s n=%zu  median %.3f ms  p99 %.3f ms  max %.3f ms\n", what, v.size(), Quantile(v, 0.5),
              Quantile(v, 0.99), Quantile(v, 1.0));
}

// Onsets on the run timer, from the run's timing lines.
struct OnsetLog {
  OnsetLog() {
    OrvaneSDK::SetUserDebugLogSink([this](const wxString& line) {
      std::lock_guard<std::mutex> lock(mutex);
      const std::string s(line.utf8_str());
      if (s.find("Run started") != std::string::npos) start = std::atof(s.c_str());
      const size_t at = s.find(", onset ");
      if (at != std::string::npos) onsets.push_back(start + std::atof(s.c_str() + at + 8));
    });
  }
  ~OnsetLog() { OrvaneSDK::SetUserDebugLogSink(boost::function<void(const wxString&)>()); }
  std::vector<double> Onsets() {
    std::lock_guard<std::mutex> lock(mutex);
    return onsets;
  }
  std::mutex mutex;
  double start = 0;
  std::vector<double> onsets;
};

}  // namespace ovbench
