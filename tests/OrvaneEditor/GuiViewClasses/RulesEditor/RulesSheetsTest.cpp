// The rules editor's sheets and its multiple-parent link dialog on their own: "Subset of Trials",
// "Select Trial Collection Option" with its clickable texts, and "Attach Rule To Multiple ...".
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "ModelFixtures.h"
#include "MultipleParentRuleLinkDlg.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OVCore/RulesStoredForms.h"
#include "RuleRowRHSPanels.h"
#include "Screenshot.h"
#include "SheetDialogCollectionExpression.h"
#include "SheetDialogConfigureTIBSubset.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

// Checks what two rule sheets and the link dialog hand back, driving them in process against a
// small in-memory experiment. Data goes in through ReinitializeWithData, the controls are changed
// by events sent to their handlers, and the result comes out in a callback that copies the sheet's
// current description. Each test that opens a sheet repeatedly reuses one sheet object, so what a
// control showed at one opening carries over to the next, and several expectations depend on that
// order. The link dialog instead writes to the trials themselves, so its test looks at the trials
// and counts completions.
WX_TEST_ENVIRONMENT_GUI();

using namespace Orvane;

namespace {

// ProcessEvent runs the handlers before it returns, so a test can check their effect on the next
// line without pumping the event loop. The event object and id are filled in because handlers may
// be bound by id or may ask which control sent the event.
void Send(wxWindow* target, wxEventType type, int selection = -1) {
  wxCommandEvent e(type, target->GetId());
  e.SetEventObject(target);
  e.SetInt(selection);
  target->GetEventHandler()->ProcessEvent(e);
}

// The id must belong to a control inside the dialog, because Send dereferences what FindWindow
// returns.
void Press(wxDialog* dialog, int id) { Send(dialog->FindWindow(id), wxEVT_BUTTON); }

// SetSelection emits no event in wxWidgets, so the event is sent by hand. The selection is set
// first, so that a handler reading the control finds the new item.
void Choose(wxChoice* choice, int item) {
  choice->SetSelection(item);
  Send(choice, wxEVT_CHOICE, item);
}

// SetValue also turns off the other buttons of the radio group but sends no event, so the handler
// is reached through Send, after the button already shows its new state.
void TurnOn(wxRadioButton* radio) {
  radio->SetValue(true);
  Send(radio, wxEVT_RADIOBUTTON, 1);
}

// Gives each test a shown parent frame, its own configuration file and an experiment with the tag
// set "Colour". Index 0 of tags is "red" and index 1 is "blue"; the tests rely on the sheets' tag
// choices listing them in the same order.
class RulesSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    static int n = 0;
    // Set returns the previous configuration object, which then belongs to the caller, hence the
    // delete. The static counter gives successive tests the files sheets1, sheets2 and so on, so
    // geometry or settings saved by one test do not reach another.
    delete wxConfigBase::Set(new wxFileConfig(
        "OrvaneTest", "", ovtest::ScratchDir() + wxString::Format("/sheets%d", ++n), "", wxCONFIG_USE_LOCAL_FILE));
    frame = new wxFrame(nullptr, wxID_ANY, "Editor");
    frame->SetSize(600, 400);
    frame->Show();
    auto* set = OVTest::Add<OVTagSet>(x, "Colour");
    for (const char* name : {"red", "blue"}) {
      auto* tag = OVTest::Add<OVTag>(x, name);
      // The parent id ties the tag to "Colour", from which its long name takes the tag set's name.
      tag->SetParentTagsetID(set->GetElementID());
      tags.push_back(tag);
    }
  }
  // Destroying the frame also destroys the sheets created as its children, so the tests do not
  // delete them.
  void TearDown() override { frame->Destroy(); }

  int TagId(size_t i) const { return int(tags[i]->GetElementID()); }

  OVExperiment x;
  std::vector<OVTag*> tags;
  wxFrame* frame = nullptr;
};

}  // namespace

TEST_F(RulesSheets, SubsetSheetOpensOnTheSubsetAndHandsBackOnlyWhatOkConfirms) {
  auto* sheet = new SheetDialogConfigureTIBSubset(frame, SheetDialogConfigureTIBSubset::ID_SHEET, "Subset of Trials");
  EXPECT_EQ(sheet->GetLastTrialsSpin()->GetMin(), 1);
  EXPECT_EQ(sheet->GetLastTrialsSpin()->GetMax(), 1000000);
  TrialSubsetDescription row, result;
  int confirmed = 0;
  // Takes row by reference, so a test edits row and calls this again. The callback counts
  // confirmations and copies the description at that moment, which lets a later check tell an OK
  // from a Cancel.
  auto open = [&] {
    sheet->ReinitializeWithData(&x, row, [&] {
      ++confirmed;
      result = sheet->ConstRefToTrialSubsetDescription();
    });
    // Returns at once while the sheet stays open, so the test itself goes on to work the controls.
    sheet->ShowWindowModal();
  };

  // A subset of N 0 keeps the spin's own value (10 the first time); choosing "Only the last"
  // stores it.
  row.m_lastCount = 0;
  open();
  EXPECT_TRUE(Tavrel::IsOpenAsSheet(sheet)) << "shown without blocking";
  EXPECT_FALSE(frame->IsEnabled());
  EXPECT_TRUE(sheet->GetAllTrialsRadio()->GetValue());
  EXPECT_EQ(sheet->GetLastTrialsSpin()->GetValue(), 10);
  EXPECT_FALSE(sheet->GetTagChoice()->IsEnabled());
  TurnOn(sheet->GetLastTrialsRadio());
  Press(sheet, wxID_OK);
  EXPECT_EQ(confirmed, 1);
  EXPECT_FALSE(Tavrel::IsOpenAsSheet(sheet));
  EXPECT_TRUE(frame->IsEnabled());
  EXPECT_EQ(result.m_rangeKind, TrialSubsetDescription::LastTrials);
  EXPECT_EQ(result.m_lastCount, 10);

  // Last 25 with the tag "blue" comes back unchanged.
  row.m_rangeKind = TrialSubsetDescription::LastTrials;
  row.m_lastCount = 25;
  row.m_useTag = true;
  row.m_rangeTagId = TagId(1);
  open();
  EXPECT_TRUE(sheet->GetLastTrialsRadio()->GetValue());
  EXPECT_EQ(sheet->GetLastTrialsSpin()->GetValue(), 25);
  EXPECT_TRUE(sheet->GetLimitByTagCheck()->GetValue());
  EXPECT_EQ(sheet->GetTagChoice()->GetStringSelection(), tags[1]->GetLongName_PrependsTagSetNameToTag());
  ovtest::SaveScreenshot(sheet, "rules_subset_sheet");
  Press(sheet, wxID_OK);
  // Compares the whole description, so the tag switch and tag id must survive along with the kind
  // and the 25.
  EXPECT_EQ(result, row);

  // Changing N while "All" is on switches to the last N; Cancel hands nothing back.
  row = TrialSubsetDescription();
  open();
  sheet->GetLastTrialsSpin()->SetValue(40);
  // The spin handler expects a wxSpinEvent, so Send does not fit here. The event carries no
  // position; the 40 checked below has to come from the control.
  wxSpinEvent spin(wxEVT_SPINCTRL, sheet->GetLastTrialsSpin()->GetId());
  spin.SetEventObject(sheet->GetLastTrialsSpin());
  sheet->GetLastTrialsSpin()->GetEventHandler()->ProcessEvent(spin);
  EXPECT_TRUE(sheet->GetLastTrialsRadio()->GetValue());
  EXPECT_EQ(sheet->ConstRefToTrialSubsetDescription().m_lastCount, 40);
  Press(sheet, wxID_CANCEL);
  // The two earlier OKs make 2; Cancel must not add a third.
  EXPECT_EQ(confirmed, 2);
  EXPECT_FALSE(Tavrel::IsOpenAsSheet(sheet));

  // A stored tag that no longer exists is reported and the shown tag is taken instead.
  OVTest::LogCapture log;
  row.m_useTag = true;
  row.m_rangeTagId = 9999;
  open();
  EXPECT_TRUE(log.Contains("Tag from subset data does not match any known tag."));
  Press(sheet, wxID_OK);
  EXPECT_TRUE(result.m_useTag);
  // The fallback is "blue" rather than the first tag, because the reused sheet still shows the tag
  // selected when it opened with TagId(1).
  EXPECT_EQ(result.m_rangeTagId, TagId(1));
}

TEST_F(RulesSheets, SubsetSheetInAnExperimentWithoutTagsRefusesTheTagFilter) {
  OVExperiment bare;
  auto* sheet = new SheetDialogConfigureTIBSubset(frame, SheetDialogConfigureTIBSubset::ID_SHEET, "Subset of Trials");
  sheet->ReinitializeWithData(&bare, TrialSubsetDescription(), [] {});
  OVTest::LogCapture log;
  // Ticks the box before sending the event, as a real click does; the handler then has to untick
  // it and leave the tag id at -1.
  sheet->GetLimitByTagCheck()->SetValue(true);
  Send(sheet->GetLimitByTagCheck(), wxEVT_CHECKBOX, 1);
  EXPECT_TRUE(log.Contains("Selection error on tag list."));
  EXPECT_FALSE(sheet->GetLimitByTagCheck()->GetValue());
  EXPECT_FALSE(sheet->ConstRefToTrialSubsetDescription().m_useTag);
  EXPECT_EQ(sheet->ConstRefToTrialSubsetDescription().m_rangeTagId, -1);
}

TEST_F(RulesSheets, CollectionFunctionSummariesAndThePageItShows) {
  // A tagId of -1 marks functions that use no tag. Codes 6 and 7 share their wording, with doesNot
  // switching the verb, and 8 stands for a code the summary does not know.
  struct Case {
    int code;
    int tagId;
    bool doesNot;
    wxString summary;
  } cases[] = {
      {0, TagId(0), false, "num. trials tagged red"},
      {1, TagId(1), false, "% trials tagged blue"},
      {5, -1, false, "collection is full"},
      {6, -1, true, "collection does not contain this trial"},
      {7, -1, false, "collection contains this trial"},
      {8, -1, false, "error in function description"},
  };
  for (const Case& c : cases) {
    CollectionFunctionInfo f;
    f.m_functionType = c.code;
    f.m_tagId = c.tagId;
    f.m_doesNotContain = c.doesNot;
    EXPECT_EQ(f.GetSummaryDescription(&x), c.summary) << c.code;
  }

  // The collection page follows the function: operators, units, and the comparison only for the
  // numeric functions.
  auto* page = new RuleRowRHSPanel39(nullptr, frame, wxID_ANY);
  frame->SetSizer(new wxBoxSizer(wxVERTICAL));
  frame->GetSizer()->Add(page);
  // IsShown reports the window's own flag, whatever the state of its parents, so the result
  // reflects what the page itself hid.
  auto shown = [&](const char* name) { return page->FindWindow(name)->IsShown(); };
  CollectionFunctionInfo f;
  f.m_functionType = 1;
  f.AdjustVisiblePanelsForCurrentInfo(page, &x);
  // The percentage offers no "=", unlike the plain count checked below.
  EXPECT_EQ(wxJoin(page->m_operatorChoice->GetStrings(), '|'), "<|>");
  EXPECT_EQ(page->m_unitsLabel->GetLabel(), " %");
  EXPECT_TRUE(shown("rule_rhs_field1"));
  f.m_functionType = 0;
  f.AdjustVisiblePanelsForCurrentInfo(page, &x);
  EXPECT_EQ(wxJoin(page->m_operatorChoice->GetStrings(), '|'), "=|<|>");
  // The same page has just shown these controls for code 0, so this checks that they are really
  // hidden again, also for -1.
  for (int code : {5, 6, 7, -1}) {
    f.m_functionType = code;
    f.AdjustVisiblePanelsForCurrentInfo(page, &x);
    EXPECT_FALSE(shown("rule_rhs_choice1") || shown("rule_rhs_field1") || shown("rule_rhs_units_label")) << code;
  }
}

TEST_F(RulesSheets, CollectionSheetFollowsItsControlsAndKeepsRemovedFunctionsUntilChanged) {
  auto* sheet = new SheetDialogCollectionExpression(frame, SheetDialogCollectionExpression::ID_SHEET,
                                                    "Select Trial Collection Option");
  CollectionFunctionInfo row, result;
  int confirmed = 0;
  auto open = [&](int context) {
    sheet->ReinitializeWithData(
        &x, row,
        [&] {
          ++confirmed;
          result = sheet->ConstRefToCollFunc();
        },
        context);
    sheet->ShowWindowModal();
  };

  // Membership chosen in a trial's presentation condition, confirmed from a trial's rules: 6.
  row.m_functionType = 7;
  open(kContextTrialRules);
  EXPECT_TRUE(sheet->GetMembershipRadio()->GetValue());
  Press(sheet, wxID_OK);
  EXPECT_EQ(result.m_functionType, 6);

  // Codes 2 and 3 are no longer offered: reported once, shown as "is full", and kept as stored
  // when confirmed untouched; a change the user makes replaces them.
  for (int code : {2, 3}) {
    // A new capture for each code keeps the count of one from including the message of the
    // previous pass.
    OVTest::LogCapture log;
    row.m_functionType = code;
    open(kContextTrialRules);
    EXPECT_EQ(
        std::count_if(log.messages.begin(), log.messages.end(), [](const wxString& m) { return m.Contains("Beta 5"); }),
        1);
    EXPECT_TRUE(sheet->GetFullRadio()->GetValue());
    Press(sheet, wxID_OK);
    EXPECT_EQ(result.m_functionType, code);
  }
  row.m_functionType = 5;
  open(kContextTrialRules);
  TurnOn(sheet->GetAverageRtRadio());
  Press(sheet, wxID_OK);
  EXPECT_EQ(result.m_functionType, 4);

  // In a block's rules the membership test is off, and clicking "the current trial" changes
  // nothing.
  open(kContextBlockRules);
  EXPECT_FALSE(sheet->GetMembershipRadio()->IsEnabled());
  EXPECT_FALSE(sheet->GetCurrentTrialText()->IsEnabled());
  // Calls the handler directly because a disabled text receives no mouse input; the handler itself
  // must refuse the change.
  sheet->OnStaticTextLeftClick(0, 0, SheetDialogCollectionExpression::ID_CURRENT_TRIAL_TEXT);
  EXPECT_EQ(sheet->ConstRefToCollFunc().m_functionType, 5);
  Press(sheet, wxID_CANCEL);
  // The four are the OKs for codes 7, 2, 3 and the average reaction time.
  EXPECT_EQ(confirmed, 4) << "Cancel confirms nothing";

  // A real click on "of trials that are tagged" chooses the tag functions with the shown tag.
  open(kContextTrialRules);
  Choose(sheet->GetTagChoice(), 1);
  // Moves the sheet off the tag functions, so that the wait below can be satisfied by the click
  // alone.
  TurnOn(sheet->GetFullRadio());
  ovtest::PumpFor(200);
  ovtest::SaveScreenshot(sheet, "rules_collection_sheet");
  wxUIActionSimulator sim;
  // Screen coordinates are valid once the sheet is laid out, hence the pumping before this. The
  // offset puts the pointer just inside the text's corner.
  sim.MouseMove(sheet->GetTaggedText()->GetScreenRect().GetPosition() + wxPoint(5, 5));
  ovtest::PumpFor(50);
  sim.MouseClick();
  // Simulated input arrives through the event loop, so the result is polled for up to two seconds.
  // The checks after it make no sense without the click, hence ASSERT.
  ASSERT_TRUE(ovtest::PumpUntil([&] { return sheet->GetTagsRadio()->GetValue(); }, 2000));
  EXPECT_EQ(sheet->ConstRefToCollFunc().m_functionType, 0);
  EXPECT_EQ(sheet->ConstRefToCollFunc().m_tagId, TagId(1));
  // Item 1 is the percentage, which turns code 0 into 1 and keeps the tag.
  Choose(sheet->GetTagsFunctionChoice(), 1);
  Press(sheet, wxID_OK);
  EXPECT_EQ(result.m_functionType, 1);
  EXPECT_EQ(result.m_tagId, TagId(1));

  // A tag deleted since: the choice keeps the text it showed, and OK stores that tag's id.
  row = result;
  row.m_tagId = 9999;
  open(kContextTrialRules);
  Press(sheet, wxID_OK);
  EXPECT_EQ(result.m_tagId, TagId(1));
}

TEST_F(RulesSheets, LinkDialogLinksCheckedParentsAndUnlinksTheOthersOnlyOnOk) {
  std::vector<OVTrial*> trials;
  for (const char* name : {"A", "B", "C"}) trials.push_back(OVTest::Add<OVTrial>(x, name));
  auto* rule = OVTest::Add<OVRule>(x, "Retry");
  trials[0]->LinkRule(rule);
  trials[2]->LinkRule(rule);
  int completions = 0;
  auto make = [&](OVElementType type) {
    return new MultipleParentRuleLinkDlg(
        x.GetElementsList(type), rule, [&] { ++completions; }, frame, MultipleParentRuleLinkDlg::ID_DIALOG,
        "Parameters");
  };
  // Check sends no event, so the box is flipped first and the event follows. The dialog's handler
  // then sees the row's new state and can spread it to the other selected rows.
  auto toggle = [](wxCheckListBox* list, unsigned row) {
    list->Check(row, !list->IsChecked(row));
    Send(list, wxEVT_CHECKLISTBOX, int(row));
  };
  // One digit per row in list order: with A and C linked the dialog starts at "101".
  auto checks = [](wxCheckListBox* list) {
    wxString s;
    for (unsigned i = 0; i < list->GetCount(); ++i) s += list->IsChecked(i) ? "1" : "0";
    return s;
  };

  MultipleParentRuleLinkDlg* dialog = make(OVTrialType);
  wxCheckListBox* list = dialog->GetParentList();
  EXPECT_EQ(dialog->GetInstructionText()->GetLabel(), "Check the trials that you want to apply this rule to:");
  EXPECT_EQ(checks(list), "101");
  // An unselected row toggles alone; one of several selected rows toggles them all.
  toggle(list, 1);
  EXPECT_EQ(checks(list), "111");
  list->SetSelection(0);
  list->SetSelection(1);
  // Rows 0 and 1 are selected and all boxes are on. Unchecking row 1 also unchecks row 0, while
  // the unselected row 2 keeps its tick, which gives "001".
  toggle(list, 1);
  EXPECT_EQ(checks(list), "001");
  Press(dialog, wxID_CANCEL);
  // A was unchecked when Cancel was pressed, yet it must still be linked.
  EXPECT_TRUE(trials[0]->UsesRule(rule) && !trials[1]->UsesRule(rule));
  EXPECT_EQ(completions, 0);
  dialog->Destroy();

  // Select All then one toggle unchecks every row; OK unlinks them all.
  dialog = make(OVTrialType);
  dialog->ShowWindowModal();
  ovtest::SaveScreenshot(dialog, "rules_link_dialog");
  Press(dialog, MultipleParentRuleLinkDlg::ID_SELECT_ALL);
  // Select All leaves the rows selected as well as checked, so one toggle gives "000"; without the
  // selection it would give "011".
  toggle(dialog->GetParentList(), 0);
  EXPECT_EQ(checks(dialog->GetParentList()), "000");
  Press(dialog, wxID_OK);
  EXPECT_EQ(completions, 1);
  for (OVTrial* t : trials) EXPECT_FALSE(t->UsesRule(rule)) << t->GetName();
  // Its geometry is remembered for the next one.
  long width = 0;
  // Reads from the configuration installed in SetUp; Read returns false when the key is missing.
  EXPECT_TRUE(wxConfigBase::Get()->Read("/AttachRuleToMultipleParentsDialog/client_width", &width));
  EXPECT_GT(width, 0);
  dialog->Destroy();

  // Gives the block list a row; the instruction must follow the type of the list passed in, not
  // the rule.
  OVTest::Add<OVBlock>(x, "Block");
  dialog = make(OVBlockType);
  EXPECT_EQ(dialog->GetInstructionText()->GetLabel(), "Check the blocks that you want to apply this rule to:");
  dialog->Destroy();
}
