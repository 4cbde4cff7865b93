// A real double click on a list's row, as a user opens what it shows. It does not pump events,
// so scripted steps run from a timer may use it.
#pragma once

#include <wx/listctrl.h>
#include <wx/uiaction.h>

namespace ovtest {

// A real double click on the middle of a list's row.
inline void DoubleClickRow(wxListCtrl* list, long row) {
  wxRect r;
  list->GetItemRect(row, r);
  wxUIActionSimulator sim;
  sim.MouseMove(list->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2)));
  sim.MouseDblClick();
}

}  // namespace ovtest
