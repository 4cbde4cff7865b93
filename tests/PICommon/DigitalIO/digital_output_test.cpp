// The digital-output event: binding to devices, presenting (raise, lower, pulses), the value
// warning, the preview, and whole runs that drive the lines of a simulated Pulsegate.
#include "OVSdkDigitalOutput.h"
#include "OVHwKvdDevice.h"
#include "KvdSimulator.h"
#include "WxTestEnvironment.h"

#include "OVCompiledExperiment.h"
#include "OVCore/OVExperiment.h"
#include "PictureExperiment.h"
#include "OrvaneSDK/OVHwDevice.h"
#include "OrvaneSDK/OVLog.h"
#include "OrvaneSDK/OVTimer.h"

#include "LogCapture.h"
#include "OVRunPriority.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdlib>

using namespace OrvaneSDK;

WX_TEST_ENVIRONMENT_BASE();

namespace {

double Now() { return Orvane::OVTimer::GetTimer()->GetElapsedTimeExact(); }

using ovtest::LogCapture;

// A device that records what it is asked to do.
class RecordingDevice : public OVHwBaseDevice {
 public:
  explicit RecordingDevice(int id = 3100, int lines = 8) : m_ID(id) {
    auto* m = new OVHwBaseModel(3051, unsigned(id), "Pulsegate");
    m->AddPort(new OVHwPort(0, "p0", lines, 0x102));
    AddModel(m);
  }
  int GetPlugInID() const override { return m_ID; }
  int FindOpenConnectionIndex(unsigned id) const override { return id == 3051 ? 0 : -1; }
  bool SetDigitalOutputLines(int, int, unsigned v, bool keep) override { return Record('S', v, keep); }
  bool ClearDigitalOutputLines(int, int, unsigned v, bool keep) override { return Record('C', v, keep); }
  void ClearDeviceUsageInfo() override {
    ++clears;
    OVHwBaseDevice::ClearDeviceUsageInfo();
  }
  int OnStartExperiment(RunningExperimentNecessities&) override { return startResult; }
  struct Call {
    char what;
    unsigned value;
    bool keep;
    double time;
  };
  std::vector<Call> calls;
  int clears = 0, startResult = 0;
  bool failWrites = false;

 private:
  bool Record(char what, unsigned v, bool keep) {
    calls.push_back({what, v, keep, Now()});
    return !failWrites;
  }
  int m_ID;
};

OVSdkDigitalOutObject Event(int action, unsigned value, int remaining = 1018, int repeat = 1, int duration = 10,
                            int interval = 10) {
  OVSdkDigitalOutObject e;
  e.SetEventName("code");
  e.m_Action = action;
  e.m_Value = value;
  e.m_RemainingLines = remaining;
  e.m_RepeatCount = repeat;
  e.m_PulseDuration = duration;
  e.m_PulseInterval = interval;
  return e;
}

}  // namespace

TEST(DigitalOutput, BindingFindsTheDeviceOrStopsTheStart) {
  OVSdkDigitalOutput plugin;
  RecordingDevice kvd(3100), other(3220);
  EXPECT_EQ(plugin.GetHwDevicePlugInID(1), -2);
  plugin.SetHwDevicePtr(&other, 1);
  plugin.SetHwDevicePtr(&kvd, 2);
  plugin.SetHwDevicePtr(&kvd, 3);  // handed over again before a run: kept once
  EXPECT_EQ(plugin.GetDevices().size(), 2u);

  OVSdkDigitalOutObject e = Event(1, 1);
  e.SetRequiredHwPlugInID(3101);  // the Pulsegate goes to the KVD device
  EXPECT_EQ(plugin.OnPreStartExperiment(e, 0), 0);
  EXPECT_EQ(e.m_pDevice, &kvd);
  ASSERT_EQ(kvd.GetDeviceUsageInfo().size(), 1u);
  EXPECT_EQ(kvd.GetDeviceUsageInfo()[0].m_ModelID, 3051);
  EXPECT_EQ(plugin.GetParentHwDevice(*kvd.GetModelPtrByIndex(0)), &other);  // the first device owning id 3051

  LogCapture log;
  plugin.OnPreviewEvent(e);  // 3101 is not mapped for the preview
  EXPECT_NE(log.text.find("(device ID = 3101)"), std::string::npos) << log.text;

  OVSdkDigitalOutObject lost = Event(1, 1);
  lost.SetRequiredHwPlugInID(4242);
  EXPECT_EQ(plugin.OnPreStartExperiment(lost, 1), -1);
  EXPECT_NE(log.text.find("Unable to connect to hardware device for event \"code\"."), std::string::npos);
}

TEST(DigitalOutput, ANewRunClearsTheUsageAgain) {
  OVSdkDigitalOutput plugin;
  RecordingDevice kvd;
  plugin.SetHwDevicePtr(&kvd, 1);
  OVSdkDigitalOutObject a = Event(1, 1), b = Event(1, 2);
  plugin.OnPreStartExperiment(a, 5);
  const int before = kvd.clears;
  plugin.OnPreStartExperiment(b, 6);
  EXPECT_EQ(kvd.clears, before);
  EXPECT_EQ(kvd.GetDeviceUsageInfo().back().m_N, kvd.GetDeviceUsageInfo().front().m_N + 1);
  plugin.OnPreStartExperiment(a, 2);  // not above the last number: a new run
  EXPECT_EQ(kvd.clears, before + 1);
  EXPECT_EQ(kvd.GetDeviceUsageInfo().back().m_N, 0);
}

TEST(DigitalOutput, PresentationCalls) {
  struct Case {
    const char* name;
    OVSdkDigitalOutObject event;
    bool failWrites;
    std::string expected;  // S/C, value, keep flag per call
  } cases[] = {
      {"raise, others opposite", Event(1, 5, 1017), false, "S5-"},
      {"raise, others kept", Event(1, 5, 1018), false, "S5+"},
      {"lower, others opposite", Event(2, 3, 1017), false, "C3-"},
      {"no pulses", Event(0, 9, 1018, 0), false, ""},
      {"three pulses keep the others", Event(0, 9, 1017, 3, 1, 2), false, "S9+C9+S9+C9+S9+C9+"},
      {"failed write stops the pulses", Event(0, 9, 1018, 3), true, "S9+"},
  };
  for (Case& c : cases) {
    OVSdkDigitalOutput plugin;
    RecordingDevice kvd;
    kvd.failWrites = c.failWrites;
    plugin.SetHwDevicePtr(&kvd, 1);
    plugin.OnPreStartExperiment(c.event, 0);
    plugin.OnPresentEvent(c.event);
    std::string got;
    for (auto& call : kvd.calls)
      got += std::string(1, call.what) + std::to_string(call.value) + (call.keep ? "+" : "-");
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Widths and gaps start from readings taken a few microseconds before the calls. Pulses are
// presented from a run's thread, at its priority, as a run presents them.
TEST(DigitalOutput, PulsesLastTheirDurationAndIntervals) {
  Orvane::OVRunPriority runThread;
  OVSdkDigitalOutput plugin;
  RecordingDevice kvd;
  plugin.SetHwDevicePtr(&kvd, 1);
  for (int interval : {10, 1}) {
    kvd.calls.clear();
    OVSdkDigitalOutObject e = Event(0, 1, 1018, 5, 10, interval);
    plugin.OnPreStartExperiment(e, 0);
    plugin.OnPresentEvent(e);
    ASSERT_EQ(kvd.calls.size(), 10u);
    std::vector<double> widths, gaps;
    for (size_t i = 0; i + 1 < kvd.calls.size(); ++i)
      (i % 2 == 0 ? widths : gaps).push_back(kvd.calls[i + 1].time - kvd.calls[i].time);
    // Lower bounds are the promise; the upper ones only catch waits that do not end (bench_kvd
    // measures the precision). A width starts at the device call, just after the reading the
    // product counts from: a machine that holds the thread up between the two shortens that
    // pulse here, not on the line, so the median must keep the promise and each pulse must not
    // miss a wait. A deadline cut to whole milliseconds fails the median.
    for (double w : widths) EXPECT_GE(w, 9.0);
    EXPECT_GE(Median(widths), 9.9);
    EXPECT_LE(Median(widths), 16.0);
    if (interval == 10) {
      for (double g : gaps) EXPECT_GE(g, 9.0);
      EXPECT_GE(Median(gaps), 9.9);
      EXPECT_LE(Median(gaps), 16.0);
    } else {
      EXPECT_LT(Median(gaps), 0.5);  // the next pulse starts at once
    }
  }
}

TEST(DigitalOutput, TooLargeValueWarnsOncePerRunAndStillGoesOut) {
  OVSdkDigitalOutput plugin;
  RecordingDevice kvd;
  plugin.SetHwDevicePtr(&kvd, 1);
  LogCapture log;
  OVSdkDigitalOutObject a = Event(1, 256), b = Event(1, 300);
  plugin.OnPreStartExperiment(a, 0);
  plugin.OnPreStartExperiment(b, 1);
  plugin.OnPresentEvent(a);
  plugin.OnPresentEvent(b);
  EXPECT_EQ(log.Count("supports up to"), 1u);
  EXPECT_NE(
      log.text.find("The Pulsegate supports up to 8 output lines. Event \"code\" is trying to use more than 8 lines."),
      std::string::npos)
      << log.text;
  EXPECT_EQ(kvd.calls.at(0).value, 256u);

  // A model the device does not have: the warning names the model id.
  OVSdkDigitalOutObject c = Event(1, 999);
  c.m_ModelID = 3777;
  plugin.OnPreStartExperiment(c, 0);
  plugin.OnPresentEvent(c);
  EXPECT_NE(log.text.find("The device model 3777 supports up to 8"), std::string::npos) << log.text;

  // A port of no lines: every positive value warns, a negative one never.
  RecordingDevice none(3100, 0);
  OVSdkDigitalOutput other;
  other.SetHwDevicePtr(&none, 1);
  OVSdkDigitalOutObject neg = Event(1, wxUint32(-5)), pos = Event(1, 1);
  other.OnPreStartExperiment(neg, 0);
  other.OnPreStartExperiment(pos, 1);
  const size_t before = log.Count("supports up to");
  other.OnPresentEvent(neg);
  EXPECT_EQ(log.Count("supports up to"), before);
  other.OnPresentEvent(pos);
  EXPECT_EQ(log.Count("supports up to 0 output lines"), 1u);
}

TEST(DigitalOutput, PreviewStartsPresentsAndEndsTheDevice) {
  OVSdkDigitalOutput plugin;
  RecordingDevice kvd;
  plugin.SetHwDevicePtr(&kvd, 1);
  OVSdkDigitalOutObject e = Event(1, 6);
  plugin.OnPreviewEvent(e);
  ASSERT_EQ(kvd.calls.size(), 1u);
  kvd.startResult = -10;  // a device that does not start: nothing is sent
  plugin.OnPreviewEvent(e);
  EXPECT_EQ(kvd.calls.size(), 1u);
}

// A digital-output list's code becomes the event's value: digits only, within 32 bits; a refused
// code leaves the value as it was.
TEST(DigitalOutput, ListCodesBecomeTheValue) {
  struct Case {
    const char* code;
    bool accepted;
    wxUint32 value;
  } cases[] = {{"5", true, 5},        {"007", true, 7},
               {"", true, 0},         {"4294967295", true, 4294967295u},
               {"4294967296", false}, {"99999999999999999999", false},
               {"7a", false},         {"-5", false},
               {" 5", false},         {"3.5", false}};
  for (const Case& c : cases) {
    OVSdkDigitalOutObject e = Event(1, 42);
    EXPECT_EQ(e.OnSetValueText(c.code), c.accepted) << c.code;
    EXPECT_EQ(e.m_Value, c.accepted ? c.value : 42u) << c.code;
  }
}

// ---- whole runs against the simulated Pulsegate

namespace {

struct PulsegateRun {
  PulsegateRun() : sim(Gate()) {
    setenv("OV_SERIAL_PORTS", sim.Path().c_str(), 1);
    device.reset(new OVHwKvdDevice(wxString::FromUTF8(std::getenv("OV_SOURCE_DIR")) + "/PICommon/KVD/devconfig"));
    plugin.SetHwDevicePtr(device.get(), 1);
  }
  ~PulsegateRun() { unsetenv("OV_SERIAL_PORTS"); }
  static kvdsim::Config Gate() {
    kvdsim::Config c;
    c.product = "5";
    c.model = "1";
    return c;
  }
  bool Run(std::vector<OVSdkDigitalOutObject> events, std::string& error) {
    Orvane::OVCompiledExperiment run{boost::function<void(bool, bool)>()};
    Orvane::OVPlanTrial trial;
    trial.name = "T";
    for (auto& e : events) {
      Orvane::OVPlanEvent pe;
      pe.name = std::string(e.GetEventName().utf8_str());
      pe.endImmediately = true;
      auto* obj = static_cast<OVSdkDigitalOutObject*>(plugin.CreateNewEventObject());
      *obj = e;
      pe.slot = run.AddEventObject(&plugin, obj);
      trial.events.push_back(pe);
    }
    Orvane::OVPlanBlock block;
    block.name = "B";
    block.trials = {trial};
    run.Plan().blocks = {block};
    OVHwKvdDevice* d = device.get();
    run.Setup().findDevice = [d](int id) -> OVSdkBase* { return id == 3100 ? d : nullptr; };
    run.Setup().allDevices = [d] { return std::vector<OVSdkBase*>{d}; };
    const bool ok = run.Run(false, false);
    error = run.GetResult().error;
    return ok;
  }
  // A run built from the experiment model, the device found by the run as in the editor.
  bool Run(Orvane::OVExperiment& x, std::string& error) {
    Orvane::OVCompiledExperiment run{boost::function<void(bool, bool)>()};
    OVHwKvdDevice* d = device.get();
    Orvane::OVPlugInLookup lookup;
    lookup.event = [this](int id) -> OVSdkEventPlugin* { return id == 1000 ? &plugin : nullptr; };
    lookup.device = [d](int id) -> OVSdkBase* { return id == 3100 ? d : nullptr; };
    lookup.allDevices = [d] { return std::vector<OVSdkBase*>{d}; };
    run.SetPlugInLookup(lookup);
    wxString why;
    if (!x.InstructCompiledExperimentBuilderToBuild(run, why)) {
      error = std::string(why.utf8_str());
      return false;
    }
    run.Setup().findDevice = lookup.device;
    const bool ok = run.Run(false, false);
    error = run.GetResult().error;
    return ok;
  }
  kvdsim::KvdSimulator sim;
  std::unique_ptr<OVHwKvdDevice> device;
  OVSdkDigitalOutput plugin;
};

OVSdkDigitalOutObject Named(const char* name, OVSdkDigitalOutObject e) {
  e.SetEventName(name);
  e.SetRequiredHwPlugInID(3100);
  e.m_ModelID = 3051;
  return e;
}

}  // namespace

TEST(DigitalOutputRun, RaisesLowersAndPulsesTheSimulatedLines) {
  PulsegateRun r;
  LogCapture log;
  std::string error;
  ASSERT_TRUE(r.Run({Named("up", Event(1, 0x05, 1018)), Named("down", Event(2, 0x01, 1018)),
                     Named("only", Event(1, 0x81, 1017)), Named("pulse", Event(0, 0x10, 1018, 5, 10, 10)),
                     Named("big", Event(1, 256, 1018)), Named("big2", Event(1, 512, 1018))},
                    error))
      << error;
  ASSERT_TRUE(r.sim.WaitFor("mh", 16, 500));
  auto lines = r.sim.LineCommands();
  std::vector<int> masks;
  for (auto& l : lines) masks.push_back(static_cast<unsigned char>(l.command[2]));
  // Configuring lowers everything; the Pulsegate's masks are not inverted.
  EXPECT_EQ(masks, (std::vector<int>{0x00, 0x05, 0x04, 0x81, 0x91, 0x81, 0x91, 0x81, 0x91, 0x81, 0x91, 0x81, 0x91, 0x81,
                                     0x81, 0x81}));
  ASSERT_EQ(lines.size(), 16u);
  // Measured where the simulator sees each command's first byte, written right after the
  // reading the width counts from (raise) and right at its end (lower): the later bytes are
  // paced, and a machine that holds a paced write up would shorten what the last bytes show.
  std::vector<double> widths;
  std::string seen;
  for (size_t i = 4; i < 14; i += 2) {
    widths.push_back(lines[i + 1].firstByte - lines[i].firstByte);
    seen += std::to_string(lines[i].firstByte) + "-" + std::to_string(lines[i + 1].firstByte) + " ";
  }
  EXPECT_GE(Median(widths), 9.0) << seen;
  EXPECT_LE(Median(widths), 16.0) << seen;
  EXPECT_EQ(log.Count("supports up to 8 output lines"), 1u);
  EXPECT_EQ(r.device->FindOpenConnectionIndex(3051), -1);  // closed after the run
}

TEST(DigitalOutputRun, AnEventWithoutItsDeviceStopsTheStart) {
  PulsegateRun r;
  LogCapture log;
  OVSdkDigitalOutObject e = Named("orphan", Event(1, 1));
  e.SetRequiredHwPlugInID(3220);
  std::string error;
  EXPECT_FALSE(r.Run({e}, error));
  EXPECT_NE(log.text.find("Unable to connect to hardware device for event \"orphan\"."), std::string::npos) << log.text;
  EXPECT_TRUE(r.sim.LineCommands().empty());
}

// A digital-output list: each code is one presentation that sets exactly its lines; a code that
// does not fit 32 bits stops the run before it starts, naming the event and the code.
TEST(DigitalOutputRun, EachCodeOfAListSetsItsLines) {
  using namespace Orvane;
  PulsegateRun r;
  OVExperiment x;
  auto* block = new OVBlock(&x);
  x.AddNewElement(block);
  auto* trial = new OVTrial(&x);
  x.AddNewElement(trial);
  block->LinkChild(trial);
  auto* codes = new OVStimList(&x);
  codes->SetName("Codes");
  codes->SetListTypeID(1000);
  x.AddNewElement(codes);
  for (const char* code : {"5", "129", "007"}) codes->AddItem(code);
  auto* ev = new OVEvent(&x);
  ev->SetName("marker");
  ev->SetPlugInID(1000);
  OVSdkDigitalOutObject settings = Named("marker", Event(1, 0, 1017));
  ev->SetPlugInData(ovdemo::StoredForm([&](wxDataOutputStream& o) { settings.OnSaveToFile(nullptr, o); }));
  ev->AcceptEndEventSettings(true, false, false, false);
  x.AddNewElement(ev);
  trial->LinkChild(ev);
  ev->SetStimListID(codes->GetElementID());
  std::string error;
  ASSERT_TRUE(r.Run(x, error)) << error;
  ASSERT_TRUE(r.sim.WaitFor("mh", 4, 500));
  std::vector<int> masks;
  for (auto& l : r.sim.LineCommands()) masks.push_back(static_cast<unsigned char>(l.command[2]));
  EXPECT_EQ(masks, (std::vector<int>{0x00, 0x05, 0x81, 0x07}));

  codes->AddItem("4294967296");
  EXPECT_FALSE(r.Run(x, error));
  EXPECT_NE(error.find("\"marker\" cannot present the text item \"4294967296\""), std::string::npos) << error;
}
