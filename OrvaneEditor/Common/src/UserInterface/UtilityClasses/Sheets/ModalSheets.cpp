/*
 * Builds three small dialogs: a number entry, a message with a link and a note editor. Their
 * constructors run Init, which only clears the fields, and then Create, which makes the window,
 * adds the controls and fits the window around them; setters and handlers rely on the control
 * pointers that Create fills. The box functions make a sheet, fill it and show it, and return
 * wxID_CANCEL whatever the user chose. Answers come back through the caller's pointers or the OK
 * callback, so whatever these refer to must live until the sheet has ended.
 */
#include "ModalSheets.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

// The ids need to differ only within one sheet: this label and the hyperlink sheet's message share
// 10026 but are never in the same dialog.
const int kIdReactionLabel = 10026;
const int kIdReactionEntry = 10022;
const int kIdHyperlinkMessage = 10026;
const int kIdHyperlink = 10023;
const int kIdNoteLabel = 10184;
const int kIdNoteText = 10185;

// Standard finishing steps of the three sheets' Create.
void FinishCreate(wxDialog* dialog) {
  // SetSizeHints fits the dialog to its controls and makes that its minimum, so the size given to
  // Create does not last. Centring comes afterwards because it needs the final size.
  if (dialog->GetSizer()) dialog->GetSizer()->SetSizeHints(dialog);
  dialog->Centre(wxBOTH);
}

// The caller adds the returned row to its own sizer and gets the OK button through `ok`. The
// standard ids are what the sheets' event tables listen for, and the default button answers to
// Return.
wxBoxSizer* CancelOkRow(wxWindow* parent, wxButton** ok) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxButton(parent, wxID_CANCEL, _("Cancel"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                        "Cancel Button"),
           0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  *ok = new wxButton(parent, wxID_OK, _("OK"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "Okay Button");
  (*ok)->SetDefault();
  row->Add(*ok, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  return row;
}

}  // namespace

// ---- feedback time limit ----

wxIMPLEMENT_DYNAMIC_CLASS(FeedbackTimeLimitModalSheet, wxDialog);

// Return in the entry takes the same path as the OK button; that event is only sent because the
// entry is created with wxTE_PROCESS_ENTER.
wxBEGIN_EVENT_TABLE(FeedbackTimeLimitModalSheet, wxDialog) EVT_BUTTON(wxID_OK, FeedbackTimeLimitModalSheet::OnOkButton)
    EVT_TEXT_ENTER(kIdReactionEntry, FeedbackTimeLimitModalSheet::OnOkButton)
        EVT_BUTTON(wxID_CANCEL, FeedbackTimeLimitModalSheet::OnCancelButton) wxEND_EVENT_TABLE()

            FeedbackTimeLimitModalSheet::FeedbackTimeLimitModalSheet(wxWindow* parent, int* secondDestination,
                                                                     wxWindowID id, const wxString& caption,
                                                                     const wxPoint& pos, const wxSize& size,
                                                                     long style) {
  // Init must come first: it would wipe the destination set below and the control pointers that
  // Create fills.
  Init();
  m_SecondDestination = secondDestination;
  Create(parent, id, caption, pos, size, style);
}

void FeedbackTimeLimitModalSheet::Init() {
  m_Label = nullptr;
  m_Entry = nullptr;
  m_OkButton = nullptr;
  m_FirstDestination = nullptr;
  m_SecondDestination = nullptr;
}

bool FeedbackTimeLimitModalSheet::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                         const wxSize& size, long style) {
  // Command events from the controls stop at this dialog instead of travelling on to the parent's
  // handlers.
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  wxDialog::Create(parent, id, caption, pos, size, style);
  CreateControls();
  FinishCreate(this);
  return true;
}

void FeedbackTimeLimitModalSheet::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  top->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  m_Label = new wxStaticText(this, kIdReactionLabel, _("Reaction time:"), wxDefaultPosition, wxDefaultSize, 0,
                             "Description Label");
  row->Add(m_Label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_Entry = new wxTextCtrl(this, kIdReactionEntry, wxEmptyString, wxDefaultPosition, wxSize(60, -1), wxTE_PROCESS_ENTER,
                           wxTextValidator(wxFILTER_NUMERIC));
  row->Add(m_Entry, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  row->Add(new wxStaticText(this, wxID_STATIC, _("milliseconds")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  top->Add(CancelOkRow(this, &m_OkButton), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

// Reads the leading whole number and ignores the rest: "250.9" gives 250, "-5" gives -5 and an
// empty text 0. Only the low 32 bits are kept, so 4294967297 becomes 1.
int ParseReactionTimeEntry(const wxString& text) {
  const wxScopedCharBuffer utf8 = text.utf8_str();
  errno = 0;
  const long long v = std::strtoll(utf8.data(), nullptr, 10);  // 0 when no number starts the text
  return static_cast<int>(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)));
}

void FeedbackTimeLimitModalSheet::OnOkButton(wxCommandEvent&) {
  // Both destinations get the same number, and before the sheet ends, so code that runs on its
  // closing already sees it. Cancel writes to neither.
  const int value = ParseReactionTimeEntry(m_Entry->GetValue());
  if (m_FirstDestination) *m_FirstDestination = value;
  if (m_SecondDestination) *m_SecondDestination = value;
  Tavrel::EndSheetOrModal(this, wxID_OK);
}

void FeedbackTimeLimitModalSheet::OnCancelButton(wxCommandEvent&) { Tavrel::EndSheetOrModal(this, wxID_CANCEL); }

// The sheet keeps the address of `value`, which changes only on OK; the return value does not tell
// OK from Cancel.
int FeedbackTimeLimitModalSheetBox(wxWindow* parent, int& value, wxString valueName, int id, int* secondDestination) {
  auto* sheet =
      new FeedbackTimeLimitModalSheet(parent, secondDestination, id, _("Enter ") + valueName, wxDefaultPosition,
                                      wxSize(400, 300), wxCAPTION | wxSYSTEM_MENU | wxTAB_TRAVERSAL);
  sheet->m_FirstDestination = &value;
  // ChangeValue sends no text event, so filling in the old number does not look like typing.
  sheet->m_Entry->ChangeValue(wxString::Format("%d", value));
  sheet->m_Label->SetLabel(valueName + ":");
  // Create laid the row out around the label "Reaction time:"; the controls are placed again for
  // the new text.
  sheet->Layout();
  sheet->ShowWindowModal();
  return wxID_CANCEL;
}

// ---- message with hyperlink ----

wxIMPLEMENT_DYNAMIC_CLASS(ModalSheetWHyperlink, wxDialog);

ModalSheetWHyperlink::ModalSheetWHyperlink(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                           const wxSize& size, long style) {
  Init();
  Create(parent, id, caption, pos, size, style);
}

void ModalSheetWHyperlink::Init() {
  m_Icon = nullptr;
  m_Message = nullptr;
  m_Hyperlink = nullptr;
  m_OkButton = nullptr;
}

bool ModalSheetWHyperlink::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                  const wxSize& size, long style) {
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  wxDialog::Create(parent, id, caption, pos, size, style);
  CreateControls();
  FinishCreate(this);
  // With OK as its only button, the toolkit would treat the close box as OK; closing cancels.
  Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Tavrel::EndSheetOrModal(this, wxID_CANCEL); });
  return true;
}

// The message, link and icon made here are placeholders, to be filled in by the setters. OK has no
// handler in this class, so wxDialog's own handling of wxID_OK ends the sheet.
void ModalSheetWHyperlink::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  top->Add(row, 0, wxGROW | wxALL, 5);
  m_Icon = new wxStaticBitmap(this, wxID_STATIC, wxNullBitmap);
  row->Add(m_Icon, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  auto* column = new wxBoxSizer(wxVERTICAL);
  row->Add(column, 1, wxGROW | wxALL, 5);
  m_Message = new wxStaticText(this, kIdHyperlinkMessage, _("Default message text"), wxDefaultPosition, wxSize(500, 50),
                               0, "Description Label");
  column->Add(m_Message, 0, wxGROW | wxALL, 5);
  m_Hyperlink = new wxHyperlinkCtrl(this, kIdHyperlink, _("link"), wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    wxHL_DEFAULT_STYLE, "Hyperlink");
  column->Add(m_Hyperlink, 0, wxALIGN_LEFT | wxALL, 5);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
  m_OkButton =
      new wxButton(this, wxID_OK, _("OK"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "Okay Button");
  m_OkButton->SetDefault();
  // The first focus is the button: Return must not open the link in a web browser.
  m_OkButton->SetFocus();
  buttons->Add(m_OkButton, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

void ModalSheetWHyperlink::SetMessageLabel(wxString text) {
  // SetLabelText shows an ampersand as it is, where SetLabel would take it for a mnemonic. Wrap
  // works on the text already in the label, so it comes second, and the dialog is then fitted to
  // the new line count.
  m_Message->SetLabelText(text);
  m_Message->Wrap(500);
  if (GetSizer()) GetSizer()->SetSizeHints(this);
}

void ModalSheetWHyperlink::SetHyperlinkLabel(wxString text) { m_Hyperlink->SetLabelText(text); }

void ModalSheetWHyperlink::SetHyperlinkUrl(wxString url) { m_Hyperlink->SetURL(url); }

void ModalSheetWHyperlink::SetIconBitmap(wxBitmap bitmap) {
  m_Icon->SetBitmap(bitmap);
  // No picture rather than the toolkit's "missing image" one.
  m_Icon->Show(bitmap.IsOk());
  // A hidden icon takes no room in the sizer, so the dialog is fitted again whether the picture
  // came or went.
  if (GetSizer()) GetSizer()->SetSizeHints(this);
}

int ModalSheetWHyperlinkBox(wxWindow* parent, wxString message, wxString hyperlinkLabel, wxString hyperlinkUrl, int id,
                            wxString artId) {
  auto* sheet = new ModalSheetWHyperlink(parent, id, "Orvane", wxDefaultPosition, wxSize(500, 100),
                                         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
  sheet->SetMessageLabel(message);
  sheet->SetHyperlinkLabel(hyperlinkLabel);
  sheet->SetHyperlinkUrl(hyperlinkUrl);
  // The icon comes last because its setter fits the dialog again, which takes in the link's new
  // label too; SetHyperlinkLabel does not do so itself. An id without a picture gives an invalid
  // bitmap, and the icon is hidden.
  sheet->SetIconBitmap(wxArtProvider::GetBitmap(artId, wxART_OTHER, wxDefaultSize));
  sheet->ShowWindowModal();
  return wxID_CANCEL;
}

// ---- note ----

wxIMPLEMENT_DYNAMIC_CLASS(NoteModalSheet, wxDialog);

wxBEGIN_EVENT_TABLE(NoteModalSheet, wxDialog) EVT_BUTTON(wxID_OK, NoteModalSheet::OnOkButton)
    EVT_BUTTON(wxID_CANCEL, NoteModalSheet::OnCancelButton) wxEND_EVENT_TABLE()

        NoteModalSheet::NoteModalSheet(Callback onOk, wxWindow* parent, wxString* destination, wxWindowID id,
                                       const wxString& labelOverride, bool singleLine, const wxString& caption,
                                       const wxPoint& pos, const wxSize& size, long style) {
  Init();
  // These two are set between Init, which resets them, and Create, whose CreateControls reads them
  // to choose the label and the kind of text box.
  m_OnOk = std::move(onOk);
  m_LabelOverride = labelOverride;
  m_SingleLine = singleLine;
  Create(parent, id, caption, pos, size, style);
  m_Destination = destination;
  // The text box exists only after Create, so the old note is loaded here. Without a destination
  // the box starts empty and OK stores the text nowhere.
  if (m_Destination) m_TextBox->ChangeValue(*m_Destination);
}

void NoteModalSheet::Init() {
  m_Label = nullptr;
  m_TextBox = nullptr;
  m_OkButton = nullptr;
  m_Destination = nullptr;
  m_OnOk = nullptr;
  m_LabelOverride.clear();
  m_SingleLine = false;
}

bool NoteModalSheet::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                            const wxSize& size, long style) {
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  wxDialog::Create(parent, id, caption, pos, size, style);
  CreateControls();
  FinishCreate(this);
  return true;
}

void NoteModalSheet::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* column = new wxBoxSizer(wxVERTICAL);
  top->Add(column, 1, wxGROW | wxALL, 5);
  m_Label = new wxStaticText(this, kIdNoteLabel, _("Note:"), wxDefaultPosition, wxDefaultSize, 0, "Description Label");
  column->Add(m_Label, 0, wxALIGN_LEFT | wxALL, 5);
  m_TextBox = new wxTextCtrl(this, kIdNoteText, wxEmptyString, wxDefaultPosition, wxSize(400, 100), wxTE_MULTILINE);
  column->Add(m_TextBox, 1, wxGROW | wxALL, 5);
  top->Add(CancelOkRow(this, &m_OkButton), 0, wxALIGN_RIGHT | wxALL, 5);

  if (!m_LabelOverride.empty()) m_Label->SetLabel(m_LabelOverride);
  // The one-line box takes over the id and m_TextBox, so the constructor and OnOkButton work with
  // either kind. This happens before FinishCreate, so the sheet is fitted to the lower box, which
  // also keeps its height when the sheet is resized.
  if (m_SingleLine) {
    column->Detach(m_TextBox);
    m_TextBox->Destroy();
    m_TextBox = new wxTextCtrl(this, kIdNoteText, wxEmptyString, wxDefaultPosition, wxSize(400, 100));
    column->Add(m_TextBox, 0, wxALIGN_LEFT | wxALL, 5);
  }
}

void NoteModalSheet::OnOkButton(wxCommandEvent&) {
  // The note is stored before the callback runs, so the callback can read the new text from the
  // destination; the sheet is still open at that point.
  if (m_Destination) *m_Destination = m_TextBox->GetValue();
  if (m_OnOk) m_OnOk();
  Tavrel::EndSheetOrModal(this, wxID_OK);
}

// The note stays as it was and the callback is not called.
void NoteModalSheet::OnCancelButton(wxCommandEvent&) { Tavrel::EndSheetOrModal(this, wxID_CANCEL); }

namespace {
// The three NoteModalSheetBox overloads end here. An empty label keeps "Note:", and a null
// callback is skipped on OK.
int ShowNote(wxWindow* parent, wxString* note, NoteModalSheet::Callback onOk, int id, const wxString& label,
             bool singleLine) {
  auto* sheet =
      new NoteModalSheet(std::move(onOk), parent, note, id, label, singleLine, wxEmptyString, wxDefaultPosition,
                         wxSize(400, 300), wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
  // Each note edit makes its own sheet; an ended one goes, or it would pile up hidden under the
  // window (and come back when the next one opens).
  sheet->Bind(wxEVT_WINDOW_MODAL_DIALOG_CLOSED, [sheet](wxWindowModalDialogEvent& e) {
    // Skip lets other handlers of the closing event run as well. Destroy on a top-level window
    // puts the deletion off until idle time, so the sheet outlives the event it is still handling.
    e.Skip();
    sheet->Destroy();
  });
  sheet->ShowWindowModal();
  return wxID_CANCEL;
}
}  // namespace

// Without a callback, the caller learns of an edit only from the changed note.
int NoteModalSheetBox(wxWindow* parent, wxString* note, int id) {
  return ShowNote(parent, note, nullptr, id, wxEmptyString, false);
}

int NoteModalSheetBox(wxWindow* parent, wxString* note, NoteModalSheet::Callback onOk) {
  return ShowNote(parent, note, std::move(onOk), wxID_ANY, wxEmptyString, false);
}

int NoteModalSheetBox(wxWindow* parent, wxString* note, NoteModalSheet::Callback onOk, const wxString& label,
                      bool singleLine) {
  return ShowNote(parent, note, std::move(onOk), wxID_ANY, label, singleLine);
}
