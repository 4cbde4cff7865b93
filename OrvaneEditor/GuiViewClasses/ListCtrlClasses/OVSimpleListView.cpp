#include "OVSimpleListView.h"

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
  if (row < 0)
    DeselectAllItems();
  else if (row < GetItemCount())
    Select(row, true);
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
  if (GetColumnCount() > 0) SetColumnWidth(0, std::max(GetClientSize().x, 20));
}
}  // namespace Orvane
