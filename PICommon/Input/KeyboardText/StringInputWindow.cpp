/*
 * Draws the entry box of typed-string input and connects the settings and response windows to the
 * objects they edit. The box only displays text: it holds the keyboard focus itself, and its
 * contents are set from outside through SetText. The settings window is filled from a shared
 * settings object, kept consistent by a pushed event handler while the user edits, and read back
 * when its values are applied. Controls are looked up by their resource names, and a layout may
 * leave some out, so the helpers accept missing ones.
 */
#include "OVSdkKeybStringInput.h"

#include "OrvaneSDK/OVPresenter.h"

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <climits>

namespace OrvaneSDK {

// ------------------------------------------------------------------ entry box

namespace {
// Neither the text nor the button may take the keyboard focus: typed text must reach the box
// itself, where the toolkit's input method composes it.
void RefuseFocus(GtkWidget* w) {
  // The recursion matters because a control's handle may be just an outer container: a multi-line
  // text control is a scrolled window around the text view that would really take the focus.
  if (!w) return;
  gtk_widget_set_can_focus(w, FALSE);
  if (GTK_IS_CONTAINER(w)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* c = children; c; c = c->next) RefuseFocus(GTK_WIDGET(c->data));
    // The list belongs to the caller and the widgets in it to their container, so only the list is
    // freed.
    g_list_free(children);
  }
}
}  // namespace

wxBEGIN_EVENT_TABLE(StringInputWindow, wxPanel) EVT_ERASE_BACKGROUND(StringInputWindow::OnErase) wxEND_EVENT_TABLE()

    StringInputWindow::StringInputWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                         long style, bool showButton, const wxString& buttonLabel, int borderType,
                                         bool multiLine)
    : m_bShowButton(showButton), m_strButtonLabel(buttonLabel) {
  // Create reads the button flag and label, so both are set in the initialiser list before this
  // call.
  Create(parent, id, pos, size, style, borderType, multiLine);
}

StringInputWindow::~StringInputWindow() {
  // Create bound this handler on the parent, which may outlive the box; without the unbinding a
  // later resize could reach a destroyed object.
  if (GetParent()) GetParent()->Unbind(wxEVT_SIZE, &StringInputWindow::OnParentSize, this);
}

void StringInputWindow::OnParentSize(wxSizeEvent& event) {
  // Skip lets the parent's own size handling go on. Placing the box is put off until that is over,
  // and visibility is tested at that later moment, so a box hidden in between is left alone.
  event.Skip();
  CallAfter([this] {
    if (IsShown()) PlaceNow();
  });
}

bool StringInputWindow::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                               int borderType, bool multiLine) {
  wxPanel::Create(parent, id, pos, size, style);
  // This style makes the toolkit send the erase events that OnErase answers with the experiment's
  // background.
  SetBackgroundStyle(wxBG_STYLE_ERASE);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  SetSizer(sizer);
  // Only the line-around style uses the control's own border. The line-below style starts
  // borderless and gets a separate static line under the text further down.
  long textStyle = borderType == OVSdkKeybStringSettings::kLineAround ? wxBORDER_SIMPLE : wxBORDER_NONE;
  if (multiLine) textStyle |= wxTE_MULTILINE;
  auto* inner = new wxBoxSizer(wxVERTICAL);
  sizer->Add(inner, 0);
  // The control is read-only because it just shows what SetText gives it. The requested size is
  // that of the text area, not of the whole panel, which grows around it.
  m_pTextCtrl = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, size, textStyle | wxTE_READONLY);
  inner->Add(m_pTextCtrl, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxTOP, 2);
  RefuseFocus(m_pTextCtrl->GetHandle());
  // The line is added after the text control in the same vertical sizer, and wxEXPAND gives it the
  // width of the text with its margins.
  if (borderType == OVSdkKeybStringSettings::kLineBelow)
    inner->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0, wxEXPAND);
  if (m_bShowButton) {
    // An empty label would leave a blank button, so a translated default stands in for it.
    if (m_strButtonLabel.empty()) m_strButtonLabel = _("Submit");
    m_pButton = new wxButton(this, wxID_ANY, m_strButtonLabel);
    sizer->Add(m_pButton, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP | wxBOTTOM, 7);
    RefuseFocus(m_pButton->GetHandle());
  }
  // Shrinks or grows the panel to fit its contents. A text area of 200 by 50 needs 204 by 52 with
  // its margins of 2 at the left, right and top, before any line or button is counted.
  sizer->SetSizeHints(this);
  // Recorded after fitting, since PlaceNow returns the box to exactly this rectangle whenever the
  // parent has stretched it.
  m_Place = GetRect();
  // Runs after the frame's own size handling, which would stretch its only child.
  parent->Bind(wxEVT_SIZE, &StringInputWindow::OnParentSize, this);
  return true;
}

void StringInputWindow::PlaceNow() {
  // The presenter paints the experiment window's native window directly; a box with a native
  // window of its own is kept clear of that painting by the display server.
  if (GdkWindow* gw = gtk_widget_get_window(GetHandle())) gdk_window_ensure_native(gw);
  // A child placed while its window is drawn by hand gets its place only at the toolkit's next
  // layout pass, which a run may not leave time for: the box takes its place at once.
  // A frame with one child stretches it over its whole client area; the box keeps its place.
  if (GetRect() != m_Place) SetSize(m_Place);
  // The allocation repeats m_Place in the parent's coordinates. SetSize above updates the
  // toolkit's record of the size, while this call makes the widget take it without waiting for a
  // layout pass.
  GtkAllocation a;
  a.x = m_Place.x;
  a.y = m_Place.y;
  a.width = m_Place.width;
  a.height = m_Place.height;
  gtk_widget_size_allocate(GetHandle(), &a);
}

void StringInputWindow::TakeKeyboardFocus() {
  wxWindow* top = wxGetTopLevelParent(this);
  // The display server must first direct the keyboard to the top-level window; focus inside that
  // window is of no use before then. A window that is not yet realised has no GDK window, and the
  // step is skipped.
  if (GdkWindow* gw = top ? gtk_widget_get_window(top->GetHandle()) : nullptr) gdk_window_focus(gw, GDK_CURRENT_TIME);
  // Adding children makes a panel hand its focus on; the box keeps it (see RefuseFocus).
  SetCanFocus(true);
  // The plain SetFocus of a panel may pass the focus to a child, which would undo what RefuseFocus
  // is for.
  SetFocusIgnoringChildren();
}

void StringInputWindow::SetText(const wxString& text) {
  // ChangeValue sends no text event, unlike SetValue, so updating the display cannot be mistaken
  // for typing. The caret then goes behind the last character.
  m_pTextCtrl->ChangeValue(text);
  m_pTextCtrl->SetInsertionPointEnd();
}

wxString StringInputWindow::GetTheText() const { return m_pTextCtrl->GetValue(); }

void StringInputWindow::SetStringInputFont(const wxFont& font) { m_pTextCtrl->SetFont(font); }

wxRect StringInputWindow::GetButtonScreenArea() const {
  // The area is in screen coordinates. Without a button it is empty and contains no point, so a
  // hit test against it fails even for a click at 0, 0.
  return m_pButton ? m_pButton->GetScreenRect() : wxRect(0, 0, 0, 0);
}

void StringInputWindow::PaintToMatchExperimentBackground(wxDC* dc) {
  OVPresenterBase* p = OVPresenterBase::GetActivePresenter();
  // Without an active presenter, as can happen outside a run, nothing is painted.
  if (p && dc) p->FillWindowWithExperimentBackgroundColor(this, dc);
}

void StringInputWindow::OnErase(wxEraseEvent& event) {
  // An erase event may come without a device context; the window then paints through one of its
  // own, which lives just for this call.
  if (wxDC* dc = event.GetDC()) {
    PaintToMatchExperimentBackground(dc);
  } else {
    wxClientDC own(this);
    PaintToMatchExperimentBackground(&own);
  }
}

void AppleDarwinExtraPaintingStep() {
  // Needs an active presenter with an experiment window and otherwise does nothing. Updating comes
  // before flushing, because only drawing requests already issued can be sent on to the display
  // server.
  OVPresenterBase* p = OVPresenterBase::GetActivePresenter();
  wxWindow* w = p ? p->GetExperimentWindow() : nullptr;
  if (!w) return;
  // Everything the window has waiting is painted now (the toolkit's update processes the
  // window's pending updates) and reaches the display server at once.
  w->Update();
  if (GdkWindow* gw = gtk_widget_get_window(w->GetHandle())) gdk_display_flush(gdk_window_get_display(gw));
}

// ------------------------------------------------------------------ settings window

namespace {
template <class T>
T* Ctrl(const wxWindow& w, const char* name) {
  // The result is null both when the layout has no control of that name and when the control is of
  // another type, so callers test it before use.
  return dynamic_cast<T*>(w.FindWindow(wxXmlResource::GetXRCID(name)));
}

// The three-way choices are check boxes or radio buttons, as the layout has them.
bool IsOn(const wxWindow* w) {
  // A cast of a null pointer gives null, so a missing control counts as off.
  if (auto* c = dynamic_cast<const wxCheckBox*>(w)) return c->GetValue();
  if (auto* r = dynamic_cast<const wxRadioButton*>(w)) return r->GetValue();
  return false;
}
void SetOn(wxWindow* w, bool on) {
  if (auto* c = dynamic_cast<wxCheckBox*>(w)) c->SetValue(on);
  if (auto* r = dynamic_cast<wxRadioButton*>(w)) r->SetValue(on);
}
// Exactly `chosen` of the group is set.
void Choose(std::initializer_list<wxWindow*> group, wxWindow* chosen) {
  // Missing members are passed over. If `chosen` itself is missing, the whole group is asked to
  // switch off.
  for (wxWindow* w : group) SetOn(w, w == chosen);
}
void EnableIf(wxWindow* w, bool on) {
  if (w) w->Enable(on);
}
wxWindow* Named(const wxWindow& w, const char* name) { return w.FindWindow(wxXmlResource::GetXRCID(name)); }

void SetSpin(const wxWindow& w, const char* name, int lo, int hi, int value) {
  if (auto* s = Ctrl<wxSpinCtrl>(w, name)) {
    // The range is set before the value, or the control would hold the value to its old range. A
    // stored width of 5000 with a range of 1 to 1920 is shown as 1920.
    s->SetRange(lo, hi);
    s->SetValue(std::min(std::max(value, lo), hi));  // SetValue sends no change event
  }
}
// Where the box may stand: the experiment window, and before a run has placed it (in the editor)
// the screen a run covers; an empty area would pin the box to one pixel.
wxSize ExperimentArea() {
  OVPresenterBase* p = OVPresenterBase::GetActivePresenter();
  const wxSize area = p ? p->GetPresenterRect().GetSize() : wxSize();
  if (area.x > 0 && area.y > 0) return area;
  // Takes the display that contains the origin, or the first one when no display does.
  const int display = wxDisplay::GetFromPoint(wxPoint(0, 0));
  return wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetGeometry().GetSize();
}
int SpinValue(const wxWindow& w, const char* name, int fallback) {
  auto* s = Ctrl<wxSpinCtrl>(w, name);
  // Callers pass the present setting as the fallback, so a layout without the control leaves that
  // setting unchanged.
  return s ? s->GetValue() : fallback;
}
}  // namespace

// Fills the controls from the settings, then corrects combinations the window does not allow.
// Those corrections touch the controls alone; the settings object changes later, through the event
// handler's window and ApplyWindowValuesToInputPlugin.
void StringInputGUILogic::ConfigureWindowUsingCurrentPluginState(wxWindow& window) {
  OVSdkKeybStringSettings& s = *m_Settings;
  const wxSize area = ExperimentArea();
  // At least one pixel each way, so that the upper bounds of the width and height ranges below
  // cannot fall under 1.
  const int w = std::max(area.x, 1), h = std::max(area.y, 1);
  // Positions are offsets from the centre: an area 1920 wide allows -960 to 959, and one 1080 high
  // allows -540 to 539.
  SetSpin(window, "spinX", -(w / 2), w / 2 - 1, s.m_rectBox.x);
  SetSpin(window, "spinY", -(h / 2), h / 2 - 1, s.m_rectBox.y);
  SetSpin(window, "spinWidth", 1, w, s.m_rectBox.width);
  SetSpin(window, "spinHeight", 1, h, s.m_rectBox.height);
  if (auto* f = Ctrl<wxSpinCtrl>(window, "spinFontSize")) f->SetValue(s.m_nFontSize);
  if (auto* c = Ctrl<wxChoice>(window, "choice_num_lines")) c->SetSelection(s.m_bMultiLine ? 1 : 0);
  // The enum value serves directly as the item index, so the items must stand in the order no
  // border, line below, line around.
  if (auto* c = Ctrl<wxChoice>(window, "choice_border")) c->SetSelection(s.m_eBorderType);
  auto* limit = Ctrl<wxCheckBox>(window, "check_limit_charcount");
  if (limit) limit->SetValue(s.m_bLimitChars);

  wxWindow* onMax = Named(window, "check_done_ifmaxchar");
  wxWindow* onTimeout = Named(window, "check_done_iftimeout");
  wxWindow* onClick = Named(window, "check_done_ifclick");
  // The controls show one way of ending even if several flags are stored: the character limit goes
  // before the timeout, and a click is shown when neither is set.
  Choose({onMax, onTimeout, onClick}, s.m_bDoneOnCharLimit ? onMax : s.m_bDoneOnTimeout ? onTimeout : onClick);

  if (auto* m = Ctrl<wxSpinCtrl>(window, "spin_max_chars")) m->SetValue(s.m_nCharLimit);
  // Whole seconds whose milliseconds still fit the run's 32-bit times.
  SetSpin(window, "spin_timeout", 0, INT_MAX / 1000, s.m_nTimeoutSeconds);
  if (auto* t = Ctrl<wxTextCtrl>(window, "text_button_label")) t->ChangeValue(s.m_strButtonLabel);

  wxWindow* retDone = Named(window, "return_key_means_completion");
  wxWindow* retNothing = Named(window, "return_key_does_nothing");
  wxWindow* retNewline = Named(window, "return_key_types_newline");
  if (s.m_nReturnKeyAction == OVSdkKeybStringSettings::kReturnTypesNewline)
    Choose({retDone, retNothing, retNewline}, retNewline);
  else if (s.m_nReturnKeyAction == OVSdkKeybStringSettings::kReturnDoesNothing)
    Choose({retDone, retNothing, retNewline}, retNothing);
  else if (s.m_nReturnKeyAction == OVSdkKeybStringSettings::kReturnCompletes)
    Choose({retDone, retNothing, retNewline}, retDone);

  // Stored settings can combine the newline action with a single line. The replacement is switched
  // on before the old choice is cleared, because a grouped GTK radio button does not go off while
  // no other is on.
  if (!s.m_bMultiLine && IsOn(retNewline)) {
    wxLogError(wxT("Cannot allow selection of 'Insert a newline' because multiple-line display is OFF."));
    SetOn(retNothing, true);
    SetOn(retNewline, false);
  }
  // A missing limit check box counts as no limit, so ending at the maximum falls back to ending on
  // a click.
  if (IsOn(onMax) && !(limit && limit->GetValue())) {
    wxLogError(wxT("Cannot allow selection of 'Done after maximum' because no maximum limit was chosen."));
    SetOn(onClick, true);
    SetOn(onMax, false);
  }
  // Disabling comes after the corrections above, so an option is not left both chosen and out of
  // the user's reach.
  EnableIf(retNewline, s.m_bMultiLine);
  EnableIf(onMax, limit && limit->GetValue());
  s.EmitErrorIfCharLimitSettingsAreConflicting();
  // The handler finds its controls by name when it is constructed, so the layout must be loaded by
  // now. Each call pushes one more handler, and wxWidgets expects it to be popped before the
  // window is destroyed.
  window.PushEventHandler(new OVSdkKeybStringInputEvtHandler(window, m_Settings));
  DiscreteKeySettingsProcessing::SetWaitForKeyPressControlValues(window, s.m_KeySettings);
}

// Writes straight into the shared settings, falling back to allowed values where the controls
// conflict. The line count and the limit flag are read first, because the choices further down are
// judged against the new values and not the old ones.
bool StringInputGUILogic::ApplyWindowValuesToInputPlugin(const wxWindow& window) {
  OVSdkKeybStringSettings& s = *m_Settings;
  s.m_rectBox =
      wxRect(SpinValue(window, "spinX", s.m_rectBox.x), SpinValue(window, "spinY", s.m_rectBox.y),
             SpinValue(window, "spinWidth", s.m_rectBox.width), SpinValue(window, "spinHeight", s.m_rectBox.height));
  s.m_nFontSize = SpinValue(window, "spinFontSize", s.m_nFontSize);
  if (auto* c = Ctrl<wxChoice>(window, "choice_num_lines")) s.m_bMultiLine = c->GetSelection() == 1;
  // A choice without a selection reports -1, which the lower bound of 0 turns into no border.
  if (auto* c = Ctrl<wxChoice>(window, "choice_border"))
    s.m_eBorderType = static_cast<OVSdkKeybStringSettings::OVSdkBorderType>(std::max(c->GetSelection(), 0));
  if (auto* c = Ctrl<wxCheckBox>(window, "check_limit_charcount")) s.m_bLimitChars = c->GetValue();

  const bool onMax = IsOn(Named(window, "check_done_ifmaxchar"));
  const bool onTimeout = IsOn(Named(window, "check_done_iftimeout"));
  const bool onClick = IsOn(Named(window, "check_done_ifclick"));
  auto clickOnly = [&s] {
    s.m_bDoneOnCharLimit = s.m_bDoneOnTimeout = false;
    s.m_bDoneOnClick = true;
  };
  // Exactly one way of ending must be on. The limit and the timeout together add up to 2, and
  // nothing chosen gives 0; both cases end up as click only.
  if (int(onMax) + int(onTimeout) + int(onClick) == 1) {
    if (onMax && !s.m_bLimitChars) {
      wxLogError(wxT("Cannot end on maximum character limit if no limit was chosen. (String Input)"));
      clickOnly();
    } else {
      s.m_bDoneOnCharLimit = onMax;
      s.m_bDoneOnTimeout = onTimeout;
      s.m_bDoneOnClick = onClick;
    }
  } else {
    wxLogError(wxT("Too many selections for when to assume the participant is done. (String Input)"));
    clickOnly();
  }
  s.m_nCharLimit = SpinValue(window, "spin_max_chars", s.m_nCharLimit);
  s.m_nTimeoutSeconds = SpinValue(window, "spin_timeout", s.m_nTimeoutSeconds);
  if (auto* t = Ctrl<wxTextCtrl>(window, "text_button_label")) s.m_strButtonLabel = t->GetValue();

  // The first option found on decides, and with none on the Return key does nothing.
  if (IsOn(Named(window, "return_key_means_completion"))) {
    s.m_nReturnKeyAction = OVSdkKeybStringSettings::kReturnCompletes;
  } else if (IsOn(Named(window, "return_key_does_nothing"))) {
    s.m_nReturnKeyAction = OVSdkKeybStringSettings::kReturnDoesNothing;
  } else if (IsOn(Named(window, "return_key_types_newline"))) {
    if (s.m_bMultiLine) {
      s.m_nReturnKeyAction = OVSdkKeybStringSettings::kReturnTypesNewline;
    } else {
      wxLogError(
          wxT("Error in String Input settings. 'Insert a newline' conflicts with having a single-line display."));
      s.m_nReturnKeyAction = OVSdkKeybStringSettings::kReturnDoesNothing;
    }
  } else {
    s.m_nReturnKeyAction = OVSdkKeybStringSettings::kReturnDoesNothing;
  }
  s.EmitErrorIfCharLimitSettingsAreConflicting();
  // The key settings are handled last and alone decide the result; the fields above have been
  // stored by then.
  return DiscreteKeySettingsProcessing::MutateSettingsToApplyWaitForKeyPressValues(window, s.m_KeySettings);
}

void StringInputGUILogic::ConfigureWindowUsingCurrentResponseState(wxWindow& window, const OVSdkBaseResponse& r) {
  auto* typed = dynamic_cast<const OVSdkKeybStringResponse*>(&r);
  // A response of another type leaves the window unfilled and gets no handler.
  if (!typed) return;
  if (auto* t = Ctrl<wxTextCtrl>(window, "response_text")) t->ChangeValue(typed->GetText());
  // The box asks about ignoring case while the response stores case sensitivity, so the value is
  // inverted here and inverted back when applied.
  if (auto* c = Ctrl<wxCheckBox>(window, "check_ignore_case")) c->SetValue(!typed->IsCaseSensitive());
  if (auto* c = Ctrl<wxCheckBox>(window, "check_allow_any_response")) c->SetValue(typed->AcceptsAnyText());
  window.PushEventHandler(new OVSdkKeybStringInputResponseEvtHandler(window));
}

bool StringInputGUILogic::ApplyWindowValuesToResponseObject(const wxWindow& window, OVSdkBaseResponse& r) {
  auto* typed = dynamic_cast<OVSdkKeybStringResponse*>(&r);
  // False tells the caller that nothing was stored, because the response is not a typed one.
  if (!typed) return false;
  if (auto* t = Ctrl<wxTextCtrl>(window, "response_text")) typed->SetText(t->GetValue());
  if (auto* c = Ctrl<wxCheckBox>(window, "check_ignore_case")) typed->SetCaseSensitive(!c->GetValue());
  if (auto* c = Ctrl<wxCheckBox>(window, "check_allow_any_response")) typed->SetAcceptsAnyText(c->GetValue());
  return true;
}

// ------------------------------------------------------------------ handlers

wxBEGIN_EVENT_TABLE(OVSdkKeybStringInputEvtHandler, wxEvtHandler)
    EVT_CHECKBOX(XRCID("check_limit_charcount"), OVSdkKeybStringInputEvtHandler::OnCheckboxForUsingCharLimit)
        EVT_CHOICE(XRCID("choice_num_lines"), OVSdkKeybStringInputEvtHandler::OnSelectNumberOfLines) wxEND_EVENT_TABLE()

            OVSdkKeybStringInputEvtHandler::OVSdkKeybStringInputEvtHandler(
                wxWindow& window, boost::shared_ptr<OVSdkKeybStringSettings> settings)
    : m_Window(window),
      m_pLimit(Named(window, "check_limit_charcount")),
      m_pDoneOnMax(Named(window, "check_done_ifmaxchar")),
      m_pDoneOnTimeout(Named(window, "check_done_iftimeout")),
      m_pDoneOnClick(Named(window, "check_done_ifclick")),
      m_pReturnCompletes(Named(window, "return_key_means_completion")),
      m_pReturnNothing(Named(window, "return_key_does_nothing")),
      m_pReturnNewline(Named(window, "return_key_types_newline")),
      m_Settings(settings) {}

void OVSdkKeybStringInputEvtHandler::OnCheckboxForUsingCharLimit(wxCommandEvent& event) {
  // Ending at the maximum is offered only while a limit is switched on.
  if (event.IsChecked()) {
    EnableIf(m_pDoneOnMax, true);
    return;
  }
  // The choice moves to ending on a click before its control is disabled; otherwise the user would
  // be left with a selected option that no longer applies.
  if (IsOn(m_pDoneOnMax)) {
    SetOn(m_pDoneOnClick, true);
    SetOn(m_pDoneOnMax, false);
  }
  EnableIf(m_pDoneOnMax, false);
}

// Item 1 means several lines and item 0 a single one, as when the window is filled. Any other
// selection, such as -1 for none, changes nothing.
void OVSdkKeybStringInputEvtHandler::OnSelectNumberOfLines(wxCommandEvent& event) {
  if (event.GetSelection() == 1) {
    EnableIf(m_pReturnNewline, true);
  } else if (event.GetSelection() == 0) {
    // A newline cannot be shown on a single line, so the Return key is set to do nothing before
    // that option is disabled.
    if (IsOn(m_pReturnNewline)) {
      SetOn(m_pReturnNothing, true);
      SetOn(m_pReturnNewline, false);
    }
    EnableIf(m_pReturnNewline, false);
  }
}

// wxWidgets sends update events repeatedly as the interface goes idle, so the enabled states
// follow the controls without any change handler.
wxBEGIN_EVENT_TABLE(OVSdkKeybStringInputResponseEvtHandler, wxEvtHandler)
    EVT_UPDATE_UI(XRCID("response_text"), OVSdkKeybStringInputResponseEvtHandler::UpdateResponseCtrl)
        EVT_UPDATE_UI(XRCID("check_ignore_case"), OVSdkKeybStringInputResponseEvtHandler::UpdateCheckIgnoreCase)
            EVT_UPDATE_UI(XRCID("check_allow_any_response"),
                          OVSdkKeybStringInputResponseEvtHandler::UpdateCheckAllowAll) wxEND_EVENT_TABLE()

                OVSdkKeybStringInputResponseEvtHandler::OVSdkKeybStringInputResponseEvtHandler(wxWindow& window)
    : m_Window(window),
      m_pAllowAny(Named(window, "check_allow_any_response")),
      m_pText(Named(window, "response_text")) {}

void OVSdkKeybStringInputResponseEvtHandler::UpdateResponseCtrl(wxUpdateUIEvent& event) {
  // Expected text has no meaning while any response is accepted.
  event.Enable(!IsOn(m_pAllowAny));
}

void OVSdkKeybStringInputResponseEvtHandler::UpdateCheckIgnoreCase(wxUpdateUIEvent& event) {
  event.Enable(!IsOn(m_pAllowAny));
}

void OVSdkKeybStringInputResponseEvtHandler::UpdateCheckAllowAll(wxUpdateUIEvent& event) {
  auto* t = dynamic_cast<wxTextCtrl*>(m_pText);
  // Accepting anything can be switched only while the text is empty. If the text control is
  // missing, the box stays enabled.
  event.Enable(!t || t->IsEmpty());
}

}  // namespace OrvaneSDK
