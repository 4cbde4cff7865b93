#pragma once
// Hardware devices: models with ports, and the device object that shares physical connections
// between the plug-ins that use them.
#include "OrvaneSDK/OVSdkBase.h"

#include <algorithm>
#include <vector>

class wxFileConfig;

namespace OrvaneSDK {

class OV_SDK_API OVHwPort {
 public:
  enum PortFlags { kInput = 0x001, kOutput = 0x002, kSetUpForOutput = 0x100, kSetUpForInput = 0x200 };
  OVHwPort(int id, const wxString& name, int numberOfLines, unsigned flags);
  virtual ~OVHwPort();

  int GetID() const { return m_ID; }
  const wxString& GetName() const { return m_Name; }
  int GetNumberOfLines() const { return static_cast<int>(m_Lines.size()); }
  unsigned GetFlags() const { return m_Flags; }
  void SetFlags(unsigned flags) { m_Flags = flags; }
  bool HasAllFlags(unsigned flags) const { return (m_Flags & flags) == flags; }
  // The line's name ("" past the last line).
  wxString GetLineName(int i) const;
  void SetLineName(int i, const wxString& name);
  bool IsLineSelected(int i) const;
  void SetLineSelected(int i, bool selected);

 protected:
  struct Line {
    wxString m_Name;
    bool m_Selected = false;
  };
  int m_ID;
  wxString m_Name;
  unsigned m_Flags;
  std::vector<Line> m_Lines;
};

class OV_SDK_API OVHwBaseModel {
 public:
  OVHwBaseModel(unsigned id, unsigned parentDeviceID, const wxString& name);
  virtual ~OVHwBaseModel();  // deletes the ports

  unsigned GetID() const { return m_ID; }
  const wxString& GetName() const { return m_Name; }
  unsigned GetNumberOfPorts() const { return static_cast<unsigned>(m_Ports.size()); }
  unsigned GetParentPlugInHwDeviceID() const { return m_ParentDeviceID; }
  void SetParentPlugInHwDeviceID(unsigned id) { m_ParentDeviceID = id; }

  // Takes ownership of `port`.
  void AddPort(OVHwPort* port);
  // The i-th port that has all of `flags`; null past the last.
  OVHwPort* EnumeratePorts(unsigned i, unsigned flags) const;
  OVHwPort* GetPortByIndex(unsigned i) const;

  // Reads the ports of a device configuration file ("DeviceInfo/NumberOfPorts", then one group
  // "Port<n>" per port with ID, Name, Lines, Flags and LineName<i>). False, with the reason in
  // `error`, for a file that does not describe its ports soundly.
  virtual bool LoadConfigFile(wxFileConfig& file, wxString& error);
  // Lets a model read keys of its own from a port's group; true when they were sound.
  virtual bool OnLoadAdditionalPortInfo(wxFileConfig& file, const wxString& portGroup, OVHwPort& port);

  // Bounds of a configuration file; anything beyond is a damaged file.
  enum { kMaxPorts = 16, kMaxLinesPerPort = 32 };

 protected:
  unsigned m_ID;
  unsigned m_ParentDeviceID;
  wxString m_Name;
  std::vector<OVHwPort*> m_Ports;
};

class OV_SDK_API OVHwBaseDevice : public OVSdkBase {
 public:
  OVHwBaseDevice();
  ~OVHwBaseDevice() override;  // deletes the models

  int OnEndExperiment() override {
    ClearDeviceUsageInfo();
    return 0;
  }

  virtual void ApplyUserSettingsToModelObjects();
  virtual void ClearDeviceUsageInfo();
  // Lowers the lines whose bits are set in `value`; without `keepOthers` raises the rest.
  virtual bool ClearDigitalOutputLines(int connection, int port, unsigned value, bool keepOthers);
  virtual int FindOpenConnectionIndex(unsigned id) const;
  virtual unsigned GetDigitalInputLines(int connection, int port);
  virtual OVHwBaseModel* GetModelPtrByID(unsigned id) const;
  virtual OVHwBaseModel* GetModelPtrByIndex(unsigned i) const;
  virtual OVHwBaseModel* GetPreferredDigitalInputModelPtr() const { return m_pPreferredInput; }
  virtual OVHwBaseModel* GetPreferredDigitalOutputModelPtr() const { return m_pPreferredOutput; }
  virtual void SetDeviceUsageInfo(int modelID, int port, const wxString& name, int n);
  // Raises the lines whose bits are set in `value`; without `keepOthers` lowers the rest.
  virtual bool SetDigitalOutputLines(int connection, int port, unsigned value, bool keepOthers);
  virtual bool SetPreferredDigitalInputModelPtr(unsigned id, bool onlyIfNone);
  virtual void SetPreferredDigitalOutputModelPtr(OVHwBaseModel* model) { m_pPreferredOutput = model; }
  virtual bool SetPreferredDigitalOutputModelPtr(unsigned id, bool onlyIfNone);
  // Takes ownership of `model`.
  virtual void AddModel(OVHwBaseModel* model);
  virtual OVHwBaseModel* CreateHwModelObject(unsigned id, unsigned parentDeviceID, const wxString& name) const;
  // Creates one model per configuration file matching `pattern` (a wildcard such as
  // "KVD *.devconfig") in `folder`, in file-name order; answers how many were loaded. A file
  // that cannot be read is logged as an error naming it and skipped.
  virtual int LoadModelsFromConfigFileOverrideFolder(const wxString& folder, const wxString& pattern);
  // The same in the folder of the installed device configuration files (DeviceConfigFolder).
  virtual int LoadModelsFromConfigFile(const wxString& pattern);
  // True when the user confirmed the dialog.
  virtual bool DoSetupDialog(wxWindow* parent, int modelID);
  virtual bool HasSetupDialog(int modelID) const {
    (void)modelID;
    return false;
  }

  struct UsageInfo {
    int m_ModelID;
    int m_Port;
    wxString m_Name;
    int m_N;
  };
  const std::vector<UsageInfo>& GetDeviceUsageInfo() const { return m_Usage; }
  unsigned GetNumberOfModels() const { return static_cast<unsigned>(m_Models.size()); }
  // The folder of the device configuration files: $OV_DEVCONFIG_DIR, else "DeviceConfigs" in
  // the shared-support folder.
  static wxString DeviceConfigFolder();

 protected:
  std::vector<OVHwBaseModel*> m_Models;
  OVHwBaseModel* m_pPreferredInput = nullptr;
  OVHwBaseModel* m_pPreferredOutput = nullptr;
  std::vector<UsageInfo> m_Usage;
};

// A device over physical connections of type Phy. Phy offers int Open() (0 = opened), Close(),
// operator== and unsigned GetID().
//
// Connection indices are handed out once and stay with their connection until it is erased, so
// an index from Open keeps naming the same connection even after other records were erased.
template <class Phy>
class OVHwDeviceT : public OVHwBaseDevice {
 public:
  struct OpenConnectionsInfo {
    Phy* m_pConnection;  // not owned
    bool m_Shareable;
    int m_Index;
    std::vector<OVSdkBase*> m_Users;  // not owned
  };

  OVHwDeviceT() = default;
  // Closes nothing: devices close their connections at the end of each experiment.
  ~OVHwDeviceT() override {
    for (OpenConnectionsInfo* r : m_Open) delete r;
  }

  int FindOpenConnectionIndex(unsigned id) const override {
    for (const OpenConnectionsInfo* r : m_Open)
      if (r->m_pConnection->GetID() == id) return r->m_Index;
    return -1;
  }

  virtual bool Close(int connectionIndex, OVSdkBase& user, bool eraseWhenUnused) {
    auto it = std::find_if(m_Open.begin(), m_Open.end(),
                           [&](OpenConnectionsInfo* r) { return r->m_Index == connectionIndex; });
    if (it == m_Open.end()) return false;
    OpenConnectionsInfo* r = *it;
    auto u = std::find(r->m_Users.begin(), r->m_Users.end(), &user);
    if (u != r->m_Users.end()) r->m_Users.erase(u);
    // A shared connection stays open for the users that remain.
    if (!r->m_Users.empty()) return false;
    r->m_pConnection->Close();
    if (eraseWhenUnused) {
      delete r;
      m_Open.erase(it);
    }
    return true;
  }

  virtual void CloseAllConnections() {
    for (OpenConnectionsInfo* r : m_Open) {
      const std::vector<OVSdkBase*> users = r->m_Users;
      for (OVSdkBase* u : users) Close(r->m_Index, *u, false);
    }
    for (OpenConnectionsInfo* r : m_Open) delete r;
    m_Open.clear();
  }

  // Called when a connection opened for the first time; false makes Open close it and fail.
  virtual bool OnOpenedConnection(Phy& connection) {
    (void)connection;
    return true;
  }

  // Opens `connection` for `user`, or lets `user` join an equal shareable connection.
  // Returns the connection index, or -1 (the reason stays in GetLastOpenResult).
  int Open(OVSdkBase& user, Phy& connection, bool share) {
    if (share) {
      for (OpenConnectionsInfo* r : m_Open) {
        if (r->m_Shareable && connection == *r->m_pConnection) {
          r->m_Users.push_back(&user);
          return r->m_Index;
        }
      }
    }
    m_LastOpenResult = connection.Open();
    if (m_LastOpenResult != 0) return -1;
    if (!OnOpenedConnection(connection)) {
      connection.Close();
      m_LastOpenResult = -11;
      return -1;
    }
    int index = 0;
    for (const OpenConnectionsInfo* r : m_Open) index = std::max(index, r->m_Index + 1);
    m_Open.push_back(new OpenConnectionsInfo{&connection, share, index, {&user}});
    return index;
  }

  int GetLastOpenResult() const { return m_LastOpenResult; }
  // The connection of an open record, by index or by connection id; null when none.
  Phy* GetOpenConnectionPtr(int connectionIndex) const {
    for (OpenConnectionsInfo* r : m_Open)
      if (r->m_Index == connectionIndex) return r->m_pConnection;
    return nullptr;
  }
  Phy* FindOpenConnectionPtr(unsigned id) const {
    int i = FindOpenConnectionIndex(id);
    return i < 0 ? nullptr : GetOpenConnectionPtr(i);
  }
  const std::vector<OpenConnectionsInfo*>& GetOpenConnections() const { return m_Open; }

 protected:
  int m_LastOpenResult = 0;
  std::vector<OpenConnectionsInfo*> m_Open;
};

}  // namespace OrvaneSDK
