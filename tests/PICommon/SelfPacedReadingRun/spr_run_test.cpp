// Self-paced reading and RSVP run by the engine with the installed plug-ins in the real
// experiment window: the participant presses the space bar through XTest a known delay after
// each segment appears. The data file must hold one row per segment with those delays as
// response times, and screenshots taken while each segment shows must have words and
// placeholders where the draw method puts them.
#include <gtest/gtest.h>

#include "PictureExperiment.h"
#include "LoadedPlugIns.h"
#include "WxTestEnvironment.h"

#include "OVCompiledExperiment.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OVCore/TrialVariables.h"
#include "OrvaneSDK/OVLog.h"
#include "OrvaneSDK/OVPlugInLoader.h"
#include "OrvaneSDK/OVPresenter.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"
#include "OrvaneSDK/OVSdkInputPlugin.h"
#include "OrvaneSDK/OVSdkTextObject.h"
#include "SelfPacedReading.h"
// X11 last: its macros clash with names above.
#include "ScreenParticipant.h"
#include "ScreenSize.h"
#include "TestScratch.h"

#include <X11/keysym.h>
#include <wx/datstrm.h>
#include <wx/filename.h>
#include <wx/mstream.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>

WX_TEST_ENVIRONMENT_GUI();

namespace {

using ovtest::TimerNow;

struct PlugIns {
  ovtest::LoadedPlugIns files;
  OrvaneSDK::OVSdkEventPlugin* spr = files.Load<OrvaneSDK::OVSdkEventPlugin>("ev-PacedText");
  OrvaneSDK::OVSdkInputPlugin* keys = files.Load<OrvaneSDK::OVSdkInputPlugin>("in-KeyboardKeys");
  OrvaneSDK::OVPresenterBase* presenter = files.Load<OrvaneSDK::OVPresenterBase>("pr-CoreGraphics");
};

// Changes a test makes to the experiment and the event's settings before they are stored.
using Adjust = std::function<void(Orvane::OVExperiment&, Orvane::OVBlock&, OrvaneSDK::SPREventObject&)>;

// One trial with one passage event of `type` (340 self-paced reading, 341 RSVP) that ends on the
// space bar and resets the timer. The event's stored form is written as the editor writes it.
void BuildExperiment(Orvane::OVExperiment& x, PlugIns& p, const wxString& passage, int drawMethod,
                     const Adjust& adjust, int type = 340) {
  using namespace Orvane;
  x.LoadInputPlugin(2001);
  boost::shared_ptr<OrvaneSDK::OVSdkBaseResponse> space = p.keys->CreateNewResponse();
  space->SetKeyCode(' ');
  space->SetRespType(OrvaneSDK::ResponseType::kPress);
  x.CreateDefaultResponses(2001,
                           {{"space", ovdemo::StoredForm([&](wxDataOutputStream& o) { space->OnSaveToFile(o); })}});
  auto* block = new OVBlock(&x);
  block->SetName("Block");
  x.AddNewElement(block);
  auto* trial = new OVTrial(&x);
  trial->SetName("Trial");
  x.AddNewElement(trial);
  block->LinkChild(trial);
  OrvaneSDK::SPREventObject settings;
  settings.SetText(passage);
  settings.SetDrawMethod(OrvaneSDK::SPREventObject::SPRDrawMethod(drawMethod));
  if (adjust) adjust(x, *block, settings);
  auto* ev = new OVEvent(&x);
  ev->SetName("Event");
  x.AddNewElement(ev);
  ev->SetPlugInID(type);
  ev->SetPlugInData(ovdemo::StoredForm([&](wxDataOutputStream& o) { settings.OnSaveToFile(nullptr, o); }));
  ev->m_endOnAnyResponse = true;
  ev->m_endOnTimeLimit = true;
  ev->m_timeLimitMs = 5000;
  ev->m_recordResponse = true;
  ev->m_resetTimer = true;
  trial->LinkChild(ev);
}

// Segment onsets and rectangles as the run draws them: the presenter announces each segment
// (code 11009) and the next frame it waits for is its onset.
class Segments {
 public:
  void Install(OrvaneSDK::OVPresenterBase* presenter) {
    presenter->SetPaintingListener([this](bool, int code, wxRect r) {
      if (code != 11009) return;
      std::lock_guard<std::mutex> lock(m_mutex);
      m_rects.push_back(r);
      m_pending = true;
    });
    OrvaneSDK::SetUserDebugLogSink([this](const wxString& line) {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_pending && (line.Contains("marking stimulus onset") || line.Contains("Beam is satisfactory") ||
                        line.Contains("Flushed secondary buffer to OS's primary buffer (no beam"))) {
        m_onsets.push_back(TimerNow());
        m_pending = false;
      }
    });
  }
  ~Segments() { OrvaneSDK::SetUserDebugLogSink(boost::function<void(const wxString&)>()); }
  bool Wait(size_t n, double& onset, wxRect& rect) {
    for (int i = 0; i < 10000; ++i) {
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_onsets.size() > n) {
          onset = m_onsets[n];
          rect = m_rects[n];
          return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

 private:
  std::mutex m_mutex;
  std::vector<wxRect> m_rects;
  std::vector<double> m_onsets;
  bool m_pending = false;
};

// A presenter rectangle (centre offset, y upwards) on the screen the window covers.
wxRect OnScreen(const wxRect& r, const ovtest::ScreenSize& screen) {
  return wxRect(screen.CentreX() + r.x - r.width / 2, screen.CentreY() - r.y - r.height / 2, r.width, r.height);
}

// Glyphs of words reach into the middle of the line; placeholder underscores lie at its foot.
bool ShowsWords(const ovtest::ScreenParticipant::Shot& s, const wxRect& r) {
  return s.Ink(r.x, r.y + r.height / 5, r.width, r.height * 2 / 5) > 10;
}
bool ShowsPlaceholders(const ovtest::ScreenParticipant::Shot& s, const wxRect& r) {
  return !ShowsWords(s, r) && s.Ink(r.x, r.y, r.width, r.height + 4) > 10;
}

struct Outcome {
  std::vector<std::vector<std::string>> table;
  std::vector<wxRect> rects;  // on screen
  std::vector<ovtest::ScreenParticipant::Shot> shots;
  std::vector<double> injection;
  std::vector<double> pressedAt;  // after each onset, as sent (the plan may be missed by a busy machine)
};

// Compiles the experiment for a run with the loaded plug-ins, its data going to "<name>.txt".
bool Compile(Orvane::OVExperiment& x, PlugIns& p, const std::string& name, Orvane::OVCompiledExperiment& run) {
  const std::string dataPath = testing::TempDir() + name + ".txt";
  std::remove(dataPath.c_str());
  x.GetRunOptions().SetSaveCollectedDataFlag(true, wxString::FromUTF8(dataPath.c_str()));
  Orvane::OVPlugInLookup lookup;
  // The plug-in serves RSVP (341) too, as the registry finds it.
  lookup.event = [&](int id) { return id == 340 || id == 341 ? p.spr : nullptr; };
  lookup.input = [&](int id) { return id == 2001 ? p.keys : nullptr; };
  lookup.device = [](int) -> OrvaneSDK::OVSdkBase* { return nullptr; };
  lookup.presenter = [&] { return p.presenter; };
  run.SetPlugInLookup(lookup);
  wxString error;
  const bool built = x.InstructCompiledExperimentBuilderToBuild(run, error);
  EXPECT_TRUE(built) << error;
  return built;
}

Outcome RunPassage(PlugIns& p, const wxString& passage, int drawMethod, int ownerType,
                   const std::vector<double>& delays, const std::string& name, const Adjust& adjust = Adjust()) {
  Outcome out;
  Orvane::OVExperiment x;
  BuildExperiment(x, p, passage, drawMethod, adjust, ownerType);
  Orvane::OVCompiledExperiment run{boost::function<void(bool, bool)>()};
  Compile(x, p, name, run);
  // The run gives the event object the event's type (RSVP is no plug-in of its own).
  EXPECT_EQ(run.Setup().events.at(0).instance->GetOwnerTypeID(), ownerType);

  Segments segments;
  segments.Install(p.presenter);
  std::thread participant([&] {
    ovtest::ScreenParticipant me;
    for (size_t i = 0; i < delays.size(); ++i) {
      double onset = 0;
      wxRect rect;
      if (!segments.Wait(i, onset, rect)) {
        ADD_FAILURE() << name << ": segment " << i + 1 << " never appeared";
        return;
      }
      out.rects.push_back(OnScreen(rect, ovtest::SizeOfScreen(me.display())));
      ovtest::WaitUntilTimer(onset + 120);
      out.shots.push_back(me.Screenshot());
      // The run's own onset, which its RT counts from: the log line that told us of the
      // segment comes after it, later still when the machine is busy.
      const double runOnset = p.presenter->LastStimOnsetExact();
      ovtest::WaitUntilTimer(onset + delays[i]);
      // Dated as sent, not as planned: a busy machine may hold this thread up in between.
      double sent = 0;
      out.injection.push_back(me.Tap(XK_space, 0, &sent));
      out.pressedAt.push_back(sent - runOnset);
    }
  });
  const bool ok = run.Run(false, false);
  participant.join();
  p.presenter->SetPaintingListener(OrvaneSDK::OVPresenterBase::PaintingListener());
  EXPECT_TRUE(ok) << run.GetResult().error;
  for (size_t i = 0; i < out.shots.size(); ++i)
    out.shots[i].Save(ovtest::ScreenshotPath(name + "-segment" + std::to_string(i + 1) + ".png"));
  out.table = ovtest::ReadDataFile(run.GetResult().dataPath);
  return out;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
}

// Response times against the delays: never early, late at most by the key's trip to the server.
void CheckTimes(const Outcome& o, std::vector<double>& errors, std::vector<double>& trips) {
  const std::vector<double>& delays = o.pressedAt;
  ASSERT_EQ(o.table.size(), delays.size() + 1);
  const auto& h = o.table[0];
  const size_t name = ovtest::Column(h, "EventName"), rt = ovtest::Column(h, "RT"),
               resp = ovtest::Column(h, "Response");
  ASSERT_LT(resp, h.size());
  for (size_t i = 0; i < delays.size(); ++i) {
    const auto& row = o.table[i + 1];
    EXPECT_EQ(row[name], "Event [" + std::to_string(i + 1) + "]");
    EXPECT_EQ(row[resp], "space");
    const double e = std::stod(row[rt]) - delays[i];
    EXPECT_GE(e, -1.5) << "segment " << i + 1;
    EXPECT_LE(e, o.injection[i] + 1.5) << "segment " << i + 1;
    // The server stamps the key somewhere within its trip: count from the middle of it.
    errors.push_back(e - o.injection[i] / 2);
    trips.push_back(o.injection[i]);
  }
}

TEST(SelfPacedReadingRun, RowsPerSegmentWithTheirOwnOnsetsAndTheDrawMethodOnScreen) {
  PlugIns p;
  ASSERT_TRUE(p.spr && p.keys && p.presenter);
  OrvaneSDK::OVPresenterBase::SetActivePresenter(p.presenter);
  const wxString passage = "The old dog\\slept under\\the warm table";
  const std::vector<double> delays = {260, 310, 360};
  std::vector<double> errors, trips;
  for (int method : {0, 1}) {
    const std::string name = method == 0 ? "spr-cumulative" : "spr-noncumulative";
    const Outcome o = RunPassage(p, passage, method, 340, delays, name);
    CheckTimes(o, errors, trips);
    ASSERT_EQ(o.shots.size(), 3u);
    for (size_t shown = 0; shown < 3; ++shown)
      for (size_t seg = 0; seg < 3; ++seg) {
        const wxRect& r = o.rects[seg];
        if (seg == shown || (seg < shown && method == 0))
          EXPECT_TRUE(ShowsWords(o.shots[shown], r)) << name << ": segment " << seg + 1 << " while " << shown + 1;
        else
          EXPECT_TRUE(ShowsPlaceholders(o.shots[shown], r))
              << name << ": segment " << seg + 1 << " while " << shown + 1;
      }
    // Running text: the segments follow each other on one line.
    EXPECT_EQ(o.rects[0].y, o.rects[1].y);
    EXPECT_LT(o.rects[0].GetRight(), o.rects[1].x + 2);
  }
  // No bias beyond 2 ms, give or take half a key's trip: a busy machine stretches the trip,
  // and the key's stamp lies anywhere within it.
  EXPECT_LE(std::abs(Median(errors)), 2.0 + Median(trips) / 2);
}

TEST(SelfPacedReadingRun, RsvpShowsOneWordPerSegmentAtTheCentre) {
  PlugIns p;
  ASSERT_TRUE(p.spr && p.keys && p.presenter);
  OrvaneSDK::OVPresenterBase::SetActivePresenter(p.presenter);
  const std::vector<double> delays = {200, 200, 200};
  std::vector<double> errors, trips;
  const Outcome o = RunPassage(p, "alpha\\be\\gammadelta", 1, 341, delays, "rsvp");
  CheckTimes(o, errors, trips);
  ASSERT_EQ(o.shots.size(), 3u);
  const ovtest::ScreenSize screen = ovtest::TestScreen();
  for (size_t i = 0; i < 3; ++i) {
    const wxRect& r = o.rects[i];
    EXPECT_NEAR(r.x + r.width / 2.0, screen.CentreX(), 1) << i;
    EXPECT_NEAR(r.y + r.height / 2.0, screen.CentreY(), 1) << i;
    EXPECT_TRUE(ShowsWords(o.shots[i], r)) << i;
    // Nothing but the one word: no ink beside it.
    EXPECT_EQ(o.shots[i].Ink(0, 0, screen.width, screen.height), o.shots[i].Ink(r.x, r.y - 2, r.width, r.height + 4))
        << i;
  }
  EXPECT_LT(o.rects[1].width, o.rects[0].width);
  EXPECT_GT(o.rects[2].width, o.rects[0].width);
}

// Pixels in the rectangle that are clearly more red than blue, and the other way round.
std::pair<int, int> RedAndBlue(const ovtest::ScreenParticipant::Shot& s, const wxRect& r) {
  int red = 0, blue = 0;
  for (int y = std::max(0, r.y); y < std::min(s.height, r.GetBottom() + 1); ++y)
    for (int x = std::max(0, r.x); x < std::min(s.width, r.GetRight() + 1); ++x) {
      const unsigned char* px = s.At(x, y);
      red += px[0] > px[2] + 80;
      blue += px[2] > px[0] + 80;
    }
  return {red, blue};
}

// A colour trial variable inks the words: each presentation of the block draws the next level,
// and the variable's column names the level in use.
TEST(SelfPacedReadingRun, AColourVariableInksEachTrialInItsLevel) {
  PlugIns p;
  ASSERT_TRUE(p.spr && p.keys && p.presenter);
  OrvaneSDK::OVPresenterBase::SetActivePresenter(p.presenter);
  const Outcome o =
      RunPassage(p, "MMMM", 1, 341, {250, 250}, "rsvp-colour-variable",
                 [](Orvane::OVExperiment& x, Orvane::OVBlock& block, OrvaneSDK::SPREventObject& settings) {
                   auto* ink = new Orvane::OVTrialVariable(&x, Orvane::OVTrialVariable::KindColor);
                   ink->SetName("Ink");
                   ink->SetSaveToDataFlag(true);
                   x.AddNewElement(ink);
                   for (auto level :
                        {std::make_pair("Red", wxColour(220, 20, 20)), std::make_pair("Blue", wxColour(20, 20, 220))}) {
                     auto* c = new Tavrel::Var::ColorSingleLevel(0);
                     c->SetName(level.first);
                     c->SetColor(level.second);
                     ink->GetVariable()->AddValue(c);
                   }
                   settings.SetColourVariableID(int(ink->GetElementID()));
                   block.m_loopingMode = Orvane::OVBlock::LoopNTimes;
                   block.m_loopCount = 2;
                 });
  ASSERT_EQ(o.shots.size(), 2u);
  const auto first = RedAndBlue(o.shots[0], o.rects[0]), second = RedAndBlue(o.shots[1], o.rects[1]);
  EXPECT_GT(first.first, 20);
  EXPECT_EQ(first.second, 0);
  EXPECT_GT(second.second, 20);
  EXPECT_EQ(second.first, 0);
  ASSERT_EQ(o.table.size(), 3u);
  const size_t ink = ovtest::Column(o.table[0], "Ink");
  ASSERT_LT(ink, o.table[0].size());
  EXPECT_EQ(o.table[1][ink], "Red");
  EXPECT_EQ(o.table[2][ink], "Blue");
}

// The passages of a self-paced-reading list: each item one presentation of the event, split into
// its own segments, every segment's row naming the passage it belongs to.
TEST(SelfPacedReadingRun, EachPassageOfAListIsOnePresentationOfItsSegments) {
  PlugIns p;
  ASSERT_TRUE(p.spr && p.keys && p.presenter);
  OrvaneSDK::OVPresenterBase::SetActivePresenter(p.presenter);
  Orvane::OVExperiment x;
  BuildExperiment(x, p, "typed text", 0, Adjust());
  auto* passages = new Orvane::OVStimList(&x);
  passages->SetName("Passages");
  passages->SetListTypeID(340);
  x.AddNewElement(passages);
  for (const char* item : {"The cat\\sat down", "It ran"}) passages->AddItem(item);
  auto* ev = x.GetElementAt<Orvane::OVEvent>(0);
  ev->SetStimListID(passages->GetElementID());
  ev->m_timeLimitMs = 150;  // nobody presses a key: each segment ends on its limit
  Orvane::OVCompiledExperiment run{boost::function<void(bool, bool)>()};
  ASSERT_TRUE(Compile(x, p, "spr-list", run));
  ASSERT_TRUE(run.Run(false, false)) << run.GetResult().error;
  const auto table = ovtest::ReadDataFile(run.GetResult().dataPath);
  ASSERT_EQ(table.size(), 4u);
  const size_t name = ovtest::Column(table[0], "EventName"), item = ovtest::Column(table[0], "ListItem");
  ASSERT_LT(item, table[0].size());
  std::vector<std::string> rows;
  for (size_t i = 1; i < table.size(); ++i) rows.push_back(table[i][name] + " / " + table[i][item]);
  EXPECT_EQ(rows, (std::vector<std::string>{"Event [1] / The cat\\sat down", "Event [2] / The cat\\sat down",
                                            "Event [1] / It ran"}));
}

}  // namespace
