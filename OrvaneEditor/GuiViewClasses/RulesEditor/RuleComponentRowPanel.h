#pragma once
// One row of a criteria or actions list: the join to the row above, the left-hand choice, the
// right-hand book with the value the choice needs, and the row menu. The row owns no rule data:
// it reports every change to its owner, which turns rows into order forms and back.
#include <boost/shared_ptr.hpp>

#include <wx/panel.h>

#include "GUIDataNeededByRulesHelper.h"
#include "OVCore/RulesOrderForms.h"
#include "RulesConfigMultidimensionalStructures.h"

class ChoiceDropdownExtendedMenu;
class DropdownButton;
class RuleRowRHSChoiceBookWithHiddenCtrl;
class RuleComponentRowPanel;
class wxBoxSizer;
class wxColourPickerEvent;
class wxHyperlinkCtrl;
class wxHyperlinkEvent;
class wxStaticText;
namespace Tavrel {
class TavrelChoiceBookWithHiddenCtrl;
}

// The row owner as a row sees it.
class Interface_MultiRowManager {
 public:
  virtual ~Interface_MultiRowManager() = default;
  virtual void InsertRowFollowing(RuleComponentRowPanel* row) = 0;
  virtual void InsertDuplicateRowFollowing(RuleComponentRowPanel* row) = 0;
  virtual void RemoveRow(RuleComponentRowPanel* row) = 0;
  virtual void OnSubrowReportingChanges(RuleComponentRowPanel* row) = 0;
  virtual bool IsVeryFirstLeadingSubrow(const RuleComponentRowPanel* row) const = 0;
};

class RuleComponentRowPanel : public wxPanel {
 public:
  enum {
    ID_ANDOR_LINK = 10101,
    ID_RHS_BOOK = 10106,
    ID_LHS_MENU = 10105,
    ID_ROW_MENU = 10244,
    kDynamicElementId = 14103,
    kSetTrialLevelId = 15040,
    kMaxRows = 12
  };

  RuleComponentRowPanel() = default;
  RuleComponentRowPanel(Interface_MultiRowManager* manager, int context, bool isActionRow, wxWindow* parent,
                        int id = wxID_ANY, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                        long style = wxTAB_TRAVERSAL | wxNO_BORDER);
  ~RuleComponentRowPanel() override;
  bool Create(wxWindow* parent, int id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL | wxNO_BORDER);
  void CreateControls();
  // Installs the left-hand menus (built here for the experiment when none are given) and, with an
  // experiment, fills the row with its elements.
  void LastChanceToDoDelayedSetup(Orvane::OVExperiment* experiment,
                                  boost::shared_ptr<const Orvane::RulesSubmenusMadnessHelper> menus = {});

  // A rows panel builds the left-hand menus once for all its rows.
  void RepopulateAllShownDropDowns(Orvane::OVExperiment* experiment,
                                   boost::shared_ptr<const Orvane::RulesSubmenusMadnessHelper> menus);
  void ResetToDefaultState();
  void ConfigureTheRowsInsertionMenu(bool withToggle);
  void SetRHSDirective_OnlyCallThis_if_YourExpressionSupportsTogglingRHS(int directive);

  void SetLabelTo_And();
  void SetLabelTo_Or();
  void HideThe_AndOr();
  bool JoinedByAnd() const;

  void PlayDead(bool dead);
  void ReactToLatestLeftHandID(int id, bool silent);
  int GetIdOfSelectedLHS() const;
  void ForceReportChanges();
  // True while the row shows a stored parameter or element that the experiment no longer has.
  bool ShowsMissingReference() const;

  void PlaceRowGUIStateOntoThisForm(Orvane::OrderFormForActionCreation& form) const;
  void PlaceRowGUIStateOntoThisForm(Orvane::ExpressionFromGUI& form) const;
  void PlaceFormStateOntoGUI(const Orvane::OrderFormForActionCreation& form);
  void PlaceFormStateOntoGUI(const Orvane::ExpressionFromGUI& form);
  void FillThisFormWithActionFormDefaults(Orvane::OrderFormForActionCreation& form) const;
  void FillThisFormWithExpressionFormDefaults(Orvane::ExpressionFromGUI& form) const;
  void FollowUpTasksAfterPuttingFormOntoGUI();

  // Reads a number field: a whole number that fits in 32 bits, blanks around it allowed.
  static bool ParseRowNumber(const wxString& text, long& value);

  ChoiceDropdownExtendedMenu* GetLeftHandMenu() const { return m_lhsMenu; }
  void FocusLeftHandMenu();
  RuleRowRHSChoiceBookWithHiddenCtrl* GetBook() const { return m_rhsBook; }
  DropdownButton* GetRowMenuButton() const { return m_rowMenuButton; }
  wxHyperlinkCtrl* GetAndOrLink() const { return m_andOrLink; }
  wxStaticText* GetActionsAndText() const { return m_actionsAndText; }
  const Orvane::GUIDataNeededByRulesHelper& ValueState() const { return *m_valueState; }
  bool IsActionRow() const { return m_isActionRow; }
  bool RhsIsParameter() const { return m_rhsIsParameter; }
  int AddRowItemId() const { return m_addRowItemId; }
  int DuplicateItemId() const { return m_duplicateItemId; }
  int DeleteItemId() const { return m_deleteItemId; }
  int ToggleItemId() const { return m_toggleItemId; }
  bool DelayedSetupPending() const { return m_delayedSetupPending; }

  static bool ShowToolTips() { return true; }

 private:
  void ChoosePage(int menuId, int submenuId);
  void InstallMenus(boost::shared_ptr<const Orvane::RulesSubmenusMadnessHelper> menus);
  void ChooseLeftHandLabel(const wxString& label);
  void Report();

  void OnClickAndOr(wxHyperlinkEvent& event);
  void On_LHS_DropdownSelection_DO_NOT_HIJACK_READ_COMMENTS(wxCommandEvent& event);
  void OnRowMenuButton(wxCommandEvent& event);
  void OnBGColorChange(wxColourPickerEvent& event);
  void OnChoiceEventNoClientDataJustString(wxCommandEvent& event);
  void OnChoice_2_EventNoClientDataJustString(wxCommandEvent& event);
  void OnChoiceElementOne(wxCommandEvent& event);
  void OnChoiceElementTwo(wxCommandEvent& event);
  void OnChoiceTrialLevelSetting(wxCommandEvent& event);
  void OnNumericText(wxCommandEvent& event);
  void OnAlphabeticText(wxCommandEvent& event);

  Tavrel::TavrelChoiceBookWithHiddenCtrl* m_andOrBook = nullptr;
  wxBoxSizer* m_criteriaLinkSizer = nullptr;
  wxHyperlinkCtrl* m_andOrLink = nullptr;
  wxBoxSizer* m_actionsAndSizer = nullptr;
  wxStaticText* m_actionsAndText = nullptr;
  wxBoxSizer* m_lhsSizer = nullptr;
  ChoiceDropdownExtendedMenu* m_lhsMenu = nullptr;
  RuleRowRHSChoiceBookWithHiddenCtrl* m_rhsBook = nullptr;
  DropdownButton* m_rowMenuButton = nullptr;
  Interface_MultiRowManager* m_rowManager = nullptr;
  int m_context = -1;
  bool m_isActionRow = false;
  bool m_rhsIsParameter = false;
  int m_addRowItemId = -999, m_duplicateItemId = -999, m_deleteItemId = -999, m_toggleItemId = -999;
  boost::shared_ptr<Orvane::GUIDataNeededByRulesHelper> m_valueState;
  Orvane::OVExperiment* m_experiment = nullptr;
  boost::shared_ptr<const Orvane::RulesSubmenusMadnessHelper> m_submenus;
  bool m_delayedSetupPending = true;
  bool m_changingLeftHand = false;  // reports held while a left-hand pick is taken in

  wxDECLARE_DYNAMIC_CLASS(RuleComponentRowPanel);
  wxDECLARE_EVENT_TABLE();
};
