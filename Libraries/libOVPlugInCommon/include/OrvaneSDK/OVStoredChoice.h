// Stored values that name one of a few choices (a mode, a kind, a direction), read by the
// readers of plug-in settings and event forms.
#pragma once

#include <initializer_list>

#include <wx/string.h>

namespace Orvane {
namespace StreamLimits {

// Whether value is one of the choices known. Anything else comes from a damaged file: it is
// logged as an error naming the value, what it is and where it was stored ("the typed-answer
// input settings stored in the experiment"), and must not be kept, cast or used as an index.
bool KnownChoice(long long value, std::initializer_list<long long> known, const wxString& what, const wxString& where);

// Where an event's stored value was found, for KnownChoice ("the stored event "Cue"").
wxString StoredEvent(const wxString& eventName);

}  // namespace StreamLimits
}  // namespace Orvane
