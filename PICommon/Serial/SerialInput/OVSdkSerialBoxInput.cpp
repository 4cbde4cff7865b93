#include "OVSdkSerialBoxInput.h"

#include "OrvaneSDK/OVTimer.h"

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

namespace OrvaneSDK {

OVSdkSerialBoxInput::OVSdkSerialBoxInput(OVHwPhySerial& port, SerialSettingsMgr& settings, int settingsID)
    : m_Port(port), m_Mgr(settings), m_SettingsID(settingsID) {}

OVSdkSerialBoxInput::~OVSdkSerialBoxInput() = default;

boost::shared_ptr<OVSdkSerialPortSettings> OVSdkSerialBoxInput::GetSettings() const {
  if (!m_Mgr.m_CurrentSettings) m_Mgr.m_CurrentSettings.reset(new OVSdkSerialPortSettings(m_SettingsID));
  return m_Mgr.m_CurrentSettings;
}

OVHwSerialPort& OVSdkSerialBoxInput::SerialDevice() const {
  auto* device = dynamic_cast<OVHwSerialPort*>(m_pHwDevice);
  return device ? *device : OVHwSerialPort::GetSerialPortDevice();
}

const OVSdkDiscreteKeySettings& OVSdkSerialBoxInput::GetConstReferenceToKeypressKeyreleaseSettings() const {
  return GetSettings()->GetKeySettings();
}

boost::shared_ptr<OVSdkBaseResponse> OVSdkSerialBoxInput::CreateNewResponse() const {
  boost::shared_ptr<OVSdkBaseResponse> r(new OVSdkDiscreteKeyResp(false));
  r->SetInputPlugInID(GetPlugInID());
  return r;
}

int OVSdkSerialBoxInput::OnStartExperiment(RunningExperimentNecessities& necessities) {
  OVSdkInputPlugin::OnStartExperiment(necessities);
  ConfigurePort(m_Port, *GetSettings());
  m_ConnectionIndex = SerialDevice().Open(*this, m_Port, true);
  int result = 0;
  if (m_ConnectionIndex == -1) {
    m_Port.DisplayErrorMessage();
    wxLogError("%s", OpenFailureMessage());
    result = -1;
  } else {
    m_Port.FlushEx();
    OnPortOpened(m_Port);
  }
  ResetLineState();
  return result;
}

int OVSdkSerialBoxInput::OnEndExperiment() {
  OVSdkInputPlugin::OnEndExperiment();
  if (m_ConnectionIndex != -1) SerialDevice().Close(m_ConnectionIndex, *this, true);
  m_ConnectionIndex = -1;
  return 0;
}

int OVSdkSerialBoxInput::AddDefaultResponses(AddResponseFunction add, const std::vector<wxString>& names) const {
  for (size_t i = 0; i < names.size(); ++i) {
    OVSdkDiscreteKeyResp* r = new OVSdkDiscreteKeyResp(false);
    r->SetInputPlugInID(GetPlugInID());
    r->SetKeyCode(uint16_t(i));
    add(names[i], r);
  }
  return int(names.size());
}

bool OVSdkSerialBoxInput::WaitUntilReleased(boost::function<bool()> stillDown) {
  return Orvane::OVTimer::GetTimer()->BlockEverythingExceptCancellationKeypress_InputPlugin(stillDown);
}

int OVSdkSerialBoxInput::ReadInto(OVHwPhySerial& port, PendingBytes& pending, int max) {
  unsigned char bytes[128];
  int got = 0;
  if (max > int(sizeof bytes)) max = int(sizeof bytes);
  if (port.Read(bytes, max, got) != 0) return 0;
  const double now = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact();
  for (int i = 0; i < got; ++i) pending.emplace_back(bytes[i], now);
  return got;
}

bool OVSdkSerialBoxInput::DeviceIsGone(OVHwPhySerial& port, const wxString& deviceName) {
  if (!port.IsGone()) return false;
  ReportLostDevice(deviceName, OVHwPhySerial::DevicePath(port.m_PortName));
  return true;
}

boost::shared_ptr<Interface_ParticipantInputWindowHelper> OVSdkSerialBoxInput::GetParticipantInputWindowHelper() {
  const OVSdkPlugInInfo* info = GetPlugInInfoObject();
  return boost::shared_ptr<Interface_ParticipantInputWindowHelper>(
      new SerialBoxGUILogic(GetSettings(), &SerialDevice(), info ? info->m_FilePath : wxString(), this));
}

// ---- settings window

namespace {
wxChoice* SpeedChoice(const wxWindow& window) {
  return dynamic_cast<wxChoice*>(window.FindWindow(wxXmlResource::GetXRCID("choice_speed")));
}
}  // namespace

SerialBoxGUILogic::SerialBoxGUILogic(boost::shared_ptr<OVSdkSerialPortSettings> settings, OVHwSerialPort* device,
                                     const wxString& plugInPath, OVSdkSerialBoxInput* input)
    : m_Settings(settings), m_pDevice(device), m_PlugInPath(plugInPath), m_pInput(input) {}

bool SerialBoxGUILogic::ApplyWindowValuesToInputPlugin(const wxWindow& window) {
  InputGUIFunctions::ApplySerialPortData(window, *m_Settings, m_pInput->DeviceName());
  if (m_pInput->HasSpeedChoice())
    if (wxChoice* speed = SpeedChoice(window))
      m_Settings->GetPortConfig().m_Baud = speed->GetSelection() == 0 ? 9600 : 19200;
  OVSdkSettingsChanged(*m_pInput);
  return true;
}

void SerialBoxGUILogic::ConfigureWindowUsingCurrentPluginState(wxWindow& window) {
  if (m_pInput->HasSpeedChoice())
    if (wxChoice* speed = SpeedChoice(window)) speed->SetSelection(m_Settings->GetPortConfig().m_Baud == 9600 ? 0 : 1);
  InputGUIFunctions::ConfigureSerialPortDataUsingPluginState(window, true, *m_Settings, m_pDevice, m_PlugInPath, false);
  window.Layout();
}

}  // namespace OrvaneSDK
