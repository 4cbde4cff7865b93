/*
 * Offers stateless static helpers in two groups, one for wxChoice dropdowns and one for wxMenu
 * submenus. A dropdown filled with elements hands the element id back through its client data,
 * whereas a submenu item has nothing but its menu id, so the submenu calls also take a keeper that
 * translates it. An empty filter accepts all elements.
 */
#pragma once
// Fills choices and submenus of rule rows with the experiment's own content (blocks, events, tag
// sets and tags, trial variables and their levels, parameters), keeping selections by text.
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/string.h>

#include "OVCore/OVElementType.h"

namespace Orvane {

class OVElement;
class OVExperiment;
class RulesSubmenusMadnessHelper;

// Logs at error level with the reporting source file and operation as the record's location.
void LogRulesError(const char* source, const char* function, const wxString& message);

namespace GuiHelper {
// Has the signature of NameGetter, so it can be passed straight to
// DoCustomNameStringAndIDForOVItems.
wxString NameGetter_PrependsTagSetNameToTag(const OVElement& element);
}

class ExperimentContentGuiHelpers {
 public:
  using ElementFilter = boost::function<bool(const OVElement&)>;
  using NameGetter = boost::function<wxString(const OVElement&)>;
  static const wxString& SelectionMarker();  // stands for "no selection"

  // Keeps the text rather than the index, because a refill may move the same item to another
  // position.
  static wxString PriorChoicePreservationHelper(wxChoice* choice);
  static void SelectionRestorationHelper(wxChoice* choice, const wxString& text);
  static void AddClientDataItemToFrontOf_wxChoice(const wxString& text, void* clientData, wxChoice* choice);

  // choice1 is required: if it is null the call returns at once and choice2 to choice5 stay
  // unfilled as well. Any of the others may be null.
  static void DoNameAndIDForOVItems(OVExperiment* experiment, OVElementType type, ElementFilter filter,
                                    wxChoice* choice1, wxChoice* choice2 = nullptr, wxChoice* choice3 = nullptr,
                                    wxChoice* choice4 = nullptr, wxChoice* choice5 = nullptr);
  static void DoCustomNameStringAndIDForOVItems(OVExperiment* experiment, OVElementType type, NameGetter getter,
                                                ElementFilter filter, wxChoice* choice1, wxChoice* choice2 = nullptr,
                                                wxChoice* choice3 = nullptr, wxChoice* choice4 = nullptr,
                                                wxChoice* choice5 = nullptr);

  static bool EventIsNonList(const OVElement& element);
  static bool TagSetIsForTrials(const OVElement& element);
  // Takes one argument more than an ElementFilter, so tagSetId has to be bound before this can
  // serve as a filter.
  static bool TagBelongsToGivenSet(const OVElement& element, int tagSetId);

  static void PutSubsetOfParametersOnChoiceDropdown(OVExperiment* experiment, wxChoice* choice, int paramType,
                                                    const wxString& excludedName, const wxString& emptyText);
  static void PopulateDropdownWithTrialLevels_ZeroBased(OVExperiment* experiment, int trialVariableId,
                                                        wxChoice* choice);
  // Here client data 0 is not used by any level.
  static void PopulateDropdownWithTrialLevels_CountingFrom_1_NotZeroBased(OVExperiment* experiment, int trialVariableId,
                                                                          wxChoice* choice);

  static void ParametersSubmenu(OVExperiment* experiment, wxMenu* parent,
                                boost::shared_ptr<RulesSubmenusMadnessHelper> keeper, wxString label, int menuId);
  // type is both the element list to read and the kind under which the keeper files the items.
  // idBase needs 1000 free ids after it. keeper may be null, in which case the items are shown but
  // not recorded.
  static void ExperimentElementsSubmenu(int type, wxString noun, unsigned long idBase, ElementFilter filter,
                                        OVExperiment* experiment, wxMenu* parent,
                                        boost::shared_ptr<RulesSubmenusMadnessHelper> keeper, wxString label,
                                        int menuId);

 private:
  static void DoNameAndIDForOVItems_PrivateHelper(OVExperiment* experiment, OVElementType type, NameGetter getter,
                                                  ElementFilter filter, wxChoice* choice1, wxChoice* choice2,
                                                  wxChoice* choice3, wxChoice* choice4, wxChoice* choice5);
  static void PopulateDropdownWithTrialLevels_PrivateHelper(OVExperiment* experiment, int trialVariableId,
                                                            wxChoice* choice, bool zeroBased);
};

}  // namespace Orvane
