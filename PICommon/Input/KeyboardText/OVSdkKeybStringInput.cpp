/*
 * Gathers typed text into one response while echoing it in a box in the experiment window. A run
 * creates the hidden box, each event shows it with an empty text, and DetectTyping() is then
 * polled, taking at most one key per call until Return, the character limit, a pause or a click
 * ends the entry. The text is held twice, in m_Response for the answer and in m_strDisplayed for
 * the box, and both must change together. OnGetCompleteResponse() hands out a copy and clears the
 * state for the next entry.
 */
#include "OVSdkKeybStringInput.h"

#include "OrvaneSDK/Interface_DREForPlugins.h"
#include "OrvaneSDK/OVPresenter.h"
#include "OrvaneSDK/OVTimer.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/window.h>

#include <cstdint>
#include <cwctype>
#include <mutex>

namespace OrvaneSDK {

// Made on first use and never deleted, so it stays valid for code that runs while the program
// shuts down.
SimpleSettingsManagerWithTypeCheckAssertion<OVSdkKeybStringSettings>& GetSettingsMgr() {
  static SimpleSettingsManagerWithTypeCheckAssertion<OVSdkKeybStringSettings>* mgr = nullptr;
  static std::once_flag once;
  std::call_once(once, [] { mgr = new SimpleSettingsManagerWithTypeCheckAssertion<OVSdkKeybStringSettings>(); });
  return *mgr;
}

namespace {
// Settings of the wrong type are never used: the defaults stand in until valid ones come.
boost::shared_ptr<OVSdkKeybStringSettings> Settings() {
  boost::shared_ptr<OVSdkKeybStringSettings> s = GetSettingsMgr().GetCurrentSettings();
  if (!s) {
    s.reset(new OVSdkKeybStringSettings());
    // Stored back so that later callers share this object; otherwise a change such as the
    // corrected ending in OnStartExperiment() would be lost with the local pointer.
    GetSettingsMgr().m_CurrentSettings = s;
  }
  return s;
}

int Now() { return Orvane::OVTimer::GetTimer()->GetElapsedTime(); }

bool IsLineBreak(const wxString& text) { return text == wxT("\n") || text == wxT("\r"); }

}  // namespace

OVSdkKeybStringInput* OVSdkKeybStringInput::ms_Self = nullptr;

OVSdkKeybStringInput::OVSdkKeybStringInput() : m_Response(true), m_pDiacriticHelper(new DiacriticStringInputHelper) {
  ms_Self = this;
}

OVSdkKeybStringInput::~OVSdkKeybStringInput() {
  delete m_pDiacriticHelper;
  // A newer instance may have taken over the pointer; destroying an older one must not disconnect
  // it.
  if (ms_Self == this) ms_Self = nullptr;
}

bool OVSdkKeybStringInput::GetString(int id, wxString& text) const {
  if (id == kStrDisplayName) {
    text = _("Keyboard-String Input");
    return true;
  }
  return OVSdkInputPlugin::GetString(id, text);
}

void OVSdkKeybStringInput::GetShortString(wxString& text) const { text = _("KB-String"); }

bool OVSdkKeybStringInput::StringInputWantsToStealTheMouseNow() const { return Settings()->m_bDoneOnClick; }

boost::shared_ptr<OVSdkBaseResponse> OVSdkKeybStringInput::CreateNewResponse() const {
  return boost::shared_ptr<OVSdkBaseResponse>(new OVSdkKeybStringResponse(false));
}

// The result points into the settings object, which the static pointer keeps alive after
// Settings() returns. The next call may replace that object, so do not hold on to the reference.
const OVSdkDiscreteKeySettings& OVSdkKeybStringInput::GetConstReferenceToKeypressKeyreleaseSettings() const {
  static boost::shared_ptr<OVSdkKeybStringSettings> keep;
  keep = Settings();
  return keep->m_KeySettings;
}

wxString OVSdkKeybStringInput::GetAdditionalFieldHeader(int, int part) const {
  if (part == 1) return _("Input");
  if (part == 2) return _("String");
  static bool reported = false;
  // Logged once per process, since headers may be asked for many times.
  if (!reported) wxLogError(wxT("Overflow in string input header-printing routine."));
  reported = true;
  return wxString();
}

wxString OVSdkKeybStringInput::GetResponseAdditionalField(const OVSdkBaseResponse& response, int) const {
  auto* typed = dynamic_cast<const OVSdkKeybStringResponse*>(&response);
  return typed ? typed->GetText() : wxString();
}

int OVSdkKeybStringInput::OnStartExperiment(RunningExperimentNecessities& necessities) {
  OVSdkInputPlugin::OnStartExperiment(necessities);
  m_pDiacriticHelper->OnStartExperiment();
  m_bCharLimitErrorShown = false;
  boost::shared_ptr<OVSdkKeybStringSettings> s = Settings();
  // Exactly one way of ending must be chosen. A sum of 0 fails as well as 2 or 3, and the click
  // then takes over, in the shared settings and not just for this run.
  if (int(s->m_bDoneOnCharLimit) + int(s->m_bDoneOnTimeout) + int(s->m_bDoneOnClick) != 1) {
    wxLogError(wxT("(String Input) Too many selections for when to assume the participant is done."));
    s->m_bDoneOnCharLimit = s->m_bDoneOnTimeout = false;
    s->m_bDoneOnClick = true;
  }
  OVPresenterBase* presenter = OVPresenterBase::GetActivePresenter();
  wxWindow* parent = presenter ? presenter->GetExperimentWindow() : nullptr;
  if (!parent) {
    wxLogError(_("The typed-string input needs the experiment window, and there is none."));
    return -1;
  }
  // A copy, so the conversion to window coordinates does not alter the stored settings and add up
  // from run to run.
  wxRect box = s->m_rectBox;
  presenter->ConvertUserToTopLeftSpace(box);
  // The parent window owns the box and deletes it, so this class holds a plain pointer. The box
  // stays hidden until an event starts.
  m_pInputWindow = new StringInputWindow(parent, 11334, box.GetPosition(), box.GetSize(), wxBORDER_NONE,
                                         s->m_bDoneOnClick, s->m_strButtonLabel, s->m_eBorderType, s->m_bMultiLine);
  m_pInputWindow->Hide();
  m_pInputWindow->SetStringInputFont(wxFont(s->m_nFontSize ? s->m_nFontSize : 12, wxFONTFAMILY_DEFAULT,
                                            wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString,
                                            wxFONTENCODING_DEFAULT));
  s->EmitErrorIfCharLimitSettingsAreConflicting();
  UpdateCurrentResponseValueAndRepaintInputControl(wxString());
  m_Response.SetText(wxString());
  // Comes last, so the early return above does not leave the reader capturing.
  OVSdkKeyboardStringReader::Get().StartCapturing();
  return 0;
}

int OVSdkKeybStringInput::OnEndExperiment() {
  OVSdkKeyboardStringReader::Get().StopCapturing();
  // The box belongs to the experiment window, which goes with the run.
  m_pInputWindow = nullptr;
  return OVSdkInputPlugin::OnEndExperiment();
}

void OVSdkKeybStringInput::OnFlushInput() {
  OVSdkKeyboardStringReader::Get().FlushKeyboardInput();
  // Waiting clicks are dropped only when a click can end the entry; otherwise they are not this
  // input's to discard.
  if (StringInputWantsToStealTheMouseNow()) MousePolling::FlushMouseInput();
}

int OVSdkKeybStringInput::OnStartEventInput() {
  BeginSeekingFreshNewResponse(true);
  return 0;
}

int OVSdkKeybStringInput::OnEndEventInput(bool) {
  if (StringInputWantsToStealTheMouseNow()) OVSdkMouseCursor::Hide();
  if (m_pInputWindow) m_pInputWindow->Hide();
  UpdateCurrentResponseValueAndRepaintInputControl(wxString());
  m_Response.SetText(wxString());
  return 0;
}

// Starts an entry with no text and no first key, for which -1 stands. With show false, as after a
// completed response, the box, the focus and the mouse cursor are left as they are.
void OVSdkKeybStringInput::BeginSeekingFreshNewResponse(bool show) {
  m_nFirstKeyTime = -1;
  m_nLastKeyTime = Now();
  if (show && m_pInputWindow) {
    m_pInputWindow->Show();
    m_pInputWindow->PlaceNow();
    m_pInputWindow->Raise();
    m_pInputWindow->TakeKeyboardFocus();
  }
  UpdateCurrentResponseValueAndRepaintInputControl(wxString());
  m_Response.ResetToDefaultState();
  if (show && StringInputWantsToStealTheMouseNow()) OVSdkMouseCursor::Show();
}

// The detection function has no object, so it goes through ms_Self and reports nothing once the
// instance is gone.
bool OVSdkKeybStringInput::IsKeyboardInputFound(RAII_InputDetectionForCyclingOverAllDevices* context) {
  return ms_Self && ms_Self->DetectTyping(context);
}

// Checks in order: the click, one key event, then the pause. True means that the entry is complete
// and OnGetCompleteResponse() can be called.
bool OVSdkKeybStringInput::DetectTyping(RAII_InputDetectionForCyclingOverAllDevices* context) {
  MousePressHelper fallback;  // presses are queued process-wide; any helper reads them
  MousePressHelper* mouse = context && context->GetMousePressHelper() ? context->GetMousePressHelper() : &fallback;
  // A click does not complete an empty entry, for instance when everything typed has been deleted
  // again.
  if ((context && context->GetLeadingFlag()) || ButtonPressHasSignaledCompletion(mouse)) return !m_strDisplayed.empty();
  boost::shared_ptr<OVSdkKeybStringSettings> s = Settings();
  bool done = false;
  wxString text;
  int type = 0;
  bool deletion = false;
  double keyTime = -1;
  // Releases are taken from the reader too but change nothing: neither the text nor the time of
  // the latest key.
  if (OVSdkKeyboardStringReader::Get().ReadFromKeyboard_FullStringSophistication(text, type, m_pDiacriticHelper,
                                                                                 deletion, true, &keyTime) &&
      type == ResponseType::kPress) {
    // The key's own time, not the time this poll got round to it.
    m_nLastKeyTime = keyTime >= 0 ? int(keyTime) : Now();
    if (m_nFirstKeyTime < 0) {
      m_nFirstKeyTime = m_nLastKeyTime;
      // Clicks made before the first key are still queued, because
      // ButtonPressHasSignaledCompletion() does not read them until typing has begun. Without this
      // they would end the entry at once.
      if (StringInputWantsToStealTheMouseNow()) MousePolling::FlushMouseInput();
    }
    // A Return that types no newline either completes the entry or is ignored, and does not enter
    // the text. Unlike a click, it can complete an empty entry.
    if (!deletion && IsLineBreak(text) && s->m_nReturnKeyAction != OVSdkKeybStringSettings::kReturnTypesNewline)
      done = s->m_nReturnKeyAction == OVSdkKeybStringSettings::kReturnCompletes;
    else
      AppendToCurrentResponseValueAndRepaintInputControl(text, deletion);
    // Tested right after the key is added: with a limit of 5, the fifth character completes the
    // entry in the same poll.
    if (!done && s->m_bDoneOnCharLimit && HaveWeReachedTheCharLimit()) done = true;
    if (done) return true;
  }
  // The pause counts from the latest key, never before the first; in 64 bits so that no stored
  // time-out overflows.
  return s->m_bDoneOnTimeout && m_nFirstKeyTime >= 0 &&
         int64_t(Now()) - int64_t(m_nLastKeyTime) >= int64_t(s->m_nTimeoutSeconds) * 1000;
}

// Changes the response and the shown text in step, one character for one. Typing "ab", Return, "c"
// in a multi-line box gives "ab", a pilcrow and "c" in the response, and the same with a line feed
// on screen.
void OVSdkKeybStringInput::AppendToCurrentResponseValueAndRepaintInputControl(const wxString& text, bool deletion) {
  wxString value = m_Response.GetText();
  if (deletion) {
    if (value.empty()) return;
    value.RemoveLast();
    m_Response.SetText(value);
    wxString shown = m_strDisplayed;
    if (!shown.empty()) shown.RemoveLast();
    UpdateCurrentResponseValueAndRepaintInputControl(shown);
    return;
  }
  // Comes after the deletion branch, so a full text can still be shortened.
  if (text.empty() || HaveWeReachedTheCharLimit()) return;
  if (text[0] == '\n' || text[0] == '\r') {
    if (!Settings()->m_bMultiLine) return;
    // The mark is a single character, so a line break counts as one towards the limit and one
    // deletion removes it from both texts.
    m_Response.SetText(value + wxUniChar(0x00B6));
    // A text control takes a line feed as its line break.
    UpdateCurrentResponseValueAndRepaintInputControl(m_strDisplayed + wxT("\n"));
    return;
  }
  // Keys such as Tab and Escape arrive as control characters and must not enter the text.
  if (std::iswcntrl(static_cast<wint_t>(text[0].GetValue()))) return;
  m_Response.SetText(value + text);
  UpdateCurrentResponseValueAndRepaintInputControl(m_strDisplayed + text);
}

// Counts the response text. A limit of zero or less is reported once per run and then treated as
// no limit, so typing goes on.
bool OVSdkKeybStringInput::HaveWeReachedTheCharLimit() {
  boost::shared_ptr<OVSdkKeybStringSettings> s = Settings();
  if (!s->m_bLimitChars) return false;
  if (s->m_nCharLimit > 0) return m_Response.GetText().length() >= size_t(s->m_nCharLimit);
  if (!m_bCharLimitErrorShown)
    wxLogError(
        wxT("String input has improper settings. Applying a character limit is ON, but the numeric value for the limit "
            "is less than one."));
  m_bCharLimitErrorShown = true;
  return false;
}

void OVSdkKeybStringInput::UpdateCurrentResponseValueAndRepaintInputControl(const wxString& text) {
  // Kept even without a box, because completion and the last typed string are taken from here.
  m_strDisplayed = text;
  if (!m_pInputWindow) return;
  m_pInputWindow->SetText(text);
  if (m_pInputWindow->IsShown()) m_pInputWindow->PlaceNow();
  m_pInputWindow->Refresh(true);
  // Refresh() only marks the box for painting; Update() paints it now, without waiting for the
  // event loop.
  m_pInputWindow->Update();
  AppleDarwinExtraPaintingStep();
}

bool OVSdkKeybStringInput::ButtonPressHasSignaledCompletion(MousePressHelper* mouse) {
  // No click counts before the first key, and the queue is left unread until then.
  if (!StringInputWantsToStealTheMouseNow() || m_nFirstKeyTime < 0 || !mouse || !m_pInputWindow) return false;
  int key = 1, type = ResponseType::kPress;
  wxPoint point(0, 0);
  bool flag = false;
  if (!mouse->DetectedMouseAction(key, point, type, m_pInputWindow->GetButton(), flag) || type != ResponseType::kPress)
    return false;
  return flag || m_pInputWindow->GetButtonScreenArea().Contains(point);
}

boost::shared_ptr<OVSdkBaseResponse> OVSdkKeybStringInput::OnGetCompleteResponse(
    int& time, boost::shared_ptr<Interface_DREForPlugins> dre) {
  // The response time is the first key's, not the end of typing.
  time = m_nFirstKeyTime >= 0 ? m_nFirstKeyTime : 0;
  m_nFirstKeyTime = -1;
  // Done before the clone, so that what it sets on m_Response is in the copy.
  SetResponseIDForLastResponse(m_Response, dre);
  // Previews and runs without an environment have nowhere to keep the text.
  if (dre) dre->SetLastTypedString(m_strDisplayed);
  // Copied before the next entry begins, since that resets m_Response.
  boost::shared_ptr<OVSdkBaseResponse> copy(m_Response.Clone());
  BeginSeekingFreshNewResponse(false);
  return copy;
}

boost::shared_ptr<Interface_ParticipantInputWindowHelper> OVSdkKeybStringInput::GetParticipantInputWindowHelper() {
  // The helper shares the settings object the run reads, so values applied in the window take
  // effect without being copied back.
  return boost::shared_ptr<Interface_ParticipantInputWindowHelper>(new StringInputGUILogic(Settings()));
}

boost::shared_ptr<Interface_EditResponseWindowHelper> OVSdkKeybStringInput::GetEditResponseWindowHelper() {
  return boost::shared_ptr<Interface_EditResponseWindowHelper>(new StringInputGUILogic(Settings()));
}

}  // namespace OrvaneSDK
