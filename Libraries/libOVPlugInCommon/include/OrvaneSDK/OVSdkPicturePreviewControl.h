#pragma once
// The panel in which an event plug-in previews one stimulus file of a list: it shows a picture
// scaled down to fit (never up), centred, keeping its proportions.
#include <wx/image.h>
#include <wx/panel.h>

#include "OrvaneSDK/OVSdkExport.h"

namespace OrvaneSDK {

// Why a picture file is refused before it is decoded, by runs and previews alike: more pixels
// than a picture may have, or a JPEG cut short. Empty when it may be decoded.
OV_SDK_API wxString PictureFileRefusal(const wxString& path);

class OV_SDK_API OVSdkPicturePreviewControl : public wxPanel {
 public:
  OVSdkPicturePreviewControl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                             const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

  // Shows the picture; false (and an empty preview) for an image that is not valid.
  bool SetPicture(const wxImage& image);
  // Loads and shows a picture file; false, with an empty preview, when it cannot be read.
  bool SetPictureFile(const wxString& path);
  void ClearPicture();
  bool HasPicture() const { return m_image.IsOk(); }
  // Where the picture is drawn for the current size (empty without a picture).
  wxRect GetPictureRect() const;
  // A picture's size shown in `area`: its own when it fits, else shrunk with its proportions kept;
  // empty for an empty picture or area.
  static wxSize FittedSize(const wxSize& picture, const wxSize& area);
  // Only a picture: nothing in it to use with the keys, so the Tab key passes it by.
  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }

 private:
  void OnPaint(wxPaintEvent& event);
  void OnSize(wxSizeEvent& event);

  wxImage m_image;
};

}  // namespace OrvaneSDK
