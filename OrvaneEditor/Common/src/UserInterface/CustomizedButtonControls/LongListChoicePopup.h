#pragma once
// The list a LongListChoice opens: a search field over a list that draws only its visible rows, so
// that opening it and moving in it cost the same at 20 items and at 50,000.
#include <vector>

#include <wx/dialog.h>
#include <wx/listctrl.h>

class wxTextCtrl;
typedef struct _GdkEventButton GdkEventButton;

namespace Tavrel {

class LongListChoice;

// Typing keeps the items that contain the typed text (the first one starting with it is
// selected); Up, Down, Page Up and Page Down move the selection; Return or a click on a row
// chooses; Escape, or a click outside, closes it without a choice.
class LongListChoicePopup : public wxDialog {
 public:
  LongListChoicePopup(LongListChoice* owner, const std::vector<wxString>& texts, int chosen);

  wxTextCtrl* GetSearchField() const { return m_search; }
  wxListCtrl* GetList() const { return m_list; }
  long RowCount() const { return long(m_shown.size()); }
  long SelectedRow() const;
  // The owner's item that a row of the list shows.
  int ItemAtRow(long row) const { return row >= 0 && row < RowCount() ? m_shown[size_t(row)] : wxNOT_FOUND; }
  const wxString& TextAtRow(long row) const { return m_texts[size_t(m_shown[size_t(row)])]; }

  void PlaceUnder(const wxRect& control);
  void Open();
  // Tells the owner (chosen: its item, or wxNOT_FOUND) and goes; the owner may go first.
  void Finish(int chosen);
  void ForgetOwner() { m_owner = nullptr; }

 private:
  void ShowMatches();
  void SelectRow(long row);
  void MoveSelection(int keyCode);
  void OnChar(wxKeyEvent& event);
  void OnClickInList(wxMouseEvent& event);
  static int OnPressAnywhere(GtkWidget* widget, GdkEventButton* event, LongListChoicePopup* popup);

  LongListChoice* m_owner;
  std::vector<wxString> m_texts;  // a copy: the owner may go while the list is still drawn
  std::vector<wxString> m_folded;  // lower case, for the search
  std::vector<int> m_shown;        // the items listed, by the owner's index
  int m_chosen;
  bool m_finished = false;
  wxTextCtrl* m_search = nullptr;
  wxListCtrl* m_list = nullptr;
};

}  // namespace Tavrel
