/*
 * Lets list views and item containers be driven through one interface. WrapListWindow picks the
 * wrapper by the window's real type, and each wrapper forwards to the control it points at without
 * owning it. Row numbers are checked against the current count before the control sees them, and a
 * null control answers as an empty list. Elements travel as row data: InsertElementRow stores the
 * pointer as a number and ElementAtRow turns it back, so whoever owns the elements must keep them
 * alive while their rows exist.
 */
#include "IOVListCtrl.h"

#include "OVSimpleListView.h"

#include <wx/log.h>

namespace Orvane {

namespace {
bool IsRow(int row, int count) { return row >= 0 && row < count; }
// Virtual lists draw their rows from their owner's data: only the row count is theirs to change.
bool IsVirtual(const wxWindow* list) { return list->HasFlag(wxLC_VIRTUAL); }
}  // namespace

void IOVListCtrlImplForListCtrl::Clear() {
  if (m_list && !IsVirtual(m_list)) m_list->Clear();
}
int IOVListCtrlImplForListCtrl::GetSelection() { return m_list ? m_list->GetSelection() : -1; }
int IOVListCtrlImplForListCtrl::GetCount() { return m_list ? m_list->GetCount() : 0; }
void IOVListCtrlImplForListCtrl::SetSelection(int row) {
  if (!m_list) return;
  // One row at a time: the list view's own SetSelection adds to the selection.
  m_list->DeselectAllItems();
  // A row out of range, such as -1, ends here with nothing selected.
  if (IsRow(row, m_list->GetCount())) {
    m_list->SetSelection(row);
    m_list->EnsureVisible(row);
  }
}
void IOVListCtrlImplForListCtrl::SetText(int row, const wxString& text) {
  if (!m_list || !IsRow(row, m_list->GetCount())) return;
  // A virtual list is only redrawn and the text passed in is not used, so the owner's data must
  // hold the new text before this call.
  if (IsVirtual(m_list))
    m_list->RefreshItem(row);
  else
    m_list->SetItemText(row, text);
}
int IOVListCtrlImplForListCtrl::Insert(const wxString& text, int row) {
  if (!m_list) return -1;
  // Only the count grows here: the owner supplies the new row's text and decides where it appears.
  if (IsVirtual(m_list)) {
    m_list->SetItemCount(m_list->GetCount() + 1);
    return m_list->GetCount();
  }
  // A report list shows its rows through columns, so one must exist before the first row goes in.
  if (m_list->GetColumnCount() == 0) m_list->InitColumns();
  // With 3 rows, -1, 3 and 7 all give 3 (append), while 0 puts the row first.
  const long at = row < 0 || row > m_list->GetCount() ? m_list->GetCount() : row;
  m_list->InsertItem(at, text);
  return m_list->GetCount();
}
void IOVListCtrlImplForListCtrl::SetUserData(int row, long data) {
  if (m_list && !IsVirtual(m_list) && IsRow(row, m_list->GetCount())) m_list->SetUserData(row, data);
}
// Virtual lists are asked too, unlike in SetUserData. 0 stands both for no such row and for a row
// without data.
long IOVListCtrlImplForListCtrl::GetUserData(int row) {
  return m_list && IsRow(row, m_list->GetCount()) ? m_list->GetUserData(row) : 0;
}
wxWindow* IOVListCtrlImplForListCtrl::GetWnd() { return m_list; }

// Null fails the cast as well and is logged. The pointer is kept either way.
void IOVListCtrlImplForListBox::Init(wxItemContainer* list) {
  if (!dynamic_cast<wxWindow*>(list)) wxLogError("Gui list failure. A control is not a window?");
  m_list = list;
}
void IOVListCtrlImplForListBox::Clear() {
  if (m_list) m_list->Clear();
}
int IOVListCtrlImplForListBox::GetSelection() { return m_list ? m_list->GetSelection() : -1; }
int IOVListCtrlImplForListBox::GetCount() { return m_list ? static_cast<int>(m_list->GetCount()) : 0; }
void IOVListCtrlImplForListBox::SetSelection(int row) {
  // wxNOT_FOUND clears the selection, so an invalid row deselects as it does in the list view
  // wrapper.
  if (m_list) m_list->SetSelection(IsRow(row, GetCount()) ? row : wxNOT_FOUND);
}
void IOVListCtrlImplForListBox::SetText(int row, const wxString& text) {
  if (!m_list || !IsRow(row, GetCount())) return;
  const int selected = GetSelection();
  m_list->SetString(row, text);
  if (selected >= 0) SetSelection(selected);  // some containers drop the selection on SetString
}
int IOVListCtrlImplForListBox::Insert(const wxString& text, int row) {
  if (!m_list) return -1;
  if (row < 0 || row > GetCount()) return m_list->Append(text);
  return m_list->Insert(text, static_cast<unsigned>(row));
}
void IOVListCtrlImplForListBox::SetUserData(int row, long data) {
  if (m_list && IsRow(row, GetCount())) m_list->SetClientData(row, reinterpret_cast<void*>(data));
}
// Without the test for untyped data, a container that has none yet would be asked for data it does
// not hold.
long IOVListCtrlImplForListBox::GetUserData(int row) {
  return m_list && IsRow(row, GetCount()) && m_list->HasClientUntypedData()
             ? reinterpret_cast<long>(m_list->GetClientData(row))
             : 0;
}
wxWindow* IOVListCtrlImplForListBox::GetWnd() { return dynamic_cast<wxWindow*>(m_list); }

// Null matches neither cast, so it is logged and answered with null like an unsuitable window.
std::unique_ptr<IOVListCtrl> WrapListWindow(wxWindow* listWindow) {
  if (auto* view = dynamic_cast<OVSimpleListView*>(listWindow))
    return std::make_unique<IOVListCtrlImplForListCtrl>(view);
  // Not only wxControlWithItems: the HTML list boxes of the managers are item containers too.
  if (auto* items = dynamic_cast<wxItemContainer*>(listWindow))
    return std::make_unique<IOVListCtrlImplForListBox>(items);
  wxLogError("Error with list items in base dialog.");
  return nullptr;
}

OVElement* ElementAtRow(IOVListCtrl* list, int row) {
  return list && IsRow(row, list->GetCount()) ? reinterpret_cast<OVElement*>(list->GetUserData(row)) : nullptr;
}

// The row is settled before inserting, so the name and the element land on the same row: with 3
// rows, -1 becomes 3, which is also the answer.
int InsertElementRow(IOVListCtrl& list, int row, const wxString& name, OVElement* element) {
  if (row < 0 || row > list.GetCount()) row = list.GetCount();
  list.Insert(name, row);
  list.SetUserData(row, reinterpret_cast<long>(element));
  return row;
}

}  // namespace Orvane
