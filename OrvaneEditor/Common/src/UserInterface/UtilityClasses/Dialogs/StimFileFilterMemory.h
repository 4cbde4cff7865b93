// The file-type filter a user last chose when picking stimulus files of a plug-in, remembered
// by its description so it survives a plug-in reordering its filters. The event editor's file
// prompt and the stimulus-list file panel share it.
#pragma once

#include <wx/string.h>

namespace Orvane {
namespace StimFileFilterMemory {

// The index in `wildcard` ("description|pattern|...") of the remembered filter; 0 (the first
// filter) when none is remembered or the wildcard no longer offers it.
int Remembered(const wxString& plugInName, const wxString& wildcard);
// Remembers filter `index` of `wildcard`; an index the wildcard lacks is not stored.
void Remember(const wxString& plugInName, const wxString& wildcard, int index);

}  // namespace StimFileFilterMemory
}  // namespace Orvane
