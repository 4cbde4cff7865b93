/*
 * Supplies the default correctness texts C, E, SC and NR and carries all four through a wx data
 * stream in enum order, so the reading and writing loops must keep the same order and count.
 */
#include "OVErrorCodes.h"

#include <wx/datstrm.h>

#include <OrvaneSDK/OVStreamLimits.h>

namespace Orvane {

OVErrorCodes::OVErrorCodes() : m_codes{"C", "E", "SC", "NR"} {}

bool OVErrorCodes::SetCodeWithString(OVCorrectness which, const wxString& text) {
  const int i = static_cast<int>(which);
  if (i < 0 || i >= kCount) return false;
  m_codes[i] = text;
  return true;
}

bool OVErrorCodes::operator==(const OVErrorCodes& o) const {
  for (int i = 0; i < kCount; ++i)
    if (m_codes[i] != o.m_codes[i]) return false;
  return true;
}

wxDataInputStream& operator>>(wxDataInputStream& in, OVErrorCodes& codes) {
  // The texts land in locals first: if the third fails, the two already read are dropped with it.
  wxString read[OVErrorCodes::kCount];
  for (auto& t : read)
    if (!StreamLimits::ReadString(in, t)) return in;
  for (int i = 0; i < OVErrorCodes::kCount; ++i)
    codes.SetCodeWithString(static_cast<OVErrorCodes::OVCorrectness>(i), read[i]);
  return in;
}

wxDataOutputStream& operator<<(wxDataOutputStream& out, const OVErrorCodes& codes) {
  for (int i = 0; i < OVErrorCodes::kCount; ++i)
    out.WriteString(codes.GetCodeAsString(static_cast<OVErrorCodes::OVCorrectness>(i)));
  return out;
}

// The cast selects the const overload; without it this function would call itself without end.
wxDataOutputStream& operator<<(wxDataOutputStream& out, OVErrorCodes& codes) {
  return out << static_cast<const OVErrorCodes&>(codes);
}

}  // namespace Orvane
