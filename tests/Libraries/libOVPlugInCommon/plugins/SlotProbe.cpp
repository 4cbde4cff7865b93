/*
 * Keeps one number, the latest slot hit, -1 before any.
 */
#include "SlotProbe.h"

namespace {
int g_LastSlot = -1;
}

int ProbeHit(int slot) {
  g_LastSlot = slot;
  return slot;
}

int ProbeLastSlot() { return g_LastSlot; }
