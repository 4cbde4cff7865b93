// The National Instruments device over the simulated support plug-in, with two models from
// files of the test's own and a user configuration of its own.
#pragma once

#include "OVHwNatInst.h"
#include "OVNISimulatedBoards.h"
#include "WxTestScratch.h"

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/ffile.h>
#include <wx/fileconf.h>
#include <wx/filename.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace nitest {

using namespace OrvaneSDK;

inline void Write(const wxString& path, const char* text) {
  wxFFile f(path, "wb");
  f.Write(text, strlen(text));
}

// Two models: USB-X (2001, code 1A2B; port 0 output, port 1 input with a named line 0) and PCI/B
// (2002, one output).
inline wxString ModelFolder() {
  const wxString dir = ovtest::ScratchDir() + "/ni-models";
  wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  Write(dir + "/National Instruments USB-X.devconfig",
        "[DeviceInfo]\nDeviceID=2001\nName=USB-X\nNIModelCode=1A2B\nNumberOfPorts=2\n"
        "[Port0]\nID=0\nName=port0\nLines=8\nFlags=0x102\n[Port1]\nID=1\nName=port1\nLines=8\nFlags=0x201\nLineName0="
        "Button A\n");
  Write(dir + "/National Instruments PCI B.devconfig",
        "[DeviceInfo]\nDeviceID=2002\nName=PCI/B\nNIModelCode=0x7777\nNumberOfPorts=1\n"
        "[Port0]\nID=0\nName=port0\nLines=8\nFlags=0x102\n");
  return dir;
}

struct NiRig : ::testing::Test {
  void SetUp() override {
    nisim::Boards::Get().Reset();
    OVHwPhyNatInst::ms_TaskCounter = 1;
    const char* plugins = std::getenv("OV_PLUGIN_DIR");
    setenv("OV_NI_SUPPORT_DIR", (std::string(plugins ? plugins : ".") + "/NISupport").c_str(), 1);
    config = new wxFileConfig("t", "t", ovtest::ScratchDir() + "/ni.ini", wxString(), wxCONFIG_USE_LOCAL_FILE);
    delete wxConfigBase::Set(config);
    device.reset(new OVHwNatInstDevice(ModelFolder()));
  }
  void TearDown() override {
    device.reset();
    unsetenv("OV_NI_SUPPORT_DIR");
  }
  void AddBoard(const char* name, const char* product, unsigned short code) {
    nisim::Boards::Get().boards.push_back({name, product, code, {}, {}, {}});
  }
  OVHwNatInstModel* Model(unsigned id) { return dynamic_cast<OVHwNatInstModel*>(device->GetModelPtrByID(id)); }
  std::unique_ptr<OVHwNatInstDevice> device;
  RunningExperimentNecessities necessities;
  wxFileConfig* config = nullptr;
};

}  // namespace nitest
