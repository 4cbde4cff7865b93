// An input plug-in whose every virtual operation records its slot.
#include "OrvaneSDK/OVSdkInputPlugin.h"
#include "SlotProbe.h"

namespace OrvaneSDK {

// Answers calls made through the input plug-in's virtual table with the number of the entry they
// arrived on. The shared macro supplies slots 2 to 16 and the overrides here continue from 17 to
// 40, each passing its number to ProbeHit, which keeps the latest one for ProbeLastSlot. The
// numbers are written by hand: the compiler checks the signatures through override but not the
// numbers, so a change to the order of the base class's virtual functions needs the same change
// here.
class ProbeInputPlugin : public OVSdkInputPlugin {
 public:
  PROBE_SDK_BASE_SLOTS(9002)
  void GetShortString(wxString&) const override { PROBE_HIT(17); }
  // A bool cannot carry the slot: 18 converts to true, as does any nonzero number, so only
  // ProbeLastSlot tells this entry from the next.
  bool AttachInputPluginSplashPanel(wxWindow*) override { return PROBE_HIT(18); }
  bool StringInputWantsToStealTheMouseNow() const override { return PROBE_HIT(19); }
  boost::shared_ptr<OVSdkBaseResponse> CreateNewResponse() const override {
    PROBE_HIT(20);
    return {};
  }
  // The result is a reference, so it needs an object that outlives the call; m_Keys is a member
  // for that reason, and the slot can be read only through ProbeLastSlot.
  const OVSdkDiscreteKeySettings& GetConstReferenceToKeypressKeyreleaseSettings() const override {
    PROBE_HIT(21);
    return m_Keys;
  }
  // The slot travels in the text as well: a call landing here yields "22", whatever the two
  // arguments are.
  wxString GetAdditionalFieldHeader(int, int) const override { return wxString::Format("%d", PROBE_HIT(22)); }
  InputDetectedFunction GetIsInputDetectedFunctionPtr() const override {
    PROBE_HIT(23);
    return nullptr;
  }
  int GetNumberOfResponseAdditionalFields() const override { return PROBE_HIT(24); }
  int HasResponseConflicts(int) const override { return PROBE_HIT(25); }
  wxString GetResponseAdditionalField(const OVSdkBaseResponse&, int) const override {
    return wxString::Format("%d", PROBE_HIT(26));
  }
  int LastDitchSettingsRecoveryOrWarningsPreExperimentRun_UseWithCaution(
      boost::shared_ptr<Interface_DREForPlugins>) override {
    return PROBE_HIT(27);
  }
  void LearnTheTrialNameString(const TrialInfoNecessities&) override { PROBE_HIT(28); }
  boost::shared_ptr<OVSdkBaseResponse> OnGetCompleteResponse(int&,
                                                             boost::shared_ptr<Interface_DREForPlugins>) override {
    PROBE_HIT(29);
    return {};
  }
  int CreateDefaultResponses(AddResponseFunction) override { return PROBE_HIT(30); }
  int CreateCorrectiveResponsesToRepairSomethingMissing(AddResponseFunction) const override { return PROBE_HIT(31); }
  boost::shared_ptr<Interface_ParticipantInputWindowHelper> GetParticipantInputWindowHelper() override {
    PROBE_HIT(32);
    return {};
  }
  boost::shared_ptr<Interface_EditResponseWindowHelper> GetEditResponseWindowHelper() override {
    PROBE_HIT(33);
    return {};
  }
  bool TheGivenHardwareModelCanBeSelectedForInput(const OVHwBaseModel&) const override { return PROBE_HIT(34); }
  bool WaitForAllKeysToBeReleased(RAII_InputDetectionForCyclingOverAllDevices*) override { return PROBE_HIT(35); }
  void OnFlushInput() override { PROBE_HIT(36); }
  int OnStartTrial(const TrialInfoNecessities&) override { return PROBE_HIT(37); }
  int OnStartEventInput() override { return PROBE_HIT(38); }
  int OnEndTrial() override { return PROBE_HIT(39); }
  int OnEndEventInput(bool) override { return PROBE_HIT(40); }

 private:
  OVSdkDiscreteKeySettings m_Keys;
};

}  // namespace OrvaneSDK

OV_SDK_DECLARE_PLUGIN(ProbeInputPlugin)
