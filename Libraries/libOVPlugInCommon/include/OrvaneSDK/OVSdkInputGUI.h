#pragma once
// Helpers of the participant-input windows of hardware inputs: the wait-for-release controls,
// the accessory-connector controls of KVD pads and the model-choice handler.
#include "OrvaneSDK/OVSdkResponse.h"

#include <wx/event.h>

class wxChoice;
class wxWindow;

namespace OrvaneSDK {

class OVSdkSerialPortSettings;
class OVHwSerialPort;

// The controls named "check_wait_for_release" (releases count as responses when ticked),
// "check_defined_responses_only" and "check_key_in_data", where a window has them.
namespace DiscreteKeySettingsProcessing {
OV_SDK_API void SetWaitForKeyPressControlValues(wxWindow& window, const OVSdkDiscreteKeySettings& settings);
// "check_defined_responses_only" only matters while presses alone count.
OV_SDK_API void UpdateWaitForKeyPressControls(wxWindow& window, const OVSdkDiscreteKeySettings& settings);
// Reads the controls into the settings; true (the window's values are always acceptable).
OV_SDK_API bool MutateSettingsToApplyWaitForKeyPressValues(const wxWindow& window, OVSdkDiscreteKeySettings& settings);
}  // namespace DiscreteKeySettingsProcessing

// The accessory connector controls: "btn_setup_acc" and the mode text "text_acc_mode".
namespace InputGUIFunctions {
OV_SDK_API void EnableOrDisableKvdSetupButton(wxWindow& window, bool enable, int accessoryMode);
OV_SDK_API void UpdateAccessoryConnectorMode(wxWindow& window, int accessoryMode);
// The text shown for an accessory connector mode (5 and 7 reflective, 6 output).
OV_SDK_API wxString DescribeAccessoryConnectorMode(int accessoryMode);
// The serial-port controls of a serial input's window: "choice_port" and the key settings.
// Takes the chosen port (trailing blanks dropped) and the key controls into the settings;
// false, with a warning naming `deviceName`, when no port is chosen (the port then stays).
OV_SDK_API bool ApplySerialPortData(const wxWindow& window, OVSdkSerialPortSettings& settings,
                                    const wxString& deviceName);
// Fills "choice_port" with the ports of `device` (the settings' port selected) and the key
// controls from the settings; `enable` enables the port choice.
OV_SDK_API void ConfigureSerialPortDataUsingPluginState(wxWindow& window, bool enable,
                                                        const OVSdkSerialPortSettings& settings, OVHwSerialPort* device,
                                                        const wxString& plugInPath, bool keysOnly);
}  // namespace InputGUIFunctions

// Sent to the window's handler before a model choice is changed by code; a veto keeps the old one.
class OV_SDK_API OVSdkModelChangeNotifyEvent : public wxNotifyEvent {
 public:
  OVSdkModelChangeNotifyEvent(int modelID = 0);
  wxEvent* Clone() const override { return new OVSdkModelChangeNotifyEvent(*this); }
  int GetModelID() const { return m_ModelID; }

 private:
  int m_ModelID;
};
OV_SDK_API wxDECLARE_EVENT(OV_EVT_MODEL_CHANGE, OVSdkModelChangeNotifyEvent);

// Pushed onto a pad's settings window: keeps the window and the settings, follows the model
// choice "choice_model" and the wait-for-release box.
class OV_SDK_API OVQpModelEventHandler : public wxEvtHandler {
 public:
  OVQpModelEventHandler(const wxString& plugInPath, wxWindow* window,
                        boost::shared_ptr<OVSdkSerialPortSettings> settings);
  ~OVQpModelEventHandler() override;

  // Follows a new model choice in the window's controls.
  virtual void ProcessModelChange();
  void OnModelChange(wxCommandEvent& event);
  void OnUpdateWaitForKeyPressControls(wxCommandEvent& event);
  wxWindow* GetWindow() const { return m_pWindow; }

 protected:
  wxString m_PlugInPath;
  wxWindow* m_pWindow;
  boost::shared_ptr<OVSdkSerialPortSettings> m_Settings;
};

}  // namespace OrvaneSDK
