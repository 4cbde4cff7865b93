// What tests of answers given near a time limit share: a participant on a second X connection who
// watches the screen's centre and presses A by XTest at known moments after the red target shows,
// and the judge of the data file the run wrote.
#pragma once

#include "DataTable.h"
#include "PictureExperiment.h"
#include "ScreenParticipant.h"

#include <X11/keysym.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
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
// per trial, when the participant presses A after the target's onset (NaN: not at all). `shape`
// adds what else the trial shows.
inline void TargetTrials(const wxString& target, double limit, const std::function<void(ovdemo::PictureTrial&)>& shape,
                         std::vector<ovdemo::PictureTrial>& trials, std::vector<double>& keyAt) {
  for (int i = 0; i < kUnansweredTrials + int(std::size(kAnswerOffsets)); ++i) {
    ovdemo::PictureTrial t;
    t.name = wxString::Format("T%d", i);
    t.picture = target;
    t.correctKey = L'a';
    t.timeLimitMs = uint32_t(limit);
    shape(t);
    trials.push_back(t);
    keyAt.push_back(i < kUnansweredTrials ? NAN : limit + kAnswerOffsets[i - kUnansweredTrials]);
  }
}

// Judges a run's data file against what the watcher saw: every press sent surely before the
// target's limit is in the target's row with its RT (within 1 ms of the send, and of the server's
// round trip), never in the next row; one sent surely after the limit, with the next stimulus on
// the screen, is in the next row; no stimulus after a target reached the screen (by the recorded
// onsets and by the screen) before the limit, unless the target ended on its response. Returns the
// presses judged; `skipped` gets the presses that were sent too near the limit to be judged.
inline int JudgeAnswers(const std::vector<std::vector<std::string>>& rows, const std::vector<std::string>& targets,
                        const std::vector<double>& keyAt, const std::vector<Seen>& seen, double limit,
                        bool endsOnResponse, std::vector<std::string>& skipped) {
  int judged = 0;
  if (rows.empty()) {
    ADD_FAILURE() << "no data";
    return 0;
  }
  const auto& h = rows[0];
  const auto col = [&](const char* name) { return size_t(std::find(h.begin(), h.end(), name) - h.begin()); };
  const size_t response = col("Response"), rt = col("RT"), event = col("EventName"), onset = col("CumulativeTime");
  if (onset >= h.size() || event >= h.size()) {
    ADD_FAILURE() << "columns missing";
    return 0;
  }
  for (size_t i = 0; i < targets.size() && i < seen.size(); ++i) {
    const Seen& s = seen[i];
    size_t target = 0;
    for (size_t r = 1; r < rows.size(); ++r)
      if (rows[r][event] == targets[i]) target = r;
    if (target == 0) {
      ADD_FAILURE() << "no row for " << targets[i];
      continue;
    }
    const size_t next = target + 1;
    SCOPED_TRACE(targets[i]);
    // A target that ended on a response is followed at once.
    const bool endedByKey = endsOnResponse && !rows[target][response].empty();
    if (next < rows.size() && !endedByKey && !rows[next][onset].empty() && !rows[target][onset].empty()) {
      EXPECT_GE(std::stod(rows[next][onset]) - std::stod(rows[target][onset]), limit - 1)
          << rows[next][event] << " began early";
    }
    if (!endedByKey && s.nextAt >= 0) {
      EXPECT_GE(s.nextAt - s.targetBefore, limit - 1) << "the target left the screen early";
    }
    if (std::isnan(keyAt[i]) || s.sentAt < 0) continue;
    SCOPED_TRACE("key " + std::to_string(keyAt[i] - limit) + " ms from the limit");
    // The target appeared between targetBefore and targetAt; the server stamped the key between
    // sentAt and sentAt + took.
    const double earliestRt = s.sentAt - s.targetAt, latestRt = s.sentAt + s.took - s.targetBefore;
    if (latestRt < limit) {
      ++judged;
      EXPECT_EQ(rows[target][response], "a");
      if (!rows[target][response].empty()) {
        const double recorded = std::stod(rows[target][rt]);
        EXPECT_GE(recorded, earliestRt - 1);
        EXPECT_LE(recorded, latestRt + 1);
      }
      if (next < rows.size()) {
        EXPECT_EQ(rows[next][response], "") << "the press is in the row of " << rows[next][event];
      }
    } else if (earliestRt > limit && s.nextAt >= 0 && s.sentAt > s.nextAt) {
      ++judged;
      // After the limit, with the next stimulus on the screen: that stimulus's.
      EXPECT_EQ(rows[target][response], "");
      if (next < rows.size()) {
        EXPECT_EQ(rows[next][response], "a") << rows[next][event];
      }
    } else {
      skipped.push_back(targets[i] + ", " + std::to_string(int(keyAt[i] - limit)) + " ms: sent " +
                        std::to_string(s.sentAt - s.targetAt - limit) + " ms from the limit, the server took " +
                        std::to_string(s.took) + " ms");
    }
  }
  return judged;
}

}  // namespace ovtest
