#pragma once
// A list of named colours: each row shows a swatch of its colour before its name.
#include <map>

#include <wx/colour.h>
#include <wx/imaglist.h>

#include "OVSimpleListView.h"

namespace Orvane {
class OVListCtrlColor : public OVSimpleListView {
  wxDECLARE_DYNAMIC_CLASS(OVListCtrlColor);

 public:
  OVListCtrlColor() = default;
  OVListCtrlColor(wxWindow* parent, wxWindowID id, long style = wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);
  bool Create(wxWindow* parent, wxWindowID id, long style = wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);

  long AppendColor(const wxString& name, const wxColour& colour);
  // The colour of a row as appended; invalid for a row out of range.
  wxColour GetRowColour(long row) const;

 private:
  int SwatchFor(const wxColour& colour);

  wxImageList* m_swatches = nullptr;        // owned by the list
  std::map<unsigned long, int> m_swatchOf;  // RGB -> image index, so refills reuse swatches
};
}  // namespace Orvane
