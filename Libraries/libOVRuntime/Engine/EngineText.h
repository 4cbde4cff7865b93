// Small conversions the engine's files share: texts as UTF-8 bytes, milliseconds as data-file and
// log text, and the run timer's time.
#pragma once

#include <cstdio>
#include <string>

#include <wx/string.h>

#include "OrvaneSDK/OVTimer.h"

namespace Orvane {
namespace EngineText {

inline std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

// Milliseconds with three decimals, as data files and the event log write them.
inline std::string Ms(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ms);
  return text;
}

// The run timer's time in milliseconds, with its fraction.
inline double TimerMs() { return OVTimer::GetTimer()->GetElapsedTimeExact(); }

}  // namespace EngineText
}  // namespace Orvane
