/*
 * Holds the state of a rule row's right-hand side and turns a collection function into its three
 * forms: a summary sentence, entries in an expression form and the look of its page. The function
 * type drives all three, so a new type needs a case in the summary, an operator set, a unit and a
 * decision on whether the comparison shows. Controls are found by window name, and absent ones are
 * skipped, except that a missing link is logged.
 */
#include "GUIDataNeededByRulesHelper.h"

#include <wx/gdicmn.h>
#include <wx/hyperlink.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "OVCore/OVExperiment.h"
#include "RulesHelperMappingsLHS_To_RHS_AndMore.h"

namespace Orvane {

// The constructor calls this to give the plain int fields their first values, so a field added
// without an initialiser has to be set here too.
void GUIDataNeededByRulesHelper::ResetDefaults() {
  m_choiceOneText.clear();
  m_choiceTwoText.clear();
  m_fieldText.clear();
  m_firstFieldText.clear();
  m_selectionIdOne = m_selectionIdTwo = -1;
  m_levelChoice = 0;
  m_rhsDirective = -1;
  m_colour = *wxWHITE;
  m_trialSubset = TrialSubsetDescription();
  m_collectionFunction = CollectionFunctionInfo();
  m_lhsSubmenuId = -1;
}

void GUIDataNeededByRulesHelper::SetTextFieldContent(const wxString& text) {
  m_fieldText = text;
  wxString trimmed = text;
  trimmed.Trim(true).Trim(false);
  // Trimming serves the emptiness test alone; the text is stored as typed. Setting "  ", then "
  // 5", then "7" leaves " 5" as the first text and "7" as the current one, until ResetDefaults
  // clears both.
  if (m_firstFieldText.empty() && !trimmed.empty()) m_firstFieldText = m_fieldText;
}

wxString CollectionFunctionInfo::GetSummaryDescription(OVExperiment* experiment) const {
  wxString tag = "{missing tag}";
  // Types 0 and 1 alone refer to a tag; a null experiment or an unknown id keeps the "{missing
  // tag}" text.
  if ((m_functionType == 0 || m_functionType == 1) && experiment)
    if (auto* t = dynamic_cast<OVTag*>(experiment->GetElementByTypeAndID(OVTagType, uint32_t(m_tagId))))
      tag = t->GetName();
  switch (m_functionType) {
    case 0:
      return wxString::Format("num. trials tagged %s", tag);
    case 1:
      // The doubled percent sign is needed here because the text goes through Format; the plain
      // literals of type 3 use a single one.
      return wxString::Format("%% trials tagged %s", tag);
    case 2:
      return m_correct ? "num. trials correct" : "num. trials incorrect";
    case 3:
      return m_correct ? "% trials correct" : "% trials incorrect";
    case 4:
      return "average reation time";
    case 5:
      return "collection is full";
    case 6:
    case 7:
      return m_doesNotContain ? "collection does not contain this trial" : "collection contains this trial";
    default:
      return "error in function description";
  }
}

void CollectionFunctionInfo::TranslateInfoOntoExpressionForm(OrderFormForExpressionCreation& form) const {
  form.m_comparandKind = m_functionType;
  form.m_elementId = m_tagId;
  form.m_measure = m_correct ? 1 : 0;
  // Old membership marks go first, so translating twice into the same form does not leave both the
  // "contains" and the "does not contain" mark in m_featureTags.
  form.RemoveAnyTimeCollMembershipStrings();
  form.m_featureTags += m_doesNotContain ? COLLFUNC_NOT_CONT : COLLFUNC_YES_CONT;
}

void CollectionFunctionInfo::ShowEquationalPortions(wxWindow* page, bool show) const {
  if (!page) return;
  wxSizer* unitsSizer = nullptr;
  for (const char* name : {"rule_rhs_choice1", "rule_rhs_field1", "rule_rhs_units_label"})
    if (wxWindow* control = page->FindWindow(name))
      if (wxSizer* sizer = control->GetContainingSizer()) {
        // The false limits the search to this sizer's direct children, which suffices because it
        // is the control's own containing sizer. Layout waits until the loop is done.
        sizer->Show(control, show, false);
        if (wxString(name) == "rule_rhs_units_label") unitsSizer = sizer;
      }
  if (unitsSizer) unitsSizer->Layout();
}

void CollectionFunctionInfo::AdjustVisiblePanelsForCurrentInfo(wxWindow* page, OVExperiment* experiment) const {
  using Mappings = RulesHelperMappingsFromLeftSideToRightSideAndMore;
  if (!page) return;
  if (auto* link = dynamic_cast<wxHyperlinkCtrl*>(page->FindWindow("settings_hyperlink")))
    link->SetLabel(GetSummaryDescription(experiment));
  else
    wxLogError("Failed to update collection function summary text.");
  if (auto* ops = dynamic_cast<wxChoice*>(page->FindWindow("rule_rhs_choice1"))) {
    // The two trial counts, types 0 and 2, can be compared for equality; percentages and times get
    // greater and less alone.
    if (m_functionType == 0 || m_functionType == 2)
      Mappings::PrepareChoiceControl_EqGtLt(ops);
    else
      Mappings::PrepareChoiceControl_GtLt(ops);
  }
  const wxString units = (m_functionType == 1 || m_functionType == 3) ? wxString(" %")
                         : m_functionType == 4                        ? wxString(" milliseconds")
                                                                      : wxString();
  if (auto* label = dynamic_cast<wxStaticText*>(page->FindWindow("rule_rhs_units_label"))) label->SetLabel(units);
  // The unsigned cast turns a negative type into a huge number, so one test hides the comparison
  // for -1 as well as for types 5 to 7.
  ShowEquationalPortions(page, unsigned(m_functionType) <= 4);
}

}  // namespace Orvane
