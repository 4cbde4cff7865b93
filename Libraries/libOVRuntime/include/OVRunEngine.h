// The run engine: walks a compiled plan block by block, trial by trial and event by event,
// presents through the devices, waits against the run timer, scores responses, evaluates the
// feedback conditions and writes the data file. What it drives is behind two interfaces so the
// same engine runs real plug-ins and the tables of the tests.
#pragma once

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "OVDataFile.h"
#include "OVRunOrder.h"
#include "OVRunPlan.h"
#include "OVRunParameters.h"
#include "OVRunTrialLevels.h"

namespace Orvane {

class IOVRunClock {
 public:
  virtual ~IOVRunClock() = default;
  virtual double Now() = 0;  // run time in milliseconds, with its fraction
  // Returns no later than deadline and no later than about pollMs from now; never sleeps past
  // the deadline.
  virtual void Wait(double deadline, double pollMs) = 0;
};

// The process-wide run timer (monotonic): sleeps while a deadline is far, spins through the
// last stretch.
class OVMonotonicRunClock : public IOVRunClock {
 public:
  OVMonotonicRunClock();
  double Now() override;
  void Wait(double deadline, double pollMs) override;
  static double SpinMarginMs();  // the run timer's
};

struct OVRunResponse {
  int responseId = 0;  // the experiment's response element id, 0 when not defined
  std::string name;
  double time = 0;  // run time when it arrived
  int inputPluginId = 0;
  std::vector<std::string> additional;  // the input's extra values (field 1 first), e.g. a typed text
};

// A data-file column of an input's extra value (field counted from 1).
struct OVExtraColumn {
  int inputPluginId = 0;
  int field = 1;
  std::string header;
};

// A stimulus that played on past its event was not heard whole, as the run learnt later.
struct OVLateVerdict {
  int number = 0;  // as LastStimulusJudgedLater gave it
  bool notHeard = false;  // none of it was heard; else it was cut short
  std::string event, trial;
};

// The plug-in side of a run. Methods that can fail return false with a message naming the
// element and, where there is one, the file.
class IOVRunDevices {
 public:
  virtual ~IOVRunDevices() = default;
  virtual bool StartRun(std::string& error) = 0;
  virtual void EndRun() = 0;
  virtual bool StartTrial(const OVPlanTrial& trial, const std::vector<size_t>& eventOrder, std::string& error) = 0;
  virtual void EndTrial(const OVPlanTrial& trial) = 0;
  virtual void StartEventInput(const OVPlanEvent& ev) = 0;
  // A rule changed the background colour of the experiment window.
  virtual void SetBackgroundColour(unsigned char, unsigned char, unsigned char) {}
  // The level of the event's location variable, as its trial starts: its centre
  // at (x, y) pixels from the screen centre, or (has false) back at its fixed position.
  virtual void PlaceEvent(const OVPlanEvent&, bool /*has*/, int /*x*/, int /*y*/) {}
  // The level of the event's colour variable (0xRRGGBB) as its trial starts, or (has false)
  // back to its own colour.
  virtual void ColourEvent(const OVPlanEvent&, bool /*has*/, uint32_t /*rgb*/) {}
  // Segments the event splits itself into (0: presented whole; negative: it has nothing to
  // present). Presenting and ending then walk the segments in order.
  virtual int SubEventCount(const OVPlanEvent&) { return 0; }
  // When the event presented next begins by the design (the time limit of the one before it, or
  // the paced trial's start), NaN: as soon as it can; and, for an event that does not wait, how
  // long before its onset it may hand back, so that the event after it begins with it.
  virtual void EventDue(double /*at*/, double /*aheadMs*/) {}
  // Presents the event; returns its onset on the run timer as taken by the presenter, or NaN when
  // the stimulus was never heard or seen (the event then has no onset).
  virtual bool PresentEvent(const OVPlanEvent& ev, double& onset, std::string& error) = 0;
  // Stimuli of the run may be heard from their onset on but not whole (sounds).
  virtual bool StimuliMayBeCutShort() const { return false; }
  // The last presented stimulus was heard from its onset on, but not whole.
  virtual bool LastStimulusCutShort() const { return false; }
  // The last presented stimulus plays on past its event and is judged later: the number its
  // verdict will carry; 0 when there is none to come.
  virtual int LastStimulusJudgedLater() const { return 0; }
  // The last presented stimulus, placed at its due moment, should have been asked for this much
  // earlier to be placed with the room it needs ahead of that moment (negative: it could have been
  // asked for that much later); NaN where it is not placed so.
  virtual double LastStimulusAskedLateByMs() const { return std::numeric_limits<double>::quiet_NaN(); }
  // The verdicts on stimuli judged later that were not heard whole, as far as they are known
  // without waiting; `final` (the run ends): every one left, on what was due until now. Each is
  // also said on an error line naming the event and its trial.
  virtual std::vector<OVLateVerdict> TakeLateVerdicts(bool /*final*/) { return {}; }
  // Stimuli judged later whose verdict has not been taken yet (they may still be playing).
  virtual bool LateVerdictsPending() const { return false; }
  // The display's frame period where onsets fall on frames; 0 where a stimulus is on the
  // screen as soon as it is presented.
  virtual double FramePeriodMs() { return 0; }
  // Brings drawing left for the next stimulus's update (the erase at an event's end) onto the
  // screen; called before a wait in which no stimulus follows.
  virtual void ShowPendingDrawing() {}
  virtual bool PollResponse(const OVPlanEvent* ev, OVRunResponse& out) = 0;  // ev null: any input
  // Whether any input listens to the event.
  virtual bool TakesInput(const OVPlanEvent&) { return true; }
  // Whether the event's inputs can still be read, response by response, after the event has
  // ended and the next one has started its input (not so for a typed text, or keys whose releases
  // count).
  virtual bool InputCanOutliveEvent(const OVPlanEvent&) { return true; }
  // An event that ended early for the next stimulus still takes input until `until` (its time
  // limit); null: none does. Meanwhile input it listens to is not dropped when the next event
  // starts its input, and PollResponse (given the next event, or this one) also reads its inputs,
  // a response that came before `until` being one of this event's.
  virtual void KeepInputOpen(const OVPlanEvent* /*ev*/, double /*until*/) {}
  // Has every input take what reached the machine before now, so a poll after this sees it.
  virtual void TakeWaitingInput() {}
  virtual void EndEventInput(const OVPlanEvent& ev) = 0;
  virtual void EndEvent(const OVPlanEvent& ev, bool cancelled) = 0;
  virtual bool CancelRequested() = 0;
  // True, with the reason, when a device the run needs went away; the run stops on it.
  virtual bool DeviceLost(std::string& /*error*/) { return false; }
  virtual void ShowPause(const std::string& message) = 0;
  virtual void EndPause() = 0;
  // Columns for the extra values the run's inputs record, in the order they are written.
  virtual std::vector<OVExtraColumn> ExtraColumns() { return {}; }
};

struct OVEventOutcome {
  double onset = 0;
  bool onsetKnown = true;  // false: never heard or seen; `onset` is then when it was presented
  bool cutShort = false;   // heard from its onset on, but not whole
  double rtZero = 0;
  bool responded = false;
  OVRunResponse response;  // the response that decided the event
  double rt = -1;
  int code = kCodeNoResponse;
  bool endedByTimeLimit = false;
  std::vector<OVRunResponse> all;
};

// What follows a trial, an event's feedback or a block. RepeatTrial presents the trial again as a
// new presentation; PresentBlock runs the block the rules name (FlowTarget) next.
enum class OVFlow {
  Continue,
  RestartTrial,
  EndTrial,
  EndBlock,
  EndRun,
  RepeatTrial,
  RepeatBlock,
  PreviousBlock,
  PresentBlock
};

// Where rules, criteria, parameters and list access plug into a run.
class IOVRunRules {
 public:
  virtual ~IOVRunRules() = default;
  // The run's trial-variable levels and parameters, which actions change; before RunStarted.
  virtual void AttachRunState(OVRunTrialLevels*, OVRunParameters*) {}
  virtual void RunStarted(IOVRunClock&, IOVRunDevices&) {}
  virtual bool PresentBlock(const OVPlanBlock&) { return true; }
  virtual void BlockStarted(const OVPlanBlock&) {}
  virtual bool PresentTrial(const OVPlanBlock&, const OVPlanTrial&, unsigned /*presentation*/) { return true; }
  virtual void TrialStarted(const OVPlanTrial&) {}
  // Every presentation of an event (each segment), before its feedback.
  virtual void EventDone(const OVPlanEvent&, const OVEventOutcome&) {}
  // Every trial that was presented, whatever ended it, before AfterTrial.
  virtual void TrialEnded(const OVPlanTrial&) {}
  virtual OVFlow AfterTrial(const OVPlanTrial&) { return OVFlow::Continue; }
  // The trial's tag in a tag set as it stands now ("Set trial's tag" changes it during a run);
  // false when the rules hold none, and the trial's stored tag applies.
  virtual bool TrialTagNow(int /*trialId*/, int /*tagSetId*/, std::string& /*name*/) { return false; }
  virtual OVFlow AfterBlock(const OVPlanBlock&) { return OVFlow::Continue; }
  // The actions of a feedback whose condition is true.
  virtual OVFlow OnFeedback(const OVPlanEvent&, const OVPlanFeedback&, const OVEventOutcome&) {
    return OVFlow::Continue;
  }
  // Whether responses can change what the run presents or records beyond their own events' rows
  // (rules and conditions look at them); if not, an event's input may stay open into the next trial.
  virtual bool OutcomesSteerTheRun() const { return false; }
  // The block id of the last PresentBlock flow.
  virtual int FlowTarget() { return -1; }
  // What gave the last flow other than Continue, to begin a message: the rule ("The rule
  // \"again\"") or the feedback; empty when not known.
  virtual std::string FlowSource() { return {}; }
  // Events the rules asked to present ("Present event"), by id; emptied by the call.
  virtual std::vector<int> TakeEventsToPresent() { return {}; }
};

struct OVRunResult {
  bool complete = false;
  bool cancelled = false;
  std::string error;     // empty unless the run ended on an error
  std::string dataPath;  // where the data are
  unsigned long long seed = 0;
};

class OVRunEngine {
 public:
  OVRunEngine(const OVRunPlan& plan, IOVRunDevices& devices, IOVRunClock& clock);
  void SetRules(IOVRunRules* rules) { m_rules = rules ? rules : &m_noRules; }
  // Empty path: no data file.
  void SetDataFile(const std::string& path) { m_dataPath = path; }
  // Unattended: a loop that keeps presenting without a response from anyone stops the run
  // (nobody is there to press Escape); in a window it is reported and goes on.
  void SetUnattended(bool unattended) { m_unattended = unattended; }
  // Presentations in a row made by loops and rules (a trial repeated or restarted, a block
  // repeated or jumped to, another pass of a block that loops forever) with no response in
  // between. No experiment with a participant comes near it.
  static constexpr unsigned kMaxUnansweredRepeats = 10000;
  OVRunResult Run();

  // Scoring and feedback, also used directly by tests and previews.
  static int Score(const OVCorrectSpec& spec, const OVRunResponse* response, bool earlierIncorrect);
  static bool IsCorrect(const OVCorrectSpec& spec, const OVRunResponse& r);
  static bool ConditionHolds(const OVPlanEvent& ev, const OVPlanFeedback& fb, const OVEventOutcome& o);
  static double PollIntervalMs() { return 0.5; }

 private:
  struct Abort {};  // leaves the walk on cancel or error; the reason is in m_result
  // The responses an event took and how they score, as they come.
  struct Tally {
    int decisive = -1, firstCorrect = -1;  // indices into the outcome's responses
    bool incorrectBefore = false, incorrectBeforeFirstCorrect = false;
    // Takes r into o; true when it ends the event.
    bool Add(const OVPlanEvent& ev, const OVCorrectSpec& spec, OVEventOutcome& o, const OVRunResponse& r);
    // The deciding response, its time and the code.
    void Decide(const OVCorrectSpec& spec, OVEventOutcome& o, bool endedByResponse);
  };
  // An event that ended before its time limit so that the next stimulus is on time, and takes
  // input until that limit: its outcome, row and log line are settled once the limit is past.
  struct OpenEvent {
    bool active = false;
    OVPlanEvent ev;  // a copy: the events of a list trial live only as long as the trial
    OVCorrectSpec spec;
    OVEventOutcome o;
    Tally tally;
    double deadline = 0;
    bool endedByResponse = false;  // later input is not its
    bool caughtUp = false;         // the inputs were asked for what came before the limit
    size_t row = size_t(-1);       // its row among the held rows, if it records one
    int eventNumber = 0;
  };
  // A response for the event `current` (its onset still to be checked), or false when none waits;
  // responses that came within the open event's time are given to it, and it is settled once its
  // limit has passed and its inputs have caught up.
  bool TakeInput(const OVPlanEvent* current, OVRunResponse& r);
  void GiveToOpenEvent(const OVRunResponse& r);
  void FinishOpenEvent();
  // Settles the open event: after its limit (wait) or at once with what it has (a run that stops).
  void SettleOpenEvent(bool wait);
  std::string EventLogLine(int eventNumber, const OVPlanEvent& ev, const OVEventOutcome& o) const;
  void FillResponseColumns(OVDataRow& row, const OVEventOutcome& o, const OVCorrectSpec& spec) const;
  void RunBlocks();
  const OVPlanBlock* FindBlock(int id) const;
  const OVPlanEvent* FindEvent(int id) const;
  OVFlow RunBlock(const OVPlanBlock& block, int blockNumber);
  // The trial as one presentation shows it: each list event with the item drawn for it, that
  // item's tags and the tag of the sublist that drew it.
  OVPlanTrial WithListItems(const OVPlanTrial& trial, const std::vector<size_t>& items);
  bool PlanUsesLists() const;
  OVFlow RunTrialWithRules(const OVPlanBlock& block, int blockNumber, const OVPlanTrial& trial, unsigned& presented);
  // Presents the events rules asked for, each as a trial of its own in the data.
  void PresentRuleEvents(const OVPlanBlock& block, int blockNumber, const OVPlanTrial* trial, int trialNumber);
  OVFlow RunTrial(const OVPlanBlock& block, int blockNumber, const OVPlanTrial& trial, int trialNumber);
  // `mayStayOpen`: the event's input may outlive it (see OpenEvent); `keptOpen` is set when it
  // did, the event having ended before its limit, and `tally` then holds its responses so far.
  OVEventOutcome Present(const OVPlanEvent& ev, const OVCorrectSpec& spec, double& rtZero, bool first,
                         bool mayStayOpen, double& deadline, bool& keptOpen, Tally& tally);
  OVFlow RunEvent(const OVPlanBlock& block, int blockNumber, const OVPlanTrial& trial, int trialNumber,
                  const OVPlanEvent& ev, int eventNumber, double& rtZero, bool first, bool last);
  void Pause(const std::string& message);
  // One more presentation by a loop: source is what asked for it, what is what it presents.
  void NoteRepeat(const std::string& source, const std::string& what);
  void WaitUntil(double deadline);  // cancellable
  void CheckCancel();
  void Fail(const std::string& error);
  const OVCorrectSpec& CorrectSpecFor(const OVPlanEvent& ev);
  std::string CorrectResponsesText(const OVCorrectSpec& spec) const;
  void EndTrialData();
  void ReleaseHeldRows();
  // Marks the rows of stimuli judged later that were not heard whole, where they are still held,
  // and says so in the event log.
  void ApplyLateVerdicts(bool final);
  // A run that went through lets a stimulus still playing (a sound that outlives the last event)
  // be heard out, for a while, before the run ends and stops it.
  void LetLateStimuliPlayOut();
  // The same while the run waits, only with time to spare before `nextAt`: never delays an onset.
  void PollLateVerdicts(double nextAt);
  // How early before the time limit of an event of plug-in `endingKind` the next presentation
  // starts so that it reaches the screen (or is heard) at the limit.
  double PresentLeadMs(double limitMs, int endingKind);
  // How early before its due moment the next presentation after an event of plug-in `endingKind`
  // is asked for; what it learnt from the leads that presentations after such events needed.
  double LeadAfterMs(int endingKind);
  // How long before its due moment a stimulus of plug-in `kind` that is shown as it is presented is
  // asked for: what presenting one takes at the quickest, so that it never comes early.
  double AskLeadMs(int kind);
  // How long before its onset a stimulus whose event does not wait hands back (see EventDue).
  double HandBackAheadMs(int endingKind);
  // A presentation of plug-in `kind` took `ms` from asking to onset.
  void NotePresentLatency(int kind, double ms);
  // The event of plug-in `afterKind` before a presentation should have ended `ms` before its time
  // limit for that presentation to be asked for in time.
  void NoteLeadNeeded(int afterKind, double ms);

  const OVRunPlan& m_plan;
  IOVRunDevices& m_dev;
  IOVRunClock& m_clock;
  IOVRunRules m_noRules;
  IOVRunRules* m_rules = &m_noRules;
  std::string m_dataPath;
  OVDataFile m_data;
  std::vector<OVDataRow> m_heldRows;  // the current trial's rows, waiting for parameter values
  std::map<int, size_t> m_lateRows;   // held rows by the number of their stimulus's later verdict
  double m_lastLatePoll = -1e300;
  int m_presentingLate = 0;  // the later verdict's number of the stimulus being presented
  OVLateVerdict m_verdictWhilePresenting;  // number 0: none came
  std::vector<OVExtraColumn> m_extraColumns;
  bool m_listItemColumn = false;  // the data file names the list item each row showed
  std::optional<std::string> m_pauseOwed;  // the message of a pause due before the next trial
  OVRunOrder* m_order = nullptr;
  OVRunTrialLevels* m_levels = nullptr;
  OVRunParameters* m_params = nullptr;
  OVRunResult m_result;
  double m_runStart = 0;
  // Events presented in the current trial, those its rules and feedback present after it included.
  int m_eventsInTrial = 0;
  unsigned m_jumpsWithoutTrial = 0;  // block jumps since a trial was last presented
  unsigned m_unansweredRepeats = 0;  // see kMaxUnansweredRepeats
  bool m_unattended = false;
  bool m_toldOfLoop = false;  // a window run says once that it loops
  unsigned m_ruleEventDepth = 0;     // events presented by rules from events presented by rules
  double m_nextTrialAt = std::numeric_limits<double>::quiet_NaN();  // set by a paced trial
  double m_nextDue = std::numeric_limits<double>::quiet_NaN();      // see IOVRunDevices::EventDue
  double m_lastLeadMs = 0;  // how early the last event ended before its time limit
  bool m_dueByPacing = false;  // m_nextDue is a paced trial's start
  static constexpr double kDueSlackMs = 0.5;  // an onset this near its due moment kept it
  // Recent times from asking for a presentation to its onset, of every event and by the plug-in
  // presented (a picture drawn and a sound placed ahead each take their own time).
  struct Latencies {
    std::vector<double> kept;
    size_t next = 0;
  };
  Latencies m_presentLatencies;
  std::map<int, Latencies> m_latenciesOf;  // by the plug-in of the event presented
  // The leads presentations needed of the event before them, by its plug-in, and the plug-ins
  // whose stimuli are placed at their due moments (sounds, pictures held until then): others are
  // asked for only as early as they take to present.
  std::map<int, Latencies> m_leadsNeededAfter;
  Latencies m_leadsNeeded;
  std::set<int> m_placedKinds;
  int m_lastPresentedKind = -1;
  OpenEvent m_open;
  // Rows of trials that ended while their last event still took input (see OpenEvent), at the
  // front of the held rows: written once it is settled.
  size_t m_rowsOfEndedTrials = 0;
  std::string m_dataError;  // the data file failed while an open event was settled
};

}  // namespace Orvane
