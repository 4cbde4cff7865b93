/*
 * Drives the criteria and action menus of rule rows from two static tables. GetMenuForContext
 * walks a table, leaves out rows barred in the given context and returns a
 * RulesSubmenusMadnessHelper that owns the finished menus and records what each submenu id means.
 * The other lookups search the same tables by menu id, or by parameter type and operation, so a
 * new option starts as a row with an unused id. A third table links the texts of comparison
 * operators to their codes. Each table is filled on the first call and kept from then on.
 */
#include "RulesConfigMultidimensionalStructures.h"

#include <boost/bind/bind.hpp>
#include <wx/intl.h>
#include <wx/log.h>

#include "HelpersToPopulateGuiUsingExperimentContent.h"
#include "OVCore/RulesOrderForms.h"

namespace Orvane {

namespace {

// Marks a row as a separator. Rows are recognised by this text and not by their menu id of 0, so
// no real option may have it as its label.
const wxString MENU_SEPARATOR_LINE = "sepsepsepsep";
const char* const kSource = "GuiViewClasses/RulesCriteriaActions/RulesConfigMultidimensionalStructures";

RulesComponentRowsInfo Separator() { return RInfo(0, MENU_SEPARATOR_LINE, 0, false, wxString(), SubmenuBuilder()); }

// Fixes type, noun and id base now and leaves five arguments open: experiment, parent menu,
// keeper, label and menu id. ParametersSubmenu takes the same five, which lets both fit
// SubmenuBuilder. The empty filter lists all elements of the type.
SubmenuBuilder Elements(int type, const wxString& noun, unsigned long base) {
  using namespace boost::placeholders;
  return boost::bind(&ExperimentContentGuiHelpers::ExperimentElementsSubmenu, type, noun, base,
                     ExperimentContentGuiHelpers::ElementFilter(), _1, _2, _3, _4, _5);
}

}  // namespace

// The level is tested first because calling OnLog directly goes past the check that the wxLog
// macros make. The line number is 0, as just a source name and an operation are given.
// wxLogRecordInfo keeps those two as pointers, so pass string literals.
void LogRulesError(const char* source, const char* function, const wxString& message) {
  if (wxLog::IsLevelEnabled(wxLOG_Error, wxLOG_COMPONENT))
    wxLog::OnLog(wxLOG_Error, message, wxLogRecordInfo(source, 0, function, wxLOG_COMPONENT));
}

RulesSubmenusMadnessHelper::RulesSubmenusMadnessHelper(OVExperiment* x)
    : menus(new std::vector<const wxMenu*>()), experiment(x) {}

// Deleting a menu also deletes its submenus. The menus therefore live as long as the last
// shared_ptr to this helper, and whoever shows one has to hold on to the helper meanwhile.
RulesSubmenusMadnessHelper::~RulesSubmenusMadnessHelper() {
  for (const wxMenu* m : *menus) delete m;
  records.clear();
}

namespace {
// Compares two menus item by item, in order, by what a user sees plus the id. The same items in
// another order count as different.
bool SameMenuItems(const wxMenu& a, const wxMenu& b) {
  const wxMenuItemList& x = a.GetMenuItems();
  const wxMenuItemList& y = b.GetMenuItems();
  if (x.size() != y.size()) return false;
  for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j) {
    const wxMenuItem& p = **i;
    const wxMenuItem& q = **j;
    // Comparing the presence of submenus here ensures that both pointers are set when the
    // recursion below dereferences them.
    if (p.GetId() != q.GetId() || p.GetKind() != q.GetKind() || p.GetItemLabel() != q.GetItemLabel() ||
        p.IsEnabled() != q.IsEnabled() || bool(p.GetSubMenu()) != bool(q.GetSubMenu()))
      return false;
    if (p.GetSubMenu() && !SameMenuItems(*p.GetSubMenu(), *q.GetSubMenu())) return false;
  }
  return true;
}
}  // namespace

bool RulesSubmenusMadnessHelper::SameMenusAs(const RulesSubmenusMadnessHelper& other) const {
  // The size test also protects the loop, which uses one index for both vectors.
  if (experiment != other.experiment || menus->size() != other.menus->size()) return false;
  for (size_t i = 0; i < menus->size(); ++i)
    if (!SameMenuItems(*(*menus)[i], *(*other.menus)[i])) return false;
  return true;
}

// Parameters have no element id on record, so -1 is stored; find them by name or by submenu id.
void RulesSubmenusMadnessHelper::LogParamItem(int kind, const wxString& name, int submenuId) {
  records[kind].push_back({name, submenuId, -1});
}

void RulesSubmenusMadnessHelper::LogOVElementItem(int kind, const wxString& name, int submenuId, int elementId) {
  records[kind].push_back({name, submenuId, elementId});
}

// The -1 result has two sources: no such record, or a parameter, which is logged with -1.
int RulesSubmenusMadnessHelper::ElemIdByTypeAndSubmenuId(int kind, int submenuId) const {
  auto it = records.find(kind);
  if (it != records.end())
    for (const auto& r : it->second)
      if (r.submenuId == submenuId) return r.elementId;
  return -1;
}

// Returns the first match. The same item may be logged once per menu built, but with the same
// submenu id each time, so the duplicates do not change the answer.
int RulesSubmenusMadnessHelper::SubmenuIdByTypeAndElName(int kind, const wxString& name) const {
  auto it = records.find(kind);
  if (it != records.end())
    for (const auto& r : it->second)
      if (r.name == name) return r.submenuId;
  return -1;
}

// Meant for real element ids: asking for -1 under a parameter kind would match the first parameter
// logged.
int RulesSubmenusMadnessHelper::SubmenuIdByTypeAndOVElemId(int kind, int elementId) const {
  auto it = records.find(kind);
  if (it != records.end())
    for (const auto& r : it->second)
      if (r.elementId == elementId) return r.submenuId;
  return -1;
}

// Needs no kind because the id ranges do not overlap: tags start at 25000, trial levels at 26000,
// parameters at 27000 and collections at 28000, each with at most 1000 ids. An unknown id gives an
// empty string.
wxString RulesSubmenusMadnessHelper::ElNameByMenuId(int submenuId) const {
  for (const auto& kind : records)
    for (const auto& r : kind.second)
      if (r.submenuId == submenuId) return r.name;
  return wxString();
}

// For rows without parameter data: type and operation become -1, and the row shows in both menus.
RulesComponentRowsInfo RInfo(int menuId, const wxString& label, unsigned long bookPage, bool disabled,
                             const wxString& excludedContexts, SubmenuBuilder builder) {
  return {menuId, label, bookPage, disabled, excludedContexts, builder, false, -1, -1};
}

// For rows tied to a parameter type and operation. They get an empty builder, so GetMenuForContext
// adds them as plain items.
RulesComponentRowsInfo RInfo(int menuId, const wxString& label, unsigned long bookPage, bool disabled,
                             const wxString& excludedContexts, int paramType, int paramOperation,
                             bool hiddenFromVisibleMenu) {
  return {menuId,    label,         bookPage, disabled, excludedContexts, SubmenuBuilder(), hiddenFromVisibleMenu,
          paramType, paramOperation};
}

const std::vector<RulesComponentRowsInfo>& GLOBAL_VECTOR_CRITERIA_MENU_INFOS() {
  static std::vector<RulesComponentRowsInfo> table;
  // The labels are translated while the table is being filled, so the locale has to be set before
  // the first call; a later change of language does not reach them.
  if (table.empty()) {
    const SubmenuBuilder none;
    table = {
        RInfo(13091, _("Always"), 1, false, "", none),
        Separator(),
        RInfo(13092, _("Last participant response"), 29, false, "", none),
        RInfo(13093, _("Last text typed by participant"), 5, false, "", none),
        RInfo(13094, _("Trial's reaction time"), 3, false, "1235", none),
        RInfo(13095, _("Number of times this trial has been presented"), 2, false, "12", none),
        RInfo(13096, _("Participant name"), 5, false, "", none),
        Separator(),
        RInfo(14103, _("Dynamic Element"), 6, true, "", 0, 0, true),
        RInfo(13199, _("Trial's tag set"), 6, false, "12", Elements(11, _("tag"), 25000)),
        RInfo(13299, _("Parameter"), 0, false, "", SubmenuBuilder(&ExperimentContentGuiHelpers::ParametersSubmenu)),
        RInfo(13399, _("Trial Level"), 7, false, "", Elements(3, _("trial level"), 26000)),
        Separator(),
        RInfo(14098, _("Percentage of trials presented in block"), 4, false, "", none),
        RInfo(14099, _("Number of trials presented in block"), 2, false, "", none),
        RInfo(14100, _("Average RT of trials presented in this block"), 3, false, "", none),
        Separator(),
        RInfo(14101, _("Time since start of block"), 3, false, "", none),
        RInfo(14102, _("Time since start of experiment"), 3, false, "", none),
    };
  }
  return table;
}

// Several rows may share a book page, as the two timer rows do with 36, so a page number does not
// lead back to one action. The menu id is the unique key.
const std::vector<RulesComponentRowsInfo>& GLOBAL_VECTOR_ACTIONS_MENU_INFOS() {
  static std::vector<RulesComponentRowsInfo> table;
  if (table.empty()) {
    const SubmenuBuilder none;
    table = {
        RInfo(15001, _("Reset parameter"), 8, false, "", 0, 5, false),
        RInfo(15002, _("Store participant's response"), 9, false, "12", 2103, 6, false),
        RInfo(15003, _("Store participant's typed text"), 10, false, "12", 2104, 9, false),
        Separator(),
        RInfo(15005, _("Set text parameter"), 11, false, "", 2104, 1, false),
        RInfo(15006, _("Append to text parameter"), 12, false, "", 2104, 7, false),
        Separator(),
        RInfo(15008, _("Set counter value"), 13, false, "", 2102, 2, false),
        RInfo(15009, _("Increment counter"), 14, false, "", 2102, 3, false),
        RInfo(15010, _("Decrement counter"), 15, false, "", 2102, 4, false),
        RInfo(15011, _("Assign random number (to counter)"), 16, false, "", 2102, 8, false),
        Separator(),
        RInfo(15046, _("Start timer"), 36, false, "", 2101, 11, false),
        RInfo(15047, _("Pause timer"), 36, false, "", 2101, 12, false),
        Separator(),
        RInfo(15013, _("Clear collection"), 17, false, "5", 2201, 5, false),
        RInfo(15014, _("Add trial to collection"), 18, false, "12", 2201, 10, false),
        RInfo(15015, _("Clear built-in trials collection"), 1, false, "5", none),
        Separator(),
        RInfo(15016, _("Exit experiment"), 1, false, "5", none),
        Separator(),
        RInfo(15018, _("Exit block"), 19, false, "1235", none),
        RInfo(15019, _("Go back to previous block"), 1, false, "5", none),
        RInfo(15020, _("Present block"), 20, false, "5", none),
        Separator(),
        RInfo(15022, _("Repeat current block"), 1, false, "5", none),
        RInfo(15023, _("Present event"), 21, false, "", none),
        RInfo(15024, _("Repeat trial"), 1, false, "125", none),
        RInfo(15025, _("Skip next trial"), 1, false, "1235", none),
        RInfo(15035, _("Restart trial"), 28, false, "1234", none),
        RInfo(15036, _("Skip remaining events in trial"), 1, false, "1234", none),
        Separator(),
        RInfo(15038, _("Move to next trial level"), 22, false, "", none),
        RInfo(15039, _("Move to previous trial level"), 23, false, "", none),
        RInfo(15040, _("Set trial level"), 24, false, "", none),
        Separator(),
        RInfo(15042, _("Change background color"), 25, false, "5", none),
        Separator(),
        RInfo(15044, _("Set trial's tag"), 26, false, "123", none),
        RInfo(15045, _("Set tag on all trials in block"), 27, false, "5", none),
    };
  }
  return table;
}

bool ItemIsAllowedInCurrentContext(const wxString& excludedContexts, int context) {
  // The list is a string of single digits: "1235" bars contexts 1, 2, 3 and 5 and lets 4 through,
  // and an empty list bars none. Contexts have to stay one digit long, since 12 would be found in
  // "12", which means 1 and 2.
  return excludedContexts.find(wxString::Format("%d", context)) == wxString::npos;
}

// Builds two menus from one table and stores them in a fixed order: index 0 is the visible one,
// index 1 the full one, which also holds the rows hidden from the first.
boost::shared_ptr<RulesSubmenusMadnessHelper> GetMenuForContext(OVExperiment* experiment, int context,
                                                                const std::vector<RulesComponentRowsInfo>& table) {
  boost::shared_ptr<RulesSubmenusMadnessHelper> keeper(new RulesSubmenusMadnessHelper(experiment));
  wxMenu* visible = new wxMenu;
  wxMenu* full = new wxMenu;
  // Starting as true drops a separator at the top. Because barred rows leave it unchanged,
  // separators around an emptied group collapse: in context 5 the three between "Add trial to
  // collection" and "Present event" become one line.
  bool afterSeparator = true;
  for (const RulesComponentRowsInfo& row : table) {
    if (row.label == MENU_SEPARATOR_LINE) {
      if (!afterSeparator) {
        visible->AppendSeparator();
        full->AppendSeparator();
      }
      afterSeparator = true;
      continue;
    }
    // Has to come before the builder runs, so that a barred row neither adds a submenu nor logs
    // its items with the keeper.
    if (!ItemIsAllowedInCurrentContext(row.excludedContexts, context)) continue;
    if (row.submenuBuilder) {
      // The builder runs once per menu because a submenu belongs to a single parent. The keeper
      // thus receives each item twice, with equal ids. The row's disabled and hidden flags are not
      // consulted on this path.
      row.submenuBuilder(experiment, visible, keeper, row.label, row.menuId);
      row.submenuBuilder(experiment, full, keeper, row.label, row.menuId);
    } else {
      for (wxMenu* m : {visible, full}) {
        // "Dynamic Element" takes this way out: it is missing from the visible menu and appears
        // greyed in the full one.
        if (m == visible && row.hiddenFromVisibleMenu) continue;
        m->Append(row.menuId, row.label, wxString());
        if (row.disabled) m->Enable(row.menuId, false);
      }
    }
    afterSeparator = false;
  }
  keeper->menus->push_back(visible);
  keeper->menus->push_back(full);
  return keeper;
}

// Separators are left out, otherwise they would all land under key 0 as if that were an option. If
// a menu id occurred twice, the later row would win.
void CreateMapUsingGlobalConfig(std::map<int, unsigned long>& map, const std::vector<RulesComponentRowsInfo>& table) {
  map.clear();
  for (const auto& row : table)
    if (row.label != MENU_SEPARATOR_LINE) map[row.menuId] = row.bookPage;
}

// The map is const, so callers need find or at instead of the index operator, and should expect an
// id outside the action table to be absent.
const std::map<int, unsigned long>& MapActionMenuToBookPage() {
  static std::map<int, unsigned long> map;
  if (map.empty()) CreateMapUsingGlobalConfig(map, GLOBAL_VECTOR_ACTIONS_MENU_INFOS());
  return map;
}

const std::map<int, unsigned long>& MapExprMenuToBookPage() {
  static std::map<int, unsigned long> map;
  if (map.empty()) CreateMapUsingGlobalConfig(map, GLOBAL_VECTOR_CRITERIA_MENU_INFOS());
  return map;
}

// An id with no row gives a readable text rather than an empty label.
wxString FindMenuLabel(int menuId, const std::vector<RulesComponentRowsInfo>& table) {
  for (const auto& row : table)
    if (row.menuId == menuId) return row.label;
  return "[unknown option]";
}

wxString FindActionMenuLabelByMenuId(int menuId) { return FindMenuLabel(menuId, GLOBAL_VECTOR_ACTIONS_MENU_INFOS()); }
wxString FindExpressionMenuLabelByMenuId(int menuId) {
  return FindMenuLabel(menuId, GLOBAL_VECTOR_CRITERIA_MENU_INFOS());
}

// Three outcomes to tell apart: 15009 gives type 2102 and operation 3, a row without parameter
// data such as 15016 gives -1 and -1, and an id not in the table leaves -99 in both and logs an
// error. Both pointers are written without a check and must not be null.
void GetParameterEnums(int menuId, const std::vector<RulesComponentRowsInfo>& table, int* paramType,
                       int* paramOperation) {
  *paramType = *paramOperation = -99;
  for (const auto& row : table)
    if (row.menuId == menuId) {
      *paramType = row.paramType;
      *paramOperation = row.paramOperation;
      return;
    }
  LogRulesError(kSource, "GetParameterEnums",
                wxString::Format("Global configuration did not contain parameter id numbers for menu %d.", menuId));
}

// Both numbers are needed: operation 5 belongs to "Reset parameter" with type 0 and to "Clear
// collection" with type 2201. Rows without parameter data share -1 and -1, so that pair just finds
// the first of them.
wxString GetMenuLabelByPtPo(const std::vector<RulesComponentRowsInfo>& table, int paramType, int paramOperation) {
  for (const auto& row : table)
    if (row.paramType == paramType && row.paramOperation == paramOperation) return row.label;
  return "[unknown parameter-related option]";
}

// Criteria and action ids can share one switch because the two tables use different numbers: 13093
// is a criterion, the others set or append text and set, increment or decrement a counter.
bool LHS_MenuIdBelongsToSetThatAllowsParameterOnRHS(int menuId) {
  switch (menuId) {
    case 13093:
    case 15005:
    case 15006:
    case 15008:
    case 15009:
    case 15010:
      return true;
    default:
      return false;
  }
}

CompOperatorTextAndID OpText(int id, const wxString& text, int operatorCode, int stringsContext) {
  return {id, text, operatorCode, stringsContext};
}

// One operator code has several wordings, chosen by strings context: code 0 reads "=" in context
// 0, "is" in 1, "is equal to" in 2 and "is set to" in 3. The ids do not follow the row order (5
// comes before 3), so search by id and do not index with it.
const std::vector<CompOperatorTextAndID>& GLOBAL_COMPARISON_OPERATORS() {
  static std::vector<CompOperatorTextAndID> table;
  if (table.empty())
    table = {OpText(0, "is", 0, 1),
             OpText(1, "is not", 1, 1),
             OpText(2, "=", 0, 0),
             OpText(5, wxString::FromUTF8("\xe2\x89\xa0"), 1, 0),
             OpText(3, ">", 2, 0),
             OpText(4, "<", 3, 0),
             OpText(6, "contains", 4, 2),
             OpText(7, "does not contain", 5, 2),
             OpText(8, "begins with", 6, 2),
             OpText(9, "ends with", 7, 2),
             OpText(10, "is equal to", 0, 2),
             OpText(11, "is not equal to", 1, 2),
             OpText(12, "is set to", 0, 3),
             OpText(13, "is not set to", 1, 3)};
  return table;
}

wxString GetCompText(int id) {
  for (const auto& op : GLOBAL_COMPARISON_OPERATORS())
    if (op.id == id) return op.text;
  return "error.error.error.error.error.error.error.error";
}

// The way back from a stored code to its wording: context 2 with code 1 gives "is not equal to",
// context 1 with code 1 gives "is not". A pair without a row, such as context 1 with code 4, gives
// the error text.
wxString GetCompTextByContextAndOpID(int stringsContext, int operatorCode) {
  for (const auto& op : GLOBAL_COMPARISON_OPERATORS())
    if (op.stringsContext == stringsContext && op.operatorCode == operatorCode) return op.text;
  return "error-error-error-error-error-error-error-error";
}

// The text alone is enough because no two rows share one; a new operator must keep its text
// distinct. The match is exact, and -1 means an unknown text, as 0 is a valid code.
int GetCriteriaOp(const wxString& text) {
  for (const auto& op : GLOBAL_COMPARISON_OPERATORS())
    if (op.text == text) return op.operatorCode;
  return -1;
}

// Links a parameter type to the wordings in the operator table: 2101 and 2102 compare with
// symbols, 2103 with "is" and "is not", 2104 with the text operators. Other types, 2201 among
// them, log an error and return -1, a context that no operator row has.
int GetStringsContextByParamType(int paramType) {
  switch (paramType) {
    case 2101:
    case 2102:
      return 0;
    case 2103:
      return 1;
    case 2104:
      return 2;
    default:
      LogRulesError(kSource, "GetStringsContextByParamType",
                    wxString::Format("Type %d is unrecognized in the mappings to string context.", paramType));
      return -1;
  }
}

}  // namespace Orvane
