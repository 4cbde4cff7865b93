// The engine runs a picture experiment (PNG, JPEG and BMP pictures, keyboard responses with a
// time limit) in the full-screen experiment window of the installed presenter. A second X
// connection watches the screen: when a picture appears it checks where it is and presses a
// key a known delay after the picture's frame; the data file must hold that delay as the
// response time and the right correctness codes.
#include <gtest/gtest.h>

#include "DataTable.h"
#include "PictureExperiment.h"
#include "PictureRunLookup.h"
#include "ScreenSize.h"
#include "WxTestEnvironment.h"

#include "OVCompiledExperiment.h"
#include "OVCore/TrialVariables.h"
#include "OrvaneSDK/OVLog.h"
#include "OrvaneSDK/OVTimer.h"
#include "TestScratch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

WX_TEST_ENVIRONMENT_GUI();

namespace {

struct Rgb {
  int r, g, b;
};

bool Near(const Rgb& a, const Rgb& b) {
  return std::abs(a.r - b.r) < 40 && std::abs(a.g - b.g) < 40 && std::abs(a.b - b.b) < 40;
}

wxString WritePicture(const char* type, const char* name, Rgb c) {
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 200, 150);
  gdk_pixbuf_fill(pb, (guint32(c.r) << 24) | (guint32(c.g) << 16) | (guint32(c.b) << 8) | 0xff);
  const std::string path = testing::TempDir() + name;
  gdk_pixbuf_save(pb, path.c_str(), type, nullptr, nullptr);
  g_object_unref(pb);
  return wxString::FromUTF8(path.c_str());
}

double MonoMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void SleepUntil(double ms) {
  while (MonoMs() < ms - 1.5) std::this_thread::sleep_for(std::chrono::microseconds(500));
  while (MonoMs() < ms) {
  }
}

using ovtest::ReadTable;

struct Answer {
  Rgb colour;                  // what the trial's picture looks like
  int cx, cy;                  // its centre on screen (top-left coordinates)
  KeySym key;                  // NoSymbol: nobody answers
  double delayMs;              // after the picture's frame
  const char* shot = nullptr;  // a screenshot of the whole screen under this name
};

// The screen as the participant's connection sees it, as the screenshot <name>.png.
void SaveRootScreenshot(Display* d, const char* name) {
  const ovtest::ScreenSize screen = ovtest::SizeOfScreen(d);
  const int w = screen.width, h = screen.height;
  XImage* img = XGetImage(d, DefaultRootWindow(d), 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
  if (!img) return;
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
  guchar* px = gdk_pixbuf_get_pixels(pb);
  const int stride = gdk_pixbuf_get_rowstride(pb);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned long v = XGetPixel(img, x, y);
      guchar* p = px + y * stride + x * 3;
      p[0] = guchar((v >> 16) & 0xff);
      p[1] = guchar((v >> 8) & 0xff);
      p[2] = guchar(v & 0xff);
    }
  XDestroyImage(img);
  gdk_pixbuf_save(pb, ovtest::ScreenshotPath(std::string(name) + ".png").c_str(), "png", nullptr, nullptr);
  g_object_unref(pb);
}

// Onsets as the presenter reports them in its timing log: without a vertical blank (Xvfb) the
// first flush after a picture event starts is that picture's onset (run-timer milliseconds). The
// presenter stamps the onset from the server's answer, somewhere between the lines before and
// after the flush, so each onset keeps how wide that span was.
class OnsetLog {
 public:
  void Install() {
    OrvaneSDK::SetUserDebugLogSink([this](const wxString& line) {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (line.Contains("Starting Visual Event")) m_loaded = true;
      if (m_loaded && line.Contains("Flushing secondary buffer"))
        m_flushing = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact();
      if (m_loaded && line.Contains("Flushed secondary buffer")) {
        const double now = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact();
        m_onsets.push_back(now);
        m_spans.push_back(m_flushing > 0 ? now - m_flushing : 0);
        m_loaded = false;
        m_flushing = 0;
      }
    });
  }
  ~OnsetLog() { OrvaneSDK::SetUserDebugLogSink(boost::function<void(const wxString&)>()); }
  // The n-th onset (waits up to a second for it); negative when it never came.
  double Onset(size_t n) {
    for (int i = 0; i < 1000; ++i) {
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_onsets.size() > n) return m_onsets[n];
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
  }
  // How long the n-th flush took, in ms: how much earlier than Onset(n) its stamp may be.
  double Span(size_t n) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return n < m_spans.size() ? m_spans[n] : 0;
  }

 private:
  std::mutex m_mutex;
  std::vector<double> m_onsets, m_spans;
  double m_flushing = 0;
  bool m_loaded = false;
};

// Watches the screen and answers; records what it saw.
class Participant {
 public:
  Participant(std::vector<Answer> plan, OnsetLog& onsets) : m_plan(std::move(plan)), m_onsets(onsets) {}
  void Start() {
    m_thread = std::thread([this] { Run(); });
  }
  void Join() { m_thread.join(); }
  std::vector<std::string> problems;
  std::vector<double> injection;  // round trip of each key press, ms
  std::vector<double> lateness;   // how long after its delay each key was sent (a busy machine), ms

 private:
  Rgb Pixel(Display* d, int x, int y) {
    XImage* img = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return {-1, -1, -1};
    const unsigned long v = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return {int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff)};
  }
  void Run() {
    Display* d = XOpenDisplay(nullptr);
    for (size_t i = 0; i < m_plan.size(); ++i) {
      const Answer& a = m_plan[i];
      const double giveUp = MonoMs() + 10000;
      while (!Near(Pixel(d, a.cx, a.cy), a.colour) && MonoMs() < giveUp) {
      }
      const double seen = MonoMs();
      if (seen >= giveUp) {
        problems.push_back("picture " + std::to_string(i) + " never appeared");
        break;
      }
      // The onset in this thread's clock (the run timer runs on the same monotonic clock).
      const double timerOffset = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact() - MonoMs();
      const double onset = m_onsets.Onset(i) - timerOffset;
      // A screenshot while the picture shows: it sits where its position says.
      const Rgb white{255, 255, 255};
      const struct {
        int dx, dy;
        bool inside;
      } probes[] = {{-97, -72, true}, {97, 72, true},  {-103, 0, false},
                    {103, 0, false},  {0, -78, false}, {0, 78, false}};
      for (auto p : probes) {
        const Rgb c = Pixel(d, a.cx + p.dx, a.cy + p.dy);
        if (!Near(c, p.inside ? a.colour : white))
          problems.push_back("picture " + std::to_string(i) + " wrong at offset " + std::to_string(p.dx) + "," +
                             std::to_string(p.dy));
      }
      if (a.shot) SaveRootScreenshot(d, a.shot);
      if (a.key == NoSymbol) {
        while (Near(Pixel(d, a.cx, a.cy), a.colour)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      SleepUntil(onset + a.delayMs);
      // The server stamps the key when it handles the request: somewhere between sending and
      // the end of the round trip, which is long only when the machine is busy.
      const double sent = MonoMs();
      lateness.push_back(sent - (onset + a.delayMs));
      XTestFakeKeyEvent(d, XKeysymToKeycode(d, a.key), True, CurrentTime);
      XSync(d, False);
      injection.push_back(MonoMs() - sent);
      XTestFakeKeyEvent(d, XKeysymToKeycode(d, a.key), False, CurrentTime);
      XSync(d, False);
      while (Near(Pixel(d, a.cx, a.cy), a.colour)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    XCloseDisplay(d);
  }
  std::vector<Answer> m_plan;
  OnsetLog& m_onsets;
  std::thread m_thread;
};

// The built picture plug-ins with their presenter active, on a white window.
::testing::AssertionResult LoadOnWhite(ovdemo::PicturePlugIns& plugins) {
  const char* dir = getenv("OV_PLUGIN_DIR");
  if (!dir) return ::testing::AssertionFailure() << "OV_PLUGIN_DIR is not set";
  wxString error;
  if (!plugins.Load(wxString::FromUTF8(dir), error)) return ::testing::AssertionFailure() << error;
  OrvaneSDK::OVPresenterBase::SetActivePresenter(plugins.presenter);
  plugins.presenter->SetExperimentBackgroundColour(*wxWHITE);
  return ::testing::AssertionSuccess();
}

}  // namespace

TEST(PictureRun, PicturesShowWhereTheySayAndKeyTimesMatchTheDelays) {
  ovdemo::PicturePlugIns plugins;
  ASSERT_TRUE(LoadOnWhite(plugins));
  wxString error;

  const Rgb red{230, 20, 20}, green{20, 200, 40}, blue{30, 40, 220}, yellow{240, 220, 20};
  std::vector<ovdemo::PictureTrial> trials = {
      {"png", WritePicture("png", "run1.png", red), 0, 0, L'a', 1500},
      {"jpeg", WritePicture("jpeg", "run2.jpg", green), -300, 200, L'b', 1500},
      {"bmp", WritePicture("bmp", "run3.bmp", blue), 400, -200, L'a', 1500},
      {"silent", WritePicture("png", "run4.png", yellow), 0, 0, L'a', 600},
      {"png again", WritePicture("png", "run5.png", red), 0, 0, L'b', 1500},
  };
  Orvane::OVExperiment x;
  ASSERT_TRUE(ovdemo::BuildPictureExperiment(x, plugins, trials, {L'a', L'b'}, error)) << error;
  const std::string dataPath = testing::TempDir() + "picture-run.txt";
  std::remove(dataPath.c_str());
  x.GetRunOptions().SetSaveCollectedDataFlag(true, wxString::FromUTF8(dataPath.c_str()));
  x.GetRunOptions().SetSubjectName("p1");

  Orvane::OVCompiledExperiment run{boost::function<void(bool, bool)>()};
  run.SetPlugInLookup(ovdemo::PictureRunLookup(plugins));
  ASSERT_TRUE(x.InstructCompiledExperimentBuilderToBuild(run, error)) << error;

  const ovtest::ScreenSize screen = ovtest::TestScreen();
  const int cx = screen.CentreX(), cy = screen.CentreY();
  const double delays[] = {180, 260, 340, 0, 220};
  OnsetLog onsets;
  onsets.Install();
  Participant participant({{red, cx, cy, XK_a, delays[0]},
                           {green, cx - 300, cy - 200, XK_a, delays[1]},  // wrong key
                           {blue, cx + 400, cy + 200, XK_a, delays[2]},
                           {yellow, cx, cy, NoSymbol, 0},
                           {red, cx, cy, XK_b, delays[4]}},
                          onsets);
  participant.Start();
  const bool ok = run.Run(false, false);
  participant.Join();
  ASSERT_TRUE(ok) << run.GetResult().error;
  for (const auto& p : participant.problems) ADD_FAILURE() << p;

  const auto rows = ReadTable(run.GetResult().dataPath);
  ASSERT_EQ(rows.size(), 6u);
  const auto& h = rows[0];
  const auto col = [&](const char* name) { return size_t(std::find(h.begin(), h.end(), name) - h.begin()); };
  const size_t rt = col("RT"), code = col("Correctness"), resp = col("Response");
  ASSERT_LT(code, h.size());
  const char* codes[] = {"C", "E", "C", "NR", "C"};
  const char* responses[] = {"a", "a", "a", "", "b"};
  std::vector<double> errors;
  size_t answered = 0;
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(rows[i + 1][code], codes[i]) << "trial " << i;
    EXPECT_EQ(rows[i + 1][resp], responses[i]) << "trial " << i;
    if (i == 3) {
      EXPECT_EQ(rows[i + 1][rt], "");
      continue;
    }
    const double error = std::stod(rows[i + 1][rt]) - delays[i];
    ASSERT_LT(answered, participant.injection.size());
    const double late = participant.lateness[answered];
    const double slack = participant.injection[answered++];
    // The key was sent `delay` after the flush returned; the recorded onset may be earlier by up
    // to the flush's length (long only on a busy machine).
    const double span = onsets.Span(i);
    // Never early; late at most by the flush's length and the time the server took to see the key.
    EXPECT_GE(error, -1.5) << "trial " << i;
    EXPECT_LE(error, span + late + slack + 1.5)
        << "trial " << i << " (key round trip " << slack << " ms, flush " << span << " ms, sent " << late << " ms late)";
    errors.push_back(error - late - std::min(slack, 1.0) / 2);
  }
  std::sort(errors.begin(), errors.end());
  std::ostringstream all;
  for (double e : errors) all << e << " ";
  const double median = (errors[(errors.size() - 1) / 2] + errors[errors.size() / 2]) / 2;
  std::sort(participant.injection.begin(), participant.injection.end());
  EXPECT_LE(std::abs(median), 2.0 + participant.injection[participant.injection.size() / 2]) << "errors: " << all.str();
}

// The shipped demo experiment reads, finds its pictures beside it and ends by itself through
// its time limits when nobody answers.
TEST(PictureRun, DemoExperimentEndsByItselfWithoutAnswers) {
  const char* dir = getenv("OV_PLUGIN_DIR");
  const char* src = getenv("OV_SOURCE_DIR");
  ASSERT_TRUE(dir && src);
  ovdemo::PicturePlugIns plugins;
  wxString error;
  ASSERT_TRUE(plugins.Load(wxString::FromUTF8(dir), error)) << error;
  OrvaneSDK::OVPresenterBase::SetActivePresenter(plugins.presenter);
  Orvane::OVExperiment x;
  const wxString demo = wxString::FromUTF8(src) + "/examples/demo/Demo.ov5";
  ASSERT_TRUE(x.LoadFromFile(demo, error)) << error;
  x.SetFilename(demo);  // as the document manager does when it opens a file
  const std::string dataPath = testing::TempDir() + "demo-run.txt";
  std::remove(dataPath.c_str());
  x.GetRunOptions().SetSaveCollectedDataFlag(true, wxString::FromUTF8(dataPath.c_str()));
  Orvane::OVCompiledExperiment run{boost::function<void(bool, bool)>()};
  run.SetPlugInLookup(ovdemo::PictureRunLookup(plugins));
  ASSERT_TRUE(x.InstructCompiledExperimentBuilderToBuild(run, error)) << error;
  ASSERT_TRUE(run.Run(false, false)) << run.GetResult().error;
  const auto rows = ReadTable(run.GetResult().dataPath);
  ASSERT_EQ(rows.size(), 7u);
  const size_t code = size_t(std::find(rows[0].begin(), rows[0].end(), "Correctness") - rows[0].begin());
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i][code], "NR") << "trial " << i;
}

// A picture placed by a location trial variable shows at each trial's level, measured from the
// screen centre (y upwards), instead of its own fixed position.
TEST(PictureRun, LocationVariablePlacesThePicture) {
  ovdemo::PicturePlugIns plugins;
  ASSERT_TRUE(LoadOnWhite(plugins));
  wxString error;

  Orvane::OVExperiment x;
  auto* place = new Orvane::OVTrialVariable(&x, Orvane::OVTrialVariable::KindLocation);
  place->SetName("Place");
  x.AddNewElement(place);
  for (auto at : {std::make_pair(300, 200), std::make_pair(-400, -150)}) {
    auto* level = new Tavrel::Var::LocationSingleLevel(0);
    level->SetName(wxString::Format("(%d,%d)", at.first, at.second));
    level->SetX(at.first);
    level->SetY(at.second);
    place->GetVariable()->AddValue(level);
  }
  const Rgb green{20, 200, 40};
  const wxString picture = WritePicture("png", "placed.png", green);
  std::vector<ovdemo::PictureTrial> trials(2);
  for (size_t i = 0; i < trials.size(); ++i) {
    // Each picture stays until the participant's key: a watcher slowed by a busy machine still sees it.
    trials[i] = {wxString::Format("T%d", int(i + 1)), picture, 0, 0, L'a', 60000};
    trials[i].positionVariableId = int(place->GetElementID());
  }
  ASSERT_TRUE(ovdemo::BuildPictureExperiment(x, plugins, trials, {L'a'}, error)) << error;
  const std::string dataPath = testing::TempDir() + "placed-run.txt";
  std::remove(dataPath.c_str());
  x.GetRunOptions().SetSaveCollectedDataFlag(true, wxString::FromUTF8(dataPath.c_str()));
  Orvane::OVCompiledExperiment run{boost::function<void(bool, bool)>()};
  run.SetPlugInLookup(ovdemo::PictureRunLookup(plugins));
  ASSERT_TRUE(x.InstructCompiledExperimentBuilderToBuild(run, error)) << error;

  const ovtest::ScreenSize screen = ovtest::TestScreen();
  const int cx = screen.CentreX(), cy = screen.CentreY();
  OnsetLog onsets;
  onsets.Install();
  Participant participant({{green, cx + 300, cy - 200, XK_a, 0, "picture-at-location-level-1"},
                           {green, cx - 400, cy + 150, XK_a, 0, "picture-at-location-level-2"}},
                          onsets);
  participant.Start();
  const bool ok = run.Run(false, false);
  participant.Join();
  ASSERT_TRUE(ok) << run.GetResult().error;
  for (const auto& p : participant.problems) ADD_FAILURE() << p;
}

// A block's pause shows its message on the experiment window between trials and stays there
// until the participant presses a key; only then does the next trial come.
TEST(PictureRun, APauseShowsItsMessageUntilAKey) {
  ovdemo::PicturePlugIns plugins;
  ASSERT_TRUE(LoadOnWhite(plugins));
  wxString error;

  Orvane::OVExperiment x;
  const Rgb green{20, 200, 40};
  const wxString picture = WritePicture("png", "before-pause.png", green);
  std::vector<ovdemo::PictureTrial> trials(2);
  for (size_t i = 0; i < trials.size(); ++i) trials[i] = {wxString::Format("T%d", int(i + 1)), picture, 0, 0, 0, 300};
  ASSERT_TRUE(ovdemo::BuildPictureExperiment(x, plugins, trials, {L'a'}, error)) << error;
  x.GetElementAt<Orvane::OVBlock>(0)->SetPauseExtraActionSettings(true, 1, "Take a short rest. Press a key.");
  const std::string dataPath = testing::TempDir() + "pause-run.txt";
  std::remove(dataPath.c_str());
  x.GetRunOptions().SetSaveCollectedDataFlag(true, wxString::FromUTF8(dataPath.c_str()));
  Orvane::OVCompiledExperiment run{boost::function<void(bool, bool)>()};
  run.SetPlugInLookup(ovdemo::PictureRunLookup(plugins));
  ASSERT_TRUE(x.InstructCompiledExperimentBuilderToBuild(run, error)) << error;

  // The centre pixel: green while a trial's picture shows, the pause page's in between.
  std::vector<std::string> problems;
  double pauseSeen = 0, keySent = 0, secondPicture = 0;
  std::thread participant([&] {
    Display* d = XOpenDisplay(nullptr);
    auto centre = [d] {
      const ovtest::ScreenSize screen = ovtest::SizeOfScreen(d);
      const int cx = screen.CentreX(), cy = screen.CentreY();
      XImage* img = XGetImage(d, DefaultRootWindow(d), cx, cy, 1, 1, AllPlanes, ZPixmap);
      if (!img) return Rgb{-1, -1, -1};
      const unsigned long v = XGetPixel(img, 0, 0);
      XDestroyImage(img);
      return Rgb{int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff)};
    };
    auto waitFor = [&](bool wantGreen, double ms) {
      const double giveUp = MonoMs() + ms;
      while (Near(centre(), green) != wantGreen && MonoMs() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return Near(centre(), green) == wantGreen;
    };
    if (!waitFor(true, 10000) || !waitFor(false, 5000)) {
      problems.push_back("the first trial's picture did not come and go");
    } else {
      pauseSeen = MonoMs();
      // Well past the first trial's 300 ms: without a key the pause must still be up.
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      SaveRootScreenshot(d, "pause-message");
      if (Near(centre(), green)) problems.push_back("the next trial came without a key");
      keySent = MonoMs();
      XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_space), True, CurrentTime);
      XTestFakeKeyEvent(d, XKeysymToKeycode(d, XK_space), False, CurrentTime);
      XSync(d, False);
      if (waitFor(true, 5000))
        secondPicture = MonoMs();
      else
        problems.push_back("the second trial never came after the key");
    }
    XCloseDisplay(d);
  });
  const bool ok = run.Run(false, false);
  participant.join();
  ASSERT_TRUE(ok) << run.GetResult().error;
  for (const auto& p : problems) ADD_FAILURE() << p;
  EXPECT_GE(secondPicture - pauseSeen, 1500.0);
  EXPECT_GE(secondPicture, keySent);
  EXPECT_EQ(ReadTable(run.GetResult().dataPath).size(), 3u);  // header and both trials
}
