/*
 * Shows the experiment's rules for one context as a checkable list and edits the selected rule's
 * criteria and actions below it. A check mark links the rule to the editor's temporary copy at
 * once, while row edits stay in the two subpanels until CommitCurrentEdits encodes them into the
 * rule. List rows and m_poolRules run in parallel, so one row number serves both. Changes to the
 * pool set m_reloadPending or m_idleRefreshPending, and the next update or idle event brings the
 * subpanels in line. Pending edits disable the pool, which keeps the user from switching rules
 * halfway.
 */
#include "RulesPanel.h"

#include "SizeSharingLabel.h"
#include "WrappedLabel.h"

#include <gtk/gtk.h>
#include <wx/bmpbuttn.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/wupdlock.h>

#include "DropdownButton.h"
#include "GetBitmapRsrc.h"
#include "OVCore/OVDeletionMgr.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OVListCtrlCheckableSimple.h"
#include "MultipleParentRuleLinkDlg.h"
#include "SheetDialogObjectNameOrRename.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"
#include "TavrelImagesArtworkEtc.h"
#include "WindowModalSheet.h"

using Orvane::OVRule;

namespace {

const wxColour kGrey(80, 80, 80);
const wxColour kFrame(200, 200, 200);
constexpr int CV = wxALIGN_CENTER_VERTICAL;

// Changes a copy, because *wxNORMAL_FONT is shared by the whole application.
wxFont BoldFont() {
  wxFont font = *wxNORMAL_FONT;
  font.SetWeight(wxFONTWEIGHT_BOLD);
  return font;
}

wxStaticText* GreyBold(wxWindow* parent, const wxString& text) {
  auto* label = new Tavrel::SizeSharingLabel(parent, wxID_STATIC, text);
  label->SetForegroundColour(kGrey);
  label->SetFont(BoldFont());
  return label;
}

// Takes either subpanel. One that is not in use is skipped entirely, including its
// m_dirtyStateReported flag.
template <class Panel>
void RevertIfInUse(Panel* panel) {
  if (!panel->m_inUse) return;
  panel->m_dirtyStateReported = false;
  panel->RevertAll();
}

}  // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(RulesPanel, wxPanel)
  EVT_IDLE(RulesPanel::OnIdle)
  EVT_LIST_ITEM_SELECTED(wxID_ANY, RulesPanel::OnSelChange)
  EVT_LIST_ITEM_DESELECTED(wxID_ANY, RulesPanel::OnSelChange)
  EVT_LIST_ITEM_CHECKED(wxID_ANY, RulesPanel::OnItemChecked)
  EVT_LIST_ITEM_UNCHECKED(wxID_ANY, RulesPanel::OnItemChecked)
  EVT_LIST_ITEM_ACTIVATED(wxID_ANY, RulesPanel::OnItemActivated)
  EVT_BUTTON(RulesPanel::ID_GEARS, RulesPanel::OnGearsMenuSelection)
  EVT_HYPERLINK(RulesPanel::ID_NEGATION_LINK, RulesPanel::OnClickExprMetHyperlink)
wxEND_EVENT_TABLE()
    // clang-format on

    RulesPanel::RulesPanel(Orvane::Interface_MasterOVObjectEditor* editor, int context, wxWindow* parent, int id,
                           const wxPoint& pos, const wxSize& size, long style)
    : m_editor(editor), m_context(context) {
  // The window has to exist before CreateControls, which makes children of it. The editor and the
  // context are already set by then, as the subpanels and the last menu label need them.
  wxPanel::Create(parent, id, pos, size, style);
  CreateControls();
  GetSizer()->Fit(this);
}

// Builds the pool with its menu button at the top and the scrolled criteria and actions below. The
// pool is a book of two pages, a note for an empty pool and the list itself.
void RulesPanel::CreateControls() {
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  SetSizer(sizer);
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(top, 0, wxEXPAND | wxALL, 0);

  m_poolBook = new Tavrel::TavrelChoiceBookWithHiddenCtrl(this, wxID_ANY);
  auto* empty = new wxPanel(m_poolBook, 10109, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  auto* emptySizer = new wxBoxSizer(wxVERTICAL);
  empty->SetSizer(emptySizer);
  emptySizer->Add(5, 5, 1, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  auto* grid = new wxFlexGridSizer(2, 0, 10);
  emptySizer->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  grid->Add(new wxStaticBitmap(empty, wxID_STATIC, Orvane::GetBitmapRsrc("icon_rules.png"), wxDefaultPosition,
                               wxSize(68, 50)),
            0, CV | wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxTOP, 4);
  auto* noRules = new Tavrel::SizeSharingLabel(empty, wxID_STATIC, _("No rules have\nbeen created yet."));
  noRules->SetForegroundColour(wxColour(127, 127, 127));
  wxFont big = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  big.SetPointSize(big.GetPointSize() * 2);
  big.SetUnderlined(false);
  noRules->SetFont(big);
  Orvane::WrapAndFitLabel(noRules, -1);  // sized for both its lines in its own font
  grid->Add(noRules, 0, CV | wxALL, 5);
  grid->Add(5, 5, 0, CV | wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  grid->Add(new Tavrel::SizeSharingLabel(empty, wxID_STATIC, _("Click on Edit menu to create your first rule.")), 0,
            CV | wxALL, 5);
  emptySizer->Add(new wxBoxSizer(wxHORIZONTAL), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  emptySizer->Add(5, 5, 1, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  // Added first, so this is page 0 and the list becomes page 1. PopulatePoolOfRulesList selects
  // them by these numbers.
  m_poolBook->AddPage(empty, _("no rules found"), false);

  auto* pool = new wxPanel(m_poolBook, 10111, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  auto* poolSizer = new wxBoxSizer(wxVERTICAL);
  pool->SetSizer(poolSizer);
  m_poolList =
      new Orvane::OVListCtrlCheckableSimple(pool, ID_POOL_LIST, wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
  m_poolList->SetMinSize(wxSize(100, 100));
  poolSizer->Add(m_poolList, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 0);
  auto* usageLine = new wxBoxSizer(wxHORIZONTAL);
  poolSizer->Add(usageLine, 0, wxEXPAND | wxALL, 3);
  usageLine->Add(5, 5, 1, CV | wxALL, 0);
  // Sized for a long text; the pool's refill puts the selected rule's text in at once.
  m_usageText = new Tavrel::SizeSharingLabel(pool, wxID_STATIC, _("Rule is used by 4 trials including this one."));
  m_usageText->SetForegroundColour(wxColour(64, 64, 64));
  usageLine->Add(m_usageText, 0, CV | wxLEFT, 5);
  m_poolBook->AddPage(pool, _("When rules exist"), false);
  top->Add(m_poolBook, 1, CV | wxLEFT | wxRIGHT | wxTOP, 5);

  auto* gearsColumn = new wxBoxSizer(wxVERTICAL);
  top->Add(gearsColumn, 0, wxTOP | wxBOTTOM, 8);
  m_gearsButton = new DropdownButton(&Tavrel::TavrelImagesArtworkEtc::GetIcon_RoughDraft_Standin_EditGears, this,
                                     ID_GEARS, wxDefaultPosition, wxDefaultSize, 0);
  gearsColumn->Add(m_gearsButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  // The empty pool's sentence sends the user to the "Edit menu": this button is it, and says so.
  m_gearsButton->GetBitmapButton()->SetToolTip(_("Edit"));

  m_scrolled = new wxScrolled<wxPanel>(this, 10086, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxNO_BORDER);
  // Scrolls vertically in steps of one pixel and not at all sideways.
  m_scrolled->SetScrollRate(0, 1);
  // Never shorter than its scroll bar's own minimum, which GTK cannot lay out.
  m_scrolled->SetMinSize(wxSize(-1, 50));
  sizer->Add(m_scrolled, 1, wxEXPAND | wxALL, 0);
  auto* inner = new wxBoxSizer(wxVERTICAL);
  m_scrolled->SetSizer(inner);
  auto* ifLine = new wxBoxSizer(wxHORIZONTAL);
  inner->Add(ifLine, 0, wxEXPAND | wxALL, 0);
  ifLine->Add(12, 5, 0, CV | wxALL, 0);
  ifLine->Add(GreyBold(m_scrolled, _("If the following criteria ")), 0, CV | wxLEFT | wxBOTTOM, 2);
  // The link carries no address. OnClickExprMetHyperlink takes the click without calling Skip,
  // which keeps wxWidgets from trying to open a browser.
  m_negationLink = new wxHyperlinkCtrl(m_scrolled, ID_NEGATION_LINK, ARE_MET_TEXT(), wxEmptyString, wxDefaultPosition,
                                       wxDefaultSize, wxHL_CONTEXTMENU | wxHL_ALIGN_LEFT | wxNO_BORDER);
  // One blue for all three states, so the link looks the same after a click or under the mouse.
  for (auto set :
       {&wxHyperlinkCtrl::SetNormalColour, &wxHyperlinkCtrl::SetVisitedColour, &wxHyperlinkCtrl::SetHoverColour})
    (m_negationLink->*set)(wxColour(0, 0, 255));
  m_negationLink->SetFont(BoldFont());
  ifLine->Add(m_negationLink, 0, CV | wxBOTTOM, 2);
  ifLine->Add(GreyBold(m_scrolled, ":"), 0, CV | wxBOTTOM, 2);
  ifLine->Add(5, 5, 1, CV | wxALL, 5);
  m_criteriaPanel = new CriteriaExpressionPanel(m_editor, m_context, m_scrolled, 10093);
  m_criteriaPanel->SetBackgroundColour(kFrame);
  inner->Add(m_criteriaPanel, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  auto* performLine = new wxBoxSizer(wxHORIZONTAL);
  inner->Add(performLine, 0, wxALL, 0);
  performLine->Add(12, 5, 0, CV | wxALL, 0);
  performLine->Add(GreyBold(m_scrolled, _("Perform the following actions:")), 0, CV | wxALL, 2);
  m_actionsPanel = new PanelForActionsRows(m_editor, m_context, m_scrolled, 10250);
  m_actionsPanel->SetBackgroundColour(kFrame);
  inner->Add(m_actionsPanel, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  m_scrolled->FitInside();
  // Has to follow the creation of the headings and the link, since it walks the children
  // m_scrolled has at this moment.
  WatchHeadingsStyle();

  m_criteriaPanel->PostDialogBlocksCreationLogic();
  m_criteriaPanel->m_outerContainer = this;
  m_actionsPanel->PostDialogBlocksCreationLogic();
  m_actionsPanel->m_outerContainer = this;
  m_poolList->InitColumns();

  // The ids handed back are kept because ChooseGearsItem tells the items apart by them and
  // DynamicallyAdjustPoolEditMenuItems enables them through them.
  m_createId = m_gearsButton->AddDropdownMenuItem("Create Rule...");
  m_deleteId = m_gearsButton->AddDropdownMenuItem("Delete Rule");
  m_renameId = m_gearsButton->AddDropdownMenuItem("Rename Rule...");
  m_moveUpId = m_gearsButton->AddDropdownMenuItem("Move Up");
  m_moveDownId = m_gearsButton->AddDropdownMenuItem("Move Down");
  // Context 2 means blocks and 4 means trials, here and in the texts and counts below.
  m_attachId = m_gearsButton->AddDropdownMenuItem(
      wxString::Format("Attach Rule To Multiple %s...", m_context == 2   ? "Blocks"
                                                        : m_context == 4 ? "Trials"
                                                                         : "Parents"));
}

// Model access
// ---------------------------------------------------------------------------------------------

Orvane::OVExperiment* RulesPanel::Experiment() const { return m_editor ? m_editor->TheExperiment() : nullptr; }
// Null without an editor, and possibly with one, so callers test the result before using it.
Orvane::Interface_UsesRules* RulesPanel::TempCopy() const {
  return m_editor ? m_editor->TempCopyObjectUsingRules() : nullptr;
}

// Null when nothing is selected or when the row has no counterpart in m_poolRules.
OVRule* RulesPanel::SelectedRule() const {
  const int row = m_poolList->GetSelection();
  return row >= 0 && size_t(row) < m_poolRules.size() ? m_poolRules[size_t(row)] : nullptr;
}

void RulesPanel::MarkModified() {
  if (Experiment()) Experiment()->Modify(true);
}

// True means the change was refused and the reason has been logged. A missing experiment gives
// false, so callers that need one must test for it themselves.
bool RulesPanel::RefuseWhenLocked() const {
  wxString reason;
  if (!Experiment() || !Experiment()->IsLocked(reason)) return false;
  wxLogError("%s", reason.empty() ? wxString("The experiment is locked.") : reason);
  return true;
}

// Counts the blocks or trials in the experiment that use the rule, by the panel's context. Other
// contexts, like a missing experiment, give 0.
int RulesPanel::UsageCount(const OVRule& rule) const {
  Orvane::OVExperiment* x = Experiment();
  if (!x || (m_context != 2 && m_context != 4)) return 0;
  const Orvane::OVElementsList& users = *x->GetElementsList(m_context == 2 ? Orvane::OVBlockType : Orvane::OVTrialType);
  int count = 0;
  for (unsigned long i = 0; i < users.Size(); ++i)
    if (auto* user = dynamic_cast<const Orvane::Interface_UsesRules*>(users[i]))
      if (user->UsesRule(&rule)) ++count;
  // An element still being created is counted through its temporary copy: two stored trials and
  // the new one give 3. For an existing element the stored original is what counts, and the copy
  // adds nothing.
  if (TempCopy() && TempCopy()->UsesRule(&rule) && m_editor->IsNewObject()) ++count;
  return count;
}

// Pool
// ---------------------------------------------------------------------------------------------

void RulesPanel::PopulatePoolOfRulesList() {
  // Keeps OnSelChange and OnItemChecked quiet during the fill. Otherwise the check marks set below
  // could be taken for clicks and link the rules again.
  m_fillingPool = true;
  // One redraw for the whole list rather than one per rule.
  wxWindowUpdateLocker noUpdates(m_poolList);
  m_poolList->DeleteAllItems();
  m_poolRules.clear();
  long firstChecked = -1;
  if (Orvane::OVExperiment* x = Experiment()) {
    const Orvane::OVElementsList& rules = *x->GetElementsList(Orvane::OVRuleType);
    for (unsigned long i = 0; i < rules.Size(); ++i) {
      auto* rule = static_cast<OVRule*>(rules[i]);
      // A block panel shows just the rules with context 2, and a panel of another context shows
      // all rules without it. The skip comes before both the row and the vector entry are added,
      // so their numbering stays equal.
      if ((m_context == 2) != (rule->m_context == 2)) continue;
      const bool used = TempCopy() && TempCopy()->UsesRule(rule);
      const long row = m_poolList->Append(rule->GetName());
      m_poolRules.push_back(rule);
      m_poolList->Check(row, used);
      if (used && firstChecked < 0) firstChecked = row;
    }
  }
  // Lowered before SelectRow, so the selection made there is handled like one by the user.
  m_fillingPool = false;
  if (!m_poolRules.empty()) {
    // Prefers the first rule the element uses, and otherwise takes the first row. The usage text
    // below depends on this selection, since it dereferences SelectedRule.
    SelectRow(firstChecked >= 0 ? firstChecked : 0);
    // The page never shows the sizing text: the selected rule's text goes in with the list.
    ShowUsageText(UsageTextFor(*SelectedRule()));
  }
  m_poolBook->SetSelection(m_poolRules.empty() ? 0 : 1);
  DynamicallyAdjustPoolEditMenuItems();
}

void RulesPanel::SelectRow(long row) {
  m_poolList->Select(row);
  m_poolList->Focus(row);
  m_poolList->EnsureVisible(row);
}

// Moving needs a neighbour on that side. With three rules and row 2 selected, 2 + 1 < 3 fails, so
// Move Down is off while Move Up stays on. The row is compared with 0 before the cast, because -1
// would turn into a huge size_t.
void RulesPanel::DynamicallyAdjustPoolEditMenuItems() {
  const bool any = !m_poolRules.empty();
  const int row = m_poolList->GetSelection();
  m_gearsButton->EnableItemById(m_moveDownId, any && row >= 0 && size_t(row) + 1 < m_poolRules.size());
  m_gearsButton->EnableItemById(m_moveUpId, any && row > 0);
  m_gearsButton->EnableItemById(m_deleteId, any);
  m_gearsButton->EnableItemById(m_renameId, any);
  m_gearsButton->EnableItemById(m_attachId, any);
}

// Ignores its argument: the element is read through the editor's temporary copy, so the editor
// must already hold the new one when this is called.
void RulesPanel::ResetPanelWithNewElement(Orvane::Interface_UsesRules*) {
  wxWindowUpdateLocker noUpdates(this);
  // The rows know the experiment's elements before the pool's selection loads a rule into them.
  m_criteriaPanel->RepopulateAllExperimentElements(Experiment());
  m_actionsPanel->RepopulateAllExperimentElements(Experiment());
  PopulatePoolOfRulesList();
  // The selected rule may be the same as for the previous element, so a comparison of rules would
  // not notice the change; these flags force the reload and the refresh.
  m_reloadPending = true;
  m_idleRefreshPending = true;
  m_anyRuleLoaded = false;
}

// Empties the panel while the window itself lives on. The rule pointers go with the list, pending
// edits are dropped, and the pool is enabled again for the next use.
void RulesPanel::OnPseudoDestroy() {
  wxWindowUpdateLocker noUpdates(this);
  m_poolList->DeleteAllItems();
  m_poolRules.clear();
  RevertPanelToLastCommittedState();
  m_criteriaPanel->GotoNullState();
  m_actionsPanel->GotoNullState();
  m_idleRefreshPending = true;
  // m_lastLoadedRule still holds its old pointer, but with this flag false the next update loads
  // without relying on the comparison.
  m_anyRuleLoaded = false;
}

// Decodes the rule's stored bytes into the two subpanels and leaves the rule unchanged. Without a
// rule both go to their null state.
void RulesPanel::LoadRuleIntoSubpanels(OVRule* rule) {
  if (!rule) {
    m_criteriaPanel->GotoNullState();
    m_actionsPanel->GotoNullState();
    return;
  }
  wxString problem;
  boost::shared_ptr<Orvane::MetaTFPredicate> predicate(new Orvane::MetaTFPredicate);
  // Criteria that do not decode are passed on as a null predicate.
  if (Orvane::MetaTFPredicate::Decode(rule->m_predicateData, *predicate, problem) != Orvane::RulesBytesStatus::Ok)
    predicate.reset();
  // The link lies outside the criteria panel, in a line of its own above it, so it is handed over
  // together with its sizer.
  m_criteriaPanel->SetMetaPredicate(predicate, Experiment(), m_negationLink, m_negationLink->GetContainingSizer());
  boost::shared_ptr<std::vector<Orvane::OrderFormForActionCreation>> actions(
      new std::vector<Orvane::OrderFormForActionCreation>);
  Orvane::OVActionList list;
  // If decoding fails the actions panel still gets a list, an empty one, and not a null pointer.
  if (Orvane::OVActionList::Decode(rule->m_actionData, list, problem) == Orvane::RulesBytesStatus::Ok)
    *actions = list.m_actions;
  m_actionsPanel->UseTheseActions(actions);
}

// Builds the sentence from the count and the copy's own link. In a trial panel, 3 users with this
// one among them give "Rule is used by 3 trials including this one.", a single user that is this
// one gives "Rule is used only by this trial.", and no users give "Rule is used by 0 trials."
wxString RulesPanel::UsageTextFor(const OVRule& rule) const {
  const int n = UsageCount(rule);
  wxString text = wxString::Format(m_context == 2   ? "Rule is used by %d block"
                                   : m_context == 4 ? "Rule is used by %d trial"
                                                    : "CONTEXT ERROR. %d",
                                   n);
  if (n != 1) text += "s";
  if (TempCopy() && TempCopy()->UsesRule(&rule)) {
    if (n == 1)
      text = m_context == 2   ? "Rule is used only by this block"
             : m_context == 4 ? "Rule is used only by this trial"
                              : "CONTEXT ERROR.";
    else
      text += " including this one";
  }
  return text + ".";
}

// An unchanged text returns early and saves a layout. A new one changes the label's width, so its
// line has to be laid out again.
void RulesPanel::ShowUsageText(const wxString& text) {
  if (m_usageText->GetLabel() == text) return;
  m_usageText->SetLabel(text);
  if (m_usageText->GetContainingSizer()) m_usageText->GetContainingSizer()->Layout();
}

// Brings the usage text and the subpanels in line with the selection. It is called at idle time
// and after many operations, so it does little when nothing has changed. Off the screen it returns
// with the pending flags still set, and the work waits until the panel is shown.
void RulesPanel::UpdateDynamicTextIfNecessary() {
  if (!IsShownOnScreen()) return;
  const int row = m_poolList->GetSelection();
  OVRule* rule = nullptr;
  wxString text;
  bool compose = true;
  // A filled list without a selection leaves everything as it is. An empty list goes on with no
  // rule and an empty text, which clears the subpanels.
  if (row < 0) {
    if (m_poolList->GetItemCount() != 0) return;
  } else if (size_t(row) >= m_poolRules.size()) {
    text = "Error.";
  } else {
    rule = m_poolRules[size_t(row)];
    // Counting the users walks all blocks or trials, so the text is made anew only for another
    // rule or when a reload is pending.
    compose = int(rule->GetElementID()) != m_lastShownRuleId || m_reloadPending;
    if (compose) text = UsageTextFor(*rule);
    m_lastShownRuleId = int(rule->GetElementID());
  }
  if (compose) ShowUsageText(text);
  // Loading replaces what the rows show. Doing it at every idle event would wipe out edits the
  // user has not applied yet.
  if (m_reloadPending || !m_anyRuleLoaded || rule != m_lastLoadedRule) {
    LoadRuleIntoSubpanels(rule);
    DynamicallyAdjustPoolEditMenuItems();
  }
  // Cleared last, because both the text and the load decisions above read it.
  m_reloadPending = false;
  m_anyRuleLoaded = true;
  m_lastLoadedRule = rule;
}

void RulesPanel::OnIdle(wxIdleEvent& event) {
  event.Skip();
  // Stands before the test of the editor, so the headings are corrected even while the editor is
  // not interacting with the user.
  if (*m_headingsRestyled && IsShownOnScreen()) MeasureHeadingsAgain();
  if (!m_editor || !m_editor->IsCurrentlyInteractingWithUser()) return;
  UpdateDynamicTextIfNecessary();
  const bool hasSelection = m_poolList->GetSelection() >= 0;
  // The subpanels are switched on or off when a selection appears or goes, or when a refresh was
  // asked for, and not at every idle event.
  if (m_idleRefreshPending || hasSelection != m_lastHadSelection) {
    if (!hasSelection) {
      m_criteriaPanel->GotoNullState();
      m_actionsPanel->GotoNullState();
    }
    m_criteriaPanel->PlayDead(!hasSelection);
    m_actionsPanel->PlayDead(!hasSelection);
    m_negationLink->Enable(hasSelection);
    m_idleRefreshPending = false;
  }
  m_lastHadSelection = hasSelection;
}

// The bold headings and link of a panel built out of sight were measured before the toolkit had
// applied their font, in the narrower regular one ("are me"); the toolkit applies it in its own
// time (on a busy machine after the first idle time on the screen). They are measured again once
// on the screen and after each change of their style, and only then: measuring a label makes the
// toolkit lay it out anew, so measuring at every idle time kept the page laying itself out and
// painting without end. The toolkit may destroy a heading after the panel: each watch holds the
// flag, not the panel.
void RulesPanel::WatchHeadingsStyle() {
  // Each connection owns a heap copy of the shared pointer as its user data. GLib calls the last
  // function when the connection goes, also when the widget is destroyed, and that frees the copy.
  for (wxWindow* child : m_scrolled->GetChildren())
    if (IsHeading(child))
      g_signal_connect_data(
          child->GetHandle(), "style-updated",
          G_CALLBACK(+[](GtkWidget*, std::shared_ptr<bool>* restyled) { **restyled = true; }),
          new std::shared_ptr<bool>(m_headingsRestyled),
          [](gpointer restyled, GClosure*) { delete static_cast<std::shared_ptr<bool>*>(restyled); }, GConnectFlags(0));
}

// The labels from GreyBold count through their base class wxStaticText. The criteria and actions
// panels are children of m_scrolled too, and this test leaves them out.
bool RulesPanel::IsHeading(const wxWindow* child) {
  return wxDynamicCast(child, wxStaticText) || wxDynamicCast(child, wxHyperlinkCtrl);
}

// The flag is lowered first, so a style change that arrives during the measuring raises it again
// for the next idle event. Dropping the cached sizes makes Layout ask each heading anew, and
// FitInside then adapts the scroll range.
void RulesPanel::MeasureHeadingsAgain() {
  *m_headingsRestyled = false;
  for (wxWindow* child : m_scrolled->GetChildren())
    if (IsHeading(child)) child->InvalidateBestSize();
  m_scrolled->Layout();
  m_scrolled->FitInside();
}

// Handles selecting and deselecting alike. If a change of row reports the deselection first, the
// update finds a filled list without a selection and leaves the rows alone until the second event.
void RulesPanel::OnSelChange(wxListEvent& event) {
  event.Skip();
  if (!m_fillingPool) UpdateDynamicTextIfNecessary();
}

// One handler for both events; the event type tells whether the mark was set or removed. Marks set
// by the panel itself are ignored through m_fillingPool.
void RulesPanel::OnItemChecked(wxListEvent& event) {
  if (!m_fillingPool) RuleWasClicked(event.GetIndex(), event.GetEventType() == wxEVT_LIST_ITEM_CHECKED);
}

void RulesPanel::OnItemActivated(wxListEvent& event) { RuleWasDoubleClicked(event.GetIndex()); }

// Links and unlinks at once; a locked experiment keeps its links.
void RulesPanel::RuleWasClicked(long row, bool checked) {
  if (row < 0 || size_t(row) >= m_poolRules.size()) {
    wxLogError("Click event does not match any known rule from the rules list.");
    return;
  }
  OVRule* rule = m_poolRules[size_t(row)];
  Orvane::Interface_UsesRules* temp = TempCopy();
  if (RefuseWhenLocked() || !temp) {
    // The click has already changed the mark, so it is put back to what the copy really holds. The
    // flag keeps this correction from being taken for another click.
    m_fillingPool = true;
    m_poolList->Check(row, temp && temp->UsesRule(rule));
    m_fillingPool = false;
    return;
  }
  if (checked)
    temp->LinkRule(rule);
  else
    temp->UnlinkRule(rule);
  // Told after the link has changed, so the receiver finds the copy in its new state.
  if (m_linkCallback) m_linkCallback(rule, checked);
  // The selected rule is often the one just clicked, and its id alone would not cause a new usage
  // text.
  m_reloadPending = true;
  UpdateDynamicTextIfNecessary();
}

void RulesPanel::RuleWasDoubleClicked(long row) {
  if (row < 0 || size_t(row) >= m_poolRules.size()) {
    wxLogError("Click event does not match any known rule from the rules list.");
    return;
  }
  if (RefuseWhenLocked()) return;
  // OnRenameRuleOK renames the selected rule and knows nothing of this row, so the row has to be
  // selected before the sheet opens.
  SelectRow(row);
  EnsureNameSheet();
  m_nameSheet->ReinitializeForNextUse(m_poolRules[size_t(row)]->GetName(),
                                      _("Changes made affect all trials using this rule."),
                                      [this] { OnRenameRuleOK(); });
  m_nameSheet->ShowWindowModal();
}

// Gears menu
// ---------------------------------------------------------------------------------------------

void RulesPanel::EnsureNameSheet() {
  // One sheet is made on first use and then reused; ReinitializeForNextUse gives it the text and
  // the OK handler for each purpose. It is a child of the top-level window, which destroys it.
  if (!m_nameSheet) m_nameSheet = new SheetDialogObjectNameOrRename(wxGetTopLevelParent(this), wxID_ANY, "Orvane");
}

void RulesPanel::OnGearsMenuSelection(wxCommandEvent& event) { ChooseGearsItem(event.GetInt()); }

// Refuses while another sheet is open or the experiment is locked. Create and Rename merely open
// the sheet here, and their work is done in the OK handlers once the user confirms.
void RulesPanel::ChooseGearsItem(int item) {
  if (!Tavrel::WindowHasVacancyForNewModalSheet(dynamic_cast<wxNonOwnedWindow*>(wxGetTopLevelParent(this)))) {
    wxLogError("Cannot process menu selection while child dialog is open.");
    return;
  }
  if (RefuseWhenLocked()) return;
  EnsureNameSheet();
  const int row = m_poolList->GetSelection();
  if (item == m_createId) {
    m_nameSheet->ReinitializeForNextUse("", _("Once created, a rule can be used with any trial."),
                                        [this] { OnNewRuleNameOK(); });
    m_nameSheet->ShowWindowModal();
  } else if (item == m_deleteId) {
    if (OVRule* rule = SelectedRule()) {
      DeleteThisRule(rule);
      // The refill after a deletion selects the first checked rule, so the old position is chosen
      // again. Deleting row 1 of 3 selects the rule that was at row 2. If the last row was
      // deleted, the number is out of range and the refill's choice stays.
      if (row < m_poolList->GetItemCount()) SelectRow(row);
    } else {
      wxLogError("Rule deletion failed. No selected rule.");
    }
  } else if (item == m_renameId) {
    if (OVRule* rule = SelectedRule()) {
      m_nameSheet->ReinitializeForNextUse(rule->GetName(), _("Changes made affect all trials using this rule."),
                                          [this] { OnRenameRuleOK(); });
      m_nameSheet->ShowWindowModal();
    } else {
      wxLogError("Rename failed. No selected rule.");
    }
  } else if (item == m_moveUpId || item == m_moveDownId) {
    MoveRuleWithinTheList(item == m_moveDownId);
  } else if (item == m_attachId) {
    OnLinkRuleToMultipleParents();
  }
  UpdateDynamicTextIfNecessary();
}

void RulesPanel::OnNewRuleNameOK() {
  const wxString name = m_nameSheet->GetNameText();
  Orvane::OVExperiment* x = Experiment();
  if (name.empty()) {
    wxLogError("Empty name not allowed.");
    return;
  }
  if (!x || RefuseWhenLocked() || !x->CheckElementName_ShowMessageIfDuplicate(Orvane::OVRuleType, name, nullptr))
    return;
  auto* rule = new OVRule(x);
  rule->SetName(name);
  // The pool's filter reads this value, so it has to be set before the list is refilled.
  rule->m_context = m_context == 4 ? 4 : 2;
  x->AddNewElement(rule);
  MarkModified();
  PopulatePoolOfRulesList();
  // Relies on AddNewElement putting the rule at the end of the experiment's list, which makes it
  // the last row of the pool.
  const long row = long(m_poolRules.size()) - 1;
  // The mark is set silently and the link is then made by the direct call, so it is made exactly
  // once.
  m_fillingPool = true;
  m_poolList->Check(row, true);
  m_fillingPool = false;
  RuleWasClicked(row, true);
  SelectRow(row);
  // Loaded now and not at idle time, because StoreShownRowsInSelectedRule reads what the rows
  // show, and until here they may still show another rule.
  LoadRuleIntoSubpanels(rule);
  m_lastLoadedRule = rule;
  m_anyRuleLoaded = true;
  // The new rule holds what its rows show. Rows that name nothing yet (an experiment without
  // parameters) leave it "always" without actions until the user chooses and applies.
  wxString notYet;
  // A successful store commits the rows itself. After a failed one they are committed here without
  // writing to the rule, and the reason is not reported.
  if (!StoreShownRowsInSelectedRule(notYet)) {
    m_criteriaPanel->CommitAll();
    m_actionsPanel->CommitAll();
  }
  m_reloadPending = m_idleRefreshPending = true;
}

void RulesPanel::OnRenameRuleOK() {
  // An unchanged name ends here, before the duplicate check and without marking the experiment as
  // modified.
  if (!m_nameSheet->DidTheTextChangeAtAll()) return;
  const wxString name = m_nameSheet->GetNameText();
  if (name.empty()) {
    wxLogError("Empty name not allowed.");
    return;
  }
  Orvane::OVExperiment* x = Experiment();
  if (!x || RefuseWhenLocked() || !x->CheckElementName_ShowMessageIfDuplicate(Orvane::OVRuleType, name, nullptr))
    return;
  // Looked up when OK arrives, not when the sheet was opened, so the selection may have been lost
  // in between.
  OVRule* rule = SelectedRule();
  if (!rule) {
    wxLogError("We lost the selected rule index in the midst of a rename.");
    return;
  }
  rule->SetName(name);
  MarkModified();
  // Changes just the row's text. A refill would select the first checked rule and could move the
  // user to another one.
  m_poolList->SetItemText(m_poolList->GetSelection(), name);
  m_reloadPending = m_idleRefreshPending = true;
}

void RulesPanel::DeleteThisRule(OVRule* rule) {
  Orvane::OVDeletionMgr deletion(this, Experiment(), rule);
  // Asked first, then the editor's own copy lets go of the rule as well: its rule count would
  // still show it, and OK would link the element to a rule that no longer exists.
  if (!deletion.HandleDeletion(0, true, false)) return;
  if (Orvane::Interface_UsesRules* temp = TempCopy()) temp->UnlinkRule(rule);
  // The refill drops the pointer to the deleted rule from m_poolRules, which nothing may use any
  // longer.
  if (deletion.HandleDeletion(0, false, true)) {
    PopulatePoolOfRulesList();
    MarkModified();
    m_reloadPending = true;
  }
}

// Swaps the selected rule with its neighbour in the pool. A target outside the pool is refused,
// such as -1 for moving row 0 up.
void RulesPanel::MoveRuleWithinTheList(bool down) {
  const int row = m_poolList->GetSelection();
  const int target = down ? row + 1 : row - 1;
  if (row < 0 || size_t(row) >= m_poolRules.size() || target < 0 || size_t(target) >= m_poolRules.size()) {
    wxLogError("Problem exchanging rules at positions %d and %d.", row, target);
    return;
  }
  // Neighbours in the pool need not be neighbours in the experiment's list, which also holds rules
  // of other contexts. With a block rule A, a trial rule B and a block rule C, moving A down in a
  // block panel swaps A and C and leaves B between them, so pointers are passed and not row
  // numbers.
  Experiment()
      ->GetElementsList(Orvane::OVRuleType)
      ->ExchangeElementsByPointer(m_poolRules[size_t(row)], m_poolRules[size_t(target)]);
  PopulatePoolOfRulesList();
  // The refill has selected the first checked rule, so the selection is led back to the moved rule
  // at its new row.
  SelectRow(target);
  m_reloadPending = m_idleRefreshPending = true;
  MarkModified();
}

// The dialog changes the experiment's elements; the edited copy and its check mark follow them
// here.
void RulesPanel::OnLinkRuleToMultipleParents() {
  OVRule* rule = SelectedRule();
  Orvane::OVExperiment* x = Experiment();
  Orvane::OVElement* temp = m_editor ? m_editor->TheTempObject() : nullptr;
  if (!rule || !x || !temp) return;
  // The dialog gets the elements of the same type as the edited one, so a trial's panel offers
  // trials and a block's panel blocks.
  auto* dialog = new MultipleParentRuleLinkDlg(
      x->GetElementsList(temp->GetElementType()), rule, [this] { SortSelfOutAfterLinkingRuleToMultipleParents(); },
      wxGetTopLevelParent(this), MultipleParentRuleLinkDlg::ID_DIALOG, _("Parameters"));
  // One dialog per use: it goes once it has closed.
  dialog->Bind(wxEVT_WINDOW_MODAL_DIALOG_CLOSED, [dialog](wxWindowModalDialogEvent& event) {
    event.Skip();
    dialog->Destroy();
  });
  dialog->ShowWindowModal();
}

// Called back by the dialog, which opens only if the editor has a temporary object, so m_editor is
// used without a test. The dialog has changed the stored elements, and the copy now takes over the
// link state of its original.
void RulesPanel::SortSelfOutAfterLinkingRuleToMultipleParents() {
  const int row = m_poolList->GetSelection();
  OVRule* rule = SelectedRule();
  if (!rule) {
    wxLogError("Unable to determine current focus in list.");
    return;
  }
  auto* original = dynamic_cast<Orvane::Interface_UsesRules*>(m_editor->TheOriginalObject());
  Orvane::Interface_UsesRules* temp = TempCopy();
  if (original && original->UsesRule(rule)) {
    if (temp) temp->LinkRule(rule);
  } else if (temp && temp->UsesRule(rule)) {
    temp->UnlinkRule(rule);
  }
  // The check mark shows the copy's link, also where the copy is the element itself.
  m_fillingPool = true;
  m_poolList->Check(row, temp && temp->UsesRule(rule));
  m_fillingPool = false;
  MarkModified();
  // Other elements may have gained or lost the rule, so the usage text has to be made anew even
  // though the selection is the same.
  m_reloadPending = true;
  UpdateDynamicTextIfNecessary();
  SelectRow(row);
}

// Apply, Cancel and the start of edits
// ---------------------------------------------------------------------------------------------

void RulesPanel::EnablePool(bool enable) {
  // List and menu go together: either one alone would still let the user switch, move or delete
  // rules while edits are pending.
  m_poolList->Enable(enable);
  m_gearsButton->Enable(enable);
}

// Stores the rows and logs the reason if that fails; the caller gets the same text if it passes a
// pointer. After a failure the edits and the disabled pool stay as they are, so the user can
// correct the row and apply again.
bool RulesPanel::CommitCurrentEdits(wxString* reason) {
  wxString problem;
  if (!StoreShownRowsInSelectedRule(problem)) {
    wxLogError("%s", problem);
    if (reason) *reason = problem;
    return false;
  }
  return true;
}

// Checks everything first and writes to the rule only when both the criteria and the actions could
// be built, so a failure leaves the stored rule untouched. The first obstacle found supplies the
// text in "problem".
bool RulesPanel::StoreShownRowsInSelectedRule(wxString& problem) {
  OVRule* rule = SelectedRule();
  boost::shared_ptr<Orvane::MetaTFPredicate> predicate;
  boost::shared_ptr<Orvane::OVActionList> actions;
  if (!rule) {
    problem = "Unable to commit expression changes due to invalid rule index.";
  } else if (m_criteriaPanel->FindRowShowingMissingReference() || m_actionsPanel->FindRowShowingMissingReference()) {
    problem = "A row names a parameter or element that no longer exists. Choose another one first.";
  } else if (Experiment() && Experiment()->IsLocked(problem)) {
    // IsLocked fills in the reason. If it leaves none, a text must be set, because an empty
    // "problem" counts as no obstacle further down.
    if (problem.empty()) problem = "The experiment is locked.";
  } else {
    const wxString context = wxString::Format("rule \"%s\"", rule->GetName());
    predicate = m_criteriaPanel->GetMetaPredicate(Experiment(), context, &problem);
    // The actions are read only after the criteria succeed, so a message about the criteria is not
    // replaced by one about the actions.
    if (predicate) actions = m_actionsPanel->GetActionList(context, &problem);
    std::string missing;
    // Actions that name a target the experiment does not have are dropped here, and the message
    // comes back as UTF-8.
    if (actions && Experiment() &&
        !Orvane::ActionsTargetsExist(*Experiment(), actions->m_actions, context.utf8_string(), missing)) {
      problem = wxString::FromUTF8(missing);
      actions.reset();
    }
    if (predicate && (!actions || actions->m_actions.empty()) && problem.empty()) problem = "Error. Empty action list.";
  }
  // A message alone is enough to fail, even with both parts built. The default text makes sure
  // that no failure returns without a reason.
  if (!problem.empty() || !predicate || !actions) {
    if (problem.empty()) problem = "Error. Empty action list.";
    return false;
  }
  rule->m_predicateData = predicate->Encode();
  rule->m_actionData = actions->Encode();
  // From here on the rows as shown are the committed state that a later revert goes back to.
  m_criteriaPanel->CommitAll();
  m_actionsPanel->CommitAll();
  // With the flags lowered, the next edit can be reported again and lock the pool once more.
  m_criteriaPanel->m_dirtyStateReported = false;
  m_actionsPanel->m_dirtyStateReported = false;
  m_editsPending = false;
  EnablePool(true);
  MarkModified();
  return true;
}

// Gives the pool back to the user and drops pending edits, but just in the subpanels that are in
// use.
void RulesPanel::RevertPanelToLastCommittedState() {
  EnablePool(true);
  m_editsPending = false;
  RevertIfInUse(m_criteriaPanel);
  RevertIfInUse(m_actionsPanel);
}

namespace {
// "all 1 trials" reads wrong: one user is named as one.
wxString ChangesApplyText(int users, bool trials) {
  if (users == 1)
    return wxString::Format("Changes made apply to the one %s using this rule.", trials ? "trial" : "block");
  return wxString::Format("Changes made apply to all %d %s using this rule.", users, trials ? "trials" : "blocks");
}
}  // namespace

// Reacts to the first edit in a subpanel. The text passed in is ignored; the outer container is
// told how many blocks or trials the change will reach. The pool stays disabled until the edits
// are stored or reverted.
void RulesPanel::OnEntryIntoDirtyState_EditsHaveBegun(wxString) {
  const OVRule* rule = SelectedRule();
  const wxString message =
      rule ? ChangesApplyText(UsageCount(*rule), m_context == 4) : wxString("Selection anomaly error.");
  m_editsPending = true;
  if (m_outerContainer) m_outerContainer->OnEntryIntoDirtyState_EditsHaveBegun(message);
  EnablePool(false);
}

void RulesPanel::OnPanelRowCountChanged(wxWindow*) {
  // The rows need their new sizes first, since FitInside derives the scroll range from the sizer.
  m_scrolled->GetSizer()->Layout();
  m_scrolled->FitInside();
}

void RulesPanel::OnClickExprMetHyperlink(wxHyperlinkEvent&) {
  // OnIdle disables the link while no rule is selected, and a click then has no criteria to act
  // on.
  if (m_negationLink->IsEnabled()) m_criteriaPanel->OnClickHyperlink();
}
