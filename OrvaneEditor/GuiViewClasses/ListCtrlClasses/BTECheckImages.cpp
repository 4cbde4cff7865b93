/*
 * Draws small check-box bitmaps in memory and picks one by name. The lookup strips an optional
 * suffix, maps the rest to a mark and an enabled state, and has the box painted on white. White
 * then becomes the mask colour, so the background is transparent, and so is the inside of an
 * enabled box.
 */
#include "BTECheckImages.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

namespace Orvane {
namespace {
enum class Mark { None, Check, Dash };

wxBitmap DrawBox(Mark mark, bool enabled, bool usesList) {
  wxBitmap bmp(16, 16, 24);
  {
    // The inner scope ends the DC, which releases the bitmap before it is converted to an image.
    wxMemoryDC dc(bmp);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const wxColour frame = enabled ? wxColour(64, 64, 92) : wxColour(176, 176, 176);
    dc.SetPen(wxPen(frame, 1));
    dc.SetBrush(enabled ? *wxWHITE_BRUSH : wxBrush(wxColour(232, 232, 232)));
    dc.DrawRectangle(2, 2, 12, 12);
    dc.SetPen(wxPen(enabled ? wxColour(0, 0, 160) : wxColour(160, 160, 160), 2));
    if (mark == Mark::Check) {
      dc.DrawLine(4, 8, 7, 11);
      dc.DrawLine(7, 11, 12, 4);
    } else if (mark == Mark::Dash)
      dc.DrawLine(5, 8, 11, 8);
    if (usesList) {
      // A small orange corner: the element draws on a stimulus list.
      dc.SetPen(*wxTRANSPARENT_PEN);
      dc.SetBrush(wxBrush(wxColour(230, 120, 20)));
      dc.DrawRectangle(11, 11, 5, 5);
    }
  }
  wxImage img = bmp.ConvertToImage();
  img.SetMaskColour(255, 255, 255);
  return wxBitmap(img);
}
}  // namespace

wxBitmap GetBTECheckImage(const wxString& name) {
  if (name == "chk_empty") {
    wxImage img(1, 16);
    img.SetRGB(wxRect(0, 0, 1, 16), 255, 255, 255);
    img.SetMaskColour(255, 255, 255);
    return wxBitmap(img);
  }
  wxString base = name;
  // On a match the suffix is cut from base: "chk_checked_list" becomes "chk_checked" with usesList
  // true. "chk_empty_list" yields the null bitmap, since "chk_empty" is only tested above.
  const bool usesList = base.EndsWith("_list", &base);
  if (base == "chk_unchecked") return DrawBox(Mark::None, true, usesList);
  if (base == "chk_checked") return DrawBox(Mark::Check, true, usesList);
  if (base == "chk_unknown") return DrawBox(Mark::Dash, true, usesList);
  if (base == "chk_disabled") return DrawBox(Mark::None, false, usesList);
  return wxNullBitmap;
}
}  // namespace Orvane
