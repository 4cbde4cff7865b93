// What tests of answers given near a time limit share: a participant on a second X connection who
// watches the screen's centre and presses A by XTest at known moments after the red target shows,
// and the judge of the data file the run wrote.
#pragma once

#include "DataTable.h"
#include "OVCompiledExperiment.h"
#include "PictureExperiment.h"
// After the run's headers: Xlib's macros clash with names in them.
#include "ScreenParticipant.h"
#include "ScreenSize.h"

#include <X11/keysym.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <wx/string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ovtest {

enum Colour { kOther, kTarget };

// The target is red; everything else (white ground, blue pictures) is not.
inline Colour Classify(unsigned long rgb) {
  const int r = int(rgb >> 16) & 0xff, g = int(rgb >> 8) & 0xff, b = int(rgb & 0xff);
  return r > 180 && g < 90 && b < 90 ? kTarget : kOther;
}

// A 200 x 150 picture of one colour (0xRRGGBBAA) in `folder`.
inline wxString WriteFilledPicture(const std::string& folder, const char* name, guint32 rgba) {
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 200, 150);
  gdk_pixbuf_fill(pb, rgba);
  const std::string path = folder + "/" + name;
  gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(pb);
  return wxString::FromUTF8(path.c_str());
}

// What the participant saw and did in one trial, on the run timer.
struct Seen {
  double targetBefore = -1, targetAt = -1;  // the target appeared after the first, by the second
  double nextBefore = -1, nextAt = -1;      // the picture after it likewise
  double sentAt = -1, took = 0;             // the key press, and the server's round trip for it
};

// Polls the centre pixel without pause; presses A at the target's on-screen onset + `keyAt[i]`.
class Watcher {
 public:
  Watcher(std::vector<double> keyAt, int cx, int cy) : m_keyAt(std::move(keyAt)), m_cx(cx), m_cy(cy) {}
  void Start() {
    m_thread = std::thread([this] { Run(); });
  }
  // Once the run is over: the watcher may still be seeing its last picture go (a busy machine).
  void Stop() {
    const double until = TimerNow() + 3000;
    while (!m_done && TimerNow() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    m_stop = true;
    m_thread.join();
  }
  std::vector<Seen> seen;
  // Called (on the watcher's thread) as the target of trial `i` is seen.
  std::function<void(size_t i)> onTarget;

 private:
  void Run() {
    ovtest::ScreenParticipant p;
    Colour last = kOther;
    // A change happened after the server answered the last poll that did not show it, so after
    // that poll was sent, and before the reply of the first that did.
    double lastPollSent = TimerNow();
    Seen cur;
    size_t trial = 0;
    const double giveUp = TimerNow() + 60000;
    while (!m_stop && trial < m_keyAt.size() && TimerNow() < giveUp) {
      if (cur.targetAt >= 0 && cur.sentAt < 0 && !std::isnan(m_keyAt[trial]) &&
          TimerNow() >= cur.targetAt + m_keyAt[trial])
        cur.took = p.Tap(XK_a, 0, &cur.sentAt);
      unsigned long rgb = 0;
      const double sent = TimerNow();
      if (!p.PixelAt(m_cx, m_cy, rgb)) continue;
      const double now = TimerNow();
      const Colour c = Classify(rgb);
      if (c != last && c == kTarget) {
        cur = Seen();
        cur.targetBefore = lastPollSent;
        cur.targetAt = now;
        if (onTarget) onTarget(trial);
      } else if (c != last && cur.targetAt >= 0) {
        cur.nextBefore = lastPollSent;
        cur.nextAt = now;
        // A key due after the next picture is still pressed, then the trial is done.
        if (!std::isnan(m_keyAt[trial])) {
          if (cur.sentAt < 0) ovtest::WaitUntilTimer(cur.targetAt + m_keyAt[trial]);
          if (cur.sentAt < 0) cur.took = p.Tap(XK_a, 0, &cur.sentAt);
        }
        seen.push_back(cur);
        cur = Seen();
        ++trial;
      }
      last = c;
      lastPollSent = sent;
    }
    m_done = true;
  }
  std::vector<double> m_keyAt;
  int m_cx, m_cy;
  std::atomic<bool> m_stop{false}, m_done{false};
  std::thread m_thread;
};

// Answers 60 to 1 ms before the target's limit and 5 ms after it; the first trials go unanswered
// while the run learns what presenting takes.
constexpr double kAnswerOffsets[] = {-60, -30, -15, -8, -3, -1, 5};
constexpr int kUnansweredTrials = 3;

// Trials "T0", "T1", ... of the red `target` picture (its time limit `limit`, answered with A) and,
// per trial, when the participant presses A after the target's onset (NaN: not at all): `rounds`
// times each offset. `shape` adds what else the trial shows.
inline void TargetTrials(const wxString& target, double limit, const std::function<void(ovdemo::PictureTrial&)>& shape,
                         std::vector<ovdemo::PictureTrial>& trials, std::vector<double>& keyAt, int rounds = 1) {
  const int answered = rounds * int(std::size(kAnswerOffsets));
  for (int i = 0; i < kUnansweredTrials + answered; ++i) {
    ovdemo::PictureTrial t;
    t.name = wxString::Format("T%d", i);
    t.picture = target;
    t.correctKey = L'a';
    t.timeLimitMs = uint32_t(limit);
    shape(t);
    trials.push_back(t);
    keyAt.push_back(i < kUnansweredTrials ? NAN
                                          : limit + kAnswerOffsets[(i - kUnansweredTrials) % int(std::size(kAnswerOffsets))]);
  }
}

// What a run's data file says of the participant's presses, against what the watcher saw.
struct AnswerCounts {
  int before = 0;     // presses sent surely before the target's limit
  int inRow = 0;      // of those, in the target's row with their RT (within 1 ms of the send)
  int elsewhere = 0;  // of those, in the next row
  int after = 0;      // presses sent surely after the limit with the next stimulus on the screen
  int afterInNext = 0;
  int skipped = 0;  // sent too near the limit (a busy machine) to be judged
  // Least time from a target's onset to the next one, less the limit: by the recorded onsets and
  // (never later than the truth) by the screen; targets ended by a key are left out.
  double earliestRecorded = 1e9, earliestOnScreen = 1e9;
  std::vector<std::string> problems, skippedPresses;
  void Add(const AnswerCounts& o) {
    before += o.before, inRow += o.inRow, elsewhere += o.elsewhere, after += o.after, afterInNext += o.afterInNext;
    skipped += o.skipped;
    earliestRecorded = std::min(earliestRecorded, o.earliestRecorded);
    earliestOnScreen = std::min(earliestOnScreen, o.earliestOnScreen);
    problems.insert(problems.end(), o.problems.begin(), o.problems.end());
    skippedPresses.insert(skippedPresses.end(), o.skippedPresses.begin(), o.skippedPresses.end());
  }
};

// Judges a run's data file against what the watcher saw: every press sent surely before the
// target's limit belongs in the target's row with its RT (within 1 ms of the send, and of the
// server's round trip), never in the next row; one sent surely after the limit, with the next
// stimulus on the screen, in the next row; no stimulus after a target reaches the screen (by the
// recorded onsets and by the screen) more than 1 ms before the limit, unless the target ended on
// its response. Presses sent too near the limit to tell are counted as skipped.
inline AnswerCounts JudgeAnswers(const std::vector<std::vector<std::string>>& rows,
                                 const std::vector<std::string>& targets, const std::vector<double>& keyAt,
                                 const std::vector<Seen>& seen, double limit, bool endsOnResponse) {
  AnswerCounts n;
  if (rows.empty()) {
    n.problems.push_back("no data");
    return n;
  }
  const auto& h = rows[0];
  const auto col = [&](const char* name) { return size_t(std::find(h.begin(), h.end(), name) - h.begin()); };
  const size_t response = col("Response"), rt = col("RT"), event = col("EventName"), onset = col("CumulativeTime");
  if (onset >= h.size() || event >= h.size() || rt >= h.size()) {
    n.problems.push_back("columns missing");
    return n;
  }
  for (size_t i = 0; i < targets.size() && i < seen.size(); ++i) {
    const Seen& s = seen[i];
    size_t target = 0;
    for (size_t r = 1; r < rows.size(); ++r)
      if (rows[r][event] == targets[i]) target = r;
    if (target == 0) {
      n.problems.push_back("no row for " + targets[i]);
      continue;
    }
    const size_t next = target + 1;
    const std::string key = std::isnan(keyAt[i]) ? std::string() : ", key " + std::to_string(keyAt[i] - limit) + " ms from the limit";
    const auto problem = [&](const std::string& what) { n.problems.push_back(targets[i] + key + ": " + what); };
    // A target that ended on a response is followed at once.
    const bool endedByKey = endsOnResponse && !rows[target][response].empty();
    if (next < rows.size() && !endedByKey && !rows[next][onset].empty() && !rows[target][onset].empty()) {
      const double early = std::stod(rows[next][onset]) - std::stod(rows[target][onset]) - limit;
      n.earliestRecorded = std::min(n.earliestRecorded, early);
      if (early < -1) problem(rows[next][event] + " began " + std::to_string(-early) + " ms before the limit");
    }
    if (!endedByKey && s.nextAt >= 0) {
      const double early = s.nextAt - s.targetBefore - limit;
      n.earliestOnScreen = std::min(n.earliestOnScreen, early);
      if (early < -1) problem("the target left the screen " + std::to_string(-early) + " ms before the limit");
    }
    if (std::isnan(keyAt[i]) || s.sentAt < 0) continue;
    // The target appeared between targetBefore and targetAt; the server stamped the key between
    // sentAt and sentAt + took.
    const double earliestRt = s.sentAt - s.targetAt, latestRt = s.sentAt + s.took - s.targetBefore;
    const bool nextHasIt = next < rows.size() && !rows[next][response].empty();
    if (latestRt < limit) {
      ++n.before;
      if (rows[target][response] == "a") {
        const double recorded = std::stod(rows[target][rt]);
        if (recorded < earliestRt - 1 || recorded > latestRt + 1)
          problem("RT " + std::to_string(recorded) + " for a press between " + std::to_string(earliestRt) + " and " +
                  std::to_string(latestRt));
        else
          ++n.inRow;
      } else {
        problem("the press before the limit is not in the target's row");
      }
      if (nextHasIt) {
        ++n.elsewhere;
        problem("the press before the limit is in the row of " + rows[next][event]);
      }
    } else if (earliestRt > limit && s.nextAt >= 0 && s.sentAt > s.nextAt) {
      ++n.after;
      if (!rows[target][response].empty()) problem("the press after the limit is in the target's row");
      if (nextHasIt)
        ++n.afterInNext;
      else if (next < rows.size())
        problem("the press after the limit is not in the row of " + rows[next][event]);
    } else {
      ++n.skipped;
      n.skippedPresses.push_back(targets[i] + key + ": sent " + std::to_string(s.sentAt - s.targetAt - limit) +
                                 " ms from the limit, the server took " + std::to_string(s.took) + " ms");
    }
  }
  return n;
}

// One run of `x` (its data into `dataPath`) while a watcher presses A at `keyAt` after each red
// target; what the data file then says of the presses. `onTarget` as the watcher's.
struct AnsweredRun {
  bool ok = false;
  std::string error;      // the run's (or its build's) when it failed
  size_t trialsSeen = 0;  // trials whose target the watcher saw come and go
  size_t rows = 0;        // lines of the data file, its header included
  AnswerCounts counts;
};

inline AnsweredRun RunAndJudge(Orvane::OVExperiment& x, const Orvane::OVPlugInLookup& lookup,
                               const std::vector<ovdemo::PictureTrial>& trials, const std::vector<double>& keyAt,
                               double limit, bool endsOnResponse, const std::string& dataPath,
                               std::function<void(size_t)> onTarget = {}) {
  AnsweredRun a;
  x.GetRunOptions().SetSaveCollectedDataFlag(true, wxString::FromUTF8(dataPath.c_str()));
  x.GetRunOptions().SetSubjectName("p1");
  Orvane::OVCompiledExperiment run{boost::function<void(bool, bool)>()};
  run.SetPlugInLookup(lookup);
  wxString error;
  if (!x.InstructCompiledExperimentBuilderToBuild(run, error)) {
    a.error = error.utf8_string();
    return a;
  }
  const ScreenSize screen = TestScreen();
  Watcher watcher(keyAt, screen.CentreX(), screen.CentreY());
  watcher.onTarget = std::move(onTarget);
  watcher.Start();
  a.ok = run.Run(false, false);
  watcher.Stop();
  a.error = run.GetResult().error;
  a.trialsSeen = watcher.seen.size();
  const auto table = ReadTable(run.GetResult().dataPath);
  a.rows = table.size();
  std::vector<std::string> targets;
  for (const auto& t : trials) targets.push_back((t.name + " picture").ToStdString());
  a.counts = JudgeAnswers(table, targets, keyAt, watcher.seen, limit, endsOnResponse);
  std::remove(run.GetResult().dataPath.c_str());
  return a;
}

}  // namespace ovtest
