// The trial editor on real windows, opened through the launcher as the experiment window opens it:
// list access with its count and diagram, event randomisation, pacing, restart limit, tags, codes
// this version does not know, number fields, a locked experiment, and runs of what it stored.
#include "ExperimentCanvas.h"
#include "ExperimentWindowHarness.h"
#include "ControlEvents.h"
#include "FriendToElementDialogs.h"
#include "OVListCtrlBTE.h"
#include "OVEditTrialDlg.h"
#include "OVSimpleListView.h"
#include "OVTagsGrid.h"
#include "Screenshot.h"
#include "WhenModal.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

#include "DataTable.h"
#include "LogCapture.h"
#include "ExperimentBuilding.h"
#include "ScriptedRun.h"
#include "TestPlugIns.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <fstream>
#include <set>

// Tests build trials, events and lists in a shared experiment, open the trial editor modally
// through the launcher, and work its controls from a callback that runs while the dialog is up.
// After it closes they check what the trial stored, and several then run the experiment with test
// plug-ins and read the data file back. Trials that are to run are linked to a block first. The
// editor window is reused from one edit to the next, so state left over from an earlier trial is
// part of what is tested. The last test goes through a real experiment window and mouse instead.
WX_TEST_ENVIRONMENT_GUI();

namespace {
using namespace Orvane;
using ovtest::Choose;
using ovtest::Pick;
using ovtest::Press;
using ovtest::TestEventObject;
using ovtest::Tick;

class TrialEditor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    wxInitAllImageHandlers();
    wxDialogPersistentPosition::UsePersistence(false);
    OVEditTrialDlg::Register();
  }

  void SetUp() override {
    m_oldLog = wxLog::SetActiveTarget(m_log = new ovtest::CaptureLog);
    frame = new wxFrame(nullptr, wxID_ANY, "experiment");
    trials = new OVSimpleListView(frame, wxID_ANY);
    trials->InitColumns();
    x.GetRunOptions().SetSaveCollectedDataFlag(true, dir + "/run.txt");
    // A fixed seed makes random orders repeatable, so checks on shuffled runs do not pass or fail
    // by chance.
    x.GetRunOptions().SetRandomSeed(5);
  }
  void TearDown() override {
    // The editor is only hidden after an edit, so it outlives each Edit call and is destroyed
    // here, ahead of the frame.
    if (auto* editor = OVEditTrialDlg::GetSingletonEditor(nullptr, nullptr, false, false, false)) editor->Destroy();
    frame->Destroy();
    // Top-level windows are deleted in idle time after Destroy. Pumping lets that happen while the
    // capture log is still in place.
    ovtest::PumpFor(20);
    delete wxLog::SetActiveTarget(m_oldLog);
  }

  // The trial enters the experiment and the view together, so a row number in the view is also the
  // order in which trials were added here.
  OVTrial* AddTrial(const wxString& name) {
    auto* t = Add<OVTrial>(x, name);
    trials->AppendWithData(name, static_cast<OVElement*>(t));
    return t;
  }
  // Plug-in 9001 is the one id that the lookup in Run answers, so an event with another id could
  // not be presented. The 5 ms limit keeps runs short. Events are linked in call order, which is
  // their order in the trial.
  OVEvent* AddEvent(OVTrial* trial, const wxString& name) {
    auto* e = Add<OVEvent>(x, name);
    e->SetPlugInID(9001);
    TestEventObject stored;
    e->SetPlugInData(Stored([&](wxDataOutputStream& o) { stored.OnSaveToFile(nullptr, o); }));
    e->m_timeLimitMs = 5;
    e->m_recordResponse = true;
    trial->LinkChild(e);
    return e;
  }
  // A picture list whose items carry a tag each, for the columns of the data file.
  OVStimList* AddList(const wxString& name, const std::vector<std::string>& items) {
    // The set's name becomes a column of the data file: list "L1" is read back as "L1 item".
    auto* set = Add<OVTagSet>(x, name + " item");
    set->SetContext(OVTagSet::ContextEventsAndStimLists);
    auto* list = Add<OVStimList>(x, name);
    for (const auto& item : items) {
      // The picture file really exists on disk, under the directory and name that the stimulus
      // file element is given below.
      std::ofstream(dir + "/" + item + ".png") << "picture";
      auto* file = Add<OVStimFile>(x, item + ".png");
      file->Set(dir, item + ".png", 9001);
      OVStimList::Item& it = list->AddItem(item);
      it.m_stimFileID = file->GetElementID();
      // Every item gets a tag of its own name, so "a1" in the list's column tells which item was
      // presented.
      it.m_tagIDs.push_back(set->AddTag(item)->GetElementID());
    }
    return list;
  }
  // Makes one event per list and links the trial to a new block so that it can run. {{"a1", "a2"},
  // {"b1", "b2", "b3"}} gives L1 with two items for the first event and L2 with three for the
  // second.
  OVTrial* TrialWithLists(std::vector<std::vector<std::string>> lists) {
    OVTrial* t = AddTrial("Pairs");
    Add<OVBlock>(x, "Lists")->LinkChild(t);
    for (size_t i = 0; i < lists.size(); ++i) {
      const wxString name = wxString::Format("L%zu", i + 1);
      AddEvent(t, "shows " + name)->SetStimListID(AddList(name, lists[i])->GetElementID());
    }
    return t;
  }

  // Opens the editor on row `row` through the launcher and acts once it is up; true when it ended
  // with OK.
  bool Edit(int row, const std::function<void(OVEditTrialDlg&)>& act) {
    trials->DeselectAllItems();
    trials->SetSelection(row);
    // Set up before the launch, because the launcher does not return until the dialog has ended.
    ovtest::WhenModal<OVEditTrialDlg>([act](OVEditTrialDlg* d) {
      // Runs the update-UI handlers now rather than at idle time, so that enabled states are
      // current when act looks at them.
      d->UpdateWindowUI(wxUPDATE_UI_RECURSE);
      act(*d);
      // A dialog that act left open, or whose OK was refused, is cancelled here; otherwise the
      // modal loop would never end. Edit then returns false.
      if (d->IsModal()) d->EndModal(wxID_CANCEL);
    });
    return FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditTrialDlg>(
        frame, &x, trials, false, false, -1, 0, {});
  }

  // Builds x into a fresh compiled experiment and runs it. The result is null when either step
  // fails, with the reason in error.
  std::unique_ptr<OVCompiledExperiment> Run(wxString& error) {
    auto run = std::make_unique<OVCompiledExperiment>(boost::function<void(bool, bool)>());
    OVPlugInLookup lookup;
    // The lookups hand out pointers to fixture members, which outlive the run. An unknown event
    // id, and any input id, gets null.
    lookup.event = [this](int id) -> OrvaneSDK::OVSdkEventPlugin* { return id == 9001 ? &plugIn : nullptr; };
    lookup.input = [](int) -> OrvaneSDK::OVSdkInputPlugin* { return nullptr; };
    lookup.presenter = [this] { return &presenter; };
    run->SetPlugInLookup(lookup);
    // The build comes first, and the short circuit keeps a failed build from being run.
    if (!x.InstructCompiledExperimentBuilderToBuild(*run, error) || !run->Run(false, false)) {
      if (run) error += run->GetResult().error;
      run.reset();
    }
    return run;
  }
  // A failed run is reported here and gives an empty table, so callers assert the number of rows
  // before they read rows[0].
  std::vector<std::vector<std::string>> RunRows() {
    wxString error;
    auto run = Run(error);
    EXPECT_TRUE(run) << error;
    return run ? ovtest::ReadTable(run->GetResult().dataPath) : std::vector<std::vector<std::string>>{};
  }
  // A missing name gives header.size(), one past the last column. Callers compare with the
  // header's size before indexing.
  static size_t Column(const std::vector<std::string>& header, const std::string& name) {
    return size_t(std::find(header.begin(), header.end(), name) - header.begin());
  }

  OVExperiment x;
  std::string dir = ovtest::TempDir();
  ovtest::TestEventPlugin plugIn;
  ovtest::TestPresenter presenter;
  wxFrame* frame = nullptr;
  OVSimpleListView* trials = nullptr;
  ovtest::CaptureLog* m_log = nullptr;
  wxLog* m_oldLog = nullptr;
};

// Two lists of 2 and 3 pictures: the many-list page, its count and diagram follow each choice at
// once; Crossed is stored and the run presents every pair once, tagged by its items.
TEST_F(TrialEditor, TwoListsShowTheManyListPageAndCrossedRunsEveryPairOnce) {
  OVTrial* trial = TrialWithLists({{"a1", "a2"}, {"b1", "b2", "b3"}});
  // Starts from Paired, so the Crossed found after OK must have come from the dialog.
  trial->SetListAccessConfiguration(0, ListAccessHelper::Paired);
  ASSERT_TRUE(Edit(0, [&](OVEditTrialDlg& d) {
    EXPECT_EQ(d.GetListAccessBook()->GetSelection(), OVEditTrialDlg::kManyListsPage);
    EXPECT_EQ(d.GetManyListPairingBox()->GetLabel(),
              "The trial is linked to events that use 2 stimulus lists. List access is:");
    // With lists of 2 and 3 items, pairing 0 counts the shorter list (2), pairing 1 the longer (3)
    // and pairing 2 the product (2 x 3 = 6). Each pairing has two diagrams, one for shuffle 0 and
    // one for the other codes. The last row stays selected, so shuffle 0 with pairing 2 is what OK
    // stores.
    struct Case {
      int shuffle, pairing;
      const char* count;
      int diagram;
    } cases[] = {{0, 0, "2", 2}, {62, 0, "2", 3}, {0, 1, "3", 4}, {63, 1, "3", 5}, {61, 2, "6", 1}, {0, 2, "6", 0}};
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.shuffle << "/" << c.pairing);
      Pick(d.ShuffleRadio(true, c.shuffle));
      Pick(d.PairingRadio(true, c.pairing));
      EXPECT_EQ(d.GetManyListCountText()->GetLabel(), c.count);
      EXPECT_EQ(d.GetDiagramBook()->GetSelection(), c.diagram);
      EXPECT_EQ(d.SetHasRandomFunctor_BLK_TRL(), c.shuffle != 0);
    }
    d.GetNotebook()->SetSelection(1);
    ovtest::SaveScreenshot(&d, "trial_editor_list_access_many");
    Press(&d, wxID_OK);
  }));
  const ListAccessHelper& access = trial->GetReadOnlyReferenceToListAccess();
  EXPECT_EQ(access.WhenToShuffle(), 0);
  EXPECT_EQ(access.ListAccessType(), ListAccessHelper::Crossed);
  EXPECT_EQ(access.PostExpansionItemCount(), 6u);
  EXPECT_TRUE(x.IsModified());

  auto rows = RunRows();
  ASSERT_EQ(rows.size(), 13u);  // header and two events for each of six presentations
  const size_t l1 = Column(rows[0], "L1 item"), l2 = Column(rows[0], "L2 item");
  ASSERT_LT(l2, rows[0].size());
  std::vector<std::string> pairs;
  // A presentation fills two rows, the L1 event and then the L2 event, so the loop steps by two
  // and takes each tag from its own event's row: rows 1 and 2 give "a1" + "b1".
  for (size_t i = 1; i < rows.size(); i += 2) pairs.push_back(rows[i][l1] + rows[i + 1][l2]);
  // "Never" keeps list order, the last list changing fastest.
  EXPECT_EQ(pairs, (std::vector<std::string>{"a1b1", "a1b2", "a1b3", "a2b1", "a2b2", "a2b3"}));
}

// The editor on a trial of two lists, then reused on one of one list and the first again, its
// tabs and every list-access choice clicked: the toolkit has nothing to warn about.
TEST_F(TrialEditor, TwoListsShowEveryPageWithoutToolkitWarnings) {
  TrialWithLists({{"a1", "a2"}, {"b1", "b2", "b3"}});
  TrialWithLists({{"p1", "p2"}})->SetName("One list");
  ovtest::ToolkitLogCapture log;
  // Goes from two lists to one and back, so the reused window has to rebuild its pages in both
  // directions.
  for (int row : {0, 1, 0}) {
    SCOPED_TRACE(row);
    ASSERT_TRUE(Edit(row, [&](OVEditTrialDlg& d) {
      ASSERT_TRUE(ovtest::PumpUntil([&] { return d.IsShownOnScreen(); }, 5000));
      wxNotebook* book = d.GetNotebook();
      // Begins at 1 because a click on the tab already in front would change nothing, and ends at
      // 1 because the list-access radios clicked next must be on screen.
      for (size_t page : {size_t(1), size_t(2), size_t(3), size_t(0), size_t(1)}) {
        if (page >= book->GetPageCount()) continue;
        ASSERT_TRUE(ovtest::ClickTab(book, book->GetPage(page))) << page;
        ASSERT_TRUE(ovtest::PumpUntil([&] { return book->GetPage(page)->IsShownOnScreen(); }, 5000)) << page;
        ovtest::PumpFor(60);
      }
      const bool many = row == 0;
      // A radio that is missing or disabled is passed over; with one list, for instance, the
      // pairing radios are disabled.
      for (int code : {62, 63, 61, 0})
        if (wxRadioButton* radio = d.ShuffleRadio(many, code); radio && radio->IsEnabled()) ovtest::ClickOn(radio);
      for (int pairing : {1, 2, 0})
        if (wxRadioButton* radio = d.PairingRadio(many, pairing); radio && radio->IsEnabled()) ovtest::ClickOn(radio);
      Press(&d, wxID_OK);
    })) << log.text;
  }
  EXPECT_EQ(log.Toolkit(), "");
}

TEST_F(TrialEditor, OneListShowsItsCountAndStoresTheShuffleWithTheStoredPairing) {
  OVTrial* trial = TrialWithLists({{"p1", "p2", "p3"}});
  trial->SetListAccessConfiguration(62, ListAccessHelper::Unpaired);
  ASSERT_TRUE(Edit(0, [&](OVEditTrialDlg& d) {
    EXPECT_EQ(d.GetListAccessBook()->GetSelection(), OVEditTrialDlg::kOneListPage);
    EXPECT_EQ(d.GetSingleListCountText()->GetLabel(), "3");
    EXPECT_TRUE(d.ShuffleRadio(false, 62)->GetValue());
    EXPECT_TRUE(d.PairingRadio(false, 1)->GetValue());
    // With one list there is nothing to pair. The stored pairing is still shown, but cannot be
    // changed.
    for (int p = 0; p < 3; ++p) EXPECT_FALSE(d.PairingRadio(false, p)->IsEnabled());
    EXPECT_EQ(d.GetDiagramBook()->GetSelection(), OVEditTrialDlg::kBlankDiagramPage);
    d.GetNotebook()->SetSelection(1);
    ovtest::SaveScreenshot(&d, "trial_editor_list_access_one");
    d.ShuffleRadio(false, 63)->SetValue(true);  // these radios have no handler: read at OK
    Press(&d, wxID_OK);
  }));
  EXPECT_EQ(trial->GetReadOnlyReferenceToListAccess().WhenToShuffle(), 63);
  // The disabled pairing comes through OK unchanged although the shuffle code was rewritten.
  EXPECT_EQ(trial->GetReadOnlyReferenceToListAccess().ListAccessType(), ListAccessHelper::Unpaired);
}

// Stored codes outside the tables: the reused editor shows defaults (not the previous trial's
// choices), says so, and OK keeps the stored codes until the user picks others.
TEST_F(TrialEditor, UnknownCodesShowDefaultsAndStayStoredUnlessChanged) {
  OVTrial* known = TrialWithLists({{"a1", "a2"}, {"b1", "b2"}});
  known->SetListAccessConfiguration(63, ListAccessHelper::Crossed);
  known->SetRandomizeEventsWhen(61);
  OVTrial* odd = AddTrial("Odd");
  // Sharing the first trial's events gives this one two lists as well, so both edits use the
  // many-list page and its radios.
  for (OVElement* e : {known->GetUsedEvents().GetElementPtr(0), known->GetUsedEvents().GetElementPtr(1)})
    odd->LinkChild(e);
  odd->SetListAccessConfiguration(99, 7);
  odd->SetRandomizeEventsWhen(77);

  // Leaves shuffle 63, Crossed and event code 61 in the reused controls; if they were not reset,
  // the next edit would show them.
  ASSERT_TRUE(Edit(0, [&](OVEditTrialDlg& d) { Press(&d, wxID_OK); }));
  ASSERT_TRUE(Edit(1, [&](OVEditTrialDlg& d) {
    EXPECT_TRUE(d.ShuffleRadio(true, 0)->GetValue());
    EXPECT_TRUE(d.PairingRadio(true, 0)->GetValue());
    EXPECT_EQ(d.GetRandomizeWhenChoice()->GetSelection(), 0);
    Press(&d, wxID_OK);
  }));
  EXPECT_TRUE(m_log->all.Contains("Trial contained an invalid setting for when to randomize lists.")) << m_log->all;
  EXPECT_TRUE(m_log->all.Contains("Trial contained an invalid setting for List Access.")) << m_log->all;
  // OK was pressed with the default choices showing, yet 99, 7 and 77 are still stored: a default
  // shown for an unknown code is not written back.
  EXPECT_EQ(odd->GetReadOnlyReferenceToListAccess().WhenToShuffle(), 99);
  EXPECT_EQ(odd->GetReadOnlyReferenceToListAccess().ListAccessType(), 7);
  EXPECT_EQ(odd->GetRandomizeEventsWhen(), 77);

  // Shuffle and event randomisation are picked anew but pairing is left alone, so 62 and 63 are
  // stored while pairing keeps its 7. Each code is kept or replaced on its own.
  ASSERT_TRUE(Edit(1, [&](OVEditTrialDlg& d) {
    Pick(d.ShuffleRadio(true, 62));
    Choose(d.GetRandomizeWhenChoice(), 1);
    Press(&d, wxID_OK);
  }));
  EXPECT_EQ(odd->GetReadOnlyReferenceToListAccess().WhenToShuffle(), 62);
  EXPECT_EQ(odd->GetReadOnlyReferenceToListAccess().ListAccessType(), 7);
  EXPECT_EQ(odd->GetRandomizeEventsWhen(), 63);
}

TEST_F(TrialEditor, OptionsReachTheTrialAndTheLastEventKeepsItsPlaceWhenAsked) {
  OVTrial* trial = AddTrial("Cue first");
  for (int i = 0; i < 5; ++i) AddEvent(trial, wxString::Format("e%d", i + 1));
  trial->SetListAccessConfiguration(63, ListAccessHelper::Unpaired);  // no lists: left as it is
  // The choice does not follow the order of the codes: 62 is entry 0, 63 is entry 1 and 61 is
  // entry 2. These edits end in Cancel, so the loop only reads.
  for (const auto& [code, index] : std::vector<std::pair<int, int>>{{62, 0}, {63, 1}, {61, 2}}) {
    trial->SetRandomizeEventsWhen(code);
    // A plain copy, since a structured binding cannot be captured by a lambda before C++20.
    const int expected = index;
    Edit(0, [&](OVEditTrialDlg& d) { EXPECT_EQ(d.GetRandomizeWhenChoice()->GetSelection(), expected); });
  }
  ASSERT_TRUE(Edit(0, [&](OVEditTrialDlg& d) {
    EXPECT_EQ(d.GetListAccessBook()->GetSelection(), OVEditTrialDlg::kNoListsPage);
    EXPECT_EQ(d.GetDiagramBook()->GetSelection(), OVEditTrialDlg::kBlankDiagramPage);
    EXPECT_FALSE(d.GetExceptFirstCheck()->IsEnabled());
    Tick(d.GetRandomizeEventsCheck(), true);
    EXPECT_TRUE(d.GetExceptFirstCheck()->IsEnabled() && d.GetRandomizeWhenChoice()->IsEnabled());
    EXPECT_TRUE(d.SetHasRandomFunctor_BLK_TRL());
    Tick(d.GetExceptFirstCheck(), true);
    EXPECT_EQ(d.GetExceptLastCheck()->GetLabel(), "...and the last one");
    // Entry 2 enables the groups button and entry 1 disables it. The button follows update-UI
    // events, so each choice needs the explicit update before the check.
    Choose(d.GetRandomizeWhenChoice(), 2);
    d.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(d.GetGroupsButton()->IsEnabled());
    Choose(d.GetRandomizeWhenChoice(), 1);
    d.UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(d.GetGroupsButton()->IsEnabled());
    // SetValue and ChangeValue send no event. That is enough for controls read at OK, whereas Tick
    // is used where other controls must react.
    d.GetExceptLastCheck()->SetValue(true);
    Tick(d.GetLimitRestartsCheck(), true);
    d.GetRestartLimitField()->ChangeValue("3");
    d.GetNewLevelCheck()->SetValue(true);
    d.GetPacingCheck()->SetValue(true);
    d.GetPacingField()->ChangeValue("250");
    d.GetNotebook()->SetSelection(4);
    ovtest::SaveScreenshot(&d, "trial_editor_options");
    d.GetNotebook()->SetSelection(0);
    ovtest::SaveScreenshot(&d, "trial_editor_when_to_present");
    d.GetNotebook()->SetSelection(3);
    ovtest::SaveScreenshot(&d, "trial_editor_rules");
    EXPECT_EQ(ovtest::CutTexts(d.GetNotebook()->GetPage(3)), "");
    // The only trial has no neighbours: Prev and Next are hidden and OK and Cancel stay centred.
    EXPECT_FALSE(d.FindWindow(OVEditTrialDlg::ID_OK_NEXT)->IsShown());
    EXPECT_EQ(ovtest::OffCentreButtonRow(&d), "");
    Press(&d, wxID_OK);
  }));
  EXPECT_TRUE(trial->GetRandomizeEvents());
  EXPECT_EQ(trial->GetRandomizeEventsWhen(), 63);
  EXPECT_TRUE(trial->m_exceptFirst && trial->m_exceptLast && trial->m_newLevelOnRestart);
  EXPECT_TRUE(trial->GetLimitOfRepeatsDueToFeedbackFlag());
  EXPECT_EQ(trial->GetLimitOfRepeatsDueToFeedback(), 3u);
  EXPECT_TRUE(trial->UsingTrialSync());
  EXPECT_EQ(trial->GetStartPeriod(), 250);
  EXPECT_EQ(trial->GetReadOnlyReferenceToListAccess().WhenToShuffle(), 63);

  // Four passes: every presentation starts with e1 and ends with e5, the middle drawn anew.
  auto* block = Add<OVBlock>(x, "B");
  block->LinkChild(trial);
  block->m_loopingMode = OVBlock::LoopNTimes;
  block->m_loopCount = 4;
  // The pacing stored above is switched off so that it plays no part in the run.
  trial->SetTrialSyncEnabledness(false);
  auto rows = RunRows();
  // One header and 4 passes of 5 events: 1 + 4 x 5 = 21.
  ASSERT_EQ(rows.size(), 21u);
  const size_t name = Column(rows[0], "EventName");
  ASSERT_LT(name, rows[0].size());
  std::set<std::string> middles;
  // Each step of five is one presentation: its first and last rows are the fixed events, and the
  // three between are joined into one string per order.
  for (size_t i = 1; i < rows.size(); i += 5) {
    EXPECT_EQ(rows[i][name], "e1");
    EXPECT_EQ(rows[i + 4][name], "e5");
    middles.insert(rows[i + 1][name] + rows[i + 2][name] + rows[i + 3][name]);
  }
  // Three middle events have 3! = 6 orders; more than one among four passes shows that they are
  // not drawn just once.
  EXPECT_GT(middles.size(), 1u);
}

TEST_F(TrialEditor, NumberFieldsTakeDigitsWithinRangeAndARefusedOKChangesNothing) {
  OVTrial* trial = AddTrial("Paced");
  trial->SetStartPeriod(900);
  // An empty field stands for 0 and surrounding spaces are ignored; 2147483647 is the largest
  // value taken. Signs, exponents, units and larger numbers are refused. In "10" with
  // "99999999999" the pacing alone would be valid, yet 900 stays stored: nothing is written unless
  // both fields pass.
  struct Case {
    const char* pacing;
    const char* limit;
    bool accepted;
    int storedPacing;
    unsigned storedLimit;
  } cases[] = {{"250", "3", true, 250, 3},  {"", "", true, 0, 0},         {" 40 ", "2147483647", true, 40, 2147483647u},
               {"-5", "1", false, 900, 0},  {"1E5", "1", false, 900, 0},  {"10", "99999999999", false, 900, 0},
               {"10", "+2", false, 900, 0}, {"250ms", "1", false, 900, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pacing << " / " << c.limit);
    trial->SetStartPeriod(900);
    trial->SetNumberOfRepeatsDueToFeedback(0);
    // Clears the modified mark, so that after the edit it tells whether this OK wrote anything.
    x.Modify(false);
    bool stillOpen = false;
    const bool committed = Edit(0, [&](OVEditTrialDlg& d) {
      // ChangeValue goes round the key filter, so these texts reach the check made at OK.
      d.GetPacingField()->ChangeValue(c.pacing);
      d.GetRestartLimitField()->ChangeValue(c.limit);
      Press(&d, wxID_OK);
      // A refused OK leaves the dialog modal and brings up page 4, where both fields are. Edit
      // then cancels it.
      stillOpen = d.IsModal();
      if (stillOpen) {
        EXPECT_EQ(d.GetNotebook()->GetSelection(), 4);
      }
    });
    EXPECT_EQ(committed, c.accepted);
    EXPECT_EQ(stillOpen, !c.accepted);
    EXPECT_EQ(trial->GetStartPeriod(), c.storedPacing);
    EXPECT_EQ(trial->GetLimitOfRepeatsDueToFeedback(), c.storedLimit);
    EXPECT_EQ(x.IsModified(), c.accepted);
  }
  EXPECT_TRUE(m_log->all.Contains("must be a whole number from 0 to 2147483647")) << m_log->all;

  // Typed for real, signs, points and exponents never reach either field.
  Edit(0, [&](OVEditTrialDlg& d) {
    // The fields can take real keys only while their page is in front.
    d.GetNotebook()->SetSelection(4);
    for (wxTextCtrl* field : {d.GetRestartLimitField(), d.GetPacingField()}) {
      field->ChangeValue("");
      // Of "-1.5e+2," just the digits 1, 5 and 2 get through.
      ASSERT_TRUE(ovtest::TypeInto(field, "-1.5e+2,", [&] { return field->GetValue() == "152"; }));
      EXPECT_EQ(field->GetValue(), "152");
    }
  });
}

TEST_F(TrialEditor, TagsGridShowsTrialTagSetsAndTheTagReachesItsColumn) {
  OVTrial* trial = AddTrial("Tagged");
  AddEvent(trial, "e1");
  // Without a trial tag set the page shows a panel in place of the grid. No button is pressed, so
  // Edit cancels and returns false.
  ASSERT_FALSE(Edit(0, [&](OVEditTrialDlg& d) {
    EXPECT_TRUE(d.GetNoTagSetsPanel()->IsShown());
    EXPECT_FALSE(d.SetHasTagsFunctor());
    d.GetNotebook()->SetSelection(2);
    ovtest::SaveScreenshot(&d, "trial_editor_tags_none");
  }));
  auto* congruence = Add<OVTagSet>(x, "Congruence");
  congruence->AddTag("congruent");
  congruence->AddTag("incongruent");
  // This set is for events and lists, so it must not become a column of the trial's grid.
  Add<OVTagSet>(x, "Event role")->SetContext(OVTagSet::ContextEventsAndStimLists);
  ASSERT_TRUE(Edit(0, [&](OVEditTrialDlg& d) {
    OVTagsGrid* grid = d.GetTagsGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_FALSE(d.GetNoTagSetsPanel()->IsShown());
    EXPECT_EQ(grid->GetNumberCols(), 1);  // trial tag sets only
    // Row 1 of column 0 is the second tag of "Congruence", the "incongruent" expected in the data
    // file.
    grid->DoGridCellClick(1, 0);
    EXPECT_TRUE(d.SetHasTagsFunctor());
    d.GetNotebook()->SetSelection(2);
    ovtest::SaveScreenshot(&d, "trial_editor_tags");
    Press(&d, wxID_OK);
  }));
  auto* block = Add<OVBlock>(x, "B");
  block->LinkChild(trial);
  auto rows = RunRows();
  // A header and the single event of one presentation.
  ASSERT_EQ(rows.size(), 2u);
  const size_t column = Column(rows[0], "Congruence");
  ASSERT_LT(column, rows[0].size());
  EXPECT_EQ(rows[1][column], "incongruent");
}

TEST_F(TrialEditor, LockedExperimentShowsPagesDisabledAndOKChangesNothing) {
  OVTrial* trial = TrialWithLists({{"a1"}, {"b1", "b2"}});
  AddTrial("Second");
  trial->SetListAccessConfiguration(0, ListAccessHelper::Paired);
  x.SetLockStateMinimal_forUseInPreview(true);
  // The setup has modified the experiment; clearing the mark lets the last check show that the
  // edit did not.
  x.Modify(false);
  EXPECT_FALSE(Edit(0, [&](OVEditTrialDlg& d) {
    for (size_t i = 0; i < d.GetNotebook()->GetPageCount(); ++i) {
      EXPECT_FALSE(d.GetNotebook()->GetPage(i)->IsEnabled()) << i;
      d.GetNotebook()->SetSelection(i);
      ovtest::SaveScreenshot(&d, wxString::Format("trial_editor_locked_%zu", i));
    }
    EXPECT_FALSE(d.GetRandomizeEventsCheck()->IsEnabled());
    // Code can still change disabled controls, so the dialog now holds values that differ from the
    // trial. Neither Next nor OK may store them.
    d.GetNameField()->ChangeValue("Renamed");
    d.PairingRadio(true, 2)->SetValue(true);
    Press(&d, OVEditTrialDlg::ID_OK_NEXT);  // moves along without writing
    EXPECT_EQ(trials->GetSelection(), 1);
    Press(&d, wxID_OK);
  }));
  EXPECT_EQ(trial->GetName(), "Pairs");
  EXPECT_EQ(trial->GetReadOnlyReferenceToListAccess().ListAccessType(), ListAccessHelper::Paired);
  EXPECT_FALSE(x.IsModified());
}

TEST_F(TrialEditor, TheLauncherReusesOneHiddenEditor) {
  AddTrial("One");
  AddTrial("Two");
  OVEditTrialDlg* first = nullptr;
  OVEditTrialDlg* second = nullptr;
  // The pointer stays usable after the edit because the window is hidden, not destroyed.
  Edit(0, [&](OVEditTrialDlg& d) { first = &d; });
  EXPECT_FALSE(first->IsShown());
  EXPECT_EQ(first->GetTagsGrid(), nullptr);  // parked between edits
  Edit(1, [&](OVEditTrialDlg& d) {
    second = &d;
    EXPECT_EQ(d.GetNameField()->GetValue(), "Two");
  });
  EXPECT_EQ(first, second);

  // "New" puts the new trial above the selected row.
  trials->DeselectAllItems();
  trials->SetSelection(1);
  // Calls the launcher directly because Edit passes false for the flag that asks for a new trial.
  ovtest::WhenModal<OVEditTrialDlg>([&](OVEditTrialDlg* d) {
    EXPECT_EQ(d, first);
    d->GetNameField()->ChangeValue("Inserted");
    d->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    Press(d, wxID_OK);
  });
  EXPECT_TRUE(FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditTrialDlg>(
      frame, &x, trials, true, false, -1, 0, {}));
  ASSERT_EQ(x.GetElementsList(OVTrialType)->Size(), 3u);
  // Row 1 was "Two", so the order is now One, Inserted, Two.
  EXPECT_EQ(x.GetElementAt<OVTrial>(1)->GetName(), "Inserted");
}

// A user's double click on a trial in the experiment window opens the trial editor on it; the
// same editor window comes back for the next trial.
class TrialEditorInWindow : public ovtest::ExperimentWindowSuite {
 protected:
  static void SetUpTestSuite() {
    // A static function of the same name hides the base's, so the base setup has to be called by
    // hand.
    ovtest::ExperimentWindowSuite::SetUpTestSuite();
    OVEditTrialDlg::Register();
  }
};

TEST_F(TrialEditorInWindow, DoubleClickOnATrialOpensTheOneTrialEditor) {
  const wxString path = ovtest::ScratchDir() + "/double_click.ov5";
  {
    // The scope ends the building experiment before the saved file is opened as a document.
    OVExperiment exp;
    for (const char* name : {"Practice", "Target"}) Add<OVTrial>(exp, name);
    exp.LoadInputPlugin(2001);
    wxString error;
    ASSERT_TRUE(exp.SaveToFile(path, error)) << error;
  }
  wxDocument* doc = s_manager->CreateDocument(path, wxDOC_SILENT);
  ASSERT_NE(doc, nullptr);
  auto* view = dynamic_cast<OVExperimentView*>(doc->GetFirstView());
  ASSERT_NE(view, nullptr);
  OVListCtrlBTE* list = view->GetCanvas()->GetListOfType(OVTrialType);
  view->GetFrame()->Raise();
  ovtest::PumpFor(300);

  std::vector<std::pair<OVEditTrialDlg*, wxString>> opened;
  // The second row goes first, so the editor must open on the row clicked and not simply on the
  // first trial.
  for (long row : {1L, 0L}) {
    // Armed before the click, since the dialog opens while events are pumped below. It is
    // cancelled at once so that the pumping can return.
    ovtest::WhenModal<OVEditTrialDlg>([&](OVEditTrialDlg* d) {
      opened.emplace_back(d, d->GetNameField()->GetValue());
      if (opened.size() == 1) ovtest::SaveScreenshot(d, "trial_editor_from_double_click");
      d->EndModal(wxID_CANCEL);
    });
    wxRect r;
    list->GetItemRect(row, r, wxLIST_RECT_LABEL);
    // The item's rectangle is relative to the list, while the simulator wants screen coordinates;
    // the middle of the label is clicked.
    const wxPoint at = list->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
    wxUIActionSimulator sim;
    sim.MouseMove(at);
    ovtest::PumpFor(50);
    sim.MouseDblClick();
    // Waits for the callback's count, 1 after the first row and 2 after the second, so a click
    // that opens nothing fails here after 6 seconds.
    ASSERT_TRUE(ovtest::PumpUntil([&] { return opened.size() == size_t(row == 1 ? 1 : 2); }, 6000));
  }
  EXPECT_EQ(opened[0].second, "Target");
  EXPECT_EQ(opened[1].second, "Practice");
  EXPECT_EQ(opened[0].first, opened[1].first);
  // Opening and cancelling must leave the document unmodified.
  EXPECT_FALSE(doc->IsModified());
  s_manager->CloseDocuments(true);
  ovtest::PumpFor(50);
}

}  // namespace
