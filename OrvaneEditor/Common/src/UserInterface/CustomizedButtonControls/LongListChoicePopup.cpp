/*
 * Shows a search field above a virtual list and gives the chosen item's index back to the owning
 * LongListChoice. ShowMatches rebuilds m_shown, which holds the item index for each listed row, so
 * rows and items differ as soon as a search leaves something out. The owner constructs the dialog,
 * places it with PlaceUnder and then calls Open. Choosing, cancelling, losing activation and
 * clicking elsewhere all end in Finish, which answers the owner once and destroys the dialog.
 */
#include "LongListChoicePopup.h"

#include <algorithm>

#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <gtk/gtk.h>

#include "LongListChoice.h"
#include "PresentWithUserTime.h"

namespace Tavrel {

namespace {

constexpr int kShownRows = 14;
constexpr int kMinimumWidth = 240;

// Asks each row's text when it is drawn: only the visible rows are ever laid out.
class VisibleRowsList : public wxListCtrl {
 public:
  VisibleRowsList(wxWindow* parent, const LongListChoicePopup* popup)
      : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                   wxLC_REPORT | wxLC_VIRTUAL | wxLC_NO_HEADER | wxLC_SINGLE_SEL, wxDefaultValidator,
                   "long_list_items"),
        m_popup(popup) {
    InsertColumn(0, wxString());
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
      // The single column follows the list's width, so the rows fill it at any size.
      SetColumnWidth(0, GetClientSize().x);
      e.Skip();
    });
  }

 private:
  wxString OnGetItemText(long row, long) const override {
    return row < m_popup->RowCount() ? m_popup->TextAtRow(row) : wxString();
  }
  const LongListChoicePopup* m_popup;
};

// The window drawing the list's rows, which gets the clicks on them: the list's only child, as it
// has no header.
wxWindow* RowsWindowOf(wxListCtrl* list) {
  return list->GetChildren().empty() ? list : list->GetChildren().front();
}

}  // namespace

LongListChoicePopup::LongListChoicePopup(LongListChoice* owner, const std::vector<wxString>& texts, int chosen)
    : wxDialog(wxGetTopLevelParent(owner), wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxBORDER_SIMPLE, "long_list_popup"),
      m_owner(owner),
      m_texts(texts),
      m_chosen(chosen) {
  m_folded.reserve(m_texts.size());
  // Lower-cased once here, so that each keystroke only has to search; entry i belongs to item i.
  for (const wxString& text : m_texts) m_folded.push_back(text.Lower());
  m_search = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                            wxDefaultValidator, "long_list_search");
  m_list = new VisibleRowsList(this, this);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(m_search, 0, wxEXPAND | wxALL, 2);
  sizer->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 2);
  SetSizer(sizer);
  // The hook sees keys before the focused search field does, so arrows and Return work the list
  // while typing goes on in the field.
  Bind(wxEVT_CHAR_HOOK, &LongListChoicePopup::OnChar, this);
  m_search->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { ShowMatches(); });
  m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { Finish(ItemAtRow(e.GetIndex())); });
  RowsWindowOf(m_list)->Bind(wxEVT_LEFT_UP, &LongListChoicePopup::OnClickInList, this);
  // While the list holds the input, a click in another window of the program comes here.
  g_signal_connect(GetHandle(), "button-press-event", G_CALLBACK(OnPressAnywhere), this);
  Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& e) {
    // Finish is put off until the activation event has been dealt with, since it hides and
    // destroys this very window.
    if (!e.GetActive()) CallAfter([this] { Finish(wxNOT_FOUND); });
    e.Skip();
  });
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Finish(wxNOT_FOUND); });
  // The search field is still empty, so this lists all items and selects the chosen one.
  ShowMatches();
}

long LongListChoicePopup::SelectedRow() const { return m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }

// Lists the items containing the search text; selects the first that starts with it, or the
// chosen item while nothing is typed.
void LongListChoicePopup::ShowMatches() {
  const wxString typed = m_search->GetValue().Lower();
  m_shown.clear();
  long selected = -1;
  for (size_t i = 0; i < m_folded.size(); ++i) {
    if (!typed.empty() && m_folded[i].Find(typed) == wxNOT_FOUND) continue;
    const bool preferred = typed.empty() ? int(i) == m_chosen : m_folded[i].StartsWith(typed);
    // The size before the push is the row this item is about to get. Typing "run" with the items
    // "Prerun" and "Runner" lists both but selects row 1, the first that starts with it.
    if (preferred && selected < 0) selected = long(m_shown.size());
    m_shown.push_back(int(i));
  }
  m_list->SetItemCount(long(m_shown.size()));
  // A different set of matches can have the same count, so the rows are redrawn in any case.
  m_list->Refresh();
  SelectRow(selected >= 0 ? selected : (m_shown.empty() ? -1 : 0));
}

void LongListChoicePopup::SelectRow(long row) {
  const long old = SelectedRow();
  if (old >= 0 && old != row) m_list->SetItemState(old, 0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  // A negative row, passed when nothing matches, only clears the old selection.
  if (row < 0) return;
  m_list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
  m_list->EnsureVisible(row);
}

void LongListChoicePopup::MoveSelection(int keyCode) {
  if (m_shown.empty()) return;
  // A page keeps one row in common with the last: 14 visible rows move by 13. It is at least 1,
  // even in a very low list.
  const long page = std::max(1, m_list->GetCountPerPage() - 1);
  const long last = RowCount() - 1;
  long row = SelectedRow();
  switch (keyCode) {
    case WXK_UP: row = row < 0 ? 0 : row - 1; break;
    case WXK_DOWN: row = row + 1; break;
    case WXK_PAGEUP: row -= page; break;
    case WXK_PAGEDOWN: row = row < 0 ? page : row + page; break;
    default: return;
  }
  // From row 18 of 20, Page Down reaches 31 and is held at 19. Without a selection the row starts
  // at -1, so Up, Down and Page Up all end at row 0.
  SelectRow(std::clamp(row, 0L, last));
}

void LongListChoicePopup::OnChar(wxKeyEvent& event) {
  switch (event.GetKeyCode()) {
    case WXK_ESCAPE: Finish(wxNOT_FOUND); return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: {
      const long row = SelectedRow();
      // When nothing matches, Return is swallowed and the list stays open.
      if (row >= 0) Finish(ItemAtRow(row));
      return;
    }
    case WXK_UP:
    case WXK_DOWN:
    case WXK_PAGEUP:
    case WXK_PAGEDOWN:
      MoveSelection(event.GetKeyCode());
      return;
    default: event.Skip();
  }
}

void LongListChoicePopup::OnClickInList(wxMouseEvent& event) {
  event.Skip();
  int flags = 0;
  // The click is relative to the rows' window but HitTest expects the list's coordinates, so the
  // point is converted by way of the screen.
  const long row = m_list->HitTest(m_list->ScreenToClient(RowsWindowOf(m_list)->ClientToScreen(event.GetPosition())), flags);
  // Only a click on an item chooses; the closing waits until the list has handled the click
  // itself.
  if (row >= 0 && (flags & wxLIST_HITTEST_ONITEM)) CallAfter([this, row] { Finish(ItemAtRow(row)); });
}

int LongListChoicePopup::OnPressAnywhere(GtkWidget* widget, GdkEventButton* event, LongListChoicePopup* popup) {
  // Presses inside the popup take their normal course. One in another window closes the list and
  // is swallowed, so it does not also work the control under it.
  if (gdk_window_get_toplevel(event->window) == gtk_widget_get_window(widget)) return FALSE;
  popup->CallAfter([popup] { popup->Finish(wxNOT_FOUND); });
  return TRUE;
}

void LongListChoicePopup::PlaceUnder(const wxRect& control) {
  const int rowHeight = std::max(m_list->GetCharHeight() + 6, 16);
  const wxSize searchSize = m_search->GetBestSize();
  // With a search field 30 high and rows of 23, the height is 30 + 23 * 14 + 8 = 360.
  wxSize size(std::max(control.width, kMinimumWidth), searchSize.y + rowHeight * kShownRows + 8);
  const int display = wxDisplay::GetFromPoint(control.GetPosition());
  const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0 : unsigned(display)).GetClientArea();
  size.x = std::min(size.x, screen.width);
  size.y = std::min(size.y, screen.height);
  wxPoint at(control.x, control.GetBottom() + 1);
  // Moves above the control only if the list fits there. On a screen 1080 high, a control at 900
  // with height 30 puts the list at 930, which would end at 1290, so it goes to 900 - 360 = 540.
  if (at.y + size.y > screen.GetBottom() && control.y - size.y >= screen.y) at.y = control.y - size.y;
  // A list as wide as the screen would make the upper bound one less than the lower, which
  // std::clamp does not allow; the max prevents that.
  at.x = std::clamp(at.x, screen.x, std::max(screen.x, screen.GetRight() - size.x));
  at.y = std::clamp(at.y, screen.y, std::max(screen.y, screen.GetBottom() - size.y));
  SetSize(wxRect(at, size));
}

// The editors run modally and hold the toolkit's grab: the list takes it over while it is open, or
// it would get no input.
void LongListChoicePopup::Open() {
  Show();
  gtk_window_set_modal(GTK_WINDOW(GetHandle()), TRUE);
  PresentWithUserTime(GetHandle());
  m_search->SetFocus();
  const long row = SelectedRow();
  // The constructor selected the row before the window had its final size, so it is scrolled into
  // view again.
  if (row >= 0) m_list->EnsureVisible(row);
}

void LongListChoicePopup::Finish(int chosen) {
  // Hiding the window deactivates it, which can ask for Finish again; the flag keeps the first
  // answer the only one.
  if (m_finished) return;
  m_finished = true;
  // The grab is given up before the owner is told, as the owner takes the focus and may run the
  // program's handlers.
  if (GetHandle()) gtk_window_set_modal(GTK_WINDOW(GetHandle()), FALSE);
  Hide();
  if (m_owner) m_owner->ListClosed(chosen);
  m_owner = nullptr;
  // Destroy puts off the deletion of a top-level window, so the handlers still on the stack can
  // return.
  Destroy();
}

}  // namespace Tavrel
