// Onset timing of the run engine through the plug-in interface: events of fixed duration run
// back to back through a test event plug-in and a test presenter that shows each stimulus the
// moment it is asked. Reports how far each onset (as written to the data file) lies from its
// schedule, the previous onset plus the duration, and the CPU the run used.
//   engine_timing [events=1000] [durations ms...=16.7 100]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <wx/init.h>

#include "OVCompiledExperiment.h"
#include "ScriptedRun.h"
#include "TestPlugIns.h"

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
  ovtest::TestEventPlugin plugin;
  ovtest::TestPresenter presenter;
  OrvaneSDK::OVPresenterBase::SetActivePresenter(&presenter);
  OVCompiledExperiment run{boost::function<void(bool, bool)>()};
  OVPlanTrial t;
  t.name = "T";
  for (int i = 0; i < events; ++i) {
    OVPlanEvent ev;
    ev.name = "stim";
    ev.endTimeLimit = true;
    ev.fixedTimeLimitMs = durationMs;
    ev.record = true;
    ev.slot = run.AddEventObject(&plugin, plugin.CreateNewEventObject());
    t.events.push_back(ev);
  }
  OVPlanBlock b;
  b.name = "B";
  b.trials = {t};
  run.Plan().blocks = {b};
  run.Setup().presenter = &presenter;
  std::string dir = ovtest::TempDir();
  run.SetDataFilePath(dir + "/timing.txt");

  double cpu0 = CpuMs(), wall0 = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact();
  bool ok = run.Run(false, false);
  double cpu = CpuMs() - cpu0, wall = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact() - wall0;
  OrvaneSDK::OVPresenterBase::SetActivePresenter(nullptr);
  if (!ok) {
    std::printf("run failed: %s\n", run.GetResult().error.c_str());
    return;
  }
  auto rows = ovtest::ReadTable(run.GetResult().dataPath);
  std::vector<double> onsets, err;
  for (size_t i = 1; i < rows.size(); ++i) onsets.push_back(std::atof(rows[i].back().c_str()));
  for (size_t i = 1; i < onsets.size(); ++i) err.push_back(onsets[i] - (onsets[i - 1] + durationMs));
  std::printf(
      "%d events of %g ms: onset error median %.4f ms, p95 %.4f ms, p99 %.4f ms, max %.4f ms; "
      "CPU %.1f%% of %.1f s\n",
      events, durationMs, Quantile(err, 0.5), Quantile(err, 0.95), Quantile(err, 0.99),
      *std::max_element(err.begin(), err.end()), 100.0 * cpu / wall, wall / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer wx;
  int events = argc > 1 ? std::atoi(argv[1]) : 1000;
  std::vector<double> durations;
  for (int i = 2; i < argc; ++i) durations.push_back(std::atof(argv[i]));
  if (durations.empty()) durations = {16.7, 100};
  for (double d : durations) RunOnce(events, d);
  return 0;
}
