/*
 * Builds the About box and supplies its version and legal texts. Construction has two steps: Init
 * nulls the label pointers, then Create makes the window, fills it and sizes it to its contents.
 * The picture stands on the left, with a column of texts above the OK button on the right. The
 * version and notice labels start with placeholder text, and ShowUpdateResult later fills the
 * empty update label and resizes the box.
 */
#include "AboutOrvanePopup.h"

#include "GetBitmapRsrc.h"

#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/button.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(AboutOrvanePopup, wxDialog);

wxBEGIN_EVENT_TABLE(AboutOrvanePopup, wxDialog) wxEND_EVENT_TABLE()

    AboutOrvanePopup::AboutOrvanePopup(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                       const wxSize& size, long style) {
  Init();
  Create(parent, id, caption, pos, size, style);
}

bool AboutOrvanePopup::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                              const wxSize& size, long style) {
  // On failure no controls are built and the label pointers stay null.
  if (!wxDialog::Create(parent, id, caption, pos, size, style)) return false;
  CreateControls();
  // Fits the window to the sizer's smallest layout and makes that its minimum size.
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  return true;
}

void AboutOrvanePopup::Init() {
  m_versionLabel = nullptr;
  m_updateLabel = nullptr;
  m_noticeLabel = nullptr;
}

void AboutOrvanePopup::CreateControls() {
  const wxColour navy(0, 0, 128);
  SetBackgroundColour(wxColour(255, 255, 255));

  auto* top = new wxBoxSizer(wxHORIZONTAL);
  SetSizer(top);

  auto* picture =
      new wxStaticBitmap(this, 10009, GetBitmapResource("ov4_about.gif"), wxDefaultPosition, wxSize(313, 384), 0);
  top->Add(picture, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 10);

  auto* right = new wxBoxSizer(wxVERTICAL);
  top->Add(right, 1, wxEXPAND | wxALL, 10);
  auto* texts = new wxBoxSizer(wxVERTICAL);
  // Proportion 1 gives the texts the spare height, which keeps the OK button at the bottom.
  right->Add(texts, 1, wxEXPAND | wxALL, 5);

  auto* logo =
      new wxStaticBitmap(this, 10003, GetBitmapResource("ov5_logo.png"), wxDefaultPosition, wxSize(126, 32), 0);
  texts->Add(logo, 0, wxLEFT | wxRIGHT, 8);

  auto* tagline = new wxStaticText(this, 10009, _("Stimulus Presentation Software"));
  tagline->SetForegroundColour(navy);
  texts->Add(tagline, 0, wxALIGN_LEFT | wxLEFT | wxRIGHT | wxBOTTOM, 10);

  auto* credits = new wxStaticText(this, 10002,
                                   _("Developed by\nThe Orvane team at Tavrel\n"
                                     "and the researchers who test it"));
  credits->SetForegroundColour(navy);
  texts->Add(credits, 0, wxEXPAND | wxALL, 10);

  m_versionLabel = new wxStaticText(this, 10000, _("(looking up detailed version...)"));
  m_versionLabel->SetForegroundColour(navy);
  texts->Add(m_versionLabel, 0, wxEXPAND | wxALL, 10);

  m_updateLabel = new wxStaticText(this, 10001, wxEmptyString);
  m_updateLabel->SetForegroundColour(wxColour(100, 100, 100));
  texts->Add(m_updateLabel, 0, wxEXPAND | wxALL, 10);

  m_noticeLabel = new wxStaticText(this, 10009, _("Copyright notice"));
  m_noticeLabel->SetForegroundColour(navy);
  texts->Add(m_noticeLabel, 1, wxEXPAND | wxALL, 10);

  auto* ok = new wxButton(this, wxID_OK, _("OK"));
  ok->SetDefault();
  right->Add(ok, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
}

void AboutOrvanePopup::ShowUpdateResult(const wxString& text) {
  // Both labels are used unchecked, so Create must have succeeded before this is called.
  wxSizer* column = m_updateLabel->GetContainingSizer();
  // The 20 is the label's 10-pixel border on both sides. A column 300 wide beside a version label
  // of 180 gives 280; a column of 150 gives 130, so the label's 180 wins.
  const int width = std::max(column ? column->GetSize().x - 20 : 0, m_versionLabel->GetSize().x);
  m_updateLabel->SetLabel(text);
  // Wrap breaks the text the label holds now, so it has to follow SetLabel; the tooltip gets the
  // unbroken text.
  if (width > 0) m_updateLabel->Wrap(width);
  m_updateLabel->SetToolTip(text);
  // Wrapped lines make the column taller, so the minimum size is worked out again before the box
  // is fitted to it.
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  Fit();
  Layout();
}

wxBitmap AboutOrvanePopup::GetBitmapResource(const wxString& name) { return Orvane::GetBitmapRsrc(name); }

wxString Orvane::VersionTextForAboutBox() {
  // The date and time are those at which this source file was compiled; a build that does not
  // recompile it keeps the earlier ones.
  return wxString::Format("Version %s\nBuilt %s, %s", kProgramVersion, wxString(__DATE__), wxString(__TIME__));
}

wxString Orvane::LegalNoticeForAboutBox() {
  return _(
      "Copyright (c) Tavrel Corp. All rights reserved.\n"
      "Orvane is a trademark of Tavrel Corp.");
}
