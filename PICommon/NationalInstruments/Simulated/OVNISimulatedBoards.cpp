#include "OVNISimulatedBoards.h"

namespace nisim {

namespace {
// Out of the box, one board of each installed model (their model codes), so the device can be
// tried without hardware; tests start from none (Reset) and connect their own.
Boards Connected() {
  Boards b;
  b.boards.push_back({"Dev1", "PCI-6503", 0x17D0, {}, {}, {}});
  b.boards.push_back({"Dev2", "USB-6501", 0x718A, {}, {}, {}});
  return b;
}
}  // namespace

Boards& Boards::Get() {
  static Boards boards = Connected();
  return boards;
}

void Boards::Reset() { *this = Boards(); }

}  // namespace nisim
