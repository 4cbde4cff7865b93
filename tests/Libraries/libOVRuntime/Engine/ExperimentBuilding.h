// Building experiments in engine tests: elements added by name, plug-in bytes stored as the
// experiment file keeps them.
#pragma once

#include <wx/datstrm.h>
#include <wx/mstream.h>

#include "OVCore/OVExperiment.h"

namespace Orvane {

// The bytes write() puts out, stored with the current format version.
template <class Write>
OVPlugInData Stored(Write write) {
  wxMemoryOutputStream mem;
  {
    wxDataOutputStream out(mem);
    write(out);
  }
  OVPlugInData d;
  d.formatVersion = OVExperiment::kFormatVersion;
  d.bytes.resize(size_t(mem.GetSize()));
  mem.CopyTo(d.bytes.data(), d.bytes.size());
  return d;
}

template <class T>
T* Add(OVExperiment& x, const wxString& name) {
  T* e = new T(&x);
  e->SetName(name);
  x.AddNewElement(e);
  return e;
}

}  // namespace Orvane
