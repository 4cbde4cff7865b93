/*
 * Works out which responses an event counts as correct and moves scoring by tag over to new tag
 * ids. Each scoring record pairs a key with a score type and a list of responses; the event's
 * basis decides whether that key is 0, a tag id or an item of the stimulus list. The lookups go
 * through the experiment the event belongs to or was copied from, while the renaming works from
 * the id map alone.
 */
#include "OVCore/EventScoring.h"

#include <algorithm>

#include <wx/intl.h>

#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"

namespace Orvane {

namespace {
using Record = ScoreTypeAndChosenResponsesForGUI;

// Whether the scoring reads the key: records of tags of another set, or of items the list no
// longer holds, are kept but never used.
bool ScoringReadsKey(const OVEvent& event, const OVExperiment* experiment, int32_t key) {
  if (event.GetResponsesBasis() == OVEventType) return key == 0;
  // Without an experiment no tag or list can be looked up, so the key counts as read.
  if (!experiment) return true;
  if (event.IsUsingResponsesBasedOnTags()) {
    const auto* tag = experiment->GetElement<OVTag>(static_cast<uint32_t>(key));
    return tag && tag->GetParentTagsetID() == event.GetTagSetID_ForCorrectResponses();
  }
  const auto* list = experiment->GetElement<OVStimList>(event.GetStimListID());
  return list && list->FindItem(key);
}
}  // namespace

std::vector<int32_t> KeysWithoutCorrectResponse(const OVEvent& event, const std::vector<int32_t>& gone) {
  std::vector<int32_t> keys;
  const OVExperiment* experiment = event.GetExperimentOrSource();
  for (const auto& c : event.GetSummaryInformationForEventEditorGUI()) {
    if (c->m_scoreType != Record::ListedResponses) continue;
    // True for an empty response list as well. With 4 and 7 gone, a record listing 4 and 7 is
    // reported, one listing 4 and 9 is not.
    const bool noneLeft = std::all_of(c->m_responses.begin(), c->m_responses.end(), [&gone](int32_t r) {
      return std::find(gone.begin(), gone.end(), r) != gone.end();
    });
    if (noneLeft && ScoringReadsKey(event, experiment, c->m_itemId)) keys.push_back(c->m_itemId);
  }
  return keys;
}

bool ScoresByMissingTagSet(const OVEvent& event) {
  const OVExperiment* experiment = event.GetExperimentOrSource();
  return event.IsUsingResponsesBasedOnTags() && experiment &&
         !experiment->GetElement<OVTagSet>(event.GetTagSetID_ForCorrectResponses());
}

// The phrase starts with a space so it can follow other words directly; it is empty when the key
// is the event's own or names nothing found.
wxString ForKeyInWords(const OVEvent& event, int32_t key) {
  const OVExperiment* experiment = event.GetExperimentOrSource();
  if (!experiment || event.GetResponsesBasis() == OVEventType) return wxString();
  if (event.IsUsingResponsesBasedOnTags()) {
    const auto* tag = experiment->GetElement<OVTag>(static_cast<uint32_t>(key));
    return tag ? wxString::Format(_(" for the tag \"%s\""), tag->GetName()) : wxString();
  }
  const auto* list = experiment->GetElement<OVStimList>(event.GetStimListID());
  const OVStimList::Item* item = list ? list->FindItem(key) : nullptr;
  return item ? wxString::Format(_(" for the item \"%s\""), item->m_label) : wxString();
}

// Both checks come before the first change, so a false return leaves the event untouched. With ids
// 5 to 12 and 8 to 20, an event on set 5 with a record for tag 8 ends on set 12 with that record
// under tag 20. Response ids are copied as they stand.
bool RenameCorrectTagIDs(OVEvent& event, const std::map<uint32_t, uint32_t>& ids) {
  if (!event.IsUsingResponsesBasedOnTags()) return true;
  const auto set = ids.find(event.GetTagSetID_ForCorrectResponses());
  if (set == ids.end()) return false;
  const auto records = event.GetSummaryInformationForEventEditorGUI();
  // A tag without a choice of its own scores as a tag without a record does: it need not come.
  for (const auto& c : records)
    if (!ids.count(static_cast<uint32_t>(c->m_itemId)) && c->m_scoreType != Record::AnyResponse) return false;
  // The records start again, even where the new set's id is the old one's.
  event.SetTagSetID_ForCorrectResponses(-1);
  event.SetTagSetID_ForCorrectResponses(static_cast<int>(set->second));
  for (const auto& c : records) {
    const auto tag = ids.find(static_cast<uint32_t>(c->m_itemId));
    // Only a record that accepts any response can get here without a new id; the check above
    // returned for the others.
    if (tag == ids.end()) continue;
    const int32_t key = static_cast<int32_t>(tag->second);
    for (int32_t r : c->m_responses) event.LinkCorrectResponse(key, r);
    event.SetScoreType(key, c->m_scoreType);
  }
  return true;
}

}  // namespace Orvane
