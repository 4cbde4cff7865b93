/*
 * Declares the alert dialog and two sets of overloads that feed it. A caller gives the button
 * labels to wxAlertBox as an array or as one to eight separate strings, and CreateChoices has
 * matching forms that return an array. Message, explanation, caption, labels and icon are kept in
 * the dialog's members, and each click handler passes its own fixed index to Finish. Since showing
 * does not block, a caller must read the choice from the close event and not from the return
 * value.
 */
#pragma once
// The editor's alert: an icon, a bold message, an explanatory text and up to four buttons,
// shown as a non-blocking sheet. Button N (counting non-empty labels) closes it with return
// code N; an empty label is a flexible gap.
#include "WindowModalSheet.h"

#include <wx/arrstr.h>
#include <wx/bitmap.h>
#include <wx/icon.h>

// Only pointers to these two classes are held, so declaring them is enough and users of this
// header need not include their headers.
class wxStaticText;
class wxStaticBitmap;

class wxAlert : public Tavrel::NonBlockingSheetT<wxDialog> {
  // wx can create a class declared this way by name, which requires the default constructor below
  // to stay.
  wxDECLARE_DYNAMIC_CLASS(wxAlert);
  wxDECLARE_EVENT_TABLE();

 public:
  wxAlert();
  // Labels are taken by value, so the dialog works on its own array whatever the caller does with
  // the original. The defaultButton argument is an unsigned index and has no value for "none".
  wxAlert(wxWindow* parent, const wxString& message, const wxString& explanation, const wxString& caption,
          unsigned defaultButton, wxArrayString labels, int id, wxBitmap icon, const wxPoint& pos = wxDefaultPosition);
  ~wxAlert() override;

  bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
              long style);
  void Init();
  void CreateControls();
  bool HasSpacers() const;

  static bool ShowToolTips() { return true; }
  // Both lookups ignore the name and return a null image; the picture comes in through the
  // constructor's icon argument.
  wxBitmap GetBitmapResource(const wxString&) { return wxNullBitmap; }
  wxIcon GetIconResource(const wxString&) { return wxNullIcon; }

  // Handlers exist for codes 0 to 3 only, so at most four labels can be working buttons, even
  // though the helpers accept eight strings. A fifth button would need its own handler.
  void OnButton0Click(wxCommandEvent&) { Finish(0); }
  void OnButton1Click(wxCommandEvent&) { Finish(1); }
  void OnButton2Click(wxCommandEvent&) { Finish(2); }
  void OnButton3Click(wxCommandEvent&) { Finish(3); }

 private:
  void Finish(int code);

  // The three control pointers start null in both constructors through these initialisers.
  wxStaticText* m_MessageText = nullptr;
  wxStaticBitmap* m_IconCtrl = nullptr;
  wxStaticText* m_ExplanationText = nullptr;
  wxString m_Message;
  wxString m_Explanation;
  wxString m_Caption;
  unsigned m_DefaultButton = 0;
  wxArrayString m_Labels;
  wxBitmap m_Icon;
  int m_ButtonCount = 0;
};

wxArrayString CreateChoices(const wxString& a);
wxArrayString CreateChoices(const wxString& a, const wxString& b);
wxArrayString CreateChoices(const wxString& a, const wxString& b, const wxString& c);
wxArrayString CreateChoices(const wxString& a, const wxString& b, const wxString& c, const wxString& d);
wxArrayString CreateChoices(const wxString& a, const wxString& b, const wxString& c, const wxString& d,
                            const wxString& e);
wxArrayString CreateChoices(const wxString& a, const wxString& b, const wxString& c, const wxString& d,
                            const wxString& e, const wxString& f);
wxArrayString CreateChoices(const wxString& a, const wxString& b, const wxString& c, const wxString& d,
                            const wxString& e, const wxString& f, const wxString& g);
wxArrayString CreateChoices(const wxString& a, const wxString& b, const wxString& c, const wxString& d,
                            const wxString& e, const wxString& f, const wxString& g, const wxString& h);

// Builds an alert, shows it as a sheet on parent and returns wxID_CANCEL at once; the pressed
// button's index arrives as the return code of wxEVT_WINDOW_MODAL_DIALOG_CLOSED under id.
int wxAlertBox(wxWindow* parent, int id, const wxString& message, const wxString& explanation, const wxString& caption,
               unsigned defaultButton, const wxArrayString& labels, const wxString& artId);
// This form takes eight arguments, just like the array form above; the type of the seventh, string
// or array, picks between them.
int wxAlertBox(wxWindow* parent, int id, const wxString& message, const wxString& explanation, const wxString& caption,
               unsigned defaultButton, const wxString& l0, const wxString& artId);
// The last string is the art ID in each of these forms. Passing "Yes", "No" without one selects
// the one-label form, with "No" taken as the art ID.
int wxAlertBox(wxWindow* parent, int id, const wxString& message, const wxString& explanation, const wxString& caption,
               unsigned defaultButton, const wxString& l0, const wxString& l1, const wxString& artId);
int wxAlertBox(wxWindow* parent, int id, const wxString& message, const wxString& explanation, const wxString& caption,
               unsigned defaultButton, const wxString& l0, const wxString& l1, const wxString& l2,
               const wxString& artId);
int wxAlertBox(wxWindow* parent, int id, const wxString& message, const wxString& explanation, const wxString& caption,
               unsigned defaultButton, const wxString& l0, const wxString& l1, const wxString& l2, const wxString& l3,
               const wxString& artId);
int wxAlertBox(wxWindow* parent, int id, const wxString& message, const wxString& explanation, const wxString& caption,
               unsigned defaultButton, const wxString& l0, const wxString& l1, const wxString& l2, const wxString& l3,
               const wxString& l4, const wxString& artId);
int wxAlertBox(wxWindow* parent, int id, const wxString& message, const wxString& explanation, const wxString& caption,
               unsigned defaultButton, const wxString& l0, const wxString& l1, const wxString& l2, const wxString& l3,
               const wxString& l4, const wxString& l5, const wxString& artId);
int wxAlertBox(wxWindow* parent, int id, const wxString& message, const wxString& explanation, const wxString& caption,
               unsigned defaultButton, const wxString& l0, const wxString& l1, const wxString& l2, const wxString& l3,
               const wxString& l4, const wxString& l5, const wxString& l6, const wxString& artId);
int wxAlertBox(wxWindow* parent, int id, const wxString& message, const wxString& explanation, const wxString& caption,
               unsigned defaultButton, const wxString& l0, const wxString& l1, const wxString& l2, const wxString& l3,
               const wxString& l4, const wxString& l5, const wxString& l6, const wxString& l7, const wxString& artId);
