#include "TavrelChoiceBookWithHiddenCtrl.h"

#include <wx/dcclient.h>
#include <wx/sizer.h>

#include <memory>

namespace Tavrel {

wxBEGIN_EVENT_TABLE(TavrelHiddenChoiceControl, wxChoice) EVT_ERASE_BACKGROUND(TavrelHiddenChoiceControl::OnErase)
    EVT_PAINT(TavrelHiddenChoiceControl::OnPaint) wxEND_EVENT_TABLE()

        TavrelHiddenChoiceControl::TavrelHiddenChoiceControl(wxWindow* parent, wxWindowID id) {
  // Made in two steps so that its creation takes its own empty size: the toolkit would measure a
  // drop-down that is never shown.
  Create(parent, id, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator, wxChoiceNameStr);
}

TavrelHiddenChoiceControl::~TavrelHiddenChoiceControl() = default;

void TavrelHiddenChoiceControl::OnPaint(wxPaintEvent&) { wxPaintDC dc(this); }

wxBEGIN_EVENT_TABLE(TavrelChoiceBookWithHiddenCtrl, wxChoicebook)
    EVT_SET_FOCUS(TavrelChoiceBookWithHiddenCtrl::OnWindowSetFocus)
        EVT_KILL_FOCUS(TavrelChoiceBookWithHiddenCtrl::OnWindowKillFocus) wxEND_EVENT_TABLE()

            TavrelChoiceBookWithHiddenCtrl::TavrelChoiceBookWithHiddenCtrl(wxWindow* parent, wxWindowID id,
                                                                           const wxPoint& pos, const wxSize& size,
                                                                           long style, bool) {
  Init();
  Create(parent, id, pos, size, style);
}

TavrelChoiceBookWithHiddenCtrl::~TavrelChoiceBookWithHiddenCtrl() = default;

// Made as the toolkit's book makes itself, but without its visible chooser: that one would be
// made and measured only to be replaced by the hidden one at once.
bool TavrelChoiceBookWithHiddenCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                            long style) {
  if ((style & wxBK_ALIGN_MASK) == wxBK_DEFAULT) style |= wxBK_TOP;
  style = (style & ~wxBORDER_MASK) | wxBORDER_NONE;
  if (!wxControl::Create(parent, id, pos, size, style, wxDefaultValidator, wxEmptyString)) return false;
  auto* mainSizer = new wxBoxSizer(IsVertical() ? wxVERTICAL : wxHORIZONTAL);
  if (style & (wxBK_RIGHT | wxBK_BOTTOM)) mainSizer->Add(0, 0, 1, wxEXPAND, 0);
  m_controlSizer = new wxBoxSizer(IsVertical() ? wxHORIZONTAL : wxVERTICAL);
  wxSizerFlags flags;
  if (IsVertical())
    flags.Expand();
  else
    flags.CentreVertical();
  mainSizer->Add(m_controlSizer, flags.Border(wxALL, m_controlMargin));
  SetSizer(mainSizer);
  ConcealChoiceControl();
  return true;
}

void TavrelChoiceBookWithHiddenCtrl::ConcealChoiceControl() {
  wxArrayString texts;
  if (m_bookctrl) {
    if (auto* old = wxDynamicCast(m_bookctrl, wxChoice)) texts = old->GetStrings();
    if (m_controlSizer) m_controlSizer->Detach(m_bookctrl);
    m_bookctrl->Destroy();
    m_bookctrl = nullptr;
  }
  auto* hidden = new TavrelHiddenChoiceControl(this, wxID_ANY);
  if (!texts.empty()) hidden->Append(texts);
  m_bookctrl = hidden;
  hidden->Hide();
  // The book shows just its page: no margin around the (empty) chooser row either.
  SetControlMargin(0);
  SetInternalBorder(0);
  if (GetSizer() && m_controlSizer)
    if (wxSizerItem* row = GetSizer()->GetItem(m_controlSizer)) row->SetBorder(0);
  if (GetPageCount() > 0) DoSize();
}

void TavrelChoiceBookWithHiddenCtrl::SendEventsForCurrentPage() {
  // The toolkit sends no page events when the current page is selected again; callers rely on
  // them, so they are sent here.
  const int page = GetSelection();
  std::unique_ptr<wxBookCtrlEvent> changing(CreatePageChangingEvent());
  changing->SetSelection(page);
  changing->SetOldSelection(page);
  changing->SetEventObject(this);
  if (GetEventHandler()->ProcessEvent(*changing) && !changing->IsAllowed()) return;
  changing->SetEventType(wxEVT_CHOICEBOOK_PAGE_CHANGED);
  MakeChangedEvent(*changing);
  GetEventHandler()->ProcessEvent(*changing);
}

void TavrelChoiceBookWithHiddenCtrl::UpdateSelectedPage(size_t newsel) {
  // A chooser that lacks the page's entry must not stop page switching.
  wxChoice* chooser = GetChoiceCtrl();
  if (chooser && newsel < chooser->GetCount()) chooser->Select(static_cast<int>(newsel));
}

int TavrelChoiceBookWithHiddenCtrl::SetSelection(size_t page) {
  const int before = GetSelection();
  if (before == static_cast<int>(page)) {
    SendEventsForCurrentPage();
    return before;
  }
  const int result = DoSetSelection(page, SetSelection_SendEvent);
  if (before != static_cast<int>(page)) ReturnTheTabFocusToFirstControlOfTheCurrentPanel();
  return result;
}

int TavrelChoiceBookWithHiddenCtrl::ChangeSelection(size_t page) {
  if (GetSelection() == static_cast<int>(page)) return GetSelection();
  const int result = DoSetSelection(page);
  ReturnTheTabFocusToFirstControlOfTheCurrentPanel();
  return result;
}

int TavrelChoiceBookWithHiddenCtrl::SetSelection_NoExtraFocusLogic(size_t page) {
  if (GetSelection() == static_cast<int>(page)) {
    SendEventsForCurrentPage();
    return GetSelection();
  }
  return DoSetSelection(page, SetSelection_SendEvent);
}

void TavrelChoiceBookWithHiddenCtrl::ReturnTheTabFocusToFirstControlOfTheCurrentPanel() {
  if (GetSelection() == wxNOT_FOUND) return;
  RecursivelyFindNestedFirstChildForAssigningFocus(GetCurrentPage());
}

void TavrelChoiceBookWithHiddenCtrl::RecursivelyFindNestedFirstChildForAssigningFocus(wxWindow* window) {
  while (window) {
    wxWindow* next = nullptr;
    for (wxWindow* child : window->GetChildren()) {
      if (child->AcceptsFocus()) {
        next = child;
        break;
      }
    }
    if (!next) {
      // A page with nothing to use (a word, a picture) keeps the focus where it is: a window
      // that cannot hold it would be named the focus without ever getting it.
      if (window->IsFocusable()) window->SetFocus();
      return;
    }
    window = next;
  }
}

void TavrelChoiceBookWithHiddenCtrl::OnWindowSetFocus(wxFocusEvent& event) {
  event.Skip();
  ReturnTheTabFocusToFirstControlOfTheCurrentPanel();
}

void TavrelChoiceBookWithHiddenCtrl::OnWindowKillFocus(wxFocusEvent& event) { event.Skip(); }

}  // namespace Tavrel
