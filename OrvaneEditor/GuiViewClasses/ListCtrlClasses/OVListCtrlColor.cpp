/*
 * Shows named colours in a list, with a framed swatch as each row's icon. Appending a colour finds
 * or draws its swatch, adds the row with that image index, and stores the packed RGB as the row's
 * user data. Reading a colour back unpacks that number, so overwriting a row's user data changes
 * the colour it reports.
 */
#include "OVListCtrlColor.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

wxIMPLEMENT_DYNAMIC_CLASS(Orvane::OVListCtrlColor, Orvane::OVSimpleListView);

namespace Orvane {

OVListCtrlColor::OVListCtrlColor(wxWindow* parent, wxWindowID id, long style) { Create(parent, id, style); }

bool OVListCtrlColor::Create(wxWindow* parent, wxWindowID id, long style) {
  if (!OVSimpleListView::Create(parent, id, style)) return false;
  m_swatches = new wxImageList(16, 16, true, 0);
  AssignImageList(m_swatches, wxIMAGE_LIST_SMALL);
  return true;
}

int OVListCtrlColor::SwatchFor(const wxColour& colour) {
  // An invalid colour gets key 0, the same as black, and shares its swatch.
  const unsigned long rgb = colour.IsOk() ? colour.GetRGB() : 0;
  auto known = m_swatchOf.find(rgb);
  if (known != m_swatchOf.end()) return known->second;
  wxBitmap swatch(16, 16);
  {
    // The DC must be gone before the image list copies the swatch.
    wxMemoryDC dc(swatch);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // A dark frame keeps white and pale colours visible against the list.
    dc.SetPen(wxPen(wxColour(64, 64, 64)));
    dc.SetBrush(wxBrush(colour.IsOk() ? colour : *wxBLACK));
    dc.DrawRectangle(1, 2, 14, 12);
  }
  if (!m_swatches) return -1;
  const int index = m_swatches->Add(swatch);
  m_swatchOf[rgb] = index;
  return index;
}

long OVListCtrlColor::AppendColor(const wxString& name, const wxColour& colour) {
  const long row = AppendWithIcon(name, SwatchFor(colour));
  if (row >= 0) SetUserData(row, long(colour.IsOk() ? colour.GetRGB() : 0));
  return row;
}

wxColour OVListCtrlColor::GetRowColour(long row) const {
  // A row appended with an invalid colour reads back as valid black, because 0 was stored.
  if (row < 0 || row >= GetItemCount()) return wxColour();
  wxColour c;
  c.SetRGB(wxUint32(GetUserData(row)));
  return c;
}

}  // namespace Orvane
