// Plug-in bytes holding one 32-bit number: the stored form of the tests' small event objects.
#pragma once

#include <wx/datstrm.h>
#include <wx/mstream.h>

#include "OVCore/OVExperiment.h"

namespace ovtest {

inline Orvane::OVPlugInData StoredNumber(int n) {
  wxMemoryOutputStream mem;
  wxDataOutputStream out(mem);
  out.Write32(static_cast<uint32_t>(n));
  Orvane::OVPlugInData d;
  d.formatVersion = Orvane::OVExperiment::kFormatVersion;
  d.bytes.resize(mem.GetSize());
  mem.CopyTo(d.bytes.data(), d.bytes.size());
  return d;
}

}  // namespace ovtest
