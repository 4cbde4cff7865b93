// Criteria on what the participant did, on parameters of every kind and on the block's progress,
// made by real input in the block and trial editors, saved, read back and run unattended while a
// participant answers by real key presses. Each rule adds its own power of two to the counter,
// so the counter column tells which rules held.
#include "RulesInEditorsHarness.h"
#include "SqueezedControls.h"

// X11 last: its macros clash with names above.
#include "ScreenParticipant.h"
#include "ScreenSize.h"

#include <X11/keysym.h>

WX_TEST_ENVIRONMENT_GUI();

using namespace Orvane;
using namespace ovtest_rules;

namespace {

using Names = std::vector<std::string>;

OVParameter* AddParameter(OVExperiment& x, const char* name, int type, const char* initialText = "") {
  auto* p = OVTest::Add<OVParameter>(x, name);
  p->m_paramType = type;
  OrderFormForParameterCreation record(name, type);
  record.m_initialText = initialText;
  record.m_saveToDataFile = true;
  p->SetOrderForm(record);
  return p;
}

// The first trial's picture stays until a response, or for `ms`.
void RedDiscLasts(OVExperiment& x, uint32_t ms) {
  OVEvent* red = x.GetElementAt<OVEvent>(0);
  ASSERT_EQ(red->GetName(), "Red disc picture");
  red->m_timeLimitMs = ms;
}

// Presses the keys once the red disc shows.
std::function<void(const std::atomic<bool>&)> AtTheRedDiscPress(std::vector<KeySym> keys) {
  return [keys](const std::atomic<bool>& over) {
    ovtest::ScreenParticipant me;
    if (!RedDiscShows(me, over)) return;
    for (KeySym k : keys) me.Tap(k);
  };
}

// The row's left-hand choice gets the room its label asks for, and its values stand right of it.
void ShowsLeftHandWhole(RuleComponentRowPanel* row) {
  ChoiceDropdownExtendedMenu* label = row->GetLeftHandMenu();
  auto whole = [&] {
    return label->GetSize().x >= label->GetEffectiveMinSize().x &&
           row->GetBook()->GetScreenRect().x >= label->GetScreenRect().GetRight();
  };
  EXPECT_TRUE(ovtest::PumpUntil(whole, 3000))
      << "\"" << label->GetTextOfSelectedMenuItem() << "\" shown in " << label->GetSize().x << " of "
      << label->GetEffectiveMinSize().x << " pixels, ending at " << label->GetScreenRect().GetRight()
      << "; the values start at " << row->GetBook()->GetScreenRect().x;
}

void Compare(RuleComponentRowPanel* row, const char* op, const char* value) {
  ChooseInChoice(Choice(row, "rule_rhs_choice1"), op);
  Type(Field(row), value);
}

// The criterion's rule adds `number` to the counter.
void Add(const RuleRows& r, const char* number) { ChooseScoreAction(r.action(0), "Increment counter", number); }

}  // namespace

TEST_F(RulesInEditors, CriteriaOnResponsesParametersAndTheBlockRunAsMade) {
  const Case cases[] = {
      {"the participant presses f at the red disc: trial rules on the last response, the reaction time and the "
       "stored response; block rules on the percentage correct and the average reaction time",
       {{Editor::Trial, 0, "",
         [](const RuleRows& r) {
           ChooseLeftHand(r.criterion(0), {"Last participant response"});
           ChooseInChoice(Choice(r.criterion(0), "rule_rhs_choice2"), "f");
           Add(r, "1");
           ChooseInRowMenu(r.action(0), "Add Action");
           ChooseLeftHand(r.action(1), {"Store participant's response"});
           ChooseInChoice(Choice(r.action(1), "rule_rhs_choice1"), "answer");
           // Its label is longer than the one the new row was laid out for, and must show whole.
           ShowsLeftHandWhole(r.action(1));
         }},
        {Editor::Trial, 0, "",
         [](const RuleRows& r) {
           // The key comes 300 ms after the disc shows.
           ChooseLeftHand(r.criterion(0), {"Trial's reaction time"});
           Compare(r.criterion(0), ">", "100");
           Add(r, "2");
         }},
        {Editor::Trial, 1, "",
         [](const RuleRows& r) {
           ChooseLeftHand(r.criterion(0), {"Last participant response"});
           ChooseInChoice(Choice(r.criterion(0), "rule_rhs_choice2"), "j");
           Add(r, "4");
         }},
        {Editor::Trial, 1, "",
         [](const RuleRows& r) {
           ChooseLeftHand(r.criterion(0), {"Parameter", "answer"});
           ChooseInChoice(Choice(r.criterion(0), "rule_rhs_choice2"), "f");
           Add(r, "8");
         }},
        {Editor::Block, 0, "",
         [](const RuleRows& r) {
           // One of six trials correct: 17 %.
           ChooseLeftHand(r.criterion(0), {"Percentage of trials presented in block"});
           Compare(r.criterion(0), ">", "10");
           Add(r, "16");
         }},
        {Editor::Block, 0, "",
         [](const RuleRows& r) {
           ChooseLeftHand(r.criterion(0), {"Average RT of trials presented in this block"});
           Compare(r.criterion(0), ">", "100");
           Add(r, "32");
         }}},
       [](const DataFile& d) {
         EXPECT_EQ(d["TrialName"], (Names{"Red disc", "Blue square", "Green disc", "Orange square", "Purple disc",
                                          "Teal square", "Blue square"}));
         EXPECT_EQ(d["Response"], (Names{"f", "", "", "", "", "", ""}));
         EXPECT_EQ(d["answer"], Names(7, "f"));
         // Red disc 1 + 2; Blue square 8 in each block; the block's 16 + 32 before the second.
         EXPECT_EQ(d["score"], (Names{"3", "11", "11", "11", "11", "11", "67"}));
       },
       [](OVExperiment& x) {
         RedDiscLasts(x, 30000);
         AddParameter(x, "answer", OVParameter::Response);
       },
       AtTheRedDiscPress({XK_f})},
      {"nobody answers: the last response is unset, the participant's name, a text parameter and a timer started "
       "by a rule; the second trial is presented only after 1.5 s of its block",
       {{Editor::Trial, 0, "",
         [](const RuleRows& r) {
           ChooseLeftHand(r.criterion(0), {"Last participant response"});
           ChooseInChoice(Choice(r.criterion(0), "rule_rhs_choice2"), "unset (no stored response)");
           Add(r, "1");
           ChooseInRowMenu(r.action(0), "Add Action");
           ChooseLeftHand(r.action(1), {"Start timer"});
           ChooseInChoice(Choice(r.action(1), "rule_rhs_choice1"), "clock");
         }},
        {Editor::Trial, 0, "",
         [](const RuleRows& r) {
           ChooseLeftHand(r.criterion(0), {"Participant name"});
           Compare(r.criterion(0), "is equal to", "P1");
           Add(r, "2");
         }},
        {Editor::Trial, 1, "",
         [](const RuleRows& r) {
           ChooseLeftHand(r.criterion(0), {"Parameter", "word"});
           Compare(r.criterion(0), "begins with", "he");
           Add(r, "4");
         }},
        {Editor::Trial, 2, "",
         [](const RuleRows& r) {
           // Two pictures of 50 ms each since the timer started.
           ChooseLeftHand(r.criterion(0), {"Parameter", "clock"});
           Compare(r.criterion(0), ">", "50");
           Add(r, "8");
         }},
        {Editor::Trial, 1, "",
         [](const RuleRows& r) {
           // The red disc lasts 2 s before it in the first block; in "Extra" it comes first.
           ChooseLeftHand(r.criterion(0), {"Time since start of block"});
           Compare(r.criterion(0), ">", "1500");
         },
         true}},
       [](const DataFile& d) {
         EXPECT_EQ(d["TrialName"],
                   (Names{"Red disc", "Blue square", "Green disc", "Orange square", "Purple disc", "Teal square"}));
         EXPECT_EQ(d["score"], (Names{"3", "7", "15", "15", "15", "15"}));
         EXPECT_EQ(d["word"], Names(6, "hello"));
         // Started by the first trial's rules; five pictures of 50 ms since.
         const Names clock = d["clock"];
         ASSERT_EQ(clock.size(), 6u);
         EXPECT_EQ(clock[0], "0");
         EXPECT_GE(std::stoi(clock[5]), 200);
       },
       [](OVExperiment& x) {
         RedDiscLasts(x, 2000);
         AddParameter(x, "word", OVParameter::Text, "hello");
         AddParameter(x, "clock", OVParameter::Timer);
       }},
      {"the participant types \"yes\" at the red disc: trial rules on the last typed text",
       {{Editor::Trial, 0, "",
         [](const RuleRows& r) {
           ChooseLeftHand(r.criterion(0), {"Last text typed by participant"});
           Compare(r.criterion(0), "is equal to", "yes");
           Add(r, "1");
         }},
        {Editor::Trial, 1, "",
         [](const RuleRows& r) {
           ChooseLeftHand(r.criterion(0), {"Last text typed by participant"});
           Compare(r.criterion(0), "begins with", "no");
           Add(r, "2");
         }}},
       [](const DataFile& d) {
         EXPECT_EQ(d["String"], (Names{"yes", "", "", "", "", "", ""}));
         EXPECT_EQ(d["score"], Names(7, "1"));
       },
       [](OVExperiment& x) {
         RedDiscLasts(x, 30000);
         // Typed answers only: a key press would end the picture at the first letter.
         x.RemoveInputPluginFromExperiment(2001);
         x.LoadInputPlugin(2270);
         // The keys the pictures scored by went with their input: they take any answer now
         // (a page left with nothing ticked stops the run).
         const OVElementsList& events = *x.GetElementsList(OVEventType);
         for (unsigned i = 0; i < events.Size(); ++i)
           static_cast<OVEvent*>(events[i])->SetScoreType(0, ScoreTypeAndChosenResponsesForGUI::AnyResponse);
       },
       AtTheRedDiscPress({XK_y, XK_e, XK_s, XK_Return})},
  };
  for (const Case& c : cases) RunCase(c, "criteria" + std::to_string(&c - cases));
}
