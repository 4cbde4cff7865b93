#pragma once
#include <wx/mdi.h>
#include <wx/menu.h>

// Holder of the main menu bar's construction code. No instance is ever made; the main frame
// calls CreateMenuBar once per process.
class DummyWindowForMainMenuBarCode : public wxMDIParentFrame {
  wxDECLARE_CLASS(DummyWindowForMainMenuBarCode);
  wxDECLARE_EVENT_TABLE();

 public:
  DummyWindowForMainMenuBarCode();
  DummyWindowForMainMenuBarCode(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& caption = wxEmptyString,
                                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                                long style = wxDEFAULT_FRAME_STYLE);
  bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& caption = wxEmptyString,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxDEFAULT_FRAME_STYLE);
  ~DummyWindowForMainMenuBarCode() override = default;

  void Init() {}
  void CreateControls() {}

  // A new menu bar holding File, Edit, Experiment and Help; the caller owns it.
  static wxMenuBar* CreateMenuBar();

  wxBitmap GetBitmapResource(const wxString&) { return wxNullBitmap; }
  wxIcon GetIconResource(const wxString&) { return wxNullIcon; }
  static bool ShowToolTips() { return true; }
};
