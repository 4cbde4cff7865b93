// Runs driven through real plug-in objects: the calling order they rely on, response mapping,
// how failures end a run, and the cancel key.
#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/event.h>
#include <wx/init.h>
#include <wx/log.h>

#include "OVCompiledExperiment.h"
#include "ScriptedRun.h"
#include "TestPlugIns.h"

using namespace Orvane;
using namespace ovtest;

namespace {

// Builds small experiments from lists of event names, runs them through the test plug-ins and
// checks what happened. Make gives each name its timing, files and correct answer, and a test then
// scripts the input, or alters the setup, before calling Run. The evidence comes from the shared
// call log, the list of background switches and the data file read back as a table. The run keeps
// pointers to the plug-ins held here, so it must not outlive the fixture. wx comes first among the
// members, so it is set up before the plug-ins and shut down after them.
struct PlugInRun : ::testing::Test {
  wxInitializer wx;
  TestEventPlugin evPlugin;
  TestInputPlugin input;
  TestPresenter presenter;
  std::vector<std::string> background;
  std::string dir = TempDir();
  std::string picture;

  void SetUp() override {
    // The log is shared by all tests, so calls left by an earlier one would break the exact
    // comparisons.
    CallLog().clear();
    OrvaneSDK::OVPresenterBase::SetActivePresenter(&presenter);
    picture = dir + "/pic.png";
    // An empty file is enough: the runs here need the picture to exist, not to hold an image.
    std::fclose(std::fopen(picture.c_str(), "w"));
  }
  // The presenter is a member of the fixture, so the global pointer to it has to go before the
  // fixture does.
  void TearDown() override { OrvaneSDK::OVPresenterBase::SetActivePresenter(nullptr); }

  // The outer list holds trials and the inner ones their event names: {{"fix", "probe"}} becomes
  // one block "B" with one trial "T1" of two events. The run is returned unstarted, so a test can
  // still change its Setup().
  std::unique_ptr<OVCompiledExperiment> Make(const std::vector<std::vector<std::string>>& trials) {
    // Each switch is kept as text: (false, false) becomes "off" and (true, true) becomes "on+".
    auto run = std::make_unique<OVCompiledExperiment>(
        [this](bool a, bool b) { background.push_back(std::string(a ? "on" : "off") + (b ? "+" : "")); });
    OVRunPlan& plan = run->Plan();
    plan.seed = 5;
    plan.responses = {{1, "left", 9002}, {2, "right", 9002}};
    OVPlanBlock block;
    block.name = "B";
    for (size_t t = 0; t < trials.size(); ++t) {
      OVPlanTrial trial;
      trial.name = "T" + std::to_string(t + 1);
      for (auto& name : trials[t]) {
        OVPlanEvent ev;
        ev.name = name;
        ev.record = true;
        ev.endTimeLimit = true;
        ev.fixedTimeLimitMs = 20;
        // "probe" and names that start with "split" wait up to 500 ms for a response, and "left"
        // (1) is correct. Other events simply last 20 ms.
        if (name == "probe" || name.rfind("split", 0) == 0) {
          ev.endAnyResponse = true;
          ev.fixedTimeLimitMs = 500;
          ev.correct.kind = kCorrectOneOf;
          ev.correct.responseIds = {1};
        }
        auto* obj = evPlugin.CreateNewEventObject();
        obj->SetEventName(wxString::FromUTF8(name));
        std::vector<wxString> files;
        if (name == "fix") files.push_back(picture);
        // This path is never created, which is what makes the trial fail.
        if (name == "missing") files.push_back(dir + "/missing.png");
        // The slot ties the plan's event to its plug-in object, so it must be set before ev is
        // copied into the trial.
        ev.slot = run->AddEventObject(&evPlugin, obj, files);
        // back() is the entry AddEventObject has just added. Scripted key 10 therefore counts as
        // "left" and key 20 as "right" for this event.
        run->Setup().events.back().responses = {{1, Key(10)}, {2, Key(20)}};
        trial.events.push_back(ev);
      }
      block.trials.push_back(trial);
    }
    plan.blocks = {block};
    run->Setup().inputs = {&input};
    run->Setup().presenter = &presenter;
    run->SetDataFilePath(dir + "/data.txt");
    return run;
  }
};

}  // namespace

// The whole log is compared, so an extra, lost or swapped call fails the test. At a trial's start
// the plug-in is told before its event objects, but at the end its call falls between those of the
// first and second objects.
TEST_F(PlugInRun, CallingOrderAndResponses) {
  auto run = Make({{"fix", "probe"}});
  // The script has one entry per presentation, each a list of {milliseconds, key}. The fix gets
  // none.
  input.script = {{}, {{30, 20}}};  // "right" 30 ms into the probe
  ASSERT_TRUE(run->Run(false, false)) << run->GetResult().error;
  std::vector<std::string> expect = {"plugin OnPreStartExperiment fix 0",
                                     "plugin OnPreStartExperiment probe 1",
                                     "presenter Start",
                                     "plugin OnStartExperiment",
                                     "input OnStartExperiment",
                                     "input OnStartTrial T1",
                                     "plugin OnStartingTrial",
                                     "event OnStartingTrial fix files=1",
                                     "event OnStartingTrial probe files=0",
                                     "input OnStartEventInput",
                                     "event OnStartingEvent fix",
                                     "plugin OnPresentEvent fix",
                                     "input OnEndEventInput",
                                     "event OnEndingEvent fix",
                                     "input OnStartEventInput",
                                     "event OnStartingEvent probe",
                                     "plugin OnPresentEvent probe",
                                     "input OnEndEventInput",
                                     "event OnEndingEvent probe",
                                     "event OnEndingTrial fix",
                                     "plugin OnEndingTrial",
                                     "event OnEndingTrial probe",
                                     "input OnEndTrial",
                                     "input OnEndExperiment",
                                     "plugin OnEndExperiment",
                                     "presenter Terminate"};
  EXPECT_EQ(CallLog(), expect);
  // The presenter may switch background work while it opens its window; the run ends it on.
  EXPECT_EQ(background.front(), "off");
  EXPECT_EQ(background.back(), "on+");

  auto rows = ReadTable(run->GetResult().dataPath);
  ASSERT_EQ(rows.size(), 3u);
  // Columns 9 to 12 hold the response, its time, the score and the correct responses. Key 20 is
  // "right" while "left" is wanted, hence "E".
  EXPECT_EQ(rows[2][9], "right");
  EXPECT_EQ(rows[2][11], "E");
  double rt = std::atof(rows[2][10].c_str());
  EXPECT_GE(rt, 29.0);
  EXPECT_LT(rt, 80.0);
  EXPECT_EQ(rows[2][12], "left");
}

// An input that knows when the participant acted, with the fraction of a millisecond, has that
// time recorded, not the middle of the whole millisecond it also reports.
TEST_F(PlugInRun, ResponseTimesKeepTheInputsFraction) {
  auto run = Make({{"fix", "probe"}});
  input.script = {{}, {{30.3, 20}}};
  input.reportExact = true;
  ASSERT_TRUE(run->Run(false, false)) << run->GetResult().error;
  input.reportExact = false;
  auto rows = ReadTable(run->GetResult().dataPath);
  ASSERT_EQ(rows.size(), 3u);
  // Makes sure the input did report an exact time, so the comparison below has something real to
  // compare with.
  ASSERT_GT(input.exactRt, 0);
  // The margin covers rounding in the file. A time taken from the middle of a whole millisecond
  // could be off by up to half a millisecond.
  EXPECT_NEAR(std::atof(rows[2][10].c_str()), input.exactRt, 0.002);
}

// The first two cases fail in the second trial, after one "fix" has finished, so one row survives.
// The other two fail while the experiment is starting, so no trial has run.
TEST_F(PlugInRun, FailuresEndTheRunNamingWhatFailedAndKeepData) {
  struct Case {
    const char* what;
    std::vector<std::vector<std::string>> trials;
    int startResult;
    bool presenterFails;
    std::vector<std::string> mentions;
    size_t rowsKept;  // data rows (header excluded); 0: nothing ran, no data file is left
  } cases[] = {
      {"missing stimulus file", {{"fix"}, {"missing"}}, 0, false, {"missing", "/missing.png"}, 1},
      {"exception at trial start", {{"fix"}, {"throws"}}, 0, false, {"throws", "gone.png"}, 1},
      {"device not found at start", {{"fix"}}, -10, false, {"Test Event", "-10"}, 0},
      {"experiment window fails", {{"fix"}}, 0, true, {"Test Presenter"}, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once for the whole test, so each case clears the records itself.
    CallLog().clear();
    background.clear();
    evPlugin.startResult = c.startResult;
    presenter.failStart = c.presenterFails;
    // A new folder keeps one case's incomplete file from being found by the next. The picture
    // stays in the first folder, and its full path still works.
    dir = TempDir();
    auto run = Make(c.trials);
    wxLogNull quiet;
    EXPECT_FALSE(run->Run(false, false));
    const auto& r = run->GetResult();
    for (auto& m : c.mentions) EXPECT_NE(r.error.find(m), std::string::npos) << r.error;
    ASSERT_FALSE(background.empty());
    EXPECT_EQ(background.front(), "off");
    // Background work must come back on however the run ended.
    EXPECT_EQ(background.back(), "on+");
    if (c.rowsKept == 0) {
      EXPECT_EQ(r.dataPath, "");
      EXPECT_FALSE(std::ifstream(dir + "/data (incomplete).txt").good());
    } else {
      EXPECT_NE(r.dataPath.find("(incomplete)"), std::string::npos);
      EXPECT_EQ(ReadTable(r.dataPath).size(), 1 + c.rowsKept);
    }
    // Whatever started is ended again.
    bool startedPlugin =
        std::count(CallLog().begin(), CallLog().end(), "plugin OnStartExperiment") && c.startResult == 0;
    // Only what started successfully is ended. With the start result -10 the plug-in's start is
    // logged but no end may follow, while the presenter, already open, is still terminated once.
    EXPECT_EQ(std::count(CallLog().begin(), CallLog().end(), "plugin OnEndExperiment"), startedPlugin ? 1 : 0);
    bool started = std::count(CallLog().begin(), CallLog().end(), "presenter Start") && !c.presenterFails;
    EXPECT_EQ(std::count(CallLog().begin(), CallLog().end(), "presenter Terminate"), started ? 1 : 0);
  }
  evPlugin.startResult = 0;
  presenter.failStart = false;
}

TEST_F(PlugInRun, EscapeCancelsAtAnyWaitAndTheDataAreMarkedIncomplete) {
  struct EscapeDuringProbe : TestInputPlugin {
    int OnStartEventInput() override {
      int r = TestInputPlugin::OnStartEventInput();
      // With two events a trial, presentations count fix 1, probe 2, fix 3, probe 4.
      if (presentation == 4) {  // the second trial's probe
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_ESCAPE;
        // This handler is new and has nothing bound to it, so the run has to notice Escape for the
        // whole application, not through one particular window.
        wxEvtHandler().ProcessEvent(key);
      }
      return r;
    }
  };
  auto run = Make({{"fix", "probe"}, {"fix", "probe"}, {"fix", "probe"}});
  EscapeDuringProbe escaping;
  run->Setup().inputs = {&escaping};
  // Only the first probe is answered: key 10 after 5 ms, which is "left" and correct. The second
  // probe is still waiting when Escape arrives.
  escaping.script = {{}, {{5, 10}}};
  wxLogNull quiet;
  EXPECT_FALSE(run->Run(false, false));
  const auto& r = run->GetResult();
  EXPECT_TRUE(r.cancelled);
  // Run returns false here as it does for a failure; cancelled with an empty error tells the two
  // apart.
  EXPECT_TRUE(r.error.empty());
  EXPECT_NE(std::find(CallLog().begin(), CallLog().end(), "event OnEndingEvent probe cancelled"), CallLog().end());
  auto rows = ReadTable(r.dataPath);
  ASSERT_EQ(rows.size(), 4u);  // header, trial 1 (fix, probe), trial 2's fix
  EXPECT_EQ(rows[2][9], "left");
  EXPECT_EQ(rows[2][11], "C");
  EXPECT_EQ(CallLog().back(), "presenter Terminate");
}

TEST_F(PlugInRun, PreviewSavesNothingAndDrawsTheGrid) {
  auto run = Make({{"fix"}});
  ASSERT_TRUE(run->Run(true, true));
  EXPECT_TRUE(run->GetResult().dataPath.empty());
  EXPECT_NE(std::find(CallLog().begin(), CallLog().end(), "presenter DrawGrid"), CallLog().end());
  wxArrayString files;
  // Make did set a data path, and the pattern would match both "data.txt" and "data
  // (incomplete).txt".
  EXPECT_EQ(wxDir::GetAllFiles(dir, &files, "data*"), 0u);
}

TEST_F(PlugInRun, SplitEventsPresentEachSegmentAsAnEvent) {
  auto run = Make({{"split3", "split0", "fix"}});
  // Each segment takes its own script entry, as a separate event would.
  input.script = {{{40, 10}}, {{60, 20}}, {{80, 10}}};
  ASSERT_TRUE(run->Run(false, false)) << run->GetResult().error;
  std::vector<std::string> segments;
  for (auto& c : CallLog())
    if (c.rfind("segment", 0) == 0 || c.rfind("plugin OnPresentEvent s", 0) == 0 ||
        c.find("Event split") != std::string::npos)
      segments.push_back(c);
  // The filter also picks up calls that name "split3" or "split0" themselves. Their absence shows
  // that only the segments are started, presented and ended.
  EXPECT_EQ(segments, (std::vector<std::string>{
                          "segment OnStartingEvent s1", "plugin OnPresentEvent s1", "segment OnEndingEvent s1",
                          "segment OnStartingEvent s2", "plugin OnPresentEvent s2", "segment OnEndingEvent s2",
                          "segment OnStartingEvent s3", "plugin OnPresentEvent s3", "segment OnEndingEvent s3"}));
  auto rows = ReadTable(run->GetResult().dataPath);
  ASSERT_EQ(rows.size(), 5u);  // three segments and the fixation; the empty split shows nothing
  EXPECT_EQ(rows[1][7], "split3 [1]");
  EXPECT_EQ(rows[3][7], "split3 [3]");
  EXPECT_EQ(rows[2][9], "right");
  // "fix" comes straight after the third segment, so "split0" left no row.
  EXPECT_EQ(rows[4][7], "fix");
  for (int i = 1; i <= 3; ++i) {
    double rt = std::atof(rows[size_t(i)][10].c_str());
    // For the second segment the range is 59 to 100 ms around its scripted 60. Timed from the
    // first segment's onset it would be at least 40 + 60 = 100 and fail.
    EXPECT_GE(rt, 20.0 * (i + 1) - 1);  // each segment times from its own onset
    EXPECT_LT(rt, 20.0 * (i + 1) + 40);
  }
}

TEST_F(PlugInRun, SensorPatchGoesOutWithEachVisualStimulus) {
  auto run = Make({{"fix", "fix"}});
  OVPlugInRunSetup& s = run->Setup();
  s.sensorPatch = true;
  // Position and size give the logged centre: 10 + 30 / 2 = 25 and 20 + 30 / 2 = 35.
  s.patchX = 10;
  s.patchY = 20;
  s.patchSize = 30;
  s.patchColour = *wxRED;
  s.backgroundColour = *wxBLACK;
  ASSERT_TRUE(run->Run(false, false));
  std::vector<std::string> seen;
  for (auto& c : CallLog())
    if (c.rfind("presenter patch", 0) == 0 || c.rfind("plugin OnPresentEvent", 0) == 0) seen.push_back(c);
  // No window here: the patch centre is measured from (0, 0).
  const std::string on = "presenter patch 25,35 30x30 #FF0000", off = "presenter patch 25,35 30x30 #000000";
  // The patch turns red before each stimulus is presented and returns to the background colour
  // after it, so two events give two full on and off pairs.
  EXPECT_EQ(seen,
            (std::vector<std::string>{on, "plugin OnPresentEvent fix", off, on, "plugin OnPresentEvent fix", off}));
}
