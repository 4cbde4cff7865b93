#pragma once
// Looks like a read-only choice but drops down a real, nested menu, so a long vocabulary can be
// offered in submenus. The owner hands in one or more menus (copied; the sources may be deleted at
// once), picks which one drops down, and learns the choice through the menu event, whose id is
// translated through the id map and whose string is the chosen label.
#include <wx/combo.h>
#include <wx/panel.h>

#include <boost/shared_ptr.hpp>

#include <map>
#include <vector>

class wxMenu;

// The combo control needs a popup window; this one is never seen.
class InvisibleWindowNeverSeenAlwaysSizeZero : public wxPanel {
 public:
  InvisibleWindowNeverSeenAlwaysSizeZero(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                         long style);
  ~InvisibleWindowNeverSeenAlwaysSizeZero() override;
  wxSize GetMinSize() const override { return wxSize(0, 0); }
  wxSize GetMaxSize() const override { return wxWindow::GetMaxSize(); }

 protected:
  wxSize DoGetBestSize() const override { return wxSize(0, 0); }

 private:
  void OnErase(wxEraseEvent&) {}
  void OnPaint(wxPaintEvent&);
  wxDECLARE_EVENT_TABLE();
};

class ExtendedMenuImpl : public wxComboPopup {
 public:
  ExtendedMenuImpl() { Init(); }
  ~ExtendedMenuImpl() override;

  void Init() override;
  bool Create(wxWindow* parent) override;
  wxWindow* GetControl() override { return m_Window; }
  void OnPopup() override;
  void SetStringValue(const wxString& text) override { m_CurrentText = text; }
  wxString GetStringValue() const override { return m_CurrentText; }
  // The label search over top-level items; the found id is kept for GetFoundId.
  bool FindItem(const wxString& text, wxString* trueItem = nullptr) override;
  // The keys of the closed control: those of every drop-down the program draws, stepping
  // through the menu's items (those of its submenus too) in the order the menu shows them.
  void OnComboKeyEvent(wxKeyEvent& event) override;

  void SetPremadeCustomPopupMenus(const std::vector<const wxMenu*>& menus);
  wxString TextForGivenId(int id) const;
  void AssignCurrentText(int id);
  void AlterTextForMenuItem(int id, const wxString& text);
  void SetEnablednessForMenuItem(int id, bool enable);
  bool ChooseExtendedMenuIndex(unsigned index);
  bool ChooseTheMenuItemLinkedToThisString(const wxString& text);
  void HideBogusBackingWindow_NeverNeededOnMac_JustWin32();

  int GetFoundId() const { return m_FoundId; }
  size_t GetMenuCount() const { return m_Menus.size(); }
  wxMenu* GetCurrentMenu() const;

 private:
  void ShowText(const wxString& text);

  InvisibleWindowNeverSeenAlwaysSizeZero* m_Window = nullptr;
  std::vector<boost::shared_ptr<wxMenu>> m_Menus;
  unsigned m_CurrentMenu = 0;
  wxString m_CurrentText;
  int m_FoundId = -1;
};

class ChoiceDropdownExtendedMenu : public wxComboCtrl {
 public:
  using IdMap = std::map<int, int>;

  ChoiceDropdownExtendedMenu() = default;
  ChoiceDropdownExtendedMenu(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, int n,
                             const wxString choices[], long style = 0,
                             const wxValidator& validator = wxDefaultValidator,
                             const wxString& name = wxComboBoxNameStr);
  ChoiceDropdownExtendedMenu(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                             const wxArrayString& choices, long style = 0,
                             const wxValidator& validator = wxDefaultValidator,
                             const wxString& name = wxComboBoxNameStr);
  ~ChoiceDropdownExtendedMenu() override;

  // The choices, style, validator and name are not used: the control is always a read-only
  // combo, 1.6 times as wide as it is created.
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, int n, const wxString choices[],
              long style = 0, const wxValidator& validator = wxDefaultValidator,
              const wxString& name = wxComboBoxNameStr);
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, const wxArrayString& choices,
              long style = 0, const wxValidator& validator = wxDefaultValidator,
              const wxString& name = wxComboBoxNameStr);

  void SetExtendedMenus_MakesCopies_CallSitePleaseDeleteSourceMenus(const std::vector<const wxMenu*>& menus,
                                                                    boost::shared_ptr<IdMap> idMap);
  void ChooseExtendedMenuIndex(unsigned index);
  void ChooseTheMenuItemLinkedToThisString(const wxString& text);
  int GetIdOfSelectedMenuItem();
  wxString GetTextOfSelectedMenuItem() const;
  wxString GetTextOfItemById(int id) const;
  void AlterTextForMenuItem(int id, const wxString& text);
  void SetEnablednessForMenuItem(int id, bool enable);
  // The width of a label in the control's font.
  int TextWidth(const wxString& text) const;
  // The control takes the focus itself, always: the toolkit would leave it out of the Tab order
  // as soon as it has children, and its only children are its popup windows.
  void SetCanFocus(bool) override { wxComboCtrl::SetCanFocus(true); }

  struct PrivateImpl {
    ExtendedMenuImpl* popup = nullptr;  // owned by the combo control once installed
    boost::shared_ptr<IdMap> idMap;
    bool popupRequested = false;
  };

 protected:
  void DoShowPopup(const wxRect& rect, int flags) override;

 private:
  bool CreateCommon(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);
  void OnMenuSelection(wxCommandEvent& event);
  void OnIdle(wxIdleEvent& event);

  boost::shared_ptr<PrivateImpl> m_Impl;

  wxDECLARE_EVENT_TABLE();
};
