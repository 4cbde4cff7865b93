// The experiment's options as the participant sees them: picture experiments, stored and read
// back, run by the engine in the installed presenter's full-screen window. A second X connection
// waits for each picture and reads the screen: the background colour, the light-sensor patch
// (where, how large, its colour, or none), and with either way of loading the pictures every
// presentation shows its own. Each picture stays until the watcher has its screenshot and
// presses a key, so a busy machine cannot make it miss one.
#include <gtest/gtest.h>

#include "DataTable.h"
#include "PictureExperiment.h"
#include "PictureRunLookup.h"
#include "ScreenParticipant.h"
#include "ScreenSize.h"
#include "WxTestEnvironment.h"

#include "OVCompiledExperiment.h"
#include "OVCore/OVExperiment.h"
#include "TestScratch.h"

#include <wx/image.h>

#include <X11/keysym.h>

#include <climits>
#include <cstdlib>
#include <thread>

WX_TEST_ENVIRONMENT_GUI();

using Orvane::OVColour;

namespace {

// A safety net only: the watcher ends each picture with a key press as soon as it has looked.
constexpr uint32_t kPictureLimitMs = 20000;

struct Rgb {
  int r, g, b;
};

bool Near(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) < 40 && std::abs(a.g - b.g) < 40 && std::abs(a.b - b.b) < 40;
}

std::string Text(const Rgb& c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

wxString WritePicture(const char* name, Rgb c) {
  wxImage img(200, 150);
  img.SetRGB(wxRect(0, 0, 200, 150), c.r, c.g, c.b);
  const wxString path = wxString::FromUTF8((testing::TempDir() + name + ".png").c_str());
  img.SaveFile(path, wxBITMAP_TYPE_PNG);
  return path;
}


// Waits for each colour in turn at the screen centre, keeps a screenshot of the first sight of
// each, then ends it with a key press and waits for it to go.
class Watcher {
 public:
  explicit Watcher(std::vector<Rgb> pictures) : m_pictures(std::move(pictures)) {}
  void Start() {
    m_thread = std::thread([this] { Run(); });
  }
  void Join() {
    if (m_thread.joinable()) m_thread.join();
  }
  ~Watcher() { Join(); }
  std::vector<ovtest::ScreenParticipant::Shot> shots;
  std::vector<std::string> problems;

 private:
  Rgb Pixel(int x, int y) {
    XImage* img = XGetImage(m_p.display(), DefaultRootWindow(m_p.display()), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return {-1, -1, -1};
    const unsigned long v = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return {int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff)};
  }
  void Run() {
    const ovtest::ScreenSize screen = ovtest::SizeOfScreen(m_p.display());
    const int cx = screen.CentreX(), cy = screen.CentreY();
    for (size_t i = 0; i < m_pictures.size(); ++i) {
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kPictureLimitMs / 1000);
      while (!Near(Pixel(cx, cy), m_pictures[i]) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      if (std::chrono::steady_clock::now() >= giveUp) {
        problems.push_back("picture " + std::to_string(i) + " " + Text(m_pictures[i]) + " never appeared");
        return;
      }
      shots.push_back(m_p.Screenshot());
      m_p.Tap(XK_a);
      while (Near(Pixel(cx, cy), m_pictures[i]) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  ovtest::ScreenParticipant m_p;
  std::vector<Rgb> m_pictures;
  std::thread m_thread;
};

class OptionsRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { wxInitAllImageHandlers(); }
  void SetUp() override {
    const char* dir = getenv("OV_PLUGIN_DIR");
    ASSERT_TRUE(dir);
    wxString error;
    ASSERT_TRUE(m_plugins.Load(wxString::FromUTF8(dir), error)) << error;
    OrvaneSDK::OVPresenterBase::SetActivePresenter(m_plugins.presenter);
  }
  void TearDown() override { OrvaneSDK::OVPresenterBase::SetActivePresenter(nullptr); }

  // One trial per picture, each shown until a key is pressed.
  bool Build(Orvane::OVExperiment& x, const std::vector<std::pair<const char*, Rgb>>& pictures) {
    std::vector<ovdemo::PictureTrial> trials;
    for (const auto& p : pictures)
      trials.push_back({p.first, WritePicture(p.first, p.second), 0, 0, 0, kPictureLimitMs});
    wxString error;
    const bool ok = ovdemo::BuildPictureExperiment(x, m_plugins, trials, {L'a'}, error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }

  // Saves `x`, reads it back and runs that while `watcher` looks; the data file's rows.
  std::vector<std::vector<std::string>> SaveReadAndRun(Orvane::OVExperiment& x, Watcher& watcher) {
    const wxString file = wxString::FromUTF8((testing::TempDir() + "options-run.ov5").c_str());
    wxString error;
    EXPECT_TRUE(x.SaveToFile(file, error)) << error;
    Orvane::OVExperiment back;
    EXPECT_TRUE(back.LoadFromFile(file, error)) << error;
    const std::string data = testing::TempDir() + "options-run.txt";
    std::remove(data.c_str());
    back.GetRunOptions().SetSaveCollectedDataFlag(true, wxString::FromUTF8(data.c_str()));
    back.GetRunOptions().SetSubjectName("p1");
    Orvane::OVCompiledExperiment run{boost::function<void(bool, bool)>()};
    run.SetPlugInLookup(ovdemo::PictureRunLookup(m_plugins));
    if (!back.InstructCompiledExperimentBuilderToBuild(run, error)) {
      ADD_FAILURE() << error;
      return {};
    }
    watcher.Start();
    const bool ok = run.Run(false, false);
    watcher.Join();
    EXPECT_TRUE(ok) << run.GetResult().error;
    for (const auto& p : watcher.problems) ADD_FAILURE() << p;
    return ovtest::ReadTable(run.GetResult().dataPath);
  }

  ovdemo::PicturePlugIns m_plugins;
};

}  // namespace

TEST_F(OptionsRun, BackgroundColourAndSensorPatchShowAsSet) {
  const Rgb picture{230, 20, 20}, white{255, 255, 255}, black{0, 0, 0}, blue{40, 90, 160}, green{0, 200, 0};
  // The window fills the screen: far corners and the centre follow its size.
  const ovtest::ScreenSize screen = ovtest::TestScreen();
  const int right = screen.width - 6, bottom = screen.height - 6, cx = screen.CentreX(), cy = screen.CentreY();
  const int cornerX = screen.width - 80, cornerY = screen.height - 80;  // a patch 80 px in from the corner
  struct Look {
    int x, y;  // top-left screen coordinates
    Rgb expected;
  };
  const struct Case {
    const char* name;
    OVColour background;
    bool patchOn;
    int px, py, size;
    OVColour patchColour;
    std::vector<Look> looks;
  } cases[] = {
      {"options-background-other",
       {40, 90, 160},
       false,
       30,
       40,
       50,
       {0, 200, 0},
       {{5, 5, blue}, {55, 65, blue}, {right, bottom, blue}, {cx, cy, picture}}},
      {"options-background-black-patch-green",
       {0, 0, 0},
       true,
       30,
       40,
       50,
       {0, 200, 0},
       {{33, 43, green},
        {55, 65, green},
        {77, 87, green},
        {25, 65, black},
        {55, 95, black},
        {85, 65, black},
        {right, bottom, black}}},
      {"options-patch-disabled", {0, 0, 0}, false, 30, 40, 50, {0, 200, 0}, {{55, 65, black}, {5, 5, black}}},
      {"options-patch-white-bottom-right",
       {40, 90, 160},
       true,
       cornerX,
       cornerY,
       60,
       {255, 255, 255},
       {{cornerX + 30, cornerY + 30, white},
        {cornerX + 58, cornerY + 58, white},
        {cornerX - 10, cornerY + 30, blue},
        {cornerX + 30, cornerY - 10, blue}}},
      // Numbers as far as an int goes: the part inside the window shows, nothing wraps round.
      {"options-patch-huge",
       {0, 0, 0},
       true,
       0,
       0,
       INT_MAX,
       {0, 200, 0},
       {{5, 5, green}, {right, bottom, green}, {cx, cy, picture}}},
      {"options-patch-past-the-edge",
       {0, 0, 0},
       true,
       INT_MAX,
       -20,
       40,
       {0, 200, 0},
       {{5, 5, black}, {right, 5, black}, {right, bottom, black}}},
      {"options-patch-half-outside",
       {0, 0, 0},
       true,
       -20,
       -20,
       50,
       {0, 200, 0},
       {{5, 5, green}, {27, 27, green}, {35, 35, black}}},
  };
  for (const Case& c : cases) {
    Orvane::OVExperiment x;
    ASSERT_TRUE(Build(x, {{"options-picture", picture}}));
    x.m_backgroundColour = c.background;
    auto patch = x.GetSensorPatch();
    patch->SetSensorPatchDisable(!c.patchOn);
    patch->SetSensorPatchPosX(c.px);
    patch->SetSensorPatchPosY(c.py);
    patch->SetSensorPatchSize(c.size);
    patch->SetSensorPatchColour(c.patchColour);
    Watcher watcher({picture});
    const auto rows = SaveReadAndRun(x, watcher);
    EXPECT_EQ(rows.size(), 2u) << c.name;
    ASSERT_EQ(watcher.shots.size(), 1u) << c.name;
    const auto& shot = watcher.shots[0];
    shot.Save(ovtest::ScreenshotPath(std::string(c.name) + ".png"));
    for (const Look& l : c.looks) {
      const unsigned char* p = shot.At(l.x, l.y);
      const Rgb seen{p[0], p[1], p[2]};
      EXPECT_TRUE(Near(seen, l.expected))
          << c.name << " at " << l.x << "," << l.y << ": " << Text(seen) << ", expected " << Text(l.expected);
    }
  }
}

// The same event twice (the block runs twice) and two pictures: loading them all first or one
// trial at a time, every presentation shows its own picture and gets its row.
TEST_F(OptionsRun, EitherWayOfLoadingShowsEveryPictureInTurn) {
  const Rgb red{230, 20, 20}, blue{30, 40, 220};
  for (int option :
       {int(Orvane::OVExperiment::StimuliLoadAllBeforeRun), int(Orvane::OVExperiment::StimuliLoadOneTrialAtATime)}) {
    Orvane::OVExperiment x;
    ASSERT_TRUE(Build(x, {{"options-red", red}, {"options-blue", blue}}));
    auto* block = x.GetElementAt<Orvane::OVBlock>(0);
    block->m_loopingMode = Orvane::OVBlock::LoopNTimes;
    block->m_loopCount = 2;
    x.SetStimuliManagementOption(option);
    Watcher watcher({red, blue, red, blue});
    const auto rows = SaveReadAndRun(x, watcher);
    EXPECT_EQ(watcher.shots.size(), 4u) << "loading option " << option;
    ASSERT_EQ(rows.size(), 5u) << "loading option " << option;
    const size_t event = size_t(std::find(rows[0].begin(), rows[0].end(), "EventName") - rows[0].begin());
    ASSERT_LT(event, rows[1].size());
    EXPECT_EQ(rows[1][event], "options-red picture");
    EXPECT_EQ(rows[4][event], "options-blue picture");
  }
}
