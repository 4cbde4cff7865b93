#pragma once
// ev-DigitalLines: the digital-output event (id 1000). Raises, lowers or pulses the output lines
// of a port of a hardware device to send event codes.
#include "OrvaneSDK/OVSdkDigitalOut.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"

#include <memory>
#include <vector>

namespace Orvane {
class OVTimer;
}

namespace OrvaneSDK {

class OVHwBaseDevice;
class OVHwBaseModel;

class OV_SDK_API OVSdkDigitalOutput : public OVSdkEventPlugin {
 public:
  enum { kPlugInID = 1000, kPulsegateDeviceID = 3101 };

  OVSdkDigitalOutput();
  ~OVSdkDigitalOutput() override;

  int GetHwDevicePlugInID(int n) const override;
  OVHwBaseDevice* GetHwDevicePtr() const override { return nullptr; }
  int GetPlugInID() const override { return kPlugInID; }
  bool GetString(int id, wxString& text) const override;
  int OnStartExperiment(RunningExperimentNecessities& necessities) override;
  // Forgets the run's necessities, which live only as long as the run.
  int OnEndExperiment() override;
  void SetHwDevicePtr(OVHwBaseDevice* device, int n) override;
  bool PluginHasBeenConvertedTo_NON_xrc() const override { return true; }
  wxWindow* FactoryFunction_GetNewEventPluginConfigPanel(wxWindow* parent) const override;
  OVSdkEventInstance* CreateNewEventObject() override;
  int OnPresentEvent(Interface_EventInstanceForRuntime& event) override;
  int OnPreStartExperiment(OVSdkEventInstance& event, int n) override;
  OVSdkBaseEditorPage* CreatePropertyPage(OVSdkBaseEditorPageHost* host) override;
  int OnPreviewEvent(Interface_EventInstanceForRuntime& event) override;
  void GetPreviewInfoImageStrings(wxString* path, wxString* name) override;
  // The device plug-in that owns `model`, or null.
  virtual OVHwBaseDevice* GetParentHwDevice(const OVHwBaseModel& model);

  const std::vector<OVHwBaseDevice*>& GetDevices() const { return m_Devices; }

 private:
  Orvane::OVTimer* m_pTimer = nullptr;
  std::vector<OVHwBaseDevice*> m_Devices;  // not owned
  RunningExperimentNecessities* m_pNecessities = nullptr;
  bool m_Warned = false;
};

}  // namespace OrvaneSDK
