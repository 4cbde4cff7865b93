// The mapping operations that act on a rule row's windows (its left-hand menu and right-hand
// book). They belong to the mappings class but are built with the rows, which the vocabulary
// library below them cannot see.
#include <map>

#include <wx/log.h>

#include "ChoiceDropdownExtendedMenu.h"
#include "HelpersToPopulateGuiUsingExperimentContent.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "RuleComponentRowPanel.h"
#include "RuleRowRHSChoiceBookWithHiddenCtrl.h"
#include "RulesHelperMappingsLHS_To_RHS_AndMore.h"

namespace Orvane {

using Mappings = RulesHelperMappingsFromLeftSideToRightSideAndMore;

namespace {

const char* const kSource = "GuiViewClasses/RulesCriteriaActions/RulesHelperMappingsLHS_To_RHS_AndMore";
// Marks "no page found yet". Page 0 is a real page, so zero cannot serve as the marker, and this
// value has to stay above every real page index.
constexpr int kNoPage = 99999;
constexpr int kDynamicElementId = RuleComponentRowPanel::kDynamicElementId;

// Walks the experiment's parameters and returns the type of the first one with this name. The
// result is -1 when there is no experiment or no parameter matches.
int ParamTypeByName(OVExperiment* x, const wxString& name) {
  if (!x) return -1;
  // The list is asked for by the parameter type, which is what the static_cast in the loop relies
  // on.
  const OVElementsList& params = *x->GetElementsList(OVParameterType);
  for (unsigned long i = 0; i < params.Size(); ++i)
    if (params[i]->GetName() == name) return static_cast<const OVParameter*>(params[i])->m_paramType;
  return -1;
}

}  // namespace

// Picks one of the menu's fixed items by its label and switches the dynamic element entry off. The
// submenu id in the state is reset to -1, so a caller that still needs it has to save it first, as
// PlaceExpressionFormStateOntoGUI does.
void Mappings::ChooseFixedLeftHandItem(ChoiceDropdownExtendedMenu* menu, GUIDataNeededByRulesHelper& state,
                                       const wxString& label) {
  menu->ChooseExtendedMenuIndex(0);
  menu->SetEnablednessForMenuItem(kDynamicElementId, false);
  menu->ChooseTheMenuItemLinkedToThisString(label);
  state.m_lhsSubmenuId = -1;
}

// Does more than answer the question: for an id in one of the four submenu ranges it writes the
// display text, and for tags and levels it also makes the book refill its choices. The return
// value is false for other ids, and "shown" is then left as it was.
bool Mappings::TheIdBelongsToSomeSubmenu(const wxString& name, int id, GUIDataNeededByRulesHelper& state,
                                         RuleComponentRowPanel* row, RuleRowRHSChoiceBookWithHiddenCtrl* book,
                                         boost::shared_ptr<const RulesSubmenusMadnessHelper> keeper, wxString& shown,
                                         bool silent) {
  // A scalar parameter sets both flags, the other three kinds set "submenu" alone. The difference
  // matters for the insertion menu at the end.
  bool parameter = false, submenu = false;
  if (id > 0 && TheIdBelongsToTagsSubmenu(id)) {
    shown = wxString::Format(_("Tag \"%s\""), name);
    // Without a keeper the tag set id is -1, and the book is still called with it.
    const int tagSetId = keeper ? keeper->ElemIdByTypeAndSubmenuId(11, id) : -1;
    // The silent path refills the tag choices and nothing else; the other path also hands the
    // row's state to the book.
    if (silent)
      book->PopulateParticularFineGrainedTagsForGivenTagSet(tagSetId);
    else
      book->RespondToSelectionForTagBasedCriteria(tagSetId, state);
    submenu = true;
  } else if (id > 0 && TheIdBelongsToScalarParameterSubmenu(id)) {
    shown = wxString::Format(_("Parameter \"%s\""), name);
    submenu = parameter = true;
  } else if (id > 0 && TheIdBelongsToCollParameterSubmenu(id)) {
    shown = wxString::Format(_("Collection \"%s\""), name);
    submenu = true;
  } else if (id > 0 && TheIdBelongsToTrialLevelSubmenu(id)) {
    const int variableId = keeper ? keeper->ElemIdByTypeAndSubmenuId(3, id) : -1;
    // Stored before the book responds, because the book receives this same state.
    state.m_lhsSubmenuId = id;
    shown = wxString::Format(_("Level \"%s\""), name);
    book->RespondToSelectionForLevelBasedCriteria(variableId, state);
    submenu = true;
  }
  // Runs for ids outside the submenus as well, so fixed items also get their insertion menu set.
  row->ConfigureTheRowsInsertionMenu(parameter || LHS_MenuIdBelongsToSetThatAllowsParameterOnRHS(id));
  return submenu;
}

// Puts a row into one of three starting states. isAction is tested first, so veryFirstRow makes no
// difference for an action row. In each case the menu label and the page come from the same id,
// which keeps the two sides of the row in step.
void Mappings::ResetRowToDefaultStartingState(ChoiceDropdownExtendedMenu* menu,
                                              RuleRowRHSChoiceBookWithHiddenCtrl* book, bool isAction,
                                              bool veryFirstRow) {
  if (isAction) {
    menu->ChooseTheMenuItemLinkedToThisString(FindActionMenuLabelByMenuId(15001));
    ChooseBookPanelByMenuId(book, 15001, true);
  } else if (veryFirstRow) {
    menu->ChooseTheMenuItemLinkedToThisString(FindExpressionMenuLabelByMenuId(13091));
    ChooseBookPanelByMenuId(book, 13091, false);
  } else {
    menu->ChooseTheMenuItemLinkedToThisString(FindExpressionMenuLabelByMenuId(14101));
    book->SetHelpTextById(14101);
    ChooseBookPanelByMenuId(book, 14101, false);
  }
}

// Submenu id -1 and the null keeper skip the submenu stage, so the page comes from the map alone.
void Mappings::ChooseBookPanelByMenuId(RuleRowRHSChoiceBookWithHiddenCtrl* book, int id, bool isAction) {
  ChooseBookPanelByMenuIdAndSubmenuId(book, id, isAction, -1, false, nullptr);
}

// Hands on the address of the page map's function, not the map, so the map is fetched only if the
// earlier stages find no page.
void Mappings::ChooseBookPanelByMenuIdAndSubmenuId(RuleRowRHSChoiceBookWithHiddenCtrl* book, int id, bool isAction,
                                                   int submenuId, bool parameterOnRight,
                                                   boost::shared_ptr<const RulesSubmenusMadnessHelper> keeper) {
  SetBookPanelByMenuId(book, id, submenuId, keeper, isAction ? &MapActionMenuToBookPage : &MapExprMenuToBookPage,
                       parameterOnRight);
}

// Looks for the page in stages, each tried only while none has been found: the submenu the id
// belongs to, the pages that take a second parameter, then the map for fixed items. For example,
// id 15006 without a submenu gives page 32 when a parameter stands on the right, and otherwise the
// entry the map holds for it.
void Mappings::SetBookPanelByMenuId(RuleRowRHSChoiceBookWithHiddenCtrl* book, int id, int submenuId,
                                    boost::shared_ptr<const RulesSubmenusMadnessHelper> keeper,
                                    boost::function<const std::map<int, unsigned long>&()> pageMap,
                                    bool parameterOnRight) {
  int page = kNoPage;
  if (submenuId >= 1) {
    if (TheIdBelongsToTagsSubmenu(submenuId)) {
      page = 6;
    } else if (TheIdBelongsToTrialLevelSubmenu(submenuId)) {
      page = 7;
    } else if (TheIdBelongsToScalarParameterSubmenu(submenuId) && keeper) {
      // The keeper gives only a name here, and the type is looked up by that name in its
      // experiment, so the two must agree on the names.
      const wxString name = keeper->ElNameByMenuId(submenuId);
      const int type = ParamTypeByName(keeper->experiment, name);
      page = GetPageIndexForParameterLHS(type, name, parameterOnRight, book);
      if (type == OVParameter::Counter) book->AdjustRandomCounterMinMaxText(name, true);
    } else if (TheIdBelongsToCollParameterSubmenu(submenuId)) {
      page = 30;
    }
  }
  if (page == kNoPage && parameterOnRight && submenuId < 1) {
    static const std::map<int, int> kParameterPages = {{15005, 31}, {15006, 32}, {15008, 33}, {15009, 34}, {15010, 35}};
    auto it = kParameterPages.find(id);
    if (it != kParameterPages.end()) page = it->second;
  }
  if (page == kNoPage) {
    if (id == 13093 && parameterOnRight) {
      book->AdjustParamRHS(OVParameter::Text, wxEmptyString);
      // An empty boost::function throws when called, hence the test before the map is fetched.
      page = 0;
    } else if (pageMap) {
      const std::map<int, unsigned long>& map = pageMap();
      auto it = map.find(id);
      if (it != map.end()) page = int(it->second);
    }
  }
  book->AdjustHyperlinkForPage(id, page, submenuId);
  book->SetSelection(size_t(page));
}

// Returns the page for a parameter on the left and prepares that page on the way. A parameter on
// the right wins over the type: the second parameter's choices are adjusted and the answer is page
// 0 for every type.
int Mappings::GetPageIndexForParameterLHS(int paramType, const wxString& name, bool parameterOnRight,
                                          RuleRowRHSChoiceBookWithHiddenCtrl* book) {
  if (parameterOnRight) {
    book->AdjustParamRHS(paramType, name);
    return 0;
  }
  switch (paramType) {
    case OVParameter::Timer:
      // Page 3 also serves plain milliseconds, so the units choice has to be switched on for a
      // timer.
      book->SetVisibilityForSecondsMinutesChoiceDropdown(true);
      return 3;
    case OVParameter::Counter:
      return 2;
    case OVParameter::Response:
      return 29;
    case OVParameter::Text:
      return 5;
  }
  // Types without a case of their own end here, and the row falls back to page 1, which asks for
  // no right-hand value.
  LogRulesError(kSource, "GetPageIndexForParameterLHS",
                "Cannot locate a right-side panel for the given parameter type. Please cancel all edits.");
  return 1;
}

// Carries a stored expression into the row's windows. The joining word and the trial subset are
// applied first and stay applied even if the form cannot be placed and the method returns early.
void Mappings::PlaceExpressionFormStateOntoGUI(RuleComponentRowPanel* row, ChoiceDropdownExtendedMenu* menu,
                                               RuleRowRHSChoiceBookWithHiddenCtrl* book,
                                               GUIDataNeededByRulesHelper& state, ExpressionFromGUI form,
                                               boost::shared_ptr<const RulesSubmenusMadnessHelper> keeper) {
  if (form.m_joinedByAnd)
    row->SetLabelTo_And();
  else
    row->SetLabelTo_Or();
  book->AcceptNewSubsetSettings(form.m_trialSubset);
  wxString label;
  int directive = -1;
  if (!PlaceExpressionFormStateOntoRowState(form, state, keeper, label, directive)) return;
  if (directive != -1) row->SetRHSDirective_OnlyCallThis_if_YourExpressionSupportsTogglingRHS(directive);
  // ChooseFixedLeftHandItem sets the submenu id to -1, so the id just placed in the state is kept
  // here and put back before the follow-up tasks run.
  const int submenuId = state.m_lhsSubmenuId;
  if (!label.empty()) ChooseFixedLeftHandItem(menu, state, label);
  state.m_lhsSubmenuId = submenuId;
  row->FollowUpTasksAfterPuttingFormOntoGUI();
}

// Action counterpart of PlaceExpressionFormStateOntoGUI. An empty label means the form gave no
// menu item, and the menu and the row's directive then stay as they are. The submenu id is not put
// back here, so it ends as -1.
void Mappings::PlaceActionFormStateOntoGUI(RuleComponentRowPanel* row, ChoiceDropdownExtendedMenu* menu,
                                           RuleRowRHSChoiceBookWithHiddenCtrl*, GUIDataNeededByRulesHelper& state,
                                           OrderFormForActionCreation form) {
  int directive = -1;
  const wxString label = PlaceActionFormStateOntoRowState(form, state, directive);
  if (label.empty()) return;
  if (directive != -1) row->SetRHSDirective_OnlyCallThis_if_YourExpressionSupportsTogglingRHS(directive);
  ChooseFixedLeftHandItem(menu, state, label);
  row->FollowUpTasksAfterPuttingFormOntoGUI();
}

}  // namespace Orvane
