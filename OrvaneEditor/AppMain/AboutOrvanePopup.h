#pragma once
#include <wx/dialog.h>
#include <wx/stattext.h>

// The modal About box. Its creator fills the version and notice labels; the version check writes
// into the update label while the box is open.
class AboutOrvanePopup : public wxDialog {
  wxDECLARE_DYNAMIC_CLASS(AboutOrvanePopup);
  wxDECLARE_EVENT_TABLE();

 public:
  AboutOrvanePopup() { Init(); }
  AboutOrvanePopup(wxWindow* parent, wxWindowID id = 10008, const wxString& caption = _("About Orvane"),
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   long style = wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, wxWindowID id = 10008, const wxString& caption = _("About Orvane"),
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

  void Init();
  void CreateControls();

  // The version check's result in the update label, wrapped to the column of texts (a reason
  // after "Could not find the server ...:" can be long) and whole in its tooltip; the box grows.
  void ShowUpdateResult(const wxString& text);

  static wxBitmap GetBitmapResource(const wxString& name);
  static wxIcon GetIconResource(const wxString&) { return wxNullIcon; }
  static bool ShowToolTips() { return true; }

  wxStaticText* m_versionLabel;
  wxStaticText* m_updateLabel;
  wxStaticText* m_noticeLabel;
};

namespace Orvane {
// The program's version as shown to users and sent with web queries.
inline const char* const kProgramVersion = "5.0.5";
// "Version 5.0.5", a line break, then the release date and build.
wxString VersionTextForAboutBox();
// The product's two-line legal notice.
wxString LegalNoticeForAboutBox();
}  // namespace Orvane
