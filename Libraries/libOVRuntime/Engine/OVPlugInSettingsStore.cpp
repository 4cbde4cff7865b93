#include "OVPlugInSettingsStore.h"

#include <wx/datstrm.h>
#include <wx/mstream.h>

#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OrvaneSDK/OVSdkBase.h"
#include "OrvaneSDK/OVSdkInputPlugin.h"
#include "OrvaneSDK/OVSdkSettings.h"

namespace Orvane {

bool CapturePlugInSettings(OrvaneSDK::OVSdkBase* plugin, int version, OVPlugInData& data) {
  OrvaneSDK::Interface_DynamicPluginSettingsManager* manager = plugin ? plugin->SettingsManager() : nullptr;
  boost::shared_ptr<OrvaneSDK::Interface_PlugInSettings> current =
      manager ? manager->GetCurrentSettingsSuite() : boost::shared_ptr<OrvaneSDK::Interface_PlugInSettings>();
  if (!current) return false;
  wxMemoryOutputStream mem;
  {
    wxDataOutputStream out(mem);
    if (!current->OnSaveToFile(out)) return false;
  }
  data.formatVersion = version;
  data.bytes.resize(size_t(mem.GetLength()));
  if (!data.bytes.empty()) mem.CopyTo(data.bytes.data(), data.bytes.size());
  return true;
}

bool ApplyStoredSettings(OrvaneSDK::OVSdkBase* plugin, const OVPlugInData* data, int version) {
  OrvaneSDK::Interface_DynamicPluginSettingsManager* manager = plugin ? plugin->SettingsManager() : nullptr;
  if (!manager || !data || data->empty()) return true;
  boost::shared_ptr<OrvaneSDK::Interface_PlugInSettings> suite = manager->CreateSettingsSuite();
  if (!suite) return true;
  wxMemoryInputStream mem(data->bytes.data(), data->bytes.size());
  wxDataInputStream din(mem);
  OrvaneSDK::PlugInSettingsStreamingHelper helper(din, data->formatVersion ? data->formatVersion : version);
  if (!suite->OnLoadFromFile(&helper)) return false;
  manager->ApplySettingsSuiteToCurrentPluginState(suite);
  return true;
}

void StorePlugInSettingsInExperiment(OVExperiment& exp, const std::vector<OrvaneSDK::OVSdkBase*>& devices,
                                     const std::function<OrvaneSDK::OVSdkBase*(int id)>& input) {
  const int version = OVExperiment::kFormatVersion;
  OVPlugInData data;
  for (OrvaneSDK::OVSdkBase* d : devices)
    if (CapturePlugInSettings(d, version, data)) exp.SetPlugInSettings(d->GetPlugInID(), data);
  for (int32_t id : exp.GetUsedInputPlugInIDs())
    if (OVInputDevice* device = exp.GetInputDevice(id))
      if (input && CapturePlugInSettings(input(id), version, data)) device->SetSettingsData(data);
}

bool KeepChangedPlugInSettings(OVExperiment& exp, OrvaneSDK::OVSdkBase& plugin) {
  OVPlugInData data;
  if (!CapturePlugInSettings(&plugin, OVExperiment::kFormatVersion, data)) return false;
  // Settings confirmed as they were are no change: the experiment stays unmodified.
  if (dynamic_cast<OrvaneSDK::OVSdkInputPlugin*>(&plugin)) {
    OVInputDevice* device = exp.GetInputDevice(plugin.GetPlugInID());
    if (!device) return false;  // an input this experiment does not use
    if (device->GetSettingsData().bytes == data.bytes) return true;
    device->SetSettingsData(data);
  } else {
    const OVPlugInData* kept = exp.GetPlugInSettings(plugin.GetPlugInID());
    if (kept && kept->bytes == data.bytes) return true;
    exp.SetPlugInSettings(plugin.GetPlugInID(), data);
  }
  exp.Modify(true);
  return true;
}

}  // namespace Orvane
