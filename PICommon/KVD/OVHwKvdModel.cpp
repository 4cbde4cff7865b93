/*
 * Fills a model from its devconfig and answers whether a port or a model ID suits it.
 * LoadConfigFile sets the IDs, the output command and the ignored ports, then hands over to the
 * base class. The key map comes in separately through OnLoadAdditionalPortInfo, and the matching
 * methods only read what was loaded.
 */
#include "OVHwKvdModel.h"

#include <wx/fileconf.h>
#include <wx/tokenzr.h>

#include <algorithm>

namespace OrvaneSDK {

OVHwKvdModel::OVHwKvdModel(unsigned id, const wxString& name) : OVHwBaseModel(id, kKvdDevicePlugInID, name) {
  std::fill(m_KeyMap, m_KeyMap + kKeyMapSize, short(-1));
}

OVHwKvdModel::~OVHwKvdModel() = default;

// Only the first character after trimming counts: " yes" and "10" are true, "on" and an empty text
// are false.
bool OVHwKvdModel::InterpretStringAsBoolean(const wxString& text) {
  wxString t = text.Upper();
  t.Trim(true).Trim(false);
  return !t.empty() && (t[0] == 'T' || t[0] == 'Y' || t[0] == '1');
}

bool OVHwKvdModel::LoadConfigFile(wxFileConfig& file, wxString& error) {
  long value = 0;
  if (file.Read("DeviceInfo/KvdProductID", &value)) m_ProductID = value;
  if (file.Read("DeviceInfo/KvdModelID", &value)) m_ModelID = value;
  // Comes after KvdModelID is read, so that the wildcard wins when the file gives both.
  if (InterpretStringAsBoolean(file.Read("DeviceInfo/IgnoreModelIDReading", wxString()))) m_ModelID = kAnyModelID;
  wxString command = file.Read("DeviceOptions/KvdDigitalOutputCommand", "a");
  command.Trim(true).Trim(false);
  m_OutputCommand = command.empty() ? '\0' : char(command[0].GetValue());
  m_IgnoredPorts.clear();
  wxStringTokenizer pieces(file.Read("DeviceOptions/KvdIgnoreSerialPorts", wxString()), ",", wxTOKEN_STRTOK);
  while (pieces.HasMoreTokens()) m_IgnoredPorts.push_back(pieces.GetNextToken());
  return OVHwBaseModel::LoadConfigFile(file, error);
}

bool OVHwKvdModel::OnLoadAdditionalPortInfo(wxFileConfig& file, const wxString& portGroup, OVHwPort& port) {
  (void)port;
  // One key map for the model: the last port read decides every entry.
  for (int n = 0; n < kKeyMapSize; ++n)
    m_KeyMap[n] = static_cast<short>(file.ReadLong(portGroup + wxString::Format("/KvdDeviceKeyMap%d", n), -1));
  return true;
}

bool OVHwKvdModel::ShouldCheckSerialPort(const wxString& portName) const {
  return std::find(m_IgnoredPorts.begin(), m_IgnoredPorts.end(), portName) == m_IgnoredPorts.end();
}

// Compares the low 32 bits, so a stored -1 equals an answer of 4294967295.
bool OVHwKvdModel::IsConsideredMatchingWithModelId(long long answer) const {
  return m_ModelID == kAnyModelID || int32_t(m_ModelID) == int32_t(answer);
}

// The wildcard counts on either side, so the relation is not transitive: 5 matches -2 and -2
// matches 7, but 5 does not match 7.
bool OVHwKvdModel::MatchesObjectStateOnModelId(const OVHwKvdModel& other) const {
  return m_ModelID == other.m_ModelID || m_ModelID == kAnyModelID || other.m_ModelID == kAnyModelID;
}

}  // namespace OrvaneSDK
