#pragma once
// The moments a new top-level window reaches the screen, for start-up work that must wait for
// them and for the start-up trace.
#include <functional>

class wxTopLevelWindow;

namespace Tavrel {

// Calls `mapped` once the X server has mapped the window and then `drawn` once its first frame
// has been drawn, children and all; each once. Call before the window is shown.
void WhenFirstOnScreen(wxTopLevelWindow* window, std::function<void()> mapped, std::function<void()> drawn);

// Calls `work` once the program has been idle after what is waiting now: input and the first idle
// time come first.
void AfterNextIdle(std::function<void()> work);

}  // namespace Tavrel
