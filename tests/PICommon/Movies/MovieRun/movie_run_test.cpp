// Movie events run by the engine among picture events in the real experiment window: the movie
// shows at its place, each frame's timing is logged, the onset is the first frame on the screen,
// a waiting movie holds its event to its end (or to Escape) and one that does not wait plays on
// under the events that follow. The screen is read back at every frame.
#include <gtest/gtest.h>

#include "MovieTestClips.h"
#include "MovieTestEvent.h"
#include "PictureExperiment.h"
#include "PictureRunLookup.h"
#include "Screenshot.h"
#include "SoundTestFiles.h"
#include "WxTestEnvironment.h"

#include "OVCompiledExperiment.h"
#include "OrvaneSDK/OVLog.h"
#include "OrvaneSDK/OVStreaming.h"
#include "OrvaneSDK/OVTimer.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <regex>

#include "ScreenPixel.h"  // last: X11 macros
#include "TestScratch.h"

WX_TEST_ENVIRONMENT_GUI();

namespace {

struct Item {
  wxString name;
  wxString file;
  bool movie = false;
  int endAction = 0;  // movies: 0 waits for the end
  uint32_t limitMs = 1;
  int x = 0, y = 0;
};

struct FrameLine {
  int number;
  double pts, due, shown;
  int seen;  // the number read back from the screen at that moment (-1: not read)
};

wxString Picture(const char* name, guint32 rgba) {
  const std::string path = testing::TempDir() + name;
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 120, 90);
  gdk_pixbuf_fill(pb, rgba);
  gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(pb);
  return wxString::FromUTF8(path.c_str());
}

wxString Clip(const char* name, int frames) {
  const std::string path = testing::TempDir() + name;
  std::string error;
  EXPECT_TRUE(ovtest::MakeNumberedClip(path, ovtest::ClipKind::WebM, frames, 30, 160, 120, error)) << error;
  return wxString::FromUTF8(path.c_str());
}

// The screen as it is now, without letting events run (the run is going on).
void SaveScreenNow(const wxRect& r, const char* name) {
  if (GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), r.x, r.y, r.width, r.height)) {
    gdk_pixbuf_save(shot, ovtest::ScreenshotPath(std::string(name) + ".png").c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
  }
}

class MovieRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    shortClip = Clip("short movie.webm", 15);  // half a second
    longClip = Clip("long movie.webm", 150);   // five seconds
    red = Picture("red.png", 0xd02020ff);
    blue = Picture("blue.png", 0x2020d0ff);
  }
  void SetUp() override {
    const char* dir = getenv("OV_PLUGIN_DIR");
    ASSERT_TRUE(dir);
    wxString error;
    ASSERT_TRUE(plugins.Load(wxString::FromUTF8(dir), error)) << error;
    ASSERT_GE(movies.Init(), 0);
    OrvaneSDK::OVPresenterBase::SetActivePresenter(plugins.presenter);
    log.reset(new ovtest::CapturedLog);
    OrvaneSDK::SetUserDebugLogSink([this](const wxString& l) { OnLine(l); });
  }
  void TearDown() override {
    OrvaneSDK::SetUserDebugLogSink({});
    OrvaneSDK::LifetimeManagerForStreamingObjects::DeInitStreaming();
    log.reset();
  }

  // Where the movie of an item lies on the screen.
  wxRect ScreenRectOf(const Item& m) const {
    wxRect r(m.x, m.y, 160, 120);
    plugins.presenter->ConvertUserToTopLeftSpace(r);
    wxWindow* w = plugins.presenter->GetExperimentWindow();
    return wxRect(w ? w->ClientToScreen(r.GetPosition()) : r.GetPosition(), r.GetSize());
  }

  void OnLine(const wxString& line) {
    lines.push_back(line);
    static const std::regex frame("Movie frame ([0-9]+): PTS ([0-9.]+) ms, due ([-0-9.]+) ms, shown ([0-9.]+) ms");
    std::smatch m;
    const std::string s = line.ToStdString();
    if (!std::regex_search(s, m, frame)) {
      if (s.find("Waiting for movie to finish playing...") != std::string::npos && onWait) onWait();
      return;
    }
    FrameLine f{std::stoi(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), -1};
    wxWindow* window = plugins.presenter->GetExperimentWindow();
    if (watchedItem && watched.IsEmpty() && window) watched = ScreenRectOf(*watchedItem);
    if (!watched.IsEmpty()) {
      f.seen = ovtest::ReadFrameNumber(
          watched.width, [&](int x) { return ScreenPixel(watched.x + x, watched.y + watched.height / 2).g; });
    }
    frames.push_back(f);
    // The movie and the picture beside it: a whole-screen picture would cost frames.
    if (f.number == screenshotAt && window)
      SaveScreenNow(wxRect(watched.x - 40, watched.y - 60, 500, watched.height + 120), "movie_run_playing");
    if (onFrame) onFrame(f);
  }

  // Event onsets in run-timer milliseconds (the log gives them from the run's start).
  std::map<std::string, double> Onsets() const {
    std::map<std::string, double> onsets;
    double start = 0;
    for (const wxString& l : lines)
      if (l.Contains("\tRun started")) l.BeforeFirst('\t').ToDouble(&start);
    const std::regex re("Event [0-9]+: ([a-z0-9]+), onset ([0-9.]+) ms");
    for (const wxString& l : lines) {
      std::smatch m;
      const std::string s = l.ToStdString();
      if (std::regex_search(s, m, re)) onsets[m[1]] = start + std::stod(m[2]);
    }
    return onsets;
  }
  int Count(const char* text) const {
    int n = 0;
    for (auto& l : lines) n += l.Contains(text);
    return n;
  }

  bool Run(const std::vector<Item>& items) {
    using namespace Orvane;
    OVExperiment x;
    auto* block = ovdemo::AddElement<OVBlock>(x, "Movies");
    auto* trial = ovdemo::AddElement<OVTrial>(x, "t");
    block->LinkChild(trial);
    std::map<wxString, OVStimFile*> files;
    for (const Item& it : items) {
      OrvaneSDK::OVSdkEventPlugin* plugin =
          it.movie ? static_cast<OrvaneSDK::OVSdkEventPlugin*>(&movies) : plugins.image;
      std::unique_ptr<OrvaneSDK::OVSdkEventInstance> obj(plugin->CreateNewEventObject());
      if (auto* m = dynamic_cast<ovtest::MovieTestEvent*>(obj.get())) {
        m->position.m_X = it.x;
        m->position.m_Y = it.y;
        m->SetMediaEndAction(it.endAction);
      } else if (auto* p = dynamic_cast<OrvaneSDK::OVSdkBitmapObjectBase*>(obj.get())) {
        p->GetStimulusPosition().m_X = it.x;
        p->GetStimulusPosition().m_Y = it.y;
      }
      auto* ev = ovdemo::AddElement<OVEvent>(x, it.name);
      ev->SetPlugInID(plugin->GetPlugInID());
      ev->SetPlugInData(ovdemo::StoredForm([&](wxDataOutputStream& o) { obj->OnSaveToFile(nullptr, o); }));
      plugin->DeleteEventObject(obj.release());
      OVStimFile*& file = files[it.file];
      if (!file) {
        wxFileName f(it.file);
        file = ovdemo::AddElement<OVStimFile>(x, f.GetFullName());
        file->Set(f.GetPath(), f.GetFullName(), plugin->GetPlugInID());
      }
      ev->GetUsedStimFiles().AddChildElement(file, 0);
      ev->m_timeLimitMs = it.limitMs;
      ev->m_endOnTimeLimit = true;
      ev->m_recordResponse = true;
      trial->LinkChild(ev);
    }
    const std::string data = testing::TempDir() + "movie-run.txt";
    std::remove(data.c_str());
    x.GetRunOptions().SetSaveCollectedDataFlag(true, wxString::FromUTF8(data.c_str()));
    OVCompiledExperiment run{boost::function<void(bool, bool)>()};
    OVPlugInLookup lookup = ovdemo::PictureRunLookup(plugins);
    lookup.event = [this](int id) -> OrvaneSDK::OVSdkEventPlugin* {
      return id == 300 ? plugins.image : id == ovtest::MovieTestEvent::kPlugInID ? &movies : nullptr;
    };
    run.SetPlugInLookup(lookup);
    wxString buildError;
    if (!x.InstructCompiledExperimentBuilderToBuild(run, buildError)) {
      ADD_FAILURE() << buildError;
      return false;
    }
    const bool ok = run.Run(false, false);
    result = run.GetResult();
    return ok;
  }

  static wxString shortClip, longClip, red, blue;
  ovdemo::PicturePlugIns plugins;
  ovtest::MovieTestPlugIn movies;
  std::unique_ptr<ovtest::CapturedLog> log;
  std::vector<wxString> lines;
  std::vector<FrameLine> frames;
  const Item* watchedItem = nullptr;  // the movie whose frames are read back
  wxRect watched;
  int screenshotAt = -1;
  std::function<void()> onWait;
  std::function<void(const FrameLine&)> onFrame;
  Orvane::OVRunResult result;
};

wxString MovieRun::shortClip, MovieRun::longClip, MovieRun::red, MovieRun::blue;

}  // namespace

TEST_F(MovieRun, AWaitingMovieShowsEveryFrameInPlaceAndEndsWithIt) {
  const Item movie{"m", shortClip, true, 0, 1, 150, -100};
  watchedItem = &movie;
  ASSERT_TRUE(Run({{"p", red, false, 0, 200}, movie, {"after", blue, false, 0, 200}})) << result.error << log->All();
  std::string seen;
  for (auto& f : frames) seen += std::to_string(f.number) + "@" + std::to_string(int(f.shown - f.due)) + " ";
  ASSERT_GE(frames.size(), 2u) << seen;
  const double period = (frames.back().pts - frames.front().pts) / (frames.back().number - frames.front().number);
  // Frames came in order, and the screen showed each one as it was logged. The player shows the
  // newest frame due, so a frame is left out only where a busy machine held it up past a
  // frame's period: beside a frame shown late (a machine that holds the player up by 10 ms at
  // its neighbours may hold it up by a whole period between them; one that keeps time may not).
  auto late = [&](const FrameLine& f) { return f.shown - f.due > std::min(period / 2, 10.0); };
  for (size_t i = 0; i < frames.size(); ++i) {
    if (i) {
      EXPECT_GT(frames[i].number, frames[i - 1].number);
      if (frames[i].number > frames[i - 1].number + 1) {
        EXPECT_TRUE(late(frames[i]) || late(frames[i - 1])) << "frames left out on time: " << seen;
      }
    }
    EXPECT_EQ(frames[i].seen, frames[i].number) << "frame " << frames[i].number;
  }
  const auto onsets = Onsets();
  ASSERT_TRUE(onsets.count("m") && onsets.count("after"));
  // The onset is the first frame's flush (the engine keeps whole milliseconds at most).
  EXPECT_EQ(frames.front().number, 0);
  EXPECT_NEAR(onsets.at("m"), frames.front().shown, 1.0);
  // The event ends with the movie (0.5 s), never before it; the next picture follows its last
  // frame's period at once. (A loaded machine may show frames late; the end follows them.)
  EXPECT_GE(onsets.at("after") - onsets.at("m"), 500.0 - period) << seen;
  EXPECT_NEAR(onsets.at("after") - frames.back().shown, period, period) << seen;

  EXPECT_EQ(Count("Waiting for movie to finish playing..."), 1);
  EXPECT_EQ(Count("Synchronous movie finished playing."), 1);
  EXPECT_EQ(Count("frames shown, "), 1);
  EXPECT_EQ(log->Count("Error"), 0) << log->All();
}

TEST_F(MovieRun, AMovieThatDoesNotWaitPlaysOnUnderTheNextEvents) {
  const Item movie{"m", longClip, true, 1, 100, -150, 0};
  watchedItem = &movie;
  screenshotAt = 25;  // while the red picture shows beside it
  ASSERT_TRUE(Run({movie, {"p", red, false, 0, 600, 150, 0}, {"q", blue, false, 0, 600, 150, 0}})) << result.error;
  const auto onsets = Onsets();
  ASSERT_TRUE(onsets.count("m") && onsets.count("p") && onsets.count("q"));
  // The movie's event ends at its 100 ms limit, early by at most half of it (the time the next
  // picture is expected to take to reach the screen), not with the movie's 5 s. The picture is
  // up once its flush is done, which a busy X server may hold up: 400 ms allowed for that.
  EXPECT_GE(onsets.at("p") - onsets.at("m"), 100.0 - 50.0);
  EXPECT_LT(onsets.at("p") - onsets.at("m"), 100.0 + 400.0);
  int underP = 0, underQ = 0;
  for (const FrameLine& f : frames) {
    underP += f.shown > onsets.at("p") && f.shown < onsets.at("q");
    underQ += f.shown > onsets.at("q");
    EXPECT_EQ(f.seen, f.number) << "frame " << f.number;
  }
  // About 18 frames fall into each 600 ms picture; a busy machine may drop some.
  EXPECT_GE(underP, 6);
  EXPECT_GE(underQ, 6);
  EXPECT_EQ(Count("Waiting for movie to finish playing..."), 0);
}

TEST_F(MovieRun, EscapeStopsAWaitingMovie) {
  const Item movie{"m", longClip, true, 0, 1, 0, 0};
  onFrame = [&](const FrameLine& f) {
    if (f.number == 20) OrvaneSDK::OVSdkUserCancelChecker::MarkUserCancel();
  };
  const auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(Run({movie, {"after", blue, false, 0, 200}}));
  const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_TRUE(result.cancelled);
  EXPECT_LT(took, 3000.0);  // the movie lasts 5 s
  EXPECT_EQ(Count("User Cancelled.  Stopping movie."), 1);
  EXPECT_EQ(Onsets().count("after"), 0u);
  // Paused where it was: no frame after the cancel.
  ASSERT_FALSE(frames.empty());
  EXPECT_LE(frames.back().number, 22);
}
