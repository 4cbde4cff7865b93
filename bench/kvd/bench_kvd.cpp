// Pads and output lines against simulated KVD devices, through the run engine:
//  - response times: presses at random delays after each onset; recorded RT minus the true one
//    (the simulator's write time minus the onset), median and 99th percentile;
//  - line changes: from an output event's onset to the last byte of its line command;
//  - pulses: the width the simulated device sees minus the set duration.
//   bench_kvd [presses=1000] [line events=300] [pulses=200]
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <wx/init.h>

#include "BenchRunTiming.h"
#include "KvdSimulator.h"
#include "OVCompiledExperiment.h"
#include "OVSdkDigitalOutput.h"
#include "OVSdkQPx60Input.h"
#include "OrvaneSDK/OVLog.h"
#include "OrvaneSDK/OVTimer.h"

using namespace Orvane;
using namespace OrvaneSDK;
using namespace ovbench;

namespace {

// A stimulus that shows nothing: it only marks its onset for the pressing thread.
std::atomic<int> g_onsets{0};
// The id 9500 is the one MarkPlugin returns from GetPlugInID, so the two have to change together.
class MarkEvent : public OVSdkEventInstance {
 public:
  MarkEvent() : OVSdkEventInstance(9500) {}
};
class MarkPlugin : public OVSdkEventPlugin {
 public:
  int GetPlugInID() const override { return 9500; }
  OVSdkEventInstance* CreateNewEventObject() override { return new MarkEvent; }
  // Called when the engine presents the event. Raising the counter is its whole work, so it adds
  // next to nothing to the onset; the pressing thread in ResponseTimes polls the counter and
  // starts its delay when it moves.
  int OnPresentEvent(Interface_EventInstanceForRuntime&) override {
    ++g_onsets;
    return 0;
  }
  OVSdkBaseEditorPage* CreatePropertyPage(OVSdkBaseEditorPageHost*) override { return nullptr; }
};

// Builds a trial around one event object. The object is registered with the run first, and the
// slot that comes back ties the plan's event to it, so a trial copied afterwards presents the same
// object again.
OVPlanTrial OneEventTrial(OVCompiledExperiment& run, OVSdkEventPlugin& plugin, OVSdkEventInstance* obj,
                          bool waitForResponse) {
  OVPlanEvent ev;
  ev.name = "e";
  ev.slot = run.AddEventObject(&plugin, obj);
  if (waitForResponse) {
    // Either a response or the 2000 ms limit ends the event, so a lost press costs one bad row
    // instead of stopping the run.
    ev.endAnyResponse = ev.endTimeLimit = true;
    ev.fixedTimeLimitMs = 2000;
    ev.record = true;
  } else {
    ev.endImmediately = true;
  }
  OVPlanTrial t;
  t.name = "T";
  t.events = {ev};
  return t;
}

// Runs one plan of equal trials on this thread while a second thread plays the participant, then
// pairs row, write time and onset by their common index. Row n of the data file, written[n] and
// log.onsets[n] have to belong to the same trial for the differences to mean anything.
void ResponseTimes(int presses, OVHwKvdDevice& device) {
  kvdsim::KvdSimulator sim;
  setenv("OV_SERIAL_PORTS", sim.Path().c_str(), 1);
  OVSdkQPx60Input pad;
  pad.SetHwDevicePtr(&device, 1);
  boost::shared_ptr<OVSdkKvdInputSettings> s(new OVSdkKvdInputSettings);
  s->SetModelID(3002);
  s->GetPortConfig().m_PortName = wxString::FromUTF8(sim.Path());
  s->GetPortConfig().m_Baud = 115200;
  pad.SettingsManager()->ApplySettingsSuiteToCurrentPluginState(s);

  MarkPlugin marks;
  OVCompiledExperiment run{boost::function<void(bool, bool)>()};
  std::vector<std::pair<int, boost::shared_ptr<OVSdkBaseResponse>>> responses;
  // Ids count from 1 in the order the pad hands its responses over. The same id goes into the plan
  // and into the list given to the event, which is how the two are matched; the shared pointer
  // takes ownership of the raw response.
  pad.CreateDefaultResponses([&](wxString n, OVSdkBaseResponse* r) {
    const int id = int(responses.size()) + 1;
    run.Plan().responses.push_back({id, std::string(n.utf8_str()), 2011});
    responses.push_back({id, boost::shared_ptr<OVSdkBaseResponse>(r)});
  });
  OVPlanBlock block;
  block.name = "B";
  OVPlanTrial t = OneEventTrial(run, marks, marks.CreateNewEventObject(), true);
  // This has to follow OneEventTrial, which has just registered the event that back() is meant to
  // reach.
  run.Setup().events.back().responses = responses;
  for (int i = 0; i < presses; ++i) block.trials.push_back(t);
  run.Plan().blocks = {block};
  run.Setup().inputs = {&pad};
  run.Setup().findDevice = [&](int id) -> OVSdkBase* { return id == 3100 ? &device : nullptr; };
  run.Setup().allDevices = [&] { return std::vector<OVSdkBase*>{&device}; };
  std::string path = std::string(wxFileName::CreateTempFileName("ovkvdbench").utf8_str());
  run.SetDataFilePath(path);

  // Sized before the thread starts, so the presser fills elements in place and nothing
  // reallocates. This thread reads them after the join.
  std::vector<double> written(size_t(presses), -1);
  std::thread presser([&] {
    // The fixed seed gives the same sequence of delays in every run, which keeps results
    // comparable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> delay(5, 30);
    int seen = g_onsets;
    for (int i = 0; i < presses; ++i) {
      // The 3000 ms allowance is longer than the event's 2000 ms limit, so in a normal run the
      // next onset comes first. It keeps the thread from waiting forever when no further onset
      // arrives.
      const double give = Now() + 3000;
      while (g_onsets == seen && Now() < give) std::this_thread::yield();
      seen = g_onsets;
      // The press falls 5 to 30 ms after the onset was noticed. The wait yields in a loop rather
      // than sleeping, since a sleep could overshoot by more than the errors being measured.
      const double due = Now() + delay(rng);
      while (Now() < due) std::this_thread::yield();
      // Keys go round 1, 2, 3, 4, 1 and so on; the same key is released about 3 ms later, so it is
      // up again before its next turn.
      sim.Send(kvdsim::KvdSimulator::KeyPacket(0, 1 + i % 4, true, 0));
      written[size_t(i)] = Now();
      const double up = Now() + 3;
      while (Now() < up) std::this_thread::yield();
      sim.Send(kvdsim::KvdSimulator::KeyPacket(0, 1 + i % 4, false, 0));
    }
  });
  OnsetLog log;
  const bool ok = run.Run(false, false);
  // The join comes before the result is looked at, because leaving the function with a joinable
  // thread would terminate the program.
  presser.join();
  if (!ok) {
    std::printf("pad run failed: %s\n", run.GetResult().error.c_str());
    return;
  }
  // RT column of each row, against the write time minus the onset.
  FILE* f = std::fopen(run.GetResult().dataPath.c_str(), "r");
  std::vector<double> errors;
  char line[4096];
  // Starting at -1 makes the first line, the column headings, count as no row; the second line is
  // row 0 and belongs to written[0].
  int row = -1;
  while (f && std::fgets(line, sizeof line, f)) {
    if (row >= 0 && row < presses && size_t(row) < log.onsets.size()) {
      std::string s(line);
      // Ten tabs are stepped over, which leaves at on the first character of the eleventh column;
      // atof then stops at the next tab.
      size_t col = 0, at = 0;
      while (col < 10 && (at = s.find('\t', at)) != std::string::npos) ++col, ++at;
      // Positive when the recorded time is too long: a press written at 1020.0 for an onset at
      // 1000.0 and recorded as 20.4 gives 0.4.
      errors.push_back(std::atof(s.c_str() + at) - (written[size_t(row)] - log.onsets[size_t(row)]));
    }
    ++row;
  }
  if (f) std::fclose(f);
  std::remove(run.GetResult().dataPath.c_str());
  Report("pad response time, recorded minus true", errors);
  unsetenv("OV_SERIAL_PORTS");
}

// Presents the raise events first and one pulse event last, then finds each command by its
// position in the simulator's list. A command more or less would shift every later pair.
void Lines(int events, int pulses, OVHwKvdDevice& device) {
  kvdsim::Config gate;
  gate.product = "5";
  gate.model = "1";
  kvdsim::KvdSimulator sim(gate);
  setenv("OV_SERIAL_PORTS", sim.Path().c_str(), 1);
  OVSdkDigitalOutput digital;
  digital.SetHwDevicePtr(&device, 1);
  OVCompiledExperiment run{boost::function<void(bool, bool)>()};
  OVPlanBlock block;
  block.name = "B";
  for (int i = 0; i < events + 1; ++i) {
    auto* e = static_cast<OVSdkDigitalOutObject*>(digital.CreateNewEventObject());
    e->m_ModelID = 3051;
    const bool pulse = i == events;
    e->m_Action = pulse ? OVSdkDigitalOutObject::kSendPulse : OVSdkDigitalOutObject::kRaiseLines;
    // Even events take 0x30 and odd ones 0x0F, values with no bit in common, so two raises in a
    // row never ask for the same lines.
    e->m_Value = pulse ? 0x80 : unsigned(i % 2 ? 0x0F : 0x30);
    e->m_RemainingLines = OVSdkDigitalOutObject::kRemainingOpposite;
    e->m_RepeatCount = pulses;
    e->m_PulseDuration = 10;
    e->m_PulseInterval = 10;
    OVPlanTrial t = OneEventTrial(run, digital, e, false);
    block.trials.push_back(t);
  }
  run.Plan().blocks = {block};
  run.Setup().findDevice = [&](int id) -> OVSdkBase* { return id == 3100 ? &device : nullptr; };
  run.Setup().allDevices = [&] { return std::vector<OVSdkBase*>{&device}; };
  OnsetLog log;
  if (!run.Run(true, false)) {
    std::printf("output run failed: %s\n", run.GetResult().error.c_str());
    return;
  }
  // With the default arguments this is 1 + 300 + 2 x 200 = 701 commands. The pulse event is set to
  // end immediately, so the last commands are waited for before the list is read.
  sim.WaitFor("mh", size_t(1 + events + 2 * pulses), 1000);
  std::vector<kvdsim::Received> cmds = sim.LineCommands();
  std::vector<double> latency, width;
  // The first command is the configuration's; then one per raise event, then the pulses.
  for (int i = 0; i < events && size_t(i + 1) < cmds.size() && size_t(i) < log.onsets.size(); ++i)
    latency.push_back(cmds[size_t(i + 1)].time - log.onsets[size_t(i)]);
  // Pulses start after the configuration and the raises, at index 301 by default, and take two
  // commands each, up and down. A last command without a partner is left out by the bound.
  for (size_t i = size_t(events + 1); i + 1 < cmds.size(); i += 2)
    width.push_back(cmds[i + 1].time - cmds[i].time - 10);
  Report("line change, onset to last byte of the command", latency);
  Report("pulse width seen by the device minus 10 ms", width);
  unsetenv("OV_SERIAL_PORTS");
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer wx;
  const int presses = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int events = argc > 2 ? std::atoi(argv[2]) : 300;
  const int pulses = argc > 3 ? std::atoi(argv[3]) : 200;
  // One device object serves both parts in turn, each with a simulator of its own.
  OVHwKvdDevice device(OV_KVD_DEVCONFIG_DIR);
  ResponseTimes(presses, device);
  Lines(events, pulses, device);
  return 0;
}
