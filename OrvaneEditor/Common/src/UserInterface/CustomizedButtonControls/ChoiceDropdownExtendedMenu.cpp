/*
 * Implements a combo control whose drop-down is a real wxMenu. ExtendedMenuImpl is the combo's
 * popup object: it holds private copies of the owner's menus, the index of the one that drops
 * down, and the text shown in the field. A click or a key ends in a menu event at
 * ChoiceDropdownExtendedMenu::OnMenuSelection, which translates the id, updates the text and lets
 * the event continue to the owner. The selection is kept as a label, not an id, so ids are found
 * again by searching the menus. Menus must be set after Create.
 */
#include "ChoiceDropdownExtendedMenu.h"

#include "DropDownKeys.h"
#include "GrowToFit.h"
#include "SharedMeasures.h"

#include <wx/dcclient.h>
#include <wx/log.h>
#include <wx/menu.h>

// ---- the invisible popup window ----

wxBEGIN_EVENT_TABLE(InvisibleWindowNeverSeenAlwaysSizeZero,
                    wxPanel) EVT_ERASE_BACKGROUND(InvisibleWindowNeverSeenAlwaysSizeZero::OnErase)
    EVT_PAINT(InvisibleWindowNeverSeenAlwaysSizeZero::OnPaint) wxEND_EVENT_TABLE()

        InvisibleWindowNeverSeenAlwaysSizeZero::InvisibleWindowNeverSeenAlwaysSizeZero(wxWindow* parent, wxWindowID id,
                                                                                       const wxPoint& pos,
                                                                                       const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style) {}

InvisibleWindowNeverSeenAlwaysSizeZero::~InvisibleWindowNeverSeenAlwaysSizeZero() = default;

// Constructing the paint DC marks the area as painted; without it Windows would keep sending paint
// events.
void InvisibleWindowNeverSeenAlwaysSizeZero::OnPaint(wxPaintEvent&) { wxPaintDC dc(this); }

// ---- menu copies ----

namespace {

constexpr int kTextMargins = 16;  // the field's padding at both ends of its text

// Copies ids, plain labels, help texts, kinds and enabled states; mnemonics, accelerators and
// check marks are not carried over. The labels array gets one entry per item of this level, with
// submenu contents left out.
void RecursiveCopyMenu(wxMenu* destination, const wxMenu* source, wxArrayString& labels) {
  for (const wxMenuItem* item : source->GetMenuItems()) {
    if (item->IsSeparator()) {
      destination->AppendSeparator();
      labels.Add("----");
    } else if (item->IsSubMenu()) {
      auto* sub = new wxMenu;
      wxArrayString subLabels;
      RecursiveCopyMenu(sub, item->GetSubMenu(), subLabels);
      // The destination menu takes ownership of the submenu. The header gets a fresh id, so
      // looking up its source id will not find it.
      destination->Append(wxID_ANY, item->GetItemLabelText(), sub, item->GetHelp());
      labels.Add(item->GetItemLabelText());
    } else {
      wxMenuItem* copy = destination->Append(item->GetId(), item->GetItemLabelText(), item->GetHelp(), item->GetKind());
      copy->Enable(item->IsEnabled());
      labels.Add(item->GetItemLabelText());
    }
  }
}

// Calls f on every non-separator item with the id, submenus included.
template <class F>
void ForEachItemWithId(const wxMenu* menu, int id, F f) {
  // A submenu's header is tested like any other item before its contents are searched, and the
  // search goes on after a match because an id may occur more than once.
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSeparator()) continue;
    if (item->GetId() == id) f(item);
    if (item->IsSubMenu()) ForEachItemWithId(item->GetSubMenu(), id, f);
  }
}

// The items a user can choose, in the order the menu shows them.
void CollectChoosableItems(const wxMenu* menu, std::vector<const wxMenuItem*>& items) {
  // Submenu headers are not choosable themselves; their items take their place in the order, so
  // keyboard stepping runs straight through submenus.
  for (const wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSubMenu())
      CollectChoosableItems(item->GetSubMenu(), items);
    else if (!item->IsSeparator() && item->IsEnabled())
      items.push_back(item);
  }
}

}  // namespace

ExtendedMenuImpl::~ExtendedMenuImpl() = default;

void ExtendedMenuImpl::Init() {
  m_Window = nullptr;
  m_CurrentMenu = 0;
  m_FoundId = -1;
}

bool ExtendedMenuImpl::Create(wxWindow* parent) {
  m_Window = new InvisibleWindowNeverSeenAlwaysSizeZero(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                                        wxTAB_TRAVERSAL | wxBORDER_NONE);
  return true;
}

void ExtendedMenuImpl::ShowText(const wxString& text) {
  // Stored before the combo is looked up, so GetStringValue is right even when there is no combo
  // to draw it.
  m_CurrentText = text;
  // SetText, not SetValue: a read-only combo would refuse labels its lookup cannot find, such as
  // those of items inside submenus.
  wxComboCtrl* combo = GetComboCtrl();
  if (!combo) return;
  combo->SetText(text);
  // A label longer than the control was made for ("Increment counter") widens it rather than
  // showing cut.
  auto* menuCombo = dynamic_cast<ChoiceDropdownExtendedMenu*>(combo);
  const int width = menuCombo ? menuCombo->TextWidth(text) : combo->GetTextExtent(text).x;
  // The control grows but never shrinks here. With a 120 pixel label and a 20 pixel button, 120 +
  // 20 + 16 = 156: a control 150 wide is widened to 156, one 160 wide stays.
  const int needed = width + combo->GetButtonSize().x + kTextMargins;
  if (needed <= combo->GetSize().x) return;
  // The minimum size is raised as well, or the next layout could squeeze the control back to its
  // old width.
  combo->SetMinSize(wxSize(needed, combo->GetMinSize().y));
  combo->SetSize(wxSize(needed, combo->GetSize().y));
  // The windows around it grow too (a rule row takes the room from its gap); laying out only the
  // nearest one left the combo cut by a book sized for the old label.
  Orvane::GrowAroundToFit(combo);
}

// Null before any menus are set; callers must check.
wxMenu* ExtendedMenuImpl::GetCurrentMenu() const {
  return m_CurrentMenu < m_Menus.size() ? m_Menus[m_CurrentMenu].get() : nullptr;
}

// PopupMenu returns after the menu closes, so a choice has already been handled when the backing
// window is hidden. The menu opens slightly below the control, and a disabled control opens
// nothing.
void ExtendedMenuImpl::OnPopup() {
  wxComboCtrl* combo = GetComboCtrl();
  wxMenu* menu = GetCurrentMenu();
  if (combo && menu && combo->IsEnabled()) combo->PopupMenu(menu, 13, combo->GetSize().y + 9);
  HideBogusBackingWindow_NeverNeededOnMac_JustWin32();
}

void ExtendedMenuImpl::HideBogusBackingWindow_NeverNeededOnMac_JustWin32() {
  if (!m_Window) return;
  m_Window->SetSize(0, 0);
  m_Window->Hide();
}

// Searches the top level of all the menus, not just the current one, and stops at the first match.
// Items in submenus are not found, and the second parameter is not filled in. The found id is
// reset first, so a failed search leaves -1 and not an older result.
bool ExtendedMenuImpl::FindItem(const wxString& text, wxString*) {
  m_FoundId = -1;
  for (const auto& menu : m_Menus) {
    for (const wxMenuItem* item : menu->GetMenuItems()) {
      if (item->IsSeparator() || item->IsSubMenu()) continue;
      if (item->GetItemLabelText() == text) {
        m_FoundId = item->GetId();
        return true;
      }
    }
  }
  return false;
}

void ExtendedMenuImpl::OnComboKeyEvent(wxKeyEvent& event) {
  wxComboCtrl* combo = GetComboCtrl();
  const wxMenu* menu = GetCurrentMenu();
  // Without a menu the key has no meaning here and goes on to the toolkit.
  if (!combo || !menu) return event.Skip();
  std::vector<const wxMenuItem*> items;
  CollectChoosableItems(menu, items);
  int chosen = wxNOT_FOUND;
  // The current position is recovered from the shown label; of several items with the same label
  // the first counts, and a label that matches none leaves wxNOT_FOUND.
  for (size_t i = 0; i < items.size() && chosen == wxNOT_FOUND; ++i)
    if (items[i]->GetItemLabelText() == m_CurrentText) chosen = int(i);
  const Tavrel::DropDownKey key = Tavrel::ClosedDropDownKey(event, chosen, int(items.size()));
  if (key.open) return combo->Popup();
  if (key.item == wxNOT_FOUND) return event.Skip();
  // The key was understood but leads to the same item, for example at an end of the list: it is
  // used up without telling the owner of a choice.
  if (key.item == chosen) return;
  // Chosen as a click in the menu chooses it.
  wxCommandEvent choice(wxEVT_MENU, items[size_t(key.item)]->GetId());
  choice.SetEventObject(combo);
  // Reaches OnMenuSelection, so the id translation, the new text and the owner's notice are the
  // same as for the mouse.
  combo->GetEventHandler()->ProcessEvent(choice);
}

// Replaces all copies and goes back to the first menu. The first item's label becomes the shown
// text, but no menu event is sent, so the owner is not told of this initial choice.
void ExtendedMenuImpl::SetPremadeCustomPopupMenus(const std::vector<const wxMenu*>& menus) {
  m_Menus.clear();
  m_CurrentMenu = 0;
  for (const wxMenu* source : menus) {
    auto copy = boost::shared_ptr<wxMenu>(new wxMenu);
    wxArrayString labels;
    // A null source still adds an empty menu, so the indexes given to ChooseExtendedMenuIndex keep
    // matching the caller's list.
    if (source) RecursiveCopyMenu(copy.get(), source, labels);
    m_Menus.push_back(copy);
  }
  // With no menu, or an empty first menu, there is nothing to show yet.
  if (m_Menus.empty() || m_Menus[0]->GetMenuItemCount() == 0) return;
  const wxMenuItem* first = m_Menus[0]->FindItemByPosition(0);
  // A submenu header cannot be a choice, so the text is left as it was.
  if (first->IsSubMenu()) return;
  ShowText(first->GetItemLabelText());
}

// Takes the first match over all menus, submenus included, whereas AssignCurrentText takes the
// last menu that has the id. Gives an empty text when the id is unknown.
wxString ExtendedMenuImpl::TextForGivenId(int id) const {
  for (const auto& menu : m_Menus) {
    wxString found;
    bool any = false;
    ForEachItemWithId(menu.get(), id, [&](wxMenuItem* item) {
      if (!any) found = item->GetItemLabelText();
      any = true;
    });
    if (any) return found;
  }
  return wxString();
}

void ExtendedMenuImpl::AssignCurrentText(int id) {
  wxString text;
  for (const auto& menu : m_Menus) {
    bool found = false;
    wxString label;
    ForEachItemWithId(menu.get(), id, [&](wxMenuItem* item) {
      if (!found) label = item->GetItemLabelText();
      found = true;
    });
    if (found) text = label;  // the last copy that has the id wins
  }
  // An id that no menu contains ends here too: the error is logged and the field is emptied.
  if (text.empty()) wxLogError("Drop-down choice contains invalid empty text. Please cancel changes.");
  ShowText(text);
}

// Renames the item in every copy but not the text in the field. Since the selection is matched by
// label, a caller that renames the chosen item must also choose it again under its new label.
void ExtendedMenuImpl::AlterTextForMenuItem(int id, const wxString& text) {
  for (const auto& menu : m_Menus)
    ForEachItemWithId(menu.get(), id, [&](wxMenuItem* item) { item->SetItemLabel(text); });
}

// A disabled item is also passed over by the keyboard, which collects enabled items afresh at each
// key.
void ExtendedMenuImpl::SetEnablednessForMenuItem(int id, bool enable) {
  for (const auto& menu : m_Menus) ForEachItemWithId(menu.get(), id, [&](wxMenuItem* item) { item->Enable(enable); });
}

// Changes which menu drops down next; the shown text stays, even if the new menu has no such
// label. A bad index keeps the current menu.
bool ExtendedMenuImpl::ChooseExtendedMenuIndex(unsigned index) {
  if (index >= m_Menus.size()) {
    wxLogError("No such extended menu index!");
    return false;
  }
  m_CurrentMenu = index;
  return true;
}

// Bound to FindItem's reach: a label inside a submenu is refused and the text stays. Success
// changes the text without sending a menu event.
bool ExtendedMenuImpl::ChooseTheMenuItemLinkedToThisString(const wxString& text) {
  if (!FindItem(text)) {
    wxLogError("Cannot select %s from the extended menu.", text);
    return false;
  }
  ShowText(text);
  return true;
}

// ---- the combo control ----

wxBEGIN_EVENT_TABLE(ChoiceDropdownExtendedMenu, wxComboCtrl)
    EVT_MENU(wxID_ANY, ChoiceDropdownExtendedMenu::OnMenuSelection) EVT_IDLE(ChoiceDropdownExtendedMenu::OnIdle)
        wxEND_EVENT_TABLE()

            ChoiceDropdownExtendedMenu::ChoiceDropdownExtendedMenu(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                                   const wxSize& size, int n, const wxString choices[],
                                                                   long style, const wxValidator& validator,
                                                                   const wxString& name) {
  Create(parent, id, pos, size, n, choices, style, validator, name);
}

ChoiceDropdownExtendedMenu::ChoiceDropdownExtendedMenu(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                       const wxSize& size, const wxArrayString& choices, long style,
                                                       const wxValidator& validator, const wxString& name) {
  Create(parent, id, pos, size, choices, style, validator, name);
}

ChoiceDropdownExtendedMenu::~ChoiceDropdownExtendedMenu() = default;

bool ChoiceDropdownExtendedMenu::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, int,
                                        const wxString[], long, const wxValidator&, const wxString&) {
  return CreateCommon(parent, id, pos, size);
}

bool ChoiceDropdownExtendedMenu::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                        const wxArrayString&, long, const wxValidator&, const wxString&) {
  return CreateCommon(parent, id, pos, size);
}

bool ChoiceDropdownExtendedMenu::CreateCommon(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
  // The popup inside stays null until the menus are set, which is why the methods below test both
  // pointers.
  m_Impl.reset(new PrivateImpl);
  const bool ok =
      wxComboCtrl::Create(parent, id, wxEmptyString, pos, size, wxCB_READONLY, wxDefaultValidator, wxComboBoxNameStr);
  const wxSize created = GetSize();
  // A control created 100 wide becomes 160; the height stays. SetInitialSize also makes this the
  // minimum size.
  SetInitialSize(wxSize(static_cast<int>(created.x * 1.6), created.y));
  SetCanFocus(true);
  return ok;
}

void ChoiceDropdownExtendedMenu::SetExtendedMenus_MakesCopies_CallSitePleaseDeleteSourceMenus(
    const std::vector<const wxMenu*>& menus, boost::shared_ptr<IdMap> idMap) {
  if (!m_Impl) return;
  auto* popup = new ExtendedMenuImpl;
  m_Impl->popup = popup;
  // A null map becomes an empty one, which passes ids through unchanged.
  m_Impl->idMap = idMap ? idMap : boost::shared_ptr<IdMap>(new IdMap);
  SetPopupControl(popup);  // the combo control owns it from here (and deletes any previous one)
  // Must follow SetPopupControl, which ties the popup to the combo and runs its Init; filled
  // earlier, it could not draw its first label or widen the control.
  popup->SetPremadeCustomPopupMenus(menus);
}

int ChoiceDropdownExtendedMenu::TextWidth(const wxString& text) const {
  // A font of its own is measured as it is; in the toolkit's font a label measures alike in every
  // row, and laying it out anew for each was a share of opening an editor.
  if (m_font.IsOk()) return GetTextExtent(text).x;
  // Shared by all controls of this class, which is valid because those reaching this line use the
  // same toolkit font.
  static std::unordered_map<wxString, wxSize> measured;
  return Tavrel::MeasuredOnce(measured, text, [&] { return GetTextExtent(text); }).x;
}

void ChoiceDropdownExtendedMenu::ChooseExtendedMenuIndex(unsigned index) {
  if (m_Impl && m_Impl->popup) m_Impl->popup->ChooseExtendedMenuIndex(index);
}

void ChoiceDropdownExtendedMenu::ChooseTheMenuItemLinkedToThisString(const wxString& text) {
  if (m_Impl && m_Impl->popup)
    m_Impl->popup->ChooseTheMenuItemLinkedToThisString(text);
  else
    wxLogError("Cannot select %s from the extended menu.", text);
}

int ChoiceDropdownExtendedMenu::GetIdOfSelectedMenuItem() {
  if (!m_Impl || !m_Impl->popup) return -1;
  // Looks the shown label up again at each call, so the result is the menu's own id, not the one
  // translated by the id map. It is -1 when the label is not a top-level item, as after a choice
  // from a submenu.
  m_Impl->popup->FindItem(m_Impl->popup->GetStringValue());
  return m_Impl->popup->GetFoundId();
}

wxString ChoiceDropdownExtendedMenu::GetTextOfSelectedMenuItem() const {
  return m_Impl && m_Impl->popup ? m_Impl->popup->GetStringValue() : wxString();
}

wxString ChoiceDropdownExtendedMenu::GetTextOfItemById(int id) const {
  return m_Impl && m_Impl->popup ? m_Impl->popup->TextForGivenId(id) : wxString();
}

void ChoiceDropdownExtendedMenu::AlterTextForMenuItem(int id, const wxString& text) {
  if (m_Impl && m_Impl->popup) m_Impl->popup->AlterTextForMenuItem(id, text);
}

void ChoiceDropdownExtendedMenu::SetEnablednessForMenuItem(int id, bool enable) {
  if (m_Impl && m_Impl->popup) m_Impl->popup->SetEnablednessForMenuItem(id, enable);
}

void ChoiceDropdownExtendedMenu::DoShowPopup(const wxRect&, int) {
  // The menu has already been shown (and closed) by OnPopup; no popup window is ever shown.
  if (m_Impl) m_Impl->popupRequested = true;
}

void ChoiceDropdownExtendedMenu::OnMenuSelection(wxCommandEvent& event) {
  event.Skip();  // continues to the owner, carrying the translated id and the label
  if (!m_Impl || !m_Impl->popup) return;
  // Read with the original id, before translation, so the owner gets the label that was clicked.
  const wxString label = m_Impl->popup->TextForGivenId(event.GetId());
  int id = event.GetId();
  if (m_Impl->idMap) {
    auto it = m_Impl->idMap->find(id);
    if (it != m_Impl->idMap->end()) id = it->second;
  }
  event.SetId(id);
  event.SetString(label);
  // The field's text is looked up by the translated id, so that id must belong to an item in one
  // of the menus. With an entry 105 to 5, choosing item 105 sends the owner id 5 with the label of
  // 105, and the field shows the label of item 5.
  m_Impl->popup->AssignCurrentText(id);
}

void ChoiceDropdownExtendedMenu::OnIdle(wxIdleEvent& event) {
  event.Skip();
  // No popup window is ever shown, so the toolkit would not see one close; resetting the state
  // here lets the next click open the menu again.
  m_popupWinState = Hidden;
  if (!m_Impl || !m_Impl->popupRequested) return;
  // The menu took the mouse while open, so the button's hover state is set again from where the
  // pointer is now, then redrawn. Clearing the flag makes this happen once per popup.
  if (GetScreenRect().Contains(wxGetMousePosition())) m_btnState = wxCONTROL_CURRENT;
  Refresh();
  m_Impl->popupRequested = false;
}
