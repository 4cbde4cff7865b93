/*
 * Builds a message alert with up to four buttons from a list of labels, and offers functions that
 * create and show one in a single call. The wxAlertBox overloads gather their strings with
 * CreateChoices and end in the one taking a wxArrayString, which looks up the icon and constructs
 * the alert. The constructor stores the texts and then calls Create, whose CreateControls reads
 * them. Buttons are numbered from 0 as they are made, and that number serves as window id, as key
 * in the event table and as the value compared with the default button.
 */
#include "wxAlert.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(wxAlert, wxDialog);

// The ids are the numbers CreateControls hands out, so this table and kMaxButtons must change
// together: a button with id 4 would find no entry here.
wxBEGIN_EVENT_TABLE(wxAlert, wxDialog) EVT_BUTTON(0, wxAlert::OnButton0Click) EVT_BUTTON(1, wxAlert::OnButton1Click)
    EVT_BUTTON(2, wxAlert::OnButton2Click) EVT_BUTTON(3, wxAlert::OnButton3Click) wxEND_EVENT_TABLE()

        namespace {
  const int kMaxButtons = 4;
  // In pixels: both texts break at this width, and the message control also asks for it as its own
  // width.
  const int kWrapWidth = 400;
}  // namespace

wxAlert::wxAlert() { Init(); }

wxAlert::wxAlert(wxWindow* parent, const wxString& message, const wxString& explanation, const wxString& caption,
                 unsigned defaultButton, wxArrayString labels, int id, wxBitmap icon, const wxPoint& pos) {
  // Init empties the fields assigned below, so it has to run before them. Create has to run after
  // them, because the controls are built from these fields.
  Init();
  m_Message = message;
  m_Explanation = explanation;
  m_Caption = caption;
  m_DefaultButton = defaultButton;
  m_Labels = labels;
  m_Icon = icon;
  Create(parent, id, caption, pos, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU | wxTAB_TRAVERSAL);
}

// The three controls are children of the dialog and go with it; wxWidgets deletes them.
wxAlert::~wxAlert() = default;

void wxAlert::Init() {
  m_MessageText = nullptr;
  m_IconCtrl = nullptr;
  m_ExplanationText = nullptr;
  m_ButtonCount = 0;
  m_DefaultButton = 0;
  m_Message.clear();
  m_Explanation.clear();
  m_Caption.clear();
  m_Labels.clear();
  m_Icon = wxNullBitmap;
}

bool wxAlert::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                     long style) {
  // Stops the buttons' command events at the dialog. Otherwise they could travel on to the parent,
  // where small ids such as 0 to 3 may mean something else.
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  wxDialog::Create(parent, id, title, pos, size, style);
  CreateControls();
  // Fits the window to its contents and makes that its minimum size. Centring follows because it
  // depends on the final size.
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  Centre(wxBOTH);
  return true;
}

// An empty label stands for a stretching gap in the button row, not for a button. One such label
// is enough to leave the placing of the buttons to the caller.
bool wxAlert::HasSpacers() const {
  for (const wxString& l : m_Labels)
    if (l.empty()) return true;
  return false;
}

void wxAlert::CreateControls() {
  auto* top = new wxBoxSizer(wxHORIZONTAL);
  SetSizer(top);

  auto* left = new wxBoxSizer(wxVERTICAL);
  top->Add(left, 0, wxGROW | wxALL, 5);
  m_IconCtrl = new wxStaticBitmap(this, wxID_STATIC, m_Icon.IsOk() ? m_Icon : wxNullBitmap);
  m_IconCtrl->Show(m_Icon.IsOk());  // no picture rather than the toolkit's "missing image" one
  left->Add(m_IconCtrl, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);

  auto* right = new wxBoxSizer(wxVERTICAL);
  top->Add(right, 0, wxGROW | wxALL, 5);

  const wxFont gui = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  m_MessageText = new wxStaticText(this, wxID_STATIC, m_Message, wxDefaultPosition, wxSize(kWrapWidth, -1),
                                   wxFULL_REPAINT_ON_RESIZE);
  // The cast drops the fraction: a 10 point GUI font gives an 11 point message, while a 9 point
  // one stays at 9 (from 9.9) and stands out by its bold weight alone.
  m_MessageText->SetFont(wxFont(static_cast<int>(gui.GetPointSize() * 1.1), gui.GetFamily(), gui.GetStyle(),
                                wxFONTWEIGHT_BOLD, false, gui.GetFaceName()));
  // Wrap measures the text with the control's current font, so it has to follow SetFont.
  m_MessageText->Wrap(kWrapWidth);
  right->Add(m_MessageText, 0, wxGROW | wxALL, 5);

  m_ExplanationText =
      new wxStaticText(this, wxID_STATIC, m_Explanation, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE);
  m_ExplanationText->SetFont(
      wxFont(gui.GetPointSize(), gui.GetFamily(), gui.GetStyle(), wxFONTWEIGHT_NORMAL, false, gui.GetFaceName()));
  m_ExplanationText->Wrap(kWrapWidth);
  right->Add(m_ExplanationText, 0, wxGROW | wxALL, 5);

  auto* row = new wxBoxSizer(wxHORIZONTAL);
  right->Add(row, 0, wxGROW | wxALL, 5);
  // With no gaps from the caller, a single stretching one in front takes the spare width and
  // pushes the buttons to the right.
  if (!HasSpacers()) row->Add(5, 5, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

  // Gaps use up a label but no button number. For example "Delete", "", "Cancel", "Keep" gives
  // Delete id 0 on the left, then the gap, then Cancel as 1 and Keep as 2 on the right. The loop
  // ends at the fourth button, so labels after it are ignored, gaps included.
  for (size_t i = 0; i < m_Labels.size() && m_ButtonCount < kMaxButtons; ++i) {
    if (m_Labels[i].empty()) {
      row->Add(5, 5, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
      continue;
    }
    auto* button = new wxButton(this, m_ButtonCount, m_Labels[i]);
    row->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Escape answers as the Cancel button does; an alert with one button is closed by it.
    if (m_Labels[i] == _("Cancel") || (m_Labels.size() == 1)) SetEscapeId(m_ButtonCount);
    // The default is counted in buttons, not labels: in a row of "Delete", "", "Keep", the value 1
    // picks Keep. A number that no button reaches leaves the alert without a default set here.
    if (static_cast<unsigned>(m_ButtonCount) == m_DefaultButton) {
      button->SetDefault();
      button->SetFocus();
      SetDefaultItem(button);
    }
    ++m_ButtonCount;
  }
}

// Works for both ways of showing the alert: a modal loop is ended with the code, while a sheet
// stores it as the return code and hides, which sends the closed event.
void wxAlert::Finish(int code) { Tavrel::EndSheetOrModal(this, code); }

// Each longer overload extends the next shorter one, so the labels keep the order of the
// arguments, which decides both their place in the row and the button numbers.
wxArrayString CreateChoices(const wxString& a) {
  wxArrayString r;
  r.Add(a);
  return r;
}
wxArrayString CreateChoices(const wxString& a, const wxString& b) {
  wxArrayString r = CreateChoices(a);
  r.Add(b);
  return r;
}
wxArrayString CreateChoices(const wxString& a, const wxString& b, const wxString& c) {
  wxArrayString r = CreateChoices(a, b);
  r.Add(c);
  return r;
}
wxArrayString CreateChoices(const wxString& a, const wxString& b, const wxString& c, const wxString& d) {
  wxArrayString r = CreateChoices(a, b, c);
  r.Add(d);
  return r;
}
wxArrayString CreateChoices(const wxString& a, const wxString& b, const wxString& c, const wxString& d,
                            const wxString& e) {
  wxArrayString r = CreateChoices(a, b, c, d);
  r.Add(e);
  return r;
}
wxArrayString CreateChoices(const wxString& a, const wxString& b, const wxString& c, const wxString& d,
                            const wxString& e, const wxString& f) {
  wxArrayString r = CreateChoices(a, b, c, d, e);
  r.Add(f);
  return r;
}
wxArrayString CreateChoices(const wxString& a, const wxString& b, const wxString& c, const wxString& d,
                            const wxString& e, const wxString& f, const wxString& g) {
  wxArrayString r = CreateChoices(a, b, c, d, e, f);
  r.Add(g);
  return r;
}
// Eight entries are useful although only four buttons are made, since gaps count as entries too.
wxArrayString CreateChoices(const wxString& a, const wxString& b, const wxString& c, const wxString& d,
                            const wxString& e, const wxString& f, const wxString& g, const wxString& h) {
  wxArrayString r = CreateChoices(a, b, c, d, e, f, g);
  r.Add(h);
  return r;
}

int wxAlertBox(wxWindow* parent, int id, const wxString& message, const wxString& explanation, const wxString& caption,
               unsigned defaultButton, const wxArrayString& labels, const wxString& artId) {
  // When no art is found for the id the bitmap is invalid, and the alert then hides its icon
  // control.
  const wxBitmap icon = wxArtProvider::GetBitmap(artId, wxART_OTHER, wxDefaultSize);
  auto* alert = new wxAlert(parent, message, explanation, caption, defaultButton, labels, id, icon);
  alert->ShowWindowModal();
  // A constant, not the user's choice: that arrives as the return code of
  // wxEVT_WINDOW_MODAL_DIALOG_CLOSED under the given id. The alert is not destroyed here and
  // remains a child of its parent.
  return wxID_CANCEL;
}

// In this and the following overloads the last string is the art id and those between
// defaultButton and it are labels, so adding or dropping a string selects another overload.
int wxAlertBox(wxWindow* parent, int id, const wxString& message, const wxString& explanation, const wxString& caption,
               unsigned defaultButton, const wxString& l0, const wxString& artId) {
  return wxAlertBox(parent, id, message, explanation, caption, defaultButton, CreateChoices(l0), artId);
}
int wxAlertBox(wxWindow* parent, int id, const wxString& message, const wxString& explanation, const wxString& caption,
               unsigned defaultButton, const wxString& l0, const wxString& l1, const wxString& artId) {
  return wxAlertBox(parent, id, message, explanation, caption, defaultButton, CreateChoices(l0, l1), artId);
}
int wxAlertBox(wxWindow* parent, int id, const wxString& message, const wxString& explanation, const wxString& caption,
               unsigned defaultButton, const wxString& l0, const wxString& l1, const wxString& l2,
               const wxString& artId) {
  return wxAlertBox(parent, id, message, explanation, caption, defaultButton, CreateChoices(l0, l1, l2), artId);
}
int wxAlertBox(wxWindow* parent, int id, const wxString& message, const wxString& explanation, const wxString& caption,
               unsigned defaultButton, const wxString& l0, const wxString& l1, const wxString& l2, const wxString& l3,
               const wxString& artId) {
  return wxAlertBox(parent, id, message, explanation, caption, defaultButton, CreateChoices(l0, l1, l2, l3), artId);
}
int wxAlertBox(wxWindow* parent, int id, const wxString& message, const wxString& explanation, const wxString& caption,
               unsigned defaultButton, const wxString& l0, const wxString& l1, const wxString& l2, const wxString& l3,
               const wxString& l4, const wxString& artId) {
  return wxAlertBox(parent, id, message, explanation, caption, defaultButton, CreateChoices(l0, l1, l2, l3, l4), artId);
}
int wxAlertBox(wxWindow* parent, int id, const wxString& message, const wxString& explanation, const wxString& caption,
               unsigned defaultButton, const wxString& l0, const wxString& l1, const wxString& l2, const wxString& l3,
               const wxString& l4, const wxString& l5, const wxString& artId) {
  return wxAlertBox(parent, id, message, explanation, caption, defaultButton, CreateChoices(l0, l1, l2, l3, l4, l5),
                    artId);
}
int wxAlertBox(wxWindow* parent, int id, const wxString& message, const wxString& explanation, const wxString& caption,
               unsigned defaultButton, const wxString& l0, const wxString& l1, const wxString& l2, const wxString& l3,
               const wxString& l4, const wxString& l5, const wxString& l6, const wxString& artId) {
  return wxAlertBox(parent, id, message, explanation, caption, defaultButton, CreateChoices(l0, l1, l2, l3, l4, l5, l6),
                    artId);
}
// The longest form. Empty strings among the eight labels become gaps, as in the array version, and
// defaultButton still skips them when counting.
int wxAlertBox(wxWindow* parent, int id, const wxString& message, const wxString& explanation, const wxString& caption,
               unsigned defaultButton, const wxString& l0, const wxString& l1, const wxString& l2, const wxString& l3,
               const wxString& l4, const wxString& l5, const wxString& l6, const wxString& l7, const wxString& artId) {
  return wxAlertBox(parent, id, message, explanation, caption, defaultButton,
                    CreateChoices(l0, l1, l2, l3, l4, l5, l6, l7), artId);
}
