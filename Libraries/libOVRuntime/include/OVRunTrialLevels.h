// The levels of trial variables during a run: which level each variable has in the current
// trial, drawn by its policy from a sequence that starts again at its restart point. Only a trial
// whose events take a time limit, place or colour from a variable draws (and uses up) its level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "OVRunOrder.h"
#include "OVRunPlan.h"

namespace Orvane {

class OVRunTrialLevels {
 public:
  enum { kRandomLevel = -3344 };  // "Set trial level" to a random level

  // Sequences restarted "once per group" derive from groupKey alone, the others from the run's seed.
  OVRunTrialLevels(const std::vector<OVPlanVariable>& variables, uint64_t runSeed, uint64_t groupKey);

  void BlockStarted();
  // Draws the levels of the variables the trial uses. restarted: the same trial runs again after "restart trial", which
  // keeps its levels unless the variable restarts there (4) or the trial asks for new levels.
  void TrialStarted(const OVPlanTrial& trial, bool restarted);

  int LevelCount(int variableId) const;
  // Index of the level in use, -1 when the variable has none (yet) or is unknown.
  int Current(int variableId) const;
  // The time limit of an integer variable's level in use; negative when there is none.
  double TimeLimitMs(int variableId) const;
  // A location variable's level in use; false when there is none.
  bool Location(int variableId, int& x, int& y) const;
  // A colour variable's level in use (0xRRGGBB); false when there is none.
  bool Colour(int variableId, uint32_t& rgb) const;
  // Data-file texts of the variables that save their level, in plan order: the level in use for a
  // variable the current trial uses or that only actions move (manual), else empty.
  std::vector<std::string> SavedHeaders() const;
  std::vector<std::string> SavedValues() const;

  // Rule and feedback actions on a variable's level (next, previous, set; kRandomLevel draws).
  bool MoveNext(int variableId);
  bool MovePrevious(int variableId);
  bool SetLevel(int variableId, int index);

 private:
  struct State {
    const OVPlanVariable* v;
    OVRandom random;
    std::vector<size_t> order;  // the sequence the policy walks
    size_t next = 0;
    int current = -1;
    bool usedByTrial = false;  // the current trial's events take something from it
  };
  static bool TrialUses(const OVPlanTrial& trial, int variableId);
  State* Find(int variableId);
  const State* Find(int variableId) const;
  void Restart(State& s);
  void Draw(State& s);
  static size_t Count(const State& s) { return s.v->labels.size(); }

  std::vector<State> m_states;
};

}  // namespace Orvane
