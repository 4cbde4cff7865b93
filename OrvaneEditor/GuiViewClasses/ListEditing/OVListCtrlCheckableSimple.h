#pragma once
// A simple list view with a check box on every row (the blocks a participant group runs).
#include "OVSimpleListView.h"

namespace Orvane {

class OVListCtrlCheckableSimple : public OVSimpleListView {
  wxDECLARE_DYNAMIC_CLASS(OVListCtrlCheckableSimple);

 public:
  OVListCtrlCheckableSimple() = default;
  OVListCtrlCheckableSimple(wxWindow* parent, wxWindowID id, long style = wxLC_REPORT | wxLC_NO_HEADER);

  // Also makes Space tick or untick the focused row, as a click on its box does.
  void InitColumns() override;
  // The box set by the program: the notifications it sends are no user's change.
  void Check(long row, bool on);
  bool IsChecked(long row) const;
  bool IsCheckingByCode() const { return m_checkingByCode; }
  // The window that gets the rows' mouse presses: the toolkit's list draws its rows in a child.
  wxWindow* GetItemsWindow() const;

 private:
  void OnKeyDown(wxKeyEvent& event);
  long FocusedRow() const;

  bool m_checkingByCode = false;
  bool m_spaceBound = false;
};

}  // namespace Orvane
