#include "OVSimpleListView.h"

#include "FocusShown.h"

#include <wx/dcclient.h>
#include <wx/renderer.h>

#include <algorithm>

// Registered under its full name, the one the layouts give.
wxIMPLEMENT_DYNAMIC_CLASS(Orvane::OVSimpleListView, wxListView);

namespace Orvane {

OVSimpleListView::OVSimpleListView() { Bind(wxEVT_SIZE, &OVSimpleListView::OnSize, this); }

OVSimpleListView::OVSimpleListView(wxWindow* parent, wxWindowID id, long style) : OVSimpleListView() {
  Create(parent, id, style);
}

bool OVSimpleListView::Create(wxWindow* parent, wxWindowID id, long style) {
  if (!(style & (wxLC_REPORT | wxLC_LIST | wxLC_ICON | wxLC_SMALL_ICON))) style |= wxLC_REPORT;
  if (!wxListView::Create(parent, id, wxDefaultPosition, wxDefaultSize, style | wxLC_NO_HEADER)) return false;
  InitColumns();
  ShowFocusFrame();
  Bind(wxEVT_LIST_ITEM_DESELECTED, &OVSimpleListView::OnDeselected, this);
  return true;
}

void OVSimpleListView::InitColumns() {
  if (GetColumnCount() == 0) InsertColumn(0, wxString());
  SetColumnWidth(0, std::max(GetClientSize().x, 20));
}

long OVSimpleListView::Append(const wxString& text) { return InsertItem(GetItemCount(), text); }

long OVSimpleListView::AppendWithData(const wxString& text, void* data) {
  const long row = Append(text);
  if (row >= 0) SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(data));
  return row;
}

long OVSimpleListView::AppendWithIcon(const wxString& text, int image) {
  return InsertItem(GetItemCount(), text, image);
}

long OVSimpleListView::GetUserData(long row) const { return static_cast<long>(GetItemData(row)); }

void OVSimpleListView::SetUserData(long row, long data) { SetItemPtrData(row, static_cast<wxUIntPtr>(data)); }

int OVSimpleListView::GetSelections(wxArrayInt& rows) const {
  rows.clear();
  for (long r = GetFirstSelected(); r != -1; r = GetNextSelected(r)) rows.push_back(static_cast<int>(r));
  return static_cast<int>(rows.size());
}

void OVSimpleListView::SetSelection(int row) {
  if (row < 0) {
    DeselectAllItems();
  } else if (row < GetItemCount()) {
    Select(row, true);
    // A list with rows selected but no current row takes the user's first click on another row
    // as an addition to the selection: the selected row becomes the current one too.
    if (GetFocusedItem() < 0) Focus(row);
  }
}

void OVSimpleListView::DeselectAllItems() {
  for (long r = GetFirstSelected(); r != -1; r = GetNextSelected(r)) Select(r, false);
}

int OVSimpleListView::MoveSelection(int step) {
  const int row = GetSelection();
  if (row < 0) return -1;
  const int target = row + step;
  if (target < 0 || target >= GetItemCount()) return row;
  DeselectAllItems();
  Select(target, true);
  Focus(target);
  return target;
}

void OVSimpleListView::OnSize(wxSizeEvent& event) {
  event.Skip();
  // Lists made by the layouts are created by the toolkit's Create: the first size comes after it.
  ShowFocusFrame();
  ForceResizeManually();
}

// The rows show the focus on the current row only, so an empty list showed none: the rows' area
// gets a frame while it has the focus.
void OVSimpleListView::ShowFocusFrame() {
  wxWindow* rows = nullptr;
  for (wxWindow* child : GetChildren())
    if (!rows && child->AcceptsFocus()) rows = child;
  if (m_focusFrameShown || !rows) return;
  m_focusFrameShown = true;
  rows->Bind(wxEVT_PAINT, [rows](wxPaintEvent& event) {
    event.Skip();
    if (!Tavrel::ShowsFocus(rows)) return;
    wxPaintDC dc(rows);
    Tavrel::DrawFocusFrame(dc, rows->GetClientRect());
  });
  for (const auto type : {wxEVT_SET_FOCUS, wxEVT_KILL_FOCUS})
    rows->Bind(type, [rows](wxFocusEvent& event) {
      event.Skip();
      rows->Refresh();
    });
}

void OVSimpleListView::ForceResizeManually() {
  const int columns = GetColumnCount();
  if (columns == 0) return;
  const int width = std::max(GetClientSize().x, 20);
  if (!m_keepColumnsEven) {
    SetColumnWidth(0, width);
    return;
  }
  for (int c = 0; c < columns; ++c) SetColumnWidth(c, width / columns);
}

int OVSimpleListView::WidthForEveryRow() const {
  int widest = 0;
  for (long row = 0; row < GetItemCount(); ++row) widest = std::max(widest, GetTextExtent(GetItemText(row)).x);
  // The list keeps a margin at both sides of the text, and of the check box when it has them.
  constexpr int kTextMargins = 16, kCheckBoxMargins = 10;
  auto* self = const_cast<OVSimpleListView*>(this);
  const int box = HasCheckBoxes() ? wxRendererNative::Get().GetCheckBoxSize(self).x + kCheckBoxMargins : 0;
  return widest + box + kTextMargins + (GetSize().x - GetClientSize().x);
}

void OVSimpleListView::OnDeselected(wxListEvent& event) {
  event.Skip();
  if (!m_requireSelection) return;
  const long row = event.GetIndex();
  CallAfter([this, row] {
    if (GetFirstSelected() < 0 && row >= 0 && row < GetItemCount()) Select(row);
  });
}
}  // namespace Orvane
