// Rules made as a user makes them, by real mouse clicks and key presses, in the block editor, the
// trial editor and the event editor's Feedback page: applied, saved, read back and shown as made,
// then run unattended. Each case is the rules it makes and the rows of its data file.
#include "ControlEvents.h"
#include "RulesInEditorsHarness.h"
#include "BTEDlgHeadingPanelWithNote.h"
#include "DeletionQuestion.h"
#include "OVCore/OVDeletionMgr.h"

#include <wx/button.h>
#include <wx/generic/msgdlgg.h>

// Drives the editors' controls and then checks what they stored and what a run of the experiment
// does with it. The first test is a table: its entries pair editing steps, written as lambdas over
// the rule rows on screen, with a check on the data file, and RunCase takes them one at a time.
// The other tests open a dialog through Launch, act on it inside the callback, and inspect the
// experiment object once the dialog has closed. Refusals are read from captured log text and
// message boxes together, so those must be emptied between steps that wait for a new one.
WX_TEST_ENVIRONMENT_GUI();

using namespace Orvane;
using namespace ovtest_rules;

// The expected rows all vary one plain run of seven: Red disc, Blue square, Green disc, Orange
// square, Purple disc and Teal square in the first block, then Blue square again in the second.
// Speed starts at slow and the counter at 0. A rule's effect is therefore read as extra, absent or
// changed rows against that run.
TEST_F(RulesInEditors, EachKindOfCriterionAndActionRunsAsMade) {
  using Names = std::vector<std::string>;
  // An entry holds a description, the rules to make and the check. A rule gives the editor, the
  // index of the element it is made on, the feedback condition to tick (filled in for Feedback
  // entries) and the steps that fill its rows.
  const Case cases[] = {
      {"trial: Speed is its first level -> set Speed to its last level and repeat the trial",
       {{Editor::Trial, 0, "",
         [](const RuleRows& r) {
           ChooseSpeedLevel(r.criterion(0), "Level 1 (slow)");
           ChooseLeftHand(r.action(0), {"Set trial level"});
           ChooseInChoice(Choice(r.action(0), "rule_rhs_choice1"), "Speed");
           ChooseInChoice(Choice(r.action(0), "rule_rhs_choice2"), "Level 3 (fast)");
           ChooseInRowMenu(r.action(0), "Add Action");
           // The criterion is what ends the repetition. After the first showing Speed is slow, so
           // the rule sets fast and repeats; after the second it is fast, the criterion fails and
           // the run moves on.
           ChooseLeftHand(r.action(1), {"Repeat trial"});
         }}},
       [](const DataFile& d) {
         EXPECT_EQ(d["TrialName"], (Names{"Red disc", "Red disc", "Blue square", "Green disc", "Orange square",
                                          "Purple disc", "Teal square", "Blue square"}));
         // A row holds the level its trial ran with, so the change made by the first trial's rule
         // first shows in the second row.
         EXPECT_EQ(d["Speed"], (Names{"slow", "fast", "fast", "fast", "fast", "fast", "fast", "fast"}));
       }},
      {"trial: the counter is 0 -> increment it by 2 and skip the next trial",
       {{Editor::Trial, 0, "",
         [](const RuleRows& r) {
           ChooseLeftHand(r.criterion(0), {"Parameter", "score"});
           ChooseInChoice(Choice(r.criterion(0), "rule_rhs_choice1"), "=");
           Type(Field(r.criterion(0)), "0");
           ChooseScoreAction(r.action(0), "Increment counter", "2");
           ChooseInRowMenu(r.action(0), "Add Action");
           // Blue square is the trial skipped in the first block, which leaves six of the seven
           // rows. It still appears at the end because the second block presents it too.
           ChooseLeftHand(r.action(1), {"Skip next trial"});
         }}},
       [](const DataFile& d) {
         EXPECT_EQ(d["TrialName"],
                   (Names{"Red disc", "Green disc", "Orange square", "Purple disc", "Teal square", "Blue square"}));
         // Unlike Speed above, the counter already shows 2 in the row of the trial whose rule
         // raised it. It stays at 2 because the rule belongs to the first trial alone and that
         // trial runs once.
         EXPECT_EQ(d["score"], Names(6, "2"));
       }},
      {"trial: the trial's colour is red -> present an event",
       {{Editor::Trial, 0, "",
         [](const RuleRows& r) {
           ChooseLeftHand(r.criterion(0), {"Trial's tag set", "Colour"});
           // The value of a tag set is picked in the second choice control of the row, whereas the
           // comparison sign of a counter or a number sits in the first.
           ChooseInChoice(Choice(r.criterion(0), "rule_rhs_choice2"), "red");
           ChooseLeftHand(r.action(0), {"Present event"});
           ChooseInChoice(Choice(r.action(0), "rule_rhs_choice1"), "Teal square picture");
         }}},
       [](const DataFile& d) {
         const Names events = d["EventName"];
         // Seven pictures plus the one the rule adds. The size is asserted because the lines below
         // index into the list, and a shorter one would be read past its end.
         ASSERT_EQ(events.size(), 8u);
         EXPECT_EQ(events[0], "Red disc picture");
         EXPECT_EQ(events[1], "Teal square picture");
         EXPECT_EQ(events[2], "Blue square picture");
       }},
      {"block: six trials presented in it -> present the block Extra",
       {{Editor::Block, 0, "",
         [](const RuleRows& r) {
           ChooseLeftHand(r.criterion(0), {"Number of trials presented in block"});
           ChooseInChoice(Choice(r.criterion(0), "rule_rhs_choice1"), "=");
           // The first block has six trials, so the count reaches 6 just as it ends and the
           // block's rule holds.
           Type(Field(r.criterion(0)), "6");
           ChooseLeftHand(r.action(0), {"Present block"});
           ChooseInChoice(Choice(r.action(0), "rule_rhs_choice1"), "Extra");
         }}},
       [](const DataFile& d) {
         // Eight rows instead of seven show that Extra ran. The last two are both Blue square, so
         // this check does not tell which of the two blocks came first.
         EXPECT_EQ(d["TrialName"], (Names{"Red disc", "Blue square", "Green disc", "Orange square", "Purple disc",
                                          "Teal square", "Blue square", "Blue square"}));
       }},
      {"trial sets Speed to its last level; block: Speed is at its last level -> set the counter to 7",
       {{Editor::Trial, 0, "",
         [](const RuleRows& r) {
           // The criterion row is left as the editor creates it, and the rule is still expected to
           // fire: Speed is fast from the second row on.
           ChooseLeftHand(r.action(0), {"Set trial level"});
           ChooseInChoice(Choice(r.action(0), "rule_rhs_choice1"), "Speed");
           ChooseInChoice(Choice(r.action(0), "rule_rhs_choice2"), "Level 3 (fast)");
         }},
        {Editor::Block, 0, "",
         [](const RuleRows& r) {
           ChooseSpeedLevel(r.criterion(0), "Level 3 (fast)");
           ChooseScoreAction(r.action(0), "Set counter value", "7");
         }}},
       [](const DataFile& d) {
         EXPECT_EQ(d["Speed"], (Names{"slow", "fast", "fast", "fast", "fast", "fast", "fast"}));
         // The block's rule runs after the sixth row has been written, so the 7 is first seen in
         // the row of the second block.
         EXPECT_EQ(d["score"], (Names{"0", "0", "0", "0", "0", "0", "7"}));
       }},
      {"feedback: always -> add the trial to the collection and set Speed to its second level; trial: the "
       "collection holds it -> skip the next trial; block: Speed is at its second level -> add 1",
       {{Editor::Feedback, 0, "Always, at the end of the event",
         [](const RuleRows& r) {
           ChooseLeftHand(r.action(0), {"Add trial to collection"});
           ChooseInChoice(Choice(r.action(0), "rule_rhs_choice1"), "bag");
           ChooseInRowMenu(r.action(0), "Add Action");
           ChooseLeftHand(r.action(1), {"Set trial level"});
           ChooseInChoice(Choice(r.action(1), "rule_rhs_choice1"), "Speed");
           ChooseInChoice(Choice(r.action(1), "rule_rhs_choice2"), "Level 2 (medium)");
         }},
        {Editor::Trial, 0, "",
         [](const RuleRows& r) {
           ChooseLeftHand(r.criterion(0), {"Parameter", "bag"});
           ChooseCollectionHoldsThisTrial(r.criterion(0));
           // This works because the feedback runs before the trial's own rules: the bag already
           // holds the trial when the criterion looks for it. In the other order Blue square would
           // not be skipped.
           ChooseLeftHand(r.action(0), {"Skip next trial"});
         }},
        {Editor::Block, 0, "",
         [](const RuleRows& r) {
           ChooseSpeedLevel(r.criterion(0), "Level 2 (medium)");
           ChooseScoreAction(r.action(0), "Increment counter", "1");
         }}},
       [](const DataFile& d) {
         EXPECT_EQ(d["TrialName"],
                   (Names{"Red disc", "Green disc", "Orange square", "Purple disc", "Teal square", "Blue square"}));
         EXPECT_EQ(d["Speed"], (Names{"slow", "medium", "medium", "medium", "medium", "medium"}));
         // The feedback leaves Speed at medium during the first trial, so the block's criterion
         // holds when the block ends, and its 1 appears in the one row that follows.
         EXPECT_EQ(d["score"], (Names{"0", "0", "0", "0", "0", "1"}));
       }},
      {"feedback: no response in time -> restart the trial (at most twice) and add 1 to the counter",
       {{Editor::Feedback, 0, "There is no response",
         [](const RuleRows& r) {
           ChooseLeftHand(r.action(0), {"Restart trial"});
           ChooseInRowMenu(r.action(0), "Add Action");
           ChooseScoreAction(r.action(1), "Increment counter", "1");  // after the restart, still counted
         }}},
       [](const DataFile& d) {
         EXPECT_EQ(d["TrialName"], (Names{"Red disc", "Red disc", "Red disc", "Blue square", "Green disc",
                                          "Orange square", "Purple disc", "Teal square", "Blue square"}));
         // Red disc runs once and is restarted twice, giving three rows. The counter reaches 3,
         // not 1, since the action after the restart is carried out on all three showings.
         EXPECT_EQ(d["score"], (Names{"1", "2", "3", "3", "3", "3", "3", "3", "3"}));
       }},
      {"trial: presented once in the block -> next level of Speed, exit the block",
       {{Editor::Trial, 1, "",
         [](const RuleRows& r) {
           ChooseLeftHand(r.criterion(0), {"Number of times this trial has been presented"});
           ChooseInChoice(Choice(r.criterion(0), "rule_rhs_choice1"), "=");
           Type(Field(r.criterion(0)), "1");
           ChooseLeftHand(r.action(0), {"Move to next trial level"});
           ChooseInChoice(Choice(r.action(0), "rule_rhs_choice1"), "Speed");
           ChooseInRowMenu(r.action(0), "Add Action");
           // Order matters to the data here: the level moves first, then the block ends. The four
           // trials after Blue square are dropped, and the third row is the second block running
           // at medium.
           ChooseLeftHand(r.action(1), {"Exit block"});
         }}},
       [](const DataFile& d) {
         EXPECT_EQ(d["TrialName"], (Names{"Red disc", "Blue square", "Blue square"}));
         EXPECT_EQ(d["Speed"], (Names{"slow", "slow", "medium"}));
       }},
      {"block: time since the start of the experiment > 0 -> tag all its trials blue and take 3 off the counter; "
       "trial: its colour is blue -> add 10",
       {{Editor::Trial, 1, "",
         [](const RuleRows& r) {
           ChooseLeftHand(r.criterion(0), {"Trial's tag set", "Colour"});
           ChooseInChoice(Choice(r.criterion(0), "rule_rhs_choice2"), "blue");
           // In the first block Blue square is not yet tagged blue, so this adds nothing there. It
           // takes effect in the second block, after the block's rule below has tagged it.
           ChooseScoreAction(r.action(0), "Increment counter", "10");
         }},
        {Editor::Block, 0, "",
         [](const RuleRows& r) {
           ChooseLeftHand(r.criterion(0), {"Time since start of experiment"});
           ChooseInChoice(Choice(r.criterion(0), "rule_rhs_choice1"), ">");
           Type(Field(r.criterion(0)), "0");
           ChooseLeftHand(r.action(0), {"Set tag on all trials in block"});
           ChooseInChoice(Choice(r.action(0), "rule_rhs_choice1"), "Colour");
           ChooseInChoice(Choice(r.action(0), "rule_rhs_choice2"), "blue");
           ChooseInRowMenu(r.action(0), "Add Action");
           ChooseScoreAction(r.action(1), "Decrement counter", "3");
         }}},
       [](const DataFile& d) {
         // The second block's "Blue square" is blue by then: 0 - 3 + 10.
         EXPECT_EQ(d["score"], (Names{"0", "0", "0", "0", "0", "0", "7"}));
       }},
      {"feedback: no response -> set the trial's colour to blue; trial: presented fewer than 3 times -> repeat it; "
       "second trial -> set its colour to red",
       {{Editor::Feedback, 0, "There is no response",
         [](const RuleRows& r) {
           ChooseLeftHand(r.action(0), {"Set trial's tag"});
           ChooseInChoice(Choice(r.action(0), "rule_rhs_choice1"), "Colour");
           ChooseInChoice(Choice(r.action(0), "rule_rhs_choice2"), "blue");
         }},
        {Editor::Trial, 0, "",
         [](const RuleRows& r) {
           ChooseLeftHand(r.criterion(0), {"Number of times this trial has been presented"});
           ChooseInChoice(Choice(r.criterion(0), "rule_rhs_choice1"), "<");
           // The count includes the showing just finished: after the first and second it is 1 and
           // 2, so the trial repeats; after the third it is 3 and the rule no longer holds. That
           // gives three Red disc rows.
           Type(Field(r.criterion(0)), "3");
           ChooseLeftHand(r.action(0), {"Repeat trial"});
         }},
        {Editor::Trial, 1, "",
         [](const RuleRows& r) {
           ChooseLeftHand(r.action(0), {"Set trial's tag"});
           ChooseInChoice(Choice(r.action(0), "rule_rhs_choice1"), "Colour");
           ChooseInChoice(Choice(r.action(0), "rule_rhs_choice2"), "red");
         }}},
       [](const DataFile& d) {
         // A row shows the tag in effect when it is written: the feedback follows the first row,
         // the second trial's rules follow its row in the first block.
         EXPECT_EQ(d["TrialName"], (Names{"Red disc", "Red disc", "Red disc", "Blue square", "Green disc",
                                          "Orange square", "Purple disc", "Teal square", "Blue square"}));
         // Red disc starts out red, and its feedback turns it blue from the second row. Blue
         // square is untagged in the first block and red in the last row, because the tag stays
         // with the trial from one block to the next.
         EXPECT_EQ(d["Colour"], (Names{"red", "blue", "blue", "", "", "", "", "", "red"}));
       }},
  };
  // The loop variable has to be a reference into the array, as its address minus the array's start
  // gives the index. The names run from case0 upwards and shift if an entry is inserted before
  // others.
  for (const Case& c : cases) RunCase(c, "case" + std::to_string(&c - cases));
}

// A newly ticked condition and "Add Action" on the Feedback page give a row on "Reset parameter"
// with no parameter chosen: nothing that changes data is preset, and OK refuses the row until the
// user picks one (all by clicks and keys).
TEST_F(RulesInEditors, ANewFeedbackActionRowPresetsNoParameter) {
  // Makes one feedback with two action rows, fills the first and leaves the second as it opens. OK
  // must refuse and keep the dialog up; once a parameter is picked, the same click must close it
  // and store both actions.
  const std::string path = MakeExperiment("new-action-row");
  OVExperiment x;
  wxString problem;
  ASSERT_TRUE(x.LoadFromFile(path, problem)) << problem;
  x.SetFilename(path);
  ovtest::LogCapture log;
  boxes.expected = true;
  Launch<OVEditEventDlg>(x, 2, 0, [&](OVEditEventDlg& d) {
    EventFeedbackPanel& panel = FeedbackPage(d);
    // Finds the row by index at each use and keeps no pointer, so that index 1 reaches the row
    // that Add Action has just made.
    auto row = [&](size_t i) { return panel.GetActionRows()->m_rows.at(i); };
    ClickCheckBoxOf(panel.GetConditionList(), "The response is not correct");
    ovtest::PumpFor(300);
    // Nothing after the bar means that the operation is shown without a parameter.
    EXPECT_EQ(Shown(row(0)), "Reset parameter | ");
    // Completes the first action, so that the refusal expected below can concern the second one
    // alone.
    ChooseScoreAction(row(0), "Increment counter", "1");
    ChooseInRowMenu(row(0), "Add Action");
    ovtest::PumpFor(300);
    EXPECT_EQ(Shown(row(1)), "Reset parameter | ");
    ovtest::ClickOn(d.FindWindow(wxID_OK));
    // A refusal may arrive as log text or as a message box, so the wait ends on either. The time
    // limit keeps a dialog that wrongly accepts the row from hanging the test.
    EXPECT_TRUE(ovtest::PumpUntil([&] { return !(log.text + boxes.said).empty(); }, 5000)) << "OK took a row naming nothing";
    EXPECT_NE((log.text + boxes.said).find("Action 2 of the feedback \"The response is not correct\" needs a parameter"),
              std::string::npos)
        << log.text + boxes.said;
    // An assertion inside the lambda leaves the lambda, not the test. It stops the clicks below
    // from going to a dialog that has already closed.
    ASSERT_TRUE(d.IsModal());
    ChooseInChoice(Choice(row(1), "rule_rhs_choice1"), "score");
    ovtest::PumpFor(300);
    ovtest::ClickOn(d.FindWindow(wxID_OK));
    // The captured text still holds the first refusal, so success is judged by the dialog ending
    // its modal state.
    EXPECT_TRUE(ovtest::PumpUntil([&] { return !d.IsModal(); }, 5000));
  });
  // The editors were opened on x, so they are destroyed before its contents are read and before it
  // goes out of scope.
  FriendToElementDialogs::DestroySingleEditors();
  const OVEvent* picture = x.GetElementAt<OVEvent>(0);
  ASSERT_EQ(picture->m_feedbackSet.GetCount(), 1u);
  OVActionList stored;
  // Actions are kept as encoded bytes. The list is worth checking only if decoding succeeds, hence
  // the assertion on the status.
  ASSERT_EQ(OVActionList::Decode(picture->m_feedbackSet[0].m_actionData, stored, problem), RulesBytesStatus::Ok);
  ASSERT_EQ(stored.m_actions.size(), 2u);
  // The row's operation was never changed from the one it opened with, so 5 is the stored number
  // of "Reset parameter".
  EXPECT_EQ(stored.m_actions[1].m_operation, 5) << "the second action is not the reset picked";
  EXPECT_EQ(stored.m_actions[1].m_parameterName, "score");
  boxes.expected = false;
}

// Covers the same gap from two sides. The block and event editors must refuse a timer action
// without a parameter and keep it out of the experiment; an action without a target, written
// straight into the file, must make the run fail with a message that says where it is.
TEST_F(RulesInEditors, AnActionNamingNothingIsRefusedAndStopsTheRunWhenStored) {
  const std::string path = MakeExperiment("naming-nothing");
  OVExperiment x;
  wxString problem;
  ASSERT_TRUE(x.LoadFromFile(path, problem)) << problem;
  x.SetFilename(path);
  ovtest::LogCapture log;
  boxes.expected = true;
  // Joins both sources anew at each call, so one lambda serves the waits, the checks and the
  // failure messages.
  auto refused = [&] { return log.text + boxes.said; };

  Launch<OVEditBlockDlg>(x, 0, 0, [&](OVEditBlockDlg& d) {
    RulesPanel* p = CreateRule(d, "Block rule");
    ASSERT_EQ(p->PoolRules().size(), 1u);
    // A copy of the encoded actions from before the edit. Comparing it after the refused Apply
    // shows that no part of the edit reached the rule.
    const std::vector<uint8_t> before = p->PoolRules()[0]->m_actionData;
    ChooseLeftHand(p->GetActionsPanel()->m_rows.at(0), {"Start timer"});
    // Anything logged while the rule was being created would end the wait below too early, so the
    // log is emptied just before the click.
    log.text.clear();
    ovtest::ClickOn(d.Parts().buttonApply);
    EXPECT_TRUE(ovtest::PumpUntil([&] { return !refused().empty(); }, 5000)) << "Apply took a row naming nothing";
    EXPECT_NE(refused().find("rule \"Block rule\", action 1, names no parameter"), std::string::npos) << refused();
    // A refusal must not throw the user's work away: the edit stays pending in the panel while the
    // stored rule keeps its old bytes.
    EXPECT_TRUE(p->EditsArePending()) << refused();
    EXPECT_EQ(p->PoolRules()[0]->m_actionData, before);
  });
  // Both sources are emptied, or the block editor's refusal would satisfy the wait in the event
  // editor.
  log.text.clear();
  boxes.said.clear();
  Launch<OVEditEventDlg>(x, 2, 0, [&](OVEditEventDlg& d) {
    EventFeedbackPanel& panel = FeedbackPage(d);
    ClickCheckBoxOf(panel.GetConditionList(), "Always, at the end of the event");
    ChooseLeftHand(panel.GetActionRows()->m_rows.at(0), {"Start timer"});
    ovtest::PumpFor(400);
    ovtest::ClickOn(d.FindWindow(wxID_OK));
    EXPECT_TRUE(ovtest::PumpUntil([&] { return !refused().empty(); }, 5000)) << "OK took a row naming nothing";
    EXPECT_NE(refused().find("Action 1 of the feedback \"Always, at the end of the event\" needs a parameter"),
              std::string::npos)
        << refused();
    EXPECT_TRUE(d.IsModal());
  });
  FriendToElementDialogs::DestroySingleEditors();
  const OVEvent* picture = x.GetElementAt<OVEvent>(0);
  // The refused feedback may be absent or present without its action. The loop accepts both and
  // fails just when a stored action has operation 11, the timer action tried above.
  for (size_t i = 0; i < picture->m_feedbackSet.GetCount(); ++i) {
    OVActionList stored;
    if (OVActionList::Decode(picture->m_feedbackSet[i].m_actionData, stored, problem) == RulesBytesStatus::Ok) {
      for (const OrderFormForActionCreation& a : stored.m_actions)
        EXPECT_NE(a.m_operation, 11) << "a timer action kept";
    }
  }
  boxes.expected = false;

  // Stored anyway, by another program: a block rule and a feedback each presenting nothing.
  const struct {
    // For each entry, store puts the incomplete action into a loaded experiment, and says is the
    // text by which the run's error must identify the place.
    const char* what;
    std::function<void(OVExperiment&)> store;
    const char* says;
  } stored[] = {
      {"block rule",
       [](OVExperiment& e) {
         auto* rule = OVTest::Add<OVRule>(e, "Nowhere");
         rule->m_context = kContextBlockRules;
         MetaTFPredicate always;
         // An always-true predicate makes the rule fire whenever it is evaluated, so the missing
         // target cannot go unnoticed because a criterion failed.
         always.m_rows = {OVTest::Crit(kExprAlways, -1, -1, -1)};
         rule->m_predicateData = always.Encode();
         OVActionList a;
         // The -1 stands where the block to present would be named, so the action encodes properly
         // yet points at nothing.
         a.m_actions = {OVTest::Act(kActPresentBlock, -1)};
         rule->m_actionData = a.Encode();
         e.GetElementAt<OVBlock>(0)->LinkRule(rule);
       },
       "\"Nowhere\""},
      {"feedback",
       [](OVExperiment& e) {
         OVActionList a;
         a.m_actions = {OVTest::Act(kActPresentEvent, -1)};
         e.GetElementAt<OVEvent>(0)->m_feedbackSet.AddFeedback(OVFeedback::AlwaysAtEventEnd).m_actionData = a.Encode();
       },
       "The feedback 1 of the event \"Red disc picture\""},
  };
  for (const auto& c : stored) {
    SCOPED_TRACE(c.what);
    // The first letter picks the file name: "block rule" gives stored-block and anything else
    // gives stored-feedback. A further entry would need a name of its own here.
    const std::string file = MakeExperiment(std::string("stored-") + (c.what[0] == 'b' ? "block" : "feedback"));
    OVExperiment e;
    ASSERT_TRUE(e.LoadFromFile(file, problem)) << problem;
    c.store(e);
    // Saving must succeed with the incomplete action in place, because the point is to have the
    // run meet it. The file is overwritten, so Run reads the altered experiment.
    ASSERT_TRUE(e.SaveToFile(file, problem)) << problem;
    const Outcome o = Run(file);
    EXPECT_NE(o.status, 0) << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("names no"), std::string::npos) << o.err;
    // With no rows at all, the run is shown to stop before the first trial is recorded, not midway
    // when the action would come up.
    EXPECT_TRUE(o.data.rows.empty());
  }
}

namespace {
// Counts the deletion questions; while `declineUnseen` is set they are declined before they show.
class DeletionQuestions : public wxModalDialogHook {
 public:
  int asked = 0;
  // Set where no question should appear: one that does is then counted and cancelled, and the test
  // fails on the count where it would otherwise wait for an answer.
  bool declineUnseen = false;

 protected:
  // wxWidgets calls this before a dialog is shown modally. Returning wxID_NONE lets it open as
  // usual; any other value becomes the result of ShowModal and the dialog never appears. Dialogs
  // of other kinds, the trial editor among them, pass through uncounted.
  int Enter(wxDialog* dialog) override {
    if (!dynamic_cast<wxGenericMessageDialog*>(dialog)) return wxID_NONE;
    ++asked;
    return declineUnseen ? wxID_CANCEL : wxID_NONE;
  }
  // The base class declares this pure virtual, so the empty body is needed for the hook to be
  // instantiated.
  void Exit(wxDialog*) override {}
};

using ovtest::ButtonLabelled;
}  // namespace

// Delete Rule on a rule that other trials use asks first, naming them; Cancel keeps the rule and
// its links, Continue deletes it and the heading's rule count follows; a rule nothing uses goes at
// once. OK then stores no link to the deleted rule.
TEST_F(RulesInEditors, DeletingARuleInUseAsksFirstAndTheRuleCountFollows) {
  // The rules are put in while the experiment file is made, so the editor meets them as loaded
  // data.
  const std::string path = MakeExperiment("delete-rule", [](OVExperiment& e) {
    auto add = [&](const char* name, std::vector<int> trials) {
      auto* rule = OVTest::Add<OVRule>(e, name);
      rule->m_context = kContextTrialRules;
      MetaTFPredicate always;
      always.m_rows = {OVTest::Crit(kExprAlways, -1, -1, -1)};
      rule->m_predicateData = always.Encode();
      OVActionList a;
      a.m_actions = {OVTest::Act(kActSkipNextTrial)};
      rule->m_actionData = a.Encode();
      for (int t : trials) e.GetElementAt<OVTrial>(unsigned(t))->LinkRule(rule);
    };
    // Shared is used by trials 0 and 1, Own by trial 1 and Spare by none. The editor opens on
    // trial 1, so its badge starts at 2 while the pool lists 3 rules.
    add("Shared", {0, 1});
    add("Own", {1});
    add("Spare", {});
  });
  OVExperiment x;
  wxString problem;
  ASSERT_TRUE(x.LoadFromFile(path, problem)) << problem;
  x.SetFilename(path);
  InstallDeletionQuestion();
  DeletionQuestions questions;
  questions.Register();
  // The ID is taken now because indexes move: once Shared is deleted, index 0 belongs to Own, and
  // the pointer to Shared can no longer be used.
  const uint32_t sharedID = x.GetElementAt<OVRule>(0)->GetElementID();

  Launch<OVEditTrialDlg>(x, 1, 1, [&](OVEditTrialDlg& d) {
    RulesPanel* p = RulesPageOf(d);
    const TextOverImagePanel* badge = d.Parts().heading->GetStrip()->RulesBadge();
    EXPECT_TRUE(ovtest::PumpUntil([&] { return badge->GetString() == "2"; }, 3000)) << badge->GetString();
    // The rule's row selected by a click, then Delete Rule in the gears menu; the question, if
    // one comes, answered by a click on the button labelled `answer`.
    auto deleteRule = [&](const wxString& name, const wxString& answer) {
      ClickPoolRow(p, name);
      wxString asked;
      if (!answer.empty())
        ovtest::WhenModal<wxGenericMessageDialog>([&](wxGenericMessageDialog* box) {
          asked = "[" + box->GetTitle() + "] " + box->GetMessage();
          wxButton* button = ButtonLabelled(box, answer);
          EXPECT_TRUE(button) << answer;
          // Without the wanted button the box would stay open and block the test, so it is
          // cancelled after the failure is recorded.
          if (!button) return box->EndModal(wxID_CANCEL);
          wxUIActionSimulator click;
          // The simulator moves the pointer in screen coordinates, so the target is the button's
          // screen position plus half its size, its centre.
          click.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
          click.MouseClick();
        });
      DropdownButton* gears = p->GetGearsButton();
      wxWindow* bitmap = gears->GetBitmapButton();
      ChooseInMenu(gears, bitmap, wxPoint(bitmap->GetSize().x / 2, bitmap->GetSize().y / 2), {"Delete Rule"});
      ovtest::PumpFor(200);
      return asked;
    };

    const wxString asked = deleteRule("Shared", "Cancel");
    EXPECT_TRUE(asked.StartsWith("[Orvane] The rule \"Shared\" is used by 2 trials (\"Red disc\", \"Blue square\").")) << asked;
    EXPECT_EQ(p->PoolRules().size(), 3u);
    EXPECT_TRUE(x.GetElementAt<OVTrial>(0)->UsesRule(x.GetElementAt<OVRule>(0)));
    EXPECT_EQ(badge->GetString(), "2");

    EXPECT_NE(deleteRule("Shared", "Continue"), "");
    EXPECT_TRUE(ovtest::PumpUntil([&] { return badge->GetString() == "1"; }, 3000)) << badge->GetString();
    EXPECT_EQ(p->PoolRules().size(), 2u);
    // Trial 0 is not the one being edited, yet its link has to go as soon as the deletion is
    // confirmed, before OK is clicked. An index of -1 means that the ID is no longer in the list.
    EXPECT_EQ(x.GetElementAt<OVTrial>(0)->GetUsedRules().GetIndexByID(sharedID), -1);

    questions.declineUnseen = true;
    // The count so far includes the two questions about Shared, so the check below compares
    // against this value and not against zero.
    const int before = questions.asked;
    deleteRule("Spare", "");
    EXPECT_EQ(questions.asked, before) << "a rule nothing uses was asked about";
    // If a question had come up and been declined, Spare would remain and the pool would stay at
    // 2. Reaching 1 leaves Own alone.
    EXPECT_TRUE(ovtest::PumpUntil([&] { return p->PoolRules().size() == 1u; }, 3000));
    ovtest::ClickOn(d.Parts().buttonOK);
    EXPECT_TRUE(ovtest::PumpUntil([&] { return !d.IsModal(); }, 5000));
  });
  // The hook and the confirmer apply to the whole process, so both are withdrawn here to keep them
  // out of later tests.
  questions.Unregister();
  OVDeletionMgr::SetConfirmer(nullptr);
  // Three rules less Shared and Spare leaves Own, now at index 0. The assertion comes first
  // because the last check looks the rule up by that index.
  ASSERT_EQ(x.GetElementsList(OVRuleType)->Size(), 1u);
  const OVTrial* edited = x.GetElementAt<OVTrial>(1);
  EXPECT_EQ(edited->GetNumberOfUsedRules(), 1u);
  EXPECT_TRUE(edited->UsesRule(x.GetElementAt<OVRule>(0)));
}
