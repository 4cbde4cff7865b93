/*
 * Connects the serial-output event to its editor page and the plug-in's port settings to a dialog.
 * The page copies values between the event and the controls, while a handler pushed onto the
 * host's panel reacts to form changes, preview, conversion and port setup. Both work on the same
 * event object, which SetPageValues hands to the handler. The text field serves both output forms,
 * so the event's form must be right before the field is read or filled. The dialog edits the
 * settings object that the page received from the plug-in.
 */
#include "OVSdkSerialOutputEditorPage.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <vector>

namespace OrvaneSDK {

namespace {
// Answers null when the window is null, the control is missing or it has another class; callers
// then skip that control, so a changed resource layout does not crash the page.
template <class T>
T* Control(const wxWindow* window, const char* name) {
  return window ? dynamic_cast<T*>(window->FindWindow(wxXmlResource::GetXRCID(name))) : nullptr;
}

int SelectedForm(const wxWindow* panel) {
  auto* c = Control<wxChoice>(panel, "choice_output_type");
  // The list position is used directly as the form, so the resource must list values first (0) and
  // text second (1).
  return c ? c->GetSelection() : int(OVSdkSerialOutputObject::kFormText);
}
}  // namespace

// ---- page

OVSdkSerialOutputEditorPage::OVSdkSerialOutputEditorPage(OVSdkBaseEditorPageHost* host, OVSdkSerialOutput* plugin,
                                                         boost::shared_ptr<OVSdkSerialPortSettings> settings)
    : OVSdkBaseEditorPage(host), m_pPlugin(plugin), m_Settings(settings) {}

OVSdkSerialOutputEditorPage::~OVSdkSerialOutputEditorPage() { CleanUpPage(); }

void OVSdkSerialOutputEditorPage::SetupPage(PageData data) {
  m_pHandler = new OVSdkSerialOutputPageEvtHandler(m_pHost, m_pPlugin, this, data.m_pResources, m_Settings);
  // Once pushed, the handler sees the command events of the panel's controls before the panel
  // does.
  m_pHost->GetPanel()->PushEventHandler(m_pHandler);
}

void OVSdkSerialOutputEditorPage::CleanUpPage() {
  if (!m_pHandler) return;
  // The handler must leave the panel's chain before it is deleted, or the panel would pass events
  // to freed memory. Clearing the pointer makes a second call, such as the one from the
  // destructor, do nothing.
  m_pHost->GetPanel()->RemoveEventHandler(m_pHandler);
  delete m_pHandler;
  m_pHandler = nullptr;
}

void OVSdkSerialOutputEditorPage::SetPageValues(PageData data) {
  auto* event = dynamic_cast<OVSdkSerialOutputObject*>(data.m_pEvent);
  if (!event) return;
  wxWindow* panel = m_pHost->GetPanel();
  if (auto* c = Control<wxChoice>(panel, "choice_output_type")) c->SetSelection(event->GetOutputForm());
  SetStringValue(*event);
  if (auto* c = Control<wxCheckBox>(panel, "check_cr")) c->SetValue(event->GetAddCR());
  if (auto* c = Control<wxCheckBox>(panel, "check_lf")) c->SetValue(event->GetAddLF());
  if (m_pHandler) {
    // Setting the controls from code raises no choice or checkbox events, so the descriptions that
    // depend on them are refreshed by hand.
    m_pHandler->UpdateOutputDescription(event->GetOutputForm());
    m_pHandler->UpdateLineFeedDescription(event->GetAddCR());
    m_pHandler->SetEvent(event);
  }
}

bool OVSdkSerialOutputEditorPage::GetPageValues(OVSdkEventInstance& instance) {
  auto* event = dynamic_cast<OVSdkSerialOutputObject*>(&instance);
  if (!event) return true;
  wxWindow* panel = m_pHost->GetPanel();
  // The form goes first because GetStringValue uses it to decide whether the field holds numbers
  // or text.
  event->SetOutputForm(SelectedForm(panel));
  GetStringValue(*event);
  if (auto* c = Control<wxCheckBox>(panel, "check_cr")) event->SetAddCR(c->GetValue());
  if (auto* c = Control<wxCheckBox>(panel, "check_lf")) event->SetAddLF(c->GetValue());
  return true;
}

// ASCII passes unchanged; other characters count only if the current encoding gives them exactly
// one byte. An e with an acute accent becomes 0xE9 in Latin-1, but '?' in UTF-8, where it needs
// two bytes.
unsigned char OVSdkSerialOutputEditorPage::CharacterByte(wxUniChar c) {
  if (c.GetValue() < 128) return static_cast<unsigned char>(c.GetValue());
  char byte[8] = {0};
  const wxString one(c);
  const size_t n = wxConvCurrent->FromWChar(byte, sizeof byte, one.wc_str(), 1);
  return n == 1 ? static_cast<unsigned char>(byte[0]) : static_cast<unsigned char>('?');
}

void OVSdkSerialOutputEditorPage::SetStringValue(OVSdkSerialOutputObject& event) {
  auto* field = Control<wxTextCtrl>(m_pHost->GetPanel(), "text_serial_output");
  if (!field) return;
  if (event.GetOutputForm() == OVSdkSerialOutputObject::kFormValues) {
    wxString text;
    for (int i = 0; i < event.GetValueCount(); ++i) text << (i ? " " : "") << int(event.GetValue(i));
    field->ChangeValue(text);
    return;
  }
  const char* bytes = event.GetText();
  // The search is bounded because a text of the full 100 bytes has no terminator.
  const size_t n = std::find(bytes, bytes + OVSdkSerialOutputObject::kMaxBytes, '\0') - bytes;
  field->ChangeValue(wxString(bytes, *wxConvCurrent, n));
}

void OVSdkSerialOutputEditorPage::GetStringValue(OVSdkSerialOutputObject& event) {
  auto* field = Control<wxTextCtrl>(m_pHost->GetPanel(), "text_serial_output");
  if (!field) return;
  const wxString text = field->GetValue();
  if (event.GetOutputForm() == OVSdkSerialOutputObject::kFormValues) {
    // An emptied field sends nothing: old values never survive it.
    event.ClearAsciiValues();
    int index = 0;
    // Runs of spaces and commas act as one separator, and a piece that is not a number is skipped
    // without using up an index: "65, x 84" stores 65 and 84 with a count of 2.
    wxStringTokenizer pieces(text, ", ", wxTOKEN_STRTOK);
    while (pieces.HasMoreTokens() && index < OVSdkSerialOutputObject::kMaxBytes) {
      wxString piece = pieces.GetNextToken();
      piece.Trim(true).Trim(false);
      unsigned long value = 0;
      if (piece.empty() || !piece.ToULong(&value, 10)) continue;
      // The low 16 bits are kept, so 300 shows as 300 again although only its low byte, 44, is
      // sent.
      event.SetAsciiValue(short(value & 0xFFFF), index++);
    }
    return;
  }
  std::vector<char> bytes;
  const wxScopedCharBuffer converted = text.mb_str(*wxConvCurrent);
  // A failed conversion gives an empty buffer, which is told apart from an empty field by looking
  // at the text itself.
  if (converted.length() > 0 || text.empty()) {
    bytes.assign(converted.data(), converted.data() + converted.length());
  } else {
    // The encoding cannot hold the text: each character stands for itself or '?'.
    for (wxUniChar c : text) bytes.push_back(char(CharacterByte(c)));
  }
  // SetStringOutput leaves later bytes alone, so this 0 ends the new text: "AT" stored over "ATDT"
  // must not send the old "DT". With 100 or more bytes the 0 is cut off, and readers stop at the
  // limit instead.
  bytes.push_back('\0');
  event.SetStringOutput(bytes.data(), int(bytes.size()));
}

// ---- event handler

OVSdkSerialOutputPageEvtHandler::OVSdkSerialOutputPageEvtHandler(OVSdkBaseEditorPageHost* host,
                                                                 OVSdkSerialOutput* plugin,
                                                                 OVSdkSerialOutputEditorPage* page,
                                                                 wxXmlResource* resource,
                                                                 boost::shared_ptr<OVSdkSerialPortSettings> settings)
    : m_pHost(host),
      m_pPanel(host->GetPanel()),
      m_pPlugin(plugin),
      m_pPage(page),
      m_pResource(resource),
      m_pConvert(Control<wxButton>(host->GetPanel(), "btn_convert_to_ascii")),
      m_Settings(settings) {
  // The handler binds to itself by control id; the events reach it because SetupPage pushes it
  // onto the panel.
  Bind(wxEVT_CHOICE, &OVSdkSerialOutputPageEvtHandler::OnModeChange, this,
       wxXmlResource::GetXRCID("choice_output_type"));
  Bind(wxEVT_CHECKBOX, &OVSdkSerialOutputPageEvtHandler::OnSelectCR, this, wxXmlResource::GetXRCID("check_cr"));
  Bind(wxEVT_BUTTON, &OVSdkSerialOutputPageEvtHandler::OnPreview, this, wxXmlResource::GetXRCID("ID_BT_PREVIEW"));
  Bind(wxEVT_BUTTON, &OVSdkSerialOutputPageEvtHandler::OnEditPortSettings, this,
       wxXmlResource::GetXRCID("btn_setup_port"));
  Bind(wxEVT_BUTTON, &OVSdkSerialOutputPageEvtHandler::OnConvertToAsciiValues, this,
       wxXmlResource::GetXRCID("btn_convert_to_ascii"));
}

void OVSdkSerialOutputPageEvtHandler::UpdateOutputDescription(int form) {
  if (auto* t = Control<wxStaticText>(m_pPanel, "static_output_type_descr"))
    t->SetLabel(form == OVSdkSerialOutputObject::kFormValues
                    ? _("Enter the ASCII values separated by a space, e.g. \"10 13\".")
                    : _("Type the text string to be sent as is, e.g. \"ATDT\"."));
  // Conversion starts from characters, so the button is available only in the text form.
  if (m_pConvert) m_pConvert->Enable(form == OVSdkSerialOutputObject::kFormText);
}

void OVSdkSerialOutputPageEvtHandler::UpdateLineFeedDescription(bool cr) {
  if (auto* c = Control<wxCheckBox>(m_pPanel, "check_lf")) {
    c->SetLabel(cr ? _("...and a line feed (LF)") : _("A line feed (LF)"));
    c->InvalidateBestSize();  // the longer label must not be cut off
    m_pPanel->Layout();
  }
}

void OVSdkSerialOutputPageEvtHandler::OnModeChange(wxCommandEvent& event) {
  const int form = event.GetSelection();
  if (m_pEvent) {
    m_pPage->GetStringValue(*m_pEvent);  // under the old form: each form keeps its content
    m_pEvent->SetOutputForm(form);
    // The field now shows what the event holds for the new form, so switching to values and back
    // brings the text back.
    m_pPage->SetStringValue(*m_pEvent);
  }
  UpdateOutputDescription(form);
}

void OVSdkSerialOutputPageEvtHandler::OnSelectCR(wxCommandEvent& event) {
  UpdateLineFeedDescription(event.IsChecked());
}

void OVSdkSerialOutputPageEvtHandler::OnPreview(wxCommandEvent&) {
  if (!m_pEvent) return;
  // The controls are stored in the event first, so the preview sends what is on screen.
  m_pPage->GetPageValues(*m_pEvent);
  m_pPlugin->OnPreviewEvent(*m_pEvent);
}

void OVSdkSerialOutputPageEvtHandler::OnEditPortSettings(wxCommandEvent&) {
  OVSdkSerialOutputSettingsDlg* dlg = new OVSdkSerialOutputSettingsDlg(m_pPanel, m_pPlugin, m_pResource, m_Settings);
  if (!dlg->IsBuilt()) {
    wxLogError(_("The serial port dialog could not be loaded from the plug-in's resources."));
  } else if (dlg->ShowModal() == wxID_OK) {
    // Reported only after OK; a cancelled dialog has left the settings untouched.
    OVSdkSettingsChanged(*m_pPlugin);
  }
  // The dialog lives on the heap and is destroyed on each path, also when its resource failed to
  // load.
  dlg->Destroy();
}

void OVSdkSerialOutputPageEvtHandler::OnConvertToAsciiValues(wxCommandEvent&) {
  if (!m_pEvent) return;
  // Stores the field under the current form first, so the text is still there when the user
  // switches back to it.
  m_pPage->GetStringValue(*m_pEvent);
  auto* field = Control<wxTextCtrl>(m_pPanel, "text_serial_output");
  const wxString text = field ? field->GetValue() : wxString();
  m_pEvent->ClearAsciiValues();
  int i = 0;
  for (wxUniChar c : text) {
    if (i >= OVSdkSerialOutputObject::kMaxBytes) break;
    // Each character gives one value, so "AT" becomes 65 84; characters after the hundredth are
    // dropped.
    m_pEvent->SetAsciiValue(short(OVSdkSerialOutputEditorPage::CharacterByte(c)), i++);
  }
  m_pEvent->SetOutputForm(OVSdkSerialOutputObject::kFormValues);
  PageData data;
  data.m_pEvent = m_pEvent;
  // SetPageValues reads only the event from the page data, so the other fields can stay at their
  // defaults. It shows the new form, the value list and the matching description.
  m_pPage->SetPageValues(data);
}

// ---- port dialog

OVSdkSerialOutputSettingsDlg::OVSdkSerialOutputSettingsDlg(wxWindow* parent, OVSdkSerialOutput* plugin,
                                                           wxXmlResource* resource,
                                                           boost::shared_ptr<OVSdkSerialPortSettings> settings)
    : m_pPlugin(plugin), m_Settings(settings) {
  // A null resource or a failed load leaves m_Built false, which the caller checks through IsBuilt
  // before showing the dialog.
  m_Built = resource && resource->LoadDialog(this, parent, "dlg_port_setup");
}

// wxWidgets calls this when the dialog is initialized for display. Data bits and baud rate are
// matched by their text, while parity, stop bits and handshaking use the stored number as the list
// position.
bool OVSdkSerialOutputSettingsDlg::TransferDataToWindow() {
  const OVHwSerialPortConfigInfo& port = m_Settings->GetPortConfig();
  if (auto* c = Control<wxChoice>(this, "choice_data_bits"))
    c->SetStringSelection(wxString::Format("%d", port.m_DataBits));
  if (auto* c = Control<wxChoice>(this, "choice_baud_rate")) c->SetStringSelection(wxString::Format("%d", port.m_Baud));
  if (auto* c = Control<wxChoice>(this, "choice_parity")) c->SetSelection(port.m_Parity);
  if (auto* c = Control<wxChoice>(this, "choice_stop_bits")) c->SetSelection(port.m_StopBits);
  if (auto* c = Control<wxChoice>(this, "choice_handshaking")) c->SetSelection(port.m_Handshaking);
  if (auto* c = Control<wxChoice>(this, "choice_port")) m_pPlugin->SerialDevice().FillPortChoice(*c, port.m_PortName);
  // Sized only after the lists are filled, since the port names can change the width the dialog
  // needs.
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  Layout();
  return true;
}

// Called by wxWidgets when OK is pressed. Work is done on a copy, and a control that is missing or
// has no selection keeps the old value.
bool OVSdkSerialOutputSettingsDlg::TransferDataFromWindow() {
  OVHwSerialPortConfigInfo port = m_Settings->GetPortConfig();
  if (auto* c = Control<wxChoice>(this, "choice_port"))
    if (c->GetSelection() != wxNOT_FOUND) port.m_PortName = c->GetStringSelection().Strip(wxString::trailing);
  long baud = 0;
  // An empty selection does not convert to a number, so the stored baud rate stays.
  if (auto* c = Control<wxChoice>(this, "choice_baud_rate"))
    if (c->GetStringSelection().ToLong(&baud, 10)) port.m_Baud = int(baud);
  // The list has to start at 6 data bits and rise by one: position 0 gives 6 and position 2 gives
  // 8.
  if (auto* c = Control<wxChoice>(this, "choice_data_bits"))
    if (c->GetSelection() != wxNOT_FOUND) port.m_DataBits = c->GetSelection() + 6;
  if (auto* c = Control<wxChoice>(this, "choice_parity"))
    if (c->GetSelection() != wxNOT_FOUND) port.m_Parity = c->GetSelection();
  if (auto* c = Control<wxChoice>(this, "choice_stop_bits"))
    if (c->GetSelection() != wxNOT_FOUND) port.m_StopBits = c->GetSelection();
  if (auto* c = Control<wxChoice>(this, "choice_handshaking"))
    if (c->GetSelection() != wxNOT_FOUND) port.m_Handshaking = c->GetSelection();
  // This writes into the shared settings object; an open port keeps its own copy until the
  // plug-in's next OnStartExperiment.
  m_Settings->GetPortConfig() = port;
  return true;
}

}  // namespace OrvaneSDK
