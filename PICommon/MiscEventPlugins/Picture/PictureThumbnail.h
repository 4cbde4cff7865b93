#pragma once
// The picture page's thumbnail: the event's picture drawn by the active presenter, fitted into
// the control with its proportions kept. It is made in code, not by class name from the layout:
// a plug-in file loaded twice would register the name twice. The page uses only SetPicture and SafeMode, so the
// library's picture preview control can take its place under this one name.
#include "OrvaneSDK/OVSdkBitmap.h"

#include <wx/datetime.h>
#include <wx/panel.h>

namespace OrvaneSDK {

class OVPresenterBase;

class PictureThumbnailPanel : public wxPanel {
 public:
  PictureThumbnailPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                        const wxSize& size = wxSize(160, 120), long style = wxTAB_TRAVERSAL | wxBORDER_SIMPLE);
  ~PictureThumbnailPanel() override;
  // It only shows the picture: the Tab key passes it by.
  bool AcceptsFocus() const override { return false; }
  bool AcceptsFocusFromKeyboard() const override { return false; }
  // The picture to show (null: none). The thumbnail keeps a copy of its own at the fitted size:
  // the picture belongs to the event's files, which go when the page forgets them. `refresh`
  // redraws at once.
  void SetPicture(const OVSdkBitmapBase* bitmap, bool refresh);
  bool HasPicture() const { return m_pCopy != nullptr; }
  // While on, nothing is drawn: the picture may be replaced under a file dialog.
  void SafeMode(bool on);
  bool IsInSafeMode() const { return m_SafeMode; }
  // The centre-offset rectangle the picture is drawn at in a client area of `area`.
  static wxRect FitInto(const wxSize& picture, const wxSize& area);

 private:
  // What the copy was drawn from: the picture (at its address, file and time written) and the
  // rectangle it was fitted into.
  struct Source {
    const OVSdkBitmapBase* bitmap = nullptr;
    wxString path;
    wxDateTime written;
    wxRect fitted;
    bool operator==(const Source& other) const;
  };

  void OnPaint(wxPaintEvent& event);
  void DropCopy();
  OVSdkOffscreenBitmap* m_pCopy = nullptr;  // made and deleted by m_pCopyMaker
  OVPresenterBase* m_pCopyMaker = nullptr;
  bool m_SafeMode = false;
  Source m_source;
};

// Where the library's control arrives, this alias is the one line to change.
using PictureThumbnail = PictureThumbnailPanel;

}  // namespace OrvaneSDK
