/*
 * Keeps a current level for every plan variable while trials run and looks it up by variable id.
 * The constructor builds one state per variable, BlockStarted may rewind a sequence, and
 * TrialStarted may rewind it and draw the next level. The getters, the saved values and the manual
 * moves share that same current index, so TrialStarted has to run before a trial's levels are
 * read. The states point into the caller's variable list, which must outlive this object and not
 * reallocate.
 */
#include "OVRunTrialLevels.h"

namespace Orvane {

namespace {
uint64_t VariableSeed(uint64_t base, int id) {
  // The cast to uint32_t keeps a negative id from being sign-extended over the upper bits of the
  // seed.
  OVRandom r(base * 0x100000001B3ull ^ (uint64_t(uint32_t(id)) << 16) ^ 0x7A);
  return r.Next();
}
}  // namespace

OVRunTrialLevels::OVRunTrialLevels(const std::vector<OVPlanVariable>& variables, uint64_t runSeed, uint64_t groupKey) {
  m_states.reserve(variables.size());
  for (const OVPlanVariable& v : variables) {
    // Seeding from the group key gives runs with the same key the same random stream for this
    // variable.
    const bool perGroup = v.restartPoint == OVPlanVariable::kAtNewGroup;
    m_states.push_back(State{&v, OVRandom(VariableSeed(perGroup ? groupKey : runSeed, v.id)), {}, 0, -1});
    State& s = m_states.back();
    Restart(s);
    // A manual variable starts on its first level and moves only by actions.
    if (v.policy == OVPlanVariable::kManual && Count(s) > 0) s.current = 0;
  }
}

OVRunTrialLevels::State* OVRunTrialLevels::Find(int variableId) {
  for (State& s : m_states)
    if (s.v->id == variableId) return &s;
  return nullptr;
}

const OVRunTrialLevels::State* OVRunTrialLevels::Find(int variableId) const {
  return const_cast<OVRunTrialLevels*>(this)->Find(variableId);
}

// Rewinds without drawing, so current keeps its level until the next Draw. The generator is not
// reseeded: a later shuffle continues the random stream instead of repeating the first one.
void OVRunTrialLevels::Restart(State& s) {
  s.next = 0;
  s.order.resize(Count(s));
  for (size_t i = 0; i < s.order.size(); ++i) s.order[i] = i;
  if (s.v->policy == OVPlanVariable::kRandNoRepl) s.random.Shuffle(s.order, 0, s.order.size());
}

void OVRunTrialLevels::Draw(State& s) {
  const size_t n = Count(s);
  if (n == 0) return;
  switch (s.v->policy) {
    case OVPlanVariable::kManual:
      return;
    case OVPlanVariable::kRandWithRepl:
      s.current = int(s.random.Below(n));
      return;
    case OVPlanVariable::kRandNoRepl:
      // Every level was used: shuffle again with the flag, else walk the same order again.
      if (s.next >= n) {
        if (s.v->flag)
          Restart(s);
        else
          s.next = 0;
      }
      break;
    default:
      // Sequential past the last level: back to the first with the flag, else stay on the last.
      if (s.next >= n) {
        if (!s.v->flag) return;
        s.next = 0;
      }
      break;
  }
  // With order {2, 0, 1} and next at 1, current becomes 0 and next 2. After the third draw next is
  // 3, which the end checks above catch.
  s.current = int(s.order[s.next++]);
}

void OVRunTrialLevels::BlockStarted() {
  for (State& s : m_states)
    if (s.v->restartPoint == OVPlanVariable::kAtEachBlock && s.v->policy <= OVPlanVariable::kRandNoRepl) Restart(s);
}

bool OVRunTrialLevels::TrialUses(const OVPlanTrial& trial, int variableId) {
  for (const OVPlanEvent& ev : trial.events)
    if ((ev.endTimeLimit && ev.timeLimitKind == 1 && ev.timeLimitVariableId == variableId) ||
        ev.positionVariableId == variableId || ev.colourVariableId == variableId)
      return true;
  return false;
}

void OVRunTrialLevels::TrialStarted(const OVPlanTrial& trial, bool restarted) {
  for (State& s : m_states) {
    // A trial that takes nothing from the variable leaves its sequence where it is.
    s.usedByTrial = TrialUses(trial, s.v->id);
    if (!s.usedByTrial) continue;
    const int point = s.v->restartPoint;
    const bool walks = s.v->policy <= OVPlanVariable::kRandNoRepl;
    if (!restarted) {
      // Rewinding before the draw makes a sequential variable give level 0 again. The comparisons
      // here depend on the order of the enumerators.
      if (walks && point >= OVPlanVariable::kAtEachTrial) Restart(s);
      Draw(s);
    } else if (walks && point == OVPlanVariable::kAtEachTrialAndRestart) {
      Restart(s);
      Draw(s);
    } else if (trial.newLevelOnRestart) {
      Draw(s);
    }
  }
}

int OVRunTrialLevels::LevelCount(int variableId) const {
  const State* s = Find(variableId);
  return s ? int(Count(*s)) : 0;
}

int OVRunTrialLevels::Current(int variableId) const {
  const State* s = Find(variableId);
  return s ? s->current : -1;
}

// Returns -1 for an unknown variable, before any level is drawn, or when the variable has no
// number for its level.
double OVRunTrialLevels::TimeLimitMs(int variableId) const {
  const State* s = Find(variableId);
  if (!s || s->current < 0 || size_t(s->current) >= s->v->numbers.size()) return -1;
  return s->v->numbers[size_t(s->current)];
}

bool OVRunTrialLevels::Location(int variableId, int& x, int& y) const {
  const State* s = Find(variableId);
  if (!s || s->current < 0 || size_t(s->current) >= s->v->points.size()) return false;
  x = s->v->points[size_t(s->current)].first;
  y = s->v->points[size_t(s->current)].second;
  return true;
}

bool OVRunTrialLevels::Colour(int variableId, uint32_t& rgb) const {
  const State* s = Find(variableId);
  if (!s || s->current < 0 || size_t(s->current) >= s->v->colours.size()) return false;
  rgb = s->v->colours[size_t(s->current)];
  return true;
}

std::vector<std::string> OVRunTrialLevels::SavedHeaders() const {
  std::vector<std::string> out;
  for (const State& s : m_states)
    if (s.v->saveToData) out.push_back(s.v->name);
  return out;
}

std::vector<std::string> OVRunTrialLevels::SavedValues() const {
  std::vector<std::string> out;
  for (const State& s : m_states)
    if (s.v->saveToData) {
      // A manual variable is not drawn by trials: only actions move it, so every row shows its level.
      const bool shown = s.usedByTrial || s.v->policy == OVPlanVariable::kManual;
      // An empty string holds the column's place, so the values stay aligned with SavedHeaders,
      // which applies the same saveToData test in the same order.
      out.push_back(shown && s.current >= 0 ? s.v->labels[size_t(s.current)] : std::string());
    }
  return out;
}

bool OVRunTrialLevels::MoveNext(int variableId) {
  State* s = Find(variableId);
  if (!s || Count(*s) == 0) return false;
  const int n = int(Count(*s));
  // From -1 this gives level 0. With 3 levels and current at 2, the flag wraps to 0; without it
  // the level stays 2 and the call still returns true.
  if (s->current + 1 < n)
    ++s->current;
  else if (s->v->flag)
    s->current = 0;
  return true;
}

bool OVRunTrialLevels::MovePrevious(int variableId) {
  State* s = Find(variableId);
  if (!s || Count(*s) == 0) return false;
  if (s->current > 0)
    --s->current;
  else if (s->v->flag)
    s->current = int(Count(*s)) - 1;
  return true;
}

bool OVRunTrialLevels::SetLevel(int variableId, int index) {
  State* s = Find(variableId);
  if (!s || Count(*s) == 0) return false;
  // Resolved before the range check. It uses the variable's own generator, so it also shifts that
  // variable's later random draws.
  if (index == kRandomLevel) index = int(s->random.Below(Count(*s)));
  if (index < 0 || size_t(index) >= Count(*s)) return false;
  s->current = index;
  return true;
}

}  // namespace Orvane
