// Rule rows and the criteria and action panels, hosted in a small dialog over a real experiment:
// number fields, the join link, the row menu and its limits, loading and storing rows, and what
// counts as an edit.
#include <gtest/gtest.h>

#include <memory>

#include <boost/make_shared.hpp>
#include <vector>

#include <wx/dialog.h>
#include <wx/fileconf.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ChoiceDropdownExtendedMenu.h"
#include "DropdownButton.h"
#include "LogCapture.h"
#include "ModelFixtures.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "RuleRowRHSChoiceBookWithHiddenCtrl.h"
#include "RuleRowRHSPanels.h"
#include "RulesFormsFixtures.h"
#include "RulesHelperMappingsLHS_To_RHS_AndMore.h"
#include "RulesRowsPanels.h"
#include "Screenshot.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

// Drives rule rows through the wx events that a click, a menu pick or typing would raise, then
// compares what the controls show, what the rows hold as forms, and what the host dialog was told.
// The RulesRows fixture supplies a new experiment with one block and a shown HostDialog whose
// counters record the panels' reports; the number parsing test needs neither. Elements added once
// the dialog exists reach the rows through RepopulateAllExperimentElements, so tests call it
// before picking them. Loading goes through SetMetaPredicate and UseTheseActions, reading back
// through CurrentForms, GetMetaPredicate and GetActionList. Some reports travel through the event
// loop, so tests pump it before reading those counters.
WX_TEST_ENVIRONMENT_GUI();

using namespace Orvane;
using OVTest::Act;
using OVTest::Crit;

namespace {

// An editor dialog as the panels see it: its experiment, shown or not, and what the panels told it.
class HostDialog : public wxDialog,
                   public Interface_MasterOVObjectEditor,
                   public Interface_OuterContainerForExpressions {
 public:
  // The order matters: both panels get their outer container before their creation logic and first
  // population run, so a report made during either has somewhere to go. The dialog is still hidden
  // at this point, so IsCurrentlyInteractingWithUser() answers false until the fixture shows it.
  explicit HostDialog(OVExperiment* x) : wxDialog(nullptr, wxID_ANY, "Rules host"), m_x(x) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    // The link sits in a line sizer of its own, which is the sizer that link->GetContainingSizer()
    // later hands to SetMetaPredicate along with the link.
    auto* linkLine = new wxBoxSizer(wxHORIZONTAL);
    link = new wxHyperlinkCtrl(this, wxID_ANY, "are met", "");
    linkLine->Add(link);
    sizer->Add(linkLine);
    criteria = new CriteriaExpressionPanel(this, kContextTrialRules, this, 10093);
    actions = new PanelForActionsRows(this, kContextTrialRules, this, 10250);
    sizer->Add(criteria, 0, wxALL, 4);
    sizer->Add(actions, 0, wxALL, 4);
    for (auto* panel : {static_cast<wxWindow*>(criteria), static_cast<wxWindow*>(actions)}) (void)panel;
    criteria->m_outerContainer = this;
    actions->m_outerContainer = this;
    criteria->PostDialogBlocksCreationLogic();
    actions->PostDialogBlocksCreationLogic();
    criteria->RepopulateAllExperimentElements(x);
    actions->RepopulateAllExperimentElements(x);
    SetSize(900, 700);
  }

  bool IsNewObject() override { return false; }
  OVExperiment* TheExperiment() override { return m_x; }
  OVElement* TheTempObject() override { return nullptr; }
  OVElement* TheOriginalObject() override { return nullptr; }
  IOVListCtrl* TheListCtrl() override { return nullptr; }
  Interface_UsesRules* TempCopyObjectUsingRules() override { return nullptr; }
  // Being shown stands for a user at work, so the panels get true here once SetUp has called
  // Show().
  bool IsCurrentlyInteractingWithUser() override { return IsShown(); }
  bool DialogIsLocked() override { return false; }

  // A row more or less changes the height a panel needs, so the dialog is laid out again on each
  // report.
  void OnPanelRowCountChanged(wxWindow*) override {
    ++rowCountChanges;
    Layout();
  }
  void OnEntryIntoDirtyState_EditsHaveBegun(wxString) override { ++editsBegun; }
  void OnSubpanelReportingAnyMinisculeChangeToAnyRow() override { ++rowChanges; }

  CriteriaExpressionPanel* criteria = nullptr;
  PanelForActionsRows* actions = nullptr;
  wxHyperlinkCtrl* link = nullptr;
  // The counters run from construction and are not reset between steps. A test that wants the
  // effect of one action either zeroes the counter or remembers its value beforehand.
  int rowCountChanges = 0, editsBegun = 0, rowChanges = 0;

 private:
  // Borrowed from the fixture, which holds the experiment by value; the dialog does not delete it.
  OVExperiment* m_x;
};

// Chooses a row-menu item as the user's pick does.
void ChooseRowMenuItem(RuleComponentRowPanel* row, int item) {
  // The pick is modelled as a button event that carries the chosen item id as its int. It is sent
  // to the menu button itself, and as a command event it can propagate to the parent windows if
  // the button leaves it unhandled.
  wxCommandEvent chosen(wxEVT_BUTTON, RuleComponentRowPanel::ID_ROW_MENU);
  chosen.SetEventObject(row->GetRowMenuButton());
  chosen.SetInt(item);
  row->GetRowMenuButton()->GetEventHandler()->ProcessEvent(chosen);
}

// Chooses a left-hand item as the user's pick in the row's menu does.
void ChooseLeftHand(RuleComponentRowPanel* row, int menuId) {
  // Unlike the row menu's pick, this is a menu event whose own id is the chosen item, and it goes
  // straight to the row with the left-hand menu as its source.
  wxCommandEvent picked(wxEVT_MENU, menuId);
  picked.SetEventObject(row->GetLeftHandMenu());
  row->GetEventHandler()->ProcessEvent(picked);
}

// Searches by window name on the page the row currently shows, so call it after the left-hand
// choice that selects the page, and again after a change of page. The result is null when the page
// has no text control of that name.
wxTextCtrl* NumberField(RuleComponentRowPanel* row) {
  auto* book = row->GetBook();
  return dynamic_cast<wxTextCtrl*>(book->GetPage(size_t(book->GetSelection()))->FindWindow("rule_rhs_field1"));
}

// Chooses an item of a value page's drop-down as the user's pick does.
void ChooseItem(wxChoice* choice, int item) {
  // SetSelection changes a wxChoice without sending an event, so the event has to be built and
  // sent by hand for the row to notice.
  choice->SetSelection(item);
  wxCommandEvent picked(wxEVT_CHOICE, choice->GetId());
  picked.SetEventObject(choice);
  picked.SetInt(item);
  picked.SetString(choice->GetString(unsigned(item)));
  // Items without untyped client data are skipped here, because asking such a control for it is an
  // error in wxWidgets.
  if (choice->HasClientUntypedData()) picked.SetClientData(choice->GetClientData(unsigned(item)));
  choice->GetEventHandler()->ProcessEvent(picked);
}

// Takes the page by number whether or not it is the one on show, unlike NumberField. Returns null
// both when the book has no panel for that page and when the panel has no drop-down of that name.
wxChoice* PageChoice(RuleComponentRowPanel* row, unsigned long page, const char* name) {
  wxWindow* panel = row->GetBook()->GetPagePanel(page);
  return panel ? dynamic_cast<wxChoice*>(panel->FindWindow(name)) : nullptr;
}

// Hosts both panels for one test. Criterion() and Action() look the row up by position at each
// call, so after an add, a duplicate or a delete the same index can mean a different row; a kept
// pointer does not follow the index.
class RulesRows : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter outlives the individual fixtures, so each test gets its own settings file
    // (rows1, rows2 and so on) and no test reads what another stored. wxConfigBase::Set returns
    // the previous configuration object, which the caller then owns and must delete.
    static int n = 0;
    delete wxConfigBase::Set(new wxFileConfig("OrvaneTest", "", ovtest::ScratchDir() + wxString::Format("/rows%d", ++n),
                                              "", wxCONFIG_USE_LOCAL_FILE));
    // Added before the dialog is built, so the panels' first population already finds a block.
    block = OVTest::Add<OVBlock>(x, "Main block");
    host = new HostDialog(&x);
    host->Show();
    // Lets the events caused by showing the dialog run out before the test starts to act and
    // count.
    ovtest::PumpFor(50);
  }
  // Top-level windows are ended with Destroy() rather than delete, so that wxWidgets can finish
  // events still pending for them.
  void TearDown() override { host->Destroy(); }

  RuleComponentRowPanel* Criterion(size_t i) { return host->criteria->m_rows[i]; }
  RuleComponentRowPanel* Action(size_t i) { return host->actions->m_rows[i]; }

  OVExperiment x;
  OVBlock* block = nullptr;
  HostDialog* host = nullptr;
};

}  // namespace

// The limits are those of a signed 32-bit number, even where long is 64 bits wide: 2147483647
// passes and 2147483648 fails. Blanks around the digits are ignored, while an empty text, a lone
// minus sign, trailing letters and a decimal fraction are refused.
TEST(RuleRowNumbers, WholeNumbersWithin32BitsOnly) {
  struct Case {
    const char* text;
    bool accepted;
    long value;
  } cases[] = {{"42", true, 42},
               {" 42 ", true, 42},
               {"-7", true, -7},
               {"", false, 0},
               {"-", false, 0},
               {"4x", false, 0},
               {"2147483647", true, 2147483647L},
               {"-2147483648", true, -2147483648L},
               {"2147483648", false, 0},
               {"99999999999", false, 0},
               {"1.5", false, 0}};
  for (const Case& c : cases) {
    long value = 0;
    EXPECT_EQ(RuleComponentRowPanel::ParseRowNumber(c.text, value), c.accepted) << c.text;
    // The output value means something only after success, so refused texts are checked by the
    // return value alone.
    if (c.accepted) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST_F(RulesRows, NumberFieldStoresNumbersAndPutsBackTheFirstValueOtherwise) {
  RuleComponentRowPanel* row = Criterion(0);
  ChooseLeftHand(row, 13095);  // "Number of times this trial has been presented"
  // Fetched after the left-hand choice, since that choice decides which page, and so which field,
  // is on show.
  wxTextCtrl* field = NumberField(row);
  ASSERT_TRUE(field);
  // wxTextCtrl::SetValue sends a text event, as typing does, so the row reacts at once. The stored
  // text is the trimmed "3", not the text with its blanks.
  field->SetValue(" 3 ");
  EXPECT_EQ(row->ValueState().m_fieldText, "3");
  ovtest::LogCapture log;
  // A lone minus sign is no number, yet it is turned down without a log line; the stored text goes
  // back to the original value all the same.
  field->SetValue("-");
  EXPECT_EQ(log.Count("Non-numeric"), 0u);
  // The first value is the row's original one, or "1" where it has none. It is asked of the row
  // rather than written out, so the test does not depend on which of the two applies.
  const wxString first = row->ValueState().GetOriginalValueOrElseThis("1");
  EXPECT_EQ(row->ValueState().m_fieldText, first);
  // Too large for 32 bits, so it counts as non-numeric and, unlike the lone minus sign, is logged
  // once.
  field->SetValue("5000000000");
  EXPECT_EQ(log.Count("Non-numeric value found in number entry field."), 1u);
  EXPECT_EQ(row->ValueState().m_fieldText, first);
  EXPECT_EQ(field->GetValue(), "5000000000");  // the field keeps what was typed
}

TEST_F(RulesRows, JoinLinkTogglesOnCriteriaRowsOnly) {
  ChooseRowMenuItem(Criterion(0), Criterion(0)->AddRowItemId());
  RuleComponentRowPanel* second = Criterion(1);
  EXPECT_FALSE(Criterion(0)->GetAndOrLink()->IsEnabled());
  EXPECT_EQ(second->GetAndOrLink()->GetLabel(), "and");
  // Read after the row was added, so that the comparison below covers the toggle alone.
  const int before = host->rowChanges;
  wxHyperlinkEvent click(second->GetAndOrLink(), RuleComponentRowPanel::ID_ANDOR_LINK, "");
  second->GetEventHandler()->ProcessEvent(click);
  EXPECT_EQ(second->GetAndOrLink()->GetLabel(), "or");
  EXPECT_FALSE(host->criteria->CurrentForms()[1].m_joinedByAnd);
  EXPECT_EQ(host->rowChanges, before + 1);
  // The same event object is sent a second time; two clicks bring the row back to "and".
  second->GetEventHandler()->ProcessEvent(click);
  EXPECT_EQ(second->GetAndOrLink()->GetLabel(), "and");
  // The first row's hidden join cannot be clicked.
  wxHyperlinkEvent firstClick(Criterion(0)->GetAndOrLink(), RuleComponentRowPanel::ID_ANDOR_LINK, "");
  // Sent directly to the row, past the disabled link, so it is the row's own handling that must
  // leave the empty label alone.
  Criterion(0)->GetEventHandler()->ProcessEvent(firstClick);
  EXPECT_EQ(Criterion(0)->GetAndOrLink()->GetLabel(), "");
  // Action rows join with a grey "and" that is no link.
  ChooseRowMenuItem(Action(0), Action(0)->AddRowItemId());
  EXPECT_EQ(Action(1)->GetActionsAndText()->GetLabel(), "and");
  EXPECT_EQ(Action(0)->GetActionsAndText()->GetLabel(), "");
}

TEST_F(RulesRows, RowMenuAddsDuplicatesAndDeletesWithinTwelveRows) {
  CriteriaExpressionPanel* panel = host->criteria;
  ovtest::LogCapture log;
  // The panel starts with one row, so 11 of the 13 additions succeed and bring it to twelve. The
  // last two are refused, each with one log line, which gives the count of 2 below.
  for (int i = 0; i < 13; ++i) ChooseRowMenuItem(Criterion(0), Criterion(0)->AddRowItemId());
  EXPECT_EQ(panel->CountVisibleInUseRows(), 12u);
  EXPECT_EQ(log.Count("The maximum limit of rows has been reached."), 2u);
  EXPECT_EQ(panel->CurrentForms().size(), 12u);
  while (panel->CountVisibleInUseRows() > 1) ChooseRowMenuItem(Criterion(0), Criterion(0)->DeleteItemId());
  // The only row is reset, never removed.
  ChooseLeftHand(Criterion(0), 13095);
  ChooseRowMenuItem(Criterion(0), Criterion(0)->DeleteItemId());
  EXPECT_EQ(panel->CountVisibleInUseRows(), 1u);
  // The row had just been given a presentation count, so finding kExprAlways here proves a real
  // reset and not merely a refused deletion.
  EXPECT_EQ(panel->CurrentForms()[0].m_kind, kExprAlways);

  // A duplicate of an "or" row comes right after it, joined by "and".
  ChooseRowMenuItem(Criterion(0), Criterion(0)->AddRowItemId());
  ChooseLeftHand(Criterion(1), 13095);
  NumberField(Criterion(1))->SetValue("3");
  Criterion(1)->SetLabelTo_Or();
  // Adding from row 1 puts a new row at index 2; duplicating row 1 then puts the copy at index 2
  // and pushes the new row to index 3. The result is four forms: the first row, the "or" row with
  // 3, its copy, and the new row with its default measure, time in block.
  ChooseRowMenuItem(Criterion(1), Criterion(1)->AddRowItemId());
  ChooseRowMenuItem(Criterion(1), Criterion(1)->DuplicateItemId());
  ASSERT_EQ(panel->CurrentForms().size(), 4u);
  EXPECT_EQ(panel->CurrentForms()[2].m_measure, panel->CurrentForms()[1].m_measure);
  EXPECT_EQ(panel->CurrentForms()[2].m_number, 3);
  EXPECT_TRUE(panel->CurrentForms()[2].m_joinedByAnd);
  EXPECT_EQ(panel->CurrentForms()[3].m_measure, kMeasureTimeInBlock);
  // Removing the first row makes the next one leading, without a join.
  ChooseRowMenuItem(Criterion(0), Criterion(0)->DeleteItemId());
  EXPECT_EQ(Criterion(0)->GetAndOrLink()->GetLabel(), "");
  EXPECT_FALSE(panel->CurrentForms()[0].m_joinedByAnd);
  ovtest::SaveScreenshot(host, "rules_rows_criteria_and_actions");
}

TEST_F(RulesRows, ParameterToggleOffersTheParameterPage) {
  // Both counters are added after the dialog was built, so the action rows have to be populated
  // again before "Set counter value" is chosen.
  auto* counter = OVTest::Add<OVParameter>(x, "score");
  counter->m_paramType = OVParameter::Counter;
  OVTest::Add<OVParameter>(x, "bonus")->m_paramType = OVParameter::Counter;
  host->actions->RepopulateAllExperimentElements(&x);
  RuleComponentRowPanel* row = Action(0);
  ChooseLeftHand(row, 15008);  // "Set counter value"
  EXPECT_EQ(row->GetBook()->GetLastRequestedPage(), 13);
  wxMenu* menu = row->GetRowMenuButton()->GetMenu();
  // The toggle is the fifth entry of the row menu, hence position 4 in the lookups below. Its text
  // names what a click would switch to, not what the page shows now.
  ASSERT_EQ(menu->GetMenuItemCount(), 5u);
  EXPECT_EQ(menu->FindItemByPosition(4)->GetItemLabelText(), "Enter a Parameter");
  // The toggle changes the book page and the stored kind together: page 13 goes with
  // kActParameter, page 33 with kActParameterFromParameter. The menu pointer taken above is read
  // again afterwards, so the new text must appear in that same menu.
  ChooseRowMenuItem(row, row->ToggleItemId());
  EXPECT_EQ(row->GetBook()->GetLastRequestedPage(), 33);
  EXPECT_EQ(menu->FindItemByPosition(4)->GetItemLabelText(), "Enter a Fixed Value");
  EXPECT_EQ(host->actions->CurrentForms()[0].m_kind, kActParameterFromParameter);
  ChooseRowMenuItem(row, row->ToggleItemId());
  EXPECT_EQ(row->GetBook()->GetLastRequestedPage(), 13);
  EXPECT_EQ(host->actions->CurrentForms()[0].m_kind, kActParameter);
}

TEST_F(RulesRows, StoredRowsShowAsTheyWereAndLoadingIsNoEdit) {
  boost::shared_ptr<MetaTFPredicate> predicate(new MetaTFPredicate);
  // The negation has no row of its own; it shows in the link's wording, checked below as "are not
  // met".
  predicate->m_negated = true;
  predicate->m_rows = {Crit(kExprMeasure, kMeasurePresentations, kOpLess, 3),
                       Crit(kExprMeasure, kMeasureParticipant, kOpEqual, -1, -1, -1, "Ann", "", false)};
  boost::shared_ptr<std::vector<OrderFormForActionCreation>> stored(new std::vector<OrderFormForActionCreation>{
      Act(kActRepeatTrial), Act(kActPresentBlock, int(block->GetElementID()))});
  // Building the panels may already have counted row changes, so the count starts again here.
  // editsBegun is not reset, so its check below also covers construction.
  host->rowChanges = 0;
  host->criteria->SetMetaPredicate(predicate, &x, host->link, host->link->GetContainingSizer());
  host->actions->UseTheseActions(stored);
  // Gives a report that was queued rather than made at once the time to arrive, so that the zero
  // counts below mean something.
  ovtest::PumpFor(100);
  EXPECT_EQ(host->rowChanges, 0);
  EXPECT_EQ(host->editsBegun, 0);
  EXPECT_FALSE(host->criteria->IsDirty());
  EXPECT_FALSE(host->actions->IsDirty());
  EXPECT_EQ(host->link->GetLabel(), "are not met");
  EXPECT_EQ(host->criteria->CountVisibleInUseRows(), 2u);
  EXPECT_EQ(Criterion(1)->GetAndOrLink()->GetLabel(), "or");
  EXPECT_EQ(NumberField(Criterion(0))->GetValue(), "3");
  EXPECT_EQ(Criterion(0)->GetLeftHandMenu()->GetTextOfSelectedMenuItem(),
            "Number of times this trial has been presented");
  EXPECT_EQ(Action(0)->GetLeftHandMenu()->GetTextOfSelectedMenuItem(), "Repeat trial");
  EXPECT_EQ(Action(1)->ValueState().m_selectionIdOne, int(block->GetElementID()));

  // What the rows store reads back as the same rows.
  wxString error;
  // Reads the rows back into a new predicate. A null result means failure, with the reason in
  // error, so the pointer is checked before its rows are.
  auto built = host->criteria->GetMetaPredicate(&x, "rule \"Retry\"", &error);
  ASSERT_TRUE(built) << error;
  EXPECT_TRUE(built->m_negated);
  ASSERT_EQ(built->m_rows.size(), 2u);
  EXPECT_EQ(built->m_rows[0].m_measure, kMeasurePresentations);
  EXPECT_EQ(built->m_rows[0].m_operator, kOpLess);
  EXPECT_EQ(built->m_rows[0].m_number, 3);
  EXPECT_EQ(built->m_rows[1].m_text, "Ann");
  // False stands for "or": the second row was stored with that join and must keep it on the way
  // back.
  EXPECT_FALSE(built->m_rows[1].m_joinedByAnd);
  auto list = host->actions->GetActionList("", &error);
  ASSERT_TRUE(list) << error;
  ASSERT_EQ(list->m_actions.size(), 2u);
  EXPECT_EQ(list->m_actions[0].m_kind, kActRepeatTrial);
  EXPECT_EQ(list->m_actions[1].m_targetId, int(block->GetElementID()));

  // A user's edit is reported once, as edits begun, until the host commits.
  NumberField(Criterion(0))->SetValue("4");
  // The row change is reported during SetValue itself, whereas the start of edits comes through
  // the event loop. That is why the next check waits up to 2000 ms, then pumps 50 ms more to catch
  // a second report that should not come.
  EXPECT_EQ(host->rowChanges, 1);
  ovtest::PumpUntil([&] { return host->editsBegun > 0; }, 2000);
  ovtest::PumpFor(50);
  EXPECT_EQ(host->editsBegun, 1);
  host->criteria->m_dirtyStateReported = false;
  // Reverting goes back to the rows as loaded, so the 4 typed above becomes 3 again and the panel
  // is no longer dirty. The field is looked up afresh afterwards rather than kept across the
  // revert.
  host->criteria->RevertAll();
  EXPECT_EQ(NumberField(Criterion(0))->GetValue(), "3");
  EXPECT_FALSE(host->criteria->IsDirty());
  ovtest::SaveScreenshot(host, "rules_rows_stored_rule");
}

TEST_F(RulesRows, RowsBeyondTwelveAreKeptThroughACommit) {
  boost::shared_ptr<std::vector<OrderFormForActionCreation>> stored(new std::vector<OrderFormForActionCreation>);
  for (int i = 0; i < 13; ++i) stored->push_back(Act(kActRepeatTrial));
  // The thirteenth action, the one that gets no row, is given a different kind so that it can be
  // told apart from the twelve before it.
  stored->back() = Act(kActSkipNextTrial);
  ovtest::LogCapture log;
  host->actions->UseTheseActions(stored);
  // One line, the text alone.
  EXPECT_EQ(log.Count("\n"), 1u) << log.text;
  EXPECT_EQ(log.Count("Unable to display 13 component rows.\n"), 1u) << log.text;
  EXPECT_EQ(host->actions->CountVisibleInUseRows(), 12u);
  // Leaving a stored row undisplayed must not count as an edit.
  EXPECT_FALSE(host->actions->IsDirty());
  // Deleting a shown row keeps the hidden thirteenth.
  ChooseRowMenuItem(Action(0), Action(0)->DeleteItemId());
  host->actions->CommitAll();
  // Thirteen stored less one deleted leaves twelve. The last being kActSkipNextTrial shows that
  // the action without a row survived, where a list cut to the displayed rows would end in
  // kActRepeatTrial.
  ASSERT_EQ(host->actions->CommittedForms().size(), 12u);
  EXPECT_EQ(host->actions->CommittedForms().back().m_kind, kActSkipNextTrial);
  auto list = host->actions->GetActionList("");
  ASSERT_TRUE(list);
  EXPECT_EQ(list->m_actions.size(), 12u);
}

TEST_F(RulesRows, ARowNamingAVanishedElementShowsItMissing) {
  boost::shared_ptr<std::vector<OrderFormForActionCreation>> stored(
      new std::vector<OrderFormForActionCreation>{Act(kActPresentBlock, 9999)});
  // The experiment has a single block and no element with id 9999, so the stored target cannot be
  // resolved.
  host->actions->UseTheseActions(stored);
  RuleComponentRowPanel* row = Action(0);
  EXPECT_TRUE(row->ShowsMissingReference());
  // The panel must return this very row, not merely report that some row has a missing reference.
  EXPECT_EQ(host->actions->FindRowShowingMissingReference(), row);
  // What is stored stays the stored id, not the first block listed.
  EXPECT_EQ(host->actions->CurrentForms()[0].m_targetId, 9999);
  auto* choice = dynamic_cast<wxChoice*>(row->GetBook()->GetPagePanel(20)->FindWindow("rule_rhs_choice1"));
  ASSERT_TRUE(choice);
  EXPECT_TRUE(choice->GetStringSelection().EndsWith("(missing)"));
  ovtest::SaveScreenshot(host, "rules_rows_missing_block");
  // Choosing a block clears it.
  choice->SetSelection(0);
  // The block is item 0, so the entry marked "(missing)" does not displace it from the front of
  // the list. The pick carries the item's client data, as a real one from such a drop-down does.
  wxCommandEvent picked(wxEVT_CHOICE, choice->GetId());
  picked.SetEventObject(choice);
  picked.SetInt(0);
  picked.SetClientData(choice->GetClientData(0));
  choice->GetEventHandler()->ProcessEvent(picked);
  EXPECT_FALSE(row->ShowsMissingReference());
  EXPECT_EQ(host->actions->CurrentForms()[0].m_targetId, int(block->GetElementID()));
}

TEST_F(RulesRows, PlayDeadSwitchesTheRowOffAndOn) {
  ChooseRowMenuItem(Criterion(0), Criterion(0)->AddRowItemId());
  // The second row is used because the first row's join link is disabled in any case and would not
  // show PlayDead's effect.
  RuleComponentRowPanel* row = Criterion(1);
  host->criteria->PlayDead(true);
  EXPECT_FALSE(row->GetAndOrLink()->IsEnabled());
  EXPECT_FALSE(row->GetLeftHandMenu()->IsEnabled());
  host->criteria->PlayDead(false);
  EXPECT_TRUE(row->GetAndOrLink()->IsEnabled());
  EXPECT_TRUE(row->GetLeftHandMenu()->IsEnabled());
}

// A trial-level criterion lists the variable's levels and stores the one chosen; stored first
// and last levels (3302, 3303) and "Set trial level" targets show the level they name.
TEST_F(RulesRows, TrialLevelRowsShowAndStoreTheLevelTheyName) {
  const int speed = OVTest::AddManualVariable(x, OVTrialVariable::KindLocation, "Speed", {"slow", "medium", "fast"});
  host->criteria->RepopulateAllExperimentElements(&x);
  host->actions->RepopulateAllExperimentElements(&x);
  // The menu id of a variable's entry depends on the experiment, so it is looked up by the element
  // id, unlike fixed entries such as 13095.
  const int submenuId = RulesHelperMappingsFromLeftSideToRightSideAndMore::GetExtendedMenu(&x, kContextTrialRules, false)
                            ->SubmenuIdByTypeAndOVElemId(3, speed);
  ChooseLeftHand(Criterion(0), submenuId);
  // Page numbers start at 0, so page 7 is RuleRowRHSPanel08. The drop-down is kept for the loop
  // below, which relies on later loads refilling this same control.
  wxChoice* levels = static_cast<RuleRowRHSPanel08*>(Criterion(0)->GetBook()->GetPagePanel(7))->m_levelChoice;
  EXPECT_EQ(wxJoin(levels->GetStrings(), '|'), "Level 1 (slow)|Level 2 (medium)|Level 3 (fast)");
  EXPECT_EQ(levels->GetSelection(), 0);
  ChooseItem(levels, 2);
  ASSERT_EQ(host->criteria->CurrentForms().size(), 1u);
  EXPECT_EQ(host->criteria->CurrentForms()[0].m_kind, kExprTrialLevel);
  EXPECT_EQ(host->criteria->CurrentForms()[0].m_elementId, speed);
  // A criterion stores the level counted from 0, while the label counts from 1: item 2, "Level 3
  // (fast)", is stored as 2.
  EXPECT_EQ(host->criteria->CurrentForms()[0].m_number, 2);
  ovtest::SaveScreenshot(host, "rules_rows_trial_level_criterion");

  // With three levels, 3302 shows item 0 and 3303 shows item 2, while a plain 1 shows item 1. The
  // form must still hold the stored number, so 3302 is not turned into 0 merely by being
  // displayed.
  const struct {
    int stored, item;
  } criteria[] = {{3302, 0}, {3303, 2}, {1, 1}};
  for (const auto& c : criteria) {
    SCOPED_TRACE(c.stored);
    boost::shared_ptr<MetaTFPredicate> predicate(new MetaTFPredicate);
    predicate->m_rows = {Crit(kExprTrialLevel, -1, kOpEqual, c.stored, -1, speed)};
    host->criteria->SetMetaPredicate(predicate, &x, host->link, host->link->GetContainingSizer());
    EXPECT_EQ(levels->GetSelection(), c.item);
    EXPECT_EQ(host->criteria->CurrentForms()[0].m_number, c.stored);
  }

  // Here a specific level counts from 1, unlike in the criteria: number 2 shows "Level 2
  // (medium)". First and last are stored with number -1, since the target alone says which level
  // is meant.
  const struct {
    int target, number;
    const char* shown;
  } actions[] = {{kTrialLevelFirst, -1, "Level 1 (slow)"},
                 {kTrialLevelLast, -1, "Level 3 (fast)"},
                 {kTrialLevelSpecific, 2, "Level 2 (medium)"},
                 {kTrialLevelRandom, kRandomLevel, "Random level"}};
  for (const auto& a : actions) {
    SCOPED_TRACE(a.shown);
    boost::shared_ptr<std::vector<OrderFormForActionCreation>> stored(
        new std::vector<OrderFormForActionCreation>{Act(kActTrialLevel, speed, -1, a.target, -1, a.number)});
    host->actions->UseTheseActions(stored);
    ovtest::PumpFor(20);
    wxChoice* target = PageChoice(Action(0), 24, "rule_rhs_choice2");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->GetStringSelection(), a.shown);
    // First and last show the same text as a specific level would, so the label alone cannot tell
    // them apart; the form has to keep the original target.
    EXPECT_EQ(host->actions->CurrentForms()[0].m_operation, a.target);
    EXPECT_FALSE(host->actions->IsDirty());
  }
}

// New rows, the first of an empty list and one added after it, show "Reset parameter" with no
// parameter chosen and store none (a preset one would change data unasked); an added criterion
// stores the operator and number it shows.
TEST_F(RulesRows, NewRowsStoreWhatTheyShow) {
  OVTest::Add<OVParameter>(x, "score");
  host->criteria->RepopulateAllExperimentElements(&x);
  host->actions->RepopulateAllExperimentElements(&x);
  // The list is present but empty, and the panel still shows one row, which is the one the next
  // line adds to.
  host->actions->UseTheseActions(boost::make_shared<std::vector<OrderFormForActionCreation>>());
  ChooseRowMenuItem(Action(0), Action(0)->AddRowItemId());
  ASSERT_EQ(host->actions->CurrentForms().size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Action(i)->GetLeftHandMenu()->GetTextOfSelectedMenuItem(), "Reset parameter");
    EXPECT_EQ(PageChoice(Action(i), 8, "rule_rhs_choice1")->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(host->actions->CurrentForms()[i].m_parameterName, "");
    // A parameter not yet chosen is different from one that has vanished, so the row must not be
    // marked as missing.
    EXPECT_FALSE(Action(i)->ShowsMissingReference());
  }
  ovtest::SaveScreenshot(host, "rules_rows_new_action_rows");

  ChooseRowMenuItem(Criterion(0), Criterion(0)->AddRowItemId());
  // Adding, deleting and adding again puts the checked row in a place that was already used once,
  // so its defaults must appear there anew.
  ChooseRowMenuItem(Criterion(1), Criterion(1)->DeleteItemId());
  ChooseRowMenuItem(Criterion(0), Criterion(0)->AddRowItemId());
  ASSERT_EQ(host->criteria->CurrentForms().size(), 2u);
  const ExpressionFromGUI& added = host->criteria->CurrentForms()[1];
  EXPECT_EQ(added.m_measure, kMeasureTimeInBlock);
  // The drop-down's visible "<" and the stored kOpLess are checked side by side, since a new row
  // must store its defaults without the user touching the control.
  EXPECT_EQ(PageChoice(Criterion(1), 3, "rule_rhs_choice1")->GetStringSelection(), "<");
  EXPECT_EQ(added.m_operator, kOpLess);
  wxString error;
  // The untouched new row must also be complete enough to build a predicate from; on failure the
  // message says why.
  EXPECT_TRUE(host->criteria->GetMetaPredicate(&x, "rule", &error)) << error;
}
