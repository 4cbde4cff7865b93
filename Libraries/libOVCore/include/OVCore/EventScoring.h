#pragma once
// What an event's Correct Response page holds that deleting or pasting elements can break.
#include <cstdint>
#include <map>
#include <vector>

#include <wx/string.h>

namespace Orvane {

class OVEvent;

// The keys the scoring reads (the tags of the chosen set, the items of the event's list, or the
// event's own) whose "One or more of the following:" has no response ticked, or would have none
// once the `gone` responses are: no answer to such a presentation is ever correct.
std::vector<int32_t> KeysWithoutCorrectResponse(const OVEvent& event, const std::vector<int32_t>& gone = {});
// Whether the event scores by a tag set its experiment no longer holds (deleted since).
bool ScoresByMissingTagSet(const OVEvent& event);
// ` for the tag "inc"`, ` for the item "red.png"`; empty for the event's own key.
wxString ForKeyInWords(const OVEvent& event, int32_t key);
// The tag set and tags of the scoring renamed as given (a paste into another experiment); false,
// with the scoring left as it was, when one with a choice of its own has no new name.
bool RenameCorrectTagIDs(OVEvent& event, const std::map<uint32_t, uint32_t>& ids);

}  // namespace Orvane
