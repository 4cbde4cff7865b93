#pragma once
// in-SerialMouse: a Microsoft serial mouse as a two-button response device (id 2240). The
// buttons are the responses (left key code 0, right 1); movement is ignored.
#include "OVSdkSerialBoxInput.h"

namespace OrvaneSDK {

class OV_SDK_API OVSdkMSMouseInput : public OVSdkSerialBoxInput {
 public:
  enum { kPlugInID = 2240, kLeft = 0x20, kRight = 0x10 };
  typedef SettingsManagerWithTypeCheckAssertionAndIDNum<OVSdkSerialPortSettings, kPlugInID> SettingsMgr;

  OVSdkMSMouseInput();
  ~OVSdkMSMouseInput() override;

  int GetPlugInID() const override { return kPlugInID; }
  bool GetString(int id, wxString& text) const override;
  void GetShortString(wxString& text) const override;
  InputDetectedFunction GetIsInputDetectedFunctionPtr() const override;
  boost::shared_ptr<OVSdkBaseResponse> OnGetCompleteResponse(int& time,
                                                             boost::shared_ptr<Interface_DREForPlugins> dre) override;
  int CreateDefaultResponses(AddResponseFunction add) override;
  bool WaitForAllKeysToBeReleased(RAII_InputDetectionForCyclingOverAllDevices* context) override;
  wxString DeviceName() const override { return kDeviceName; }
  void OnFlushInput() override;

  // A packet's first byte has bit 6 set and carries the buttons in bits 5 and 4 (its low bits
  // are movement); the bytes after it have bit 6 clear.
  static bool IsHeaderByte(unsigned char b) { return (b & 0x40) != 0; }
  // True while a button change is not yet reported; completion reports one change at a time.
  static bool IsSerialMouseInputFound(RAII_InputDetectionForCyclingOverAllDevices* detection);

  static OVHwPhySerial ms_SerialPort;
  static unsigned char ms_CurrentByte;
  static unsigned char ms_PrevByte;
  static bool ms_bStaticIgnoreKeyReleases;
  static OVSdkDiscreteKeyResp ms_LastResponse;
  static constexpr const char* kDeviceName = "Microsoft Serial Mouse";

 protected:
  void ConfigurePort(OVHwPhySerial& port, const OVSdkSerialPortSettings& settings) override;
  wxString OpenFailureMessage() const override;
  void ResetLineState() override;

 private:
  // The button to report next (left first), releases dropped when they are ignored; 0 for none.
  static unsigned char NextChange();
  // Reads everything the mouse sent and takes its last buttons as reported; false when it is gone.
  static bool TakeButtonsAsReported();

  static double ms_CurrentByteTime;  // when the current buttons were read
};

class OV_SDK_API MSMouseGUILogic : public SerialBoxGUILogic {
 public:
  using SerialBoxGUILogic::SerialBoxGUILogic;
};

}  // namespace OrvaneSDK
