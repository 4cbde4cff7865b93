/*
 * Shows the lines of a hardware port as a grid of check boxes inside a static box and keeps the
 * ticked lines as a bit mask, with bit i for line i. Setting a port rebuilds the boxes, then
 * labels them, then applies the mask again; the last two steps go by the number of boxes, so the
 * rebuild has to come first. A click changes the mask alone, as its box has already changed, while
 * SetValue writes the mask and the boxes together. No more than 32 boxes are made, the width of
 * the mask.
 */
#include "OrvaneSDK/OVSdkDigitalIOLinesEvtHandler.h"

#include "OrvaneSDK/OVHwDevice.h"

#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include <algorithm>

namespace OrvaneSDK {

namespace {

constexpr int kColumns = 4;

// The static box sizer that frames `box`, anywhere in `sizer`'s tree.
wxSizer* FindBoxSizer(wxSizer* sizer, const wxStaticBox* box) {
  // Items that hold a window or a spacer have no sizer, so this test also ends those branches of
  // the search.
  if (!sizer) return nullptr;
  if (auto* s = dynamic_cast<wxStaticBoxSizer*>(sizer))
    if (s->GetStaticBox() == box) return s;
  for (wxSizerItem* item : sizer->GetChildren()) {
    if (wxSizer* found = FindBoxSizer(item->GetSizer(), box)) return found;
    // A panel's sizer hangs on the panel and not on the outer sizer, so the search has to step
    // through windows as well.
    if (item->GetWindow())
      if (wxSizer* found = FindBoxSizer(item->GetWindow()->GetSizer(), box)) return found;
  }
  return nullptr;
}

}  // namespace

OVSdkDigitalIOLinesEvtHandler::OVSdkDigitalIOLinesEvtHandler(wxWindow* owner, wxStaticBox* box, const wxString& label,
                                                             OVHwPort* port, bool readOnly)
    : m_pOwner(owner), m_pBox(box), m_ReadOnly(readOnly) {
  // Without a box there is no grid, so no check boxes are made and the mask stays 0.
  if (m_pBox) {
    m_pBoxSizer = FindBoxSizer(owner ? owner->GetSizer() : nullptr, m_pBox);
    if (!m_pBoxSizer) {
      // A box placed without a static box sizer lays out its children itself.
      m_pBoxSizer = new wxBoxSizer(wxVERTICAL);
      m_pBox->SetSizer(m_pBoxSizer);
    }
    m_pLabel = new wxStaticText(m_pBox, wxID_ANY, label);
    m_pBoxSizer->Add(m_pLabel, 0, wxALL, 4);
    m_pGrid = new wxGridSizer(kColumns, 2, 12);
    m_pBoxSizer->Add(m_pGrid, 0, wxALL | wxEXPAND, 4);
  }
  Bind(wxEVT_CHECKBOX, &OVSdkDigitalIOLinesEvtHandler::OnLineClicked, this);
  SetPort(port);
}

// The boxes are the owner's children and go with it.
OVSdkDigitalIOLinesEvtHandler::~OVSdkDigitalIOLinesEvtHandler() = default;

wxCheckBox* OVSdkDigitalIOLinesEvtHandler::GetLineBox(int i) const {
  return i >= 0 && size_t(i) < m_Boxes.size() ? m_Boxes[size_t(i)] : nullptr;
}

unsigned OVSdkDigitalIOLinesEvtHandler::SelectedLinesMask(const OVHwPort* port) {
  unsigned mask = 0;
  for (int i = 0; port && i < port->GetNumberOfLines() && i < 32; ++i)
    if (port->IsLineSelected(i)) mask |= 1u << i;
  return mask;
}

void OVSdkDigitalIOLinesEvtHandler::SetPort(OVHwPort* port) {
  m_pPort = port;
  RebuildBoxes();
  UpdateOutputLineNames();
  SetValue(m_Value);
}

void OVSdkDigitalIOLinesEvtHandler::RebuildBoxes() {
  const size_t wanted = m_pPort ? size_t(std::min(m_pPort->GetNumberOfLines(), 32)) : 0;
  // An equal count keeps the boxes of the previous port, which is why SetPort renames them
  // afterwards in any case.
  if (!m_pGrid || wanted == m_Boxes.size()) return;
  while (m_Boxes.size() > wanted) {
    m_pGrid->Detach(m_Boxes.back());
    m_Boxes.back()->Destroy();
    m_Boxes.pop_back();
  }
  while (m_Boxes.size() < wanted) {
    auto* b = new wxCheckBox(m_pBox, wxID_ANY, wxString());
    // Enable reaches only the boxes that exist when it is called, so a new one takes over the
    // remembered state here.
    b->Enable(m_Enabled && !m_ReadOnly);
    m_pGrid->Add(b, 0, wxALIGN_CENTER_VERTICAL);
    m_Boxes.push_back(b);
  }
}

void OVSdkDigitalIOLinesEvtHandler::UpdateOutputLineNames() {
  for (size_t i = 0; i < m_Boxes.size(); ++i) {
    wxString name = m_pPort ? m_pPort->GetLineName(int(i)) : wxString();
    if (name.empty()) name = wxString::Format(_("Line %d"), int(i));
    m_Boxes[i]->SetLabel(name);
  }
}

void OVSdkDigitalIOLinesEvtHandler::UpdateSelectedLines() { SetValue(SelectedLinesMask(m_pPort)); }

void OVSdkDigitalIOLinesEvtHandler::SetValue(unsigned value) {
  // Shifting a 32-bit value by 32 is undefined, so a full set gets its mask separately. With 3
  // boxes the mask is 7, and a value of 13 is kept as 5.
  const unsigned all = m_Boxes.size() >= 32 ? ~0u : (1u << m_Boxes.size()) - 1;
  m_Value = value & all;
  // wxCheckBox::SetValue sends no click event, so OnLineClicked does not run from here.
  for (size_t i = 0; i < m_Boxes.size(); ++i) m_Boxes[i]->SetValue((m_Value >> i) & 1u);
}

void OVSdkDigitalIOLinesEvtHandler::Enable(bool enable) {
  m_Enabled = enable;
  if (m_pLabel) m_pLabel->Enable(enable);
  // Read-only boxes stay disabled even when the label is enabled.
  for (wxCheckBox* b : m_Boxes) b->Enable(enable && !m_ReadOnly);
}

void OVSdkDigitalIOLinesEvtHandler::Layout() {
  if (m_pBox && m_pBox->GetSizer()) m_pBox->Layout();
  if (m_pOwner) m_pOwner->Layout();
}

void OVSdkDigitalIOLinesEvtHandler::OnLineClicked(wxCommandEvent& event) {
  for (size_t i = 0; i < m_Boxes.size(); ++i)
    if (event.GetEventObject() == m_Boxes[i]) {
      if (event.IsChecked())
        m_Value |= 1u << i;
      else
        m_Value &= ~(1u << i);
    }
  event.Skip();  // the owner may watch the boxes too
}

}  // namespace OrvaneSDK
