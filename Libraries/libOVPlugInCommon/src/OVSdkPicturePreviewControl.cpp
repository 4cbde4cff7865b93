/*
 * Shows a picture centred in a panel, shrunk to fit but not enlarged. Every change of picture ends
 * in SetPicture, which stores the image and asks for a repaint; OnPaint then works out the
 * rectangle from the current client size. Without a valid image only the background is drawn.
 */
#include "OrvaneSDK/OVSdkPicturePreviewControl.h"

#include "Platform/Graphics.h"

#include <algorithm>
#include <string>

#include <wx/dcbuffer.h>
#include <wx/log.h>

namespace OrvaneSDK {

// Returns the reason for refusing the file; an empty string means it may be loaded, which is how
// SetPictureFile uses it.
wxString PictureFileRefusal(const wxString& path) {
  return wxString::FromUTF8(Tavrel::Gfx::PictureRefusal(std::string(path.fn_str())));
}

OVSdkPicturePreviewControl::OVSdkPicturePreviewControl(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                       const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style | wxFULL_REPAINT_ON_RESIZE) {
  // wxAutoBufferedPaintDC in OnPaint requires this background style.
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  Bind(wxEVT_PAINT, &OVSdkPicturePreviewControl::OnPaint, this);
  Bind(wxEVT_SIZE, &OVSdkPicturePreviewControl::OnSize, this);
}

bool OVSdkPicturePreviewControl::SetPicture(const wxImage& image) {
  // An invalid image replaces the old picture with an empty one, so the previous picture does not
  // linger.
  m_image = image.IsOk() ? image : wxImage();
  Refresh();
  return m_image.IsOk();
}

bool OVSdkPicturePreviewControl::SetPictureFile(const wxString& path) {
  wxImage image;
  {
    // An unreadable file shows nothing; the list panel reports nothing either. Neither does one
    // too large to decode within the pictures' memory budget, which is not decoded at all.
    wxLogNull quiet;
    if (!path.empty() && PictureFileRefusal(path).empty()) image.LoadFile(path);
  }
  return SetPicture(image);
}

void OVSdkPicturePreviewControl::ClearPicture() { SetPicture(wxImage()); }

wxRect OVSdkPicturePreviewControl::GetPictureRect() const {
  if (!m_image.IsOk()) return wxRect();
  const wxSize area = GetClientSize();
  const wxSize fitted = FittedSize(m_image.GetSize(), area);
  if (fitted == wxSize()) return wxRect();
  return wxRect((area.x - fitted.x) / 2, (area.y - fitted.y) / 2, fitted.x, fitted.y);
}

wxSize OVSdkPicturePreviewControl::FittedSize(const wxSize& picture, const wxSize& area) {
  if (picture.x <= 0 || picture.y <= 0 || area.x <= 0 || area.y <= 0) return wxSize();
  // The 1.0 prevents enlarging. A picture of 800 by 600 in an area of 400 by 400 gets the scale
  // 0.5 and becomes 400 by 300, which GetPictureRect places 50 pixels down.
  const double scale = std::min({1.0, double(area.x) / picture.x, double(area.y) / picture.y});
  // At least one pixel is kept each way: 1000 by 2 in an area of 100 by 100 would otherwise have a
  // height of 0.
  return wxSize(std::max(1, int(picture.x * scale)), std::max(1, int(picture.y * scale)));
}

void OVSdkPicturePreviewControl::OnPaint(wxPaintEvent&) {
  wxAutoBufferedPaintDC dc(this);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  const wxRect r = GetPictureRect();
  if (r.IsEmpty()) return;
  const wxImage scaled =
      r.GetSize() == m_image.GetSize() ? m_image : m_image.Scale(r.width, r.height, wxIMAGE_QUALITY_HIGH);
  dc.DrawBitmap(wxBitmap(scaled), r.GetTopLeft(), true);
}

void OVSdkPicturePreviewControl::OnSize(wxSizeEvent& event) {
  event.Skip();
  // The picture's scale and centre depend on the panel's size, so all of it is drawn again.
  Refresh();
}

}  // namespace OrvaneSDK
