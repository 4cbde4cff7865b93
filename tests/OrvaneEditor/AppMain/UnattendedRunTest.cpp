// The editor run unattended from a command line, as a lab script would: data files with their
// unique names and exit status 0, or a message on standard error and a non-zero status.
#include "DataTable.h"
#include "ModelFixtures.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/RulesStoredForms.h"
#include "WxTestEnvironment.h"
#include "TestScratch.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

WX_TEST_ENVIRONMENT_BASE();

namespace {
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

struct Outcome {
  int status;
  std::string err;
  // Still running when its time was up: stopped by timeout (124), or killed when it ignored that (137).
  bool timedOut() const { return status == 124 || status == 137; }
};

// A run that outlives its time is stopped, and killed 10 s later if it is still there, so a run
// that hangs (or hangs while crashing) fails the test instead of holding it up.
std::string Timeout(int seconds) { return "timeout -k 10 " + std::to_string(seconds) + " "; }

struct UnattendedRun : ::testing::Test {
  std::string dir;
  void SetUp() override {
    dir = ovtest::NewScratchFolder("ovcli");
  }
  void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

  // Runs the editor with a private home (its settings), the given arguments and, when given,
  // more environment ("NAME=value "). The time is generous: a run takes seconds even when busy.
  Outcome Run(const std::string& args, const std::string& env = "", int seconds = 120) {
    const std::string cmd = env + "HOME='" + dir + "' " + Timeout(seconds) + "'" + Env("OV_TEST_BUILD_DIR") +
                            "/bin/OrvaneEditor' " + args + " >/dev/null 2>'" + dir + "/err'";
    const int raw = std::system(cmd.c_str());
    std::ifstream in(dir + "/err");
    std::stringstream err;
    err << in.rdbuf();
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, err.str()};
  }
  // As Run, with a participant who presses the key every 100 ms until the editor has ended.
  Outcome RunPressing(const std::string& args, KeySym key, int seconds = 180) {
    const std::string cmd = "HOME='" + dir + "' exec " + Timeout(seconds) + "'" + Env("OV_TEST_BUILD_DIR") +
                            "/bin/OrvaneEditor' " + args + " >/dev/null 2>'" + dir + "/err'";
    const pid_t child = fork();
    if (child < 0) return {-1, "fork failed"};
    if (child == 0) {
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    Display* d = XOpenDisplay(nullptr);
    const KeyCode code = d ? XKeysymToKeycode(d, key) : 0;
    int raw = 0;
    while (waitpid(child, &raw, WNOHANG) == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (!code) continue;
      XTestFakeKeyEvent(d, code, True, CurrentTime);
      XTestFakeKeyEvent(d, code, False, CurrentTime);
      XSync(d, False);
    }
    if (d) XCloseDisplay(d);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Bytes("err")};
  }
  bool Exists(const std::string& name) { return access((dir + "/" + name).c_str(), F_OK) == 0; }
  // The demo experiment with short time limits (built beside the tests).
  std::string Demo() { return "'" OV_QUICK_DEMO_DIR "/Demo.ov5'"; }
  std::string Bytes(const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
};

// Every element of an experiment file as "type id name", in stored order.
std::vector<std::string> Elements(const std::string& path) {
  Orvane::OVExperiment experiment;
  wxString error;
  EXPECT_TRUE(experiment.LoadFromFile(wxString::FromUTF8(path.c_str()), error)) << error;
  std::vector<std::string> elements;
  for (int type = 0; type < Orvane::OVElementTypeCount; ++type) {
    const Orvane::OVElementsList* list = experiment.GetElementsList(Orvane::OVElementType(type));
    for (unsigned i = 0; list && i < list->Size(); ++i)
      elements.push_back(std::to_string(type) + " " + std::to_string((*list)[i]->GetElementID()) + " " +
                         (*list)[i]->GetName().utf8_string());
  }
  return elements;
}
}  // namespace

TEST_F(UnattendedRun, RepeatedRunsWriteUniquelyNamedDataFilesAndExitZero) {
  const Outcome o = Run("-q -i 3 -e " + Demo() + " -o '" + dir + "/out.txt' -n P1");
  EXPECT_EQ(o.status, 0) << o.err;
  // Each run's name comes from the name given, and standard error says where each went and
  // nothing else: no trace lines, no toolkit warnings.
  for (const char* name : {"out.txt", "out 1.txt", "out 2.txt"}) {
    EXPECT_TRUE(Exists(name)) << name;
    EXPECT_NE(o.err.find("Message: The collected data are in \"" + dir + "/" + name + "\".\n"), std::string::npos)
        << o.err;
  }
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 3) << o.err;
  EXPECT_FALSE(Exists("Demo.ov5")) << "an experiment copy outside the data-hook test mode";
  std::ifstream data(dir + "/out.txt");
  std::string header, row;
  std::getline(data, header);
  std::getline(data, row);
  EXPECT_EQ(row.rfind("P1\t", 0), 0u) << row;
}

TEST_F(UnattendedRun, FailuresArePrintedAndGiveNonZeroStatus) {
  struct Case {
    std::string args, message;
  };
  std::ofstream(dir + "/bad list.txt") << "\xff\xfe\xfd not text";
  std::ofstream(dir + "/empty.txt");
  std::ofstream(dir + "/self.txt") << dir << "/self.txt\n";
  // Valid UTF-8 at the start, then bytes a terminal would act on.
  std::ofstream(dir + "/binary.txt") << "x.ov5\n\x1b[2J\x07\x01\x02\x1b]0;title\x07\n";
  ASSERT_EQ(mkfifo((dir + "/fifo.ov5").c_str(), 0600), 0);
  const std::string out = " -o '" + dir + "/x.txt'";
  const std::string notANumber = "is not a whole number from 0 to 100000.";
  const Case cases[] = {
      {"-q -e '" + dir + "/missing.ov5'", "Experiment file " + dir + "/missing.ov5 doesn't exist"},
      {"-q -o '" + dir + "/x.txt'", "Experiment file has not been specified!"},
      {"-q -e " + Demo() + " -o '" + dir + "/none/out.txt'", "Output folder " + dir + "/none doesn't exist"},
      {"-q -e '" + dir + "/bad list.txt'", "Could not read text from input file: " + dir + "/bad list.txt"},
      {"-q -e " + Demo() + out + " -g Nobody", "The participant group Nobody does not exist."},
      // Without -o the data would go nowhere.
      {"-q -e " + Demo(), "No data file was given: an unattended run (-q) needs -o"},
      {"-q -e " + Demo() + out + " -i abc", "\"abc\", " + notANumber},
      {"-q -e " + Demo() + out + " -i -1", "\"-1\", " + notANumber},
      {"-q -e " + Demo() + out + " -i 99999999999", "\"99999999999\", " + notANumber},
      {"-q -e " + Demo() + out + " -i 100001", "\"100001\", " + notANumber},
      {"-q -e '" + dir + "'" + out, "Experiment file " + dir + " is not a regular file"},
      {"-q -e '" + dir + "/fifo.ov5'" + out, "Experiment file " + dir + "/fifo.ov5 is not a regular file"},
      {"-q -e /dev/null" + out, "Experiment file /dev/null is not a regular file"},
      {"-q -e '" + dir + "/empty.txt'" + out,
       "Could not locate any experiments listed in input file: " + dir + "/empty.txt"},
      {"-q -e '" + dir + "/self.txt'" + out, "Invalid experiments listed in input file: " + dir + "/self.txt"},
      {"-q -e '" + dir + "/binary.txt'" + out, "Invalid experiments listed in input file: x.ov5 ?[2J????]0;title?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome o = Run(c.args);
    EXPECT_NE(o.status, 0);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find('\x1b'), std::string::npos) << "raw control bytes reached the terminal";
    EXPECT_FALSE(Exists("x.txt"));
  }
  EXPECT_EQ(Run("-q -i 0 -e " + Demo()).status, 0) << "-i 0 runs nothing and that is no failure";
}

// Help is what a person asked for: standard output, status 0, no display needed.
TEST_F(UnattendedRun, HelpPrintsTheUsageWithoutADisplay) {
  for (const char* flag : {"--help", "-h"}) {
    const std::string cmd = "env -u DISPLAY " + Timeout(60) + "'" + Env("OV_TEST_BUILD_DIR") + "/bin/OrvaneEditor' " +
                            flag + " >'" + dir + "/out' 2>'" + dir + "/err'";
    const int raw = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << flag;
    EXPECT_NE(Bytes("out").find("Usage: OrvaneEditor"), std::string::npos) << Bytes("out");
    EXPECT_NE(Bytes("out").find("-q, --quit"), std::string::npos);
    EXPECT_EQ(Bytes("err"), "");
  }
}

// The data-hook test mode saves the expanded experiment beside the data, and never over the
// experiment itself when the data go into the experiment's own folder.
TEST_F(UnattendedRun, DataHookModeSavesTheExpandedCopyButNeverOverTheExperiment) {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::directory_iterator(OV_QUICK_DEMO_DIR))
    fs::copy_file(entry.path(), dir + "/" + entry.path().filename().string());
  fs::rename(dir + "/Demo.ov5", dir + "/exp.ov5");
  fs::create_directory(dir + "/out");
  const std::string original = Bytes("exp.ov5");
  struct stat before {
  }, after{};
  ASSERT_EQ(stat((dir + "/exp.ov5").c_str(), &before), 0);
  const std::vector<std::string> elements = Elements(dir + "/exp.ov5");
  ASSERT_FALSE(elements.empty());
  const std::string hook = "ORVANE_ENABLE_DATA_HOOK_PLUGIN_OPERATION=1 ";

  Outcome o = Run("-q -e '" + dir + "/exp.ov5' -o '" + dir + "/out/data.txt'", hook);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(Exists("out/data.txt"));
  ASSERT_TRUE(Exists("out/exp.ov5"));
  EXPECT_EQ(Elements(dir + "/out/exp.ov5"), elements);

  o = Run("-q -e '" + dir + "/exp.ov5' -o '" + dir + "/data.txt'", hook);
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(Exists("data.txt"));
  EXPECT_TRUE(Bytes("exp.ov5") == original) << "the experiment file was changed";
  ASSERT_EQ(stat((dir + "/exp.ov5").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the experiment file was replaced";
  ASSERT_TRUE(Exists("exp 1.ov5"));
  EXPECT_EQ(Elements(dir + "/exp 1.ov5"), elements);
}

// A list of experiments runs each in turn, each writing its own data file named after it.
TEST_F(UnattendedRun, ListFileRunsEachExperimentIntoItsOwnDataFile) {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::directory_iterator(OV_QUICK_DEMO_DIR))
    fs::copy_file(entry.path(), dir + "/" + entry.path().filename().string());
  fs::rename(dir + "/Demo.ov5", dir + "/a.ov5");
  fs::copy_file(dir + "/a.ov5", dir + "/b.ov5");
  fs::create_directory(dir + "/out");
  std::ofstream(dir + "/Runs.TXT") << "  " << dir << "/a.ov5\n\n" << dir << "/b.ov5  \n";

  const Outcome o = Run("-q -e '" + dir + "/Runs.TXT' -o '" + dir + "/out/data.txt' -n P2");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(Exists("out/a.ov5.txt"));
  EXPECT_TRUE(Exists("out/b.ov5.txt"));
  EXPECT_FALSE(Exists("out/data.txt")) << "list runs are named after their experiments";
}

namespace {
// The quick demo copied into folder, so that a test can spoil it.
void CopyDemo(const std::string& folder) {
  namespace fs = std::filesystem;
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(OV_QUICK_DEMO_DIR))
    fs::copy_file(entry.path(), folder + "/" + entry.path().filename().string());
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
}  // namespace

// Whatever goes wrong, an unattended run ends by itself with the message on standard error
// (one line each, with its level) and a status that tells whether the data were written.
TEST_F(UnattendedRun, NothingEverWaitsForAPerson) {
  namespace fs = std::filesystem;
  CopyDemo(dir + "/demo");
  const std::string demo = ReadAll(dir + "/demo/Demo.ov5");
  WriteAll(dir + "/truncated.ov5", demo.substr(0, 100));
  std::string damaged = demo;
  damaged[damaged.size() / 2] ^= 0x5a;
  WriteAll(dir + "/damaged.ov5", damaged);
  WriteAll(dir + "/foreign.ov5", ReadAll(dir + "/demo/red-disc.png"));
  // A picture that is gone by the time the run needs it.
  CopyDemo(dir + "/nopicture");
  fs::remove(dir + "/nopicture/purple-disc.jpg");
  // The same experiment as made on another system.
  std::string windows = demo;
  const size_t at = windows.find("Linux");
  ASSERT_NE(at, std::string::npos);
  windows.replace(at, 5, "Win32");
  std::vector<uint8_t> sealed(windows.begin(), windows.end());
  OVTest::Reseal(sealed);
  WriteAll(dir + "/demo/windows.ov5", std::string(sealed.begin(), sealed.end()));
  // Beside the real plug-ins, files that are not plug-ins at all.
  fs::create_directory(dir + "/plugins");
  for (const auto& entry : fs::directory_iterator(Env("OV_PLUGIN_DIR")))
    fs::create_symlink(entry.path(), dir + "/plugins/" + entry.path().filename().string());
  WriteAll(dir + "/plugins/ev-Empty.so", "");
  WriteAll(dir + "/plugins/in-Text.so", "not a library\n");
  fs::create_symlink(dir + "/plugins/dv-Loop.so", dir + "/plugins/dv-Loop.so");
  fs::copy_file(Env("OV_PLUGIN_DIR") + "/ev-Image.so", dir + "/plugins/ev-ImageAgain.so");
  std::ofstream(dir + "/self.txt") << dir << "/self.txt\n";
  // A FIFO blocks whoever opens it for reading until something writes to it.
  ASSERT_EQ(mkfifo((dir + "/fifo.ov5").c_str(), 0600), 0);

  struct Case {
    const char* what;
    std::string args, env, message;
    bool succeeds;
  };
  const std::string demoArg = " -e '" + dir + "/demo/Demo.ov5'";
  const Case cases[] = {
      {"truncated file", "-e '" + dir + "/truncated.ov5'", "", "Error: Cannot open the experiment", false},
      {"damaged file", "-e '" + dir + "/damaged.ov5'", "", "Error: Cannot open the experiment", false},
      {"foreign file", "-e '" + dir + "/foreign.ov5'", "", "Error: Cannot open the experiment", false},
      {"picture missing mid-run", "-e '" + dir + "/nopicture/Demo.ov5'", "", "purple-disc.jpg", false},
      {"read-only folder", demoArg + " -o /proc/out.txt", "", "Error: The experiment run stopped: Unable to create",
       false},
      {"full disk", demoArg, "trap '' XFSZ; ulimit -f 1; ", "Unable to write the data file", false},
      {"skipped plug-ins", demoArg, "OV_PLUGIN_DIR='" + dir + "/plugins' ", "ev-Empty.so", true},
      {"other platform", "-e '" + dir + "/demo/windows.ov5'", "",
       "Message: This experiment was created on a Windows computer.  When presenting", true},
      {"list naming itself", "-e '" + dir + "/self.txt'", "", "Invalid experiments listed in input file", false},
      // The file to open is refused and the run of the demo goes on; the error fails the session.
      {"FIFO as a file to open", demoArg + " '" + dir + "/fifo.ov5'", "",
       "Error: Cannot open the experiment \"" + dir + "/fifo.ov5\": it is not a regular file.\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir + "/data");
    fs::create_directory(dir + "/data");
    const std::string args =
        "-q " + c.args + (c.args.find(" -o ") == std::string::npos ? " -o '" + dir + "/data/out.txt'" : "");
    const Outcome o = Run(args, c.env);
    if (o.timedOut()) {
      ADD_FAILURE() << "still running after 120 s, stopped with status " << o.status << "\n" << o.err;
      continue;
    }
    // A run that wrote its data still fails the session when an error line was printed.
    EXPECT_EQ(o.status == 0, c.succeeds && o.err.find("Error: ") == std::string::npos) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_EQ(Exists("data/out.txt"), c.succeeds) << o.err;
    // Every line carries its level; nothing from the toolkit's own chatter.
    std::istringstream lines(o.err);
    for (std::string line; std::getline(lines, line);)
      EXPECT_TRUE(line.rfind("Error: ", 0) == 0 || line.rfind("Warning: ", 0) == 0 || line.rfind("Message: ", 0) == 0)
          << line;
  }
  // The plug-ins that could not be loaded are all named.
  const Outcome o = Run("-q" + demoArg + " -o '" + dir + "/data/again.txt'", "OV_PLUGIN_DIR='" + dir + "/plugins' ");
  for (const char* name : {"ev-Empty.so", "in-Text.so", "dv-Loop.so", "ev-ImageAgain.so"})
    EXPECT_NE(o.err.find(name), std::string::npos) << name << "\n" << o.err;
}

// Every check the editor makes of its settings before it runs, with nobody to ask: each run ends
// by itself, with its data, and no question is put to anyone.
TEST_F(UnattendedRun, StartUpChecksNeverWaitForAPerson) {
  namespace fs = std::filesystem;
  std::ofstream(dir + "/a file");
  static const char kDamaged[] = "\xff\xfe\x00\x01[broken\n=\x02\nfile1\n[[[\n\x1b[2J";
  struct Case {
    const char* what;
    std::string settings;  // the settings file's bytes; nothing written when empty
    std::string folder;    // the settings folder, under dir
    std::string message;   // a line the run must print, if any
  };
  const Case cases[] = {
      {"duplicate entries", "file1=/a.ov5\nfile2=/b.ov5\nfile1=/c.ov5\n[OVMainFrame]\nwindow_x=5\n", "dup",
       "Warning: The preferences file \"" + dir +
           "/dup/Orvane 5.conf\" has duplicate entries, which an unattended run leaves in place. Start Orvane "
           "without -q to choose what to do with them.\n"},
      {"damaged settings", std::string(kDamaged, sizeof kDamaged - 1), "damaged", ""},
      {"missing settings folder", "", "missing/deeper", ""},
      {"settings folder that cannot be made", "", "a file/config", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir + "/" + c.folder;
    if (!c.settings.empty()) {
      fs::create_directories(folder);
      WriteAll(folder + "/Orvane 5.conf", c.settings);
    }
    fs::remove(dir + "/out.txt");
    const Outcome o = Run("-q -e " + Demo() + " -o '" + dir + "/out.txt' -n P1", "XDG_CONFIG_HOME='" + folder + "' ", 60);
    ASSERT_FALSE(o.timedOut()) << "still running after 60 s\n" << o.err;
    EXPECT_TRUE(Exists("out.txt")) << o.err;
    EXPECT_EQ(o.err.find("Nobody can answer"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_EQ(o.status == 0, o.err.find("Error: ") == std::string::npos) << o.err;
    // A script's run measures nothing for the editors and keeps nothing of them.
    if (fs::exists(folder + "/Orvane 5.conf")) {
      EXPECT_EQ(ReadAll(folder + "/Orvane 5.conf").find("EventEditorPanelSizes"), std::string::npos);
    }
    std::istringstream lines(o.err);
    for (std::string line; std::getline(lines, line);)
      EXPECT_TRUE(line.rfind("Error: ", 0) == 0 || line.rfind("Warning: ", 0) == 0 || line.rfind("Message: ", 0) == 0)
          << line;
  }
}

// A settings file with lines the toolkit cannot read (cut off at its end, or followed by garbage)
// is mended once: one warning names the file and the lines, the damaged file is kept beside it
// without replacing an earlier copy, the lines it could read stay, and the run's status is the
// run's. The next run finds a clean file and says nothing of it.
TEST_F(UnattendedRun, ADamagedSettingsFileIsMendedOnceWithAWarning) {
  namespace fs = std::filesystem;
  const std::string good =
      "version=5\n[OVMainFrame]\nwindow_x=5\nwindow_y=7\n[Keep Me]\nvalue=\"quoted \\\"text\\\"\"\n"
      "; a comment\n\n[LastExperimentRun]\nlast_saved_results_dir=/nowhere\n[Recent]\ncount=2\n";
  std::string garbage(8192, '\0');
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 2654435761u) >> 13);
  struct Case {
    const char* what;
    std::string bytes;
    std::string lines;  // as the warning names them
    std::string copy;   // the name the damaged file is kept under
  };
  const Case cases[] = {
      {"cut off", good + "[LastExper", "line 13 that", "Orvane 5.conf.damaged 2"},
      {"8 KB of garbage", good + garbage, "lines 13", "Orvane 5.conf.damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir + "/" + c.what;
    const std::string settings = folder + "/Orvane 5.conf";
    fs::create_directories(folder);
    WriteAll(settings, c.bytes);
    const std::string earlier = "an earlier copy, kept\n";
    if (c.copy != "Orvane 5.conf.damaged") WriteAll(folder + "/Orvane 5.conf.damaged", earlier);
    fs::remove(dir + "/out.txt");
    Outcome o = Run("-q -e " + Demo() + " -o '" + dir + "/out.txt' -n P1", "XDG_CONFIG_HOME='" + folder + "' ", 60);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(Exists("out.txt")) << o.err;
    const std::string warning = "Warning: The preferences file \"" + settings + "\" had " + c.lines;
    EXPECT_NE(o.err.find(warning), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("(the damaged file is kept as \"" + folder + "/" + c.copy + "\")"), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 2) << "the warning and where the data went:\n" << o.err;
    EXPECT_EQ(o.err.find("Trace: "), std::string::npos) << o.err;
    EXPECT_EQ(ReadAll(folder + "/" + c.copy), c.bytes);
    if (c.copy != "Orvane 5.conf.damaged") {
      EXPECT_EQ(ReadAll(folder + "/Orvane 5.conf.damaged"), earlier);
    }
    const std::string mended = ReadAll(settings);
    for (const char* kept : {"window_x=5\n", "[Keep Me]\nvalue=\"quoted \\\"text\\\"\"\n", "count=2\n"})
      EXPECT_NE(mended.find(kept), std::string::npos) << kept << " is gone from:\n" << mended;
    EXPECT_EQ(mended.find("[LastExper\n"), std::string::npos) << mended;

    fs::remove(dir + "/out.txt");
    o = Run("-q -e " + Demo() + " -o '" + dir + "/out.txt' -n P1", "XDG_CONFIG_HOME='" + folder + "' ", 60);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "Message: The collected data are in \"" + dir + "/out.txt\".\n");
    EXPECT_FALSE(fs::exists(folder + "/Orvane 5.conf.damaged 3"));
  }
}

// An experiment, its pictures and its data in a folder whose name is no UTF-8 run in any locale.
TEST_F(UnattendedRun, FoldersWhoseNamesAreNotUtf8Work) {
  const std::string folder = dir + "/bad\xff\xfe";
  CopyDemo(folder);
  for (const char* locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    std::remove((folder + "/out.txt").c_str());
    const Outcome o = Run("-q -e '" + folder + "/Demo.ov5' -o '" + folder + "/out.txt' -n P1",
                          std::string("LANG=") + locale + " LC_ALL=" + locale + " ");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(Exists("bad\xff\xfe/out.txt")) << o.err;
  }
}

// Escape during an unattended run stops it: the status says so, the message is printed, the
// rows so far stay in the incomplete file, and nothing waits for a click.
TEST_F(UnattendedRun, EscapeStopsTheRunAndNothingWaitsForAClick) {
  // The demo with 3 s pictures: long enough to be stopped in the middle.
  const std::string make = "'" + Env("OV_TEST_BUILD_DIR") + "/bin/make-demo' '" + dir + "/slow' '' 3000 >/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0);
  const std::string cmd = "HOME='" + dir + "' exec " + Timeout(100) + "'" + Env("OV_TEST_BUILD_DIR") +
                          "/bin/OrvaneEditor' -q -e '" + dir + "/slow/Demo.ov5' -o '" + dir +
                          "/out.txt' >/dev/null 2>'" + dir + "/err'";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  const KeyCode escape = XKeysymToKeycode(d, XK_Escape);
  int raw = 0;
  const auto start = std::chrono::steady_clock::now();
  const auto since = [&] { return std::chrono::steady_clock::now() - start; };
  // Once the first trial's row is there, Escape, as a person would (a run stopped before its
  // first row leaves no file).
  const auto rowWritten = [&] {
    const std::string rows = Bytes("out (incomplete).txt");
    return std::count(rows.begin(), rows.end(), '\n') >= 2;
  };
  while (waitpid(child, &raw, WNOHANG) == 0 && since() < std::chrono::seconds(120)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!rowWritten()) continue;
    XTestFakeKeyEvent(d, escape, True, CurrentTime);
    XTestFakeKeyEvent(d, escape, False, CurrentTime);
    XSync(d, False);
  }
  XCloseDisplay(d);
  if (since() >= std::chrono::seconds(120)) {
    kill(child, SIGKILL);
    waitpid(child, &raw, 0);
    FAIL() << "the run did not stop";
  }
  const std::string err = Bytes("err");
  ASSERT_TRUE(WIFEXITED(raw)) << err;
  EXPECT_NE(WEXITSTATUS(raw), 0) << err;
  EXPECT_FALSE((Outcome{WEXITSTATUS(raw), err}.timedOut())) << "still running when its time was up\n" << err;
  EXPECT_NE(err.find("Message: The run was cancelled."), std::string::npos) << err;
  EXPECT_FALSE(Exists("out.txt"));
  // Stopped in the middle: fewer rows than the six trials, each of which lasts 3 s by the run's
  // own clock, so Escape (pressed every 0.3 s) went unheard for 15 s if they are all there.
  std::ifstream incomplete(dir + "/out (incomplete).txt");
  ASSERT_TRUE(incomplete.is_open());
  const long lines = std::count(std::istreambuf_iterator<char>(incomplete), std::istreambuf_iterator<char>(), '\n');
  EXPECT_LT(lines - 1, 6) << "every trial ran";
}

// An experiment named relative to the working folder is taken in full: the recent-experiments
// list names it so from anywhere, and the expanded copy of the data-hook test mode finds its
// pictures wherever it is run from.
TEST_F(UnattendedRun, AnExperimentNamedRelativeToTheWorkingFolderIsTakenInFull) {
  namespace fs = std::filesystem;
  CopyDemo(dir + "/work/demo");
  fs::create_directory(dir + "/out");
  Outcome o = Run("-q -e demo/Demo.ov5 -o '" + dir + "/out/data.txt'",
                  "cd '" + dir + "/work' && ORVANE_ENABLE_DATA_HOOK_PLUGIN_OPERATION=1 XDG_CONFIG_HOME='" + dir +
                      "/config' ");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(ReadAll(dir + "/config/Orvane 5.conf").find("file1=" + dir + "/work/demo/Demo.ov5\n"), std::string::npos)
      << ReadAll(dir + "/config/Orvane 5.conf");
  ASSERT_TRUE(Exists("out/Demo.ov5"));
  o = Run("-q -e '" + dir + "/out/Demo.ov5' -o '" + dir + "/again.txt'");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(Exists("again.txt"));
}

// Recent entries stored without their folder (as older versions kept typed names) are taken in
// full where just one of the working and home folders has the file; the others leave the list
// with a warning each, and the run goes on.
TEST_F(UnattendedRun, RecentEntriesWithoutTheirFolderAreFoundOrDropped) {
  namespace fs = std::filesystem;
  for (const char* made : {"/work/demo/Demo.ov5", "/work/both/B.ov5", "/both/B.ov5"}) {
    fs::create_directories(fs::path(dir + made).parent_path());
    std::ofstream(dir + made) << "x";
  }
  fs::create_directory(dir + "/config");
  std::ofstream(dir + "/config/Orvane 5.conf") << "file1=demo/Demo.ov5\nfile2=gone/Gone.ov5\nfile3=both/B.ov5\n";
  const Outcome o = Run("-q -e " + Demo() + " -o '" + dir + "/out.txt'",
                        "cd '" + dir + "/work' && XDG_CONFIG_HOME='" + dir + "/config' ");
  ASSERT_EQ(o.status, 0) << o.err;
  const std::string config = ReadAll(dir + "/config/Orvane 5.conf");
  EXPECT_NE(config.find("=" + dir + "/work/demo/Demo.ov5\n"), std::string::npos) << config;
  for (const char* dropped : {"Gone.ov5", "B.ov5"}) {
    EXPECT_EQ(config.find(dropped), std::string::npos) << config;
    EXPECT_TRUE(std::regex_search(o.err, std::regex(std::string("(^|\n)Warning: [^\n]*\"[a-z]+/") + dropped)))
        << o.err;
  }
}

// The demo maker takes an option for no folder name: it prints the usage and makes nothing.
TEST_F(UnattendedRun, DemoMakerMakesNothingWhenGivenAnOption) {
  namespace fs = std::filesystem;
  const struct {
    const char* args;
    bool help;
  } cases[] = {{"--help", true}, {"-h", true}, {"made --help", true}, {"-x", false}, {"made '' -5", false},
               {"--sounds e made", false}, {"--sounds a made '' 0", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string cmd = "cd '" + dir + "' && " + Timeout(60) + "'" + Env("OV_TEST_BUILD_DIR") + "/bin/make-demo' " +
                            c.args + " >out 2>err";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw) == 0, c.help);
    EXPECT_NE(Bytes(c.help ? "out" : "err").find("usage: make-demo"), std::string::npos);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"err", "out"}));
  }
}

namespace {
struct MappedWindow {
  long pid = 0;
  std::string name;
};

// The process and name of a window mapped on the root, or of the client inside it where a window
// manager framed it; no process when it was gone before it could be asked.
MappedWindow Describe(Display* d, Window w, int depth = 0) {
  MappedWindow found;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data) {
    if (count == 1 && format == 32) found.pid = long(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
      found.name = name;
      XFree(name);
    }
    return found;
  }
  Window root = 0, parent = 0, *children = nullptr;
  unsigned n = 0;
  if (depth < 2 && XQueryTree(d, w, &root, &parent, &children, &n)) {
    for (unsigned i = 0; i < n && !found.pid; ++i) found = Describe(d, children[i], depth + 1);
    if (children) XFree(children);
  }
  return found;
}
}  // namespace

// Nobody watches an unattended run: the only window it maps is the run's own, and when the
// program has ended, every trial's row is in the data file. Other programs may share the display.
TEST_F(UnattendedRun, MapsOnlyTheRunsWindowAndEndsWithTheDataComplete) {
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  // Windows are often gone before they can be asked about; that is no failure here.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  // The editor itself is the child, so its windows carry the child's process id.
  const std::string cmd = "HOME='" + dir + "' exec '" + Env("OV_TEST_BUILD_DIR") + "/bin/OrvaneEditor' -q -e " +
                          Demo() + " -o '" + dir + "/out.txt' -n P1 >/dev/null 2>'" + dir + "/err'";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::vector<std::string> mapped;
  const auto drain = [&] {
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type != MapNotify) continue;
      const MappedWindow w = Describe(d, e.xmap.window);
      if (w.pid == child) mapped.push_back(w.name);
    }
  };
  int raw = 0;
  const auto start = std::chrono::steady_clock::now();
  while (waitpid(child, &raw, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(120)) {
      kill(child, SIGKILL);
      waitpid(child, &raw, 0);
      XCloseDisplay(d);
      FAIL() << "still running after 120 s";
    }
    drain();
    pollfd p{ConnectionNumber(d), POLLIN, 0};
    poll(&p, 1, 20);
  }
  drain();
  XCloseDisplay(d);
  const std::string err = Bytes("err");
  ASSERT_TRUE(WIFEXITED(raw)) << err;
  ASSERT_EQ(WEXITSTATUS(raw), 0) << err;
  EXPECT_FALSE(mapped.empty()) << "the run's window was never mapped";
  for (const std::string& name : mapped) EXPECT_EQ(name, "Orvane Experiment") << "a window no run needs was mapped";
  // The quick demo's six trials, a row each after the header.
  const std::string rows = Bytes("out.txt");
  EXPECT_EQ(std::count(rows.begin(), rows.end(), '\n'), 7) << rows;
  EXPECT_EQ(rows.back(), '\n');
}

// File names are bytes: a name that is not UTF-8 is written as given whatever the locale, and
// any name the file system takes works, however long.
TEST_F(UnattendedRun, DataFileNamesArePassedAsBytes) {
  const std::string names[] = {"caf\xe9.txt", std::string(251, 'n') + ".txt"};
  for (const char* locale : {"C", "C.UTF-8"})
    for (const std::string& name : names) {
      SCOPED_TRACE(std::string(locale) + " " + std::to_string(name.size()));
      std::remove((dir + "/" + name).c_str());
      const Outcome o = Run("-q -e " + Demo() + " -o '" + dir + "/" + name + "'",
                            std::string("LANG=") + locale + " LC_ALL=" + locale + " ");
      EXPECT_EQ(o.status, 0) << o.err;
      EXPECT_TRUE(Exists(name)) << o.err;
    }
}

// The expanded copy of the test mode never replaces a file, experiment or not.
TEST_F(UnattendedRun, DataHookCopyNeverReplacesAnyFile) {
  CopyDemo(dir + "/exp");
  std::filesystem::create_directory(dir + "/out");
  std::ofstream(dir + "/out/Demo.ov5") << "someone else's file";
  const Outcome o = Run("-q -e '" + dir + "/exp/Demo.ov5' -o '" + dir + "/out/data.txt'",
                        "ORVANE_ENABLE_DATA_HOOK_PLUGIN_OPERATION=1 ");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(Bytes("out/Demo.ov5"), "someone else's file");
  EXPECT_TRUE(Exists("out/Demo 1.ov5"));
}

// Rules stored in an experiment file change what an unattended run presents; a rule the engine
// cannot run stops the run before it starts, naming the rule.
TEST_F(UnattendedRun, StoredRulesChangeTheRunAndBrokenOnesStopIt) {
  using namespace Orvane;
  std::ifstream demo(OV_QUICK_DEMO_DIR "/Demo.ov5", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(demo)), std::istreambuf_iterator<char>());
  OVExperiment x;
  wxString problem;
  ASSERT_TRUE(x.LoadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), problem)) << problem;
  auto* trial = x.GetElementAt<OVTrial>(0);
  auto* rule = new OVRule(&x);
  rule->SetName("three times");
  rule->m_context = kContextTrialRules;
  MetaTFPredicate when;
  when.m_rows.resize(1);
  when.m_rows[0].m_kind = kExprMeasure;
  when.m_rows[0].m_measure = kMeasurePresentations;
  when.m_rows[0].m_operator = kOpLess;
  when.m_rows[0].m_number = 3;
  rule->m_predicateData = when.Encode();
  OVActionList actions;
  actions.m_actions.resize(1);
  actions.m_actions[0].m_kind = kActRepeatTrial;
  rule->m_actionData = actions.Encode();
  x.AddNewElement(rule);
  trial->LinkRule(rule);
  const auto save = [&](const std::string& name) {
    const std::vector<uint8_t> out = x.SerializeToBytes();
    std::ofstream(dir + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), long(out.size()));
  };
  save("rules.ov5");
  // The stimuli go beside the copy, where its relative file names look for them.
  for (const auto& f : std::filesystem::directory_iterator(OV_QUICK_DEMO_DIR))
    if (f.path().extension() != ".ov5") std::filesystem::copy(f.path(), dir + "/" + f.path().filename().string());

  Outcome o = Run("-q -e '" + dir + "/rules.ov5' -o '" + dir + "/out.txt' -n P1");
  ASSERT_EQ(o.status, 0) << o.err;
  std::ifstream data(dir + "/out.txt");
  std::string line;
  std::getline(data, line);
  std::vector<std::string> header;
  for (std::stringstream h(line); std::getline(h, line, '\t');) header.push_back(line);
  const auto column = std::find(header.begin(), header.end(), "TrialName") - header.begin();
  int presentations = 0;
  std::string previous;
  while (std::getline(data, line)) {
    std::vector<std::string> cells;
    for (std::stringstream r(line); std::getline(r, line, '\t');) cells.push_back(line);
    // Count each presentation once (a trial may have several events): the number changes.
    if (size_t(column) < cells.size() && cells[size_t(column)] == trial->GetName().utf8_string() &&
        cells[size_t(column) + 1] != previous) {
      ++presentations;
      previous = cells[size_t(column) + 1];
    }
  }
  EXPECT_EQ(presentations, 3);

  // The rule now presents a block that was deleted.
  actions.m_actions[0].m_kind = kActPresentBlock;
  actions.m_actions[0].m_targetId = 99999;
  rule->m_actionData = actions.Encode();
  save("broken.ov5");
  o = Run("-q -e '" + dir + "/broken.ov5' -o '" + dir + "/broken.txt' -n P1");
  EXPECT_NE(o.status, 0);
  EXPECT_NE(o.err.find("\"three times\""), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("names a block that no longer exists"), std::string::npos) << o.err;
  EXPECT_FALSE(Exists("broken.txt"));
}

// The experiment's preferred data folder is for the window's data-file prompt. An unattended
// run has -o: it asks nothing, creates no folder and writes where -o says, whatever the option
// names (a missing sub-folder, another folder that is not there).
TEST_F(UnattendedRun, DataFolderOptionNeverAsksNorMakesFoldersAndOutputWins) {
  using namespace Orvane;
  namespace fs = std::filesystem;
  CopyDemo(dir + "/exp");
  const struct {
    const char* what;
    int choice;
    std::string path;
  } cases[] = {
      {"missing sub-folder", OVSaveDataOptions::DataFolder_SubFolder, "$(ExperimentFolder)/Data/2026"},
      {"missing other folder", OVSaveDataOptions::DataFolder_AnotherFolder, dir + "/nowhere/at/all"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OVExperiment x;
    wxString problem;
    ASSERT_TRUE(x.LoadFromFile(wxString::FromUTF8(dir + "/exp/Demo.ov5"), problem)) << problem;
    x.GetSaveDataOptions().m_folderChoice = c.choice;
    x.GetSaveDataOptions().m_folderPath = wxFileName(wxString::FromUTF8(c.path));
    ASSERT_TRUE(x.SaveToFile(wxString::FromUTF8(dir + "/exp/Folder.ov5"), problem)) << problem;
    fs::remove_all(dir + "/data");
    fs::create_directory(dir + "/data");

    const Outcome o = Run("-q -e '" + dir + "/exp/Folder.ov5' -o '" + dir + "/data/out.txt' -n P1", "", 60);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(Exists("data/out.txt"));
    EXPECT_EQ(o.err, "Message: The collected data are in \"" + dir + "/data/out.txt\".\n");
    EXPECT_FALSE(Exists("exp/Data"));
    EXPECT_FALSE(Exists("nowhere"));
  }
}

namespace {
// A small counterbalanced study made from a copy of the quick demo in folder, saved there as
// Study.ov5: groups A and B, block "Main" with the trial "Congruence", whose picture event
// "target" takes its pictures from the list "Stims" (four items tagged cond: con, inc, con, inc
// one by one, or drawn half by sublist "ConSub" tagged con and half by "IncSub" tagged inc) and
// is scored by tag (con: Fkey, inc: Jkey); a response that is not correct presents "oops".
struct Study {
  Orvane::OVExperiment x;
  Orvane::OVBlock* block = nullptr;
  Orvane::OVTrial* trial = nullptr;
  Orvane::OVEvent* target = nullptr;
  std::string file;

  void Make(const std::string& folder, bool tagsBySublist, uint32_t targetLimitMs) {
    using namespace Orvane;
    CopyDemo(folder);
    wxString problem;
    ASSERT_TRUE(x.LoadFromFile(wxString::FromUTF8(folder + "/Demo.ov5"), problem)) << problem;
    auto* fkey = x.GetElementAt<OVResponse>(0);
    auto* jkey = x.GetElementAt<OVResponse>(1);
    fkey->SetName("Fkey");
    jkey->SetName("Jkey");
    block = x.GetElementAt<OVBlock>(0);
    block->SetName("Main");
    while (block->GetNumberOfUsedTrials() > 1) block->GetUsedTrials().RemoveElementByIndex(1);
    trial = x.GetElementAt<OVTrial>(0);
    trial->SetName("Congruence");
    target = x.GetElementAt<OVEvent>(0);
    target->SetName("target");
    target->m_timeLimitMs = targetLimitMs;
    auto* oops = x.GetElementAt<OVEvent>(1);
    oops->SetName("oops");
    oops->AcceptEndEventSettings(false, false, false, true);
    oops->m_timeLimitMs = 1;

    auto* cond = new OVTagSet(&x);
    cond->SetName("cond");
    cond->SetContext(OVTagSet::ContextEventsAndStimLists);
    x.AddNewElement(cond);
    const uint32_t con = cond->AddTag("con")->GetElementID(), inc = cond->AddTag("inc")->GetElementID();

    auto* list = new OVStimList(&x);
    list->SetName("Stims");
    list->SetListTypeID(target->GetPlugInID());
    x.AddNewElement(list);
    int i = 0;
    for (const char* picture : {"red-disc.png", "blue-square.jpg", "green-disc.bmp", "orange-square.png"}) {
      const int32_t item = list->AddFileItem(wxString::FromUTF8(folder + "/" + picture)).m_id;
      if (!tagsBySublist) list->TagListItemWithThisTag(item, i++ % 2 ? inc : con);
    }
    if (tagsBySublist) {
      GuiInfoForSublist half;
      half.m_share = 0.5;
      list->CreateSublist("ConSub", 0.5);
      list->CreateSublist("IncSub", 0.5);
      half.m_tagId = con;
      list->SetSublistInfoForIndex(0, "ConSub", half);
      half.m_tagId = inc;
      list->SetSublistInfoForIndex(1, "IncSub", half);
    }

    target->GetUsedStimFiles().RemoveAllElements();
    target->SetStimListID(list->GetElementID());
    target->SetTagSetID_ForCorrectResponses(int(cond->GetElementID()));
    target->LinkCorrectResponse(int32_t(con), int32_t(fkey->GetElementID()));
    target->LinkCorrectResponse(int32_t(inc), int32_t(jkey->GetElementID()));
    OVActionList actions;
    actions.m_actions.resize(1);
    actions.m_actions[0].m_kind = kActPresentEvent;
    actions.m_actions[0].m_targetId = int32_t(oops->GetElementID());
    target->m_feedbackSet.AddFeedback(OVFeedback::ResponseIncorrect).SetActionData(actions.Encode());

    for (const char* name : {"A", "B"}) {
      auto* group = new OVParticipantGroup(&x);
      group->SetName(name);
      x.AddNewElement(group);
    }
    Save();
  }

  void Save() {
    wxString problem;
    ASSERT_TRUE(x.SaveToFile(wxString::FromUTF8(file), problem)) << problem;
  }
};

// The cells of the named columns, row by row (header left out).
std::vector<std::vector<std::string>> Columns(const std::string& path, const std::vector<std::string>& names) {
  const auto table = ovtest::ReadTable(path);
  std::vector<std::vector<std::string>> rows;
  if (table.empty()) return rows;
  for (size_t r = 1; r < table.size(); ++r) {
    std::vector<std::string> cells;
    for (const std::string& name : names) {
      const size_t c = size_t(std::find(table[0].begin(), table[0].end(), name) - table[0].begin());
      cells.push_back(c < table[r].size() ? table[r][c] : "(no column " + name + ")");
    }
    rows.push_back(cells);
  }
  return rows;
}
}  // namespace

// The participant presses j throughout: items tagged con are scored E against Fkey and followed
// by the "oops" that feedback presents, items tagged inc are scored C; the data name the responses
// that counted. The same whether the items were tagged one by one or by the sublists that drew them.
TEST_F(UnattendedRun, ListItemsAreScoredByTheirTagAndWhatIsNotCorrectGetsFeedback) {
  for (bool bySublist : {false, true}) {
    SCOPED_TRACE(bySublist ? "tagged by sublists" : "tagged item by item");
    const std::string folder = dir + (bySublist ? "/sublists" : "/items");
    Study study;
    study.file = folder + "/Study.ov5";
    study.Make(folder, bySublist, 30000);
    if (HasFatalFailure()) return;
    const Outcome o = RunPressing("-q -e '" + study.file + "' -o '" + folder + "/out.txt' -n P1 -g B", XK_j);
    ASSERT_EQ(o.status, 0) << o.err;
    const auto rows = Columns(folder + "/out.txt", {"EventName", "cond", "Response", "Correctness", "CorrectResponses",
                                                    "BlockNumber", "TrialNumber", "EventNumber"});
    std::map<std::string, int> seen;
    std::map<std::string, int> shownInTrial;  // by block and trial number
    for (size_t r = 0; r < rows.size(); ++r) {
      // The feedback's "oops" counts on from the events its trial presented before it.
      EXPECT_EQ(rows[r][7], std::to_string(++shownInTrial[rows[r][5] + "/" + rows[r][6]]))
          << "row " << r + 1 << ": " << rows[r][0];
      if (rows[r][0] != "target") continue;
      const std::string& cond = rows[r][1];
      ++seen[cond];
      SCOPED_TRACE("row " + std::to_string(r + 1) + ", cond " + cond);
      EXPECT_EQ(rows[r][2], "Jkey");
      EXPECT_EQ(rows[r][3], cond == "con" ? "E" : "C");
      EXPECT_EQ(rows[r][4], cond == "con" ? "Fkey" : "Jkey");
      const bool oopsNext = r + 1 < rows.size() && rows[r + 1][0] == "oops";
      EXPECT_EQ(oopsNext, cond == "con");
    }
    EXPECT_EQ(seen, (std::map<std::string, int>{{"con", 2}, {"inc", 2}}));
  }
}

// A file whose block links a trial it no longer holds, whose trial links a missing event, whose
// event scores by a response whose record is gone, or whose responses belong to an input whose
// record is gone, is not run as the smaller design that is left (where every such answer would be
// lost): the error names the link, the element and the file.
TEST_F(UnattendedRun, AFileWhoseLinksDangleRunsNothing) {
  using namespace Orvane;
  auto goneLinkedFrom = [](Study& s, OVElement* holder, OVElement* gone) {
    gone->SetName("gone");
    s.x.AddNewElement(gone);
    holder->LinkChild(gone);
    s.x.GetElementsList(gone->GetElementType())->DeleteElement(static_cast<Minimal_OVElement*>(gone));
  };
  struct Case {
    const char* what;
    std::function<void(Study&)> damage;  // removes a record, leaving what links it
    std::string message;
  };
  const Case cases[] = {
      {"trial record missing", [&](Study& s) { goneLinkedFrom(s, s.block, new OVTrial(&s.x)); },
       "Error: Orvane was unable to resolve a link to a Trial, please report this to Tavrel. The block \"Main\" of "},
      {"event record missing", [&](Study& s) { goneLinkedFrom(s, s.trial, new OVEvent(&s.x)); },
       "Error: Orvane was unable to resolve a link to an Event, please report this to Tavrel. The trial "
       "\"Congruence\" of "},
      {"response record missing",
       [](Study& s) { s.x.GetElementsList(OVResponseType)->DeleteElement(static_cast<Minimal_OVElement*>(s.x.GetElementAt<OVResponse>(1))); },
       "Error: Orvane was unable to resolve a link to a Response, please report this to Tavrel. The event "
       "\"target\" of "},
      {"input record missing",
       [](Study& s) { s.x.GetElementsList(OVInputDeviceType)->DeleteElement(0ul); },
       "Error: Orvane was unable to resolve a link to an Input Device, please report this to Tavrel. The response "
       "\"Fkey\" of "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir + "/" + c.what;
    Study study;
    study.file = folder + "/Study.ov5";
    study.Make(folder, false, 50);
    if (HasFatalFailure()) return;
    c.damage(study);
    study.Save();

    const Outcome o = Run("-q -e '" + study.file + "' -o '" + folder + "/out.txt' -n P1 -g A");
    EXPECT_NE(o.status, 0) << o.err;
    EXPECT_NE(o.err.find(c.message + "\"" + study.file + "\" links "), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("that the file does not hold, so nothing was run."), std::string::npos) << o.err;
    EXPECT_FALSE(Exists(std::string(c.what) + "/out.txt"));
    EXPECT_FALSE(Exists(std::string(c.what) + "/out (incomplete).txt"));
  }
}

// A script names group B, which was deleted since: with A left, nobody is asked whether A will
// do and A's design is not run under B's participant; the error lists the groups there are.
TEST_F(UnattendedRun, AGroupNamedButDeletedRunsNothing) {
  const std::string folder = dir + "/study";
  Study study;
  study.file = folder + "/Study.ov5";
  study.Make(folder, false, 50);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(study.x.DeleteElementAndPurgeLinks(study.x.GetGroupElementByName("B")));
  study.Save();

  Outcome o = Run("-q -e '" + study.file + "' -o '" + folder + "/b.txt' -n P1 -g B");
  EXPECT_NE(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("Error: The participant group that you specified, B, does not exist.  Nothing of \"" +
                       study.file + "\" was run: give one of the groups A with -g.\n"),
            std::string::npos)
      << o.err;
  EXPECT_EQ(o.err.find('?'), std::string::npos) << o.err;
  EXPECT_FALSE(Exists("study/b.txt"));

  o = Run("-q -e '" + study.file + "' -o '" + folder + "/a.txt' -n P1 -g A");
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_TRUE(Exists("study/a.txt"));
}

// Start-up keeps the toolkit from loading OpenGL, which no window draws with, unless the user
// set GDK_GL; either way a program the editor starts gets the environment the editor was given.
TEST_F(UnattendedRun, OpenGlIsLoadedOnlyWhenAskedForAndChildrenGetTheGivenEnvironment) {
  const std::string companion = dir + "/companion";
  WriteAll(companion,
           "#!/bin/sh\n{ env | grep '^GDK_GL='; grep -c libGLX /proc/$PPID/maps; } > \"$0.part\"\n"
           "mv \"$0.part\" \"$0.seen\"\n");
  chmod(companion.c_str(), 0700);
  struct Case {
    const char* env;
    bool openGlLoaded;
  };
  for (const Case& c : {Case{"", false}, Case{"GDK_GL=texture-rectangle", true}}) {
    SCOPED_TRACE(c.env);
    std::remove((companion + ".seen").c_str());
    const std::string env = *c.env ? std::string(c.env) + " " : "unset GDK_GL; ";
    const Outcome o =
        Run("-q -e " + Demo() + " -o '" + dir + "/out.txt' -n P1", env + "ORVANE_COMPANION_PROGRAM='" + companion + "' ");
    EXPECT_EQ(o.status, 0) << o.err;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Exists("companion.seen") && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string seen = Bytes("companion.seen");
    const std::string given = *c.env ? std::string(c.env) + "\n" : "";
    EXPECT_EQ(seen.substr(0, given.size()), given) << seen;
    EXPECT_EQ(seen.substr(given.size()) != "0\n", c.openGlLoaded) << seen;
  }
}
