/*
 * Lets the user pick a colour from a grid of swatches or from a colour picker. Both routes end in
 * Choose, which stores the colour, has SetupSelection bring the preview, text, picker and swatch
 * borders in line with m_Color, and then sends a colour-changed event under the selector's own id.
 * SetupSelection uses all these child controls, so it must not run before the constructor has made
 * them.
 */
#include "OrvaneSDK/OVColorSelector.h"

#include <wx/clrpicker.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {
constexpr int kSwatchSize = 22;
constexpr int kColumns = 8;
}  // namespace

// The order here is the order in the grid: 16 colours in eight columns make two rows.
const std::vector<wxColour>& OVColorSelector::Palette() {
  static const std::vector<wxColour> colours = {
      wxColour(0, 0, 0),     wxColour(128, 128, 128), wxColour(192, 192, 192), wxColour(255, 255, 255),
      wxColour(255, 0, 0),   wxColour(255, 128, 0),   wxColour(255, 255, 0),   wxColour(0, 255, 0),
      wxColour(0, 128, 0),   wxColour(0, 255, 255),   wxColour(0, 0, 255),     wxColour(0, 0, 128),
      wxColour(128, 0, 128), wxColour(255, 0, 255),   wxColour(128, 0, 0),     wxColour(128, 64, 0)};
  return colours;
}

OVColorSelector::OVColorSelector(wxWindow* parent, wxWindowID id) : wxPanel(parent, id) {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* grid = new wxGridSizer(kColumns, 3, 3);
  for (const wxColour& c : Palette()) {
    auto* swatch = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(kSwatchSize, kSwatchSize), wxBORDER_SIMPLE);
    swatch->SetBackgroundColour(c);
    swatch->SetToolTip(c.GetAsString(wxC2S_HTML_SYNTAX));
    swatch->Bind(wxEVT_LEFT_DOWN, &OVColorSelector::OnSwatch, this);
    grid->Add(swatch, 0, wxALL, 1);
    // Kept in palette order, because SetupSelection compares palette[i] to decide the border of
    // m_swatches[i].
    m_swatches.push_back(swatch);
  }
  top->Add(grid, 0, wxALL, 5);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  m_preview = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxSize(48, 24), wxBORDER_SUNKEN);
  row->Add(m_preview, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
  m_text = new wxStaticText(this, wxID_ANY, "#000000");
  row->Add(m_text, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 12);
  row->Add(new wxStaticText(this, wxID_ANY, _("Other colour:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  m_picker = new wxColourPickerCtrl(this, wxID_ANY, m_Color);
  // OnPicked does not skip the picker's event, so it goes no further and the owner sees just the
  // one sent by Choose.
  m_picker->Bind(wxEVT_COLOURPICKER_CHANGED, &OVColorSelector::OnPicked, this);
  row->Add(m_picker, 0, wxALIGN_CENTER_VERTICAL);
  top->Add(row, 0, wxALL, 5);
  SetSizerAndFit(top);
  SetupSelection();
}

void OVColorSelector::SetupSelection() {
  // The dialogs store colours without alpha: keep the selector's colour opaque as well.
  if (!m_Color.IsOk()) m_Color = *wxBLACK;
  // Half-transparent red (255, 0, 0, 128) becomes opaque (255, 0, 0) and so equals the red palette
  // entry below.
  m_Color = wxColour(m_Color.Red(), m_Color.Green(), m_Color.Blue());
  m_preview->SetBackgroundColour(m_Color);
  m_preview->Refresh();
  m_text->SetLabel(m_Color.GetAsString(wxC2S_HTML_SYNTAX));
  // SetColour sends no change event, so this does not lead back into OnPicked.
  m_picker->SetColour(m_Color);
  const std::vector<wxColour>& palette = Palette();
  for (size_t i = 0; i < m_swatches.size(); ++i) {
    // The matching swatch gets a raised border, the others a plain one.
    const bool chosen = palette[i] == m_Color;
    m_swatches[i]->SetWindowStyleFlag(chosen ? wxBORDER_DOUBLE : wxBORDER_SIMPLE);
    m_swatches[i]->Refresh();
  }
}

void OVColorSelector::Choose(const wxColour& colour) {
  m_Color = colour;
  SetupSelection();
  wxColourPickerEvent changed(this, GetId(), m_Color);
  ProcessWindowEvent(changed);
}

void OVColorSelector::OnSwatch(wxMouseEvent& event) {
  // A swatch's background is the colour it stands for, so no index is needed.
  if (auto* w = dynamic_cast<wxWindow*>(event.GetEventObject())) Choose(w->GetBackgroundColour());
}

void OVColorSelector::OnPicked(wxColourPickerEvent& event) { Choose(event.GetColour()); }
