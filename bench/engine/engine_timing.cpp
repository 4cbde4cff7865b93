// Onset timing of the run engine: runs events of fixed duration back to back with a presenter
// that shows each stimulus the moment it is asked, and reports how far each onset lies from
// its schedule (the previous onset plus the duration), and the CPU the run used.
//   engine_timing [events=1000] [durations ms...=16.7 100]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "InstantDevices.h"
#include "OVRunEngine.h"

using namespace Orvane;

namespace {

double CpuMs() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

double Quantile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

void RunOnce(int events, double durationMs) {
  OVRunPlan plan;
  OVPlanEvent ev;
  ev.name = "stim";
  ev.endTimeLimit = true;
  ev.fixedTimeLimitMs = durationMs;
  OVPlanTrial t;
  t.name = "T";
  t.events.assign(size_t(events), ev);
  OVPlanBlock b;
  b.name = "B";
  b.trials = {t};
  plan.blocks = {b};

  OVMonotonicRunClock clock;
  ovtest::InstantDevices dev(clock);
  OVRunEngine engine(plan, dev, clock);
  double cpu0 = CpuMs(), wall0 = clock.Now();
  OVRunResult r = engine.Run();
  double cpu = CpuMs() - cpu0, wall = clock.Now() - wall0;
  if (!r.complete) {
    std::printf("run failed: %s\n", r.error.c_str());
    return;
  }
  std::vector<double> err;
  for (size_t i = 1; i < dev.onsets.size(); ++i)
    err.push_back(dev.onsets[i] - (dev.onsets[i - 1] + durationMs));
  std::printf("%d events of %g ms: onset error median %.4f ms, p95 %.4f ms, p99 %.4f ms, max %.4f ms; "
              "CPU %.1f%% of %.1f s\n",
              events, durationMs, Quantile(err, 0.5), Quantile(err, 0.95), Quantile(err, 0.99),
              *std::max_element(err.begin(), err.end()), 100.0 * cpu / wall, wall / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
  int events = argc > 1 ? std::atoi(argv[1]) : 1000;
  std::vector<double> durations;
  for (int i = 2; i < argc; ++i) durations.push_back(std::atof(argv[i]));
  if (durations.empty()) durations = {16.7, 100};
  for (double d : durations) RunOnce(events, d);
  return 0;
}
