#pragma once
// The artwork of the element lists' check boxes, drawn here so the lists need no image files.
#include <wx/bitmap.h>
#include <wx/string.h>

namespace Orvane {
// "chk_unchecked", "chk_checked", "chk_unknown", "chk_disabled", each also with "_list"
// (the element uses a stimulus list): 16 x 16. "chk_empty": 1 x 16. Null for other names.
wxBitmap GetBTECheckImage(const wxString& name);
}  // namespace Orvane
