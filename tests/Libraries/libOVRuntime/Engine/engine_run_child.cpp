// Runs a long plan in real time and reports each finished trial on stdout, so a test can kill
// it mid-block and look at the data file it leaves.
#include <cstdio>
#include <string>

#include "InstantDevices.h"
#include "OVRunEngine.h"

using namespace Orvane;

namespace {

// A trial's rows are written once its rules have had their say and its last event's input has
// closed (at its time limit, as the next trial begins), so a trial is reported done when the next
// one's first event is over.
struct Reporter : IOVRunRules {
  int started = 0;
  bool first = false;
  void TrialStarted(const OVPlanTrial&) override {
    ++started;
    first = true;
  }
  void EventDone(const OVPlanEvent&, const OVEventOutcome&) override {
    if (!first) return;
    first = false;
    if (started > 1) {
      std::printf("done %d\n", started - 1);
      std::fflush(stdout);
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DATA-FILE\n", argv[0]);
    return 2;
  }
  OVRunPlan plan;
  plan.who.participant = "p1";
  OVPlanBlock block;
  block.name = "Block";
  for (int i = 0; i < 2; ++i) {
    OVPlanEvent ev;
    ev.name = "e" + std::to_string(i + 1);
    ev.endTimeLimit = true;
    ev.fixedTimeLimitMs = 10;
    ev.record = true;
    OVPlanTrial t;
    t.name = "T" + std::to_string(i + 1);
    t.events = {ev, ev};
    t.events[1].name = ev.name + "b";
    block.trials.push_back(t);
  }
  block.loopMode = kLoopNTimes;
  block.loopCount = 1000;
  plan.blocks = {block};
  OVMonotonicRunClock clock;
  ovtest::InstantDevices dev(clock);
  Reporter rep;
  OVRunEngine engine(plan, dev, clock);
  engine.SetRules(&rep);
  engine.SetDataFile(argv[1]);
  OVRunResult r = engine.Run();
  if (!r.complete) std::fprintf(stderr, "engine_run_child: the run stopped: %s\n", r.error.c_str());
  return r.complete ? 0 : 1;
}
