#pragma once
// dv-KVD: the KVD device plug-in (id 3100). Finds KVD devices on the serial ports, switches
// them into KVD mode when the user agrees, opens connections for the models that output events
// and the pad input use, and drives their output lines.
#include "OVHwKvdModel.h"
#include "OVHwPhyKvd.h"
#include "OVSdkAccessoryConnSettings.h"

#include <memory>

namespace OrvaneSDK {

class OV_SDK_API OVHwKvdDevice : public OVHwDeviceT<OVHwPhyKvd> {
 public:
  enum { kPlugInID = 3100, kSerialDevicePlugInID = 3000, kNotFound = -10 };
  // AutoDetect flags.
  enum { kNoClosingMessage = 1, kAskBeforeSwitching = 2, kAskIrreversibleSwitch = 4 };
  typedef SimpleSettingsManagerWithTypeCheckAssertion<OVSdkAccessoryConnSettings> SettingsMgr;

  // Loads the models of "KVD *.devconfig" in `folder` (the installed folder when empty).
  explicit OVHwKvdDevice(const wxString& folder = wxString());
  ~OVHwKvdDevice() override;

  Interface_DynamicPluginSettingsManager* SettingsManager() override;
  int GetHwDevicePlugInID(int n) const override;
  int GetPlugInID() const override { return kPlugInID; }
  bool GetString(int id, wxString& text) const override;
  int OnEndExperiment() override;
  int OnStartExperiment(RunningExperimentNecessities& necessities) override;
  void ApplyUserSettingsToModelObjects() override;
  void ClearDeviceUsageInfo() override;
  bool ClearDigitalOutputLines(int connection, int port, unsigned value, bool keepOthers) override;
  void SetDeviceUsageInfo(int modelID, int port, const wxString& name, int n) override;
  bool SetDigitalOutputLines(int connection, int port, unsigned value, bool keepOthers) override;
  OVHwBaseModel* CreateHwModelObject(unsigned id, unsigned parentDeviceID, const wxString& name) const override;
  bool DoSetupDialog(wxWindow* parent, int modelID) override;
  bool HasSetupDialog(int modelID) const override;
  void CloseAllConnections() override;

  virtual OVHwKvdModel* AutoDetect(wxWindow* window, unsigned modelID, const wxString& name, wxString& port, int& baud,
                                   unsigned flags);
  virtual OVHwKvdModel* AutoDetect(wxWindow* window, const std::vector<unsigned>& modelIDs, const wxString& name,
                                   wxString& port, int& baud, unsigned flags);
  virtual const OVSdkAccessoryConnSettings& GetConstReferenceToAccessorySettings();
  virtual OVHwPhyKvd* FindOpenConnectionPtr(unsigned id) const;
  virtual OVHwKvdModel* ReturnTargetedKvdModelInfo(unsigned id) const;
  // The connection index for `user`, or -1.
  virtual int Open(OVSdkBase& user, OVHwKvdModel* model, int baud, const wxString& port);
  virtual OVHwKvdModel* OnDetectedKvdDevice(wxWindow* window, unsigned modelID, const wxString& name,
                                            OVHwPhyKvd& connection, const char* probeReply, unsigned flags);
  virtual int ConfigureKvdDevice(OVHwKvdModel* model);

  const std::vector<int>& GetUsageList() const { return m_UsageList; }
  static SettingsMgr& GetSettingsMgr();
  // The current accessory settings (never empty).
  static boost::shared_ptr<OVSdkAccessoryConnSettings> CurrentSettings();
  // The baud rates auto-detection tries, in order.
  static const std::vector<int>& DetectionBaudRates();

  static OVHwKvdDevice* ms_Self;

 private:
  wxXmlResource* DialogResources();
  // Every port was another event's or input's: nothing was probed, and the user is told why.
  static void TellNoPortWasLeft(wxWindow* window, const wxString& name, const std::vector<wxString>& ports);
  // The first of `modelIDs` that the probed device is, after at most one question and one
  // switch into KVD mode; a device that is none of them is put back into its own mode.
  OVHwKvdModel* DetectAmongModels(wxWindow* window, const std::vector<unsigned>& modelIDs, const wxString& name,
                                  OVHwPhyKvd& connection, const char* probeReply, unsigned flags);

  std::vector<int> m_UsageList;
  std::vector<OVHwPhyKvd*> m_CreatedConnections;
  std::unique_ptr<wxXmlResource> m_Resources;
};

}  // namespace OrvaneSDK
