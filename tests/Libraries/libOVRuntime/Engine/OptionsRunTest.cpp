// The experiment's options, kept in its file and read back, decide what a run writes and when:
// the columns, the correctness codes, the header, rows on disk after each trial or at the end,
// and whether stimulus files load before the run or trial by trial.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <functional>

#include <wx/init.h>

#include "ExperimentBuilding.h"
#include "OVCompiledExperiment.h"
#include "OVCore/OVExperiment.h"
#include "ScriptedRun.h"
#include "TestPlugIns.h"

using namespace Orvane;
using namespace ovtest;

namespace {

// The test event plug-in, noting which stimulus files it loads and unloads and calling back
// while each event is presented.
struct WatchedEventPlugin : TestEventPlugin {
  int LoadStimulusFile(const wxString& path, OVSdkBaseStimFile*& file) override {
    const int r = TestEventPlugin::LoadStimulusFile(path, file);
    Note("load " + std::string(wxFileName(path).GetName().utf8_str()) + (r == 0 ? "" : " failed"));
    if (r == 0) names[file] = std::string(wxFileName(path).GetName().utf8_str());
    return r;
  }
  void UnloadStimulusFile(OVSdkBaseStimFile* file) override {
    Note("unload " + names[file]);
    names.erase(file);
    TestEventPlugin::UnloadStimulusFile(file);
  }
  int OnPresentEvent(Interface_EventInstanceForRuntime& instance) override {
    if (onPresent) onPresent();
    return TestEventPlugin::OnPresentEvent(instance);
  }
  std::function<void()> onPresent;
  std::map<OVSdkBaseStimFile*, std::string> names;
};

size_t LinesOf(const std::string& path) {
  std::ifstream in(path);
  size_t n = 0;
  for (std::string line; std::getline(in, line);) ++n;
  return n;
}

struct OptionsRun : ::testing::Test {
  wxInitializer wx;
  WatchedEventPlugin evPlugin;
  TestInputPlugin input;
  TestPresenter presenter;
  OVExperiment x;
  OVBlock* block = nullptr;
  std::string dir = TempDir();
  std::string dataPath = dir + "/run.txt";
  std::string error;

  void SetUp() override {
    CallLog().clear();
    x.LoadInputPlugin(9002);
    x.CreateDefaultResponses(9002, {{"right", Stored([](wxDataOutputStream& o) { Key(10)->OnSaveToFile(o); })},
                                    {"wrong", Stored([](wxDataOutputStream& o) { Key(20)->OnSaveToFile(o); })}});
    x.GetRunOptions().SetSubjectName("P1");
    x.GetRunOptions().SetSessionID("S1");
    x.GetRunOptions().SetRandomSeed(3);
    block = Add<OVBlock>(x, "B");
  }

  // A trial of one recorded event; "right" is its correct response. With a picture, the event
  // shows that file (made empty beside the experiment unless `missing`).
  OVEvent* AddTrial(const wxString& name, const wxString& picture = wxString(), bool missing = false) {
    auto* trial = Add<OVTrial>(x, name);
    block->LinkChild(trial);
    auto* ev = Add<OVEvent>(x, name + " event");
    ev->SetPlugInID(9001);
    ev->m_timeLimitMs = 20;
    ev->m_endOnTimeLimit = true;
    ev->m_endOnAnyResponse = true;
    ev->m_recordResponse = true;
    ev->SetScoreType(0, ScoreTypeAndChosenResponsesForGUI::ListedResponses);
    ev->LinkCorrectResponse(0, int32_t(x.GetElementAt<OVResponse>(0)->GetElementID()));
    if (!picture.empty()) {
      if (!missing) std::ofstream(dir + "/" + std::string(picture.utf8_str()));
      auto* file = Add<OVStimFile>(x, picture);
      file->Set(wxString::FromUTF8(dir.c_str()), picture, 9001);
      ev->GetUsedStimFiles().AddChildElement(file, 0);
    }
    trial->LinkChild(ev);
    return ev;
  }

  // Saves the experiment, reads it back into a new one and runs that: a run honours what the
  // file keeps. True when the run ended normally; `error` says why not.
  bool SaveReadAndRun() {
    wxString why;
    const wxString file = wxString::FromUTF8((dir + "/options.ov5").c_str());
    if (!x.SaveToFile(file, why)) {
      error = "save: " + std::string(why.utf8_str());
      return false;
    }
    OVExperiment back;
    if (!back.LoadFromFile(file, why)) {
      error = "load: " + std::string(why.utf8_str());
      return false;
    }
    back.GetRunOptions() = x.GetRunOptions();
    OVPlugInLookup lookup = LookupOf({{9001, &evPlugin}}, {{9002, &input}}, {});
    lookup.presenter = [this] { return &presenter; };
    input.presentation = 0;
    std::remove(dataPath.c_str());
    return BuildAndRun(back, lookup, false, error, wxString::FromUTF8(dataPath.c_str()));
  }
};

// The fixed columns and the option that chooses each (the three always written have none).
const struct {
  int option;
  const char* column;
} kColumns[] = {
    {kSaveParticipantName, "Participant"},
    {kSaveParticipantGroup, "Group"},
    {kSaveSessionId, "Session"},
    {kSaveBlockName, "BlockName"},
    {kSaveBlockNumber, "BlockNumber"},
    {kSaveTrialName, "TrialName"},
    {kSaveTrialNumber, "TrialNumber"},
    {kSaveEventName, "EventName"},
    {kSaveEventNumber, "EventNumber"},
    {-1, "Response"},
    {-1, "RT"},
    {-1, "Correctness"},
    {kSaveCorrectResponses, "CorrectResponses"},
    {kSaveCumulativeTime, "CumulativeTime"},
};

}  // namespace

TEST_F(OptionsRun, EachColumnBoxAddsOrRemovesItsColumnOnly) {
  AddTrial("T");
  input.script = {{{5, 10}}};
  for (bool othersOn : {true, false})
    for (const auto& c : kColumns) {
      if (c.option < 0) continue;
      for (const auto& o : kColumns)
        if (o.option >= 0)
          x.GetSaveDataOptions().SetSaveOption(o.option, othersOn ? o.option != c.option : o.option == c.option);
      ASSERT_TRUE(SaveReadAndRun()) << error;
      std::vector<std::string> expected;
      for (const auto& o : kColumns)
        if (o.option < 0 || (othersOn ? o.option != c.option : o.option == c.option)) expected.push_back(o.column);
      const auto rows = ReadTable(dataPath);
      ASSERT_EQ(rows.size(), 2u) << c.column;
      EXPECT_EQ(rows[0], expected) << c.column << (othersOn ? " off, the others on" : " on, the others off");
      EXPECT_EQ(rows[1].size(), expected.size()) << c.column;
      const size_t at = size_t(std::find(rows[0].begin(), rows[0].end(), "Correctness") - rows[0].begin());
      ASSERT_LT(at, rows[1].size());
      EXPECT_EQ(rows[1][at], "C") << "the row keeps its cells under their headers without " << c.column;
    }
}

TEST_F(OptionsRun, TypedCodesFillTheCorrectnessColumnExactlyAsStored) {
  AddTrial("correct");
  AddTrial("incorrect");
  OVEvent* late = AddTrial("self-correct");
  late->m_endOnAnyResponse = false;
  late->m_endOnCorrectResponse = true;
  late->m_timeLimitMs = 200;
  AddTrial("no response");
  input.script = {{{5, 10}}, {{5, 20}}, {{5, 20}, {10, 10}}, {}};
  OVErrorCodes& codes = x.GetErrorCodes();
  codes.SetCodeWithString(OVErrorCodes::Correct, "  yes ");
  codes.SetCodeWithString(OVErrorCodes::Incorrect, "");
  codes.SetCodeWithString(OVErrorCodes::SelfCorrect, wxString::FromUTF8("spät"));
  codes.SetCodeWithString(OVErrorCodes::NoResponse, "a\tb");  // pasted: a tab must not split the row
  ASSERT_TRUE(SaveReadAndRun()) << error;
  EXPECT_EQ(DataColumn(dataPath, "Correctness"), (std::vector<std::string>{"  yes ", "", "spät", "a b"}));
  for (const auto& row : ReadTable(dataPath)) EXPECT_EQ(row.size(), ReadTable(dataPath)[0].size());
}

TEST_F(OptionsRun, WithoutAHeaderEveryLineIsARow) {
  AddTrial("one");
  AddTrial("two");
  x.GetSaveDataOptions().SetSaveOption(kSaveHeader, false);
  ASSERT_TRUE(SaveReadAndRun()) << error;
  const auto rows = ReadTable(dataPath);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "P1");
  EXPECT_EQ(rows[1][7], "two event");
}

// While the third trial shows, the file holds the trials whose time is over (the second one's once
// its last event's input has closed, a moment into the third), or (saving at the end) the header
// alone; both end with every row.
TEST_F(OptionsRun, SavingAfterEveryTrialOrAtTheEnd) {
  for (const char* name : {"one", "two", "three"}) AddTrial(name);
  for (bool everyTrial : {true, false}) {
    x.GetSaveDataOptions().SetSaveOption(kSaveEveryTrial, everyTrial);
    std::vector<size_t> seen;
    evPlugin.onPresent = [&] { seen.push_back(LinesOf(dir + "/run (incomplete).txt")); };
    ASSERT_TRUE(SaveReadAndRun()) << error;
    ASSERT_EQ(seen.size(), 3u);
    if (everyTrial) {
      EXPECT_EQ(seen[0], 1u);
      EXPECT_GE(seen[1], 1u);
      EXPECT_GE(seen[2], 2u) << "after every trial";
      EXPECT_LE(seen[2], 3u);
    } else {
      EXPECT_EQ(seen, (std::vector<size_t>{1, 1, 1})) << "at the end";
    }
    EXPECT_EQ(LinesOf(dataPath), 4u);
    EXPECT_FALSE(wxFileExists(dir + "/run (incomplete).txt"));
  }
}

// Loading everything first finds a missing file before anything is shown; trial by trial, the
// trials before it are run and kept.
TEST_F(OptionsRun, StimuliLoadBeforeTheRunOrTrialByTrial) {
  AddTrial("one", "a.png");
  AddTrial("two", "b.png");
  AddTrial("three", "c.png");
  const struct {
    int option;
    bool missing;
    std::vector<std::string> loads;  // loads, unloads and trial starts, in order
    size_t rows;                     // data rows written
  } cases[] = {
      {OVExperiment::StimuliLoadAllBeforeRun,
       false,
       {"load a", "load b", "load c", "trial", "trial", "trial", "unload a", "unload b", "unload c"},
       3},
      {OVExperiment::StimuliLoadOneTrialAtATime,
       false,
       {"trial", "load a", "unload a", "trial", "load b", "unload b", "trial", "load c", "unload c"},
       3},
      {OVExperiment::StimuliLoadAllBeforeRun, true, {"load a", "load b", "load c failed", "unload a", "unload b"}, 0},
      {OVExperiment::StimuliLoadOneTrialAtATime,
       true,
       {"trial", "load a", "unload a", "trial", "load b", "unload b", "trial", "load c failed"},
       2},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.option == OVExperiment::StimuliLoadAllBeforeRun ? "all first" : "by trial") +
                             (c.missing ? ", c.png missing" : "");
    if (c.missing)
      std::remove((dir + "/c.png").c_str());
    else
      std::ofstream(dir + "/c.png");
    x.SetStimuliManagementOption(c.option);
    CallLog().clear();
    wxLogNull quiet;  // the stopped runs' messages
    const bool ok = SaveReadAndRun();
    std::vector<std::string> loads;
    for (const std::string& call : CallLog())
      if (call.rfind("load ", 0) == 0 || call.rfind("unload ", 0) == 0)
        loads.push_back(call);
      else if (call == "plugin OnStartingTrial")
        loads.push_back("trial");
    EXPECT_EQ(loads, c.loads) << what;
    EXPECT_EQ(ok, !c.missing) << what;
    if (c.missing) {
      EXPECT_NE(error.find("c.png"), std::string::npos) << what << ": " << error;
    }
    const std::string written = c.missing ? dir + "/run (incomplete).txt" : dataPath;
    // A run stopped before its first row leaves no file.
    EXPECT_EQ(LinesOf(written), c.rows ? c.rows + 1 : 0) << what;
    std::remove((dir + "/run (incomplete).txt").c_str());
  }
}

// Patch numbers as far as an int goes (the dialog clamps typed ones there) are never drawn
// wrapped round to the other side.
TEST_F(OptionsRun, PatchNumbersAtTheEndsOfIntStayWhereTheySay) {
  AddTrial("one");
  auto patch = x.GetSensorPatch();
  patch->SetSensorPatchDisable(false);
  patch->SetSensorPatchColour(OVColour(255, 0, 0));
  const struct {
    int x, y, size;
    const char* drawn;  // the patch as the presenter is asked to draw it; empty: not drawn
  } cases[] = {
      {10, 20, 30, "presenter patch 25,35 30x30 #FF0000"},
      {INT_MAX, 0, 40, "presenter patch 2147483647,20 40x40 #FF0000"},
      {0, INT_MIN, 40, "presenter patch 20,-2147483628 40x40 #FF0000"},
      {0, 0, INT_MAX, "presenter patch 1073741823,1073741823 2147483647x2147483647 #FF0000"},
      {0, 0, -5, ""},
      {0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    patch->SetSensorPatchPosX(c.x);
    patch->SetSensorPatchPosY(c.y);
    patch->SetSensorPatchSize(c.size);
    CallLog().clear();
    ASSERT_TRUE(SaveReadAndRun()) << error;
    std::string drawn;
    for (const std::string& call : CallLog())
      if (call.rfind("presenter patch", 0) == 0 && call.find("#FF0000") != std::string::npos) drawn = call;
    EXPECT_EQ(drawn, c.drawn) << c.x << "," << c.y << " size " << c.size;
  }
}
