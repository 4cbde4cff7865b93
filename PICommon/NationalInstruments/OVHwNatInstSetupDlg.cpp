/*
 * Runs the dialog on controls taken from an XRC layout, whose choices carry model and port
 * pointers as client data. TransferDataToWindow fills the model list, FillPorts the port list, and
 * UpdateModelSettings then brings the direction, line and board controls in step with the
 * selection. Directions go straight into the settings object and board choices into the user
 * configuration, while ticked lines wait in m_PendingLines for TransferDataFromWindow.
 * UpdateModelSettings overwrites what is shown, so a handler that leaves a port or model has to
 * save its state first.
 */
#include "OVHwNatInstSetupDlg.h"

#include "OrvaneSDK/GeneralAppHelpers.h"
#include "OrvaneSDK/OVSdkDigitalIOLinesEvtHandler.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/settings.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>

namespace OrvaneSDK {

OVHwNatInstSetupDlg::OVHwNatInstSetupDlg(wxWindow* parent, OVHwNatInstDevice* device,
                                         boost::shared_ptr<OVHwNatInstSettings> settings, wxXmlResource* resources,
                                         int modelID)
    : m_ModelID(modelID), m_pDevice(device), m_pSettings(settings), m_pConfig(OVHwNatInstModel::UserConfig()) {
  // Without a layout the control pointers stay null, IsBuilt is false and both transfer functions
  // refuse to run.
  if (!resources || !resources->LoadDialog(this, parent, "dlg_edit_nat_inst_settings")) return;
  m_pPortChoice = XRCCTRL(*this, "choice_port", wxChoice);
  m_pInput = XRCCTRL(*this, "rd_input", wxRadioButton);
  m_pOutput = XRCCTRL(*this, "rd_output", wxRadioButton);
  m_pAutomatic = XRCCTRL(*this, "ID_AUTOMATIC", wxRadioButton);
  m_pManual = XRCCTRL(*this, "ID_MANUAL", wxRadioButton);
  m_pAutoDetect = XRCCTRL(*this, "ID_AUTODETECT", wxButton);
  m_pDeviceChoice = XRCCTRL(*this, "ID_MANUAL_DEVICE_SELECT", wxChoice);
  m_pDevName = XRCCTRL(*this, "ID_DEV_NAME", wxStaticText);
  m_pLinesBox = XRCCTRL(*this, "id_io_lines_ctrl", wxStaticBox);
  // A layout that lacks any of the controls is not used at all.
  if (m_pPortChoice && m_pInput && m_pOutput && m_pAutomatic && m_pManual && m_pAutoDetect && m_pDeviceChoice &&
      m_pDevName && m_pLinesBox && m_pDevice && m_pSettings)
    m_pModelChoice = XRCCTRL(*this, "choice_model", wxChoice);
  // Command events climb from the controls to the dialog, so all are bound here and told apart by
  // XRC id.
  Bind(wxEVT_CHOICE, &OVHwNatInstSetupDlg::OnChangedModel, this, XRCID("choice_model"));
  Bind(wxEVT_CHOICE, &OVHwNatInstSetupDlg::OnChangedPort, this, XRCID("choice_port"));
  Bind(wxEVT_RADIOBUTTON, &OVHwNatInstSetupDlg::OnChangedIOMode, this, XRCID("rd_output"));
  Bind(wxEVT_RADIOBUTTON, &OVHwNatInstSetupDlg::OnChangedIOMode, this, XRCID("rd_input"));
  Bind(wxEVT_RADIOBUTTON, &OVHwNatInstSetupDlg::OnSetAutomatic, this, XRCID("ID_AUTOMATIC"));
  Bind(wxEVT_RADIOBUTTON, &OVHwNatInstSetupDlg::OnSetManual, this, XRCID("ID_MANUAL"));
  Bind(wxEVT_BUTTON, &OVHwNatInstSetupDlg::OnAutoDetect, this, XRCID("ID_AUTODETECT"));
  Bind(wxEVT_CHOICE, &OVHwNatInstSetupDlg::OnManualSelect, this, XRCID("ID_MANUAL_DEVICE_SELECT"));
}

OVHwNatInstSetupDlg::~OVHwNatInstSetupDlg() {
  // m_pLines was pushed onto this dialog's handler chain, and wxWidgets expects pushed handlers to
  // be gone before the window itself is destroyed. The pointer is cleared afterwards because its
  // object is no longer ours to use.
  Tavrel::GeneralAppHelpers::PopRemoveDeleteAllCustomEventHandlers(this, true);
  m_pLines = nullptr;
  m_pSettings.reset();
}

// The client data was stored as OVHwNatInstModel*, so it must be cast back to exactly that type;
// going through void* to another class of the hierarchy could give a wrong address.
OVHwNatInstModel* OVHwNatInstSetupDlg::SelectedModel() const {
  const int sel = m_pModelChoice ? m_pModelChoice->GetSelection() : wxNOT_FOUND;
  return sel == wxNOT_FOUND ? nullptr : static_cast<OVHwNatInstModel*>(m_pModelChoice->GetClientData(unsigned(sel)));
}

// FillPorts stores plain OVHwPort pointers, which is why the cast here is not to OVHwNatInstPort.
OVHwPort* OVHwNatInstSetupDlg::SelectedPort() const {
  const int sel = m_pPortChoice ? m_pPortChoice->GetSelection() : wxNOT_FOUND;
  return sel == wxNOT_FOUND ? nullptr : static_cast<OVHwPort*>(m_pPortChoice->GetClientData(unsigned(sel)));
}

bool OVHwNatInstSetupDlg::TransferDataToWindow() {
  if (!IsBuilt()) return false;
  m_pModelChoice->Clear();
  int selected = 0;
  // GetModelPtrByIndex ends the loop by returning null. If no model has the requested ID, the
  // selection stays on entry 0.
  for (unsigned i = 0; m_pDevice->GetModelPtrByIndex(i); ++i) {
    OVHwBaseModel* model = m_pDevice->GetModelPtrByIndex(i);
    const int n = m_pModelChoice->Append(model->GetName(), static_cast<void*>(dynamic_cast<OVHwNatInstModel*>(model)));
    if (int(model->GetID()) == m_ModelID) selected = n;
  }
  if (m_pModelChoice->IsEmpty()) return false;
  m_pModelChoice->SetSelection(selected);
  FillPorts();
  // On the first showing m_pLines does not exist yet, so this pass sets only the direction and
  // board controls. The pass after the handler is made fills in the lines.
  UpdateModelSettings(selected, 0);

  // Made once per dialog, so a second transfer does not stack another handler. FillPorts has to
  // run before this, because the handler is constructed with the selected port.
  if (!m_pLines) {
    m_pLines = new OVSdkDigitalIOLinesEvtHandler(this, m_pLinesBox, _("Select the lines to watch for input:"),
                                                 SelectedPort(), false);
    m_pLines->UpdateSelectedLines();
    PushEventHandler(m_pLines);
  }
  UpdateModelSettings(selected, m_pPortChoice->GetSelection());
  m_pLines->Layout();
  FitToContents();
  return true;
}

// Ports are appended in model order, so a selection index in this list is also the port index that
// GetPortMode and SetPortMode take.
void OVHwNatInstSetupDlg::FillPorts() {
  m_pModel = SelectedModel();
  m_pPortChoice->Clear();
  for (unsigned j = 0; m_pModel && j < m_pModel->GetNumberOfPorts(); ++j) {
    OVHwPort* port = m_pModel->GetPortByIndex(j);
    m_pPortChoice->Append(port->GetName(), static_cast<void*>(port));
  }
  if (!m_pPortChoice->IsEmpty()) m_pPortChoice->SetSelection(0);
}

// Shows one port of one model. The line controls take their port from the port list's selection
// rather than from portIndex, so the two must agree when this is called.
void OVHwNatInstSetupDlg::UpdateModelSettings(int modelIndex, int portIndex) {
  if (modelIndex < 0 || unsigned(modelIndex) >= m_pModelChoice->GetCount()) return;
  m_pModel = static_cast<OVHwNatInstModel*>(m_pModelChoice->GetClientData(unsigned(modelIndex)));
  if (!m_pModel) return;
  const int direction = m_pSettings->GetPortMode(m_pModel, portIndex);
  if (direction == 0) m_pInput->SetValue(true);
  if (direction == 1) m_pOutput->SetValue(true);
  // A direction of -1 means the model has no such port, and then neither radio button can be used.
  m_pInput->Enable(direction >= 0);
  m_pOutput->Enable(direction >= 0);

  if (m_pLines) {
    m_pLines->Enable(direction == 0);
    OVHwPort* port = SelectedPort();
    m_pLines->SetPort(port);
    m_pLines->UpdateOutputLineNames();
    // Ticks made earlier in this dialog win over the port's stored selection, which changes only
    // on OK.
    auto pending = m_PendingLines.find(port);
    m_pLines->SetValue(pending != m_PendingLines.end() ? pending->second
                                                       : OVSdkDigitalIOLinesEvtHandler::SelectedLinesMask(port));
    m_pLines->Layout();
    Layout();
  }

  const wxString name = m_pModel->GetName();
  // With no stored value the default is the true word, so a model nobody has configured is shown
  // as automatic.
  if (OVHwNatInstModel::IsFalseWord(m_pConfig->Read(OVHwNatInstModel::ConfigKey(name, "Autodetect"), _("true")))) {
    const wxString device = m_pConfig->Read(OVHwNatInstModel::ConfigKey(name, "DeviceName"), wxString());
    // Setting a radio button from code sends no event, so OnSetManual does not run and nothing is
    // written while merely showing a model. The list is filled by the direct call instead.
    m_pAutomatic->SetValue(false);
    m_pManual->SetValue(true);
    DoSetManual(device);
  } else {
    m_pAutomatic->SetValue(true);
    m_pManual->SetValue(false);
    // The controls follow the choice even when the model shown before was set by hand.
    m_pAutoDetect->Enable(true);
    m_pDeviceChoice->Enable(false);
  }
}

void OVHwNatInstSetupDlg::DoSetManual(const wxString& deviceName) {
  m_pDeviceChoice->Enable(true);
  m_pAutoDetect->Enable(false);
  m_pDeviceChoice->Clear();
  int status = 0;
  OVNationalInstrumentsIO* io = m_pDevice->LoadCustomPlugIn(status);
  int selected = 0;
  if (status == 0 && io) {
    wxString name, product;
    short number = 0;
    // Devices are appended in index order without gaps, so a position in the list is also the
    // index for GetDeviceInfo, which StoreSelectedDeviceName relies on. A name that is not found
    // leaves the first entry selected.
    for (int i = 0; io->GetDeviceInfo(i, name, product, number); ++i) {
      m_pDeviceChoice->Append(product.empty() ? name : wxString::Format("%s - (Model:  %s)", name, product));
      if (name == deviceName) selected = i;
    }
  }
  if (m_pDeviceChoice->IsEmpty()) {
    // Also when the support plug-in answers but no board is connected: nothing to choose.
    m_pDeviceChoice->Append(_("No National Instruments Devices Found."));
    // Being disabled also marks the entry as a mere message: StoreSelectedDeviceName then writes
    // nothing.
    m_pDeviceChoice->Enable(false);
  }
  m_pDeviceChoice->SetSelection(selected);
  FitToContents();
}

void OVHwNatInstSetupDlg::FitToContents() {
  // SetSizeHints sets the minimum size from the contents, so it has to come before the title width
  // is compared with it.
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  // The frame's title bar shows the whole title only when the dialog is wider than its contents.
  SetMinSize(wxSize(std::max(GetMinSize().x, TitleWidth()), GetMinSize().y));
  Layout();
  SetSize(GetMinSize());
}

int OVHwNatInstSetupDlg::TitleWidth() const {
  // The title bar's font is bold in common themes; its buttons and margins take about 120 pixels.
  const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
  int width = 0;
  GetTextExtent(GetTitle(), &width, nullptr, nullptr, nullptr, &font);
  // The extra tenth leaves room for a wider title font. A title measured at 200 pixels asks for
  // 200 * 11 / 10 + 120 = 340.
  return width * 11 / 10 + 120;
}

bool OVHwNatInstSetupDlg::StoreSelectedDeviceName(OVHwNatInstModel* model) {
  int status = 0;
  OVNationalInstrumentsIO* io = m_pDevice->LoadCustomPlugIn(status);
  wxString name, product;
  short number = 0;
  // The list is disabled in automatic mode and when no board was found, so a stored name survives
  // both cases.
  if (!model || !io || !m_pDeviceChoice->IsEnabled() ||
      !io->GetDeviceInfo(m_pDeviceChoice->GetSelection(), name, product, number))
    return false;
  m_pConfig->Write(OVHwNatInstModel::ConfigKey(model->GetName(), "DeviceName"), name);
  return true;
}

void OVHwNatInstSetupDlg::KeepShownLines() {
  // The value belongs to the port held by the line control, which is still the old one while a
  // change event is handled.
  if (m_pLines && m_pLines->GetPort()) m_PendingLines[m_pLines->GetPort()] = m_pLines->GetValue();
}

void OVHwNatInstSetupDlg::OnChangedModel(wxCommandEvent& event) {
  // m_pModel is still the model being left, because FillPorts replaces it below. Storing later
  // would write the board name under the wrong model.
  if (m_pManual->GetValue()) StoreSelectedDeviceName(m_pModel);
  KeepShownLines();
  m_pDevName->SetLabel(wxString());  // a search result belongs to the model it was made for
  FillPorts();
  UpdateModelSettings(event.GetSelection(), 0);
}

void OVHwNatInstSetupDlg::OnChangedPort(wxCommandEvent& event) {
  KeepShownLines();
  UpdateModelSettings(m_pModelChoice->GetSelection(), event.GetSelection());
}

void OVHwNatInstSetupDlg::OnChangedIOMode(wxCommandEvent&) {
  m_pModel = SelectedModel();
  if (!m_pModel) return;
  // Input is direction 0 and output 1, matching OVNIIOPortDirection.
  m_pSettings->SetPortMode(m_pModel, m_pPortChoice->GetSelection(), m_pInput->GetValue() ? 0 : 1);
  m_DirectionsChanged = true;
  if (m_pLines) m_pLines->Enable(m_pInput->GetValue());
}

void OVHwNatInstSetupDlg::OnSetAutomatic(wxCommandEvent&) {
  m_pAutoDetect->Enable(true);
  m_pDeviceChoice->Enable(false);
  if (m_pModel) m_pConfig->Write(OVHwNatInstModel::ConfigKey(m_pModel->GetName(), "Autodetect"), _("true"));
}

void OVHwNatInstSetupDlg::OnSetManual(wxCommandEvent&) {
  // Filling the list comes first because it enables the choice, without which
  // StoreSelectedDeviceName would refuse. The empty name selects the first board.
  DoSetManual(wxString());
  if (!m_pModel) return;
  m_pConfig->Write(OVHwNatInstModel::ConfigKey(m_pModel->GetName(), "Autodetect"), _("false"));
  // The board the list shows is the one chosen, also when the dialog is then cancelled.
  StoreSelectedDeviceName(m_pModel);
}

void OVHwNatInstSetupDlg::OnManualSelect(wxCommandEvent&) { StoreSelectedDeviceName(m_pModel); }

void OVHwNatInstSetupDlg::OnAutoDetect(wxCommandEvent&) {
  int status = 0;
  OVNationalInstrumentsIO* io = m_pDevice->LoadCustomPlugIn(status);
  OVHwNatInstModel* model = SelectedModel();
  if (io && model) {
    m_pDevName->SetLabel(_("Searching..."));
    // The search runs in this handler, so the label is repainted now; otherwise "Searching..."
    // would not appear until it was over.
    m_pDevName->Update();
    const unsigned short code = model->GetModelCode();
    // The model matches by code or by name, and a negative board means neither did.
    const int board = io->FindDevice(&code, model->GetName());
    if (board < 0) {
      wxLogMessage(_("Orvane could not find a National Instruments device with either the model ID \"%x\" or model "
                     "name \"%s.\"  Try selecting the device manually."),
                   unsigned(code), model->GetName());
      m_pDevName->SetLabel(wxString());
    } else {
      wxString name, product;
      short number = 0;
      io->GetDeviceInfo(board, name, product, number);
      model->SetBoardNum(board);
      // Board numbers count from 0 and the label from 1, so board 0 is shown as "Dev1".
      m_pDevName->SetLabel(wxString::Format("Dev%d  - %s", board + 1, name));
      wxLogMessage(_("Orvane found a %s connected to this computer."), product);
    }
    m_pDevName->Refresh();
  }
  FitToContents();
}

bool OVHwNatInstSetupDlg::TransferDataFromWindow() {
  if (!IsBuilt()) return false;
  if (m_pManual->GetValue()) StoreSelectedDeviceName(m_pModel);
  m_pConfig->Flush(false);
  // The shown port enters the map only when it is left, so it has to be added before the loop.
  KeepShownLines();
  for (auto& p : m_PendingLines)
    for (int i = 0; i < p.first->GetNumberOfLines(); ++i) p.first->SetLineSelected(i, i < 32 && ((p.second >> i) & 1u));
  return true;
}

}  // namespace OrvaneSDK
