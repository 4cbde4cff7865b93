#pragma once
// The National Instruments setup dialog: per model, each port's direction and watched input
// lines, and whether the model's board is found automatically or chosen by device name. It edits
// the device's settings object itself; directions and the user-configuration writes take effect
// at once, OK adds the watched lines and flushes the configuration.
#include "OVHwNatInst.h"

#include <wx/dialog.h>

#include <map>

class wxButton;
class wxChoice;
class wxRadioButton;
class wxStaticBox;
class wxStaticText;
class wxXmlResource;

namespace OrvaneSDK {

class OVSdkDigitalIOLinesEvtHandler;

class OV_SDK_API OVHwNatInstSetupDlg : public wxDialog {
 public:
  OVHwNatInstSetupDlg(wxWindow* parent, OVHwNatInstDevice* device, boost::shared_ptr<OVHwNatInstSettings> settings,
                      wxXmlResource* resources, int modelID);
  ~OVHwNatInstSetupDlg() override;
  bool IsBuilt() const { return m_pModelChoice != nullptr; }
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;

  OVSdkDigitalIOLinesEvtHandler* GetLinesControl() const { return m_pLines; }
  OVHwNatInstModel* GetShownModel() const { return m_pModel; }
  // Whether a port direction was changed while the dialog was open.
  bool DirectionsChanged() const { return m_DirectionsChanged; }

 private:
  void OnChangedModel(wxCommandEvent& event);
  void OnChangedPort(wxCommandEvent& event);
  void OnChangedIOMode(wxCommandEvent& event);
  void OnSetAutomatic(wxCommandEvent& event);
  void OnSetManual(wxCommandEvent& event);
  void OnAutoDetect(wxCommandEvent& event);
  void OnManualSelect(wxCommandEvent& event);

  OVHwNatInstModel* SelectedModel() const;
  OVHwPort* SelectedPort() const;
  void FillPorts();
  void UpdateModelSettings(int modelIndex, int portIndex);
  void DoSetManual(const wxString& deviceName);
  // Writes the device name of the manual list's selection for `model`; false when there is none.
  bool StoreSelectedDeviceName(OVHwNatInstModel* model);
  // Keeps the lines ticked for the shown port until OK, so changing ports does not lose them.
  void KeepShownLines();
  void FitToContents();
  // How wide the dialog must be for the title bar to show its whole title.
  int TitleWidth() const;

  int m_ModelID;
  OVHwNatInstDevice* m_pDevice;
  boost::shared_ptr<OVHwNatInstSettings> m_pSettings;
  wxChoice* m_pModelChoice = nullptr;
  wxChoice* m_pPortChoice = nullptr;
  wxRadioButton* m_pInput = nullptr;
  wxRadioButton* m_pOutput = nullptr;
  wxRadioButton* m_pAutomatic = nullptr;
  wxRadioButton* m_pManual = nullptr;
  wxButton* m_pAutoDetect = nullptr;
  wxChoice* m_pDeviceChoice = nullptr;
  wxStaticText* m_pDevName = nullptr;
  wxStaticBox* m_pLinesBox = nullptr;
  OVHwNatInstModel* m_pModel = nullptr;
  wxConfigBase* m_pConfig = nullptr;
  OVSdkDigitalIOLinesEvtHandler* m_pLines = nullptr;
  std::map<OVHwPort*, unsigned> m_PendingLines;
  bool m_DirectionsChanged = false;
};

}  // namespace OrvaneSDK
