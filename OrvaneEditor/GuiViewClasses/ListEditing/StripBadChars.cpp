/*
 * Swaps five control characters for blanks in place, one for one: "\r\n" becomes two blanks.
 */
#include "Interface_MasterOVObjectEditor.h"

namespace Tavrel {

void StripBadCharsToGuaranteeSingleLineString(wxString& text) {
  static const wxString kCharsToRemoveWhenCleaningStrings[] = {"\n", "\t", "\a", "\b", "\r"};
  for (const wxString& bad : kCharsToRemoveWhenCleaningStrings) text.Replace(bad, " ");
}

}  // namespace Tavrel
