#pragma once
// Texts stay readable in light and dark desktop themes: the colours the code chooses (greys for
// notes, blue for links, light panel backgrounds) are adjusted to the theme's colours when the
// windows reach the screen.
#include <wx/colour.h>

class wxGenericHyperlinkCtrl;
class wxWindow;

namespace Tavrel {

// The contrast ratio of two colours, 1 (same) to 21 (black on white), as accessibility guides
// define it.
double ContrastRatio(const wxColour& a, const wxColour& b);

// The text colour itself when it reaches 4.5:1 on the background, else the nearest colour
// towards black or white (whichever the background is farther from) that does.
wxColour ReadableOn(const wxColour& text, const wxColour& background);

// The colour a link's text is drawn in (GTK's own link button takes it from the theme; a link
// drawn by the code, in its own colour for its state).
wxColour DrawnLinkColour(const wxGenericHyperlinkCtrl* link);

// True when the desktop theme draws light text on dark windows.
bool ThemeIsDark();

// The colour a window's text is drawn on: its own background or the nearest one set above it,
// else the theme's.
wxColour EffectiveBackground(const wxWindow* window);

// The text colour a window draws with: the one set on it, else the theme's.
wxColour EffectiveForeground(const wxWindow* window);

// Adjusts the window and everything in it: in a dark theme a light background set by the code
// becomes a dark one of the same hue; a text colour that would not reach 4.5:1 on its background
// is made readable (links too).
void FitColoursToTheme(wxWindow* window);

// From now on every window is fitted as it is realized and again whenever it is shown.
void FitColoursToThemeEverywhere();

}  // namespace Tavrel
