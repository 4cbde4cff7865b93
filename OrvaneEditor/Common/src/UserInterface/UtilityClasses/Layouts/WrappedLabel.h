#pragma once
// A label wrapped at a width and sized for all its lines in its own font. GTK's size of a label
// not yet shown is that of the default font, and a size taken before wrapping is one line high:
// either way the lines below the first were cut off.
class wxStaticText;

namespace Orvane {

// Wraps at `wrap` pixels (none when negative) and sets the minimum size to the lines' extent,
// at least `minWidth` wide.
void WrapAndFitLabel(wxStaticText* label, int wrap, int minWidth = -1);

}  // namespace Orvane
