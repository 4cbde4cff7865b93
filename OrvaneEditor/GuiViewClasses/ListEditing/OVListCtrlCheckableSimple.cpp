#include "OVListCtrlCheckableSimple.h"

// Registered under its full name, the one the layouts give.
wxIMPLEMENT_DYNAMIC_CLASS(Orvane::OVListCtrlCheckableSimple, Orvane::OVSimpleListView);

namespace Orvane {

OVListCtrlCheckableSimple::OVListCtrlCheckableSimple(wxWindow* parent, wxWindowID id, long style)
    : OVSimpleListView(parent, id, style) {}

void OVListCtrlCheckableSimple::InitColumns() {
  OVSimpleListView::InitColumns();
  EnableCheckBoxes(true);
}

void OVListCtrlCheckableSimple::Check(long row, bool on) {
  if (row >= 0 && row < GetItemCount()) CheckItem(row, on);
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
