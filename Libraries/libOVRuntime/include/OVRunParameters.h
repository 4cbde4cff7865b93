// Experiment parameters during a run: each starts at its initial value and changes only by the
// parameter operations of rules and feedback actions.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "OVRunOrder.h"
#include "OVRunPlan.h"

namespace Orvane {

class DynamicRuntimeEnvironment {
 public:
  // Names user parameters and trial variables may not take: the data file's own column headers.
  static std::vector<std::string> GetVectorOfBuiltInParamNames();
  static bool IsBuiltInParamName(const std::string& name);
};

class OVRunParameters {
 public:
  enum Operation {
    kSetText = 1,
    kSetCounter = 2,
    kIncrement = 3,
    kDecrement = 4,
    kReset = 5,
    kStoreResponse = 6,
    kAppendText = 7,
    kRandomCounter = 8,
    kStoreTypedText = 9,
    kAddTrial = 10,
    kStartTimer = 11,
    kPauseTimer = 12
  };
  // What an operation may take from the moment it runs.
  struct Moment {
    double now = 0;         // run time, for timers
    std::string response;   // the last response's name
    std::string typedText;  // the last typed text
    int trialId = -1;       // the trial acted on
  };

  OVRunParameters(const std::vector<OVPlanParameter>& parameters, uint64_t seed);

  // False when there is no such parameter or the operation does not apply to its type.
  bool Apply(const std::string& name, int operation, const std::string& text, int number, const Moment& at);
  // Set, append, increment or decrement with another parameter's value.
  bool ApplyFrom(const std::string& target, int operation, const std::string& source, const Moment& at);

  bool Has(const std::string& name) const { return Find(name) != nullptr; }
  // The parameter's type code; -1 when there is no such parameter.
  int TypeOf(const std::string& name) const;
  // The value as a number: a counter, a timer's milliseconds, a collection's size; a text or
  // response that reads as a whole number counts as that number, any other as 0.
  int64_t NumberOf(const std::string& name, double now) const;
  // A collection with a size limit that holds that many trials.
  bool Full(const std::string& name) const;
  // The value as the data file shows it: a text, a number, a response name, a timer's
  // milliseconds or a collection's number of trials.
  std::string ValueText(const std::string& name, double now) const;
  // Trials in a collection, oldest first.
  std::vector<int> Trials(const std::string& name) const;

  std::vector<std::string> SavedHeaders() const;
  std::vector<std::string> SavedValues(double now) const;

 private:
  struct State {
    const OVPlanParameter* p;
    std::string text;
    int64_t counter = 0;
    double timerMs = 0;
    double runningSince = -1;  // negative: paused
    std::deque<int> trials;
  };
  State* Find(const std::string& name);
  const State* Find(const std::string& name) const;
  static void Reset(State& s);
  static void SetCounter(State& s, int64_t value);
  static int64_t Number(const State& s, double now);

  std::vector<State> m_states;
  OVRandom m_random;
};

}  // namespace Orvane
