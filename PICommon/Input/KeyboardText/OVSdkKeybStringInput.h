#pragma once
// Typed strings as responses: an entry box in the experiment window echoes what the participant
// types; typing ends on Return, at a character limit, after a pause or with a click on the box's
// submit button, as the settings say.

#include "OVSdkKeybStringSettings.h"

#include "OrvaneSDK/OVSdkInputPlugin.h"
#include "OrvaneSDK/OVSdkStringInput.h"

#include <wx/panel.h>

class wxButton;
class wxTextCtrl;
class wxEraseEvent;
class wxSizeEvent;

namespace OrvaneSDK {

SimpleSettingsManagerWithTypeCheckAssertion<OVSdkKeybStringSettings>& GetSettingsMgr();

// The entry box: a borderless panel with the text, an optional line under it and an optional
// submit button. It keeps the keyboard focus itself so typed text reaches the input whole.
class OV_SDK_API StringInputWindow : public wxPanel {
 public:
  StringInputWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                    bool showButton, const wxString& buttonLabel, int borderType, bool multiLine);
  ~StringInputWindow() override;
  bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style, int borderType,
              bool multiLine);
  void SetText(const wxString& text);
  wxString GetTheText() const;
  void SetStringInputFont(const wxFont& font);
  wxButton* GetButton() const { return m_pButton; }
  wxRect GetButtonScreenArea() const;
  wxTextCtrl* GetTextCtrl() const { return m_pTextCtrl; }
  // The box, not a control in it, gets the keyboard, and its window gets it from the display.
  void TakeKeyboardFocus();
  // Puts the box where it was told to be without waiting for the toolkit's layout.
  void PlaceNow();
  void PaintToMatchExperimentBackground(wxDC* dc);
  void OnErase(wxEraseEvent& event);
  void OnParentSize(wxSizeEvent& event);
  wxString GetName() const override { return wxT("TAVREL_STRING_INPUT_PLUGIN_CONTAINER_WINDOW"); }
  wxSize GetMinSize() const override { return wxSize(GetMinWidth(), GetMinHeight()); }

 private:
  wxTextCtrl* m_pTextCtrl = nullptr;
  wxButton* m_pButton = nullptr;
  bool m_bShowButton;
  wxRect m_Place;  // in the experiment window
  wxString m_strButtonLabel;
  wxDECLARE_EVENT_TABLE();
};

// A changed entry box shows on screen at once: repainted and flushed to the display server.
OV_SDK_API void AppleDarwinExtraPaintingStep();

class OV_SDK_API OVSdkKeybStringInput : public OVSdkInputPlugin {
 public:
  OVSdkKeybStringInput();
  ~OVSdkKeybStringInput() override;

  Interface_DynamicPluginSettingsManager* SettingsManager() override { return &GetSettingsMgr(); }
  int GetPlugInID() const override { return 2270; }
  bool GetString(int id, wxString& text) const override;
  int OnStartExperiment(RunningExperimentNecessities& necessities) override;
  int OnEndExperiment() override;
  void GetShortString(wxString& text) const override;
  bool StringInputWantsToStealTheMouseNow() const override;
  boost::shared_ptr<OVSdkBaseResponse> CreateNewResponse() const override;
  const OVSdkDiscreteKeySettings& GetConstReferenceToKeypressKeyreleaseSettings() const override;
  wxString GetAdditionalFieldHeader(int field, int part) const override;
  InputDetectedFunction GetIsInputDetectedFunctionPtr() const override { return &IsKeyboardInputFound; }
  int GetNumberOfResponseAdditionalFields() const override { return 1; }
  int HasResponseConflicts(int plugInID) const override { return plugInID == 2001 || plugInID == 2250 ? 2 : 0; }
  wxString GetResponseAdditionalField(const OVSdkBaseResponse& response, int field) const override;
  boost::shared_ptr<OVSdkBaseResponse> OnGetCompleteResponse(int& time,
                                                             boost::shared_ptr<Interface_DREForPlugins> dre) override;
  boost::shared_ptr<Interface_ParticipantInputWindowHelper> GetParticipantInputWindowHelper() override;
  boost::shared_ptr<Interface_EditResponseWindowHelper> GetEditResponseWindowHelper() override;
  bool WaitForAllKeysToBeReleased(RAII_InputDetectionForCyclingOverAllDevices*) override { return false; }
  void OnFlushInput() override;
  int OnStartEventInput() override;
  int OnEndEventInput(bool cancelled) override;
  bool ResponsesOutliveTheirEvent() const override { return false; }

  static bool IsKeyboardInputFound(RAII_InputDetectionForCyclingOverAllDevices* context);
  bool DetectTyping(RAII_InputDetectionForCyclingOverAllDevices* context);
  bool ButtonPressHasSignaledCompletion(MousePressHelper* mouse);
  void AppendToCurrentResponseValueAndRepaintInputControl(const wxString& text, bool deletion);
  bool HaveWeReachedTheCharLimit();
  void UpdateCurrentResponseValueAndRepaintInputControl(const wxString& text);
  void BeginSeekingFreshNewResponse(bool show);

  StringInputWindow* GetInputWindow() const { return m_pInputWindow; }
  const OVSdkKeybStringResponse& CurrentResponse() const { return m_Response; }

  static OVSdkKeybStringInput* ms_Self;

 private:
  int m_nFirstKeyTime = -1;
  int m_nLastKeyTime = 0;
  OVSdkKeybStringResponse m_Response;
  StringInputWindow* m_pInputWindow = nullptr;  // owned by the experiment window
  wxString m_strDisplayed;
  bool m_bCharLimitErrorShown = false;
  DiacriticStringInputHelper* m_pDiacriticHelper;
};

// Moves values between the experimenter's windows and the settings or a typed response.
class OV_SDK_API StringInputGUILogic : public Interface_ParticipantInputWindowHelper,
                                       public Interface_EditResponseWindowHelper {
 public:
  explicit StringInputGUILogic(boost::shared_ptr<OVSdkKeybStringSettings> settings) : m_Settings(settings) {}
  bool ApplyWindowValuesToInputPlugin(const wxWindow& window) override;
  void ConfigureWindowUsingCurrentPluginState(wxWindow& window) override;
  bool ApplyWindowValuesToResponseObject(const wxWindow& window, OVSdkBaseResponse& response) override;
  void ConfigureWindowUsingCurrentResponseState(wxWindow& window, const OVSdkBaseResponse& response) override;

 private:
  boost::shared_ptr<OVSdkKeybStringSettings> m_Settings;
};

class OV_SDK_API OVSdkKeybStringInputEvtHandler : public wxEvtHandler {
 public:
  OVSdkKeybStringInputEvtHandler(wxWindow& window, boost::shared_ptr<OVSdkKeybStringSettings> settings);
  void OnCheckboxForUsingCharLimit(wxCommandEvent& event);
  void OnSelectNumberOfLines(wxCommandEvent& event);

 private:
  wxWindow& m_Window;
  wxWindow* m_pLimit;
  wxWindow* m_pDoneOnMax;
  wxWindow* m_pDoneOnTimeout;
  wxWindow* m_pDoneOnClick;
  wxWindow* m_pReturnCompletes;
  wxWindow* m_pReturnNothing;
  wxWindow* m_pReturnNewline;
  boost::shared_ptr<OVSdkKeybStringSettings> m_Settings;
  wxDECLARE_EVENT_TABLE();
};

class OV_SDK_API OVSdkKeybStringInputResponseEvtHandler : public wxEvtHandler {
 public:
  explicit OVSdkKeybStringInputResponseEvtHandler(wxWindow& window);
  void UpdateResponseCtrl(wxUpdateUIEvent& event);
  void UpdateCheckIgnoreCase(wxUpdateUIEvent& event);
  void UpdateCheckAllowAll(wxUpdateUIEvent& event);

 private:
  wxWindow& m_Window;
  wxWindow* m_pAllowAny;
  wxWindow* m_pText;
  wxDECLARE_EVENT_TABLE();
};

}  // namespace OrvaneSDK
