/*
 * Declares a wxWidgets dialog that is set up in two steps and receives its commands through an
 * event table. Its state is a set of control pointers, the experiment it was given and two menu
 * ids. The getters hand out the controls and ids, so code outside the class can reach them while
 * the members stay private.
 */
#pragma once
// "Trial Variables": every trial variable of an experiment, created, edited, duplicated and
// deleted here. Without variables it shows a first-use face that explains the three kinds.
#include <wx/dialog.h>

// Forward declarations are enough here because the class holds and returns only pointers to these
// types. Code that calls methods on what the getters return has to include the real headers.
class AugmentedListBox;
class DropdownButton;
class wxBitmapButton;
class wxChoice;
class wxTextCtrl;
namespace Tavrel {
class TavrelChoiceBookWithHiddenCtrl;
}
namespace Orvane {
class OVExperiment;
}

class OVManageAllTrialLevelsDlg : public wxDialog {
  wxDECLARE_DYNAMIC_CLASS(OVManageAllTrialLevelsDlg);
  wxDECLARE_EVENT_TABLE();

 public:
  // Runs only Init, so an object made this way is not yet a window; Create has to follow before it
  // can be shown. The dynamic-class macro needs this constructor without arguments.
  OVManageAllTrialLevelsDlg() { Init(); }
  OVManageAllTrialLevelsDlg(wxWindow* parent, Orvane::OVExperiment* experiment, int id = 10038,
                            const wxString& title = _("Trial Variables"), const wxPoint& pos = wxDefaultPosition,
                            const wxSize& size = wxDefaultSize,
                            long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size, long style);
  void Init();

  void RefreshList(int mode);
  bool EditItem(int index, int kind);
  void DeleteItem(unsigned int index);
  void DoCopyPasteInOneFellSwoop();
  void DoPaste();
  bool IsPasteEnabled() const;

  Tavrel::TavrelChoiceBookWithHiddenCtrl* GetFaces() const { return m_faces; }
  AugmentedListBox* GetList() const { return m_list; }
  wxChoice* GetTypeChoice() const { return m_typeChoice; }
  wxTextCtrl* GetDescription() const { return m_description; }
  DropdownButton* GetNewButton() const { return m_new; }
  DropdownButton* GetGearsButton() const { return m_gears; }
  int EditMenuId() const { return m_editId; }
  int DuplicateMenuId() const { return m_duplicateId; }

 private:
  void CreateControls();
  void OnCreateFirst(wxCommandEvent& event);
  void OnNew(wxCommandEvent& event);
  void OnDelete(wxCommandEvent& event);
  void OnGears(wxCommandEvent& event);
  void OnNewViaBmpButton(wxCommandEvent& event);
  void OnEdit(wxCommandEvent& event);
  void OnListSelect(wxCommandEvent& event);
  void OnUpdateButtons(wxUpdateUIEvent& event);
  void ShowDescription();

  // The control pointers start as null, so the getters above return null until the controls exist.
  Tavrel::TavrelChoiceBookWithHiddenCtrl* m_faces = nullptr;
  wxBitmapButton* m_tiles[3] = {nullptr, nullptr, nullptr};
  wxChoice* m_typeChoice = nullptr;
  AugmentedListBox* m_list = nullptr;
  wxTextCtrl* m_description = nullptr;
  DropdownButton* m_new = nullptr;
  DropdownButton* m_gears = nullptr;
  Orvane::OVExperiment* m_experiment = nullptr;
  // Both ids start at the same -99, so EditMenuId and DuplicateMenuId cannot be told apart until
  // other values are stored here.
  int m_editId = -99;
  int m_duplicateId = -99;
};

namespace Orvane {
// Makes the experiment window's "Trial Variables" command open the manager.
void RegisterTrialVariableDialogs();
}  // namespace Orvane
