// Saves and loads experiments of growing size (the largest: 100 blocks, 10,000 trials, 50,000
// events) and prints the times and the memory an experiment of each size takes.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <wx/init.h>

#include "ModelFixtures.h"

using namespace Orvane;
using Clock = std::chrono::steady_clock;

namespace {
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Heap in use now, in KiB.
long HeapKiB() { return static_cast<long>(mallinfo2().uordblks / 1024); }

// Keeps the shortest run, since other work on the machine can lengthen a timing but not shorten
// it. The start value of 1e300 is replaced by the first run.
template <class F>
double Best(int runs, F f) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = Clock::now();
    f();
    best = std::min(best, Ms(t0, Clock::now()));
  }
  return best;
}
}  // namespace

int main() {
  if (!wxInitialize()) return 1;
  char dir[] = "/tmp/ovbenchXXXXXX";
  // mkdtemp writes the final name over the X characters, so dir has to be a writable array.
  if (!mkdtemp(dir)) return 1;
  const wxString path = wxString(dir) + "/bench.ov5";
  std::printf("%8s %8s %8s %10s %12s %10s %10s %12s\n", "blocks", "trials", "events", "bytes", "serialize ms",
              "save ms", "load ms", "model KiB");
  // At 100 trials a block and 5 events a trial, 25 blocks make 2,500 trials and 12,500 events.
  for (unsigned blocks : {25u, 50u, 100u}) {
    const OVTest::Size size{blocks, 100, 5};
    auto x = OVTest::MakeFullExperiment(size);
    wxString error;
    // Saving comes first because both loads below read the file it leaves.
    const double save = Best(3, [&] {
      if (!x->SaveToFile(path, error)) std::fprintf(stderr, "%s\n", error.utf8_str().data());
    });
    size_t bytes = 0;
    const double serialize = Best(3, [&] { bytes = x->SerializeToBytes().size(); });
    // Released before loading, so the generated experiment does not sit in memory beside the
    // loaded one.
    x.reset();
    // The experiment is local to the timed function, so the figure includes destroying it as well
    // as loading it.
    const double load = Best(3, [&] {
      OVExperiment y;
      if (!y.LoadFromFile(path, error)) std::fprintf(stderr, "%s\n", error.utf8_str().data());
    });
    const long before = HeapKiB();
    // Allocated on the heap so that the object itself counts in the difference too.
    auto* kept = new OVExperiment;
    kept->LoadFromFile(path, error);
    const long model = HeapKiB() - before;
    std::printf("%8u %8u %8u %10zu %12.1f %10.1f %10.1f %12ld\n", blocks, blocks * size.trialsPerBlock,
                blocks * size.trialsPerBlock * size.eventsPerTrial, bytes, serialize, save, load, model);
    delete kept;
  }
  // A peak over the whole process, so it covers all three sizes and the saving.
  rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  std::printf("peak resident memory of the process: %ld KiB\n", ru.ru_maxrss);
  wxRemoveFile(path);
  // rmdir removes empty directories only, hence the file goes first.
  rmdir(dir);
  wxUninitialize();
  return 0;
}
