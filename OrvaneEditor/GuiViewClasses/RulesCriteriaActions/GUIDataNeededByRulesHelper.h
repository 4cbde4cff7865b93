#pragma once
// What the right-hand side of one rule row says, whichever value page shows it, and the function
// of a trial-collection criterion.
#include <wx/colour.h>
#include <wx/string.h>

class wxWindow;

#include "OVCore/RulesOrderForms.h"

namespace Orvane {

class OVExperiment;

class CollectionFunctionInfo {
 public:
  int m_functionType = 5;
  int m_tagId = -1;
  bool m_correct = true;
  bool m_doesNotContain = false;

  wxString GetSummaryDescription(OVExperiment* experiment) const;
  void TranslateInfoOntoExpressionForm(OrderFormForExpressionCreation& form) const;
  // A collection page (its link, operator, number and units, found by window name) made to show
  // this function; only the numeric functions show the comparison.
  void ShowEquationalPortions(wxWindow* page, bool show) const;
  void AdjustVisiblePanelsForCurrentInfo(wxWindow* page, OVExperiment* experiment) const;
};

class GUIDataNeededByRulesHelper {
 public:
  GUIDataNeededByRulesHelper() { ResetDefaults(); }
  void ResetDefaults();
  void SetTextFieldContent(const wxString& text);
  wxString GetOriginalValueOrElseThis(const wxString& fallback) const {
    return m_firstFieldText.empty() ? fallback : m_firstFieldText;
  }

  wxString m_choiceOneText;
  wxString m_choiceTwoText;
  wxString m_fieldText;
  wxString m_firstFieldText;
  int m_selectionIdOne;
  int m_selectionIdTwo;
  int m_levelChoice;
  int m_rhsDirective;
  wxColour m_colour;
  TrialSubsetDescription m_trialSubset;
  CollectionFunctionInfo m_collectionFunction;
  int m_lhsSubmenuId;
};

}  // namespace Orvane
