// Writes out the events that take their stimuli from lists (see OVListExpansion.cpp).
#pragma once

#include <wx/string.h>

namespace Orvane {

class OVExperiment;

// False with the reason when an event cannot be written out (its list has no items, its plug-in
// is missing or refuses an item); the experiment is then left part-way and must be dropped.
bool ExpandEventsThatUseLists(OVExperiment& experiment, wxString& error);

}  // namespace Orvane
