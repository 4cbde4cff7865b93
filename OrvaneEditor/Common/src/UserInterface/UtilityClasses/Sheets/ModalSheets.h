#pragma once
// Three small sheets, each shown by a Box function that returns wxID_CANCEL at once: the answer
// arrives in variables the caller owns (valid until the sheet closes), in a callback, or as the
// return code (wxID_OK / wxID_CANCEL) of wxEVT_WINDOW_MODAL_DIALOG_CLOSED under the sheet's id.
// Closed sheets stay hidden children of their parent.
#include "WindowModalSheet.h"

#include <wx/bitmap.h>
#include <wx/icon.h>

#include <functional>

class wxStaticText;
class wxTextCtrl;
class wxButton;
class wxStaticBitmap;
class wxHyperlinkCtrl;

// Asks for a reaction time in milliseconds.
class FeedbackTimeLimitModalSheet : public Tavrel::NonBlockingSheetT<wxDialog> {
  wxDECLARE_DYNAMIC_CLASS(FeedbackTimeLimitModalSheet);
  wxDECLARE_EVENT_TABLE();

 public:
  FeedbackTimeLimitModalSheet() { Init(); }
  FeedbackTimeLimitModalSheet(wxWindow* parent, int* secondDestination, wxWindowID id = wxID_ANY,
                              const wxString& caption = wxEmptyString, const wxPoint& pos = wxDefaultPosition,
                              const wxSize& size = wxDefaultSize,
                              long style = wxCAPTION | wxSYSTEM_MENU | wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
              long style);
  void Init();
  void CreateControls();

  void OnOkButton(wxCommandEvent& event);
  void OnCancelButton(wxCommandEvent& event);

  static bool ShowToolTips() { return true; }
  wxBitmap GetBitmapResource(const wxString&) { return wxNullBitmap; }
  wxIcon GetIconResource(const wxString&) { return wxNullIcon; }

 private:
  friend int FeedbackTimeLimitModalSheetBox(wxWindow*, int&, wxString, int, int*);

  wxStaticText* m_Label = nullptr;
  wxTextCtrl* m_Entry = nullptr;
  wxButton* m_OkButton = nullptr;
  int* m_FirstDestination = nullptr;
  int* m_SecondDestination = nullptr;
};

// The entry's text as a base-10 integer: optional sign and digits, 0 when it does not begin with
// a number, cut to 32 bits.
int ParseReactionTimeEntry(const wxString& text);

int FeedbackTimeLimitModalSheetBox(wxWindow* parent, int& value, wxString valueName, int id, int* secondDestination);

// A message with an icon, a hyperlink and an OK button.
class ModalSheetWHyperlink : public Tavrel::NonBlockingSheetT<wxDialog> {
  wxDECLARE_DYNAMIC_CLASS(ModalSheetWHyperlink);

 public:
  ModalSheetWHyperlink() { Init(); }
  ModalSheetWHyperlink(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& caption = wxEmptyString,
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                       long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
              long style);
  void Init();
  void CreateControls();

  // Texts are shown literally (an ampersand is not a mnemonic).
  void SetMessageLabel(wxString text);
  void SetHyperlinkLabel(wxString text);
  void SetHyperlinkUrl(wxString url);
  void SetIconBitmap(wxBitmap bitmap);

  static bool ShowToolTips() { return true; }
  wxBitmap GetBitmapResource(const wxString&) { return wxNullBitmap; }
  wxIcon GetIconResource(const wxString&) { return wxNullIcon; }

 private:
  wxStaticBitmap* m_Icon = nullptr;
  wxStaticText* m_Message = nullptr;
  wxHyperlinkCtrl* m_Hyperlink = nullptr;
  wxButton* m_OkButton = nullptr;
};

int ModalSheetWHyperlinkBox(wxWindow* parent, wxString message, wxString hyperlinkLabel, wxString hyperlinkUrl, int id,
                            wxString artId);

// Edits a note string; OK writes it back and runs the callback.
class NoteModalSheet : public Tavrel::NonBlockingSheetT<wxDialog> {
  wxDECLARE_DYNAMIC_CLASS(NoteModalSheet);
  wxDECLARE_EVENT_TABLE();

 public:
  using Callback = std::function<void()>;

  NoteModalSheet() { Init(); }
  NoteModalSheet(Callback onOk, wxWindow* parent, wxString* destination, wxWindowID id = wxID_ANY,
                 const wxString& labelOverride = wxEmptyString, bool singleLine = false,
                 const wxString& caption = wxEmptyString, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize,
                 long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
  bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
              long style);
  void Init();
  void CreateControls();

  void OnOkButton(wxCommandEvent& event);
  void OnCancelButton(wxCommandEvent& event);

  static bool ShowToolTips() { return true; }
  wxBitmap GetBitmapResource(const wxString&) { return wxNullBitmap; }
  wxIcon GetIconResource(const wxString&) { return wxNullIcon; }

 private:
  wxStaticText* m_Label = nullptr;
  wxTextCtrl* m_TextBox = nullptr;
  wxButton* m_OkButton = nullptr;
  wxString* m_Destination = nullptr;
  Callback m_OnOk;
  wxString m_LabelOverride;
  bool m_SingleLine = false;
};

int NoteModalSheetBox(wxWindow* parent, wxString* note, int id);
int NoteModalSheetBox(wxWindow* parent, wxString* note, NoteModalSheet::Callback onOk);
int NoteModalSheetBox(wxWindow* parent, wxString* note, NoteModalSheet::Callback onOk, const wxString& label,
                      bool singleLine);
