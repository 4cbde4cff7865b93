#include "PictureThumbnail.h"

#include "OrvaneSDK/OVSdkPicturePreviewControl.h"

#include "OrvaneSDK/OVPresenter.h"

#include <wx/dcclient.h>

#include <algorithm>

namespace OrvaneSDK {

PictureThumbnailPanel::PictureThumbnailPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                             long style) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  wxPanel::Create(parent, id, pos, size, style, "ID_THUMBNAIL");
  SetMinSize(size);
  Bind(wxEVT_PAINT, &PictureThumbnailPanel::OnPaint, this);
}

void PictureThumbnailPanel::SetPicture(const OVSdkBitmapBase* bitmap, bool refresh) {
  m_pBitmap = bitmap;
  if (refresh) Refresh();
}

void PictureThumbnailPanel::SafeMode(bool on) {
  m_SafeMode = on;
  Refresh();
}

wxRect PictureThumbnailPanel::FitInto(const wxSize& picture, const wxSize& area) {
  const wxSize fitted = OVSdkPicturePreviewControl::FittedSize(picture, area);
  return fitted == wxSize() ? wxRect() : wxRect(wxPoint(0, 0), fitted);
}

void PictureThumbnailPanel::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  OVPresenterBase* presenter = OVPresenterBase::GetActivePresenter();
  if (m_SafeMode || !m_pBitmap || !m_pBitmap->IsValid() || !presenter) return;
  const wxRect at = FitInto(wxSize(m_pBitmap->GetWidth(), m_pBitmap->GetHeight()), GetClientSize());
  if (!at.IsEmpty()) presenter->DrawBitmapIntoWidget(m_pBitmap, dc, true, this, &at);
}

}  // namespace OrvaneSDK
