#pragma once
// A borderless bitmap button that pops up a menu below itself. Choosing an item reaches the owner
// as a button event with the DropdownButton's own id whose integer is the chosen item's id. Item
// ids are consecutive from 17014 (separators take none); the inner button's id is 17013.
#include <wx/bitmap.h>
#include <wx/panel.h>

#include <boost/function.hpp>

class wxBitmapButton;
class wxMenu;
class wxMenuItem;

class DropdownButton : public wxPanel {
 public:
  using BitmapGetter = boost::function<const wxBitmap&()>;
  static const int kButtonId = 17013;
  static const int kFirstItemId = 17014;

  DropdownButton(BitmapGetter standardBitmap, wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0, BitmapGetter disabledBitmap = BitmapGetter(),
                 BitmapGetter hoverBitmap = BitmapGetter(), BitmapGetter focusBitmap = BitmapGetter());
  ~DropdownButton() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
  void Init();
  void CreateControls();

  int AddDropdownMenuItem(const wxString& label);
  void AddSeparator();
  void ClearDropdownMenu();
  void DisableAllMenuItems();
  void EnableItemById(int id, bool enable);
  void EnableItemAtIndex(int index, bool enable);
  void EnableItemByName(const wxString& label, bool enable);
  wxMenuItem* FindItemById(int id);
  wxMenuItem* FindItemByIndex(int index);
  wxMenuItem* FindItemByName(const wxString& label);

  // The bitmap button follows at the next update-UI pass; the panel stays enabled.
  void EnableButton(bool enable);
  bool Enable(bool enable = true) override;

  static bool ShowToolTips() { return true; }

  wxMenu* GetMenu() const { return m_Menu; }
  wxBitmapButton* GetBitmapButton() const { return m_Button; }
  // Where the menu pops up, in panel coordinates.
  wxPoint GetMenuPosition() const { return wxPoint(m_MenuX, m_MenuY); }

 private:
  void OnButtonClick(wxCommandEvent& event);
  void OnUpdateButton(wxUpdateUIEvent& event);
  void OnMenuClick(wxCommandEvent& event);

  int m_Id;
  wxMenu* m_Menu = nullptr;
  wxBitmapButton* m_Button = nullptr;
  wxWindow* m_Parent = nullptr;
  int m_NextItemId = kFirstItemId;
  BitmapGetter m_Standard, m_Disabled, m_Hover, m_Focus;
  bool m_ButtonEnabled = true;
  int m_MenuX = 0, m_MenuY = 0;

  wxDECLARE_EVENT_TABLE();
};
