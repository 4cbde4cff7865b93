#pragma once
// A control that grew after its window was laid out (a longer label, a page filled with the
// experiment's names) is shown whole: the windows around it are laid out again up to the first
// that has room, and a window with no room left grows.
class wxWindow;

namespace Orvane {

void GrowAroundToFit(wxWindow* grown);

}  // namespace Orvane
