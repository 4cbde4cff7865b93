/*
 * Builds the panel's controls and keeps them in step with one another. Create makes the windows,
 * then SetPluginRelatedPointers supplies plug-in, host and page and looks up the line boxes;
 * several handlers do nothing before that. The check boxes and the value box write to each other
 * as the bits of one number. The chosen action lives in the names of the three action buttons, set
 * on a click and read back when the settings move to an event object. Choosing a device refills
 * the port list, and a confirmed setup dialog runs that same step again.
 */
#include "DigitalOutputEventPanel.h"

#include "OVSdkDigitalOutput.h"
#include "OVSdkDigitalOutputEditorPage.h"

#include "GetBitmapRsrc.h"
#include "TavrelImagesArtworkEtc.h"

#include "OrvaneSDK/OVSdkDigitalOut.h"
#include "OrvaneSDK/OVSdkEditorPage.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/textctrl.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>

namespace {
// The name the selected action button carries.
const wxString ACTIVE_BUTTON_TAG = "USING";

// Only the presence of the variable counts, not its value. The static is filled on the first call,
// so a later change to the environment has no effect while the program runs.
bool PreviewWithListsEnabled() {
  static const bool on = wxGetEnv("TAVREL_BETA_STIMLIST_TESTING", nullptr);
  return on;
}

// A coloured outer panel around a white inner one, as the option and line pages look.
wxPanel* FramedPage(wxWindow* book, wxWindowID outerID, wxWindowID innerID, const wxColour& frame) {
  // The inner panel is returned because the controls go on it. The book needs the outer one as its
  // page, so callers pass GetParent() of the result to AddPage. The 2-pixel border leaves the
  // frame colour visible.
  wxPanel* outer = new wxPanel(book, outerID);
  outer->SetBackgroundColour(frame);
  wxPanel* inner = new wxPanel(outer, innerID);
  inner->SetBackgroundColour(*wxWHITE);
  wxBoxSizer* s = new wxBoxSizer(wxVERTICAL);
  s->Add(inner, 1, wxEXPAND | wxALL, 2);
  outer->SetSizer(s);
  return inner;
}

// GTK's spin buttons need room for their own buttons: never narrower than that.
wxSpinCtrl* Spin(wxWindow* parent, wxWindowID id, int max, int initial, int width) {
  auto* spin = new wxSpinCtrl(parent, id, wxString::Format("%d", initial), wxDefaultPosition, wxDefaultSize,
                              wxSP_ARROW_KEYS, 0, max, initial);
  // The wider of the two widths wins: a wish for 65 with a best width of 110 gives 110. The height
  // of -1 leaves that side to the control.
  spin->SetMinSize(wxSize(std::max(width, spin->GetBestSize().x), -1));
  return spin;
}
}  // namespace

// ---- lines book

// What a row of sixteen unlabelled line boxes takes, two pixels apart (their numbers, hidden,
// take nothing): one box is measured.
wxSize DigiIOLinesChoiceBookWithHiddenCtrl::SixteenLinesRoom(wxWindow* page) {
  constexpr int kLines = 16, kGap = 2;
  auto* box = new wxCheckBox(page, wxID_ANY, wxString());
  const wxSize one = box->GetBestSize();
  // The box served for measuring only; left in place it would stay on the page as a stray child
  // window. For a box 20 pixels wide the result is 16 * 20 + 15 * 2 = 350.
  box->Destroy();
  return wxSize(kLines * one.x + (kLines - 1) * kGap, one.y);
}

wxIMPLEMENT_DYNAMIC_CLASS(DigiIOLinesChoiceBookWithHiddenCtrl, wxChoicebook);
wxBEGIN_EVENT_TABLE(DigiIOLinesChoiceBookWithHiddenCtrl, Tavrel::TavrelChoiceBookWithHiddenCtrl) wxEND_EVENT_TABLE()

    DigiIOLinesChoiceBookWithHiddenCtrl::DigiIOLinesChoiceBookWithHiddenCtrl(wxWindow* parent, wxWindowID id,
                                                                             const wxPoint& pos, const wxSize& size,
                                                                             long style) {
  Create(parent, id, pos, size, style);
}

DigiIOLinesChoiceBookWithHiddenCtrl::~DigiIOLinesChoiceBookWithHiddenCtrl() = default;

bool DigiIOLinesChoiceBookWithHiddenCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                 const wxSize& size, long style) {
  // The base window must exist first, since CreateControls makes its pages as children of this
  // one.
  Tavrel::TavrelChoiceBookWithHiddenCtrl::Create(parent, id, pos, size, style);
  CreateControls();
  // Page changes never resize the book.
  for (size_t i = 0; i < GetPageCount(); ++i) {
    // Width and height are taken separately, so the result can match no single page: pages of 300
    // x 60 and 400 x 50 give 400 x 60. GetMinSize hands this out.
    wxSize b = GetPage(i)->GetBestSize();
    m_MinSize.x = std::max(m_MinSize.x, b.x);
    m_MinSize.y = std::max(m_MinSize.y, b.y);
  }
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  return true;
}

wxBitmap DigiIOLinesChoiceBookWithHiddenCtrl::GetBitmapResource(const wxString& name) {
  return Orvane::GetBitmapRsrc(name);
}
wxIcon DigiIOLinesChoiceBookWithHiddenCtrl::GetIconResource(const wxString&) { return wxNullIcon; }

void DigiIOLinesChoiceBookWithHiddenCtrl::CreateControls() {
  // Page 0: up to eight lines.
  wxPanel* p0 = FramedPage(this, 10007, 10068, wxColour(65, 143, 210));
  // Kept as a member because the panel passes this sizer to the editor page whenever the lines are
  // to be named again.
  m_pPage0Sizer = new wxBoxSizer(wxVERTICAL);
  wxBoxSizer* row = new wxBoxSizer(wxHORIZONTAL);
  for (int i = 0; i < 8; ++i) {
    // The first two boxes start with a long label. Create measures the pages while these labels
    // are in place, so the extra width stays in the book's minimum size even if shorter labels
    // follow.
    const wxString label = i < 2 ? wxString::Format("%d force_size_width", i) : wxString::Format("%d", i);
    // Both the id and the name are used elsewhere: the panel's event table expects ids 10008 to
    // 10015, and UpdateSelectedLines finds the boxes by the names check_line_0 to check_line_7.
    // Change them together.
    m_Lines8[i] = new wxCheckBox(p0, 10008 + i, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                 wxString::Format("check_line_%d", i));
    row->Add(m_Lines8[i], 0, wxALL, 3);
  }
  m_pPage0Sizer->Add(row, 0, wxALL, 4);
  wxBoxSizer* valueRow = new wxBoxSizer(wxHORIZONTAL);
  valueRow->Add(new wxStaticText(p0, wxID_ANY, _("Selected lines correspond to value")), 0,
                wxALIGN_CENTER_VERTICAL | wxALL, 3);
  // The maximum 255 is the value with all eight bits set, one for each box of the row.
  m_pValue8 = Spin(p0, 10016, 255, 0, 65);
  m_pValue8->SetToolTip(
      _("You can also type a value between 0 and 255 and Orvane will select the corresponding checkboxes.\n"));
  valueRow->Add(m_pValue8, 0, wxALL, 3);
  m_pPage0Sizer->Add(valueRow, 0, wxALL, 4);
  p0->SetSizer(m_pPage0Sizer);
  // The order of the AddPage calls fixes the page numbers. The panel selects pages 0, 2 and 3 by
  // number, so a page added or moved here needs the same change there.
  AddPage(p0->GetParent(), _("Up to 8-Bit Event Codes"));

  // Page 1: up to sixteen lines. It is never shown and counts for the book's size only, so it
  // keeps the room of its sixteen boxes without making them.
  wxPanel* p1 = FramedPage(this, 10017, 10069, wxColour(65, 143, 210));
  wxBoxSizer* s1 = new wxBoxSizer(wxVERTICAL);
  const wxSize room = SixteenLinesRoom(p1);
  s1->Add(room.x, room.y, 0, wxALL, 4);
  wxBoxSizer* value16 = new wxBoxSizer(wxHORIZONTAL);
  value16->Add(new wxStaticText(p1, wxID_ANY, _("Selected lines correspond to value")), 0, wxALL, 3);
  m_pValue16 = Spin(p1, 10050, 65535, 0, 75);
  m_pValue16->SetToolTip(
      _("You can also type a value between 0 and 65535 and Orvane will select the corresponding checkboxes."));
  value16->Add(m_pValue16, 0, wxALL, 3);
  s1->Add(value16);
  p1->SetSizer(s1);
  AddPage(p1->GetParent(), _("Up to 16-Bit Event Codes"));

  // Pages 2 and 3: events fed by a stimulus list.
  wxPanel* p2 = new wxPanel(this, wxID_ANY);
  wxBoxSizer* s2 = new wxBoxSizer(wxHORIZONTAL);
  s2->Add(new wxStaticBitmap(p2, wxID_ANY, GetBitmapResource("icon_no_stimulus_list_w60.png")), 0, wxALL, 4);
  wxBoxSizer* t2 = new wxBoxSizer(wxHORIZONTAL);
  t2->Add(new wxStaticText(p2, wxID_ANY, _("Click on the")), 0, wxALIGN_CENTER_VERTICAL);
  wxStaticText* bold = new wxStaticText(p2, wxID_ANY, _(" Create List..."));
  bold->SetFont(bold->GetFont().Bold());
  t2->Add(bold, 0, wxALIGN_CENTER_VERTICAL);
  t2->Add(new wxStaticText(p2, wxID_ANY, _(" button to create a list.")), 0, wxALIGN_CENTER_VERTICAL);
  s2->Add(t2, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
  p2->SetSizer(s2);
  AddPage(p2, _("Using List, None Created Yet"));

  wxPanel* p3 = new wxPanel(this, wxID_ANY);
  wxBoxSizer* s3 = new wxBoxSizer(wxHORIZONTAL);
  s3->Add(new wxStaticBitmap(p3, wxID_ANY, GetBitmapResource("icon_stimulus_lists_w60.png")), 0, wxALL, 4);
  wxBoxSizer* t3 = new wxBoxSizer(wxVERTICAL);
  t3->Add(new wxStaticText(p3, wxID_ANY, _("Event codes will be sent based on the selected stimulus list.")));
  t3->Add(
      new wxStaticText(p3, wxID_ANY, _("You can also edit this list or create more lists at any time by clicking")));
  wxBoxSizer* t3b = new wxBoxSizer(wxHORIZONTAL);
  t3b->Add(new wxStaticText(p3, wxID_ANY, _("on the ")));
  wxStaticText* exp = new wxStaticText(p3, wxID_ANY, _("Experiment"));
  exp->SetFont(exp->GetFont().Bold());
  t3b->Add(exp);
  t3b->Add(new wxStaticText(p3, wxID_ANY, _(" menu and choosing ")));
  wxStaticText* lists = new wxStaticText(p3, wxID_ANY, _("Stimulus Lists"));
  lists->SetFont(lists->GetFont().Bold());
  t3b->Add(lists);
  t3b->Add(new wxStaticText(p3, wxID_ANY, "."));
  t3->Add(t3b);
  s3->Add(t3, 0, wxALL, 4);
  p3->SetSizer(s3);
  AddPage(p3, _("Using List"));
}

// ---- panel

wxIMPLEMENT_DYNAMIC_CLASS(DigitalOutputEventPanel, wxPanel);
// The numbers repeat the values of the panel's enum in the header, and nothing ties the two
// together at compile time. The three action buttons share one handler, which tells them apart by
// id. The value box has two entries, one for its arrows and one for typed text.
wxBEGIN_EVENT_TABLE(DigitalOutputEventPanel,
                    wxPanel) EVT_CHECKBOX(10008, DigitalOutputEventPanel::OnSelectedLinesCheckBoxChange)
    EVT_CHECKBOX(10009, DigitalOutputEventPanel::OnSelectedLinesCheckBoxChange) EVT_CHECKBOX(
        10010, DigitalOutputEventPanel::OnSelectedLinesCheckBoxChange)
        EVT_CHECKBOX(10011, DigitalOutputEventPanel::OnSelectedLinesCheckBoxChange) EVT_CHECKBOX(
            10012, DigitalOutputEventPanel::OnSelectedLinesCheckBoxChange)
            EVT_CHECKBOX(10013, DigitalOutputEventPanel::OnSelectedLinesCheckBoxChange) EVT_CHECKBOX(
                10014, DigitalOutputEventPanel::OnSelectedLinesCheckBoxChange)
                EVT_CHECKBOX(10015, DigitalOutputEventPanel::OnSelectedLinesCheckBoxChange) EVT_SPINCTRL(
                    10016, DigitalOutputEventPanel::OnSelectedLinesSpinChange)
                    EVT_TEXT(10016, DigitalOutputEventPanel::OnSelectedLinesSpinTextChange) EVT_BUTTON(
                        10056, DigitalOutputEventPanel::OnPreview) EVT_BUTTON(10066,
                                                                              DigitalOutputEventPanel::OnClickedSetup)
                        EVT_BUTTON(10053, DigitalOutputEventPanel::OnDigOutOptionsChanged)
                            EVT_BUTTON(10054, DigitalOutputEventPanel::OnDigOutOptionsChanged)
                                EVT_BUTTON(10055, DigitalOutputEventPanel::OnDigOutOptionsChanged)
                                    EVT_CHOICE(10065, DigitalOutputEventPanel::OnDeviceChanged)
                                        EVT_CHOICE(10067, DigitalOutputEventPanel::OnPortChanged)
                                            EVT_CHOICE(10001, DigitalOutputEventPanel::OnUpdateChoicebookSelectLines)
                                                EVT_UPDATE_UI(10002, DigitalOutputEventPanel::OnStimlistListUpdate)
                                                    EVT_UPDATE_UI(10056,
                                                                  DigitalOutputEventPanel::OnUpdatePreviewTestButton)
                                                        wxEND_EVENT_TABLE()

                                                            DigitalOutputEventPanel::DigitalOutputEventPanel()
    : m_Placeholder(new OrvaneSDK::OVHwBaseModel(0, 0, _("No Models Found"))) {}

// Delegates to the default constructor so that the placeholder model exists whichever way the
// panel is made.
DigitalOutputEventPanel::DigitalOutputEventPanel(wxWindow* parent, wxWindowID id) : DigitalOutputEventPanel() {
  Create(parent, id);
}

DigitalOutputEventPanel::~DigitalOutputEventPanel() = default;

// Needed after the default constructor, which makes no window. Until this has run the control
// pointers are null, and most handlers use them without a check.
bool DigitalOutputEventPanel::Create(wxWindow* parent, wxWindowID id) {
  wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  CreateControls();
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  Centre();
  return true;
}

wxBitmap DigitalOutputEventPanel::GetBitmapResource(const wxString& name) { return Orvane::GetBitmapRsrc(name); }

wxIcon DigitalOutputEventPanel::GetIconResource(const wxString& name) {
  wxIcon icon;
  if (name == "icon_raise_lines.png")
    icon.CopyFromBitmap(Tavrel::TavrelImagesArtworkEtc::GetIconDigitalIO_RaiseLines());
  else if (name == "icon_send_pulse.png")
    icon.CopyFromBitmap(Tavrel::TavrelImagesArtworkEtc::GetIconDigitalIO_SendPulse());
  else if (name == "icon_lower_lines.png")
    icon.CopyFromBitmap(Tavrel::TavrelImagesArtworkEtc::GetIconDigitalIO_LowerLines());
  else
    return wxNullIcon;
  return icon;
}

void DigitalOutputEventPanel::CreateControls() {
  // The grid has two columns and fills them in the order of the Add calls, so each row must add
  // exactly two items. One item too few would shift everything after it by a column.
  wxFlexGridSizer* grid = new wxFlexGridSizer(2, 4, 8);
  grid->AddGrowableCol(1);
  auto label = [&](const wxString& text) {
    grid->Add(new wxStaticText(this, wxID_ANY, text), 0, wxALIGN_RIGHT | wxALIGN_TOP | wxTOP, 4);
  };

  label(_("Output:"));
  wxBoxSizer* output = new wxBoxSizer(wxHORIZONTAL);
  wxArrayString choices;
  choices.Add(_("On the following lines:"));
  choices.Add(_("On lines chosen from the list:"));
  m_pStaticOrList = new wxChoice(this, ID_STATIC_OR_LIST, wxDefaultPosition, wxDefaultSize, choices);
  m_pStaticOrList->SetSelection(0);
  m_pList = new wxChoice(this, ID_LIST);
  m_pEditList = new wxBitmapButton(this, ID_EDIT_LIST, GetBitmapResource("icon_lb_edit_std.png"));
  m_pEditList->SetBitmapDisabled(GetBitmapResource("icon_lb_edit_disabled.png"));
  m_pCreateList = new wxButton(this, ID_CREATE_LIST, _("Create List..."));
  output->Add(m_pStaticOrList, 0, wxRIGHT, 4);
  output->Add(m_pList, 0, wxRIGHT, 4);
  output->Add(m_pEditList, 0, wxRIGHT, 4);
  output->Add(m_pCreateList);
  grid->Add(output);

  // Asked for at a height of one pixel, yet it still takes the first cell of its row, which puts
  // the lines book in the second column.
  wxStaticText* eventType = new wxStaticText(this, 10005, _("Event Type:"), wxDefaultPosition, wxSize(-1, 1));
  grid->Add(eventType);
  m_pLinesBook = new DigiIOLinesChoiceBookWithHiddenCtrl(this, ID_LINES_BOOK);
  grid->Add(m_pLinesBook, 0, wxEXPAND);

  label(_("Action:"));
  wxBoxSizer* actions = new wxBoxSizer(wxHORIZONTAL);
  wxFont small = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
  // A size of 10 points becomes 9.4, which is why the fractional calls are used: whole points
  // would lose the difference.
  small.SetFractionalPointSize(small.GetFractionalPointSize() * 0.94);
  // Builds one column of picture above caption and returns the button. The window name passed in
  // is more than a label, because the panel later reads the selected action from it.
  auto action = [&](wxWindowID id, const char* picture, const char* pressed, const wxString& caption,
                    const wxString& name, bool dark) {
    wxBoxSizer* col = new wxBoxSizer(wxVERTICAL);
    wxBitmapButton* b = new wxBitmapButton(this, id, GetBitmapResource(picture), wxDefaultPosition, wxDefaultSize,
                                           wxBU_AUTODRAW, wxDefaultValidator, name);
    b->SetBitmapPressed(GetBitmapResource(pressed));
    wxStaticText* text = new wxStaticText(this, wxID_ANY, caption);
    text->SetFont(small);
    if (dark) text->SetForegroundColour(wxColour(32, 32, 32));
    col->Add(b, 0, wxALIGN_CENTER_HORIZONTAL);
    col->Add(text, 0, wxALIGN_CENTER_HORIZONTAL);
    actions->Add(col, 0, wxRIGHT, 8);
    return b;
  };
  // None of the three starts with ACTIVE_BUTTON_TAG, so no action counts as selected until
  // OnDigOutOptionsChanged has run with a host set.
  m_pSendPulse = action(ID_SEND_PULSE, "icon_send_pulse.png", "icon_send_pulse_sel.png", _("Send Pulse"), "--p", false);
  m_pRaise = action(ID_RAISE, "icon_raise_lines.png", "icon_raise_lines_sel.png", _("Raise Lines"), "--r", true);
  m_pLower = action(ID_LOWER, "icon_lower_lines.png", "icon_lower_lines_sel.png", _("Lower Lines"), "--l", true);
  m_pTestNow = new wxButton(this, ID_TEST_NOW, _("Test Now"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            "ID_BT_PREVIEW");
  actions->Add(m_pTestNow, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 12);
  grid->Add(actions);

  // Fills the label cell of this row, so that the options book lands in the second column, under
  // the action buttons.
  grid->AddSpacer(1);
  m_pOptionsBook = new Tavrel::TavrelChoiceBookWithHiddenCtrl(this, ID_OPTIONS_BOOK);
  wxPanel* pulse = FramedPage(m_pOptionsBook, 10058, 10070, wxColour(65, 143, 210));
  wxFlexGridSizer* ps = new wxFlexGridSizer(2, 4, 4);
  ps->Add(new wxStaticText(pulse, wxID_ANY, _("Pulse duration:")), 0, wxALIGN_CENTER_VERTICAL);
  wxBoxSizer* d = new wxBoxSizer(wxHORIZONTAL);
  m_pDuration = Spin(pulse, ID_DURATION, 1000000, 10, 75);
  d->Add(m_pDuration);
  d->Add(new wxStaticText(pulse, wxID_ANY, _("milliseconds")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  ps->Add(d);
  ps->Add(new wxStaticText(pulse, wxID_ANY, _("Repeat pulse:")), 0, wxALIGN_CENTER_VERTICAL);
  wxBoxSizer* r = new wxBoxSizer(wxHORIZONTAL);
  m_pRepeat = Spin(pulse, ID_REPEAT, 1000000, 1, 75);
  r->Add(m_pRepeat);
  r->Add(new wxStaticText(pulse, wxID_ANY, _("times, with")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 4);
  m_pInterval = Spin(pulse, ID_INTERVAL, 1000000, 10, 75);
  r->Add(m_pInterval);
  r->Add(new wxStaticText(pulse, wxID_ANY, _("millisecond intervals")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  ps->Add(r);
  wxBoxSizer* pulseOuter = new wxBoxSizer(wxVERTICAL);
  pulseOuter->Add(ps, 0, wxALL, 6);
  pulse->SetSizer(pulseOuter);
  // This is page 0 and the raise/lower page below is page 1; OnDigOutOptionsChanged selects them
  // by these numbers.
  m_pOptionsBook->AddPage(pulse->GetParent(), _("Send Pulse"));

  wxPanel* lines = FramedPage(m_pOptionsBook, 10062, 10071, wxColour(66, 146, 215));
  wxBoxSizer* ls = new wxBoxSizer(wxVERTICAL);
  ls->Add(new wxStaticText(lines, wxID_ANY, _("Remaining Lines Should Be:")), 0, wxALL, 4);
  ls->Add(new wxStaticLine(lines, wxID_ANY), 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
  // wxRB_GROUP opens a new group and the next radio button joins it because it lacks the flag.
  // Keep the two in this order, with no other radio button between them.
  m_pKeep =
      new wxRadioButton(lines, ID_KEEP, _("Left in their current state"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  // The caption is a stand-by text: OnDigOutOptionsChanged sets it to "Lowered" or "Raised", the
  // reverse of the chosen action.
  m_pOpposite = new wxRadioButton(lines, ID_OPPOSITE, _("Lowered / raised"));
  m_pKeep->SetValue(false);
  m_pOpposite->SetValue(false);
  ls->Add(m_pKeep, 0, wxALL, 4);
  ls->Add(m_pOpposite, 0, wxALL, 4);
  lines->SetSizer(ls);
  m_pOptionsBook->AddPage(lines->GetParent(), _("Raise/Lower Lines"));
  grid->Add(m_pOptionsBook, 0, wxEXPAND);

  label(_("Device:"));
  wxBoxSizer* dev = new wxBoxSizer(wxHORIZONTAL);
  m_pDevice = new wxChoice(this, ID_DEVICE);
  dev->Add(m_pDevice, 0, wxRIGHT, 4);
  dev->Add(new wxStaticText(this, wxID_ANY, _("on port:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  wxArrayString p0;
  p0.Add("p0");
  m_pPort = new wxChoice(this, ID_PORT, wxDefaultPosition, wxDefaultSize, p0);
  dev->Add(m_pPort, 0, wxRIGHT, 4);
  m_pSetup = new wxButton(this, ID_SETUP, _("Setup..."));
  // Stays disabled until OnDeviceChanged finds a device that offers a setup dialog for the
  // selected model.
  m_pSetup->Disable();
  dev->Add(m_pSetup);
  grid->Add(dev);

  wxBoxSizer* top = new wxBoxSizer(wxVERTICAL);
  top->Add(grid, 1, wxEXPAND | wxALL, 8);
  SetSizer(top);
}

// The three pointers are stored as they come and are not deleted here, so their objects must
// outlive their use by the panel. The line boxes are looked up last because the search starts from
// the host's panel.
void DigitalOutputEventPanel::SetPluginRelatedPointers(OrvaneSDK::OVSdkDigitalOutput* plugin,
                                                       OrvaneSDK::OVSdkBaseEditorPageHost* host,
                                                       OrvaneSDK::OVSdkDigitalOutputEditorPage* page) {
  m_pPlugin = plugin;
  m_pHost = host;
  m_pPage = page;
  UpdateSelectedLines();
}

void DigitalOutputEventPanel::UpdateSelectedLines() {
  // With a host the search covers its whole panel, otherwise just this one. A missing box, or a
  // window of another type under that name, leaves a null entry, which the users of the array
  // check for.
  wxWindow* root = m_pHost ? m_pHost->GetPanel() : this;
  for (int i = 0; i < 8; ++i)
    m_LineBoxes[i] = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowByName(wxString::Format("check_line_%d", i), root));
}

wxSpinCtrl* DigitalOutputEventPanel::GetValueBox() const { return m_pLinesBook ? m_pLinesBook->m_pValue8 : nullptr; }

wxBitmapButton* DigitalOutputEventPanel::GetActionButton(int id) const {
  // An id other than these three gives null.
  return id == ID_SEND_PULSE ? m_pSendPulse : id == ID_RAISE ? m_pRaise : id == ID_LOWER ? m_pLower : nullptr;
}

// Sets the picture and the name together, so that what the user sees agrees with what
// TransferGuiStateOntoEventObject reads.
void DigitalOutputEventPanel::MarkAction(wxBitmapButton* button, const char* picture, const wxString& name) {
  button->SetBitmapLabel(GetBitmapResource(picture));
  button->SetBitmapPosition(wxLEFT);
  button->SetName(name);
}

// Works from the event's id alone, so other code can select an action by passing an event with
// that id. Each branch marks all three buttons, which leaves exactly one with the active name. An
// id other than pulse or raise is taken as lower. Without a host nothing changes.
void DigitalOutputEventPanel::OnDigOutOptionsChanged(wxCommandEvent& event) {
  if (!m_pHost) return;
  const int id = event.GetId();
  if (id == ID_SEND_PULSE) {
    m_pOptionsBook->SetSelection(0);
    MarkAction(m_pSendPulse, "icon_send_pulse_sel.png", ACTIVE_BUTTON_TAG);
    MarkAction(m_pRaise, "icon_raise_lines.png", "--r");
    MarkAction(m_pLower, "icon_lower_lines.png", "--l");
  } else if (id == ID_RAISE) {
    m_pOptionsBook->SetSelection(1);
    MarkAction(m_pSendPulse, "icon_send_pulse.png", "--p");
    // The radio button speaks of the remaining lines, so raising the selected ones offers
    // "Lowered" for the rest.
    m_pOpposite->SetLabel(_("Lowered"));
    MarkAction(m_pRaise, "icon_raise_lines_sel.png", ACTIVE_BUTTON_TAG);
    MarkAction(m_pLower, "icon_lower_lines.png", "--l");
  } else {
    m_pOptionsBook->SetSelection(1);
    MarkAction(m_pSendPulse, "icon_send_pulse.png", "--p");
    m_pOpposite->SetLabel(_("Raised"));
    MarkAction(m_pRaise, "icon_raise_lines.png", "--r");
    MarkAction(m_pLower, "icon_lower_lines_sel.png", ACTIVE_BUTTON_TAG);
  }
}

// Writes the action and nothing else: 0 for a pulse, 1 for raise, 2 for lower. If no button
// carries the active name, the error is logged and the event still gets a valid 0.
void DigitalOutputEventPanel::TransferGuiStateOntoEventObject(OrvaneSDK::OVSdkDigitalOutObject& event) {
  if (m_pSendPulse->GetName() == ACTIVE_BUTTON_TAG)
    event.m_Action = 0;
  else if (m_pRaise->GetName() == ACTIVE_BUTTON_TAG)
    event.m_Action = 1;
  else if (m_pLower->GetName() == ACTIVE_BUTTON_TAG)
    event.m_Action = 2;
  else {
    wxLogError("Could not detect action setting. Defaulting to \"Send Pulse.\"");
    event.m_Action = 0;
  }
}

void DigitalOutputEventPanel::OnSelectedLinesCheckBoxChange(wxCommandEvent&) {
  // A null first entry means that the boxes have not been found yet; going on would overwrite the
  // value box with 0.
  if (!m_LineBoxes[0]) return;
  int value = 0;
  // Box i stands for bit i. With boxes 0, 2 and 7 ticked the value is 1 + 4 + 128 = 133.
  for (int i = 0; i < 8; ++i)
    if (m_LineBoxes[i] && m_LineBoxes[i]->GetValue()) value += 1 << i;
  if (wxSpinCtrl* box = GetValueBox()) box->SetValue(value);  // sends no change event
}

// Arrow clicks arrive here, when the control already holds the new number, so its own value is
// read.
void DigitalOutputEventPanel::OnSelectedLinesSpinChange(wxSpinEvent&) {
  if (m_pLinesBook && GetValueBox()) UpdateSelectedLinesCheckboxes(GetValueBox()->GetValue());
}

void DigitalOutputEventPanel::OnSelectedLinesSpinTextChange(wxCommandEvent& event) {
  if (!m_pLinesBook || !GetValueBox()) return;
  // The typed text, before the control settles on it.
  long typed = 0;
  // Typing 5 ticks boxes 0 and 2 at once. Text that is not a whole number, such as an emptied box,
  // fails to convert, and the control's own value is used instead.
  if (event.GetString().ToLong(&typed))
    UpdateSelectedLinesCheckboxes(int(typed));
  else
    UpdateSelectedLinesCheckboxes(GetValueBox()->GetValue());
}

// The reverse of OnSelectedLinesCheckBoxChange. Bits above 7 are dropped: a typed 300 is 256 + 44,
// so boxes 2, 3 and 5 are ticked for 44. Setting a wxCheckBox from code sends no event, so the
// value box is not written back.
void DigitalOutputEventPanel::UpdateSelectedLinesCheckboxes(int value) {
  if (!m_LineBoxes[0]) return;
  for (int i = 0; i < 8; ++i)
    if (m_LineBoxes[i]) m_LineBoxes[i]->SetValue((value >> i) & 1);
}

// Asks the model for ports 0, 1, 2 and so on until it returns null, and gives back how many were
// added. The old entries go first, so a null model leaves an empty list and a result of 0.
int DigitalOutputEventPanel::PopulateListOfPorts(wxChoice* choice, OrvaneSDK::OVHwBaseModel* model, unsigned flags) {
  choice->Clear();
  int n = 0;
  for (unsigned i = 0; model; ++i) {
    OrvaneSDK::OVHwPort* port = model->EnumeratePorts(i, flags);
    if (!port) break;
    // The port pointer travels as untyped client data, which the control does not own. The port
    // must live as long as its entry, and readers must cast back to OVHwPort.
    choice->Append(port->GetName(), port);
    ++n;
  }
  return n;
}

// Decides separately whether the port list is usable and whether setup is possible, then applies
// both at the end. A device can therefore have its port list disabled while "Setup..." stays
// enabled, which lets the user change its configuration.
void DigitalOutputEventPanel::OnDeviceChanged(wxCommandEvent&) {
  if (!m_pPage) return;
  bool usable = false, setupPossible = false, replaced = false;
  // The "no devices" entry is recognised by its text. It is tested first so that its client data
  // is never read as a model.
  const bool noDevice = m_pDevice->GetStringSelection() == OrvaneSDK::OVSdkDigitalOutputEditorPage::m_NoDevicesFoundMsg;
  if (!noDevice) {
    const int sel = m_pDevice->GetSelection();
    if (sel < 0) return;
    auto* model = static_cast<OrvaneSDK::OVHwBaseModel*>(m_pDevice->GetClientData(unsigned(sel)));
    // Ports matching 0x102 make the list usable. Failing that, ports matching 0x002 are listed
    // just long enough to name the lines; found stays false, so the list is replaced further down.
    // Each call clears what the one before put in.
    bool found = PopulateListOfPorts(m_pPort, model, 0x102) > 0;
    if (!found && PopulateListOfPorts(m_pPort, model, 0x002) > 0) {
      m_pPort->SetSelection(0);
      m_pPage->UpdateOutputLineNames(m_pLinesBook->m_pPage0Sizer);
    }
    OrvaneSDK::OVHwBaseDevice* device = m_pPlugin && model ? m_pPlugin->GetParentHwDevice(*model) : nullptr;
    setupPossible = device && model && device->HasSetupDialog(int(model->GetID()));
    usable = found;
  }
  if (!usable) {
    m_pPort->Clear();
    // The null client data makes the entry read as "no port" rather than as a pointer to one.
    m_pPort->Append(_("(No available port found)"), static_cast<void*>(nullptr));
    replaced = true;
  }
  m_pPort->Enable(usable);
  m_pSetup->Enable(setupPossible);
  m_pPort->SetSelection(0);
  // The port's text sets its width ("(No available port found)" is long): the whole page is laid
  // out again, not only its row, else "Setup..." is squeezed over the port.
  m_pPort->InvalidateBestSize();
  Layout();
  // Without any device the lines are numbered instead of named.
  if (!replaced || noDevice) m_pPage->UpdateOutputLineNames(m_pLinesBook->m_pPage0Sizer);
}

void DigitalOutputEventPanel::OnPortChanged(wxCommandEvent&) {
  if (m_pPage) m_pPage->UpdateOutputLineNames(m_pLinesBook->m_pPage0Sizer);
}

void DigitalOutputEventPanel::OnClickedSetup(wxCommandEvent& event) {
  if (!m_pHost) return;
  const int sel = m_pDevice->GetSelection();
  if (sel < 0) return;
  auto* model = static_cast<OrvaneSDK::OVHwBaseModel*>(m_pDevice->GetClientData(unsigned(sel)));
  OrvaneSDK::OVHwBaseDevice* device = m_pPlugin && model ? m_pPlugin->GetParentHwDevice(*model) : nullptr;
  if (!device) return;
  // A false result from the dialog leaves everything as it was. Otherwise the settings reach the
  // model objects first, and only then is the port list rebuilt from them, which also puts the
  // selection back on the first port.
  if (device->DoSetupDialog(m_pHost->GetPanel(), int(model->GetID()))) {
    device->ApplyUserSettingsToModelObjects();
    OnDeviceChanged(event);
  }
}

void DigitalOutputEventPanel::ShowSetupWarningWhenLinesNotSetForOutput() {
  const int sel = m_pPort->GetSelection();
  // A disabled list counts as having no port, whatever entry it shows, so the message appears in
  // that case too.
  auto* port = m_pPort->IsEnabled() && sel >= 0
                   ? static_cast<OrvaneSDK::OVHwPort*>(m_pPort->GetClientData(unsigned(sel)))
                   : nullptr;
  if (port && port->HasAllFlags(0x102)) return;
  wxLogMessage("This device is configured for a mode other than output mode. Click the Setup button to change this.");
  // wxWidgets' GUI log holds messages back until idle time. Flushing brings this one up now,
  // before the caller goes on with the test.
  if (wxLog* log = wxLog::GetActiveTarget()) log->Flush();
}

void DigitalOutputEventPanel::OnPreview(wxCommandEvent&) {
  if (!m_pPage) return;
  // This only informs the user; the preview runs afterwards in either case.
  ShowSetupWarningWhenLinesNotSetForOutput();
  m_pPage->OnPreview();
}

void DigitalOutputEventPanel::OnUpdateChoicebookSelectLines(wxCommandEvent& event) {
  if (!m_pHost) return;
  if (event.GetId() == ID_STATIC_OR_LIST) {
    const int sel = m_pStaticOrList->GetSelection();
    if (sel < 0) return;
    // The first menu entry shows the line boxes. The second shows page 3 if a list exists and page
    // 2, the hint to create one, if not. Page 1 is not reachable from here.
    m_pLinesBook->SetSelection(sel == 0 ? 0 : (m_pList->GetCount() > 0 ? 3 : 2));
  }
  // Lets further handlers of the same choice event run as well.
  event.Skip();
}

// Update events come again and again, so this follows lists that are added or removed without a
// choice event. The page is set only when it differs, which avoids needless switching. With the
// menu on fixed lines it does nothing.
void DigitalOutputEventPanel::OnStimlistListUpdate(wxUpdateUIEvent&) {
  if (!m_pHost) return;
  const int sel = m_pStaticOrList->GetSelection();
  if (sel > 0) {
    const size_t page = m_pList->GetCount() > 0 ? 3 : 2;
    if (size_t(m_pLinesBook->GetSelection()) != page) m_pLinesBook->SetSelection(page);
  }
}

void DigitalOutputEventPanel::OnEventEditorTogglingStimList(bool usingList) {
  m_pTestNow->Enable(!usingList || PreviewWithListsEnabled());
  // Page 3 is chosen without looking at the number of lists; if there are none,
  // OnStimlistListUpdate moves on to page 2 once the menu stands on its list entry.
  m_pLinesBook->SetSelection(usingList ? 3 : 0);
}

void DigitalOutputEventPanel::OnUpdatePreviewTestButton(wxUpdateUIEvent& event) {
  // Applies the same rule as OnEventEditorTogglingStimList, but from the menu's selection. Both
  // must agree, or the next update event would undo what the other one set.
  event.Enable(m_pStaticOrList->GetSelection() == 0 || PreviewWithListsEnabled());
}
