#pragma once
#include <wx/bitmap.h>

namespace Orvane
{
// Pictures of the About box by resource name; a null bitmap for other names.
wxBitmap ShellBitmap(const wxString& name);
}
