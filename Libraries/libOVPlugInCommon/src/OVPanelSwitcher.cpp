#include "OrvaneSDK/OVPanelSwitcher.h"

#include <wx/choice.h>
#include <wx/sizer.h>

wxIMPLEMENT_DYNAMIC_CLASS(OVPanelSwitcher, wxPanel);

OVPanelSwitcher::OVPanelSwitcher(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                 const wxString& name) {
  Create(parent, id, pos, size, style, name);
}

bool OVPanelSwitcher::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                             const wxString& name) {
  if (!wxPanel::Create(parent, id, pos, size, style, name)) return false;
  // Without a sizer of its own the shown panel fills the switcher.
  Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
    e.Skip();
    if (!GetSizer()) FitSelected();
  });
  return true;
}

size_t OVPanelSwitcher::GetPanelCount() const {
  size_t count = 0;
  for (wxWindow* child : GetChildren())
    if (!child->IsTopLevel()) ++count;
  return count;
}

wxWindow* OVPanelSwitcher::GetPanel(int index) const {
  int i = 0;
  for (wxWindow* child : GetChildren()) {
    if (child->IsTopLevel()) continue;
    if (i++ == index) return child;
  }
  return nullptr;
}

void OVPanelSwitcher::SetManagingChoice(wxChoice* choice) {
  if (m_choice) m_choice->Unbind(wxEVT_CHOICE, &OVPanelSwitcher::OnChoice, this);
  m_choice = choice;
  if (m_choice) m_choice->Bind(wxEVT_CHOICE, &OVPanelSwitcher::OnChoice, this);
}

void OVPanelSwitcher::OnChoice(wxCommandEvent& event) {
  event.Skip();  // the dialog that owns the choice may react too
  SetSelection(event.GetSelection());
}

void OVPanelSwitcher::SetSelection(int index) {
  m_selection = index;
  int i = 0;
  for (wxWindow* child : GetChildren()) {
    if (child->IsTopLevel()) continue;
    child->Show(i++ == index);
  }
  if (GetSizer())
    Layout();
  else
    FitSelected();
  // The surrounding layout may need the room of a taller panel.
  if (wxWindow* parent = GetParent()) parent->Layout();
}

void OVPanelSwitcher::SelectPanel(const wxWindow* panel) {
  int index = -1;
  for (int i = 0; panel && i < int(GetPanelCount()) && index < 0; ++i)
    if (GetPanel(i) == panel) index = i;
  SetSelection(index);
}

void OVPanelSwitcher::ReserveClientSize(const wxSize& size) {
  m_reserved = size;
  InvalidateBestSize();
}

// Placed as well as sized: a panel made elsewhere, or moved by its own layout before it came
// here, keeps its old position otherwise and shows only a part of itself.
void OVPanelSwitcher::FitSelected() {
  if (wxWindow* shown = GetPanel(m_selection)) shown->SetSize(wxRect(wxPoint(0, 0), GetClientSize()));
}

wxSize OVPanelSwitcher::DoGetBestClientSize() const {
  // As large as the largest panel, so switching never changes the dialog's size.
  wxSize best = m_reserved;
  for (wxWindow* child : GetChildren()) {
    if (child->IsTopLevel()) continue;
    best.IncTo(child->GetBestSize());
  }
  return best;
}
