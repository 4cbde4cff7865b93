#include "OVListCtrlBTE.h"

#include <wx/imaglist.h>

#include "BTECheckImages.h"
#include "CoordinationForBTEWindow.h"
#include "FocusShown.h"
#include "OVCore/OVExperiment.h"
#include "OVExperimentView.h"

namespace Orvane {
namespace {
const char* const kCheckImageNames[] = {"chk_unchecked", "chk_unchecked_list", "chk_checked",  "chk_checked_list",
                                        "chk_unknown",   "chk_unknown_list",   "chk_disabled", "chk_disabled_list"};
}  // namespace

// ---------------------------------------------------------------------------------------------
wxBEGIN_EVENT_TABLE(OVListCtrlBTE, OVSimpleListView) EVT_LEFT_DOWN(OVListCtrlBTE::OnLeftClick)
    EVT_LIST_ITEM_SELECTED(wxID_ANY, OVListCtrlBTE::OnSelChange)
        EVT_LIST_ITEM_DESELECTED(wxID_ANY, OVListCtrlBTE::OnSelChange)
            EVT_LIST_ITEM_FOCUSED(wxID_ANY, OVListCtrlBTE::OnListItemFocusChange)
                EVT_SET_FOCUS(OVListCtrlBTE::OnFocusChange) EVT_KILL_FOCUS(OVListCtrlBTE::OnFocusChange)
                    EVT_KEY_DOWN(OVListCtrlBTE::OnKeyDown_MacOnly) wxEND_EVENT_TABLE()

                        OVListCtrlBTE::OVListCtrlBTE(wxWindow* parent, OVExperiment& experiment, OVElementType type,
                                                     long style)
    : OVSimpleListView(parent, wxID_ANY, style | wxLC_REPORT),
      m_experiment(&experiment),
      m_elements(experiment.GetElementsList(type)),
      m_listboxType(type) {
  // A one-pixel image keeps the rows as high as those of the lists with check boxes.
  m_images = std::make_unique<wxImageList>(1, 16, true, 1);
  m_images->Add(GetBTECheckImage("chk_empty"));
  SetImageList(m_images.get(), wxIMAGE_LIST_SMALL);
  // Three lists side by side must fit a window of the default size.
  SetInitialSize(wxSize(140, 160));
}

OVListCtrlBTE::~OVListCtrlBTE() { SetImageList(nullptr, wxIMAGE_LIST_SMALL); }

OVElementsList* OVListCtrlBTE::Elements() const {
  m_elements = m_experiment->GetElementsList(m_listboxType);
  return m_elements;
}

OVElement* OVListCtrlBTE::ElementAt(long row) const {
  if (!Elements() || row < 0 || row >= static_cast<long>(m_elements->Size())) return nullptr;
  return (*m_elements)[static_cast<unsigned long>(row)];
}

wxString OVListCtrlBTE::OnGetItemText(long row, long) const {
  const OVElement* element = ElementAt(row);
  return element ? element->GetName() : wxString();
}

int OVListCtrlBTE::OnGetItemImage(long) const { return -1; }

long OVListCtrlBTE::GetUserData(long row) const { return reinterpret_cast<long>(ElementAt(row)); }

void OVListCtrlBTE::SetUserData(long, long) {}

int OVListCtrlBTE::CountParentElements(OVElement&) const { return 0; }

void OVListCtrlBTE::UpdateListBox(UpdateOption option, int index) {
  const long n = Elements() ? static_cast<long>(m_elements->Size()) : 0;
  if (n == 0) {
    DeleteAllItems();
    return;
  }
  if (GetItemCount() != n) SetItemCount(n);
  if (option == UPDATE_ALL_ITEMS)
    RefreshItems(0, n - 1);
  else if (option == UPDATE_ITEMS_FROM_INDEX && index >= 0 && index < n)
    RefreshItems(index, n - 1);
}

std::vector<unsigned long> OVListCtrlBTE::GetSelectedAll() const {
  std::vector<unsigned long> rows;
  for (long r = GetFirstSelected(); r != -1; r = GetNextSelected(r)) rows.push_back(static_cast<unsigned long>(r));
  return rows;
}

void OVListCtrlBTE::SelectAll(bool select) {
  const long n = GetItemCount();
  for (long r = 0; r < n; ++r) Select(r, select);
  if (select && n > 0) EnsureVisible(n - 1);
}

// The current row goes with the selection: left on a row that is no longer selected (the row an
// element moved away from), it made the user's next plain click an addition to the selection.
void OVListCtrlBTE::SetSelected(const std::vector<unsigned long>& rows) {
  DeselectAllItems();
  for (unsigned long r : rows) SetSelection(static_cast<int>(r));
  if (rows.empty() || static_cast<long>(rows.front()) >= GetItemCount()) return;
  Focus(static_cast<long>(rows.front()));
  EnsureVisible(static_cast<long>(rows.front()));
}

void OVListCtrlBTE::SetCoordinatorOfBTE(boost::weak_ptr<CoordinationForBTEWindow> coordinator) {
  m_coordinator = coordinator;
}

bool OVListCtrlBTE::IsBelowLastRow(const wxPoint& point) const {
  const long n = GetItemCount();
  if (n == 0) return true;
  wxRect last;
  if (!GetItemRect(n - 1, last)) return false;
  return point.y >= last.GetBottom();
}

void OVListCtrlBTE::OnLeftClick(wxMouseEvent& event) {
  int flags = 0;
  if (HitTest(event.GetPosition(), flags) == wxNOT_FOUND && IsBelowLastRow(event.GetPosition())) DeselectAllItems();
  if (auto c = Coordinator()) c->OnLeftClickBaseVersion(this);
  event.Skip();
}

void OVListCtrlBTE::OnSelChange(wxListEvent& event) {
  event.Skip();
  if (auto c = Coordinator()) c->OnItemSelectedOrDeselected(this);
}

void OVListCtrlBTE::OnListItemFocusChange(wxListEvent& event) {
  event.Skip();
  if (auto c = Coordinator()) c->OnListItemFocusChange(this);
}

void OVListCtrlBTE::OnFocusChange(wxFocusEvent& event) {
  event.Skip();
  // Reached by the Tab key, or focused as its window opens, the list selects the row that shows
  // the focus. A click selects by itself (a click on a check box selects nothing), and a window
  // coming to the front keeps its selection as it was.
  if (event.GetEventType() == wxEVT_SET_FOCUS && (m_selectOnFocus || Tavrel::HandlingTheTabKey())) {
    m_selectOnFocus = false;
    SelectFocusedRowIfNone();
  }
  if (auto c = Coordinator()) c->OnFocusChange(this, event);
}

void OVListCtrlBTE::SelectFocusedRowOnFirstFocus() {
  m_selectOnFocus = !HasFocus();
  if (!m_selectOnFocus) SelectFocusedRowIfNone();
}

void OVListCtrlBTE::SelectFocusedRowIfNone() {
  if (GetItemCount() == 0 || GetSelectedItemCount() > 0) return;
  const long row = GetFocusedItem();
  SetSelection(static_cast<int>(row >= 0 && row < GetItemCount() ? row : 0));
}

void OVListCtrlBTE::OnKeyDown_MacOnly(wxKeyEvent& event) {
  auto c = Coordinator();
  if (event.GetKeyCode() == WXK_TAB && c) {
    c->OnTabKeyPress_MacOnly(event.ShiftDown(), this);
    return;
  }
  if ((event.GetKeyCode() == WXK_DELETE || event.GetKeyCode() == WXK_NUMPAD_DELETE) && !event.HasAnyModifiers()) {
    // The same command as the menu and the toolbar, so the lock test and the refusals apply.
    wxCommandEvent command(wxEVT_MENU, wxID_CLEAR);
    command.SetEventObject(this);
    ProcessWindowEvent(command);
    return;
  }
  event.Skip();
}

// ---------------------------------------------------------------------------------------------
wxBEGIN_EVENT_TABLE(OVListCtrlBTECheckable, OVListCtrlBTE) EVT_LEFT_DOWN(OVListCtrlBTECheckable::OnLeftClick)
    EVT_LEFT_DCLICK(OVListCtrlBTECheckable::OnLeftDClick) EVT_KEY_DOWN(OVListCtrlBTECheckable::OnKeyDown)
        wxEND_EVENT_TABLE()

        OVListCtrlBTECheckable::OVListCtrlBTECheckable(wxWindow* parent, OVExperimentView* view,
                                                       OVListCtrlBTE* parentList, OVElementType type, OVElementType,
                                                       long style)
    : OVListCtrlBTE(parent, *view->GetExperimentPtr(), type, style), m_view(view), m_parentList(parentList) {
  auto images = std::make_unique<wxImageList>(16, 16, true, 8);
  for (const char* name : kCheckImageNames) images->Add(GetBTECheckImage(name));
  SetImageList(images.get(), wxIMAGE_LIST_SMALL);
  m_images = std::move(images);
}

int OVListCtrlBTECheckable::CountParentElements(OVElement& element) const {
  if (!m_parentList) return 0;
  const std::vector<unsigned long> parents = m_parentList->GetSelectedAll();
  size_t found = 0;
  for (unsigned long row : parents) {
    OVElement* parent = m_parentList->ElementAt(static_cast<long>(row));
    if (parent && parent->FindChild(&element) >= 0)
      ++found;
    else if (found > 0)
      break;
  }
  if (found == 0) return 0;
  return found == parents.size() ? 1 : 2;
}

int OVListCtrlBTECheckable::OnGetItemImage(long row) const {
  OVElement* element = ElementAt(row);
  if (!element) return -1;
  const int usesList = element->RecursiveSearchDoesThisElementUseAnyStimList() ? 1 : 0;
  int image = CHK_DISABLED + usesList;
  // The links of the rows selected on the left, wherever the focus is.
  if (m_parentList && m_parentList->GetSelectedItemCount() > 0) image = 2 * CountParentElements(*element) + usesList;
  const int count = m_images ? m_images->GetImageCount() : 8;
  return (image < -1 || image >= count) ? -1 : image;
}

void OVListCtrlBTECheckable::UpdateListBox(UpdateOption, int) {
  const long n = Elements() ? static_cast<long>(m_elements->Size()) : 0;
  if (GetItemCount() != n) SetItemCount(n);
  UpdateCheckStates();
}

void OVListCtrlBTECheckable::UpdateCheckStates() { ForceCheckboxRepaint(); }

void OVListCtrlBTECheckable::ForceCheckboxRepaint() {
  // Texts are virtual: repainting the check-box strip shows new link states.
  RefreshRect(wxRect(0, 0, 32, GetClientSize().y), false);
  // The rows are drawn by the list's inner window.
  for (wxWindow* inner : GetChildren()) inner->RefreshRect(wxRect(0, 0, 32, inner->GetClientSize().y), false);
}

void OVListCtrlBTECheckable::ConnectItemsAll(bool connect) {
  // Linking many rows at once is a change like any other: a locked experiment refuses it.
  m_experiment->ThrowExceptionIfExperimentIsLockedOrRunOnly();
  if (!m_parentList) return;
  const long n = static_cast<long>(Elements()->Size());
  for (unsigned long prow : m_parentList->GetSelectedAll()) {
    OVElement* parent = m_parentList->ElementAt(static_cast<long>(prow));
    if (!parent) continue;
    for (long r = 0; r < n; ++r) {
      OVElement* child = ElementAt(r);
      if (!child || (parent->FindChild(child) >= 0) == connect) continue;
      if (connect)
        parent->LinkChild(child);
      else
        parent->UnlinkChild(child);
    }
  }
  m_experiment->Modify(true);
}

void OVListCtrlBTECheckable::ToggleItemConnectivity(OVElement& element) {
  m_experiment->ThrowExceptionIfExperimentIsLockedOrRunOnly();
  if (!m_parentList) return;
  const int state = CountParentElements(element);
  for (unsigned long prow : m_parentList->GetSelectedAll()) {
    OVElement* parent = m_parentList->ElementAt(static_cast<long>(prow));
    if (!parent) continue;
    const bool linked = parent->FindChild(&element) >= 0;
    if (state == 2 || !linked) {
      if (!linked) parent->LinkChild(&element);
    } else
      parent->UnlinkChild(&element);
  }
  m_experiment->Modify(true);
}

bool OVListCtrlBTECheckable::HitsCheckBox(const wxPoint& point, long* row) const {
  int flags = 0;
  const long hit = const_cast<OVListCtrlBTECheckable*>(this)->HitTest(point, flags);
  if (row) *row = hit;
  return hit != wxNOT_FOUND && (flags & wxLIST_HITTEST_ONITEMICON);
}

bool OVListCtrlBTECheckable::HandleClickAt(const wxPoint& point, bool altDown) {
  long row = wxNOT_FOUND;
  if (!HitsCheckBox(point, &row)) {
    if (row == wxNOT_FOUND && IsBelowLastRow(point)) DeselectAllItems();
    if (auto c = Coordinator()) c->OnLeftClickBaseVersion(this);
    return false;
  }
  ToggleRow(row, altDown);
  return true;
}

void OVListCtrlBTECheckable::ToggleRow(long row, bool allRows) {
  try {
    OVElement* element = ElementAt(row);
    if (element && m_parentList && m_parentList->GetSelectedItemCount() > 0) {
      if (allRows)
        ConnectItemsAll(CountParentElements(*element) != 1);
      else
        ToggleItemConnectivity(*element);
      UpdateCheckStates();
    }
  } catch (const OVExperimentLockedError&) {
    // A locked experiment keeps its links; the list itself says nothing.
  }
}

void OVListCtrlBTECheckable::OnKeyDown(wxKeyEvent& event) {
  // Space ticks the focused row's box, as a click on it does (the keyboard's way to link).
  if (event.GetKeyCode() == WXK_SPACE && !event.HasAnyModifiers()) {
    const long row = GetFocusedItem();
    if (row != wxNOT_FOUND) {
      ToggleRow(row, false);
      return;
    }
  }
  event.Skip();  // the list's own keys
}

void OVListCtrlBTECheckable::OnLeftClick(wxMouseEvent& event) {
  const bool onBox = HandleClickAt(event.GetPosition(), event.AltDown());
  if (!onBox) event.Skip();  // the default handling selects the clicked row
  if (auto c = Coordinator()) c->OnLeftClickTrialsOrEvents(this, onBox);
}

void OVListCtrlBTECheckable::OnLeftDClick(wxMouseEvent& event) {
  if (HitsCheckBox(event.GetPosition(), nullptr)) return;  // a double click on a check box opens no editor
  if (auto c = Coordinator()) c->OnLeftClickTrialsOrEvents(this, false);
  event.Skip();
}
}  // namespace Orvane
