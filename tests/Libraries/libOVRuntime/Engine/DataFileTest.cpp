#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <fstream>

#include <sys/resource.h>

#include "ScriptedRun.h"

using namespace Orvane;
using namespace ovtest;

namespace {
bool Exists(const std::string& p) { return std::ifstream(p).good(); }
void Touch(const std::string& p, const char* text) { std::ofstream(p) << text; }
std::string Slurp(const std::string& p) {
  std::ifstream f(p);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
}  // namespace

TEST(DataFile, ColumnsFollowTheOptionsInAFixedOrder) {
  bool opts[kSaveOptionCount];
  for (bool& o : opts) o = true;
  std::string dir = TempDir(), err;
  {
    OVDataFile f;
    ASSERT_TRUE(f.Open(dir + "/all.txt", opts, err)) << err;
    EXPECT_EQ(f.HeaderColumns(),
              (std::vector<std::string>{"Participant", "Group", "Session", "BlockName", "BlockNumber", "TrialName",
                                        "TrialNumber", "EventName", "EventNumber", "Response", "RT", "Correctness",
                                        "CorrectResponses", "CumulativeTime"}));
    OVDataRow r;
    r.participant = "P\t1";  // a tab in a name must not add a column
    r.eventName = "Ünïcode";
    r.rt = 123.4567;
    r.correctness = "C";
    f.AddRow(r);
    ASSERT_TRUE(f.Finish(true, err));
  }
  auto rows = ReadTable(dir + "/all.txt");
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[1].size(), 14u);
  EXPECT_EQ(rows[1][0], "P 1");
  EXPECT_EQ(rows[1][7], "Ünïcode");
  EXPECT_EQ(rows[1][10], "123.457");

  for (int i :
       {kSaveParticipantName, kSaveParticipantGroup, kSaveSessionId, kSaveBlockName, kSaveBlockNumber, kSaveTrialName,
        kSaveTrialNumber, kSaveEventName, kSaveEventNumber, kSaveCorrectResponses, kSaveCumulativeTime, kSaveHeader})
    opts[i] = false;
  OVDataFile bare;
  ASSERT_TRUE(bare.Open(dir + "/bare.txt", opts, err));
  EXPECT_EQ(bare.HeaderColumns(), (std::vector<std::string>{"Response", "RT", "Correctness"}));
  OVDataRow r;
  r.correctness = "NR";
  bare.AddRow(r);
  ASSERT_TRUE(bare.Finish(true, err));
  EXPECT_EQ(Slurp(dir + "/bare.txt"), "\t\tNR\n");  // no header line, empty response and RT
}

TEST(DataFile, NeverReplacesAnExistingFileAndNamesIncompleteRuns) {
  bool opts[kSaveOptionCount];
  for (bool& o : opts) o = true;
  std::string dir = TempDir(), err;
  Touch(dir + "/Data.txt", "precious");
  OVDataFile f;
  ASSERT_TRUE(f.Open(dir + "/Data.txt", opts, err));
  EXPECT_EQ(f.CurrentPath(), dir + "/Data 1 (incomplete).txt");
  // A file that appears under the final name during the run is not replaced either.
  Touch(dir + "/Data 1.txt", "late");
  ASSERT_TRUE(f.Finish(true, err));
  EXPECT_EQ(f.FinalPath(), dir + "/Data 2.txt");
  EXPECT_EQ(Slurp(dir + "/Data.txt"), "precious");
  EXPECT_EQ(Slurp(dir + "/Data 1.txt"), "late");
  EXPECT_FALSE(Exists(dir + "/Data 1 (incomplete).txt"));

  OVDataFile cut;
  ASSERT_TRUE(cut.Open(dir + "/Cut.txt", opts, err));
  cut.AddRow(OVDataRow());
  ASSERT_TRUE(cut.Finish(false, err));
  EXPECT_TRUE(Exists(dir + "/Cut (incomplete).txt"));
  EXPECT_FALSE(Exists(dir + "/Cut.txt"));

  // A run that ended before recording anything leaves no file at all.
  OVDataFile none;
  ASSERT_TRUE(none.Open(dir + "/None.txt", opts, err));
  ASSERT_TRUE(none.Finish(false, err));
  EXPECT_EQ(none.CurrentPath(), "");
  EXPECT_FALSE(Exists(dir + "/None (incomplete).txt"));
}

TEST(DataFile, UnwritableFolderIsAClearError) {
  bool opts[kSaveOptionCount] = {};
  OVDataFile f;
  std::string err;
  EXPECT_FALSE(f.Open("/nonexistent-folder/Data.txt", opts, err));
  EXPECT_NE(err.find("/nonexistent-folder/Data (incomplete).txt"), std::string::npos);
}

// A full disk (here a file-size limit: writes past it fail as on a full disk) cuts the file back
// to its last whole row; a file without room for its header is not left at all.
TEST(DataFile, AFullDiskLeavesWholeRowsOrNothing) {
  bool opts[kSaveOptionCount] = {};
  opts[kSaveHeader] = opts[kSaveEveryTrial] = true;
  const std::string dir = TempDir();
  OVDataRow row;
  row.response = "a response";
  row.correctness = "C";
  const std::string header = "Response\tRT\tCorrectness\n", line = "a response\t\tC\n";
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  const auto limitTo = [&](rlim_t bytes) {
    const rlimit l{bytes, old.rlim_max};
    return setrlimit(RLIMIT_FSIZE, &l) == 0;
  };
  std::string err;
  {
    ASSERT_TRUE(limitTo(header.size() + 2 * line.size() - 3));
    OVDataFile f;
    const bool opened = f.Open(dir + "/rows.txt", opts, err);
    f.AddRow(row);
    f.AddRow(row);
    const bool wrote = f.EndTrial(err);
    f.AddRow(row);
    const bool finished = f.Finish(false, err);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(finished);
    EXPECT_NE(err.find("Unable to write the data file"), std::string::npos) << err;
    EXPECT_EQ(Slurp(dir + "/rows (incomplete).txt"), header + line);
  }
  {
    ASSERT_TRUE(limitTo(header.size() - 1));
    OVDataFile f;
    const bool opened = f.Open(dir + "/none.txt", opts, err);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(Exists(dir + "/none (incomplete).txt"));
  }
  std::signal(SIGXFSZ, previous);
}

TEST(DataFile, SaveEveryTrialWritesEachTrialAtItsEnd) {  // the header goes out at once
  for (bool everyTrial : {true, false}) {
    bool opts[kSaveOptionCount];
    for (bool& o : opts) o = true;
    opts[kSaveEveryTrial] = everyTrial;
    std::string dir = TempDir(), err;
    OVDataFile f;
    ASSERT_TRUE(f.Open(dir + "/d.txt", opts, err));
    f.AddRow(OVDataRow());
    ASSERT_TRUE(f.EndTrial(err));
    EXPECT_EQ(ReadTable(f.CurrentPath()).size(), everyTrial ? 2u : 1u);
    ASSERT_TRUE(f.Finish(true, err));
    EXPECT_EQ(ReadTable(f.FinalPath()).size(), 2u);
  }
}

// Any name the file system takes works: the temporary name is shortened, the chosen one kept
// byte for byte (also when it is not UTF-8).
TEST(DataFile, LongAndNonUtf8NamesKeepTheChosenName) {
  bool opts[kSaveOptionCount];
  for (bool& o : opts) o = true;
  const std::string dir = TempDir();
  const std::string accented = "\xC3\xA9";  // two bytes
  struct Case {
    std::string name, shortenedTo;
  } cases[] = {
      {std::string(251, 'a') + ".txt", std::string(230, 'a')},  // 255 bytes, the longest allowed
      // The cut would fall inside the accented letter: it goes before it instead.
      {std::string(229, 'b') + accented + std::string(20, 'c') + ".txt", std::string(229, 'b')},
      {"latin1 \xE9t\xE9.txt", "latin1 \xE9t\xE9"},  // not UTF-8, short enough as it is
  };
  for (const Case& c : cases) {
    const std::string& name = c.name;
    SCOPED_TRACE(name.size());
    std::string err;
    OVDataFile f;
    ASSERT_TRUE(f.Open(dir + "/" + name, opts, err)) << err;
    EXPECT_EQ(f.CurrentPath(), dir + "/" + c.shortenedTo + " (incomplete).txt");
    f.AddRow(OVDataRow());
    ASSERT_TRUE(f.Finish(true, err)) << err;
    EXPECT_EQ(f.FinalPath(), dir + "/" + name);
    EXPECT_TRUE(Exists(dir + "/" + name));
  }
}

TEST(DataFile, InputsExtraValuesFollowTheStandardColumnsAndStayEmptyElsewhere) {
  bool opts[kSaveOptionCount] = {};
  opts[kSaveHeader] = true;
  std::string err;
  OVDataFile f;
  f.SetExtraColumns({"String"});
  ASSERT_TRUE(f.Open(TempDir() + "/extra.txt", opts, err)) << err;
  OVDataRow typed;
  typed.response = "hello";
  typed.rt = 10;
  typed.correctness = "C";
  typed.extra = {"hel\tlo"};  // a tab typed into a text must not add a column
  f.AddRow(typed);
  OVDataRow other;
  other.correctness = "NR";
  f.AddRow(other);
  ASSERT_TRUE(f.Finish(true, err));
  EXPECT_EQ(Slurp(f.FinalPath()), "Response\tRT\tCorrectness\tString\nhello\t10.000\tC\thel lo\n\t\tNR\t\n");
}

// A data folder removed or renamed while the run goes on stops the run at the end of the next
// trial, with a message that names only a file that is there: where the rows went, or none.
TEST(DataFile, AFolderRemovedOrRenamedMidRunStopsTheRunAndNamesOnlyWhatIsThere) {
  struct MovingDevices : ScriptedDevices {
    using ScriptedDevices::ScriptedDevices;
    std::function<void()> atSecondTrial;
    bool StartTrial(const OVPlanTrial& t, const std::vector<size_t>& order, std::string& error) override {
      if (t.name == "T2" && atSecondTrial) atSecondTrial();
      return ScriptedDevices::StartTrial(t, order, error);
    }
  };
  const std::string root = TempDir();
  const struct {
    const char* what;
    const char* command;  // run in the root folder while the second trial starts
    const char* message;
    const char* rowsIn;  // empty: the rows are gone
  } cases[] = {
      {"folder removed", "rm -rf data", "was deleted during the run", ""},
      {"folder renamed", "mv data elsewhere", "was moved during the run", "elsewhere/out (incomplete).txt"},
      {"file renamed, another under its name", "mv 'data/out (incomplete).txt' data/kept.txt && touch "
       "'data/out (incomplete).txt'", "was moved during the run", "data/kept.txt"},
  };
  for (bool everyTrial : {true, false})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (everyTrial ? ", saved every trial" : ""));
      ASSERT_EQ(std::system(("cd '" + root + "' && rm -rf data elsewhere && mkdir data").c_str()), 0);
      VirtualClock clock;
      MovingDevices dev{clock};
      dev.atSecondTrial = [&] { ASSERT_EQ(std::system(("cd '" + root + "' && " + c.command).c_str()), 0); };
      OVRunPlan plan;
      plan.saveOptions[kSaveEveryTrial] = everyTrial;
      plan.blocks = {Bl("B", {Tr("T1", {Ev("e")}), Tr("T2", {Ev("e")}), Tr("T3", {Ev("e")})})};
      OVRunEngine engine(plan, dev, clock);
      engine.SetDataFile(root + "/data/out.txt");
      const OVRunResult r = engine.Run();
      EXPECT_FALSE(r.complete);
      EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
      EXPECT_NE(r.error.find(root + "/data/out (incomplete).txt"), std::string::npos) << r.error;
      EXPECT_EQ(std::count(dev.calls.begin(), dev.calls.end(), "trial+ T3"), 0) << "the run went on";
      if (*c.rowsIn) {
        EXPECT_EQ(r.dataPath, root + "/" + c.rowsIn);
        // Both trials' rows: the second's were written once the move had been noticed.
        EXPECT_EQ(ReadTable(r.dataPath).size(), 3u);
      } else {
        EXPECT_EQ(r.dataPath, "");
        EXPECT_FALSE(Exists(root + "/data")) << "the run made the folder again";
      }
    }
  std::system(("rm -rf '" + root + "'").c_str());
}

// Trial variables and parameters stored under a column's name (files from before names were
// checked, or hand-made) still give every column a name of its own.
TEST(DataFile, ExtraColumnsNamedLikeAnotherColumnGetANameOfTheirOwn) {
  bool opts[kSaveOptionCount] = {};
  opts[kSaveHeader] = true;
  std::string err;
  OVDataFile f;
  f.SetExtraColumns({"ListItem", "RT", "Score", "Score", "RT", "RT 2"});
  ASSERT_TRUE(f.Open(TempDir() + "/same-names.txt", opts, err)) << err;
  f.AddRow(OVDataRow());
  ASSERT_TRUE(f.Finish(true, err));
  const std::string text = Slurp(f.FinalPath());
  EXPECT_EQ(text.substr(0, text.find('\n')), "Response\tRT\tCorrectness\tListItem\tRT 2\tScore\tScore 2\tRT 3\tRT 2 2");
}
