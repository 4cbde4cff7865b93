#pragma once
// Base of every input plug-in. Slots 17 to 40 follow those of OVSdkBase.
#include "OrvaneSDK/OVSdkBase.h"
#include "OrvaneSDK/OVSdkResponse.h"

namespace OrvaneSDK {

// Polled by the run engine while it waits for responses; true when a response is ready.
typedef bool (*InputDetectedFunction)(RAII_InputDetectionForCyclingOverAllDevices* context);
typedef boost::function<void(wxString, OVSdkBaseResponse*)> AddResponseFunction;

class OV_SDK_API OVSdkInputPlugin : public OVSdkBase {
 public:
  OVSdkInputPlugin();
  ~OVSdkInputPlugin() override;

  int OnEndExperiment() override;

  virtual void GetShortString(wxString& text) const = 0;         // 17
  virtual bool AttachInputPluginSplashPanel(wxWindow* parent) {  // 18
    (void)parent;
    return false;
  }
  virtual bool StringInputWantsToStealTheMouseNow() const { return false; }                       // 19
  virtual boost::shared_ptr<OVSdkBaseResponse> CreateNewResponse() const;                         // 20
  virtual const OVSdkDiscreteKeySettings& GetConstReferenceToKeypressKeyreleaseSettings() const;  // 21
  virtual wxString GetAdditionalFieldHeader(int field, int inputNumber) const;                    // 22
  virtual InputDetectedFunction GetIsInputDetectedFunctionPtr() const;                            // 23
  virtual int GetNumberOfResponseAdditionalFields() const;                                        // 24
  // Non-zero when this input cannot be used together with the plug-in `plugInID`.
  virtual int HasResponseConflicts(int plugInID) const;  // 25
  virtual wxString GetResponseAdditionalField(const OVSdkBaseResponse& response,
                                              int field) const;  // 26
  virtual int LastDitchSettingsRecoveryOrWarningsPreExperimentRun_UseWithCaution(
      boost::shared_ptr<Interface_DREForPlugins> dre);                      // 27
  virtual void LearnTheTrialNameString(const TrialInfoNecessities& trial);  // 28
  // The detected response, stamped with the run timer's time in `time`.
  virtual boost::shared_ptr<OVSdkBaseResponse> OnGetCompleteResponse(
      int& time, boost::shared_ptr<Interface_DREForPlugins> dre);                                           // 29
  virtual int CreateDefaultResponses(AddResponseFunction add);                                              // 30
  virtual int CreateCorrectiveResponsesToRepairSomethingMissing(AddResponseFunction add) const;             // 31
  virtual boost::shared_ptr<Interface_ParticipantInputWindowHelper> GetParticipantInputWindowHelper() = 0;  // 32
  virtual boost::shared_ptr<Interface_EditResponseWindowHelper> GetEditResponseWindowHelper();              // 33
  virtual bool TheGivenHardwareModelCanBeSelectedForInput(const OVHwBaseModel& model) const;                // 34
  // True when the participant pressed the cancellation key while waiting.
  virtual bool WaitForAllKeysToBeReleased(RAII_InputDetectionForCyclingOverAllDevices* context);  // 35
  virtual void OnFlushInput();                                                                    // 36
  virtual int OnStartTrial(const TrialInfoNecessities& trial);                                    // 37
  virtual int OnStartEventInput();                                                                // 38
  virtual int OnEndTrial();                                                                       // 39
  virtual int OnEndEventInput(bool cancelled);                                                    // 40
  // Whether responses can still be read, one by one, after their event has ended and the next
  // has started its input (not a text typed into the event's own box).
  virtual bool ResponsesOutliveTheirEvent() const { return true; }  // 41
  // Takes every response that reached the machine before now into what the next poll reads.
  virtual void OnTakeWaitingInput() {}  // 42

  // Gives `response` the id of the defined response it matches in the environment, or the
  // id for undefined responses.
  static void SetResponseIDForLastResponse(OVSdkBaseResponse& response, boost::shared_ptr<Interface_DREForPlugins> dre);
  // Whether `response` matches a response defined for the current event (environment of the
  // last OnStartTrial); false outside runs.
  bool CheckIfResponseIsDefined(const OVSdkBaseResponse& response) const;
  // The number of the lowest set bit of `mask` (bit n is line n); -1 when none is set.
  static int GetBitNumber(unsigned mask);

  // A response device that went away mid-run cannot record responses: the input says so here
  // and the host stops the run with the text. The first report after Clear counts.
  static void ReportLostDevice(const wxString& device, const wxString& port);
  static bool GetLostDeviceReport(wxString& text);
  static void ClearLostDeviceReport();

 protected:
  wxString m_TrialName;
  boost::shared_ptr<Interface_DREForPlugins> m_TrialDRE;
};

}  // namespace OrvaneSDK
