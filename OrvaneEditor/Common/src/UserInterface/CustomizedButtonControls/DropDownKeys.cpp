/*
 * Turns a key event on a closed drop-down into a request to open its list or into an item index;
 * it touches no control, so the caller acts on the result.
 */
#include "DropDownKeys.h"

#include <algorithm>

#include <wx/event.h>

namespace Tavrel {

DropDownKey ClosedDropDownKey(const wxKeyEvent& event, int chosen, int count) {
  DropDownKey key;
  const int code = event.GetKeyCode();
  if ((code == WXK_DOWN && event.AltDown()) || (code == WXK_F4 && !event.HasAnyModifiers())) {
    key.open = true;
    return key;
  }
  if (event.HasAnyModifiers()) return key;
  const int last = count - 1;
  switch (code) {
    case WXK_SPACE:
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
      key.open = true;
      break;
    case WXK_UP:
      if (last >= 0) key.item = std::max(0, chosen - 1);
      break;
    case WXK_DOWN:
      // With nothing chosen, chosen is -1: Down gives 0, and Up also gives max(0, -2) = 0.
      if (last >= 0) key.item = std::min(last, chosen + 1);
      break;
    case WXK_HOME:
      if (last >= 0) key.item = 0;
      break;
    case WXK_END:
      if (last >= 0) key.item = last;
      break;
    default:
      break;
  }
  return key;
}

}  // namespace Tavrel
