// The rules page of a trial editor, hosted in a small dialog over the demo experiment: a rule is
// created through the name sheet, given rows, applied, shown again, and an unattended run of the
// saved experiment follows it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/uiaction.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/fileconf.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ChoiceDropdownExtendedMenu.h"
#include "DropdownButton.h"
#include "LogCapture.h"
#include "ModelFixtures.h"
#include "MultipleParentRuleLinkDlg.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OVListCtrlCheckableSimple.h"
#include "RuleRowRHSChoiceBookWithHiddenCtrl.h"
#include "RuleRowRHSPanels.h"
#include "RulesPageHost.h"
#include "RulesPanel.h"
#include "Screenshot.h"
#include "RulesHelperMappingsLHS_To_RHS_AndMore.h"
#include "SheetDialogCollectionExpression.h"
#include "SheetDialogConfigureTIBSubset.h"
#include "SheetDialogObjectNameOrRename.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

WX_TEST_ENVIRONMENT_GUI();

using namespace Orvane;

namespace {

using TrialEditorHost = RulesPageHost;

// ProcessEvent runs the handlers before it returns, so their direct effects can be checked right
// after Pick. The id is the one the event carries and need not be the target's own. The control's
// state is not touched: a radio button, for example, has to be set with SetValue first.
void Pick(wxWindow* target, wxEventType type, int id) {
  wxCommandEvent e(type, id);
  e.SetEventObject(target);
  target->GetEventHandler()->ProcessEvent(e);
}

// The row gets the command as if its left-hand menu had sent it, so no popup has to open. The id
// goes through unchanged, and the tests pass the menu's item numbers directly.
void ChooseLeftHand(RuleComponentRowPanel* row, int menuId) { Pick(row, wxEVT_MENU, menuId); }

// Looked up by the book's selection at each call, since a page fetched before a left-hand choice
// may no longer be the one in front. A page must be selected: wxNOT_FOUND would turn into a huge
// index in the cast.
wxWindow* CurrentPage(RuleComponentRowPanel* row) {
  auto* book = row->GetBook();
  return book->GetPage(size_t(book->GetSelection()));
}

// Selecting an item from code sends no wxEVT_CHOICE, so the event is built by hand, with the index
// read after the selection has moved. The text must be one of the items, as the result of
// SetStringSelection is not looked at; PickItem below asserts this and also passes the item's
// client data.
void ChooseInChoice(wxChoice* choice, const wxString& text) {
  choice->SetStringSelection(text);
  wxCommandEvent e(wxEVT_CHOICE, choice->GetId());
  e.SetEventObject(choice);
  e.SetInt(choice->GetSelection());
  e.SetString(text);
  choice->GetEventHandler()->ProcessEvent(e);
}

// Types a name into the open name sheet and presses OK.
void NameInSheet(RulesPanel* panel, const wxString& name) {
  SheetDialogObjectNameOrRename* sheet = panel->GetNameSheet();
  // A failed ASSERT leaves only this helper, not the calling test, which goes on with its next
  // line.
  ASSERT_TRUE(sheet && sheet->IsShown());
  sheet->GetNameField()->SetValue(name);
  // SetValue, unlike ChangeValue, sends a text event, so a sheet that listens to the field has
  // already seen the new name here.
  ASSERT_TRUE(sheet->GetOkButton()->IsEnabled());
  Pick(sheet->GetOkButton(), wxEVT_BUTTON, wxID_OK);
  // Lets work queued by the confirmation run before the caller looks at the pool.
  ovtest::PumpFor(50);
}

// An unset variable becomes an empty string, because a std::string must not be built from a null
// pointer.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The data file of an unattended run of the experiment as saved now, split into cells.
struct DataRows {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> cells;
  // Returns header.size() for a name that is not there, so callers compare the result with a size
  // before indexing. With the header {A, B}, Column("B") is 1 and Column("C") is 2.
  size_t Column(const std::string& name) const {
    return size_t(std::find(header.begin(), header.end(), name) - header.begin());
  }
};

// Empty cells inside a line are kept, but one after a final tab is not: "a\t\tb" gives three
// cells, "a\tb\t" only two. A row can therefore be shorter than its header, and readers check the
// index against the row's own size.
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> out;
  std::string cell;
  for (std::stringstream s(line); std::getline(s, cell, '\t');) out.push_back(cell);
  return out;
}

// Writes the experiment as it stands in memory to a new directory, runs the built editor on it as
// a separate process and parses the tab-separated output, first line as header. A failed run is
// reported with its command and error output, yet the rows found are still returned, so the
// caller's checks may fail as well.
DataRows RunUnattended(Orvane::OVExperiment& x, const std::string& participant) {
  // Counts over the whole test process, so two runs made by one test get separate directories,
  // /run1 and /run2.
  static int n = 0;
  const std::string dir = (ovtest::ScratchDir() + wxString::Format("/run%d", ++n)).utf8_string();
  std::filesystem::create_directories(dir);
  const std::vector<uint8_t> out = x.SerializeToBytes();
  // The temporary stream ends with this statement, which flushes and closes the file before the
  // program started below opens it.
  std::ofstream(dir + "/rules.ov5", std::ios::binary)
      .write(reinterpret_cast<const char*>(out.data()), long(out.size()));
  // The stimuli go beside the copy, where its relative file names look for them.
  for (const auto& f : std::filesystem::directory_iterator(OV_QUICK_DEMO_DIR))
    if (f.path().extension() != ".ov5") std::filesystem::copy(f.path(), dir + "/" + f.path().filename().string());
  // HOME points into the run's directory, so settings kept under the home directory do not mix
  // with those of the person running the tests. A run that hangs is ended by timeout after 120
  // seconds with a nonzero status, which the check below reports. The paths stand between single
  // quotes and must not contain one, and the participant has to be a plain word.
  const std::string cmd = "HOME='" + dir + "' timeout 120 '" + Env("OV_TEST_BUILD_DIR") + "/bin/OrvaneEditor' -q -e '" +
                          dir + "/rules.ov5' -o '" + dir + "/out.txt' -n " + participant + " >/dev/null 2>'" + dir +
                          "/err'";
  const int status = std::system(cmd.c_str());
  std::ifstream errFile(dir + "/err");
  const std::string err((std::istreambuf_iterator<char>(errFile)), std::istreambuf_iterator<char>());
  // WIFEXITED comes first because WEXITSTATUS means something only for a process that ended
  // normally.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd << "\n" << err;
  DataRows rows;
  std::ifstream data(dir + "/out.txt");
  std::string line;
  // A missing or empty output file leaves header and cells empty, so Column then returns 0, which
  // equals the header's size.
  if (std::getline(data, line)) rows.header = SplitTabs(line);
  while (std::getline(data, line)) rows.cells.push_back(SplitTabs(line));
  return rows;
}

// Once the edits are pending: a screenshot, Apply, and the first rule's criteria as stored.
MetaTFPredicate ApplyAndReadStoredCriteria(TrialEditorHost* host, const char* screenshot) {
  RulesPanel* panel = host->rules;
  // The panel may notice an edit only after further events have been handled, hence the wait. If
  // the limit passes, the function carries on and the commit is tried anyway.
  ovtest::PumpUntil([&] { return panel->EditsArePending(); }, 2000);
  ovtest::SaveScreenshot(host, screenshot);
  wxString reason, problem;
  // EXPECT and not ASSERT, because gtest's ASSERT macros need a function that returns void.
  EXPECT_TRUE(panel->CommitCurrentEdits(&reason)) << reason;
  MetaTFPredicate stored;
  // Decodes the bytes held by the rule instead of asking the rows, so the result is what was
  // stored and not what is shown. It reads pool entry 0, so the rule under test has to be the
  // first one.
  EXPECT_EQ(MetaTFPredicate::Decode(panel->PoolRules()[0]->m_predicateData, stored, problem), RulesBytesStatus::Ok);
  return stored;
}

// Gives each test its own copy of the demo, with the first trial open in a visible host dialog.
// The dialog works directly on x, so a test can check the panel and the experiment side by side. A
// test that destroys the host itself must set the pointer to null, as TearDown destroys whatever
// is still set.
class RulesPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    // Set returns the previous configuration and leaves it to the caller, so it is deleted here.
    // The counter in the file name gives each test a settings file of its own, and choices
    // remembered in one do not reach the next.
    delete wxConfigBase::Set(new wxFileConfig(
        "OrvaneTest", "", ovtest::ScratchDir() + wxString::Format("/panel%d", ++n), "", wxCONFIG_USE_LOCAL_FILE));
    std::ifstream demo(OV_QUICK_DEMO_DIR "/Demo.ov5", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(demo)), std::istreambuf_iterator<char>());
    wxString problem;
    // A failed load leaves SetUp with host still null, which is one reason why TearDown checks the
    // pointer.
    ASSERT_TRUE(x.LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), problem)) << problem;
    trial = x.GetElementAt<OVTrial>(0);
    host = new TrialEditorHost(&x, trial);
    host->Show();
    // The constructor only creates the panel; this call fills it for the trial.
    host->rules->ResetPanelWithNewElement(trial);
    ovtest::PumpFor(100);
  }
  void TearDown() override {
    // Top-level windows are freed through Destroy and not with delete, because events for them may
    // still be waiting; wx deletes them later.
    if (host) host->Destroy();
  }

  OVExperiment x;
  OVTrial* trial = nullptr;
  TrialEditorHost* host = nullptr;
};

}  // namespace

TEST_F(RulesPanelTest, ARuleMadeInThePageIsStoredShownAgainAndRun) {
  RulesPanel* panel = host->rules;
  ovtest::SaveScreenshot(host, "rules_panel_no_rules");
  panel->ChooseGearsItem(panel->CreateItemId());
  // A blank name cannot be confirmed.
  panel->GetNameSheet()->GetNameField()->SetValue("   ");
  EXPECT_FALSE(panel->GetNameSheet()->GetOkButton()->IsEnabled());
  ovtest::SaveScreenshot(panel->GetNameSheet(), "rules_name_sheet");
  // The blanks around the name are there on purpose: the rule has to be stored as "Retry".
  NameInSheet(panel, "  Retry ");
  ASSERT_EQ(panel->PoolRules().size(), 1u);
  OVRule* rule = panel->PoolRules()[0];
  EXPECT_EQ(rule->GetName(), "Retry");
  EXPECT_TRUE(panel->GetPoolList()->IsChecked(0));
  EXPECT_EQ(panel->GetPoolList()->GetSelection(), 0);
  // Creating a rule in the page also links it to the edited trial, so the link callback has run
  // once without a click on the tick box.
  EXPECT_TRUE(trial->UsesRule(rule));
  EXPECT_EQ(host->linkCalls, 1);
  ovtest::PumpFor(100);
  EXPECT_EQ(panel->GetUsageText()->GetLabel(), "Rule is used only by this trial.");

  // Criterion "Number of times this trial has been presented" "<" 3, action "Repeat trial".
  RuleComponentRowPanel* criterion = panel->GetCriteriaPanel()->m_rows[0];
  // The text checks after the page is shown again tie the numbers to their entries: 13095 to the
  // criterion named above and 15024 to "Repeat trial".
  ChooseLeftHand(criterion, 13095);
  ChooseInChoice(static_cast<wxChoice*>(CurrentPage(criterion)->FindWindow("rule_rhs_choice1")), "<");
  static_cast<wxTextCtrl*>(CurrentPage(criterion)->FindWindow("rule_rhs_field1"))->SetValue("3");
  ChooseLeftHand(panel->GetActionsPanel()->m_rows[0], 15024);
  // The host's text is filled by the panel's call to OnEntryIntoDirtyState_EditsHaveBegun, so a
  // text that is no longer empty means the edits were noticed.
  ovtest::PumpUntil([&] { return !host->editsText.empty(); }, 2000);
  EXPECT_EQ(host->editsText, "Changes made apply to the one trial using this rule.");
  // While edits are pending the pool list is disabled, so the user cannot move to another rule
  // before the edits are applied or reverted.
  EXPECT_FALSE(panel->GetPoolList()->IsEnabled());
  ovtest::SaveScreenshot(host, "rules_panel_editing");
  wxString reason;
  ASSERT_TRUE(panel->CommitCurrentEdits(&reason)) << reason;
  EXPECT_TRUE(panel->GetPoolList()->IsEnabled());
  EXPECT_TRUE(x.IsModified());

  // Shown again for the trial, the rows are the same.
  panel->OnPseudoDestroy();
  // Closing and filling the page makes the rows come from the stored rule and not from what the
  // controls still held.
  panel->ResetPanelWithNewElement(trial);
  ovtest::PumpFor(150);
  // Fetched again, because refilling the page may have replaced the row panels.
  criterion = panel->GetCriteriaPanel()->m_rows[0];
  EXPECT_EQ(criterion->GetLeftHandMenu()->GetTextOfSelectedMenuItem(), "Number of times this trial has been presented");
  EXPECT_EQ(static_cast<wxChoice*>(CurrentPage(criterion)->FindWindow("rule_rhs_choice1"))->GetStringSelection(), "<");
  EXPECT_EQ(static_cast<wxTextCtrl*>(CurrentPage(criterion)->FindWindow("rule_rhs_field1"))->GetValue(), "3");
  EXPECT_EQ(panel->GetActionsPanel()->m_rows[0]->GetLeftHandMenu()->GetTextOfSelectedMenuItem(), "Repeat trial");
  EXPECT_FALSE(panel->EditsArePending());
  ovtest::SaveScreenshot(host, "rules_panel_rule_shown_again");

  // An unattended run of the saved experiment presents the trial three times.
  const DataRows rows = RunUnattended(x, "P1");
  // A presentation can write several rows, so the cell to the right of the trial's name is used to
  // tell one from the next, and only a change in it counts. Values 1, 1, 2, 3 on the trial's rows
  // would give three presentations.
  const size_t column = rows.Column("TrialName");
  int presentations = 0;
  std::string previous;
  for (const auto& cells : rows.cells)
    if (column + 1 < cells.size() && cells[column] == trial->GetName().utf8_string() && cells[column + 1] != previous) {
      ++presentations;
      previous = cells[column + 1];
    }
  // After the first and second presentation the criterion holds, as 1 < 3 and 2 < 3, and the trial
  // is repeated. After the third, 3 < 3 is false and the repeats end.
  EXPECT_EQ(presentations, 3);
}

TEST_F(RulesPanelTest, PoolChangesAreRefusedInALockedExperimentAndRenamesAreTrimmed) {
  RulesPanel* panel = host->rules;
  panel->ChooseGearsItem(panel->CreateItemId());
  NameInSheet(panel, "First");
  panel->ChooseGearsItem(panel->CreateItemId());
  NameInSheet(panel, "Second");
  ASSERT_EQ(panel->PoolRules().size(), 2u);
  // Move Up exchanges the rules in the experiment's order.
  panel->ChooseGearsItem(panel->MoveUpItemId());
  // The rule created last is the selected one, so "Second" moves above "First", both in the
  // panel's list and in the experiment.
  EXPECT_EQ(panel->PoolRules()[0]->GetName(), "Second");
  EXPECT_EQ(x.GetElementAt<OVRule>(0)->GetName(), "Second");
  // Rename through the sheet, trimmed.
  panel->ChooseGearsItem(panel->RenameItemId());
  // The selection has moved along with the rule, so the new name goes to entry 0.
  NameInSheet(panel, " Again ");
  EXPECT_EQ(panel->PoolRules()[0]->GetName(), "Again");
  EXPECT_EQ(panel->GetPoolList()->GetItemText(0), "Again");

  // Merely selecting rules changes nothing.
  x.Modify(false);
  // The modified flag was cleared just before, since creating and renaming had changed the
  // experiment. Events are pumped after each selection so that an edit noticed late would still
  // show up in the checks.
  panel->GetPoolList()->Select(1);
  ovtest::PumpFor(100);
  panel->GetPoolList()->Select(0);
  ovtest::PumpFor(100);
  EXPECT_FALSE(x.IsModified());
  EXPECT_FALSE(panel->EditsArePending());

  x.SetLockStateMinimal_forUseInPreview(true);
  ovtest::LogCapture log;
  panel->ChooseGearsItem(panel->CreateItemId());
  panel->ChooseGearsItem(panel->MoveDownItemId());
  EXPECT_EQ(panel->PoolRules()[0]->GetName(), "Again");
  // A click asking to untick entry 0 must leave both the link and the visible tick in place.
  panel->RuleWasClicked(0, false);
  EXPECT_TRUE(trial->UsesRule(panel->PoolRules()[0]));
  EXPECT_TRUE(panel->GetPoolList()->IsChecked(0));
  // At least one message for each of the three refused commands: create, move down and the click
  // on the tick box.
  EXPECT_GE(log.Count("lock"), 3u) << log.text;
  EXPECT_EQ(panel->PoolRules().size(), 2u);
  x.SetLockStateMinimal_forUseInPreview(false);
}

// The rule is changed in both halves, with an action that cannot be resolved and a criterion that
// is valid. The commit has to be all or nothing, so the valid half must not be stored either.
TEST_F(RulesPanelTest, ARefusedApplyKeepsTheEditsPendingWithItsReason) {
  RulesPanel* panel = host->rules;
  panel->ChooseGearsItem(panel->CreateItemId());
  NameInSheet(panel, "Present");
  ovtest::PumpFor(100);
  // An action naming a block that no longer exists.
  boost::shared_ptr<std::vector<OrderFormForActionCreation>> stored(new std::vector<OrderFormForActionCreation>(1));
  (*stored)[0].m_kind = kActPresentBlock;
  (*stored)[0].m_targetId = 99999;
  // Hands the action to the rows as data, with an id that no element of the demo is expected to
  // have.
  panel->GetActionsPanel()->UseTheseActions(stored);
  // A copy and not a reference, so that a later write to the rule would show as a difference.
  const std::vector<uint8_t> before = panel->PoolRules()[0]->m_actionData;
  // Serves twice: it is the user's edit that makes the panel pending, and it is the valid
  // criterion that must not get through when the action is refused.
  ChooseLeftHand(panel->GetCriteriaPanel()->m_rows[0], 13095);
  ovtest::PumpUntil([&] { return panel->EditsArePending(); }, 2000);
  ovtest::LogCapture log;
  wxString reason;
  EXPECT_FALSE(panel->CommitCurrentEdits(&reason));
  EXPECT_NE(reason.Find("no longer exists"), wxNOT_FOUND);
  EXPECT_TRUE(panel->EditsArePending());
  EXPECT_FALSE(panel->GetPoolList()->IsEnabled());
  // Nothing of the refused edit was stored, criteria included.
  EXPECT_EQ(panel->PoolRules()[0]->m_actionData, before);
  MetaTFPredicate stored2;
  wxString problem;
  MetaTFPredicate::Decode(panel->PoolRules()[0]->m_predicateData, stored2, problem);
  // A new rule may hold no rows or a default one, and both are accepted as long as the measure
  // picked above is not stored. The test for empty comes first, so the first row is read only if
  // there is one.
  EXPECT_TRUE(stored2.m_rows.empty() || stored2.m_rows[0].m_measure != kMeasurePresentations);
  // Dropping the edits ends the pending state, and that enables the pool list again.
  panel->RevertPanelToLastCommittedState();
  EXPECT_TRUE(panel->GetPoolList()->IsEnabled());
}

TEST_F(RulesPanelTest, BlockStatisticsSubsetIsChosenInItsSheetAndStoredWithTheRule) {
  RulesPanel* panel = host->rules;
  panel->ChooseGearsItem(panel->CreateItemId());
  NameInSheet(panel, "Recent");
  RuleComponentRowPanel* criterion = panel->GetCriteriaPanel()->m_rows[0];
  ChooseLeftHand(criterion, 14099);  // "Number of trials presented in block"
  ChooseLeftHand(panel->GetActionsPanel()->m_rows[0], 15024);
  ovtest::PumpFor(100);
  auto* link = static_cast<wxHyperlinkCtrl*>(CurrentPage(criterion)->FindWindow("settings_hyperlink"));
  ASSERT_TRUE(link && link->IsShownOnScreen());
  EXPECT_EQ(link->GetLabel(), "all trials");

  // A real click on the link opens the sheet without holding up the editor.
  wxUIActionSimulator sim;
  // Aims 8 pixels in from the left edge and at half height, so the click meets the link's text
  // even where the control is wider than its label. The simulator moves the real pointer, so the
  // link has to be visible on screen, as asserted above.
  sim.MouseMove(link->GetScreenRect().GetPosition() + wxPoint(8, link->GetSize().y / 2));
  ovtest::PumpFor(50);
  sim.MouseClick();
  SheetDialogConfigureTIBSubset* sheet = nullptr;
  // The sheet is asked for anew on each round, because it may not exist until the click has been
  // handled. The pointer found here is used for the rest of the test.
  ASSERT_TRUE(ovtest::PumpUntil(
      [&] {
        sheet = criterion->GetBook()->GetSubsetSheet();
        return sheet && sheet->IsShown();
      },
      3000));
  EXPECT_EQ(sheet->GetTitle(), "Subset of Trials");
  EXPECT_TRUE(Tavrel::IsOpenAsSheet(sheet));
  // Cancel leaves the row's subset as it was.
  sheet->GetLastTrialsRadio()->SetValue(true);
  Pick(sheet->FindWindow(wxID_CANCEL), wxEVT_BUTTON, wxID_CANCEL);
  EXPECT_EQ(link->GetLabel(), "all trials");

  // The second opening sends the link's event directly, as the path through the mouse was covered
  // above.
  Pick(link, wxEVT_HYPERLINK, RuleRowRHSChoiceBookWithHiddenCtrl::kLinkId);
  ASSERT_TRUE(sheet->IsShown());
  // The sheet is set from the row when it opens: the cancelled round left the radio on the last
  // trials, and it is back on all trials now.
  EXPECT_TRUE(sheet->GetAllTrialsRadio()->GetValue());
  sheet->GetLastTrialsRadio()->SetValue(true);
  sheet->GetLastTrialsSpin()->SetValue(25);
  Pick(sheet->FindWindow(wxID_OK), wxEVT_BUTTON, wxID_OK);
  EXPECT_EQ(link->GetLabel(), "last 25 trials");
  const MetaTFPredicate stored = ApplyAndReadStoredCriteria(host, "rules_panel_block_statistics_row");
  // ASSERT on the size, because the next lines index the first row.
  ASSERT_EQ(stored.m_rows.size(), 1u);
  EXPECT_EQ(stored.m_rows[0].m_measure, kMeasureBlockStats);
  EXPECT_EQ(stored.m_rows[0].m_trialSubset.m_rangeKind, TrialSubsetDescription::LastTrials);
  EXPECT_EQ(stored.m_rows[0].m_trialSubset.m_lastCount, 25);
  // Shown again, the link reads the stored subset.
  panel->OnPseudoDestroy();
  panel->ResetPanelWithNewElement(trial);
  ovtest::PumpFor(150);
  criterion = panel->GetCriteriaPanel()->m_rows[0];
  EXPECT_EQ(static_cast<wxHyperlinkCtrl*>(CurrentPage(criterion)->FindWindow("settings_hyperlink"))->GetLabel(),
            "last 25 trials");
}

TEST_F(RulesPanelTest, ARuleIsAttachedToSeveralTrialsThroughTheLinkDialog) {
  RulesPanel* panel = host->rules;
  panel->ChooseGearsItem(panel->CreateItemId());
  NameInSheet(panel, "Shared");
  OVRule* rule = panel->PoolRules()[0];
  // Added directly to the experiment and not through the page. The modified flag is cleared
  // afterwards, so the later IsModified check answers for the link dialog alone.
  OVTrial* other = OVTest::Add<OVTrial>(x, "Another trial");
  x.Modify(false);

  // Goes through wx's list of top-level windows. Hidden dialogs and those marked for deletion do
  // not count, since a destroyed window can stay in the list until wx deletes it. The cast on the
  // final null pointer gives both returns the same type, which a lambda with a deduced return type
  // needs.
  auto findDialog = [] {
    for (wxWindow* w : wxTopLevelWindows)
      if (auto* d = dynamic_cast<MultipleParentRuleLinkDlg*>(w); d && d->IsShown() && !d->IsBeingDeleted()) return d;
    return static_cast<MultipleParentRuleLinkDlg*>(nullptr);
  };
  panel->ChooseGearsItem(panel->AttachItemId());
  MultipleParentRuleLinkDlg* dialog = findDialog();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(Tavrel::IsOpenAsSheet(dialog));
  wxCheckListBox* list = dialog->GetParentList();
  // Rows are found by name, so the test does not depend on the order of the list.
  const int otherRow = list->FindString("Another trial");
  const int ownRow = list->FindString(trial->GetName());
  ASSERT_NE(otherRow, wxNOT_FOUND);
  // Ticked from the start, because creating the rule in the page linked it to this trial.
  EXPECT_TRUE(list->IsChecked(unsigned(ownRow)));
  // The edited trial is unlinked in the dialog, the other one linked.
  list->Check(unsigned(otherRow), true);
  list->Check(unsigned(ownRow), false);
  // Check alters a tick without sending an event, so the dialog has to read the list itself when
  // OK arrives.
  Pick(dialog->FindWindow(wxID_OK), wxEVT_BUTTON, wxID_OK);
  EXPECT_TRUE(other->UsesRule(rule));
  EXPECT_FALSE(trial->UsesRule(rule));
  // The tick in the pool follows the link, although the change came from the dialog and not from a
  // click in this list.
  EXPECT_FALSE(panel->GetPoolList()->IsChecked(0));
  EXPECT_TRUE(x.IsModified());
  ovtest::PumpFor(100);
  // Only the other trial is linked now, which makes 1. The edited trial no longer uses the rule,
  // so the text cannot be the "only by this trial" one.
  EXPECT_EQ(panel->GetUsageText()->GetLabel(), "Rule is used by 1 trial.");
  // Waits for the closed dialog to disappear, so that finding none further down speaks for the
  // refusal and not for a leftover window.
  ovtest::PumpUntil([&] { return findDialog() == nullptr; }, 2000);

  // A locked experiment keeps its links and says why.
  x.SetLockStateMinimal_forUseInPreview(true);
  ovtest::LogCapture log;
  panel->ChooseGearsItem(panel->AttachItemId());
  EXPECT_EQ(findDialog(), nullptr);
  EXPECT_GE(log.Count("lock"), 1u) << log.text;
  x.SetLockStateMinimal_forUseInPreview(false);
}

// A block's "When to Present" as its editor embeds it: the criteria rows of context 1.
class BlockConditionHost : public wxDialog, public Orvane::Interface_MasterOVObjectEditor {
 public:
  BlockConditionHost(OVExperiment* x, OVBlock* block)
      : wxDialog(nullptr, wxID_ANY, "Block editor"), m_x(x), m_block(block) {
    SetSizer(new wxBoxSizer(wxVERTICAL));
    link = new wxHyperlinkCtrl(this, wxID_ANY, CriteriaExpressionPanel::ARE_MET_TEXT(), wxEmptyString);
    GetSizer()->Add(link);
    // The dialog passes itself twice, as the parent window and as the editor that the panel asks
    // for its experiment and block.
    criteria = new CriteriaExpressionPanel(this, kContextBlockCondition, this);
    GetSizer()->Add(criteria, 1, wxEXPAND | wxALL, 4);
    criteria->PostDialogBlocksCreationLogic();
    SetSize(800, 300);
  }
  bool IsNewObject() override { return false; }
  OVExperiment* TheExperiment() override { return m_x; }
  OVElement* TheTempObject() override { return m_block; }
  // As in RulesPageHost, the temporary and the original object are one and the same.
  OVElement* TheOriginalObject() override { return m_block; }
  IOVListCtrl* TheListCtrl() override { return nullptr; }
  Interface_UsesRules* TempCopyObjectUsingRules() override { return m_block; }
  bool IsCurrentlyInteractingWithUser() override { return IsShown(); }
  bool DialogIsLocked() override { return m_x->IsLocked(); }

  wxHyperlinkCtrl* link = nullptr;
  CriteriaExpressionPanel* criteria = nullptr;

 private:
  OVExperiment* m_x;
  OVBlock* m_block;
};

// The condition is built in the rows, stored in the block as bytes and carried into two runs of
// the same experiment. Only the participant's name differs between the runs, so a difference in
// the block's rows comes from the condition.
TEST_F(RulesPanelTest, ABlockConditionOnTheParticipantNameDecidesWhoseRunPresentsTheBlock) {
  host->Destroy();
  // Null keeps TearDown from destroying the fixture's dialog a second time.
  host = nullptr;
  OVBlock* block = x.GetElementAt<OVBlock>(0);
  auto* editor = new BlockConditionHost(&x, block);
  editor->Show();
  editor->criteria->RepopulateAllExperimentElements(&x);
  // The null predicate stands for a block without a condition. The panel still has a row to show
  // then, and the test fills in that first row.
  editor->criteria->SetMetaPredicate(nullptr, &x, editor->link, editor->link->GetContainingSizer());
  ovtest::PumpFor(100);
  RuleComponentRowPanel* row = editor->criteria->m_rows[0];
  ChooseLeftHand(row, 13096);  // "Participant name"
  ChooseInChoice(static_cast<wxChoice*>(CurrentPage(row)->FindWindow("rule_rhs_choice1")), "is equal to");
  static_cast<wxTextCtrl*>(CurrentPage(row)->FindWindow("rule_rhs_field1"))->SetValue("Ann");
  ovtest::PumpFor(100);
  ovtest::SaveScreenshot(editor, "rules_block_condition_rows");
  wxString problem;
  // A null result means the rows could not be turned into a condition, and problem then holds the
  // reason.
  boost::shared_ptr<MetaTFPredicate> condition = editor->criteria->GetMetaPredicate(&x, "block condition", &problem);
  ASSERT_TRUE(condition) << problem;
  // The host has no Apply of its own, so the test puts the encoded condition into the block.
  // RunUnattended serializes x and so takes it along.
  block->SetWhenToPresentData(condition->Encode());
  editor->Destroy();

  const wxString blockName = block->GetName();
  auto rowsOfTheBlock = [&](const std::string& participant) {
    const DataRows rows = RunUnattended(x, participant);
    const size_t column = rows.Column("BlockName");
    size_t n = 0;
    // If the column is not found, each data row is counted. The zero expected for Bob therefore
    // cannot come from looking in a column that does not exist.
    for (const auto& cells : rows.cells)
      if (column >= rows.header.size() || (column < cells.size() && cells[column] == blockName.utf8_string())) ++n;
    return n;
  };
  EXPECT_GT(rowsOfTheBlock("Ann"), 0u);
  EXPECT_EQ(rowsOfTheBlock("Bob"), 0u);
}

TEST_F(RulesPanelTest, PickingACollectionOpensItsSheetByItselfAndOkStoresTheFunction) {
  // Started before the page is used, because picking the collection must open the sheet without a
  // message.
  ovtest::LogCapture log;
  auto* bag = OVTest::Add<OVParameter>(x, "bag");
  bag->m_paramType = OVParameter::CollectionOfTrials;
  RulesPanel* panel = host->rules;
  // The parameter was added after the fixture had filled the page, so the page is filled again to
  // take it in.
  panel->ResetPanelWithNewElement(trial);
  panel->ChooseGearsItem(panel->CreateItemId());
  NameInSheet(panel, "Slow");
  ChooseLeftHand(panel->GetActionsPanel()->m_rows[0], 15024);
  RuleComponentRowPanel* criterion = panel->GetCriteriaPanel()->m_rows[0];
  // The entry for an experiment's own element has no fixed number to write here, so its id is
  // looked up in the menu by kind and name.
  const int bagItem = RulesHelperMappingsFromLeftSideToRightSideAndMore::GetExtendedMenu(&x, kContextTrialRules, false)
                          ->SubmenuIdByTypeAndElName(73, "bag");
  ChooseLeftHand(criterion, bagItem);
  SheetDialogCollectionExpression* sheet = nullptr;
  // Nothing clicks the link here: the choice in the left-hand menu alone has to bring up the
  // sheet.
  ASSERT_TRUE(ovtest::PumpUntil(
      [&] {
        sheet = criterion->GetBook()->GetCollectionSheet();
        return sheet && sheet->IsShown();
      },
      3000));
  EXPECT_EQ(sheet->GetTitle(), "Select Trial Collection Option");
  EXPECT_EQ(log.text, "");
  EXPECT_TRUE(sheet->GetFullRadio()->GetValue());
  sheet->GetAverageRtRadio()->SetValue(true);
  // SetValue on a radio button sends no event, so the one a user's click would cause is sent by
  // hand.
  Pick(sheet->GetAverageRtRadio(), wxEVT_RADIOBUTTON, SheetDialogCollectionExpression::ID_AVERAGE_RT_RADIO);
  Pick(sheet->FindWindow(wxID_OK), wxEVT_BUTTON, wxID_OK);
  EXPECT_EQ(static_cast<wxHyperlinkCtrl*>(CurrentPage(criterion)->FindWindow("settings_hyperlink"))->GetLabel(),
            "average reation time");
  // The function picked in the sheet also decides the unit beside the number field. The 700 typed
  // below is thus read as milliseconds, and it is stored as 700.
  EXPECT_EQ(static_cast<wxStaticText*>(CurrentPage(criterion)->FindWindow("rule_rhs_units_label"))->GetLabel(),
            " milliseconds");
  static_cast<wxTextCtrl*>(CurrentPage(criterion)->FindWindow("rule_rhs_field1"))->SetValue("700");
  const MetaTFPredicate stored = ApplyAndReadStoredCriteria(host, "rules_panel_collection_row");
  ASSERT_EQ(stored.m_rows.size(), 1u);
  EXPECT_EQ(stored.m_rows[0].m_kind, kExprCollection);
  EXPECT_EQ(stored.m_rows[0].m_parameterName, "bag");
  EXPECT_EQ(stored.m_rows[0].m_comparandKind, 4);
  EXPECT_EQ(stored.m_rows[0].m_number, 700);
}

// A new rule holds what its rows show: "always", and its first action on "Reset parameter" with
// no parameter chosen stores nothing (a preset one would change data unasked). The pool's texts
// are there from the start, and Apply refuses a row that names nothing.
TEST_F(RulesPanelTest, ANewRuleStoresWhatItShowsAndApplyRefusesARowNamingNothing) {
  // Gives "Reset parameter" something it could preselect. Without a parameter in the experiment,
  // the empty choice checked below would prove nothing.
  OVTest::Add<OVParameter>(x, "score");
  RulesPanel* panel = host->rules;
  panel->ResetPanelWithNewElement(trial);
  wxWindow* emptyPool = panel->FindWindow(10109);
  ASSERT_TRUE(emptyPool && emptyPool->IsShownOnScreen());
  wxStaticBitmap* icon = nullptr;
  for (wxWindow* child : emptyPool->GetChildren())
    if (auto* bitmap = dynamic_cast<wxStaticBitmap*>(child)) icon = bitmap;
  ASSERT_TRUE(icon);
  EXPECT_TRUE(icon->GetBitmap().IsOk());
  EXPECT_EQ(icon->GetSize(), wxSize(68, 50));

  panel->ChooseGearsItem(panel->CreateItemId());
  // The dynamic_cast gives null both for a missing window and for one of another type, so a single
  // assertion covers the two.
  auto* label = dynamic_cast<wxStaticText*>(panel->GetNameSheet()->FindWindow("Description Label"));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->GetLabel(), "Rule Name:");
  NameInSheet(panel, "Count");
  ASSERT_EQ(panel->PoolRules().size(), 1u);
  // Read from the rule's bytes with no Apply in between, so this is what creating the rule stored
  // by itself.
  OVActionList actions;
  wxString problem;
  ASSERT_EQ(OVActionList::Decode(panel->PoolRules()[0]->m_actionData, actions, problem), RulesBytesStatus::Ok);
  EXPECT_TRUE(actions.m_actions.empty());
  // The default action row is visible while the stored list is empty, and that difference must not
  // count as an edit.
  EXPECT_FALSE(panel->EditsArePending());

  // Shown again, the usage text is there before the first idle pass, and so is the action.
  panel->OnPseudoDestroy();
  panel->ResetPanelWithNewElement(trial);
  EXPECT_EQ(panel->GetUsageText()->GetLabel(), "Rule is used only by this trial.");
  ovtest::PumpFor(150);
  RuleComponentRowPanel* action = panel->GetActionsPanel()->m_rows[0];
  EXPECT_EQ(action->GetLeftHandMenu()->GetTextOfSelectedMenuItem(), "Reset parameter");
  EXPECT_EQ(static_cast<wxChoice*>(CurrentPage(action)->FindWindow("rule_rhs_choice1"))->GetSelection(), wxNOT_FOUND);
  // A parameter that has not been chosen yet is not the same as one that is gone, so the row must
  // not mark it as missing.
  EXPECT_FALSE(action->ShowsMissingReference());
  ovtest::SaveScreenshot(host, "rules_panel_new_rule_default_action");

  // "Set trial's tag" in an experiment without tag sets names nothing: refused, nothing stored.
  ChooseLeftHand(action, 15044);
  ovtest::PumpUntil([&] { return panel->EditsArePending(); }, 2000);
  ovtest::LogCapture log;
  wxString reason;
  EXPECT_FALSE(panel->CommitCurrentEdits(&reason));
  // The message counts actions from 1, so the row at index 0 is "action 1".
  EXPECT_NE(reason.Find("rule \"Count\", action 1, names no tag set"), wxNOT_FOUND) << reason;
  EXPECT_TRUE(panel->EditsArePending());
  ASSERT_EQ(OVActionList::Decode(panel->PoolRules()[0]->m_actionData, actions, problem), RulesBytesStatus::Ok);
  EXPECT_TRUE(actions.m_actions.empty());
  panel->RevertPanelToLastCommittedState();

  // The name sheet shows a starting name trimmed.
  SheetDialogObjectNameOrRename* sheet = panel->GetNameSheet();
  sheet->ReinitializeForNextUse("  Count \t", "", boost::function<void()>());
  EXPECT_EQ(sheet->GetNameField()->GetValue(), "Count");
  // Trimming must not pass for a change by the user: the starting name was "  Count \t", the field
  // shows "Count", and the sheet still reports no change.
  EXPECT_FALSE(sheet->DidTheTextChangeAtAll());
}

namespace {

// What a row shows: its left-hand choice and the values of its page's controls.
std::string Shown(RuleComponentRowPanel* row) {
  std::string out = row->GetLeftHandMenu()->GetTextOfSelectedMenuItem().utf8_string();
  wxWindow* page = CurrentPage(row);
  // Controls the page does not have are left out, and the rest come in a fixed order, so two texts
  // can be compared directly. A page with "<" chosen and 3 in its field adds " | < | 3" to the
  // left-hand text.
  for (const char* name : {"rule_rhs_choice1", "rule_rhs_choice2"})
    if (auto* choice = dynamic_cast<wxChoice*>(page->FindWindow(name))) out += " | " + choice->GetStringSelection().utf8_string();
  // This page's level list is reached through a member of its class and not by a window name.
  if (auto* levels = dynamic_cast<RuleRowRHSPanel08*>(page)) out += " | " + levels->m_levelChoice->GetStringSelection().utf8_string();
  if (auto* field = dynamic_cast<wxTextCtrl*>(page->FindWindow("rule_rhs_field1"))) out += " | " + field->GetValue().utf8_string();
  return out;
}

void TypeNumber(RuleComponentRowPanel* row, const char* text) {
  auto* field = static_cast<wxTextCtrl*>(CurrentPage(row)->FindWindow("rule_rhs_field1"));
  // ChangeValue sends no text event, so the typed text is the first change the row hears of. The
  // condition then waits for the field to read exactly that text.
  field->ChangeValue("");
  ASSERT_TRUE(ovtest::TypeInto(field, text, [&] { return field->GetValue() == text; })) << text;
}

// The user's pick of an item, with the element id or level it carries.
void PickItem(wxChoice* choice, const wxString& text) {
  ASSERT_TRUE(choice);
  // The second argument makes the search case-sensitive.
  const int item = choice->FindString(text, true);
  ASSERT_NE(item, wxNOT_FOUND) << text << " in " << wxJoin(choice->GetStrings(), '|');
  choice->SetSelection(item);
  wxCommandEvent e(wxEVT_CHOICE, choice->GetId());
  e.SetEventObject(choice);
  e.SetInt(item);
  e.SetString(text);
  // A choice event from wx carries the client data of the picked item, and a handler that reads
  // the element from the event would otherwise get null. Items without such data are not asked for
  // it.
  if (choice->HasClientUntypedData()) e.SetClientData(choice->GetClientData(unsigned(item)));
  choice->GetEventHandler()->ProcessEvent(e);
}

// Gives null when the page has no window of that name, which PickItem asserts against. The cast is
// unchecked, so the name must belong to a wxChoice.
wxChoice* Choice(RuleComponentRowPanel* row, const char* name) {
  return static_cast<wxChoice*>(CurrentPage(row)->FindWindow(name));
}

// The demo with what the rules below name: a counter and a trial variable with data columns,
// a tag on the first trial.
struct ScenarioExperiment {
  OVExperiment x;
  int speed = -1, colours = -1;
  // A constructor cannot use gtest's ASSERT macros, so a failed load is reported and the rest
  // still runs.
  explicit ScenarioExperiment(const std::vector<uint8_t>& demo) {
    wxString problem;
    EXPECT_TRUE(x.LoadFromBytes(demo.data(), demo.size(), problem)) << problem;
    auto* score = OVTest::Add<OVParameter>(x, "score");
    // Read, changed in one field and set back, so the parameter's other settings stay as they
    // were.
    OrderFormForParameterCreation record = score->GetOrderForm();
    record.m_saveToDataFile = true;
    score->SetOrderForm(record);
    speed = OVTest::AddManualVariable(x, OVTrialVariable::KindLocation, "Speed", {"slow", "medium", "fast"});
    auto* set = OVTest::Add<OVTagSet>(x, "Colour");
    colours = int(set->GetElementID());
    // Only the first trial, the one the rules are made for, gets "red". "blue" is there so that
    // the set has a second tag.
    x.GetElementAt<OVTrial>(0)->GetUsedTags().AddChildElement(set->AddTag("red"), 0);
    set->AddTag("blue");
  }
};

}  // namespace

// Rules made in the trial editor's rules page as a user makes them, applied, saved, read back
// and shown as made, then run unattended: each case's rule and the rows of its data file.
TEST_F(RulesPanelTest, EachKindOfRuleRunsAsTheRowsShowIt) {
  std::ifstream demoFile(OV_QUICK_DEMO_DIR "/Demo.ov5", std::ios::binary);
  const std::vector<uint8_t> demo((std::istreambuf_iterator<char>(demoFile)), std::istreambuf_iterator<char>());
  host->Destroy();
  host = nullptr;
  using Make = std::function<void(RulesPanel*, ScenarioExperiment&)>;
  using Check = std::function<void(const DataRows&)>;
  // The first row is looked up at each use, because the dialog is built anew for each case and
  // once more after reloading.
  auto criterion = [](RulesPanel* p) { return p->GetCriteriaPanel()->m_rows[0]; };
  auto action = [](RulesPanel* p) { return p->GetActionsPanel()->m_rows[0]; };
  auto submenu = [](ScenarioExperiment& e, int kind, int id, const char* name) {
    auto keeper = RulesHelperMappingsFromLeftSideToRightSideAndMore::GetExtendedMenu(&e.x, kContextTrialRules, false);
    // A name takes precedence over an id: callers pass -1 along with a name, or nullptr along with
    // an id.
    return name ? keeper->SubmenuIdByTypeAndElName(kind, name) : keeper->SubmenuIdByTypeAndOVElemId(kind, id);
  };
  auto column = [](const DataRows& rows, const char* name) {
    std::vector<std::string> out;
    const size_t c = rows.Column(name);
    // A row too short for the column gives "?", so the result has one entry for each data row and
    // its size can be checked. A column that is not found gives "?" throughout and fails the
    // comparisons.
    for (const auto& cells : rows.cells) out.push_back(c < cells.size() ? cells[c] : "?");
    return out;
  };
  // Used only to learn names. The cases load the same bytes, so the trials and events there have
  // the same names.
  ScenarioExperiment names(demo);
  auto trialName = [&](unsigned i) { return names.x.GetElementAt<OVTrial>(i)->GetName(); };
  const std::string first = trialName(0).utf8_string(), second = trialName(1).utf8_string();
  const wxString presented =
      static_cast<OVElement*>(names.x.GetElementAt<OVTrial>(2)->GetUsedEvents().GetElementPtr(0))->GetName();
  struct Case {
    const char* what;
    Make make;
    Check check;
  } cases[] = {
      {"always: increment a counter by 2",
       [&](RulesPanel* p, ScenarioExperiment&) {
         // The rule belongs to the first trial alone, so it acts once: 0 + 2 = 2. The expected
         // value stands in the first of the six rows too, so the action must take effect before
         // that row is written.
         ChooseLeftHand(action(p), 15009);
         TypeNumber(action(p), "2");
       },
       [&](const DataRows& rows) { EXPECT_EQ(column(rows, "score"), std::vector<std::string>(6, "2")); }},
      {"a counter equal to 0: set it to 7",
       [&](RulesPanel* p, ScenarioExperiment& e) {
         // The counter starts at 0, so the criterion holds when the first trial is presented.
         ChooseLeftHand(criterion(p), submenu(e, 72, -1, "score"));
         PickItem(Choice(criterion(p), "rule_rhs_choice1"), "=");
         TypeNumber(criterion(p), "0");
         ChooseLeftHand(action(p), 15008);
         TypeNumber(action(p), "7");
       },
       [&](const DataRows& rows) { EXPECT_EQ(column(rows, "score"), std::vector<std::string>(6, "7")); }},
      {"presented fewer than 3 times: repeat the trial",
       [&](RulesPanel* p, ScenarioExperiment&) {
         ChooseLeftHand(criterion(p), 13095);
         PickItem(Choice(criterion(p), "rule_rhs_choice1"), "<");
         TypeNumber(criterion(p), "3");
         ChooseLeftHand(action(p), 15024);
       },
       [&](const DataRows& rows) {
         const auto trials = column(rows, "TrialName");
         EXPECT_EQ(std::count(trials.begin(), trials.end(), first), 3);
         // Two repeats are added to the six rows of a plain run, 6 + 2 = 8.
         EXPECT_EQ(trials.size(), 8u);
       }},
      {"trial level is the first: set it to the third",
       [&](RulesPanel* p, ScenarioExperiment& e) {
         // No level is picked for the criterion, so the case relies on the row starting out on the
         // first level.
         ChooseLeftHand(criterion(p), submenu(e, 3, e.speed, nullptr));
         ChooseLeftHand(action(p), 15040);
         PickItem(Choice(action(p), "rule_rhs_choice1"), "Speed");
         PickItem(Choice(action(p), "rule_rhs_choice2"), "Level 3 (fast)");
       },
       [&](const DataRows& rows) {
         const auto levels = column(rows, "Speed");
         // ASSERT, because the next lines index up to 5. The first trial keeps the level it ran
         // with, so its row still reads "slow", while the last row shows the new level.
         ASSERT_EQ(levels.size(), 6u);
         EXPECT_EQ(levels[0], "slow");
         EXPECT_EQ(levels[5], "fast");
       }},
      {"trial's tag is red: exit the block",
       [&](RulesPanel* p, ScenarioExperiment& e) {
         // The first trial carries the red tag, so the block ends with it and one row is left.
         ChooseLeftHand(criterion(p), submenu(e, 11, e.colours, nullptr));
         PickItem(Choice(criterion(p), "rule_rhs_choice2"), "red");
         ChooseLeftHand(action(p), 15018);
       },
       [&](const DataRows& rows) { EXPECT_EQ(column(rows, "TrialName"), std::vector<std::string>{first}); }},
      {"no response stored yet: set a counter to 3",
       [&](RulesPanel* p, ScenarioExperiment&) {
         ChooseLeftHand(criterion(p), 13092);
         PickItem(Choice(criterion(p), "rule_rhs_choice2"), "unset (no stored response)");
         ChooseLeftHand(action(p), 15008);
         TypeNumber(action(p), "3");
       },
       [&](const DataRows& rows) { EXPECT_EQ(column(rows, "score"), std::vector<std::string>(6, "3")); }},
      {"the experiment has run for more than 0 ms: exit the block",
       [&](RulesPanel* p, ScenarioExperiment&) {
         // More than 0 holds as soon as some time has passed, so the outcome does not depend on
         // the speed of the machine.
         ChooseLeftHand(criterion(p), 14102);
         PickItem(Choice(criterion(p), "rule_rhs_choice1"), ">");
         TypeNumber(criterion(p), "0");
         ChooseLeftHand(action(p), 15018);
       },
       [&](const DataRows& rows) { EXPECT_EQ(column(rows, "TrialName"), std::vector<std::string>{first}); }},
      {"always: skip the next trial",
       [&](RulesPanel* p, ScenarioExperiment&) { ChooseLeftHand(action(p), 15025); },
       [&](const DataRows& rows) {
         const auto trials = column(rows, "TrialName");
         // One trial fewer than the usual six, and the next line shows that it is the second one.
         EXPECT_EQ(trials.size(), 5u);
         EXPECT_EQ(std::count(trials.begin(), trials.end(), second), 0);
       }},
      {"always: present an event",
       [&](RulesPanel* p, ScenarioExperiment&) {
         ChooseLeftHand(action(p), 15023);
         PickItem(Choice(action(p), "rule_rhs_choice1"), presented);
       },
       [&](const DataRows& rows) {
         const auto events = column(rows, "EventName");
         // The extra event adds one row to the usual six. It stands at index 1, right behind the
         // first trial's own row.
         ASSERT_EQ(events.size(), 7u);
         EXPECT_EQ(events[1], presented.utf8_string());
       }},
  };
  for (const Case& c : cases) {
    // The cases share the lines below, so the title tells which of them a failure belongs to.
    SCOPED_TRACE(c.what);
    ovtest::LogCapture log;  // a report would otherwise wait in a message box
    // A new copy for each case, so no rule and no counter value carries over from the one before.
    ScenarioExperiment made(demo);
    OVTrial* edited = made.x.GetElementAt<OVTrial>(0);
    host = new TrialEditorHost(&made.x, edited);
    host->Show();
    host->rules->ResetPanelWithNewElement(edited);
    ovtest::PumpFor(100);
    RulesPanel* panel = host->rules;
    panel->ChooseGearsItem(panel->CreateItemId());
    NameInSheet(panel, "Rule");
    c.make(panel, made);
    ovtest::PumpUntil([&] { return panel->EditsArePending(); }, 2000);
    wxString reason;
    ASSERT_TRUE(panel->CommitCurrentEdits(&reason)) << reason;
    // Taken while the first dialog still exists; these two strings are what the second one is
    // compared with.
    const std::string criterionShown = Shown(criterion(panel)), actionShown = Shown(action(panel));
    host->Destroy();
    host = nullptr;

    // Saved and read back, the page shows the rule as it was made.
    const std::vector<uint8_t> saved = made.x.SerializeToBytes();
    // Shares nothing with the experiment the rule was made in, so the rule can arrive here only
    // through the saved bytes.
    OVExperiment reopened;
    wxString problem;
    ASSERT_TRUE(reopened.LoadFromBytes(saved.data(), saved.size(), problem)) << problem;
    OVTrial* trial0 = reopened.GetElementAt<OVTrial>(0);
    host = new TrialEditorHost(&reopened, trial0);
    host->Show();
    host->rules->ResetPanelWithNewElement(trial0);
    ovtest::PumpFor(150);
    EXPECT_EQ(Shown(criterion(host->rules)), criterionShown);
    EXPECT_EQ(Shown(action(host->rules)), actionShown);
    // Showing a stored rule must not by itself count as an edit.
    EXPECT_FALSE(host->rules->EditsArePending());
    host->Destroy();
    host = nullptr;
    // Runs the reloaded experiment, which RunUnattended serializes once more, so the rule has been
    // through two saves before it acts.
    c.check(RunUnattended(reopened, "P1"));
    // The capture covers the whole case, from making the rule through reloading it to the run.
    EXPECT_EQ(log.Count("Error"), 0u) << log.text;
  }
}
