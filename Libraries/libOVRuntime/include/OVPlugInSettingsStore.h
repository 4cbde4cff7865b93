// Plug-in settings kept with an experiment, by plug-in id: device settings (accessory modes and
// the like) and the settings of its input plug-ins (pad model, port and baud rate).
#pragma once

#include <functional>
#include <vector>

#include "OVCore/OVFields.h"
#include "OrvaneSDK/OVHwPhySerial.h"

namespace OrvaneSDK {
class OVSdkBase;
}

namespace Orvane {

class OVExperiment;

// The plug-in's current settings in their stored form; false when it has none.
bool CapturePlugInSettings(OrvaneSDK::OVSdkBase* plugin, int version, OVPlugInData& data);
// Makes stored settings the plug-in's current ones; true when there was nothing to apply.
bool ApplyStoredSettings(OrvaneSDK::OVSdkBase* plugin, const OVPlugInData* data, int version);
// Writes the current settings of `devices` and of the experiment's input plug-ins (found with
// `input`) into the experiment, so they are saved with it and applied before its runs.
void StorePlugInSettingsInExperiment(OVExperiment& exp, const std::vector<OrvaneSDK::OVSdkBase*>& devices,
                                     const std::function<OrvaneSDK::OVSdkBase*(int id)>& input);

// A plug-in's dialog changed its settings: keeps them with `exp` (an input's with the input the
// experiment uses, any other plug-in's by its id) and marks the experiment modified when they
// differ from those it kept. False when there was nothing to keep.
bool KeepChangedPlugInSettings(OVExperiment& exp, OrvaneSDK::OVSdkBase& plugin);

// The serial ports the experiment's events and inputs are set to use, each with the device its
// plug-in reaches it through: an event plug-in's settings kept with the experiment (else its
// current ones) and an input's current ones (those its settings window shows, or a run applied).
std::vector<OrvaneSDK::OVHwPortInUse> SerialPortsOfExperiment(
    const OVExperiment& exp, const std::function<OrvaneSDK::OVSdkBase*(int id)>& event,
    const std::function<OrvaneSDK::OVSdkBase*(int id)>& input);

// Device searches during its lifetime leave the ports of `source` alone; the previous source is
// put back at its end.
class OVPortsInUseScope {
 public:
  explicit OVPortsInUseScope(OrvaneSDK::OVHwPhySerial::PortsInUseSource source)
      : m_previous(OrvaneSDK::OVHwPhySerial::SetPortsInUseSource(std::move(source))) {}
  ~OVPortsInUseScope() { OrvaneSDK::OVHwPhySerial::SetPortsInUseSource(std::move(m_previous)); }
  OVPortsInUseScope(const OVPortsInUseScope&) = delete;
  OVPortsInUseScope& operator=(const OVPortsInUseScope&) = delete;

 private:
  OrvaneSDK::OVHwPhySerial::PortsInUseSource m_previous;
};

}  // namespace Orvane
