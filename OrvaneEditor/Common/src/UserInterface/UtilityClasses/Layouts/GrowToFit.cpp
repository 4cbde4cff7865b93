#include "GrowToFit.h"

#include <wx/gdicmn.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include <algorithm>
#include <vector>

namespace Orvane {

void GrowAroundToFit(wxWindow* grown) {
  if (!grown) return;
  grown->InvalidateBestSize();  // also forgets the best sizes of the windows around it
  // A control not on the screen (a page not chosen, a dialog not yet shown) is sized with the
  // rest when it is shown; laid out now, GTK squeezes its neighbours into their old room.
  if (!grown->IsShownOnScreen()) return;
  // The windows to lay out again: up to the first with room, or up to the dialog.
  std::vector<wxWindow*> around;
  wxWindow* w = grown->GetParent();
  for (; w && !w->IsTopLevel(); w = w->GetParent()) {
    around.push_back(w);
    if (w->GetSize().x >= w->GetBestSize().x) break;
  }
  if (w && w->IsTopLevel()) {
    around.push_back(w);
    // The dialog itself is too narrow: it widens as far as the screen allows.
    const int best = w->GetBestSize().x;
    if (best > w->GetSize().x) {
      const int width = std::min(best, wxGetDisplaySize().x);
      w->SetMinSize(wxSize(std::max(width, w->GetMinSize().x), w->GetMinSize().y));
      w->SetSize(wxSize(width, w->GetSize().y));
    }
  }
  // From the outside in: a window laid out before the one around it has grown squeezes its
  // other controls into the old width.
  for (auto it = around.rbegin(); it != around.rend(); ++it) (*it)->Layout();
}

}  // namespace Orvane
