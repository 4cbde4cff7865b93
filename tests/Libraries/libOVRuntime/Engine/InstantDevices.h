// Devices that show each stimulus the moment they are asked and never respond: real-time runs
// of the engine alone (the kill test's child, the timing bench).
#pragma once

#include <vector>

#include "OVRunEngine.h"

namespace ovtest {

struct InstantDevices : Orvane::IOVRunDevices {
  Orvane::IOVRunClock& clock;
  std::vector<double> onsets;
  explicit InstantDevices(Orvane::IOVRunClock& c) : clock(c) {}
  bool StartRun(std::string&) override { return true; }
  void EndRun() override {}
  bool StartTrial(const Orvane::OVPlanTrial&, const std::vector<size_t>&, std::string&) override { return true; }
  void EndTrial(const Orvane::OVPlanTrial&) override {}
  void StartEventInput(const Orvane::OVPlanEvent&) override {}
  bool PresentEvent(const Orvane::OVPlanEvent&, double& onset, std::string&) override {
    onset = clock.Now();
    onsets.push_back(onset);
    return true;
  }
  bool PollResponse(const Orvane::OVPlanEvent*, Orvane::OVRunResponse&) override { return false; }
  void EndEventInput(const Orvane::OVPlanEvent&) override {}
  void EndEvent(const Orvane::OVPlanEvent&, bool) override {}
  bool CancelRequested() override { return false; }
  void ShowPause(const std::string&) override {}
  void EndPause() override {}
};

}  // namespace ovtest
