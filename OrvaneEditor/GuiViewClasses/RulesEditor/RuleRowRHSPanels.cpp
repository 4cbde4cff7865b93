/*
 * Builds the controls of the value pages that a rule row shows on its right-hand side and fills
 * their lists from the experiment. Each full constructor runs Init to null the pointers, then
 * Create, which calls CreateControls to lay out one row through RowBuilder, and finally
 * FinishFullConstruction, which hands lockable controls to the book, prepares the operators,
 * refills the lists and fits the panel. That order matters because the later steps use pointers
 * set in CreateControls. Parameters are listed by name alone, while other elements carry their ids
 * as client data. Pages with a dependent second drop-down pass the chosen id back to the book.
 */
#include "RuleRowRHSPanels.h"

#include <functional>
#include <initializer_list>
#include <vector>

#include <wx/intl.h>
#include <wx/sizer.h>

#include "GetBitmapRsrc.h"
#include "HelpersToPopulateGuiUsingExperimentContent.h"
#include "LongListChoice.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "RuleRowRHSChoiceBookWithHiddenCtrl.h"
#include "RulesHelperMappingsLHS_To_RHS_AndMore.h"
#include "SizeSharingChoice.h"
#include "SizeSharingLabel.h"

using Mappings = Orvane::RulesHelperMappingsFromLeftSideToRightSideAndMore;
using Orvane::ExperimentContentGuiHelpers;

namespace {

// Ids repeat from panel to panel, and ID_LABEL even within one panel, so a lookup by id has to
// start from the right page and cannot find a particular label. ID_LINK has the same number as
// kLinkId in the book's header; change both together.
enum {
  ID_OPERATOR = 10114,
  ID_LINK = 10120,
  ID_TEXT_FIELD = 10142,
  ID_NUMBER_FIELD = 10157,
  ID_LABEL = 5105,
  ID_SECOND_PARAMETER = 10110,
  ID_UNITS = 10122,
  ID_TAG = 10229,
  ID_LEVEL = 10132,
  ID_RESET_PARAMETER = 10135,
  ID_RESPONSE_PARAMETER = 10137,
  ID_TEXT_PARAMETER = 10139,
  ID_COUNTER_PARAMETER = 10152,
  ID_COLLECTION_PARAMETER = 10173,
  ID_BLOCK = 10178,
  ID_EVENT = 10180,
  ID_TRIAL_VARIABLE = 10186,
  ID_COLOUR = 10043,
  ID_LEVEL_TO_SET = 10223,
  ID_TAG_SET = 10228,
  ID_RESPONSE = 10126,
  ID_SOURCE_TEXT_PARAMETER = 10539,
  ID_SOURCE_COUNTER_PARAMETER = 10552,
  ID_TIMER_PARAMETER = 11000,
  ID_TIMER_HELP = 10125,
  ID_RANGE_MINIMUM = 10170,
  ID_RANGE_MAXIMUM = 10171,
};

const wxColour kPageBackground(230, 239, 247);
const wxColour kLinkColour(0, 0, 255);
// Used for explanatory text, to set it apart from the labels that belong to the rule's sentence.
const wxColour kGreyedText(80, 80, 80);
// Controls in a row differ in height, so each item is centred vertically. Being a plain int, it
// can be combined with the side flags that say where a border applies.
constexpr int CV = wxALIGN_CENTER_VERTICAL;

// Lays a panel's controls out left to right in one horizontal sizer.
class RowBuilder {
 public:
  // SetSizer gives the sizer to the panel, and the controls are the panel's children, so a builder
  // can be a short-lived local that frees nothing. Use one builder per panel: a second one would
  // call SetSizer again, which deletes the first row's sizer.
  explicit RowBuilder(wxPanel* panel) : m_panel(panel), m_sizer(new wxBoxSizer(wxHORIZONTAL)) {
    panel->SetBackgroundColour(kPageBackground);
    panel->SetSizer(m_sizer);
  }

  wxHyperlinkCtrl* Link(const char* label, int flags, int border) {
    // The address is left empty because a click is of interest only as a wxHyperlinkEvent. That is
    // a command event, so it can travel from the panel up to the book, which has handlers of that
    // type.
    auto* link = new wxHyperlinkCtrl(m_panel, ID_LINK, wxGetTranslation(label), wxEmptyString, wxDefaultPosition,
                                     wxDefaultSize, wxHL_DEFAULT_STYLE, "settings_hyperlink");
    // The control marks itself visited after a click and changes colour under the mouse. One
    // colour for all three states keeps it looking like a button for settings.
    link->SetNormalColour(kLinkColour);
    link->SetVisitedColour(kLinkColour);
    link->SetHoverColour(kLinkColour);
    m_sizer->Add(link, 0, flags, border);
    return link;
  }

  // Items are translated; the initial selection is looked up by its translated
  // text.
  wxChoice* Choice(int id, std::initializer_list<const char*> items, const char* selected, const char* name, int flags,
                   int border) {
    wxArrayString texts;
    // The caller's strings are the keys of the message catalogue, so they are translated here,
    // once, and the control holds only translated text.
    for (const char* item : items) texts.Add(wxGetTranslation(item));
    auto* choice = new Tavrel::SizeSharingChoice(m_panel, id, texts, name);
    // The text given as selected must be spelled exactly like one of the items, since both go
    // through the same translation before they are compared. Null leaves the drop-down without a
    // selection, as needed for lists that start empty.
    if (selected) choice->SetStringSelection(wxGetTranslation(selected));
    m_sizer->Add(choice, 0, flags, border);
    return choice;
  }

  // A drop-down of the experiment's elements, which may be tens of thousands.
  wxChoice* ElementChoice(int id, const char* placeholder, const char* name, int flags, int border) {
    // The list starts with the placeholder as its one item. It carries no element id, so the row
    // has no real element to read until a refill has run.
    auto* choice = new Tavrel::LongListChoice(m_panel, id, wxArrayString(1, wxGetTranslation(placeholder)), name);
    choice->SetSelection(0);
    m_sizer->Add(choice, 0, flags, border);
    return choice;
  }

  wxTextCtrl* Field(int id, const char* text, int width, int proportion, int flags, int border) {
    // Every field gets the same window name, so a panel should have no more than one if it is to
    // be found by name. No validator is attached: the content of a number field is plain text that
    // its reader must parse. A width of -1 keeps the default width, and a proportion above 0 lets
    // the field stretch.
    auto* field = new wxTextCtrl(m_panel, id, wxGetTranslation(text), wxDefaultPosition, wxSize(width, -1), 0,
                                 wxDefaultValidator, "rule_rhs_field1");
    m_sizer->Add(field, proportion, flags, border);
    return field;
  }

  wxStaticText* Label(int id, const char* text, int flags, int border, const char* name = wxStaticTextNameStr) {
    // The label is returned so that a caller can grey it or keep it for later changes of text.
    // Callers that do neither can drop the pointer, because the panel owns the control.
    auto* label =
        new Tavrel::SizeSharingLabel(m_panel, id, wxGetTranslation(text), wxDefaultPosition, wxDefaultSize, 0, name);
    m_sizer->Add(label, 0, flags, border);
    return label;
  }

  void Spacer(int w, int h, int flags, int border) { m_sizer->Add(w, h, 0, flags, border); }

  // The start of the numeric comparisons: subset link, operator, a gap and the number field.
  void NumberComparison(int linkFlags, std::initializer_list<const char*> operators, const char* selected, int gapWidth,
                        int fieldWidth, wxHyperlinkCtrl*& link, wxChoice*& operatorChoice, wxTextCtrl*& numberField) {
    // Items appear in the order they are added, so these calls also fix the reading order. The
    // three pointers are references to the panel's members and are set here. Page 4, for example,
    // passes "<" and ">", a gap of 5 and a width of 40, which gives link, operator, gap and a
    // narrow field starting at "0".
    link = Link("(view subset)", linkFlags, 5);
    operatorChoice = Choice(ID_OPERATOR, operators, selected, "rule_rhs_choice1", CV | wxRIGHT, 2);
    Spacer(gapWidth, 5, CV | wxALL, 0);
    numberField = Field(ID_NUMBER_FIELD, "0", fieldWidth, 0, CV | wxLEFT | wxRIGHT, 1);
  }

 private:
  wxPanel* m_panel;
  wxBoxSizer* m_sizer;
};

// The full constructor's steps after creation: hand the lockable controls to
// the book, put the operator list in, fill from the experiment, fit.
template <class Panel>
void FinishFullConstruction(Panel* panel, wxWindow* parent, std::initializer_list<wxWindow*> registered,
                            void (*prepareOperators)(wxChoice*), wxChoice* operatorChoice,
                            Orvane::OVExperiment* experiment) {
  // The control list is evaluated after Create has returned, so it holds real windows and not the
  // nulls from Init. The cast gives null when the parent is not the book; registration is then
  // skipped and the panel still works. The book stores the bare pointers, so a control must not be
  // destroyed while the book may still use them.
  if (auto* book = dynamic_cast<RuleRowRHSChoiceBookWithHiddenCtrl*>(parent))
    for (wxWindow* control : registered) book->RegisterControl(control);
  // Replaces the provisional operators given in CreateControls, and comes before the final Fit
  // because the new texts may be wider. Panels without an operator pass null for both.
  if (prepareOperators && operatorChoice) prepareOperators(operatorChoice);
  // Without an experiment the placeholders stay. The book argument may be null, so a panel that
  // uses it must test it. Pages 24, 26 and 27 call back into the book from here, while their own
  // constructor is still running.
  if (experiment)
    panel->RepopulateUsingExperimentData(dynamic_cast<RuleRowRHSChoiceBookWithHiddenCtrl*>(parent), experiment);
  // Create has already fitted the panel, but around the placeholder texts. The lists may have
  // changed since, so the size is worked out again.
  if (panel->GetSizer()) panel->GetSizer()->Fit(panel);
}

// Lists the experiment's parameters that pass the filter, keeping the chosen
// name where it is still listed (otherwise the first one).
void RefillParameterChoice(wxChoice* choice, Orvane::OVExperiment* experiment,
                           const std::function<bool(const Orvane::OVParameter&)>& filter) {
  // With no experiment the list is left as it is, placeholder included, rather than emptied.
  if (!choice || !experiment) return;
  // The chosen text must be read before Clear, which drops the selection together with the items.
  const wxString prior = ExperimentContentGuiHelpers::PriorChoicePreservationHelper(choice);
  // Clear also removes the placeholder the control was made with, so nothing from before the
  // refill is left among the names.
  choice->Clear();
  const Orvane::OVElementsList& params = *experiment->GetElementsList(Orvane::OVParameterType);
  for (unsigned long i = 0; i < params.Size(); ++i) {
    // The cast is unchecked and holds only because this list was requested by the parameter type.
    // Another element type would need another cast.
    auto* p = static_cast<const Orvane::OVParameter*>(params[i]);
    // Only the name is stored, without client data, so a parameter is identified by its text.
    // Names appear in the experiment's own order. The filter runs exactly once for each parameter,
    // which RuleRowRHSPanel18 relies on for counting.
    if (filter(*p)) choice->Append(p->GetName());
  }
  // Must follow the loop, since the earlier name can be found again only once the new items are
  // in.
  ExperimentContentGuiHelpers::SelectionRestorationHelper(choice, prior);
}

// The parameters of one kind.
void RefillParameterChoice(wxChoice* choice, Orvane::OVExperiment* experiment, int paramType) {
  // The kind is captured by value, and the filter is not kept after the call. With a Text kind,
  // for instance, a text and two counters give a list of one name.
  RefillParameterChoice(choice, experiment,
                        [paramType](const Orvane::OVParameter& p) { return p.m_paramType == paramType; });
}

}  // namespace

// Everything a value panel shares outside its controls: the full constructor
// with the controls it hands to the book (the trailing arguments, in order) and
// its operator list, and two-step creation.
#define OV_RULE_RHS_PANEL_IMPL(Name, prepareOperators, operatorChoice, ...)                                    \
  Name::Name(Orvane::OVExperiment* x, wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, \
             long style) {                                                                                     \
    Init();                                                                                                    \
    Create(parent, id, pos, size, style);                                                                      \
    FinishFullConstruction(this, parent, {__VA_ARGS__}, prepareOperators, operatorChoice, x);                  \
  }                                                                                                            \
  wxIMPLEMENT_DYNAMIC_CLASS(Name, wxPanel);                                                                    \
  wxBEGIN_EVENT_TABLE(Name, wxPanel) wxEND_EVENT_TABLE();                                                      \
  bool Name::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {     \
    wxPanel::Create(parent, id, pos, size, style);                                                             \
    CreateControls();                                                                                          \
    if (GetSizer()) GetSizer()->Fit(this);                                                                     \
    return true;                                                                                               \
  }                                                                                                            \
  wxBitmap Name::GetBitmapResource(const wxString& name) { return Orvane::GetBitmapRsrc(name); }

// Panels whose lists depend on the left-hand choice: the book fills them, not
// the experiment.
#define OV_RULE_RHS_NO_REFILL(Name) \
  void Name::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl*, Orvane::OVExperiment*) {}

// Page 0: the operator stays usable on a locked experiment, only the compared
// parameter locks.
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel01, &Mappings::PrepareChoiceControl_StringFunc, m_operatorChoice,
                       m_secondParameterChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel02, nullptr, nullptr)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel03, &Mappings::PrepareChoiceControl_EqGtLt, m_operatorChoice, m_numberField,
                       m_operatorChoice, m_link)
// Page 3: the units drop-down does not lock; it only shows for clocks that run
// long.
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel04, &Mappings::PrepareChoiceControl_GtLt, m_operatorChoice, m_operatorChoice,
                       m_unitsLabel, m_numberField, m_link)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel05, &Mappings::PrepareChoiceControl_GtLt, m_operatorChoice, m_operatorChoice,
                       m_percentLabel, m_numberField, m_link)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel06, &Mappings::PrepareChoiceControl_StringFunc, m_operatorChoice,
                       m_operatorChoice, m_textField)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel07, &Mappings::PrepareChoiceControl_SetNotSet, m_operatorChoice, m_tagChoice,
                       m_operatorChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel08, &Mappings::PrepareChoiceControl_IsIsNot, m_operatorChoice, m_levelChoice,
                       m_operatorChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel09, nullptr, nullptr, m_parameterChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel10, nullptr, nullptr, m_parameterChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel11, nullptr, nullptr, m_parameterChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel12, nullptr, nullptr, m_parameterChoice, m_valueField)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel13, nullptr, nullptr, m_parameterChoice, m_valueField)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel14, nullptr, nullptr, m_parameterChoice, m_valueField)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel15, nullptr, nullptr, m_valueField, m_parameterChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel16, nullptr, nullptr, m_parameterChoice, m_valueField)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel18, nullptr, nullptr, m_parameterChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel19, nullptr, nullptr, m_parameterChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel20, nullptr, nullptr, m_parameterChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel21, nullptr, nullptr)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel22, nullptr, nullptr, m_elementChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel23, nullptr, nullptr, m_elementChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel25, nullptr, nullptr, m_elementChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel26, nullptr, nullptr, m_elementChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel27, nullptr, nullptr, m_variableChoice, m_levelChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel28, nullptr, nullptr, m_colourPicker)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel29, nullptr, nullptr, m_tagSetChoice, m_tagChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel30, nullptr, nullptr, m_tagSetChoice, m_tagChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel31, nullptr, nullptr)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel38, &Mappings::PrepareChoiceControl_IsIsNot, m_operatorChoice, m_operatorChoice,
                       m_responseChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel40, nullptr, nullptr, m_parameterChoice, m_sourceParameterChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel41, nullptr, nullptr, m_parameterChoice, m_sourceParameterChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel42, nullptr, nullptr, m_parameterChoice, m_sourceParameterChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel43, nullptr, nullptr, m_parameterChoice, m_sourceParameterChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel44, nullptr, nullptr, m_parameterChoice, m_sourceParameterChoice)
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel45, nullptr, nullptr, m_timerChoice)

// Page 30: what it shows comes from the collection function, never from the
// experiment.
OV_RULE_RHS_PANEL_IMPL(RuleRowRHSPanel39, &Mappings::PrepareChoiceControl_EqGtLt, m_operatorChoice, m_link,
                       m_operatorChoice, m_numberField)
OV_RULE_RHS_NO_REFILL(RuleRowRHSPanel01)
OV_RULE_RHS_NO_REFILL(RuleRowRHSPanel02)
OV_RULE_RHS_NO_REFILL(RuleRowRHSPanel03)
OV_RULE_RHS_NO_REFILL(RuleRowRHSPanel04)
OV_RULE_RHS_NO_REFILL(RuleRowRHSPanel05)
OV_RULE_RHS_NO_REFILL(RuleRowRHSPanel06)
OV_RULE_RHS_NO_REFILL(RuleRowRHSPanel07)
OV_RULE_RHS_NO_REFILL(RuleRowRHSPanel08)
OV_RULE_RHS_NO_REFILL(RuleRowRHSPanel39)
OV_RULE_RHS_NO_REFILL(RuleRowRHSPanel21)
OV_RULE_RHS_NO_REFILL(RuleRowRHSPanel28)
OV_RULE_RHS_NO_REFILL(RuleRowRHSPanel31)

// Page 0
// -------------------------------------------------------------------------------------------

void RuleRowRHSPanel01::Init() { m_operatorChoice = m_secondParameterChoice = nullptr; }

void RuleRowRHSPanel01::CreateControls() {
  RowBuilder row(this);
  // "=" is a first filling only: the full constructor puts the string operators in afterwards. A
  // panel made by the two-step creation keeps just this item.
  m_operatorChoice = row.Choice(ID_OPERATOR, {"="}, "=", "rule_rhs_choice1", CV | wxRIGHT, 2);
  row.Spacer(5, 5, CV | wxALL, 0);
  // The refill from the experiment does nothing on this page, so the placeholder stays until the
  // book supplies the parameters that suit the left-hand side.
  m_secondParameterChoice =
      row.Choice(ID_SECOND_PARAMETER, {"No Parameters"}, "No Parameters", "rule_rhs_choice2", CV, 2);
}

// Page 1
// -------------------------------------------------------------------------------------------

void RuleRowRHSPanel02::Init() { m_link = nullptr; }

// The link is not handed to the book for locking, so it can still be clicked when the experiment
// is locked.
void RuleRowRHSPanel02::CreateControls() {
  RowBuilder row(this);
  m_link = row.Link("configure", CV | wxLEFT | wxRIGHT, 5);
  row.Spacer(5, 5, CV | wxALL, 5);
}

// Page 2
// -------------------------------------------------------------------------------------------

void RuleRowRHSPanel03::Init() {
  m_link = nullptr;
  m_operatorChoice = nullptr;
  m_numberField = nullptr;
}

void RuleRowRHSPanel03::CreateControls() {
  RowBuilder row(this);
  // Equality is offered here, matching the EqGtLt list that the full constructor puts in, while
  // pages 3 and 4 are limited to less and greater.
  row.NumberComparison(CV | wxRIGHT, {"=", "<", ">"}, "=", 7, 60, m_link, m_operatorChoice, m_numberField);
}

// Page 3
// -------------------------------------------------------------------------------------------

void RuleRowRHSPanel04::Init() {
  // Nulls the pointers before any window exists. SetVisibilityForSecondsMinutesOptions tests two
  // of them, so leaving one out here would let that test read an unset pointer.
  m_link = nullptr;
  m_operatorChoice = nullptr;
  m_numberField = nullptr;
  m_unitsChoice = nullptr;
  m_unitsLabel = nullptr;
}

void RuleRowRHSPanel04::CreateControls() {
  RowBuilder row(this);
  row.NumberComparison(CV | wxRIGHT, {"<", ">"}, "<", 5, 60, m_link, m_operatorChoice, m_numberField);
  row.Spacer(5, 5, CV | wxALL, 0);
  // The drop-down and the fixed label after it both stay in the sizer for good, and only one of
  // them is visible at a time.
  m_unitsChoice = row.Choice(ID_UNITS, {"milliseconds", "seconds", "minutes"}, "milliseconds", "rule_rhs_choice2",
                             CV | wxLEFT | wxRIGHT, 2);
  m_unitsLabel = row.Label(ID_LABEL, "milliseconds", CV | wxRIGHT, 5);
  // Has to come after both controls are made, because the method returns without doing anything
  // while either is null, and then both would be visible.
  SetVisibilityForSecondsMinutesOptions(false);
}

// With true the drop-down shows and the fixed "milliseconds" label hides; with false it is the
// other way round. Hiding does not reset the drop-down, so a unit chosen earlier stays selected in
// it. Code that reads the unit should therefore also consider which of the two is visible.
void RuleRowRHSPanel04::SetVisibilityForSecondsMinutesOptions(bool showUnitsChoice) {
  wxSizer* sizer = GetSizer();
  if (!sizer || !m_unitsChoice || !m_unitsLabel) return;
  sizer->Show(m_unitsChoice, showUnitsChoice, true);
  sizer->Show(m_unitsLabel, !showUnitsChoice, true);
  // Show changes visibility but moves nothing, so the row must be laid out again. This divides the
  // panel's present size anew and does not resize the panel.
  sizer->Layout();
}

// Page 4
// -------------------------------------------------------------------------------------------

void RuleRowRHSPanel05::Init() {
  m_link = nullptr;
  m_operatorChoice = nullptr;
  m_numberField = nullptr;
  m_percentLabel = nullptr;
}

void RuleRowRHSPanel05::CreateControls() {
  RowBuilder row(this);
  // A narrower field than on page 3, 40 against 60.
  row.NumberComparison(CV | wxRIGHT, {"<", ">"}, "<", 5, 40, m_link, m_operatorChoice, m_numberField);
  // The leading blank is part of the text that is looked up in the catalogue, so removing it would
  // also change the translation key.
  m_percentLabel = row.Label(ID_LABEL, " %", CV | wxRIGHT, 5);
}

// Page 5
// -------------------------------------------------------------------------------------------

void RuleRowRHSPanel06::Init() { m_operatorChoice = nullptr, m_textField = nullptr; }

void RuleRowRHSPanel06::CreateControls() {
  RowBuilder row(this);
  m_operatorChoice =
      row.Choice(ID_OPERATOR, {"contains", "does not contain", "begins with", "ends with", "is equal to"}, "contains",
                 "rule_rhs_choice1", CV | wxRIGHT, 2);
  row.Spacer(5, 5, CV | wxALL, 0);
  // The only field here with a proportion of 1: it takes whatever width the operator leaves free,
  // giving long texts room.
  m_textField = row.Field(ID_TEXT_FIELD, "", -1, 1, CV | wxLEFT | wxRIGHT, 1);
}

// Page 6
// -------------------------------------------------------------------------------------------

void RuleRowRHSPanel07::Init() { m_operatorChoice = m_tagChoice = nullptr; }

void RuleRowRHSPanel07::CreateControls() {
  RowBuilder row(this);
  m_operatorChoice = row.Choice(ID_OPERATOR, {"is", "is not"}, "is", "rule_rhs_choice1", CV | wxRIGHT, 2);
  row.Spacer(5, 5, CV | wxALL, 0);
  // The list depends on the tag set picked on the left, and this page's refill is empty, so these
  // three items are only initial content until the book fills in the tags.
  m_tagChoice = row.Choice(ID_TAG, {"Same as That of Previous Trial", "------ [sep.]", "[List  tags]"},
                           "Same as That of Previous Trial", "rule_rhs_choice2", CV | wxRIGHT, 2);
}

// Page 7
// -------------------------------------------------------------------------------------------

void RuleRowRHSPanel08::Init() { m_operatorChoice = m_levelChoice = nullptr; }

void RuleRowRHSPanel08::CreateControls() {
  RowBuilder row(this);
  // Of the two drop-downs only this one has a selection at first. The level list is made without
  // items, so its GetSelection gives wxNOT_FOUND until the book has filled it.
  m_operatorChoice = row.Choice(ID_OPERATOR, {"is", "is not"}, "is", "rule_rhs_choice1", CV | wxRIGHT, 2);
  row.Spacer(5, 5, CV | wxALL, 0);
  // Not named "rule_rhs_choice2": the book fills the levels itself, through
  // this pointer.
  m_levelChoice = row.Choice(ID_LEVEL, {}, nullptr, "rule_rhs_not_yet_using_autoname_feature_here", CV | wxRIGHT, 2);
}

// Page 8
// -------------------------------------------------------------------------------------------

void RuleRowRHSPanel09::Init() { m_parameterChoice = nullptr; }

void RuleRowRHSPanel09::CreateControls() {
  RowBuilder row(this);
  m_parameterChoice =
      row.Choice(ID_RESET_PARAMETER, {"No Parameters"}, "No Parameters", "rule_rhs_choice1", CV | wxRIGHT, 2);
}

void RuleRowRHSPanel09::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl*, Orvane::OVExperiment* x) {
  // Lists every kind of parameter but collections. An experiment with one counter, one text, one
  // timer and one collection gives three names.
  RefillParameterChoice(m_parameterChoice, x, [](const Orvane::OVParameter& p) {
    return p.m_paramType != Orvane::OVParameter::CollectionOfTrials;
  });
  // The new names may alter the width the drop-down needs, so the row is laid out again. The sizer
  // is used without a test, so this method must not run before Create.
  GetSizer()->Layout();
}

// Pages 9 to 18 but 16: one parameter drop-down of one kind, a few with a value after it ----------

namespace {

// "in parameter" before the drop-down (pages 9 and 10).
wxChoice* StoreIntoParameterRow(wxPanel* panel, int id, const char* placeholder, int choiceFlags) {
  // The placeholder passed in serves both as the only item and as the initial selection, so the
  // two cannot drift apart.
  RowBuilder row(panel);
  row.Label(ID_LABEL, "in parameter", CV | wxRIGHT, 5);
  // The border of 2 takes effect only on the sides named in the flags. Page 9 asks for the right
  // side, while page 10 names none and so gets no border.
  return row.Choice(id, {placeholder}, placeholder, "rule_rhs_choice1", choiceFlags, 2);
}

// A parameter drop-down, a joining word and a value field (pages 11 to 15).
wxChoice* ParameterWithValueRow(wxPanel* panel, int id, const char* placeholder, const char* joiner, int fieldId,
                                const char* initial, int width, int fieldFlags, wxTextCtrl*& field) {
  // Reads as "[parameter] joiner [value]". Page 13 passes "to" and "0", giving "[counter] to [0]";
  // page 14 passes "by" and "1", so a row left untouched changes the counter by one and not by
  // zero. The drop-down is returned and the field set through the reference, because a caller
  // keeps both.
  RowBuilder row(panel);
  wxChoice* choice = row.Choice(id, {placeholder}, placeholder, "rule_rhs_choice1", CV | wxRIGHT, 2);
  row.Label(ID_LABEL, joiner, CV | wxLEFT | wxRIGHT, 5);
  field = row.Field(fieldId, initial, width, 0, fieldFlags, 1);
  return choice;
}

wxChoice* CollectionRow(wxPanel* panel) {
  RowBuilder row(panel);
  return row.Choice(ID_COLLECTION_PARAMETER, {"No Trial Collections"}, "No Trial Collections", "rule_rhs_choice1",
                    CV | wxRIGHT, 2);
}

}  // namespace

void RuleRowRHSPanel10::Init() { m_parameterChoice = nullptr; }
void RuleRowRHSPanel10::CreateControls() {
  m_parameterChoice = StoreIntoParameterRow(this, ID_RESPONSE_PARAMETER, "No Response Parameters", CV | wxRIGHT);
}
void RuleRowRHSPanel10::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl*, Orvane::OVExperiment* x) {
  // Only the Response kind is listed. The row itself is the same as on page 10 apart from id,
  // placeholder and border, so the kind given here must suit the placeholder given above.
  RefillParameterChoice(m_parameterChoice, x, Orvane::OVParameter::Response);
}

void RuleRowRHSPanel11::Init() { m_parameterChoice = nullptr; }
void RuleRowRHSPanel11::CreateControls() {
  m_parameterChoice = StoreIntoParameterRow(this, ID_TEXT_PARAMETER, "No Text Parameters", CV);
}
void RuleRowRHSPanel11::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl*, Orvane::OVExperiment* x) {
  RefillParameterChoice(m_parameterChoice, x, Orvane::OVParameter::Text);
}

void RuleRowRHSPanel12::Init() { m_parameterChoice = nullptr, m_valueField = nullptr; }
void RuleRowRHSPanel12::CreateControls() {
  m_parameterChoice = ParameterWithValueRow(this, ID_TEXT_PARAMETER, "No Text Parameters", "to", ID_TEXT_FIELD, "", -1,
                                            CV | wxLEFT, m_valueField);
}
void RuleRowRHSPanel12::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl*, Orvane::OVExperiment* x) {
  // Refills the drop-down alone. What was typed in the value field stays, even if the parameter it
  // was meant for is no longer listed.
  RefillParameterChoice(m_parameterChoice, x, Orvane::OVParameter::Text);
}

void RuleRowRHSPanel13::Init() { m_parameterChoice = nullptr, m_valueField = nullptr; }
void RuleRowRHSPanel13::CreateControls() {
  // Uses the same ids as RuleRowRHSPanel12 and differs only in the joining words, so an event's id
  // does not tell the two pages apart.
  m_parameterChoice = ParameterWithValueRow(this, ID_TEXT_PARAMETER, "No Text Parameters",
                                            "this string:", ID_TEXT_FIELD, "", -1, CV | wxLEFT, m_valueField);
}
void RuleRowRHSPanel13::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl*, Orvane::OVExperiment* x) {
  RefillParameterChoice(m_parameterChoice, x, Orvane::OVParameter::Text);
}

void RuleRowRHSPanel14::Init() { m_parameterChoice = nullptr, m_valueField = nullptr; }
void RuleRowRHSPanel14::CreateControls() {
  m_parameterChoice = ParameterWithValueRow(this, ID_COUNTER_PARAMETER, "No Counter Parameters", "to", ID_NUMBER_FIELD,
                                            "0", 50, CV | wxLEFT, m_valueField);
}
void RuleRowRHSPanel14::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl*, Orvane::OVExperiment* x) {
  RefillParameterChoice(m_parameterChoice, x, Orvane::OVParameter::Counter);
}

void RuleRowRHSPanel15::Init() { m_parameterChoice = nullptr, m_valueField = nullptr; }
void RuleRowRHSPanel15::CreateControls() {
  // The extra wxTOP adds a border of 1 above the field, the one difference in layout from
  // RuleRowRHSPanel16.
  m_parameterChoice = ParameterWithValueRow(this, ID_COUNTER_PARAMETER, "No Counter Parameters", "by", ID_NUMBER_FIELD,
                                            "1", 50, CV | wxLEFT | wxTOP, m_valueField);
}
void RuleRowRHSPanel15::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl*, Orvane::OVExperiment* x) {
  RefillParameterChoice(m_parameterChoice, x, Orvane::OVParameter::Counter);
}

void RuleRowRHSPanel16::Init() { m_parameterChoice = nullptr, m_valueField = nullptr; }
void RuleRowRHSPanel16::CreateControls() {
  m_parameterChoice = ParameterWithValueRow(this, ID_COUNTER_PARAMETER, "No Counter Parameters", "by", ID_NUMBER_FIELD,
                                            "1", 50, CV | wxLEFT, m_valueField);
}
void RuleRowRHSPanel16::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl*, Orvane::OVExperiment* x) {
  RefillParameterChoice(m_parameterChoice, x, Orvane::OVParameter::Counter);
}

void RuleRowRHSPanel18::Init() {
  m_parameterChoice = nullptr, m_rangeSizer = nullptr, m_minimumLabel = m_maximumLabel = nullptr;
  // Zero until the first refill, which does the counting.
  m_usableCounters = 0;
}
void RuleRowRHSPanel18::CreateControls() {
  RowBuilder row(this);
  row.Label(ID_LABEL, "to", CV | wxRIGHT, 5);
  m_parameterChoice = row.Choice(ID_COUNTER_PARAMETER, {"No Bounded Counters"}, "No Bounded Counters",
                                 "rule_rhs_choice1", CV | wxRIGHT, 2);
  // The range text has a sizer of its own, kept in a member, so its five labels can be treated as
  // one unit. Adding it to the row's sizer passes on ownership, so it must not be deleted
  // separately.
  m_rangeSizer = new wxBoxSizer(wxHORIZONTAL);
  // The proportion of 1 gives the range text all the width left over after the drop-down.
  GetSizer()->Add(m_rangeSizer, 1, CV | wxLEFT | wxRIGHT, 0);
  // Each call adds its label at once, so the order of the calls is the order on screen. The border
  // of 5 counts only for the sides given in the flags, which keeps the two limits close to the
  // words around them.
  auto label = [this](int id, const char* text, int flags) {
    auto* l = new Tavrel::SizeSharingLabel(this, id, wxGetTranslation(text));
    l->SetForegroundColour(kGreyedText);
    m_rangeSizer->Add(l, 0, flags, 5);
    return l;
  };
  label(ID_LABEL, "(between ", CV | wxLEFT);
  // Both limits show these marks until other code writes the real values. The refill below does
  // not touch them, so a change of counter needs a separate update of the two labels.
  m_minimumLabel = label(ID_RANGE_MINIMUM, "??min??", CV);
  label(ID_LABEL, " and ", CV);
  m_maximumLabel = label(ID_RANGE_MAXIMUM, "??max??", CV);
  // The borders above and below make this item 10 pixels taller than its text and so set a minimum
  // height for the range text.
  label(ID_LABEL, ")", CV | wxTOP | wxBOTTOM);
  // A stretching gap at the end takes the spare width and keeps the labels together on the left.
  m_rangeSizer->Add(5, 5, 1, CV | wxALL, 5);
}
// Only counters with both limits can take a random number between them.
void RuleRowRHSPanel18::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl*, Orvane::OVExperiment* x) {
  // Leaves before the count is reset, so a call without an experiment changes neither the list nor
  // the count.
  if (!m_parameterChoice || !x) return;
  m_usableCounters = 0;
  // The filter also counts, so m_usableCounters equals the number of names listed. Resetting it
  // first is essential, or each refill would add to the last. With counter A limited to 1 and 6,
  // counter B having only a minimum, and a text parameter, the list holds A and the count is 1.
  RefillParameterChoice(m_parameterChoice, x, [this](const Orvane::OVParameter& p) {
    if (p.m_paramType != Orvane::OVParameter::Counter) return false;
    // Fetched only after the test of the kind, because limits matter for counters alone.
    const Orvane::OrderFormForParameterCreation record = p.GetOrderForm();
    if (!record.m_hasMinimum || !record.m_hasMaximum) return false;
    ++m_usableCounters;
    return true;
  });
}

void RuleRowRHSPanel19::Init() { m_parameterChoice = nullptr; }
// RuleRowRHSPanel19 and RuleRowRHSPanel20 have the same row, ids and filter, but each owns its
// drop-down, so a choice made on one is not carried to the other here.
void RuleRowRHSPanel19::CreateControls() { m_parameterChoice = CollectionRow(this); }
void RuleRowRHSPanel19::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl*, Orvane::OVExperiment* x) {
  RefillParameterChoice(m_parameterChoice, x, Orvane::OVParameter::CollectionOfTrials);
}

void RuleRowRHSPanel20::Init() { m_parameterChoice = nullptr; }
void RuleRowRHSPanel20::CreateControls() { m_parameterChoice = CollectionRow(this); }
void RuleRowRHSPanel20::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl*, Orvane::OVExperiment* x) {
  RefillParameterChoice(m_parameterChoice, x, Orvane::OVParameter::CollectionOfTrials);
}

// Pages 19 to 23 and 25: flow, trial-level and colour actions ----------------------------------

namespace {

// One element drop-down; the element ids ride along as client data for the row.
wxChoice* ElementRow(wxPanel* panel, int id, const char* placeholder) {
  RowBuilder row(panel);
  return row.ElementChoice(id, placeholder, "rule_rhs_choice1", CV | wxRIGHT, 2);
}

void RefillElementChoice(wxChoice* choice, Orvane::OVExperiment* experiment, Orvane::OVElementType type,
                         ExperimentContentGuiHelpers::ElementFilter filter = {}) {
  // As with parameters, a missing control or experiment leaves the old list in place.
  if (!choice || !experiment) return;
  // The choice is remembered by text and not by id, so an element renamed between two refills no
  // longer matches its earlier choice.
  const wxString prior = ExperimentContentGuiHelpers::PriorChoicePreservationHelper(choice);
  // Unlike the parameter lists, this stores each element's id beside its name, and the row reads
  // the id from there.
  ExperimentContentGuiHelpers::DoNameAndIDForOVItems(experiment, type, filter, choice);
  ExperimentContentGuiHelpers::SelectionRestorationHelper(choice, prior);
}

}  // namespace

void RuleRowRHSPanel21::Init() {}
void RuleRowRHSPanel21::CreateControls() {
  RowBuilder row(this);
  // The page has nothing to choose, so no control is kept: Init has no pointer to clear and
  // nothing is handed to the book. The label is reached once, to grey it.
  row.Label(ID_LABEL, "Skip remaining trials. Block rules determine next location.", CV | wxRIGHT, 5)
      ->SetForegroundColour(kGreyedText);
}

void RuleRowRHSPanel22::Init() { m_elementChoice = nullptr; }
void RuleRowRHSPanel22::CreateControls() { m_elementChoice = ElementRow(this, ID_BLOCK, "No Blocks"); }
void RuleRowRHSPanel22::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl*, Orvane::OVExperiment* x) {
  RefillElementChoice(m_elementChoice, x, Orvane::OVBlockType);
}

void RuleRowRHSPanel23::Init() { m_elementChoice = nullptr; }
void RuleRowRHSPanel23::CreateControls() { m_elementChoice = ElementRow(this, ID_EVENT, "No Non-List Events"); }
void RuleRowRHSPanel23::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl*, Orvane::OVExperiment* x) {
  // The one element page with a filter. List events are left out, as the placeholder already tells
  // the user.
  RefillElementChoice(m_elementChoice, x, Orvane::OVEventType, &ExperimentContentGuiHelpers::EventIsNonList);
}

void RuleRowRHSPanel25::Init() { m_elementChoice = nullptr; }
void RuleRowRHSPanel25::CreateControls() { m_elementChoice = ElementRow(this, ID_TRIAL_VARIABLE, "No Trial Levels"); }
void RuleRowRHSPanel25::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl*, Orvane::OVExperiment* x) {
  RefillElementChoice(m_elementChoice, x, Orvane::OVTrialVariableType);
}

void RuleRowRHSPanel26::Init() { m_elementChoice = nullptr; }
// Same row, id and list of trial variables as RuleRowRHSPanel25. Only the page number tells which
// of the two actions is meant.
void RuleRowRHSPanel26::CreateControls() { m_elementChoice = ElementRow(this, ID_TRIAL_VARIABLE, "No Trial Levels"); }
void RuleRowRHSPanel26::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl*, Orvane::OVExperiment* x) {
  RefillElementChoice(m_elementChoice, x, Orvane::OVTrialVariableType);
}

// Pages 24, 26 and 27: an element and a second drop-down the book fills for it --------------------

namespace {

// "<lead> [element] to [second]"; returns the two drop-downs.
void ElementAndSecondRow(wxPanel* panel, const char* lead, int firstId, const char* firstPlaceholder, int secondId,
                         const char* secondPlaceholder, wxChoice*& first, wxChoice*& second) {
  RowBuilder row(panel);
  row.Label(ID_LABEL, lead, CV | wxRIGHT, 5);
  // The first list holds experiment elements and may be very long, so it gets the control for long
  // lists. The second holds only what belongs to the chosen element.
  first = row.ElementChoice(firstId, firstPlaceholder, "rule_rhs_choice1", CV | wxRIGHT, 2);
  row.Label(ID_LABEL, "to", CV | wxLEFT | wxRIGHT, 5);
  second = row.Choice(secondId, {secondPlaceholder}, secondPlaceholder, "rule_rhs_choice2", CV | wxRIGHT, 2);
}

// Lists the elements in the first drop-down keeping both choices by text, and gives the chosen
// element's id (or the first one's) to the book for the second; -1 when nothing is listed.
int RefillElementAndSecond(Orvane::OVExperiment* x, Orvane::OVElementType type, wxChoice* first, wxChoice* second) {
  // -1 tells the caller not to ask the book for a second list.
  if (!x || !first || !second) return -1;
  // Both texts are saved before either list is touched, so nothing that happens during the refill
  // can lose them.
  const wxString priorFirst = ExperimentContentGuiHelpers::PriorChoicePreservationHelper(first);
  const wxString priorSecond = ExperimentContentGuiHelpers::PriorChoicePreservationHelper(second);
  ExperimentContentGuiHelpers::DoNameAndIDForOVItems(x, type, {}, first);
  ExperimentContentGuiHelpers::SelectionRestorationHelper(first, priorFirst);
  // The second list is not rebuilt here and still has its earlier items. Filling it for the chosen
  // element is left to the book, which gets the id returned below.
  ExperimentContentGuiHelpers::SelectionRestorationHelper(second, priorSecond);
  if (first->GetCount() == 0) return -1;
  // When nothing is selected the first item counts as chosen, so the second list still has an
  // element to follow.
  const int sel = first->GetSelection() == wxNOT_FOUND ? 0 : first->GetSelection();
  // The client data is the id itself stored in a pointer-sized value, not an address, and must
  // never be dereferenced. An id of 42 is stored as the pointer value 42 and comes back as 42.
  return int(reinterpret_cast<intptr_t>(first->GetClientData(unsigned(sel))));
}

}  // namespace

void RuleRowRHSPanel27::Init() { m_variableChoice = m_levelChoice = nullptr; }
void RuleRowRHSPanel27::CreateControls() {
  ElementAndSecondRow(this, "of", ID_TRIAL_VARIABLE, "No Trial Levels", ID_LEVEL_TO_SET, "Random level",
                      m_variableChoice, m_levelChoice);
}
void RuleRowRHSPanel27::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl* book,
                                                      Orvane::OVExperiment* x) {
  const int variableId = RefillElementAndSecond(x, Orvane::OVTrialVariableType, m_variableChoice, m_levelChoice);
  // An id of 0 is valid; only the -1 for "nothing listed" is excluded. The book answers for page
  // 24 only while that page is current, as this call has no flag to force it.
  if (variableId >= 0 && book) book->RespondToTrialVariableSelection_Private(variableId);
}

void RuleRowRHSPanel29::Init() { m_tagSetChoice = m_tagChoice = nullptr; }
void RuleRowRHSPanel29::CreateControls() {
  ElementAndSecondRow(this, "from set", ID_TAG_SET, "No Tags", ID_TAG, "No Tags", m_tagSetChoice, m_tagChoice);
}
void RuleRowRHSPanel29::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl* book,
                                                      Orvane::OVExperiment* x) {
  const int tagSetId = RefillElementAndSecond(x, Orvane::OVTagSetType, m_tagSetChoice, m_tagChoice);
  // The first flag forces the tag list of page 26, so it is filled even when that page is not the
  // current one. Swapping the flags would address page 27 instead.
  if (tagSetId >= 0 && book) book->RespondToTagSetSelection_Private(tagSetId, true, false);
}

void RuleRowRHSPanel30::Init() { m_tagSetChoice = m_tagChoice = nullptr; }
void RuleRowRHSPanel30::CreateControls() {
  ElementAndSecondRow(this, "from set", ID_TAG_SET, "No Trial Tags", ID_TAG, "No Trial Tags", m_tagSetChoice,
                      m_tagChoice);
}
void RuleRowRHSPanel30::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl* book,
                                                      Orvane::OVExperiment* x) {
  const int tagSetId = RefillElementAndSecond(x, Orvane::OVTagSetType, m_tagSetChoice, m_tagChoice);
  // Same call as in RuleRowRHSPanel29 but with the second flag, which forces page 27.
  if (tagSetId >= 0 && book) book->RespondToTagSetSelection_Private(tagSetId, false, true);
}

void RuleRowRHSPanel28::Init() { m_colourPicker = nullptr; }
void RuleRowRHSPanel28::CreateControls() {
  RowBuilder row(this);
  row.Label(ID_LABEL, "to", CV | wxLEFT | wxRIGHT, 5);
  // RowBuilder has no method for a colour picker, so it is made directly and added to the sizer
  // the builder has set on the panel. It starts out white and has no list to refill, so the
  // experiment never changes it.
  m_colourPicker = new wxColourPickerCtrl(this, ID_COLOUR, wxColour(255, 255, 255), wxDefaultPosition, wxDefaultSize,
                                          wxCLRP_DEFAULT_STYLE, wxDefaultValidator, "rule_color_picker");
  GetSizer()->Add(m_colourPicker, 0, CV | wxLEFT | wxRIGHT, 0);
}

// Page 30
// ------------------------------------------------------------------------------------------

void RuleRowRHSPanel39::Init() {
  m_link = nullptr;
  m_operatorChoice = nullptr;
  m_numberField = nullptr;
  m_unitsLabel = nullptr;
}

void RuleRowRHSPanel39::CreateControls() {
  RowBuilder row(this);
  // Starts with two operators, but the full constructor then puts in the list that includes
  // equality.
  row.NumberComparison(CV | wxLEFT | wxRIGHT, {"<", ">"}, "<", 5, 60, m_link, m_operatorChoice, m_numberField);
  // Made with wxID_ANY, so the label can be found only by its name or through the member, not by a
  // fixed id. That matters because the unit depends on the collection function. The leading blank
  // is part of the translation key.
  m_unitsLabel = row.Label(wxID_ANY, " milliseconds", CV | wxRIGHT, 5, "rule_rhs_units_label");
}

// Page 28 -----------------------------------------------------------------------------------------

void RuleRowRHSPanel31::Init() { m_messageLabel = nullptr; }
void RuleRowRHSPanel31::CreateControls() {
  RowBuilder row(this);
  // Only the opening text. The label is kept in a member because the actual reason has to be
  // written into it later, and the refill does nothing.
  m_messageLabel = row.Label(ID_LABEL, "The selected LHS cannot be used, due to...", CV | wxRIGHT, 5);
  m_messageLabel->SetForegroundColour(kGreyedText);
}

// Page 29 -----------------------------------------------------------------------------------------

void RuleRowRHSPanel38::Init() { m_operatorChoice = m_responseChoice = nullptr; }
void RuleRowRHSPanel38::CreateControls() {
  RowBuilder row(this);
  m_operatorChoice = row.Choice(ID_OPERATOR, {"is", "is not"}, "is", "rule_rhs_choice1", CV | wxRIGHT, 2);
  row.Spacer(5, 5, CV | wxALL, 0);
  // The initial items carry no response ids and give way to the experiment's responses on the
  // first refill.
  m_responseChoice = row.Choice(ID_RESPONSE, {"No Responses", "--- [sep.]", "[List]"}, "No Responses",
                                "rule_rhs_choice2", CV | wxRIGHT, 2);
}

// Nothing is reselected here: the book selects the row's stored response by its id.
void RuleRowRHSPanel38::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl*, Orvane::OVExperiment* x) {
  if (!m_responseChoice || !x) return;
  ExperimentContentGuiHelpers::DoNameAndIDForOVItems(x, Orvane::OVResponseType, {}, m_responseChoice);
  // Lets a rule compare with "no response stored". It is added after the real responses and
  // therefore stands last, and it carries a reserved id in the same form as theirs, so code
  // reading the client data treats all items alike.
  m_responseChoice->Append(wxGetTranslation("unset (no stored response)"),
                           reinterpret_cast<void*>(intptr_t(Mappings::UNIQUE_ID_FOR_UNDEF_RESPONSES())));
}

// Pages 31 to 35 ----------------------------------------------------------------------------------

namespace {

// Creation and refill of a page read the same record, so its ids, its texts and the kind of
// parameter it lists stay in step.
struct TwoParameterLayout {
  // The two ids must differ, because both drop-downs send their events from the same panel.
  int firstId, secondId;
  const char* placeholder;
  const char* joiner;
  int paramType;
};

const TwoParameterLayout kTextFromText = {ID_TEXT_PARAMETER, ID_SOURCE_TEXT_PARAMETER, "No Text Parameters", "to",
                                          Orvane::OVParameter::Text};
const TwoParameterLayout kTextAppendText = {ID_TEXT_PARAMETER, ID_SOURCE_TEXT_PARAMETER, "No Text Parameters",
                                            "this string:", Orvane::OVParameter::Text};
const TwoParameterLayout kCounterToCounter = {ID_COUNTER_PARAMETER, ID_SOURCE_COUNTER_PARAMETER,
                                              "No Counter Parameters", "to", Orvane::OVParameter::Counter};
// Used by two pages, RuleRowRHSPanel43 and RuleRowRHSPanel44, so a change here shows on both.
const TwoParameterLayout kCounterByCounter = {ID_COUNTER_PARAMETER, ID_SOURCE_COUNTER_PARAMETER,
                                              "No Counter Parameters", "by", Orvane::OVParameter::Counter};

void CreateTwoParameterRow(wxPanel* panel, const TwoParameterLayout& layout, wxChoice*& first, wxChoice*& second) {
  RowBuilder row(panel);
  first = row.Choice(layout.firstId, {layout.placeholder}, layout.placeholder, "rule_rhs_choice1", CV | wxRIGHT, 2);
  row.Label(ID_LABEL, layout.joiner, CV | wxLEFT | wxRIGHT, 5);
  // Only the first drop-down shows the placeholder. The second starts empty and without a
  // selection, so the message does not appear twice.
  second = row.Choice(layout.secondId, {}, nullptr, "rule_rhs_choice2", CV | wxRIGHT, 2);
}

// Both drop-downs list the same parameters; each keeps its own choice by name.
void RefillTwoParameterRow(const TwoParameterLayout& layout, Orvane::OVExperiment* x, wxChoice* first,
                           wxChoice* second) {
  // Each call saves and restores its own drop-down. The second list is not narrowed by the first
  // choice, so the same parameter can be picked on both sides.
  RefillParameterChoice(first, x, layout.paramType);
  RefillParameterChoice(second, x, layout.paramType);
}

}  // namespace

// Supplies just the parts that depend on the layout; constructor and Create come from
// OV_RULE_RHS_PANEL_IMPL, so a new page needs both macros. The class must name its drop-downs
// m_parameterChoice and m_sourceParameterChoice.
#define OV_RULE_RHS_TWO_PARAMETER_IMPL(Name, layout)                                                               \
  void Name::Init() { m_parameterChoice = m_sourceParameterChoice = nullptr; }                                     \
  void Name::CreateControls() { CreateTwoParameterRow(this, layout, m_parameterChoice, m_sourceParameterChoice); } \
  void Name::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl*, Orvane::OVExperiment* x) {         \
    RefillTwoParameterRow(layout, x, m_parameterChoice, m_sourceParameterChoice);                                  \
  }

// These pages match the earlier ones with a typed value but take it from another parameter:
// RuleRowRHSPanel12 reads "[text] to (field)", this one "[text] to [text]".
OV_RULE_RHS_TWO_PARAMETER_IMPL(RuleRowRHSPanel40, kTextFromText)
OV_RULE_RHS_TWO_PARAMETER_IMPL(RuleRowRHSPanel41, kTextAppendText)
OV_RULE_RHS_TWO_PARAMETER_IMPL(RuleRowRHSPanel42, kCounterToCounter)
OV_RULE_RHS_TWO_PARAMETER_IMPL(RuleRowRHSPanel43, kCounterByCounter)
OV_RULE_RHS_TWO_PARAMETER_IMPL(RuleRowRHSPanel44, kCounterByCounter)

// Page 36 -----------------------------------------------------------------------------------------

void RuleRowRHSPanel45::Init() { m_timerChoice = nullptr; }
void RuleRowRHSPanel45::CreateControls() {
  RowBuilder row(this);
  m_timerChoice = row.Choice(ID_TIMER_PARAMETER, {"No Timer Parameters"}, "No Timer Parameters", "rule_rhs_choice1",
                             CV | wxRIGHT, 2);
  // Has its own id and name, unlike the plain labels, so it can be found and changed separately.
  // The advice holds because the list on page 8 leaves out only collections and so includes
  // timers.
  row.Label(ID_TIMER_HELP, "(Use \"Reset Parameter\" to zero the timer.)", CV | wxLEFT | wxRIGHT, 5,
            "id_helptext_zero_timer")
      ->SetForegroundColour(kGreyedText);
}
void RuleRowRHSPanel45::RepopulateUsingExperimentData(RuleRowRHSChoiceBookWithHiddenCtrl*, Orvane::OVExperiment* x) {
  RefillParameterChoice(m_timerChoice, x, Orvane::OVParameter::Timer);
}
