#pragma once
// What the editor benches share: an application that runs the bench once its event loop has
// started, and the sizes to run with (the positive whole-number arguments, else the defaults).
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
