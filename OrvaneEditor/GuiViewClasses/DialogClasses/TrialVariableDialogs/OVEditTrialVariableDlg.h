#pragma once
// The editor of one trial variable: its name, its levels (locations, colours or time limits), the
// policy by which runs pick them, whether the level in use goes into the data file, and a note.
#include <vector>

#include <boost/shared_ptr.hpp>

#include "OVEditElementBaseDlgNoXRCT.h"
#include "OVVariableEditors.h"

class TLSPBase;
class wxCheckBox;
class wxChoice;
class wxNotebook;
class wxStaticText;
namespace Tavrel {
class TavrelChoiceBookWithHiddenCtrl;
}

namespace Orvane {

class OVEditTrialVariableDlg : public OVEditElementEndInsertDlgNoXRCT<OVTrialVariable> {
 public:
  OVEditTrialVariableDlg(wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool isNew, bool keepAdding,
                         int variableKind, int id = 10095, const wxString& title = _("Edit Trial Variable"),
                         const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                         long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);

  // Opens the editor modally on the variable selected in listWindow, or on a new one of the kind
  // (refused, with the lock reason, in a locked experiment). True when it ended with OK.
  static bool EitherExplainThatCreationIsDisallowed_Or_LaunchTrialVarDialog(wxWindow* parent, OVExperiment* experiment,
                                                                            wxWindow* listWindow, bool isNew,
                                                                            bool keepAdding, int variableKind);

  wxString GetPersistenceName() const override { return "OVEditTrialVariableDlg"; }
  bool CheckElementName_PossiblyEditingTheTextControl() override;
  bool GetDialogValues(OVTrialVariable& element) override;
  void SetDialogValues(OVTrialVariable& element) override;
  void DoInitialSetup() override {}
  int InsertNewItemIntoListbox(int position, OVTrialVariable& element) override;
  bool Validate() override;
  TLSPBase* GetCurrentSelectorPagePtr();

  int GetKindIndex() const { return m_kindIndex; }
  wxTextCtrl* GetNameField() const { return m_textName; }
  wxStaticText* GetKindLabel() const { return m_kindLabel; }
  wxNotebook* GetTabs() const { return m_tabs; }
  Tavrel::TavrelChoiceBookWithHiddenCtrl* GetLevelsBook() const { return m_levelsBook; }
  OVSimpleListView* GetLocationList() const { return m_locationList; }
  OVListCtrlColor* GetColourList() const { return m_colourList; }
  wxTextCtrl* GetNumbersField() const { return m_numbers; }
  wxChoice* GetPolicyChoice() const { return m_policyChoice; }
  Tavrel::TavrelChoiceBookWithHiddenCtrl* GetPolicyBook() const { return m_policyBook; }
  wxCheckBox* GetSaveCheck() const { return m_saveCheck; }
  wxTextCtrl* GetDescriptionField() const { return m_description; }

 private:
  void CreateControls();
  wxPanel* ListPage(wxWindow* book, wxWindowID id, wxWindow*& list, bool colour);
  void OnSelectorTypeChange(wxCommandEvent& event);

  wxStaticText* m_kindLabel = nullptr;
  wxNotebook* m_tabs = nullptr;
  Tavrel::TavrelChoiceBookWithHiddenCtrl* m_levelsBook = nullptr;
  wxPanel* m_locationPage = nullptr;
  OVSimpleListView* m_locationList = nullptr;
  wxPanel* m_colourPage = nullptr;
  OVListCtrlColor* m_colourList = nullptr;
  wxPanel* m_numbersPage = nullptr;
  wxTextCtrl* m_numbers = nullptr;
  wxChoice* m_policyChoice = nullptr;
  Tavrel::TavrelChoiceBookWithHiddenCtrl* m_policyBook = nullptr;
  wxCheckBox* m_saveCheck = nullptr;
  wxTextCtrl* m_description = nullptr;
  std::vector<boost::shared_ptr<OVVariableEditorBase>> m_levelEditors;
  int m_kindIndex = 0;
};

}  // namespace Orvane
