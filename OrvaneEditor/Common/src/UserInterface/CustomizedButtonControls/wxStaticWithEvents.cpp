/*
 * Mouse-button releases over the label go on to the owner set by SetOwner, along with the label's
 * window id.
 */
#include "wxStaticWithEvents.h"

namespace Tavrel {

wxStaticWithEvents::wxStaticWithEvents(wxWindow* parent, int id, const wxString& label, const wxPoint& pos,
                                       const wxSize& size, long style, const wxString& name)
    : wxGenericStaticText(parent, id, label, pos, size, style, name) {
  Bind(wxEVT_LEFT_UP, &wxStaticWithEvents::OnLeftUp, this);
  Bind(wxEVT_RIGHT_UP, &wxStaticWithEvents::OnRightUp, this);
}

void wxStaticWithEvents::OnLeftUp(wxMouseEvent& event) {
  // Skipped first, so the release still gets its usual handling; with no owner, or while disabled,
  // that is all that happens.
  event.Skip();
  if (m_owner && IsEnabled()) m_owner->OnStaticTextLeftClick(event.GetX(), event.GetY(), GetId());
}

void wxStaticWithEvents::OnRightUp(wxMouseEvent& event) {
  event.Skip();
  if (m_owner && IsEnabled()) m_owner->OnStaticTextRightClick(event.GetX(), event.GetY(), GetId());
}

}  // namespace Tavrel
