// dv-KVD: models from configuration files, auto-detection over simulated devices, the mode
// switch question, opening and configuring models for a run, accessory settings.
#include "OVHwKvdDevice.h"
#include "KvdSimulator.h"

#include "OrvaneSDK/OVSdkQuestions.h"
#include "OrvaneSDK/OVTimer.h"

#include "LogCapture.h"
#include "TestScratch.h"

#include <gtest/gtest.h>
#include <wx/datstrm.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include <cstdlib>
#include <fstream>
#include <memory>

using namespace OrvaneSDK;

namespace {

class ScratchFolder {
 public:
  ScratchFolder() {
    m_Path = ovtest::NewScratchFolder("ovkvd");
  }
  ~ScratchFolder() { std::system(("rm -rf '" + m_Path + "'").c_str()); }
  void Write(const std::string& name, const std::string& text) const { std::ofstream(m_Path + "/" + name) << text; }
  wxString Path() const { return wxString::FromUTF8(m_Path); }

 private:
  std::string m_Path;
};

std::string PadFile(int id, const std::string& extra = "", int product = 2, int model = 2) {
  return "[DeviceInfo]\nDeviceID=" + std::to_string(id) + "\nName=Pad " + std::to_string(id) +
         "\nKvdProductID=" + std::to_string(product) + "\nKvdModelID=" + std::to_string(model) + "\nNumberOfPorts=2\n" +
         extra +
         "\n[Port0]\nID=0\nName=Accessory\nLines=4\nFlags=0x002\n[Port1]\nID=1\nName=Buttons\nLines=4\nFlags=1\n"
         "KvdDeviceKeyMap1=0\nKvdDeviceKeyMap2=65\n";
}

// Collects error and warning lines while alive.
using ovtest::LogCapture;

struct Ports {
  explicit Ports(const std::vector<kvdsim::KvdSimulator*>& sims) {
    std::string list;
    for (auto* s : sims) list += (list.empty() ? "" : ":") + s->Path();
    setenv("OV_SERIAL_PORTS", list.c_str(), 1);
  }
  ~Ports() { unsetenv("OV_SERIAL_PORTS"); }
};

struct Answers {
  explicit Answers(bool yes) {
    OVSdkQuestions::SetAnswerer([this, yes](const wxString& q) {
      asked.push_back(q);
      return yes;
    });
  }
  ~Answers() { OVSdkQuestions::SetAnswerer(boost::function<bool(const wxString&)>()); }
  std::vector<wxString> asked;
};

class User : public OVSdkBase {
 public:
  int GetPlugInID() const override { return 2011; }
};

}  // namespace

TEST(KvdModels, ConfigurationFileKeys) {
  ScratchFolder dir;
  dir.Write("KVD a.devconfig", PadFile(3001,
                                       "IgnoreModelIDReading= yes\n[DeviceOptions]\nKvdDigitalOutputCommand= m \n"
                                       "KvdIgnoreSerialPorts=/dev/a,,/dev/b, /dev/c\n"));
  dir.Write("KVD b.devconfig", PadFile(3002, "IgnoreModelIDReading=no\n[DeviceOptions]\nKvdDigitalOutputCommand=mh\n"));
  dir.Write("KVD c.devconfig", PadFile(3003));
  dir.Write("KVD bad.devconfig", "[DeviceInfo]\nDeviceID=3009\nName=Broken\nNumberOfPorts=99\n");
  dir.Write("Other.devconfig", PadFile(3010));
  LogCapture log;
  OVHwKvdDevice device(dir.Path());
  EXPECT_EQ(device.GetNumberOfModels(), 3u);
  EXPECT_NE(log.text.find("KVD bad.devconfig"), std::string::npos) << log.text;

  OVHwKvdModel* a = device.ReturnTargetedKvdModelInfo(3001);
  OVHwKvdModel* b = device.ReturnTargetedKvdModelInfo(3002);
  OVHwKvdModel* c = device.ReturnTargetedKvdModelInfo(3003);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(a->GetParentPlugInHwDeviceID(), 3100u);
  EXPECT_EQ(a->GetKvdModelID(), OVHwKvdModel::kAnyModelID);
  EXPECT_TRUE(a->IsConsideredMatchingWithModelId(77));
  EXPECT_EQ(b->GetKvdModelID(), 2);
  EXPECT_FALSE(b->IsConsideredMatchingWithModelId(3));
  EXPECT_EQ(a->GetOutputCommandChar(), 'm');
  EXPECT_EQ(b->GetOutputCommandChar(), 'm');
  EXPECT_EQ(c->GetOutputCommandChar(), 'a');
  EXPECT_FALSE(a->ShouldCheckSerialPort("/dev/a"));
  EXPECT_FALSE(a->ShouldCheckSerialPort("/dev/b"));
  EXPECT_TRUE(a->ShouldCheckSerialPort("/dev/c"));  // the blank stays in front of the ignored name
  EXPECT_FALSE(a->ShouldCheckSerialPort(" /dev/c"));
  EXPECT_EQ(a->GetKeyMapEntry(2), 65);
  EXPECT_EQ(a->GetKeyMapEntry(3), -1);
  EXPECT_EQ(a->GetInterByteDelay(), 1.5);
  ASSERT_EQ(a->GetNumberOfPorts(), 2u);
  EXPECT_EQ(a->GetPortByIndex(0)->GetNumberOfLines(), 4);
  EXPECT_EQ(device.GetModelPtrByID(3010), nullptr);  // not a "KVD *" file

  for (const char* yes : {"yes", " True", "1", "Y"}) EXPECT_TRUE(OVHwKvdModel::InterpretStringAsBoolean(yes)) << yes;
  for (const char* no : {"no", "0", "false", ""}) EXPECT_FALSE(OVHwKvdModel::InterpretStringAsBoolean(no)) << no;
}

TEST(KvdModels, ShippedFilesDescribeThePadsAndThePulsegate) {
  OVHwKvdDevice device(wxString::FromUTF8(std::getenv("OV_SOURCE_DIR")) + "/PICommon/KVD/devconfig");
  for (unsigned id : {3001u, 3002u, 3003u, 3004u}) {
    OVHwKvdModel* m = device.ReturnTargetedKvdModelInfo(id);
    ASSERT_TRUE(m) << id;
    EXPECT_EQ(m->GetProductID(), 2);
    EXPECT_EQ(m->GetKeyMapEntry(1), 0);
  }
  OVHwKvdModel* gate = device.ReturnTargetedKvdModelInfo(3051);
  ASSERT_TRUE(gate);
  EXPECT_EQ(gate->GetName(), "Pulsegate");
  EXPECT_EQ(gate->EnumeratePorts(0, 0x102)->GetNumberOfLines(), 8);
  EXPECT_FALSE(device.HasSetupDialog(3051));
  EXPECT_TRUE(device.HasSetupDialog(3002));
}

class KvdDetection : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("KVD pad.devconfig", PadFile(3002));
    dir.Write("KVD gate.devconfig",
              "[DeviceInfo]\nDeviceID=3051\nName=Pulsegate\nKvdProductID=5\nKvdModelID=1\nNumberOfPorts=1\n"
              "[DeviceOptions]\nKvdDigitalOutputCommand=m\n[Port0]\nID=0\nName=Codes\nLines=8\nFlags=0x102\n");
    device.reset(new OVHwKvdDevice(dir.Path()));
    OVHwKvdDevice::GetSettingsMgr().ApplySettingsSuiteToCurrentPluginState(
        boost::shared_ptr<Interface_PlugInSettings>(new OVSdkAccessoryConnSettings));
  }
  void TearDown() override { OVSdkQuestions::SetUnattended(false); }
  ScratchFolder dir;
  std::unique_ptr<OVHwKvdDevice> device;
};

// A device answers a probe at once, but a busy machine can hold the answer up past the time the
// search allows for it: then the device is not seen and nothing is asked. Such a search is made
// again with new devices, at most three times (a device seen only at a later rate was also late);
// `search(last)` returns false to have it made again, which it may only do before the last time,
// when it checks everything.
template <typename Search>
void SearchAgainIfAnswerCameLate(Search search) {
  for (int attempt = 0; attempt < 3; ++attempt)
    if (search(attempt == 2)) return;
}

TEST_F(KvdDetection, Tries115200OnEveryPortBefore19200AndSkipsIgnoredPorts) {
  SearchAgainIfAnswerCameLate([&](bool last) {
    kvdsim::Config slow, fast;
    slow.baud = 19200;
    fast.baud = 115200;
    kvdsim::KvdSimulator first(slow), second(fast);
    Ports ports({&first, &second});
    wxString port;
    int baud = 0;
    OVHwKvdModel* found = device->AutoDetect(nullptr, 3002, "Pad", port, baud, 0);
    if ((!found || port != second.Path()) && !last) return false;
    EXPECT_EQ(found, device->ReturnTargetedKvdModelInfo(3002));
    EXPECT_EQ(port, second.Path());
    EXPECT_EQ(baud, 115200);
    EXPECT_EQ(first.CommandsStartingWith("____c1").size(), 1u);  // probed at 115200 only

    // With the second port on the model's ignore list the first is found at its own rate.
    ScratchFolder other;
    other.Write("KVD pad.devconfig", PadFile(3002, "[DeviceOptions]\nKvdIgnoreSerialPorts=" + second.Path() + "\n"));
    OVHwKvdDevice ignoring(other.Path());
    second.ClearRecord();
    port.clear();
    baud = 0;
    found = ignoring.AutoDetect(nullptr, 3002, "Pad", port, baud, 0);
    if ((!found || baud != 19200) && !last) return false;
    EXPECT_TRUE(found);
    EXPECT_EQ(port, first.Path());
    EXPECT_EQ(baud, 19200);
    EXPECT_TRUE(second.Commands().empty());
    return true;
  });
}

TEST_F(KvdDetection, ModeSwitchIsAskedBeforeAnythingIsSent) {
  struct Case {
    bool yes;
    bool found;
    const char* sent;
    char modeAfter;
  } cases[] = {{false, false, "c11", '1'}, {true, true, "c10", '0'}};
  for (const Case& c : cases) {
    SearchAgainIfAnswerCameLate([&](bool last) {
      kvdsim::Config config;
      config.mode = '1';
      config.baud = 115200;  // met once
      kvdsim::KvdSimulator sim(config);
      Ports ports({&sim});
      Answers answers(c.yes);
      wxString port;
      int baud = 0;
      const bool found =
          device->AutoDetect(nullptr, 3002, "Pad", port, baud, OVHwKvdDevice::kAskBeforeSwitching) != nullptr;
      const bool answeredInTime = !answers.asked.empty() && sim.CommandsStartingWith("____c1").size() == 1;
      if (!answeredInTime && !last) return false;
      EXPECT_EQ(found, c.found);
      EXPECT_EQ(answers.asked.size(), 1u);
      auto modes = sim.CommandsStartingWith("c1");
      EXPECT_EQ(modes.size(), 1u) << c.yes;
      if (modes.size() == 1) {
        EXPECT_EQ(modes[0].command, c.sent);
      }
      EXPECT_EQ(sim.Mode(), c.modeAfter);
      return true;
    });
  }
}

// A reply to an earlier command that came late, after the port's flush, reaches the probe ahead of
// its answer: the device in KVD mode is found as it is, nothing asked and nothing switched.
TEST_F(KvdDetection, ALateReplyAheadOfTheProbeAnswerIsNotTakenForTheMode) {
  for (const char* late : {"2", "ok", "255\r"}) {
    kvdsim::Config config;
    config.beforeProbeAnswer = late;
    kvdsim::KvdSimulator sim(config);
    Ports ports({&sim});
    Answers answers(false);
    wxString port;
    int baud = 0;
    EXPECT_EQ(device->AutoDetect(nullptr, 3002, "Pad", port, baud, OVHwKvdDevice::kAskBeforeSwitching),
              device->ReturnTargetedKvdModelInfo(3002))
        << late;
    EXPECT_TRUE(answers.asked.empty()) << late << ": " << (answers.asked.empty() ? wxString() : answers.asked[0]);
    EXPECT_TRUE(sim.CommandsStartingWith("c1").empty()) << late;
  }
}

// A pseudo-terminal answers at every rate and one device stands for every candidate model: the
// user is asked once, the device switched at most once and put back at most once.
TEST_F(KvdDetection, ADeviceInAnotherModeIsAskedAboutAndSwitchedOncePerSearch) {
  dir.Write("KVD four.devconfig", PadFile(3001, "", 2, 4));
  OVHwKvdDevice pads(dir.Path());
  struct Case {
    std::vector<unsigned> ids;
    bool yes;
    bool found;
    size_t switched, putBack;
  } cases[] = {
      {{3001, 3002}, true, true, 1, 0},  // the second candidate is the device
      {{3001}, true, false, 1, 1},       // switched, not the model asked for, put back
      {{3001, 3002}, false, false, 0, 1},
  };
  for (const Case& c : cases) {
    SearchAgainIfAnswerCameLate([&](bool last) {
      kvdsim::Config config;
      config.mode = '1';
      kvdsim::KvdSimulator sim(config);
      Ports ports({&sim});
      Answers answers(c.yes);
      wxString port;
      int baud = 0;
      const bool found = pads.AutoDetect(nullptr, c.ids, "Pad", port, baud, OVHwKvdDevice::kAskBeforeSwitching);
      const bool answeredInTime = !answers.asked.empty() && sim.CommandsStartingWith("____c1").size() == 1;
      if (!answeredInTime && !last) return false;
      EXPECT_EQ(found, c.found) << c.ids.size() << c.yes;
      EXPECT_EQ(answers.asked.size(), 1u);
      EXPECT_EQ(sim.CommandsStartingWith("____c1").size(), 1u) << "probed at the first rate only";
      EXPECT_EQ(sim.CommandsStartingWith("c10").size(), c.switched);
      EXPECT_EQ(sim.CommandsStartingWith("c11").size(), c.putBack);
      return true;
    });
  }
}

TEST_F(KvdDetection, UnattendedRunsAnswerNoWithoutAsking) {
  kvdsim::Config config;
  config.mode = '1';
  kvdsim::KvdSimulator sim(config);
  Ports ports({&sim});
  Answers answers(true);
  OVSdkQuestions::SetUnattended(true);
  LogCapture log;
  wxString port;
  int baud = 0;
  EXPECT_FALSE(device->AutoDetect(nullptr, 3002, "Pad", port, baud, 6));
  EXPECT_TRUE(answers.asked.empty());
  EXPECT_TRUE(sim.CommandsStartingWith("c10").empty());
  EXPECT_EQ(log.Count("unattended"), 1u) << "once for the device, not once per baud rate: " << log.text;
}

// The experiment's other events and inputs keep their ports: a search never sends a byte there,
// even where a KVD device would answer, and says why when no other port is left. A port the
// experiment reaches through this device (the pad's own) is searched.
TEST_F(KvdDetection, PortsOfOtherEventsAndInputsAreNeverProbed) {
  kvdsim::KvdSimulator taken, other;
  const std::string takenName = taken.Path().substr(std::string("/dev/").size());  // "pts/N" names it too
  const struct {
    const char* name;
    std::vector<kvdsim::KvdSimulator*> ports;
    int takenThrough;  // the device plug-in the experiment reaches the taken port through
    bool found;
  } cases[] = {
      {"another device's port is passed over", {&taken, &other}, OVHwSerialPort::kPlugInID, true},
      {"no port is left", {&taken}, OVHwSerialPort::kPlugInID, false},
      {"the pad's own port is searched", {&taken}, OVHwKvdDevice::kPlugInID, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    taken.ClearRecord();
    other.ClearRecord();
    Ports ports(c.ports);
    const int through = c.takenThrough;
    OVHwPhySerial::PortsInUseSource before = OVHwPhySerial::SetPortsInUseSource(
        [&] { return std::vector<OVHwPortInUse>{{wxString::FromUTF8(takenName), through}}; });
    LogCapture log;
    wxString port;
    int baud = 0;
    bool found = false;
    // A busy machine can hold the pad's answer up past the time allowed for it: it is searched again.
    for (int attempt = 0; attempt < (c.found ? 3 : 1) && !found; ++attempt)
      found = device->AutoDetect(nullptr, 3002, "Pad", port, baud, 0) != nullptr;
    OVHwPhySerial::SetPortsInUseSource(before);
    EXPECT_EQ(found, c.found);
    if (through == OVHwSerialPort::kPlugInID) {
      EXPECT_EQ(taken.Commands().size(), 0u);
      EXPECT_EQ(port, found ? wxString::FromUTF8(other.Path()) : wxString());
    } else {
      EXPECT_EQ(port, wxString::FromUTF8(taken.Path()));
    }
    EXPECT_EQ(log.Count("Orvane did not look for the \"Pad\": the only serial ports of this computer (" +
                        taken.Path() + ") are used by other events or inputs of this experiment"),
              found ? 0u : 1u)
        << log.text;
  }
}

TEST_F(KvdDetection, RunStartOpensAndConfiguresTheUsedModels) {
  kvdsim::Config gate;
  gate.product = "5";
  gate.model = "1";
  kvdsim::KvdSimulator sim(gate);
  Ports ports({&sim});
  device->SetDeviceUsageInfo(3051, 0, "", 0);
  device->SetDeviceUsageInfo(3051, 0, "", 1);
  EXPECT_EQ(device->GetUsageList().size(), 1u);
  RunningExperimentNecessities n;
  ASSERT_EQ(device->OnStartExperiment(n), 0);
  const int index = device->FindOpenConnectionIndex(3051);
  ASSERT_GE(index, 0);
  // Mode 6 by default for this model: output lines on, all lines low (uninverted mask 0).
  ASSERT_TRUE(sim.WaitFor("mh", 1, 500));
  EXPECT_EQ(sim.CommandsStartingWith("a10").size(), 1u);
  EXPECT_EQ(sim.CommandsStartingWith("a01").size(), 1u);
  EXPECT_EQ(sim.LineCommands()[0].command, std::string("mh\0\0", 4));
  EXPECT_TRUE(device->SetDigitalOutputLines(index, 0, 0x81, false));
  ASSERT_TRUE(sim.WaitFor("mh", 2, 500));
  EXPECT_EQ(sim.LineCommands()[1].command, std::string("mh\x81\0", 4));
  EXPECT_EQ(device->OnEndExperiment(), 0);
  EXPECT_EQ(device->FindOpenConnectionIndex(3051), -1);
  EXPECT_TRUE(device->GetUsageList().empty());
}

TEST_F(KvdDetection, AMissingFirstModelStopsTheStart) {
  kvdsim::Config gate;
  gate.product = "5";
  gate.model = "1";
  kvdsim::KvdSimulator sim(gate);  // the Pulsegate answers; the pad is absent
  Ports ports({&sim});
  device->SetDeviceUsageInfo(3002, 0, "", 0);
  device->SetDeviceUsageInfo(3051, 0, "", 1);
  LogCapture log;
  RunningExperimentNecessities n;
  EXPECT_EQ(device->OnStartExperiment(n), OVHwKvdDevice::kNotFound);
  EXPECT_NE(log.text.find("Orvane couldn't find a \"Pad 3002\""), std::string::npos) << log.text;
  EXPECT_NE(log.text.find("then run the experiment again, or change the Digital Output events"), std::string::npos)
      << log.text;
  EXPECT_TRUE(device->GetOpenConnections().empty());
  EXPECT_TRUE(sim.CommandsStartingWith("a1").empty());  // the second model was never searched
}

TEST_F(KvdDetection, SharedConnectionStaysOpenForItsOtherUser) {
  kvdsim::KvdSimulator sim;
  User pad;
  OVHwKvdModel* model = device->ReturnTargetedKvdModelInfo(3002);
  // Opening is the precondition here; a second try covers an inquiry lost on a busy machine.
  int first = device->Open(pad, model, 115200, wxString::FromUTF8(sim.Path()));
  if (first < 0) first = device->Open(pad, model, 115200, wxString::FromUTF8(sim.Path()));
  const int second = device->Open(*device, model, 115200, wxString::FromUTF8(sim.Path()));
  ASSERT_GE(first, 0);
  EXPECT_EQ(first, second);
  EXPECT_FALSE(device->Close(first, pad, true));
  OVHwPhyKvd* c = device->FindOpenConnectionPtr(3002);
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->IsOpen());
  EXPECT_TRUE(device->SetDigitalOutputLines(first, 0, 1, false));
  device->CloseAllConnections();
}

TEST(KvdAccessorySettings, StoredFormDefaultsAndTruncation) {
  OVSdkAccessoryConnSettings s;
  EXPECT_EQ(s.GetAccessoryConnectorMode(3002), 7);
  EXPECT_EQ(s.GetAccessoryConnectorMode(3051), 6);
  s.SetAccessoryConnectorMode(3002, OVSdkAccessoryConnSettings::kModeOutput);

  wxMemoryOutputStream mem;
  {
    wxDataOutputStream out(mem);
    OVSdkAccessoryConnSettings().OnSaveToFile(out);  // an empty list: the words 0 and 1
    EXPECT_EQ(mem.GetLength(), 8);
    out.Write32(2);
    out.Write32(1);
    out.Write32(3001);
    out.Write32(5);  // the older input mode
    out.Write32(3002);
  }
  std::vector<char> bytes(size_t(mem.GetLength()));
  mem.CopyTo(bytes.data(), bytes.size());
  auto load = [&](size_t from, int version, OVSdkAccessoryConnSettings& into) {
    wxMemoryInputStream in(bytes.data() + from, bytes.size() - from);
    wxDataInputStream din(in);
    PlugInSettingsStreamingHelper helper(din, version);
    return into.OnLoadFromFile(&helper);
  };
  OVSdkAccessoryConnSettings empty, old, cut;
  EXPECT_TRUE(load(0, 36, empty));
  EXPECT_EQ(empty.GetCount(), 0u);
  EXPECT_TRUE(load(8, 22, old));  // before version 23 there is nothing to read
  EXPECT_EQ(old.GetCount(), 0u);
  EXPECT_EQ(old.GetAccessoryConnectorMode(3051), 6);
  LogCapture log;
  EXPECT_FALSE(load(8, 36, cut));  // two entries promised, one and a half stored
  EXPECT_EQ(cut.GetCount(), 1u);
  EXPECT_EQ(cut.GetAccessoryConnectorMode(3001), 7);
  EXPECT_NE(log.text.find("cut short"), std::string::npos);

  // A mode no version wrote (found by the fuzzer): refused and said, not kept as a mode.
  wxMemoryOutputStream damaged;
  {
    wxDataOutputStream out(damaged);
    for (wxUint32 word : {1u, 1u, 3002u, 67841u}) out.Write32(word);
  }
  bytes.assign(size_t(damaged.GetLength()), 0);
  damaged.CopyTo(bytes.data(), bytes.size());
  OVSdkAccessoryConnSettings unknown;
  EXPECT_FALSE(load(0, 36, unknown));
  EXPECT_EQ(unknown.GetAccessoryConnectorMode(3002), 7);
  EXPECT_NE(log.text.find("unknown mode (67841)"), std::string::npos) << log.text;

  OVSdkAccessoryConnSettings copy;
  copy.MakeEquivalentInnerStateAs(s);
  s.SetAccessoryConnectorMode(3002, OVSdkAccessoryConnSettings::kModeReflective);
  EXPECT_EQ(copy.GetAccessoryConnectorMode(3002), 6);  // nothing shared
}
