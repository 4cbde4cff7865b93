/*
 * Builds the settings pages of a visual stimulus, for position, size, presentation options and the
 * clickable area, and the dialog whose notebook can hold such pages. Each page copies its object's
 * or form's values into controls when constructed and writes them back only in
 * TransferDataFromWindow, so cancelling changes nothing. The dialog calls that method on every
 * page in turn until one refuses. Pages keep plain pointers to what they edit, which must outlive
 * them, and a page without a target accepts OK and stores nothing.
 */
#include "OrvaneSDK/OVSdkVisualSettings.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>

namespace OrvaneSDK {

namespace {
// Offsets may reach twice a screen either way; sizes at most a large screen's 16384 pixels.
constexpr int kMaxOffsetPixels = 32768;
constexpr int kMaxOffsetPercent = 200;
constexpr int kMaxSizePixels = 16384;
constexpr int kMaxSizePercent = 100;

// The start value is clamped, so a stored number outside the range opens at the nearest limit: a
// width of 20000 pixels shows as 16384, and 0 as 1.
wxSpinCtrl* Spin(wxWindow* parent, int min, int max, int value, const char* name) {
  auto* spin = new wxSpinCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, min,
                              max, std::clamp(value, min, max), name);
  return spin;
}

// Row 0 is pixels and row 1 is percent; FollowUnits and the position page test for row 1, so the
// order is fixed. Any unit other than kPercent shows as pixels.
wxChoice* Units(wxWindow* parent, const wxString& percentLabel, int units, const char* name) {
  auto* choice =
      new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator, name);
  choice->Append(_("pixels"));
  choice->Append(percentLabel);
  choice->SetSelection(units == OVSdkStimPosition::kPercent ? 1 : 0);
  return choice;
}

// An offset spin takes the range of its units whenever they change.
void FollowUnits(wxChoice* units, wxSpinCtrl* spin) {
  // The pointers are captured by value because the handler bound below outlives this call.
  // Switching units changes the range but converts nothing: an offset of 500 pixels cannot stay
  // once the range is -200 to 200.
  auto apply = [units, spin] {
    const int max = units->GetSelection() == 1 ? kMaxOffsetPercent : kMaxOffsetPixels;
    spin->SetRange(-max, max);
  };
  // Applied once by hand, since no choice event has happened yet.
  apply();
  units->Bind(wxEVT_CHOICE, [apply](wxCommandEvent& e) {
    apply();
    // Skip leaves the event available to other handlers.
    e.Skip();
  });
}

wxSizer* Padded(wxSizer* content) {
  auto* outer = new wxBoxSizer(wxVERTICAL);
  outer->Add(content, 0, wxEXPAND | wxALL, 12);
  return outer;
}
}  // namespace

// ---------------------------------------------------------------------------------- position

OVSdkVisualObjPositionPanel::OVSdkVisualObjPositionPanel(wxWindow* parent, OVSdkBaseEditorPageHost*,
                                                         OVSdkVisualEventInstanceBase* object, wxXmlResource*)
    : wxPanel(parent, wxID_ANY), m_pObject(object) {
  // Without an object the page shows the default position.
  const OVSdkStimPosition at = object ? object->GetStimulusPosition() : OVSdkStimPosition();
  auto* grid = new wxFlexGridSizer(3, 6, 8);
  grid->Add(new wxStaticText(this, wxID_STATIC, _("Horizontal offset of the centre (to the right):")), 0,
            wxALIGN_CENTER_VERTICAL);
  // Starts with the wider pixel range whatever the units are, so a stored offset is not cut before
  // FollowUnits sets the proper one.
  m_pX = Spin(this, -kMaxOffsetPixels, kMaxOffsetPixels, at.m_X, "position_x");
  m_pXUnits = Units(this, _("% of the screen width"), at.m_XUnits, "position_x_units");
  grid->Add(m_pX);
  grid->Add(m_pXUnits, 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(new wxStaticText(this, wxID_STATIC, _("Vertical offset of the centre (upwards):")), 0,
            wxALIGN_CENTER_VERTICAL);
  m_pY = Spin(this, -kMaxOffsetPixels, kMaxOffsetPixels, at.m_Y, "position_y");
  m_pYUnits = Units(this, _("% of the screen height"), at.m_YUnits, "position_y_units");
  grid->Add(m_pY);
  grid->Add(m_pYUnits, 0, wxALIGN_CENTER_VERTICAL);
  // Has to come after the unit choices are made and set, because it reads their selection at once.
  FollowUnits(m_pXUnits, m_pX);
  FollowUnits(m_pYUnits, m_pY);
  m_pX->SetValue(at.m_X);
  m_pY->SetValue(at.m_Y);
  auto* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid);
  top->Add(
      new wxStaticText(this, wxID_STATIC, _("0 and 0 place the centre of the stimulus at the centre of the screen.")),
      0, wxTOP, 10);
  SetSizerAndFit(Padded(top));
}

bool OVSdkVisualObjPositionPanel::TransferDataFromWindow() {
  // Nothing to store counts as success; false would keep the dialog from closing.
  if (!m_pObject) return true;
  // This is a reference into the object, so the assignments below change the stimulus directly.
  OVSdkStimPosition& at = m_pObject->GetStimulusPosition();
  at.m_X = m_pX->GetValue();
  at.m_Y = m_pY->GetValue();
  at.m_XUnits = m_pXUnits->GetSelection() == 1 ? OVSdkStimPosition::kPercent : OVSdkStimPosition::kPixels;
  at.m_YUnits = m_pYUnits->GetSelection() == 1 ? OVSdkStimPosition::kPercent : OVSdkStimPosition::kPixels;
  return true;
}

// ---------------------------------------------------------------------------------- size

OVSdkVisualObjSizePanel::OVSdkVisualObjSizePanel(wxWindow* parent, OVSdkBaseEditorPageHost*,
                                                 OVSdkVisualEventInstanceBase* object, wxXmlResource*)
    : wxPanel(parent, wxID_ANY), m_pObject(object) {
  const OVSdkStimSize size = object ? object->GetStimulusSize() : OVSdkStimSize();
  // Width and height mean pixels or percent depending on the mode, so only the fields of the
  // current mode take them. With 800 by 600 pixels stored, the percent fields show 50 by 50 rather
  // than 800 cut to 100.
  const bool pixels = size.m_Mode == OVSdkStimSize::kPixels, percent = size.m_Mode == OVSdkStimSize::kPercent;
  auto* grid = new wxFlexGridSizer(5, 6, 8);
  // wxRB_GROUP starts the group; the two later buttons omit it and so join this one, which makes
  // the three exclude each other.
  m_pNatural = new wxRadioButton(this, wxID_ANY, _("Its own size"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP,
                                 wxDefaultValidator, "size_natural");
  grid->Add(m_pNatural, 0, wxALIGN_CENTER_VERTICAL);
  // Fills the other four of the five columns, so the next button starts a new row.
  for (int i = 0; i < 4; ++i) grid->AddSpacer(1);
  m_pPixels = new wxRadioButton(this, wxID_ANY, _("Pixels:"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                "size_pixels");
  m_pPixelW = Spin(this, 1, kMaxSizePixels, pixels ? size.m_Width : 100, "size_pixel_width");
  m_pPixelH = Spin(this, 1, kMaxSizePixels, pixels ? size.m_Height : 100, "size_pixel_height");
  grid->Add(m_pPixels, 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_pPixelW);
  grid->Add(new wxStaticText(this, wxID_STATIC, wxT("\u00d7")), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_pPixelH);
  grid->Add(new wxStaticText(this, wxID_STATIC, _("width by height")), 0, wxALIGN_CENTER_VERTICAL);
  m_pPercent = new wxRadioButton(this, wxID_ANY, _("Percent of the screen:"), wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "size_percent");
  m_pPercentW = Spin(this, 1, kMaxSizePercent, percent ? size.m_Width : 50, "size_percent_width");
  m_pPercentH = Spin(this, 1, kMaxSizePercent, percent ? size.m_Height : 50, "size_percent_height");
  grid->Add(m_pPercent, 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_pPercentW);
  grid->Add(new wxStaticText(this, wxID_STATIC, wxT("\u00d7")), 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(m_pPercentH);
  grid->Add(new wxStaticText(this, wxID_STATIC, _("% of its width by % of its height")), 0, wxALIGN_CENTER_VERTICAL);
  (pixels ? m_pPixels : percent ? m_pPercent : m_pNatural)->SetValue(true);
  for (wxRadioButton* b : {m_pNatural, m_pPixels, m_pPercent})
    b->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { EnableFields(); });
  // Setting a button from code sends no event, so the first state of the fields is set here.
  EnableFields();
  SetSizerAndFit(Padded(grid));
}

// Any mode but pixels and percent falls to the natural size, the same rule the constructor
// applies.
wxRadioButton* OVSdkVisualObjSizePanel::GetModeButton(int mode) const {
  return mode == OVSdkStimSize::kPixels ? m_pPixels : mode == OVSdkStimSize::kPercent ? m_pPercent : m_pNatural;
}

// Only the fields of the chosen mode can be edited; with the natural size all four are disabled.
void OVSdkVisualObjSizePanel::EnableFields() {
  m_pPixelW->Enable(m_pPixels->GetValue());
  m_pPixelH->Enable(m_pPixels->GetValue());
  m_pPercentW->Enable(m_pPercent->GetValue());
  m_pPercentH->Enable(m_pPercent->GetValue());
}

bool OVSdkVisualObjSizePanel::TransferDataFromWindow() {
  if (!m_pObject) return true;
  OVSdkStimSize& size = m_pObject->GetStimulusSize();
  if (m_pPixels->GetValue()) {
    size.m_Mode = OVSdkStimSize::kPixels;
    size.m_Width = m_pPixelW->GetValue();
    size.m_Height = m_pPixelH->GetValue();
  } else if (m_pPercent->GetValue()) {
    size.m_Mode = OVSdkStimSize::kPercent;
    size.m_Width = m_pPercentW->GetValue();
    size.m_Height = m_pPercentH->GetValue();
  } else {
    // Width and height keep their former numbers; the constructor does not show them in this mode.
    size.m_Mode = OVSdkStimSize::kNatural;
  }
  return true;
}

// ---------------------------------------------------------------------------------- presentation

OVSdkBitmapObjPresentationPanel::OVSdkBitmapObjPresentationPanel(wxWindow* parent, OVSdkBaseEditorPageHost*,
                                                                 OVSdkBitmapObjectBase* object, wxXmlResource*)
    : wxPanel(parent, wxID_ANY), m_pObject(object) {
  const OVSdkStimPresentation p = object ? object->GetStimulusPresentation() : OVSdkStimPresentation();
  // The order here ties together the values, the labels and the indexes 0 to 4 in
  // TransferDataFromWindow. A new or moved option has to change in all three places, or a box
  // would set the wrong flag.
  const bool values[5] = {p.m_EraseBefore, p.m_EraseAfter, p.m_MaintainAspect, p.m_UseOffscreenBuffer,
                          p.m_KeepBackground};
  const wxString labels[5] = {_("Erase the whole screen before drawing"), _("Erase the stimulus when the event ends"),
                              _("Keep the proportions when the size is changed"),
                              _("Prepare the stimulus off screen before the trial starts"),
                              _("Draw over what the screen shows (keep the background)")};
  auto* column = new wxBoxSizer(wxVERTICAL);
  for (int i = 0; i < 5; ++i) {
    // The index also becomes part of the window name, from presentation_option_0 to
    // presentation_option_4.
    m_pOptions[i] = new wxCheckBox(this, wxID_ANY, labels[i], wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                   wxString::Format("presentation_option_%d", i));
    m_pOptions[i]->SetValue(values[i]);
    column->Add(m_pOptions[i], 0, wxBOTTOM, 8);
  }
  SetSizerAndFit(Padded(column));
}

bool OVSdkBitmapObjPresentationPanel::TransferDataFromWindow() {
  if (!m_pObject) return true;
  // Starts from the object's current settings, so a field without a box here keeps its value, and
  // hands the result back in one call.
  OVSdkStimPresentation p = m_pObject->GetStimulusPresentation();
  p.m_EraseBefore = m_pOptions[0]->GetValue();
  p.m_EraseAfter = m_pOptions[1]->GetValue();
  p.m_MaintainAspect = m_pOptions[2]->GetValue();
  p.m_UseOffscreenBuffer = m_pOptions[3]->GetValue();
  p.m_KeepBackground = m_pOptions[4]->GetValue();
  m_pObject->SetStimulusPresentation(p);
  return true;
}

// ---------------------------------------------------------------------------------- on-screen area

PanelForClickableStimulus::PanelForClickableStimulus(MiscEventSettingsOrderForm* form, wxWindow* parent, wxWindowID id,
                                                     const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style), m_pForm(form) {
  // The list is fetched once, when the page is built. A missing form or an unset callback leaves
  // it empty, which the code below treats like having no responses.
  if (form && form->m_GetOnScreenAutoPositionResponses) m_Responses = form->m_GetOnScreenAutoPositionResponses();
  auto* column = new wxBoxSizer(wxVERTICAL);
  m_pClickable = new wxCheckBox(this, wxID_ANY, _("A click on the stimulus counts as this response:"),
                                wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "clickable_stimulus");
  m_pResponses = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator,
                              "clickable_response");
  column->Add(m_pClickable, 0, wxBOTTOM, 8);
  column->Add(m_pResponses, 0, wxLEFT | wxBOTTOM, 20);
  if (m_Responses.empty()) {
    // This row is only a notice. TransferDataFromWindow returns early on an empty list, so it can
    // never be taken for a response.
    m_pResponses->Append(_("(No on-screen responses created yet)"));
    m_pResponses->SetSelection(0);
    m_pResponses->Disable();
    m_pClickable->Disable();
    column->Add(new wxStaticText(this, wxID_STATIC,
                                 _("On-screen responses are made with a mouse or an eye tracker; add one under\n"
                                   "\"Edit Responses...\" on the Correct Response tab.")),
                0, wxTOP, 4);
  } else {
    // Rows are added in list order, so a row number is also an index into m_Responses;
    // TransferDataFromWindow depends on that.
    for (const NameIDPair& r : m_Responses) m_pResponses->Append(r.m_Name);
    // Row 0 stands in when the stored ID is not in the list. With IDs 4, 7 and 9 and a stored 7,
    // row 1 is selected; if an ID occurred twice, the later row would win.
    int row = 0;
    for (size_t i = 0; form && i < m_Responses.size(); ++i)
      if (m_Responses[i].m_ID == form->m_ClickableResponseID) row = int(i);
    m_pResponses->SetSelection(row);
    // An ID of 0 means no response, so the box stays clear even if the flag is set.
    m_pClickable->SetValue(form && form->m_Clickable && form->m_ClickableResponseID != 0);
    m_pResponses->Enable(m_pClickable->GetValue());
    m_pClickable->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { m_pResponses->Enable(m_pClickable->GetValue()); });
  }
  SetSizerAndFit(Padded(column));
}

bool PanelForClickableStimulus::TransferDataFromWindow() {
  // The form keeps its values when there was nothing to choose from.
  if (!m_pForm || m_Responses.empty()) return true;
  const int row = m_pResponses->GetSelection();
  // GetSelection gives -1 when no row is selected; that counts as off, so the index below is used
  // only when it is valid.
  const bool on = m_pClickable->GetValue() && row >= 0;
  m_pForm->m_Clickable = on;
  // Switching off also resets the ID to 0, so the flag and the ID agree. Ticked with row 1 of IDs
  // 4, 7 and 9, the form gets true and 7; unticked, it gets false and 0.
  m_pForm->m_ClickableResponseID = on ? m_Responses[size_t(row)].m_ID : 0;
  return true;
}

// ---------------------------------------------------------------------------------- dialog

OVSdkVisualObjSettingsDlg::OVSdkVisualObjSettingsDlg(wxWindow* parent, OVSdkBaseEditorPageHost* host,
                                                     OVSdkVisualEventInstanceBase* object, wxXmlResource* resource)
    : wxDialog(parent, wxID_ANY, _("Settings"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_pHost(host),
      m_pObject(object),
      m_pResource(resource) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  m_pNotebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "settings_notebook");
  top->Add(m_pNotebook, 1, wxEXPAND | wxALL, 8);
  top->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
  // The notebook has no pages at this point, so the dialog is not fitted to its content here.
  SetSizer(top);
}

bool OVSdkVisualObjSettingsDlg::TransferDataFromWindow() {
  // The dialog's own validators come first, then the pages in tab order. The first false stops the
  // loop and keeps the dialog open; pages before it have already stored their values.
  if (!wxDialog::TransferDataFromWindow()) return false;
  for (size_t i = 0; i < m_pNotebook->GetPageCount(); ++i)
    if (!m_pNotebook->GetPage(i)->TransferDataFromWindow()) return false;
  return true;
}

}  // namespace OrvaneSDK
