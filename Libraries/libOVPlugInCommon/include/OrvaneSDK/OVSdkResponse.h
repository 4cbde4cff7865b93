#pragma once
// Responses made by input plug-ins, their key settings and the window helpers of the editor.
#include "OrvaneSDK/OVSdkSettings.h"

#include <cstdint>

namespace OrvaneSDK {

class OV_SDK_API OVSdkBaseResponse {
 public:
  OVSdkBaseResponse();
  virtual ~OVSdkBaseResponse();
  virtual OVSdkBaseResponse* Clone() const;
  virtual ResponseType::OVRespType GetRespType() const { return m_RespType; }
  virtual void SetRespType(ResponseType::OVRespType type) { m_RespType = type; }
  // Whether this response stands for the same participant action as `defined` (a response
  // defined for an event): same input, key code and port, and the same type unless either
  // is undefined.
  virtual bool Matches(const OVSdkBaseResponse& defined) const;
  virtual bool OnLoadFromFile(int version, wxDataInputStream& in);
  virtual bool OnSaveToFile(wxDataOutputStream& out) const;

  // The model's id for a response that matches no defined response.
  static int GetUniqueIdForUndefined();

  int GetResponseID() const { return m_ResponseID; }
  void SetResponseID(int id) { m_ResponseID = id; }
  int GetInputPlugInID() const { return m_InputPlugInID; }
  void SetInputPlugInID(int id) { m_InputPlugInID = id; }
  uint16_t GetKeyCode() const { return m_KeyCode; }
  void SetKeyCode(uint16_t code) { m_KeyCode = code; }
  uint16_t GetPort() const { return m_Port; }
  void SetPort(uint16_t port) { m_Port = port; }
  // Run-timer time at which the participant acted (ms, with its fraction), for inputs that know
  // it more finely than the whole milliseconds of OnGetCompleteResponse; negative when not.
  double GetEventTimeExact() const { return m_EventTimeExact; }
  void SetEventTimeExact(double ms) { m_EventTimeExact = ms; }

 protected:
  ResponseType::OVRespType m_RespType = ResponseType::kPress;
  int m_ResponseID;
  int m_InputPlugInID = 0;
  uint16_t m_KeyCode = 0;
  uint16_t m_Port = 0;
  double m_EventTimeExact = -1;
};

// A key or button of a response device (keys, pads, boxes).
class OV_SDK_API OVSdkDiscreteKeyResp : public OVSdkBaseResponse {
 public:
  // `detection`: the response is the one a detection routine fills (rather than a defined one).
  explicit OVSdkDiscreteKeyResp(bool detection = false);
  OVSdkBaseResponse* Clone() const override;
  void ResetToDiscreteKeyDefaults();
  bool IsDetectionResponse() const { return m_Detection; }

 private:
  bool m_Detection;
};

// Key-press settings of an input: whether releases count, whether only responses defined for
// the event count, whether the key goes into the data file.
class OV_SDK_API OVSdkDiscreteKeySettings : public Interface_PlugInSettings {
 public:
  OVSdkDiscreteKeySettings();
  bool OnLoadFromFile(PlugInSettingsStreamingHelper* helper) override;
  bool OnSaveToFile(wxDataOutputStream& out) override;

  bool m_IgnoreReleases = true;
  bool m_OnlyDefinedResponses = false;
  bool m_KeyInData = false;
};

class OV_SDK_API Interface_ParticipantInputWindowHelper {
 public:
  virtual ~Interface_ParticipantInputWindowHelper() = default;
  // Reads the plug-in's settings fields from the window; false refuses the OK.
  virtual bool ApplyWindowValuesToInputPlugin(const wxWindow& window) = 0;
  virtual void ConfigureWindowUsingCurrentPluginState(wxWindow& window) = 0;
};

class OV_SDK_API Interface_EditResponseWindowHelper {
 public:
  virtual ~Interface_EditResponseWindowHelper() = default;
  virtual bool ApplyWindowValuesToResponseObject(const wxWindow& window, OVSdkBaseResponse& response) = 0;
  virtual void ConfigureWindowUsingCurrentResponseState(wxWindow& window, const OVSdkBaseResponse& response) = 0;
};

class MousePressHelper;

// The context of one pass of response detection over all inputs of an event.
class OV_SDK_API RAII_InputDetectionForCyclingOverAllDevices {
 public:
  explicit RAII_InputDetectionForCyclingOverAllDevices(
      boost::shared_ptr<Interface_DREForPlugins> dre = boost::shared_ptr<Interface_DREForPlugins>(),
      bool leadingFlag = false, MousePressHelper* mouse = nullptr)
      : m_LeadingFlag(leadingFlag), m_DRE(dre), m_pMouse(mouse) {}
  virtual ~RAII_InputDetectionForCyclingOverAllDevices() = default;
  boost::shared_ptr<Interface_DREForPlugins> GetDRE() const { return m_DRE; }
  // Set by the host when it wants an input that collects over time to finish what it has.
  bool GetLeadingFlag() const { return m_LeadingFlag; }
  // The mouse presses of this pass (null when the host offers none).
  MousePressHelper* GetMousePressHelper() const { return m_pMouse; }

 private:
  bool m_LeadingFlag;
  boost::shared_ptr<Interface_DREForPlugins> m_DRE;
  MousePressHelper* m_pMouse;
};

}  // namespace OrvaneSDK
