/*
 * Moves the levels of a trial variable between the model and the controls of a page. The integer
 * editor turns levels into one separated text and back. The list editors work on private copies in
 * m_levels: TransferDataToWindow makes the copies, the pushed event handler changes them through
 * the adapter and the Loc methods, and TransferDataFromWindow hands them to the variable. Until
 * that last step the variable is untouched, so a cancelled edit only has copies to free.
 */
#include "OVVariableEditors.h"

#include <algorithm>
#include <climits>

#include <wx/list.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include "OVEditValueDlgs.h"
#include "ParamEditPanels.h"

namespace Orvane {

namespace {
// Shared by the colour and location value dialogs, so both can be resized and closed in the same
// way.
constexpr long kValueDialogStyle = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL;

}  // namespace

// ---- time limits

void OVIntVariableEditor::TransferDataToWindow(Tavrel::Var::Variable& variable) {
  wxString text;
  // The separator goes in front of a level only when text is already there, so none leads or
  // trails: with a comma, levels 100 and 250 become "100,250".
  for (const Tavrel::Var::VarValue* level : variable.GetValueList()) {
    if (!text.empty()) text += m_sep;
    text += level->GetValueAsString();
  }
  m_text->SetValue(text);
}

bool OVIntVariableEditor::TransferDataFromWindow(Tavrel::Var::Variable& variable) {
  // The old levels go first because the field replaces the whole set. An empty field therefore
  // leaves the variable with no levels, and the method still returns true.
  variable.DeleteValueList();
  wxStringTokenizer pieces(m_text->GetValue(), wxString(m_sep), wxTOKEN_RET_EMPTY_ALL);
  // Counts the pieces that were kept, not the pieces read. For "100,x,250" the middle piece is
  // dropped and the other two ask CreateNewValue for 0 and 1, leaving no gap.
  int k = 0;
  while (pieces.HasMoreTokens()) {
    int32_t number = 0;
    if (!Tavrel::Var::ParseInt32(pieces.GetNextToken(), number)) continue;
    Tavrel::Var::VarValue* level = variable.CreateNewValue(k++);
    if (auto* n = dynamic_cast<Tavrel::Var::IntSingleLevel*>(level)) n->SetValue(number);
    variable.AddValue(level);
  }
  return true;
}

// ---- lists

template <class ListT, class LevelT>
OVVariableEditorWithList<ListT, LevelT>::OVVariableEditorWithList(wxPanel* page, ListT* list)
    : m_page(page), m_list(list), m_listImpl(list) {
  m_list->InitColumns();
  // Once pushed, the handler sees the page's events before the page does. It is given only the
  // adapter, which forwards each request to this editor's Loc methods.
  m_handler = new OVOrderedListEditorEvtHandler(&m_adapter);
  m_page->PushEventHandler(m_handler);
}

// The handler points at m_adapter, a member of this object, so it has to leave the page and be
// deleted before the members are destroyed. RemoveEventHandler finds it anywhere in the page's
// handler chain, whereas popping would take whichever is on top. The page must still exist when
// the editor is destroyed.
template <class ListT, class LevelT>
OVVariableEditorWithList<ListT, LevelT>::~OVVariableEditorWithList() {
  if (m_handler) {
    m_page->RemoveEventHandler(m_handler);
    delete m_handler;
  }
  // Copies a cancelled edit never handed to a variable are this editor's to free.
  FreeLevels();
}

// Clearing after the deletes keeps no dangling pointers, so this can run on each reload and again
// from the destructor.
template <class ListT, class LevelT>
void OVVariableEditorWithList<ListT, LevelT>::FreeLevels() {
  for (Tavrel::Var::VarValue* level : m_levels) delete level;
  m_levels.clear();
}

// Loads deep copies, so edits on the page do not reach the variable before TransferDataFromWindow.
// Copies from an earlier load are freed first. Levels of another type are skipped by the
// dynamic_cast; this, with LocEditItem adding only its own type, is what makes the static_casts in
// the derived editors valid.
template <class ListT, class LevelT>
void OVVariableEditorWithList<ListT, LevelT>::TransferDataToWindow(Tavrel::Var::Variable& variable) {
  FreeLevels();
  for (const Tavrel::Var::VarValue* level : variable.GetValueList())
    if (auto* typed = dynamic_cast<const LevelT*>(level)) m_levels.push_back(new LevelT(*typed));
  LocFillList();
}

// Frees the variable's old levels, then passes over the pointers without copying. m_levels is
// empty afterwards, so a second call without a new TransferDataToWindow would leave the variable
// with no levels.
template <class ListT, class LevelT>
bool OVVariableEditorWithList<ListT, LevelT>::TransferDataFromWindow(Tavrel::Var::Variable& variable) {
  variable.DeleteValueList();
  variable.SetValueList(m_levels);
  m_levels.clear();  // the variable owns them now
  return true;
}

// Leaves out levels by name, not by position. For names A, B and C, passing B gives A and C, so
// the level being edited may keep its own name. A new level passes an empty name and gets every
// non-empty name back.
template <class ListT, class LevelT>
wxStringList OVVariableEditorWithList<ListT, LevelT>::GetValNames(const wxString& name) {
  wxStringList names;
  for (const Tavrel::Var::VarValue* level : m_levels)
    if (level->GetName() != name) names.Add(level->GetName());
  return names;
}

// Frees the copy as well as its slot, since the vector holds plain owning pointers. An index past
// the end is ignored. The list control is not touched here; its rows change only when it is filled
// again.
template <class ListT, class LevelT>
void OVVariableEditorWithList<ListT, LevelT>::LocDeleteItem(unsigned index) {
  if (index >= m_levels.size()) return;
  delete m_levels[index];
  m_levels.erase(m_levels.begin() + long(index));
}

// Swaps the level with the one before it. The first level, a negative index and an index past the
// end are left alone.
template <class ListT, class LevelT>
void OVVariableEditorWithList<ListT, LevelT>::LocMoveItemUp(int index) {
  if (index > 0 && size_t(index) < m_levels.size()) std::swap(m_levels[size_t(index) - 1], m_levels[size_t(index)]);
}

template <class ListT, class LevelT>
void OVVariableEditorWithList<ListT, LevelT>::LocMoveItemDown(int index) {
  // The sign test has to come first: size_t(-1) + 1 wraps round to 0 and would pass the second
  // test. Adding 1 on the left also avoids size() - 1, which would wrap for an empty list.
  if (index >= 0 && size_t(index) + 1 < m_levels.size())
    std::swap(m_levels[size_t(index)], m_levels[size_t(index) + 1]);
}

// The template's bodies live in this source file, so each pair of list and level types needs its
// own instantiation here. A new list editor without one fails to link.
template class OVVariableEditorWithList<OVListCtrlColor, Tavrel::Var::ColorSingleLevel>;
template class OVVariableEditorWithList<OVSimpleListView, Tavrel::Var::LocationSingleLevel>;

// ---- colours

bool OVColorVariableEditor::LocEditItem(int index) {
  auto* level = index >= 0 && size_t(index) < m_levels.size()
                    ? static_cast<Tavrel::Var::ColorSingleLevel*>(m_levels[size_t(index)])
                    : nullptr;
  // A negative index means a new colour and goes on with level null. An index past the end, such
  // as 3 in a list of two, is refused.
  if (index >= 0 && !level) return false;
  const wxString own = level ? level->GetName() : wxString();
  OVEditColorValueDlg dialog(m_page, GetValNames(own), 10096, "Orvane", wxDefaultPosition, wxSize(400, 300),
                             kValueDialogStyle);
  if (level) {
    dialog.m_name = level->GetName();
    dialog.SetColor(level->GetColor());
  }
  if (dialog.ShowModal() != wxID_OK) return false;
  // The new level is created only after OK, so cancelling the dialog leaves m_levels as it was.
  if (!level) {
    level = new Tavrel::Var::ColorSingleLevel(0);
    m_levels.push_back(level);
  }
  level->SetName(dialog.m_name);
  level->SetColor(dialog.GetColor());
  return true;
}

void OVColorVariableEditor::LocFillList() {
  const int selected = m_list->GetSelection();
  for (const Tavrel::Var::VarValue* level : m_levels)
    m_list->AppendColor(level->GetName(), static_cast<const Tavrel::Var::ColorSingleLevel*>(level)->GetColor());
  if (selected >= 0 && selected < m_list->GetCount()) m_list->SetSelection(selected);
}

// ---- locations

bool OVLocationVariableEditor::LocEditItem(int index) {
  auto* level = index >= 0 && size_t(index) < m_levels.size()
                    ? static_cast<Tavrel::Var::LocationSingleLevel*>(m_levels[size_t(index)])
                    : nullptr;
  if (index >= 0 && !level) return false;
  const wxString own = level ? level->GetName() : wxString();
  OVEditLocationValueDlg dialog(m_page, GetValNames(own), 10114, _("Enter New Location"), wxDefaultPosition,
                                wxDefaultSize, kValueDialogStyle);
  if (level) {
    dialog.m_xText = wxString::Format("%d", int(level->GetX()));
    dialog.m_yText = wxString::Format("%d", int(level->GetY()));
    dialog.m_name = level->GetName();
  }
  // An empty name is treated like a cancel: nothing is added or changed.
  if (dialog.ShowModal() != wxID_OK || dialog.m_name.empty()) return false;
  // Both coordinates are read into locals before any level is created or changed, so a bad y
  // cannot leave a level with only its x updated.
  int32_t x = 0, y = 0;
  // Coordinates read as C atoi does, but never cut down to 32 bits.
  if (!ReadParamNumberField(dialog.m_xText, x) || !ReadParamNumberField(dialog.m_yText, y)) {
    wxLogError("A location must lie within %d and %d pixels of the centre of the screen.", INT32_MIN, INT32_MAX);
    return false;
  }
  if (!level) {
    level = new Tavrel::Var::LocationSingleLevel(0);
    m_levels.push_back(level);
  }
  level->SetName(dialog.m_name);
  level->SetX(x);
  level->SetY(y);
  return true;
}

void OVLocationVariableEditor::LocFillList() {
  const int selected = m_list->GetSelection();
  for (const Tavrel::Var::VarValue* level : m_levels) m_list->Append(level->GetName());
  if (selected >= 0 && selected < m_list->GetCount()) m_list->SetSelection(selected);
}

}  // namespace Orvane
