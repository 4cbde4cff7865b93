// The vocabularies of rule rows: menus per rules context, lookups, operators, the submenus of
// experiment content and the forms a fresh row starts with.
#include <gtest/gtest.h>

#include <functional>

#include <wx/choice.h>
#include <wx/frame.h>

#include "HelpersToPopulateGuiUsingExperimentContent.h"
#include "ModelFixtures.h"
#include "OVCore/OVExperiment.h"
#include "RulesConfigMultidimensionalStructures.h"
#include "GUIDataNeededByRulesHelper.h"
#include "RulesHelperMappingsLHS_To_RHS_AndMore.h"
#include "OVCore/RulesStoredForms.h"
#include "OrvaneSDK/OVSdkResponse.h"
#include "WxTestEnvironment.h"

WX_TEST_ENVIRONMENT_GUI();

using namespace Orvane;
using Mappings = RulesHelperMappingsFromLeftSideToRightSideAndMore;

namespace {

// The labels of a menu, "-" for separators, "[x]" after disabled items, ">" before submenus.
std::string Describe(const wxMenu* m) {
  // Builds one string in menu order, so a single comparison covers labels, order, separators and
  // disabled state together. Submenus are only marked, not entered; a test that wants their
  // content calls this again on the submenu.
  std::string s;
  for (const wxMenuItem* item : m->GetMenuItems()) {
    if (!s.empty()) s += "|";
    // Separators are written and left here, before the label is read, so they never get the
    // submenu or disabled marks.
    if (item->IsSeparator()) {
      s += "-";
      continue;
    }
    s += (item->IsSubMenu() ? ">" : "") + item->GetItemLabelText().utf8_string();
    if (!item->IsEnabled()) s += "[x]";
  }
  return s;
}

// Collects the messages logged while an object of it is in scope. Tests that judge one call or one
// case make it just before, so messages from earlier steps are not counted.
struct Logs : OVTest::LogCapture {};

}  // namespace

// Builds menus without an experiment, so only the fixed items and their filtering by context are
// judged. Contexts are plain numbers, and the same table gives a different menu for each.
TEST(RulesVocabulary, MenusOfAContext) {
  // The result carries two menus: index 0 has the items of the context asked for, index 1 the full
  // set, which also holds items that the context hides.
  auto criteria = GetMenuForContext(nullptr, 1, GLOBAL_VECTOR_CRITERIA_MENU_INFOS());
  ASSERT_EQ(criteria->menus->size(), 2u);
  EXPECT_EQ(Describe((*criteria->menus)[0]),
            "Always|-|Last participant response|Last text typed by participant|Participant name|-|>Parameter|"
            ">Trial Level|-|Percentage of trials presented in block|Number of trials presented in block|"
            "Average RT of trials presented in this block|-|Time since start of block|Time since start of experiment");
  // The placeholder exists only in the full menu, disabled.
  EXPECT_NE(Describe((*criteria->menus)[1]).find("Dynamic Element[x]"), std::string::npos);
  EXPECT_EQ(Describe((*criteria->menus)[0]).find("Dynamic Element"), std::string::npos);

  // Context 5 offers actions on the running trial, such as restarting it, but not leaving the
  // experiment, hence the two opposite searches on this one string.
  auto feedback = GetMenuForContext(nullptr, 5, GLOBAL_VECTOR_ACTIONS_MENU_INFOS());
  const std::string v = Describe((*feedback->menus)[0]);
  // Compares one stretch of the menu, separators included: an item added, lost or moved inside it
  // fails the test, while items outside it may change. The whole menu is printed on failure.
  EXPECT_NE(
      v.find("Pause timer|-|Add trial to collection|-|Present event|Restart trial|Skip remaining events in trial|-|"),
      std::string::npos)
      << v;
  EXPECT_EQ(v.find("Exit experiment"), std::string::npos);

  // Without an experiment each submenu holds only its disabled empty item.
  const wxMenuItem* tags = (*criteria->menus)[0]->FindItem(13399);
  // Stops the test here when the item or its submenu is missing, since the next line would use a
  // null pointer.
  ASSERT_TRUE(tags && tags->GetSubMenu());
  EXPECT_EQ(Describe(tags->GetSubMenu()), "No trial levels available[x]");
  // The string lists the contexts that allow an item: 3 is not among 1, 2, 3's neighbours 5 and so
  // on, and is refused. 999 is let through although it is not listed either.
  EXPECT_TRUE(ItemIsAllowedInCurrentContext("1235", 999));
  EXPECT_FALSE(ItemIsAllowedInCurrentContext("1235", 3));
}

// Checks the small tables between menu ids, parameter types, operations and operator texts, and
// above all what each gives for a key it does not hold: a bracketed label, an error text, -1 or
// -99.
TEST(RulesVocabulary, LookupsAndOperators) {
  const auto& actions = GLOBAL_VECTOR_ACTIONS_MENU_INFOS();
  // The label depends on type and operation together: operation 5 reads "Reset parameter" for type
  // 0 but "Clear collection" for type 2201.
  EXPECT_EQ(GetMenuLabelByPtPo(actions, 0, 5), "Reset parameter");
  EXPECT_EQ(GetMenuLabelByPtPo(actions, 2201, 5), "Clear collection");
  EXPECT_EQ(GetMenuLabelByPtPo(actions, 2101, 11), "Start timer");
  EXPECT_EQ(GetMenuLabelByPtPo(actions, 1, 1), "[unknown parameter-related option]");
  EXPECT_EQ(FindActionMenuLabelByMenuId(15004), "[unknown option]");
  EXPECT_EQ(MapExprMenuToBookPage().at(13092), 29u);
  EXPECT_EQ(MapActionMenuToBookPage().count(0), 0u);
  // 15016 gives -1 twice and logs nothing, while 15004, an id the action table does not know,
  // gives -99 twice and a message. The two results must stay distinct.
  struct Case {
    int menuId, type, operation;
    bool logs;
  } cases[] = {{15002, 2103, 6, false}, {15016, -1, -1, false}, {15004, -99, -99, true}};
  for (auto c : cases) {
    // Made anew for each case, so that a message from one case cannot satisfy or spoil the check
    // of the next.
    Logs logs;
    // No case expects 0, so a lookup that left either output unwritten would fail.
    int type = 0, operation = 0;
    GetParameterEnums(c.menuId, actions, &type, &operation);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(operation, c.operation);
    EXPECT_EQ(logs.Contains("Global configuration did not contain parameter id numbers for menu 15004."), c.logs);
  }
  EXPECT_TRUE(LHS_MenuIdBelongsToSetThatAllowsParameterOnRHS(13093));
  EXPECT_FALSE(LHS_MenuIdBelongsToSetThatAllowsParameterOnRHS(15011));

  // The text is converted explicitly because a plain narrow literal could be read in the encoding
  // of the current locale and then not match.
  EXPECT_EQ(GetCompText(5), wxString::FromUTF8("\xe2\x89\xa0"));
  EXPECT_EQ(GetCompText(14), "error.error.error.error.error.error.error.error");
  // The first argument picks the wording, the second the operator: operator 0 reads "=" in wording
  // 0 and "is" in wording 1. A pair without a text, such as 1 and 2 below, gives an error text
  // instead of an empty one.
  EXPECT_EQ(GetCompTextByContextAndOpID(0, 0), "=");
  EXPECT_EQ(GetCompTextByContextAndOpID(1, 0), "is");
  EXPECT_EQ(GetCompTextByContextAndOpID(2, 1), "is not equal to");
  EXPECT_EQ(GetCompTextByContextAndOpID(3, 1), "is not set to");
  EXPECT_EQ(GetCompTextByContextAndOpID(1, 2), "error-error-error-error-error-error-error-error");
  // The way back from text to operator number. Different wordings of one operator share a number,
  // so "is set to" gives 0 just as "=" and "is" are made from 0. The match is case sensitive: "Is"
  // gives -1.
  EXPECT_EQ(GetCriteriaOp("is set to"), 0);
  EXPECT_EQ(GetCriteriaOp("ends with"), 7);
  EXPECT_EQ(GetCriteriaOp("Is"), -1);
  {
    Logs logs;
    EXPECT_EQ(GetStringsContextByParamType(2102), 0);
    // Must be checked before the next call, which logs into the same capture.
    EXPECT_TRUE(logs.messages.empty());
    EXPECT_EQ(GetStringsContextByParamType(2201), -1);
    EXPECT_TRUE(logs.Contains("Type 2201 is unrecognized in the mappings to string context."));
  }
}

// Checks the edges of the id ranges that encode an element type, and how an operator list keeps or
// drops the selection when it is filled again.
TEST(RulesVocabulary, SubmenuRangesAndOperatorChoices) {
  // The range of a submenu id tells the element type, so the tests sit on the borders: 25999 still
  // belongs to type 11 and 26000 already to type 3; 28999 is type 73 and 29000 belongs to none.
  EXPECT_EQ(Mappings::GetElementTypeFromSubmenuId(25999), 11);
  EXPECT_EQ(Mappings::GetElementTypeFromSubmenuId(26000), 3);
  EXPECT_EQ(Mappings::GetElementTypeFromSubmenuId(28999), 73);
  EXPECT_EQ(Mappings::GetElementTypeFromSubmenuId(29000), -1);
  {
    Logs logs;
    EXPECT_EQ(Mappings::GetElementTypeFromSubmenuId(-4), -1);
    // The type lookup takes a negative id silently, while the tags test below logs it; the order
    // of the checks keeps the two apart.
    EXPECT_TRUE(logs.messages.empty());
    EXPECT_FALSE(Mappings::TheIdBelongsToTagsSubmenu(-4));
    EXPECT_TRUE(logs.Contains("Negative menu id not allowed."));
  }
  // Top-level windows are made with new and ended with Destroy(), which also destroys their
  // children, so neither the frame nor the choice is deleted by hand.
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "rules");
  wxChoice* choice = new wxChoice(frame, wxID_ANY);
  Mappings::PrepareChoiceControl_GtLt(choice);
  choice->SetSelection(0);  // "<"
  // Refilling keeps the selected text when the new list has it too: "<" is chosen from the shorter
  // list and is still selected in the longer one, whatever its new position.
  Mappings::PrepareChoiceControl_EqGtLt(choice);
  EXPECT_EQ(choice->GetStringSelection(), "<");
  // Goes through a list that has no "<", so the old selection cannot be carried over and the next
  // refill settles on "=".
  Mappings::PrepareChoiceControl_IsIsNot(choice);
  Mappings::PrepareChoiceControl_EqGtLt(choice);
  EXPECT_EQ(choice->GetStringSelection(), "=");
  Mappings::PrepareChoiceControl_StringFunc(choice);
  EXPECT_EQ(choice->GetCount(), 6u);
  frame->Destroy();
}

TEST(RulesVocabulary, ExperimentContentInSubmenusAndChoices) {
  OVExperiment x;
  // The first entry spells out the pair type and the braced ones take it from there. The
  // collection stands between the two others on purpose of order: the menu below must move it
  // behind a separator, giving count, words, then bag.
  for (auto [name, type] : {std::pair<const char*, int>{"count", OVParameter::Counter},
                            {"bag", OVParameter::CollectionOfTrials},
                            {"words", OVParameter::Text}}) {
    auto* p = new OVParameter(&x);
    p->SetName(name);
    p->m_paramType = type;
    x.AddNewElement(p);
  }
  auto keeper = Mappings::GetExtendedMenu(&x, 4, false);
  const wxMenuItem* params = (*keeper->menus)[0]->FindItem(13299);
  ASSERT_TRUE(params && params->GetSubMenu());
  EXPECT_EQ(Describe(params->GetSubMenu()), "count|words|-|bag");
  // The number within the 27000 range follows the order of all parameters, not the place in the
  // menu: words was added third and is 27002, though it shows second.
  EXPECT_EQ(params->GetSubMenu()->FindItem(27002)->GetItemLabelText(), "words");
  // Collections have their own range, where bag is 28000. Its place in the other range stays a
  // gap, so 27001 has no name.
  EXPECT_EQ(keeper->ElNameByMenuId(28000), "bag");
  EXPECT_EQ(keeper->ElNameByMenuId(27001), "");
  // The experiment has no tag set, so there is no element behind the first id of that range, and
  // the submenu below holds only its disabled line.
  EXPECT_EQ(keeper->ElemIdByTypeAndSubmenuId(11, 25000), -1);
  const wxMenuItem* tags = (*keeper->menus)[0]->FindItem(13199);
  EXPECT_EQ(Describe(tags->GetSubMenu()), "No tags available[x]");

  // Filling choices before there is an experiment does nothing.
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "rules");
  wxChoice* choice = new wxChoice(frame, wxID_ANY);
  // A marker entry: a filler that cleared the list before noticing the null experiment would leave
  // a count of 0.
  choice->Append("kept");
  ExperimentContentGuiHelpers::DoNameAndIDForOVItems(nullptr, OVBlockType, {}, choice);
  EXPECT_EQ(choice->GetCount(), 1u);
  // The entry was appended but never selected, so there is no prior choice to preserve and the
  // helper answers its marker instead.
  EXPECT_EQ(ExperimentContentGuiHelpers::PriorChoicePreservationHelper(choice),
            ExperimentContentGuiHelpers::SelectionMarker());
  // None of the three parameters is a timer, so the list falls back to the text given for that
  // case and is disabled, leaving nothing to pick.
  ExperimentContentGuiHelpers::PutSubsetOfParametersOnChoiceDropdown(&x, choice, OVParameter::Timer, "", "(none)");
  EXPECT_EQ(choice->GetStringSelection(), "(none)");
  EXPECT_FALSE(choice->IsEnabled());
  frame->Destroy();
}

// Checks the forms that new rows start from. The criterion form comes back as a reference to one
// shared object, so the order of calls matters.
TEST(RulesVocabulary, FreshRowForms) {
  const ExpressionFromGUI& first = Mappings::GetFormForExpressionRowDefaults(true);
  EXPECT_EQ(first.m_kind, kExprAlways);
  // This call rewrites the object that the first reference also points to, which is why the kind
  // was checked before it. Code that needs both forms must copy the first.
  const ExpressionFromGUI& other = Mappings::GetFormForExpressionRowDefaults(false);
  EXPECT_EQ(&first, &other);
  EXPECT_EQ(other.m_kind, kExprMeasure);
  EXPECT_EQ(other.m_measure, kMeasureTimeInBlock);
  EXPECT_EQ(other.m_number, 0);
  EXPECT_EQ(other.m_operator, kOpLess);  // the time page offers "<" and ">" only
  EXPECT_EQ(other.m_featureTags, TIMEUNITS_MILLIS);
  const OrderFormForActionCreation& action = Mappings::GetFormForActionRowDefaults();
  EXPECT_EQ(action.m_kind, kActParameter);
  // Type 0 with operation 5 is the pair whose label is "Reset parameter", so that is the action a
  // fresh row shows.
  EXPECT_EQ(action.m_parameterType, 0);
  EXPECT_EQ(action.m_operation, 5);
}

// Follows the text a row remembers while its pages change, then the texts and form values made
// from a function on a collection of trials.
TEST(RulesVocabulary, RowValueStateAndCollectionFunction) {
  GUIDataNeededByRulesHelper state;
  EXPECT_EQ(state.GetOriginalValueOrElseThis("1"), "1");
  // Blanks are kept as the field's content but do not count as its first text. Then "12" becomes
  // the first text and "7" replaces only the content, so the original value asked for below is
  // "12", not the fallback "1".
  state.SetTextFieldContent("  ");
  EXPECT_EQ(state.m_fieldText, "  ");
  EXPECT_TRUE(state.m_firstFieldText.empty());
  state.SetTextFieldContent("12");
  state.SetTextFieldContent("7");
  EXPECT_EQ(state.m_fieldText, "7");
  EXPECT_EQ(state.GetOriginalValueOrElseThis("1"), "12");
  GUIDataNeededByRulesHelper copy = state;
  copy.m_fieldText = "9";
  EXPECT_EQ(state.m_fieldText, "7");
  state.ResetDefaults();
  EXPECT_EQ(state.m_levelChoice, 0);
  EXPECT_EQ(state.m_collectionFunction.m_functionType, 5);

  OVExperiment x;
  CollectionFunctionInfo f;
  f.m_functionType = 0;
  // No tag in the empty experiment has this id, so the summaries must name a missing tag rather
  // than fail.
  f.m_tagId = 4242;
  EXPECT_EQ(f.GetSummaryDescription(&x), "num. trials tagged {missing tag}");
  f.m_functionType = 1;
  EXPECT_EQ(f.GetSummaryDescription(&x), "% trials tagged {missing tag}");
  f.m_functionType = 4;
  EXPECT_EQ(f.GetSummaryDescription(&x), "average reation time");
  ExpressionFromGUI form;
  // Starts from the opposite flag, so the check below shows that the translation replaces it
  // rather than leaving it as it was.
  form.m_featureTags = COLLFUNC_NOT_CONT;
  CollectionFunctionInfo().TranslateInfoOntoExpressionForm(form);
  EXPECT_EQ(form.m_comparandKind, 5);
  EXPECT_EQ(form.m_elementId, -1);
  EXPECT_EQ(form.m_measure, 1);
  EXPECT_EQ(form.m_featureTags, COLLFUNC_YES_CONT);
}

// Turns row states into criterion forms, one case per kind of row. The same menu id can give
// another measure in another context, and unusable input must end in a defined value.
TEST(RulesVocabulary, CriteriaRowsBecomeForms) {
  OVExperiment x;
  for (auto [name, type] :
       {std::pair<const char*, int>{"clock", OVParameter::Timer}, {"answer", OVParameter::Response}}) {
    auto* p = new OVParameter(&x);
    p->SetName(name);
    p->m_paramType = type;
    x.AddNewElement(p);
  }
  auto* tags = new OVTagSet(&x);
  tags->SetName("colour");
  x.AddNewElement(tags);
  // Made after the elements are added, since the cases name them by submenu id: 25000 is colour,
  // 27000 clock and 27001 answer.
  boost::shared_ptr<const RulesSubmenusMadnessHelper> keeper = Mappings::GetExtendedMenu(&x, 4, false);
  struct Case {
    const char* what;
    int menuId, context;
    std::function<void(GUIDataNeededByRulesHelper&)> edit;
    std::function<void(const ExpressionFromGUI&)> check;
    // An empty string demands that nothing at all is logged, not merely that no message is
    // expected.
    const char* logs;
  };
  const Case cases[] = {
      {"presentations in a condition", 13095, 3,
       [](auto& s) {
         s.m_choiceOneText = "<";
         s.m_fieldText = "3";
       },
       [](auto& f) {
         // Menu id 13095 depends on the context: 3 counts presentations before, 4 uses the plain
         // count, and 2 has no such measure, so it leaves -1 and logs a message.
         EXPECT_EQ(f.m_measure, kMeasurePresentationsBefore);
         EXPECT_EQ(f.m_number, 3);
         EXPECT_EQ(f.m_operator, kOpLess);
       },
       ""},
      {"presentations in rules", 13095, 4,
       [](auto& s) {
         s.m_choiceOneText = "<";
         s.m_fieldText = "3";
       },
       [](auto& f) { EXPECT_EQ(f.m_measure, kMeasurePresentations); }, ""},
      {"presentations in block rules", 13095, 2, [](auto&) {}, [](auto& f) { EXPECT_EQ(f.m_measure, -1); },
       "Failed to create trial-presentation-count criterion."},
      {"number then letters, unknown operator", 13094, 4,
       [](auto& s) {
         // Leading digits are not enough: "12ab" gives 0, not 12. The unknown operator gives -1,
         // and neither is logged.
         s.m_fieldText = "12ab";
         s.m_choiceOneText = "~";
       },
       [](auto& f) {
         EXPECT_EQ(f.m_number, 0);
         EXPECT_EQ(f.m_operator, -1);
       },
       ""},
      {"time in seconds", 14102, 1,
       [](auto& s) {
         s.m_fieldText = "2";
         s.m_choiceTwoText = "seconds";
       },
       [](auto& f) {
         EXPECT_EQ(f.m_featureTags, TIMEUNITS_SECS);
         EXPECT_EQ(f.m_measure, kMeasureTimeInRun);
       },
       ""},
      {"same tag as the previous trial", 14103, 4,
       [](auto& s) {
         s.m_lhsSubmenuId = 25000;
         s.m_selectionIdTwo = kSameTagAsPreviousTrial;
         s.m_choiceOneText = "is set to";
       },
       [&](auto& f) {
         // In a tag rule m_elementId holds the tag wanted, here a special value for the previous
         // trial's tag, and m_number holds the id of the tag set instead of a typed number.
         EXPECT_EQ(f.m_elementId, int(kSameTagAsPreviousTrial));
         EXPECT_EQ(f.m_number, int(tags->GetElementID()));
         EXPECT_EQ(f.m_measure, kMeasureTagRules);
       },
       ""},
      {"timer against a parameter", 14103, 4,
       [](auto& s) {
         s.m_lhsSubmenuId = 27000;
         // 882 puts another parameter on the right side and 881 a typed value. For the timer this
         // decides whether m_elementId becomes 2101 or stays -1.
         s.m_rhsDirective = 882;
         s.m_choiceTwoText = "other";
       },
       [](auto& f) {
         EXPECT_EQ(f.m_elementId, 2101);
         EXPECT_EQ(f.m_featureTags, TIMER_EXPR_503);
       },
       ""},
      {"timer against a value", 14103, 4,
       [](auto& s) {
         s.m_lhsSubmenuId = 27000;
         s.m_rhsDirective = 881;
         s.m_fieldText = "5";
         s.m_choiceTwoText = "minutes";
       },
       [](auto& f) {
         EXPECT_EQ(f.m_elementId, -1);
         // The time unit and the timer marker are added into one number. Against a parameter there
         // is no unit, so the marker stands alone.
         EXPECT_EQ(f.m_featureTags, TIMEUNITS_MIN + TIMER_EXPR_503);
       },
       ""},
      {"response unset", 14103, 4,
       [](auto& s) {
         s.m_lhsSubmenuId = 27001;
         s.m_rhsDirective = 881;
         // -2 is the selection for an unset response; the form stores the SDK's id for undefined
         // in both fields instead.
         s.m_selectionIdTwo = -2;
       },
       [](auto& f) {
         EXPECT_EQ(f.m_number, OrvaneSDK::OVSdkBaseResponse::GetUniqueIdForUndefined());
         EXPECT_EQ(f.m_elementId, f.m_number);
       },
       ""},
      {"unmapped id", 15001, 4, [](auto&) {}, [](auto& f) { EXPECT_EQ(f.m_kind, -1); },
       "Unable to create an expression matching the current menu selection."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Logs logs;
    GUIDataNeededByRulesHelper state;
    c.edit(state);
    ExpressionFromGUI form;
    // Set to false beforehand so that the check after the call proves the function wrote it.
    form.m_joinedByAnd = false;
    Mappings::PlaceRowGUIStateOntoThisExpressionForm(c.menuId, state, form, c.context, keeper);
    EXPECT_TRUE(form.m_joinedByAnd);
    c.check(form);
    if (*c.logs)
      EXPECT_TRUE(logs.Contains(c.logs));
    else
      EXPECT_TRUE(logs.messages.empty()) << logs.messages[0];
  }
}

// Turns row states into action forms, then shows that a form left without a kind is refused as a
// whole when the rules are built.
TEST(RulesVocabulary, ActionRowsBecomeFormsAndUnmappedOnesAreRefused) {
  struct Case {
    int menuId, directive;
    const char* field;
    int kind, operation, type, number;
  } cases[] = {
      {15001, -1, "", kActParameter, 5, 0, -1},
      {15046, -1, "", kActParameter, 11, 2101, -1},
      {15008, 881, "12x", kActParameter, 2, 2102, 1},  // not a number: 1
      {15009, 881, "4", kActParameter, 3, 2102, 4},
      {15006, 882, "", kActParameterFromParameter, 7, 2104, -1},
      {15035, -1, "", kActTrialFlow, kTrialFlowRestart, -1, -1},
      {15036, -1, "", kActTrialFlow, kTrialFlowSkipRest, -1, -1},
      {15042, -1, "", kActParameter, kOperationBackground, -1, -1},
      {15024, -1, "", kActRepeatTrial, -1, -1, -1},
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.menuId);
    GUIDataNeededByRulesHelper state;
    // With 881 the typed field is used, so "4" gives the number 4. With 882 the row 15006 changes
    // its kind to kActParameterFromParameter and the number stays -1.
    state.m_rhsDirective = c.directive;
    state.m_fieldText = c.field;
    state.m_choiceOneText = "p";
    OrderFormForActionCreation form;
    Mappings::PlaceRowGUIStateOntoThisActionForm(c.menuId, state, form);
    EXPECT_EQ(form.m_kind, c.kind);
    EXPECT_EQ(form.m_operation, c.operation);
    EXPECT_EQ(form.m_parameterType, c.type);
    EXPECT_EQ(form.m_number, c.number);
  }
  Logs logs;
  GUIDataNeededByRulesHelper state;
  OrderFormForActionCreation unmapped;
  Mappings::PlaceRowGUIStateOntoThisActionForm(15004, state, unmapped);
  EXPECT_TRUE(logs.Contains("Unable to create an action matching the current menu selection."));
  EXPECT_EQ(unmapped.m_kind, -1);
  // Filled beforehand so the last check can tell that a refused build leaves the caller's bytes
  // alone.
  std::vector<uint8_t> stored = {9};
  wxString error;
  EXPECT_FALSE(ActionFactory::BuildFromForms({unmapped}, 4, stored, error));
  EXPECT_EQ(error, "Row 1 of the trial rules has no choice the model knows; nothing was stored.");
  EXPECT_EQ(stored, std::vector<uint8_t>{9});
}

// Every action row, made into a form, shown again on a row and made into a form once more, gives
// the same form and the row's own label.
TEST(RulesVocabulary, StoredActionsShowOnTheirRows) {
  for (const RulesComponentRowsInfo& row : GLOBAL_VECTOR_ACTIONS_MENU_INFOS()) {
    if (row.menuId == 0) continue;
    for (int directive : {881, 882}) {
      SCOPED_TRACE(row.label + wxString::Format(" %d", directive));
      // Fills fields for all kinds of rows at once, as the menu id decides which of them the form
      // takes. Values that a row ignores must not disturb the round trip.
      GUIDataNeededByRulesHelper state;
      state.m_choiceOneText = "target";
      state.m_choiceTwoText = "source";
      state.m_rhsDirective = directive;
      state.m_fieldText = "7";
      state.m_selectionIdOne = 3;
      state.m_selectionIdTwo = row.menuId == 15040 ? int(kRandomLevel) : 4;
      state.m_levelChoice = kTrialLevelRandom;
      state.m_colour = wxColour(1, 2, 3);
      OrderFormForActionCreation form;
      Mappings::PlaceRowGUIStateOntoThisActionForm(row.menuId, state, form);
      GUIDataNeededByRulesHelper shown;
      int shownDirective = 0;
      const wxString label = Mappings::PlaceActionFormStateOntoRowState(form, shown, shownDirective);
      EXPECT_EQ(label, row.label);
      // A negative directive means that the stored form does not tell which one was used; the
      // original is then put back so that both forms are made under the same conditions.
      shown.m_rhsDirective = shownDirective < 0 ? directive : shownDirective;
      OrderFormForActionCreation again;
      Mappings::PlaceRowGUIStateOntoThisActionForm(row.menuId, shown, again);
      // The forms are compared, not the row states, because a state also holds values that this
      // action never stored.
      EXPECT_TRUE(again == form);
    }
  }
  Logs logs;
  OrderFormForActionCreation odd;
  odd.m_kind = kActExitBlock;
  odd.m_targetId = 5;
  GUIDataNeededByRulesHelper state;
  int directive = 0;
  // An empty label is how this function reports a form that no row can show; the criterion
  // counterpart returns false instead.
  EXPECT_TRUE(Mappings::PlaceActionFormStateOntoRowState(odd, state, directive).empty());
  EXPECT_TRUE(logs.Contains("Unable to display the stored action using the current GUI."));
}

// Criteria rows made into forms and shown again give back the same form.
TEST(RulesVocabulary, StoredCriteriaShowOnTheirRows) {
  OVExperiment x;
  auto* timer = new OVParameter(&x);
  timer->SetName("clock");
  timer->m_paramType = OVParameter::Timer;
  x.AddNewElement(timer);
  auto* bag = new OVParameter(&x);
  bag->SetName("bag");
  bag->m_paramType = OVParameter::CollectionOfTrials;
  x.AddNewElement(bag);
  auto* set = new OVTagSet(&x);
  set->SetName("colour");
  x.AddNewElement(set);
  OVTag* red = set->AddTag("red");
  ASSERT_TRUE(red);
  // The ids used below depend on the elements added above: clock is 27000, colour is 25000, and
  // bag is 28000 although it is the second parameter.
  boost::shared_ptr<const RulesSubmenusMadnessHelper> keeper = Mappings::GetExtendedMenu(&x, 4, false);
  struct Case {
    int menuId;
    std::function<void(GUIDataNeededByRulesHelper&)> edit;
  };
  const Case cases[] = {
      {13091, [](auto&) {}},
      {13092,
       [](auto& s) {
         s.m_choiceOneText = "is not";
         s.m_selectionIdTwo = -2;
       }},
      {13093,
       [](auto& s) {
         s.m_choiceOneText = "contains";
         s.m_fieldText = "yes";
         s.m_rhsDirective = 881;
       }},
      {13095,
       [](auto& s) {
         s.m_choiceOneText = "<";
         s.m_fieldText = "3";
       }},
      {14098,
       [](auto& s) {
         s.m_choiceOneText = ">";
         s.m_fieldText = "50";
         s.m_trialSubset.m_rangeKind = 1;
       }},
      {14101,
       [](auto& s) {
         s.m_choiceOneText = "<";
         s.m_fieldText = "2";
         s.m_choiceTwoText = "minutes";
       }},
      {14103,
       [&](auto& s) {
         s.m_lhsSubmenuId = 25000;
         // The id is only known once the tag exists, so this case captures by reference and reads
         // it when run.
         s.m_selectionIdTwo = int(red->GetElementID());
         s.m_choiceOneText = "is set to";
       }},
      {14103,
       [](auto& s) {
         s.m_lhsSubmenuId = 27000;
         s.m_rhsDirective = 881;
         s.m_fieldText = "9";
         s.m_choiceOneText = ">";
         s.m_choiceTwoText = "seconds";
       }},
      {14103,
       [](auto& s) {
         s.m_lhsSubmenuId = 28000;
         s.m_collectionFunction.m_functionType = 3;  // no longer offered, kept as stored
         s.m_collectionFunction.m_doesNotContain = true;
         s.m_fieldText = "10";
         s.m_choiceOneText = "=";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menuId);
    GUIDataNeededByRulesHelper state;
    c.edit(state);
    ExpressionFromGUI form;
    Mappings::PlaceRowGUIStateOntoThisExpressionForm(c.menuId, state, form, 4, keeper);
    GUIDataNeededByRulesHelper shown;
    wxString label;
    int directive = 0;
    ASSERT_TRUE(Mappings::PlaceExpressionFormStateOntoRowState(form, shown, keeper, label, directive));
    // 14103 serves tag sets, timers and collections alike, so its label is not compared with one
    // looked up by menu id.
    if (c.menuId != 14103) {
      EXPECT_EQ(label, FindExpressionMenuLabelByMenuId(c.menuId));
    }
    ExpressionFromGUI again;
    // Unlike in the action test, the directive is not copied into the state first: what the
    // function wrote into the state must be enough to make the same form.
    Mappings::PlaceRowGUIStateOntoThisExpressionForm(c.menuId, shown, again, 4, keeper);
    EXPECT_TRUE(again == form) << again.m_featureTags << " / " << form.m_featureTags;
  }
  Logs logs;
  ExpressionFromGUI seven;
  seven.m_kind = 7;
  GUIDataNeededByRulesHelper state;
  wxString label;
  int directive = 0;
  EXPECT_FALSE(Mappings::PlaceExpressionFormStateOntoRowState(seven, state, keeper, label, directive));
  EXPECT_TRUE(logs.Contains("Unable to display the stored criterion using the current GUI."));
}
