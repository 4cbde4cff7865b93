// Typed strings in real runs: the engine runs a one-question experiment with the installed
// plug-ins in the experiment window, and the participant types through XTest. Each case stores
// its typed-string settings in the experiment, so the run takes them from there.
#include <gtest/gtest.h>

#include "OVSdkKeybStringSettings.h"
#include "PictureExperiment.h"
#include "SelfPacedReading.h"
#include "LoadedPlugIns.h"
#include "WxTestEnvironment.h"

#include "OVCompiledExperiment.h"
#include "OrvaneSDK/OVLog.h"
#include "OrvaneSDK/OVSdkStringInput.h"

#include <wx/button.h>
#include <wx/evtloop.h>

#include <functional>
#include <memory>
#include <mutex>
// X11 last: its macros clash with names above.
#include "ScreenParticipant.h"
#include "ScreenSize.h"
#include "TestScratch.h"

#include <X11/keysym.h>

WX_TEST_ENVIRONMENT_GUI();

namespace {

using OrvaneSDK::OVSdkKeybStringSettings;
using ovtest::TimerNow;

struct PlugIns {
  ovtest::LoadedPlugIns files;
  OrvaneSDK::OVSdkEventPlugin* spr = files.Load<OrvaneSDK::OVSdkEventPlugin>("ev-PacedText");
  OrvaneSDK::OVSdkInputPlugin* typed = files.Load<OrvaneSDK::OVSdkInputPlugin>("in-KeyboardText");
  OrvaneSDK::OVSdkInputPlugin* keys = files.Load<OrvaneSDK::OVSdkInputPlugin>("in-KeyboardKeys");
  OrvaneSDK::OVPresenterBase* presenter = files.Load<OrvaneSDK::OVPresenterBase>("pr-CoreGraphics");
};

// What the participant saw of one segment: when it was drawn, and where the entry box and its
// button were then (screen coordinates).
struct Seen {
  double onset = -1;
  wxRect box, button;
  bool boxShown = false;
};

// How long a wait for something that must happen may take before the test gives up on it.
constexpr double kLongMs = 60000;

class Watch {
 public:
  void Install(OrvaneSDK::OVPresenterBase* p) {
    // Runs on the run's own thread while it draws a segment, so the windows can be asked.
    p->SetPaintingListener([this](bool, int code, wxRect) {
      if (code != 11009) return;
      Seen s;
      if (wxWindow* box = wxWindow::FindWindowById(11334)) {
        m_box.store(box);
        s.box = box->GetScreenRect();
        s.boxShown = box->IsShown();
        for (wxWindow* c : box->GetChildren())
          if (dynamic_cast<wxButton*>(c)) s.button = c->GetScreenRect();
      }
      std::lock_guard<std::mutex> lock(m_mutex);
      m_seen.push_back(s);
    });
    OrvaneSDK::SetUserDebugLogSink([this](const wxString& line) {
      std::lock_guard<std::mutex> lock(m_mutex);
      // The run's summary of an event, written as soon as the event has ended.
      if (line.Contains("\tEvent ") && line.Contains(", onset ")) m_ended.push_back(TimerNow());
      if (!m_seen.empty() && m_seen.back().onset < 0 &&
          (line.Contains("marking stimulus onset") ||
           line.Contains("Flushed secondary buffer to OS's primary buffer (no beam")))
        m_seen.back().onset = TimerNow();
    });
  }
  ~Watch() { OrvaneSDK::SetUserDebugLogSink(boost::function<void(const wxString&)>()); }
  // When the run ended its n-th event (before it draws the next); negative when it did not
  // within `ms`.
  double Ended(size_t n, double ms = kLongMs) {
    const double until = TimerNow() + ms;
    while (TimerNow() < until) {
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_ended.size() > n) return m_ended[n];
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
  }
  // Whether the answer box (as last seen while a segment was drawn) is shown now.
  bool BoxShownNow() const {
    wxWindow* box = m_box.load();
    return box && box->IsShown();
  }
  // The n-th segment once drawn and shown a moment (keys before a stimulus are not answers to
  // it); onset negative when it never came within `ms` (by default a limit only a hung run
  // reaches: a busy machine may take seconds from one segment to the next).
  Seen Wait(size_t n, double ms = kLongMs) {
    const double until = TimerNow() + ms;
    while (TimerNow() < until) {
      Seen s;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_seen.size() > n && m_seen[n].onset >= 0) s = m_seen[n];
      }
      if (s.onset >= 0) {
        ovtest::WaitUntilTimer(s.onset + 50);
        return s;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Seen();
  }

 private:
  std::mutex m_mutex;
  std::vector<Seen> m_seen;
  std::vector<double> m_ended;
  std::atomic<wxWindow*> m_box{nullptr};
};

struct Result {
  std::vector<std::vector<std::string>> table;
  std::string Cell(size_t row, const char* column) const {
    const size_t c = ovtest::Column(table.at(0), column);
    return row < table.size() && c < table[row].size() ? table[row][c] : "<none>";
  }
};

// Runs `x`, its data file named `name`, while the participant script plays; the data file's
// table comes back with a header and one row per event.
template <class Script>
Result RunExperiment(PlugIns& p, Orvane::OVExperiment& x, const std::string& name, Script script) {
  using namespace Orvane;
  const std::string dataPath = testing::TempDir() + name + ".txt";
  std::remove(dataPath.c_str());
  x.GetRunOptions().SetSaveCollectedDataFlag(true, wxString::FromUTF8(dataPath.c_str()));
  OVCompiledExperiment run{boost::function<void(bool, bool)>()};
  OVPlugInLookup lookup;
  lookup.event = [&](int id) { return id == 340 ? p.spr : nullptr; };
  lookup.input = [&](int id) -> OrvaneSDK::OVSdkInputPlugin* {
    return id == 2270 ? p.typed : id == 2001 ? p.keys : nullptr;
  };
  lookup.device = [](int) -> OrvaneSDK::OVSdkBase* { return nullptr; };
  lookup.presenter = [&] { return p.presenter; };
  run.SetPlugInLookup(lookup);
  wxString error;
  EXPECT_TRUE(x.InstructCompiledExperimentBuilderToBuild(run, error)) << error;
  Watch watch;
  watch.Install(p.presenter);
  std::thread participant([&] {
    ovtest::ScreenParticipant me;
    script(me, watch);
  });
  bool ok = false;
  {
    // Runs start from the editor's running event loop, which carries key presses to windows.
    wxEventLoop loop;
    wxTheApp->CallAfter([&] {
      ok = run.Run(false, false);
      loop.Exit();
    });
    loop.Run();
  }
  participant.join();
  p.presenter->SetPaintingListener(OrvaneSDK::OVPresenterBase::PaintingListener());
  EXPECT_TRUE(ok) << run.GetResult().error;
  Result r;
  r.table = ovtest::ReadDataFile(run.GetResult().dataPath);
  EXPECT_EQ(r.table.size(), x.GetElementsList(OVEventType)->Size() + 1) << name;
  return r;
}

// Question (typed answer, up to 10 s), then "Done" (0.5 s, nobody answers). The participant
// script runs on its own thread with the watch.
template <class Script>
Result RunTyped(PlugIns& p, const OVSdkKeybStringSettings& settings, const std::string& name, Script script) {
  using namespace Orvane;
  OVExperiment x;
  x.LoadInputPlugin(2270)->SetSettingsData(ovdemo::StoredForm(
      [&](wxDataOutputStream& o) { const_cast<OVSdkKeybStringSettings&>(settings).OnSaveToFile(o); }));
  // One defined answer, in any letter case.
  OrvaneSDK::OVSdkKeybStringResponse hello;
  hello.SetText("HELLO");
  x.CreateDefaultResponses(2270,
                           {{"hello", ovdemo::StoredForm([&](wxDataOutputStream& o) { hello.OnSaveToFile(o); })}});
  auto* block = ovdemo::AddElement<OVBlock>(x, "Block");
  auto* trial = ovdemo::AddElement<OVTrial>(x, "Trial");
  block->LinkChild(trial);
  const char* texts[] = {"Type your answer", "Done"};
  for (int i = 0; i < 2; ++i) {
    OrvaneSDK::SPREventObject question;
    question.SetText(texts[i]);
    question.GetStimulusPosition().m_Y = 100;
    auto* ev = ovdemo::AddElement<OVEvent>(x, i == 0 ? "Question" : "Done");
    ev->SetPlugInID(340);
    ev->SetPlugInData(ovdemo::StoredForm([&](wxDataOutputStream& o) { question.OnSaveToFile(nullptr, o); }));
    ev->m_endOnAnyResponse = i == 0;
    ev->m_endOnTimeLimit = true;
    ev->m_timeLimitMs = i == 0 ? 10000 : 500;
    ev->m_recordResponse = true;
    trial->LinkChild(ev);
  }
  return RunExperiment(p, x, name, script);
}

// A pause message of five lines, so that its ink covers the middle of the screen as no segment does.
const char* const kPauseLines = "PAUSE\nPAUSE\nPAUSE\nPAUSE\nPAUSE";

// Waits until the pause message is on the screen; then tells whether the answer box is shown.
// The pause starts its inputs before it draws, so a box it shows is shown by then.
bool BoxShownDuringThePause(ovtest::ScreenParticipant& me, const Watch& w) {
  const ovtest::ScreenSize screen = ovtest::SizeOfScreen(me.display());
  const int x = screen.CentreX() - 40, y = screen.CentreY();
  const double until = TimerNow() + kLongMs;
  while (TimerNow() < until) {
    const ovtest::ScreenParticipant::Shot shot = me.Screenshot();
    if (shot.Ink(x, y - 60, 80, 20) > 0 && shot.Ink(x, y - 10, 80, 20) > 0 && shot.Ink(x, y + 40, 80, 20) > 0)
      return w.BoxShownNow();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ADD_FAILURE() << "the pause was never shown";
  return false;
}

// The onset the run took for the stimulus on the screen now: the presenter's, read on the run's
// thread. The test hears of a stimulus only once its thread runs, later on a busy machine.
double RunOnset(OrvaneSDK::OVPresenterBase* presenter) {
  struct Read {
    std::atomic<bool> done{false};
    double onset = -1;
  };
  auto read = std::make_shared<Read>();
  wxTheApp->CallAfter([read, presenter] {
    read->onset = presenter->LastStimOnsetExact();
    read->done = true;
  });
  const double until = TimerNow() + kLongMs;
  while (!read->done && TimerNow() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return read->done ? read->onset : -1;
}

// The screen once `inked` says the typed text shows (the box echoes each key within the poll
// that reads it, which a busy machine may run late); the last screen when it never does.
ovtest::ScreenParticipant::Shot ShotOnceShown(ovtest::ScreenParticipant& me,
                                              const std::function<bool(const ovtest::ScreenParticipant::Shot&)>& inked) {
  const double until = TimerNow() + kLongMs;
  ovtest::ScreenParticipant::Shot shot = me.Screenshot();
  while (!inked(shot) && TimerNow() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    shot = me.Screenshot();
  }
  return shot;
}

void TypeText(ovtest::ScreenParticipant& me, const char* text) {
  for (const char* c = text; *c; ++c) me.Tap(XStringToKeysym(std::string(1, *c).c_str()));
}

class TypedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(p.spr && p.typed && p.presenter);
    OrvaneSDK::OVPresenterBase::SetActivePresenter(p.presenter);
  }
  PlugIns p;
};

TEST_F(TypedRun, ReturnEndsTheAnswerWhichGoesIntoTheStringColumnWithTheFirstKeysTime) {
  OVSdkKeybStringSettings s;
  double firstKey = 0, keyTrip = 0, onset = 0;
  wxRect box;
  ovtest::ScreenParticipant::Shot shot;
  const Result r = RunTyped(p, s, "typed-hello", [&](ovtest::ScreenParticipant& me, Watch& w) {
    const Seen seen = w.Wait(0);
    onset = RunOnset(p.presenter);
    box = seen.box;
    ovtest::WaitUntilTimer(seen.onset + 300);
    double sent = 0;
    keyTrip = me.Tap(XK_h, 0, &sent);  // dated as sent: this thread may be held up before it sends
    firstKey = sent - onset;
    TypeText(me, "ello");
    shot = ShotOnceShown(me, [&](const ovtest::ScreenParticipant::Shot& s) {
      return s.Ink(box.x + 4, box.y + 4, box.width - 8, box.height - 8) > 20;
    });
    me.Tap(XK_Return);
  });
  shot.Save(ovtest::ScreenshotPath("typed-hello.png"));
  // The settings rectangle (0, -200, 200 x 50) below the screen centre, y upwards.
  const ovtest::ScreenSize screen = ovtest::TestScreen();
  EXPECT_EQ(box.GetPosition(), wxPoint(screen.CentreX() - 100, screen.CentreY() + 200 - 25));
  EXPECT_GT(shot.Ink(box.x + 4, box.y + 4, box.width - 8, box.height - 8), 20) << "the typed text shows in the box";
  EXPECT_EQ(shot.Ink(box.GetRight() + 5, box.y, 300, box.height), 0) << "and nothing beside it";
  EXPECT_EQ(r.Cell(1, "String"), "hello");
  EXPECT_EQ(r.Cell(2, "String"), "");
  EXPECT_EQ(r.Cell(1, "Response"), "hello");
  const double rt = std::stod(r.Cell(1, "RT"));
  // The first key's time, not the end of typing: between sending it and the server's answer.
  EXPECT_GE(rt, firstKey - 1.5);
  EXPECT_LE(rt, firstKey + keyTrip + 1.5);
}

// Keys typed before the question that reach the input only after it started (the toolkit's key
// events wait for the run's next pump) are no part of the answer: they would show in the box and
// date the answer before the question, and the run drops an answer given before its question, so
// the keys typed after them were lost. One came before the question's input began, one while the
// question was drawn (a busy machine takes 100 ms and more for that).
TEST_F(TypedRun, AKeyTypedBeforeTheQuestionButDeliveredAfterItStartedIsNoPartOfTheAnswer) {
  OVSdkKeybStringSettings s;
  auto delivered = std::make_shared<std::atomic<bool>>(false);
  OrvaneSDK::OVPresenterBase* presenter = p.presenter;
  const Result r = RunTyped(p, s, "typed-late-key", [&](ovtest::ScreenParticipant& me, Watch& w) {
    w.Wait(0);
    wxTheApp->CallAfter([delivered, presenter] {
      // On the run's thread, once the question is on the screen: its onset as the run took it.
      const double onset = presenter->LastStimOnsetExact();
      for (const auto& key : {std::make_pair("x", 100.0), std::make_pair("y", 1.0)}) {
        OrvaneSDK::OVSdkKeyboardStringReader::Typed late;
        late.text = key.first;
        late.timeMs = onset - key.second;
        OrvaneSDK::OVSdkKeyboardStringReader::Get().Inject(late);
      }
      *delivered = true;
    });
    const double until = TimerNow() + kLongMs;
    while (!*delivered && TimerNow() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    TypeText(me, "hello");
    me.Tap(XK_Return);
  });
  EXPECT_EQ(r.Cell(1, "String"), "hello");
  EXPECT_EQ(r.Cell(1, "Response"), "hello");
}

TEST_F(TypedRun, TimeOutEndsThreeSecondsAfterTheLastKeyNeverBeforeTheFirst) {
  OVSdkKeybStringSettings s;  // done on time-out, 3 s
  double lastKey = 0, ended = 0;
  const Result r = RunTyped(p, s, "typed-timeout", [&](ovtest::ScreenParticipant& me, Watch& w) {
    w.Wait(0);
    // Longer than the time-out with nothing typed: the question must stay.
    if (w.Wait(1, 3300).onset >= 0) return;
    me.Tap(XK_a);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    me.Tap(XK_b);
    lastKey = TimerNow();
    ended = w.Ended(0);
  });
  ASSERT_GT(lastKey, 0) << "the question ended before any key";
  EXPECT_GE(ended - lastKey, 2990);
  // When the run ended the question, which a busy machine does late: the time-out is whole
  // seconds, so any but 3 s lies outside these bounds, and so does the question's own limit.
  EXPECT_LT(ended - lastKey, 4000);
  EXPECT_EQ(r.Cell(1, "String"), "ab");
}

TEST_F(TypedRun, LimitDropsTheFourthCharacterAndBackspaceFreesAPlace) {
  OVSdkKeybStringSettings s;
  s.m_bLimitChars = true;
  s.m_nCharLimit = 3;
  const Result r = RunTyped(p, s, "typed-limit", [&](ovtest::ScreenParticipant& me, Watch& w) {
    w.Wait(0);
    TypeText(me, "abcd");
    me.Tap(XK_BackSpace);
    TypeText(me, "x");
    me.Tap(XK_Return);
  });
  EXPECT_EQ(r.Cell(1, "String"), "abx");
}

TEST_F(TypedRun, MultiLineReturnAndASubmitClickThatCountsOnlyAfterAKey) {
  OVSdkKeybStringSettings s;
  s.m_bMultiLine = true;
  s.m_nReturnKeyAction = OVSdkKeybStringSettings::kReturnTypesNewline;
  s.m_bDoneOnTimeout = false;
  s.m_bDoneOnClick = true;
  s.m_strButtonLabel = "";
  s.m_rectBox = wxRect(0, -150, 300, 80);
  ovtest::ScreenParticipant::Shot shot;
  bool endedByEarlyClick = false;
  wxRect box;
  const Result r = RunTyped(p, s, "typed-multiline", [&](ovtest::ScreenParticipant& me, Watch& w) {
    const Seen seen = w.Wait(0);
    box = seen.box;
    const wxPoint button = seen.button.GetPosition() + seen.button.GetSize() / 2;
    me.Click(button.x, button.y);  // before any key: nothing happens
    endedByEarlyClick = w.Wait(1, 400).onset >= 0;
    if (endedByEarlyClick) return;
    TypeText(me, "ab");
    me.Tap(XK_Return);
    TypeText(me, "c");
    shot = ShotOnceShown(me, [&](const ovtest::ScreenParticipant::Shot& s) {
      return s.Ink(box.x + 4, box.y + 4, box.width - 8, 22) > 10 && s.Ink(box.x + 4, box.y + 26, box.width - 8, 22) > 10;
    });
    me.Click(button.x, button.y);
  });
  EXPECT_FALSE(endedByEarlyClick);
  shot.Save(ovtest::ScreenshotPath("typed-multiline.png"));
  EXPECT_EQ(r.Cell(1, "String"),
            "ab\xC2\xB6"
            "c");
  // Two lines of text in the box: ink in its upper and in its lower half.
  const int top = shot.Ink(box.x + 4, box.y + 4, box.width - 8, 22);
  const int second = shot.Ink(box.x + 4, box.y + 26, box.width - 8, 22);
  EXPECT_GT(top, 10);
  EXPECT_GT(second, 10);
}

TEST_F(TypedRun, ADeadKeyAndItsLetterArriveAsOneComposedCharacter) {
  OVSdkKeybStringSettings s;
  const Result r = RunTyped(p, s, "typed-compose", [&](ovtest::ScreenParticipant& me, Watch& w) {
    const KeySym dead = me.MapSpareKey(XK_dead_acute);
    w.Wait(0);
    me.Tap(dead);
    me.Tap(XK_e);
    TypeText(me, "t");
    me.Tap(XK_e);
    me.Tap(XK_Return);
  });
  EXPECT_EQ(r.Cell(1, "String"),
            "\xC3\xA9"
            "te");
}

// Single keys and typed answers in one experiment, each taking only the answers defined for the
// event: "Look" and "Read" end on the key F, "Question" asks for the typed answer "hello". The
// answer box shows only during the question, not at the pause between trials; a defined answer
// typed during the others is no answer to them, and F typed into the box is part of the answer.
TEST_F(TypedRun, TheBoxAndItsKeysBelongOnlyToTheEventThatAsksForATypedAnswer) {
  using namespace Orvane;
  ASSERT_TRUE(p.keys);
  OVExperiment x;
  OVSdkKeybStringSettings typed;
  typed.m_KeySettings.m_OnlyDefinedResponses = true;
  x.LoadInputPlugin(2270)->SetSettingsData(ovdemo::StoredForm([&](wxDataOutputStream& o) { typed.OnSaveToFile(o); }));
  OrvaneSDK::OVSdkDiscreteKeySettings keys;
  keys.m_OnlyDefinedResponses = true;
  x.LoadInputPlugin(2001)->SetSettingsData(ovdemo::StoredForm([&](wxDataOutputStream& o) { keys.OnSaveToFile(o); }));
  OrvaneSDK::OVSdkKeybStringResponse hello;
  hello.SetText("HELLO");
  x.CreateDefaultResponses(2270,
                           {{"hello", ovdemo::StoredForm([&](wxDataOutputStream& o) { hello.OnSaveToFile(o); })}});
  boost::shared_ptr<OrvaneSDK::OVSdkBaseResponse> f = p.keys->CreateNewResponse();
  f->SetKeyCode('f');
  f->SetRespType(OrvaneSDK::ResponseType::kPress);
  x.CreateDefaultResponses(2001, {{"left", ovdemo::StoredForm([&](wxDataOutputStream& o) { f->OnSaveToFile(o); })}});
  int helloId = -1;
  const OVElementsList& responses = *x.GetElementsList(OVResponseType);
  for (unsigned i = 0; i < responses.Size(); ++i)
    if (responses[i]->GetName() == "hello") helloId = int(responses[i]->GetElementID());
  ASSERT_GT(helloId, 0);
  auto* block = ovdemo::AddElement<OVBlock>(x, "Block");
  block->SetPauseExtraActionSettings(true, 1, kPauseLines);
  auto* trial = ovdemo::AddElement<OVTrial>(x, "Trial");
  auto* after = ovdemo::AddElement<OVTrial>(x, "After the pause");
  block->LinkChild(trial);
  block->LinkChild(after);
  for (const char* name : {"Look", "Question", "Read"}) {
    OrvaneSDK::SPREventObject text;
    text.SetText(name);
    text.GetStimulusPosition().m_Y = 100;
    auto* ev = ovdemo::AddElement<OVEvent>(x, name);
    ev->SetPlugInID(340);
    ev->SetPlugInData(ovdemo::StoredForm([&](wxDataOutputStream& o) { text.OnSaveToFile(nullptr, o); }));
    ev->m_endOnAnyResponse = true;
    ev->m_endOnTimeLimit = true;
    ev->m_timeLimitMs = 10000;
    ev->m_recordResponse = true;
    if (std::string(name) == "Question") ev->LinkCorrectResponse(0, helloId);
    (std::string(name) == "Read" ? after : trial)->LinkChild(ev);
  }
  std::vector<Seen> seen;
  bool boxAtPause = true;
  const Result r = RunExperiment(p, x, "typed-and-keys", [&](ovtest::ScreenParticipant& me, Watch& w) {
    seen.push_back(w.Wait(0));
    TypeText(me, "hello");
    me.Tap(XK_Return);
    me.Tap(XK_f);
    seen.push_back(w.Wait(1));
    TypeText(me, "f");
    me.Tap(XK_BackSpace);
    TypeText(me, "hello");
    me.Tap(XK_Return);
    boxAtPause = BoxShownDuringThePause(me, w);
    me.Tap(XK_f);  // a defined response ends the pause where only those count
    seen.push_back(w.Wait(2));
    TypeText(me, "hello");
    me.Tap(XK_Return);
    me.Tap(XK_f);
  });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FALSE(boxAtPause);
  const struct {
    const char* event;
    bool box;
    const char* response;
    const char* typed;
  } rows[] = {{"Look", false, "left", ""}, {"Question", true, "hello", "hello"}, {"Read", false, "left", ""}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(rows[i].event);
    EXPECT_GE(seen[i].onset, 0) << "never shown";
    EXPECT_EQ(seen[i].boxShown, rows[i].box);
    EXPECT_EQ(r.Cell(i + 1, "EventName"), std::string(rows[i].event) + " [1]");  // a passage's one segment
    EXPECT_EQ(r.Cell(i + 1, "Response"), rows[i].response);
    EXPECT_EQ(r.Cell(i + 1, "String"), rows[i].typed);
  }
}

}  // namespace
