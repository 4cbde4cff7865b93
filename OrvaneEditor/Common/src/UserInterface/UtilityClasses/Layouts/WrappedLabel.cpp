/*
 * Sizes a label after wrapping it, by measuring its lines one at a time.
 */
#include "WrappedLabel.h"

#include <wx/arrstr.h>
#include <wx/stattext.h>

#include <algorithm>

namespace Orvane {

void WrapAndFitLabel(wxStaticText* label, int wrap, int minWidth) {
  if (!label) return;
  label->Wrap(wrap);
  wxSize need;
  for (const wxString& line : wxSplit(label->GetLabel(), '\n', '\0')) {
    // An empty line is measured as an X, so it keeps its height.
    const wxSize extent = label->GetTextExtent(line.empty() ? wxString("X") : line);
    need.x = std::max(need.x, extent.x);
    need.y += extent.y;
  }
  label->SetMinSize(wxSize(std::max(minWidth, need.x + 2), need.y + 2));
}

}  // namespace Orvane
