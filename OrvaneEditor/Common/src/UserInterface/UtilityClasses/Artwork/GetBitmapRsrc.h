#pragma once
// Bitmaps by the resource file names that dialogs and panels use ("icon_lb_new_std.png", ...).
#include <wx/bitmap.h>
#include <wx/string.h>

namespace Orvane {

// The built-in picture for the name (exact, case-sensitive), sharing the artwork's data; the
// null bitmap for a name it does not hold.
wxBitmap GetBitmapRsrc(const wxString& name);

}  // namespace Orvane
