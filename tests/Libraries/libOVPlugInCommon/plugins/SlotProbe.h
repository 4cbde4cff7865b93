/*
 * Gives the probe plug-ins a common way to report which virtual function was entered. An override
 * calls PROBE_HIT with its number, ProbeHit stores it, and the caller then reads it back with
 * ProbeLastSlot, which has C linkage and default visibility so that it can be looked up in the
 * built library by its plain name. Only the latest number is kept, so the reading belongs directly
 * after the call under test. PROBE_SDK_BASE_SLOTS goes inside the class body and writes out the
 * overrides common to the probes; its own numbers end at 16, so a class using it continues at 17.
 */
#pragma once
// Each override records its slot number, so a caller that reaches it through the virtual
// table can tell which slot it landed on.
extern "C" __attribute__((visibility("default"))) int ProbeLastSlot();
// Returns its argument so that one expression can both record and answer: return PROBE_HIT(5)
// stores 5 and hands 5 to the caller. In an override returning bool the same expression gives
// true, since the slots in use are all nonzero.
int ProbeHit(int slot);

// Two of the shared overrides below answer with something other than their slot. GetPlugInID
// records 7 but returns the id given to the macro, for instance 9002, so that each probe keeps its
// own identity. GetString records 8, then supplies a name for kStrDisplayName and passes other ids
// to OVSdkBase::GetString; the qualified name makes that a direct call, which does not go through
// the table again.
#define PROBE_HIT(slot) ProbeHit(slot)

// Overrides of the OVSdkBase slots 2 to 16, shared by every probe plug-in.
#define PROBE_SDK_BASE_SLOTS(pluginId)                                                               \
  int Init() override { return PROBE_HIT(2); }                                                       \
  int DeInit() override { return PROBE_HIT(3); }                                                     \
  OrvaneSDK::Interface_DynamicPluginSettingsManager* SettingsManager() override {                    \
    PROBE_HIT(4);                                                                                    \
    return nullptr;                                                                                  \
  }                                                                                                  \
  int GetHwDevicePlugInID(int) const override { return PROBE_HIT(5); }                               \
  OrvaneSDK::OVHwBaseDevice* GetHwDevicePtr() const override {                                       \
    PROBE_HIT(6);                                                                                    \
    return nullptr;                                                                                  \
  }                                                                                                  \
  int GetPlugInID() const override {                                                                 \
    PROBE_HIT(7);                                                                                    \
    return pluginId;                                                                                 \
  }                                                                                                  \
  bool GetString(int id, wxString& text) const override {                                            \
    PROBE_HIT(8);                                                                                    \
    if (id == OrvaneSDK::kStrDisplayName) {                                                          \
      text = "Slot Probe";                                                                           \
      return true;                                                                                   \
    }                                                                                                \
    return OrvaneSDK::OVSdkBase::GetString(id, text);                                                \
  }                                                                                                  \
  bool NeedsPlugInID(int) const override { return PROBE_HIT(9); }                                    \
  int OnEndExperiment() override { return PROBE_HIT(10); }                                           \
  int OnStartExperiment(OrvaneSDK::RunningExperimentNecessities&) override { return PROBE_HIT(11); } \
  void SetHwDevicePtr(OrvaneSDK::OVHwBaseDevice*, int) override { PROBE_HIT(12); }                   \
  void SetPlugInInfoObject(const OrvaneSDK::OVSdkPlugInInfo*) override { PROBE_HIT(13); }            \
  const OrvaneSDK::OVSdkPlugInInfo* GetPlugInInfoObject() const override {                           \
    PROBE_HIT(14);                                                                                   \
    return nullptr;                                                                                  \
  }                                                                                                  \
  bool PluginHasBeenConvertedTo_NON_xrc() const override { return PROBE_HIT(15); }                   \
  wxWindow* FactoryFunction_GetNewEventPluginConfigPanel(wxWindow*) const override {                 \
    PROBE_HIT(16);                                                                                   \
    return nullptr;                                                                                  \
  }
