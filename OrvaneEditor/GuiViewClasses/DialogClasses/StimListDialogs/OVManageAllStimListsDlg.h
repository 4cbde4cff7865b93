#pragma once
// "Stimulus Lists": every stimulus list of an experiment with its description; lists of a chosen
// type are created here, edited in the list editor and deleted.
#include <wx/dialog.h>

#include "IOVListCtrl.h"
#include "OVListEditorEvtHandler.h"
#include "wxDialogPersistentPosition.h"

class DropdownButton;
class wxBitmapButton;
class wxListEvent;
class wxStaticText;
class wxTextCtrl;

namespace Orvane {

class OVExperiment;
class OVSimpleListView;

class OVManageAllStimListsDlg : public wxDialogPersistentPosition {
  wxDECLARE_DYNAMIC_CLASS(OVManageAllStimListsDlg);
  wxDECLARE_EVENT_TABLE();

 public:
  enum {
    ID_DIALOG = 10029,
    ID_HELP_TEXT = 10032,
    ID_LISTS = 10033,
    ID_DESCRIPTION = 10034,
    ID_CREATE = 10035,
    ID_DELETE = 10036,
    ID_EDIT = 10037
  };

  OVManageAllStimListsDlg() { Init(); }
  OVManageAllStimListsDlg(wxWindow* parent, OVExperiment* experiment, int id = ID_DIALOG,
                          const wxString& caption = _("Stimulus Lists"), const wxPoint& pos = wxDefaultPosition,
                          const wxSize& size = wxDefaultSize,
                          long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
  ~OVManageAllStimListsDlg() override;
  bool Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos, const wxSize& size, long style);
  void Init();

  wxString GetPersistenceName() const override { return "OVManageAllStimListsDlg"; }
  // Creates a list (row -1, type from the create-menu item) or edits the list in the row; true
  // when the editor ended with OK.
  virtual bool EditItem(int row, int menuItemId);
  void DeleteItem(unsigned row);
  void FillStimlistList();
  // The list type a create-menu item makes; -1 for any other id.
  static int ListTypeOfMenuItem(int menuItemId);

  OVSimpleListView* GetListsView() const { return m_listsView; }
  wxTextCtrl* GetDescription() const { return m_descriptionText; }
  DropdownButton* GetCreateButton() const { return m_createButton; }

  class PreprocessorHackAdapter : public IOrderedListEditor {
   public:
    explicit PreprocessorHackAdapter(OVManageAllStimListsDlg* dialog) : m_dialog(dialog) {}
    bool EditItem(int) override;
    void DeleteItem(unsigned row) override { m_dialog->DeleteItem(row); }
    void FillList() override { m_dialog->FillStimlistList(); }
    IOVListCtrl* GetList() override { return &m_dialog->m_listAdapter; }
    void MoveItemUp(int) override {}
    void MoveItemDown(int) override {}

   private:
    OVManageAllStimListsDlg* m_dialog;
  };

 private:
  void CreateControls();
  void OnEdit(wxCommandEvent& event);
  void OnNew(wxCommandEvent& event);
  void OnListSelect(wxListEvent& event);
  void OnListDeselect(wxListEvent& event);
  void EditSelectedRow();

  wxBoxSizer* m_topSizer = nullptr;
  wxStaticText* m_helpText = nullptr;
  OVSimpleListView* m_listsView = nullptr;
  wxTextCtrl* m_descriptionText = nullptr;
  DropdownButton* m_createButton = nullptr;
  wxBitmapButton* m_deleteButton = nullptr;
  wxBitmapButton* m_editButton = nullptr;
  OVExperiment* m_experiment = nullptr;
  IOVListCtrlImplForListCtrl m_listAdapter;
  PreprocessorHackAdapter m_adapter{this};
  bool m_conversionFailureReported = false;
};

// Makes the experiment window's "Stimulus Lists" command open the manager.
void RegisterStimListDialogs();

}  // namespace Orvane
