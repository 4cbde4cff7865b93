#pragma once
// The keys of a closed drop-down, alike for every drop-down the program draws itself: Alt+Down,
// F4, Space and Return open its list; Up, Down, Home and End step to another item.
#include <wx/defs.h>

class wxKeyEvent;

namespace Tavrel {

struct DropDownKey {
  bool open = false;
  int item = wxNOT_FOUND;  // the item the key steps to (the chosen one again at either end)
};

// What the key does on a closed drop-down of `count` items with the item `chosen` (or none);
// neither opening nor an item when the key is not one of its own.
DropDownKey ClosedDropDownKey(const wxKeyEvent& event, int chosen, int count);

}  // namespace Tavrel
