#pragma once
// The event object of the digital-output event: which lines of which device port change, and how.
#include "OrvaneSDK/OVSdkEventInstance.h"

namespace OrvaneSDK {

class OVHwBaseDevice;
class OVHwPort;

class OV_SDK_API OVSdkDigitalOutObject : public OVSdkEventInstance {
 public:
  enum Action { kSendPulse = 0, kRaiseLines = 1, kLowerLines = 2 };
  enum RemainingLines { kRemainingOpposite = 1017, kRemainingKeep = 1018 };
  enum { kPlugInID = 1000, kKvdDevicePlugInID = 3100, kPulsegateModelID = 3051 };

  OVSdkDigitalOutObject();
  OVSdkDigitalOutObject(const OVSdkDigitalOutObject& other);
  ~OVSdkDigitalOutObject() override;

  using OVSdkEventInstance::operator=;
  OVSdkEventInstance& operator=(const OVSdkEventInstance& other) override;
  OVSdkDigitalOutObject& operator=(const OVSdkDigitalOutObject& other);
  wxString GetShortDescription() const override;
  // Stored form: the base's fields, then a layout number and the fields below.
  bool OnLoadFromFile(ManagerAndCachingObjectsDuringStreaming* manager, int version, wxDataInputStream& in) override;
  bool OnSaveToFile(ManagerAndCachingObjectsDuringStreaming* manager, wxDataOutputStream& out) override;
  // A code of a stimulus list becomes the value: digits only, within 32 bits (empty is 0).
  bool OnSetValueText(const wxString& text) override;

  // Lines of the event's port on its bound device's model; 8 while the port is unknown
  // (the devices write eight lines per port).
  int GetLineCount() const;
  // The port with the event's port id on the bound device's model, or null.
  OVHwPort* FindPort() const;

  unsigned m_ModelID = kPulsegateModelID;
  int m_Port = 0;
  int m_Action = kSendPulse;
  wxUint32 m_Value = 0;
  int m_RemainingLines = kRemainingKeep;
  int m_PulseDuration = 10;
  int m_PulseInterval = 10;
  int m_RepeatCount = 1;
  OVHwBaseDevice* m_pDevice = nullptr;  // bound before a run or preview; not owned, not stored
};

}  // namespace OrvaneSDK
