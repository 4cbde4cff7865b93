/*
 * Declares a dialog that can be built in one step, by the long constructor, or in two, by the
 * default constructor followed by Create. The version and text are set afterwards through the two
 * setters, which write straight into the child controls.
 */
#pragma once
// The modal window that shows the change log of the latest version.
#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/icon.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

class VersionCheckChangeLogWindow : public wxDialog {
  wxDECLARE_DYNAMIC_CLASS(VersionCheckChangeLogWindow);
  wxDECLARE_EVENT_TABLE();

 public:
  enum { ID_HEADER = 10030, ID_TEXT = 10028, ID_DOWNLOAD_PAGE = 10031 };

  // Leaves the control pointers null; Create has to succeed before any setter is called.
  VersionCheckChangeLogWindow() { Init(); }
  VersionCheckChangeLogWindow(wxWindow* parent, wxWindowID id, const wxString& caption,
                              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                              long style = wxDEFAULT_DIALOG_STYLE) {
    Init();
    // The result is dropped here; a caller that must know whether creation worked uses the
    // two-step form.
    Create(parent, id, caption, pos, size, style);
  }
  bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
              long style);

  // "Changes in Orvane <version>".
  void SetChangeLogHeaderContents(const wxString& version);
  void SetChangeLogContents(const wxString& text);

  void OnOK(wxCommandEvent& event);
  void OnGoToDownloadPage(wxCommandEvent& event);

  static wxBitmap GetBitmapResource(const wxString&) { return wxNullBitmap; }
  static wxIcon GetIconResource(const wxString&) { return wxNullIcon; }
  static bool ShowToolTips() { return true; }

  // The window owns its controls and its top sizer, which owns the button sizer; nothing here may
  // be deleted by hand.
  wxFlexGridSizer* m_topSizer;
  wxStaticText* m_header;
  wxTextCtrl* m_changeLog;
  wxFlexGridSizer* m_buttonSizer;
  wxButton* m_downloadButton;
  wxButton* m_okButton;

 private:
  void Init();
  void CreateControls();
};
