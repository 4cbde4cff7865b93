// The pad input against a simulated pad: settings repair and stored form, detection of presses
// and releases, the release wait, the slow flush, opening at run start and default responses.
#include "OVSdkQPx60Input.h"
#include "KvdSimulator.h"
#include "WxTestEnvironment.h"

#include "OrvaneSDK/OVSdkQuestions.h"
#include "OrvaneSDK/OVTimer.h"

#include "LogCapture.h"
#include "OVRunPriority.h"

#include <gtest/gtest.h>
#include <wx/datstrm.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include <unistd.h>

using namespace OrvaneSDK;

WX_TEST_ENVIRONMENT_BASE();

namespace {
// No window can open here: a question means the pad's replies were misread, and is a failure.
struct QuestionsFail : ::testing::Environment {
  void SetUp() override {
    OVSdkQuestions::SetAnswerer([](const wxString& q) {
      ADD_FAILURE() << "asked: " << q;
      return false;
    });
  }
};
::testing::Environment* const kQuestionsFail = ::testing::AddGlobalTestEnvironment(new QuestionsFail);
}  // namespace

namespace {

double Now() { return Orvane::OVTimer::GetTimer()->GetElapsedTimeExact(); }

using ovtest::LogCapture;

boost::shared_ptr<OVSdkKvdInputSettings> Apply(OVSdkQPx60Input& pad, int model, bool ignoreReleases = true,
                                               const wxString& port = wxString(), int baud = 33554431) {
  boost::shared_ptr<OVSdkKvdInputSettings> s(new OVSdkKvdInputSettings);
  s->SetModelID(model);
  s->GetKeySettings().m_IgnoreReleases = ignoreReleases;
  s->GetPortConfig().m_PortName = port;
  s->GetPortConfig().m_Baud = baud;
  pad.SettingsManager()->ApplySettingsSuiteToCurrentPluginState(s);
  return pad.GetKvdSettings();
}

// A pad and its device on one simulated pad, the connection opened as at run start.
struct PadRig {
  explicit PadRig(bool ignoreReleases = true) {
    setenv("OV_SERIAL_PORTS", sim.Path().c_str(), 1);
    device.reset(new OVHwKvdDevice(wxString::FromUTF8(std::getenv("OV_SOURCE_DIR")) + "/PICommon/KVD/devconfig"));
    pad.SetHwDevicePtr(device.get(), 1);
    Apply(pad, 3002, ignoreReleases, wxString::FromUTF8(sim.Path()), 115200);
  }
  ~PadRig() {
    pad.OnEndExperiment();
    device->OnEndExperiment();
    unsetenv("OV_SERIAL_PORTS");
  }
  // A run starts its inputs from its own thread, at that thread's priority.
  int Start() {
    Orvane::OVRunPriority runThread;
    return pad.OnStartExperiment(necessities);
  }
  // Polls the detection function, as a run's thread does, until `expected` responses came (or
  // 10 s passed), then `quietMs` longer for any that should not come; their type and key code.
  std::vector<std::string> Detect(size_t expected, double quietMs = 60) {
    Orvane::OVRunPriority runThread;
    std::vector<std::string> out;
    RAII_InputDetectionForCyclingOverAllDevices ctx;
    const double limit = Now() + 10000;
    double end = expected == 0 ? Now() + quietMs : limit;
    while (Now() < end) {
      if (OVSdkKvdInput::IsResponsePadInputFound(&ctx)) {
        int t = 0;
        auto r = pad.OnGetCompleteResponse(t, boost::shared_ptr<Interface_DREForPlugins>());
        out.push_back(std::string(r->GetRespType() == ResponseType::kPress ? "p" : "r") +
                      std::to_string(r->GetKeyCode()));
        if (out.size() == expected) end = std::min(limit, Now() + quietMs);
      }
      usleep(200);
    }
    return out;
  }
  kvdsim::KvdSimulator sim;
  std::unique_ptr<OVHwKvdDevice> device;
  OVSdkQPx60Input pad;
  RunningExperimentNecessities necessities;
};

}  // namespace

TEST(QPPadSettings, ModelIdsAreRepairedWhenApplied) {
  OVSdkQPx60Input pad;
  struct Case {
    int stored, used;
  } cases[] = {{-1, 3002}, {2, 3002}, {4, 3004}, {3004, 3004}};
  for (const Case& c : cases) EXPECT_EQ(Apply(pad, c.stored)->GetModelID(), c.used) << c.stored;
}

TEST(QPPadSettings, StoredFormKeepsPortAndBaudAndRefusesCutShortBytes) {
  OVSdkKvdInputSettings s;
  s.SetModelID(3003);
  s.GetPortConfig().m_PortName = "/dev/ttyUSB1";
  s.GetPortConfig().m_Baud = 19200;
  wxMemoryOutputStream mem;
  wxDataOutputStream out(mem);
  ASSERT_TRUE(s.OnSaveToFile(out));
  std::vector<char> bytes(size_t(mem.GetLength()));
  mem.CopyTo(bytes.data(), bytes.size());
  auto load = [&](size_t length, int version, OVSdkKvdInputSettings& into) {
    wxMemoryInputStream in(bytes.data(), length);
    wxDataInputStream din(in);
    PlugInSettingsStreamingHelper helper(din, version);
    return into.OnLoadFromFile(&helper);
  };
  OVSdkKvdInputSettings back, old, cut;
  ASSERT_TRUE(load(bytes.size(), 36, back));
  EXPECT_EQ(back.GetModelID(), 3003);
  EXPECT_EQ(back.GetPortConfig().m_PortName, "/dev/ttyUSB1");
  EXPECT_EQ(back.GetPortConfig().m_Baud, 19200);
  EXPECT_TRUE(load(bytes.size() - 1, 31, old));  // before version 32 there is no extra byte
  LogCapture log;
  EXPECT_FALSE(load(bytes.size() - 1, 36, cut));
  EXPECT_FALSE(load(10, 36, cut));
  EXPECT_NE(log.text.find("cut short"), std::string::npos);
}

TEST(QPPadRun, OpensTheStoredPortDirectlyAndSendsE5AtEveryTrial) {
  PadRig rig;
  ASSERT_EQ(rig.Start(), 0);
  EXPECT_TRUE(rig.sim.CommandsStartingWith("____c1").empty());  // no search
  EXPECT_GE(rig.pad.GetConnectionIndex(), 0);
  EXPECT_EQ(rig.pad.GetKeyMapEntry(8), 7);
  TrialInfoNecessities trial;
  rig.pad.OnStartTrial(trial);
  rig.pad.OnStartTrial(trial);
  EXPECT_TRUE(rig.sim.WaitFor("e5", 2, 500));
}

TEST(QPPadRun, WithoutAStoredPortThePadIsSearched) {
  PadRig rig;
  Apply(rig.pad, 3002);  // port "" and the not-found mark
  ASSERT_EQ(rig.Start(), 0);
  EXPECT_GE(rig.sim.CommandsStartingWith("____c1").size(), 1u);
  // Where it was found is kept for the next run (a busy machine may miss the first rate).
  EXPECT_EQ(rig.pad.GetKvdSettings()->GetPortConfig().m_PortName, wxString::FromUTF8(rig.sim.Path()));
  EXPECT_NE(rig.pad.GetKvdSettings()->GetPortConfig().m_Baud, int(OVSdkKvdInputSettings::kNoPortFound));

  // Another model than the one chosen: an error naming the found model, and -10.
  PadRig other;
  Apply(other.pad, 3004);
  LogCapture log;
  EXPECT_EQ(other.Start(), OVSdkKvdInput::kNotFound);
  EXPECT_NE(log.text.find("Orvane couldn't find a QP-x60 response pad"), std::string::npos) << log.text;
  EXPECT_NE(log.text.find("then run the experiment again, or choose another input"), std::string::npos) << log.text;
}

TEST(QPPadRun, PressesAndReleasesBecomeResponses) {
  for (bool ignoreReleases : {true, false}) {
    PadRig rig(ignoreReleases);
    ASSERT_EQ(rig.Start(), 0);
    using S = kvdsim::KvdSimulator;
    rig.sim.Send(S::KeyPacket(0, 1, true, 5) + S::KeyPacket(0, 0, true, 6) + S::KeyPacket(0, 1, false, 7) +
                 S::KeyPacket(0, 0, false, 8));
    auto got = rig.Detect(ignoreReleases ? 2 : 4);
    // Key number 0 on the wire is key 8, which maps to code 7.
    if (ignoreReleases)
      EXPECT_EQ(got, (std::vector<std::string>{"p0", "p7"}));
    else
      EXPECT_EQ(got, (std::vector<std::string>{"p0", "p7", "r0", "r7"}));
    EXPECT_EQ(OVSdkKvdInput::ms_pKvdPort->GetNumberOfKeysDown(), 0);
  }
}

TEST(QPPadRun, ReleaseWaitEndsWhenEveryKeyIsUp) {
  PadRig rig;
  ASSERT_EQ(rig.Start(), 0);
  rig.sim.Send(kvdsim::KvdSimulator::KeyPacket(0, 2, true, 1));
  rig.sim.SendKeyAt(Now() + 80, 2, false);
  const double start = Now();
  EXPECT_FALSE(rig.pad.WaitForAllKeysToBeReleased(nullptr));
  EXPECT_GE(Now() - start, 75);
  EXPECT_LT(Now() - start, 500);
}

// A flush that meets its limit stops there with input still waiting, and warns once per
// experiment. A limit of 0 ms is met by the first read that finds input, so with more packets
// waiting than one read takes the flush is slow for certain; a stream from a pseudo-terminal
// pauses now and then (it delivers in bursts), and a fast machine drains it within any limit
// long enough to measure.
TEST(QPPadRun, ASlowFlushStopsAtItsLimitAndLogsOncePerExperiment) {
  EXPECT_EQ(OVSdkKvdInput::ms_FlushLimitMs, 101);
  OVSdkKvdInput::ms_FlushLimitMs = 0;
  PadRig rig;
  ASSERT_EQ(rig.Start(), 0);
  LogCapture log;
  std::string burst;
  for (int i = 0; i < 100; ++i) burst += kvdsim::KvdSimulator::KeyPacket(0, 1, i % 2 == 0, uint32_t(i));
  auto slowFlush = [&] {
    rig.sim.Send(burst);
    ASSERT_TRUE(rig.sim.WaitQueued(int(burst.size()), 2000));
    rig.pad.OnFlushInput();
    EXPECT_GT(rig.sim.Queued(), 0) << "the flush went on past its limit";
    OVSdkKvdInput::ms_pKvdPort->FlushEx();
  };
  const char* warning = "Flushing KVD input buffers took an unusally long time.";
  slowFlush();
  slowFlush();
  EXPECT_EQ(log.Count(warning), 1u);
  rig.pad.OnEndExperiment();
  ASSERT_EQ(rig.Start(), 0);
  slowFlush();
  EXPECT_EQ(log.Count(warning), 2u);
  OVSdkKvdInput::ms_FlushLimitMs = 101;
}

TEST(QPPadResponses, DefaultNamesPerModel) {
  auto names = [](unsigned id, int n) {
    std::vector<std::string> out;
    for (auto& s : OVSdkQPx60Input::DefaultResponseNames(id, n)) out.push_back(s.utf8_string());
    return out;
  };
  EXPECT_EQ(names(3002, 4), (std::vector<std::string>{"Button 1 (left)", "Button 2", "Button 3", "Button 4"}));
  EXPECT_EQ(names(3001, 7), (std::vector<std::string>{"Button 1 (top)", "Button 2 (left)", "Button 3 (center)",
                                                      "Button 4 (right)", "Button 5 (bottom)", "", ""}));
  EXPECT_EQ(names(3004, 8).back(), "Button 8 (small, bottom right)");
  EXPECT_TRUE(names(3051, 8).empty());

  PadRig rig;
  std::vector<std::pair<std::string, int>> added;
  rig.pad.CreateDefaultResponses([&](wxString name, OVSdkBaseResponse* r) {
    added.push_back({name.utf8_string(), r->GetKeyCode()});
    EXPECT_EQ(r->GetInputPlugInID(), 2011);
    delete r;
  });
  ASSERT_EQ(added.size(), 4u);
  EXPECT_EQ(added[3], std::make_pair(std::string("Button 4"), 3));
}

// A burst of packets across a trial boundary: the first event takes its response; the trial
// start's exchange and the next event's flush leave nothing of the rest, and the stream stays
// whole, so the next press is the next event's response.
TEST(QPPadRun, ABurstAcrossATrialBoundaryNeverAnswersTheNextEvent) {
  using S = kvdsim::KvdSimulator;
  for (int packets : {4, 12, 40}) {
    SCOPED_TRACE(packets);
    PadRig rig(false);
    ASSERT_EQ(rig.Start(), 0);
    std::string burst;
    for (int i = 0; i < packets; ++i) burst += S::KeyPacket(0, 1, i % 2 == 0, uint32_t(i));
    rig.sim.Send(burst);
    ASSERT_TRUE(rig.sim.WaitQueued(int(burst.size()), 2000));
    RAII_InputDetectionForCyclingOverAllDevices ctx;
    ASSERT_TRUE(OVSdkKvdInput::IsResponsePadInputFound(&ctx));
    int t = 0;
    EXPECT_EQ(rig.pad.OnGetCompleteResponse(t, boost::shared_ptr<Interface_DREForPlugins>())->GetKeyCode(), 0);
    TrialInfoNecessities trial;
    rig.pad.OnStartTrial(trial);
    rig.pad.OnFlushInput();
    EXPECT_EQ(rig.Detect(0, 30), std::vector<std::string>{});
    rig.sim.Send(S::KeyPacket(0, 2, true, 99));
    EXPECT_EQ(rig.Detect(1), std::vector<std::string>{"p1"});
    EXPECT_EQ(OVSdkKvdInput::ms_pKvdPort->GetNumberOfKeysDown(), 1);
  }
}

// A pad unplugged while a key is held: the release wait ends, not cancelled, and the host is
// told the pad is gone.
TEST(QPPadRun, AVanishedPadEndsTheReleaseWaitAndIsReported) {
  OVSdkInputPlugin::ClearLostDeviceReport();
  PadRig rig(false);
  ASSERT_EQ(rig.Start(), 0);
  rig.sim.Send(kvdsim::KvdSimulator::KeyPacket(0, 2, true, 1));
  EXPECT_EQ(rig.Detect(1), std::vector<std::string>{"p1"});
  std::thread unplug([&] {
    usleep(50000);
    rig.sim.Unplug();
  });
  // Escape's stand-in, so that a wait that never ends fails here instead of holding the test.
  const double until = Now() + 10000;
  Orvane::OVTimer::GetTimer()->SetCancellationCheck([until] { return Now() > until; });
  EXPECT_FALSE(rig.pad.WaitForAllKeysToBeReleased(nullptr));
  Orvane::OVTimer::GetTimer()->SetCancellationCheck(boost::function<bool()>());
  unplug.join();
  wxString report;
  EXPECT_TRUE(OVSdkInputPlugin::GetLostDeviceReport(report));
  EXPECT_NE(report.Find("QP-x60 Series Response Pad"), wxNOT_FOUND) << report;
  EXPECT_NE(report.Find(wxString::FromUTF8(rig.sim.Path())), wxNOT_FOUND) << report;
  OVSdkInputPlugin::ClearLostDeviceReport();
}
