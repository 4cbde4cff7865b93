/*
 * Moves input device settings between setup windows and their settings objects, looking the
 * controls up by XRC name on each call. A control that a window lacks is skipped, so windows with
 * different sets of controls can share these functions. Opening a window fills its controls from
 * the settings, and the Mutate and Apply functions write them back. In between, the event handler
 * only enables controls and lays the window out again, leaving the settings unchanged.
 */
#include "OrvaneSDK/OVSdkInputGUI.h"

#include <algorithm>

#include "OrvaneSDK/OVHwDevice.h"
#include "OrvaneSDK/OVHwPhySerial.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stattext.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

namespace OrvaneSDK {

namespace {
template <class T>
T* Control(const wxWindow& window, const char* name) {
  // Gives null both when no child has the name and when the child is of another type, so callers
  // test the result before use.
  return dynamic_cast<T*>(window.FindWindow(wxXmlResource::GetXRCID(name)));
}
}  // namespace

void DiscreteKeySettingsProcessing::SetWaitForKeyPressControlValues(wxWindow& window,
                                                                    const OVSdkDiscreteKeySettings& settings) {
  // The box shows the opposite of the setting: a ticked box means releases are not ignored.
  // MutateSettingsToApplyWaitForKeyPressValues turns it round again.
  if (auto* c = Control<wxCheckBox>(window, "check_wait_for_release")) c->SetValue(!settings.m_IgnoreReleases);
  if (auto* c = Control<wxCheckBox>(window, "check_defined_responses_only"))
    c->SetValue(settings.m_OnlyDefinedResponses);
  if (auto* c = Control<wxCheckBox>(window, "check_key_in_data")) c->SetValue(settings.m_KeyInData);
}

void DiscreteKeySettingsProcessing::UpdateWaitForKeyPressControls(wxWindow& window,
                                                                  const OVSdkDiscreteKeySettings& settings) {
  (void)settings;
  // Read from the box and not from the settings, so the other box follows a click that has not
  // been applied yet. It is enabled while this box is unticked or absent.
  auto* wait = Control<wxCheckBox>(window, "check_wait_for_release");
  if (auto* c = Control<wxCheckBox>(window, "check_defined_responses_only")) c->Enable(!wait || !wait->GetValue());
}

// A setting whose check box is missing keeps its value, and the result is true in any case.
bool DiscreteKeySettingsProcessing::MutateSettingsToApplyWaitForKeyPressValues(const wxWindow& window,
                                                                               OVSdkDiscreteKeySettings& settings) {
  if (auto* c = Control<wxCheckBox>(window, "check_wait_for_release")) settings.m_IgnoreReleases = !c->GetValue();
  if (auto* c = Control<wxCheckBox>(window, "check_defined_responses_only"))
    settings.m_OnlyDefinedResponses = c->GetValue();
  if (auto* c = Control<wxCheckBox>(window, "check_key_in_data")) settings.m_KeyInData = c->GetValue();
  return true;
}

wxString InputGUIFunctions::DescribeAccessoryConnectorMode(int mode) {
  if (mode == 6) return _("Accessory connector: general-purpose output lines");
  if (mode == 5 || mode == 7) return _("Accessory connector: reflective");
  return _("Accessory connector: unknown mode");
}

void InputGUIFunctions::EnableOrDisableKvdSetupButton(wxWindow& window, bool enable, int mode) {
  if (auto* b = Control<wxButton>(window, "btn_setup_acc")) b->Enable(enable);
  // The mode text is brought up to date whether or not the window has the button.
  UpdateAccessoryConnectorMode(window, mode);
}

void InputGUIFunctions::UpdateAccessoryConnectorMode(wxWindow& window, int mode) {
  auto* t = Control<wxStaticText>(window, "text_acc_mode");
  if (!t) return;
  // The text has the room of the longest description from the start, so that the page is made
  // wide enough for it and the Setup... button beside it never ends up under a longer one.
  int widest = 0;
  // These three modes bring up each text that DescribeAccessoryConnectorMode can return; 7 shares
  // the text of 5. A new description needs a mode of its own in this list.
  for (int each : {0, 5, 6}) widest = std::max(widest, t->GetTextExtent(DescribeAccessoryConnectorMode(each)).x);
  t->SetMinSize(wxSize(widest, -1));
  t->SetLabel(DescribeAccessoryConnectorMode(mode));
  window.Layout();
}

bool InputGUIFunctions::ApplySerialPortData(const wxWindow& window, OVSdkSerialPortSettings& settings,
                                            const wxString& deviceName) {
  // Applied before the port is checked, so the key settings have changed even when the function
  // returns false.
  DiscreteKeySettingsProcessing::MutateSettingsToApplyWaitForKeyPressValues(window, settings.GetKeySettings());
  auto* ports = Control<wxChoice>(window, "choice_port");
  // A missing list and a list without a selection are treated alike: the stored port name is kept,
  // and the warning depends on whether there is one.
  if (!ports || ports->GetSelection() == wxNOT_FOUND) {
    const wxString& had = settings.GetPortConfig().m_PortName;
    if (had.empty())
      wxLogWarning(_("No serial port is chosen for the %s, so a run cannot read it. Connect it to this computer, then "
                     "choose its port in Experiment > Participant Input."),
                   wxGetTranslation(deviceName));
    else
      wxLogWarning(_("No serial port is chosen for the %s; it keeps its port %s."), wxGetTranslation(deviceName), had);
    return false;
  }
  settings.GetPortConfig().m_PortName = ports->GetStringSelection().Strip(wxString::trailing);
  return true;
}

void InputGUIFunctions::ConfigureSerialPortDataUsingPluginState(wxWindow& window, bool enable,
                                                                const OVSdkSerialPortSettings& settings,
                                                                OVHwSerialPort* device, const wxString& plugInPath,
                                                                bool keysOnly) {
  (void)plugInPath;  // the port list is the machine's, whatever plug-in asks
  // The boxes are set first, because the update that follows reads the state of the wait box.
  DiscreteKeySettingsProcessing::SetWaitForKeyPressControlValues(window, settings.GetKeySettings());
  DiscreteKeySettingsProcessing::UpdateWaitForKeyPressControls(window, settings.GetKeySettings());
  // With keysOnly the port list is neither filled nor enabled or disabled.
  if (keysOnly) return;
  if (auto* ports = Control<wxChoice>(window, "choice_port")) {
    // Without a device of the caller's own, the one from GetSerialPortDevice fills the list.
    OVHwSerialPort& serial = device ? *device : OVHwSerialPort::GetSerialPortDevice();
    serial.FillPortChoice(*ports, settings.GetPortConfig().m_PortName);
    ports->Enable(enable);
  }
}

wxDEFINE_EVENT(OV_EVT_MODEL_CHANGE, OVSdkModelChangeNotifyEvent);

OVSdkModelChangeNotifyEvent::OVSdkModelChangeNotifyEvent(int modelID)
    : wxNotifyEvent(OV_EVT_MODEL_CHANGE), m_ModelID(modelID) {}

OVQpModelEventHandler::OVQpModelEventHandler(const wxString& plugInPath, wxWindow* window,
                                             boost::shared_ptr<OVSdkSerialPortSettings> settings)
    : m_PlugInPath(plugInPath), m_pWindow(window), m_Settings(settings) {
  // Bound to the XRC IDs of two controls, so events of other choices and check boxes do not arrive
  // here.
  Bind(wxEVT_CHOICE, &OVQpModelEventHandler::OnModelChange, this, wxXmlResource::GetXRCID("choice_model"));
  Bind(wxEVT_CHECKBOX, &OVQpModelEventHandler::OnUpdateWaitForKeyPressControls, this,
       wxXmlResource::GetXRCID("check_wait_for_release"));
}

OVQpModelEventHandler::~OVQpModelEventHandler() = default;

void OVQpModelEventHandler::ProcessModelChange() {
  // The settings change only when the window is confirmed; derived handlers update controls.
  if (m_pWindow) m_pWindow->Layout();
}

void OVQpModelEventHandler::OnModelChange(wxCommandEvent& event) {
  ProcessModelChange();
  // Skipping lets other handlers of the same event run as well, after the controls have been
  // updated.
  event.Skip();
}

void OVQpModelEventHandler::OnUpdateWaitForKeyPressControls(wxCommandEvent& event) {
  if (m_pWindow && m_Settings)
    DiscreteKeySettingsProcessing::UpdateWaitForKeyPressControls(*m_pWindow, m_Settings->GetKeySettings());
  event.Skip();
}

}  // namespace OrvaneSDK
