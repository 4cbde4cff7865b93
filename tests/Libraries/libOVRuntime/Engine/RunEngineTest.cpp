#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <stdexcept>

#include "OrvaneSDK/OVLog.h"
#include "ScriptedRun.h"

using namespace Orvane;
using namespace ovtest;

namespace {

struct Harness {
  VirtualClock clock;
  ScriptedDevices dev{clock};
  OVRunPlan plan;
  std::string dir = TempDir();
  Harness() {
    plan.seed = 1;
    plan.responses = {{1, "left", 2001}, {2, "right", 2001}};
    dev.names = {{1, "left"}, {2, "right"}};
  }
  OVRunResult Run(IOVRunRules* rules = nullptr, bool data = true) {
    OVRunEngine e(plan, dev, clock);
    e.SetRules(rules);
    if (data) e.SetDataFile(dir + "/data.txt");
    return e.Run();
  }
  std::vector<std::string> Trials() const {
    std::vector<std::string> v;
    for (auto& c : dev.calls)
      if (c.rfind("trial+ ", 0) == 0) v.push_back(c.substr(7));
    return v;
  }
};

// The trials as they started, with "|" for each pause.
std::vector<std::string> TrialsAndPauses(const ScriptedDevices& dev) {
  std::vector<std::string> seen;
  for (auto& call : dev.calls) {
    if (call.rfind("trial+ ", 0) == 0) seen.push_back(call.substr(7));
    if (call.rfind("pause ", 0) == 0) seen.push_back("|");
  }
  return seen;
}

// "T": its one event always gives feedback, which may start it again up to `limit` times.
OVPlanTrial RestartableTrial(unsigned limit) {
  OVPlanEvent ev = Ev("e", 100);
  ev.feedbacks = {{kFbAlways}};
  OVPlanTrial t = Tr("T", {ev});
  t.limitRestarts = true;
  t.restartLimit = limit;
  return t;
}

}  // namespace

TEST(RunEngine, EndingOptionsAndScoring) {
  enum End { Imm = 1, Any = 2, Cor = 4, Lim = 8 };
  struct Case {
    const char* what;
    int ends;
    int kind;
    std::vector<ScriptedResponse> responses;
    const char* code;
    const char* response;
    double rt;
    double endsAt;
  } cases[] = {
      {"any response, correct", Any, kCorrectOneOf, {{300, 1}}, "C", "left", 300, 300},
      {"any response, wrong", Any | Lim, kCorrectOneOf, {{300, 2}}, "E", "right", 300, 300},
      {"correct after wrong is self-correct", Cor, kCorrectOneOf, {{200, 2}, {400, 1}}, "SC", "left", 400, 400},
      {"correct or time limit, only wrong", Cor | Lim, kCorrectOneOf, {{200, 2}}, "E", "right", 200, 1000},
      {"time limit only keeps waiting", Lim, kCorrectOneOf, {{100, 1}, {150, 2}}, "C", "left", 100, 1000},
      {"time limit, no response", Lim, kCorrectOneOf, {}, "NR", "", -1, 1000},
      {"go/no-go withheld", Lim, kCorrectNoResponse, {}, "C", "", -1, 1000},
      {"go/no-go responded", Any | Lim, kCorrectNoResponse, {{80, 1}}, "E", "left", 80, 80},
      {"any response is correct", Any, kCorrectAnyResponse, {{50, 2}}, "C", "right", 50, 50},
      {"immediately ignores input", Imm, kCorrectOneOf, {{5, 1}}, "NR", "", -1, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    OVPlanEvent ev = Ev("probe", 1000);
    ev.endImmediately = c.ends & Imm;
    ev.endAnyResponse = c.ends & Any;
    ev.endCorrectResponse = c.ends & Cor;
    ev.endTimeLimit = c.ends & Lim;
    ev.correct.kind = c.kind;
    ev.correct.responseIds = {1};
    h.plan.blocks = {Bl("B", {Tr("T", {ev})})};
    h.dev.presentLatency = 5;
    h.dev.script[0] = c.responses;
    auto r = h.Run();
    ASSERT_TRUE(r.complete) << r.error;
    ASSERT_EQ(h.dev.ended.size(), 1u);
    // A time limit ends the event early by the time a presentation takes (5 here), so the next
    // stimulus reaches the screen on the limit.
    const bool byLimit = c.endsAt == 1000;
    EXPECT_DOUBLE_EQ(h.dev.ended[0], 5 + c.endsAt - (byLimit ? 5 : 0));
    auto rows = ReadTable(r.dataPath);
    ASSERT_EQ(rows.size(), 2u);
    const auto& hdr = rows[0];
    auto col = [&](const char* n) { return rows[1][size_t(std::find(hdr.begin(), hdr.end(), n) - hdr.begin())]; };
    EXPECT_EQ(col("Correctness"), c.code);
    EXPECT_EQ(col("Response"), c.response);
    EXPECT_EQ(col("RT"), c.rt < 0 ? std::string() : std::to_string(int(c.rt)) + ".000");
  }
}

TEST(RunEngine, ReactionTimesRunFromTheResetPointAndKeepTheFraction) {
  Harness h;
  OVPlanEvent fix = Ev("fix", 250);
  OVPlanEvent probe = Ev("probe", 1000);
  probe.endAnyResponse = true;
  probe.resetTimer = false;  // measured from the trial's first event
  h.plan.blocks = {Bl("B", {Tr("T", {fix, probe})})};
  h.dev.presentLatency = 0.25;
  h.dev.script[1] = {{100.5, 1}};
  auto r = h.Run();
  ASSERT_TRUE(r.complete);
  auto rows = ReadTable(r.dataPath);
  ASSERT_EQ(rows.size(), 3u);
  // onset(fix)=0.25; the fix ends 0.25 early so the probe reaches the screen on its limit:
  // onset(probe)=250.25, response at 350.75 -> 350.5 from the fix onset
  EXPECT_EQ(rows[2][10], "350.500");
  EXPECT_EQ(rows[2].back(), "250.250");  // cumulative time: probe onset since the run began
}

// An event lasts what was set: the next stimulus reaches the screen on its time limit where
// a stimulus shows as soon as it is drawn (latency only), and on the frame nearest the limit
// where there are frames (as long as drawing takes less than half a frame).
TEST(RunEngine, NextOnsetFallsOnTheTimeLimitOrTheNearestFrame) {
  const double frame = 1000.0 / 60;
  const struct {
    const char* what;
    double framePeriod, latency, limit, interval;
  } cases[] = {
      {"no frames, 3 ms to draw", 0, 3, 200, 200},
      {"no frames, nothing to draw", 0, 0, 200, 200},
      {"frames, 200 ms is 12 frames", frame, 2, 200, 12 * frame},
      {"frames, 105 ms is nearest 6 frames", frame, 2, 105, 6 * frame},
      {"frames, 110 ms is nearest 7 frames", frame, 2, 110, 7 * frame},
      {"frames, drawing takes most of half a frame", frame, 8, 200, 12 * frame},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    h.plan.blocks = {Bl("B", {Tr("T", {Ev("a", int(c.limit)), Ev("b", int(c.limit)), Ev("c", int(c.limit))})})};
    h.dev.framePeriod = c.framePeriod;
    h.dev.presentLatency = c.latency;
    ASSERT_TRUE(h.Run(nullptr, false).complete);
    ASSERT_EQ(h.dev.onsets.size(), 3u);
    for (size_t i = 1; i < 3; ++i) EXPECT_NEAR(h.dev.onsets[i] - h.dev.onsets[i - 1], c.interval, 0.6) << i;
  }
}

// Events whose stimuli take different times to present (a picture drawn in 2 ms, a sound placed
// 7 ms after it is asked for) each begin on the time limit of the event before them, once the
// run has seen each follow the other: the time a picture takes does not set when a sound is
// asked for, nor the other way round.
TEST(RunEngine, EachEventBeginsOnTheLimitWhateverTheOtherEventsTakeToPresent) {
  Harness h;
  h.plan.blocks = {Bl("B", SameTrials(12, {OfKind(Ev("picture", 300), 1), OfKind(Ev("sound", 20), 2)}))};
  h.dev.latencyOf = {{"picture", 2}, {"sound", 7}};
  ASSERT_TRUE(h.Run(nullptr, false).complete);
  ASSERT_EQ(h.dev.onsets.size(), 24u);
  for (size_t i = 6; i < 24; ++i)
    EXPECT_NEAR(h.dev.onsets[i] - h.dev.onsets[i - 1], i % 2 == 1 ? 300.0 : 20.0, 0.6) << h.dev.presented[i];
}

namespace {
// Rules that look at responses (as trial rules and conditions do).
struct SteeringRules : IOVRunRules {
  bool OutcomesSteerTheRun() const override { return true; }
};
}  // namespace

// The next stimulus is prepared before an event's time limit, but the event takes input to its
// limit: an answer 1 to 60 ms before the limit is in that event's row with its RT, whatever
// follows (a picture, a sound placed ahead, the next trial, a trial whose rules look at answers),
// and one 5 ms after the limit is the next event's. No onset comes before its due moment.
TEST(RunEngine, EveryAnswerBeforeTheTimeLimitIsTheEventsOwn) {
  const double offsets[] = {-60, -30, -15, -8, -3, -1, 5};  // from the target's limit
  const struct {
    const char* what;
    bool soundAfter, targetLast, steering, endsOnResponse, limitFromVariable = false;
  } cases[] = {
      {"picture, then picture", false, false, false, false},
      {"picture, then picture, ends on a response", false, false, false, true},
      {"picture, then a sound placed ahead", true, false, false, false},
      {"the trial's last event, then the next trial", false, true, false, false},
      {"the last event of a trial whose rules look at answers", false, true, true, false},
      {"picture whose limit is a trial variable's level, then picture", false, false, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    OVPlanEvent target = OfKind(Ev("target", 300), 1);
    target.endAnyResponse = c.endsOnResponse;
    target.correct.responseIds = {1};
    if (c.limitFromVariable) {
      OVPlanVariable v;
      v.id = 7;
      v.numbers = {300};
      v.labels = {"300"};
      h.plan.variables = {v};
      target.fixedTimeLimitMs = 900;  // not this one
      target.timeLimitKind = 1;
      target.timeLimitVariableId = v.id;
    }
    const OVPlanEvent next = c.soundAfter ? OfKind(Ev("next", 200), 2) : OfKind(Ev("next", 200), 1);
    const int perTrial = 2;
    const int warmUp = 4;  // trials before the leads are learnt
    const int trials = warmUp + int(std::size(offsets));
    h.plan.blocks = {Bl("B", SameTrials(trials, c.targetLast ? std::vector<OVPlanEvent>{next, target}
                                                              : std::vector<OVPlanEvent>{target, next}))};
    h.dev.latencyOf = {{"target", 3}, {"next", c.soundAfter ? 1 : 3}};
    if (c.soundAfter) {
      h.dev.placedAtDue = {"next"};
      h.dev.placedRoomMs = 12;
    }
    const int targetAt = c.targetLast ? 1 : 0;
    for (size_t i = 0; i < std::size(offsets); ++i)
      h.dev.script[(warmUp + int(i)) * perTrial + targetAt] = {{300 + offsets[i], 1}};
    SteeringRules steering;
    auto r = h.Run(c.steering ? &steering : nullptr);
    ASSERT_TRUE(r.complete) << r.error;
    auto rows = ReadTable(r.dataPath);
    ASSERT_EQ(rows.size(), size_t(trials * perTrial + 1));
    const auto& hdr = rows[0];
    auto col = [&](size_t row, const char* n) {
      return rows[row + 1][size_t(std::find(hdr.begin(), hdr.end(), n) - hdr.begin())];
    };
    for (size_t i = 0; i < std::size(offsets); ++i) {
      SCOPED_TRACE("answer " + std::to_string(offsets[i]) + " ms from the limit");
      const size_t t = (warmUp + i) * perTrial + size_t(targetAt);
      const double due = h.dev.onsets[t] + 300;
      // A target that ends on a response is followed at once.
      if (t + 1 < h.dev.onsets.size() && !(c.endsOnResponse && offsets[i] < 0)) {
        EXPECT_GE(h.dev.onsets[t + 1], due - 0.01) << "the next stimulus came early";
      }
      if (offsets[i] < 0) {
        EXPECT_EQ(col(t, "Response"), "left");
        EXPECT_EQ(col(t, "RT"), std::to_string(int(300 + offsets[i])) + ".000");
        EXPECT_EQ(col(t, "Correctness"), "C");
        EXPECT_EQ(col(t + 1, "Response"), "");
      } else {
        EXPECT_EQ(col(t, "Response"), "");
        EXPECT_EQ(col(t, "Correctness"), "NR");
        if (t + 1 < h.dev.onsets.size()) {
          EXPECT_EQ(col(t + 1, "Response"), "left") << "the next event's onset came "
                                                    << h.dev.onsets[t + 1] - due << " ms after the limit";
        }
      }
    }
  }
}

// What the run learns of presentation times does not take a stall or a late sound for a lead: a
// sound heard 500 ms late once (a server held up), or one picture that took 80 ms to draw, does
// not make the events before later stimuli of those kinds end early by that much.
TEST(RunEngine, OneLateOrSlowPresentationIsNoLead) {
  for (const bool sound : {true, false}) {
    SCOPED_TRACE(sound ? "a sound heard late" : "a picture slow to draw");
    Harness h;
    h.plan.blocks = {Bl("B", SameTrials(10, {OfKind(Ev("target", 1000), 1), OfKind(Ev("cue", 100), 2)}))};
    h.dev.latencyOf = {{"target", 2}, {"cue", 1}};
    if (sound) {
      h.dev.placedAtDue = {"cue"};
      h.dev.placedRoomMs = 12;
    }
    // The second trial's cue is 500 ms late (a sound) or its target takes 80 ms to draw.
    h.dev.slowAt = sound ? 3 : 2;
    h.dev.slowByMs = sound ? 500 : 80;
    ASSERT_TRUE(h.Run(nullptr, false).complete);
    ASSERT_EQ(h.dev.onsets.size(), 20u);
    for (size_t i = 1; i < 20; ++i)
      EXPECT_GE(h.dev.onsets[i], h.dev.onsets[i - 1] + (i % 2 ? 1000 : 100) - 0.01) << h.dev.presented[i] << " of trial "
                                                                                     << i / 2 << " came early";
    for (size_t i = 4; i < 20; i += 2)
      EXPECT_GE(h.dev.ended[i], h.dev.onsets[i] + 1000 - 15) << "the target of trial " << i / 2 << " ended early";
  }
}

// A sound event that does not wait (the picture starts with the sound): the sound, placed at its
// due moment, hands back before it is heard by what the picture takes to draw, so the picture
// begins with it and each trial lasts the picture's time, not that plus the drawing.
TEST(RunEngine, AnEventThatBeginsWithAPlacedSoundBeginsWithItsOnset) {
  Harness h;
  h.plan.blocks = {Bl("B", SameTrials(12, {OfKind(Ev("sound", -1), 2), OfKind(Ev("picture", 300), 1)}))};
  h.dev.latencyOf = {{"picture", 2}, {"sound", 7}};
  h.dev.placedAtDue = {"sound"};
  ASSERT_TRUE(h.Run(nullptr, false).complete);
  ASSERT_EQ(h.dev.onsets.size(), 24u);
  for (size_t i = 6; i < 24; i += 2) {
    EXPECT_NEAR(h.dev.onsets[i + 1] - h.dev.onsets[i], 0.0, 0.6) << "picture after sound, trial " << i / 2;
    EXPECT_NEAR(h.dev.onsets[i] - h.dev.onsets[i - 2], 300.0, 0.6) << "trial period, trial " << i / 2;
  }
}

// A sound placed at its due moment that needs more room ahead of it than it was given (the server
// may take a write a few ms late) is asked for that much earlier from then on: the picture before
// it ends earlier and the sound is still heard on its time limit. A picture that follows the same
// kind of event does not come that much early: it waits for its own lead (with frames, the frame
// nearest its due moment).
TEST(RunEngine, ASoundThatNeedsMoreRoomIsAskedForEarlierAndStillBeginsOnTheLimit) {
  const double frame = 1000.0 / 60;
  for (double framePeriod : {0.0, frame}) {
    SCOPED_TRACE(framePeriod > 0 ? "frames" : "no frames");
    Harness h;
    h.plan.blocks = {
        Bl("B", SameTrials(12, {OfKind(Ev("sound", 50), 2), OfKind(Ev("first", 300), 1), OfKind(Ev("second", 100), 1)}))};
    h.dev.framePeriod = framePeriod;
    h.dev.latencyOf = {{"first", 2}, {"second", 2}, {"sound", 1}};
    h.dev.placedAtDue = {"sound"};
    h.dev.placedRoomMs = 12;
    ASSERT_TRUE(h.Run(nullptr, false).complete);
    ASSERT_EQ(h.dev.onsets.size(), 36u);
    const double slack = framePeriod > 0 ? 0.01 : 0.6;
    for (size_t i = 9; i < 36; i += 3) {
      SCOPED_TRACE("trial " + std::to_string(i / 3));
      const double soundDue = h.dev.onsets[i - 1] + 100;
      EXPECT_GE(soundDue - h.dev.askedAt[i], 12.0 - 0.01) << "the sound was asked for too late";
      EXPECT_NEAR(h.dev.onsets[i], soundDue, 0.01);
      EXPECT_NEAR(h.dev.onsets[i + 1], h.dev.onsets[i] + 50, slack);
      EXPECT_NEAR(h.dev.onsets[i + 2], h.dev.onsets[i + 1] + 300, slack);
    }
  }
}

// A paced trial's first sound is due at the trial's start, which the run waits for as it is: the
// room the sound asks for there is no lead of the event before it, which keeps its whole time.
TEST(RunEngine, APacedTrialsFirstSoundDoesNotShortenTheEventBeforeIt) {
  Harness h;
  std::vector<OVPlanTrial> trials = SameTrials(8, {OfKind(Ev("sound", 50), 2), OfKind(Ev("picture", 100), 1)});
  for (OVPlanTrial& t : trials) {
    t.pacing = true;
    t.pacingIntervalMs = 400;
  }
  h.plan.blocks = {Bl("B", trials)};
  h.dev.latencyOf = {{"picture", 2}, {"sound", 1}};
  h.dev.placedAtDue = {"sound"};
  h.dev.placedRoomMs = 12;
  ASSERT_TRUE(h.Run(nullptr, false).complete);
  ASSERT_EQ(h.dev.onsets.size(), 16u);
  for (size_t i = 1; i < 16; i += 2)
    EXPECT_GE(h.dev.ended[i], h.dev.onsets[i] + 100 - 3) << "the picture of trial " << i / 2 << " ended early";
}

TEST(RunEngine, BlockFlow) {
  struct Case {
    const char* what;
    int loopMode;
    unsigned loopCount;
    bool trialLimit;
    unsigned limit;
    bool timeLimit;
    unsigned ms;
    unsigned pauseEvery;
    std::vector<std::string> expect;
  } cases[] = {
      {"present once", kLoopNone, 2, false, 0, false, 0, 0, {"A", "B"}},
      {"loop three times", kLoopNTimes, 3, false, 0, false, 0, 0, {"A", "B", "A", "B", "A", "B"}},
      {"forever until the trial limit", kLoopForever, 0, true, 3, false, 0, 0, {"A", "B", "A"}},
      {"forever until the time limit", kLoopForever, 0, false, 0, true, 250, 0, {"A", "B", "A"}},
      {"pause every two trials", kLoopNTimes, 2, false, 0, false, 0, 2, {"A", "B", "|", "A", "B"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    OVPlanBlock b = Bl("B", {Tr("A", {Ev("a")}), Tr("B", {Ev("b")})});
    b.loopMode = c.loopMode;
    b.loopCount = c.loopCount;
    b.trialLimitOn = c.trialLimit;
    b.trialLimit = c.limit;
    b.timeLimitOn = c.timeLimit;
    b.timeLimitValue = c.ms;
    b.timeLimitUnit = kUnitMilliseconds;
    b.pauseOn = c.pauseEvery > 0;
    b.pauseEvery = c.pauseEvery;
    b.pauseMessage = "Rest";
    h.plan.blocks = {b};
    auto r = h.Run(nullptr, false);
    ASSERT_TRUE(r.complete);
    EXPECT_EQ(TrialsAndPauses(h.dev), c.expect);
  }
}

// "Pause every N trials" pauses after a block's last trial too (a practice block of N trials
// pauses before the main block's first), and a run's last trial is followed by none.
TEST(RunEngine, APauseAfterABlocksLastTrialComesBeforeTheNextBlock) {
  Harness h;
  OVPlanBlock practice = Bl("Practice", {Tr("A", {Ev("a")}), Tr("B", {Ev("b")})});
  OVPlanBlock main = Bl("Main", {Tr("C", {Ev("c")}), Tr("D", {Ev("d")})});
  for (OVPlanBlock* b : {&practice, &main}) {
    b->pauseOn = true;
    b->pauseEvery = 2;
    b->pauseMessage = "Rest";
  }
  h.plan.blocks = {practice, main};
  ASSERT_TRUE(h.Run(nullptr, false).complete);
  EXPECT_EQ(TrialsAndPauses(h.dev), (std::vector<std::string>{"A", "B", "|", "C", "D"}));
}

TEST(RunEngine, PacingStartsTrialsAtTheInterval) {
  Harness h;
  OVPlanTrial t = Tr("A", {Ev("a", 100)});
  t.pacing = true;
  t.pacingIntervalMs = 400;
  OVPlanBlock b = Bl("B", {t});
  b.loopMode = kLoopNTimes;
  b.loopCount = 3;
  h.plan.blocks = {b};
  auto r = h.Run();
  ASSERT_TRUE(r.complete);
  auto rows = ReadTable(r.dataPath);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].back(), "0.000");
  EXPECT_EQ(rows[2].back(), "400.000");
  EXPECT_EQ(rows[3].back(), "800.000");
}

namespace {
struct RecordingRules : IOVRunRules {
  std::vector<int> fired;
  std::vector<double> firedAt;
  VirtualClock* clock = nullptr;
  OVFlow answer = OVFlow::Continue;
  OVFlow OnFeedback(const OVPlanEvent&, const OVPlanFeedback& fb, const OVEventOutcome&) override {
    fired.push_back(fb.condition);
    firedAt.push_back(clock->t);
    return answer;
  }
};
}  // namespace

TEST(RunEngine, FeedbackConditions) {
  OVPlanEvent ev = Ev("e", 1000);
  ev.endAnyResponse = true;
  auto outcome = [](bool responded, int code, double rt, int id, bool timedOut) {
    OVEventOutcome o;
    o.responded = responded;
    o.code = code;
    o.rt = rt;
    o.response.responseId = id;
    o.endedByTimeLimit = timedOut;
    return o;
  };
  struct Case {
    int condition;
    int threshold;
    OVEventOutcome o;
    bool holds;
  } cases[] = {
      {kFbCorrect, 0, outcome(true, kCodeCorrect, 300, 1, false), true},
      {kFbCorrect, 0, outcome(true, kCodeSelfCorrect, 300, 1, false), true},
      {kFbCorrect, 0, outcome(true, kCodeIncorrect, 300, 2, false), false},
      {kFbIncorrect, 0, outcome(true, kCodeIncorrect, 300, 2, false), true},
      {kFbIncorrect, 0, outcome(false, kCodeNoResponse, -1, 0, true), false},
      {kFbNoResponseInTime, 0, outcome(false, kCodeNoResponse, -1, 0, true), true},
      {kFbNoResponseInTime, 0, outcome(true, kCodeCorrect, 300, 1, false), false},
      {kFbTooSlow, 500, outcome(true, kCodeCorrect, 600, 1, false), true},
      {kFbTooSlow, 500, outcome(true, kCodeCorrect, 400, 1, false), false},
      {kFbTooSlow, 500, outcome(false, kCodeNoResponse, -1, 0, true), false},
      {kFbTooQuick, 150, outcome(true, kCodeCorrect, 100, 1, false), true},
      {kFbTooQuick, 150, outcome(true, kCodeCorrect, 200, 1, false), false},
      {kFbAlways, 0, outcome(false, kCodeNoResponse, -1, 0, true), true},
      {kFbAnyResponse, 0, outcome(true, kCodeIncorrect, 10, 2, false), true},
      {kFbAnyResponse, 0, outcome(false, kCodeNoResponse, -1, 0, true), false},
  };
  for (auto& c : cases) {
    OVPlanFeedback fb;
    fb.condition = c.condition;
    fb.thresholdMs = c.threshold;
    EXPECT_EQ(OVRunEngine::ConditionHolds(ev, fb, c.o), c.holds) << "condition " << c.condition;
  }
  OVPlanFeedback given;
  given.condition = kFbGivenResponse;
  given.responseId = 2;
  EXPECT_TRUE(OVRunEngine::ConditionHolds(ev, given, outcome(true, kCodeIncorrect, 10, 2, false)));
  EXPECT_FALSE(OVRunEngine::ConditionHolds(ev, given, outcome(true, kCodeCorrect, 10, 1, false)));
}

TEST(RunEngine, FeedbacksFireInOrderAndDelayedOnesWaitForTheTimeLimit) {
  for (bool delayed : {false, true}) {
    SCOPED_TRACE(delayed);
    Harness h;
    OVPlanEvent ev = Ev("e", 1000);
    ev.endAnyResponse = true;
    ev.correct.kind = kCorrectOneOf;
    ev.correct.responseIds = {1};
    ev.delayFeedbackToTimeLimit = delayed;
    ev.feedbacks = {{kFbAlways}, {kFbIncorrect}, {kFbCorrect}, {kFbAnyResponse}};
    h.plan.blocks = {Bl("B", {Tr("T", {ev})})};
    h.dev.script[0] = {{300, 1}};
    RecordingRules rules;
    rules.clock = &h.clock;
    ASSERT_TRUE(h.Run(&rules).complete);
    EXPECT_EQ(rules.fired, (std::vector<int>{kFbAlways, kFbCorrect, kFbAnyResponse}));
    EXPECT_DOUBLE_EQ(rules.firedAt[0], delayed ? 1000 : 300);
  }
}

TEST(RunEngine, FeedbackRestartsTheTrialUpToItsLimit) {
  Harness h;
  h.plan.blocks = {Bl("B", {RestartableTrial(2), Tr("U", {Ev("u")})})};
  RecordingRules rules;
  rules.clock = &h.clock;
  rules.answer = OVFlow::RestartTrial;
  ASSERT_TRUE(h.Run(&rules).complete);
  EXPECT_EQ(h.Trials(), (std::vector<std::string>{"T", "T", "T", "U"}));
}

TEST(RunEngine, TrialStartErrorEndsTheRunKeepingEarlierData) {
  Harness h;
  h.plan.blocks = {Bl("B", {Tr("A", {Ev("a")}), Tr("Broken", {Ev("b")}), Tr("C", {Ev("c")})})};
  h.dev.failTrial = "Broken";
  auto r = h.Run();
  EXPECT_FALSE(r.complete);
  EXPECT_NE(r.error.find("Broken"), std::string::npos);
  EXPECT_NE(r.error.find("x.png"), std::string::npos);
  EXPECT_EQ(h.dev.calls.back(), "run-");
  EXPECT_NE(r.dataPath.find("(incomplete)"), std::string::npos);
  auto rows = ReadTable(r.dataPath);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][5], "A");
}

TEST(RunEngine, CancelKeepsFinishedTrialsAndTheEventsSoFar) {
  Harness h;
  h.plan.blocks = {Bl("B", {Tr("A", {Ev("a1"), Ev("a2")}), Tr("C", {Ev("c1"), Ev("c2")})})};
  h.dev.cancelAtPresentation = 3;  // during c2
  auto r = h.Run();
  EXPECT_TRUE(r.cancelled);
  EXPECT_FALSE(r.complete);
  EXPECT_TRUE(r.error.empty());
  EXPECT_NE(r.dataPath.find("(incomplete)"), std::string::npos);
  auto rows = ReadTable(r.dataPath);
  ASSERT_EQ(rows.size(), 4u);  // header, a1, a2, c1
  EXPECT_EQ(rows[3][7], "c1");
  EXPECT_EQ(h.dev.calls.back(), "run-");
}

TEST(RunEngine, ExceptionFromAPlugInEndsTheRunCleanly) {
  struct Throwing : ScriptedDevices {
    using ScriptedDevices::ScriptedDevices;
    bool PresentEvent(const OVPlanEvent& ev, double& onset, std::string& e) override {
      if (ev.name == "bad") throw std::runtime_error("event \"bad\": device gone");
      return ScriptedDevices::PresentEvent(ev, onset, e);
    }
  };
  VirtualClock clock;
  Throwing dev(clock);
  OVRunPlan plan;
  plan.seed = 3;
  plan.blocks = {Bl("B", {Tr("A", {Ev("a")}), Tr("T", {Ev("bad")})})};
  OVRunEngine e(plan, dev, clock);
  auto r = e.Run();
  EXPECT_FALSE(r.complete);
  EXPECT_EQ(r.error, "event \"bad\": device gone");
  EXPECT_EQ(dev.calls.back(), "run-");
}

TEST(RunEngine, AFixedSeedReproducesTheRun) {
  auto run = [](unsigned long long seed) {
    Harness h;
    std::vector<OVPlanTrial> trials;
    for (int i = 0; i < 8; ++i) trials.push_back(Tr("T" + std::to_string(i), {Ev("e", 10)}));
    OVPlanBlock b = Bl("B", trials);
    b.randomizeTrials = true;
    b.randomizeWhen = kRandEveryTime;
    b.loopMode = kLoopNTimes;
    b.loopCount = 3;
    h.plan.blocks = {b};
    h.plan.seed = seed;
    auto r = h.Run(nullptr, false);
    EXPECT_EQ(r.seed, seed);
    return h.Trials();
  };
  EXPECT_EQ(run(77), run(77));
  EXPECT_NE(run(77), run(78));
}

TEST(RunEngine, EventLogFollowsBlocksTrialsEventsAndResponses) {
  Harness h;
  h.plan.who.participant = "P1";
  OVPlanEvent probe = Ev("probe", 1000);
  probe.endAnyResponse = true;
  OVPlanEvent wait = Ev("wait", 500);
  h.plan.blocks = {Bl("Practice", {Tr("T1", {probe}), Tr("T2", {wait})})};
  h.dev.presentLatency = 5;
  h.dev.script[0] = {{300, 1}};
  std::vector<std::string> lines;
  OrvaneSDK::SetUserDebugLogSink(
      [&](const wxString& l) { lines.push_back(std::string(l.AfterFirst('\t').utf8_str())); });
  auto r = h.Run();
  OrvaneSDK::SetUserDebugLogSink({});
  ASSERT_TRUE(r.complete) << r.error;
  const std::vector<std::string> expected = {
      "Run started: participant \"P1\", group \"\", session \"\"",
      "Block 1: Practice",
      "\tTrial 1: T1",
      "\t\tEvent 1: probe, onset 5.000 ms, response \"left\", RT 300.000 ms, C",
      "\tTrial 2: T2",
      "\t\tEvent 1: wait, onset 310.000 ms, no response before the time limit, NR",
      "Run ended normally.",
  };
  EXPECT_EQ(lines, expected);
}

namespace {
// The cells of one column, header first found by name.
std::vector<std::string> Column(const std::vector<std::vector<std::string>>& rows, const std::string& header) {
  std::vector<std::string> cells;
  if (rows.empty()) return cells;
  size_t at = std::find(rows[0].begin(), rows[0].end(), header) - rows[0].begin();
  for (size_t i = 1; i < rows.size(); ++i) cells.push_back(at < rows[i].size() ? rows[i][at] : "<none>");
  return cells;
}
}  // namespace

TEST(RunEngine, PacingComesFromTheTrialThatSetsItAndNeverCutsATrialShort) {
  Harness h;
  OVPlanTrial paced = Tr("A", {Ev("a", 100)});
  paced.pacing = true;
  paced.pacingIntervalMs = 400;
  OVPlanTrial longPaced = Tr("B", {Ev("b", 700)});
  longPaced.pacing = true;
  longPaced.pacingIntervalMs = 400;
  // A starts B 400 ms after its own start; B outlasts its interval, so C follows B at once; C sets
  // no pacing, so D follows C at once.
  h.plan.blocks = {Bl("B", {paced, longPaced, Tr("C", {Ev("c", 100)}), Tr("D", {Ev("d", 100)})})};
  ASSERT_TRUE(h.Run().complete);
  EXPECT_EQ(h.dev.onsets, (std::vector<double>{0, 400, 1100, 1200}));
}

TEST(RunEngine, TheTrialLimitAndPausesCountTrialsNotRestarts) {
  Harness h;
  OVPlanBlock b = Bl("B", {RestartableTrial(1), Tr("U", {Ev("u")})});
  b.loopMode = kLoopForever;
  b.trialLimitOn = true;
  b.trialLimit = 3;
  b.pauseOn = true;
  b.pauseEvery = 2;
  b.pauseMessage = "Rest";
  h.plan.blocks = {b};
  RecordingRules rules;
  rules.clock = &h.clock;
  rules.answer = OVFlow::RestartTrial;
  auto r = h.Run(&rules);
  ASSERT_TRUE(r.complete);
  EXPECT_EQ(TrialsAndPauses(h.dev), (std::vector<std::string>{"T", "T", "U", "|", "T", "T"}));
  EXPECT_EQ(Column(ReadTable(r.dataPath), "TrialNumber"), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
}

TEST(RunEngine, UnattendedPausesEndByThemselvesAttendedOnesWaitForAKey) {
  for (double timeout : {0.0, 250.0}) {
    SCOPED_TRACE(timeout);
    Harness h;
    h.plan.pauseTimeoutMs = timeout;
    h.dev.pauseKeyAfterMs = 5000;
    OVPlanBlock b = Bl("B", {Tr("A", {Ev("a", 100)}), Tr("B", {Ev("b", 100)})});
    b.pauseOn = true;
    b.pauseEvery = 1;
    h.plan.blocks = {b};
    ASSERT_TRUE(h.Run().complete);
    EXPECT_DOUBLE_EQ(h.dev.onsets[1], 100 + (timeout > 0 ? timeout : 5000));
  }
}

namespace {
// Event 40 showing the first list of its trial, ended by a response, scored on the given basis.
OVPlanEvent ListProbe(int basis) {
  OVPlanEvent probe = Ev("probe", 500);
  probe.id = 40;
  probe.endAnyResponse = true;
  probe.listIndex = 0;
  probe.responseBasis = basis;
  return probe;
}
}  // namespace

TEST(RunEngine, ListTrialsPresentEachItemScoredAndTaggedAsTheItem) {
  Harness h;
  h.plan.tagSetColumns = {{5, "Word"}};
  OVPlanEvent probe = ListProbe(kBasisListItem);
  probe.correctByKey[11].kind = kCorrectOneOf;
  probe.correctByKey[11].responseIds = {1};
  probe.correctByKey[12].kind = kCorrectNoResponse;
  probe.correctByKey[13].kind = kCorrectOneOf;
  probe.correctByKey[13].responseIds = {2};
  OVPlanTrial t = Tr("T", {Ev("fixation", 50), probe});
  OVPlanList list;
  for (int i = 0; i < 3; ++i) {
    OVPlanListItem item;
    item.id = 11 + i;
    item.slotByEvent[40] = 7 + i;
    item.tags[5] = "w" + std::to_string(i + 1);
    list.items.push_back(item);
  }
  t.lists = {list};
  t.presentations = 3;
  h.plan.blocks = {Bl("B", {t})};
  for (int p = 0; p < 3; ++p) h.dev.script[2 * p + 1] = {{200, 1}};  // "left" to every probe
  auto r = h.Run();
  ASSERT_TRUE(r.complete);
  auto rows = ReadTable(r.dataPath);
  EXPECT_EQ(Column(rows, "Word"), (std::vector<std::string>{"", "w1", "", "w2", "", "w3"}));
  EXPECT_EQ(Column(rows, "Correctness"), (std::vector<std::string>{"NR", "C", "NR", "E", "NR", "E"}));
  EXPECT_EQ(Column(rows, "CorrectResponses"),
            (std::vector<std::string>{"(any)", "left", "(any)", "(no response)", "(any)", "right"}));
  EXPECT_EQ(Column(rows, "TrialNumber"), (std::vector<std::string>{"1", "1", "2", "2", "3", "3"}));
}

// Scored by tag: each presentation by the tag its item carries, typed for the item or given by
// the sublist that drew it (which wins over the item's own), and "not correct" feedback fires.
TEST(RunEngine, ListTrialsScoredByTheTagOfTheShownItem) {
  for (bool bySublist : {false, true}) {
    SCOPED_TRACE(bySublist ? "sublists" : "items");
    Harness h;
    h.plan.tagSetColumns = {{5, "cond"}};
    OVPlanEvent probe = ListProbe(kBasisTag);
    probe.correctTagSetId = 5;
    probe.correctByTag["con"].kind = kCorrectOneOf;
    probe.correctByTag["con"].responseIds = {1};
    probe.correctByTag["inc"].kind = kCorrectOneOf;
    probe.correctByTag["inc"].responseIds = {2};
    probe.feedbacks = {{kFbIncorrect, -1, 0, 0}};
    OVPlanTrial t = Tr("T", {probe});
    OVPlanList list;
    list.id = 9;
    const char* typed[] = {"con", "inc", "inc", "con"};
    for (int i = 0; i < 4; ++i) {
      OVPlanListItem item;
      item.id = 11 + i;
      item.slotByEvent[40] = 7 + i;
      item.tags[5] = bySublist ? "inc" : typed[i];  // sublists tag over what was typed
      list.items.push_back(item);
    }
    if (bySublist) list.sublists = {{2, 5, "con"}, {2, 5, "inc"}};
    t.lists = {list};
    t.presentations = 4;
    h.plan.blocks = {Bl("B", {t})};
    for (int p = 0; p < 4; ++p) h.dev.script[p] = {{200, 1}};  // "left" to every probe
    RecordingRules rules;
    rules.clock = &h.clock;
    auto r = h.Run(&rules);
    ASSERT_TRUE(r.complete);
    auto rows = ReadTable(r.dataPath);
    const auto cond = Column(rows, "cond");
    EXPECT_EQ(std::count(cond.begin(), cond.end(), "con"), 2);
    EXPECT_EQ(std::count(cond.begin(), cond.end(), "inc"), 2);
    const auto codes = Column(rows, "Correctness"), correct = Column(rows, "CorrectResponses");
    for (size_t i = 0; i < cond.size(); ++i) {
      EXPECT_EQ(codes[i], cond[i] == "con" ? "C" : "E") << i;
      EXPECT_EQ(correct[i], cond[i] == "con" ? "left" : "right") << i;
    }
    EXPECT_EQ(rules.fired, (std::vector<int>{kFbIncorrect, kFbIncorrect}));
  }
}

namespace {
// Stimuli of events named "late..." play on past their events and are found not heard whole
// `knownAfter` ms after their onsets (the run's end asks for every verdict left).
struct LateJudgedDevices : ScriptedDevices {
  using ScriptedDevices::ScriptedDevices;
  bool StimuliMayBeCutShort() const override { return true; }
  double knownAfter = 0;
  bool notHeard = false;
  struct Open {
    int number;
    double knownAt;
    std::string event;
  };
  std::vector<Open> open;
  int count = 0, last = 0;
  std::vector<double> polls;  // when the run asked without waiting

  bool PresentEvent(const OVPlanEvent& ev, double& onset, std::string& error) override {
    const bool ok = ScriptedDevices::PresentEvent(ev, onset, error);
    last = ev.name.rfind("late", 0) == 0 ? ++count : 0;
    if (last) open.push_back({last, onset + knownAfter, ev.name});
    return ok;
  }
  int LastStimulusJudgedLater() const override { return last; }
  std::vector<OVLateVerdict> TakeLateVerdicts(bool final) override {
    if (!final) polls.push_back(clock.t);
    std::vector<OVLateVerdict> known;
    for (auto it = open.begin(); it != open.end();) {
      if (!final && clock.t < it->knownAt) {
        ++it;
        continue;
      }
      known.push_back({it->number, notHeard, it->event, "T"});
      it = open.erase(it);
    }
    return known;
  }
};
}  // namespace

// A stimulus judged after its event's presentation marks its row as one judged at once would,
// wherever the verdict comes before the row is written (during its event, a later event of its
// trial, or a stop of the run in that trial); a row written before stays as it was. The run asks
// only while it waits with time to spare before the next onset, or at a trial's end.
TEST(RunEngine, AStimulusJudgedLaterMarksItsRowUntilItIsWritten) {
  struct Case {
    const char* what;
    std::vector<OVPlanTrial> trials;
    bool notHeard;
    int cancelAt;                    // presentation during which Escape is pressed; -1: never
    std::vector<std::string> onset;  // CumulativeTime of each row, numbers as "n"
  };
  const Case cases[] = {
      {"during its own event", {Tr("A", {Ev("late", 300)})}, false, -1, {"n (cut short)"}},
      {"during the next event", {Tr("A", {Ev("late", 50), Ev("e", 300)})}, false, -1, {"n (cut short)", "n"}},
      {"not heard", {Tr("A", {Ev("late", 50), Ev("e", 300)})}, true, -1, {"", "n"}},
      {"after its trial", {Tr("A", {Ev("late", 50)}), Tr("C", {Ev("e", 300)})}, false, -1, {"n", "n"}},
      {"the run stopped in its trial", {Tr("A", {Ev("late", 50), Ev("e", 30)})}, true, 1, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VirtualClock clock;
    LateJudgedDevices dev(clock);
    dev.knownAfter = 100;
    dev.notHeard = c.notHeard;
    dev.cancelAtPresentation = c.cancelAt;
    OVRunPlan plan;
    plan.seed = 1;
    plan.blocks = {Bl("B", c.trials)};
    OVRunEngine engine(plan, dev, clock);
    engine.SetDataFile(TempDir() + "/data.txt");
    const OVRunResult r = engine.Run();
    // The onset stays a number; the mark is in the column after it.
    const auto table = ReadTable(r.dataPath);
    std::vector<std::string> onsets = Column(table, "CumulativeTime");
    const std::vector<std::string> marks = Column(table, "CutShort");
    ASSERT_EQ(marks.size(), onsets.size());
    for (size_t i = 0; i < onsets.size(); ++i) {
      EXPECT_TRUE(std::regex_match(onsets[i], std::regex("([0-9]+\\.[0-9]{3})?"))) << onsets[i];
      onsets[i] = std::regex_replace(onsets[i], std::regex("^[0-9.]+"), "n");
      if (!marks[i].empty()) onsets[i] += " (" + marks[i] + ")";
    }
    EXPECT_EQ(onsets, c.onset);
    EXPECT_TRUE(dev.open.empty()) << "every verdict asked for by the run's end";
    for (double p : dev.polls)
      for (double o : dev.onsets) EXPECT_FALSE(p > o - 3.0 && p < o) << "asked at " << p << " before the onset at " << o;
  }
}
