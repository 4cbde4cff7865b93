// Hostile start-ups and runs of the whole editor, each a child process with its own time limit:
// plug-in folders holding things that are no plug-ins, stored settings and experiment files
// that lie about their lengths, a configuration that cannot be saved, bad command lines and
// stimuli that are no files. Every case ends (no hang), prints its trouble as one line per
// message, level first, naming the file, and exits non-zero whenever it printed an error.
#include "HostileHarness.h"

#include "OVCore/OVExperiment.h"
#include "TestScratch.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Every line of standard error starts with its level.
bool EveryLineHasALevel(const std::string& err) {
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Error: ", 0) != 0 && line.rfind("Warning: ", 0) != 0 && line.rfind("Message: ", 0) != 0)
      return false;
  return true;
}

std::string LastLine(const std::string& err) {
  const size_t end = err.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const size_t start = err.rfind('\n', end);
  return err.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// One case's folder: a private home, the data file's place, and, when asked for, a plug-in
// folder holding the real plug-ins plus whatever the case adds.
struct Scene {
  std::string dir, home, out, plugins;
  std::vector<std::string> args, env;

  std::string Editor() const { return Env("OV_TEST_BUILD_DIR") + "/bin/OrvaneEditor"; }
  std::string Demo() const { return OV_QUICK_DEMO_DIR "/Demo.ov5"; }
  // The usual unattended run of the given experiment.
  void RunUnattended(const std::string& experiment) { args = {Editor(), "-q", "-e", experiment, "-o", out, "-n", "P1"}; }
  std::string PlugInFolder() {
    if (plugins.empty()) {
      plugins = dir + "/PlugIns";
      fs::create_directory(plugins);
      for (const auto& entry : fs::directory_iterator(Env("OV_PLUGIN_DIR")))
        fs::create_symlink(entry.path(), plugins + "/" + entry.path().filename().string());
      env.push_back("OV_PLUGIN_DIR=" + plugins);
    }
    return plugins;
  }
  std::string AddTestPlugIn(const char* file) {
    const std::string to = PlugInFolder() + "/" + file;
    fs::copy_file(std::string(OV_SDK_TEST_PLUGIN_DIR) + "/" + file, to);
    return to;
  }
};

struct Case {
  const char* name;
  std::function<void(Scene&)> prepare;
  std::function<void(const hostile::Outcome&, const Scene&)> check;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

constexpr int32_t kNationalInstrumentsPlugInID = 3220;  // dv-NIDaq

// A run of the demo peaks below 200 MB resident; taking what a lying length claims, or reading
// a gigabyte file whole, took more than a gigabyte.
constexpr long kRunPeakBoundKb = 512 * 1024;

// The demo experiment with National Instruments board settings whose name claims 2 GB: the
// reader must find the lie in the bytes it has, not allocate what the file claims.
std::string DemoWithLyingBoardSettings(const std::string& dir) {
  wxInitializer toolkit;
  Orvane::OVExperiment experiment;
  wxString error;
  EXPECT_TRUE(experiment.LoadFromFile(OV_QUICK_DEMO_DIR "/Demo.ov5", error)) << error;
  Orvane::OVPlugInData settings;
  settings.formatVersion = Orvane::OVExperiment::kFormatVersion;
  // One record: flag, model id 2001, a name of 0x7FFFFFF0 bytes (8 present), no directions.
  settings.bytes = {1, 0, 0, 0, 1, 0xD1, 0x07, 0, 0, 0xF0, 0xFF, 0xFF, 0x7F, 'P', 'C', 'I', '-', '6', '5', '0', '3'};
  experiment.SetPlugInSettings(kNationalInstrumentsPlugInID, settings);
  const std::string path = dir + "/Boards.ov5";
  EXPECT_TRUE(experiment.SaveToFile(path, error)) << error;
  return path;
}

const Case kCases[] = {
    // ---- plug-in folders
    {"a FIFO named like a plug-in is refused by name, not opened (which waits for ever)",
     [](Scene& s) {
       ASSERT_EQ(mkfifo((s.PlugInFolder() + "/ev-Fifo.so").c_str(), 0600), 0);
       s.RunUnattended(s.Demo());
     },
     [](const hostile::Outcome& o, const Scene& s) {
       EXPECT_TRUE(Contains(o.err, "Error: The plug-in file \"" + s.plugins +
                                       "/ev-Fifo.so\" is a named pipe (FIFO), not a library.\n"))
           << o.err;
       EXPECT_TRUE(o.exited && o.status != 0) << o.status;
     }},
    {"a module without a tag is refused before its constructor (which never returns) runs",
     [](Scene& s) {
       s.AddTestPlugIn("ev-ConstructorLoops.so");
       s.RunUnattended(s.Demo());
     },
     [](const hostile::Outcome& o, const Scene& s) {
       EXPECT_TRUE(Contains(o.err, "Error: The plug-in file \"" + s.plugins +
                                       "/ev-ConstructorLoops.so\" has no plug-in interface tag"))
           << o.err;
       EXPECT_TRUE(o.exited && o.status != 0) << o.status;
     }},
    {"a module whose entry throws is refused by name and the run goes on",
     [](Scene& s) {
       s.AddTestPlugIn("ev-EntryThrows.so");
       s.RunUnattended(s.Demo());
     },
     [](const hostile::Outcome& o, const Scene& s) {
       EXPECT_TRUE(Contains(o.err, "Error: The plug-in file \"" + s.plugins +
                                       "/ev-EntryThrows.so\" failed while it was starting: no hardware here\n"))
           << o.err;
       EXPECT_TRUE(Contains(o.err, "Message: The collected data are in")) << o.err;
       // The data were written, but an error line was printed: a script must not take this
       // session for a clean one.
       EXPECT_TRUE(o.exited && o.status != 0) << o.status;
     }},
    {"a module that crashes in its entry ends the editor, whose last line names it",
     [](Scene& s) {
       s.AddTestPlugIn("ev-EntryCrashes.so");
       s.RunUnattended(s.Demo());
     },
     [](const hostile::Outcome& o, const Scene& s) {
       EXPECT_EQ(o.signal, SIGSEGV) << o.err;
       EXPECT_EQ(LastLine(o.err), "Error: The plug-in file \"" + s.plugins +
                                      "/ev-EntryCrashes.so\" crashed while it was starting.")
           << o.err;
     }},

    // ---- files that lie about their lengths
    {"board settings that claim a 2 GB name are refused without taking the memory",
     [](Scene& s) { s.RunUnattended(DemoWithLyingBoardSettings(s.dir)); },
     [](const hostile::Outcome& o, const Scene&) {
       EXPECT_TRUE(Contains(o.err, "Error: The National Instruments settings stored in the experiment are cut short."))
           << o.err;
       EXPECT_TRUE(o.exited && o.status != 0) << o.status;
       EXPECT_LT(o.peakMemoryKb, kRunPeakBoundKb) << "kB at the peak";
     }},
    {"a gigabyte of zeros given with -e is refused by its header, before the rest is read",
     [](Scene& s) {
       const std::string zeros = s.dir + "/zeros.ov5";
       std::FILE* f = std::fopen(zeros.c_str(), "w");
       ASSERT_TRUE(f);
       std::fclose(f);
       fs::resize_file(zeros, uintmax_t(1) << 30);  // sparse: no disk space taken
       s.RunUnattended(zeros);
     },
     [](const hostile::Outcome& o, const Scene& s) {
       EXPECT_TRUE(Contains(o.err, "\"" + s.dir + "/zeros.ov5\": the file is not an Orvane 5 experiment.")) << o.err;
       EXPECT_TRUE(o.exited && o.status != 0) << o.status;
       EXPECT_LT(o.peakMemoryKb, kRunPeakBoundKb) << "kB at the peak: the whole file was read";
     }},

    // ---- the end of a session
    {"settings and recent files that cannot be saved at exit: a warning line, no crash, and the run's own status",
     [](Scene& s) {
       // Folders where the files must go: every write fails, as on a full disk.
       fs::create_directories(s.home + "/.config/Orvane 5.conf");
       fs::create_directories(s.home + "/.local/share/recently-used.xbel");
       s.RunUnattended(s.Demo());
     },
     [](const hostile::Outcome& o, const Scene&) {
       EXPECT_TRUE(o.exited) << "ended by signal " << o.signal << "\n" << o.err;
       // The settings are not the experiment: the run wrote its data whole.
       EXPECT_EQ(o.status, 0) << o.err;
       EXPECT_TRUE(Contains(o.err, "Warning: Failed to update user configuration file.")) << o.err;
       // Said once, however often the session writes its settings.
       size_t told = 0;
       for (size_t at = 0; (at = o.err.find("user configuration file", at)) != std::string::npos; ++at) ++told;
       EXPECT_EQ(told, 1u) << o.err;
       EXPECT_FALSE(Contains(o.err, "Gtk:")) << o.err;
       EXPECT_TRUE(EveryLineHasALevel(o.err)) << o.err;
     }},
    {"an extra experiment named on the command line that cannot be opened fails the session",
     [](Scene& s) {
       s.RunUnattended(s.Demo());
       s.args.push_back(s.dir + "/missing.ov5");
     },
     [](const hostile::Outcome& o, const Scene& s) {
       EXPECT_TRUE(Contains(o.err, "Error: Cannot open the experiment \"" + s.dir + "/missing.ov5\"")) << o.err;
       EXPECT_TRUE(o.exited && o.status != 0) << o.status;
     }},

    // ---- messages
    {"a run refused for a missing experiment says Error, not Warning",
     [](Scene& s) { s.RunUnattended(s.dir + "/missing.ov5"); },
     [](const hostile::Outcome& o, const Scene& s) {
       EXPECT_EQ(o.err, "Error: Experiment file " + s.dir + "/missing.ov5 doesn't exist\n");
       EXPECT_TRUE(o.exited && o.status != 0) << o.status;
     }},
    {"an unknown option is one error line, without a page of usage",
     [](Scene& s) {
       s.RunUnattended(s.Demo());
       s.args.push_back("--bogus");
     },
     [](const hostile::Outcome& o, const Scene&) {
       EXPECT_EQ(o.err, "Error: Unknown long option 'bogus'\n");
       EXPECT_TRUE(o.exited && o.status != 0) << o.status;
     }},
    {"without a display: one line, level first, no time stamp",
     [](Scene& s) {
       s.env.push_back("DISPLAY");
       s.env.push_back("WAYLAND_DISPLAY");
       s.RunUnattended(s.Demo());
     },
     [](const hostile::Outcome& o, const Scene&) {
       EXPECT_EQ(o.err, "Error: Unable to initialize GTK+, is DISPLAY set properly?\n");
       EXPECT_TRUE(o.exited && o.status != 0) << o.status;
     }},
    {"a FIFO or a folder given as a picture is named for what it is",
     [](Scene& s) {
       fs::copy(OV_QUICK_DEMO_DIR, s.dir + "/demo");
       fs::remove(s.dir + "/demo/red-disc.png");
       ASSERT_EQ(mkfifo((s.dir + "/demo/red-disc.png").c_str(), 0600), 0);
       s.RunUnattended(s.dir + "/demo/Demo.ov5");
     },
     [](const hostile::Outcome& o, const Scene& s) {
       const std::string picture = s.dir + "/demo/red-disc.png";
       EXPECT_TRUE(Contains(o.err, "could not load its stimulus file \"" + picture +
                                       "\": it is a named pipe (FIFO), not a file.\n"))
           << o.err;
       EXPECT_FALSE(Contains(o.err, "does not exist")) << o.err;
       EXPECT_TRUE(o.exited && o.status != 0) << o.status;
     }},
    {"without a presenter plug-in the error names the missing presenter, not the picture",
     [](Scene& s) {
       fs::remove(s.PlugInFolder() + "/pr-CoreGraphics.so");
       s.RunUnattended(s.Demo());
     },
     [](const hostile::Outcome& o, const Scene&) {
       EXPECT_TRUE(Contains(o.err, ": no presenter plug-in is loaded to draw it (\"pr-CoreGraphics.so\" is missing "
                                   "from the plug-in folder).\n"))
           << o.err;
       EXPECT_FALSE(Contains(o.err, "could not be read")) << o.err;
       EXPECT_TRUE(o.exited && o.status != 0) << o.status;
     }},
};

class LoadingAndStatus : public ::testing::TestWithParam<Case> {};

TEST_P(LoadingAndStatus, EndsAndTellsTheTruth) {
  const Case& c = GetParam();
  Scene s;
  s.dir = ovtest::NewScratchFolder("ovhostile");
  s.home = s.dir + "/home";
  s.out = s.dir + "/out.txt";
  fs::create_directory(s.home);
  s.env = {"HOME=" + s.home, "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"};
  c.prepare(s);
  if (!HasFatalFailure()) {
    hostile::Launch launch;
    launch.program = s.args.at(0);
    launch.args.assign(s.args.begin() + 1, s.args.end());
    launch.env = s.env;
    const hostile::Outcome o = hostile::Run(launch, 120);
    EXPECT_FALSE(o.timedOut) << "still running after 120 s\n" << o.err;
    if (!o.timedOut) c.check(o, s);
  }
  fs::remove_all(s.dir);
}

INSTANTIATE_TEST_SUITE_P(Hostile, LoadingAndStatus, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

}  // namespace
