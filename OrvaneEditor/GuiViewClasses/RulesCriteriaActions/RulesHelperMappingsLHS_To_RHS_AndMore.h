#pragma once
// Static operations that tie a rule row's left-hand choice to its right-hand side: the menus of a
// context, the forms a fresh row starts with, the submenu id ranges and the operator drop-downs.
#include <map>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <wx/choice.h>

#include "GUIDataNeededByRulesHelper.h"
#include "OVCore/RulesOrderForms.h"
#include "RulesConfigMultidimensionalStructures.h"

class ChoiceDropdownExtendedMenu;
class RuleComponentRowPanel;
class RuleRowRHSChoiceBookWithHiddenCtrl;

namespace Orvane {

class RulesHelperMappingsFromLeftSideToRightSideAndMore {
 public:
  static int UNIQUE_ID_FOR_UNDEF_RESPONSES() { return kUnsetResponse; }

  static bool TheIdBelongsToTagsSubmenu(int id);
  static bool TheIdBelongsToTrialLevelSubmenu(int id);
  static bool TheIdBelongsToScalarParameterSubmenu(int id);
  static bool TheIdBelongsToCollParameterSubmenu(int id);
  static int GetElementTypeFromSubmenuId(int id);

  static void PrepareChoiceControl_EqGtLt(wxChoice* choice);
  static void PrepareChoiceControl_GtLt(wxChoice* choice);
  static void PrepareChoiceControl_SetNotSet(wxChoice* choice);
  static void PrepareChoiceControl_IsIsNot(wxChoice* choice);
  static void PrepareChoiceControl_StringFunc(wxChoice* choice);

  static boost::shared_ptr<RulesSubmenusMadnessHelper> GetExtendedMenu(OVExperiment* experiment, int context,
                                                                       bool isAction);
  // The form of a fresh row; valid until the next request, so callers copy it.
  static const ExpressionFromGUI& GetFormForExpressionRowDefaults(bool veryFirstRow);
  static const OrderFormForActionCreation& GetFormForActionRowDefaults();
  // The form a new action row shows and stores: "Reset parameter" on the first parameter the
  // page lists, none when the experiment has none.
  static OrderFormForActionCreation DefaultActionFor(const OVExperiment* experiment);

  // A criteria row (its left-hand id and value state) as the criterion form the model stores.
  static void PlaceRowGUIStateOntoThisExpressionForm(int menuId, GUIDataNeededByRulesHelper state,
                                                     ExpressionFromGUI& form, int context,
                                                     boost::shared_ptr<const RulesSubmenusMadnessHelper> keeper);
  // An action row as the action form the model stores; an id without a mapping leaves the form
  // reset (kind -1), which the model's factory refuses.
  static void PlaceRowGUIStateOntoThisActionForm(int menuId, GUIDataNeededByRulesHelper state,
                                                 OrderFormForActionCreation& form);
  // The row-state half of showing a stored action: resets and fills the state and gives the
  // left-hand label the row's menu is to choose, and the right-hand directive (881, 882 or -1 to
  // leave it); an empty label when the action cannot be shown (reported, state left reset).
  // The row-state half of showing a stored criterion: fills the state, gives the label to
  // choose (empty where the state's submenu id names the element) and the directive; false when
  // the criterion cannot be shown (reported, state left reset).
  static bool PlaceExpressionFormStateOntoRowState(const ExpressionFromGUI& form, GUIDataNeededByRulesHelper& state,
                                                   boost::shared_ptr<const RulesSubmenusMadnessHelper> keeper,
                                                   wxString& label, int& directive);
  static wxString PlaceActionFormStateOntoRowState(const OrderFormForActionCreation& form,
                                                   GUIDataNeededByRulesHelper& state, int& directive);

  // The operations below act on a row's left-hand menu and right-hand book; they are built with
  // the rows (the rules editor's windows), so only code that links those calls them.

  // Recognises a pick in a left-hand submenu (a tag set, scalar or collection parameter, or trial
  // variable), gives the label the row's "Dynamic Element" item shows, lets the book answer the
  // pick (silently when a stored row is shown) and tells the row whether its menu offers a
  // parameter on the right.
  static bool TheIdBelongsToSomeSubmenu(const wxString& name, int id, GUIDataNeededByRulesHelper& state,
                                        RuleComponentRowPanel* row, RuleRowRHSChoiceBookWithHiddenCtrl* book,
                                        boost::shared_ptr<const RulesSubmenusMadnessHelper> keeper, wxString& shown,
                                        bool silent);
  // A fresh row: "Reset parameter" for actions, "Always" for the first criterion, "Time since
  // start of block" for the others.
  static void ResetRowToDefaultStartingState(ChoiceDropdownExtendedMenu* menu, RuleRowRHSChoiceBookWithHiddenCtrl* book,
                                             bool isAction, bool veryFirstRow);
  static void ChooseBookPanelByMenuId(RuleRowRHSChoiceBookWithHiddenCtrl* book, int id, bool isAction);
  static void ChooseBookPanelByMenuIdAndSubmenuId(RuleRowRHSChoiceBookWithHiddenCtrl* book, int id, bool isAction,
                                                  int submenuId, bool parameterOnRight,
                                                  boost::shared_ptr<const RulesSubmenusMadnessHelper> keeper);
  // Chooses and shows the value page of a left-hand id or submenu pick (99999 when none is known).
  static void SetBookPanelByMenuId(RuleRowRHSChoiceBookWithHiddenCtrl* book, int id, int submenuId,
                                   boost::shared_ptr<const RulesSubmenusMadnessHelper> keeper,
                                   boost::function<const std::map<int, unsigned long>&()> pageMap,
                                   bool parameterOnRight);
  static int GetPageIndexForParameterLHS(int paramType, const wxString& name, bool parameterOnRight,
                                         RuleRowRHSChoiceBookWithHiddenCtrl* book);
  // Puts a stored criterion or action onto a row: state, left-hand item, join and right-hand page.
  static void PlaceExpressionFormStateOntoGUI(RuleComponentRowPanel* row, ChoiceDropdownExtendedMenu* menu,
                                              RuleRowRHSChoiceBookWithHiddenCtrl* book,
                                              GUIDataNeededByRulesHelper& state, ExpressionFromGUI form,
                                              boost::shared_ptr<const RulesSubmenusMadnessHelper> keeper);
  static void PlaceActionFormStateOntoGUI(RuleComponentRowPanel* row, ChoiceDropdownExtendedMenu* menu,
                                          RuleRowRHSChoiceBookWithHiddenCtrl* book, GUIDataNeededByRulesHelper& state,
                                          OrderFormForActionCreation form);
  // Chooses a fixed (not submenu) item of the row's visible menu by its label.
  static void ChooseFixedLeftHandItem(ChoiceDropdownExtendedMenu* menu, GUIDataNeededByRulesHelper& state,
                                      const wxString& label);
};

}  // namespace Orvane
