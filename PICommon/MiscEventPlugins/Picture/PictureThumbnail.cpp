#include "PictureThumbnail.h"

#include "OrvaneSDK/OVSdkPicturePreviewControl.h"

#include "OrvaneSDK/OVPresenter.h"

#include <wx/dcclient.h>
#include <wx/filename.h>

#include <algorithm>

namespace OrvaneSDK {

namespace {
// Asked without the toolkit's error line for a file gone meanwhile.
wxDateTime WrittenAt(const wxString& path) {
  const wxFileName name(path);
  return name.FileExists() ? name.GetModificationTime() : wxDateTime();
}
}  // namespace

PictureThumbnailPanel::PictureThumbnailPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                             long style) {
  SetBackgroundStyle(wxBG_STYLE_PAINT);
  wxPanel::Create(parent, id, pos, size, style, "ID_THUMBNAIL");
  SetMinSize(size);
  Bind(wxEVT_PAINT, &PictureThumbnailPanel::OnPaint, this);
}

PictureThumbnailPanel::~PictureThumbnailPanel() { DropCopy(); }

void PictureThumbnailPanel::DropCopy() {
  if (m_pCopy && m_pCopyMaker) m_pCopyMaker->DeleteBitmap(m_pCopy);
  m_pCopy = nullptr;
  m_pCopyMaker = nullptr;
  m_source = Source{};
}

void PictureThumbnailPanel::SetPicture(const OVSdkBitmapBase* bitmap, bool refresh) {
  OVPresenterBase* presenter = OVPresenterBase::GetActivePresenter();
  const auto* file = dynamic_cast<const OVSdkBitmapFromFile*>(bitmap);
  // A page filled before it is shown may lay the thumbnail out at a size of nearly nothing; the
  // copy is made at least as large as the thumbnail's own size and drawn smaller when needed.
  wxSize area = GetClientSize();
  area.IncTo(GetMinSize());
  const wxRect fitted = file ? FitInto(wxSize(file->GetWidth(), file->GetHeight()), area) : wxRect();
  // A page sets its values several times while it opens: the same picture, unchanged on disk and
  // fitted alike, keeps the copy already drawn (drawing a large picture small takes long).
  const Source source = file ? Source{file, file->GetPath(), WrittenAt(file->GetPath()), fitted} : Source{};
  if (m_pCopy && m_pCopyMaker == presenter && file && file->IsValid() && source == m_source) {
    if (refresh) Refresh();
    return;
  }
  DropCopy();
  if (file && file->IsValid() && presenter) {
    if (!fitted.IsEmpty()) {
      OVSdkStimPosition at;
      OVSdkStimSize size;
      size.m_Mode = OVSdkStimSize::kPixels;
      size.m_Width = fitted.width;
      size.m_Height = fitted.height;
      m_pCopy = presenter->CreateBitmap(at, size, false);
      if (m_pCopy) {
        m_pCopyMaker = presenter;
        if (presenter->DrawBitmap(file, false, *m_pCopy, &fitted) != 0)
          DropCopy();
        else
          m_source = source;
      }
    }
  }
  if (refresh) Refresh();
}

void PictureThumbnailPanel::SafeMode(bool on) {
  m_SafeMode = on;
  Refresh();
}

bool PictureThumbnailPanel::Source::operator==(const Source& other) const {
  return bitmap == other.bitmap && path == other.path && fitted == other.fitted &&
         written.IsValid() == other.written.IsValid() && (!written.IsValid() || written == other.written);
}

wxRect PictureThumbnailPanel::FitInto(const wxSize& picture, const wxSize& area) {
  const wxSize fitted = OVSdkPicturePreviewControl::FittedSize(picture, area);
  return fitted == wxSize() ? wxRect() : wxRect(wxPoint(0, 0), fitted);
}

void PictureThumbnailPanel::OnPaint(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetBackground(wxBrush(GetBackgroundColour()));
  dc.Clear();
  // The copy is drawn by the presenter that made it.
  OVPresenterBase* presenter = m_pCopyMaker;
  if (m_SafeMode || !m_pCopy || !presenter) return;
  const wxRect at = FitInto(wxSize(m_pCopy->GetWidth(), m_pCopy->GetHeight()), GetClientSize());
  if (!at.IsEmpty()) presenter->DrawBitmapIntoWidget(m_pCopy, dc, true, this, &at);
}

}  // namespace OrvaneSDK
