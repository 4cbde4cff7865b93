// The README's way of trying the digital-output event without hardware: $OV_NI_SUPPORT_DIR names
// the build's NISupport folder, the installed model files are read, and digital-output events on
// the preferred model find a board and write its lines. A program of its own: the simulated
// boards are as a user's process finds them (the other tests start from none).
#include "ExperimentBuilding.h"
#include "OVHwNatInst.h"
#include "OVNISimulatedBoards.h"
#include "OVSdkDigitalOutput.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

#include "LogCapture.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/fileconf.h>

#include <cstdlib>

using namespace OrvaneSDK;

WX_TEST_ENVIRONMENT_BASE();

TEST(NiSimulatedSupport, TheReadmeStepsGiveBoardsForTheDigitalOutputEvent) {
  const wxString build = wxString::FromUTF8(std::getenv("OV_TEST_BUILD_DIR"));
  setenv("OV_NI_SUPPORT_DIR", (build + "/bin/PlugIns/NISupport").utf8_str(), 1);
  delete wxConfigBase::Set(new wxFileConfig("t", "t", ovtest::ScratchDir() + "/ni.ini", wxString(),
                                            wxCONFIG_USE_LOCAL_FILE));
  ovtest::LogCapture log;
  OVHwNatInstDevice device(build + "/bin/SharedSupport/DeviceConfigs");  // the installed models

  int status = 0;
  OVNationalInstrumentsIO* io = device.LoadCustomPlugIn(status);
  ASSERT_NE(io, nullptr) << status << ": " << log.text;
  std::vector<std::string> boards;
  wxString name, product;
  short number = 0;
  for (int i = 0; io->GetDeviceInfo(i, name, product, number); ++i)
    boards.push_back(std::string((name + " " + product).utf8_str()));
  EXPECT_EQ(boards, (std::vector<std::string>{"Dev1 PCI-6503", "Dev2 USB-6501"}));

  OVSdkDigitalOutput digital;
  digital.SetHwDevicePtr(&device, 1);
  auto* raise = static_cast<OVSdkDigitalOutObject*>(digital.CreateNewEventObject());
  raise->SetRequiredHwPlugInID(OVHwNatInstDevice::kPlugInID);
  raise->m_ModelID = OVHwNatInstDevice::kPreferredModelID;
  raise->m_Action = OVSdkDigitalOutObject::kRaiseLines;
  raise->m_Value = 0x05;
  Orvane::OVCompiledExperiment run{boost::function<void(bool, bool)>()};
  Orvane::PlanOneTrial(run, digital, {raise});
  OVSdkBase* d = &device;
  run.Setup().findDevice = [d](int id) -> OVSdkBase* { return id == OVHwNatInstDevice::kPlugInID ? d : nullptr; };
  run.Setup().allDevices = [d] { return std::vector<OVSdkBase*>{d}; };
  ASSERT_TRUE(run.Run(false, false)) << run.GetResult().error << log.text;
  std::vector<std::string> writes;
  for (auto& l : nisim::Boards::Get().log)
    if (l.rfind("write", 0) == 0) writes.push_back(l);
  EXPECT_EQ(writes, (std::vector<std::string>{"write Dev1 0 5"}));
  unsetenv("OV_NI_SUPPORT_DIR");
}
