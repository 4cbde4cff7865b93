#pragma once
// What the editor benches share: an application that runs the bench once its event loop has
// started, and the sizes to run with (the positive whole-number arguments, else the defaults);
// the process's processor time and the median of a bench's figures.
#include <sys/resource.h>

#include <algorithm>
#include <vector>

#include <wx/app.h>

class BenchApp : public wxApp {
 public:
  bool OnInit() override {
    CallAfter([this] { Run(); });
    return true;
  }

 protected:
  virtual void Run() = 0;

  std::vector<unsigned> CountsFromArguments(std::vector<unsigned> defaults) const {
    std::vector<unsigned> counts;
    for (int i = 1; i < argc; ++i) {
      long n = 0;
      if (wxString(argv[i]).ToLong(&n) && n > 0) counts.push_back(unsigned(n));
    }
    return counts.empty() ? defaults : counts;
  }
};

namespace ovbench {
// The processor time of the whole process (every thread) so far, in ms.
inline double ProcessorMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return 1000.0 * double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
}  // namespace ovbench
