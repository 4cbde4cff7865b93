/*
 * Turns keyboard events into single-key responses and supplies the settings and window logic that
 * go with them. A poll through IsKeyboardInputFound reads one event, filters it and stores it in
 * m_Response; OnGetCompleteResponse then returns a copy with the key's time and resets the store,
 * so it belongs after a poll that returned true. The filters and the window helpers both get their
 * settings from CurrentSettings, which makes sure that an object exists.
 */
#include "OVSdkKeybSingleKeyInput.h"

#include "OVSdkKeyboardReader.h"

#include "OrvaneSDK/OVSdkStringInput.h"
#include "OrvaneSDK/OVTimer.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

#include <cmath>
#include <cwctype>
#include <mutex>

namespace OrvaneSDK {

// ------------------------------------------------------------------ response

OVSdkKeybSingleKeyResp::OVSdkKeybSingleKeyResp(wchar_t key, bool detection) : OVSdkDiscreteKeyResp(detection) {
  SetInputPlugInID(2001);
  SetKey(key);
}

// Keeps m_Key and the base's key code in step, so keys should be changed through here. The code
// holds the low 16 bits: 'A' gives 65.
void OVSdkKeybSingleKeyResp::SetKey(wchar_t key) {
  m_Key = key;
  SetKeyCode(static_cast<uint16_t>(key));
}

bool OVSdkKeybSingleKeyResp::OnLoadFromFile(int version, wxDataInputStream& in) {
  if (!OVSdkDiscreteKeyResp::OnLoadFromFile(version, in)) return false;
  // The key is rebuilt from the key code the base has just loaded, so this must follow the base
  // call; if that fails, m_Key stays as it was.
  m_Key = static_cast<wchar_t>(GetKeyCode());
  return true;
}

void OVSdkKeybSingleKeyResp::ResetToSingleKeyDefaults() {
  ResetToDiscreteKeyDefaults();
  // These values are set after the base reset so that they win over its defaults.
  SetInputPlugInID(2001);
  SetKey(0);
  SetRespType(ResponseType::kPress);
  // A negative time means that none was recorded; OnGetCompleteResponse_NonWrappedCall then uses
  // the timer.
  SetEventTimeExact(-1);
}

// ------------------------------------------------------------------ settings

SimpleSettingsManagerWithTypeCheckAssertion<OVSdkDiscreteKeySettings>& GetSettingsMgr() {
  static SimpleSettingsManagerWithTypeCheckAssertion<OVSdkDiscreteKeySettings>* mgr = nullptr;
  static std::once_flag once;
  // Built on the first call, once even if several threads arrive together, and not deleted, so it
  // stays usable while other static objects are being destroyed.
  std::call_once(once, [] { mgr = new SimpleSettingsManagerWithTypeCheckAssertion<OVSdkDiscreteKeySettings>(); });
  return *mgr;
}

namespace {
// Settings of the wrong type must never be used; the defaults stand in until valid ones come.
boost::shared_ptr<OVSdkDiscreteKeySettings> CurrentSettings() {
  boost::shared_ptr<OVSdkDiscreteKeySettings> s = GetSettingsMgr().GetCurrentSettings();
  if (!s) {
    s.reset(new OVSdkDiscreteKeySettings());
    // Stored in the manager as well as returned, so the defaults are not a private copy of this
    // caller.
    GetSettingsMgr().m_CurrentSettings = s;
  }
  return s;
}

// Gives null when the window has no such control or it is of another class, so callers test the
// result.
template <class T>
T* Control(const wxWindow& window, const char* name) {
  return dynamic_cast<T*>(window.FindWindow(wxXmlResource::GetXRCID(name)));
}
}  // namespace

// ------------------------------------------------------------------ plug-in

OVSdkKeybSingleKeyInput* OVSdkKeybSingleKeyInput::ms_Self = nullptr;

// The newest instance becomes the one that the wrapped input check uses.
OVSdkKeybSingleKeyInput::OVSdkKeybSingleKeyInput() : m_Response(0, true) { ms_Self = this; }

OVSdkKeybSingleKeyInput::~OVSdkKeybSingleKeyInput() {
  // If a newer instance has taken over, destroying this one must not clear its pointer.
  if (ms_Self == this) ms_Self = nullptr;
}

bool OVSdkKeybSingleKeyInput::GetString(int id, wxString& text) const {
  if (id == kStrDisplayName) {
    text = _("Keyboard-Single Keys");
    return true;
  }
  return OVSdkInputPlugin::GetString(id, text);
}

void OVSdkKeybSingleKeyInput::GetShortString(wxString& text) const { text = _("Keyboard"); }

int OVSdkKeybSingleKeyInput::OnStartExperiment(RunningExperimentNecessities& necessities) {
  OVSdkInputPlugin::OnStartExperiment(necessities);
  // Drops keys typed before the run; the reset below does the same for a response left from an
  // earlier one.
  OVSdkKeyboardReader::Get().FlushKeyboardInput();
  m_Response.ResetToSingleKeyDefaults();
  return 0;
}

boost::shared_ptr<OVSdkBaseResponse> OVSdkKeybSingleKeyInput::CreateNewResponse() const {
  return boost::shared_ptr<OVSdkBaseResponse>(new OVSdkKeybSingleKeyResp(0, false));
}

const OVSdkDiscreteKeySettings& OVSdkKeybSingleKeyInput::GetConstReferenceToKeypressKeyreleaseSettings() const {
  // Holds a share in the settings so that the returned reference stays valid after this call. A
  // later call may replace it, so callers should not keep the reference for long.
  static boost::shared_ptr<OVSdkDiscreteKeySettings> keep;
  keep = CurrentSettings();
  return *keep;
}

wxString OVSdkKeybSingleKeyInput::GetResponseAdditionalField(const OVSdkBaseResponse& response, int field) const {
  // Field 1 is the key as text, given only when the settings ask for it; otherwise the base
  // answers.
  if (field == 1 && CurrentSettings()->m_KeyInData) {
    if (auto* k = dynamic_cast<const OVSdkKeybSingleKeyResp*>(&response)) return wxString(k->GetKey());
    return wxString(static_cast<wchar_t>(response.GetKeyCode()));
  }
  return OVSdkInputPlugin::GetResponseAdditionalField(response, field);
}

bool OVSdkKeybSingleKeyInput::IsKeyboardInputFound(RAII_InputDetectionForCyclingOverAllDevices*) {
  // Goes through ms_Self rather than this object, and reports no input when there is no instance.
  return ms_Self && ms_Self->IsKeyboardInputFound_NonWrappedCall(false);
}

bool OVSdkKeybSingleKeyInput::IsKeyboardInputFound_NonWrappedCall(bool) {
  wchar_t key = 0;
  int type = 0;
  bool flag = false;
  double when = 0;
  if (!OVSdkKeyboardReader::Get().ReadFromKeyboard_AsButtonBox(key, type, flag, &when)) return false;
  // Type 1 is a press and type 2 a release, as the m_IgnoreReleases test below shows; other types
  // are dropped.
  if (type != 1 && type != 2) return false;
  if (flag) return false;
  if (key == 13 || key == 10) return false;
  // Control characters are no response keys: Tab (9) and Escape (27) are dropped, while a space
  // (32) passes.
  if (std::iswcntrl(static_cast<wint_t>(key))) return false;
  if (CurrentSettings()->m_IgnoreReleases && type != 1) return false;
  // Written only once the filters above have passed, so an event they reject leaves the stored
  // response untouched.
  m_Response.SetRespType(static_cast<ResponseType::OVRespType>(type));
  m_Response.SetKey(key);
  m_Response.SetEventTimeExact(when);
  SetResponseIDForLastResponse(m_Response, boost::shared_ptr<Interface_DREForPlugins>());
  // The response is already filled in at this point; for an undefined key the result is false and
  // the next accepted key overwrites it.
  if (CurrentSettings()->m_OnlyDefinedResponses) return CheckIfResponseIsDefined(m_Response);
  return true;
}

boost::shared_ptr<OVSdkBaseResponse> OVSdkKeybSingleKeyInput::OnGetCompleteResponse(
    int& time, boost::shared_ptr<Interface_DREForPlugins>) {
  return OnGetCompleteResponse_NonWrappedCall(time);
}

boost::shared_ptr<OVSdkBaseResponse> OVSdkKeybSingleKeyInput::OnGetCompleteResponse_NonWrappedCall(int& time) {
  // The key's own time, not the time the host got round to asking.
  const double when = m_Response.GetEventTimeExact();
  // Rounded down to whole milliseconds, so 1234.9 gives 1234; with no recorded time (-1), the
  // timer's present value is used.
  time = when >= 0 ? static_cast<int>(std::floor(when)) : Orvane::OVTimer::GetTimer()->GetElapsedTime();
  // Cloned before the reset, so the caller gets an independent object and the same key is not
  // handed out twice.
  boost::shared_ptr<OVSdkBaseResponse> copy(m_Response.Clone());
  m_Response.ResetToSingleKeyDefaults();
  return copy;
}

boost::shared_ptr<Interface_ParticipantInputWindowHelper> OVSdkKeybSingleKeyInput::GetParticipantInputWindowHelper() {
  // A new helper for each call; the one for editing responses is the same class with the same
  // settings.
  return boost::shared_ptr<Interface_ParticipantInputWindowHelper>(new KeyboardSingleKeyGUILogic(CurrentSettings()));
}

boost::shared_ptr<Interface_EditResponseWindowHelper> OVSdkKeybSingleKeyInput::GetEditResponseWindowHelper() {
  return boost::shared_ptr<Interface_EditResponseWindowHelper>(new KeyboardSingleKeyGUILogic(CurrentSettings()));
}

bool OVSdkKeybSingleKeyInput::WaitForAllKeysToBeReleased(RAII_InputDetectionForCyclingOverAllDevices*) {
  return OVSdkKeyboardReader::Get().WaitForAllKeysToBeReleased();
}

void OVSdkKeybSingleKeyInput::OnFlushInput() { OVSdkKeyboardReader::Get().FlushKeyboardInput(); }

void OVSdkKeybSingleKeyInput::OnTakeWaitingInput() { OVSdkKeyboardReader::Get().TakeWaitingKeys(); }

// ------------------------------------------------------------------ windows

void KeyboardSingleKeyGUILogic::ConfigureWindowUsingCurrentPluginState(wxWindow& window) {
  DiscreteKeySettingsProcessing::SetWaitForKeyPressControlValues(window, *m_Settings);
  // From here on, each click on the release check box repeats the update made below for the
  // window's first showing.
  window.PushEventHandler(new OVSdkKeybInputEvtHandler(window, m_Settings));
  DiscreteKeySettingsProcessing::UpdateWaitForKeyPressControls(window, *m_Settings);
}

wxBEGIN_EVENT_TABLE(OVSdkKeybInputEvtHandler, wxEvtHandler)
    EVT_CHECKBOX(XRCID("check_wait_for_release"), OVSdkKeybInputEvtHandler::OnUpdateWaitForKeyPressControls)
        wxEND_EVENT_TABLE()

void OVSdkKeybInputEvtHandler::OnUpdateWaitForKeyPressControls(wxCommandEvent& event) {
  DiscreteKeySettingsProcessing::UpdateWaitForKeyPressControls(m_Window, *m_Settings);
  // Lets the event travel on to the window's own handlers.
  event.Skip();
}

bool KeyboardSingleKeyGUILogic::ApplyWindowValuesToInputPlugin(const wxWindow& window) {
  return DiscreteKeySettingsProcessing::MutateSettingsToApplyWaitForKeyPressValues(window, *m_Settings);
}

void KeyboardSingleKeyGUILogic::ConfigureWindowUsingCurrentResponseState(wxWindow& window,
                                                                         const OVSdkBaseResponse& response) {
  wchar_t key = static_cast<wchar_t>(response.GetKeyCode());
  // The key code serves for other response classes; a single-key response supplies its own key.
  if (auto* k = dynamic_cast<const OVSdkKeybSingleKeyResp*>(&response)) key = k->GetKey();
  // Key 0 means that none is set and shows as an empty field.
  if (auto* t = Control<wxTextCtrl>(window, "text_response_keys")) t->SetValue(key ? wxString(key) : wxString());
  // The list counts from 0 and response types from 1, so type 1 selects entry 0;
  // ApplyWindowValuesToResponseObject adds the 1 back.
  if (auto* c = Control<wxChoice>(window, "choice_resp_type")) c->SetSelection(int(response.GetRespType()) - 1);
}

bool KeyboardSingleKeyGUILogic::ApplyWindowValuesToResponseObject(const wxWindow& window, OVSdkBaseResponse& response) {
  auto* t = Control<wxTextCtrl>(window, "text_response_keys");
  // A missing text control counts as empty text and ends in the same message.
  const wxString text = t ? t->GetValue() : wxString();
  if (text.empty()) {
    wxMessageBox(_("No keys were defined, please provide a key."), wxT("Orvane"), wxOK | wxICON_EXCLAMATION,
                 const_cast<wxWindow*>(&window));
    if (t) t->SetFocus();
    // Returned before the response is touched, so it keeps its old key and type.
    return false;
  }
  // Only the first character counts: "ab" stores 'a'.
  const wchar_t key = static_cast<wchar_t>(text[0].GetValue());
  // SetKey updates both the key and its code; other classes have just the code to set.
  if (auto* k = dynamic_cast<OVSdkKeybSingleKeyResp*>(&response))
    k->SetKey(key);
  else
    response.SetKeyCode(static_cast<uint16_t>(key));
  if (auto* c = Control<wxChoice>(window, "choice_resp_type"))
    response.SetRespType(static_cast<ResponseType::OVRespType>(c->GetSelection() + 1));
  return true;
}

}  // namespace OrvaneSDK
