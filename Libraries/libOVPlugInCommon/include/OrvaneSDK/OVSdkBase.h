#pragma once
// The root of every plug-in class. The order of the virtual members is the binary contract
// between the host and plug-ins built separately: never reorder, insert or remove one.
#include "OrvaneSDK/OVSdkAbi.h"
#include "OrvaneSDK/OVSdkTypes.h"

namespace OrvaneSDK {

class OV_SDK_API OVSdkBase {
 public:
  OVSdkBase();
  OVSdkBase(const OVSdkBase&) = delete;
  OVSdkBase& operator=(const OVSdkBase&) = delete;

  virtual ~OVSdkBase();                                                                     // 0, 1
  virtual int Init();                                                                       // 2
  virtual int DeInit();                                                                     // 3
  virtual Interface_DynamicPluginSettingsManager* SettingsManager();                        // 4
  virtual int GetHwDevicePlugInID(int n) const;                                             // 5
  virtual OVHwBaseDevice* GetHwDevicePtr() const { return m_pHwDevice; }                    // 6
  virtual int GetPlugInID() const = 0;                                                      // 7
  virtual bool GetString(int id, wxString& text) const;                                     // 8
  virtual bool NeedsPlugInID(int id) const;                                                 // 9
  virtual int OnEndExperiment();                                                            // 10
  virtual int OnStartExperiment(RunningExperimentNecessities& necessities);                 // 11
  virtual void SetHwDevicePtr(OVHwBaseDevice* device, int n);                               // 12
  virtual void SetPlugInInfoObject(const OVSdkPlugInInfo* info);                            // 13
  virtual const OVSdkPlugInInfo* GetPlugInInfoObject() const;                               // 14
  virtual bool PluginHasBeenConvertedTo_NON_xrc() const { return false; }                   // 15
  virtual wxWindow* FactoryFunction_GetNewEventPluginConfigPanel(wxWindow* parent) const {  // 16
    (void)parent;
    return nullptr;
  }

 protected:
  OVHwBaseDevice* m_pHwDevice = nullptr;  // not owned
  const OVSdkPlugInInfo* m_pPlugInInfo = nullptr;
  bool m_Initialized = false;
};

}  // namespace OrvaneSDK

// The frame of a plug-in file: its interface tag and one static object of the plug-in class,
// reached through the one exported C function. Use once per plug-in library, at namespace scope.
#define OV_SDK_DECLARE_PLUGIN(PlugInClass)                                                      \
  OV_SDK_EXPORT_ABI_TAG()                                                                       \
  namespace OrvaneSDK {                                                                         \
  static PlugInClass my_dll;                                                                    \
  }                                                                                             \
  extern "C" __attribute__((visibility("default"))) OrvaneSDK::OVSdkBase* OVSdkGetObjectPtr() { \
    return &OrvaneSDK::my_dll;                                                                  \
  }
