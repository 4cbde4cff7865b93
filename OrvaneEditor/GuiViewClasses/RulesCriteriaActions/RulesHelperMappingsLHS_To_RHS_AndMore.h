#pragma once
// Static operations that tie a rule row's left-hand choice to its right-hand side: the menus of a
// context, the forms a fresh row starts with, the submenu id ranges and the operator drop-downs.
#include <boost/shared_ptr.hpp>
#include <wx/choice.h>

#include "GUIDataNeededByRulesHelper.h"
#include "OVCore/RulesOrderForms.h"
#include "RulesConfigMultidimensionalStructures.h"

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
};

}  // namespace Orvane
