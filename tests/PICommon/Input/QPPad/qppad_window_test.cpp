// The pad in a real run under Xvfb: the presenter, picture event, KVD device and pad modules
// loaded from their files, a simulated pad pressing at known delays after each onset; and the
// pad's settings window. Screenshots are kept in <build>/screenshots when a test fails.
#include "DataTable.h"
#include "OVCompiledExperiment.h"
#include "LoadedPlugIns.h"
#include "OVSdkQPx60Input.h"
#include "KvdSimulator.h"
#include "LogCapture.h"
#include "ControlEvents.h"
#include "Screenshot.h"
#include "WhenModal.h"
#include "WxTestEnvironment.h"

#include "OrvaneSDK/OVLog.h"
#include "OrvaneSDK/OVPlugInLoader.h"
#include "OrvaneSDK/OVPresenter.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"
#include "OrvaneSDK/OVTimer.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

using namespace Orvane;
using namespace OrvaneSDK;

WX_TEST_ENVIRONMENT_GUI();

namespace {

double Now() { return OVTimer::GetTimer()->GetElapsedTimeExact(); }

using ovtest::ReadTable;

// The modules of a pad run, loaded once for the test program.
struct Modules {
  OVPlugInLoader presenterFile, pictureFile, deviceFile, padFile;
  OVPresenterBase* presenter = nullptr;
  OVSdkEventPlugin* picture = nullptr;
  OVHwBaseDevice* device = nullptr;
  OVSdkInputPlugin* pad = nullptr;
  std::string dir;

  Modules() {
    setenv("OV_DEVCONFIG_DIR", (std::string(std::getenv("OV_SOURCE_DIR")) + "/PICommon/KVD/devconfig").c_str(), 1);
    presenter = dynamic_cast<OVPresenterBase*>(ovtest::LoadAndInitPlugIn(presenterFile, "pr-CoreGraphics.so"));
    picture = dynamic_cast<OVSdkEventPlugin*>(ovtest::LoadAndInitPlugIn(pictureFile, "ev-Image.so"));
    device = dynamic_cast<OVHwBaseDevice*>(ovtest::LoadAndInitPlugIn(deviceFile, "dv-KVD.so"));
    pad = dynamic_cast<OVSdkInputPlugin*>(ovtest::LoadAndInitPlugIn(padFile, "in-QPPad.so"));
    if (pad && device) pad->SetHwDevicePtr(device, 1);  // as the registry does at load
    dir = std::string(wxFileName::CreateTempFileName("ovpad").utf8_str());
    wxRemoveFile(dir);
    wxMkdir(dir);
    wxInitAllImageHandlers();
    wxImage img(64, 48);
    img.SetRGB(wxRect(0, 0, 64, 48), 30, 30, 200);
    img.SaveFile(dir + "/blue.png", wxBITMAP_TYPE_PNG);
  }
  bool Ok() const { return presenter && picture && device && pad; }
  // Settings as the experiment would hand them: model 3002 at `port` (empty: search).
  void SetPad(const std::string& port) {
    boost::shared_ptr<Interface_PlugInSettings> s = pad->SettingsManager()->CreateSettingsSuite();
    auto* kvd = dynamic_cast<OVSdkKvdInputSettings*>(s.get());
    ASSERT_TRUE(kvd);
    kvd->SetModelID(3002);
    kvd->GetPortConfig().m_PortName = wxString::FromUTF8(port);
    kvd->GetPortConfig().m_Baud = port.empty() ? OVSdkKvdInputSettings::kNoPortFound : 115200;
    pad->SettingsManager()->ApplySettingsSuiteToCurrentPluginState(s);
  }
};

Modules& M() {
  static Modules* m = new Modules;
  return *m;
}

struct Press {
  int key;
  double delay;
  double onset = -1, written = -1;
};

// Presses each key `delay` ms after its trial's picture went up, and lets go 30 ms later. Other
// screen updates come before a picture (the window's erase before the pad is opened or detected,
// an event's erase at its end), and a press then would be dropped as input from before the event.
// A trial's picture is the first update after the pad got the trial's start ("e5") and after the
// press before, less 50 ms for a pseudo-terminal that a busy machine holds up in handing the
// trial's start over (an erase that close before is followed by the picture well within the
// press's delay).
// Gives up when the run is `over`.
void PressAfterOnsets(OVPresenterBase* presenter, kvdsim::KvdSimulator& sim, std::vector<Press>& presses,
                      const std::atomic<bool>& over) {
  for (size_t i = 0; i < presses.size(); ++i) {
    Press& p = presses[i];
    const double give = Now() + 10000;
    std::vector<kvdsim::Received> starts;
    while ((starts = sim.CommandsStartingWith("e5")).size() <= i && Now() < give && !over)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (starts.size() <= i) return;
    const double after = std::max(starts[i].time - 50, i > 0 ? presses[i - 1].written : -1.0);
    while (presenter->LastStimOnsetExact() <= after && Now() < give)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double due = presenter->LastStimOnsetExact() + p.delay;
    while (Now() < due) std::this_thread::sleep_for(std::chrono::microseconds(100));
    sim.Send(kvdsim::KvdSimulator::KeyPacket(0, p.key, true, 0));
    p.written = Now();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    sim.Send(kvdsim::KvdSimulator::KeyPacket(0, p.key, false, 0));
  }
}

struct RunOutcome {
  bool ok = false;
  std::string error;
  std::vector<std::vector<std::string>> rows;
  double runStart = -1;
  std::vector<double> onsets;  // each event's onset on the run timer
};

RunOutcome RunPad(kvdsim::KvdSimulator& sim, std::vector<Press>& presses, const std::string& name) {
  Modules& m = M();
  OVPresenterBase::SetActivePresenter(m.presenter);
  OVCompiledExperiment run{boost::function<void(bool, bool)>()};
  OVRunPlan& plan = run.Plan();
  std::vector<std::pair<int, boost::shared_ptr<OVSdkBaseResponse>>> responses;
  m.pad->CreateDefaultResponses([&](wxString n, OVSdkBaseResponse* r) {
    const int id = int(responses.size()) + 1;
    plan.responses.push_back({id, std::string(n.utf8_str()), 2011});
    responses.push_back({id, boost::shared_ptr<OVSdkBaseResponse>(r)});
  });
  OVPlanTrial trial;
  trial.name = "T";
  OVPlanEvent ev;
  ev.name = "blue";
  ev.endAnyResponse = ev.endTimeLimit = true;
  ev.fixedTimeLimitMs = 3000;
  ev.record = true;
  ev.correct.kind = kCorrectOneOf;
  ev.correct.responseIds = {2};
  ev.slot = run.AddEventObject(m.picture, m.picture->CreateNewEventObject(), {m.dir + "/blue.png"});
  run.Setup().events.back().responses = responses;
  trial.events = {ev};
  OVPlanBlock block;
  block.name = "B";
  for (size_t i = 0; i < presses.size(); ++i) block.trials.push_back(trial);
  plan.blocks = {block};
  run.Setup().inputs = {m.pad};
  run.Setup().presenter = m.presenter;
  run.Setup().smallWindow = true;
  OVHwBaseDevice* device = m.device;
  run.Setup().findDevice = [device](int id) -> OVSdkBase* { return id == 3100 ? device : nullptr; };
  run.Setup().allDevices = [device] { return std::vector<OVSdkBase*>{device}; };
  run.SetDataFilePath(m.dir + "/" + name + ".txt");

  RunOutcome out;
  std::mutex lines;
  SetUserDebugLogSink([&](const wxString& line) {
    std::lock_guard<std::mutex> lock(lines);
    const std::string s(line.utf8_str());
    const double stamp = std::atof(s.c_str());
    if (s.find("Run started") != std::string::npos) out.runStart = stamp;
    const size_t at = s.find(", onset ");
    if (at != std::string::npos) out.onsets.push_back(out.runStart + std::atof(s.c_str() + at + 8));
  });
  std::atomic<bool> over{false};
  std::thread presser(PressAfterOnsets, m.presenter, std::ref(sim), std::ref(presses), std::cref(over));
  out.ok = run.Run(false, false);
  over = true;
  presser.join();
  SetUserDebugLogSink(boost::function<void(const wxString&)>());
  OVPresenterBase::SetActivePresenter(nullptr);
  out.error = run.GetResult().error;
  out.rows = ReadTable(run.GetResult().dataPath);
  return out;
}

}  // namespace

TEST(QPPadWindowRun, PressesAtKnownDelaysGiveNamedRowsWithRunTimerResponseTimes) {
  ASSERT_TRUE(M().Ok());
  ovtest::LogCapture log;
  kvdsim::KvdSimulator sim;
  setenv("OV_SERIAL_PORTS", sim.Path().c_str(), 1);
  M().SetPad(sim.Path());  // found there before: opened directly
  std::vector<Press> presses;
  for (int i = 0; i < 8; ++i) presses.push_back({i % 4 + 1, 120.0 + 17 * i});
  RunOutcome r = RunPad(sim, presses, "stored");
  ASSERT_TRUE(r.ok) << r.error << log.text;
  // Opened directly: the pad's first command is no probe (one may follow when a busy machine
  // held the pad's answer up past the time allowed for it).
  ASSERT_FALSE(sim.Commands().empty());
  EXPECT_NE(sim.Commands()[0].command, "____c1");
  EXPECT_EQ(sim.CommandsStartingWith("e5").size(), presses.size());  // one per trial
  ASSERT_EQ(r.rows.size(), presses.size() + 1);
  ASSERT_EQ(r.onsets.size(), presses.size());
  const char* names[] = {"Button 1 (left)", "Button 2", "Button 3", "Button 4"};
  std::vector<double> errors;
  const size_t response = 9, rt = 10, code = 11;
  for (size_t i = 0; i < presses.size(); ++i) {
    const auto& row = r.rows[i + 1];
    ASSERT_GT(row.size(), code);
    EXPECT_EQ(row[response], names[i % 4]) << i;
    EXPECT_EQ(row[code], i % 4 == 1 ? "C" : "E") << i;  // releases are no responses
    errors.push_back(std::atof(row[rt].c_str()) - (presses[i].written - r.onsets[i]));
  }
  std::sort(errors.begin(), errors.end());
  const double median = errors[errors.size() / 2];
  std::string all;
  for (double e : errors) all += std::to_string(e) + " ";
  // The pad's response time is the run timer's whole millisecond (cut, not rounded), so a
  // response read promptly is recorded up to 1 ms before the press; earlier than that would be a
  // response timed before it came.
  EXPECT_GE(median, -1.0) << all;
  // The run polls the pad every 0.5 ms and keeps whole milliseconds; the pseudo-terminal hands
  // the bytes over through a kernel worker, which a busy machine holds up by a millisecond or
  // two. A response timed when the trial loop got round to it would be late by far more.
  EXPECT_LE(median, 3.0) << "recorded minus true response time, median; all: " << all;
}

TEST(QPPadWindowRun, WithoutAStoredPortThePadIsDetected) {
  ASSERT_TRUE(M().Ok());
  ovtest::LogCapture log;
  kvdsim::KvdSimulator sim;
  setenv("OV_SERIAL_PORTS", sim.Path().c_str(), 1);
  M().SetPad("");
  std::vector<Press> presses = {{2, 100}};
  // The pad answers each probe at once, but a busy machine can hold the answers up past the time
  // allowed for them on every try; such a run is made again.
  RunOutcome r;
  for (int run = 0; run < 3 && !r.ok; ++run) {
    sim.ClearRecord();
    r = RunPad(sim, presses, "detected");
    if (r.error.find("its device was not found") == std::string::npos) break;
  }
  ASSERT_TRUE(r.ok) << r.error << log.text;
  // Probed (again when a busy machine held the answer up past the time allowed for it).
  EXPECT_GE(sim.CommandsStartingWith("____c1").size(), 1u);
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[1][9], "Button 2");
}

TEST(QPPadWindow, SettingsWindowListsThePadsAndFollowsTheModel) {
  ASSERT_TRUE(M().Ok());
  ovtest::LogCapture log;
  M().SetPad("");
  wxXmlResource resources;
  resources.InitAllHandlers();
  ASSERT_TRUE(resources.Load(wxString(std::getenv("OV_PLUGIN_DIR")) + "/in-QPPad.xrc"));
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Participant Input");
  wxPanel* panel = resources.LoadPanel(frame, "panel_plugin_settings");
  ASSERT_TRUE(panel);
  boost::shared_ptr<Interface_ParticipantInputWindowHelper> helper = M().pad->GetParticipantInputWindowHelper();
  helper->ConfigureWindowUsingCurrentPluginState(*panel);
  frame->SetClientSize(panel->GetBestSize());
  frame->Show();
  auto* models = XRCCTRL(*panel, "choice_model", wxChoice);
  ASSERT_EQ(models->GetCount(), 4u);
  EXPECT_EQ(models->GetStringSelection(), "QP-x60 Pad 4-Button");
  EXPECT_FALSE(XRCCTRL(*panel, "id_chk_timer", wxCheckBox)->IsShown());
  EXPECT_TRUE(XRCCTRL(*panel, "btn_setup_acc", wxButton)->IsEnabled());
  EXPECT_EQ(XRCCTRL(*panel, "text_acc_mode", wxStaticText)->GetLabel(), "Accessory connector: reflective");
  ovtest::SaveScreenshot(frame, "qppad_settings");

  // Setup... switches the accessory connector to output lines and back: the longer text takes
  // its room beside the button at once.
  for (const char* mode : {"rd_gp_output", "rd_reflective"}) {
    ovtest::WhenModal<wxDialog>([mode](wxDialog* setup) {
      ovtest::Pick(XRCCTRL(*setup, mode, wxRadioButton));
      ovtest::Press(setup, wxID_OK);
    });
    ovtest::Press(panel, XRCID("btn_setup_acc"));
    EXPECT_EQ(ovtest::LayoutFaults(panel), "") << mode;
    if (std::string(mode) == "rd_gp_output") {
      EXPECT_EQ(XRCCTRL(*panel, "text_acc_mode", wxStaticText)->GetLabel(),
                "Accessory connector: general-purpose output lines");
      ovtest::SaveScreenshot(frame, "qppad_settings_output_lines");
    }
  }

  // Ticking "record releases" and choosing no model: releases count, the model falls back to 3002.
  XRCCTRL(*panel, "check_wait_for_release", wxCheckBox)->SetValue(true);
  models->SetSelection(wxNOT_FOUND);
  ASSERT_TRUE(helper->ApplyWindowValuesToInputPlugin(*panel));
  // Read through the module's own settings manager (this program links its own copy of the pad code).
  auto current = M().pad->SettingsManager()->GetCurrentSettingsSuite();
  auto* kvd = dynamic_cast<OVSdkKvdInputSettings*>(current.get());
  ASSERT_TRUE(kvd);
  EXPECT_EQ(kvd->GetModelID(), 3002);
  EXPECT_FALSE(M().pad->GetConstReferenceToKeypressKeyreleaseSettings().m_IgnoreReleases);
  panel->PopEventHandler(true);
  frame->Destroy();
  ovtest::PumpFor(30);
}
