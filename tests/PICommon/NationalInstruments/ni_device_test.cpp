// The National Instruments device against the simulated support plug-in: task names and line
// writes, missing or unloadable support plug-ins, a model whose board is missing, closing order,
// board choice by name, port directions and their stored form.
#include "NiRig.h"
#include "OVSdkDigitalOutput.h"
#include "ExperimentBuilding.h"
#include "OVNISimulatedBoards.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

#include "LogCapture.h"

#include <gtest/gtest.h>
#include <wx/datstrm.h>
#include <wx/ffile.h>
#include <wx/fileconf.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/mstream.h>

#include <cstdlib>

using namespace OrvaneSDK;
using namespace nitest;
using ovtest::LogCapture;

// Takes the device through the steps of an experiment on simulated boards and checks what reaches
// them. The usual path is to add boards, mark ports as used with SetDeviceUsageInfo, call
// OnStartExperiment, write or read lines through the open connection's index, and call
// OnEndExperiment to release the tasks. The NiRig fixture resets the simulator, the task counter
// and the configuration before each test that uses it. Tests of the support plug-in point
// OV_NI_SUPPORT_DIR at a folder of their own before the device loads it. Stored settings are
// checked as raw bytes, and the final test reads the shipped model files without the fixture.
WX_TEST_ENVIRONMENT_BASE();

TEST_F(NiRig, TaskNamesAndLineWrites) {
  ASSERT_EQ(device->GetNumberOfModels(), 2u);
  // The two model files write their codes as 1A2B and 0x7777, so this pair shows that both forms
  // are read as hexadecimal.
  EXPECT_EQ(Model(2001)->GetModelCode(), 0x1A2B);
  EXPECT_EQ(Model(2002)->GetModelCode(), 0x7777);
  // PCI/B comes first in file order and has an output port too, so the preference for 2001 does
  // not come from position.
  EXPECT_EQ(device->GetPreferredDigitalOutputModelPtr(), Model(2001));
  AddBoard("Dev1", "USB-X", 0x1A2B);
  nisim::Boards::Get().boards[0].inputs[1] = 0x81;
  // Two ports of one model are marked as used, yet only one task is expected below: the task
  // belongs to the model, not to the port.
  device->SetDeviceUsageInfo(2001, 0, "code", 0);
  device->SetDeviceUsageInfo(2001, 1, "code", 0);
  ASSERT_EQ(device->OnStartExperiment(necessities), 0);
  ASSERT_EQ(nisim::Boards::Get().taskNames.size(), 1u);
  // The 1 is the counter value set by the fixture, and 6699 is the model code 0x1A2B in decimal.
  EXPECT_EQ(nisim::Boards::Get().taskNames[0], "Orvane Internal Task 1   Configured for USB-X  ID 6699");
  // The simulator records 1 for an output and 0 for an input, following the flags 0x102 and 0x201
  // in the model file.
  EXPECT_EQ(nisim::Boards::Get().boards[0].directions[0], 1);
  EXPECT_EQ(nisim::Boards::Get().boards[0].directions[1], 0);

  const int c = device->FindOpenConnectionIndex(2001);
  ASSERT_GE(c, 0);
  // Looks the value up again on each call, so every step sees what the latest write left on port
  // 0.
  auto written = [] { return int(nisim::Boards::Get().boards[0].written[0]); };
  // Each step starts from the result of the one before. Setting 0x05 with keep turns 0x02 into
  // 0x07, and clearing 0x05 with keep goes back to 0x02. Without keep the unnamed lines take the
  // opposite state, so clearing 0x05 raises the rest to 0xFA. The last step names nine lines on an
  // eight-line port, and the ninth bit is dropped.
  struct {
    bool set;
    unsigned lines;
    bool keep;
    int expected;
  } steps[] = {{true, 0x02, false, 0x02}, {true, 0x05, true, 0x07},   {false, 0x05, true, 0x02},
               {true, 0x05, false, 0x05}, {false, 0x05, false, 0xFA}, {true, 0x1FF, false, 0xFF}};
  for (auto& s : steps) {
    EXPECT_TRUE(s.set ? device->SetDigitalOutputLines(c, 0, s.lines, s.keep)
                      : device->ClearDigitalOutputLines(c, 0, s.lines, s.keep));
    EXPECT_EQ(written(), s.expected);
  }
  EXPECT_EQ(device->GetDigitalInputLines(c, 1), 129u);

  // A port that is not there, or one without a channel, is refused with a message, also when clearing
  // or reading.
  LogCapture log;
  EXPECT_FALSE(device->ClearDigitalOutputLines(c, 7, 1, true));
  EXPECT_EQ(device->GetDigitalInputLines(c, -1), 0u);
  EXPECT_FALSE(device->SetDigitalOutputLines(c, 9, 1, true));
  EXPECT_EQ(log.Count("failed to find the requested port"), 3u) << log.text;
  // The refused calls must leave the output at the value of the last good step.
  EXPECT_EQ(written(), 0xFF);

  device->OnEndExperiment();
  EXPECT_EQ(nisim::Boards::Get().liveTasks, 0);
  EXPECT_EQ(nisim::Boards::Get().liveChannels, 0);
  EXPECT_EQ(device->FindOpenConnectionIndex(2001), -1);
  EXPECT_FALSE(Model(2001)->IsInUse());
  // Ending the experiment cleared the model's in-use state, so the port has to be marked again
  // before the next start.
  device->SetDeviceUsageInfo(2001, 0, "code", 0);
  ASSERT_EQ(device->OnStartExperiment(necessities), 0);
  // The task counter runs on from one experiment to the next, so the second task gets number 2.
  // The first 22 characters end just after that digit.
  EXPECT_EQ(nisim::Boards::Get().taskNames.back().substr(0, 22), "Orvane Internal Task 2");
  device->OnEndExperiment();
}

TEST_F(NiRig, MissingOrUnloadableSupportPlugIns) {
  const wxString empty = ovtest::ScratchDir() + "/ni-none";
  wxFileName::Mkdir(empty, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  // The device already exists at this point. The change still takes effect because the folder is
  // looked up when the plug-in is loaded, not when the device is built.
  setenv("OV_NI_SUPPORT_DIR", empty.utf8_str(), 1);
  {
    LogCapture log;
    int status = 0;
    EXPECT_EQ(device->LoadCustomPlugIn(status), nullptr);
    EXPECT_EQ(status, -10);
    EXPECT_EQ(log.Count("Orvane was unable to find the \"National Instruments IO Plugin File\" file."), 1u) << log.text;
    device->SetDeviceUsageInfo(2001, 0, "code", 0);
    // The load failure's own code comes back from the start, so a caller can tell a missing
    // plug-in (-10) from a missing board (-1).
    EXPECT_EQ(device->OnStartExperiment(necessities), -10);
    device->OnEndExperiment();
  }
  // A support file whose driver library cannot be loaded.
  const wxString broken = ovtest::ScratchDir() + "/ni-broken";
  wxFileName::Mkdir(broken, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  // The file name is enough for it to be found, but its text cannot be loaded as a library. That
  // gives -11 where the empty folder gave -10.
  Write(broken + "/National Instruments IO Broken.so", "not a library");
  setenv("OV_NI_SUPPORT_DIR", broken.utf8_str(), 1);
  LogCapture log;
  int status = 0;
  EXPECT_EQ(device->LoadCustomPlugIn(status), nullptr);
  EXPECT_EQ(status, -11);
  EXPECT_EQ(log.Count("Orvane found the \"National Instruments IO Broken.so\" file but was unable to load it."), 1u)
      << log.text;
  EXPECT_EQ(log.Count("(NI-DAQmx Base)"), 1u);
}

TEST_F(NiRig, ASecondModelsMissingBoardGivesOneErrorAndConnectionsCloseLastFirst) {
  // Models go in file-name order: PCI/B first, then USB-X, whose board is missing at first.
  AddBoard("Dev1", "PCI/B", 0x7777);
  device->SetDeviceUsageInfo(2001, 0, "a", 0);
  device->SetDeviceUsageInfo(2002, 0, "b", 0);
  {
    LogCapture log;
    EXPECT_EQ(device->OnStartExperiment(necessities), -1);
    EXPECT_EQ(log.Count("Orvane couldn't find a National Instruments device connected to this computer."), 1u);
    // PCI/B was opened before USB-X failed, and the failed start leaves it open. OnEndExperiment
    // must therefore be called after a failed start too, or its task would stay alive.
    EXPECT_EQ(device->GetOpenedIndices().size(), 1u);
    EXPECT_EQ(nisim::Boards::Get().liveTasks, 1) << "the failed open's task is released";
    device->OnEndExperiment();
    EXPECT_EQ(nisim::Boards::Get().liveTasks, 0);
  }
  AddBoard("Dev2", "USB-X", 0x1A2B);
  // Drops the entries of the failed start, so the exact comparison below covers the second
  // experiment alone.
  nisim::Boards::Get().log.clear();
  device->SetDeviceUsageInfo(2001, 0, "a", 0);
  device->SetDeviceUsageInfo(2002, 0, "b", 0);
  ASSERT_EQ(device->OnStartExperiment(necessities), 0);
  const auto& names = nisim::Boards::Get().taskNames;
  // The names of the earlier start are still in this list, so the two tasks of this start are
  // taken from its end.
  ASSERT_GE(names.size(), 2u);
  const std::string first = names[names.size() - 2], second = names.back();
  device->OnEndExperiment();
  const auto& log = nisim::Boards::Get().log;
  EXPECT_EQ(log,
            (std::vector<std::string>{"start " + first, "start " + second, "release " + second, "release " + first}));
}

TEST_F(NiRig, BoardChosenByDeviceNameWithSlashInTheModelName) {
  AddBoard("Dev1", "USB-X", 0x1A2B);
  // Dev2 and Dev3 share the model code and have no product name, so only the stored device name
  // can tell them apart.
  AddBoard("Dev2", "", 0x7777);
  AddBoard("Dev3", "", 0x7777);
  // wxConfig takes a slash as a group separator. Escaped as %2F, the name stays one group;
  // unescaped, the settings would land in a group PCI with a subgroup B, which the HasGroup check
  // below rules out.
  EXPECT_EQ(OVHwNatInstModel::ConfigKey("PCI/B", "Autodetect"), "/NationalInstruments/PCI%2FB/Autodetect");
  config->Write(OVHwNatInstModel::ConfigKey("PCI/B", "Autodetect"), "No");
  config->Write(OVHwNatInstModel::ConfigKey("PCI/B", "DeviceName"), "Dev3");
  EXPECT_FALSE(config->HasGroup("/NationalInstruments/PCI"));
  device->SetDeviceUsageInfo(2002, 0, "b", 0);
  ASSERT_EQ(device->OnStartExperiment(necessities), 0);
  // Dev3 was added third, and board numbers count from 0.
  EXPECT_EQ(Model(2002)->GetBoardNum(), 2);
  device->OnEndExperiment();
  // Only known words for "no" switch to the manual choice, in upper or lower case. Unknown words,
  // a number and an empty value leave auto-detection on.
  struct {
    const char* value;
    bool manual;
  } words[] = {{"No", true}, {"OFF", true}, {"disable", true}, {"maybe", false}, {"1", false}, {"", false}};
  for (auto& w : words) EXPECT_EQ(OVHwNatInstModel::IsFalseWord(w.value), w.manual) << w.value;
}

namespace {
// Returns exactly the bytes that the settings write, so tests can check their length and patch
// single fields.
std::vector<char> SaveSettings(OVHwNatInstSettings& s) {
  wxMemoryOutputStream mem;
  {
    wxDataOutputStream out(mem);
    s.OnSaveToFile(out);
  }
  std::vector<char> v(size_t(mem.GetLength()));
  mem.CopyTo(v.data(), v.size());
  return v;
}
// The stream reads straight from the vector without copying it, so the bytes must live until the
// load is done. The result is false when the settings report a failed read.
bool LoadSettings(const std::vector<char>& bytes, OVHwNatInstSettings& s) {
  wxMemoryInputStream mem(bytes.data(), bytes.size());
  wxDataInputStream in(mem);
  PlugInSettingsStreamingHelper helper(in, 33);
  return s.OnLoadFromFile(&helper);
}
}  // namespace

TEST_F(NiRig, DirectionsAndTheirStoredForm) {
  OVHwNatInstSettings empty;
  std::vector<char> bytes = SaveSettings(empty);
  // With no records only the 32-bit record count is written.
  EXPECT_EQ(bytes.size(), 4u);
  OVHwNatInstSettings none;
  ASSERT_TRUE(LoadSettings(bytes, none));
  EXPECT_TRUE(none.GetRecords().empty());

  OVHwNatInstSettings s;
  EXPECT_EQ(s.GetPortMode(Model(2001), 0), 1) << "from the port flags";
  EXPECT_EQ(s.GetPortMode(Model(2001), 1), 0);
  EXPECT_EQ(s.GetPortMode(Model(2001), 5), -1) << "no such port";
  s.SetPortMode(Model(2001), 5, 1);  // ignored
  // Only port 1 is set here, but the saved record carries a direction for each port of the model.
  // Port 0 is filled in from its flags, which is why both last bytes are 1.
  s.SetPortMode(Model(2001), 1, 1);
  bytes = SaveSettings(s);
  // u32 1, u8 1, i32 2001, the name, u32 2, then 01 01.
  ASSERT_EQ(bytes.size(), 4u + 1 + 4 + 4 + 5 + 4 + 2);
  EXPECT_EQ(bytes[bytes.size() - 2], 1);
  EXPECT_EQ(bytes.back(), 1);

  // A record of a model no file defines: one warning, the next record is read.
  OVHwNatInstSettings two;
  // The model file makes this port an output, so reading 0 back later proves that the value came
  // from the stored bytes.
  two.SetPortMode(Model(2002), 0, 0);
  std::vector<char> second = SaveSettings(two);
  // Builds a two-record buffer by hand: the count becomes 2, the first record's model ID becomes
  // 4242, and the second record is added without its own leading count.
  std::vector<char> both = bytes;
  const int count = 2;
  wxMemoryOutputStream c;
  {
    // Written through the same stream class as the settings, so the patched number has the byte
    // order that the loader expects.
    wxDataOutputStream out(c);
    out.Write32(count);
  }
  c.CopyTo(both.data(), 4);
  const int lost = 4242;
  wxMemoryOutputStream id;
  {
    wxDataOutputStream out(id);
    out.Write32(lost);
  }
  // Offset 5 skips the 32-bit count and the single byte before the model ID.
  id.CopyTo(both.data() + 5, 4);
  both.insert(both.end(), second.begin() + 4, second.end());
  LogCapture log;
  OVHwNatInstSettings back;
  // A record with an unknown model is dropped with a warning, but the load as a whole still
  // succeeds.
  ASSERT_TRUE(LoadSettings(both, back));
  EXPECT_EQ(log.Count("with model ID 4242.  Orvane could not find a matching device configuration file."), 1u)
      << log.text;
  ASSERT_EQ(back.GetRecords().size(), 1u);
  EXPECT_EQ(back.GetRecords()[0]->m_ModelID, 2002);
  EXPECT_EQ(back.GetPortMode(Model(2002), 0), 0);
  // Cut short: a failure, not a silent success.
  OVHwNatInstSettings cut;
  // One byte short means that the direction of the last port is missing.
  EXPECT_FALSE(LoadSettings(std::vector<char>(bytes.begin(), bytes.end() - 1), cut));

  // Directions become port flags.
  device->SettingsManager()->ApplySettingsSuiteToCurrentPluginState(
      boost::shared_ptr<Interface_PlugInSettings>(new OVHwNatInstSettings(s)));
  EXPECT_TRUE(Model(2001)->GetPortByIndex(1)->HasAllFlags(0x102));
  // 0x200 is part of the input flags 0x201, so it has to go when the port becomes an output;
  // adding 0x102 alone would leave the port marked both ways.
  EXPECT_FALSE(Model(2001)->GetPortByIndex(1)->HasAllFlags(0x200));
}

TEST_F(NiRig, DigitalOutputEventsDriveTheSimulatedLines) {
  AddBoard("Dev1", "USB-X", 0x1A2B);
  OVSdkDigitalOutput digital;
  digital.SetHwDevicePtr(device.get(), 1);
  Orvane::OVCompiledExperiment run{boost::function<void(bool, bool)>()};
  const struct {
    int action;
    unsigned value;
    int remaining;
  } events[] = {{1, 0x05, 1018}, {2, 0x01, 1018}, {1, 0x80, 1017}};
  std::vector<OVSdkEventInstance*> objects;
  for (auto& e : events) {
    auto* obj = static_cast<OVSdkDigitalOutObject*>(digital.CreateNewEventObject());
    obj->SetRequiredHwPlugInID(3220);
    obj->m_ModelID = 2001;
    obj->m_Port = 0;
    obj->m_Action = e.action;
    obj->m_Value = e.value;
    obj->m_RemainingLines = e.remaining;
    objects.push_back(obj);
  }
  Orvane::PlanOneTrial(run, digital, objects);
  OVSdkBase* d = device.get();
  // Events name their device by the ID 3220, and the run finds it through this function. Both
  // lookups must be in place before Run.
  run.Setup().findDevice = [d](int id) -> OVSdkBase* { return id == 3220 ? d : nullptr; };
  run.Setup().allDevices = [d] { return std::vector<OVSdkBase*>{d}; };
  ASSERT_TRUE(run.Run(false, false)) << run.GetResult().error;
  // The simulator's log also holds the start and release of tasks, so only the writes are picked
  // out, in order.
  std::vector<std::string> writes;
  for (auto& l : nisim::Boards::Get().log)
    if (l.rfind("write", 0) == 0) writes.push_back(l);
  EXPECT_EQ(writes, (std::vector<std::string>{"write Dev1 0 5", "write Dev1 0 4", "write Dev1 0 128"}));
  // The test never ends the experiment itself; the run has to release the task on its own.
  EXPECT_EQ(nisim::Boards::Get().liveTasks, 0);

  // An input direction set in the settings takes the port away from output.
  OVHwNatInstDevice::CurrentSettings()->SetPortMode(Model(2001), 0, 0);
  // Changing the settings alone leaves the models as they are; this call carries the stored
  // directions into the port flags.
  device->ApplyUserSettingsToModelObjects();
  EXPECT_FALSE(Model(2001)->GetPortByIndex(0)->HasAllFlags(0x102));
  EXPECT_TRUE(Model(2001)->GetPortByIndex(0)->HasAllFlags(0x201));
}

// The Comedi support plug-in: without a board (no $OV_COMEDI_DEVICE and no /dev/comedi*) a used
// model reports its missing board; with the board $OV_COMEDI_DEVICE names, port 0 takes writes.
TEST_F(NiRig, ComediSupportPlugIn) {
  const char* plugins = std::getenv("OV_PLUGIN_DIR");
  const wxString module = wxString::FromUTF8(plugins ? plugins : ".") + "/National Instruments IO Comedi.so";
  if (!wxFileName::FileExists(module)) GTEST_SKIP() << "built without comedilib";
  const wxString dir = ovtest::ScratchDir() + "/ni-comedi";
  wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  // The module is copied into a folder of its own so that the loader meets this one and not the
  // simulated support plug-in.
  wxCopyFile(module, dir + "/National Instruments IO Comedi.so");
  setenv("OV_NI_SUPPORT_DIR", dir.utf8_str(), 1);
  int status = 0;
  OVNationalInstrumentsIO* io = device->LoadCustomPlugIn(status);
  ASSERT_TRUE(io) << status;
  const char* board = std::getenv("OV_COMEDI_DEVICE");
  wxString name, product;
  short number = 0;
  if (!board) {
    // Without a named board the test goes on only if none is found, because writing to a board
    // that nobody named could disturb real hardware.
    if (io->GetDeviceInfo(0, name, product, number))
      GTEST_SKIP() << "a Comedi board is present; name it in OV_COMEDI_DEVICE";
    LogCapture log;
    config->Write(OVHwNatInstModel::ConfigKey("USB-X", "Autodetect"), "true");
    device->SetDeviceUsageInfo(2001, 0, "a", 0);
    EXPECT_EQ(device->OnStartExperiment(necessities), -1);
    EXPECT_EQ(log.Count("Orvane couldn't find a National Instruments device connected to this computer."), 1u);
    device->OnEndExperiment();
    return;
  }
  ASSERT_TRUE(io->GetDeviceInfo(0, name, product, number));
  config->Write(OVHwNatInstModel::ConfigKey("USB-X", "Autodetect"), "false");
  // Auto-detection is off and the board goes by its reported name, so it need not match the model
  // code of USB-X.
  config->Write(OVHwNatInstModel::ConfigKey("USB-X", "DeviceName"), name);
  device->SetDeviceUsageInfo(2001, 0, "a", 0);
  ASSERT_EQ(device->OnStartExperiment(necessities), 0);
  const int c = device->FindOpenConnectionIndex(2001);
  EXPECT_TRUE(device->SetDigitalOutputLines(c, 0, 0x5A, false));
  // 0x5A less 0x0A leaves 0x50 on the port. Only the success of the two calls is checked, as there
  // is no simulator to read the lines back from.
  EXPECT_TRUE(device->ClearDigitalOutputLines(c, 0, 0x0A, true));
  device->OnEndExperiment();
}

// The shipped model files: the preferred model 2001 and a common USB board, each with three
// eight-line ports that start as outputs.
TEST(NiModels, ShippedFilesGiveThePreferredModelAndAUsbBoard) {
  LogCapture log;
  OVHwNatInstDevice device(wxString::FromUTF8(std::getenv("OV_SOURCE_DIR")) + "/PICommon/NationalInstruments/devconfig");
  // Reading the shipped files must not log anything, so a warning about any file in the folder
  // fails the test.
  EXPECT_EQ(log.text, "");
  struct {
    unsigned id;
    const char* name;
    unsigned code;
  } models[] = {{2001, "PCI-6503", 0x17D0}, {2002, "USB-6501", 0x718A}};
  for (const auto& m : models) {
    auto* model = dynamic_cast<OVHwNatInstModel*>(device.GetModelPtrByID(m.id));
    ASSERT_TRUE(model) << m.name;
    EXPECT_EQ(model->GetName(), m.name);
    EXPECT_EQ(model->GetModelCode(), m.code);
    ASSERT_EQ(model->GetNumberOfPorts(), 3u);
    for (unsigned j = 0; j < 3; ++j) {
      EXPECT_EQ(model->GetPortByIndex(j)->GetNumberOfLines(), 8);
      EXPECT_TRUE(model->GetPortByIndex(j)->HasAllFlags(OVHwPort::kOutput));
    }
  }
  EXPECT_EQ(device.GetPreferredDigitalOutputModelPtr(), device.GetModelPtrByID(2001));
  // The same model is preferred for input although its ports start as outputs.
  EXPECT_EQ(device.GetPreferredDigitalInputModelPtr(), device.GetModelPtrByID(2001));
}
