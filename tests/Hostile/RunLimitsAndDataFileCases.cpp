// Runs that loop without end, disks that fill up, and data-file names nobody would choose: each
// run ends by itself, with an error line and a non-zero status where it could not do its work,
// and the data file is whole, where it was asked for, under the name the rule gives it.
#include "HostileHarness.h"

#include "OVCore/OVExperiment.h"
#include "OVCore/RulesStoredForms.h"
#include "WxTestEnvironment.h"

#include <algorithm>
#include <cstdio>
#include <future>
#include <regex>
#include <set>
#include <sstream>

#include <sys/stat.h>

WX_TEST_ENVIRONMENT_BASE();

namespace hostile {
namespace {
using namespace Orvane;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Launch Unattended(const std::string& experiment, const std::string& out, std::vector<std::string> more = {}) {
  Launch l;
  l.args = {"-q", "-e", experiment, "-o", out, "-n", "P1"};
  l.args.insert(l.args.end(), more.begin(), more.end());
  return l;
}

// The quick demo in the scratch folder, changed by edit and saved as name.
std::string EditedDemo(const Scratch& s, const std::string& name, const std::function<void(OVExperiment&)>& edit) {
  const std::string folder = CopyQuickDemo(s, "exp");
  OVExperiment x;
  wxString problem;
  EXPECT_TRUE(x.LoadFromFile(wxString::FromUTF8(folder + "/Demo.ov5"), problem)) << problem;
  edit(x);
  EXPECT_TRUE(x.SaveToFile(wxString::FromUTF8(folder + "/" + name), problem)) << problem;
  return folder + "/" + name;
}

// One trial whose events end at once: a loop then runs as fast as the machine can present.
void OneQuickTrial(OVExperiment& x) {
  const OVElementsList* events = x.GetElementsList(OVEventType);
  for (unsigned i = 0; events && i < events->Size(); ++i) x.GetElementAt<OVEvent>(i)->m_timeLimitMs = 0;
  const OVElementsList* trials = x.GetElementsList(OVTrialType);
  for (unsigned i = 1; trials && i < trials->Size(); ++i)
    x.GetElementAt<OVBlock>(0)->UnlinkChild(x.GetElementAt<OVTrial>(i));
}

OVRule* AlwaysRule(OVExperiment& x, const char* name, int context, int action) {
  auto* rule = new OVRule(&x);
  rule->SetName(name);
  rule->m_context = context;
  MetaTFPredicate when;
  when.m_rows.resize(1);
  when.m_rows[0].m_kind = kExprAlways;
  rule->m_predicateData = when.Encode();
  OVActionList actions;
  actions.m_actions.resize(1);
  actions.m_actions[0].m_kind = action;
  // "Present block" presents the block the rule belongs to.
  actions.m_actions[0].m_targetId = int(x.GetElementAt<OVBlock>(0)->GetElementID());
  rule->m_actionData = actions.Encode();
  x.AddNewElement(rule);
  return rule;
}

// Loops made by rules or by the block itself: an unattended run cannot wait for an Escape
// nobody will press. It stops with an error naming what loops.
void LoopStops(const Scratch& s, int seconds, const std::function<void(OVExperiment&)>& loop, const std::string& named) {
  const std::string exp = EditedDemo(s, "loop.ov5", [&](OVExperiment& x) {
    OneQuickTrial(x);
    loop(x);
  });
  const Outcome o = RunEditor(s, Unattended(exp, s.Path("loop.txt")), seconds);
  ASSERT_FALSE(o.timedOut) << "still looping after " << seconds << " s\n" << o.err.substr(0, 2000);
  EXPECT_NE(o.status, 0) << o.err;
  bool told = false;
  for (const std::string& line : Lines(o.err))
    told = told || (line.rfind("Error: ", 0) == 0 && line.find(named) != std::string::npos &&
                    line.find("without a response") != std::string::npos);
  EXPECT_TRUE(told) << o.err;
  EXPECT_FALSE(s.Exists("loop.txt")) << "a stopped run is incomplete";
  EXPECT_TRUE(s.Exists("loop (incomplete).txt"));
}

// A rule that always acts, linked to the trial (or block) the loop is about.
std::function<void(const Scratch&, int)> RuleLoops(const char* rule, int context, int action) {
  return [=](const Scratch& s, int seconds) {
    LoopStops(
        s, seconds,
        [=](OVExperiment& x) {
          OVRule* r = AlwaysRule(x, rule, context, action);
          if (context == kContextBlockRules)
            x.GetElementAt<OVBlock>(0)->LinkRule(r);
          else
            x.GetElementAt<OVTrial>(0)->LinkRule(r);
        },
        std::string("\"") + rule + "\"");
  };
}

void BlockLoopingForever(const Scratch& s, int seconds) {
  LoopStops(
      s, seconds,
      [](OVExperiment& x) {
        OVBlock* block = x.GetElementAt<OVBlock>(0);
        block->m_loopingMode = OVBlock::LoopForever;
        block->SetName("Round and round");
      },
      "\"Round and round\"");
}

// The run is cut off by a full disk after a given number of bytes: what is left holds whole rows
// under its header.
void FullDiskLeavesWholeRows(const Scratch& s, int seconds) {
  // A short path: the settings the editor writes at its end name the experiment, and must
  // fit under every limit below (a disk too full for them is another matter).
  const std::string demo = CopyQuickDemo(s, "e") + "/Demo.ov5";
  const Outcome full = RunEditor(s, Unattended(demo, s.Path("all.txt")), seconds);
  ASSERT_EQ(full.status, 0) << full.err;
  const std::vector<std::string> rows = Lines(s.Read("all.txt"));
  ASSERT_GE(rows.size(), 4u);
  const long header = long(rows[0].size() + 1), first = long(rows[1].size() + 1), second = long(rows[2].size() + 1);
  // The cut runs' rows are those of the whole run but for their times, which may take a few
  // bytes more or fewer on a busy machine: limits near a row's end keep a margin of such bytes.
  const long margin = 8;
  const struct {
    const char* what;
    long limit;
    size_t linesLeft;
  } cuts[] = {
      {"room for the header alone", header, 1},
      {"inside the first row", header + first / 2, 1},
      {"a few bytes into the second row", header + first + margin, 2},
      {"inside the second row", header + first + second - margin, 2},
  };
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.what);
    const std::string name = "cut" + std::to_string(cut.limit) + ".txt";
    const std::string incomplete = "cut" + std::to_string(cut.limit) + " (incomplete).txt";
    Launch l = Unattended(demo, s.Path(name));
    l.fileSizeLimit = cut.limit;
    const Outcome o = RunEditor(s, l, seconds);
    ASSERT_FALSE(o.timedOut) << o.err;
    EXPECT_NE(o.status, 0) << o.err;
    EXPECT_EQ(o.signal, 0) << o.err;
    EXPECT_NE(o.err.find("Unable to write the data file"), std::string::npos) << o.err;
    EXPECT_FALSE(s.Exists(name)) << o.err;
    const std::string left = s.Read(incomplete);
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.back(), '\n') << "a torn last row: " << left;
    // The same rows as the whole run's (but for their times): every cell there.
    const std::vector<std::string> kept = Lines(left);
    ASSERT_EQ(kept.size(), cut.linesLeft) << left;
    EXPECT_EQ(kept[0], rows[0]);
    const auto cells = [](const std::string& line) { return std::count(line.begin(), line.end(), '\t'); };
    for (const std::string& row : kept) EXPECT_EQ(cells(row), cells(rows[0])) << row;
  }
}

// A run that cannot start leaves nothing behind: no "(incomplete)" file holding only a header.
void RefusedAtStartLeavesNothing(const Scratch& s, int seconds) {
  const std::string folder = CopyQuickDemo(s, "nopictures");
  for (const std::string& name : s.Names("nopictures"))
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ov5") != 0) std::remove((folder + "/" + name).c_str());
  mkdir(s.Path("data").c_str(), 0700);
  const Outcome o = RunEditor(s, Unattended(folder + "/Demo.ov5", s.Path("data/out.txt")), seconds);
  ASSERT_FALSE(o.timedOut) << o.err;
  EXPECT_NE(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("Error: "), std::string::npos) << o.err;
  EXPECT_EQ(s.Names("data"), std::vector<std::string>{}) << o.err;
  EXPECT_EQ(o.err.find("data collected"), std::string::npos) << "no data to point at\n" << o.err;
}

// "-i 3 -o out.txt" names its files alike with and without -q: "out.txt", "out 1.txt",
// "out 2.txt"; a name without extension numbers without a trailing full stop.
void RepeatedRunsNumberFromTheGivenName(const Scratch& s, int seconds) {
  for (const bool unattended : {true, false}) {
    SCOPED_TRACE(unattended ? "-q" : "window");
    const std::string folder = unattended ? "q" : "window";
    mkdir(s.Path(folder).c_str(), 0700);
    const std::vector<std::string> expected = {"out 1.txt", "out 2.txt", "out.txt"};
    Launch l;
    l.args = {"-e", QuickDemo(), "-o", s.Path(folder + "/out.txt"), "-n", "P1", "-i", "3"};
    if (unattended) {
      l.args.insert(l.args.begin(), "-q");
    } else {
      // The editor stays open after its runs: done once the third file has its name.
      l.doneWhen = [&] { return s.Names(folder) == expected; };
    }
    const Outcome o = RunEditor(s, l, seconds);
    EXPECT_FALSE(o.timedOut) << s.Names(folder).size() << " files\n" << o.err;
    EXPECT_EQ(s.Names(folder), expected) << o.err;
  }
  mkdir(s.Path("noext").c_str(), 0700);
  s.Write("noext/out", "taken");
  const Outcome o = RunEditor(s, Unattended(QuickDemo(), s.Path("noext/out")), seconds);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(s.Names("noext"), (std::vector<std::string>{"out", "out 1"})) << o.err;
}

// Runs started together with the same -o each take the next free number of the name given,
// never a number on top of a number ("out 4 17.txt").
void SimultaneousRunsNumberFromTheGivenName(const Scratch& s, int seconds) {
  mkdir(s.Path("data").c_str(), 0700);
  const int kRuns = 4, kEach = 3;
  std::vector<std::future<Outcome>> runs;
  for (int i = 0; i < kRuns; ++i)
    runs.push_back(std::async(std::launch::async, [&] {
      return RunEditor(s, Unattended(QuickDemo(), s.Path("data/out.txt"), {"-i", std::to_string(kEach)}), seconds);
    }));
  for (auto& run : runs) {
    const Outcome o = run.get();
    EXPECT_FALSE(o.timedOut) << o.err;
    EXPECT_EQ(o.status, 0) << o.err;
  }
  const std::vector<std::string> names = s.Names("data");
  EXPECT_EQ(names.size(), size_t(kRuns * kEach));
  const std::regex once("out( [0-9]+)?\\.txt");
  for (const std::string& name : names) EXPECT_TRUE(std::regex_match(name, once)) << name;
}

// Names the run could never write under are refused before it starts, and only regular files
// are written, in the folder asked for.
void ImpossibleNamesAreRefusedBeforeTheRun(const Scratch& s, int seconds) {
  mkdir(s.Path("data").c_str(), 0700);
  mkfifo(s.Path("data/pipe").c_str(), 0600);
  const std::string longest(251, 'n');  // with ".txt" the longest name a folder takes
  s.Write("data/" + longest + ".txt", "taken");
  const struct {
    const char* what;
    std::string out;
    const char* says;
  } cases[] = {
      {"device", "/dev/full", "is not a regular file"},
      {"pipe", s.Path("data/pipe"), "is not a regular file"},
      {"300 bytes", s.Path("data/" + std::string(296, 'x') + ".txt"), "cannot be created"},
      {"taken name of 255 bytes", s.Path("data/" + longest + ".txt"), "cannot be created"},
  };
  // What was in /dev before (another program may have left such names there).
  const auto Present = [](const char* path) {
    struct stat st {};
    return lstat(path, &st) == 0;
  };
  std::set<std::string> devBefore;
  for (const char* left : {"/dev/full 1.", "/dev/full 1", "/dev/full (incomplete)"})
    if (Present(left)) devBefore.insert(left);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome o = RunEditor(s, Unattended(QuickDemo(), c.out), seconds);
    ASSERT_FALSE(o.timedOut) << o.err;
    EXPECT_NE(o.status, 0) << o.err;
    EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
    EXPECT_EQ(s.Names("data"), (std::vector<std::string>{longest + ".txt", "pipe"})) << "written beside it";
  }
  for (const char* left : {"/dev/full 1.", "/dev/full 1", "/dev/full (incomplete)"})
    EXPECT_EQ(Present(left), devBefore.count(left) > 0) << left << " was written in /dev";
}

// Experiment names up to the file system's 255 bytes can be saved: the temporary file of the
// save is no longer than the name. The test mode's expanded copy is saved under the same name.
void LongestExperimentNamesCanBeSaved(const Scratch& s, int seconds) {
  for (const size_t length : {size_t(248), size_t(255)}) {
    SCOPED_TRACE(length);
    const std::string folder = CopyQuickDemo(s, "exp" + std::to_string(length));
    const std::string name = std::string(length - 4, 'e') + ".ov5";
    ASSERT_EQ(std::rename((folder + "/Demo.ov5").c_str(), (folder + "/" + name).c_str()), 0);
    const std::string out = "out" + std::to_string(length);
    mkdir(s.Path(out).c_str(), 0700);
    Launch l = Unattended(folder + "/" + name, s.Path(out + "/data.txt"));
    l.env = {"ORVANE_ENABLE_DATA_HOOK_PLUGIN_OPERATION=1"};
    const Outcome o = RunEditor(s, l, seconds);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(s.Names(out), (std::vector<std::string>{"data.txt", name})) << o.err;
  }
}

// A name with a line break or a tab is written as it is and shown as it is: the message line
// stays one line and says which file it means.
void ControlCharactersInNamesAreQuoted(const Scratch& s, int seconds) {
  const std::string name = "two\nlines\tand a tab.txt";
  const Outcome o = RunEditor(s, Unattended(QuickDemo(), s.Path(name)), seconds);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(s.Exists(name));
  EXPECT_EQ(o.err, "Message: The collected data are in \"" + s.Dir() + "/two\\nlines\\tand a tab.txt\".\n");
}

const Case kCases[] = {
    {"RepeatTrialRuleThatNeverEnds", 300, RuleLoops("again and again", kContextTrialRules, kActRepeatTrial)},
    {"PresentBlockRuleThatNeverEnds", 300, RuleLoops("from the top", kContextBlockRules, kActPresentBlock)},
    {"RepeatBlockRuleThatNeverEnds", 300, RuleLoops("once more", kContextBlockRules, kActRepeatBlock)},
    {"BlockLoopingForeverWithoutAnExit", 300, BlockLoopingForever},
    {"FullDiskMidRun", 120, FullDiskLeavesWholeRows},
    {"RunRefusedAtItsStart", 120, RefusedAtStartLeavesNothing},
    {"RepeatedRunsWithAndWithoutQ", 120, RepeatedRunsNumberFromTheGivenName},
    {"SimultaneousRuns", 180, SimultaneousRunsNumberFromTheGivenName},
    {"ImpossibleDataFileNames", 120, ImpossibleNamesAreRefusedBeforeTheRun},
    {"LongestExperimentNames", 120, LongestExperimentNamesCanBeSaved},
    {"LineBreakAndTabInDataFileName", 120, ControlCharactersInNamesAreQuoted},
};
}  // namespace

INSTANTIATE_TEST_SUITE_P(RunLimitsAndDataFiles, HostileCase, ::testing::ValuesIn(kCases), CaseName());

}  // namespace hostile
