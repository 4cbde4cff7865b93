/*
 * Edits one on-screen response in a dialog, in either a mouse form or an eye-tracker form.
 * ApplyResponseValuesToWindow picks the form, fills the key list and copies the response into the
 * controls; StoreWindowWidgetStatesOntoResponseObj reads them back. It has to come after the
 * first, because the key list is empty until a form is set up. In between, spin events and a focus
 * check on idle keep the radio buttons in step with the position fields. Each key entry carries
 * its code as client data, so codes don't depend on the entries' order or wording.
 */
#include "GUIDialogOnScreenResponse.h"

#include "OrvaneSDK/OVPresenter.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

using OrvaneSDK::OVSdkOnScreenResp;

namespace {
// kStaticId is shared by several labels, so it can't be used to look one up. kName, kOkPrev and
// kOkNext hold only while the controls are being built; CreateControls then replaces them.
enum {
  kStaticId = 5105,
  kNameLabel = 10002,
  kName = 10003,
  kKeyChoice = 10004,
  kPressRelease = 10005,
  kSpecificArea = 10006,
  kAnywhere = 10008,
  kAutomatic = 10011,
  kHeight = 10019,
  kWidth = 10024,
  kY = 10026,
  kX = 10027,
  kOkPrev = 29810,
  kOkNext = 29811
};

// Gives the index of the first entry whose client data equals the code, or -1 when no entry has
// it. The client data is the integer itself cast to a pointer, so it must not be dereferenced.
int ItemWithCode(const wxChoice& choice, int code) {
  for (unsigned i = 0; i < choice.GetCount(); ++i)
    if (reinterpret_cast<wxIntPtr>(choice.GetClientData(i)) == code) return static_cast<int>(i);
  return -1;
}
}  // namespace

GUIDialogOnScreenResponse::GUIDialogOnScreenResponse(
    wxWindow* parent, Orvane::OVExperiment* experiment, wxWindow* listWindow, bool isNew, bool keepAdding,
    boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper> windowLogic, wxWindowID id,
    const wxString& caption, const wxPoint& pos, const wxSize& size, long style)
    : Orvane::OVEditResponseDlg(parent, experiment, listWindow, isNew, keepAdding, windowLogic, wxString()) {
  // The order matters: Init nulls the pointers that Create fills, and AfterCreatingControls needs
  // the finished controls.
  Init();
  Create(parent, id, caption, pos, size, style);
  AfterCreatingControls();
}

// Calling this once the controls exist would lose the pointers to them, although the windows
// themselves would live on as children of the dialog.
void GUIDialogOnScreenResponse::Init() {
  m_example = nullptr;
  m_actionBox = nullptr;
  m_consistsOf = m_being = nullptr;
  m_keyChoice = m_pressRelease = nullptr;
  m_anywhere = m_automatic = m_specificArea = nullptr;
  m_x = m_y = m_width = m_height = nullptr;
  m_lastFocus = nullptr;
  m_eyeTracker = false;
}

bool GUIDialogOnScreenResponse::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                       const wxSize& size, long style) {
  // Keeps the controls' command events from travelling on to the parent window.
  SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
  if (!wxDialog::Create(parent, id, caption, pos, size, style)) return false;
  CreateControls();
  // Fits the dialog to its contents and makes that the minimum size, so the size passed in doesn't
  // last. Centring comes afterwards because it depends on the final size.
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  Centre();
  return true;
}

void GUIDialogOnScreenResponse::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);

  auto* grid = new wxFlexGridSizer(2, 0, 5);
  grid->AddGrowableCol(1);
  top->Add(grid, 0, wxEXPAND | wxALL, 10);
  grid->Add(new wxStaticText(this, kNameLabel, _("Response Name:")), 0, wxALIGN_CENTER_VERTICAL);
  auto* name = new wxTextCtrl(this, kName, wxString(), wxDefaultPosition, wxSize(240, -1));
  name->SetName("text_name");
  grid->Add(name, 1, wxEXPAND);
  // Fills the label column, so that the example lands under the name field.
  grid->AddSpacer(0);
  m_example = new wxStaticText(this, kStaticId, _("(e.g. Mouse key press on stimulus)"));
  m_example->SetForegroundColour(wxColour(128, 128, 128));
  grid->Add(m_example);

  m_actionBox = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Action:"));
  top->Add(m_actionBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  wxWindow* box = m_actionBox->GetStaticBox();
  m_consistsOf = new wxStaticText(box, kStaticId, _("This response consists of"));
  m_actionBox->Add(m_consistsOf, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_keyChoice = new wxChoice(box, kKeyChoice);
  m_actionBox->Add(m_keyChoice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_being = new wxStaticText(box, kStaticId, _("being"));
  m_actionBox->Add(m_being, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_pressRelease = new wxChoice(box, kPressRelease);
  // The order of these two entries is part of the stored value, which is the index plus 1: Pressed
  // is 1, Released is 2.
  m_pressRelease->Append(_("Pressed"));
  m_pressRelease->Append(_("Released"));
  m_actionBox->Add(m_pressRelease, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

  auto* position = new wxStaticBoxSizer(wxVERTICAL, this, _("Position On The Screen:"));
  top->Add(position, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  wxWindow* pbox = position->GetStaticBox();
  // wxRB_GROUP opens the group, and the two radio buttons created after it under the same parent
  // join it.
  m_anywhere =
      new wxRadioButton(pbox, kAnywhere, _("Anywhere on the screen"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  position->Add(m_anywhere, 0, wxALL, 5);
  m_automatic =
      new wxRadioButton(pbox, kAutomatic, _("Automatically determined by the position of the visual stimulus "));
  position->Add(m_automatic, 0, wxLEFT | wxRIGHT | wxTOP, 5);
  position->Add(new wxStaticText(pbox, kStaticId,
                                 _("(In the Event Editor, click \"Settings\" to associate a stimulus area with a "
                                   "response)")),
                0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
  // Indents the hint just added: its border grows from 5 to 25 on the left, right and bottom. It
  // is reached as the last item, so this must run before anything else is added.
  position->GetItem(position->GetItemCount() - 1)->SetBorder(25);
  m_specificArea = new wxRadioButton(pbox, kSpecificArea, _("Specific area, found at location (in pixels):"));
  position->Add(m_specificArea, 0, wxALL, 5);
  auto* spins = new wxBoxSizer(wxHORIZONTAL);
  position->Add(spins, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
  // The upper limit of 100 is provisional; ApplyResponseValuesToWindow sets the real ranges from
  // the screen size.
  const auto addSpin = [&](int id, const wxString& label, int min, int initial) {
    spins->Add(new wxStaticText(pbox, kStaticId, label), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
    auto* spin =
        new wxSpinCtrl(pbox, id, wxString(), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, min, 100, initial);
    spins->Add(spin, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 3);
    return spin;
  };
  m_x = addSpin(kX, _("X:"), 0, 0);
  m_y = addSpin(kY, _("Y:"), 0, 0);
  m_width = addSpin(kWidth, _("Width:"), 1, 1);
  m_height = addSpin(kHeight, _("Height:"), 1, 1);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 10);
  const auto addButton = [&](int id, const wxString& label, const char* name) {
    auto* b = new wxButton(this, id, label);
    b->SetName(name);
    buttons->Add(b, 0, wxLEFT, 5);
    return b;
  };
  addButton(kOkPrev, _("<< OK, Prev"), "ID_OK_PREV");
  addButton(wxID_CANCEL, _("Cancel"), "wxID_CANCEL");
  addButton(wxID_OK, _("OK"), "wxID_OK")->SetDefault();
  addButton(kOkNext, _("OK, Next >>"), "ID_OK_NEXT");

  // Typing counts as well as the arrows, so both events are bound.
  for (wxSpinCtrl* spin : {m_x, m_y, m_width, m_height}) {
    spin->Bind(wxEVT_SPINCTRL, &GUIDialogOnScreenResponse::OnSpin, this);
    spin->Bind(wxEVT_TEXT, &GUIDialogOnScreenResponse::OnSpin, this);
  }
  m_keyChoice->Bind(wxEVT_CHOICE, &GUIDialogOnScreenResponse::OnChoiceResponseNameDropdown, this);
  Bind(wxEVT_IDLE, &GUIDialogOnScreenResponse::OnIdle, this);
  // The framework finds the name field and the buttons by their layout names.
  name->SetId(XRCID("text_name"));
  // The buttons are found by the numbers they were created with, so this works only once.
  FindWindow(kOkPrev)->SetId(XRCID("ID_OK_PREV"));
  FindWindow(kOkNext)->SetId(XRCID("ID_OK_NEXT"));
}

// Enables the position controls again, as the eye-tracker form disables "Anywhere". Clearing the
// list drops its selection, so the caller has to select an entry afterwards.
void GUIDialogOnScreenResponse::SetupForMouse() {
  SetTitle(_("Mouse Response"));
  m_example->SetLabel(_("(e.g. Mouse key press on stimulus)"));
  for (wxWindow* w :
       std::initializer_list<wxWindow*>{m_anywhere, m_automatic, m_specificArea, m_x, m_y, m_width, m_height})
    w->Enable(true);
  m_keyChoice->Clear();
  m_keyChoice->Append(_("Any mouse button"), reinterpret_cast<void*>(wxIntPtr(OVSdkOnScreenResp::kAnyButton)));
  m_keyChoice->Append(_("Left Button"), reinterpret_cast<void*>(wxIntPtr(OVSdkOnScreenResp::kLeftButton)));
  m_keyChoice->Append(_("Middle Button"), reinterpret_cast<void*>(wxIntPtr(OVSdkOnScreenResp::kMiddleButton)));
  m_keyChoice->Append(_("Right Button"), reinterpret_cast<void*>(wxIntPtr(OVSdkOnScreenResp::kRightButton)));
  m_being->Show(true);
  m_pressRelease->Show(true);
  m_actionBox->Layout();
}

// The press/release choice is only hidden: its selection is still written back on storing.
// Disabling "Anywhere" is left to OnChoiceResponseNameDropdown.
void GUIDialogOnScreenResponse::SetupForEyetracker() {
  SetTitle(_("On-Screen Response"));
  m_example->SetLabel(_("(e.g. AOI hit on stimulus)"));
  m_keyChoice->Clear();
  m_keyChoice->Append(_("Enter/Exit AOI (raw data)"), reinterpret_cast<void*>(wxIntPtr(OVSdkOnScreenResp::kAOI)));
  m_being->Show(false);
  m_pressRelease->Show(false);
  m_actionBox->Layout();
}

wxSize GUIDialogOnScreenResponse::PresenterOrDisplaySize() {
  if (OrvaneSDK::OVPresenterBase* presenter = OrvaneSDK::OVPresenterBase::GetActivePresenter()) {
    // An empty rectangle counts as no presenter and falls through to the display.
    const wxSize size = presenter->GetPresenterRect().GetSize();
    if (size.x > 0 && size.y > 0) return size;
  }
  // No presenter (none installed, or it failed to load): the screen the run would cover.
  const wxRect screen = wxDisplay(0u).GetGeometry();
  // At least 1 by 1, so the spin ranges derived from it can't have their ends reversed.
  return wxSize(std::max(1, screen.width), std::max(1, screen.height));
}

void GUIDialogOnScreenResponse::ApplyResponseValuesToWindow(const OrvaneSDK::OVSdkBaseResponse& base, bool eyeTracker) {
  m_eyeTracker = eyeTracker;
  if (eyeTracker)
    SetupForEyetracker();
  else
    SetupForMouse();
  // The pointer cast gives null for another kind of response; the position controls are then left
  // as they are.
  const auto* response = dynamic_cast<const OVSdkOnScreenResp*>(&base);
  if (!response) {
    wxLogError("The response is not an on-screen response.");
    m_keyChoice->SetSelection(0);
    return;
  }
  // A code the current form doesn't list falls back to the first entry, and storing then writes
  // that entry's code. This is logged only for an existing response.
  int item = ItemWithCode(*m_keyChoice, response->m_keyOrAction);
  if (item < 0) {
    if (!IsNewObject()) wxLogError("Unable to locate key/action %d in GUI.", int(response->m_keyOrAction));
    item = 0;
  }
  m_keyChoice->SetSelection(item);
  const int press = response->GetPressOrRelease();
  // 1 and 2 become index 0 and 1; other values show as Pressed.
  m_pressRelease->SetSelection(press == 1 || press == 2 ? press - 1 : 0);

  const wxSize size = PresenterOrDisplaySize();
  const int w = size.x, h = size.y;
  // With a width of 1920, X runs from -3839 to 3839, so positions may be negative or lie past the
  // screen's edge.
  m_x->SetRange(-(2 * w - 1), 2 * w - 1);
  m_y->SetRange(-(2 * h - 1), 2 * h - 1);
  m_width->SetRange(1, w);
  m_height->SetRange(1, h);
  // Wider ranges take more digits: the spins and the dialog grow to show them whole.
  for (wxSpinCtrl* spin : {m_x, m_y, m_width, m_height}) {
    spin->InvalidateBestSize();
    spin->SetMinSize(wxSize(std::max(70, spin->GetBestSize().x), -1));
  }
  if (GetSizer()) GetSizer()->SetSizeHints(this);

  // The four numbers are copied unchanged here and when storing, with no conversion to a corner. X
  // and Y are filled only for a specific area, width and height for every region type.
  const wxRect rect = response->GetBoundingRectForRegion_DisobeysWxConvention_X_Y_is_NOT_TopLeft();
  wxRadioButton* chosen = m_anywhere;
  if (response->GetRegionType() == OVSdkOnScreenResp::kSpecificArea) {
    chosen = m_specificArea;
    m_x->SetValue(rect.x);
    m_y->SetValue(rect.y);
  } else if (response->GetRegionType() == OVSdkOnScreenResp::kStimulusPosition) {
    chosen = m_automatic;
  }
  // With a limit of 1080, a stored 0 becomes 1 and 5000 becomes 1080.
  const auto clamp = [](int stored, int limit) {
    const int v = std::min(stored, limit);
    return v < 2 ? 1 : v;
  };
  m_height->SetValue(clamp(rect.height, h));
  m_width->SetValue(clamp(rect.width, w));
  // Set after the spins, because a text event raised while filling them would select the specific
  // area.
  chosen->SetValue(true);
  wxCommandEvent none;
  // Called directly, since SetSelection raises no event. It must follow the radio choice, which it
  // may change.
  OnChoiceResponseNameDropdown(none);
}

void GUIDialogOnScreenResponse::StoreKeyOrActionOntoResponseObj(OVSdkOnScreenResp& response) const {
  const int item = m_keyChoice->GetSelection();
  if (item < 0) {
    wxLogError("Invalid selection for response key.");
    return;
  }
  // Both fields get the same 16 bits, signed here and unsigned in the key code: -1 would become
  // 65535. Without a selection, neither is touched.
  response.m_keyOrAction = static_cast<int16_t>(reinterpret_cast<wxIntPtr>(m_keyChoice->GetClientData(item)));
  response.SetKeyCode(static_cast<uint16_t>(response.m_keyOrAction));
}

void GUIDialogOnScreenResponse::StoreWindowWidgetStatesOntoResponseObj(OrvaneSDK::OVSdkBaseResponse& base) const {
  auto* response = dynamic_cast<OVSdkOnScreenResp*>(&base);
  if (!response) {
    wxLogError("The response is not an on-screen response.");
    return;
  }
  StoreKeyOrActionOntoResponseObj(*response);
  if (m_pressRelease->GetSelection() >= 0) response->SetPressOrRelease(m_pressRelease->GetSelection() + 1);
  response->SetRegionType(m_specificArea->GetValue() ? OVSdkOnScreenResp::kSpecificArea
                          : m_automatic->GetValue()  ? OVSdkOnScreenResp::kStimulusPosition
                                                     : OVSdkOnScreenResp::kAnywhere);
  // For the other region types the response keeps the rectangle it had.
  if (response->GetRegionType() == OVSdkOnScreenResp::kSpecificArea)
    response->SetBoundingRectForRegion(m_x->GetValue(), m_y->GetValue(), m_width->GetValue(), m_height->GetValue());
}

// Shared by OnSpin and OnIdle, so that editing or merely entering a position field selects the
// specific area.
void GUIDialogOnScreenResponse::AnySpinActionCausesRadioSelection() {
  if (!m_specificArea->IsEnabled()) return;
  m_specificArea->SetValue(true);
  m_anywhere->SetValue(false);
  m_automatic->SetValue(false);
}

void GUIDialogOnScreenResponse::OnSpin(wxCommandEvent& event) {
  event.Skip();
  AnySpinActionCausesRadioSelection();
}

// Climbs the parents because the focus may rest on an inner window of a spin. A null window gives
// false.
bool GUIDialogOnScreenResponse::IsSpinOrPartOfOne(const wxWindow* window) const {
  for (const wxWindow* w = window; w; w = w->GetParent())
    if (w == m_x || w == m_y || w == m_width || w == m_height) return true;
  return false;
}

void GUIDialogOnScreenResponse::OnIdle(wxIdleEvent& event) {
  event.Skip();
  wxWindow* focus = FindFocus();
  // Only a change of focus counts; otherwise every idle pass with the focus in a spin would
  // overrule a radio button set meanwhile. The remembered pointer is only compared, so it may
  // outlive its window.
  if (focus != m_lastFocus && IsSpinOrPartOfOne(focus)) AnySpinActionCausesRadioSelection();
  m_lastFocus = focus;
}

// Does nothing in the mouse form. For an eye tracker, "Anywhere" is moved to automatic before it
// is disabled, so a response that came in as kAnywhere is stored as kStimulusPosition unless the
// user picks the specific area.
void GUIDialogOnScreenResponse::OnChoiceResponseNameDropdown(wxCommandEvent&) {
  if (!m_eyeTracker || m_keyChoice->GetSelection() < 0) return;
  if (m_anywhere->GetValue()) m_automatic->SetValue(true);
  m_anywhere->Enable(false);
  for (wxWindow* w : std::initializer_list<wxWindow*>{m_automatic, m_specificArea, m_x, m_y, m_width, m_height})
    w->Enable(true);
}
