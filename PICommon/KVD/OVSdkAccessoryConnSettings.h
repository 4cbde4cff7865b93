/*
 * Holds one DevSettings record for each stored device model and declares the dialog that works on
 * them. Records are looked up by model ID through FindSettingsObject, and they are loaded and
 * saved through the settings object itself. The dialog is given the current settings by raw
 * pointer and keeps a second settings object, m_Working, beside them.
 */
#pragma once
// Per-model accessory connector modes of KVD devices, and the setup dialog that edits them.
#include "OrvaneSDK/OVSdkSettings.h"

#include <wx/dialog.h>

#include <vector>

class wxRadioButton;
class wxStaticText;

namespace OrvaneSDK {

class OVHwBaseDevice;

class OV_SDK_API OVSdkAccessoryConnSettings : public Interface_PlugInSettings {
 public:
  enum ACC_CONN_MODE { kModeOldInput = 5, kModeOutput = 6, kModeReflective = 7 };
  enum { kFirstVersionWithSettings = 23, kOutputDefaultModelID = 3051 };
  // Neither member has an initialiser, so both must be set on creation; a zeroed mode would match
  // none of the three values 5, 6 and 7.
  struct DevSettings {
    int m_ModelID;
    ACC_CONN_MODE m_Mode;
  };

  OVSdkAccessoryConnSettings();
  ~OVSdkAccessoryConnSettings() override;
  // False, with the reason logged, for a stored form cut short; the entries read before stay.
  bool OnLoadFromFile(PlugInSettingsStreamingHelper* helper) override;
  bool OnSaveToFile(wxDataOutputStream& out) override;

  ACC_CONN_MODE GetAccessoryConnectorMode(int modelID) const;
  void SetAccessoryConnectorMode(int modelID, ACC_CONN_MODE mode);
  boost::shared_ptr<DevSettings> FindSettingsObject(int modelID, bool create);
  boost::shared_ptr<DevSettings> FindSettingsObject(int modelID) const;
  void MakeEquivalentInnerStateAs(const OVSdkAccessoryConnSettings& other);
  size_t GetCount() const { return m_Entries.size(); }

 private:
  // The elements are shared pointers, so copying this vector alone would leave two settings
  // objects changing the same records.
  std::vector<boost::shared_ptr<DevSettings>> m_Entries;
};

class OV_SDK_API OVSdkKvdSetupDlg : public wxDialog {
 public:
  OVSdkKvdSetupDlg(wxWindow* parent, OVHwBaseDevice* device, OVSdkAccessoryConnSettings* current,
                   wxXmlResource* resources, int modelID);
  ~OVSdkKvdSetupDlg() override;
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  bool IsBuilt() const { return m_pModelName != nullptr; }

 private:
  void OnChangedAcMode(wxCommandEvent& event);
  void GetDialogValues();

  int m_ModelID;
  OVHwBaseDevice* m_pDevice;
  // Shared ownership keeps this object alive while the dialog holds it; m_pCurrent has no such
  // hold.
  boost::shared_ptr<OVSdkAccessoryConnSettings> m_Working;
  OVSdkAccessoryConnSettings* m_pCurrent;
  wxStaticText* m_pModelName = nullptr;
  wxRadioButton* m_pReflective = nullptr;
  wxRadioButton* m_pOutput = nullptr;
};

}  // namespace OrvaneSDK
