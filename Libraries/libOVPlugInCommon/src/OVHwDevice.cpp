#include "OrvaneSDK/OVHwDevice.h"

namespace OrvaneSDK {

OVHwPort::OVHwPort(int id, const wxString& name, int numberOfLines, unsigned flags)
    : m_ID(id), m_Name(name), m_Flags(flags), m_Lines(numberOfLines > 0 ? numberOfLines : 0) {}
OVHwPort::~OVHwPort() = default;

wxString OVHwPort::GetLineName(int i) const {
  return i >= 0 && i < GetNumberOfLines() ? m_Lines[i].m_Name : wxString();
}

void OVHwPort::SetLineName(int i, const wxString& name) {
  if (i >= 0 && i < GetNumberOfLines()) m_Lines[i].m_Name = name;
}

bool OVHwPort::IsLineSelected(int i) const {
  return i >= 0 && i < GetNumberOfLines() && m_Lines[i].m_Selected;
}

void OVHwPort::SetLineSelected(int i, bool selected) {
  if (i >= 0 && i < GetNumberOfLines()) m_Lines[i].m_Selected = selected;
}

OVHwBaseModel::OVHwBaseModel(unsigned id, unsigned parentDeviceID, const wxString& name)
    : m_ID(id), m_ParentDeviceID(parentDeviceID), m_Name(name) {}

OVHwBaseModel::~OVHwBaseModel() {
  for (OVHwPort* p : m_Ports) delete p;
}

void OVHwBaseModel::AddPort(OVHwPort* port) {
  if (port) m_Ports.push_back(port);
}

OVHwPort* OVHwBaseModel::EnumeratePorts(unsigned i, unsigned flags) const {
  for (OVHwPort* p : m_Ports) {
    if (!p->HasAllFlags(flags)) continue;
    if (i == 0) return p;
    --i;
  }
  return nullptr;
}

OVHwPort* OVHwBaseModel::GetPortByIndex(unsigned i) const {
  return i < m_Ports.size() ? m_Ports[i] : nullptr;
}

OVHwBaseDevice::OVHwBaseDevice() = default;

OVHwBaseDevice::~OVHwBaseDevice() {
  for (OVHwBaseModel* m : m_Models) delete m;
}

void OVHwBaseDevice::ApplyUserSettingsToModelObjects() {}
void OVHwBaseDevice::ClearDeviceUsageInfo() { m_Usage.clear(); }

bool OVHwBaseDevice::ClearDigitalOutputLines(int connection, int port, unsigned value, bool keepOthers) {
  (void)connection; (void)port; (void)value; (void)keepOthers;
  return false;  // a device without output lines
}

int OVHwBaseDevice::FindOpenConnectionIndex(unsigned id) const {
  (void)id;
  return -1;
}

unsigned OVHwBaseDevice::GetDigitalInputLines(int connection, int port) {
  (void)connection;
  (void)port;
  return 0;
}

OVHwBaseModel* OVHwBaseDevice::GetModelPtrByID(unsigned id) const {
  for (OVHwBaseModel* m : m_Models)
    if (m->GetID() == id) return m;
  return nullptr;
}

OVHwBaseModel* OVHwBaseDevice::GetModelPtrByIndex(unsigned i) const {
  return i < m_Models.size() ? m_Models[i] : nullptr;
}

void OVHwBaseDevice::SetDeviceUsageInfo(int modelID, int port, const wxString& name, int n) {
  m_Usage.push_back(UsageInfo{modelID, port, name, n});
}

bool OVHwBaseDevice::SetDigitalOutputLines(int connection, int port, unsigned value, bool keepOthers) {
  (void)connection; (void)port; (void)value; (void)keepOthers;
  return false;
}

namespace {
// Makes the model with `id` the preferred one, unless one is set and `onlyIfNone`.
bool SetPreferred(const OVHwBaseDevice& device, OVHwBaseModel*& preferred, unsigned id, bool onlyIfNone) {
  if (onlyIfNone && preferred) return false;
  OVHwBaseModel* m = device.GetModelPtrByID(id);
  if (!m) return false;
  preferred = m;
  return true;
}
}  // namespace

bool OVHwBaseDevice::SetPreferredDigitalInputModelPtr(unsigned id, bool onlyIfNone) {
  return SetPreferred(*this, m_pPreferredInput, id, onlyIfNone);
}

bool OVHwBaseDevice::SetPreferredDigitalOutputModelPtr(unsigned id, bool onlyIfNone) {
  return SetPreferred(*this, m_pPreferredOutput, id, onlyIfNone);
}

void OVHwBaseDevice::AddModel(OVHwBaseModel* model) {
  if (model) m_Models.push_back(model);
}

OVHwBaseModel* OVHwBaseDevice::CreateHwModelObject(unsigned id, unsigned parentDeviceID,
                                                   const wxString& name) const {
  return new OVHwBaseModel(id, parentDeviceID, name);
}

// Devices with configuration files read them themselves; the base has none.
int OVHwBaseDevice::LoadModelsFromConfigFileOverrideFolder(const wxString& folder, const wxString& pattern) {
  (void)folder;
  (void)pattern;
  return 0;
}

int OVHwBaseDevice::LoadModelsFromConfigFile(const wxString& path) {
  (void)path;
  return 0;
}

int OVHwBaseDevice::DoSetupDialog(wxWindow* parent, int modelID) {
  (void)parent;
  (void)modelID;
  return -1;
}

}  // namespace OrvaneSDK
