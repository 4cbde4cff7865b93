#pragma once
// The window parts the block and trial editors build alike: the "When to Present" page, the
// "Rules" page and the two-page button bar. Each editor gives its own ids and texts.
#include <wx/string.h>
#include <wx/valtext.h>

#include <utility>
#include <vector>

class wxBoxSizer;
class wxButton;
class wxHyperlinkCtrl;
class wxNotebook;
class wxPanel;
class wxRadioButton;
class wxScrolledWindow;
class wxStaticText;
class wxWindow;
class CriteriaExpressionPanel;
class RulesPanel;

namespace Tavrel {
class TavrelChoiceBookWithHiddenCtrl;
}

namespace Orvane {

class BTEDlgHeadingPanelWithNote;
class Interface_MasterOVObjectEditor;

struct BlockTrialLayout {
  wxString alwaysLabel;
  wxString criteriaLabel;
  wxString conditionContextFormat;  // names the owner in the rules' messages
  int alwaysId;
  int criteriaId;
  int linkId;
  int criteriaContext;
  int rulesContext;
  int whenPageId;
  int scrollId;
  int frameId;
  int rulesPanelId;
  int buttonBarId;
  int okPageId;
  int rulePageId;
  int ruleLabelId;
  int prevId;
  int nextId;
  int cancelRulesId;
  int applyId;
};

struct BlockTrialParts {
  BTEDlgHeadingPanelWithNote* heading = nullptr;
  wxNotebook* notebook = nullptr;
  wxRadioButton* radioAlways = nullptr;
  wxRadioButton* radioCriteria = nullptr;
  wxHyperlinkCtrl* negationLink = nullptr;
  wxBoxSizer* criteriaRowSizer = nullptr;
  wxScrolledWindow* criteriaScroll = nullptr;
  wxBoxSizer* scrollSizer = nullptr;
  wxPanel* criteriaFrame = nullptr;
  CriteriaExpressionPanel* criteriaPanel = nullptr;
  RulesPanel* rulesPanel = nullptr;
  Tavrel::TavrelChoiceBookWithHiddenCtrl* buttonBarBook = nullptr;
  wxButton* buttonPrev = nullptr;
  wxButton* buttonCancel = nullptr;
  wxButton* buttonOK = nullptr;
  wxButton* buttonNext = nullptr;
  wxBoxSizer* okBarSizer = nullptr;
  wxStaticText* ruleEditingLabel = nullptr;
  wxButton* buttonApply = nullptr;
  wxBoxSizer* ruleBarSizer = nullptr;
};

// Adds "When to Present" to the notebook: the two radio buttons, the "are met" link and the
// scrolled criteria panel.
void BuildWhenToPresentPage(Interface_MasterOVObjectEditor* editor, const BlockTrialLayout& layout,
                            BlockTrialParts& parts);
// Adds "Rules" to the notebook.
void BuildRulesPage(Interface_MasterOVObjectEditor* editor, const BlockTrialLayout& layout, BlockTrialParts& parts);
// The OK bar and the rule-editing bar, in a book whose chooser is hidden.
void BuildButtonBar(wxWindow* dialog, const BlockTrialLayout& layout, BlockTrialParts& parts);

// Lets only digits be typed; OK reads the field itself (a pasted text included), so it never stops
// at a validator's message box.
class DigitsKeystrokeFilter : public wxTextValidator {
 public:
  DigitsKeystrokeFilter() : wxTextValidator(wxFILTER_DIGITS) {}
  wxObject* Clone() const override { return new DigitsKeystrokeFilter(*this); }
  bool Validate(wxWindow*) override { return true; }
};

// Radio buttons that stand for stored codes. A stored code that none of them stands for shows the
// first button and is stored back unchanged unless the user picks another one.
class CodedRadioButtons {
 public:
  void Add(wxRadioButton* button, int code) { m_choices.push_back({button, code}); }
  void Show(int code);
  int CodeToStore() const;

 private:
  std::vector<std::pair<wxRadioButton*, int>> m_choices;
  int m_loaded = 0;
  bool m_unknown = false;
};

// A field of digits as a whole number from 0 to max; an empty field is 0. False for anything else
// (signs, exponents, other characters, too large).
bool ReadWholeNumber(const wxString& text, unsigned long max, unsigned& value);

}  // namespace Orvane
