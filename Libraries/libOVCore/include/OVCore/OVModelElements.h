#pragma once
// The element classes of an experiment.
#include <cstdint>
#include <functional>
#include <memory>
#include <map>
#include <vector>
#include <wx/string.h>

#include "OVCore/OVElement.h"
#include "OVCore/OVFields.h"
#include "OVCore/OVParameterRecord.h"
#include "OVCore/TrialVariables.h"
#include "OVLinkT.h"
#include "OrvaneSDK/OVSdkTypes.h"

namespace OrvaneSDK {
class OVSdkEventInstance;
class OVSdkEventPlugin;
}  // namespace OrvaneSDK

namespace Orvane {

class OVRule;
class OVStimFile;

// Elements that link rules (blocks and trials), as the rules panels see them.
class Interface_UsesRules {
 public:
  virtual ~Interface_UsesRules() = default;
  virtual bool LinkRule(OVRule* rule) = 0;
  virtual bool UnlinkRule(OVRule* rule) = 0;
  virtual bool UsesRule(const OVRule* rule) const = 0;
  virtual const OVUsedElements& GetUsedRules() const = 0;
};

// CRTP helper: copy for an experiment and the stored form from the class's field list.
template <class T, OVElementType Type>
class OVElementT : public OVElement {
 public:
  static constexpr OVElementType kType = Type;
  explicit OVElementT(OVExperiment* experiment) : OVElement(Type, experiment) {}
  OVElementT(const OVElementT& other) = default;
  OVElementT& operator=(const OVElementT& other) = default;

  OVElement* CopyForExperiment(OVExperiment* experiment) const override {
    return new T(static_cast<const T&>(*this), experiment);
  }
  void WriteBody(wxDataOutputStream& out) const override {
    Fields::PutAll(out, T::Tie(const_cast<T&>(static_cast<const T&>(*this))));
  }
  bool ReadBody(int, wxDataInputStream& in) override { return Fields::GetAll(in, T::Tie(static_cast<T&>(*this))); }
};

// The copy of an element for an experiment (or none, for an editing copy): every field comes
// over by the class's own copy, so no field list is repeated; only the experiment changes.
#define OV_ELEMENT_COPY_FOR_EXPERIMENT(T) \
  T(const T& other, OVExperiment* experiment) : T(other) { AdoptExperiment(experiment); }

// Makes every link list of an element resolve in the element's experiment.
#define OV_ELEMENT_LINK_LISTS(...)                                         \
  void SetOwner(OVExperiment* experiment) override {                       \
    OVElement::SetOwner(experiment);                                       \
    for (OVLinkT * l : {__VA_ARGS__}) l->SetOwningExperiment(experiment);  \
  }                                                                        \
  void RefreshChildElementPointers() override {                            \
    for (OVLinkT * l : {__VA_ARGS__}) l->RefreshAllElementPointers();      \
  }                                                                        \
  void PurgeLinksTo(const Minimal_OVElement* target) override {            \
    for (OVLinkT * l : {__VA_ARGS__})                                      \
      while (l->ContainsThisElement(target)) l->RemoveUsedElement(target); \
  }                                                                        \
  void PurgeUnresolvableLinks(const RemovedLinks& removed) override {      \
    for (OVLinkT * l : {__VA_ARGS__}) l->PurgeUnresolvable(removed);       \
  }

// ---------------------------------------------------------------------------------------------
class OVBlock : public OVElementT<OVBlock, OVBlockType>, public Interface_UsesRules {
 public:
  enum WhenToRandomize { RandomizeOncePerGroup = 61, RandomizeOncePerRun = 62, RandomizeEveryTime = 63 };
  enum LoopingMode { NoLooping = 81, LoopNTimes = 82, LoopForever = 83 };
  enum TimeLimitExtraActionUnits { Seconds = 91, Milliseconds = 92 };

  explicit OVBlock(OVExperiment* experiment);
  OV_ELEMENT_COPY_FOR_EXPERIMENT(OVBlock)
  // Damaged stored rule bytes make the element unreadable (newer ones are kept).
  bool ReadBody(int version, wxDataInputStream& in) override;
  OVBlock& operator=(const OVBlock& other) = default;

  OVUsedElements& GetUsedTrials() { return m_trials; }
  const OVUsedElements& GetUsedTrials() const { return m_trials; }
  unsigned GetNumberOfUsedTrials() const { return m_trials.GetCount(); }
  unsigned GetNumberOfUsedRules() const { return m_rules.GetCount(); }
  bool LinkChild(OVElement* child, uint32_t extra = 0, int position = -1) override;
  bool UnlinkChild(const Minimal_OVElement* child) override { return m_trials.RemoveUsedElement(child); }
  bool IsChild(const Minimal_OVElement* child) const override { return m_trials.ContainsThisElement(child); }
  int FindChild(const Minimal_OVElement* child) const override;
  bool MoveChild(unsigned from, unsigned to) override;
  bool RecursiveSearchDoesThisElementUseAnyStimList() const override;
  // Names of the block's trials that randomise their list access themselves.
  std::vector<wxString> GetListOfTrialsUsingListAccessRandomization() const;

  bool LinkRule(OVRule* rule) override;
  bool UnlinkRule(OVRule* rule) override;
  bool UsesRule(const OVRule* rule) const override;
  const OVUsedElements& GetUsedRules() const override { return m_rules; }
  OVUsedElements& GetRuleLinks() { return m_rules; }

  virtual bool GetRandomizeFlag() const { return m_randomize; }
  virtual void SetRandomizeFlag(bool on) { m_randomize = on; }
  bool GetListJumblingSetting() const { return m_jumbleLists; }
  void SetJumbleStimListsTogether(bool on) { m_jumbleLists = on; }
  virtual int GetWhenToRandomize() const { return m_whenToRandomize; }
  virtual void SetWhenToRandomize(int code) { m_whenToRandomize = code; }

  void GetTimeLimitExtraActionSettings(bool& on, unsigned& value, TimeLimitExtraActionUnits& unit) const;
  void SetTimeLimitExtraActionSettings(bool on, unsigned value, TimeLimitExtraActionUnits unit);
  void GetTrialLimitExtraActionSettings(bool& on, unsigned& count) const;
  void SetTrialLimitExtraActionSettings(bool on, unsigned count);
  void GetPauseExtraActionSettings(bool& on, unsigned& every, wxString& message) const;
  void SetPauseExtraActionSettings(bool on, unsigned every, const wxString& message);

  // Stored presentation condition (built and read by the rules code); empty = always present.
  const std::vector<uint8_t>& GetWhenToPresentData() const { return m_whenToPresent; }
  void SetWhenToPresentData(const std::vector<uint8_t>& data) { m_whenToPresent = data; }

  int32_t m_loopingMode = NoLooping;
  int32_t m_loopCount = 2;

  OV_ELEMENT_LINK_LISTS(&m_trials, &m_rules)

  static auto Tie(OVBlock& b) {
    return std::tie(b.m_trials, b.m_rules, b.m_randomize, b.m_jumbleLists, b.m_whenToRandomize, b.m_loopingMode,
                    b.m_loopCount, b.m_timeLimitOn, b.m_timeLimitValue, b.m_timeLimitUnit, b.m_trialLimitOn,
                    b.m_trialLimitCount, b.m_pauseOn, b.m_pauseEvery, b.m_pauseMessage, b.m_whenToPresent);
  }

 private:
  OVUsedElements m_trials;
  OVUsedElements m_rules;
  bool m_randomize = false;
  bool m_jumbleLists = false;
  int32_t m_whenToRandomize = RandomizeOncePerRun;
  bool m_timeLimitOn = false;
  uint32_t m_timeLimitValue = 20;
  int32_t m_timeLimitUnit = Seconds;
  bool m_trialLimitOn = false;
  uint32_t m_trialLimitCount = 20;
  bool m_pauseOn = false;
  uint32_t m_pauseEvery = 50;
  wxString m_pauseMessage;
  std::vector<uint8_t> m_whenToPresent;
};

// ---------------------------------------------------------------------------------------------
// How a trial's events reach the items of their stimulus lists.
class ListAccessHelper {
 public:
  enum Pairing { Paired = 0, Unpaired = 1, Crossed = 2 };
  int32_t WhenToShuffle() const { return m_whenToShuffle; }
  int32_t ListAccessType() const { return m_pairing; }
  unsigned HowManyStimlists() const { return m_listCount; }
  // Presentations of the trial that the configuration yields for the given list sizes.
  unsigned PostExpansionItemCount() const { return m_itemCount; }

  int32_t m_whenToShuffle = 0;
  int32_t m_pairing = Paired;
  unsigned m_listCount = 0;
  unsigned m_itemCount = 1;
};

class OVTrial : public OVElementT<OVTrial, OVTrialType>, public Interface_UsesRules {
 public:
  explicit OVTrial(OVExperiment* experiment);
  OV_ELEMENT_COPY_FOR_EXPERIMENT(OVTrial)
  // Damaged stored rule bytes make the element unreadable (newer ones are kept).
  bool ReadBody(int version, wxDataInputStream& in) override;
  OVTrial& operator=(const OVTrial& other) = default;

  OVUsedElements& GetUsedEvents() { return m_events; }
  const OVUsedElements& GetUsedEvents() const { return m_events; }
  OVUsedElements& GetUsedTags() { return m_tags; }
  const OVUsedElements& GetUsedTags() const { return m_tags; }
  unsigned GetNumberOfUsedEvents() const { return m_events.GetCount(); }
  unsigned GetNumberOfUsedRules() const { return m_rules.GetCount(); }
  bool LinkChild(OVElement* child, uint32_t extra = 0, int position = -1) override;
  bool UnlinkChild(const Minimal_OVElement* child) override { return m_events.RemoveUsedElement(child); }
  bool IsChild(const Minimal_OVElement* child) const override { return m_events.ContainsThisElement(child); }
  int FindChild(const Minimal_OVElement* child) const override;
  bool MoveChild(unsigned from, unsigned to) override;
  bool RecursiveSearchDoesThisElementUseAnyStimList() const override;
  // Distinct stimulus lists used by the trial's events.
  std::vector<uint32_t> GetUsedStimListIDs() const;

  bool LinkRule(OVRule* rule) override;
  bool UnlinkRule(OVRule* rule) override;
  bool UsesRule(const OVRule* rule) const override;
  const OVUsedElements& GetUsedRules() const override { return m_rules; }
  OVUsedElements& GetRuleLinks() { return m_rules; }

  bool UsingTrialSync() const { return m_trialSync; }
  void SetTrialSyncEnabledness(bool on) { m_trialSync = on; }
  int32_t GetStartPeriod() const { return m_startPeriod; }
  void SetStartPeriod(int ms) { m_startPeriod = ms; }
  bool GetRandomizeEvents() const { return m_randomizeEvents; }
  void SetRandomizeEvents(bool on) { m_randomizeEvents = on; }
  int32_t GetRandomizeEventsWhen() const { return m_randomizeWhen; }
  void SetRandomizeEventsWhen(int code) { m_randomizeWhen = code; }
  bool GetLimitOfRepeatsDueToFeedbackFlag() const { return m_limitRepeatsOn; }
  void SetLimitOfRepeatsDueToFeedbackFlag(bool on) { m_limitRepeatsOn = on; }
  unsigned GetLimitOfRepeatsDueToFeedback() const { return m_limitRepeats; }
  void SetNumberOfRepeatsDueToFeedback(unsigned n) { m_limitRepeats = n; }
  // Recomputes list counts from the experiment before answering.
  const ListAccessHelper& GetReadOnlyReferenceToListAccess() const;
  void SetListAccessConfiguration(int whenToShuffle, int pairing);

  const std::vector<uint8_t>& GetWhenToPresentData() const { return m_whenToPresent; }
  void SetWhenToPresentData(const std::vector<uint8_t>& data) { m_whenToPresent = data; }

  bool m_exceptFirst = false;
  bool m_exceptLast = false;
  bool m_newLevelOnRestart = false;

  OV_ELEMENT_LINK_LISTS(&m_events, &m_rules, &m_tags)

  static auto Tie(OVTrial& t) {
    return std::tie(t.m_events, t.m_rules, t.m_tags, t.m_randomizeEvents, t.m_randomizeWhen, t.m_exceptFirst,
                    t.m_exceptLast, t.m_trialSync, t.m_startPeriod, t.m_limitRepeatsOn, t.m_limitRepeats,
                    t.m_newLevelOnRestart, t.m_listAccess.m_whenToShuffle, t.m_listAccess.m_pairing, t.m_whenToPresent);
  }

 private:
  OVUsedElements m_events;
  OVUsedElements m_rules;
  OVUsedElements m_tags;
  bool m_randomizeEvents = false;
  int32_t m_randomizeWhen = 62;
  bool m_trialSync = false;
  int32_t m_startPeriod = 1000;
  bool m_limitRepeatsOn = false;
  uint32_t m_limitRepeats = 0;
  mutable ListAccessHelper m_listAccess;
  std::vector<uint8_t> m_whenToPresent;
};

// ---------------------------------------------------------------------------------------------
// One feedback of an event: a condition (with a response for condition 6), actions and an
// optional reaction-time threshold.
class OVFeedback {
 public:
  enum Condition {
    ResponseCorrect = 0,
    ResponseIncorrect = 1,
    NoResponseBeforeTimeLimit = 2,
    ReactionTooSlow = 3,
    ReactionTooQuick = 4,
    AlwaysAtEventEnd = 5,
    GivenResponse = 6,
    AnyResponse = 7
  };
  int32_t m_condition = ResponseCorrect;
  int32_t m_responseId = -1;
  int32_t m_timeThresholdMs = 0;
  std::vector<uint8_t> m_actionData;  // stored action list, built and read by the rules code

  const std::vector<uint8_t>& GetActionData() const { return m_actionData; }
  void SetActionData(const std::vector<uint8_t>& d) { m_actionData = d; }
  // The condition as the feedback list shows it; the response's name comes from `experiment`.
  wxString BuildString(const OVExperiment* experiment) const;
  static auto Tie(OVFeedback& f) {
    return std::tie(f.m_condition, f.m_responseId, f.m_timeThresholdMs, f.m_actionData);
  }
};

class OVFeedbackSet {
 public:
  // The feedback for (condition, response id), or null.
  OVFeedback* Find(int condition, int responseId);
  const OVFeedback* Find(int condition, int responseId) const;
  // Adds (or returns the existing) feedback for the pair.
  OVFeedback& AddFeedback(int condition, int responseId = -1);
  bool RemoveFeedback(int condition, int responseId = -1);
  size_t GetCount() const { return m_feedbacks.size(); }
  bool IsEmpty() const { return m_feedbacks.empty(); }
  OVFeedback& operator[](size_t i) { return m_feedbacks[i]; }
  const OVFeedback& operator[](size_t i) const { return m_feedbacks[i]; }
  void Clear() { m_feedbacks.clear(); }
  bool MoveFeedback(size_t from, size_t to);

  std::vector<OVFeedback> m_feedbacks;
  static auto Tie(OVFeedbackSet& s) { return std::tie(s.m_feedbacks); }
};

// Correct responses of one basis key: the key (item or tag id; 0 for the event as a whole),
// the kind (0 any response, 1 not to respond, 2 one of the listed responses) and the responses.
struct ScoreTypeAndChosenResponsesForGUI {
  enum ScoreType { AnyResponse = 0, NoResponse = 1, ListedResponses = 2 };
  int32_t m_itemId = 0;
  int32_t m_scoreType = AnyResponse;
  std::vector<int32_t> m_responses;
  static auto Tie(ScoreTypeAndChosenResponsesForGUI& s) { return std::tie(s.m_itemId, s.m_scoreType, s.m_responses); }
};

// The plug-in object of one event, made from the event's stored bytes when first asked for.
// Copies carry the bytes only: an editing copy never shares its source's object.
class OVEventSdkObject {
 public:
  OVEventSdkObject() = default;
  OVEventSdkObject(const OVEventSdkObject&) {}
  OVEventSdkObject& operator=(const OVEventSdkObject& other);
  ~OVEventSdkObject() { Reset(); }
  OrvaneSDK::OVSdkEventInstance* Get() const { return m_object; }
  // Takes ownership; the object goes back to `owner` (its plug-in) when replaced.
  void Take(OrvaneSDK::OVSdkEventInstance* object, OrvaneSDK::OVSdkEventPlugin* owner);
  void Reset();

 private:
  OrvaneSDK::OVSdkEventInstance* m_object = nullptr;
  OrvaneSDK::OVSdkEventPlugin* m_owner = nullptr;
};

class OVEvent : public OVElementT<OVEvent, OVEventType> {
 public:
  enum TimeLimitKind { FixedTimeLimit = 0, VariableTimeLimit = 1 };
  // Longest fixed time limit the editor and the run accept (a day).
  static constexpr int32_t kMaxTimeLimitMs = 86400000;
  using EventPlugInLookup = std::function<OrvaneSDK::OVSdkEventPlugin*(int)>;

  explicit OVEvent(OVExperiment* experiment);
  OVEvent(const OVEvent& other);
  OVEvent(const OVEvent& other, OVExperiment* experiment) : OVEvent(other) { AdoptExperiment(experiment); }
  // Damaged stored rule bytes make the element unreadable (newer ones are kept).
  bool ReadBody(int version, wxDataInputStream& in) override;
  void WriteBody(wxDataOutputStream& out) const override;
  OVEvent& operator=(const OVEvent& other);

  // The event plug-in and the bytes its event object wrote (SDK base fields first). While the
  // event holds its plug-in object, the bytes are those the object writes now.
  int32_t GetPlugInID() const { return m_plugInID; }
  void SetPlugInID(int32_t id) { m_plugInID = id; }
  const OVPlugInData& GetPlugInData() const;
  void SetPlugInData(const OVPlugInData& data);

  // How events find their plug-in by id (the plug-in registry installs it).
  static void SetEventPlugInLookup(EventPlugInLookup lookup);
  // The event's plug-in object, made from the stored bytes on first use; null when the plug-in
  // is not installed or cannot read the bytes (the bytes are then kept as they are).
  OrvaneSDK::OVSdkEventInstance* GetSdkObject();
  // Installs a new object (owned from now on) of another or the same plug-in; with
  // `adoptItsType` the event's plug-in id becomes the object's.
  void SetNewSdkObject(OrvaneSDK::Interface_EventInstanceForRuntime* object, bool adoptItsType);

  // A preview's copy of an edited event: takes the settings of the event object the editor's
  // page filled, ends when its plug-in would and records nothing.
  void ConfigureSelfForPreview(OrvaneSDK::OVSdkEventInstance& object);
  // The picture shown ahead of a preview of an event that draws nothing (a sound), so the
  // participant's screen is the experiment's while it plays. Named after the previewed plug-in.
  void ConfigureFakeBackdropEventForNonVisualTypedEventPreview(OrvaneSDK::OVSdkEventInstance& picture,
                                                               const OrvaneSDK::OVSdkEventPlugin& previewed);

  bool IsListEvent() const { return m_stimListID != 0; }
  uint32_t GetStimListID() const { return m_stimListID; }
  // A list event scores by list item unless it scores by tags; a static one by the event.
  void SetStimListID(uint32_t id);
  void SetStimListID(int id) { SetStimListID(id < 0 ? 0u : static_cast<uint32_t>(id)); }
  OVUsedElements& GetUsedStimFiles() { return m_stimFiles; }
  const OVUsedElements& GetUsedStimFiles() const { return m_stimFiles; }
  unsigned GetNumberOfUsedStimFiles() const { return m_stimFiles.GetCount(); }
  OVStimFile* GetStimFile(unsigned index) const;
  // Replaces the event's files by the given ones, in order (null entries are skipped).
  void SetStimFiles(const std::vector<OVStimFile*>& files);
  void RemoveAllStimFiles() { m_stimFiles.RemoveAllElements(); }
  bool RecursiveSearchDoesThisElementUseAnyStimList() const override { return IsListEvent(); }

  OVUsedElements& GetUsedTags() { return m_tags; }
  const OVUsedElements& GetUsedTags() const { return m_tags; }
  OVUsedElements& GetNonConstAccessToCodeValues() { return m_tags; }
  OVUsedElements& GetAcceptedResponses() { return m_acceptedResponses; }
  const OVUsedElements& GetAcceptedResponses() const { return m_acceptedResponses; }

  // Input and ending settings as the event editor reads and writes them. Null pointers are
  // skipped. A variable id of -1 (or 0) means none.
  void GetCopiedInputSettingsForEditor(bool* record, bool* resetTimer, bool* immediately, bool* anyResponse,
                                       bool* correctResponse, bool* timeLimit, bool* delayFeedback, int* kind,
                                       int* fixedMs, int* variableId) const;
  // False, changing nothing, for an unknown kind or a fixed limit outside 0..kMaxTimeLimitMs.
  bool AcceptInputSettingsForEditor(unsigned char record, unsigned char resetTimer, int kind, int fixedMs,
                                    int variableId);
  bool UsesTimeLimitVariable(uint32_t variableId) const {
    return m_timeLimitKind == VariableTimeLimit && variableId != 0 && m_timeLimitVariableID == variableId;
  }
  // The trial variables the event's plug-in settings name (a location or colour variable); none
  // when its plug-in is not installed.
  std::vector<int> TrialVariableIDsInSettings() const;
  static constexpr int kMostVariablesInSettings = 64;
  // An event always ends somehow: with every option off it ends on its time limit.
  void AcceptEndEventSettings(bool immediately, bool anyResponse, bool correctResponse, bool timeLimit);
  void SetWhenToPresentFeedback(bool delayed) { m_delayFeedbackActions = delayed; }
  bool GetWhenToPresentFeedback() const { return m_delayFeedbackActions; }

  // Clickability: whether a click on the event's stimulus counts as the given response.
  void ConfigureClickability(bool clickable, unsigned responseId, bool = false);
  unsigned ClickableResponseID() const { return m_clickableResponseID < 0 ? 0u : unsigned(m_clickableResponseID); }
  bool ForbidsClickability() const { return !m_clickable; }

  // Ending options.
  bool m_endImmediately = false;
  bool m_endOnAnyResponse = false;
  bool m_endOnCorrectResponse = false;
  bool m_endOnTimeLimit = true;
  bool m_delayFeedbackActions = false;
  int32_t m_timeLimitKind = FixedTimeLimit;
  uint32_t m_timeLimitMs = 1000;
  uint32_t m_timeLimitVariableID = 0;
  bool m_recordResponse = false;
  bool m_resetTimer = true;
  // Clickability of the event (a response element id; 0 = none).
  bool m_clickable = true;
  int32_t m_clickableResponseID = 0;

  // Correct responses, kept for one basis at a time (2 the event, 8 list items, 12 tags);
  // keys are 0 for the event, item ids or tag ids.
  int32_t GetResponsesBasis() const { return m_responsesBasis; }
  void SetResponsesBasis(int32_t basis);
  bool IsUsingResponsesBasedOnTags() const { return m_responsesBasis == OVTagSetType; }
  uint32_t GetTagSetID_ForCorrectResponses() const { return m_correctTagSetID; }
  int GetTagSetIDUsedForCorrectResponses() const { return IsUsingResponsesBasedOnTags() ? int(m_correctTagSetID) : -1; }
  // -1 (or 0): tags not used; the basis follows.
  void SetTagSetID_ForCorrectResponses(int tagSetId);
  void SetScoreType(int32_t key, int32_t scoreType);
  int GetResponseType(int basis, int key) const;
  void SetResponseType(int basis, int key, int kind);
  void EditorRequestingSetResponseTypeInZeroethCollection(int kind) { SetResponseType(OVEventType, 0, kind); }
  bool LinkCorrectResponse(int32_t key, int32_t responseID);
  bool RemoveQualifyingCorrectResponse(int32_t key, int32_t responseID);
  const ScoreTypeAndChosenResponsesForGUI* GetCorrectResponses(int32_t key) const;
  std::vector<std::shared_ptr<const ScoreTypeAndChosenResponsesForGUI>> GetSummaryInformationForEventEditorGUI() const;
  // Drops correct responses whose response no longer exists (editing copies ask their source).
  void RefreshAndPruneResponsesIfTheyArePoolBased();
  // Drops the choices made for tags the experiment no longer holds (deleted since); true if any.
  bool PruneChoicesOfDeletedTags();
  // True when a key asks for "one or more of the following" without any response chosen:
  // such an event can never be answered correctly. `text` explains which.
  bool CorrectResponseProblemsExistThatMeritWarningTheUser(wxString& text) const;
  // Every key back to "any response is correct".
  void CleanUpResponseSettingsToPreventFreezingAtRuntime();

  OVFeedbackSet m_feedbackSet;

  void SetOwner(OVExperiment* experiment) override;
  void RefreshChildElementPointers() override;
  void PurgeLinksTo(const Minimal_OVElement* target) override;
  void PurgeUnresolvableLinks(const RemovedLinks& removed) override;
  void PurgeResponse(int32_t responseID);
  // Every response id the event names: accepted, clickable, correct and feedback responses.
  std::vector<int32_t> NamedResponseIDs() const;
  // Renames response ids as given (a paste into another experiment); ids it does not give go.
  void RenameResponseIDs(const std::map<uint32_t, uint32_t>& ids);

  static auto Tie(OVEvent& e) {
    return std::tie(e.m_plugInID, e.m_plugInData, e.m_stimListID, e.m_stimFiles, e.m_tags, e.m_acceptedResponses,
                    e.m_endImmediately, e.m_endOnAnyResponse, e.m_endOnCorrectResponse, e.m_endOnTimeLimit,
                    e.m_delayFeedbackActions, e.m_timeLimitKind, e.m_timeLimitMs, e.m_timeLimitVariableID,
                    e.m_recordResponse, e.m_resetTimer, e.m_clickable, e.m_clickableResponseID, e.m_responsesBasis,
                    e.m_correctTagSetID, e.m_correct, e.m_feedbackSet);
  }

 private:
  ScoreTypeAndChosenResponsesForGUI& CorrectEntry(int32_t key);
  // Writes the held object's current settings into the stored bytes.
  void StoreSdkObjectBytes() const;
  static EventPlugInLookup& PlugInLookup();

  int32_t m_plugInID = 0;
  mutable OVPlugInData m_plugInData;
  uint32_t m_stimListID = 0;
  OVUsedElements m_stimFiles;
  OVUsedElements m_tags;
  OVUsedElements m_acceptedResponses;
  int32_t m_responsesBasis = OVEventType;
  uint32_t m_correctTagSetID = 0;
  std::vector<ScoreTypeAndChosenResponsesForGUI> m_correct;
  OVEventSdkObject m_sdkObject;
};

// ---------------------------------------------------------------------------------------------
class OVResponse : public OVElementT<OVResponse, OVResponseType> {
 public:
  explicit OVResponse(OVExperiment* experiment) : OVElementT(experiment) {}
  OV_ELEMENT_COPY_FOR_EXPERIMENT(OVResponse)
  OVResponse& operator=(const OVResponse& other) = default;

  int32_t GetPlugInID() const { return m_plugInID; }
  void SetNewSDKResponsePlugInID(int32_t id) { m_plugInID = id; }
  // Bytes the input plug-in's response object wrote.
  const OVPlugInData& GetResponseData() const { return m_data; }
  void SetResponseData(const OVPlugInData& d) { m_data = d; }

  static auto Tie(OVResponse& r) { return std::tie(r.m_plugInID, r.m_data); }

 private:
  int32_t m_plugInID = 0;
  OVPlugInData m_data;
};

// An input plug-in used by the experiment, with the settings the plug-in wrote.
class OVInputDevice : public OVElementT<OVInputDevice, OVInputDeviceType> {
 public:
  explicit OVInputDevice(OVExperiment* experiment) : OVElementT(experiment) {}
  OV_ELEMENT_COPY_FOR_EXPERIMENT(OVInputDevice)
  OVInputDevice& operator=(const OVInputDevice& other) = default;

  int32_t GetPlugInID() const { return m_plugInID; }
  void SetPlugInID(int32_t id) { m_plugInID = id; }
  const OVPlugInData& GetSettingsData() const { return m_settings; }
  void SetSettingsData(const OVPlugInData& d) { m_settings = d; }

  static auto Tie(OVInputDevice& d) { return std::tie(d.m_plugInID, d.m_settings); }

 private:
  int32_t m_plugInID = 0;
  OVPlugInData m_settings;
};

// A stimulus file used by events: folder, file name and the plug-in that presents it.
class OVStimFile : public OVElementT<OVStimFile, OVStimFileType> {
 public:
  explicit OVStimFile(OVExperiment* experiment) : OVElementT(experiment) {}
  OV_ELEMENT_COPY_FOR_EXPERIMENT(OVStimFile)
  OVStimFile& operator=(const OVStimFile& other) = default;

  // As stored: the folder may be relative to the experiment file's folder.
  const wxString& GetFolder() const { return m_folder; }
  const wxString& GetFileName() const { return m_fileName; }
  // The file's full path.
  wxString GetFullPath() const;
  int32_t GetPlugInID() const { return m_plugInID; }
  void Set(const wxString& folder, const wxString& fileName, int32_t plugInID);

  static auto Tie(OVStimFile& f) { return std::tie(f.m_folder, f.m_fileName, f.m_plugInID); }

 private:
  wxString m_folder;
  wxString m_fileName;
  int32_t m_plugInID = 0;
};

// ---------------------------------------------------------------------------------------------
class OVParticipantGroup : public OVElementT<OVParticipantGroup, OVParticipantGroupType> {
 public:
  explicit OVParticipantGroup(OVExperiment* experiment);
  OV_ELEMENT_COPY_FOR_EXPERIMENT(OVParticipantGroup)
  OVParticipantGroup& operator=(const OVParticipantGroup& other) = default;

  // The group's blocks in running order.
  const OVUsedElements& GetBlocksUsedByTheGroup() const { return m_blocks; }
  OVUsedElements& GetBlocksUsedByTheGroup() { return m_blocks; }
  void ClearAllUsedBlocks() { m_blocks.RemoveAllElements(); }
  bool AddUsedBlock(OVBlock* block) { return m_blocks.AddChildElement(static_cast<OVElement*>(block), 0); }
  bool ContainsBlockMatchingThisID(uint32_t id) const { return m_blocks.GetIndexByID(id) >= 0; }
  bool LinkChild(OVElement* child, uint32_t extra = 0, int position = -1) override;
  bool UnlinkChild(const Minimal_OVElement* child) override { return m_blocks.RemoveUsedElement(child); }
  bool IsChild(const Minimal_OVElement* child) const override { return m_blocks.ContainsThisElement(child); }
  int FindChild(const Minimal_OVElement* child) const override;
  // When set the group runs every block of the experiment in collection order.
  bool m_usesAllBlocks = true;

  OV_ELEMENT_LINK_LISTS(&m_blocks)
  static auto Tie(OVParticipantGroup& g) { return std::tie(g.m_blocks, g.m_usesAllBlocks); }

 private:
  OVUsedElements m_blocks;
};

// ---------------------------------------------------------------------------------------------
class OVTagSet;

class OVTag : public OVElementT<OVTag, OVTagType> {
 public:
  explicit OVTag(OVExperiment* experiment) : OVElementT(experiment) {}
  OV_ELEMENT_COPY_FOR_EXPERIMENT(OVTag)
  OVTag& operator=(const OVTag& other) = default;

  OVTagSet* GetParentTagset() const;
  uint32_t GetParentTagsetID() const { return m_parentTagSetID; }
  void SetParentTagsetID(uint32_t id) { m_parentTagSetID = id; }
  // "Set: tag".
  wxString GetLongName_PrependsTagSetNameToTag() const;

  static auto Tie(OVTag& t) { return std::tie(t.m_parentTagSetID); }

 private:
  uint32_t m_parentTagSetID = 0;
};

class OVTagSet : public OVElementT<OVTagSet, OVTagSetType> {
 public:
  enum TagsetContext { ContextTrials = 0, ContextEventsAndStimLists = 1 };

  explicit OVTagSet(OVExperiment* experiment);
  OV_ELEMENT_COPY_FOR_EXPERIMENT(OVTagSet)
  OVTagSet& operator=(const OVTagSet& other) = default;

  // Creates a tag in the experiment and links it at position (−1 = end); null when the
  // tag set has no experiment or the name is taken in this set.
  OVTag* AddTag(const wxString& name, int position = -1);
  bool ContainsTag(const Minimal_OVElement* tag) const { return m_tags.ContainsThisElement(tag); }
  const OVLinkT& GetCollectionOfUsedTags_deprecated() const { return m_tags; }
  OVLinkT& GetCollectionOfUsedTags_deprecated() { return m_tags; }
  unsigned GetNumberOfUsedTags() const { return m_tags.GetCount(); }
  TagsetContext GetContext() const { return static_cast<TagsetContext>(m_context); }
  void SetContext(TagsetContext c) { m_context = c; }
  // When set, deleting the tag set deletes its tags too.
  void SetDeleteTagsFlag(bool on) { m_deleteTags = on; }
  bool GetDeleteTagsFlag() const { return m_deleteTags; }
  bool QualifiesForSublistTagging() const { return m_context == ContextEventsAndStimLists && m_tags.GetCount() > 0; }
  bool LinkChild(OVElement* child, uint32_t extra = 0, int position = -1) override;
  bool UnlinkChild(const Minimal_OVElement* child) override { return m_tags.RemoveUsedElement(child); }
  bool IsChild(const Minimal_OVElement* child) const override { return m_tags.ContainsThisElement(child); }
  int FindChild(const Minimal_OVElement* child) const override;

  OV_ELEMENT_LINK_LISTS(&m_tags)
  static auto Tie(OVTagSet& s) { return std::tie(s.m_tags, s.m_context, s.m_deleteTags); }

 private:
  OVLinkT m_tags;
  int32_t m_context = ContextTrials;
  bool m_deleteTags = true;
};

// ---------------------------------------------------------------------------------------------
// Stored data of the elements whose editors come later: trial variables, rules, parameters
// and stimulus lists keep every field their editors and the engine need.
// Whether the level in use goes to the collected data file.
class OVVarBase {
 public:
  bool GetSaveToDataFlag() const { return m_saveToData; }
  void SetSaveToDataFlag(bool on) { m_saveToData = on; }

 protected:
  bool m_saveToData = false;
};

class OVTrialVariable : public OVElementT<OVTrialVariable, OVTrialVariableType>, public OVVarBase {
 public:
  // Numeric type ids of variable values.
  enum OVVarType { IntegerLevels = 2001, TextItems = 2002, ScreenLocations = 2003, Colours = 2006 };
  // The kind as the editor and the manager number it.
  enum TrialVariableKind { KindLocation = 0, KindColor = 1, KindTimeLimit = 2 };

  explicit OVTrialVariable(OVExperiment* experiment, int kind = KindTimeLimit);
  OVTrialVariable(const OVTrialVariable& other);
  OV_ELEMENT_COPY_FOR_EXPERIMENT(OVTrialVariable)
  OVTrialVariable& operator=(const OVTrialVariable& other);
  ~OVTrialVariable() override;

  int GetKind() const { return m_variableKind; }
  static int TypeOfKind(int kind);
  Tavrel::Var::Variable* GetVariable() const { return m_variable.get(); }
  // Installs a replacement variable; with takeOver the trial variable owns it (else a copy).
  void SetVariable(Tavrel::Var::Variable* variable, bool takeOver);
  void SetName(const wxString& name) override;

  // The stored form is translated to and from the variable, so no plain field list applies.
  void WriteBody(wxDataOutputStream& out) const override;
  bool ReadBody(int version, wxDataInputStream& in) override;
  static std::tuple<> Tie(OVTrialVariable&) { return {}; }

 private:
  int32_t m_variableKind;
  std::unique_ptr<Tavrel::Var::Variable> m_variable;
};

class OVRule : public OVElementT<OVRule, OVRuleType> {
 public:
  explicit OVRule(OVExperiment* experiment) : OVElementT(experiment) {}
  OV_ELEMENT_COPY_FOR_EXPERIMENT(OVRule)
  // Damaged stored rule bytes make the element unreadable (newer ones are kept).
  bool ReadBody(int version, wxDataInputStream& in) override;
  OVRule& operator=(const OVRule& other) = default;

  int32_t m_context = 0;  // rules context: 2 block rules, 4 trial rules
  std::vector<uint8_t> m_predicateData;
  std::vector<uint8_t> m_actionData;

  static auto Tie(OVRule& r) { return std::tie(r.m_context, r.m_predicateData, r.m_actionData); }
};

class OVParameter : public OVElementT<OVParameter, OVParameterType> {
 public:
  enum ParamType { Timer = 2101, Counter = 2102, Response = 2103, Text = 2104, CollectionOfTrials = 2201 };

  explicit OVParameter(OVExperiment* experiment) : OVElementT(experiment) {}
  OV_ELEMENT_COPY_FOR_EXPERIMENT(OVParameter)
  OVParameter& operator=(const OVParameter& other) = default;

  int32_t m_paramType = Counter;
  std::vector<uint8_t> m_data;  // the record's settings (see SetOrderForm)

  // The parameter as a record: name, type, note as description and the stored settings.
  OrderFormForParameterCreation GetOrderForm() const;
  void SetOrderForm(const OrderFormForParameterCreation& record);

  static auto Tie(OVParameter& p) { return std::tie(p.m_paramType, p.m_data); }
};

// The summary of one stimulus-list item; m_filePath is empty for items that are not files.
struct PublicDataSummaryForListItem {
  int m_itemID = 0;
  wxString m_label;
  wxString m_text;
  int64_t m_value = 0;  // file items: how many other items name the same file
  wxString m_detail;    // file items: the folder of the file
  wxString m_filePath;
};

// One sublist of a stimulus list: a named share of its items, optionally tagging them.
struct OVSublist {
  wxString m_name;
  int32_t m_hundredthsOfPercent = 0;  // the share as typed, two decimals
  uint32_t m_tagId = 0;
  const wxString& GetName() const { return m_name; }
  static auto Tie(OVSublist& s) { return std::tie(s.m_name, s.m_hundredthsOfPercent, s.m_tagId); }
};

// A sublist as the sublists page sees it; m_itemCount is computed by the list.
struct GuiInfoForSublist {
  double m_share = 0;  // a fraction: 0.25 for 25 %
  uint32_t m_tagId = 0;
  int32_t m_itemCount = 0;
  const OVSublist* m_nameHolder = nullptr;
  wxString Name() const { return m_nameHolder ? m_nameHolder->GetName() : wxString("# error #"); }
};

// The list-level settings stored in the list's settings bytes (empty in lists without sublists).
struct OVSublistTable {
  std::vector<OVSublist> m_sublists;
  uint32_t m_syncWardenID = 0;
};
void Put(wxDataOutputStream& o, const OVSublistTable& t);
bool Get(wxDataInputStream& i, OVSublistTable& t);

class OVStimList : public OVElementT<OVStimList, OVStimListType> {
 public:
  struct Item {
    int32_t m_id = 0;
    wxString m_label;
    uint32_t m_stimFileID = 0;    // file-based lists
    std::vector<uint8_t> m_data;  // list-type specific content (codes, passages)
    std::vector<uint32_t> m_tagIDs;
    static auto Tie(Item& i) { return std::tie(i.m_id, i.m_label, i.m_stimFileID, i.m_data, i.m_tagIDs); }
  };
  // A copy of every item, to bring the list back after a refused edit.
  struct OpaqueSafeCopyAllItems {
    std::vector<Item> items;
    int32_t nextItemID = 1;
  };

  explicit OVStimList(OVExperiment* experiment);
  OV_ELEMENT_COPY_FOR_EXPERIMENT(OVStimList)
  OVStimList& operator=(const OVStimList& other) = default;

  // The list type is the id of the event plug-in whose events use it.
  int32_t GetListTypeID() const { return m_listTypeID; }
  void SetListTypeID(int32_t id) { m_listTypeID = id; }
  // The types the editor and the engine know: 300, 311, 320 (files), 330, 340, 341, 1000 (text).
  static bool IsKnownListType(int32_t listType);
  bool HasValidPluginID() const;
  int32_t GetFilePlugInID() const { return m_filePlugInID; }
  void SetFilePlugInID(int32_t id) { m_filePlugInID = id; }
  unsigned GetItemCount() const { return static_cast<unsigned>(m_items.size()); }
  void FillItemSummaries(std::vector<PublicDataSummaryForListItem>& out) const;
  // Adds an item with a fresh item id; returns it.
  Item& AddItem(const wxString& label);
  const Item* FindItem(int32_t itemID) const;
  std::vector<uint32_t> GetTagsOfItem(int32_t itemID) const;

  // --- file items (picture, audio and movie lists) ---
  static bool IsFileListType(int32_t listType) { return listType == 300 || listType == 311 || listType == 320; }
  // Appends an item for the file; the path is kept with the item, so the item needs no
  // stimulus-file element of the experiment (editing copies have none).
  Item& AddFileItem(const wxString& path);
  // The full path of the file an item names: its stimulus-file element's, else the path kept
  // with the item.
  wxString GetItemFilePath(const Item& item) const;
  // Stores the path kept with each item anew; newStored gets the item's full path.
  void RewriteItemFilePaths(const std::function<wxString(const wxString&)>& newStored);
  // A path as given or kept with an item, as a full path.
  wxString FullItemPath(const wxString& path) const;
  void RemoveAndDestroyAllItems() { m_items.clear(); }
  bool RemoveAndDestroyItemAtPosition(unsigned index);
  bool SwapItems(unsigned a, unsigned b);
  // The indices into paths whose files the list holds already.
  std::vector<size_t> WhichIndicesInTheGivenArrayDuplicateCurrentListContent(const std::vector<wxString>& paths) const;
  bool TagListItemWithThisTag(int32_t itemID, uint32_t tagID);
  // Whether an item or a sublist carries the tag; the tag taken off all of them.
  bool UsesTag(uint32_t tagID) const;
  void ForgetTag(uint32_t tagID);
  bool RemoveTagFromItem(int32_t itemID, uint32_t tagID);

  // Text items become the tokens, in order. An item whose text is still there keeps its id, tags
  // and data (the first unused item of equal text per token); the others go.
  template <class Tokenizer>
  void ReconcileItemsAgainstTokenSequence(Tokenizer& tokens) {
    std::vector<wxString> texts;
    while (tokens.HasMoreTokens()) texts.push_back(tokens.GetNextToken());
    ReconcileItemsAgainstTexts(texts);
  }
  void ReconcileItemsAgainstTexts(const std::vector<wxString>& texts);
  bool ChangeTextItemAtPosition(unsigned index, const wxString& text);
  std::shared_ptr<const OpaqueSafeCopyAllItems> GetOpaqueCheckpointForPossibleLaterRestoration() const;
  void RestoreListContentToPriorCheckpoint(const std::shared_ptr<const OpaqueSafeCopyAllItems>& checkpoint);

  // --- sublists ---
  std::vector<GuiInfoForSublist> GetAllSublists() const;
  bool RemoveAllSublists();
  void CreateSublist(const wxString& name, double share);
  bool SetSublistInfoForIndex(unsigned index, const wxString& name, const GuiInfoForSublist& info);
  // Items the sublists take: each its rounded share, the last the rest when the shares make 100 %.
  std::vector<int> SublistItemCounts() const;
  int NumOfListItemsUsedBySublists() const;
  // Shares may add up to 100 % give or take the rounding of each to two decimals (6 x 16.67 %).
  bool SublistSizesAreOk_FinalCountWins() const;
  int32_t GetSublistRandomizationType() const { return m_sublistRandomization; }
  void SetSublistRandomizationType(int32_t t) { m_sublistRandomization = t; }
  unsigned GetSyncWardenID() const { return m_sublistTable.m_syncWardenID; }
  // Copies the other list's sublists and follows it from then on; null ends following.
  bool SyncSublistsToGivenStimList(const OVStimList* other);
  OVUsedElements& GetSublistLinks() { return m_sublists; }
  const OVUsedElements& GetSublistLinks() const { return m_sublists; }
  void ClearSublistLinksAndResyncIfNeeded();
  // Renames the tag ids of items and sublists as given (a paste into another experiment); ids it
  // does not give go. False when some went.
  bool RenameTagIDs(const std::map<uint32_t, uint32_t>& ids);

  std::vector<Item> m_items;

  OV_ELEMENT_LINK_LISTS(&m_sublists)
  static auto Tie(OVStimList& l) {
    return std::tie(l.m_listTypeID, l.m_filePlugInID, l.m_items, l.m_sublists, l.m_sublistRandomization, l.m_nextItemID,
                    l.m_sublistTable);
  }

 private:
  int32_t m_listTypeID = 330;
  int32_t m_filePlugInID = 0;
  OVUsedElements m_sublists;
  int32_t m_sublistRandomization = 0;
  int32_t m_nextItemID = 1;
  OVSublistTable m_sublistTable;
};

#undef OV_ELEMENT_LINK_LISTS

}  // namespace Orvane
