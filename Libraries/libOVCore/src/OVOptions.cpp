/*
 * Supplies the experiment folder as variable text and streams the data-saving options. Put and Get
 * must keep the same field order.
 */
#include "OVCore/OVOptions.h"

#include "OVCore/OVExperiment.h"

namespace Orvane {

wxString OVFolderPathVariable::GetValueAsString(int) const {
  return m_id == FolderPathID && m_experiment ? m_experiment->GetExperimentFolder() : wxString();
}

void SaveDataOptionsForm::Put(wxDataOutputStream& o, const OVSaveDataOptions& s) {
  Fields::Put(o, static_cast<int32_t>(s.m_folderChoice));
  Fields::Put(o, s.m_subFolderName.GetFullPath());
  Fields::Put(o, s.m_folderPath.GetFullPath());
  // The count lets Get read files holding more or fewer options than this build knows.
  o.Write32(OVSaveDataOptions::kOptionCount);
  for (int k = 0; k < OVSaveDataOptions::kOptionCount; ++k) Fields::Put(o, s.GetSaveOption(k));
}

bool SaveDataOptionsForm::Get(wxDataInputStream& i, OVSaveDataOptions& s) {
  wxString sub, path;
  uint32_t n = 0;
  int32_t choice = 0;
  if (!Fields::Get(i, choice) || !Fields::Get(i, sub) || !Fields::Get(i, path) || !StreamLimits::ReadCount(i, 1, n))
    return false;
  // The target is unchanged until all leading fields are read; options absent from the file keep
  // their values.
  s.m_folderChoice = choice;
  s.m_subFolderName = wxFileName(sub);
  s.m_folderPath = wxFileName(path);
  for (uint32_t k = 0; k < n; ++k) {
    bool b = false;
    if (!Fields::Get(i, b)) return false;
    s.SetSaveOption(static_cast<int>(k), b);  // options of newer files beyond ours are dropped
  }
  return true;
}

}  // namespace Orvane
