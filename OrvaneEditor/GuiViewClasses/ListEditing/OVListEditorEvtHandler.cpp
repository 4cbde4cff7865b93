/*
 * Turns button clicks, double clicks and idle events into calls on the IListEditor that owns the
 * data. Each change follows one path: read the selected row, let the editor change its data,
 * rebuild the whole list from that data, then select a row again. The list is thus a copy of the
 * editor's items, and row numbers double as item indexes, so FillList must add the items in index
 * order. The ordered handler adds moving by one row, and its event table falls back on the base
 * table for the rest.
 */
#include "OVListEditorEvtHandler.h"

#include "OrvaneSDK/OVException.h"

#include <wx/window.h>
#include <wx/xrc/xmlres.h>

namespace Orvane {

// Fixed ids of the code-built windows that carry these lists; they must not change.
namespace {
// Windows made from layouts use the XRCID names instead; the tables below lead both kinds to the
// same handlers.
enum {
  kVarList = 25714,
  kVarUp = 25715,
  kVarDown = 25716,
  kVarDelete = 25717,
  kVarNew = 25718,
  kVarEdit = 25719,
  kStimList = 10033,
  kStimDelete = 10036,
  kStimEdit = 10037,
  kFileUp = 10121,
  kFileDown = 10122,
  kFileDelete = 10124,
  kFileNew = 10125,
  kResNew = 29910,
  kResEdit = 29911,
  kResDelete = 29912,
  kResUp = 29913,
  kResDown = 29914,
  kResList = 29915
};
}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(OVListEditorEvtHandler, wxEvtHandler)
  EVT_IDLE(OVListEditorEvtHandler::OnInitList)
  EVT_BUTTON(XRCID("ID_NEW"), OVListEditorEvtHandler::OnNew)
  EVT_UPDATE_UI(XRCID("ID_EDIT"), OVListEditorEvtHandler::OnUpdateEditDeleteButtons)
  EVT_BUTTON(XRCID("ID_EDIT"), OVListEditorEvtHandler::OnEdit)
  EVT_UPDATE_UI(XRCID("ID_DELETE"), OVListEditorEvtHandler::OnUpdateEditDeleteButtons)
  EVT_BUTTON(XRCID("ID_DELETE"), OVListEditorEvtHandler::OnDelete)
  EVT_LIST_ITEM_ACTIVATED(XRCID("list"), OVListEditorEvtHandler::OnListDClick)
  EVT_LISTBOX_DCLICK(XRCID("list"), OVListEditorEvtHandler::OnListBoxDClick)
  EVT_UPDATE_UI(kVarEdit, OVListEditorEvtHandler::OnUpdateEditDeleteButtons)
  EVT_BUTTON(kVarEdit, OVListEditorEvtHandler::OnEdit)
  EVT_UPDATE_UI(kVarDelete, OVListEditorEvtHandler::OnUpdateEditDeleteButtons)
  EVT_BUTTON(kVarDelete, OVListEditorEvtHandler::OnDelete)
  EVT_BUTTON(kVarNew, OVListEditorEvtHandler::OnNew)
  EVT_LIST_ITEM_ACTIVATED(kVarList, OVListEditorEvtHandler::OnListDClick)
  EVT_LISTBOX_DCLICK(kVarList, OVListEditorEvtHandler::OnListBoxDClick)
  EVT_UPDATE_UI(kStimDelete, OVListEditorEvtHandler::OnUpdateEditDeleteButtons)
  EVT_BUTTON(kStimDelete, OVListEditorEvtHandler::OnDelete)
  EVT_UPDATE_UI(kStimEdit, OVListEditorEvtHandler::OnUpdateEditDeleteButtons)
  EVT_LIST_ITEM_ACTIVATED(kStimList, OVListEditorEvtHandler::OnListDClick)
  EVT_LISTBOX_DCLICK(kStimList, OVListEditorEvtHandler::OnListBoxDClick)
  EVT_UPDATE_UI(kFileDelete, OVListEditorEvtHandler::OnUpdateEditDeleteButtons)
  EVT_BUTTON(kFileDelete, OVListEditorEvtHandler::OnDelete)
  EVT_BUTTON(kFileNew, OVListEditorEvtHandler::OnNew)
  EVT_BUTTON(kResNew, OVListEditorEvtHandler::OnNew)
  EVT_BUTTON(kResEdit, OVListEditorEvtHandler::OnEdit)
  EVT_BUTTON(kResDelete, OVListEditorEvtHandler::OnDelete)
  EVT_LIST_ITEM_ACTIVATED(kResList, OVListEditorEvtHandler::OnListDClick)
  EVT_LISTBOX_DCLICK(kResList, OVListEditorEvtHandler::OnListBoxDClick)
wxEND_EVENT_TABLE()

wxBEGIN_EVENT_TABLE(OVOrderedListEditorEvtHandler, OVListEditorEvtHandler)
  EVT_UPDATE_UI(XRCID("ID_UP"), OVOrderedListEditorEvtHandler::OnUpdateUpButton)
  EVT_BUTTON(XRCID("ID_UP"), OVOrderedListEditorEvtHandler::OnUp)
  EVT_UPDATE_UI(XRCID("ID_DOWN"), OVOrderedListEditorEvtHandler::OnUpdateDownButton)
  EVT_BUTTON(XRCID("ID_DOWN"), OVOrderedListEditorEvtHandler::OnDown)
  EVT_UPDATE_UI(kVarUp, OVOrderedListEditorEvtHandler::OnUpdateUpButton)
  EVT_BUTTON(kVarUp, OVOrderedListEditorEvtHandler::OnUp)
  EVT_UPDATE_UI(kVarDown, OVOrderedListEditorEvtHandler::OnUpdateDownButton)
  EVT_BUTTON(kVarDown, OVOrderedListEditorEvtHandler::OnDown)
  EVT_UPDATE_UI(kFileUp, OVOrderedListEditorEvtHandler::OnUpdateUpButton)
  EVT_BUTTON(kFileUp, OVOrderedListEditorEvtHandler::OnUp)
  EVT_UPDATE_UI(kFileDown, OVOrderedListEditorEvtHandler::OnUpdateDownButton)
  EVT_BUTTON(kFileDown, OVOrderedListEditorEvtHandler::OnDown)
  EVT_UPDATE_UI(kResUp, OVOrderedListEditorEvtHandler::OnUpdateUpButton)
  EVT_BUTTON(kResUp, OVOrderedListEditorEvtHandler::OnUp)
  EVT_UPDATE_UI(kResDown, OVOrderedListEditorEvtHandler::OnUpdateDownButton)
  EVT_BUTTON(kResDown, OVOrderedListEditorEvtHandler::OnDown)
wxEND_EVENT_TABLE()
    // clang-format on

    int OVListEditorEvtHandler::Selection() const {
  // The list is fetched anew at each use and not tested, so the editor must answer a non-null one
  // whenever an event arrives.
  return m_editor->GetList()->GetSelection();
}
int OVListEditorEvtHandler::Count() const { return m_editor->GetList()->GetCount(); }
void OVListEditorEvtHandler::Select(int row) { m_editor->GetList()->SetSelection(row); }

// Clearing drops the selection along with the rows, so callers read the row they need beforehand
// and select again afterwards.
void OVListEditorEvtHandler::RefreshList() {
  m_editor->GetList()->Clear();
  m_editor->FillList();
}

void OVListEditorEvtHandler::OnInitList(wxIdleEvent& event) {
  // Idle events concern other handlers too, so this one is passed on even when the list is filled.
  event.Skip();
  if (!m_needsInit) return;
  // Idle events keep coming: without this reset the list would be refilled, and its first row
  // selected, again and again. ReInit sets the flag for one more round.
  m_needsInit = false;
  RefreshList();
  if (Count() > 0) Select(0);
}

void OVListEditorEvtHandler::OnUpdateEditDeleteButtons(wxUpdateUIEvent& event) {
  const int sel = Selection();
  // The sign is tested first, since -1 cast to unsigned would reach IsValidItem as a huge index.
  event.Enable(sel >= 0 && m_editor->IsValidItem(static_cast<unsigned>(sel)));
}

void OVListEditorEvtHandler::OnNew(wxCommandEvent&) {
  try {
    // False means nothing was created, for instance on a cancelled dialog, so the list and its
    // selection stay as they are.
    if (!m_editor->EditItem(-1)) return;
    RefreshList();
    // Relies on new items being added at the end: with 4 rows after the refill, row 3 is selected.
    Select(Count() - 1);
  } catch (const OrvaneSDK::OVException& e) {
    e.DisplayErrorMessage();
  }
}

// Shared by the Edit button and both kinds of double click. The index is read before the editor
// runs, because the refill loses the selection.
void OVListEditorEvtHandler::EditSelected() {
  const int sel = Selection();
  // Without a selection there is nothing to edit; index -1 would create an item instead.
  if (sel < 0) return;
  // The answer is not used: the list is rebuilt and the same row selected even when nothing
  // changed.
  m_editor->EditItem(sel);
  RefreshList();
  Select(sel);
}

void OVListEditorEvtHandler::OnEdit(wxCommandEvent&) { EditSelected(); }
void OVListEditorEvtHandler::OnListDClick(wxListEvent&) { EditSelected(); }
void OVListEditorEvtHandler::OnListBoxDClick(wxCommandEvent&) { EditSelected(); }

// If the editor throws, the refill is skipped and the message shown, so the rows and the selection
// stay as they were.
void OVListEditorEvtHandler::OnDelete(wxCommandEvent&) {
  int sel = Selection();
  if (sel < 0) return;
  try {
    m_editor->DeleteItem(static_cast<unsigned>(sel));
    RefreshList();
    if (wxWindow* list = m_editor->GetList()->GetWnd()) list->SetFocus();
    // The row that moves up into the gap gets selected, or the new last one: deleting row 2 of 3
    // leaves 2 rows, so 2 becomes 1. Deleting the only row gives -1 and selects nothing.
    if (sel >= Count()) sel = Count() - 1;
    if (sel >= 0) Select(sel);
  } catch (const OrvaneSDK::OVException& e) {
    e.DisplayErrorMessage();
  }
}

void OVOrderedListEditorEvtHandler::OnUpdateUpButton(wxUpdateUIEvent& event) {
  const int sel = Selection();
  // Row 0 has nothing above it, hence greater than 0 and not just a valid row.
  event.Enable(sel > 0 && m_editor->IsValidItem(static_cast<unsigned>(sel)));
}

void OVOrderedListEditorEvtHandler::OnUpdateDownButton(wxUpdateUIEvent& event) {
  const int sel = Selection();
  // With 3 rows, rows 0 and 1 can move down and row 2 cannot; an empty list has no selection and
  // fails the first test.
  event.Enable(sel >= 0 && sel < Count() - 1 && m_editor->IsValidItem(static_cast<unsigned>(sel)));
}

void OVOrderedListEditorEvtHandler::OnUp(wxCommandEvent&) {
  const int sel = Selection();
  // Covers both no selection (-1) and the first row, so MoveItemUp gets an index of at least 1.
  if (sel <= 0) return;
  m_ordered->MoveItemUp(sel);
  RefreshList();
  // The selection follows the moved item: row 2 moves to 1, and 1 is selected, so repeated clicks
  // carry the same item further.
  Select(sel - 1);
}

void OVOrderedListEditorEvtHandler::OnDown(wxCommandEvent&) {
  const int sel = Selection();
  // Keeps sel + 1 a valid row, both for the move and for the selection after it.
  if (sel < 0 || sel >= Count() - 1) return;
  m_ordered->MoveItemDown(sel);
  RefreshList();
  Select(sel + 1);
}

}  // namespace Orvane
