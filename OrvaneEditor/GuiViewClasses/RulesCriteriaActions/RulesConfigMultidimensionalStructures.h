#pragma once
// The vocabularies of rule rows: criteria and actions with their right-hand pages and the rules
// contexts that offer them, the comparison operators, and the left-hand menus of one context.
#include <map>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <wx/menu.h>
#include <wx/string.h>

namespace Orvane {

class OVExperiment;

// Owns the left-hand popup menus of a rule row and remembers what each submenu item stands for.
class RulesSubmenusMadnessHelper {
 public:
  struct NamePlusMenuId {
    wxString name;
    int submenuId;
    int elementId;
  };
  explicit RulesSubmenusMadnessHelper(OVExperiment* experiment);
  ~RulesSubmenusMadnessHelper();
  RulesSubmenusMadnessHelper(const RulesSubmenusMadnessHelper&) = delete;
  RulesSubmenusMadnessHelper& operator=(const RulesSubmenusMadnessHelper&) = delete;

  void LogParamItem(int kind, const wxString& name, int submenuId);
  void LogOVElementItem(int kind, const wxString& name, int submenuId, int elementId);
  int ElemIdByTypeAndSubmenuId(int kind, int submenuId) const;
  int SubmenuIdByTypeAndElName(int kind, const wxString& name) const;
  int SubmenuIdByTypeAndOVElemId(int kind, int elementId) const;
  wxString ElNameByMenuId(int submenuId) const;
  // True when both keepers offer the same items (ids, labels, kinds, enabling, submenus) for the
  // same experiment, so menus installed from one serve for the other.
  bool SameMenusAs(const RulesSubmenusMadnessHelper& other) const;

  boost::shared_ptr<std::vector<const wxMenu*>> menus;
  OVExperiment* experiment;
  std::map<int, std::vector<NamePlusMenuId>> records;
};

using SubmenuBuilder =
    boost::function<void(OVExperiment*, wxMenu*, boost::shared_ptr<RulesSubmenusMadnessHelper>, wxString, int)>;

struct RulesComponentRowsInfo {
  int menuId;
  wxString label;
  unsigned long bookPage;
  bool disabled;
  wxString excludedContexts;
  SubmenuBuilder submenuBuilder;
  bool hiddenFromVisibleMenu;
  int paramType;
  int paramOperation;
};

RulesComponentRowsInfo RInfo(int menuId, const wxString& label, unsigned long bookPage, bool disabled,
                             const wxString& excludedContexts, SubmenuBuilder builder);
RulesComponentRowsInfo RInfo(int menuId, const wxString& label, unsigned long bookPage, bool disabled,
                             const wxString& excludedContexts, int paramType, int paramOperation,
                             bool hiddenFromVisibleMenu);

const std::vector<RulesComponentRowsInfo>& GLOBAL_VECTOR_CRITERIA_MENU_INFOS();
const std::vector<RulesComponentRowsInfo>& GLOBAL_VECTOR_ACTIONS_MENU_INFOS();

bool ItemIsAllowedInCurrentContext(const wxString& excludedContexts, int context);
boost::shared_ptr<RulesSubmenusMadnessHelper> GetMenuForContext(OVExperiment* experiment, int context,
                                                                const std::vector<RulesComponentRowsInfo>& table);
void CreateMapUsingGlobalConfig(std::map<int, unsigned long>& map, const std::vector<RulesComponentRowsInfo>& table);
const std::map<int, unsigned long>& MapActionMenuToBookPage();
const std::map<int, unsigned long>& MapExprMenuToBookPage();
wxString FindMenuLabel(int menuId, const std::vector<RulesComponentRowsInfo>& table);
wxString FindActionMenuLabelByMenuId(int menuId);
wxString FindExpressionMenuLabelByMenuId(int menuId);
void GetParameterEnums(int menuId, const std::vector<RulesComponentRowsInfo>& table, int* paramType,
                       int* paramOperation);
wxString GetMenuLabelByPtPo(const std::vector<RulesComponentRowsInfo>& table, int paramType, int paramOperation);
bool LHS_MenuIdBelongsToSetThatAllowsParameterOnRHS(int menuId);

// Comparison operators: the text of a choice, the code the criterion form carries and the
// wording family (0 symbols, 1 is/is not, 2 words for texts, 3 set/not set).
struct CompOperatorTextAndID {
  int id;
  wxString text;
  int operatorCode;
  int stringsContext;
};
CompOperatorTextAndID OpText(int id, const wxString& text, int operatorCode, int stringsContext);
const std::vector<CompOperatorTextAndID>& GLOBAL_COMPARISON_OPERATORS();
wxString GetCompText(int id);
wxString GetCompTextByContextAndOpID(int stringsContext, int operatorCode);
int GetCriteriaOp(const wxString& text);
int GetStringsContextByParamType(int paramType);

}  // namespace Orvane
