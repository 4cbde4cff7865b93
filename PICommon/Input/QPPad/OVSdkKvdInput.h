#pragma once
// The response-input base of KVD response pads: key packets of the pad's open connection become
// discrete-key responses stamped with the run timer.
#include "OVHwKvdDevice.h"

#include "OrvaneSDK/OVHwPhySerial.h"
#include "OrvaneSDK/OVSdkInputPlugin.h"

namespace OrvaneSDK {

// The pad's settings: key settings, model id, and the port and baud rate where it was last found.
class OV_SDK_API OVSdkKvdInputSettings : public OVSdkSerialPortSettings {
 public:
  enum { kSettingsID = 339922177, kFirstVersionWithExtraByte = 32, kNoPortFound = 33554431 };
  OVSdkKvdInputSettings();
  // False, with the reason logged, for a stored form that is cut short or of another plug-in.
  bool OnLoadFromFile(PlugInSettingsStreamingHelper* helper) override;
  bool OnSaveToFile(wxDataOutputStream& out) override;
};

class OV_SDK_API OVSdkKvdInput : public OVSdkInputPlugin {
 public:
  enum { kKvdDevicePlugInID = 3100, kDefaultModelID = 3002, kTessinDefaultModelID = 3031, kNotFound = -10 };
  typedef SimpleSettingsManagerWithTypeCheckAssertion<OVSdkKvdInputSettings> SettingsMgr;

  OVSdkKvdInput();
  ~OVSdkKvdInput() override;

  Interface_DynamicPluginSettingsManager* SettingsManager() override;
  int GetHwDevicePlugInID(int n) const override;
  bool GetString(int id, wxString& text) const override;
  int OnEndExperiment() override;
  int OnStartExperiment(RunningExperimentNecessities& necessities) override;
  boost::shared_ptr<OVSdkBaseResponse> CreateNewResponse() const override;
  const OVSdkDiscreteKeySettings& GetConstReferenceToKeypressKeyreleaseSettings() const override;
  InputDetectedFunction GetIsInputDetectedFunctionPtr() const override { return &IsResponsePadInputFound; }
  boost::shared_ptr<OVSdkBaseResponse> OnGetCompleteResponse(int& time,
                                                             boost::shared_ptr<Interface_DREForPlugins> dre) override;
  bool WaitForAllKeysToBeReleased(RAII_InputDetectionForCyclingOverAllDevices* context) override;
  void OnFlushInput() override;
  int OnStartTrial(const TrialInfoNecessities& trial) override;
  virtual void SetModelParams();
  virtual bool ThisIsTessinInput() const { return false; }

  static bool IsResponsePadInputFound(RAII_InputDetectionForCyclingOverAllDevices* context);
  boost::shared_ptr<OVSdkKvdInputSettings> GetKvdSettings() const;
  int GetAccessoryConnectorMode() const;
  void OnClickedSetup(wxWindow* window, int modelID);
  void CheckNewSettingsForModelInfo();
  OVHwKvdDevice* GetKvdDevice() const { return dynamic_cast<OVHwKvdDevice*>(m_pHwDevice); }
  int GetConnectionIndex() const { return m_ConnectionIndex; }
  short GetKeyMapEntry(int n) const { return n >= 0 && n < OVHwKvdModel::kKeyMapSize ? m_KeyMap[n] : short(-1); }

  // Draining stale packets stops after this long (ms); the first such flush of a run is logged.
  static int ms_FlushLimitMs;
  static OVSdkKvdInput* ms_Self;
  static OVHwPhyKvd* ms_pKvdPort;
  static OVSdkDiscreteKeyResp ms_LastResponse;

 protected:
  // True, after telling the host, when the pad's connection went away.
  bool PadIsGone();

  int m_ConnectionIndex = 0;
  short m_KeyMap[OVHwKvdModel::kKeyMapSize];
  bool m_LoggedSlowFlush = false;
};

}  // namespace OrvaneSDK
