#pragma once
// What a run refuses in an event's own settings before it starts, in the words of its error line.
// The editor says the same lines when it opens a file holding such an event.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

#include "OVCore/OVElementType.h"

namespace Orvane {

class OVEvent;
class OVExperiment;

// " names the tag set "cond", which was deleted." (the name it had, where known)
wxString NamesWhatIsGone(const OVExperiment& x, OVElementType type, uint32_t id);
// The first problem of the event's settings, or empty text: a fixed time limit longer than the
// editor allows, or a stimulus list, time-limit variable or Correct Response tag set that the
// experiment does not hold.
wxString EventSettingsProblem(const OVExperiment& x, const OVEvent& e);
// "The feedback 2 of the event "Probe"": where the problems of a feedback's actions are.
std::string FeedbackOwner(const OVEvent& e, size_t index);
// One line for each event whose settings, or whose feedback actions, name what the experiment
// does not hold (a counter, a tag) or hold a value the editor would refuse; in event order.
std::vector<wxString> EventProblems(const OVExperiment& x);

}  // namespace Orvane
