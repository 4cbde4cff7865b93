/*
 * Holds the parameters of a run and carries out the operations that change them. Each State pairs
 * a planned parameter with its live value: a text, a counter, a timer or a list of trial ids,
 * depending on its type. Apply and ApplyFrom find the target by name and check that the operation
 * suits its type; the read methods turn the value into a number or a text for a given moment.
 * Times come from the caller, so the current moment must be passed in for a running timer to read
 * correctly.
 */
#include "OVRunParameters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "OVDataFile.h"

namespace Orvane {

std::vector<std::string> DynamicRuntimeEnvironment::GetVectorOfBuiltInParamNames() {
  // Every save option is switched on, so a header is reserved even when a run does not save that
  // column.
  bool all[kSaveOptionCount];
  std::fill(std::begin(all), std::end(all), true);
  std::vector<std::string> names = OVDataFile::FixedHeaderColumns(all);
  names.push_back(kListItemHeader);
  names.push_back(kCutShortHeader);
  return names;
}

bool DynamicRuntimeEnvironment::IsBuiltInParamName(const std::string& name) {
  const std::vector<std::string> names = GetVectorOfBuiltInParamNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

OVRunParameters::OVRunParameters(const std::vector<OVPlanParameter>& parameters, uint64_t seed)
    : m_random(seed ^ 0x5A17ull) {
  for (const OVPlanParameter& p : parameters) {
    // The state keeps a pointer to the caller's parameter, so that vector must outlive this object
    // and must not be resized.
    m_states.push_back(State{&p, {}, 0, 0, -1, {}});
    Reset(m_states.back());
  }
}

OVRunParameters::State* OVRunParameters::Find(const std::string& name) {
  for (State& s : m_states)
    if (s.p->name == name) return &s;
  return nullptr;
}

const OVRunParameters::State* OVRunParameters::Find(const std::string& name) const {
  return const_cast<OVRunParameters*>(this)->Find(name);
}

void OVRunParameters::Reset(State& s) {
  s.text = s.p->type == OVPlanParameter::kText ? s.p->initialText : std::string();
  s.counter = 0;
  SetCounter(s, s.p->initialCounter);
  s.timerMs = 0;
  // A negative runningSince means the timer is stopped; 0 is a valid start time.
  s.runningSince = -1;
  s.trials.clear();
}

// Counters hold 32-bit values within their bounds: sums saturate instead of wrapping.
void OVRunParameters::SetCounter(State& s, int64_t value) {
  // The bounds are applied after the 32-bit clamp, and the maximum comes last, so it wins if the
  // two bounds contradict each other.
  value = std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, value));
  if (s.p->hasMinimum) value = std::max<int64_t>(value, s.p->minimum);
  if (s.p->hasMaximum) value = std::min<int64_t>(value, s.p->maximum);
  s.counter = value;
}

int64_t OVRunParameters::Number(const State& s, double now) {
  switch (s.p->type) {
    case OVPlanParameter::kCounter:
      return s.counter;
    case OVPlanParameter::kTimer:
      // A timer with 500 ms stored, running since 1000, reads 750 at 1250.7: the fraction is
      // dropped.
      return int64_t(std::floor(s.timerMs + (s.runningSince >= 0 ? now - s.runningSince : 0)));
    case OVPlanParameter::kCollection:
      return int64_t(s.trials.size());
    default: {
      // A text or response that reads as a whole number counts as that number, else 0.
      char* end = nullptr;
      const long long v = std::strtoll(s.text.c_str(), &end, 10);
      // The whole text must be consumed: "12" gives 12, while "12a" and an empty text give 0.
      return end && *end == '\0' && !s.text.empty() ? v : 0;
    }
  }
}

bool OVRunParameters::Apply(const std::string& name, int operation, const std::string& text, int number,
                            const Moment& at) {
  // An unknown name, or an operation that does not suit the type, returns false and leaves the
  // value as it was.
  State* s = Find(name);
  if (!s) return false;
  const int type = s->p->type;
  auto is = [&](int t) { return type == t; };
  switch (operation) {
    case kReset:
      Reset(*s);
      return true;
    case kSetText:
      if (!is(OVPlanParameter::kText)) return false;
      s->text = text;
      return true;
    case kAppendText:
      if (!is(OVPlanParameter::kText)) return false;
      s->text += text;
      return true;
    case kStoreTypedText:
      if (!is(OVPlanParameter::kText)) return false;
      s->text = at.typedText;
      return true;
    case kStoreResponse:
      if (!is(OVPlanParameter::kResponse)) return false;
      s->text = at.response;
      return true;
    case kSetCounter:
      if (!is(OVPlanParameter::kCounter)) return false;
      SetCounter(*s, number);
      return true;
    case kIncrement:
      if (!is(OVPlanParameter::kCounter)) return false;
      // The sum is formed in 64 bits, so 2147483647 + 1 reaches SetCounter intact and is clamped
      // there.
      SetCounter(*s, s->counter + number);
      return true;
    case kDecrement:
      if (!is(OVPlanParameter::kCounter)) return false;
      SetCounter(*s, s->counter - number);
      return true;
    case kRandomCounter:
      // Only a counter with both bounds has a range to draw from.
      if (!is(OVPlanParameter::kCounter) || !s->p->hasMinimum || !s->p->hasMaximum || s->p->minimum > s->p->maximum)
        return false;
      // The width is computed in 64 bits because the full 32-bit range would overflow an int.
      // Bounds 1 and 6 give Below(6), which is 0 to 5, and so a counter from 1 to 6.
      SetCounter(*s, s->p->minimum + int64_t(m_random.Below(uint64_t(int64_t(s->p->maximum) - s->p->minimum + 1))));
      return true;
    case kAddTrial:
      if (!is(OVPlanParameter::kCollection) || at.trialId < 0) return false;
      // With a limit of 3, adding trial 4 to 1, 2, 3 leaves 2, 3, 4; a limit of 0 leaves the
      // collection empty. The same trial may be in it more than once.
      s->trials.push_back(at.trialId);
      // A full collection keeps its newest trials.
      if (s->p->sizeLimit >= 0)
        while (s->trials.size() > size_t(s->p->sizeLimit)) s->trials.pop_front();
      return true;
    case kStartTimer:
      if (!is(OVPlanParameter::kTimer)) return false;
      // Starting a running timer changes nothing, so the time since its first start is not lost.
      if (s->runningSince < 0) s->runningSince = at.now;
      return true;
    case kPauseTimer:
      if (!is(OVPlanParameter::kTimer)) return false;
      // The elapsed stretch is added to the stored time before the start mark is cleared. Pausing
      // a stopped timer adds nothing.
      if (s->runningSince >= 0) s->timerMs += at.now - s->runningSince;
      s->runningSince = -1;
      return true;
    default:
      return false;
  }
}

bool OVRunParameters::ApplyFrom(const std::string& target, int operation, const std::string& source, const Moment& at) {
  const State* from = Find(source);
  if (!from) return false;
  switch (operation) {
    case kSetText:
    case kAppendText:
      return Apply(target, operation, ValueText(source, at.now), 0, at);
    case kSetCounter:
    case kIncrement:
    case kDecrement: {
      // A timer or a text can read as a number beyond 32 bits, so it is clamped before it is
      // narrowed to the int that Apply takes.
      const int64_t v = std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, Number(*from, at.now)));
      return Apply(target, operation, std::string(), int(v), at);
    }
    default:
      return false;
  }
}

std::string OVRunParameters::ValueText(const std::string& name, double now) const {
  const State* s = Find(name);
  if (!s) return std::string();
  switch (s->p->type) {
    case OVPlanParameter::kText:
    case OVPlanParameter::kResponse:
      return s->text;
    default:
      return std::to_string(Number(*s, now));
  }
}

int OVRunParameters::TypeOf(const std::string& name) const {
  const State* s = Find(name);
  return s ? s->p->type : -1;
}

int64_t OVRunParameters::NumberOf(const std::string& name, double now) const {
  const State* s = Find(name);
  return s ? Number(*s, now) : 0;
}

// A negative sizeLimit means no limit, so such a collection is not full at any size.
bool OVRunParameters::Full(const std::string& name) const {
  const State* s = Find(name);
  return s && s->p->type == OVPlanParameter::kCollection && s->p->sizeLimit >= 0 &&
         s->trials.size() >= size_t(s->p->sizeLimit);
}

std::vector<int> OVRunParameters::Trials(const std::string& name) const {
  const State* s = Find(name);
  return s ? std::vector<int>(s->trials.begin(), s->trials.end()) : std::vector<int>();
}

std::vector<std::string> OVRunParameters::SavedHeaders() const {
  std::vector<std::string> out;
  for (const State& s : m_states)
    if (s.p->saveToData) out.push_back(s.p->name);
  return out;
}

std::vector<std::string> OVRunParameters::SavedValues(double now) const {
  std::vector<std::string> out;
  // This walks the states in the same order and with the same filter as SavedHeaders, which keeps
  // each value under its header.
  for (const State& s : m_states)
    if (s.p->saveToData) out.push_back(ValueText(s.p->name, now));
  return out;
}

}  // namespace Orvane
