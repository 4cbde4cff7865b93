#pragma once
// Serial ports over termios, the serial-port device (plug-in id 3000) and serial settings.
#include "OrvaneSDK/OVHwDevice.h"
#include "OrvaneSDK/OVSdkResponse.h"

#include <functional>
#include <vector>

struct termios;
class wxChoice;

namespace OrvaneSDK {

// Port parameters. The numbering of parity, stop bits and handshaking is the order of the
// choices in the port dialogs.
class OV_SDK_API OVHwSerialPortConfigInfo {
 public:
  enum Parity { kParityNone = 0, kParityOdd = 1, kParityEven = 2 };
  enum StopBits { kStopBitsOne = 0, kStopBitsOneAndHalf = 1, kStopBitsTwo = 2 };
  enum Handshaking { kHandshakeNone = 0, kHandshakeRtsCts = 1, kHandshakeXonXoff = 2 };

  OVHwSerialPortConfigInfo(const wxString& portName = wxString(), int baud = 19200, int dataBits = 8,
                           int parity = kParityNone, int stopBits = kStopBitsOne, int handshaking = kHandshakeNone);
  bool operator==(const OVHwSerialPortConfigInfo& other) const;
  bool operator!=(const OVHwSerialPortConfigInfo& other) const { return !(*this == other); }

  bool OnLoadFromFile(int version, wxDataInputStream& in);
  bool OnSaveToFile(wxDataOutputStream& out) const;

  wxString m_PortName;
  int m_Baud;
  int m_DataBits;
  int m_Parity;
  int m_StopBits;
  int m_Handshaking;
};

// A serial port the experiment uses, and the device plug-in its user reaches it through
// (OVHwSerialPort::kPlugInID for a plug-in that talks to the port itself).
struct OV_SDK_API OVHwPortInUse {
  wxString port;
  int devicePlugInID = -1;
};

// One serial connection. Built closed; Open applies the configuration.
class OV_SDK_API OVHwPhySerial : public OVHwSerialPortConfigInfo {
 public:
  OVHwPhySerial(unsigned id, const wxString& portName, int baud, int dataBits, int parity, int stopBits);
  OVHwPhySerial(const OVHwPhySerial&) = delete;
  OVHwPhySerial& operator=(const OVHwPhySerial&) = delete;
  using OVHwSerialPortConfigInfo::operator=;  // assigning the configuration part
  virtual ~OVHwPhySerial();

  // 0 when open; otherwise an error number, with the text in GetLastErrorText.
  int Open();
  void Close();
  bool IsOpen() const { return m_Fd >= 0; }
  // The open port's file descriptor (-1 when closed), for waiting on it.
  int FileDescriptor() const { return m_Fd; }
  // The device went away while open (unplugged, switched off, the other end closed): reads and
  // writes fail until it is opened again.
  bool IsGone() const { return m_Gone; }
  // Never blocks: `got` is 0 when nothing waits. 0 on success.
  int Read(unsigned char* bytes, int max, int& got);
  // Writes all bytes (waiting at most a second for the port to take them). 0 on success.
  int Write(const unsigned char* bytes, int length, int& written);
  // Drops pending input.
  void FlushEx();
  // Shows the port's last error to the user.
  void DisplayErrorMessage() const;
  const wxString& GetLastErrorText() const { return m_LastError; }

  unsigned GetID() const { return m_ID; }
  void SetID(unsigned id) { m_ID = id; }
  // The same object, or equal port settings.
  bool operator==(const OVHwPhySerial& other) const;

  // Turns `config` into raw line settings over `line` (read from the port). False, with the
  // reason, for a setting the port cannot take.
  static bool MakeLineSettings(const OVHwSerialPortConfigInfo& config, struct termios& line, wxString& why);
  // The device path for a port name ("ttyUSB0" and "/dev/ttyUSB0" name the same port).
  static wxString DevicePath(const wxString& portName);
  // The serial ports of this machine. A list set with SetEnumerationOverride, or the
  // colon-separated list in the environment variable OV_SERIAL_PORTS, replaces the search.
  static int EnumerateConnections(std::vector<wxString>& ports);
  static void SetEnumerationOverride(const std::vector<wxString>& ports);
  static void ClearEnumerationOverride();
  // The ports the experiment being edited or run uses, asked when a device is searched for: a
  // search never sends anything to a port that is another device's. The host sets the source
  // while it has such an experiment; the previous source is returned so it can be put back.
  typedef std::function<std::vector<OVHwPortInUse>()> PortsInUseSource;
  static PortsInUseSource SetPortsInUseSource(PortsInUseSource source);
  // Whether the experiment reaches `portName` through another device than `devicePlugInID`.
  static bool PortIsUsedByAnotherDevice(const wxString& portName, int devicePlugInID);

 protected:
  int Fail(int code, const wxString& what);
  // Fails a read or write; errors that mean the device is no longer there mark it gone.
  int FailIO(int code, const wxString& what);

  unsigned m_ID;
  int m_Fd = -1;
  bool m_Gone = false;
  wxString m_LastError;
};

// The serial-port device every serial plug-in opens its port through.
class OV_SDK_API OVHwSerialPort : public OVHwDeviceT<OVHwPhySerial> {
 public:
  enum { kPlugInID = 3000 };
  int GetPlugInID() const override { return kPlugInID; }
  bool GetString(int id, wxString& text) const override;
  int OnEndExperiment() override;

  // The one serial-port device of the process.
  static OVHwSerialPort& GetSerialPortDevice();
  // Fills `choice` with the machine's serial ports and selects `selected`; a stored port that
  // is not there now is listed too, so choosing nothing keeps it.
  virtual void FillPortChoice(wxChoice& choice, const wxString& selected) const;
};

// Settings of a plug-in that talks over a serial port.
class OV_SDK_API OVSdkSerialPortSettings : public Interface_PlugInSettings {
 public:
  explicit OVSdkSerialPortSettings(int settingsID);
  bool OnLoadFromFile(PlugInSettingsStreamingHelper* helper) override;
  bool OnSaveToFile(wxDataOutputStream& out) override;

  int GetSettingsID() const { return m_SettingsID; }
  OVHwSerialPortConfigInfo& GetPortConfig() { return m_PortConfig; }
  const OVHwSerialPortConfigInfo& GetPortConfig() const { return m_PortConfig; }
  OVSdkDiscreteKeySettings& GetKeySettings() { return m_KeySettings; }
  const OVSdkDiscreteKeySettings& GetKeySettings() const { return m_KeySettings; }
  int GetModelID() const { return m_ModelID; }
  void SetModelID(int id) { m_ModelID = id; }

 protected:
  int m_SettingsID;
  OVHwSerialPortConfigInfo m_PortConfig;
  OVSdkDiscreteKeySettings m_KeySettings;
  int m_ModelID = 0;
};

}  // namespace OrvaneSDK
