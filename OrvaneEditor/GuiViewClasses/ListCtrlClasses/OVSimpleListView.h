#pragma once
// The report-style list control the editor's element lists are built on: one column that fills
// the width, no header, rows that may be virtual (texts and images on demand).
#include <wx/listctrl.h>

namespace Orvane {
class OVSimpleListView : public wxListView {
  // Layouts name it as the class of their lists.
  wxDECLARE_DYNAMIC_CLASS(OVSimpleListView);

 public:
  // Layouts create the list with this constructor and the toolkit's Create: the column follows
  // the width either way.
  OVSimpleListView();
  OVSimpleListView(wxWindow* parent, wxWindowID id, long style = wxLC_REPORT | wxLC_NO_HEADER);
  bool Create(wxWindow* parent, wxWindowID id, long style = wxLC_REPORT | wxLC_NO_HEADER);

  virtual long Append(const wxString& text);
  virtual long AppendWithData(const wxString& text, void* data);
  virtual long AppendWithIcon(const wxString& text, int image);
  virtual long GetUserData(long row) const;
  virtual void InitColumns();
  virtual void SetUserData(long row, long data);

  void Clear() { DeleteAllItems(); }
  int GetCount() const { return GetItemCount(); }
  // The first selected row, -1 when none.
  int GetSelection() const { return static_cast<int>(GetFirstSelected()); }
  int GetSelections(wxArrayInt& rows) const;
  // Adds the row to the selection (rows already selected stay); -1 clears the selection.
  void SetSelection(int row);
  void DeselectAllItems();
  // Move the single selection one row down or up and answer the row then selected; at the last
  // (first) row, or with nothing selected, the selection stays where it is.
  int SelectNextItem() { return MoveSelection(+1); }
  int SelectPreviousItem() { return MoveSelection(-1); }

  // A click on empty space or a ctrl-click never leaves the list without a selected row.
  void RequireSelection(bool require) { m_requireSelection = require; }
  // Every column gets the same share of the width (otherwise the first fills it).
  void KeepColumnsEven(bool even) { m_keepColumnsEven = even; }
  // Fits the columns to the width again, as after a resize.
  void ForceResizeManually();
  // The list's width at which every row's text shows whole (check box and margins included).
  int WidthForEveryRow() const;

 private:
  int MoveSelection(int step);
  void OnSize(wxSizeEvent& event);
  void ShowFocusFrame();
  void OnDeselected(wxListEvent& event);
  bool m_requireSelection = false;
  bool m_focusFrameShown = false;
  bool m_keepColumnsEven = false;
};
}  // namespace Orvane
