/*
 * Declares a keyboard input whose response is one key and whether it went down or up, plus the
 * helper classes that connect it to the experimenter's windows. The plug-in hands out its settings
 * manager, its detection function and its window helpers to the program, and keeps the latest
 * response in m_Response. The handler and the window logic hold the key settings by shared
 * pointer, so edits made in a window reach the object they were given.
 */
#pragma once
// Single keys of the computer keyboard as responses.

#include "OrvaneSDK/OVSdkInputPlugin.h"
#include "OrvaneSDK/OVSdkResponse.h"
#include "OrvaneSDK/OVSdkSettings.h"

#include <wx/event.h>

namespace OrvaneSDK {

// One key: its character and whether it was pressed or released.
class OV_SDK_API OVSdkKeybSingleKeyResp : public OVSdkDiscreteKeyResp {
 public:
  OVSdkKeybSingleKeyResp(wchar_t key, bool detection);
  // The copy constructor carries over the base class part together with the key. The caller owns
  // the new object.
  OVSdkBaseResponse* Clone() const override { return new OVSdkKeybSingleKeyResp(*this); }
  // The stored key code is the key: a response read back edits and matches as it was saved.
  bool OnLoadFromFile(int version, wxDataInputStream& in) override;
  wchar_t GetKey() const { return m_Key; }
  void SetKey(wchar_t key);
  void ResetToSingleKeyDefaults();

 private:
  wchar_t m_Key = 0;
};

// SettingsManager() passes on the address of this result, so it must refer to an object that
// outlives the call.
SimpleSettingsManagerWithTypeCheckAssertion<OVSdkDiscreteKeySettings>& GetSettingsMgr();

class OV_SDK_API OVSdkKeybSingleKeyInput : public OVSdkInputPlugin {
 public:
  OVSdkKeybSingleKeyInput();
  ~OVSdkKeybSingleKeyInput() override;

  Interface_DynamicPluginSettingsManager* SettingsManager() override { return &GetSettingsMgr(); }
  int GetPlugInID() const override { return 2001; }
  bool GetString(int id, wxString& text) const override;
  int OnStartExperiment(RunningExperimentNecessities& necessities) override;
  void GetShortString(wxString& text) const override;
  boost::shared_ptr<OVSdkBaseResponse> CreateNewResponse() const override;
  const OVSdkDiscreteKeySettings& GetConstReferenceToKeypressKeyreleaseSettings() const override;
  InputDetectedFunction GetIsInputDetectedFunctionPtr() const override { return &IsKeyboardInputFound; }
  // 2270 is the ID of the typed-string input, which answers 2 for 2001 in turn. If either ID
  // changes, both checks must follow.
  int HasResponseConflicts(int plugInID) const override { return plugInID == 2270 ? 2 : 0; }
  wxString GetResponseAdditionalField(const OVSdkBaseResponse& response, int field) const override;
  int LastDitchSettingsRecoveryOrWarningsPreExperimentRun_UseWithCaution(
      boost::shared_ptr<Interface_DREForPlugins>) override {
    return 0;
  }
  boost::shared_ptr<OVSdkBaseResponse> OnGetCompleteResponse(int& time,
                                                             boost::shared_ptr<Interface_DREForPlugins> dre) override;
  boost::shared_ptr<Interface_ParticipantInputWindowHelper> GetParticipantInputWindowHelper() override;
  boost::shared_ptr<Interface_EditResponseWindowHelper> GetEditResponseWindowHelper() override;
  bool WaitForAllKeysToBeReleased(RAII_InputDetectionForCyclingOverAllDevices* context) override;
  void OnFlushInput() override;
  void OnTakeWaitingInput() override;

  // Static, so that its address can be handed out as a detection function; it has no object of its
  // own to work on.
  static bool IsKeyboardInputFound(RAII_InputDetectionForCyclingOverAllDevices* context);
  bool IsKeyboardInputFound_NonWrappedCall(bool);
  boost::shared_ptr<OVSdkBaseResponse> OnGetCompleteResponse_NonWrappedCall(int& time);
  // Refers to the member itself, so a caller that needs the response later must copy it or Clone()
  // it.
  const OVSdkKeybSingleKeyResp& LastResponse() const { return m_Response; }

  static OVSdkKeybSingleKeyInput* ms_Self;

 private:
  OVSdkKeybSingleKeyResp m_Response;
};

// Keeps the settings window's controls in step while the user changes them: recording key
// releases makes "only defined keys" meaningless, so that box is disabled meanwhile.
class OV_SDK_API OVSdkKeybInputEvtHandler : public wxEvtHandler {
 public:
  // Only a reference to the window is kept, so the window must outlive the handler. The settings
  // are shared and stay alive with it.
  OVSdkKeybInputEvtHandler(wxWindow& window, boost::shared_ptr<OVSdkDiscreteKeySettings> settings)
      : m_Window(window), m_Settings(settings) {}
  void OnUpdateWaitForKeyPressControls(wxCommandEvent& event);

 private:
  wxWindow& m_Window;
  boost::shared_ptr<OVSdkDiscreteKeySettings> m_Settings;
  wxDECLARE_EVENT_TABLE();
};

// The settings window and response editor of the input.
class OV_SDK_API KeyboardSingleKeyGUILogic : public Interface_ParticipantInputWindowHelper,
                                             public Interface_EditResponseWindowHelper {
 public:
  // One object can serve both interfaces: the Apply methods read a const window, the Configure
  // methods fill a window in.
  explicit KeyboardSingleKeyGUILogic(boost::shared_ptr<OVSdkDiscreteKeySettings> settings) : m_Settings(settings) {}
  bool ApplyWindowValuesToInputPlugin(const wxWindow& window) override;
  void ConfigureWindowUsingCurrentPluginState(wxWindow& window) override;
  bool ApplyWindowValuesToResponseObject(const wxWindow& window, OVSdkBaseResponse& response) override;
  void ConfigureWindowUsingCurrentResponseState(wxWindow& window, const OVSdkBaseResponse& response) override;

 private:
  boost::shared_ptr<OVSdkDiscreteKeySettings> m_Settings;
};

}  // namespace OrvaneSDK
