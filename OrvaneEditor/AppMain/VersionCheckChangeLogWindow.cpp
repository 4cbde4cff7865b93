/*
 * Builds and runs the change log dialog: a header, a read-only text and a row with a download
 * button and an OK button. Create makes the window and then its controls, after which the owner
 * fills in the version and text and shows it modally. The download button opens the web page and
 * leaves the dialog up; OK ends it.
 */
#include "VersionCheckChangeLogWindow.h"

#include "SimpleWebAnalytics.h"

#include <wx/utils.h>

wxIMPLEMENT_DYNAMIC_CLASS(VersionCheckChangeLogWindow, wxDialog);

wxBEGIN_EVENT_TABLE(VersionCheckChangeLogWindow, wxDialog) EVT_BUTTON(wxID_CANCEL, VersionCheckChangeLogWindow::OnOK)
    EVT_BUTTON(VersionCheckChangeLogWindow::ID_DOWNLOAD_PAGE, VersionCheckChangeLogWindow::OnGoToDownloadPage)
        wxEND_EVENT_TABLE()

            void VersionCheckChangeLogWindow::Init() {
  // Null until CreateControls runs, so the setters below must wait for a successful Create.
  m_topSizer = nullptr;
  m_header = nullptr;
  m_changeLog = nullptr;
  m_buttonSizer = nullptr;
  m_downloadButton = nullptr;
  m_okButton = nullptr;
}

bool VersionCheckChangeLogWindow::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                         const wxSize& size, long style) {
  // Keeps the command events of the dialog's controls from travelling on to the parent window's
  // handlers.
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  if (!wxDialog::Create(parent, id, caption, pos, size, style)) return false;
  CreateControls();
  // Fits the window to what its sizer needs and makes that its smallest size; the centring that
  // follows relies on this final size.
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  Centre(wxBOTH);
  return true;
}

void VersionCheckChangeLogWindow::CreateControls() {
  m_topSizer = new wxFlexGridSizer(3, 1, 0, 0);
  // Row 1 is the change log, so extra height goes to the text and not to the header or buttons.
  m_topSizer->AddGrowableRow(1);
  m_topSizer->AddGrowableCol(0);
  SetSizer(m_topSizer);

  m_header = new wxStaticText(this, ID_HEADER, _("Changes in Orvane"), wxDefaultPosition, wxDefaultSize, 0,
                              "Changelog Header");
  m_topSizer->Add(m_header, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT | wxTOP, 5);

  m_changeLog = new wxTextCtrl(this, ID_TEXT, _("Changes to Orvane in the latest release."), wxDefaultPosition,
                               wxSize(425, 450), wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "Changelog Text");
  m_topSizer->Add(m_changeLog, 0, wxEXPAND | wxALL, 5);

  m_buttonSizer = new wxFlexGridSizer(1, 3, 0, 0);
  // The middle column holds just a spacer; letting it grow keeps the download button at the left
  // edge and OK at the right.
  m_buttonSizer->AddGrowableCol(1);
  m_topSizer->Add(m_buttonSizer, 0, wxEXPAND | wxALL, 5);

  m_downloadButton = new wxButton(this, ID_DOWNLOAD_PAGE, _("Go to download page"), wxDefaultPosition, wxDefaultSize, 0,
                                  wxDefaultValidator, "Download Page Button");
  m_buttonSizer->Add(m_downloadButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_buttonSizer->Add(5, 5, 0, wxEXPAND | wxALL, 5);
  // The OK button carries the cancel id: it closes the window and the window changes nothing.
  m_okButton =
      new wxButton(this, wxID_CANCEL, _("OK"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "ok button");
  m_okButton->SetDefault();
  m_buttonSizer->Add(m_okButton, 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);

  m_downloadButton->SetFocus();
}

void VersionCheckChangeLogWindow::SetChangeLogHeaderContents(const wxString& version) {
  m_header->SetLabel(wxString::Format(_("Changes in Orvane %s"), version));
}

void VersionCheckChangeLogWindow::SetChangeLogContents(const wxString& text) { m_changeLog->SetValue(text); }

// EndModal requires that the dialog was shown with ShowModal. Escape and the close box arrive here
// too, since wxDialog turns them into a press of the button with the cancel id.
void VersionCheckChangeLogWindow::OnOK(wxCommandEvent&) { EndModal(0); }

void VersionCheckChangeLogWindow::OnGoToDownloadPage(wxCommandEvent&) {
  wxLaunchDefaultBrowser(Orvane::WebPages::kDownload, 0);
}
