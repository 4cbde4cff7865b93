#pragma once
// The JACK library's client open as PortAudio reaches it: passed on only where a JACK server
// listens.
#include <string>

namespace Tavrel_JackGate {

// Whether a call into the JACK library is in progress (one that has not come back).
bool LibraryIsWaiting();
// Where the JACK library keeps its database and the lock that a program that died can leave held.
std::string DatabaseFolder();

}  // namespace Tavrel_JackGate
