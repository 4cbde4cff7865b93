#pragma once
// ev-SerialSend: the serial-output event (id 1020). Each presented event writes a short text or
// a list of byte values, optionally followed by CR and LF, to the serial port of the plug-in's
// settings, opened through the serial-port device (3000).
#include "OrvaneSDK/OVHwPhySerial.h"
#include "OrvaneSDK/OVSdkEventInstance.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"
#include "OrvaneSDK/OVSdkSettings.h"

namespace OrvaneSDK {

class OV_SDK_API OVSdkSerialOutputObject : public OVSdkEventInstance {
 public:
  enum { kMaxBytes = 100, kFormValues = 0, kFormText = 1 };
  OVSdkSerialOutputObject();
  ~OVSdkSerialOutputObject() override;

  OVSdkEventInstance& operator=(const OVSdkEventInstance& other) override;
  bool OnLoadFromFile(ManagerAndCachingObjectsDuringStreaming* manager, int version, wxDataInputStream& in) override;
  bool OnSaveToFile(ManagerAndCachingObjectsDuringStreaming* manager, wxDataOutputStream& out) override;

  // Copies min(n, 100) bytes into the text; bytes beyond stay. Answers the count copied.
  int SetStringOutput(const char* bytes, int n);
  // Stores `value` at `index` (0 to 99) and makes the value count index + 1.
  void SetAsciiValue(short value, int index);
  void ClearAsciiValues() { m_ValueCount = 0; }
  // The bytes to send and their number.
  const unsigned char* GetOutputDataPtr(int& length);

  int GetOutputForm() const { return m_OutputForm; }
  void SetOutputForm(int form) { m_OutputForm = form; }
  const char* GetText() const { return m_Text; }
  short GetValue(int i) const { return i >= 0 && i < kMaxBytes ? m_Values[i] : short(0); }
  int GetValueCount() const { return m_ValueCount; }
  bool GetAddCR() const { return m_AddCR != 0; }
  bool GetAddLF() const { return m_AddLF != 0; }
  void SetAddCR(bool on) { m_AddCR = on ? 1 : 0; }
  void SetAddLF(bool on) { m_AddLF = on ? 1 : 0; }

 private:
  int32_t m_OutputForm = kFormText;
  char m_Text[kMaxBytes];
  int16_t m_Values[kMaxBytes];
  unsigned char m_SendBuffer[kMaxBytes + 2];
  int32_t m_ValueCount = 0;
  uint8_t m_AddCR = 0;
  uint8_t m_AddLF = 0;
};

class OV_SDK_API OVSdkSerialOutput : public OVSdkEventPlugin {
 public:
  enum { kPlugInID = 1020 };
  typedef SettingsManagerWithTypeCheckAssertionAndIDNum<OVSdkSerialPortSettings, kPlugInID> SettingsMgr;

  OVSdkSerialOutput();
  ~OVSdkSerialOutput() override;

  Interface_DynamicPluginSettingsManager* SettingsManager() override;
  int GetHwDevicePlugInID(int n) const override { return n == 1 ? int(OVHwSerialPort::kPlugInID) : -1; }
  int GetPlugInID() const override { return kPlugInID; }
  bool GetString(int id, wxString& text) const override;
  int OnEndExperiment() override;
  int OnStartExperiment(RunningExperimentNecessities& necessities) override;
  OVSdkEventInstance* CreateNewEventObject() override;
  int OnPresentEvent(Interface_EventInstanceForRuntime& instance) override;
  OVSdkBaseEditorPage* CreatePropertyPage(OVSdkBaseEditorPageHost* host) override;
  int OnPreviewEvent(Interface_EventInstanceForRuntime& instance) override;
  void GetPreviewInfoImageStrings(wxString* path, wxString* name) override;

  // The current settings (defaults stand in when settings of another type were applied).
  static boost::shared_ptr<OVSdkSerialPortSettings> GetCurrentSettings();
  OVHwSerialPortConfigInfo& GetHwPortSettings() { return GetCurrentSettings()->GetPortConfig(); }
  // The serial-port device the host handed over, or the process's own.
  OVHwSerialPort& SerialDevice() const;
  int GetConnectionIndex() const { return m_ConnectionIndex; }

  static OVHwPhySerial m_SerialPort;

 private:
  RunningExperimentNecessities* m_pNecessities = nullptr;
  int m_ConnectionIndex = 0;
};

}  // namespace OrvaneSDK
