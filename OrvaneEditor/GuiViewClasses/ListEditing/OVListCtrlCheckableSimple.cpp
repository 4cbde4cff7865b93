#include "OVListCtrlCheckableSimple.h"

#include <wx/renderer.h>

// Registered under its full name, the one the layouts give.
wxIMPLEMENT_DYNAMIC_CLASS(Orvane::OVListCtrlCheckableSimple, Orvane::OVSimpleListView);

namespace Orvane {

namespace {
// The toolkit's list draws its rows' boxes as enabled whatever the list's state: a disabled
// list's boxes are drawn greyed, as its other controls are.
class GreyedBoxesWhenDisabled : public wxDelegateRendererNative {
 public:
  GreyedBoxesWhenDisabled() : wxDelegateRendererNative(wxRendererNative::GetDefault()) {}
  void DrawCheckBox(wxWindow* win, wxDC& dc, const wxRect& rect, int flags = 0) override {
    if (win && !win->IsEnabled()) flags |= wxCONTROL_DISABLED;
    wxDelegateRendererNative::DrawCheckBox(win, dc, rect, flags);
  }
};
}  // namespace

OVListCtrlCheckableSimple::OVListCtrlCheckableSimple(wxWindow* parent, wxWindowID id, long style)
    : OVSimpleListView(parent, id, style) {}

void OVListCtrlCheckableSimple::InitColumns() {
  OVSimpleListView::InitColumns();
  EnableCheckBoxes(true);
  static bool greyedBoxes = false;
  if (!greyedBoxes) {
    greyedBoxes = true;
    delete wxRendererNative::Set(new GreyedBoxesWhenDisabled);
  }
  if (m_spaceBound) return;
  m_spaceBound = true;
  GetItemsWindow()->Bind(wxEVT_KEY_DOWN, &OVListCtrlCheckableSimple::OnKeyDown, this);
}

void OVListCtrlCheckableSimple::Check(long row, bool on) {
  if (row < 0 || row >= GetItemCount()) return;
  const bool before = m_checkingByCode;
  m_checkingByCode = true;
  CheckItem(row, on);
  m_checkingByCode = before;
}

// The toolkit's list answers Space by activating the row; here, as in the toolkit's other
// check lists, it turns the box. Return stays the dialog's.
void OVListCtrlCheckableSimple::OnKeyDown(wxKeyEvent& event) {
  const long row = FocusedRow();
  if (event.GetKeyCode() != WXK_SPACE || event.HasAnyModifiers() || row < 0) {
    event.Skip();
    return;
  }
  CheckItem(row, !IsItemChecked(row));
}

long OVListCtrlCheckableSimple::FocusedRow() const {
  const long focused = GetFocusedItem();
  return focused >= 0 && focused < GetItemCount() ? focused : GetFirstSelected();
}

bool OVListCtrlCheckableSimple::IsChecked(long row) const {
  return row >= 0 && row < GetItemCount() && IsItemChecked(row);
}

wxWindow* OVListCtrlCheckableSimple::GetItemsWindow() const {
  for (wxWindow* child : GetChildren())
    if (wxString(child->GetClassInfo()->GetClassName()) == "wxListMainWindow") return child;
  // Without a header the rows' window is the only child.
  if (GetChildren().size() == 1) return GetChildren().front();
  return const_cast<OVListCtrlCheckableSimple*>(this);
}

}  // namespace Orvane
