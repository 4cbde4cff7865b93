/*
 * Describes hardware as a tree: a device owns models, a model owns ports and a port holds its
 * lines. LoadModelsFromConfigFile picks the folder, then each matching file yields one model,
 * which reads its own ports in LoadConfigFile and joins the device only if that succeeds.
 * Destructors delete down the tree, so whatever is passed to AddModel or AddPort must come from
 * new and belong to nobody else. The base device has no lines, connections or setup dialog of its
 * own, and its functions for these answer false, 0 or -1.
 */
#include "OrvaneSDK/OVHwDevice.h"

#include "OrvaneSDK/OVResourceHelper.h"

#include <wx/dir.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/wfstream.h>

namespace OrvaneSDK {

// A negative count gives a port without lines; passed on as it is, it would turn into a huge
// vector size.
OVHwPort::OVHwPort(int id, const wxString& name, int numberOfLines, unsigned flags)
    : m_ID(id), m_Name(name), m_Flags(flags), m_Lines(numberOfLines > 0 ? numberOfLines : 0) {}
OVHwPort::~OVHwPort() = default;

// The line functions accept any index: outside the range a name is empty, a line is unselected and
// a setter does nothing.
wxString OVHwPort::GetLineName(int i) const {
  return i >= 0 && i < GetNumberOfLines() ? m_Lines[i].m_Name : wxString();
}

void OVHwPort::SetLineName(int i, const wxString& name) {
  if (i >= 0 && i < GetNumberOfLines()) m_Lines[i].m_Name = name;
}

bool OVHwPort::IsLineSelected(int i) const { return i >= 0 && i < GetNumberOfLines() && m_Lines[i].m_Selected; }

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

// Here i counts just the ports that have all the flags. If the first and third of three ports
// match, i = 1 gives the third and i = 2 gives null, so a caller can count up from 0 until null.
OVHwPort* OVHwBaseModel::EnumeratePorts(unsigned i, unsigned flags) const {
  for (OVHwPort* p : m_Ports) {
    if (!p->HasAllFlags(flags)) continue;
    if (i == 0) return p;
    --i;
  }
  return nullptr;
}

OVHwPort* OVHwBaseModel::GetPortByIndex(unsigned i) const { return i < m_Ports.size() ? m_Ports[i] : nullptr; }

OVHwBaseDevice::OVHwBaseDevice() = default;

OVHwBaseDevice::~OVHwBaseDevice() {
  for (OVHwBaseModel* m : m_Models) delete m;
}

void OVHwBaseDevice::ApplyUserSettingsToModelObjects() {}
void OVHwBaseDevice::ClearDeviceUsageInfo() { m_Usage.clear(); }

bool OVHwBaseDevice::ClearDigitalOutputLines(int connection, int port, unsigned value, bool keepOthers) {
  (void)connection;
  (void)port;
  (void)value;
  (void)keepOthers;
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

// Entries are appended without a check for duplicates and stay until ClearDeviceUsageInfo.
void OVHwBaseDevice::SetDeviceUsageInfo(int modelID, int port, const wxString& name, int n) {
  m_Usage.push_back(UsageInfo{modelID, port, name, n});
}

bool OVHwBaseDevice::SetDigitalOutputLines(int connection, int port, unsigned value, bool keepOthers) {
  (void)connection;
  (void)port;
  (void)value;
  (void)keepOthers;
  return false;
}

namespace {
// Makes the model with `id` the preferred one, unless one is set and `onlyIfNone`.
bool SetPreferred(const OVHwBaseDevice& device, OVHwBaseModel*& preferred, unsigned id, bool onlyIfNone) {
  if (onlyIfNone && preferred) return false;
  OVHwBaseModel* m = device.GetModelPtrByID(id);
  if (!m) return false;
  // Borrowed from the device's model list, which still owns it. An unknown id has returned above
  // and leaves the earlier preference in place.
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

OVHwBaseModel* OVHwBaseDevice::CreateHwModelObject(unsigned id, unsigned parentDeviceID, const wxString& name) const {
  return new OVHwBaseModel(id, parentDeviceID, name);
}

namespace {
// An integer key; false when present but not a number.
bool ReadLong(wxFileConfig& file, const wxString& key, long& value) {
  wxString text;
  // A missing key counts as success and leaves value alone, so callers set their default first.
  if (!file.Read(key, &text)) return true;
  text.Trim(true).Trim(false);
  // Base 0 follows the C prefixes: "0x10" is read as 16 and "010" as 8.
  return text.ToLong(&value, 0);
}
}  // namespace

// The groups must be numbered from Port0 without gaps. On failure the ports read so far stay in
// the model, so the caller should discard it, as the folder loader does.
bool OVHwBaseModel::LoadConfigFile(wxFileConfig& file, wxString& error) {
  long ports = 0;
  if (!ReadLong(file, "DeviceInfo/NumberOfPorts", ports) || ports < 0 || ports > kMaxPorts) {
    error = wxString::Format("the number of ports must be 0 to %d.", int(kMaxPorts));
    return false;
  }
  for (long n = 0; n < ports; ++n) {
    // The leading slash makes the path absolute within the file.
    const wxString group = wxString::Format("/Port%ld", n);
    if (!file.HasGroup(group)) {
      error = wxString::Format("the group \"Port%ld\" is missing.", n);
      return false;
    }
    // Defaults for missing keys: the port's number as its ID, no lines, and an output port.
    long id = n, lines = 0, flags = OVHwPort::kOutput;
    if (!ReadLong(file, group + "/ID", id) || !ReadLong(file, group + "/Lines", lines) ||
        !ReadLong(file, group + "/Flags", flags) || lines < 0 || lines > kMaxLinesPerPort) {
      error = wxString::Format("the port \"Port%ld\" has a bad ID, Lines (0 to %d) or Flags value.", n,
                               int(kMaxLinesPerPort));
      return false;
    }
    // Missing names are made up from the numbers: Port0 with two lines and no names becomes "p0"
    // with lines "0" and "1".
    wxString name = file.Read(group + "/Name", wxString::Format("p%ld", n));
    OVHwPort* port = new OVHwPort(int(id), name, int(lines), unsigned(flags));
    for (int i = 0; i < lines; ++i)
      port->SetLineName(i, file.Read(group + wxString::Format("/LineName%d", i), wxString::Format("%d", i)));
    // Added before the additional settings are read, so that the model already owns the port and
    // frees it if they are bad.
    AddPort(port);
    if (!OnLoadAdditionalPortInfo(file, group, *port)) {
      error = wxString::Format("the port \"Port%ld\" has bad settings.", n);
      return false;
    }
  }
  return true;
}

bool OVHwBaseModel::OnLoadAdditionalPortInfo(wxFileConfig& file, const wxString& portGroup, OVHwPort& port) {
  (void)file;
  (void)portGroup;
  (void)port;
  return true;
}

wxString OVHwBaseDevice::DeviceConfigFolder() {
  wxString env;
  // A variable that is set but empty is ignored, and the shared support folder is used.
  if (wxGetEnv("OV_DEVCONFIG_DIR", &env) && !env.empty()) return env;
  return OVResourceHelper::GetSharedSupportFolder() + wxFILE_SEP_PATH + "DeviceConfigs";
}

// Returns how many models were added. A bad file is logged and skipped without stopping the
// others; a missing folder gives 0 without a message.
int OVHwBaseDevice::LoadModelsFromConfigFileOverrideFolder(const wxString& folder, const wxString& pattern) {
  wxArrayString files;
  if (!wxDir::Exists(folder)) return 0;
  {
    wxLogNull quiet;  // an unreadable folder simply has no models
    wxDir::GetAllFiles(folder, &files, pattern, wxDIR_FILES);
  }
  // Sorting makes the outcome independent of the directory's order: if a.cfg and b.cfg both have
  // id 7, a.cfg is kept and b.cfg is refused below.
  files.Sort();
  int loaded = 0;
  for (const wxString& path : files) {
    const wxString fileName = wxFileName(path).GetFullName();
    wxFileInputStream in(path);
    if (!in.IsOk()) {
      wxLogError("The device configuration file \"%s\" could not be read.", fileName);
      continue;
    }
    wxFileConfig file(in);
    // Stays -1 when the key is missing, which ReadLong does not report; the test for a positive id
    // catches it.
    long id = -1;
    wxString name;
    if (!ReadLong(file, "DeviceInfo/DeviceID", id) || id <= 0 || !file.Read("DeviceInfo/Name", &name) || name.empty()) {
      wxLogError(
          "The device configuration file \"%s\" needs a positive DeviceInfo/DeviceID and a "
          "DeviceInfo/Name.",
          fileName);
      continue;
    }
    // Ids must be unique in the whole device, including models added earlier, because
    // GetModelPtrByID returns the first match.
    if (GetModelPtrByID(unsigned(id))) {
      wxLogError("The device configuration file \"%s\" repeats the model id %ld.", fileName, id);
      continue;
    }
    OVHwBaseModel* model = CreateHwModelObject(unsigned(id), unsigned(GetPlugInID()), name);
    wxString error;
    if (!model || !model->LoadConfigFile(file, error)) {
      wxLogError("The device configuration file \"%s\" could not be used: %s", fileName, error);
      // Not yet in the device's list, so it must be deleted here, along with the ports it has
      // read; deleting null is harmless.
      delete model;
      continue;
    }
    AddModel(model);
    ++loaded;
  }
  return loaded;
}

int OVHwBaseDevice::LoadModelsFromConfigFile(const wxString& pattern) {
  return LoadModelsFromConfigFileOverrideFolder(DeviceConfigFolder(), pattern);
}

bool OVHwBaseDevice::DoSetupDialog(wxWindow* parent, int modelID) {
  (void)parent;
  (void)modelID;
  return false;  // no setup dialog
}

}  // namespace OrvaneSDK
