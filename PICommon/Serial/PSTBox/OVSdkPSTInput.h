#pragma once
// in-PSTBox: the PST serial response box (id 2230). The box reports the state of its lines as
// bytes; each change of a line is a press or a release with the line's number as key code.
#include "OVSdkSerialBoxInput.h"

namespace OrvaneSDK {

class OV_SDK_API OVSdkPSTInput : public OVSdkSerialBoxInput {
 public:
  enum { kPlugInID = 2230 };
  typedef SettingsManagerWithTypeCheckAssertionAndIDNum<OVSdkSerialPortSettings, kPlugInID> SettingsMgr;

  OVSdkPSTInput();
  ~OVSdkPSTInput() override;

  int GetPlugInID() const override { return kPlugInID; }
  bool GetString(int id, wxString& text) const override;
  void GetShortString(wxString& text) const override;
  InputDetectedFunction GetIsInputDetectedFunctionPtr() const override;
  boost::shared_ptr<OVSdkBaseResponse> OnGetCompleteResponse(int& time,
                                                             boost::shared_ptr<Interface_DREForPlugins> dre) override;
  int CreateDefaultResponses(AddResponseFunction add) override;
  bool WaitForAllKeysToBeReleased(RAII_InputDetectionForCyclingOverAllDevices* context) override;
  void OnFlushInput() override;
  wxString DeviceName() const override { return "PST Serial Response Box"; }
  bool HasSpeedChoice() const override { return true; }
  bool ReadsAsBytesCome() const override { return true; }

  // Takes the box's bytes in order and reports the lowest changed line of the first state that
  // differs from the reported one; further changes stay for the next polls.
  static bool IsResponseBoxInputFound(RAII_InputDetectionForCyclingOverAllDevices* detection);

  static OVSdkPSTInput* ms_Self;
  static OVHwPhySerial ms_SerialPort;
  static unsigned char ms_CurrentByte;
  static unsigned char ms_PrevByte;
  static bool ms_bStaticIgnoreKeyReleases;
  static OVSdkDiscreteKeyResp ms_LastResponse;

 protected:
  void ConfigurePort(OVHwPhySerial& port, const OVSdkSerialPortSettings& settings) override;
  void OnPortOpened(OVHwPhySerial& port) override;
  wxString OpenFailureMessage() const override;
  void ResetLineState() override;

 private:
  // Reads everything the box sent and takes its last state as reported; false when the box is gone.
  static bool TakeLinesAsReported();

  static PendingBytes ms_Pending;     // bytes read but not yet taken
  static double ms_CurrentByteTime;  // when the current state was read
};

class OV_SDK_API PSTInputGUILogic : public SerialBoxGUILogic {
 public:
  using SerialBoxGUILogic::SerialBoxGUILogic;
};

}  // namespace OrvaneSDK
