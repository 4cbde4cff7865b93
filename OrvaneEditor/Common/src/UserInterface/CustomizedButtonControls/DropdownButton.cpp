/*
 * Wraps a bitmap button in a panel, pops up a menu when it is clicked and passes the menu choice
 * on as a button event under the panel's own id. The constructor builds the window through Create,
 * which makes the button and then the menu that the item methods work on. Items are numbered in
 * the order they are added, so an index becomes an id by adding kFirstItemId. The enabled flag
 * reaches the bitmap button through update-UI events.
 */
#include "DropdownButton.h"

#include "FocusShown.h"

#include <wx/bmpbuttn.h>
#include <wx/menu.h>
#include <wx/sizer.h>

wxBEGIN_EVENT_TABLE(DropdownButton, wxPanel) EVT_BUTTON(DropdownButton::kButtonId, DropdownButton::OnButtonClick)
    EVT_UPDATE_UI(DropdownButton::kButtonId,
                  DropdownButton::OnUpdateButton) EVT_MENU(wxID_ANY, DropdownButton::OnMenuClick) wxEND_EVENT_TABLE()

        DropdownButton::DropdownButton(BitmapGetter standardBitmap, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                       const wxSize& size, long style, BitmapGetter disabledBitmap,
                                       BitmapGetter hoverBitmap, BitmapGetter focusBitmap)
    : m_Id(id),
      m_Standard(std::move(standardBitmap)),
      m_Disabled(std::move(disabledBitmap)),
      m_Hover(std::move(hoverBitmap)),
      m_Focus(std::move(focusBitmap)) {
  Init();
  m_NextItemId = kFirstItemId;
  m_ButtonEnabled = true;
  Create(parent, id, pos, size, style);
  m_Parent = parent;
}

// The menu is only popped up, never attached to a menu bar, so no window owns it and it is deleted
// here.
DropdownButton::~DropdownButton() { delete m_Menu; }

void DropdownButton::Init() {
  m_Button = nullptr;
  m_Menu = nullptr;
}

bool DropdownButton::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  wxPanel::Create(parent, id, pos, size, style, wxPanelNameStr);
  CreateControls();
  if (GetSizer()) GetSizer()->Fit(this);
  m_Menu = new wxMenu;
  return true;
}

void DropdownButton::CreateControls() {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  SetSizer(sizer);
  const wxBitmap& standard = m_Standard ? m_Standard() : wxNullBitmap;
  // Without a valid standard bitmap the size is -1 by -1, which lets the toolkit choose it.
  m_Button = new wxBitmapButton(
      this, kButtonId, standard, wxDefaultPosition,
      wxSize(standard.IsOk() ? standard.GetWidth() : -1, standard.IsOk() ? standard.GetHeight() : -1), wxBORDER_NONE,
      wxDefaultValidator, wxButtonNameStr);
  if (m_Disabled) m_Button->SetBitmapDisabled(m_Disabled());
  if (m_Hover) m_Button->SetBitmapCurrent(m_Hover());
  // Without a picture of its own for the focus, the button frames its picture while it has it.
  m_Button->SetBitmapFocus(m_Focus ? m_Focus() : Tavrel::WithFocusFrame(standard));
  sizer->Add(m_Button, 0, 0, 0);
  const wxRect r = m_Button->GetRect();
  m_MenuX = r.x + 10;
  m_MenuY = r.y + r.height + 11;
}

int DropdownButton::AddDropdownMenuItem(const wxString& label) {
  const int id = m_NextItemId++;
  m_Menu->Append(id, label, wxEmptyString);
  return id;
}

void DropdownButton::AddSeparator() { m_Menu->AppendSeparator(); }

void DropdownButton::ClearDropdownMenu() {
  while (m_Menu->GetMenuItemCount() > 0) m_Menu->Destroy(m_Menu->FindItemByPosition(0));
  // Numbering starts again, so an id kept from before the clearing may now name a different item.
  m_NextItemId = kFirstItemId;
}

void DropdownButton::DisableAllMenuItems() {
  for (int id = kFirstItemId; id < m_NextItemId; ++id) EnableItemById(id, false);
}

void DropdownButton::EnableItemById(int id, bool enable) {
  // Enabling an id the menu does not have is a wxWidgets assertion failure, so unknown ids are
  // passed over.
  if (m_Menu->FindItem(id)) m_Menu->Enable(id, enable);
}

// The index does not count separators: index 2 is id 17016 even if a separator stands before it.
void DropdownButton::EnableItemAtIndex(int index, bool enable) { EnableItemById(kFirstItemId + index, enable); }

void DropdownButton::EnableItemByName(const wxString& label, bool enable) {
  const int id = m_Menu->FindItem(label);
  if (id != wxNOT_FOUND) EnableItemById(id, enable);
}

wxMenuItem* DropdownButton::FindItemById(int id) { return m_Menu->FindItem(id); }

wxMenuItem* DropdownButton::FindItemByIndex(int index) { return FindItemById(kFirstItemId + index); }

wxMenuItem* DropdownButton::FindItemByName(const wxString& label) {
  const int id = m_Menu->FindItem(label);
  return id == wxNOT_FOUND ? nullptr : FindItemById(id);
}

void DropdownButton::EnableButton(bool enable) { m_ButtonEnabled = enable; }

bool DropdownButton::Enable(bool enable) {
  // The flag has to change along with the panel, or the next update-UI pass would set the bitmap
  // button from the old value.
  m_ButtonEnabled = enable;
  return wxPanel::Enable(enable);
}

void DropdownButton::OnButtonClick(wxCommandEvent& event) {
  event.Skip();  // the parent also sees the click, as a button event with id 17013
  PopupMenu(m_Menu, m_MenuX, m_MenuY);
}

void DropdownButton::OnUpdateButton(wxUpdateUIEvent& event) { event.Enable(m_ButtonEnabled); }

void DropdownButton::OnMenuClick(wxCommandEvent& event) {
  wxCommandEvent chosen(wxEVT_BUTTON, m_Id);
  chosen.SetEventObject(this);
  chosen.SetInt(event.GetId());
  // The event is queued, so the owner's handler runs after this menu handler has returned.
  AddPendingEvent(chosen);
}
