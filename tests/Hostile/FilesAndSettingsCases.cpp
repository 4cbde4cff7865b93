// Hostile stimulus files, experiment values and settings against unattended runs: each case says
// the line the run must print, the status it must end with, and the most memory it may take (under
// the harness's address-space limit); its time is bounded by the case's own limit. Each run's
// figures are printed ("figures: ...") for the README.
#include "HostileHarness.h"

#include "BlackPng.h"

#include "OVCore/OVExperiment.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace hostile {
namespace {
using namespace Orvane;
namespace fs = std::filesystem;

constexpr long kMB = 1024;  // in kB, as peaks are measured
// A refused run takes what the demo's run takes (under 200 MB); a gigabyte-sized decode or a
// settings line read for seconds took far more.
constexpr long kRefusedPeakKb = 512 * kMB;
// Every picture the budget lets through decodes, and is shown, under this.
constexpr long kPicturePeakKb = 1024 * kMB;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

Launch Unattended(const std::string& experiment, const std::string& out) {
  Launch l;
  l.args = {"-q", "-e", experiment, "-o", out, "-n", "P1"};
  return l;
}

void PrintFigures(const std::string& what, const Outcome& o) {
  std::printf("figures: %s: exit %d, peak %ld MB, %.1f s (%.1f s of processor time)\n", what.c_str(), o.status,
              o.peakMemoryKb / kMB, o.seconds, o.cpuSeconds);
}

// What every case asks of a run: it ended by itself, with the status and within the memory
// given, and printed the line (when one is given) with every line led by its level.
Outcome RunAndCheck(const Scratch& s, const Launch& launch, int seconds, const std::string& what, bool succeeds,
                    const std::string& line, long peakKb) {
  const Outcome o = RunEditor(s, launch, seconds);
  PrintFigures(what, o);
  EXPECT_FALSE(o.timedOut) << "still running after " << seconds << " s\n" << o.err.substr(0, 2000);
  EXPECT_TRUE(o.exited) << "ended by signal " << o.signal << "\n" << o.err.substr(0, 2000);
  EXPECT_EQ(o.status == 0, succeeds) << "exit " << o.status << "\n" << o.err.substr(0, 2000);
  EXPECT_TRUE(line.empty() || Has(o.err, line)) << "wanted: " << line << "\n" << o.err.substr(0, 2000);
  for (const std::string& l : Lines(o.err))
    EXPECT_TRUE(l.rfind("Error: ", 0) == 0 || l.rfind("Warning: ", 0) == 0 || l.rfind("Message: ", 0) == 0)
        << l.substr(0, 300);
  EXPECT_LT(o.peakMemoryKb, peakKb) << "kB at the peak";
  return o;
}

// A data file that a whole run left: its header and the demo's six trials' rows.
void DataAreWhole(const Scratch& s, const std::string& name, const Outcome& o) {
  EXPECT_TRUE(Has(o.err, "Message: The collected data are in \"" + s.Path(name) + "\".")) << o.err;
  EXPECT_GE(Lines(s.Read(name)).size(), 7u) << s.Read(name);
}

// ---- pictures

// The quick demo with its red disc replaced by a PNG claiming side x side pixels: a run refuses it, naming the file and the
// size it claims, without taking the memory that size would take.
void PictureClaimingASize(const Scratch& s, int seconds, unsigned side) {
  const std::string folder = CopyQuickDemo(s, "demo");
  s.Write("demo/red-disc.png", ovtest::BlackPng(side, side, false));
  const std::string size = std::to_string(side) + " x " + std::to_string(side) + " pixels";
  const Outcome o = RunAndCheck(s, Unattended(folder + "/Demo.ov5", s.Path("out.txt")), seconds,
                                "picture claiming " + size, false, "\"" + folder + "/red-disc.png\"", kRefusedPeakKb);
  EXPECT_TRUE(Has(o.err, "the picture is " + size + ", more than the")) << o.err;
  EXPECT_FALSE(s.Exists("out.txt")) << "a refused run has no data";
}

void PictureOfTheBudget(const Scratch& s, int seconds) {
  const std::string folder = CopyQuickDemo(s, "demo");
  s.Write("demo/red-disc.png", ovtest::BlackPng(8192, 8192, true));  // 256 MB as the screen's pixels
  const Outcome o =
      RunAndCheck(s, Unattended(folder + "/Demo.ov5", s.Path("out.txt")), seconds, "picture of 8192 x 8192 pixels",
                  true, "", kPicturePeakKb);
  DataAreWhole(s, "out.txt", o);
}

// A JPEG the decoder could read only half of: it would show grey for the rest and call it whole.
void TruncatedJpeg(const Scratch& s, int seconds) {
  const std::string folder = CopyQuickDemo(s, "demo");
  const std::string whole = s.Read("demo/blue-square.jpg");
  ASSERT_GT(whole.size(), 200u);
  s.Write("demo/blue-square.jpg", whole.substr(0, whole.size() / 2));
  const Outcome o =
      RunAndCheck(s, Unattended(folder + "/Demo.ov5", s.Path("out.txt")), seconds, "JPEG cut short", false,
                  "\"" + folder + "/blue-square.jpg\"", kRefusedPeakKb);
  EXPECT_TRUE(Has(o.err, "the file is cut short")) << o.err;
  EXPECT_FALSE(s.Exists("out.txt"));
}

// ---- experiment values

// Time limits the editor refuses, put into a saved file: the run refuses them before it starts
// (the first would keep a picture up for weeks), naming the event and the value.
void TimeLimitsBeyondTheEditorsMaximum(const Scratch& s, int seconds) {
  const std::string folder = CopyQuickDemo(s, "demo");
  for (const uint32_t limit : {86400001u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(limit);
    const std::string file = folder + "/limit" + std::to_string(limit) + ".ov5";
    wxString event;
    {
      OVExperiment x;
      wxString problem;
      ASSERT_TRUE(x.LoadFromFile(wxString::FromUTF8(folder + "/Demo.ov5"), problem)) << problem;
      OVEvent* first = x.GetElementAt<OVEvent>(0);
      first->m_timeLimitMs = limit;
      event = first->GetName();
      ASSERT_TRUE(x.SaveToFile(wxString::FromUTF8(file), problem)) << problem;
    }
    const std::string line = "Error: The event \"" + event.utf8_string() + "\" has a time limit of " +
                             std::to_string(limit) + " ms, longer than the 86400000 ms the editor allows.";
    RunAndCheck(s, Unattended(file, s.Path("out.txt")), seconds, "time limit of " + std::to_string(limit) + " ms",
                false, line, kRefusedPeakKb);
    EXPECT_FALSE(s.Exists("out.txt"));
  }
}

// ---- settings

// The settings cannot be written: the run did what the file says, so it warns and succeeds.
void SettingsThatCannotBeWritten(const Scratch& s, int seconds) {
  const struct {
    const char* what;
    std::function<void()> make;
    std::string line;
  } cases[] = {
      {"the settings file a folder", [&] { fs::create_directories(s.Path(".config/Orvane 5.conf")); },
       "Warning: Failed to update user configuration file. (\"" + s.Path(".config/Orvane 5.conf\"")},
      {"the settings folder a plain file", [&] { s.Write(".config", "not a folder"); },
       "Warning: The folder \"" + s.Path(".config") + "\" could not be created"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove_all(s.Path(".config"), ec);
    fs::remove(s.Path("out.txt"), ec);
    c.make();
    const Outcome o =
        RunAndCheck(s, Unattended(QuickDemo(), s.Path("out.txt")), seconds, c.what, true, c.line, kRefusedPeakKb);
    EXPECT_FALSE(Has(o.err, "Error: ")) << o.err;
    DataAreWhole(s, "out.txt", o);
  }
  fs::remove_all(s.Path(".config"));
}

// A readable line of 10 MB in the settings: set aside once, as a damaged line is, and no session
// after it reads it again.
void OverlongSettingsLine(const Scratch& s, int seconds) {
  fs::create_directories(s.Path(".config"));
  const std::string settings = ".config/Orvane 5.conf";
  const std::string text = "[Hostile]\nkept=1\nlong=" + std::string(10 << 20, 'x') + "\n";
  s.Write(settings, text);
  const Outcome first =
      RunAndCheck(s, Unattended(QuickDemo(), s.Path("first.txt")), seconds, "a 10 MB settings line", true,
                  "Warning: The preferences file \"" + s.Path(settings) + "\" had line 3 that could not be read",
                  kRefusedPeakKb);
  DataAreWhole(s, "first.txt", first);
  EXPECT_EQ(s.Read(settings + ".damaged"), text) << "the damaged file is kept as it was";
  EXPECT_TRUE(Has(s.Read(settings), "kept=1")) << s.Read(settings).substr(0, 300);
  EXPECT_FALSE(Has(s.Read(settings), "long=")) << s.Read(settings).substr(0, 300);
  const Outcome next = RunAndCheck(s, Unattended(QuickDemo(), s.Path("next.txt")), seconds,
                                   "the session after a 10 MB settings line", true, "", kRefusedPeakKb);
  EXPECT_FALSE(Has(next.err, "preferences file")) << next.err;
  DataAreWhole(s, "next.txt", next);
}

const Case kCases[] = {
    {"PictureClaiming60000Square", 120, [](const Scratch& s, int t) { PictureClaimingASize(s, t, 60000); }},
    {"PictureClaiming20000Square", 120, [](const Scratch& s, int t) { PictureClaimingASize(s, t, 20000); }},
    {"PictureOfTheWholeBudget", 180, PictureOfTheBudget},
    {"TruncatedJpeg", 120, TruncatedJpeg},
    {"TimeLimitsBeyondTheMaximum", 60, TimeLimitsBeyondTheEditorsMaximum},
    {"SettingsThatCannotBeWritten", 120, SettingsThatCannotBeWritten},
    {"OverlongSettingsLine", 120, OverlongSettingsLine},
};
}  // namespace

INSTANTIATE_TEST_SUITE_P(FilesAndSettings, HostileCase, ::testing::ValuesIn(kCases), CaseName());

}  // namespace hostile
