/*
 * Keeps the settings of an event and the plug-in object that presents them. The plug-in part lives
 * in two forms, stored bytes and a live object: GetSdkObject makes the object from the bytes on
 * first use, and StoreSdkObjectBytes writes it back before the bytes are read, copied or saved.
 * Correct responses are entries found by a key whose meaning depends on the basis (event, stimulus
 * list or tag set), so a change of basis empties them. Responses are also named by plain id in
 * several places, which have to be purged and renamed together.
 */
#include <algorithm>
#include <set>

#include <wx/mstream.h>

#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OrvaneSDK/OVSdkEventInstance.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"

namespace Orvane {

// --- the event's plug-in object ------------------------------------------------------------------
OVEventSdkObject& OVEventSdkObject::operator=(const OVEventSdkObject& other) {
  // Assignment never shares the other event's object, since two holders would both delete it.
  if (&other != this) Reset();  // the bytes came over; the object is made again from them
  return *this;
}

void OVEventSdkObject::Take(OrvaneSDK::OVSdkEventInstance* object, OrvaneSDK::OVSdkEventPlugin* owner) {
  // Taking the object already held must do nothing, because Reset would delete the very object
  // being kept. The recorded owner stays as it was in that case.
  if (object == m_object) return;
  Reset();
  m_object = object;
  m_owner = owner;
}

// A plug-in frees the objects it handed out; plain delete is for an object that came without an
// owner. The owner must therefore still exist when this runs.
void OVEventSdkObject::Reset() {
  if (!m_object) return;
  if (m_owner)
    m_owner->DeleteEventObject(m_object);
  else
    delete m_object;
  m_object = nullptr;
  m_owner = nullptr;
}

// One lookup serves all events. Being a local static, it is built at first use, so it does not
// depend on the start-up order of other globals. While it is empty, GetSdkObject can only return
// an object already held.
OVEvent::EventPlugInLookup& OVEvent::PlugInLookup() {
  static EventPlugInLookup lookup;
  return lookup;
}

void OVEvent::SetEventPlugInLookup(EventPlugInLookup lookup) { PlugInLookup() = std::move(lookup); }

OVEvent::OVEvent(OVExperiment* experiment)
    : OVElementT(experiment),
      m_stimFiles(experiment, OVStimFileType),
      m_tags(experiment, OVTagType),
      m_acceptedResponses(experiment, OVResponseType) {}

// The plug-in bytes are read through GetPlugInData, which first writes the other event's live
// object into them, so unsaved edits come along. The copy gets no object of its own until one is
// asked for.
OVEvent::OVEvent(const OVEvent& other)
    : OVElementT(other),
      m_endImmediately(other.m_endImmediately),
      m_endOnAnyResponse(other.m_endOnAnyResponse),
      m_endOnCorrectResponse(other.m_endOnCorrectResponse),
      m_endOnTimeLimit(other.m_endOnTimeLimit),
      m_delayFeedbackActions(other.m_delayFeedbackActions),
      m_timeLimitKind(other.m_timeLimitKind),
      m_timeLimitMs(other.m_timeLimitMs),
      m_timeLimitVariableID(other.m_timeLimitVariableID),
      m_recordResponse(other.m_recordResponse),
      m_resetTimer(other.m_resetTimer),
      m_clickable(other.m_clickable),
      m_clickableResponseID(other.m_clickableResponseID),
      m_feedbackSet(other.m_feedbackSet),
      m_plugInID(other.m_plugInID),
      m_plugInData(other.GetPlugInData()),
      m_stimListID(other.m_stimListID),
      m_stimFiles(other.m_stimFiles),
      m_tags(other.m_tags),
      m_acceptedResponses(other.m_acceptedResponses),
      m_responsesBasis(other.m_responsesBasis),
      m_correctTagSetID(other.m_correctTagSetID),
      m_correct(other.m_correct) {}

OVEvent& OVEvent::operator=(const OVEvent& other) {
  if (&other == this) return *this;
  // The other event's object has to be written to its bytes before the members are copied, or this
  // event would receive outdated settings.
  other.StoreSdkObjectBytes();
  OVElementT::operator=(other);
  Tie(*this) = Tie(const_cast<OVEvent&>(other));
  // This drops the object made from the old bytes; left in place, it would overwrite the copied
  // ones at the next StoreSdkObjectBytes.
  m_sdkObject = other.m_sdkObject;
  return *this;
}

void OVEvent::WriteBody(wxDataOutputStream& out) const {
  StoreSdkObjectBytes();
  OVElementT::WriteBody(out);
}

const OVPlugInData& OVEvent::GetPlugInData() const {
  StoreSdkObjectBytes();
  return m_plugInData;
}

void OVEvent::SetPlugInData(const OVPlugInData& data) {
  // The old object goes first, as the next store would otherwise replace the new bytes with its
  // settings.
  m_sdkObject.Reset();
  m_plugInData = data;
}

// Does nothing without a live object, since the bytes are then the only form of the settings. It
// is const because it changes only their stored form, so saving and copying can call it on a const
// event.
void OVEvent::StoreSdkObjectBytes() const {
  OrvaneSDK::OVSdkEventInstance* object = m_sdkObject.Get();
  if (!object) return;
  wxMemoryOutputStream mem;
  wxDataOutputStream out(mem);
  if (!object->OnSaveToFile(nullptr, out)) return;  // keep the last good bytes
  m_plugInData.formatVersion = OVExperiment::kFormatVersion;
  m_plugInData.bytes.resize(mem.GetSize());
  if (!m_plugInData.bytes.empty()) mem.CopyTo(m_plugInData.bytes.data(), m_plugInData.bytes.size());
}

// Returns the held object or makes one from the stored bytes. It gives null when no lookup is set,
// the plug-in is not found, or creating or loading fails; nothing is kept then, so a later call
// tries again. The event owns the result, so callers must not delete it.
OrvaneSDK::OVSdkEventInstance* OVEvent::GetSdkObject() {
  if (OrvaneSDK::OVSdkEventInstance* held = m_sdkObject.Get()) return held;
  OrvaneSDK::OVSdkEventPlugin* plugin = PlugInLookup() ? PlugInLookup()(m_plugInID) : nullptr;
  if (!plugin) return nullptr;
  OrvaneSDK::OVSdkEventInstance* object = plugin->CreateNewEventObject();
  if (!object) return nullptr;
  // A further kind of the plug-in's events (RSVP of self-paced reading) is known by its type.
  if (plugin->GetPlugInID() != m_plugInID) object->SetOwnerTypeID(m_plugInID);
  object->SetEventName(GetName());
  if (!m_plugInData.empty()) {
    wxMemoryInputStream mem(m_plugInData.bytes.data(), m_plugInData.bytes.size());
    wxDataInputStream in(mem);
    OrvaneSDK::ManagerAndCachingObjectsDuringStreaming streaming;
    // Bytes without a recorded version (0) are read as the current format.
    const int version = m_plugInData.formatVersion ? m_plugInData.formatVersion : OVExperiment::kFormatVersion;
    if (!object->OnLoadFromFile(&streaming, version, in)) {
      // The object is not held yet, so it must be given back to the plug-in here.
      plugin->DeleteEventObject(object);
      return nullptr;
    }
  }
  object->SetOwnerPlugInPtr(plugin);
  m_sdkObject.Take(object, plugin);
  return object;
}

// Takes ownership of the object in every case: one of another class is deleted at once and the
// event stays as it was. With adoptItsType the event also changes to the object's plug-in type.
void OVEvent::SetNewSdkObject(OrvaneSDK::Interface_EventInstanceForRuntime* object, bool adoptItsType) {
  auto* instance = dynamic_cast<OrvaneSDK::OVSdkEventInstance*>(object);
  if (!instance) {
    delete object;
    return;
  }
  if (adoptItsType) m_plugInID = instance->GetOwnerTypeID();
  m_sdkObject.Take(instance, instance->GetOwnerPlugInPtr());
  // Brings the bytes in line with the new object right away; if it cannot save itself, the earlier
  // bytes remain.
  StoreSdkObjectBytes();
}

// --- links and stimulus files --------------------------------------------------------------------
void OVEvent::SetOwner(OVExperiment* experiment) {
  OVElement::SetOwner(experiment);
  for (OVLinkT* l : {&m_stimFiles, &m_tags, &m_acceptedResponses}) l->SetOwningExperiment(experiment);
}

void OVEvent::RefreshChildElementPointers() {
  for (OVLinkT* l : {&m_stimFiles, &m_tags, &m_acceptedResponses}) l->RefreshAllElementPointers();
}

// The loop removes repeated links as well, for example a stimulus file that is linked twice.
void OVEvent::PurgeLinksTo(const Minimal_OVElement* target) {
  for (OVLinkT* l : {&m_stimFiles, &m_tags, &m_acceptedResponses})
    while (l->ContainsThisElement(target)) l->RemoveUsedElement(target);
  // Without its variable the time limit is the event's own fixed one.
  if (UsesTimeLimitVariable(target->GetElementID()) && target->GetElementType() == OVTrialVariableType) {
    m_timeLimitKind = FixedTimeLimit;
    m_timeLimitVariableID = 0;
  }
}

// Drops links and response ids that no longer lead to an element, and reports how many. The ids
// are counted as mentions: a response ticked for two keys and named by one feedback counts as 3.
void OVEvent::PurgeUnresolvableLinks(const RemovedLinks& removed) {
  for (OVLinkT* l : {&m_stimFiles, &m_tags, &m_acceptedResponses}) l->PurgeUnresolvable(removed);
  // Correct responses, the clickable response and feedback name their responses by id as well.
  OVExperiment* experiment = GetExperiment();
  if (!experiment) return;
  // Counted after the link lists are purged, so accepted responses already removed there are not
  // counted again.
  const size_t before = NamedResponseIDs().size();
  for (int32_t id : NamedResponseIDs())
    if (id > 0 && !experiment->GetElementByTypeAndID(OVResponseType, static_cast<uint32_t>(id))) PurgeResponse(id);
  const unsigned gone = unsigned(before - NamedResponseIDs().size());
  for (unsigned i = 0; i < gone; ++i) experiment->IncrementPurgedLinkCount();
  if (gone) removed(OVResponseType, gone);
}

std::vector<int> OVEvent::TrialVariableIDsInSettings() const {
  // The object is made from the stored bytes on first use; making it changes no setting.
  OrvaneSDK::OVSdkEventInstance* object = const_cast<OVEvent*>(this)->GetSdkObject();
  if (!object) return {};
  int ids[kMostVariablesInSettings];
  // Keeps the count within the array: a larger one is cut to its size, and a negative one ends up
  // as an empty result.
  const int count = std::min(object->GetUsedTrialVariableIDs(ids), kMostVariablesInSettings);
  return std::vector<int>(ids, ids + std::max(count, 0));
}

OVStimFile* OVEvent::GetStimFile(unsigned index) const {
  return index < m_stimFiles.GetCount() ? dynamic_cast<OVStimFile*>(m_stimFiles.GetElementPtr(index)) : nullptr;
}

// Replaces the whole list; null entries are skipped.
void OVEvent::SetStimFiles(const std::vector<OVStimFile*>& files) {
  m_stimFiles.RemoveAllElements();
  for (OVStimFile* f : files)
    if (f) m_stimFiles.AddChildElement(f, 0);
}

void OVEvent::SetStimListID(uint32_t id) {
  m_stimListID = id;
  // A tag set basis outlasts a change of list. Otherwise the basis follows the list: any id other
  // than 0 selects the list basis, and 0 the event as a whole.
  if (!IsUsingResponsesBasedOnTags()) SetResponsesBasis(id ? OVStimListType : OVEventType);
}

// --- input and ending settings -------------------------------------------------------------------
void OVEvent::GetCopiedInputSettingsForEditor(bool* record, bool* resetTimer, bool* immediately, bool* anyResponse,
                                              bool* correctResponse, bool* timeLimit, bool* delayFeedback, int* kind,
                                              int* fixedMs, int* variableId) const {
  // Callers pass null for values they do not want.
  if (record) *record = m_recordResponse;
  if (resetTimer) *resetTimer = m_resetTimer;
  if (immediately) *immediately = m_endImmediately;
  if (anyResponse) *anyResponse = m_endOnAnyResponse;
  if (correctResponse) *correctResponse = m_endOnCorrectResponse;
  if (timeLimit) *timeLimit = m_endOnTimeLimit;
  if (delayFeedback) *delayFeedback = m_delayFeedbackActions;
  if (kind) *kind = m_timeLimitKind;
  // Capped at the highest value AcceptInputSettingsForEditor takes, so a shown limit can be handed
  // back unchanged.
  if (fixedMs) *fixedMs = static_cast<int>(std::min<uint32_t>(m_timeLimitMs, kMaxTimeLimitMs));
  if (variableId) *variableId = m_timeLimitVariableID ? static_cast<int>(m_timeLimitVariableID) : -1;
}

// Both checks come before the first assignment, so refused input leaves the event untouched.
bool OVEvent::AcceptInputSettingsForEditor(unsigned char record, unsigned char resetTimer, int kind, int fixedMs,
                                           int variableId) {
  if (kind != FixedTimeLimit && kind != VariableTimeLimit) return false;
  if (fixedMs < 0 || fixedMs > kMaxTimeLimitMs) return false;
  m_recordResponse = record != 0;
  m_resetTimer = resetTimer != 0;
  // The fixed limit is stored even when a variable is chosen, because PurgeLinksTo falls back on
  // it when the variable is deleted.
  m_timeLimitMs = static_cast<uint32_t>(fixedMs);
  // A variable limit needs a real variable: the variable kind with id -1 stores id 0, and the kind
  // becomes fixed.
  m_timeLimitVariableID = kind == VariableTimeLimit && variableId > 0 ? static_cast<uint32_t>(variableId) : 0;
  m_timeLimitKind = m_timeLimitVariableID ? VariableTimeLimit : FixedTimeLimit;
  return true;
}

// Reduces the choices to a consistent set: ending immediately rules out the others, and any
// response makes the correct-response ending redundant. With anyResponse and correctResponse both
// true, only the first is kept. With nothing chosen the time limit is switched on, so the event
// always has a way to end.
void OVEvent::AcceptEndEventSettings(bool immediately, bool anyResponse, bool correctResponse, bool timeLimit) {
  m_endImmediately = immediately;
  m_endOnAnyResponse = anyResponse && !immediately;
  m_endOnCorrectResponse = correctResponse && !immediately && !anyResponse;
  m_endOnTimeLimit = timeLimit && !immediately;
  if (!(m_endImmediately || m_endOnAnyResponse || m_endOnCorrectResponse || m_endOnTimeLimit)) m_endOnTimeLimit = true;
}

void OVEvent::ConfigureClickability(bool clickable, unsigned responseId, bool) {
  m_clickable = clickable;
  // The id is stored signed, so one above the 32-bit signed maximum becomes 0, meaning no
  // response.
  m_clickableResponseID = responseId > 0x7FFFFFFFu ? 0 : static_cast<int32_t>(responseId);
}

// --- correct responses ---------------------------------------------------------------------------
void OVEvent::SetResponsesBasis(int32_t basis) {
  if (basis != OVEventType && basis != OVStimListType && basis != OVTagSetType) return;
  if (basis != m_responsesBasis) m_correct.clear();  // keys of one basis mean nothing in another
  m_responsesBasis = basis;
}

void OVEvent::SetTagSetID_ForCorrectResponses(int tagSetId) {
  if (tagSetId > 0) {
    // Going from tag set 3 to tag set 5 leaves the basis the same, so SetResponsesBasis would not
    // clear the entries; their keys are tags of the old set.
    if (static_cast<uint32_t>(tagSetId) != m_correctTagSetID) m_correct.clear();
    m_correctTagSetID = static_cast<uint32_t>(tagSetId);
    SetResponsesBasis(OVTagSetType);
  } else {
    m_correctTagSetID = 0;
    SetResponsesBasis(IsListEvent() ? OVStimListType : OVEventType);
  }
}

// Finds the entry for the key or adds one, so merely asking for an entry creates it. Readers use
// GetCorrectResponses, which returns null instead.
ScoreTypeAndChosenResponsesForGUI& OVEvent::CorrectEntry(int32_t key) {
  for (auto& c : m_correct)
    if (c.m_itemId == key) return c;
  m_correct.emplace_back();
  m_correct.back().m_itemId = key;
  return m_correct.back();
}

void OVEvent::SetScoreType(int32_t key, int32_t scoreType) { CorrectEntry(key).m_scoreType = scoreType; }

// A key without an entry, or a question about a basis not in use, reads as any response.
int OVEvent::GetResponseType(int basis, int key) const {
  if (basis != m_responsesBasis) return ScoreTypeAndChosenResponsesForGUI::AnyResponse;
  const ScoreTypeAndChosenResponsesForGUI* c = GetCorrectResponses(key);
  return c ? c->m_scoreType : ScoreTypeAndChosenResponsesForGUI::AnyResponse;
}

// Ignores kinds outside the known range and calls for a basis other than the current one, whose
// keys would land among unrelated entries.
void OVEvent::SetResponseType(int basis, int key, int kind) {
  if (kind < ScoreTypeAndChosenResponsesForGUI::AnyResponse ||
      kind > ScoreTypeAndChosenResponsesForGUI::ListedResponses)
    return;
  if (basis != m_responsesBasis) return;
  if (basis == OVEventType) key = 0;
  SetScoreType(key, kind);
}

// Ticking a response also switches the key to listed responses. A response already ticked returns
// false and leaves the score type alone.
bool OVEvent::LinkCorrectResponse(int32_t key, int32_t responseID) {
  if (m_responsesBasis == OVEventType) key = 0;  // the event as a whole has one key
  auto& c = CorrectEntry(key);
  if (std::find(c.m_responses.begin(), c.m_responses.end(), responseID) != c.m_responses.end()) return false;
  c.m_responses.push_back(responseID);
  c.m_scoreType = ScoreTypeAndChosenResponsesForGUI::ListedResponses;
  return true;
}

bool OVEvent::RemoveQualifyingCorrectResponse(int32_t key, int32_t responseID) {
  if (m_responsesBasis == OVEventType) key = 0;
  for (auto& c : m_correct)
    if (c.m_itemId == key) {
      auto it = std::find(c.m_responses.begin(), c.m_responses.end(), responseID);
      if (it == c.m_responses.end()) return false;
      // The score type stays at listed responses even when the last one goes;
      // CorrectResponseProblemsExistThatMeritWarningTheUser reports that state.
      c.m_responses.erase(it);
      return true;
    }
  return false;
}

const ScoreTypeAndChosenResponsesForGUI* OVEvent::GetCorrectResponses(int32_t key) const {
  for (const auto& c : m_correct)
    if (c.m_itemId == key) return &c;
  return nullptr;
}

// For the event basis there is exactly one record, a default one if nothing was set. Other bases
// give one per stored entry, possibly none. The records are copies, so later edits do not show in
// them.
std::vector<std::shared_ptr<const ScoreTypeAndChosenResponsesForGUI>> OVEvent::GetSummaryInformationForEventEditorGUI()
    const {
  std::vector<std::shared_ptr<const ScoreTypeAndChosenResponsesForGUI>> out;
  if (m_responsesBasis == OVEventType) {
    const auto* c = GetCorrectResponses(0);
    out.push_back(std::make_shared<ScoreTypeAndChosenResponsesForGUI>(c ? *c : ScoreTypeAndChosenResponsesForGUI()));
    return out;
  }
  for (const auto& c : m_correct) out.push_back(std::make_shared<ScoreTypeAndChosenResponsesForGUI>(c));
  return out;
}

// Clears the id from correct responses, feedback and the clickable response; the accepted-response
// links are left to the link lists.
void OVEvent::PurgeResponse(int32_t responseID) {
  for (auto& c : m_correct)
    c.m_responses.erase(std::remove(c.m_responses.begin(), c.m_responses.end(), responseID), c.m_responses.end());
  // The index moves on only when nothing was erased, because erasing brings the next feedback into
  // the same place.
  for (size_t i = 0; i < m_feedbackSet.m_feedbacks.size();)
    if (m_feedbackSet.m_feedbacks[i].m_condition == OVFeedback::GivenResponse &&
        m_feedbackSet.m_feedbacks[i].m_responseId == responseID)
      m_feedbackSet.m_feedbacks.erase(m_feedbackSet.m_feedbacks.begin() + static_cast<long>(i));
    else
      ++i;
  if (m_clickableResponseID == responseID) m_clickableResponseID = 0;
}

// Lists each mention, so an id can occur several times. The result is a separate list, which lets
// callers purge while walking it.
std::vector<int32_t> OVEvent::NamedResponseIDs() const {
  std::vector<int32_t> out;
  for (unsigned i = 0; i < m_acceptedResponses.GetCount(); ++i)
    out.push_back(static_cast<int32_t>(m_acceptedResponses.GetID(static_cast<int>(i))));
  if (m_clickableResponseID > 0) out.push_back(m_clickableResponseID);
  for (const auto& c : m_correct) out.insert(out.end(), c.m_responses.begin(), c.m_responses.end());
  for (const OVFeedback& f : m_feedbackSet.m_feedbacks)
    if (f.m_condition == OVFeedback::GivenResponse) out.push_back(f.m_responseId);
  return out;
}

// Moves the event to new response ids, given as old to new. With 3 to 8 in the map and 5 absent,
// mentions of 5 are dropped and mentions of 3 become 8. Each mention is looked up once, so even
// swapped ids (3 to 5, 5 to 3) come out right.
void OVEvent::RenameResponseIDs(const std::map<uint32_t, uint32_t>& ids) {
  // The ids without a new name go first, so none of them is mistaken for a new one.
  for (int32_t id : NamedResponseIDs())
    if (ids.find(static_cast<uint32_t>(id)) == ids.end()) PurgeResponse(id);
  auto renamed = [&](int32_t id) {
    const auto found = ids.find(static_cast<uint32_t>(id));
    return found == ids.end() ? id : static_cast<int32_t>(found->second);
  };
  // Runs backwards so that removing a link does not shift those still to be visited.
  for (unsigned i = m_acceptedResponses.GetCount(); i-- > 0;) {
    const int32_t id = static_cast<int32_t>(m_acceptedResponses.GetID(static_cast<int>(i)));
    if (ids.count(static_cast<uint32_t>(id))) {
      m_acceptedResponses.SetID(i, renamed(id));
      // The old pointer belongs to the former id and must not be used for the new one.
      m_acceptedResponses.SetElementPtr(i, nullptr);
    } else
      m_acceptedResponses.RemoveElementByIndex(i);
  }
  for (auto& c : m_correct)
    for (int32_t& id : c.m_responses) id = renamed(id);
  for (OVFeedback& f : m_feedbackSet.m_feedbacks)
    if (f.m_condition == OVFeedback::GivenResponse) f.m_responseId = renamed(f.m_responseId);
  if (m_clickableResponseID > 0) m_clickableResponseID = renamed(m_clickableResponseID);
}

void OVEvent::RefreshAndPruneResponsesIfTheyArePoolBased() {
  const OVExperiment* experiment = GetExperimentOrSource();
  if (!experiment) return;
  // The ids are collected first, since PurgeResponse erases from the same lists this loop walks.
  std::set<int32_t> gone;
  for (const auto& c : m_correct)
    for (int32_t r : c.m_responses)
      if (!experiment->GetElementByTypeAndID(OVResponseType, static_cast<uint32_t>(r))) gone.insert(r);
  for (int32_t r : gone) PurgeResponse(r);
}

// With the tag set basis each key is a tag id, so an entry whose tag is gone can be dropped.
// Returns whether any was.
bool OVEvent::PruneChoicesOfDeletedTags() {
  const OVExperiment* experiment = GetExperimentOrSource();
  if (!experiment || m_responsesBasis != OVTagSetType) return false;
  const size_t before = m_correct.size();
  m_correct.erase(std::remove_if(m_correct.begin(), m_correct.end(),
                                 [&](const ScoreTypeAndChosenResponsesForGUI& c) {
                                   return !experiment->GetElement<OVTag>(static_cast<uint32_t>(c.m_itemId));
                                 }),
                  m_correct.end());
  return m_correct.size() != before;
}

// Counts the keys that want listed responses but have none; text is set only when it returns true.
// If two of three entries are like that, the message says 2.
bool OVEvent::CorrectResponseProblemsExistThatMeritWarningTheUser(wxString& text) const {
  int empty = 0;
  for (const auto& c : m_correct)
    if (c.m_scoreType == ScoreTypeAndChosenResponsesForGUI::ListedResponses && c.m_responses.empty()) ++empty;
  if (!empty) return false;
  if (m_responsesBasis == OVEventType)
    text = _("\"One or more of the following:\" is chosen, but no response is ticked.");
  else
    text = wxString::Format(_("%d of the selected items ask for \"One or more of the following:\" without a ticked "
                              "response."),
                            empty);
  return true;
}

// Every entry stays but accepts any response, so no key is left waiting for a listed response that
// does not exist.
void OVEvent::CleanUpResponseSettingsToPreventFreezingAtRuntime() {
  for (auto& c : m_correct) {
    c.m_scoreType = ScoreTypeAndChosenResponsesForGUI::AnyResponse;
    c.m_responses.clear();
  }
}

}  // namespace Orvane

namespace Orvane {

wxString OVFeedback::BuildString(const OVExperiment* experiment) const {
  switch (m_condition) {
    case ResponseCorrect:
      return "The response is correct";
    case ResponseIncorrect:
      return "The response is not correct";
    case NoResponseBeforeTimeLimit:
      return "There is no response after the event's time limit has elapsed";
    case ReactionTooSlow:
      return wxString::Format("The reaction time is too slow (more than %d ms)", m_timeThresholdMs);
    case ReactionTooQuick:
      return wxString::Format("The reaction time is too quick (less than %d ms)", m_timeThresholdMs);
    case AlwaysAtEventEnd:
      return "Always, at the end of the event";
    case AnyResponse:
      return "When there is a response";
    case GivenResponse: {
      // The name is looked up at each call, so a renamed response shows its current name and a
      // missing one gets the placeholder.
      const OVElement* r = experiment && m_responseId > 0
                               ? experiment->GetElementByTypeAndID(OVResponseType, static_cast<uint32_t>(m_responseId))
                               : nullptr;
      return wxString::Format("%s \"%s\"", "When response is", r ? r->GetName() : wxString("(deleted response)"));
    }
    default:
      return "Missing condition name";
  }
}

}  // namespace Orvane
