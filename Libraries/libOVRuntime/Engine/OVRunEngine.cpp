#include "OVRunEngine.h"
#include "OVRunPriority.h"

#include "EngineText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <ctime>
#include <memory>
#include <sys/prctl.h>
#include <time.h>

#include "OrvaneSDK/OVLog.h"
#include <wx/log.h>
#include "OrvaneSDK/OVTimer.h"

namespace Orvane {

using EngineText::Ms;
using EngineText::TimerMs;

namespace {
// A line of the event log, built only when a log takes it: the run stays cheap without one.
template <class MakeLine>
void LogRun(MakeLine make) {
  if (OrvaneSDK::IsUserDebugLogOn()) OVLogUserDebug(wxString::FromUTF8(make()));
}

// Start-up and shut-down are timed from outside against the system's monotonic clock; the
// lines are held while the run lasts, so they carry their times. Traced only when asked for.
bool g_firstOnsetTraced = false;
void TraceOnMonotonicClock(IOVRunClock& clock, const char* what, double runMs) {
  if (!wxLog::IsAllowedTraceMask("orvane")) return;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const double monotonic = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6 + runMs - clock.Now();
  wxLogTrace("orvane", "%s at %.3f ms on the monotonic clock.", what, monotonic);
}

// The timing lines of a run reach their files at trial ends, not between stimuli.
class HoldLogLines {
 public:
  HoldLogLines() { OrvaneSDK::HoldUserDebugLines(true); }
  ~HoldLogLines() { OrvaneSDK::HoldUserDebugLines(false); }
  HoldLogLines(const HoldLogLines&) = delete;
  HoldLogLines& operator=(const HoldLogLines&) = delete;
};

}  // namespace

OVMonotonicRunClock::OVMonotonicRunClock() {
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);  // short sleeps end on time
}

double OVMonotonicRunClock::Now() { return TimerMs(); }

double OVMonotonicRunClock::SpinMarginMs() { return OVTimer::SpinMarginMs(); }

void OVMonotonicRunClock::Wait(double deadline, double pollMs) {
  double now = Now();
  double left = deadline - now;
  if (left <= 0) return;
  // Sleep while the deadline is far; spin through the last stretch, where the kernel's wake-up
  // latency would make us late.
  if (left > pollMs + SpinMarginMs()) {
    double s = pollMs;
    timespec ts{time_t(s / 1000), long(std::fmod(s, 1000.0) * 1e6)};
    nanosleep(&ts, nullptr);
    return;
  }
  if (left > SpinMarginMs()) {
    double s = left - SpinMarginMs();
    timespec ts{time_t(s / 1000), long(std::fmod(s, 1000.0) * 1e6)};
    nanosleep(&ts, nullptr);
    return;
  }
  while (Now() < deadline) {
  }
}

OVRunEngine::OVRunEngine(const OVRunPlan& plan, IOVRunDevices& devices, IOVRunClock& clock)
    : m_plan(plan), m_dev(devices), m_clock(clock) {}

bool OVRunEngine::IsCorrect(const OVCorrectSpec& spec, const OVRunResponse& r) {
  switch (spec.kind) {
    case kCorrectAnyResponse:
      return true;
    case kCorrectNoResponse:
      return false;
    default:
      return spec.responseIds.count(r.responseId) > 0;
  }
}

int OVRunEngine::Score(const OVCorrectSpec& spec, const OVRunResponse* r, bool earlierIncorrect) {
  if (!r) return spec.kind == kCorrectNoResponse ? kCodeCorrect : kCodeNoResponse;
  if (!IsCorrect(spec, *r)) return kCodeIncorrect;
  return earlierIncorrect ? kCodeSelfCorrect : kCodeCorrect;
}

bool OVRunEngine::ConditionHolds(const OVPlanEvent& ev, const OVPlanFeedback& fb, const OVEventOutcome& o) {
  switch (fb.condition) {
    case kFbCorrect:
      return o.code == kCodeCorrect || o.code == kCodeSelfCorrect;
    case kFbIncorrect:
      return o.code == kCodeIncorrect;
    case kFbNoResponseInTime:
      return !o.responded && ev.endTimeLimit && o.endedByTimeLimit;
    case kFbTooSlow:
      return o.responded && o.rt > fb.thresholdMs;
    case kFbTooQuick:
      return o.responded && o.rt < fb.thresholdMs;
    case kFbAlways:
      return true;
    case kFbGivenResponse:
      return o.responded && o.response.responseId == fb.responseId;
    case kFbAnyResponse:
      return o.responded;
    default:
      return false;
  }
}

const OVCorrectSpec& OVRunEngine::CorrectSpecFor(const OVPlanEvent& ev) {
  static const OVCorrectSpec anyResponse;
  if (ev.responseBasis == kBasisEvent) return ev.correct;
  if (ev.responseBasis == kBasisTag) {
    // Scored by the tag this presentation carries: the shown item's (or its sublist's) or the event's.
    auto tag = ev.tags.find(ev.correctTagSetId);
    auto it = tag == ev.tags.end() ? ev.correctByTag.end() : ev.correctByTag.find(tag->second);
    return it == ev.correctByTag.end() ? anyResponse : it->second;
  }
  // A list event's presentation is scored by the correct responses of the item it shows.
  auto it = ev.correctByKey.find(ev.listItemId);
  return it == ev.correctByKey.end() ? anyResponse : it->second;
}

std::string OVRunEngine::CorrectResponsesText(const OVCorrectSpec& spec) const {
  if (spec.kind == kCorrectAnyResponse) return "(any)";
  if (spec.kind == kCorrectNoResponse) return "(no response)";
  std::string s;
  for (const auto& r : m_plan.responses)  // experiment order, so the text is stable
    if (spec.responseIds.count(r.id)) s += (s.empty() ? "" : ";") + r.name;
  return s;
}

void OVRunEngine::Fail(const std::string& error) {
  m_result.error = error;
  throw Abort();
}

void OVRunEngine::NoteRepeat(const std::string& source, const std::string& what) {
  if (++m_unansweredRepeats < kMaxUnansweredRepeats) return;
  const std::string text = (source.empty() ? std::string("A loop") : source) + " presented " + what + " again " +
                           std::to_string(kMaxUnansweredRepeats) + " times in a row without a response";
  if (m_unattended) Fail(text + "; nobody is there to end it, so the run stops.");
  if (m_toldOfLoop) return;
  m_toldOfLoop = true;
  LogRun([&] { return text + "."; });
  // Held back while the run goes on, and shown when it ends.
  wxLogWarning("%s", wxString::FromUTF8(text + "; the run went on until Escape."));
}

void OVRunEngine::CheckCancel() {
  std::string lost;
  if (m_dev.DeviceLost(lost)) Fail(lost);
  if (m_dev.CancelRequested()) {
    m_result.cancelled = true;
    throw Abort();
  }
}

void OVRunEngine::WaitUntil(double deadline) {
  for (;;) {
    CheckCancel();
    OVRunResponse r;
    while (m_open.active && TakeInput(nullptr, r)) {
    }  // no event of its own takes input now
    if (m_clock.Now() >= deadline) return;
    PollLateVerdicts(deadline);
    m_clock.Wait(deadline, PollIntervalMs());
  }
}

// A parameter's column holds its value once the trial's feedback and rules have run, so a
// counter they change shows its new value in that trial's rows.
void OVRunEngine::ReleaseHeldRows() {
  SettleOpenEvent(false);
  m_lateRows.clear();
  if (m_heldRows.empty()) return;
  const std::vector<std::string> values = m_params->SavedValues(m_clock.Now());
  for (OVDataRow& row : m_heldRows) {
    row.extra.insert(row.extra.end(), values.begin(), values.end());
    m_data.AddRow(row);
  }
  m_heldRows.clear();
}

// A stimulus that played on past its event and was not heard whole: its row, where it has not yet
// been written, is marked as a stimulus the event waited for would have been.
void OVRunEngine::ApplyLateVerdicts(bool final) {
  for (const OVLateVerdict& v : m_dev.TakeLateVerdicts(final)) {
    auto held = m_lateRows.find(v.number);
    if (held != m_lateRows.end()) {
      OVDataRow& row = m_heldRows[held->second];
      if (v.notHeard) row.cumulativeMs = std::numeric_limits<double>::quiet_NaN();
      row.cutShort = !v.notHeard;
    }
    // The event still being presented takes it into its outcome, and so into its row.
    const bool presenting = v.number == m_presentingLate;
    if (presenting) m_verdictWhilePresenting = v;
    const bool written = held == m_lateRows.end() && !presenting;
    LogRun([&] {
      return "The event \"" + v.event + "\" of the trial \"" + v.trial + "\": " +
             (v.notHeard ? "The stimulus did not start: it was not heard or seen, and the event has no onset."
                         : "The stimulus was cut short: it was not heard whole.") +
             (written ? " Its row was written before this was known." : "");
    });
  }
}

void OVRunEngine::LetLateStimuliPlayOut() {
  const double kLongestMs = 2000.0;
  const double until = m_clock.Now() + kLongestMs;
  while (m_dev.LateVerdictsPending() && m_clock.Now() < until) {
    CheckCancel();
    ApplyLateVerdicts(false);
    m_clock.Wait(std::min(until, m_clock.Now() + 5.0), PollIntervalMs());
  }
}

void OVRunEngine::PollLateVerdicts(double nextAt) {
  const double kRoomMs = 3.0;  // far more than a verdict that does not wait takes
  const double now = m_clock.Now();
  if (nextAt - now < kRoomMs || now - m_lastLatePoll < 1.0) return;
  m_lastLatePoll = now;
  ApplyLateVerdicts(false);
}

void OVRunEngine::EndTrialData() {
  // Rows of an earlier trial still waiting: their last event's limit comes before this trial's end.
  if (m_open.active && m_rowsOfEndedTrials > 0) SettleOpenEvent(true);
  // The data file failed as that trial's rows were written: the run stops at this trial's end.
  if (!m_dataError.empty()) Fail(m_dataError);
  if (m_open.active) {
    // The trial's last event still takes input: its rows are written once that is settled, with
    // the parameter values they have now.
    const std::vector<std::string> values = m_params->SavedValues(m_clock.Now());
    for (OVDataRow& row : m_heldRows) row.extra.insert(row.extra.end(), values.begin(), values.end());
    m_rowsOfEndedTrials = m_heldRows.size();
    // A data file that went away stops the run here, as it would once the rows were written.
    std::string err;
    if (!m_data.StillInPlace(err)) Fail(err);
    return;
  }
  ReleaseHeldRows();
  std::string err;
  if (!m_data.EndTrial(err)) Fail(err);
  if (OrvaneSDK::IsUserDebugLogOn()) OrvaneSDK::FlushUserDebugLines();
}

namespace {
// No lead is longer: a presentation that took longer was a stall, not what the next one needs.
constexpr double kMostLeadMs = 50.0;

void Keep(std::vector<double>& kept, size_t& next, double ms) {
  const size_t kKept = 9;
  if (kept.size() < kKept)
    kept.push_back(ms);
  else
    kept[next++ % kKept] = ms;
}

// The figure a share `q` of the recent ones is below (0.5: the median).
double QuantileOf(std::vector<double> v, double q) {
  const size_t at = std::min(v.size() - 1, size_t(double(v.size()) * q));
  std::nth_element(v.begin(), v.begin() + long(at), v.end());
  return v[at];
}
}  // namespace

void OVRunEngine::NotePresentLatency(int kind, double ms) {
  if (!(ms >= 0)) return;  // an onset stamped before the call (a custom onset) says nothing
  ms = std::min(ms, kMostLeadMs);
  Keep(m_presentLatencies.kept, m_presentLatencies.next, ms);
  Latencies& own = m_latenciesOf[kind];
  Keep(own.kept, own.next, ms);
}

void OVRunEngine::NoteLeadNeeded(int afterKind, double ms) {
  if (std::isnan(ms)) return;
  ms = std::max(-kMostLeadMs, std::min(ms, kMostLeadMs));
  Keep(m_leadsNeeded.kept, m_leadsNeeded.next, ms);
  Latencies& after = m_leadsNeededAfter[afterKind];
  Keep(after.kept, after.next, ms);
}

double OVRunEngine::LeadAfterMs(int endingKind) {
  auto after = m_leadsNeededAfter.find(endingKind);
  const Latencies* known = after != m_leadsNeededAfter.end() ? &after->second : &m_leadsNeeded;
  if (known->kept.empty()) {
    // Before any event has been followed by another: what presenting takes.
    const double frame = m_dev.FramePeriodMs();
    if (frame > 0) return frame / 2;
    return m_presentLatencies.kept.empty() ? 0 : QuantileOf(m_presentLatencies.kept, 0.5);
  }
  // What most needed (the upper quartile, where one more stall does not count): ending a little
  // early costs nothing, as the event keeps taking input to its limit and the next stimulus waits
  // for its due moment.
  return std::max(0.0, std::min(QuantileOf(known->kept, 0.75), kMostLeadMs));
}

double OVRunEngine::AskLeadMs(int kind) {
  const double frame = m_dev.FramePeriodMs();
  if (frame > 0) return frame / 2;  // the flush then waits for the frame nearest the due moment
  auto known = m_latenciesOf.find(kind);
  if (known == m_latenciesOf.end() || known->second.kept.empty()) return 0;
  return *std::min_element(known->second.kept.begin(), known->second.kept.end());
}

double OVRunEngine::PresentLeadMs(double limitMs, int endingKind) {
  if (!(limitMs > 0)) return 0;
  // Never more than half of the event.
  return std::min(LeadAfterMs(endingKind), limitMs / 2);
}

double OVRunEngine::HandBackAheadMs(int endingKind) {
  // A presentation that took longer than this was a stall, not what the next one will take.
  const double kMostMs = 20.0;
  return std::min(LeadAfterMs(endingKind), kMostMs);
}

void OVRunEngine::Pause(const std::string& message) {
  SettleOpenEvent(true);  // its input is not the pause's
  m_nextDue = std::numeric_limits<double>::quiet_NaN();
  m_dueByPacing = false;
  m_dev.ShowPause(message);
  const double endAt =
      m_plan.pauseTimeoutMs > 0 ? m_clock.Now() + m_plan.pauseTimeoutMs : std::numeric_limits<double>::infinity();
  OVRunResponse r;
  for (;;) {
    CheckCancel();
    if (m_dev.PollResponse(nullptr, r) || m_clock.Now() >= endAt) break;
    PollLateVerdicts(endAt);
    m_clock.Wait(std::min(endAt, m_clock.Now() + PollIntervalMs()), PollIntervalMs());
  }
  m_dev.EndPause();
}

OVRunResult OVRunEngine::Run() {
  m_result = OVRunResult();
  m_open = OpenEvent();
  m_rowsOfEndedTrials = 0;
  m_dataError.clear();
  m_pauseOwed.reset();
  g_firstOnsetTraced = false;
  m_result.seed = m_plan.seed ? m_plan.seed : OVRunOrder::SeedFromClock();
  uint64_t groupKey = uint64_t(int64_t(m_plan.who.groupId)) ^ std::hash<std::string>()(m_plan.who.group);
  OVRunOrder order(m_result.seed, groupKey);
  m_order = &order;
  OVRunTrialLevels levels(m_plan.variables, m_result.seed, groupKey);
  m_levels = &levels;
  OVRunParameters params(m_plan.parameters, m_result.seed);
  m_params = &params;

  std::string err;
  m_extraColumns = m_dev.ExtraColumns();
  if (!m_dataPath.empty()) {
    std::vector<std::string> headers;
    m_listItemColumn = PlanUsesLists();
    if (m_listItemColumn) headers.push_back(kListItemHeader);
    for (const OVExtraColumn& c : m_extraColumns) headers.push_back(c.header);
    for (const OVTagSetColumn& c : m_plan.tagSetColumns) headers.push_back(c.header);
    for (const std::string& h : levels.SavedHeaders()) headers.push_back(h);
    for (const std::string& h : params.SavedHeaders()) headers.push_back(h);
    m_data.SetExtraColumns(headers);
    m_data.SetCutShortColumn(m_dev.StimuliMayBeCutShort());
    if (!m_data.Open(m_dataPath, m_plan.saveOptions, err)) {
      m_result.error = err;
      return m_result;
    }
  }
  bool started = false;
  OVRunPriority priority;
  HoldLogLines holdLog;
  try {
    if (!m_dev.StartRun(err)) Fail(err);
    started = true;
    m_runStart = m_clock.Now();
    LogRun([&] {
      return "Run started: participant \"" + m_plan.who.participant + "\", group \"" + m_plan.who.group +
             "\", session \"" + m_plan.who.session + "\"";
    });
    m_rules->AttachRunState(&levels, &params);
    m_rules->RunStarted(m_clock, m_dev);
    RunBlocks();
    SettleOpenEvent(true);
    if (!m_dataError.empty()) Fail(m_dataError);
    LetLateStimuliPlayOut();
    m_result.complete = true;
  } catch (const Abort&) {
  } catch (const std::exception& e) {
    m_result.error = e.what();
  }
  if (m_open.active) {
    FinishOpenEvent();  // with what it took
    if (m_result.error.empty() && !m_result.cancelled && !m_dataError.empty()) m_result.error = m_dataError;
  }
  if (started) {
    ApplyLateVerdicts(true);  // of what was due of a stimulus still playing
    m_dev.EndRun();
  }
  LogRun([&] {
    return m_result.complete    ? std::string("Run ended normally.")
           : m_result.cancelled ? std::string("Run cancelled by the participant.")
                                : "Run stopped: " + m_result.error;
  });
  std::string ferr;
  ReleaseHeldRows();  // rows of a trial the run stopped in keep what they had
  if (m_data.IsOpen() && !m_data.Finish(m_result.complete, ferr)) {
    m_result.complete = false;
    if (m_result.error.empty()) m_result.error = ferr;
  }
  if (!m_dataPath.empty()) TraceOnMonotonicClock(m_clock, "Data file closed", m_clock.Now());
  m_result.dataPath = m_data.CurrentPath();
  m_order = nullptr;
  m_levels = nullptr;
  m_params = nullptr;
  return m_result;
}

const OVPlanBlock* OVRunEngine::FindBlock(int id) const {
  for (const auto* list : {&m_plan.blocks, &m_plan.ruleBlocks})
    for (const auto& b : *list)
      if (b.id == id) return &b;
  return nullptr;
}

const OVPlanEvent* OVRunEngine::FindEvent(int id) const {
  for (const auto& e : m_plan.ruleEvents)
    if (e.id == id) return &e;
  for (const auto& b : m_plan.blocks)
    for (const auto& t : b.trials)
      for (const auto& e : t.events)
        if (e.id == id) return &e;
  return nullptr;
}

// The blocks in the group's order, with the jumps rules ask for: repeat, go back, present.
void OVRunEngine::RunBlocks() {
  const unsigned kMaxJumps = 1000;
  size_t next = 0;                        // position in the group's order
  const OVPlanBlock* inserted = nullptr;  // a block rules asked to present next
  int blockNumber = 0;
  while (inserted || next < m_plan.blocks.size()) {
    CheckCancel();
    const OVPlanBlock& block = inserted ? *inserted : m_plan.blocks[next];
    const bool wasInserted = inserted != nullptr;
    inserted = nullptr;
    if (!m_rules->PresentBlock(block)) {
      if (!wasInserted) ++next;
      continue;
    }
    OVFlow f = RunBlock(block, ++blockNumber);
    if (f == OVFlow::Continue || f == OVFlow::EndBlock) f = m_rules->AfterBlock(block);
    m_eventsInTrial = 0;  // events a block's rules present belong to no trial
    PresentRuleEvents(block, blockNumber, nullptr, 0);
    if (f == OVFlow::EndRun) return;
    const bool jump = f == OVFlow::RepeatBlock || f == OVFlow::PreviousBlock || f == OVFlow::PresentBlock;
    if (jump && ++m_jumpsWithoutTrial > kMaxJumps)
      Fail("The rules moved between blocks " + std::to_string(kMaxJumps) +
           " times without presenting a trial (last in the block \"" + block.name + "\"); the run stops.");
    if (jump) NoteRepeat(m_rules->FlowSource(), "blocks (last after the block \"" + block.name + "\")");
    if (f == OVFlow::RepeatBlock) {
      if (wasInserted) inserted = &block;
      continue;
    }
    if (!wasInserted) ++next;
    if (f == OVFlow::PreviousBlock) {
      // The block before the one that asked in the group's order; the first block has none.
      if (next >= 2) next -= 2;
    } else if (f == OVFlow::PresentBlock) {
      inserted = FindBlock(m_rules->FlowTarget());
      if (!inserted) Fail("A rule of the block \"" + block.name + "\" presents a block that is not in the run.");
    }
  }
}

void OVRunEngine::PresentRuleEvents(const OVPlanBlock& block, int blockNumber, const OVPlanTrial* trial,
                                    int trialNumber) {
  const unsigned kMaxDepth = 16;
  std::vector<int> ids = m_rules->TakeEventsToPresent();
  if (ids.empty()) return;
  if (++m_ruleEventDepth > kMaxDepth)
    Fail("Events presented by rules kept presenting further events (more than " + std::to_string(kMaxDepth) +
         " in a chain, last in the block \"" + block.name + "\"); the run stops.");
  for (int id : ids) {
    const OVPlanEvent* ev = FindEvent(id);
    if (!ev) Fail("A rule presents an event that is not in the run.");
    OVPlanTrial host;
    host.id = trial ? trial->id : 0;
    host.name = trial ? trial->name : std::string();
    host.events = {*ev};
    std::string err;
    if (!m_dev.StartTrial(host, {0}, err)) Fail(err);
    double rtZero = 0;
    try {
      RunEvent(block, blockNumber, host, trialNumber, host.events[0], ++m_eventsInTrial, rtZero, true, true);
    } catch (...) {
      m_dev.EndTrial(host);
      std::string ignored;
      ReleaseHeldRows();
      m_data.EndTrial(ignored);
      throw;
    }
    m_dev.EndTrial(host);
    EndTrialData();
    PresentRuleEvents(block, blockNumber, trial, trialNumber);
  }
  --m_ruleEventDepth;
}

OVPlanTrial OVRunEngine::WithListItems(const OVPlanTrial& trial, const std::vector<size_t>& items) {
  OVPlanTrial shown = trial;
  for (OVPlanEvent& ev : shown.events) {
    if (ev.listIndex < 0 || size_t(ev.listIndex) >= items.size()) continue;
    const OVPlanList& list = trial.lists[size_t(ev.listIndex)];
    const size_t at = items[size_t(ev.listIndex)];
    if (at >= list.items.size()) continue;
    const OVPlanListItem& item = list.items[at];
    auto slot = item.slotByEvent.find(ev.id);
    if (slot != item.slotByEvent.end()) ev.slot = slot->second;
    ev.listItemId = item.id;
    ev.listItem = item.label;
    for (const auto& tag : item.tags) ev.tags[tag.first] = tag.second;  // the item's tag before the event's
    // The sublist's tag is the run's random design, so it wins over a tag typed for the item.
    const int sublist = m_order->SublistOfItems(list)[at];
    if (sublist >= 0 && list.sublists[size_t(sublist)].tagSetId)
      ev.tags[list.sublists[size_t(sublist)].tagSetId] = list.sublists[size_t(sublist)].tag;
  }
  return shown;
}

bool OVRunEngine::PlanUsesLists() const {
  for (const auto* blocks : {&m_plan.blocks, &m_plan.ruleBlocks})
    for (const OVPlanBlock& b : *blocks)
      for (const OVPlanTrial& t : b.trials)
        if (!t.lists.empty()) return true;
  return false;
}

OVFlow OVRunEngine::RunTrialWithRules(const OVPlanBlock& block, int blockNumber, const OVPlanTrial& trial,
                                      unsigned& presented) {
  unsigned restarts = 0;
  bool restarted = false;
  for (;;) {
    CheckCancel();
    m_jumpsWithoutTrial = 0;
    m_levels->TrialStarted(trial, restarted);
    m_rules->TrialStarted(trial);
    OVFlow f = RunTrial(block, blockNumber, trial, int(++presented));
    if (m_rules->OutcomesSteerTheRun()) SettleOpenEvent(true);
    m_rules->TrialEnded(trial);
    if (f == OVFlow::Continue || f == OVFlow::EndTrial) f = m_rules->AfterTrial(trial);
    EndTrialData();
    PresentRuleEvents(block, blockNumber, &trial, int(presented));
    const bool restart = f == OVFlow::RestartTrial && !(trial.limitRestarts && restarts >= trial.restartLimit);
    if (restart || f == OVFlow::RepeatTrial) NoteRepeat(m_rules->FlowSource(), "the trial \"" + trial.name + "\"");
    if (restart) {
      ++restarts;
      restarted = true;
      continue;
    }
    restarted = false;
    if (f == OVFlow::RepeatTrial) continue;
    if (f == OVFlow::RestartTrial || f == OVFlow::EndTrial) f = OVFlow::Continue;
    return f;
  }
}

OVFlow OVRunEngine::RunBlock(const OVPlanBlock& block, int blockNumber) {
  const double blockStart = m_clock.Now();
  m_rules->BlockStarted(block);
  m_levels->BlockStarted();
  LogRun([&] { return "Block " + std::to_string(blockNumber) + ": " + block.name; });
  const double limitMs = block.TimeLimitMs();
  unsigned presented = 0;  // every presentation, restarts included (the data's TrialNumber)
  unsigned trials = 0;     // what the trial limit and the pauses count: restarts are not trials
  const unsigned long long passes = block.loopMode == kLoopNTimes    ? block.loopCount
                                    : block.loopMode == kLoopForever ? ~0ull
                                                                     : 1;
  for (unsigned long long pass = 0; pass < passes; ++pass) {
    if (pass > 0 && block.loopMode == kLoopForever)
      NoteRepeat("The block \"" + block.name + "\", which loops forever,", "its trials");
    auto seq = m_order->TrialSequence(block);
    if (seq.empty()) break;
    bool anyShown = false;
    std::map<size_t, std::vector<std::vector<size_t>>> listItems;  // this pass's, by trial
    for (const auto& slot : seq) {
      if (block.timeLimitOn && m_clock.Now() - blockStart >= limitMs) return OVFlow::EndBlock;
      if (block.trialLimitOn && trials >= block.trialLimit) return OVFlow::EndBlock;
      const OVPlanTrial& trial = block.trials[slot.trial];
      if (!m_rules->PresentTrial(block, trial, slot.presentation)) continue;
      // A pause owed after the block before's last trial comes before this block's first.
      if (m_pauseOwed) {
        const std::string message = *m_pauseOwed;
        m_pauseOwed.reset();
        Pause(message);
      }
      anyShown = true;
      ++trials;
      // After every N trials, also the block's last: the pause comes before the next trial the
      // run presents, so a run's end waits for none.
      if (block.pauseOn && block.pauseEvery > 0 && trials % block.pauseEvery == 0) m_pauseOwed = block.pauseMessage;
      OVFlow f;
      if (trial.lists.empty()) {
        f = RunTrialWithRules(block, blockNumber, trial, presented);
      } else {
        auto items = listItems.find(slot.trial);
        if (items == listItems.end()) items = listItems.emplace(slot.trial, m_order->ListItems(trial)).first;
        static const std::vector<size_t> none;
        const auto& these = slot.presentation < items->second.size() ? items->second[slot.presentation] : none;
        f = RunTrialWithRules(block, blockNumber, WithListItems(trial, these), presented);
      }
      if (f != OVFlow::Continue) return f;
    }
    if (!anyShown) break;  // a loop that would present nothing must not spin forever
  }
  return OVFlow::Continue;
}

OVFlow OVRunEngine::RunTrial(const OVPlanBlock& block, int blockNumber, const OVPlanTrial& trial, int trialNumber) {
  // A paced trial sets when the next one starts; it is never cut short to keep that time.
  if (!std::isnan(m_nextTrialAt) && m_clock.Now() < m_nextTrialAt) {
    m_dev.ShowPendingDrawing();  // the screen between trials is the erased one
    WaitUntil(m_nextTrialAt);
    m_nextDue = m_nextTrialAt;
    m_dueByPacing = true;
  }
  auto order = m_order->EventOrder(trial);
  // Events placed or inked by a trial variable take the trial's level before they prepare their drawing.
  for (const OVPlanEvent& ev : trial.events) {
    if (ev.positionVariableId >= 0) {
      int x = 0, y = 0;
      const bool has = m_levels->Location(ev.positionVariableId, x, y);
      m_dev.PlaceEvent(ev, has, x, y);
    }
    if (ev.colourVariableId >= 0) {
      uint32_t rgb = 0;
      const bool has = m_levels->Colour(ev.colourVariableId, rgb);
      m_dev.ColourEvent(ev, has, rgb);
    }
  }
  std::string err;
  if (!m_dev.StartTrial(trial, order, err)) Fail(err);
  const double started = m_clock.Now();
  m_nextTrialAt = trial.pacing && trial.pacingIntervalMs > 0 ? started + trial.pacingIntervalMs
                                                             : std::numeric_limits<double>::quiet_NaN();
  LogRun([&] { return "\tTrial " + std::to_string(trialNumber) + ": " + trial.name; });
  OVFlow flow = OVFlow::Continue;
  double rtZero = 0;
  m_eventsInTrial = 0;
  try {
    int n = 0;
    for (size_t idx : order) {
      m_eventsInTrial = ++n;
      flow = RunEvent(block, blockNumber, trial, trialNumber, trial.events[idx], n, rtZero, n == 1,
                      size_t(n) == order.size());
      if (flow != OVFlow::Continue) break;
    }
  } catch (...) {
    SettleOpenEvent(false);  // with what it took: the run stops
    ApplyLateVerdicts(true);  // what was due of a stimulus still playing, before the rows go
    m_dev.EndTrial(trial);
    std::string ignored;
    ReleaseHeldRows();
    m_data.EndTrial(ignored);  // keep the events of the interrupted trial
    throw;
  }
  if (!m_open.active) ApplyLateVerdicts(false);  // before its rows are written (else as they are)
  m_dev.EndTrial(trial);  // its rows are written once its rules have run
  return flow;
}

bool OVRunEngine::Tally::Add(const OVPlanEvent& ev, const OVCorrectSpec& spec, OVEventOutcome& o,
                             const OVRunResponse& r) {
  o.all.push_back(r);
  const int cur = int(o.all.size()) - 1;
  const bool correct = IsCorrect(spec, r);
  if (correct && firstCorrect < 0) {
    firstCorrect = cur;
    incorrectBeforeFirstCorrect = incorrectBefore;
  }
  if (!correct) incorrectBefore = true;
  if (ev.endAnyResponse || (ev.endCorrectResponse && correct)) {
    decisive = cur;
    return true;
  }
  return false;
}

void OVRunEngine::Tally::Decide(const OVCorrectSpec& spec, OVEventOutcome& o, bool endedByResponse) {
  if (!endedByResponse && !o.all.empty()) decisive = firstCorrect >= 0 ? firstCorrect : 0;
  if (decisive >= 0) {
    o.responded = true;
    o.response = o.all[size_t(decisive)];
    o.rt = o.response.time - o.rtZero;
    const bool before = decisive == firstCorrect ? incorrectBeforeFirstCorrect : incorrectBefore;
    o.code = Score(spec, &o.response, before);
  } else {
    o.code = Score(spec, nullptr, false);
  }
}

bool OVRunEngine::TakeInput(const OVPlanEvent* current, OVRunResponse& r) {
  for (;;) {
    const OVPlanEvent* polled = current ? current : m_open.active ? &m_open.ev : nullptr;
    if (polled && m_dev.PollResponse(polled, r)) {
      if (m_open.active && r.time < m_open.deadline) {
        GiveToOpenEvent(r);
        continue;
      }
      if (current) return true;
      continue;  // came between events
    }
    if (!m_open.active) return false;
    if (m_open.caughtUp) {
      FinishOpenEvent();
      return false;
    }
    if (m_clock.Now() < m_open.deadline) return false;
    // Whatever reached the machine before the limit is now in the inputs' queues.
    m_dev.TakeWaitingInput();
    m_open.caughtUp = true;
  }
}

void OVRunEngine::GiveToOpenEvent(const OVRunResponse& r) {
  if (m_open.endedByResponse || r.time < m_open.o.onset) return;
  m_unansweredRepeats = 0;  // someone is there
  if (m_open.tally.Add(m_open.ev, m_open.spec, m_open.o, r)) {
    m_open.endedByResponse = true;
    m_open.o.endedByTimeLimit = false;
  }
}

void OVRunEngine::FinishOpenEvent() {
  OpenEvent& e = m_open;
  e.active = false;
  m_dev.KeepInputOpen(nullptr, 0);
  e.tally.Decide(e.spec, e.o, e.endedByResponse);
  LogRun([&] { return EventLogLine(e.eventNumber, e.ev, e.o); });
  m_rules->EventDone(e.ev, e.o);
  if (e.row < m_heldRows.size()) FillResponseColumns(m_heldRows[e.row], e.o, e.spec);
  if (m_rowsOfEndedTrials == 0) return;
  // The rows of the trial it ended are complete now.
  ApplyLateVerdicts(false);
  const size_t n = std::min(m_rowsOfEndedTrials, m_heldRows.size());
  m_rowsOfEndedTrials = 0;
  for (size_t i = 0; i < n; ++i) m_data.AddRow(m_heldRows[i]);
  m_heldRows.erase(m_heldRows.begin(), m_heldRows.begin() + long(n));
  std::map<int, size_t> later;
  for (const auto& held : m_lateRows)
    if (held.second >= n) later[held.first] = held.second - n;
  m_lateRows.swap(later);
  std::string err;
  if (!m_data.EndTrial(err) && m_result.error.empty()) m_dataError = err;
  if (OrvaneSDK::IsUserDebugLogOn()) OrvaneSDK::FlushUserDebugLines();
}

void OVRunEngine::SettleOpenEvent(bool wait) {
  if (!m_open.active) return;
  if (!wait) {
    FinishOpenEvent();
    return;
  }
  while (m_open.active) {
    CheckCancel();
    OVRunResponse r;
    if (TakeInput(nullptr, r) || !m_open.active) continue;
    m_clock.Wait(m_open.deadline, PollIntervalMs());
  }
}

std::string OVRunEngine::EventLogLine(int eventNumber, const OVPlanEvent& ev, const OVEventOutcome& o) const {
  std::string line = "\t\tEvent " + std::to_string(eventNumber) + ": " + ev.name +
                     (o.onsetKnown ? ", onset " + Ms(o.onset - m_runStart) + " ms" : ", no onset (not heard or seen)");
  if (o.responded)
    line += ", response \"" + o.response.name + "\", RT " + Ms(o.rt) + " ms";
  else if (o.endedByTimeLimit)
    line += ", no response before the time limit";
  return line + ", " + m_plan.codes[o.code];
}

void OVRunEngine::FillResponseColumns(OVDataRow& row, const OVEventOutcome& o, const OVCorrectSpec& spec) const {
  row.response.clear();
  row.rt = -1;
  if (o.responded) {
    row.response = o.response.name;
    row.rt = o.rt;
  }
  row.correctness = m_plan.codes[o.code];
  row.correctResponses = CorrectResponsesText(spec);
  // An input's extra values go only into the rows of its own responses; they follow the list
  // item's column.
  const size_t first = m_listItemColumn ? 1 : 0;
  if (row.extra.size() < first + m_extraColumns.size()) row.extra.resize(first + m_extraColumns.size());
  for (size_t i = 0; i < m_extraColumns.size(); ++i) {
    const OVExtraColumn& c = m_extraColumns[i];
    const bool own = o.responded && o.response.inputPluginId == c.inputPluginId &&
                     size_t(c.field - 1) < o.response.additional.size();
    row.extra[first + i] = own ? o.response.additional[size_t(c.field - 1)] : std::string();
  }
}

OVEventOutcome OVRunEngine::Present(const OVPlanEvent& ev, const OVCorrectSpec& spec, double& rtZero, bool first,
                                    bool mayStayOpen, double& deadline, bool& keptOpen, Tally& tally) {
  OVEventOutcome o;
  keptOpen = false;
  tally = Tally();
  std::string err;
  m_dev.StartEventInput(ev);
  const double due = m_nextDue;
  // A paced trial's start is waited for as it is, not reached by ending an event early: what its
  // first stimulus says of its lead is no lead of the event before.
  const bool paced = m_dueByPacing;
  m_dueByPacing = false;
  const int after = m_lastPresentedKind;
  const double readyAt = m_clock.Now();
  // A stimulus placed at its due moment (a sound on the stream, a picture held until then) is
  // asked for as soon as the event before has ended; one that is shown as it is presented waits
  // until what presenting it takes at the quickest is left.
  const bool placedKind = m_placedKinds.count(ev.pluginId) > 0;
  const double askLead = placedKind ? 0 : AskLeadMs(ev.pluginId);
  if (!placedKind) {
    const double presentAt = due - askLead;
    OVRunResponse r;
    while (m_clock.Now() < presentAt) {
      while (TakeInput(&ev, r)) {
      }  // before this stimulus: only the open event's
      m_clock.Wait(presentAt, PollIntervalMs());
    }
  }
  const double asked = m_clock.Now();
  m_lastPresentedKind = ev.pluginId;
  const bool waits = !ev.endImmediately || ev.endAnyResponse || ev.endCorrectResponse || ev.endTimeLimit;
  // An event that does not wait ends with its onset, and the next one begins with it: a stimulus
  // that knows its onset ahead hands back early by what the next one takes to present.
  const double handBack = waits ? 0 : HandBackAheadMs(ev.pluginId);
  m_dev.EventDue(due, handBack);
  m_nextDue = std::numeric_limits<double>::quiet_NaN();
  if (!m_dev.PresentEvent(ev, o.onset, err)) {
    m_dev.EndEventInput(ev);
    Fail(err);
  }
  if (std::isnan(o.onset)) {
    o.onsetKnown = false;
    o.onset = m_clock.Now();
  }
  o.cutShort = o.onsetKnown && m_dev.LastStimulusCutShort();
  m_presentingLate = m_dev.LastStimulusJudgedLater();
  m_verdictWhilePresenting = OVLateVerdict();
  // What presenting took, and how much earlier the event before should have ended for this
  // stimulus to be asked for in time: a placed one says how much room it had before its due
  // moment; for the others it is how late the run was ready to ask. Lateness from anything else (a
  // server that was slow to start a sound) is no lead of the event before.
  const double placedLateBy = m_dev.LastStimulusAskedLateByMs();
  if (!std::isnan(placedLateBy)) m_placedKinds.insert(ev.pluginId);
  if (o.onsetKnown && std::isnan(placedLateBy)) NotePresentLatency(ev.pluginId, o.onset - asked);
  if (!std::isnan(due) && !paced)
    NoteLeadNeeded(after, m_lastLeadMs + (std::isnan(placedLateBy) ? readyAt - (due - askLead) : placedLateBy));
  if (!g_firstOnsetTraced) {
    g_firstOnsetTraced = true;
    TraceOnMonotonicClock(m_clock, "First onset", o.onset);
  }
  if (first || ev.resetTimer) rtZero = o.onset;
  o.rtZero = rtZero;

  double limit = -1;
  if (ev.endTimeLimit) {
    // A trial variable that gives no limit leaves the event's own fixed limit.
    limit = ev.timeLimitKind == 1 ? m_levels->TimeLimitMs(ev.timeLimitVariableId) : -1;
    if (limit < 0) limit = ev.fixedTimeLimitMs;
  }
  deadline = ev.endTimeLimit && limit >= 0 ? o.onset + limit : std::numeric_limits<double>::infinity();
  // The event ends early by the time the next stimulus takes to be asked for and reach the screen,
  // so that the next onset falls on the limit. An event that takes input keeps taking it to its
  // limit: where its outcome is needed at once (its feedback; what follows the trial, where rules
  // look at it; an input that cannot be read past the event), it ends on its limit instead, and the
  // next stimulus comes as soon as it can after it.
  const bool input = waits && m_dev.TakesInput(ev);
  const bool canStayOpen = !input || (mayStayOpen && ev.feedbacks.empty() && m_dev.InputCanOutliveEvent(ev));
  m_lastLeadMs = canStayOpen ? PresentLeadMs(limit, ev.pluginId) : 0;
  // An event whose input stays open ends at least a little early: its last responses are then
  // gathered while the next event waits, not at the cost of the next onset.
  const double kLeastOpenLeadMs = 1.0;
  if (input && canStayOpen && limit > 2 * kLeastOpenLeadMs) m_lastLeadMs = std::max(m_lastLeadMs, kLeastOpenLeadMs);
  const double endAt = deadline - m_lastLeadMs;

  bool endedByResponse = false;
  try {
    while (waits) {
      CheckCancel();
      OVRunResponse r;
      if (TakeInput(&ev, r)) {
        if (r.time < o.onset) continue;  // pressed before the stimulus was shown
        m_unansweredRepeats = 0;         // someone is there
        if (tally.Add(ev, spec, o, r)) {
          endedByResponse = true;
          break;
        }
        continue;  // look for more input before waiting
      }
      if (m_clock.Now() >= endAt) {
        o.endedByTimeLimit = true;
        break;
      }
      PollLateVerdicts(endAt);
      m_clock.Wait(endAt, PollIntervalMs());
    }
  } catch (...) {
    m_presentingLate = 0;
    m_dev.EndEventInput(ev);
    m_dev.EndEvent(ev, true);
    throw;
  }
  m_presentingLate = 0;
  // The next event is due when this one's time is over, however early it ended to present it.
  if (o.endedByTimeLimit) m_nextDue = deadline;
  if (!waits && o.onsetKnown && o.onset > m_clock.Now()) {
    m_nextDue = o.onset;
    m_lastLeadMs = handBack;
  }
  if (m_verdictWhilePresenting.number != 0) {
    // Heard out while its event went on: as if the event had waited for it.
    o.onsetKnown = o.onsetKnown && !m_verdictWhilePresenting.notHeard;
    o.cutShort = o.onsetKnown;
  }
  keptOpen = input && o.endedByTimeLimit && m_clock.Now() < deadline;
  if (input && o.endedByTimeLimit && !keptOpen) {
    // Its limit has passed: what came before it may still be on its way into the queues.
    m_dev.TakeWaitingInput();
    OVRunResponse r;
    while (!endedByResponse && TakeInput(&ev, r))
      if (r.time >= o.onset && r.time < deadline) {
        m_unansweredRepeats = 0;
        endedByResponse = tally.Add(ev, spec, o, r);
        if (endedByResponse) o.endedByTimeLimit = false;
      }
  }
  m_dev.EndEventInput(ev);
  if (!keptOpen) tally.Decide(spec, o, endedByResponse);
  return o;
}

OVFlow OVRunEngine::RunEvent(const OVPlanBlock& block, int blockNumber, const OVPlanTrial& trial, int trialNumber,
                             const OVPlanEvent& ev, int eventNumber, double& rtZero, bool first, bool last) {
  const OVCorrectSpec& spec = CorrectSpecFor(ev);
  // An event may split itself into segments (self-paced reading); each is presented, waited for
  // and recorded as an event of its own, and the feedback follows the last one.
  const int segments = m_dev.SubEventCount(ev);
  OVFlow flow = OVFlow::Continue;
  if (segments < 0) return flow;  // split into nothing: nothing to present
  // Input may outlive the event into what follows, unless what follows the trial looks at it.
  const bool mayStayOpen = segments == 0 && !(last && m_rules->OutcomesSteerTheRun());
  for (int k = 0; k < std::max(segments, 1); ++k) {
    double deadline = 0;
    bool keptOpen = false;
    Tally tally;
    OVEventOutcome o = Present(ev, spec, rtZero, first && k == 0, mayStayOpen, deadline, keptOpen, tally);
    // One open event at a time: an earlier one is settled first (its limit is at most as far).
    if (m_open.active && (keptOpen || m_rules->OutcomesSteerTheRun())) SettleOpenEvent(true);
    const int judgedLater = m_dev.LastStimulusJudgedLater();
    if (!keptOpen) {
      LogRun([&] { return EventLogLine(eventNumber, ev, o); });
      m_rules->EventDone(ev, o);
    }
    size_t row = size_t(-1);
    if (ev.record) {
      OVDataRow r;
      r.participant = m_plan.who.participant;
      r.group = m_plan.who.group;
      r.session = m_plan.who.session;
      r.blockName = block.name;
      r.blockNumber = blockNumber;
      r.trialName = trial.name;
      r.trialNumber = trialNumber;
      r.eventName = segments > 0 ? ev.name + " [" + std::to_string(k + 1) + "]" : ev.name;
      r.eventNumber = eventNumber;
      r.cumulativeMs = o.onsetKnown ? o.onset - m_runStart : std::numeric_limits<double>::quiet_NaN();
      r.cutShort = o.cutShort;
      if (m_listItemColumn) r.extra.push_back(ev.listItem);
      FillResponseColumns(r, o, spec);
      for (const OVTagSetColumn& c : m_plan.tagSetColumns) {
        std::string now;
        const bool set = m_rules->TrialTagNow(trial.id, c.tagSetId, now);
        r.extra.push_back(OVRunPlan::TagOfRow(trial, ev, c.tagSetId, set ? &now : nullptr));
      }
      for (std::string& level : m_levels->SavedValues()) r.extra.push_back(std::move(level));
      if (judgedLater) m_lateRows[judgedLater] = m_heldRows.size();
      row = m_heldRows.size();
      m_heldRows.push_back(std::move(r));
    }
    if (keptOpen) {
      // Its stimulus ends now; its input is read on while the next one is presented.
      m_open.ev = ev;
      m_open.spec = spec;
      m_open.o = o;
      m_open.tally = tally;
      m_open.deadline = deadline;
      m_open.endedByResponse = false;
      m_open.caughtUp = false;
      m_open.row = row;
      m_open.eventNumber = eventNumber;
      m_open.active = true;
      m_dev.KeepInputOpen(&m_open.ev, deadline);
    }
    try {
      if (k + 1 >= segments && !ev.feedbacks.empty()) {
        if (ev.delayFeedbackToTimeLimit && std::isfinite(deadline)) WaitUntil(deadline);
        for (const auto& fb : ev.feedbacks) {
          if (!ConditionHolds(ev, fb, o)) continue;
          flow = m_rules->OnFeedback(ev, fb, o);
          if (flow != OVFlow::Continue) break;
        }
      }
    } catch (...) {
      m_dev.EndEvent(ev, true);
      throw;
    }
    m_dev.EndEvent(ev, false);
  }
  return flow;
}

}  // namespace Orvane
