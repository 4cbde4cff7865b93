// A compiled run as plain data: what the engine presents, in which order, and how each event
// ends, is scored and gives feedback. Built from the experiment model by OVCompiledExperiment;
// tests state plans directly.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Orvane {

// Codes shared with the experiment model's editors.
enum OVRandomizeWhen { kRandOncePerGroup = 61, kRandOncePerRun = 62, kRandEveryTime = 63 };
enum OVLoopMode { kLoopNone = 81, kLoopNTimes = 82, kLoopForever = 83 };
enum OVTimeUnit { kUnitSeconds = 91, kUnitMilliseconds = 92 };
// List access: when a trial's list items are shuffled (0 never, else as OVRandomizeWhen) and how
// the items of several lists meet in one presentation.
enum OVListShuffle { kListNeverShuffle = 0 };
enum OVListPairing { kListPaired = 0, kListUnpaired = 1, kListCrossed = 2 };
enum OVCorrectKind { kCorrectAnyResponse = 0, kCorrectNoResponse = 1, kCorrectOneOf = 2 };
enum OVResponseBasis { kBasisEvent = 2, kBasisListItem = 8, kBasisTag = 12 };
enum OVFeedbackCondition {
  kFbCorrect = 0,
  kFbIncorrect = 1,
  kFbNoResponseInTime = 2,
  kFbTooSlow = 3,
  kFbTooQuick = 4,
  kFbAlways = 5,
  kFbGivenResponse = 6,
  kFbAnyResponse = 7
};
enum OVCorrectness { kCodeCorrect = 0, kCodeIncorrect = 1, kCodeSelfCorrect = 2, kCodeNoResponse = 3 };

// Columns a researcher may choose, indexed as the experiment's save options.
enum OVSaveOption {
  kSaveParticipantName = 0,
  kSaveBlockName = 1,
  kSaveBlockNumber = 2,
  kSaveTrialName = 3,
  kSaveTrialNumber = 4,
  kSaveEventName = 5,
  kSaveEventNumber = 6,
  kSaveCorrectResponses = 7,
  kSaveParticipantGroup = 8,
  kSaveHeader = 9,
  kSaveCumulativeTime = 10,
  kSaveEveryTrial = 11,
  kSaveSessionId = 12,
  kSaveOptionCount = 13
};

struct OVPlanResponse {  // a response defined in the experiment
  int id = 0;
  std::string name;
  int inputPluginId = 0;
};

struct OVCorrectSpec {
  int kind = kCorrectAnyResponse;
  std::set<int> responseIds;  // for kCorrectOneOf
};

struct OVPlanFeedback {
  int condition = kFbAlways;
  int responseId = -1;  // kFbGivenResponse only
  int thresholdMs = 0;  // kFbTooSlow / kFbTooQuick
  int id = 0;           // lets the rules layer find the actions that belong to it
};

struct OVPlanEvent {
  int id = 0;
  std::string name;
  int pluginId = 0;
  // Ending options; at least one is set.
  bool endImmediately = false, endAnyResponse = false, endCorrectResponse = false, endTimeLimit = false;
  bool delayFeedbackToTimeLimit = false;
  bool record = false;
  bool resetTimer = true;
  int timeLimitKind = 0;  // 0 fixed, 1 from a trial variable
  double fixedTimeLimitMs = 0;
  int timeLimitVariableId = -1;
  int positionVariableId = -1;  // a location trial variable that places the event; -1: none
  int colourVariableId = -1;    // a colour trial variable that inks the event; -1: none
  int responseBasis = kBasisEvent;
  OVCorrectSpec correct;                      // basis 2
  std::map<int, OVCorrectSpec> correctByKey;  // basis 8, by list item id
  // Basis 12: by the name of the tag the presentation carries in this set (an item's, a
  // sublist's or the event's own, as the row's tag column shows it).
  int correctTagSetId = 0;
  std::map<std::string, OVCorrectSpec> correctByTag;
  std::vector<int> inputPluginIds;            // inputs this event listens to; empty = all used inputs
  std::vector<OVPlanFeedback> feedbacks;      // in the event's order
  int slot = -1;                              // index of the event's runtime object (see OVRunEngine)
  std::map<int, std::string> tags;            // tag set id -> the name of the event's tag in it
  int listIndex = -1;                         // into its trial's lists when it takes its stimuli from one
  int listItemId = 0;                         // the item a presentation of a list event shows
  std::string listItem;                       // that item as the data file names it
};

// One item of a stimulus list: the event object showing it (per list event) and its tags.
struct OVPlanListItem {
  int id = 0;
  std::map<int, int> slotByEvent;   // event id -> slot of the event object loaded with this item
  std::map<int, std::string> tags;  // tag set id -> the item's tag in it
  std::string label;                // the item's text, or its file's name
};

// A share of a list's items drawn for a run (or for a participant group), tagging what it drew.
struct OVPlanSublist {
  int itemCount = 0;
  int tagSetId = 0;  // 0: the sublist tags nothing
  std::string tag;
};

struct OVPlanList {
  int id = 0;
  std::string name;
  std::vector<OVPlanListItem> items;
  std::vector<OVPlanSublist> sublists;
  int sublistDraw = kRandOncePerRun;  // or kRandOncePerGroup
  int sublistDrawKey = 0;             // lists that follow another's sublists draw as that list does
};

struct OVPlanTrial {
  int id = 0;
  std::string name;
  bool randomizeEvents = false;
  int randomizeWhen = kRandOncePerRun;
  bool keepFirst = false, keepLast = false;
  bool pacing = false;
  int pacingIntervalMs = 0;
  bool limitRestarts = false;
  unsigned restartLimit = 0;
  bool newLevelOnRestart = false;  // a restart draws new trial-variable levels
  unsigned presentations = 1;      // list access may expand a trial into several presentations
  std::vector<OVPlanList> lists;   // the stimulus lists its events use, in the trial's order
  int listShuffle = kListNeverShuffle;
  int listPairing = kListPaired;
  std::vector<OVPlanEvent> events;
  std::map<int, std::string> tags;  // tag set id -> the name of the trial's tag in it
};

struct OVPlanBlock {
  int id = 0;
  std::string name;
  bool randomizeTrials = false;
  bool jumbleLists = false;  // randomised trials also mix the order of their list items
  int randomizeWhen = kRandOncePerRun;
  int loopMode = kLoopNone;
  unsigned loopCount = 2;
  bool timeLimitOn = false;
  unsigned timeLimitValue = 20;
  int timeLimitUnit = kUnitSeconds;
  bool trialLimitOn = false;
  unsigned trialLimit = 20;
  bool pauseOn = false;
  unsigned pauseEvery = 50;
  std::string pauseMessage;
  std::vector<OVPlanTrial> trials;

  double TimeLimitMs() const {
    return timeLimitUnit == kUnitMilliseconds ? double(timeLimitValue) : timeLimitValue * 1000.0;
  }
};

// A trial variable: its levels and how a run picks them (codes of the experiment model).
struct OVPlanVariable {
  enum Policy { kSequential = 0, kRandNoRepl = 1, kRandWithRepl = 2, kManual = 3 };
  enum Restart { kAtNewGroup = 0, kAtEachRun = 1, kAtEachBlock = 2, kAtEachTrial = 3, kAtEachTrialAndRestart = 4 };
  int id = 0;
  std::string name;
  int typeId = 2001;                        // 2001 time limits, 2003 locations, 2006 colours
  std::vector<std::string> labels;          // each level as the data file shows it
  std::vector<int> numbers;                 // time limits in milliseconds (2001)
  std::vector<std::pair<int, int>> points;  // locations from the screen centre (2003)
  std::vector<uint32_t> colours;            // 0xRRGGBB (2006)
  int policy = kSequential;
  int restartPoint = kAtEachRun;
  bool flag = true;  // sequential: wrap; no replacement: shuffle again; manual: wraparound
  bool saveToData = false;
};

// An experiment parameter as a run starts it (codes of the experiment model).
struct OVPlanParameter {
  enum Type { kTimer = 2101, kCounter = 2102, kResponse = 2103, kText = 2104, kCollection = 2201 };
  std::string name;
  int type = kCounter;
  std::string initialText;
  int initialCounter = 0;
  bool hasMinimum = false, hasMaximum = false;
  int minimum = 0, maximum = 0;
  int sizeLimit = -1;  // collections: most trials kept; negative: no limit
  bool saveToData = false;
};

struct OVRunIdentity {
  std::string participant, group, session, experimentName;
  int groupId = -1;
};

struct OVTagSetColumn {  // one data-file column per tag set, headed by the set's name
  int tagSetId = 0;
  std::string header;
};

struct OVRunPlan {
  OVRunIdentity who;
  std::vector<OVTagSetColumn> tagSetColumns;  // in the experiment's order of tag sets
  std::vector<OVPlanVariable> variables;      // in the experiment's order
  std::vector<OVPlanParameter> parameters;    // in the experiment's order
  std::vector<OVPlanBlock> blocks;            // in the order the participant group runs them
  // Blocks and events outside that order that rules present ("Present block", "Present event").
  std::vector<OVPlanBlock> ruleBlocks;
  std::vector<OVPlanEvent> ruleEvents;
  std::vector<OVPlanResponse> responses;
  std::string codes[4] = {"C", "E", "SC", "NR"};
  bool saveOptions[kSaveOptionCount] = {true, true, true, true, true, true, true, true, true, true, true, true, true};
  unsigned long long seed = 0;  // 0: drawn at run start and written to the run's log
  // Unattended runs have nobody to press a key: a block's pause then ends by itself after this
  // long (0: the pause waits for a key).
  double pauseTimeoutMs = 0;

  // The row's tag in a tag set: the event's, or else its trial's (as rules have set it, when they
  // have); empty when neither has one.
  static std::string TagOfRow(const OVPlanTrial& trial, const OVPlanEvent& event, int tagSetId,
                              const std::string* trialTagNow = nullptr) {
    auto own = event.tags.find(tagSetId);
    if (own != event.tags.end()) return own->second;
    if (trialTagNow) return *trialTagNow;
    auto stored = trial.tags.find(tagSetId);
    return stored != trial.tags.end() ? stored->second : std::string();
  }

  const OVPlanResponse* FindResponse(int id) const {
    for (auto& r : responses)
      if (r.id == id) return &r;
    return nullptr;
  }
};

}  // namespace Orvane
