#pragma once
// Reading stored forms without trusting them.
#include <OrvaneSDK/OVStreamLimits.h>
#include <wx/datstrm.h>
#include <wx/string.h>

#include <string>

namespace OrvaneSDK {
namespace detail {

// Stored texts are read under the same limits as the experiment file: no length larger than
// what is left in the stream is allocated, and a text cut off by the end is a failure.
inline bool ReadBoundedString(wxDataInputStream& in, wxString& text) {
  return Orvane::StreamLimits::ReadString(in, text);
}

inline bool ReadInt(wxDataInputStream& in, int& value) {
  wxUint32 v = in.Read32();
  if (!in.IsOk()) return false;
  value = static_cast<wxInt32>(v);
  return true;
}

inline bool ReadBool(wxDataInputStream& in, bool& value) {
  wxUint8 v = in.Read8();
  if (!in.IsOk()) return false;
  value = v != 0;
  return true;
}

}  // namespace detail
}  // namespace OrvaneSDK
