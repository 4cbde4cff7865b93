// Runs built from an experiment with serial-output events and the PST box: the port settings a
// dialog changed are kept with the experiment by plug-in id, survive saving and reopening and
// are applied to the next run; the box's presses are timed against the write time; a pad's
// search at the run's start leaves the output's port alone.
#include "ExperimentBuilding.h"
#include "KvdSimulator.h"
#include "LogCapture.h"
#include "OVCompiledExperiment.h"
#include "OVPlugInSettingsStore.h"
#include "OVRunPriority.h"
#include "OVSdkPSTInput.h"
#include "OVSdkQPx60Input.h"
#include "OVSdkSerialOutput.h"
#include "SerialPty.h"
#include "WxTestEnvironment.h"

#include "OrvaneSDK/OVLog.h"
#include "OrvaneSDK/OVTimer.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace Orvane;
using namespace OrvaneSDK;

WX_TEST_ENVIRONMENT_BASE();

namespace {

double Now() { return OVTimer::GetTimer()->GetElapsedTimeExact(); }

OVPlugInData Stored(OVSdkSerialOutputObject& e) {
  return Orvane::Stored([&](wxDataOutputStream& out) { e.OnSaveToFile(nullptr, out); });
}

// A serial-output event that sends `trigger` and ends at once, linked into `trial`.
OVEvent* AddTrigger(OVExperiment& x, OVTrial* trial, OVSdkSerialOutputObject& trigger) {
  auto* send = Add<OVEvent>(x, "trigger");
  send->SetPlugInID(1020);
  send->SetPlugInData(Stored(trigger));
  send->m_endImmediately = true;
  send->m_endOnTimeLimit = send->m_endOnAnyResponse = send->m_recordResponse = false;
  trial->LinkChild(send);
  return send;
}

struct SerialRun : ::testing::Test {
  serialpty::Pty out, box;
  OVSdkSerialOutput serial;
  OVSdkPSTInput pst;
  std::string file = std::string(wxFileName::CreateTempFileName("ovserial").utf8_str());
  std::string data = file + ".txt";

  void TearDown() override {
    wxRemoveFile(wxString::FromUTF8(file));
    if (wxFileExists(wxString::FromUTF8(data))) wxRemoveFile(wxString::FromUTF8(data));  // not every run writes one
  }
  static void Reset(OVSdkBase& p) {
    p.SettingsManager()->ApplySettingsSuiteToCurrentPluginState(p.SettingsManager()->CreateSettingsSuite());
  }
  // `trials` trials of a trigger byte "T" and a second event that waits for the box.
  void Fill(OVExperiment& x, int trials) {
    x.LoadInputPlugin(2230);
    auto* b = Add<OVBlock>(x, "B");
    OVSdkSerialOutputObject trigger;
    trigger.SetStringOutput("T", 2);
    OVSdkSerialOutputObject quiet;
    quiet.SetStringOutput("", 1);
    for (int i = 0; i < trials; ++i) {
      auto* t = Add<OVTrial>(x, wxString::Format("T%d", i));
      b->LinkChild(t);
      AddTrigger(x, t, trigger);
      auto* wait = Add<OVEvent>(x, "wait");
      wait->SetPlugInID(1020);
      wait->SetPlugInData(Stored(quiet));
      wait->m_endOnAnyResponse = wait->m_endOnTimeLimit = true;
      wait->m_timeLimitMs = 2000;
      wait->m_recordResponse = true;
      wait->m_resetTimer = false;
      t->LinkChild(wait);
    }
  }
  bool Run(OVExperiment& x, std::string& error) {
    return BuildAndRun(x, LookupOf({{1020, &serial}}, {{2230, &pst}}, {&OVHwSerialPort::GetSerialPortDevice()}), false,
                       error, wxString::FromUTF8(data), &data);
  }
  // The RTs of the data file's rows that have one (the waiting events').
  std::vector<double> RTs() {
    std::vector<double> out;
    for (const std::string& cell : DataColumn(data, "RT"))
      if (!cell.empty()) out.push_back(std::atof(cell.c_str()));
    return out;
  }
};

}  // namespace

TEST_F(SerialRun, DialogChangesAreKeptSavedAndUsedByTheNextRun) {
  OVExperiment x;
  Fill(x, 1);
  x.Modify(false);
  // What the port dialog and the box's settings window leave behind on OK.
  auto port = OVSdkSerialOutput::GetCurrentSettings();
  port->GetPortConfig() = OVHwSerialPortConfigInfo(wxString::FromUTF8(out.Path()), 9600, 7);
  EXPECT_TRUE(KeepChangedPlugInSettings(x, serial));
  pst.GetSettings()->GetPortConfig() = OVHwSerialPortConfigInfo(wxString::FromUTF8(box.Path()), 9600);
  EXPECT_TRUE(KeepChangedPlugInSettings(x, pst));
  EXPECT_TRUE(x.IsModified());
  wxString problem;
  ASSERT_TRUE(x.SaveToFile(wxString::FromUTF8(file), problem)) << problem;
  Reset(serial);
  Reset(pst);

  OVExperiment reopened;
  ASSERT_TRUE(reopened.LoadFromFile(wxString::FromUTF8(file), problem)) << problem;
  std::thread press([&] {
    // The trigger arrives, then the box reports line 2.
    std::string got;
    const double end = Now() + 3000;
    while (got.find('T') == std::string::npos && Now() < end) got += out.Receive(20);
    box.Send("\x04");
  });
  std::string error;
  ASSERT_TRUE(Run(reopened, error)) << error;
  press.join();
  EXPECT_EQ(out.HostBaud(), 9600);
  EXPECT_EQ(OVSdkSerialOutput::m_SerialPort.m_DataBits, 7);
  EXPECT_EQ(box.HostBaud(), 9600);
  EXPECT_EQ(box.Receive(100).substr(0, 1), "\xE0");
  EXPECT_EQ(RTs().size(), 1u);
  EXPECT_EQ(OVSdkSerialOutput::GetCurrentSettings()->GetPortConfig().m_PortName, wxString::FromUTF8(out.Path()));
}

TEST_F(SerialRun, BoxResponseTimesMatchTheWriteTimes) {
  const int trials = 12;
  OVExperiment x;
  Fill(x, trials);
  OVSdkSerialOutput::GetCurrentSettings()->GetPortConfig() = OVHwSerialPortConfigInfo(wxString::FromUTF8(out.Path()));
  pst.GetSettings()->GetPortConfig() = OVHwSerialPortConfigInfo(wxString::FromUTF8(box.Path()));
  // The engine's onsets (run timer) from its timing lines.
  std::vector<double> onsets;
  double started = 0;
  SetUserDebugLogSink([&](const wxString& line) {
    const std::string text(line.utf8_str());
    if (text.find("Run started") != std::string::npos) started = std::atof(text.c_str());
    const size_t at = text.find("Event 1: trigger, onset ");
    if (at != std::string::npos) onsets.push_back(started + std::atof(text.c_str() + at + 24));
  });
  // A pseudo-terminal hands bytes over in a kernel worker of normal priority, which a busy
  // machine holds up for several ms: a second one, written right after each press and read at
  // once, shows how late each press could be read at all.
  serialpty::Pty probe;
  const int probeEnd = ::open(probe.Path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(probeEnd, 0);
  termios raw{};
  ::tcgetattr(probeEnd, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(probeEnd, TCSANOW, &raw);
  std::vector<double> probeSent, probeArrived;
  std::thread probeReader([&] {
    Orvane::OVRunPriority readerPriority;
    for (int i = 0; i < trials; ++i) {
      pollfd p{probeEnd, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) break;
      char byte;
      if (::read(probeEnd, &byte, 1) != 1) break;
      probeArrived.push_back(Now());
    }
  });
  std::vector<double> written;
  std::thread press([&] {
    // The box is a device with a clock of its own: a busy machine must not hold its presses back
    // past the event they answer.
    Orvane::OVRunPriority boxPriority;
    for (int i = 0; i < trials; ++i) {
      pollfd p{out.Master(), POLLIN, 0};
      const double give = Now() + 3000;
      std::string got;
      while (got.find('T') == std::string::npos && Now() < give)
        if (::poll(&p, 1, 5) > 0) got += out.Receive(0);
      const double seen = Now();
      const double due = seen + 20 + 3 * (i % 5);
      while (Now() < due) std::this_thread::yield();
      box.Send(std::string(i % 2 ? "\x01" : "\x02", 1));
      written.push_back(Now());
      probe.Send("p");
      probeSent.push_back(Now());
      usleep(3000);
      box.Send(std::string("\x00", 1));
    }
  });
  std::string error;
  ASSERT_TRUE(Run(x, error)) << error;
  press.join();
  probeReader.join();
  ::close(probeEnd);
  SetUserDebugLogSink(boost::function<void(const wxString&)>());
  const std::vector<double> rts = RTs();
  ASSERT_EQ(rts.size(), written.size());
  ASSERT_EQ(onsets.size(), written.size());
  std::vector<double> truth;
  for (size_t i = 0; i < written.size(); ++i) truth.push_back(written[i] - onsets[i]);
  std::vector<double> err;
  std::string all;
  for (size_t i = 0; i < rts.size(); ++i) {
    // Early is always an error; late only by more than the probe's hand-over.
    const double handOver = probeArrived.size() == rts.size() ? std::max(0.0, probeArrived[i] - probeSent[i]) : 0;
    const double off = rts[i] - truth[i];
    err.push_back(off < 0 ? -off : std::max(0.0, off - handOver));
    all += std::to_string(rts[i] - truth[i]) + " (hand-over " + std::to_string(handOver) + ") ";
  }
  std::sort(err.begin(), err.end());
  EXPECT_LE(err[err.size() / 2], 1.0) << "median error (lateness beyond the hand-over) in ms; recorded - true: " << all;
}

// A pad searched for at the start of a run never probes the port of the experiment's
// serial-output event (listed first, so it would be tried first): the equipment there gets the
// event's bytes and nothing else. With no other port the run does not start, and says why.
TEST_F(SerialRun, ThePadSearchLeavesTheSerialOutputPortAlone) {
  kvdsim::KvdSimulator padSim;
  OVHwKvdDevice kvd(wxString::FromUTF8(std::getenv("OV_SOURCE_DIR")) + "/PICommon/KVD/devconfig");
  OVSdkQPx60Input pad;
  pad.SetHwDevicePtr(&kvd, 1);
  for (const bool padPortListed : {true, false}) {
    SCOPED_TRACE(padPortListed ? "the pad's port is listed" : "only the output's port");
    OVExperiment x;
    x.LoadInputPlugin(2011);
    auto* b = Add<OVBlock>(x, "B");
    auto* t = Add<OVTrial>(x, "T");
    b->LinkChild(t);
    OVSdkSerialOutputObject trigger;
    trigger.SetStringOutput("T", 2);
    AddTrigger(x, t, trigger);
    OVSdkSerialOutput::GetCurrentSettings()->GetPortConfig() = OVHwSerialPortConfigInfo(wxString::FromUTF8(out.Path()));
    ASSERT_TRUE(KeepChangedPlugInSettings(x, serial));
    // The pad was never found: no port is remembered for it.
    boost::shared_ptr<OVSdkKvdInputSettings> never(new OVSdkKvdInputSettings);
    never->SetModelID(3002);
    never->GetPortConfig().m_Baud = OVSdkKvdInputSettings::kNoPortFound;
    pad.SettingsManager()->ApplySettingsSuiteToCurrentPluginState(never);
    ASSERT_TRUE(KeepChangedPlugInSettings(x, pad));
    const std::string listed = out.Path() + (padPortListed ? ":" + padSim.Path() : "");
    setenv("OV_SERIAL_PORTS", listed.c_str(), 1);
    padSim.ClearRecord();
    ovtest::LogCapture log;
    std::string error, received;
    bool ran = false;
    // A busy machine can hold the pad's answers up past the time allowed: such a run is made again.
    for (int attempt = 0; attempt < (padPortListed ? 3 : 1) && !ran; ++attempt) {
      ran = BuildAndRun(x, LookupOf({{1020, &serial}}, {{2011, &pad}}, {&OVHwSerialPort::GetSerialPortDevice(), &kvd}),
                        false, error);
      received += out.Receive(100);
    }
    unsetenv("OV_SERIAL_PORTS");
    EXPECT_EQ(received, padPortListed ? "T" : "");
    EXPECT_EQ(ran, padPortListed) << error << log.text;
    EXPECT_EQ(padSim.CommandsStartingWith("____c1").empty(), !padPortListed);
    EXPECT_EQ(log.Count("Orvane did not look for the \"QP-x60"), padPortListed ? 0u : 1u) << log.text;
    pad.OnEndExperiment();
    kvd.OnEndExperiment();
  }
}
