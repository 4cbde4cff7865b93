/*
 * Translates rule rows between what the user sees and what gets stored, in both directions. On the
 * way in, a menu id picks the branch that copies a row's state onto an ExpressionFromGUI or
 * OrderFormForActionCreation. On the way back, the form's kind, then its measure or operation,
 * leads to a menu label or submenu id and refills the state. Picks from submenus carry ids in
 * fixed number ranges, and the RulesSubmenusMadnessHelper keeper turns these into element ids or
 * names and back. The two directions mirror each other, so a field given a new meaning in one must
 * be read the same way in the other. Failures go to LogRulesError, and no exception is thrown
 * here.
 */
#include "RulesHelperMappingsLHS_To_RHS_AndMore.h"

#include <initializer_list>

#include "HelpersToPopulateGuiUsingExperimentContent.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/RulesStoredForms.h"
#include "OrvaneSDK/OVSdkResponse.h"

namespace Orvane {

namespace {

const char* const kSource = "GuiViewClasses/RulesCriteriaActions/RulesHelperMappingsLHS_To_RHS_AndMore";

// Each submenu kind owns a block of 1000 ids starting at its base, so for base 27000 the ids 27000
// to 27999 match and 28000 does not. A negative id is logged as well as refused, which is why
// callers that may hold -1 for "no submenu" should filter it out first.
bool InRange(int id, int base, const char* function) {
  if (id < 0) {
    LogRulesError(kSource, function, "Negative menu id not allowed.");
    return false;
  }
  return id >= base && id < base + 1000;
}

// Clear() drops the selection along with the items, so the chosen text is read beforehand and
// handed to the restoration helper once the new items are in. The list order is the order the user
// sees.
void FillOperators(wxChoice* choice, std::initializer_list<int> operatorIds) {
  const wxString before = ExperimentContentGuiHelpers::PriorChoicePreservationHelper(choice);
  choice->Clear();
  for (int id : operatorIds) choice->Append(GetCompText(id));
  ExperimentContentGuiHelpers::SelectionRestorationHelper(choice, before);
}

// The entry field as a whole base-10 number, cut to 32 bits; 0 when it is not a number.
int32_t FieldNumber(const GUIDataNeededByRulesHelper& state) {
  long n = 0;
  return state.m_fieldText.ToLong(&n, 10) ? int32_t(n) : 0;
}

// Scans the experiment's parameters in list order, and the first exact name match decides. Returns
// -1 for a null experiment or an unknown name, so callers must be ready for a value that is no
// parameter type.
int ParamTypeByName(const OVExperiment* x, const wxString& name) {
  if (!x) return -1;
  const OVElementsList& params = *x->GetElementsList(OVParameterType);
  for (unsigned long i = 0; i < params.Size(); ++i)
    if (params[i]->GetName() == name) return static_cast<const OVParameter*>(params[i])->m_paramType;
  return -1;
}

// The append has to come last; the other way round, the remover would run over the tag just added.
void AddTimerTag(ExpressionFromGUI& form) {
  form.RemoveAnyStringsForTimerFeature503();
  form.m_featureTags += TIMER_EXPR_503;
}

}  // namespace

using Mappings = RulesHelperMappingsFromLeftSideToRightSideAndMore;

bool Mappings::TheIdBelongsToTagsSubmenu(int id) { return InRange(id, 25000, "TheIdBelongsToTagsSubmenu"); }
bool Mappings::TheIdBelongsToTrialLevelSubmenu(int id) { return InRange(id, 26000, "TheIdBelongsToTrialLevelSubmenu"); }
bool Mappings::TheIdBelongsToScalarParameterSubmenu(int id) {
  return InRange(id, 27000, "TheIdBelongsToScalarParameterSubmenu");
}
bool Mappings::TheIdBelongsToCollParameterSubmenu(int id) {
  return InRange(id, 28000, "TheIdBelongsToCollParameterSubmenu");
}

// Turns a submenu id into the element type code used by the keeper's lookups: 25010 gives 11,
// 26000 gives 3, 27003 gives 72 and 28000 gives 73. Zero and negative ids leave at once with -1,
// so a row without a submenu pick does not trigger the negative-id log entry in InRange. The four
// ranges do not overlap, so the order of the tests does not affect the result.
int Mappings::GetElementTypeFromSubmenuId(int id) {
  if (id <= 0) return -1;
  if (TheIdBelongsToTagsSubmenu(id)) return 11;
  if (TheIdBelongsToScalarParameterSubmenu(id)) return 72;
  if (TheIdBelongsToCollParameterSubmenu(id)) return 73;
  if (TheIdBelongsToTrialLevelSubmenu(id)) return 3;
  return -1;
}

// The numbers here and in the next four methods are ids for GetCompText, not operator codes. The
// texts they yield are what GetCriteriaOp later turns back into a code, so a choice must be filled
// with texts it can recognise.
void Mappings::PrepareChoiceControl_EqGtLt(wxChoice* c) { FillOperators(c, {2, 4, 3}); }
void Mappings::PrepareChoiceControl_GtLt(wxChoice* c) { FillOperators(c, {4, 3}); }
void Mappings::PrepareChoiceControl_SetNotSet(wxChoice* c) { FillOperators(c, {12, 13}); }
void Mappings::PrepareChoiceControl_IsIsNot(wxChoice* c) { FillOperators(c, {0, 1}); }
void Mappings::PrepareChoiceControl_StringFunc(wxChoice* c) { FillOperators(c, {6, 7, 8, 9, 10, 11}); }

boost::shared_ptr<RulesSubmenusMadnessHelper> Mappings::GetExtendedMenu(OVExperiment* experiment, int context,
                                                                        bool isAction) {
  return GetMenuForContext(experiment, context,
                           isAction ? GLOBAL_VECTOR_ACTIONS_MENU_INFOS() : GLOBAL_VECTOR_CRITERIA_MENU_INFOS());
}

// Returns a reference to one static form that is reset and refilled on each call. A caller that
// needs the values beyond the next call must copy them, since asking for a later row overwrites
// the first row's "always" form with the time-in-block one.
const ExpressionFromGUI& Mappings::GetFormForExpressionRowDefaults(bool veryFirstRow) {
  static ExpressionFromGUI form;
  form.ResetDefaults();
  form.m_joinedByAnd = true;
  if (veryFirstRow) {
    form.m_kind = kExprAlways;
    return form;
  }
  form.m_kind = kExprMeasure;
  form.m_measure = kMeasureTimeInBlock;
  form.m_number = 0;
  // The time page offers only "<" and ">": the fresh row's form says what the page shows.
  form.m_operator = kOpLess;
  form.ApplyAppropriateTimeUnitTranslation("milliseconds", 0);
  return form;
}

// As with the criterion defaults, the result refers to a static form that the next call
// overwrites. Type and operation come from the table entry for 15001, so changing that entry also
// changes what a new action row starts with.
const OrderFormForActionCreation& Mappings::GetFormForActionRowDefaults() {
  static OrderFormForActionCreation form;
  form.ResetDefaults();
  form.m_kind = kActParameter;
  form.m_parameterName.clear();
  GetParameterEnums(15001, GLOBAL_VECTOR_ACTIONS_MENU_INFOS(), &form.m_parameterType, &form.m_operation);
  return form;
}

// A new row names no parameter: the user picks the one an action changes.
OrderFormForActionCreation Mappings::DefaultActionFor(const OVExperiment*) { return GetFormForActionRowDefaults(); }

// Fills the form in two stages. The switch deals with rows that menuId identifies alone, and these
// return from inside it; rows picked from a submenu break out and are resolved below through
// state.m_lhsSubmenuId and the keeper. Nothing is returned, so the log is the sole sign of a
// failure, and the form may then be partly filled.
void Mappings::PlaceRowGUIStateOntoThisExpressionForm(int menuId, GUIDataNeededByRulesHelper state,
                                                      ExpressionFromGUI& form, int context,
                                                      boost::shared_ptr<const RulesSubmenusMadnessHelper> keeper) {
  static const char* const kOp = "PlaceRowGUIStateOntoThisExpressionForm";
  const auto fail = [&](const char* why) { LogRulesError(kSource, kOp, why); };
  form.ResetDefaults();
  form.m_joinedByAnd = true;
  // The operator travels as the displayed text and becomes a code here, once, for the branches
  // that use it.
  const int op = GetCriteriaOp(state.m_choiceOneText);
  // Pass false for withNumber when the right-hand side is not the numeric entry field; the caller
  // then sets m_number or m_text itself.
  const auto measure = [&](int m, bool withNumber) {
    form.m_kind = kExprMeasure;
    form.m_measure = m;
    form.m_operator = op;
    if (withNumber) form.m_number = FieldNumber(state);
  };
  switch (menuId) {
    case 13091:
      form.m_kind = kExprAlways;
      return;
    case 13092:
      measure(kMeasureLastResponse, false);
      // The right-hand side is a picked response, so its id takes the place of a typed number. The
      // display method puts m_number back into m_selectionIdTwo.
      form.m_number = state.m_selectionIdTwo;
      return;
    case 13093:
      measure(kMeasureTypedText, false);
      // Row and form use different codes here: any directive other than kComparandParameter,
      // including an unset one, is stored as kComparandFixedText, and the display method turns
      // that into the directive kComparandFixedValue.
      if (state.m_rhsDirective == kComparandParameter) {
        form.m_text = state.m_choiceTwoText;
        form.m_comparandKind = kComparandParameter;
      } else {
        form.m_text = state.m_fieldText;
        form.m_comparandKind = kComparandFixedText;
      }
      return;
    case 13094:
      measure(kMeasureTrialRT, true);
      return;
    case 13095:
      // One menu entry stands for two measures, told apart by the rules context: 3 counts as
      // "before", 4 as the plain count. Any other context yields -1, which is caught on the next
      // line.
      measure(context == 3 ? kMeasurePresentationsBefore : context == 4 ? kMeasurePresentations : -1, true);
      if (form.m_measure < 0) fail("Failed to create trial-presentation-count criterion.");
      return;
    case 13096:
      measure(kMeasureParticipant, false);
      form.m_text = state.m_fieldText;
      return;
    case 14098:
    case 14099:
    case 14100:
      measure(kMeasureBlockStats, true);
      form.m_comparandKind = menuId == 14098   ? kComparandPercent
                             : menuId == 14099 ? kComparandCount
                                               : kComparandAverageRT;
      form.m_trialSubset = state.m_trialSubset;
      return;
    case 14101:
    case 14102:
      measure(menuId == 14101 ? kMeasureTimeInBlock : kMeasureTimeInRun, true);
      // measure() must run first, because the typed number it stores is passed on to the unit
      // translation together with the unit text.
      form.ApplyAppropriateTimeUnitTranslation(state.m_choiceTwoText, form.m_number);
      return;
    // This row says nothing about which element is meant; the submenu id in the state decides that
    // after the switch.
    case 14103:
      break;
    default:
      // For these eight entries the menu id itself is stored as the measure, and the display
      // method uses the measure as a menu id again. Renumbering them would change the meaning of
      // forms already stored.
      if (menuId >= 14090 && menuId <= 14097) {
        measure(menuId, true);
        return;
      }
      // A row names its submenu pick (tag set, level, parameter, collection) by the pick's own id.
      if (menuId > 0 && GetElementTypeFromSubmenuId(menuId) > 0) break;
      fail("Unable to create an expression matching the current menu selection.");
      return;
  }
  // The type is taken from the state's submenu id, not from menuId. The branches that follow
  // dereference the keeper whenever the type is positive, so the null test must stay ahead of
  // them; with no recognised type, the final else reports the failure instead.
  const int type = GetElementTypeFromSubmenuId(state.m_lhsSubmenuId);
  if (!keeper && type > 0) {
    fail("Unable to create an expression matching the current menu selection.");
    return;
  }
  if (type == 11) {
    form.m_kind = kExprMeasure;
    // For tags, m_elementId holds the chosen tag and m_number the tag set it was picked from. The
    // set is needed because kSameTagAsPreviousTrial names no particular tag from which the set
    // could be found later.
    form.m_elementId = state.m_selectionIdTwo;
    if (state.m_selectionIdTwo < 1 && state.m_selectionIdTwo != kSameTagAsPreviousTrial)
      fail("Panel unable to detect valid tag id. Please cancel all edits.");
    form.m_operator = op;
    form.m_number = keeper->ElemIdByTypeAndSubmenuId(11, state.m_lhsSubmenuId);
    form.m_measure = context == 4 ? kMeasureTagRules : context == 3 ? kMeasureTagCondition : -1;
    if (form.m_measure < 0) fail("Failed to create trial-tag criterion.");
  } else if (type == 3) {
    form.m_kind = kExprTrialLevel;
    // Here m_elementId is the trial level variable and m_number the level chosen for it, both as
    // ids.
    form.m_elementId = keeper->ElemIdByTypeAndSubmenuId(3, state.m_lhsSubmenuId);
    if (form.m_elementId < 1) fail("Panel unable to detect valid trial level id. Please cancel all edits.");
    form.m_operator = op;
    form.m_number = state.m_selectionIdTwo;
  } else if (type == 72 &&
             (state.m_rhsDirective == kComparandParameter || state.m_rhsDirective == kComparandFixedValue)) {
    // A parameter pick gets here only with a directive of parameter or fixed value; with any other
    // it drops to the last branch and is logged.
    form.m_kind = kExprParameter;
    form.m_parameterName = keeper->ElNameByMenuId(state.m_lhsSubmenuId);
    form.m_operator = op;
    // The form keeps the parameter by name, so its type has to be looked up in the keeper's
    // experiment. That type decides which field of the state holds a fixed value.
    const int paramType = ParamTypeByName(keeper->experiment, form.m_parameterName);
    if (state.m_rhsDirective == kComparandParameter) {
      form.m_elementId = paramType;
      form.m_comparandKind = kComparandParameter;
      form.m_text = state.m_choiceTwoText;
      if (paramType == OVParameter::Timer) AddTimerTag(form);
      return;
    }
    switch (paramType) {
      case OVParameter::Timer:
        form.m_comparandKind = kComparandFixedNumber;
        form.m_number = FieldNumber(state);
        // The number goes in before the translation, which takes it as an argument along with the
        // unit text.
        form.ApplyAppropriateTimeUnitTranslation(state.m_choiceTwoText, form.m_number);
        AddTimerTag(form);
        break;
      case OVParameter::Counter:
        form.m_comparandKind = kComparandFixedNumber;
        form.m_number = FieldNumber(state);
        break;
      case OVParameter::Response:
        form.m_comparandKind = kComparandFixedNumber;
        // The row marks "no response" with kUnsetResponse, while the form stores the SDK's id for
        // undefined, so the one is swapped for the other here and swapped back on display. The
        // same id goes into both m_number and m_elementId.
        form.m_number = form.m_elementId = state.m_selectionIdTwo == kUnsetResponse
                                               ? OrvaneSDK::OVSdkBaseResponse::GetUniqueIdForUndefined()
                                               : state.m_selectionIdTwo;
        break;
      case OVParameter::Text:
        form.m_comparandKind = kComparandFixedText;
        form.m_text = state.m_fieldText;
        break;
      default:
        fail("Left-hand parameter name did not map to any expected value. Please cancel all edits.");
    }
  } else if (type == 73) {
    form.m_kind = kExprCollection;
    // The collection function writes to the form first, so the name, number and operator assigned
    // after it take precedence over anything it may have put in those fields.
    state.m_collectionFunction.TranslateInfoOntoExpressionForm(form);
    form.m_parameterName = keeper->ElNameByMenuId(state.m_lhsSubmenuId);
    form.m_number = FieldNumber(state);
    form.m_operator = op;
  } else {
    fail("Unable to create an expression matching the current menu selection.");
  }
}

// Needs neither context nor keeper, since the parameter name comes straight from the row's first
// choice and elements from the two selection ids. An unknown menu id leaves the form at its
// defaults and is logged.
void Mappings::PlaceRowGUIStateOntoThisActionForm(int menuId, GUIDataNeededByRulesHelper state,
                                                  OrderFormForActionCreation& form) {
  form.ResetDefaults();
  // Type and operation are looked up by the outer menuId, so several entries can share this path
  // and still store different operations. The display method finds the label again from that same
  // pair.
  const auto parameter = [&](int kind) {
    form.m_kind = kind;
    form.m_parameterName = state.m_choiceOneText;
    GetParameterEnums(menuId, GLOBAL_VECTOR_ACTIONS_MENU_INFOS(), &form.m_parameterType, &form.m_operation);
  };
  const auto simple = [&](int kind, int operation = -1) {
    form.m_kind = kind;
    form.m_operation = operation;
  };
  switch (menuId) {
    case 15001:
    case 15002:
    case 15003:
    case 15011:
    case 15013:
    case 15014:
      parameter(kActParameter);
      return;
    case 15046:
    case 15047:
      parameter(kActParameter);
      // Timer actions carry a feature tag in the form; the old timer strings are taken out before
      // the new one is appended, because the reverse order would expose the new tag to the
      // remover.
      form.RemoveAnyStringsForTimerFeature503();
      form.m_featureTags += TIMER_FEATURES_503;
      return;
    case 15015:
      simple(kActClearBuiltInCollection);
      return;
    case 15016:
      simple(kActExitRun);
      return;
    case 15018:
      simple(kActExitBlock);
      // The display method recognises an exit-block action only when its target is -1, so this
      // value is part of the stored format.
      form.m_targetId = -1;
      return;
    case 15019:
      simple(kActPreviousBlock);
      return;
    case 15022:
      simple(kActRepeatBlock);
      return;
    case 15024:
      simple(kActRepeatTrial);
      return;
    case 15025:
      simple(kActSkipNextTrial);
      return;
    case 15035:
      simple(kActTrialFlow, kTrialFlowRestart);
      return;
    case 15036:
      simple(kActTrialFlow, kTrialFlowSkipRest);
      return;
    case 15044:
    case 15045:
      simple(menuId == 15044 ? kActSetTrialTag : kActSetBlockTag);
      form.m_targetId = state.m_selectionIdOne;
      form.m_secondTargetId = state.m_selectionIdTwo;
      return;
    case 15005:
    case 15006:
    case 15008:
    case 15009:
    case 15010:
      // With a parameter on the right, the kind changes to kActParameterFromParameter and m_text
      // holds the source parameter's name. Otherwise 15005 and 15006 store the field as text, and
      // the other three store it as a number.
      if (state.m_rhsDirective == kComparandParameter) {
        parameter(kActParameterFromParameter);
        form.m_text = state.m_choiceTwoText;
      } else if (menuId == 15005 || menuId == 15006) {
        parameter(kActParameter);
        form.m_text = state.m_fieldText;
      } else {
        parameter(kActParameter);
        long n = 0;
        // An empty or non-numeric field counts as 1 here, unlike the 0 that FieldNumber gives for
        // criteria; a typed "0" still stays 0.
        form.m_number = state.m_fieldText.ToLong(&n, 10) ? int32_t(n) : 1;
      }
      return;
    case 15020:
      simple(kActPresentBlock);
      form.m_targetId = state.m_selectionIdOne;
      return;
    case 15023:
      simple(kActPresentEvent);
      form.m_targetId = state.m_selectionIdOne;
      return;
    case 15038:
    case 15039:
      simple(kActTrialLevel, menuId == 15038 ? kTrialLevelNext : kTrialLevelPrevious);
      form.m_targetId = state.m_selectionIdOne;
      return;
    case 15040:
      // The user's level choice is stored directly as the operation, so its codes must stay within
      // kTrialLevelFirst to kTrialLevelSpecific for the row to be shown again.
      simple(kActTrialLevel, state.m_levelChoice);
      form.m_targetId = state.m_selectionIdOne;
      form.m_number = state.m_selectionIdTwo;
      return;
    case 15042:
      // This action shares the parameter kind but skips the table lookup, so it is told apart by
      // kOperationBackground alone and its label is fetched by id on display.
      simple(kActParameter, kOperationBackground);
      form.m_colour = state.m_colour;
      return;
    default:
      LogRulesError(kSource, "PlaceRowGUIStateOntoThisActionForm",
                    "Unable to create an action matching the current menu selection.");
  }
}

// Returns the label of the menu entry to select, or an empty string when the form cannot be shown.
// The directive stays -1 unless the action has a right-hand side that may be either a fixed value
// or a parameter.
wxString Mappings::PlaceActionFormStateOntoRowState(const OrderFormForActionCreation& form,
                                                    GUIDataNeededByRulesHelper& state, int& directive) {
  state.ResetDefaults();
  directive = -1;
  const auto label = [](int id) { return FindActionMenuLabelByMenuId(id); };
  // Reverses GetParameterEnums by searching the action table for the type and operation pair. Two
  // entries sharing a pair could not be told apart here, so a new entry needs a pair of its own.
  const auto byTypeAndOperation = [&] {
    state.m_choiceOneText = form.m_parameterName;
    return GetMenuLabelByPtPo(GLOBAL_VECTOR_ACTIONS_MENU_INFOS(), form.m_parameterType, form.m_operation);
  };
  switch (form.m_kind) {
    case kActExitRun:
      return label(15016);
    case kActTrialFlow:
      if (form.m_operation == kTrialFlowRestart) return label(15035);
      if (form.m_operation == kTrialFlowSkipRest) return label(15036);
      break;
    case kActSetTrialTag:
    case kActSetBlockTag:
      state.m_selectionIdOne = form.m_targetId;
      state.m_selectionIdTwo = form.m_secondTargetId;
      return label(form.m_kind == kActSetTrialTag ? 15044 : 15045);
    case kActSkipNextTrial:
      return label(15025);
    case kActRepeatBlock:
      return label(15022);
    case kActRepeatTrial:
      return label(15024);
    case kActClearBuiltInCollection:
      return label(15015);
    case kActParameter:
      // The operations fall into groups by what the right-hand side needs: 5, 6 and 8 to 12 need
      // nothing, 1 and 7 a text, 2 to 4 a number shown as decimal text.
      switch (form.m_operation) {
        case 5:
        case 6:
        case 8:
        case 9:
        case 10:
        case 11:
        case 12:
          return byTypeAndOperation();
        case 1:
        case 7:
          state.SetTextFieldContent(form.m_text);
          directive = kComparandFixedValue;
          return byTypeAndOperation();
        case 2:
        case 3:
        case 4:
          state.SetTextFieldContent(wxString::Format("%d", int(form.m_number)));
          directive = kComparandFixedValue;
          return byTypeAndOperation();
        case kOperationBackground:
          state.m_colour = form.m_colour;
          return label(15042);
        default:
          break;
      }
      break;
    case kActTrialLevel:
      state.m_selectionIdOne = form.m_targetId;
      if (form.m_operation == kTrialLevelNext) return label(15038);
      if (form.m_operation == kTrialLevelPrevious) return label(15039);
      // Next and previous have been dealt with above, so this range covers the entries of the
      // level drop-down. Its text is rebuilt from the operation because the form does not store
      // it.
      if (form.m_operation >= kTrialLevelFirst && form.m_operation <= kTrialLevelSpecific) {
        state.m_levelChoice = form.m_operation;
        state.m_choiceTwoText = ActionFactory::GetDropDownLabelForTrialLevelForcedTarget(form.m_operation);
        state.m_selectionIdTwo = form.m_number;
        return label(15040);
      }
      break;
    case kActParameterFromParameter:
      // These are the same five operations that take a text or number in the kActParameter case; a
      // right-hand parameter makes no sense to the row for the others.
      if (form.m_operation == 1 || form.m_operation == 2 || form.m_operation == 3 || form.m_operation == 4 ||
          form.m_operation == 7) {
        state.m_choiceTwoText = form.m_text;
        state.m_rhsDirective = directive = kComparandParameter;
        return byTypeAndOperation();
      }
      break;
    case kActPresentBlock:
      state.m_selectionIdOne = form.m_targetId;
      return label(15020);
    case kActPresentEvent:
      state.m_selectionIdOne = form.m_targetId;
      return label(15023);
    case kActPreviousBlock:
      return label(15019);
    case kActExitBlock:
      if (form.m_targetId == -1) return label(15018);
      break;
    default:
      break;
  }
  // Some cases write to the state before they know whether the operation can be shown, for example
  // the target id of a trial level action. Resetting here keeps such leftovers out of the row.
  state.ResetDefaults();
  directive = -1;
  LogRulesError(kSource, "PlaceActionFormStateOntoGUI", "Unable to display the stored action using the current GUI.");
  return wxString();
}

// Returns true when the row can be shown. Fixed menu entries come back through label; tag,
// parameter, level and collection rows leave label empty and are identified by
// state.m_lhsSubmenuId. If the element behind such a row is gone, that is logged but the result is
// still true, so callers must check the submenu id as well.
bool Mappings::PlaceExpressionFormStateOntoRowState(const ExpressionFromGUI& form, GUIDataNeededByRulesHelper& state,
                                                    boost::shared_ptr<const RulesSubmenusMadnessHelper> keeper,
                                                    wxString& label, int& directive) {
  static const char* const kOp = "PlaceExpressionFormStateOntoGUI";
  state.ResetDefaults();
  label.clear();
  directive = -1;
  // One operator code has different wordings, such as symbols or "is/is not", so the family passed
  // in has to match the texts offered on that row's page.
  const auto opText = [&](int stringsContext) {
    state.m_choiceOneText = GetCompTextByContextAndOpID(stringsContext, form.m_operator);
  };
  const auto number = [&] { state.SetTextFieldContent(wxString::Format("%d", int(form.m_number))); };
  const auto choose = [&](int id) {
    label = FindExpressionMenuLabelByMenuId(id);
    return true;
  };
  const OVExperiment* x = keeper ? keeper->experiment : nullptr;
  if (form.m_kind == kExprAlways) return choose(13091);
  if (form.m_kind == kExprMeasure) {
    switch (form.m_measure) {
      case kMeasureLastResponse:
        opText(1);
        state.m_selectionIdTwo = form.m_number;
        return choose(13092);
      case kMeasureTrialRT:
        opText(0);
        number();
        return choose(13094);
      case kMeasurePresentationsBefore:
      case kMeasurePresentations:
        // Both presentation measures lead to the same entry; which of them is stored again depends
        // on the context given when the row is saved.
        number();
        opText(0);
        return choose(13095);
      case kMeasureParticipant:
        opText(2);
        state.SetTextFieldContent(form.m_text);
        return choose(13096);
      case kMeasureTypedText:
        if (form.m_comparandKind == kComparandFixedText) {
          directive = state.m_rhsDirective = kComparandFixedValue;
          opText(2);
          state.SetTextFieldContent(form.m_text);
          return choose(13093);
        }
        if (form.m_comparandKind == kComparandParameter) {
          directive = state.m_rhsDirective = kComparandParameter;
          opText(2);
          state.m_choiceTwoText = form.m_text;
          return choose(13093);
        }
        break;
      case kMeasureBlockStats:
        // The range test, and 14100 as the remaining case, rely on kComparandPercent being the one
        // code between kComparandCount and kComparandAverageRT.
        if (form.m_comparandKind >= kComparandCount && form.m_comparandKind <= kComparandAverageRT) {
          state.m_trialSubset = form.m_trialSubset;
          number();
          opText(0);
          return choose(form.m_comparandKind == kComparandCount     ? 14099
                        : form.m_comparandKind == kComparandPercent ? 14098
                                                                    : 14100);
        }
        break;
      case kMeasureTimeInBlock:
      case kMeasureTimeInRun:
        number();
        opText(0);
        state.m_choiceTwoText = form.GetUserInterfaceStringFromTimeUnitCode();
        return choose(form.m_measure == kMeasureTimeInBlock ? 14101 : 14102);
      case kMeasureTagCondition:
      case kMeasureTagRules: {
        // The stored set counts only for kSameTagAsPreviousTrial. For a real tag the experiment is
        // asked for its current parent: with 7 stored and a parent of 9, the row shows set 9. A
        // missing tag or experiment gives 0, which is logged below.
        int tagSet = form.m_number;
        if (form.m_elementId != kSameTagAsPreviousTrial) {
          auto* tag =
              x ? dynamic_cast<OVTag*>(x->GetElementByTypeAndID(OVTagType, uint32_t(form.m_elementId))) : nullptr;
          tagSet = tag ? int(tag->GetParentTagsetID()) : 0;
        }
        state.m_lhsSubmenuId = keeper ? keeper->SubmenuIdByTypeAndOVElemId(11, tagSet) : -1;
        state.m_selectionIdTwo = form.m_elementId;
        opText(3);
        if (tagSet <= 0) LogRulesError(kSource, kOp, "Tag no longer exists.");
        return true;
      }
      default:
        if (form.m_measure >= 14090 && form.m_measure <= 14097) {
          opText(0);
          number();
          return choose(form.m_measure);
        }
    }
  } else if (form.m_kind == kExprParameter &&
             (form.m_comparandKind == kComparandParameter || form.m_comparandKind == kComparandFixedNumber ||
              form.m_comparandKind == kComparandFixedText)) {
    state.m_lhsSubmenuId = keeper ? keeper->SubmenuIdByTypeAndElName(72, form.m_parameterName) : -1;
    if (state.m_lhsSubmenuId < 1) LogRulesError(kSource, kOp, "Parameter no longer exists.");
    // An absent parameter or experiment gives -1, and then no fixed value is filled in further
    // down. The current type, not the stored comparand kind, decides where that value goes.
    const int type = x ? ParamTypeByName(x, form.m_parameterName) : -1;
    opText(GetStringsContextByParamType(type));
    if (form.m_comparandKind == kComparandParameter) {
      directive = state.m_rhsDirective = kComparandParameter;
      state.m_choiceTwoText = form.m_text;
      return true;
    }
    directive = state.m_rhsDirective = kComparandFixedValue;
    if (type == OVParameter::Timer || type == OVParameter::Counter)
      number();
    else if (type == OVParameter::Text)
      state.SetTextFieldContent(form.m_text);
    else if (type == OVParameter::Response)
      state.m_selectionIdTwo = form.m_number == OrvaneSDK::OVSdkBaseResponse::GetUniqueIdForUndefined()
                                   ? int(kUnsetResponse)
                                   : form.m_number;
    // For timers with a fixed value, m_choiceTwoText is the time unit; in the parameter case
    // above, the same field holds a parameter name.
    if (type == OVParameter::Timer) state.m_choiceTwoText = form.GetUserInterfaceStringFromTimeUnitCode();
    return true;
  } else if (form.m_kind == kExprTrialLevel) {
    state.m_lhsSubmenuId = keeper ? keeper->SubmenuIdByTypeAndOVElemId(3, form.m_elementId) : -1;
    if (state.m_lhsSubmenuId < 1) LogRulesError(kSource, kOp, "Trial level variable no longer exists.");
    state.m_selectionIdTwo = form.m_number;
    opText(1);
    return true;
  } else if (form.m_kind == kExprCollection) {
    state.m_lhsSubmenuId = keeper ? keeper->SubmenuIdByTypeAndElName(73, form.m_parameterName) : -1;
    if (state.m_lhsSubmenuId < 1) LogRulesError(kSource, kOp, "Collection no longer exists.");
    // A collection criterion reuses general form fields: the comparand kind is the function type,
    // m_elementId the tag, and any nonzero m_measure means correct. The negation exists only as a
    // marker within the feature tags.
    CollectionFunctionInfo& f = state.m_collectionFunction;
    f.m_functionType = form.m_comparandKind;  // codes 2 and 3 are kept as stored
    f.m_tagId = form.m_elementId;
    f.m_correct = form.m_measure != 0;
    f.m_doesNotContain = form.m_featureTags.Contains(COLLFUNC_NOT_CONT);
    opText(0);
    number();
    return true;
  }
  // Reached by unknown kinds and by measures whose comparand or code matched no case. The label is
  // still empty, as choose() returns straight after setting it.
  state.ResetDefaults();
  directive = -1;
  LogRulesError(kSource, kOp, "Unable to display the stored criterion using the current GUI.");
  return false;
}

}  // namespace Orvane
