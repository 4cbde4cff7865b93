/*
 * Builds two small dialogs for naming a level, one with a colour picker and one with X and Y
 * fields, and keeps OK in step with what is typed. The constructors that take other names run
 * Create to lay out the controls, then copy the names and attach validators tied to public
 * members. wxWidgets fills the fields from those members when the dialog is initialised and writes
 * them back on OK. The colour travels separately, through SetColor and GetColor.
 */
#include "OVEditValueDlgs.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "OrvaneSDK/OVColorSelector.h"

wxIMPLEMENT_DYNAMIC_CLASS(Orvane::OVEditColorValueDlg, wxDialog);
wxIMPLEMENT_DYNAMIC_CLASS(Orvane::OVEditLocationValueDlg, wxDialog);

// wxWidgets raises update-UI events for the OK button again and again, so its state follows the
// fields without handlers for their text events.
wxBEGIN_EVENT_TABLE(Orvane::OVEditColorValueDlg, wxDialog)
    EVT_UPDATE_UI(wxID_OK, Orvane::OVEditColorValueDlg::OnUpdateOK) wxEND_EVENT_TABLE()

        wxBEGIN_EVENT_TABLE(Orvane::OVEditLocationValueDlg, wxDialog)
            EVT_UPDATE_UI(wxID_OK, Orvane::OVEditLocationValueDlg::OnUpdateOK) wxEND_EVENT_TABLE()

                namespace Orvane {
  // Stops at the first equal entry. Wrapping the node's data in a wxString compares text, not
  // addresses. Case counts: with "Red" in the list, "red" is still free.
  bool NameIsTaken(const wxStringList& names, const wxString& text) {
    for (auto* node = names.GetFirst(); node; node = node->GetNext())
      if (wxString(node->GetData()) == text) return true;
    return false;
  }

  namespace {

  // wxDialog itself handles the stock ids wxID_OK and wxID_CANCEL, and the event tables find OK by
  // the same id. The sizer to which the caller adds the row then owns it.
  wxSizer* ButtonRow(wxWindow* parent) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(parent, wxID_CANCEL, _("Cancel")), 0, wxALL, 5);
    auto* ok = new wxButton(parent, wxID_OK, _("OK"));
    ok->SetDefault();
    row->Add(ok, 0, wxALL, 5);
    return row;
  }

  // Clearing first makes the result equal to the source. The dialog needs its own copy because
  // OnUpdateOK reads the names for as long as the dialog lives.
  void CopyNames(const wxStringList& from, wxStringList& to) {
    to.Clear();
    for (auto* node = from.GetFirst(); node; node = node->GetNext()) to.Add(node->GetData());
  }

  void FocusAndSelect(wxTextCtrl* field) {
    field->SetFocus();
    field->SelectAll();
  }

  }  // namespace

  // ---- colour

  OVEditColorValueDlg::OVEditColorValueDlg(wxWindow * parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                           const wxSize& size, long style) {
    Create(parent, id, title, pos, size, style);
  }

  OVEditColorValueDlg::OVEditColorValueDlg(wxWindow * parent, const wxStringList& otherNames, wxWindowID id,
                                           const wxString& title, const wxPoint& pos, const wxSize& size, long style) {
    Create(parent, id, title, pos, size, style);
    CopyNames(otherNames, m_otherNames);
    // SetValidator stores a clone, so the temporary may go; the clone keeps the address of m_name.
    m_nameField->SetValidator(wxTextValidator(wxFILTER_NONE, &m_name));
    m_selector = new OVColorSelector(this, wxID_ANY);
    // Position 1 lies between the name row (0) and the button row, which moves from 1 to 2. The
    // size was worked out before the selector existed, so it is fitted and its minimum set again.
    GetSizer()->Insert(1, m_selector, 0, wxEXPAND | wxALL, 5);
    GetSizer()->Fit(this);
    GetSizer()->SetSizeHints(this);
    FocusAndSelect(m_nameField);
  }

  bool OVEditColorValueDlg::Create(wxWindow * parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                   const wxSize& size, long style) {
    SetExtraStyle(wxWS_EX_VALIDATE_RECURSIVELY);
    if (!wxDialog::Create(parent, id, title, pos, size, style)) return false;
    CreateControls();
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
  }

  void OVEditColorValueDlg::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(new wxStaticText(this, 10000, _("Color Name:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_nameField = new wxTextCtrl(this, 10001, wxString(), wxDefaultPosition, wxSize(200, -1));
    nameRow->Add(m_nameField, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    nameRow->AddStretchSpacer();
    top->Add(nameRow, 0, wxEXPAND | wxALL, 5);
    top->Add(ButtonRow(this), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  }

  void OVEditColorValueDlg::SetColor(const wxColour& colour) {
    // Only the constructor with other names makes a selector; without one the colour is dropped.
    if (!m_selector) return;
    m_selector->m_Color = colour;
    m_selector->SetupSelection();
  }

  // Without a selector the result is a default wxColour, for which IsOk is false.
  wxColour OVEditColorValueDlg::GetColor() const { return m_selector ? m_selector->m_Color : wxColour(); }

  // A missing field counts as an empty name. With "Red" among the other names, "" and "Red"
  // disable OK and "Blue" enables it.
  void OVEditColorValueDlg::OnUpdateOK(wxUpdateUIEvent & event) {
    const wxString text = m_nameField ? m_nameField->GetValue() : wxString();
    event.Enable(!text.empty() && !NameIsTaken(m_otherNames, text));
  }

  // ---- location

  OVEditLocationValueDlg::OVEditLocationValueDlg(wxWindow * parent, wxWindowID id, const wxString& title,
                                                 const wxPoint& pos, const wxSize& size, long style) {
    Create(parent, id, title, pos, size, style);
  }

  OVEditLocationValueDlg::OVEditLocationValueDlg(wxWindow * parent, const wxStringList& otherNames, wxWindowID id,
                                                 const wxString& title, const wxPoint& pos, const wxSize& size,
                                                 long style) {
    Create(parent, id, title, pos, size, style);
    CopyNames(otherNames, m_otherNames);
    // The numeric filter lets signs through, needed because the origin is the screen centre and
    // values such as -200 occur. Both values stay text in this dialog.
    m_xField->SetValidator(wxTextValidator(wxFILTER_NUMERIC, &m_xText));
    m_yField->SetValidator(wxTextValidator(wxFILTER_NUMERIC, &m_yText));
    m_nameField->SetValidator(wxTextValidator(wxFILTER_NONE, &m_name));
    FocusAndSelect(m_nameField);
  }

  bool OVEditLocationValueDlg::Create(wxWindow * parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                      const wxSize& size, long style) {
    if (!wxDialog::Create(parent, id, title, pos, size, style)) return false;
    CreateControls();
    GetSizer()->SetSizeHints(this);
    return true;
  }

  void OVEditLocationValueDlg::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
    nameRow->Add(new wxStaticText(this, 10135, _("Name:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_nameField = new wxTextCtrl(this, 10136, wxString(), wxDefaultPosition, wxSize(200, -1));
    nameRow->Add(m_nameField, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    nameRow->AddStretchSpacer();
    top->Add(nameRow, 0, wxEXPAND | wxALL, 5);

    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, _("Location:"));
    // Filled row by row with label, field and unit, so a cell added or dropped shifts those after
    // it. Column 1 takes the spare width.
    auto* grid = new wxFlexGridSizer(2, 3, 5, 5);
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(box->GetStaticBox(), 10137, _("Horizontally (X):")), 0, wxALIGN_CENTER_VERTICAL);
    m_xField = new wxTextCtrl(box->GetStaticBox(), 10138, wxString());
    grid->Add(m_xField, 1, wxEXPAND);
    grid->Add(new wxStaticText(box->GetStaticBox(), 10139, _("pixels")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(new wxStaticText(box->GetStaticBox(), 10140, _("Vertically (Y):")), 0, wxALIGN_CENTER_VERTICAL);
    m_yField = new wxTextCtrl(box->GetStaticBox(), 10141, wxString());
    grid->Add(m_yField, 1, wxEXPAND);
    grid->Add(new wxStaticText(box->GetStaticBox(), 10142, _("pixels")), 0, wxALIGN_CENTER_VERTICAL);
    box->Add(grid, 0, wxEXPAND | wxALL, 5);
    auto* note = new wxStaticText(box->GetStaticBox(), 10143, _("The origin point (0,0) is the center of the screen."));
    note->SetForegroundColour(wxColour(92, 92, 192));
    box->Add(note, 0, wxALL, 5);
    top->Add(box, 0, wxEXPAND | wxALL, 5);
    top->Add(ButtonRow(this), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  }

  // All three fields must hold text: with a free name "Left" and X "-200", OK stays disabled until
  // Y is filled too.
  void OVEditLocationValueDlg::OnUpdateOK(wxUpdateUIEvent & event) {
    if (!m_nameField || !m_xField || !m_yField) return;
    const wxString name = m_nameField->GetValue();
    event.Enable(!name.empty() && !m_xField->GetValue().empty() && !m_yField->GetValue().empty() &&
                 !NameIsTaken(m_otherNames, name));
  }

}  // namespace Orvane
