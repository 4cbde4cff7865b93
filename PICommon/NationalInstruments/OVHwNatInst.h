#pragma once
// dv-NIDaq: National Instruments boards (device id 3220). Models come from "National Instruments
// *.devconfig" files; each model embeds one connection, which at experiment start opens a task
// in the support plug-in with a digital channel per used port, and drives those ports' lines.
#include "OVNationalInstrumentsIO.h"

#include "OrvaneSDK/OVHwDevice.h"
#include "OrvaneSDK/OVPlugInLoader.h"
#include "OrvaneSDK/OVSdkSettings.h"

#include <memory>
#include <vector>

class wxConfigBase;
class wxXmlResource;

namespace OrvaneSDK {

class OVHwNatInstModel;

class OV_SDK_API OVHwPhyNatInst {
 public:
  OVHwPhyNatInst() = default;
  OVHwPhyNatInst(const OVHwPhyNatInst&) = delete;
  OVHwPhyNatInst& operator=(const OVHwPhyNatInst&) = delete;
  virtual ~OVHwPhyNatInst();
  virtual bool operator==(const OVHwPhyNatInst& other) const;

  void SetModelID(unsigned id);
  unsigned GetID() const { return m_ModelID; }
  OVHwNatInstModel* GetModel() const { return m_pModel; }
  int GetOpenCount() const { return m_OpenCount; }
  OVNationalInstrumentsIOTask* GetTask() const { return m_pTask; }
  // 0 when opened, -1 when not (a task made for a first open that failed is released again).
  int Open();
  int Close();
  bool SetDigitalOutputLines(int port, unsigned lines, bool keepOthers);
  bool ClearDigitalOutputLines(int port, unsigned lines, bool keepOthers);
  unsigned GetDigitalInputLines(int port);

  static OVNationalInstrumentsIO* ms_pNIPlugIn;
  static int ms_TaskCounter;

 private:
  // The channel of an open port; null, with the error logged naming `what`, when there is none.
  OVNationalInstrumentsIOChannel* OpenChannel(int port, const wxString& what) const;

  unsigned m_ModelID = 0;
  OVHwNatInstModel* m_pModel = nullptr;
  int m_OpenCount = 0;
  OVNationalInstrumentsIOTask* m_pTask = nullptr;
};

class OV_SDK_API OVHwNatInstPort : public OVHwPort {
 public:
  OVHwNatInstPort(int id, const wxString& name, int numberOfLines, unsigned flags);
  ~OVHwNatInstPort() override;
  bool Open(OVNationalInstrumentsIOTask* task, int board);
  bool Close();
  OVNationalInstrumentsIOChannel* GetChannel() const { return m_pChannel; }
  bool IsUsed() const { return m_Used; }
  void SetUsed(bool used) { m_Used = used; }

 private:
  OVNationalInstrumentsIOChannel* m_pChannel = nullptr;
  bool m_Used = false;
};

class OV_SDK_API OVHwNatInstModel : public OVHwBaseModel {
 public:
  OVHwNatInstModel(unsigned id, unsigned parentDeviceID, const wxString& name);
  ~OVHwNatInstModel() override;

  bool LoadConfigFile(wxFileConfig& file, wxString& error) override;
  unsigned short GetModelCode() const { return m_ModelCode; }
  int GetBoardNum() const { return m_BoardNumber; }
  void SetBoardNum(int board) { m_BoardNumber = board; }
  OVHwPhyNatInst& GetConnection() { return m_Connection; }
  OVHwNatInstPort* GetNatInstPort(unsigned i) const { return static_cast<OVHwNatInstPort*>(GetPortByIndex(i)); }
  bool IsInUse() const { return m_InUse; }
  void SetPortUsed(int port);
  void ClearUsageInfo();
  bool Open(OVNationalInstrumentsIOTask* task, OVNationalInstrumentsIO* io);
  bool Close();

  // The user-configuration key of a model ("/NationalInstruments/<name>/<key>"); a "/" in the
  // name is escaped, so it never makes groups of its own.
  static wxString ConfigKey(const wxString& modelName, const wxString& key);
  // Whether a stored Autodetect value chooses the board by hand (a false word).
  static bool IsFalseWord(const wxString& value);
  static wxConfigBase* UserConfig();

 private:
  unsigned short m_ModelCode = 0;
  int m_BoardNumber = -1;
  OVHwPhyNatInst m_Connection;
  bool m_InUse = false;
};

// Port directions per model, stored with the experiment.
class OV_SDK_API OVHwNatInstSettings : public Interface_PlugInSettings {
 public:
  enum { kMaxRecords = 100, kMaxDirections = 100 };
  struct DevSettings {
    explicit DevSettings(OVHwNatInstModel* model);
    DevSettings() = default;
    int m_ModelID = 0;
    OVHwNatInstModel* m_pModel = nullptr;
    std::vector<int> m_Directions;
  };
  bool OnLoadFromFile(PlugInSettingsStreamingHelper* helper) override;
  bool OnSaveToFile(wxDataOutputStream& out) override;
  virtual bool operator==(const OVHwNatInstSettings& other) const { return this == &other; }

  DevSettings* FindSettingsObject(OVHwNatInstModel* model, bool create);
  // Directions past a stored record come from the port's flags; a port index past the model's
  // ports has no direction (-1 from GetPortMode, ignored by SetPortMode).
  int GetPortMode(OVHwNatInstModel* model, int port);
  void SetPortMode(OVHwNatInstModel* model, int port, int direction);
  const std::vector<std::shared_ptr<DevSettings>>& GetRecords() const { return m_Records; }

 private:
  std::vector<std::shared_ptr<DevSettings>> m_Records;
};

class OV_SDK_API OVHwNatInstDevice : public OVHwDeviceT<OVHwPhyNatInst> {
 public:
  enum { kPlugInID = 3220, kPreferredModelID = 2001, kNoSupportFile = -10, kSupportNotLoadable = -11 };
  typedef SimpleSettingsManagerWithTypeCheckAssertion<OVHwNatInstSettings> SettingsMgr;

  // Models from `folder` (the installed device configuration files when empty).
  explicit OVHwNatInstDevice(const wxString& folder = wxString());
  ~OVHwNatInstDevice() override;

  Interface_DynamicPluginSettingsManager* SettingsManager() override;
  int GetPlugInID() const override { return kPlugInID; }
  bool GetString(int id, wxString& text) const override;
  int OnStartExperiment(RunningExperimentNecessities& necessities) override;
  int OnEndExperiment() override;
  void ApplyUserSettingsToModelObjects() override;
  void ClearDeviceUsageInfo() override;
  bool ClearDigitalOutputLines(int connection, int port, unsigned value, bool keepOthers) override;
  unsigned GetDigitalInputLines(int connection, int port) override;
  void SetDeviceUsageInfo(int modelID, int port, const wxString& name, int n) override;
  bool SetDigitalOutputLines(int connection, int port, unsigned value, bool keepOthers) override;
  OVHwBaseModel* CreateHwModelObject(unsigned id, unsigned parentDeviceID, const wxString& name) const override;
  bool HasSetupDialog(int) const override { return true; }
  // Shows the setup dialog on the device's own settings; true when it ended with OK.
  bool DoSetupDialog(wxWindow* parent, int modelID) override;

  // Loads the support plug-in (once); the I/O object, or null with `status` -10 (no file),
  // -11 (the file is there but cannot be loaded) or another failure.
  virtual OVNationalInstrumentsIO* LoadCustomPlugIn(int& status);
  // Where support plug-ins are looked for: $OV_NI_SUPPORT_DIR, else the plug-in folder.
  static wxString SupportFolder();
  static boost::shared_ptr<OVHwNatInstSettings> CurrentSettings();
  const std::vector<int>& GetOpenedIndices() const { return m_Opened; }

  static OVHwNatInstDevice* m_pDevice;

 private:
  wxXmlResource* DialogResources();

  std::unique_ptr<wxXmlResource> m_Resources;
  OVNationalInstrumentsIO* m_pIO = nullptr;
  std::unique_ptr<OVPlugInLoader> m_pSupport;
  std::vector<int> m_Opened;
};

}  // namespace OrvaneSDK
