#include "OVNISimulatedBoards.h"

namespace nisim {

Boards& Boards::Get() {
  static Boards boards;
  return boards;
}

void Boards::Reset() { *this = Boards(); }

}  // namespace nisim
