/*
 * Keeps a connector mode per device model, stores it with the experiment and lets the user edit it
 * in a dialog. A model without an entry gets a default mode, so the list holds just those that
 * were loaded or set. The dialog works on a deep copy: choosing a radio button writes to the copy,
 * and TransferDataFromWindow carries the copy over to the current settings.
 */
#include "OVSdkAccessoryConnSettings.h"

#include "OrvaneSDK/OVHwDevice.h"

#include <wx/datstrm.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

namespace OrvaneSDK {

OVSdkAccessoryConnSettings::OVSdkAccessoryConnSettings() = default;
OVSdkAccessoryConnSettings::~OVSdkAccessoryConnSettings() = default;

// Expects what OnSaveToFile writes: a count, a marker, then pairs of model ID and mode. Entries
// are appended to those already held, and the ones read before an error stay in the list.
bool OVSdkAccessoryConnSettings::OnLoadFromFile(PlugInSettingsStreamingHelper* helper) {
  if (!helper) return false;
  if (helper->GetVersion() < kFirstVersionWithSettings) return true;
  wxDataInputStream& in = helper->GetStream();
  const wxUint32 count = in.Read32();
  in.Read32();  // marker
  bool ok = in.IsOk();
  // The count is not trusted: reading stops where the stored bytes end.
  for (wxUint32 i = 0; ok && i < count; ++i) {
    const int id = static_cast<wxInt32>(in.Read32());
    wxUint32 mode = in.Read32();
    // Checked after both reads, so that half a pair is not stored: for an empty list, a count of 3
    // with one whole pair behind it keeps one entry and reports 1 of 3.
    if (!(ok = in.IsOk())) break;
    // Converted before the check below, so that settings with the old input mode still load.
    if (mode == kModeOldInput) mode = kModeReflective;
    if (mode != kModeOutput && mode != kModeReflective) {
      wxLogError(
          "The KVD accessory connector settings stored in the experiment give device model %d an "
          "unknown mode (%u); the experiment file is damaged.",
          id, unsigned(mode));
      return false;
    }
    m_Entries.push_back(boost::shared_ptr<DevSettings>(new DevSettings{id, ACC_CONN_MODE(mode)}));
  }
  if (!ok) {
    wxLogError(
        "The KVD accessory connector settings stored in the experiment are cut short (%u of %u "
        "entries could be read).",
        unsigned(m_Entries.size()), unsigned(count));
    return false;
  }
  return true;
}

// The order and the 32-bit widths must stay in step with OnLoadFromFile; a negative model ID
// survives the casts both ways.
bool OVSdkAccessoryConnSettings::OnSaveToFile(wxDataOutputStream& out) {
  out.Write32(wxUint32(m_Entries.size()));
  out.Write32(1);
  for (const auto& e : m_Entries) {
    out.Write32(wxUint32(e->m_ModelID));
    out.Write32(wxUint32(e->m_Mode));
  }
  return out.IsOk();
}

OVSdkAccessoryConnSettings::ACC_CONN_MODE OVSdkAccessoryConnSettings::GetAccessoryConnectorMode(int modelID) const {
  if (auto e = FindSettingsObject(modelID)) return e->m_Mode;
  return modelID == kOutputDefaultModelID ? kModeOutput : kModeReflective;
}

void OVSdkAccessoryConnSettings::SetAccessoryConnectorMode(int modelID, ACC_CONN_MODE mode) {
  // The pointer cannot be null here, because a missing entry is created.
  FindSettingsObject(modelID, true)->m_Mode = mode;
}

boost::shared_ptr<OVSdkAccessoryConnSettings::DevSettings> OVSdkAccessoryConnSettings::FindSettingsObject(
    int modelID) const {
  // The first match wins, so a later entry with the same ID has no effect on reading or setting.
  for (const auto& e : m_Entries)
    if (e->m_ModelID == modelID) return e;
  return boost::shared_ptr<DevSettings>();
}

boost::shared_ptr<OVSdkAccessoryConnSettings::DevSettings> OVSdkAccessoryConnSettings::FindSettingsObject(int modelID,
                                                                                                          bool create) {
  boost::shared_ptr<DevSettings> e = static_cast<const OVSdkAccessoryConnSettings&>(*this).FindSettingsObject(modelID);
  if (!e && create) {
    // A new entry starts as reflective even for kOutputDefaultModelID, whose default is output, so
    // a caller that creates one must set the mode itself.
    e.reset(new DevSettings{modelID, kModeReflective});
    m_Entries.push_back(e);
  }
  return e;
}

void OVSdkAccessoryConnSettings::MakeEquivalentInnerStateAs(const OVSdkAccessoryConnSettings& other) {
  // Without this test, clearing the list would also empty the source.
  if (this == &other) return;
  m_Entries.clear();
  // Each entry is copied, not shared; otherwise a change in the dialog's copy would show in the
  // current settings at once.
  for (const auto& e : other.m_Entries) m_Entries.push_back(boost::shared_ptr<DevSettings>(new DevSettings(*e)));
}

// ---- setup dialog

OVSdkKvdSetupDlg::OVSdkKvdSetupDlg(wxWindow* parent, OVHwBaseDevice* device, OVSdkAccessoryConnSettings* current,
                                   wxXmlResource* resources, int modelID)
    : m_ModelID(modelID), m_pDevice(device), m_Working(new OVSdkAccessoryConnSettings), m_pCurrent(current) {
  if (current) m_Working->MakeEquivalentInnerStateAs(*current);
  if (!resources || !resources->LoadDialog(this, parent, "dlg_edit_kvd_settings")) return;
  m_pModelName = XRCCTRL(*this, "model_name", wxStaticText);
  m_pReflective = XRCCTRL(*this, "rd_reflective", wxRadioButton);
  m_pOutput = XRCCTRL(*this, "rd_gp_output", wxRadioButton);
  for (const char* name : {"rd_gp_output", "rd_gp_input", "rd_reflective"})
    Bind(wxEVT_RADIOBUTTON, &OVSdkKvdSetupDlg::OnChangedAcMode, this, wxXmlResource::GetXRCID(name));
}

OVSdkKvdSetupDlg::~OVSdkKvdSetupDlg() = default;

bool OVSdkKvdSetupDlg::TransferDataToWindow() {
  OVHwBaseModel* model = m_pDevice ? m_pDevice->GetModelPtrByID(unsigned(m_ModelID)) : nullptr;
  if (m_pModelName && model) m_pModelName->SetLabel(model->GetName());
  // Read from the working copy, so a model without an entry shows its default mode.
  const int mode = m_Working->GetAccessoryConnectorMode(m_ModelID);
  if (m_pReflective && mode == OVSdkAccessoryConnSettings::kModeReflective) m_pReflective->SetValue(true);
  if (m_pOutput && mode == OVSdkAccessoryConnSettings::kModeOutput) m_pOutput->SetValue(true);
  return wxDialog::TransferDataToWindow();
}

// Any choice but output is stored as reflective, which agrees with how loading treats the old
// input mode.
void OVSdkKvdSetupDlg::GetDialogValues() {
  m_Working->SetAccessoryConnectorMode(m_ModelID, m_pOutput && m_pOutput->GetValue()
                                                      ? OVSdkAccessoryConnSettings::kModeOutput
                                                      : OVSdkAccessoryConnSettings::kModeReflective);
}

void OVSdkKvdSetupDlg::OnChangedAcMode(wxCommandEvent& event) {
  // The choice must be stored now, as TransferDataFromWindow does not read the buttons again.
  GetDialogValues();
  event.Skip();
}

// The current settings change only here, so closing the dialog without this call leaves them as
// they were.
bool OVSdkKvdSetupDlg::TransferDataFromWindow() {
  if (m_pCurrent) m_pCurrent->MakeEquivalentInnerStateAs(*m_Working);
  return wxDialog::TransferDataFromWindow();
}

}  // namespace OrvaneSDK
