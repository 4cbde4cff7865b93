/*
 * Builds the controls that the block and trial editors share and leaves pointers to them in
 * BlockTrialParts, with ids and most of the distinguishing texts coming from BlockTrialLayout. The
 * two page builders create their pages as children of parts.notebook, so that notebook has to
 * exist before they run; the button bar needs only the dialog. The editor template then binds its
 * handlers to the finished parts. CodedRadioButtons and ReadWholeNumber stand apart from this and
 * turn the state of controls into values that can be stored.
 */
#include "BlockTrialEditorParts.h"

#include "RulesPanel.h"
#include "RulesRowsPanels.h"
#include "SizeSharingLabel.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"

#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace Orvane {

namespace {
const wxColour kCriteriaFrameGrey(200, 200, 200);
const wxColour kCriteriaBackground(230, 239, 247);
const wxColour kRuleBarYellow(255, 255, 223);
const wxColour kRuleBarText(64, 64, 64);
const wxColour kLinkBlue(0, 0, 255);
// Id of the colon label, the same for both editors because it does not come from the layout.
constexpr int kUnaddressed = 5105;

// Normal, visited and hover colours are equal, so the link looks the same after a click; it
// switches a setting and leads to no page.
wxHyperlinkCtrl* MakeNegationLink(wxWindow* parent, int id) {
  auto* link = new wxHyperlinkCtrl(parent, id, CriteriaExpressionPanel::ARE_MET_TEXT(), wxEmptyString,
                                   wxDefaultPosition, wxDefaultSize, wxHL_DEFAULT_STYLE);
  link->SetNormalColour(kLinkBlue);
  link->SetVisitedColour(kLinkBlue);
  link->SetHoverColour(kLinkBlue);
  wxFont font = wxNORMAL_FONT->Bold();
  link->SetFont(font);
  return link;
}
}  // namespace

void BuildWhenToPresentPage(Interface_MasterOVObjectEditor* editor, const BlockTrialLayout& layout,
                            BlockTrialParts& parts) {
  auto* page =
      new wxPanel(parts.notebook, layout.whenPageId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  auto* column = new wxBoxSizer(wxVERTICAL);
  page->SetSizer(column);
  column->AddSpacer(4);

  auto* indent = new wxBoxSizer(wxHORIZONTAL);
  column->Add(indent, 0, wxEXPAND);
  indent->AddSpacer(8);
  auto* choices = new wxBoxSizer(wxVERTICAL);
  indent->Add(choices, 1, wxEXPAND);
  // wxRB_GROUP starts the group, and radioCriteria joins it as the next radio button created on
  // this page. Creating another one between them, or giving the second the flag too, would break
  // their mutual exclusion.
  parts.radioAlways =
      new wxRadioButton(page, layout.alwaysId, layout.alwaysLabel, wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  parts.radioAlways->SetValue(true);
  choices->Add(parts.radioAlways, 0, wxALL, 5);
  // Kept in parts because the template hands this sizer, together with the link, to the criteria
  // panel at each fill.
  parts.criteriaRowSizer = new wxBoxSizer(wxHORIZONTAL);
  choices->Add(parts.criteriaRowSizer, 0, wxEXPAND);
  parts.radioCriteria = new wxRadioButton(page, layout.criteriaId, layout.criteriaLabel);
  parts.radioCriteria->SetValue(false);
  parts.criteriaRowSizer->Add(parts.radioCriteria, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 5);
  parts.negationLink = MakeNegationLink(page, layout.linkId);
  parts.criteriaRowSizer->Add(parts.negationLink, 0, wxALIGN_CENTER_VERTICAL);
  parts.criteriaRowSizer->Add(new Tavrel::SizeSharingLabel(page, kUnaddressed, ":"), 0, wxALIGN_CENTER_VERTICAL);
  parts.criteriaRowSizer->AddStretchSpacer();

  parts.criteriaScroll =
      new wxScrolledWindow(page, layout.scrollId, wxDefaultPosition, wxSize(100, 100), wxVSCROLL | wxNO_BORDER);
  // A horizontal step of 0 turns sideways scrolling off; vertically the page moves by single
  // pixels.
  parts.criteriaScroll->SetScrollRate(0, 1);
  column->Add(parts.criteriaScroll, 1, wxEXPAND);
  parts.scrollSizer = new wxBoxSizer(wxVERTICAL);
  parts.criteriaScroll->SetSizer(parts.scrollSizer);
  parts.criteriaFrame = new wxPanel(parts.criteriaScroll, layout.frameId);
  parts.criteriaFrame->SetBackgroundColour(kCriteriaFrameGrey);
  parts.scrollSizer->Add(parts.criteriaFrame, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  auto* frameSizer = new wxBoxSizer(wxVERTICAL);
  parts.criteriaFrame->SetSizer(frameSizer);

  parts.criteriaPanel = new CriteriaExpressionPanel(editor, layout.criteriaContext, parts.criteriaFrame, wxID_ANY);
  parts.criteriaPanel->PostDialogBlocksCreationLogic();
  parts.criteriaPanel->SetBackgroundColour(kCriteriaBackground);
  // The border of 1 leaves a one-pixel edge of criteriaFrame uncovered, which shows as a grey
  // outline.
  frameSizer->Add(parts.criteriaPanel, 1, wxEXPAND | wxALL, 1);
  // Takes the scrollable height from the sizer's present content. The template repeats this when
  // the number of criteria rows changes.
  parts.criteriaScroll->FitInside();

  parts.notebook->AddPage(page, _("When to Present"), false);
}

// The rules panel is itself the notebook page, with no wrapper panel around it.
void BuildRulesPage(Interface_MasterOVObjectEditor* editor, const BlockTrialLayout& layout, BlockTrialParts& parts) {
  parts.rulesPanel = new RulesPanel(editor, layout.rulesContext, parts.notebook, layout.rulesPanelId, wxDefaultPosition,
                                    wxDefaultSize, wxTAB_TRAVERSAL);
  parts.notebook->AddPage(parts.rulesPanel, _("Rules"), false);
}

// The order of the two AddPage calls is a contract: the template selects page 0 for OK / Cancel
// and page 1 for rule editing by index.
void BuildButtonBar(wxWindow* dialog, const BlockTrialLayout& layout, BlockTrialParts& parts) {
  auto* book =
      new Tavrel::TavrelChoiceBookWithHiddenCtrl(dialog, layout.buttonBarId, wxDefaultPosition, wxDefaultSize, 0);
  parts.buttonBarBook = book;

  auto* okPage = new wxPanel(book, layout.okPageId);
  auto* okColumn = new wxBoxSizer(wxVERTICAL);
  okPage->SetSizer(okColumn);
  parts.okBarSizer = new wxBoxSizer(wxHORIZONTAL);
  okColumn->Add(parts.okBarSizer, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  // The creation order of these buttons is also their tab order.
  parts.buttonPrev = new wxButton(okPage, layout.prevId, _("<< OK, Prev"));
  parts.buttonCancel = new wxButton(okPage, wxID_CANCEL, _("Cancel"));
  parts.buttonOK = new wxButton(okPage, wxID_OK, _("OK"));
  parts.buttonNext = new wxButton(okPage, layout.nextId, _("OK, Next >>"));
  wxButton* row[] = {parts.buttonPrev, parts.buttonCancel, parts.buttonOK, parts.buttonNext};
  for (wxButton* button : row) {
    if (button != parts.buttonPrev) parts.okBarSizer->AddSpacer(10);
    parts.okBarSizer->Add(button, 0, wxALIGN_CENTER_VERTICAL);
  }
  parts.buttonOK->SetDefault();
  book->AddPage(okPage, "Dialog's OK / Cancel");

  auto* rulePage =
      new wxPanel(book, layout.rulePageId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_SIMPLE);
  rulePage->SetBackgroundColour(kRuleBarYellow);
  parts.ruleBarSizer = new wxBoxSizer(wxHORIZONTAL);
  rulePage->SetSizer(parts.ruleBarSizer);
  // Empty until rule editing begins; the template then sets the text and lays out ruleBarSizer
  // again to fit it.
  parts.ruleEditingLabel = new Tavrel::SizeSharingLabel(rulePage, layout.ruleLabelId, wxEmptyString);
  parts.ruleEditingLabel->SetForegroundColour(kRuleBarText);
  parts.ruleBarSizer->Add(parts.ruleEditingLabel, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  parts.ruleBarSizer->AddStretchSpacer();
  parts.ruleBarSizer->Add(new wxButton(rulePage, layout.cancelRulesId, _("Cancel Rule Changes")), 0,
                          wxALIGN_CENTER_VERTICAL | wxALL, 5);
  parts.buttonApply = new wxButton(rulePage, layout.applyId, _("Apply"));
  parts.ruleBarSizer->Add(parts.buttonApply, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  book->AddPage(rulePage, "Rule Editing OK / Cancel");
  // ChangeSelection, unlike SetSelection, sends no page-changing events while the dialog is still
  // being built.
  book->ChangeSelection(0);
}

// With buttons for codes 0, 1 and 2 and a stored 7, no button matches: the first one is switched
// on, m_loaded keeps 7 and m_unknown stays true.
void CodedRadioButtons::Show(int code) {
  m_loaded = code;
  m_unknown = true;
  for (const auto& [button, buttonCode] : m_choices)
    if (buttonCode == code) {
      button->SetValue(true);
      m_unknown = false;
    }
  if (m_unknown && !m_choices.empty()) m_choices.front().first->SetValue(true);
}

// Continuing that example, the first button still gives back 7, even after the user has moved away
// and returned, while the second gives 1. With no button switched on, the loaded code is returned.
int CodedRadioButtons::CodeToStore() const {
  for (const auto& [button, code] : m_choices)
    if (button->GetValue()) return m_unknown && button == m_choices.front().first ? m_loaded : code;
  return m_loaded;
}

// value is written only on success, so a caller's old number survives a refusal. max has to fit in
// an unsigned, or the final cast would cut the number.
bool ReadWholeNumber(const wxString& text, unsigned long max, unsigned& value) {
  const wxString trimmed = wxString(text).Trim(true).Trim(false);
  unsigned long long number = 0;
  for (wxUniChar c : trimmed) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c.GetValue() - '0');
    // Testing after each digit keeps the next multiplication far from overflow. With max
    // 2147483647, the text "2147483648" is refused at its last digit, and a longer one before its
    // end.
    if (number > max) return false;
  }
  value = unsigned(number);
  return true;
}

}  // namespace Orvane
