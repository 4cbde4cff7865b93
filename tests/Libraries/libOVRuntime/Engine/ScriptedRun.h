// A virtual clock and scripted devices: runs are stated as tables and the engine's calls are
// recorded as text.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "DataTable.h"
#include "OVRunEngine.h"
#include "TestScratch.h"

namespace ovtest {

using namespace Orvane;

struct VirtualClock : IOVRunClock {
  double t = 0;
  double Now() override { return t; }
  void Wait(double deadline, double pollMs) override { t = std::min(deadline, t + pollMs); }
};

struct ScriptedResponse {
  double afterOnset;  // ms after the onset of the presentation it belongs to
  int responseId;
  std::string text = {};  // the input's first extra value (a typed text)
};

struct ScriptedDevices : IOVRunDevices {
  explicit ScriptedDevices(VirtualClock& c) : clock(c) {}
  VirtualClock& clock;
  std::vector<std::string> calls;
  std::vector<std::string> presented;                   // event names in presentation order
  std::map<int, std::vector<ScriptedResponse>> script;  // by presentation index (0-based)
  std::map<int, std::string> names;                     // response id -> name
  double presentLatency = 0;
  std::map<std::string, double> latencyOf;  // by event name, in place of presentLatency
  double framePeriod = 0;  // > 0: a stimulus shows from the next frame boundary on
  // Stimuli placed at their due moment where they can be (sounds): the presentation takes its
  // latency only when asked late, and hands back as early before the onset as the run asked.
  std::vector<std::string> placedAtDue;
  double dueAt = NAN, handBackMs = 0;
  // > 0: a placed stimulus says how much earlier it should have been asked for to have this much
  // room before its due moment (negative: how much later it could have been).
  double placedRoomMs = 0, askedLateByMs = NAN;
  std::vector<double> onsets;
  std::vector<double> askedAt;  // clock when each presentation was asked for
  int cancelAtPresentation = -1;  // cancel key pressed during that presentation
  bool takesInput = true;  // false: no input listens to the events
  int slowAt = -1;      // that presentation takes slowByMs longer (a stall, or a server held up)
  double slowByMs = 0;
  std::string failTrial;          // StartTrial of this trial fails
  int pauseKeyAfterMs = 10;

  std::vector<double> ended;  // clock at the end of each presentation
  std::deque<OVRunResponse> pending;
  bool cancel = false;
  double pauseShownAt = -1;

  bool StartRun(std::string&) override {
    calls.push_back("run+");
    return true;
  }
  void EndRun() override { calls.push_back("run-"); }
  bool StartTrial(const OVPlanTrial& t, const std::vector<size_t>&, std::string& error) override {
    calls.push_back("trial+ " + t.name);
    if (!failTrial.empty() && t.name == failTrial) {
      error = "The trial \"" + t.name + "\" could not start: missing stimulus file \"x.png\".";
      return false;
    }
    return true;
  }
  void EndTrial(const OVPlanTrial& t) override { calls.push_back("trial- " + t.name); }
  void StartEventInput(const OVPlanEvent&) override {}
  bool PresentEvent(const OVPlanEvent& ev, double& onset, std::string&) override {
    const auto own = latencyOf.find(ev.name);
    const double latency = (own != latencyOf.end() ? own->second : presentLatency) +
                           (int(presented.size()) == slowAt ? slowByMs : 0);
    askedAt.push_back(clock.t);
    askedLateByMs = NAN;
    if (std::count(placedAtDue.begin(), placedAtDue.end(), ev.name)) {
      if (placedRoomMs > 0 && !std::isnan(dueAt)) askedLateByMs = placedRoomMs - (dueAt - clock.t);
      onset = dueAt >= clock.t + latency ? dueAt : clock.t + latency;
      clock.t = std::max(clock.t, onset - handBackMs);
    } else {
      clock.t += latency;
      if (framePeriod > 0) clock.t = std::ceil(clock.t / framePeriod - 1e-9) * framePeriod;
      onset = clock.t;
    }
    onsets.push_back(onset);
    int idx = int(presented.size());
    presented.push_back(ev.name);
    calls.push_back("event " + ev.name);
    // Responses still waiting stay: the run gives each to the event whose time it came in.
    auto it = script.find(idx);
    if (it != script.end())
      for (auto& s : it->second) {
        OVRunResponse r;
        r.responseId = s.responseId;
        r.name = names.count(s.responseId) ? names[s.responseId] : "r" + std::to_string(s.responseId);
        r.time = onset + s.afterOnset;
        if (!s.text.empty()) r.additional = {s.text};
        pending.push_back(r);
      }
    std::sort(pending.begin(), pending.end(),
              [](const OVRunResponse& a, const OVRunResponse& b) { return a.time < b.time; });
    if (idx == cancelAtPresentation) cancel = true;
    return true;
  }
  double LastStimulusAskedLateByMs() const override { return askedLateByMs; }
  void EventDue(double at, double aheadMs) override {
    dueAt = at;
    handBackMs = aheadMs;
  }
  bool PollResponse(const OVPlanEvent* ev, OVRunResponse& out) override {
    if (!ev) {  // pause screen: a key some time after it appeared
      if (clock.t >= pauseShownAt + pauseKeyAfterMs) {
        out = OVRunResponse();
        return true;
      }
      return false;
    }
    if (!pending.empty() && pending.front().time <= clock.t) {
      out = pending.front();
      pending.pop_front();
      return true;
    }
    return false;
  }
  bool TakesInput(const OVPlanEvent&) override { return takesInput; }
  void EndEventInput(const OVPlanEvent&) override {}
  void EndEvent(const OVPlanEvent& ev, bool c) override {
    ended.push_back(clock.t);
    if (c) calls.push_back("cancelled " + ev.name);
  }
  bool CancelRequested() override { return cancel; }
  double FramePeriodMs() override { return framePeriod; }
  void PlaceEvent(const OVPlanEvent& ev, bool has, int x, int y) override {
    calls.push_back("place " + ev.name + " " + (has ? std::to_string(x) + "," + std::to_string(y) : "fixed"));
  }
  void ColourEvent(const OVPlanEvent& ev, bool has, uint32_t rgb) override {
    char hex[8];
    snprintf(hex, sizeof hex, "#%06X", unsigned(rgb));
    calls.push_back("ink " + ev.name + " " + (has ? std::string(hex) : "own"));
  }
  void SetBackgroundColour(unsigned char r, unsigned char g, unsigned char b) override {
    calls.push_back("background " + std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b));
  }
  void ShowPause(const std::string& m) override {
    calls.push_back("pause " + m);
    pauseShownAt = clock.t;
  }
  void EndPause() override {}
};

// A fresh empty folder for data files.
inline std::string TempDir() {
  return ovtest::NewScratchFolder("ov-engine");
}

// Small builders for tables of plans.
inline OVPlanEvent Ev(const std::string& name, int limitMs = 100, bool record = true) {
  OVPlanEvent e;
  e.name = name;
  e.endTimeLimit = limitMs >= 0;
  e.fixedTimeLimitMs = limitMs;
  e.endImmediately = limitMs < 0;
  e.record = record;
  return e;
}

inline OVPlanTrial Tr(const std::string& name, std::vector<OVPlanEvent> events) {
  OVPlanTrial t;
  t.name = name;
  t.id = int(std::hash<std::string>()(name) & 0xffff);
  t.events = std::move(events);
  return t;
}

// An event of the plug-in `pluginId` (events of one plug-in take one time to present).
inline OVPlanEvent OfKind(OVPlanEvent e, int pluginId) {
  e.pluginId = pluginId;
  return e;
}

// `n` trials "T0", "T1", ... of the same events.
inline std::vector<OVPlanTrial> SameTrials(int n, const std::vector<OVPlanEvent>& events) {
  std::vector<OVPlanTrial> trials;
  for (int i = 0; i < n; ++i) trials.push_back(Tr("T" + std::to_string(i), events));
  return trials;
}

inline OVPlanBlock Bl(const std::string& name, std::vector<OVPlanTrial> trials) {
  OVPlanBlock b;
  b.name = name;
  b.id = int(std::hash<std::string>()(name) & 0xffff);
  b.trials = std::move(trials);
  return b;
}

}  // namespace ovtest
