#pragma once
#include <wx/toolbar.h>

// Fills a document frame's toolbar. No instance of this class is ever made: the toolbar in a
// window is the frame's own wxToolBar, filled by CreateToolbarItems.
class OVToolBar : public wxToolBar {
  wxDECLARE_DYNAMIC_CLASS(OVToolBar);

 public:
  OVToolBar() { Init(); }
  OVToolBar(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
            long style = wxTB_HORIZONTAL);
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
              const wxSize& size = wxDefaultSize, long style = wxTB_HORIZONTAL);

  void Init() {}
  void CreateControls() {}

  // Adds the eleven tools and four separators and realizes the toolbar.
  static void CreateToolbarItems(wxToolBar* toolbar);

  static wxBitmap GetBitmapResource(const wxString& name);
  static wxIcon GetIconResource(const wxString&) { return wxNullIcon; }
  static bool ShowToolTips() { return true; }
};
