#pragma once
// A simple list view with a check box on every row (the blocks a participant group runs).
#include "OVSimpleListView.h"

namespace Orvane {

class OVListCtrlCheckableSimple : public OVSimpleListView {
  wxDECLARE_DYNAMIC_CLASS(OVListCtrlCheckableSimple);

 public:
  OVListCtrlCheckableSimple() = default;
  OVListCtrlCheckableSimple(wxWindow* parent, wxWindowID id, long style = wxLC_REPORT | wxLC_NO_HEADER);

  void InitColumns() override;
  void Check(long row, bool on);
  bool IsChecked(long row) const;
  // The window that gets the rows' mouse presses: the toolkit's list draws its rows in a child.
  wxWindow* GetItemsWindow() const;
};

}  // namespace Orvane
