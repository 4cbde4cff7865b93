// Runs built from the experiment model: the group's block order, the event objects loaded from
// their stored bytes, the experiment's responses and options reaching the data file.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <algorithm>
#include <set>

#include <wx/datstrm.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "ExperimentBuilding.h"
#include "OVCompiledExperiment.h"
#include "OVCore/OVDeletionMgr.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/RulesStoredForms.h"
#include "RulesFormsFixtures.h"
#include "ScriptedRun.h"
#include "TestPlugIns.h"

using namespace Orvane;
using namespace ovtest;

namespace {

// Builds small experiments in memory, compiles them with OVCompiledExperiment and runs them on
// scripted input and a test presenter, then checks the rows of the data file or the text of the
// refusal. A test fills x through the Add helpers and calls Build, which gives null and a reason
// when the model cannot run; otherwise it goes on to Run and ReadTable. The lookup in Build hands
// out the fixture's own plug-ins, so the model's plug-in ids decide what counts as installed.
// Tests that loop over cases share one x and must undo each case before the next.
struct ModelRun : ::testing::Test {
  // Declared first, so wxWidgets is initialized before the experiment and the plug-ins are
  // constructed and is shut down only after they are destroyed.
  wxInitializer wx;
  TestEventPlugin evPlugin;
  TestInputPlugin input;
  TestPresenter presenter;
  OVExperiment x;
  // Both point at elements of x and stay null until SetUp has created the default responses.
  OVResponse* left = nullptr;
  OVResponse* right = nullptr;
  std::string dir = TempDir();
  std::set<int> standIns;  // event plug-in ids the test plug-in answers for besides its own

  void SetUp() override {
    // The log is shared beyond one fixture object, so entries of an earlier test could otherwise
    // satisfy a search in this one.
    CallLog().clear();
    x.LoadInputPlugin(9002);
    // The key numbers tie the responses to the scripted input: a scripted press of 20 is recorded
    // as "right", and 10 belongs to "left".
    x.CreateDefaultResponses(9002, {{"left", Stored([](wxDataOutputStream& o) { Key(10)->OnSaveToFile(o); })},
                                    {"right", Stored([](wxDataOutputStream& o) { Key(20)->OnSaveToFile(o); })}});
    left = x.GetElementAt<OVResponse>(0);
    right = x.GetElementAt<OVResponse>(1);
    // A code of the test's own shows that the data file takes its text from the experiment.
    x.GetErrorCodes().SetCodeWithString(OVErrorCodes::Incorrect, "wrong");
    // The non-ASCII letter makes the tests cover the conversion of the name to UTF-8 in the data
    // file and its comparison in a rule's condition.
    x.GetRunOptions().SetSubjectName(wxString::FromUTF8("Zoë"));
    x.GetRunOptions().SetSaveCollectedDataFlag(true, dir + "/run.txt");
    // A fixed seed keeps random orders the same from one execution to the next.
    x.GetRunOptions().SetRandomSeed(9);
  }

  // Creates an event, gives it stored plug-in settings and links it to the trial. The settings
  // carry the name "stored name" on purpose: it differs from the element's name, so a test can
  // tell whether the loaded event object was renamed after loading. The short limit of 20 ms keeps
  // real runs quick.
  OVEvent* AddEvent(OVTrial* trial, const wxString& name, int plugInId = 9001) {
    auto* ev = Add<OVEvent>(x, name);
    ev->SetPlugInID(plugInId);
    TestEventObject stored;
    stored.SetEventName("stored name");
    ev->SetPlugInData(Stored([&](wxDataOutputStream& o) { stored.OnSaveToFile(nullptr, o); }));
    ev->m_timeLimitMs = 20;
    ev->m_recordResponse = true;
    trial->LinkChild(ev);
    return ev;
  }

  // Returns the new variable's element id, which is what rule actions, conditions and GetElement
  // take.
  int AddVariable(int kind, const char* name, std::vector<const char*> levels) {
    return OVTest::AddManualVariable(x, kind, name, std::move(levels));
  }

  // Names derive from the block: AddBlock("First") gives the trial "First trial" and the event
  // "First e1", which the tests expect in the rows. Passing 0 events leaves an empty trial for
  // tests that add their own list events.
  OVBlock* AddBlock(const wxString& name, int events = 1) {
    auto* b = Add<OVBlock>(x, name);
    auto* t = Add<OVTrial>(x, name + " trial");
    b->LinkChild(t);
    for (int i = 0; i < events; ++i) AddEvent(t, wxString::Format("%s e%d", name, i + 1));
    return b;
  }

  // The short form builds the fixture's experiment. In the long form the parameter x hides the
  // member, so a reopened or expanded copy can be built with the same plug-ins.
  std::unique_ptr<OVCompiledExperiment> Build(wxString& error) { return Build(x, error); }
  std::unique_ptr<OVCompiledExperiment> Build(OVExperiment& x, wxString& error) {
    auto run = std::make_unique<OVCompiledExperiment>(boost::function<void(bool, bool)>());
    OVPlugInLookup lookup;
    // Any id other than 9001 and those in standIns gives null, which is how a plug-in that is not
    // installed is imitated. The lambdas capture the fixture, so a run must not outlive the test
    // that built it.
    lookup.event = [this](int id) { return id == 9001 || standIns.count(id) ? &evPlugin : nullptr; };
    lookup.input = [this](int id) -> OrvaneSDK::OVSdkInputPlugin* { return id == 9002 ? &input : nullptr; };
    lookup.presenter = [this] { return &presenter; };
    run->SetPlugInLookup(lookup);
    // A refused build is reported as a null pointer, so callers test the pointer and read the
    // reason from error.
    if (!x.InstructCompiledExperimentBuilderToBuild(*run, error)) run.reset();
    return run;
  }
};

}  // namespace

// Follows one model through to its rows: the group reverses the two blocks, the first block loops,
// and a scripted wrong answer has to appear with the configured code and the expected response's
// name.
TEST_F(ModelRun, GroupOrderEventsResponsesAndOptionsReachTheDataFile) {
  OVBlock* first = AddBlock("First");
  OVBlock* second = AddBlock("Second");
  first->m_loopingMode = OVBlock::LoopNTimes;
  first->m_loopCount = 2;
  auto* group = Add<OVParticipantGroup>(x, "Reversed");
  // With this flag off the group's own list decides the order, and the blocks are added in the
  // reverse of their creation, so the order in the file can only come from the group.
  group->m_usesAllBlocks = false;
  group->AddUsedBlock(second);
  group->AddUsedBlock(first);
  x.GetRunOptions().SetGroupID(int(group->GetElementID()));
  OVEvent* probe = AddEvent(static_cast<OVTrial*>(second->GetUsedTrials().GetElementPtr(0)), "probe");
  // The probe ends on the scripted press, so its 1000 ms limit leaves ample time for the press
  // without making the run last that long.
  probe->m_endOnAnyResponse = true;
  probe->m_timeLimitMs = 1000;
  probe->SetScoreType(0, ScoreTypeAndChosenResponsesForGUI::ListedResponses);
  probe->LinkCorrectResponse(0, int32_t(left->GetElementID()));
  // The empty first entry belongs to "Second e1", which is shown before the probe; the group's
  // order therefore decides which event receives the press.
  input.script = {{}, {{15, 20}}};  // "right" during the probe

  wxString error;
  auto run = Build(error);
  ASSERT_TRUE(run) << error;
  ASSERT_TRUE(run->Run(false, false)) << run->GetResult().error;
  auto rows = ReadTable(run->GetResult().dataPath);
  EXPECT_EQ(run->GetResult().dataPath, dir + "/run.txt");
  // A header, two rows for the events of "Second", and two for the single event of "First", which
  // loops twice.
  ASSERT_EQ(rows.size(), 5u);
  std::vector<std::string> order;
  for (size_t i = 1; i < rows.size(); ++i) order.push_back(rows[i][3] + "/" + rows[i][7]);
  EXPECT_EQ(order, (std::vector<std::string>{"Second/Second e1", "Second/probe", "First/First e1", "First/First e1"}));
  EXPECT_EQ(rows[1][0], "Zoë");
  EXPECT_EQ(rows[1][1], "Reversed");
  // Row 2 is the probe. The answer was "right" while only "left" is listed as correct, so the row
  // carries the Incorrect code, which SetUp changed to "wrong".
  EXPECT_EQ(rows[2][9], "right");
  EXPECT_EQ(rows[2][11], "wrong");
  EXPECT_EQ(rows[2][12], "left");
  // The event objects were loaded from their stored bytes and then given the element's name.
  EXPECT_NE(std::find(CallLog().begin(), CallLog().end(), "event OnStartingTrial probe files=0"), CallLog().end());
}

// Runs one refusal after another on the same experiment. Each row of the table sets one obstacle
// and gives a word that the error has to contain.
TEST_F(ModelRun, WhatCannotRunIsRefusedWithItsName) {
  struct Case {
    const char* what;
    int plugInId;
    bool listEvent;
    bool selectedOnly;
    const char* mentions;
  } cases[] = {
      {"event plug-in not installed", 4242, false, false, "4242"},
      {"stimulus list event", 9001, true, false, "stimulus list"},
      {"no block selected", 9001, false, true, "selected"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    OVBlock* b = Add<OVBlock>(x, wxString("B ") + c.what);
    auto* t = Add<OVTrial>(x, "T");
    b->LinkChild(t);
    OVEvent* e = AddEvent(t, "the event", c.plugInId);
    // No stimulus list is created in this test, so the id leads nowhere and the event cannot be
    // given any items.
    if (c.listEvent) e->SetStimListID(77);
    // Set on every pass, not only when true, because the options belong to the shared experiment
    // and would otherwise carry over.
    x.GetRunOptions().SetRunSelBlocksOnlyFlag(c.selectedOnly);
    wxString error;
    EXPECT_FALSE(Build(error));
    EXPECT_TRUE(error.Contains(c.mentions)) << error;
    // When no block is selected the fault lies in the options, so the error is not expected to
    // name an event.
    if (!c.selectedOnly) {
      EXPECT_TRUE(error.Contains("the event")) << error;
    }
    // If the block stayed, the next pass could be refused for this case's reason and the check of
    // its own message would mean nothing.
    x.DeleteElementAndPurgeLinks(b);
  }
}

// What an event lost to a deletion stops the run before its first trial, naming the event: the
// file of a picture whose list went, the variable its time limit came from; so does a value the
// editor would refuse.
TEST_F(ModelRun, AnEventWithoutItsFileOrItsTimeLimitVariableIsRefusedBeforeTheRun) {
  // Makes the test plug-in one whose events need a stimulus file, so that losing the file is a
  // reason to refuse the run.
  evPlugin.fileBased = true;
  struct Case {
    const char* what;
    std::function<void(OVEvent&)> damage;
    const char* says;
  } cases[] = {
      {"list deleted",
       [&](OVEvent& e) {
         // The list is filled and assigned before it is deleted, so the event goes through the
         // same loss as one whose list is removed after it was set up.
         auto* list = Add<OVStimList>(x, "Pictures");
         list->SetListTypeID(9001);
         list->AddFileItem(wxString(dir) + "/p.png");
         e.SetStimListID(list->GetElementID());
         x.DeleteElementAndPurgeLinks(list);
       },
       "The event \"the event\" has no stimulus file."},
      {"variable gone",
       [&](OVEvent& e) {
         // The event gets a file so that the missing-file refusal cannot hide the message about
         // the variable.
         e.GetUsedStimFiles().AddChildElement(Add<OVStimFile>(x, "p.png"), 0);
         e.m_timeLimitKind = OVEvent::VariableTimeLimit;
         e.m_timeLimitVariableID = 4040;
       },
       "The event \"the event\" takes its time limit from a trial variable that no longer exists."},
      // Only a stored file holds one: the editor refuses it.
      {"time limit longer than the editor allows",
       [&](OVEvent& e) {
         e.GetUsedStimFiles().AddChildElement(Add<OVStimFile>(x, "p.png"), 0);
         // One past the limit: 86400000 + 1 gives the 86400001 ms quoted in the expected message.
         e.m_timeLimitMs = OVEvent::kMaxTimeLimitMs + 1u;
       },
       "The event \"the event\" has a time limit of 86400001 ms, longer than the 86400000 ms the editor allows."},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    OVBlock* b = Add<OVBlock>(x, wxString("B ") + c.what);
    auto* t = Add<OVTrial>(x, "T");
    b->LinkChild(t);
    OVEvent* e = AddEvent(t, "the event");
    c.damage(*e);
    wxString error;
    EXPECT_FALSE(Build(error));
    // The whole sentence is compared here, not a fragment, so a change of wording in the build's
    // error breaks this test.
    EXPECT_EQ(error, c.says);
    x.DeleteElementAndPurgeLinks(b);
    // Deleting the block leaves its trial and event in the experiment, so they are removed one by
    // one.
    x.DeleteElementAndPurgeLinks(t);
    x.DeleteElementAndPurgeLinks(e);
  }
}

// A run that stops midway names the data it kept by their full path, as a finished run does,
// though it was given the path relative to the working folder.
TEST_F(ModelRun, AStoppedRunNamesItsDataFileByItsFullPath) {
  AddBlock("First");
  AddBlock("Second");
  // The failure comes in the second block, when "First e1" has already been recorded, so there are
  // data to keep and to name.
  evPlugin.failingEvent = "Second e1";
  // The working folder belongs to the whole process. It is restored before the assertions that may
  // leave the test, so later tests do not inherit the temporary folder.
  const wxString before = wxGetCwd();
  ASSERT_TRUE(wxSetWorkingDirectory(wxString(dir)));
  x.GetRunOptions().SetSaveCollectedDataFlag(true, "relative.txt");
  // Collects log messages instead of showing them. wxLog may put a time stamp in front of the text
  // it passes here, which is why the check below compares only the end of a message.
  struct Messages : wxLog {
    std::vector<wxString> all;
    void DoLogTextAtLevel(wxLogLevel, const wxString& text) override { all.push_back(text); }
  };
  // SetActiveTarget does not delete the target it replaces but returns it, so the old one can be
  // put back and this one deleted by hand.
  auto* messages = new Messages;
  wxLog* old = wxLog::SetActiveTarget(messages);
  wxString error;
  auto run = Build(error);
  // A failed build gives false here instead of ending the test at once, so the log target and the
  // working folder are restored on that path too.
  const bool complete = run && run->Run(false, false);
  wxLog::SetActiveTarget(old);
  wxSetWorkingDirectory(before);
  ASSERT_TRUE(run) << error;
  EXPECT_FALSE(complete);
  // The relative name is resolved against dir, and the unfinished run keeps its data under a
  // changed name: "relative.txt" becomes "relative (incomplete).txt" in that folder.
  const wxString kept = "The data collected before that are in \"" + wxString(dir) + "/relative (incomplete).txt\".";
  EXPECT_TRUE(std::any_of(messages->all.begin(), messages->all.end(), [&](const wxString& m) { return m.EndsWith(kept); }))
      << "expected: " << kept << "\n" << [&] {
           wxString all;
           for (const wxString& m : messages->all) all += m + "\n";
           return all;
         }();
  delete messages;
}

namespace {

// Creates a rule in its stored form: the condition rows and the actions are encoded to bytes, as
// the build will read them. The rule has no effect until the caller links it to a trial or a
// block. With negated set, the outcome of the whole condition is reversed.
OVRule* AddRule(OVExperiment& x, const wxString& name, std::vector<ExpressionFromGUI> when,
                std::vector<OrderFormForActionCreation> actions, bool negated = false) {
  auto* rule = Add<OVRule>(x, name);
  rule->m_context = kContextTrialRules;
  MetaTFPredicate p;
  p.m_rows = std::move(when);
  p.m_negated = negated;
  rule->m_predicateData = p.Encode();
  OVActionList a;
  a.m_actions = std::move(actions);
  rule->m_actionData = a.Encode();
  return rule;
}

// The block must already hold a trial; AddBlock sees to that. The cast relies on a block's used
// trials being OVTrial elements.
OVTrial* FirstTrial(OVBlock* b) { return static_cast<OVTrial*>(b->GetUsedTrials().GetElementPtr(0)); }

}  // namespace

// Three stored forms work together here: a trial rule that repeats, a block rule that inserts a
// block from outside the group, and a negated condition that keeps a trial from being presented.
TEST_F(ModelRun, StoredRulesChangeTheRun) {
  OVBlock* first = AddBlock("First");
  OVBlock* second = AddBlock("Second");
  OVBlock* extra = AddBlock("Extra");  // not in the group: only a rule presents it
  auto* group = Add<OVParticipantGroup>(x, "G");
  // Keeps "Extra" out of the normal order, so its row can come only from the rule's action.
  group->m_usesAllBlocks = false;
  group->AddUsedBlock(first);
  group->AddUsedBlock(second);
  x.GetRunOptions().SetGroupID(int(group->GetElementID()));
  // Rules run in the experiment's rule order: "jump" is listed after "again".
  FirstTrial(first)->LinkRule(AddRule(x, "again", {OVTest::Crit(kExprMeasure, kMeasurePresentations, kOpLess, 3)},
                                      {OVTest::Act(kActRepeatTrial)}));
  first->LinkRule(AddRule(x, "jump", {OVTest::Crit(kExprAlways, -1, -1, -1)},
                          {OVTest::Act(kActPresentBlock, int(extra->GetElementID()))}));
  // The participant is "Zoë", so the comparison is true and its negation false. The trial of
  // "Second" is therefore not presented, although the group lists its block.
  MetaTFPredicate notZoe;
  notZoe.m_rows = {OVTest::Crit(kExprMeasure, kMeasureParticipant, kOpEqual, -1, -1, -1, "Zoë")};
  notZoe.m_negated = true;
  FirstTrial(second)->SetWhenToPresentData(notZoe.Encode());

  wxString error;
  auto run = Build(error);
  ASSERT_TRUE(run) << error;
  ASSERT_TRUE(run->Run(false, false)) << run->GetResult().error;
  auto rows = ReadTable(run->GetResult().dataPath);
  std::vector<std::string> order;
  for (size_t i = 1; i < rows.size(); ++i) order.push_back(rows[i][7] + "#" + rows[i][6]);
  // "again" repeats while the trial has had fewer than 3 presentations: after #1 and #2 the
  // condition holds, after #3 it does not. Then "jump" brings "Extra", and "Second" leaves no row
  // because of its condition.
  EXPECT_EQ(order, (std::vector<std::string>{"First e1#1", "First e1#2", "First e1#3", "Extra e1#1"}));
}

// Goes through the references and codes that a stored rule can hold but a run cannot carry out.
// The build must refuse each one and name the rule as well as the reason.
TEST_F(ModelRun, RulesThatCannotRunStopItBeforeItStartsNamingThem) {
  AddBlock("Only");
  // "Side" exists with three levels, so the level cases fail on the level and not on a missing
  // variable. "count", added next, is likewise a real parameter of the wrong kind for the timer
  // case.
  const int side = AddVariable(OVTrialVariable::KindLocation, "Side", {"Left", "Right", "Middle"});
  Add<OVParameter>(x, "count");
  // An empty when or actions list leaves that half of the rule without entries, so only the other
  // half can cause the refusal.
  struct Case {
    const char* what;
    std::vector<ExpressionFromGUI> when;
    std::vector<OrderFormForActionCreation> actions;
    const char* says;
  };
  // Ids such as 4711 belong to no element. Levels are counted differently in the two halves of a
  // rule: a condition counts from 0, so its 3 is reported as level 4, while the action that sets a
  // level counts from 1, so its 4 is level 4 as well. Both go beyond the three levels of "Side".
  const Case cases[] = {
      {"a deleted block", {}, {OVTest::Act(kActPresentBlock, 4711)}, "names a block that no longer exists"},
      {"a deleted tag",
       {OVTest::Crit(kExprMeasure, kMeasureTagRules, kOpEqual, 4711, -1, 4712)},
       {},
       "names a tag set that no longer exists"},
      {"a deleted response",
       {OVTest::Crit(kExprMeasure, kMeasureLastResponse, kOpEqual, 4711)},
       {},
       "names a response that no longer exists"},
      {"a deleted parameter read",
       {OVTest::Crit(kExprParameter, -1, kOpEqual, 1, kComparandFixedNumber, 2102, "", "n")},
       {},
       "names the parameter \"n\", which no longer exists"},
      {"a deleted trial variable read",
       {OVTest::Crit(kExprTrialLevel, -1, kOpEqual, 0, -1, 4711)},
       {},
       "names a trial variable that no longer exists"},
      {"a deleted trial variable",
       {},
       {OVTest::Act(kActTrialLevel, 4711, -1, kTrialLevelNext)},
       "names a trial variable that no longer exists"},
      {"a deleted parameter",
       {},
       {OVTest::Act(kActParameter, -1, -1, 3, 2102, 1, "gone")},
       "names the parameter \"gone\", which no longer exists"},
      {"a parameter operation out of range",
       {},
       {OVTest::Act(kActParameter, -1, -1, 13, 2102, 1, "gone")},
       "does not know"},
      {"an unknown code", {OVTest::Crit(kExprMeasure, 14093, kOpEqual, 1)}, {}, "does not know"},
      // What the editor refuses at Apply, should a file hold it anyway.
      {"no block", {}, {OVTest::Act(kActPresentBlock, -1)}, "names no block"},
      {"no parameter", {}, {OVTest::Act(kActParameter, -1, -1, 5, 0, -1, "")}, "names no parameter"},
      {"no trial level", {OVTest::Crit(kExprTrialLevel, -1, kOpEqual, -1, -1, side)}, {}, "names no level"},
      {"a fourth level of three",
       {OVTest::Crit(kExprTrialLevel, -1, kOpEqual, 3, -1, side)},
       {},
       "names level 4 of the trial variable \"Side\", which has 3 levels"},
      {"a counter started as a timer",
       {},
       {OVTest::Act(kActParameter, -1, -1, 11, OVParameter::Timer, -1, "count")},
       "names the parameter \"count\", which is not a timer"},
      {"a level set beyond the last",
       {},
       {OVTest::Act(kActTrialLevel, side, -1, kTrialLevelSpecific, -1, 4)},
       "names level 4 of the trial variable \"Side\", which has 3 levels"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    OVRule* rule = AddRule(x, wxString::Format("rule with %s", c.what), c.when, c.actions);
    // The rule has to be linked to something the run uses; here that is the only block's trial.
    FirstTrial(x.GetElementAt<OVBlock>(0))->LinkRule(rule);
    wxString error;
    EXPECT_FALSE(Build(error));
    EXPECT_TRUE(error.Contains(wxString::Format("\"rule with %s\"", c.what))) << error;
    EXPECT_TRUE(error.Contains(c.says)) << error;
    // The next case must find a trial without this rule, or the build could stop at the old rule
    // and name it instead.
    x.DeleteElementAndPurgeLinks(rule);
  }
  // Bytes of a newer layout are kept, and running them is refused.
  OVRule* newer = AddRule(x, "from a newer version", {OVTest::Crit(kExprAlways, -1, -1, -1)}, {});
  // Raises the version byte in the encoded condition by one above the version this build writes.
  // The rest of the bytes stay valid, so the version alone causes the refusal.
  newer->m_predicateData[4] = kRulesFormVersion + 1;
  FirstTrial(x.GetElementAt<OVBlock>(0))->LinkRule(newer);
  wxString error;
  EXPECT_FALSE(Build(error));
  EXPECT_TRUE(error.Contains("\"from a newer version\"") && error.Contains("newer version")) << error;
}

// Elements deleted as the editor deletes them while a rule, a condition, feedback or an event's
// own settings still name them: the run's error names each by the name it had; in a file
// reopened later, where no name is known, the error still says where, and no bare id.
TEST_F(ModelRun, ErrorsAfterADeletionNameTheDeletedElement) {
  OVTrial* trial = FirstTrial(AddBlock("Only"));
  OVEvent* event = x.GetElementAt<OVEvent>(0);
  // A copy of the event's original settings, put back after each case because the last one
  // overwrites them.
  const OVPlugInData settings = event->GetPlugInData();
  // Holds the current case's rule so that the loop can delete it. It stays null for cases that
  // place their reference elsewhere, in feedback, a condition or the event.
  OVRule* rule = nullptr;
  auto ruleWith = [&](std::vector<ExpressionFromGUI> when, std::vector<OrderFormForActionCreation> actions) {
    rule = AddRule(x, "Check", std::move(when), std::move(actions));
    trial->LinkRule(rule);
  };
  auto newVariable = [&](const char* name) {
    return x.GetElement<OVTrialVariable>(uint32_t(AddVariable(OVTrialVariable::KindLocation, name, {"L", "R"})));
  };
  // Calling named creates the reference and returns the element to delete. The error must then
  // contain both where, the place that holds the reference, and says, the name of what was lost.
  struct Case {
    const char* kind;
    std::function<OVElement*()> named;  // an element, and what names it
    const char* where;
    const char* says;
  };
  // The lambdas run one at a time inside the loop, not while the table is built, so each starts
  // from the state that the previous pass cleaned up.
  const Case cases[] = {
      {"block",
       [&] {
         OVBlock* extra = AddBlock("Extra");
         ruleWith({}, {OVTest::Act(kActPresentBlock, int(extra->GetElementID()))});
         return extra;
       },
       "\"Check\"", ", names the block \"Extra\", which was deleted."},
      {"event",
       [&] {
         // The bonus event is linked to no trial; only the feedback action of "Only e1" refers to
         // it.
         auto* bonus = Add<OVEvent>(x, "Bonus");
         event->m_feedbackSet.AddFeedback(OVFeedback::AlwaysAtEventEnd).m_actionData =
             OVActionList{{OVTest::Act(kActPresentEvent, int(bonus->GetElementID()))}}.Encode();
         return bonus;
       },
       "event \"Only e1\"", ", names the event \"Bonus\", which was deleted."},
      {"tag set",
       [&] {
         auto* set = Add<OVTagSet>(x, "cond");
         const OVTag* tag = set->AddTag("con");
         MetaTFPredicate when;
         // The condition row carries two ids, the tag set's and the tag's. Deleting the set takes
         // away what both refer to, and the error is expected to name the set.
         when.m_rows = {OVTest::Crit(kExprMeasure, kMeasureTagCondition, kOpEqual, int(set->GetElementID()), -1,
                                     int(tag->GetElementID()))};
         trial->SetWhenToPresentData(when.Encode());
         return set;
       },
       "\"Only trial\"", ", names the tag set \"cond\", which was deleted."},
      {"response",
       [&] {
         // This uses up the fixture's own "right" response, so no later case may rely on it.
         ruleWith({OVTest::Crit(kExprMeasure, kMeasureLastResponse, kOpEqual, int(right->GetElementID()))}, {});
         return right;
       },
       "\"Check\"", ", names the response \"right\", which was deleted."},
      {"trial variable",
       [&] {
         OVTrialVariable* side = newVariable("Side");
         ruleWith({OVTest::Crit(kExprTrialLevel, -1, kOpEqual, 0, -1, int(side->GetElementID()))}, {});
         return side;
       },
       "\"Check\"", ", names the trial variable \"Side\", which was deleted."},
      {"tag set of the event's correct responses",
       [&] {
         auto* set = Add<OVTagSet>(x, "cue");
         // The event's correct responses are now looked up by tags of this set, and the next line
         // files a score type under the id of one of them.
         event->SetTagSetID_ForCorrectResponses(int(set->GetElementID()));
         event->SetScoreType(int32_t(set->AddTag("left")->GetElementID()), ScoreTypeAndChosenResponsesForGUI::NoResponse);
         return set;
       },
       "The Correct Response page of the event \"Only e1\"", " names the tag set \"cue\", which was deleted."},
      {"tag of the event's correct responses",
       [&] {
         auto* set = Add<OVTagSet>(x, "side");
         event->SetTagSetID_ForCorrectResponses(int(set->GetElementID()));
         set->AddTag("up");
         // Here the set and its tag "up" remain and only "down" is deleted, so the error has to
         // name the tag, not the set.
         OVTag* down = set->AddTag("down");
         event->SetScoreType(int32_t(down->GetElementID()), ScoreTypeAndChosenResponsesForGUI::NoResponse);
         return down;
       },
       "The Correct Response page of the event \"Only e1\"", " names the tag \"down\", which was deleted."},
      {"trial variable of an event's settings",
       [&] {
         OVTrialVariable* where = newVariable("Where");
         TestEventObject stored;
         // The reference sits in the text of the plug-in's stored settings, for example "variable
         // 12" for id 12, and not in a field of the event element.
         stored.text = wxString::Format("variable %u", where->GetElementID());
         event->SetPlugInData(Stored([&](wxDataOutputStream& o) { stored.OnSaveToFile(nullptr, o); }));
         return where;
       },
       "The event \"Only e1\"", " uses the trial variable \"Where\", which was deleted."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    OVElement* doomed = c.named();
    // Goes through the deletion manager, unlike the cleanup below, because the name of the deleted
    // element must still be known when the build reports the error.
    ASSERT_TRUE(OVDeletionMgr(nullptr, &x, doomed).HandleDeletion(OVDeletionMgr::Delete, false, true));
    wxString error;
    EXPECT_FALSE(Build(error));
    EXPECT_TRUE(error.Contains(c.where) && error.Contains(c.says)) << error;
    // A name is known in these cases, so an error that falls back to showing the id counts as a
    // failure.
    EXPECT_FALSE(error.Contains("(id")) << error;
    if (rule) x.DeleteElementAndPurgeLinks(rule);
    rule = nullptr;
    // Undoes what a case may have set on the event and the trial. A reference left behind would
    // make the next build report the wrong element.
    event->m_feedbackSet.Clear();
    event->SetPlugInData(settings);
    event->SetTagSetID_ForCorrectResponses(-1);
    trial->SetWhenToPresentData({});
  }

  // Reopened: the rule still names the block's id, whose name the file does not keep.
  ruleWith({}, {OVTest::Act(kActPresentBlock, int(AddBlock("Gone")->GetElementID()))});
  // The block is looked up by its name because the statement above kept only its id, inside the
  // rule's action.
  ASSERT_TRUE(OVDeletionMgr(nullptr, &x, x.GetElementsList(OVBlockType)->FindElement("Gone", nullptr))
                  .HandleDeletion(OVDeletionMgr::Delete, false, true));
  // Saving and loading gives a second experiment that holds the rule's id but not the name of the
  // deleted block, so the error can only speak of "a block".
  const std::vector<uint8_t> bytes = x.SerializeToBytes();
  OVExperiment reopened;
  wxString error;
  ASSERT_TRUE(reopened.LoadFromBytes(bytes.data(), bytes.size(), error)) << error;
  // The copy gets its own data path, so its options do not point at the fixture's file.
  reopened.GetRunOptions().SetSaveCollectedDataFlag(true, dir + "/reopened.txt");
  EXPECT_FALSE(Build(reopened, error));
  EXPECT_TRUE(error.Contains("\"Check\"") && error.Contains(", names a block that no longer exists.")) << error;
  EXPECT_FALSE(error.Contains("(id")) << error;
}

namespace {

// A tag on the trial applies to the rows of both its events, a tag on an event only to that
// event's row, and a set that nothing uses still gets a column.
TEST_F(ModelRun, EachTagSetIsAColumnHoldingTheRowsTag) {
  OVBlock* block = AddBlock("Stroop", 2);
  auto* trial = static_cast<OVTrial*>(block->GetUsedTrials().GetElementPtr(0));
  auto* second = static_cast<OVEvent*>(trial->GetUsedEvents().GetElementPtr(1));
  auto* trialSet = Add<OVTagSet>(x, "Congruence");
  auto* eventSet = Add<OVTagSet>(x, "Role");
  Add<OVTagSet>(x, "Unused");
  trial->GetUsedTags().AddChildElement(trialSet->AddTag("congruent"), 0);
  second->GetUsedTags().AddChildElement(eventSet->AddTag("target"), 0);
  wxString error;
  auto run = Build(error);
  ASSERT_TRUE(run) << error;
  ASSERT_TRUE(run->Run(false, false)) << run->GetResult().error;
  auto rows = ReadTable(run->GetResult().dataPath);
  ASSERT_EQ(rows.size(), 3u);
  // The tag sets take the last three columns, in the order in which they were created.
  const std::vector<std::string> last(rows[0].end() - 3, rows[0].end());
  EXPECT_EQ(last, (std::vector<std::string>{"Congruence", "Role", "Unused"}));
  EXPECT_EQ(std::vector<std::string>(rows[1].end() - 3, rows[1].end()),
            (std::vector<std::string>{"congruent", "", ""}));
  // Only the second event has the "target" tag, so "Role" is filled here and empty in the row
  // before, while "congruent" comes from the trial in both.
  EXPECT_EQ(std::vector<std::string>(rows[2].end() - 3, rows[2].end()),
            (std::vector<std::string>{"congruent", "target", ""}));
}

// Two picture lists, of 2 and 3 files, crossed: six presentations, each pair once, every item's
// event object loaded with its own file and scored by the item's correct responses.
TEST_F(ModelRun, CrossedListsPresentEveryPairOnceScoredByItem) {
  OVBlock* block = AddBlock("Lists", 0);
  OVTrial* trial = FirstTrial(block);
  auto* letters = Add<OVTagSet>(x, "Letter");
  letters->SetContext(OVTagSet::ContextEventsAndStimLists);
  auto* digits = Add<OVTagSet>(x, "Digit");
  digits->SetContext(OVTagSet::ContextEventsAndStimLists);
  // Makes a list whose items each have a real file on disk, a stimulus file element and a tag of
  // the item's own name. The tag columns then tell which item a row showed.
  auto list = [&](const wxString& name, OVTagSet* set, std::vector<std::string> items) {
    auto* l = Add<OVStimList>(x, name);
    for (auto& item : items) {
      const std::string path = dir + "/" + item + ".png";
      // The temporary stream creates the file and closes it at the end of the statement, so the
      // file exists before the build.
      std::ofstream(path) << "picture";
      auto* file = Add<OVStimFile>(x, item + ".png");
      file->Set(dir, item + ".png", 9001);
      OVStimList::Item& it = l->AddItem(item);
      it.m_stimFileID = file->GetElementID();
      it.m_tagIDs.push_back(set->AddTag(item)->GetElementID());
    }
    return l;
  };
  OVStimList* a = list("A", letters, {"a1", "a2"});
  OVStimList* b = list("B", digits, {"b1", "b2", "b3"});
  AddEvent(trial, "first")->SetStimListID(a->GetElementID());
  OVEvent* second = AddEvent(trial, "second");
  second->SetStimListID(b->GetElementID());
  // Score types and correct responses are now filed under item ids instead of applying to the
  // event as a whole.
  second->SetResponsesBasis(kBasisListItem);
  // b2 expects no response and b3, in the next line, expects "left". Nothing is set for b1, which
  // is why its row reads "(any)".
  second->SetScoreType(b->m_items[1].m_id, ScoreTypeAndChosenResponsesForGUI::NoResponse);
  second->LinkCorrectResponse(b->m_items[2].m_id, int32_t(left->GetElementID()));
  trial->SetListAccessConfiguration(kRandOncePerRun, kListCrossed);
  // Crossing 2 items with 3 gives 6 presentations.
  ASSERT_EQ(trial->GetReadOnlyReferenceToListAccess().PostExpansionItemCount(), 6u);

  wxString error;
  auto run = Build(error);
  ASSERT_TRUE(run) << error;
  // Gathers the file names from the event objects before the run. All five items must appear,
  // which shows that each was loaded with its own file.
  std::set<wxString> files;
  for (auto& slot : run->Setup().events) files.insert(wxFileName(slot.stimulusFiles.at(0)).GetFullName());
  EXPECT_EQ(files, (std::set<wxString>{"a1.png", "a2.png", "b1.png", "b2.png", "b3.png"}));
  ASSERT_TRUE(run->Run(false, false)) << run->GetResult().error;
  auto rows = ReadTable(run->GetResult().dataPath);
  // A header plus 6 presentations of 2 events each.
  ASSERT_EQ(rows.size(), 13u);
  // "Letter" and "Digit" were created in this order and are the last two columns.
  const size_t letter = rows[0].size() - 2, digit = rows[0].size() - 1, correctness = 11;
  std::set<std::string> pairs;
  // Steps by two because each presentation writes a row for "first" and then one for "second"; the
  // letter is read from the one and the digit from the other.
  for (size_t i = 1; i < rows.size(); i += 2) {
    pairs.insert(rows[i][letter] + rows[i + 1][digit]);
    const std::string& item = rows[i + 1][digit];
    // No input is scripted, so nobody answers: that is correct for b2 and counts as "NR" for the
    // other items.
    EXPECT_EQ(rows[i + 1][correctness], item == "b2" ? "C" : "NR") << item;
    EXPECT_EQ(rows[i + 1][correctness + 1], item == "b1" ? "(any)" : item == "b2" ? "(no response)" : "left") << item;
  }
  EXPECT_EQ(pairs, (std::set<std::string>{"a1b1", "a1b2", "a1b3", "a2b1", "a2b2", "a2b3"}));
}

// Takes one list from empty, to an item without a file, to a usable file item, and builds at each
// stage. The first two must be refused by name and the last must deliver its path.
TEST_F(ModelRun, ListsThatCannotRunAreRefusedWithTheirNames) {
  OVBlock* block = AddBlock("Lists", 0);
  OVEvent* e = AddEvent(FirstTrial(block), "shows");
  auto* list = Add<OVStimList>(x, "Faces");
  e->SetStimListID(list->GetElementID());
  wxString error;
  EXPECT_FALSE(Build(error));
  EXPECT_TRUE(error.Contains("\"Faces\" of the event \"shows\" has no items")) << error;
  list->SetListTypeID(300);
  list->AddItem("smile");  // a picture list item without a file
  EXPECT_FALSE(Build(error));
  EXPECT_TRUE(error.Contains("\"smile\"") && error.Contains("names no stimulus file")) << error;
  // Files added in the list editor are kept with their items and reach the event objects.
  list->SetListTypeID(300);
  // The item without a file has to go first, or the build would be refused again because of it.
  list->RemoveAndDestroyAllItems();
  const std::string path = dir + "/smile.png";
  std::ofstream(path) << "picture";
  list->AddFileItem(path);
  auto run = Build(error);
  ASSERT_TRUE(run) << error;
  // One list item gives one event object, even though the trial has a single event that refers to
  // the list.
  ASSERT_EQ(run->Setup().events.size(), 1u);
  EXPECT_EQ(run->Setup().events[0].stimulusFiles.at(0), wxString(path));
}

// Text, passage and code items reach one event object each as its text; an item the plug-in
// refuses stops the run naming the event and the item.
TEST_F(ModelRun, TextListItemsReachTheirEventObjects) {
  OVBlock* block = AddBlock("Lists", 0);
  OVTrial* trial = FirstTrial(block);
  OVEvent* e = AddEvent(trial, "words");
  for (int type : {330, 340, 1000}) {
    SCOPED_TRACE(type);
    auto* list = Add<OVStimList>(x, wxString::Format("L%d", type));
    list->SetListTypeID(type);
    // The item with a line break must reach the event object unchanged, unlike in the data file,
    // where breaks become spaces.
    for (const char* item : {"alpha", "two\nlines", "7"}) list->AddItem(item);
    // Replaces the list of the previous pass. The earlier lists stay in the experiment, but no
    // event refers to them.
    e->SetStimListID(list->GetElementID());
    wxString error;
    auto run = Build(error);
    ASSERT_TRUE(run) << error;
    std::vector<wxString> texts;
    // The cast is to a reference, so an instance that is not a test event object throws and fails
    // the test instead of giving a null pointer.
    for (auto& slot : run->Setup().events) texts.push_back(dynamic_cast<TestEventObject&>(*slot.instance).text);
    EXPECT_EQ(texts, (std::vector<wxString>{"alpha", "two\nlines", "7"}));
  }
  auto* refused = Add<OVStimList>(x, "Refused");
  // The first item is accepted, so the error has to single out the second one and not merely blame
  // the list.
  refused->AddItem("fine");
  refused->AddItem("refused");
  e->SetStimListID(refused->GetElementID());
  wxString error;
  EXPECT_FALSE(Build(error));
  EXPECT_TRUE(error.Contains("\"words\"") && error.Contains("\"refused\"")) << error;
}

// The header's column of a data table.
size_t Column(const std::vector<std::vector<std::string>>& rows, const std::string& header) {
  auto at = std::find(rows.at(0).begin(), rows.at(0).end(), header);
  // A missing header is recorded as a failure but does not stop the caller; the value returned is
  // then the number of headers, one past the last column. An empty table makes at(0) throw.
  EXPECT_NE(at, rows[0].end()) << header;
  return size_t(at - rows[0].begin());
}

// Each row names the item its event showed; a file item by its file's name. Runs without lists
// have no such column.
TEST_F(ModelRun, EachRowNamesTheListItemItShowed) {
  OVBlock* block = AddBlock("Lists", 0);
  OVTrial* trial = FirstTrial(block);
  auto* words = Add<OVStimList>(x, "Words");
  for (const char* w : {"one", "two\tlines\nhere"}) words->AddItem(w);
  auto* pictures = Add<OVStimList>(x, "Pictures");
  pictures->SetListTypeID(300);
  // The two files lie in different folders, so the expected "a.png" and "b.png" show that only the
  // file's name is written and not its path.
  for (const char* f : {"/p/a.png", "/q/b.png"}) {
    wxFileName::Mkdir(dir + wxFileName(f).GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    std::ofstream(dir + f) << "picture";
    pictures->AddFileItem(dir + f);
  }
  AddEvent(trial, "fixed");
  AddEvent(trial, "word")->SetStimListID(words->GetElementID());
  AddEvent(trial, "picture")->SetStimListID(pictures->GetElementID());
  wxString error;
  auto run = Build(error);
  ASSERT_TRUE(run) << error;
  ASSERT_TRUE(run->Run(false, false)) << run->GetResult().error;
  auto rows = ReadTable(run->GetResult().dataPath);
  // A header plus 2 presentations of 3 events: the lists advance together and are not crossed
  // here.
  ASSERT_EQ(rows.size(), 7u);
  const size_t item = Column(rows, "ListItem");
  EXPECT_EQ(item, Column(rows, "CumulativeTime") + 1) << "first after the fixed columns";
  std::vector<std::string> shown;
  for (size_t i = 1; i < rows.size(); ++i) shown.push_back(rows[i][item]);
  // The fixed event leaves the column empty. The tab and the line break in the second word become
  // spaces, since either would split the row of a tab-separated file.
  EXPECT_EQ(shown, (std::vector<std::string>{"", "one", "a.png", "", "two lines here", "b.png"}));

  words->m_items.clear();
  AddBlock("Plain");
  x.GetRunOptions().SetSaveCollectedDataFlag(true, dir + "/plain.txt");
  // Takes the list events out of the trial. The lists themselves remain in the experiment, so the
  // missing column below shows that their use counts and not their existence.
  trial->GetUsedEvents().RemoveAllElements();
  AddEvent(trial, "fixed again");
  run = Build(error);
  ASSERT_TRUE(run) << error;
  ASSERT_TRUE(run->Run(false, false)) << run->GetResult().error;
  rows = ReadTable(run->GetResult().dataPath);
  EXPECT_EQ(std::count(rows.at(0).begin(), rows[0].end(), "ListItem"), 0);
}

// Lists of every type drive their events: each item one presentation, named in its row. The
// test plug-in stands in for each type's event plug-in; the text, passage and code items reach
// its event objects as their text, the files as their stimulus files.
TEST_F(ModelRun, ListsOfEveryTypeGiveOnePresentationPerItem) {
  OVBlock* block = AddBlock("Lists", 0);
  struct Case {
    int type;
    std::vector<std::string> items;  // files for file lists
  } cases[] = {
      {330, {"red", "green"}},          {340, {"The cat\nsat.", "It ran."}},
      {341, {"fast", "words"}},         {1000, {"7", "255"}},
      {300, {"a.png", "b.png"}},        {311, {"tone.wav", "noise.wav"}},
      {320, {"clip.mp4", "other.mp4"}},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    // Lets the test plug-in answer for this type's number, which also serves as the event's
    // plug-in id below.
    standIns.insert(c.type);
    auto* trial = Add<OVTrial>(x, wxString::Format("trial %d", c.type));
    block->LinkChild(trial);
    auto* list = Add<OVStimList>(x, wxString::Format("list %d", c.type));
    list->SetListTypeID(c.type);
    for (const std::string& item : c.items) {
      if (OVStimList::IsFileListType(c.type)) {
        std::ofstream(dir + "/" + item) << "stimulus";
        list->AddFileItem(dir + "/" + item);
      } else {
        list->AddItem(wxString::FromUTF8(item.c_str()));
      }
      std::string shown = item;
      // The data file writes a line break as a space, so "The cat\nsat." is expected as "The cat
      // sat."; the item itself keeps its break.
      std::replace(shown.begin(), shown.end(), '\n', ' ');
      expected.push_back(std::to_string(c.type) + " " + shown);
    }
    // The event is named after its type, so a row reads as type and item, for example "330 red".
    OVEvent* e = AddEvent(trial, wxString::Format("%d", c.type), c.type);
    e->SetStimListID(list->GetElementID());
    e->m_timeLimitMs = 1;
  }
  wxString error;
  auto run = Build(error);
  ASSERT_TRUE(run) << error;
  std::vector<std::string> objects;
  // Describes each object by its file if it has one and by its text otherwise. Only the count is
  // compared below; the rows check which item was shown.
  for (auto& slot : run->Setup().events)
    objects.push_back(slot.stimulusFiles.empty()
                          ? std::string(dynamic_cast<TestEventObject&>(*slot.instance).text.utf8_str())
                          : std::string(wxFileName(slot.stimulusFiles[0]).GetFullName().utf8_str()));
  EXPECT_EQ(objects.size(), expected.size()) << "one event object per item";
  ASSERT_TRUE(run->Run(false, false)) << run->GetResult().error;
  auto rows = ReadTable(run->GetResult().dataPath);
  const size_t event = Column(rows, "EventName"), item = Column(rows, "ListItem");
  std::vector<std::string> presented;
  for (size_t i = 1; i < rows.size(); ++i) presented.push_back(rows[i][event] + " " + rows[i][item]);
  // The comparison includes the order, so trials must follow the block and items must follow their
  // list.
  EXPECT_EQ(presented, expected);
}

// Sublists draw their share of the list's items at random, once per run or once per participant
// group, and tag what they drew; a list following another's sublists draws the same positions.
TEST_F(ModelRun, SublistsTagTheItemsTheyDrewPerRunOrPerGroup) {
  OVBlock* block = AddBlock("Lists", 0);
  OVTrial* trial = FirstTrial(block);
  auto* status = Add<OVTagSet>(x, "Status");
  status->SetContext(OVTagSet::ContextEventsAndStimLists);
  OVTag* old = status->AddTag("old");
  OVTag* fresh = status->AddTag("new");
  auto* side = Add<OVTagSet>(x, "Side");
  side->SetContext(OVTagSet::ContextEventsAndStimLists);
  OVTag* left = side->AddTag("left");
  // Builds ten items named by prefix and position, w0 to w9 or f0 to f9, so that equal positions
  // in the two lists can be compared.
  auto list = [&](const wxString& name, const char* prefix) {
    auto* l = Add<OVStimList>(x, name);
    for (int i = 0; i < 10; ++i) l->AddItem(wxString::Format("%s%d", prefix, i));
    return l;
  };
  OVStimList* warden = list("Warden", "w");
  OVStimList* follower = list("Follower", "f");
  // A share of 0.4 of ten items is 4, and the second sublist takes 4 more.
  warden->CreateSublist("Old", 0.4);
  warden->CreateSublist("New", 0.4);  // 2 of the 10 items are drawn by neither
  // This is a copy, so the tags set in it take effect only when SetSublistInfoForIndex writes the
  // entries back.
  std::vector<GuiInfoForSublist> subs = warden->GetAllSublists();
  subs[0].m_tagId = old->GetElementID();
  subs[1].m_tagId = fresh->GetElementID();
  warden->SetSublistInfoForIndex(0, "Old", subs[0]);
  warden->SetSublistInfoForIndex(1, "New", subs[1]);
  // w0 gets one tag from the set the sublists write and one from another set. The draw decides the
  // first, but the "left" of "Side" must stay whatever is drawn.
  warden->m_items[0].m_tagIDs = {old->GetElementID(), left->GetElementID()};  // typed tags
  ASSERT_TRUE(follower->SyncSublistsToGivenStimList(warden));
  for (OVStimList* l : {warden, follower}) {
    OVEvent* e = AddEvent(trial, l->GetName());
    e->SetStimListID(l->GetElementID());
    e->m_timeLimitMs = 1;
  }

  // item -> its Status tag, for one run with the given seed.
  auto draw = [&](unsigned long long seed) {
    x.GetRunOptions().SetRandomSeed(seed);
    x.GetRunOptions().SetSaveCollectedDataFlag(true, dir + "/sub.txt");
    wxString error;
    auto run = Build(error);
    EXPECT_TRUE(run) << error;
    std::map<std::string, std::string> tags;
    if (!run || !run->Run(false, false)) return tags;
    auto rows = ReadTable(run->GetResult().dataPath);
    const size_t item = Column(rows, "ListItem"), tag = Column(rows, "Status"), sideTag = Column(rows, "Side");
    for (size_t i = 1; i < rows.size(); ++i) {
      // emplace refuses a key that is already there, so an item shown twice is caught here.
      EXPECT_TRUE(tags.emplace(rows[i][item], rows[i][tag]).second) << "each item once: " << rows[i][item];
      if (rows[i][item] == "w0") {
        EXPECT_EQ(rows[i][sideTag], "left") << "the item's other tags stay";
      }
    }
    return tags;
  };
  std::map<std::string, std::string> first = draw(1);
  // Ten items of each list, all with different names.
  ASSERT_EQ(first.size(), 20u);
  std::map<std::string, int> counts;
  for (int i = 0; i < 10; ++i) {
    const std::string w = "w" + std::to_string(i), f = "f" + std::to_string(i);
    ++counts[first[w]];
    EXPECT_EQ(first[w], first[f]) << "the follower draws the warden's positions: " << i;
  }
  // 4 items from each sublist and 2 without a tag make up the ten.
  EXPECT_EQ(counts, (std::map<std::string, int>{{"", 2}, {"new", 4}, {"old", 4}}));
  bool differs = false;
  // A different seed might give the same draw by chance, so up to four seeds are tried and one
  // difference is enough.
  for (unsigned long long seed = 2; seed < 6 && !differs; ++seed) differs = draw(seed) != first;
  EXPECT_TRUE(differs) << "per run: another seed, another draw";

  // From here on the draw is tied to the participant group. The group option does not change
  // between the calls, so every seed must give the same tags.
  warden->SetSublistRandomizationType(1);
  const std::map<std::string, std::string> group = draw(1);
  for (unsigned long long seed = 2; seed < 6; ++seed) EXPECT_EQ(draw(seed), group) << "per group: " << seed;
}

// "Expand Events That Use Lists" writes out what a run presents: each presentation a trial, each
// list event an event with its item's text or file, its correct responses and its tags. A run of
// the expanded copy presents the same stimuli in the same order, scored the same way.
TEST_F(ModelRun, ExpandedExperimentHoldsTheSamePresentations) {
  // The copy's event elements create their plug-in objects outside Build and need this lookup. It
  // is static and captures the fixture, so it is cleared at the end of the test.
  OVEvent::SetEventPlugInLookup(
      [this](int id) -> OrvaneSDK::OVSdkEventPlugin* { return id == 9001 ? &evPlugin : nullptr; });
  OVBlock* block = AddBlock("Lists", 0);
  OVTrial* trial = FirstTrial(block);
  auto* kind = Add<OVTagSet>(x, "Kind");
  kind->SetContext(OVTagSet::ContextEventsAndStimLists);
  auto* words = Add<OVStimList>(x, "Words");
  for (const char* w : {"cat", "dog", "owl"}) words->AddItem(w);
  // Only "dog" has a tag of its own. The event's tag "word" comes from the same set, so the rows
  // show which of the two wins.
  words->m_items[1].m_tagIDs.push_back(kind->AddTag("mammal")->GetElementID());
  auto* pictures = Add<OVStimList>(x, "Pictures");
  pictures->SetListTypeID(300);
  for (const char* f : {"left.png", "right.png"}) {
    std::ofstream(dir + "/" + f) << "picture";
    pictures->AddFileItem(dir + "/" + f);
  }
  AddEvent(trial, "fixation");
  OVEvent* word = AddEvent(trial, "word");
  word->SetStimListID(words->GetElementID());
  // "cat" expects no response and "dog", in the next line, expects "left"; "owl" has no setting of
  // its own.
  word->SetScoreType(words->m_items[0].m_id, ScoreTypeAndChosenResponsesForGUI::NoResponse);
  word->LinkCorrectResponse(words->m_items[1].m_id, int32_t(left->GetElementID()));
  word->GetUsedTags().AddChildElement(kind->AddTag("word"), 0);
  AddEvent(trial, "picture")->SetStimListID(pictures->GetElementID());
  trial->SetListAccessConfiguration(0, kListCrossed);
  AddBlock("Plain");

  // Each row as (stimulus, correct responses, tag), the stimulus being what the event showed.
  auto shown = [&](OVExperiment& e, const std::string& name) {
    e.GetRunOptions().SetSaveCollectedDataFlag(true, dir + "/" + name);
    e.GetRunOptions().SetRandomSeed(3);
    wxString error;
    auto run = Build(e, error);
    std::vector<std::string> out;
    EXPECT_TRUE(run) << error;
    if (!run) return out;
    std::map<int, std::string> stimulusOfSlot;
    for (size_t i = 0; i < run->Setup().events.size(); ++i) {
      const OVRunEventObject& slot = run->Setup().events[i];
      stimulusOfSlot[int(i)] = !slot.stimulusFiles.empty()
                                   ? std::string(wxFileName(slot.stimulusFiles[0]).GetFullName().utf8_str())
                                   : std::string(dynamic_cast<TestEventObject&>(*slot.instance).text.utf8_str());
    }
    EXPECT_TRUE(run->Run(false, false)) << run->GetResult().error;
    auto rows = ReadTable(run->GetResult().dataPath);
    const size_t event = Column(rows, "EventName"), correct = Column(rows, "CorrectResponses"),
                 tag = Column(rows, "Kind");
    // Searched directly and not through Column, because the expanded copy has no such column and
    // Column would count that as a failure.
    const auto item = std::find(rows[0].begin(), rows[0].end(), "ListItem");
    for (size_t i = 1; i < rows.size(); ++i) {
      std::string stimulus = item != rows[0].end() ? rows[i][size_t(item - rows[0].begin())] : std::string();
      if (stimulus.empty()) {
        // The expanded copy's events: each shows its own text or file.
        OVEvent* ev = static_cast<OVEvent*>(e.GetElementsList(OVEventType)->FindElement(rows[i][event], nullptr));
        // The event's own file comes first, then the text of its plug-in object.
        stimulus = ev && ev->GetNumberOfUsedStimFiles() ? std::string(ev->GetStimFile(0)->GetFileName().utf8_str())
                   : ev && ev->GetSdkObject()
                       ? std::string(dynamic_cast<TestEventObject&>(*ev->GetSdkObject()).text.utf8_str())
                       : std::string();
        // An event with neither file nor text is represented by its name.
        if (stimulus.empty()) stimulus = rows[i][event];
      }
      out.push_back(stimulus + " | " + rows[i][correct] + " | " + rows[i][tag]);
    }
    return out;
  };
  const std::vector<std::string> original = shown(x, "original.txt");
  ASSERT_EQ(original.size(), 19u) << "6 crossed presentations of 3 events, and the plain block";
  // Each presentation gives three rows, and "cat" is shown with both pictures before "dog" comes.
  // Index 1 is therefore the first "cat" and index 7 the first "dog", whose own tag takes
  // precedence over the event's "word".
  EXPECT_EQ(original[1], "cat | (no response) | word");
  EXPECT_EQ(original[7], "dog | left | mammal");

  // The caller owns the expanded copy, hence the smart pointer.
  std::unique_ptr<OVExperiment> expanded(x.GetExpandedExperiment());
  ASSERT_TRUE(expanded);
  const OVElementsList& trials = *expanded->GetElementsList(OVTrialType);
  for (unsigned i = 0; i < trials.Size(); ++i)
    EXPECT_TRUE(static_cast<OVTrial*>(trials[i])->GetUsedStimListIDs().empty()) << "no list event is left";
  EXPECT_EQ(shown(*expanded, "expanded.txt"), original);
  EXPECT_EQ(FirstTrial(x.GetElement<OVBlock>(block->GetElementID()))->GetName(), "Lists trial")
      << "the source experiment is unchanged";

  // An item the plug-in refuses: no copy, and the reason is logged.
  words->AddItem("refused");
  // Silences logging until the end of the scope, since the refusal below logs its reason.
  wxLogNull quiet;
  EXPECT_EQ(x.GetExpandedExperiment(), nullptr);
  OVEvent::SetEventPlugInLookup(nullptr);
}

}  // namespace

// One variable supplies the event's time limit and the other is defined but used by no trial. Both
// are marked to be saved, so both get a column.
TEST_F(ModelRun, TrialVariablesOfTheModelDriveTheRun) {
  OVBlock* b = AddBlock("B");
  b->m_loopingMode = OVBlock::LoopNTimes;
  b->m_loopCount = 3;
  auto* delay = new OVTrialVariable(&x, OVTrialVariable::KindTimeLimit);
  delay->SetName("Delay");
  // The limits are 30 and 10 ms in this order, which the saved column has to follow.
  for (int ms : {30, 10}) delay->GetVariable()->AddValue(new Tavrel::Var::IntSingleLevel(ms));
  delay->SetSaveToDataFlag(true);
  x.AddNewElement(delay);
  auto* place = new OVTrialVariable(&x, OVTrialVariable::KindLocation);
  place->SetName("Place");
  // This local level hides the fixture's response of the same name for the rest of the test.
  auto* left = new Tavrel::Var::LocationSingleLevel(0);
  left->SetName("Left side");
  left->SetX(-200);
  place->GetVariable()->AddValue(left);
  place->SetSaveToDataFlag(true);
  x.AddNewElement(place);
  auto* e = static_cast<OVEvent*>(
      static_cast<OVTrial*>(b->GetUsedTrials().GetElementPtr(0))->GetUsedEvents().GetElementPtr(0));
  e->m_endOnTimeLimit = true;
  e->m_timeLimitKind = OVEvent::VariableTimeLimit;
  e->m_timeLimitVariableID = delay->GetElementID();

  wxString error;
  auto run = Build(error);
  ASSERT_TRUE(run) << error;
  ASSERT_EQ(run->Plan().variables.size(), 2u);
  // Only X was set, so the plan's point for "Place" has 0 as its second coordinate.
  EXPECT_EQ(run->Plan().variables[1].points, (std::vector<std::pair<int, int>>{{-200, 0}}));
  ASSERT_TRUE(run->Run(false, false)) << run->GetResult().error;
  // Three loops over two levels: 30, 10 and then 30 again from the start.
  EXPECT_EQ(DataColumn(run->GetResult().dataPath, "Delay"), (std::vector<std::string>{"30", "10", "30"}));
  // No event is placed by "Place": no trial uses it, so its column stays empty.
  EXPECT_EQ(DataColumn(run->GetResult().dataPath, "Place"), (std::vector<std::string>{"", "", ""}));
}

// One rule runs after each of four trials and performs two actions in order, so the second sees
// what the first has just changed.
TEST_F(ModelRun, RulesChangeParametersThatTheDataFileShows) {
  OVBlock* b = AddBlock("B");
  b->m_loopingMode = OVBlock::LoopNTimes;
  b->m_loopCount = 4;
  auto params = x.GetParameters();
  OrderFormForParameterCreation score("Score", OVParameter::Counter);
  score.m_initialCounterValue = 5;
  // The maximum lies where the second addition would pass it: 5 + 2 = 7, then 7 + 2 = 9 is held at
  // 8.
  score.m_hasMaximum = true;
  score.m_maximum = 8;
  score.m_saveToDataFile = true;
  ASSERT_TRUE(params->AddNewItem(score));
  OrderFormForParameterCreation note("Note", OVParameter::Text);
  note.m_initialText = "start";
  note.m_saveToDataFile = true;
  ASSERT_TRUE(params->AddNewItem(note));
  // Saving to the data file is not requested for this parameter, so it must not appear in the
  // header.
  OrderFormForParameterCreation hidden("Hidden", OVParameter::Counter);
  ASSERT_TRUE(params->AddNewItem(hidden));
  // The first action adds 2 to "Score" and the second appends the new score to "Note". In the
  // opposite order the first note would be "start5" and not "start7".
  FirstTrial(b)->LinkRule(AddRule(x, "count", {OVTest::Crit(kExprAlways, -1, -1, -1)},
                                  {OVTest::Act(kActParameter, -1, -1, 3, 2102, 2, "Score"),
                                   OVTest::Act(kActParameterFromParameter, -1, -1, 7, 2104, -1, "Note", "Score")}));

  wxString error;
  auto run = Build(error);
  ASSERT_TRUE(run) << error;
  ASSERT_TRUE(run->Run(false, false)) << run->GetResult().error;
  // Each row shows the value once its trial's rule has run, so the last row holds the final one.
  EXPECT_EQ(DataColumn(run->GetResult().dataPath, "Score"), (std::vector<std::string>{"7", "8", "8", "8"}));
  // The score is appended after it was changed and held at its maximum: 7 once and then 8 three
  // times.
  EXPECT_EQ(DataColumn(run->GetResult().dataPath, "Note"),
            (std::vector<std::string>{"start7", "start78", "start788", "start7888"}));
  const auto header = ReadTable(run->GetResult().dataPath).at(0);
  EXPECT_EQ(std::count(header.begin(), header.end(), "Hidden"), 0);
}

// A rule that always fires moves one variable to its next level and sets another to a fixed one.
// Unlike the parameters in the test above, a level moved by the rule first shows in the following
// trial's row.
TEST_F(ModelRun, RulesMoveManualTrialLevels) {
  OVBlock* b = AddBlock("B");
  b->m_loopingMode = OVBlock::LoopNTimes;
  b->m_loopCount = 4;
  const int side = AddVariable(OVTrialVariable::KindLocation, "Side", {"Left", "Right", "Middle"});
  const int ink = AddVariable(OVTrialVariable::KindColor, "Ink", {"Red", "Blue"});
  FirstTrial(b)->LinkRule(AddRule(x, "move", {OVTest::Crit(kExprAlways, -1, -1, -1)},
                                  {OVTest::Act(kActTrialLevel, side, -1, kTrialLevelNext),
                                   OVTest::Act(kActTrialLevel, ink, -1, kTrialLevelSpecific, -1, 2)}));
  wxString error;
  auto run = Build(error);
  ASSERT_TRUE(run) << error;
  ASSERT_TRUE(run->Run(false, false)) << run->GetResult().error;
  // Without wraparound the last level stays; "Set trial level" counts from 1.
  EXPECT_EQ(DataColumn(run->GetResult().dataPath, "Side"),
            (std::vector<std::string>{"Left", "Right", "Middle", "Middle"}));
  // The first row still has the initial "Red". The rule then asks for level 2, which is "Blue",
  // and asking for it again changes nothing.
  EXPECT_EQ(DataColumn(run->GetResult().dataPath, "Ink"), (std::vector<std::string>{"Red", "Blue", "Blue", "Blue"}));
}
