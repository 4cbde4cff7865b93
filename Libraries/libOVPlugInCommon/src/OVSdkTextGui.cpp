/*
 * Lets the editor show and change a text event's font, colour and position. The text control
 * previews the event's font, the panel base loads its page from an XRC layout, and the dialog
 * fills a page of its own from the event and writes it back in TransferDataFromWindow. Extra
 * notebook pages follow that first page and store their own values after it. The event is held by
 * plain pointer, so it has to outlive the dialog.
 */
#include "OrvaneSDK/OVSdkTextGui.h"

#include <wx/button.h>
#include <wx/clrpicker.h>
#include <wx/fontdlg.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace OrvaneSDK {

OVSdkTextCtrlWithVars::OVSdkTextCtrlWithVars(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                                             const wxSize& size, long style)
    : wxTextCtrl(parent, id, value, pos, size, style) {}

void OVSdkTextCtrlWithVars::AdjustTextAppearanceOnControl(const OVSdkTextObject* event) {
  if (!event) return;
  const Interface_NonPersistentFont& f = event->GetFontInterface();
  // The editor shows the face and style; sizes meant for a full screen would not fit.
  wxFont shown = f.GetWxFont();
  // Only the copy is capped, so the event keeps its real size: 48 points show as 18 here, while 12
  // stay 12.
  if (shown.IsOk()) shown.SetPointSize(std::min(shown.GetPointSize(), 18));
  wxTextAttr attr(f.GetTextColour(), wxNullColour, shown);
  // The default style covers text typed from now on; SetStyle below restyles what is already in
  // the control. Both are needed for a uniform look.
  SetDefaultStyle(attr);
  SetStyle(0, GetLastPosition(), attr);
}

OVSdkVisualObjPropPanelBase::OVSdkVisualObjPropPanelBase(wxWindow* parent, wxXmlResource* resource,
                                                         const wxString& layout, OVSdkTextObject* event)
    : m_pEvent(event) {
  wxXmlResource* res = resource ? resource : wxXmlResource::Get();
  // LoadPanel creates the window of this already constructed object, which is why nothing is
  // passed to the base constructor above.
  m_Loaded = res->LoadPanel(this, parent, layout);
  if (!m_Loaded) Create(parent, wxID_ANY);  // still a page, empty, so the dialog can show
}

OVSdkTextSettingsDlg::OVSdkTextSettingsDlg(MiscEventSettingsOrderForm* form, wxWindow* parent,
                                           OVSdkBaseEditorPageHost* host, OVSdkTextObject* event,
                                           wxXmlResource* resource)
    : wxDialog(parent, wxID_ANY, _("Text Settings"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_pForm(form),
      m_pHost(host),
      m_pText(event),
      m_pResource(resource) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  m_pNotebook = new wxNotebook(this, wxID_ANY);
  auto* page = new wxPanel(m_pNotebook, wxID_ANY);
  auto* grid = new wxFlexGridSizer(2, 5, 8);
  // Without an event the fields start at 0, 0 and black, and nothing is written back on OK.
  const wxPoint at = event ? wxPoint(event->GetStimulusPosition().m_X, event->GetStimulusPosition().m_Y) : wxPoint();
  grid->Add(new wxStaticText(page, wxID_STATIC, _("Horizontal offset from the centre:")), 0, wxALIGN_CENTER_VERTICAL);
  m_pX = new wxSpinCtrl(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, -10000, 10000,
                        at.x);
  grid->Add(m_pX);
  grid->Add(new wxStaticText(page, wxID_STATIC, _("Vertical offset from the centre:")), 0, wxALIGN_CENTER_VERTICAL);
  m_pY = new wxSpinCtrl(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, -10000, 10000,
                        at.y);
  grid->Add(m_pY);
  grid->Add(new wxStaticText(page, wxID_STATIC, _("Text colour:")), 0, wxALIGN_CENTER_VERTICAL);
  m_pColour = new wxColourPickerCtrl(page, wxID_ANY, event ? event->GetFontInterface().GetTextColour() : *wxBLACK);
  grid->Add(m_pColour);
  auto* pageSizer = new wxBoxSizer(wxVERTICAL);
  pageSizer->Add(grid, 0, wxALL, 12);
  page->SetSizer(pageSizer);
  m_pNotebook->AddPage(page, _("Text"), true);
  top->Add(m_pNotebook, 1, wxEXPAND | wxALL, 8);
  top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
  SetSizerAndFit(top);
  // The first field has the focus, not the default button GTK would give it.
  Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& init) {
    // Skip lets the standard handler run too, which moves data into the controls.
    init.Skip();
    m_pX->SetFocus();
  });
}

// Runs on OK; returning false keeps the dialog open. Page 0 is the one built in the constructor
// and is stored here directly, so the loop over added pages starts at 1.
bool OVSdkTextSettingsDlg::TransferDataFromWindow() {
  if (!wxDialog::TransferDataFromWindow()) return false;
  if (m_pText) {
    m_pText->GetStimulusPosition().m_X = m_pX->GetValue();
    m_pText->GetStimulusPosition().m_Y = m_pY->GetValue();
    m_pText->GetStimulusPosition().m_XUnits = m_pText->GetStimulusPosition().m_YUnits = OVSdkStimPosition::kPixels;
    m_pText->SetFontColour(m_pColour->GetColour());
  }
  // The pages events add write their own values.
  for (size_t i = 1; i < m_pNotebook->GetPageCount(); ++i)
    if (!m_pNotebook->GetPage(i)->TransferDataFromWindow()) return false;
  return true;
}

bool OVSdkBaseEditorPage::ShowFontDialogAndSetFontOntoEvent(OVSdkTextObject* event, wxWindow* parent) {
  if (!event) return false;
  wxFontData data;
  data.SetInitialFont(event->GetFontInterface().GetWxFont());
  data.SetColour(event->GetFontInterface().GetTextColour());
  wxFontDialog dlg(parent, data);
  // Cancel leaves the event untouched; the caller learns from the false result that nothing
  // changed.
  if (dlg.ShowModal() != wxID_OK) return false;
  const wxFontData& chosen = dlg.GetFontData();
  // Font and colour are replaced together, since the dialog edits both.
  event->SetFont_InternalUse(OVSdkFont(chosen.GetChosenFont(), chosen.GetColour()));
  return true;
}

}  // namespace OrvaneSDK
