#pragma once
// Raising a window with the keys: the request carries the X server's time, as window managers
// refuse focus to one without a time newer than the last user action.

typedef struct _GtkWidget GtkWidget;

namespace Tavrel {

// Presents the toolkit window `window` (a GtkWindow) with the server's current time.
void PresentWithUserTime(GtkWidget* window);

}  // namespace Tavrel
