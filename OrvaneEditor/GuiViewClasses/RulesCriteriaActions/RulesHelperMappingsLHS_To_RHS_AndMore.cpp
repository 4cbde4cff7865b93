#include "RulesHelperMappingsLHS_To_RHS_AndMore.h"

#include <initializer_list>

#include "HelpersToPopulateGuiUsingExperimentContent.h"

namespace Orvane {

namespace {

const char* const kSource = "GuiViewClasses/RulesCriteriaActions/RulesHelperMappingsLHS_To_RHS_AndMore";

bool InRange(int id, int base, const char* function)
{
    if (id < 0) {
        LogRulesError(kSource, function, "Negative menu id not allowed.");
        return false;
    }
    return id >= base && id < base + 1000;
}

void FillOperators(wxChoice* choice, std::initializer_list<int> operatorIds)
{
    const wxString before = ExperimentContentGuiHelpers::PriorChoicePreservationHelper(choice);
    choice->Clear();
    for (int id : operatorIds)
        choice->Append(GetCompText(id));
    ExperimentContentGuiHelpers::SelectionRestorationHelper(choice, before);
}

} // namespace

using Mappings = RulesHelperMappingsFromLeftSideToRightSideAndMore;

bool Mappings::TheIdBelongsToTagsSubmenu(int id) { return InRange(id, 25000, "TheIdBelongsToTagsSubmenu"); }
bool Mappings::TheIdBelongsToTrialLevelSubmenu(int id) { return InRange(id, 26000, "TheIdBelongsToTrialLevelSubmenu"); }
bool Mappings::TheIdBelongsToScalarParameterSubmenu(int id)
{
    return InRange(id, 27000, "TheIdBelongsToScalarParameterSubmenu");
}
bool Mappings::TheIdBelongsToCollParameterSubmenu(int id)
{
    return InRange(id, 28000, "TheIdBelongsToCollParameterSubmenu");
}

int Mappings::GetElementTypeFromSubmenuId(int id)
{
    if (id <= 0)
        return -1;
    if (TheIdBelongsToTagsSubmenu(id))
        return 11;
    if (TheIdBelongsToScalarParameterSubmenu(id))
        return 72;
    if (TheIdBelongsToCollParameterSubmenu(id))
        return 73;
    if (TheIdBelongsToTrialLevelSubmenu(id))
        return 3;
    return -1;
}

void Mappings::PrepareChoiceControl_EqGtLt(wxChoice* c) { FillOperators(c, {2, 4, 3}); }
void Mappings::PrepareChoiceControl_GtLt(wxChoice* c) { FillOperators(c, {4, 3}); }
void Mappings::PrepareChoiceControl_SetNotSet(wxChoice* c) { FillOperators(c, {12, 13}); }
void Mappings::PrepareChoiceControl_IsIsNot(wxChoice* c) { FillOperators(c, {0, 1}); }
void Mappings::PrepareChoiceControl_StringFunc(wxChoice* c) { FillOperators(c, {6, 7, 8, 9, 10, 11}); }

boost::shared_ptr<RulesSubmenusMadnessHelper> Mappings::GetExtendedMenu(OVExperiment* experiment, int context,
                                                                        bool isAction)
{
    return GetMenuForContext(experiment, context,
                             isAction ? GLOBAL_VECTOR_ACTIONS_MENU_INFOS() : GLOBAL_VECTOR_CRITERIA_MENU_INFOS());
}

const ExpressionFromGUI& Mappings::GetFormForExpressionRowDefaults(bool veryFirstRow)
{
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

const OrderFormForActionCreation& Mappings::GetFormForActionRowDefaults()
{
    static OrderFormForActionCreation form;
    form.ResetDefaults();
    form.m_kind = kActParameter;
    form.m_parameterName.clear();
    GetParameterEnums(15001, GLOBAL_VECTOR_ACTIONS_MENU_INFOS(), &form.m_parameterType, &form.m_operation);
    return form;
}

} // namespace Orvane
