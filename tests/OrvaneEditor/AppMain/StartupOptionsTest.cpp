// Command-line parsing: which options imply a run, which messages the user sees, and how an
// experiment list file becomes experiment paths.
#include "OVStartupOptions.h"
#include "OVCore/OVExperiment.h"
#include "StartupOptionsParsing.h"
#include "WxTestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/cmdline.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/filefn.h>

#include <unistd.h>

#include <map>
#include <ostream>
#include <vector>

// Feeds command lines to OVStartupOptions and checks the flags, paths, counts, messages and exit
// status that come out. Each test gets a temporary folder for its files and a recorder in place of
// the message box, so a message becomes an entry to compare instead of a window that waits.
// Parsing comes first; the output-file and group checks then work on the same parsed object,
// because -q, -g and -o steer them. The message and run-dialog hooks are static and so shared by
// the whole process, which is why they are set again before use.
WX_TEST_ENVIRONMENT_BASE();

namespace {
// A message box as the user would see it: text, caption, buttons and icon.
struct Shown {
  wxString text, caption;
  long style = 0;
  bool operator==(const Shown& o) const { return text == o.text && caption == o.caption && style == o.style; }
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Shown. It makes a failed comparison print readable text.
void PrintTo(const Shown& s, std::ostream* os) { *os << "[" << s.caption << ", style " << s.style << "] " << s.text; }
Shown Warning(const wxString& text) { return {text, "Warning", wxOK | wxICON_WARNING}; }
// Has the same caption as Warning; only the style tells the two apart. Comparing the style
// therefore catches a question that turns into a plain notice, or the reverse.
Shown Question(const wxString& text) { return {text, "Warning", wxYES_NO | wxICON_QUESTION}; }

struct Fixture : ::testing::Test {
  // Grows for the whole test, so a test that checks several command lines clears it before each
  // one.
  std::vector<Shown> messages;
  wxString dir;

  void SetUp() override {
    // The hook outlives the fixture but captures this, so it is good only for the test that is
    // running; each SetUp binds it to the new fixture.
    Orvane::OVStartupOptions::ShowMessage() = [this](const wxString& text, const wxString& caption, long style) {
      messages.push_back({text, caption, style});
      return wxOK;
    };
    dir = wxFileName::CreateTempFileName("ovopts");
    // CreateTempFileName reserves the name by creating an empty file, which has to go before a
    // folder can take that name.
    wxRemoveFile(dir);
    wxFileName::Mkdir(dir);
  }
  void TearDown() override { wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE); }

  // Writes the bytes unchanged, which lets a test store text that is not valid UTF-8, and replaces
  // a file of the same name. The file is closed on return, so the path can be read at once.
  wxString File(const wxString& name, const std::string& bytes = "x") {
    const wxString path = dir + "/" + name;
    wxFFile f(path, "wb");
    f.Write(bytes.data(), bytes.size());
    return path;
  }

  // True means only that the command line was well formed. A missing experiment or a refused
  // repetition count still gives true and shows up in the messages and flags instead.
  bool Parse(Orvane::OVStartupOptions& options, std::vector<wxString> args) {
    return ovtest::ParseStartupOptions(options, std::move(args));
  }
};
}  // namespace

TEST_F(Fixture, OptionsDecideRunQuitSplashAndZeroParameters) {
  const wxString exp = File("exp.ov5");
  struct Case {
    std::vector<wxString> args;
    // "zero" is not the same as an empty command line: --nosplash alone still counts as zero
    // parameters, and so does -e with a file that is missing when no run was asked for.
    bool run, quit, splash, zero, runnable;
    size_t messages;
  };
  // A plain -e only opens the experiment, while -q, -n, -g or -i beside it asks for a run without
  // -r. Without an experiment neither -r nor -q leaves a run requested, and -q does not leave a
  // quit requested either.
  const Case cases[] = {
      {{}, false, false, true, true, false, 0},
      {{"--nosplash"}, false, false, false, true, false, 0},
      {{"-e", exp}, false, false, true, false, true, 0},
      {{"--expfile", exp}, false, false, true, false, true, 0},
      {{"-q", "-e", exp}, true, true, true, false, true, 0},
      {{"-n", "P1", "-e", exp}, true, false, true, false, true, 0},
      {{"-g", "G", "-e", exp}, true, false, true, false, true, 0},
      {{"-i", "3", "-o", dir + "/out.txt", "-e", exp}, true, false, true, false, true, 0},
      // A run without an experiment: message, then a normal start.
      {{"-r"}, false, false, true, true, false, 1},
      // Unattended: the message is printed, not shown in a box.
      {{"-q", "--nosplash"}, false, false, false, true, false, 0},
      // A missing experiment with a run request: message; not zero parameters, not runnable.
      {{"-r", "-e", dir + "/missing.ov5"}, true, false, true, false, false, 1},
      {{"-e", dir + "/missing.ov5"}, false, false, true, true, false, 1},
  };
  for (const Case& c : cases) {
    messages.clear();
    Orvane::OVStartupOptions o;
    ASSERT_TRUE(Parse(o, c.args));
    wxString shown;
    for (const auto& a : c.args) shown << a << " ";
    SCOPED_TRACE(shown);
    EXPECT_EQ(o.RunRequested(), c.run);
    EXPECT_EQ(o.QuitRequested(), c.quit);
    EXPECT_EQ(o.ShowSplash(), c.splash);
    EXPECT_EQ(o.HasZeroParameters(), c.zero);
    EXPECT_EQ(o.IsRunnable(), c.runnable);
    EXPECT_EQ(messages.size(), c.messages);
  }
}

TEST_F(Fixture, MessagesNameTheProblem) {
  Orvane::OVStartupOptions a;
  ASSERT_TRUE(Parse(a, {"-r"}));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], Warning("Experiment file has not been specified!  Can't run the experiment."));

  messages.clear();
  Orvane::OVStartupOptions b;
  ASSERT_TRUE(Parse(b, {"-e", "/nowhere/x.ov5"}));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], Warning("Experiment file /nowhere/x.ov5 doesn't exist"));
}

TEST_F(Fixture, ParserRejectsUnknownOptionsAndMissingValues) {
  // The first element spells out its type so that the braced list becomes a list of argument
  // vectors; the shorter ones convert to it. "-e" is a known option that fails for lack of its
  // value, the other two are unknown.
  for (std::vector<wxString> args : {std::vector<wxString>{"--bogus"}, {"-e"}, {"-x"}}) {
    Orvane::OVStartupOptions o;
    EXPECT_FALSE(Parse(o, args)) << args[0];
  }
}

TEST_F(Fixture, ParsedValuesAreKept) {
  const wxString exp = File("exp.ov5");
  Orvane::OVStartupOptions o;
  ASSERT_TRUE(Parse(o, {"-g", "Group A", "-n", "P 7", "-o", "/tmp/d.txt", "-e", exp}));
  EXPECT_EQ(o.GetGroupName(), "Group A");
  EXPECT_EQ(o.GetParticipantName(), "P 7");
  EXPECT_EQ(o.GetOutputPath(), "/tmp/d.txt");
  ASSERT_EQ(o.GetExpPaths().size(), 1u);
  EXPECT_EQ(o.GetExpPaths()[0], exp);
  EXPECT_FALSE(o.DocumentsGatheredFromTextList());
}

TEST_F(Fixture, RepetitionCount) {
  const wxString exp = File("exp.ov5");
  // Whole numbers up to the stated maximum; anything else is refused with a message and runs
  // nothing.
  const std::pair<const char*, uint32_t> cases[] = {{"3", 3},      {"0", 0},          {"100000", 100000}, {"abc", 0},
                                                    {"", 0},       {"-1", 0},         {"+2", 0},          {"2.5", 0},
                                                    {"100001", 0}, {"4294967294", 0}, {"99999999999", 0}};
  // 4294967294 fits in 32 bits, so it has to be refused by the maximum and not by an overflow
  // check, while 99999999999 does not fit at all. "-1" must not wrap round to a huge unsigned
  // count.
  for (const auto& [text, expected] : cases) {
    messages.clear();
    Orvane::OVStartupOptions o;
    ASSERT_TRUE(Parse(o, {"-i", text, "-e", exp}));
    // An expected 0 doubles as the mark for a refused text, except for "0" itself, which is a
    // valid count. So "0" gives no message and still requests a run, whereas "abc" gives one
    // message and no run.
    const bool refused = expected == 0 && std::string(text) != "0";
    EXPECT_EQ(messages.size(), refused ? 1u : 0u) << "'" << text << "'";
    if (!refused) {
      EXPECT_EQ(o.GetRepetitionCount(), expected) << "'" << text << "'";
    }
    EXPECT_EQ(o.RunRequested(), !refused) << "'" << text << "'";
  }
  // Without -i the count is 1, not 0.
  Orvane::OVStartupOptions none;
  ASSERT_TRUE(Parse(none, {"-e", exp}));
  EXPECT_EQ(none.GetRepetitionCount(), 1u);
}

TEST_F(Fixture, ListFileGivesTrimmedPathsInOrder) {
  const wxString a = File("a.ov5"), b = File("b.ov5");
  // The bytes hold a padded path ending in CR LF, an empty line, a second path and the first one
  // again. Trimming and skipping the empty line leaves three entries, as duplicates are kept. The
  // upper-case extension must be recognised as a list too.
  const wxString list = File("lists.TXT", "  " + std::string(a.utf8_str()) + "\t\r\n\n" + std::string(b.utf8_str()) +
                                              "\n" + std::string(a.utf8_str()) + "\n");
  Orvane::OVStartupOptions o;
  ASSERT_TRUE(Parse(o, {"-e", list}));
  EXPECT_TRUE(messages.empty());
  ASSERT_EQ(o.GetExpPaths().size(), 3u);
  EXPECT_EQ(o.GetExpPaths()[0], a);
  EXPECT_EQ(o.GetExpPaths()[1], b);
  EXPECT_EQ(o.GetExpPaths()[2], a);
  EXPECT_TRUE(o.DocumentsGatheredFromTextList());
  EXPECT_FALSE(o.HasZeroParameters());
}

// Names relative to the working folder are kept in full, whether given with -e, listed in a list
// file (relative to the working folder too) or named to be opened.
TEST_F(Fixture, RelativeNamesAreKeptInFull) {
  File("a.ov5");
  File("b.ov5");
  File("runs.txt", "a.ov5\n./b.ov5\n");
  const wxString was = wxGetCwd();
  ASSERT_TRUE(wxSetWorkingDirectory(dir));
  Orvane::OVStartupOptions single, listed;
  // The result is stored instead of asserted here, because a failing ASSERT would return before
  // the working folder is restored. "b.ov5" follows no option, so it belongs to the files to open
  // and not to the experiments.
  const bool parsed = Parse(single, {"-e", "./a.ov5", "b.ov5"}) && Parse(listed, {"-e", "runs.txt"});
  wxSetWorkingDirectory(was);
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(std::vector<wxString>(single.GetExpPaths().begin(), single.GetExpPaths().end()),
            std::vector<wxString>{dir + "/a.ov5"});
  EXPECT_EQ(std::vector<wxString>(single.GetFilesToOpen().begin(), single.GetFilesToOpen().end()),
            std::vector<wxString>{dir + "/b.ov5"});
  EXPECT_EQ(std::vector<wxString>(listed.GetExpPaths().begin(), listed.GetExpPaths().end()),
            (std::vector<wxString>{dir + "/a.ov5", dir + "/b.ov5"}));
}

TEST_F(Fixture, ListFileWithOneMissingPathOpensNothing) {
  // Entry 2 of the five is never created. One missing path voids the whole list, and the message
  // names that path alone.
  std::string body;
  for (int i = 0; i < 5; ++i)
    body += std::string((i == 2 ? dir + "/gone.ov5" : File(wxString::Format("e%d.ov5", i))).utf8_str()) + "\n";
  const wxString list = File("lists.txt", body);
  Orvane::OVStartupOptions o;
  ASSERT_TRUE(Parse(o, {"-r", "-e", list}));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], Warning("Invalid experiments listed in input file:\n\n\t" + dir + "/gone.ov5\n\n"));
  EXPECT_FALSE(o.IsRunnable());
  EXPECT_FALSE(o.DocumentsGatheredFromTextList());
  // A run was asked for with -e given: start-up opens a new experiment, not the dialog.
  EXPECT_FALSE(o.HasZeroParameters());
}

TEST_F(Fixture, UnusableListFiles) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* messageStart;
  };
  // In the last row the byte E9 starts a multi-byte UTF-8 sequence but a full stop follows it, so
  // the text cannot be decoded. That is reported differently from a file that reads well but lists
  // nothing.
  const Case cases[] = {
      {"empty.txt", "", "Could not locate any experiments listed in input file: "},
      {"blank.txt", "\n  \n\t\n", "Could not locate any experiments listed in input file: "},
      {"latin1.txt", "caf\xe9.ov5\n", "Could not read text from input file: "},
  };
  for (const Case& c : cases) {
    messages.clear();
    const wxString list = File(c.name, c.bytes);
    Orvane::OVStartupOptions o;
    ASSERT_TRUE(Parse(o, {"-e", list}));
    ASSERT_EQ(messages.size(), 1u) << c.name;
    EXPECT_EQ(messages[0], Warning(c.messageStart + list)) << c.name;
    EXPECT_FALSE(o.IsRunnable());
    // No run was requested here, so start-up falls back to the zero-parameter case, unlike the
    // list with a missing path that was given together with -r.
    EXPECT_TRUE(o.HasZeroParameters());
  }
}

// --- unattended runs: data-file names, output checks, group resolution ---------------------

// The name given stays the name each run asks for; the data file numbers it when it is written.
TEST_F(Fixture, RepeatedRunsAskForTheNameGiven) {
  Orvane::OVStartupOptions o;
  ASSERT_TRUE(Parse(o, {"-i", "3", "-o", dir + "/out.txt", "-e", File("exp.ov5")}));
  Orvane::OVExperiment exp;
  // The output file exists before the check, which must accept it and leave the path, passed by
  // reference, without a number.
  File("out.txt");
  wxString path = dir + "/out.txt";
  ASSERT_TRUE(o.VerifyOutputDataFile(exp, path));
  EXPECT_EQ(path, dir + "/out.txt");

  using O = Orvane::OVStartupOptions;
  File("noext");
  const auto taken = [](const wxString& p) { return wxFileName::Exists(p); };
  // The number goes after a space at the end of the name when there is no extension. The lambda
  // decides what counts as taken.
  EXPECT_EQ(O::FirstNameNotTaken(dir + "/noext", taken), dir + "/noext 1");
  File("Stroop.ov5.txt");
  exp.SetFilename(dir + "/Stroop.ov5");
  // The name comes from the experiment, "Stroop.ov5" plus ".txt", and not from run.txt. It gets no
  // number although that file exists.
  EXPECT_EQ(O::GetAutomaticOutputFileName(dir + "/run.txt", exp), dir + "/Stroop.ov5.txt");
  EXPECT_TRUE(messages.empty());
}

TEST_F(Fixture, MissingOutputFolderIsNamedAndUnattendedRunFails) {
  Orvane::OVExperiment exp;
  const wxString folder = dir + "/new";
  {
    Orvane::OVStartupOptions o;
    EXPECT_FALSE(o.VerifyPath("Output", folder));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], Warning("Output folder " + folder + " doesn't exist"));
    // An empty folder means that none was named, which is accepted.
    EXPECT_TRUE(o.VerifyPath("Output", ""));
  }
  messages.clear();
  Orvane::OVStartupOptions q;
  ASSERT_TRUE(Parse(q, {"-q", "-o", folder + "/out.txt", "-e", File("exp.ov5")}));
  // Parsing does not look at the output folder, so the status is still 0 here; the failed checks
  // below make it non-zero.
  EXPECT_EQ(q.ExitStatus(), 0);
  testing::internal::CaptureStderr();
  wxString path = folder + "/out.txt";
  EXPECT_FALSE(q.VerifyOutputDataFile(exp, path));
  // An existing folder is no use as a data file, so this path is refused as well.
  wxString folderAsFile = dir;
  EXPECT_FALSE(q.VerifyOutputDataFile(exp, folderAsFile));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(messages.empty()) << "nothing may wait for a person";
  EXPECT_NE(err.find(("Output folder " + folder + " doesn't exist").ToStdString()), std::string::npos) << err;
  EXPECT_NE(q.ExitStatus(), 0);
  EXPECT_FALSE(q.OnRun(exp, [](bool, bool) {})) << "a refused output path runs nothing";
}

namespace {
// The group is handed to the experiment and not deleted here; callers use the pointer only while
// the experiment exists.
Orvane::OVParticipantGroup* AddGroup(Orvane::OVExperiment& exp, const wxString& name) {
  auto* g = new Orvane::OVParticipantGroup(&exp);
  g->SetName(name);
  exp.AddNewElement(g);
  return g;
}
}  // namespace

TEST_F(Fixture, GroupResolution) {
  const wxString expFile = File("exp.ov5");
  struct Case {
    std::vector<wxString> groups;
    bool quiet;
    wxString group;  // -g value
    int answer;      // reply to a Yes/No question
    bool ok;
    int chosen;     // index of the group set on the run, -1 none
    Shown message;  // empty text: none
    bool fails;     // unattended exit status non-zero
  };
  const Case cases[] = {
      {{"A", "B"}, false, "B", wxYES, true, 1, {}, false},
      {{"Only"},
       false,
       "",
       wxYES,
       true,
       0,
       Warning("The participant group was not specified.  Orvane will use the group Only."),
       false},
      {{"Only"},
       false,
       "X",
       wxYES,
       true,
       0,
       Warning("The participant group that you specified, X, does not exist.  Orvane will use "
               "the group Only instead."),
       false},
      {{"A", "B", "C"},
       false,
       "X",
       wxYES,
       true,
       0,
       Question("The participant group that you specified, X, does not exist.  Would you like "
                "to use the group A instead?"),
       false},
      {{"A", "B"},
       false,
       "",
       wxNO,
       false,
       -1,
       Question("The participant group was not specified.  Would you like to use the group A "
                "instead?"),
       false},
      // No groups at all: every block runs, unless a group was named.
      {{}, false, "", wxYES, true, -1, {}, false},
      {{}, false, "X", wxYES, false, -1, Warning("The participant group X does not exist."), false},
      {{}, true, "X", wxYES, false, -1, {}, true},
      // Unattended: the one-group notice lets an unnamed run go on; a group named but not there
      // (deleted since the script was written) and a question nobody can answer stop it.
      {{"Only"}, true, "", wxYES, true, 0, {}, false},
      {{"Only"}, true, "X", wxYES, false, -1, {}, true},
      {{"A", "B"}, true, "X", wxYES, false, -1, {}, true},
      {{"A", "B"}, true, "", wxYES, false, -1, {}, true},
  };
  // What an unattended run prints instead of a question nobody can answer.
  const std::map<wxString, std::string> refusals = {
      {"X Only", "Error: The participant group that you specified, X, does not exist.  Nothing was run: give one of "
                 "the groups Only with -g."},
      {"X", "Error: The participant group that you specified, X, does not exist.  Nothing was run: give one of the "
            "groups A, B with -g."},
      {"", "Error: The participant group was not specified.  Nothing was run: give one of the groups A, B with -g."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group + (c.quiet ? " -q" : "") + wxString::Format(" %zu groups", c.groups.size()));
    messages.clear();
    // Replaces the fixture's recorder with one that also answers Yes/No questions. It captures the
    // current row by reference, so it is installed anew for each row.
    Orvane::OVStartupOptions::ShowMessage() = [&](const wxString& text, const wxString& caption, long style) {
      messages.push_back({text, caption, style});
      return (style & wxYES_NO) ? c.answer : wxOK;
    };
    int dialogs = 0;
    Orvane::OVStartupOptions::ShowRunDialog() = [&](Orvane::OVExperiment&) {
      ++dialogs;
      return false;  // cancelled
    };
    Orvane::OVExperiment exp;
    std::vector<Orvane::OVParticipantGroup*> groups;
    // The groups are added by hand, in row order, so that "chosen" can index them. The file given
    // with -e holds no experiment and only has to exist for parsing.
    for (const wxString& name : c.groups) groups.push_back(AddGroup(exp, name));
    Orvane::OVStartupOptions o;
    std::vector<wxString> args{"-e", expFile};
    if (!c.group.empty()) args.insert(args.end(), {"-g", c.group});
    if (c.quiet) args.push_back("-q");
    ASSERT_TRUE(Parse(o, args));
    testing::internal::CaptureStderr();
    EXPECT_EQ(o.VerifyGroup(exp), c.ok);
    const std::string err = testing::internal::GetCapturedStderr();
    // With one group the key is the -g value plus " Only", as in "X Only"; with several it is the
    // value alone, which may be empty. Rows without groups are left out because the map has no
    // entry for them.
    if (c.quiet && c.fails && !c.groups.empty()) {
      EXPECT_NE(err.find(refusals.at(c.groups.size() == 1 ? c.group + " Only" : c.group)), std::string::npos) << err;
      // The printed refusal must not contain a question, since nobody is there to answer it.
      EXPECT_EQ(err.find('?'), std::string::npos) << err;
    }
    if (c.chosen >= 0) {
      EXPECT_EQ(exp.GetRunOptions().GetGroupID_CanReturnNegativeOne(), int(groups[size_t(c.chosen)]->GetElementID()));
    }
    if (c.message.text.empty())
      EXPECT_TRUE(messages.empty());
    else
      EXPECT_EQ(messages, std::vector<Shown>{c.message});
    // Declining in an attended run makes VerifyGroup return false but leaves the exit status at 0;
    // only unattended refusals change it.
    EXPECT_EQ(o.ExitStatus() != 0, c.fails);
    // Declining the default group opens the run dialog, but only with someone to answer it.
    EXPECT_EQ(dialogs, (c.answer == wxNO && !c.quiet) ? 1 : 0);
  }
}

// The data-hook test mode saves an expanded copy under a name made from the data folder; that
// name can be a queued experiment's own file under another spelling, which is never replaced.
TEST_F(Fixture, ExpandedCopyNeverTakesAnExperimentsName) {
  const wxString exp = File("exp.ov5"), other = File("other.ov5");
  File("other 1.ov5");
  wxFileName::Mkdir(dir + "/out");
  ASSERT_EQ(symlink(dir.fn_str(), (dir + "/link").fn_str()), 0);
  // The symbolic link and the hard link give the experiment's file names that differ as text, so
  // comparing paths alone would miss them. "other 1.ov5" is already there, which pushes the free
  // name for "other.ov5" on to "other 2.ov5".
  ASSERT_EQ(link(exp.fn_str(), (dir + "/out/hard.ov5").fn_str()), 0);
  const wxArrayString experiments(2, std::vector<wxString>{exp, other}.data());

  const std::pair<wxString, wxString> cases[] = {
      {dir + "/out/exp.ov5", dir + "/out/exp.ov5"},         {exp, dir + "/exp 1.ov5"},
      {dir + "/out/../exp.ov5", dir + "/out/../exp 1.ov5"}, {dir + "/link/exp.ov5", dir + "/link/exp 1.ov5"},
      {dir + "/out/hard.ov5", dir + "/out/hard 1.ov5"},     {other, dir + "/other 2.ov5"},
  };
  // The folder part comes back as it was spelled, even through ".." or the link; only the file
  // name gains a number. "out/exp.ov5" stays as it is, since the same name in another folder is a
  // different file.
  for (const auto& [target, expected] : cases)
    EXPECT_EQ(Orvane::NameThatSparesExperimentFiles(target, experiments), expected) << target;

  // No data folder: the name is taken in the current folder.
  const wxString cwd = wxGetCwd();
  ASSERT_TRUE(wxSetWorkingDirectory(dir));
  EXPECT_EQ(Orvane::NameThatSparesExperimentFiles("exp.ov5", experiments), "exp 1.ov5");
  EXPECT_EQ(Orvane::NameThatSparesExperimentFiles("new.ov5", experiments), "new.ov5");
  // Restored before TearDown deletes the folder. The checks above are EXPECTs, so a failure there
  // still reaches this line.
  wxSetWorkingDirectory(cwd);
}
