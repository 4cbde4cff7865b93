#pragma once
// Reading stored forms without trusting them.
#include <wx/datstrm.h>
#include <wx/string.h>

#include <string>

namespace OrvaneSDK {
namespace detail {

// Longest text a stored form may hold; anything longer is a damaged file.
constexpr wxUint32 kMaxStoredTextBytes = 1u << 20;

// Reads a string written by wxDataOutputStream::WriteString (32-bit length, UTF-8 bytes),
// refusing absurd lengths instead of allocating them. False on a short or damaged stream.
inline bool ReadBoundedString(wxDataInputStream& in, wxString& text) {
  wxUint32 len = in.Read32();
  if (!in.IsOk() || len > kMaxStoredTextBytes) return false;
  std::string bytes(len, '\0');
  if (len > 0) {
    // A short block read leaves the stream "ok"; the single byte after it does not, so a
    // text cut off by the end of the stream is caught.
    if (len > 1) in.Read8(reinterpret_cast<wxUint8*>(&bytes[0]), len - 1);
    bytes[len - 1] = static_cast<char>(in.Read8());
    if (!in.IsOk()) return false;
  }
  text = wxString::FromUTF8(bytes.data(), bytes.size());
  return true;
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
