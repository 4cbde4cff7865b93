/*
 * Lets the user tick the conditions under which an event gives feedback, order them, and edit the
 * actions of the selected one. The ticked conditions live in the feedback set of the dialog's
 * working copy of the event; list rows point at items in m_masterItems, and the set is looked up
 * through those. A change to the set goes through RefreshConditionsControl, which refills the list
 * and ends in OnSelectCondition, which loads the selected feedback into the action rows. Edits
 * travel back through IfPossibleCommitActionListToSelectedFeedback, mostly from the idle handler,
 * and must be committed before the selection or the order of rows changes. m_selectedIndex names
 * the row whose feedback the action rows show, and -1 stops commits.
 */
#include "EventFeedbackPanel.h"

#include <wx/bmpbuttn.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <cstdlib>

#include "FocusShown.h"
#include "GetBitmapRsrc.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/RulesStoredForms.h"
#include "OVEditEventDlg.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"
#include "WrappedLabel.h"

namespace Orvane {

namespace {
// The move, hide and timing controls sit deep inside the books, but their command events climb to
// the panel, where FinishMaking binds handlers by these ids.
enum { kConditionListId = 10008, kMoveUpId = 10022, kMoveDownId = 10023, kHideUnusedId = 10026, kTimingId = 10160 };
const wxColour kHeadingGrey(80, 80, 80);

wxStaticText* BoldLabel(wxWindow* parent, const wxString& text) {
  auto* label = new wxStaticText(parent, wxID_STATIC, text);
  wxFont bold = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  bold.SetWeight(wxFONTWEIGHT_BOLD);
  label->SetFont(bold);
  // GTK measures the label before the new font applies: its room comes from the font itself.
  label->SetMinSize(label->GetTextExtent(text) + wxSize(4, 2));
  label->SetForegroundColour(kHeadingGrey);
  return label;
}

Tavrel::TavrelChoiceBookWithHiddenCtrl* Book(wxWindow* parent, wxWindowID id) {
  return new Tavrel::TavrelChoiceBookWithHiddenCtrl(parent, id, wxDefaultPosition, wxDefaultSize, 0, false);
}

// A page is no focus stop itself (an empty one would be a stop that shows nothing).
wxPanel* Page(wxWindow* parent, wxWindowID id = wxID_ANY) {
  return new Tavrel::PanelWithoutFocus(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
}
}  // namespace

// With inSteps only the condition list and the state books are made. The caller must then call
// FinishMaking, with MakeActionsArea before it if that is to be a step of its own. Until then no
// handler is bound, the list is empty and m_actionRows has no panel, so methods that use the rows
// must not be called.
EventFeedbackPanel::EventFeedbackPanel(OVEditEventDlg* dialog, OVExperiment* experiment, wxWindow* parent,
                                       wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                       bool inSteps)
    : wxPanel(parent, id, pos, size, style), m_eventDialog(dialog), m_experiment(experiment) {
  CreateUpperControls();
  if (!inSteps) FinishMaking();
}

// A second call does nothing, so FinishMaking can call this whether or not the caller already did.
// The area gets proportion 1 while the upper part has 0, so extra height of the panel goes to the
// action rows.
void EventFeedbackPanel::MakeActionsArea() {
  if (m_actionRows) return;
  GetSizer()->Add(CreateActionsArea(this), 1, wxEXPAND | wxALL, 5);
  GetSizer()->Fit(this);
}

// Runs once. The action rows must exist and be set up before PopulateControls, because filling the
// list ends in OnSelectCondition, which loads or blanks those rows.
void EventFeedbackPanel::FinishMaking() {
  if (m_made) return;
  m_made = true;
  MakeActionsArea();
  OVEditEventDlg* dialog = m_eventDialog;
  OVExperiment* experiment = m_experiment;
  m_actionRows->PostDialogBlocksCreationLogic();
  m_actionRows->m_outerContainer = this;
  m_actionRows->RepopulateAllExperimentElements(dialog ? dialog->TheExperiment() : experiment);
  m_actionRows->m_inUse = true;
  m_actionRows->GotoNullState();
  m_actionRows->PlayDead(true);
  wxTextValidator digits(wxFILTER_NUMERIC | wxFILTER_EXCLUDE_LIST);
  wxArrayString excluded;
  for (const char* c : {"-", "+", "e", ",", "."}) excluded.Add(c);
  digits.SetExcludes(excluded);
  m_timingText->SetValidator(digits);

  m_conditionList->Bind(wxEVT_LISTBOX, &EventFeedbackPanel::OnSelectCondition, this);
  m_conditionList->Bind(wxEVT_CHECKLISTBOX, &EventFeedbackPanel::OnClickConditionCheckbox, this);
  // Key events do not climb to the parent as command events do, so this handler has to be bound on
  // the list itself.
  m_conditionList->Bind(wxEVT_KEY_DOWN, &EventFeedbackPanel::OnConditionListKey, this);
  Bind(wxEVT_UPDATE_UI, &EventFeedbackPanel::OnUpdateReorderButtons, this, kMoveUpId);
  Bind(wxEVT_UPDATE_UI, &EventFeedbackPanel::OnUpdateReorderButtons, this, kMoveDownId);
  Bind(wxEVT_BUTTON, &EventFeedbackPanel::OnConditionUp, this, kMoveUpId);
  Bind(wxEVT_BUTTON, &EventFeedbackPanel::OnConditionDown, this, kMoveDownId);
  Bind(wxEVT_CHECKBOX, &EventFeedbackPanel::OnClickedHideUnusedBox, this, kHideUnusedId);
  Bind(wxEVT_TEXT, &EventFeedbackPanel::OnTimingValueChange, this, kTimingId);
  Bind(wxEVT_IDLE, &EventFeedbackPanel::OnIdle, this);
  PopulateControls();
}

// ------------------------------------------------------------------------------------ layout

void EventFeedbackPanel::CreateUpperControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  auto* upper = new wxBoxSizer(wxHORIZONTAL);
  top->Add(upper, 0, wxEXPAND | wxLEFT | wxTOP | wxBOTTOM, 10);

  auto* left = new wxBoxSizer(wxVERTICAL);
  upper->Add(left, 1, wxEXPAND | wxBOTTOM, 8);
  left->Add(15, 2, 0, wxALIGN_CENTER_HORIZONTAL, 0);
  left->Add(BoldLabel(this, _("If the selected condition is true:")), 0, wxLEFT | wxRIGHT, 8);
  // The client data of a row is the address of its item in m_masterItems; ItemOfRow reads it back.
  m_conditionList = new wxCheckListBox(this, kConditionListId, wxDefaultPosition, wxSize(-1, 150), 0, nullptr,
                                       wxLB_SINGLE, wxDefaultValidator, "Feedback condition list");
  left->Add(m_conditionList, 1, wxEXPAND | wxALL, 5);

  auto* right = new wxBoxSizer(wxVERTICAL);
  upper->Add(right, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
  right->Add(CreateStatePages(this), 1, wxEXPAND, 0);
  SetSizer(top);
}

// The order of the AddPage calls is a contract, since other methods choose pages by number. State
// book: 0 no feedbacks, 1 have feedbacks. Reorder book: 0 hint, 1 arrows. Parameter book: 0 blank,
// 1 reaction time, 2 time-limit warning. A page inserted in between would shift those numbers.
wxWindow* EventFeedbackPanel::CreateStatePages(wxWindow* parent) {
  m_feedbackStateBook = Book(parent, 10141);

  wxPanel* none = Page(m_feedbackStateBook, 10147);
  auto* noneSizer = new wxBoxSizer(wxVERTICAL);
  noneSizer->Add(15, 20, 0, wxALIGN_CENTER_HORIZONTAL, 0);
  noneSizer->Add(new wxStaticBitmap(none, wxID_STATIC, GetBitmapRsrc("icon_feedback.png")), 0,
                 wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  wxFont large = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  // The cast drops the fraction: a 9-point default font gives 19.8 and so 19 points.
  large.SetPointSize(int(large.GetPointSize() * 2.2));
  auto* lines = new wxBoxSizer(wxVERTICAL);
  for (const wxString& text : {_("No feedbacks have"), _("been created.")}) {
    auto* label = new wxStaticText(none, wxID_STATIC, text);
    label->SetFont(large);
    label->SetForegroundColour(wxColour(127, 127, 127));
    WrapAndFitLabel(label, 250);
    lines->Add(label, 0, wxLEFT | wxRIGHT, 5);
  }
  noneSizer->Add(lines, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  noneSizer->Add(5, 5, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  noneSizer->Add(
      new wxStaticText(none, wxID_STATIC,
                       _("To use, turn on checkbox on the left \nfor the condition, then specify the\nactions "
                         "you want for that condition.")),
      0, wxALL, 5);
  none->SetSizer(noneSizer);
  m_feedbackStateBook->AddPage(none, _("No feedbacks"), false);

  wxPanel* have = Page(m_feedbackStateBook, 10007);
  auto* haveSizer = new wxBoxSizer(wxVERTICAL);
  m_reorderBook = Book(have, 10123);
  wxPanel* hint = Page(m_reorderBook, 10124);
  auto* hintRow = new wxBoxSizer(wxHORIZONTAL);
  hintRow->Add(
      new wxStaticBitmap(hint, wxID_STATIC, GetBitmapRsrc("pic_leftward_arrow.png"), wxDefaultPosition, wxSize(13, 14)),
      0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  // The coloured frame shows as a one-pixel outline, because the white inner panel is placed in it
  // with a border of 1.
  auto* frame = new Tavrel::PanelWithoutFocus(hint, 10087);
  frame->SetBackgroundColour(wxColour(65, 143, 210));
  auto* inner = new Tavrel::PanelWithoutFocus(frame, 10091);
  inner->SetBackgroundColour(*wxWHITE);
  auto* hintText = new wxStaticText(
      inner, wxID_STATIC, _("The conditions that you select are automatically moved to the top of the list."));
  hintText->Wrap(275);
  auto* innerSizer = new wxBoxSizer(wxVERTICAL);
  innerSizer->Add(hintText, 0, wxEXPAND | wxALL, 5);
  inner->SetSizer(innerSizer);
  auto* frameSizer = new wxBoxSizer(wxVERTICAL);
  frameSizer->Add(inner, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 1);
  frame->SetSizer(frameSizer);
  hintRow->Add(frame, 0, wxALIGN_CENTER_VERTICAL, 0);
  hint->SetSizer(hintRow);
  m_reorderBook->AddPage(hint, _("Have only one condition"), false);

  wxPanel* arrows = Page(m_reorderBook, 10028);
  auto* arrowsSizer = new wxBoxSizer(wxVERTICAL);
  arrowsSizer->Add(5, 5, 0, wxALL, 5);
  m_moveUpButton = new wxBitmapButton(arrows, kMoveUpId, GetBitmapRsrc("icon_lb_move_up_std.png"), wxDefaultPosition,
                                      wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "Move Condition Up");
  m_moveUpButton->SetBitmapDisabled(GetBitmapRsrc("icon_lb_move_up_disabled.png"));
  arrowsSizer->Add(m_moveUpButton, 0, wxRIGHT | wxTOP, 5);
  m_moveDownButton =
      new wxBitmapButton(arrows, kMoveDownId, GetBitmapRsrc("icon_lb_move_dn_std.png"), wxDefaultPosition,
                         wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "Move Condition Down");
  m_moveDownButton->SetBitmapDisabled(GetBitmapRsrc("icon_lb_move_dn_disabled.png"));
  // This is just the starting state; OnUpdateReorderButtons sets both buttons from the selection
  // once update-UI events arrive.
  m_moveDownButton->Disable();
  arrowsSizer->Add(m_moveDownButton, 0, wxRIGHT | wxTOP | wxBOTTOM, 5);
  arrowsSizer->Add(5, 5, 0, wxALL, 0);
  arrows->SetSizer(arrowsSizer);
  m_reorderBook->AddPage(arrows, _("Move Up/Down Arrows"), false);
  haveSizer->Add(m_reorderBook, 0, wxEXPAND | wxALL, 5);

  m_parameterBook = Book(have, 10148);
  wxPanel* blank = Page(m_parameterBook, 10159);
  auto* blankSizer = new wxBoxSizer(wxVERTICAL);
  blankSizer->Add(5, 5, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  blank->SetSizer(blankSizer);
  m_parameterBook->AddPage(blank, _("Blank, no parameter"), false);
  wxPanel* timing = Page(m_parameterBook, 10027);
  auto* timingBox = new wxStaticBoxSizer(wxVERTICAL, timing, wxString());
  // Kept as a member because ManageConditionTypeChoice has to lay this row out again after it sets
  // the label.
  m_timingRowSizer = new wxBoxSizer(wxHORIZONTAL);
  m_timingLabel = new wxStaticText(timingBox->GetStaticBox(), 10113, _("Reaction time:"));
  m_timingRowSizer->Add(m_timingLabel, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 5);
  m_timingText = new wxTextCtrl(timingBox->GetStaticBox(), kTimingId, "0", wxDefaultPosition, wxSize(75, -1));
  m_timingRowSizer->Add(m_timingText, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_timingRowSizer->Add(new wxStaticText(timingBox->GetStaticBox(), wxID_STATIC, _("milliseconds")), 0,
                        wxALIGN_CENTER_VERTICAL | wxRIGHT | wxTOP | wxBOTTOM, 5);
  timingBox->Add(m_timingRowSizer, 0, wxALL, 5);
  timing->SetSizer(timingBox);
  m_parameterBook->AddPage(timing, _("Reaction Time Parameter"), false);
  wxPanel* warning = Page(m_parameterBook);
  auto* warningBox = new wxStaticBoxSizer(wxHORIZONTAL, warning, wxString());
  m_timeLimitWarning =
      new wxStaticText(warningBox->GetStaticBox(), wxID_ANY, _("Please set time limit using the Input tab."));
  m_timeLimitWarning->SetForegroundColour(wxColour(172, 0, 0));
  auto* warningRow = new wxBoxSizer(wxHORIZONTAL);
  warningRow->Add(m_timeLimitWarning, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxTOP | wxBOTTOM, 5);
  warningBox->Add(warningRow, 0, wxEXPAND | wxALL, 5);
  warning->SetSizer(warningBox);
  m_parameterBook->AddPage(warning, _("Time Limit Warning"), false);
  haveSizer->Add(m_parameterBook, 0, wxEXPAND | wxALL, 5);

  haveSizer->Add(5, 5, 1, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  m_hideUnusedBox = new wxCheckBox(have, kHideUnusedId, _("Hide unused conditions"), wxDefaultPosition, wxDefaultSize,
                                   0, wxDefaultValidator, "Hide unused conditions checkbox");
  haveSizer->Add(m_hideUnusedBox, 0, wxALL, 4);
  // RefreshConditionsControl shows or hides this notice, depending on when the event presents its
  // feedback and whether it ends after a time limit.
  m_delayedActionsNotice = Page(have, 10092);
  auto* noticeSizer = new wxBoxSizer(wxVERTICAL);
  auto* noticeRow = new wxBoxSizer(wxHORIZONTAL);
  noticeRow->Add(new wxStaticBitmap(m_delayedActionsNotice, wxID_STATIC, GetBitmapRsrc("pic_rightward_arrow.png"),
                                    wxDefaultPosition, wxSize(13, 14)),
                 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  auto* noticeLines = new wxBoxSizer(wxVERTICAL);
  noticeLines->Add(new wxStaticText(m_delayedActionsNotice, wxID_STATIC, _("No actions will happen until")), 0,
                   wxLEFT | wxRIGHT | wxTOP, 5);
  noticeLines->Add(new wxStaticText(m_delayedActionsNotice, wxID_STATIC, _("the event's time limit has elapsed.")), 0,
                   wxLEFT | wxRIGHT | wxBOTTOM, 5);
  noticeRow->Add(noticeLines, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  noticeSizer->Add(noticeRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  m_delayedActionsNotice->SetSizer(noticeSizer);
  haveSizer->Add(m_delayedActionsNotice, 0, wxEXPAND | wxALL, 4);
  haveSizer->Add(5, 5, 0, wxALIGN_CENTER_HORIZONTAL, 0);
  have->SetSizer(haveSizer);
  m_feedbackStateBook->AddPage(have, _("Have feedback(s)"), false);
  return m_feedbackStateBook;
}

// The rows sit in a scroller, so their number can grow without resizing the dialog. The scroller
// and its sizer are kept as members because OnIdle must lay them out again when the number of rows
// changes.
wxWindow* EventFeedbackPanel::CreateActionsArea(wxWindow* parent) {
  auto* area = new wxPanel(parent, wxID_ANY);
  auto* column = new wxBoxSizer(wxVERTICAL);
  auto* heading = new wxBoxSizer(wxHORIZONTAL);
  heading->Add(12, 5, 0, wxALIGN_CENTER_VERTICAL, 0);
  heading->Add(BoldLabel(area, _("Perform the following actions:")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
  column->Add(heading, 0, wxALL, 0);
  m_actionsScroller = new wxScrolledWindow(area, 10164, wxDefaultPosition, wxSize(100, 100), wxVSCROLL | wxBORDER_NONE);
  m_actionsScroller->SetScrollRate(1, 1);
  m_actionsSizer = new wxBoxSizer(wxVERTICAL);
  m_actionRows = new PanelForActionsRows(m_eventDialog, kContextFeedback, m_actionsScroller, 10250, wxDefaultPosition,
                                         wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
  m_actionRows->SetBackgroundColour(wxColour(200, 200, 200));
  m_actionsSizer->Add(m_actionRows, 0, wxEXPAND, 0);
  m_actionsScroller->SetSizer(m_actionsSizer);
  m_actionsScroller->FitInside();
  column->Add(m_actionsScroller, 1, wxEXPAND, 0);
  area->SetSizer(column);
  return area;
}

// ------------------------------------------------------------------------------------ state

namespace {
// The test for a positive id comes before the cast; otherwise -1 would turn into 4294967295 and be
// looked up as if it were an id.
bool Names(const OVExperiment& x, OVElementType type, int id) {
  return id > 0 && x.GetElementByTypeAndID(type, uint32_t(id)) != nullptr;
}
// Parameters are referred to by name, not id, so this walks the list and compares names exactly. A
// missing list or an empty slot counts as no match.
bool NamesParameter(const OVExperiment& x, const wxString& name) {
  const OVElementsList* parameters = x.GetElementsList(OVParameterType);
  for (unsigned i = 0; parameters && i < parameters->Size(); ++i)
    if ((*parameters)[i] && (*parameters)[i]->GetName() == name) return true;
  return false;
}
// What an action needs and does not name (as the run checks it); empty when it names it all.
wxString MissingTarget(const OVExperiment& x, const OrderFormForActionCreation& a) {
  // The cases differ in where the target is kept: ids in m_targetId and m_secondTargetId,
  // parameter names in m_parameterName and, for the second parameter, m_text. A kind without a
  // case here counts as complete, so a new kind that needs a target must be added.
  switch (a.m_kind) {
    case kActPresentEvent:
      return Names(x, OVEventType, a.m_targetId) ? wxString() : _("an event to present");
    case kActPresentBlock:
      return Names(x, OVBlockType, a.m_targetId) ? wxString() : _("a block to present");
    case kActSetTrialTag:
    case kActSetBlockTag:
      return Names(x, OVTagSetType, a.m_targetId) && Names(x, OVTagType, a.m_secondTargetId) ? wxString()
                                                                                              : _("a tag set and a tag");
    case kActTrialLevel:
      return Names(x, OVTrialVariableType, a.m_targetId) ? wxString() : _("a trial variable");
    case kActParameter:
      // The background operation needs no parameter, so it passes before the name is looked at.
      return a.m_operation == kOperationBackground || NamesParameter(x, a.m_parameterName) ? wxString()
                                                                                           : _("a parameter");
    case kActParameterFromParameter:
      return NamesParameter(x, a.m_parameterName) && NamesParameter(x, a.m_text) ? wxString() : _("two parameters");
    default:
      return wxString();
  }
}
}  // namespace

// Stops at the first gap, going through feedbacks in set order and through actions in list order.
// If the first feedback is complete and the third action of the second lacks its event, the
// message speaks of action 3, as i + 1 counts from one. The condition and response id identify the
// feedback in the form SelectCondition takes. When nothing is missing, the result comes back as
// constructed.
IncompleteFeedbackAction FindIncompleteFeedbackAction(const OVExperiment& experiment, const OVFeedbackSet& set) {
  IncompleteFeedbackAction found;
  for (size_t j = 0; j < set.GetCount(); ++j) {
    const OVFeedback& f = set[j];
    OVActionList list;
    wxString problem;
    // Actions this version cannot read are kept as they are, not judged.
    if (OVActionList::Decode(f.m_actionData, list, problem) != RulesBytesStatus::Ok) continue;
    for (size_t i = 0; i < list.m_actions.size(); ++i) {
      const wxString missing = MissingTarget(experiment, list.m_actions[i]);
      if (missing.empty()) continue;
      found.message = wxString::Format(_("Action %u of the feedback \"%s\" needs %s, and none is chosen. Choose "
                                         "one on the Feedback page, or remove the action."),
                                       unsigned(i + 1), f.BuildString(&experiment), missing);
      found.condition = f.m_condition;
      found.responseId = f.m_responseId;
      return found;
    }
  }
  return found;
}

// Null when there is no dialog or its working object is not an event, so callers have to test the
// result.
OVEvent* EventFeedbackPanel::Event() const {
  return m_eventDialog ? dynamic_cast<OVEvent*>(m_eventDialog->TheTempObject()) : nullptr;
}

// Points into the working copy of the event, not into the experiment's own event. Null whenever
// Event() is null.
OVFeedbackSet* EventFeedbackPanel::Set() const {
  OVEvent* e = Event();
  return e ? &e->m_feedbackSet : nullptr;
}

// A row of -1, which the list reports when nothing is selected, gives null like other rows out of
// range.
MasterConditionListItem* EventFeedbackPanel::ItemOfRow(int row) const {
  if (row < 0 || row >= int(m_conditionList->GetCount())) return nullptr;
  return static_cast<MasterConditionListItem*>(m_conditionList->GetClientData(unsigned(row)));
}

// Null also means that the condition is unticked: its item exists, but the set holds no feedback
// for it.
OVFeedback* EventFeedbackPanel::FeedbackOf(const MasterConditionListItem* item) const {
  OVFeedbackSet* set = Set();
  return item && set ? set->Find(item->m_conditionType, item->m_responseId) : nullptr;
}

// Compares addresses, so the item must come from m_masterItems. The answer is -1 for null and for
// a condition that has no row, as happens to unticked ones while unused conditions are hidden.
int EventFeedbackPanel::GetControlIndexOfMasterListItem(const MasterConditionListItem* item) const {
  for (unsigned i = 0; item && i < m_conditionList->GetCount(); ++i)
    if (m_conditionList->GetClientData(i) == item) return int(i);
  return -1;
}

// The call hands out all input settings together; the time-limit flag is the one used here, and
// the rest are placeholders for its arguments.
bool EventFeedbackPanel::EventEndsAfterTimeLimit() const {
  OVEvent* e = Event();
  if (!e) return false;
  bool record = false, reset = false, immediately = false, any = false, correct = false, limit = false, delay = false;
  int kind = 0, fixedMs = 0, variableId = 0;
  e->GetCopiedInputSettingsForEditor(&record, &reset, &immediately, &any, &correct, &limit, &delay, &kind, &fixedMs,
                                     &variableId);
  return limit;
}

int EventFeedbackPanel::GetStatePage() const { return m_feedbackStateBook->GetSelection(); }
int EventFeedbackPanel::GetReorderPage() const { return m_reorderBook->GetSelection(); }
int EventFeedbackPanel::GetParameterPage() const { return m_parameterBook->GetSelection(); }

// Builds the conditions on offer: seven fixed ones with response id -1, then one per response of
// the experiment, so three responses make ten items. Rows store the addresses of these items, so
// the list may be filled only after the last push_back, and rebuilding the items calls for
// refilling the list.
void EventFeedbackPanel::PopulateControls() {
  m_masterItems.clear();
  const struct {
    const char* label;
    int condition;
  } fixed[] = {{"The response is correct", OVFeedback::ResponseCorrect},
               {"The response is not correct", OVFeedback::ResponseIncorrect},
               {"There is no response after the event's time limit has elapsed", OVFeedback::NoResponseBeforeTimeLimit},
               {"The reaction time is too slow", OVFeedback::ReactionTooSlow},
               {"The reaction time is too quick", OVFeedback::ReactionTooQuick},
               {"Always, at the end of the event", OVFeedback::AlwaysAtEventEnd},
               {"When there is a response", OVFeedback::AnyResponse}};
  for (const auto& f : fixed) m_masterItems.push_back({f.label, f.condition, -1, false});
  const OVElementsList* responses = m_experiment ? m_experiment->GetElementsList(OVResponseType) : nullptr;
  for (unsigned i = 0; responses && i < responses->Size(); ++i)
    if (const OVElement* r = (*responses)[i])
      m_masterItems.push_back({wxString::Format("%s \"%s\"", "When response is", r->GetName()),
                               OVFeedback::GivenResponse, int(r->GetElementID()), false});
  RefreshConditionsControl(nullptr);
}

// Ticked conditions come first, in set order, then the unticked ones in the order of
// m_masterItems. If the set holds "When there is a response" and then "The response is correct",
// these are rows 0 and 1, and "The response is not correct" follows as row 2. Moving relies on
// this: row i is feedback i, as long as each feedback has a matching item.
void EventFeedbackPanel::RefreshConditionsControl(const MasterConditionListItem* item) {
  OVFeedbackSet* set = Set();
  m_conditionList->Clear();
  for (MasterConditionListItem& m : m_masterItems)
    m.m_enabled = set && set->Find(m.m_conditionType, m.m_responseId) != nullptr;
  for (size_t j = 0; set && j < set->GetCount(); ++j) {
    const OVFeedback& f = (*set)[j];
    for (MasterConditionListItem& m : m_masterItems)
      if (m.m_conditionType == f.m_condition && m.m_responseId == f.m_responseId) {
        const int row = m_conditionList->Append(f.BuildString(m_experiment), static_cast<void*>(&m));
        m_conditionList->Check(unsigned(row), true);
        break;
      }
  }
  // With an empty set the box has no effect; otherwise the list would be blank and there would be
  // no condition to tick.
  const bool hideUnused = m_hideUnusedBox->GetValue() && set && !set->IsEmpty();
  if (!hideUnused)
    for (MasterConditionListItem& m : m_masterItems)
      if (!m.m_enabled) m_conditionList->Append(m.m_label, static_cast<void*>(&m));
  if (m_conditionList->GetCount() > 0) {
    // Without an item the first row is selected. An item that has lost its row, such as one just
    // unticked while unused conditions are hidden, leaves nothing selected, and OnSelectCondition
    // then blanks the action rows.
    const int row = item ? GetControlIndexOfMasterListItem(item) : 0;
    if (row >= 0)
      m_conditionList->SetSelection(row);
    else
      m_conditionList->SetSelection(wxNOT_FOUND);
  }
  m_feedbackStateBook->SetSelection_NoExtraFocusLogic(!set || set->IsEmpty() ? 0 : 1);
  OVEvent* e = Event();
  m_delayedActionsNotice->Show(e && e->GetWhenToPresentFeedback() && EventEndsAfterTimeLimit());
  Layout();
  wxCommandEvent none;
  // Selecting a row from code sends no event, so the handler is called directly. It also sets
  // m_selectedIndex again after callers have put it to -1.
  OnSelectCondition(none);
}

// CommitAll is called here for its effect on the rows alone; its outcome is not read back into a
// feedback. Edits worth keeping must therefore be committed before the selection changes. Rows
// that are already dead are left alone.
void EventFeedbackPanel::PlayDeadRows() {
  if (m_rowsPlayingDead) return;
  m_actionRows->m_dirtyStateReported = false;
  m_actionRows->CommitAll();  // nothing pending goes anywhere: the selection left its feedback
  m_actionRows->GotoNullState();
  m_actionRows->PlayDead(true);
  m_rowsPlayingDead = true;
}

// Reads the selection from the list and ignores the event, so other methods can call it with an
// empty one. m_selectedIndex is set first because the code below, and the text event it can cause,
// work on that row.
void EventFeedbackPanel::OnSelectCondition(wxCommandEvent&) {
  m_selectedIndex = m_conditionList->GetSelection();
  MasterConditionListItem* item = ItemOfRow(m_selectedIndex);
  int enabled = 0;
  for (const MasterConditionListItem& m : m_masterItems) enabled += m.m_enabled ? 1 : 0;
  // With fewer than seven ticked conditions the list scrolls to the top. With more, the row two
  // above the selection is made visible: with nine ticked, row 5 asks for row 3, row 1 for itself,
  // and no selection (-1) for row 0.
  if (m_conditionList->GetCount() > 0) {
    if (enabled < 7 || m_selectedIndex < 2)
      m_conditionList->EnsureVisible(enabled < 7 ? 0 : std::max(0, m_selectedIndex));
    else
      m_conditionList->EnsureVisible(m_selectedIndex - 2);
  }
  m_readOnlyActions = false;
  OVFeedback* feedback = FeedbackOf(item);
  // Done for unticked conditions too, so the parameter page suits the selected condition before it
  // is ticked.
  if (item) ManageConditionTypeChoice(item->m_conditionType, feedback);
  if (feedback) {
    auto forms = boost::make_shared<std::vector<OrderFormForActionCreation>>();
    OVActionList list;
    wxString problem;
    // Actions this version cannot read (a newer version's, say) are shown as none and kept.
    m_readOnlyActions = OVActionList::Decode(feedback->m_actionData, list, problem) != RulesBytesStatus::Ok;
    if (!m_readOnlyActions) *forms = list.m_actions;
    m_actionRows->UseTheseActions(forms);
    // Rows of a locked dialog or of unreadable actions are shown dead. m_rowsPlayingDead also bars
    // commits, so the stored bytes of such a feedback are not replaced by what the rows show.
    const bool editable = !m_readOnlyActions && !(m_eventDialog && m_eventDialog->DialogIsLocked());
    m_actionRows->PlayDead(!editable);
    m_rowsPlayingDead = !editable;
  } else {
    PlayDeadRows();
  }
  m_rowCountChanged = m_rowChangeReported = false;  // loading rows is no edit
  // A selection shows the arrows. A toggle that wants the hint instead must choose that page after
  // this has run, as OnClickConditionCheckbox does.
  m_reorderBook->SetSelection_NoExtraFocusLogic(1);
}

// Expects m_selectedIndex to be the row of this condition already. Feedback is null for an
// unticked condition; the timing box is then disabled, and its text is left as it was.
void EventFeedbackPanel::ManageConditionTypeChoice(int condition, OVFeedback* feedback) {
  m_timingText->Enable(feedback != nullptr);
  switch (condition) {
    case OVFeedback::NoResponseBeforeTimeLimit:
      // This condition depends on the event having a time limit, so without one the warning page
      // takes the place of the blank one.
      m_parameterBook->SetSelection_NoExtraFocusLogic(EventEndsAfterTimeLimit() ? 0 : 2);
      break;
    case OVFeedback::ReactionTooSlow:
    case OVFeedback::ReactionTooQuick:
      if (feedback) {
        // SetValue sends a text event, so OnTimingValueChange runs at once and writes the value to
        // the feedback at m_selectedIndex. That is harmless only because the index is already the
        // new row: a threshold of 300 becomes "300" and is read back as 300. With the old index it
        // would overwrite another feedback.
        m_timingText->SetValue(wxString::Format("%d", feedback->m_timeThresholdMs));
        m_timingText->SetFocus();
        m_timingText->SelectAll();
      }
      m_parameterBook->SetSelection_NoExtraFocusLogic(1);
      m_timingLabel->SetLabel(_("Reaction Time:"));
      m_timingRowSizer->Layout();
      break;
    default:
      m_parameterBook->SetSelection_NoExtraFocusLogic(0);
  }
}

// The direction of the toggle comes from m_enabled, which still holds the state before the click,
// not from the box. The set is changed first and the list then rebuilt from it, which puts a newly
// ticked condition among the ticked rows.
void EventFeedbackPanel::OnClickConditionCheckbox(wxCommandEvent& event) {
  OVFeedbackSet* set = Set();
  const int row = event.GetInt();
  MasterConditionListItem* item = ItemOfRow(row);
  if (!set || !item) return;
  const bool wasOn = item->m_enabled;
  // Pending row edits belong to the feedback shown before the click.
  IfPossibleCommitActionListToSelectedFeedback(m_selectedIndex);
  // The row numbers are about to change, so no commit may use the old index until the refresh has
  // set a new one.
  m_selectedIndex = -1;
  if (wasOn) {
    if (!set->RemoveFeedback(item->m_conditionType, item->m_responseId)) return;
  } else {
    // The default action must be stored before the refresh, which loads the action rows from the
    // feedback.
    StoreDefaultAction(set->AddFeedback(item->m_conditionType, item->m_responseId));
  }
  RefreshConditionsControl(item);
  // The hint appears just when ticking takes the set from none to one. Unticking from two to one
  // also leaves one feedback, but wasOn then keeps the arrows.
  const int reorderPage = !wasOn && set->GetCount() == 1 ? 0 : 1;
  m_reorderBook->SetSelection_NoExtraFocusLogic(reorderPage);
  // The toolkit moves the highlight to the clicked row after this handler, where another
  // condition now stands: the selection goes back to the toggled condition once it is done, with
  // the page the toggle chose (the hint after the first condition), which is no new selection.
  const int condition = item->m_conditionType, responseId = item->m_responseId;
  // The ids are captured by value instead of the item's address, which would not survive a rebuild
  // of m_masterItems before the call runs. If the panel is destroyed first, wxWidgets drops the
  // queued call.
  CallAfter([this, condition, responseId, reorderPage] {
    const int row = m_conditionList->GetSelection();
    const MasterConditionListItem* selected = ItemOfRow(row);
    // Reselecting commits and reloads the rows, so it is skipped when the right condition is
    // already selected.
    if (!selected || selected->m_conditionType != condition || selected->m_responseId != responseId)
      SelectCondition(condition, responseId);
    // SelectCondition ends on the arrows page, so the chosen page has to be set after it.
    m_reorderBook->SetSelection_NoExtraFocusLogic(reorderPage);
  });
}

// Space ticks or unticks the selected row, as a click on its box does (the toolkit's list only
// moves its highlight).
void EventFeedbackPanel::OnConditionListKey(wxKeyEvent& event) {
  const int key = event.GetKeyCode();
  if (event.GetModifiers() == wxMOD_CONTROL && (key == WXK_PAGEUP || key == WXK_PAGEDOWN)) {
    // The toolkit's list takes Ctrl+PageUp/PageDown for itself: they change the editor's page, as
    // on every other page.
    for (wxWindow* w = GetParent(); w; w = w->GetParent())
      if (auto* book = wxDynamicCast(w, wxBookCtrlBase)) {
        // The search starts at the panel's parent, so it finds the nearest enclosing book and not
        // one of the panel's own. AdvanceSelection wraps round at the ends. Without such a book
        // the key falls through to the list.
        book->AdvanceSelection(key == WXK_PAGEDOWN);
        return;
      }
  }
  const int row = m_conditionList->GetSelection();
  if (key != WXK_SPACE || event.HasAnyModifiers() || row < 0) {
    // Skipping hands the key on to the list, which needs it for arrow keys and the like.
    event.Skip();
    return;
  }
  // Check sends no event when called from code, so the box is flipped and the click handler is
  // then called with an event made by hand. The handler takes the row from GetInt, which is why
  // SetInt is needed.
  m_conditionList->Check(unsigned(row), !m_conditionList->IsChecked(unsigned(row)));
  wxCommandEvent toggle(wxEVT_CHECKLISTBOX, m_conditionList->GetId());
  toggle.SetEventObject(m_conditionList);
  toggle.SetInt(row);
  OnClickConditionCheckbox(toggle);
}

// Returns false when the condition is unknown or has no row at present, and then leaves the
// selection alone. Otherwise pending edits are committed while the old row is still the selected
// one, since OnSelectCondition replaces the contents of the action rows.
bool EventFeedbackPanel::SelectCondition(int condition, int responseId) {
  for (const MasterConditionListItem& m : m_masterItems) {
    if (m.m_conditionType != condition || m.m_responseId != responseId) continue;
    const int row = GetControlIndexOfMasterListItem(&m);
    if (row < 0) return false;
    IfPossibleCommitActionListToSelectedFeedback(m_selectedIndex);
    m_conditionList->SetSelection(row);
    wxCommandEvent none;
    OnSelectCondition(none);
    return true;
  }
  return false;
}

// A new feedback holds the action its first row shows, when that action names a parameter.
void EventFeedbackPanel::StoreDefaultAction(OVFeedback& feedback) {
  OVExperiment* x = m_eventDialog ? m_eventDialog->TheExperiment() : m_experiment;
  OVActionList list;
  list.m_actions.push_back(RulesHelperMappingsFromLeftSideToRightSideAndMore::DefaultActionFor(x));
  std::string nothingNamed;
  // When the target check fails, the feedback keeps the action data that AddFeedback gave it, so a
  // default without a target is not stored.
  if (x && ActionsTargetsExist(*x, list.m_actions, "", nothingNamed)) feedback.m_actionData = list.Encode();
}

// With s ticked conditions at the top of the list, a row can move up when 0 < i < s and down when
// 0 <= i < s - 1. For s = 3, rows 1 and 2 can go up, rows 0 and 1 can go down, and row 3, which is
// unticked, can do neither.
void EventFeedbackPanel::OnUpdateReorderButtons(wxUpdateUIEvent& event) {
  const OVFeedbackSet* set = Set();
  const int s = set ? int(set->GetCount()) : 0;
  const int i = m_conditionList->GetSelection();
  const bool locked = m_eventDialog && m_eventDialog->DialogIsLocked();
  if (event.GetId() == kMoveUpId)
    event.Enable(!locked && i > 0 && i < s);
  else
    event.Enable(!locked && i >= 0 && i < s - 1);
}

void EventFeedbackPanel::OnConditionUp(wxCommandEvent&) {
  const OVFeedbackSet* set = Set();
  const int i = m_conditionList->GetSelection();
  // The bounds are tested again because the button's state is brought up to date by update-UI
  // events and can lag behind the selection. They also keep i - 1 from going below zero before
  // OnMoveCondition casts it to size_t.
  if (set && i > 0 && i < int(set->GetCount())) OnMoveCondition(-1);
}

void EventFeedbackPanel::OnConditionDown(wxCommandEvent&) {
  const OVFeedbackSet* set = Set();
  const int i = m_conditionList->GetSelection();
  if (set && i >= 0 && i < int(set->GetCount()) - 1) OnMoveCondition(+1);
}

// The caller must have checked that i + delta is a ticked row. Pending edits are committed while
// row i still means the same feedback. The refresh keeps m_masterItems in place, so the item stays
// valid and the selection follows the condition: moving row 2 up calls MoveFeedback(2, 1) and then
// selects the item's new row.
void EventFeedbackPanel::OnMoveCondition(int delta) {
  OVFeedbackSet* set = Set();
  const int i = m_conditionList->GetSelection();
  MasterConditionListItem* item = ItemOfRow(i);
  if (!set || !item) return;
  IfPossibleCommitActionListToSelectedFeedback(i);
  set->MoveFeedback(size_t(i), size_t(i + delta));
  m_selectedIndex = -1;  // no idle commit may reach a shifted row
  RefreshConditionsControl(item);
}

// The selected condition stays selected if it still has a row. An unticked one loses its row when
// the box is turned on while the set has feedbacks, and then nothing is selected.
void EventFeedbackPanel::OnClickedHideUnusedBox(wxCommandEvent&) {
  IfPossibleCommitActionListToSelectedFeedback(m_selectedIndex);
  RefreshConditionsControl(ItemOfRow(m_conditionList->GetSelection()));
}

// Writes to the feedback at m_selectedIndex and returns it, so the caller can rebuild the text of
// its row. Null means that no row is current or that its condition is unticked, and nothing is
// written.
OVFeedback* EventFeedbackPanel::CommitTimingValueToFeedback() {
  if (m_selectedIndex < 0 || m_selectedIndex >= int(m_conditionList->GetCount())) return nullptr;
  OVFeedback* feedback = FeedbackOf(ItemOfRow(m_selectedIndex));
  if (!feedback) return nullptr;
  // Leading digits count; anything else (or nothing) is 0.
  feedback->m_timeThresholdMs = std::atoi(m_timingText->GetValue().mb_str());
  return feedback;
}

void EventFeedbackPanel::OnTimingValueChange(wxCommandEvent&) {
  if (OVFeedback* feedback = CommitTimingValueToFeedback())
    m_conditionList->SetString(unsigned(m_selectedIndex), feedback->BuildString(m_experiment));
}

// The flags gather row changes between idle events, so several edits lead to one layout and one
// commit. They are cleared after the commit, so a flag raised while committing does not start
// another round.
void EventFeedbackPanel::OnIdle(wxIdleEvent& event) {
  event.Skip();
  if (m_rowCountChanged) {
    m_actionsSizer->Layout();
    m_actionsScroller->FitInside();
  }
  if (m_rowCountChanged || m_rowChangeReported) IfPossibleCommitActionListToSelectedFeedback(m_selectedIndex);
  m_rowCountChanged = m_rowChangeReported = false;
}

// Writes changed rows at once, for a caller that cannot wait for the next idle event.
void EventFeedbackPanel::CommitPendingActionRows() {
  if (m_actionRows->IsDirty()) IfPossibleCommitActionListToSelectedFeedback(m_selectedIndex);
}

// The working copy takes the rows; the experiment is marked modified only when OK writes the
// event back, so Cancel leaves it as it was.
void EventFeedbackPanel::IfPossibleCommitActionListToSelectedFeedback(int row) {
  // The row must be the one whose feedback the action rows show; with another, one feedback's
  // actions would overwrite another's. Dead rows cover an unticked condition and a locked dialog,
  // and unreadable actions must keep their stored bytes.
  if (row < 0 || row >= int(m_conditionList->GetCount()) || m_rowsPlayingDead || m_readOnlyActions) return;
  OVFeedback* feedback = FeedbackOf(ItemOfRow(row));
  if (!feedback) return;
  m_actionRows->m_dirtyStateReported = false;
  // Pending edits have to be taken in before the list is read from the rows. If no list comes
  // back, the feedback keeps its earlier actions.
  m_actionRows->CommitAll();
  if (boost::shared_ptr<OVActionList> list = m_actionRows->GetActionList(wxString())) {
    std::vector<uint8_t> bytes = list->Encode();
    feedback->m_actionData.swap(bytes);
  }
}

}  // namespace Orvane
