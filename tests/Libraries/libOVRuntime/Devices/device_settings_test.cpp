// A run built from an experiment with a digital-output event on a pad's accessory port and the
// pad as input, against a simulated pad: devices are handed over from n = 1 (and -2 for every
// device), started after binding and ended after the run; a setup change stored with the
// experiment survives saving and reopening and alters the next run.
#include "ExperimentBuilding.h"
#include "OVCompiledExperiment.h"
#include "OVCore/OVExperiment.h"
#include "OVPlugInSettingsStore.h"
#include "OVSdkDigitalOutput.h"
#include "OVSdkQPx60Input.h"
#include "OrvaneSDK/OVSdkQuestions.h"
#include "KvdSimulator.h"
#include "LogCapture.h"
#include "WxTestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/datstrm.h>
#include <wx/filename.h>
#include <wx/mstream.h>

#include <cstdlib>

using namespace Orvane;
using namespace OrvaneSDK;

WX_TEST_ENVIRONMENT_BASE();

namespace {

OVPlugInData Stored(OVSdkDigitalOutObject& e) {
  return Orvane::Stored([&](wxDataOutputStream& out) { e.OnSaveToFile(nullptr, out); });
}

struct DeviceRun : ::testing::Test {
  kvdsim::KvdSimulator sim;  // a 4-button pad (product 2, model 2)
  std::unique_ptr<OVHwKvdDevice> device;
  OVSdkDigitalOutput digital;
  OVSdkQPx60Input pad;
  std::string dir = std::string(wxFileName::CreateTempFileName("ovdev").utf8_str());

  void SetUp() override {
    // A run that asks anything fails the test with the question (this program shows no dialog).
    OVSdkQuestions::SetAnswerer([](const wxString& question) {
      ADD_FAILURE() << "the run asked: " << question;
      return false;
    });
    setenv("OV_SERIAL_PORTS", sim.Path().c_str(), 1);
    device.reset(new OVHwKvdDevice(wxString::FromUTF8(std::getenv("OV_SOURCE_DIR")) + "/PICommon/KVD/devconfig"));
    ResetCurrentSettings();
  }
  void TearDown() override {
    OVSdkQuestions::SetAnswerer(boost::function<bool(const wxString&)>());
    unsetenv("OV_SERIAL_PORTS");
    wxRemoveFile(dir);
  }
  void ResetCurrentSettings() {
    device->SettingsManager()->ApplySettingsSuiteToCurrentPluginState(device->SettingsManager()->CreateSettingsSuite());
    pad.SettingsManager()->ApplySettingsSuiteToCurrentPluginState(pad.SettingsManager()->CreateSettingsSuite());
  }
  void Fill(OVExperiment& x) {
    x.LoadInputPlugin(2011);
    auto* b = Add<OVBlock>(x, "B");
    auto* t = Add<OVTrial>(x, "T");
    b->LinkChild(t);
    auto* ev = Add<OVEvent>(x, "code");
    ev->SetPlugInID(1000);
    OVSdkDigitalOutObject stored;
    stored.m_ModelID = 3002;
    stored.m_Port = 0;
    stored.m_Action = OVSdkDigitalOutObject::kRaiseLines;
    stored.m_Value = 0x03;
    ev->SetPlugInData(Stored(stored));
    ev->m_endImmediately = true;
    t->LinkChild(ev);
  }
  OVPlugInLookup Lookup() { return LookupOf({{1000, &digital}}, {{2011, &pad}}, {device.get()}); }
  bool Run(OVExperiment& x, std::string& error) { return BuildAndRun(x, Lookup(), true, error); }
};

}  // namespace

TEST_F(DeviceRun, SetupChangeSavedWithTheExperimentAltersTheNextRun) {
  OVExperiment x;
  Fill(x);
  // The pad was last found on the simulated port: the run opens it there.
  boost::shared_ptr<OVSdkKvdInputSettings> padSettings(new OVSdkKvdInputSettings);
  padSettings->SetModelID(3002);
  padSettings->GetPortConfig().m_PortName = wxString::FromUTF8(sim.Path());
  padSettings->GetPortConfig().m_Baud = 115200;
  pad.SettingsManager()->ApplySettingsSuiteToCurrentPluginState(padSettings);
  StorePlugInSettingsInExperiment(x, {device.get()}, Lookup().input);

  std::string error;
  ASSERT_TRUE(Run(x, error)) << error;
  // Reflective by default: "a11", and the event's lines on the shared connection.
  EXPECT_EQ(sim.CommandsStartingWith("a11").size(), 1u);
  EXPECT_TRUE(sim.CommandsStartingWith("a10").empty());
  ASSERT_TRUE(sim.WaitFor("ah", 1, 500));
  EXPECT_EQ(sim.LineCommands().back().command, std::string("ah\xFC\0", 4));
  EXPECT_EQ(device->FindOpenConnectionIndex(3002), -1);  // ended after the run

  // The setup dialog's change, stored and saved; the current settings then forgotten.
  OVHwKvdDevice::CurrentSettings()->SetAccessoryConnectorMode(3002, OVSdkAccessoryConnSettings::kModeOutput);
  StorePlugInSettingsInExperiment(x, {device.get()}, Lookup().input);
  wxString problem;
  ASSERT_TRUE(x.SaveToFile(wxString::FromUTF8(dir), problem)) << problem;
  ResetCurrentSettings();
  EXPECT_EQ(OVHwKvdDevice::CurrentSettings()->GetAccessoryConnectorMode(3002), 7);

  OVExperiment reopened;
  ASSERT_TRUE(reopened.LoadFromFile(wxString::FromUTF8(dir), problem)) << problem;
  sim.ClearRecord();
  ASSERT_TRUE(Run(reopened, error)) << error;
  EXPECT_EQ(sim.CommandsStartingWith("a10").size(), 1u);
  EXPECT_EQ(sim.CommandsStartingWith("a01").size(), 1u);
  EXPECT_TRUE(sim.CommandsStartingWith("a11").empty());
  EXPECT_EQ(pad.GetKvdSettings()->GetPortConfig().m_PortName, wxString::FromUTF8(sim.Path()));
  // Port 0 of the pad now carries output lines.
  EXPECT_TRUE(device->GetModelPtrByID(3002)->GetPortByIndex(0)->HasAllFlags(0x102));
  EXPECT_EQ(digital.GetDevices().size(), 1u);
}

TEST_F(DeviceRun, WhereReleasesCountAnEventWaitsUntilThePadKeysAreUp) {
  OVExperiment x;
  x.LoadInputPlugin(2011);
  auto* b = Add<OVBlock>(x, "B");
  auto* t = Add<OVTrial>(x, "T");
  b->LinkChild(t);
  OVSdkDigitalOutObject raise;
  raise.m_ModelID = 3002;
  raise.m_Action = OVSdkDigitalOutObject::kRaiseLines;
  raise.m_Value = 0x01;
  for (const char* name : {"first", "second"}) {
    auto* ev = Add<OVEvent>(x, name);
    ev->SetPlugInID(1000);
    ev->SetPlugInData(Stored(raise));
    ev->m_endImmediately = false;
    ev->m_endOnAnyResponse = ev->m_endOnTimeLimit = ev->m_recordResponse = true;
    ev->m_timeLimitMs = 2000;
    t->LinkChild(ev);
  }
  boost::shared_ptr<OVSdkKvdInputSettings> padSettings(new OVSdkKvdInputSettings);
  padSettings->SetModelID(3002);
  padSettings->GetPortConfig().m_PortName = wxString::FromUTF8(sim.Path());
  padSettings->GetPortConfig().m_Baud = 115200;
  padSettings->GetKeySettings().m_IgnoreReleases = false;
  pad.SettingsManager()->ApplySettingsSuiteToCurrentPluginState(padSettings);
  StorePlugInSettingsInExperiment(x, {device.get()}, Lookup().input);
  // Key 2 pressed 20 ms into the trial ends the first event and is held for 300 ms; key 3 is
  // pressed 800 ms after its release (input between events is dropped, and a busy machine may
  // begin the second event a while after the release).
  sim.SendKeyAfterTrialStart(2, true, 20, 0);
  sim.SendKeyAfterTrialStart(2, false, 320, 0);
  sim.SendKeyAfterTrialStart(3, true, 1120, 0);
  std::string error, written;
  ASSERT_TRUE(BuildAndRun(x, Lookup(), false, error, wxString::FromUTF8(dir + ".txt"), &written)) << error;
  const std::vector<std::string> rt = DataColumn(written, "RT");
  ASSERT_EQ(rt.size(), 2u);
  // The second event began only after the release, so it answered to key 3 (about 800 ms
  // after its onset), not to key 2's release (300 ms after the onset it would have had without
  // waiting) nor to key 3 1100 ms after that onset.
  EXPECT_FALSE(rt[1].empty());
  EXPECT_LT(std::atof(rt[1].c_str()), 1000.0);
  EXPECT_GT(std::atof(rt[1].c_str()), 400.0);
  wxRemoveFile(wxString::FromUTF8(written));
}

// A device question during a run, in a program without a display (this one): an error line with
// the question, the answer No, and the run fails saying what it did not find; no dialog, no crash.
TEST_F(DeviceRun, AQuestionWithoutADisplayIsAnErrorLineAndTheRunFails) {
  kvdsim::Config otherMode;
  otherMode.mode = '1';
  kvdsim::KvdSimulator otherPad(otherMode);
  setenv("OV_SERIAL_PORTS", otherPad.Path().c_str(), 1);
  OVSdkQuestions::SetAnswerer(boost::function<bool(const wxString&)>());
  OVExperiment x;
  Fill(x);
  ovtest::LogCapture log;
  std::string error;
  EXPECT_FALSE(Run(x, error));
  EXPECT_NE(error.find("could not start the experiment"), std::string::npos) << error;
  EXPECT_EQ(log.Count("Error: Answered No without asking, as this program has no display to ask on: QP-x60 Pad "
                      "4-Button was found but it is not in the KVD mode"),
            1u)
      << log.text;
  EXPECT_TRUE(otherPad.CommandsStartingWith("c10").empty()) << "switched without an answer";
  EXPECT_EQ(otherPad.Mode(), '1');
}
