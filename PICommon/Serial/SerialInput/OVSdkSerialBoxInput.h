#pragma once
// What the serial response inputs (PST box, serial mouse) share: a port of their own opened
// through the serial-port device (3000) at experiment start, serial-port settings, discrete-key
// responses and a settings window with the port (and, for the box, the speed).
#include "OrvaneSDK/OVHwPhySerial.h"
#include "OrvaneSDK/OVSdkInputGUI.h"
#include "OrvaneSDK/OVSdkInputPlugin.h"
#include "OrvaneSDK/OVSdkSettings.h"

#include <deque>
#include <memory>
#include <vector>

namespace OrvaneSDK {

typedef SettingsManagerWithTypeCheckAssertion<OVSdkSerialPortSettings> SerialSettingsMgr;

class OV_SDK_API OVSdkSerialBoxInput : public OVSdkInputPlugin {
 public:
  OVSdkSerialBoxInput(OVHwPhySerial& port, SerialSettingsMgr& settings, int settingsID);
  ~OVSdkSerialBoxInput() override;

  Interface_DynamicPluginSettingsManager* SettingsManager() override { return &m_Mgr; }
  int GetHwDevicePlugInID(int n) const override { return n == 1 ? int(OVHwSerialPort::kPlugInID) : -1; }
  int OnEndExperiment() override;
  int OnStartExperiment(RunningExperimentNecessities& necessities) override;
  boost::shared_ptr<OVSdkBaseResponse> CreateNewResponse() const override;
  const OVSdkDiscreteKeySettings& GetConstReferenceToKeypressKeyreleaseSettings() const override;
  boost::shared_ptr<Interface_ParticipantInputWindowHelper> GetParticipantInputWindowHelper() override;

  // The current settings (defaults stand in when settings of another type were applied).
  boost::shared_ptr<OVSdkSerialPortSettings> GetSettings() const;
  OVHwSerialPort& SerialDevice() const;
  int GetConnectionIndex() const { return m_ConnectionIndex; }

  // The untranslated device name the settings window reports with.
  virtual wxString DeviceName() const = 0;
  // Whether the settings window offers "choice_speed" (9600 or 19200 baud).
  virtual bool HasSpeedChoice() const { return false; }
  // Whether the port is read during a run by a thread of its own that waits for each byte and
  // stamps it as it comes (see ReadInto).
  virtual bool ReadsAsBytesCome() const { return false; }
  // Bytes the port received that the input has not taken yet (waiting in the port, or read by
  // its thread).
  int BytesReceivedNotTaken() const;

 protected:
  // Sets the port up from the settings before it is opened.
  virtual void ConfigurePort(OVHwPhySerial& port, const OVSdkSerialPortSettings& settings) = 0;
  virtual void OnPortOpened(OVHwPhySerial& port) { (void)port; }
  virtual wxString OpenFailureMessage() const = 0;
  // Forgets line states and bytes not yet taken: a new experiment starts with everything up.
  virtual void ResetLineState() = 0;
  // One discrete-key response per name, key codes from 0.
  int AddDefaultResponses(AddResponseFunction add, const std::vector<wxString>& names) const;
  // Waits until `stillDown` answers false or the participant cancels; true when cancelled.
  static bool WaitUntilReleased(boost::function<bool()> stillDown);
  // Bytes read, each with the run time it was read at.
  typedef std::deque<std::pair<unsigned char, double>> PendingBytes;
  // Appends what the port has (at most `max` bytes) to `pending`; the number of bytes read. Where
  // a thread reads the port as bytes come, they are taken from it with the times they came.
  static int ReadInto(OVHwPhySerial& port, PendingBytes& pending, int max);
  // True, after telling the host, when the port's device went away.
  static bool DeviceIsGone(OVHwPhySerial& port, const wxString& deviceName);
  // Bounds draining a port that never falls silent.
  enum { kMaxDrainReads = 64 };

  OVHwPhySerial& m_Port;
  class PortReader;
  std::unique_ptr<PortReader> m_Reader;
  SerialSettingsMgr& m_Mgr;
  int m_SettingsID;
  int m_ConnectionIndex = 0;
};

// The settings window of a serial input: the port, the key settings and, where offered, the speed.
class OV_SDK_API SerialBoxGUILogic : public Interface_ParticipantInputWindowHelper {
 public:
  SerialBoxGUILogic(boost::shared_ptr<OVSdkSerialPortSettings> settings, OVHwSerialPort* device,
                    const wxString& plugInPath, OVSdkSerialBoxInput* input);
  bool ApplyWindowValuesToInputPlugin(const wxWindow& window) override;
  void ConfigureWindowUsingCurrentPluginState(wxWindow& window) override;

 protected:
  boost::shared_ptr<OVSdkSerialPortSettings> m_Settings;
  OVHwSerialPort* m_pDevice;
  wxString m_PlugInPath;
  OVSdkSerialBoxInput* m_pInput;
};

}  // namespace OrvaneSDK
