/*
 * Asks for one name and reports it through a callback. The constructor builds the controls once,
 * and ReinitializeForNextUse loads a name, a description and the callback before each showing.
 * While the user types, OnText matches the OK button to the trimmed text; OnOk then runs the
 * callback, which can read GetNameText and DidTheTextChangeAtAll.
 */
#include "SheetDialogObjectNameOrRename.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

SheetDialogObjectNameOrRename::SheetDialogObjectNameOrRename(wxWindow* parent, wxWindowID id, const wxString& title,
                                                             const wxPoint& pos, const wxSize& size, long style) {
  Create(parent, id, title, pos, size, style);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  SetSizer(sizer);
  auto* line = new wxBoxSizer(wxHORIZONTAL);
  sizer->Add(line, 0, wxEXPAND | wxALL, 10);
  line->Add(new wxStaticText(this, 10184, _("Rule Name:"), wxDefaultPosition, wxDefaultSize, 0, "Description Label"), 0,
            wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  m_nameField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(260, -1));
  line->Add(m_nameField, 1, wxALIGN_CENTER_VERTICAL, 0);
  m_description = new wxStaticText(this, wxID_STATIC, wxEmptyString);
  m_description->SetForegroundColour(wxColour(80, 80, 80));
  sizer->Add(m_description, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
  auto* buttons = new wxStdDialogButtonSizer;
  m_okButton = new wxButton(this, wxID_OK);
  buttons->AddButton(m_okButton);
  buttons->AddButton(new wxButton(this, wxID_CANCEL));
  buttons->Realize();
  sizer->Add(buttons, 0, wxEXPAND | wxALL, 10);
  m_okButton->SetDefault();
  sizer->Fit(this);
  m_nameField->Bind(wxEVT_TEXT, &SheetDialogObjectNameOrRename::OnText, this);
  Bind(wxEVT_BUTTON, &SheetDialogObjectNameOrRename::OnOk, this, wxID_OK);
  Bind(wxEVT_BUTTON, &SheetDialogObjectNameOrRename::OnCancel, this, wxID_CANCEL);
}

void SheetDialogObjectNameOrRename::ReinitializeForNextUse(const wxString& name, const wxString& description,
                                                           boost::function<void()> completion) {
  // Trimmed in the same way as GetNameText, so blanks at the ends do not count as a change: "Rule
  // " loaded and " Rule" typed compare equal.
  m_originalName = wxString(name).Trim(true).Trim(false);
  m_completion = completion;
  m_description->SetLabel(description);
  // ChangeValue, unlike SetValue, sends no text event, so OnText does not run and the OK button is
  // set explicitly below.
  m_nameField->ChangeValue(m_originalName);
  m_nameField->SelectAll();
  m_okButton->Enable(!GetNameText().empty());
  // The new description may be wider or narrower than the last one, so the window is fitted again.
  GetSizer()->Fit(this);
  m_nameField->SetFocus();
}

wxString SheetDialogObjectNameOrRename::GetNameText() const {
  return wxString(m_nameField->GetValue()).Trim(true).Trim(false);
}

bool SheetDialogObjectNameOrRename::DidTheTextChangeAtAll() const {
  return GetNameText() != m_originalName;
}

void SheetDialogObjectNameOrRename::OnText(wxCommandEvent&) { m_okButton->Enable(!GetNameText().empty()); }

void SheetDialogObjectNameOrRename::OnOk(wxCommandEvent&) {
  // Repeats the test behind the button state, so the completion does not run with an empty name.
  if (GetNameText().empty()) return;
  if (m_completion) m_completion();
  Tavrel::EndSheetOrModal(this, wxID_OK);
}

void SheetDialogObjectNameOrRename::OnCancel(wxCommandEvent&) { Tavrel::EndSheetOrModal(this, wxID_CANCEL); }
