/*
 * Moves plug-in settings between a plug-in's live settings suite and the versioned bytes an
 * experiment keeps for it. Capturing serializes the current suite into memory, and both store
 * functions build on that. Applying goes the other way, reading the bytes into a separate suite
 * first and handing it to the plug-in only once the read has succeeded. The serial port listing
 * uses the same reader but only inspects the suite and applies nothing.
 */
#include "OVPlugInSettingsStore.h"

#include <wx/datstrm.h>
#include <wx/mstream.h>

#include <set>

#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OrvaneSDK/OVSdkBase.h"
#include "OrvaneSDK/OVSdkInputPlugin.h"
#include "OrvaneSDK/OVHwPhySerial.h"
#include "OrvaneSDK/OVSdkSettings.h"

namespace Orvane {

// Returns false for a null plug-in, a missing manager or suite, or a failed save. `data` is
// written only after the save succeeded, so on false it still holds what the caller had in it.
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
  // A suite that writes nothing still counts as captured, with zero bytes; the copy is skipped
  // because there is no buffer to fill.
  if (!data.bytes.empty()) mem.CopyTo(data.bytes.data(), data.bytes.size());
  return true;
}

namespace {

// Stored settings read into a new suite of the manager's kind; null when there is no suite to
// read into, and `ok` false when the bytes could not be read.
boost::shared_ptr<OrvaneSDK::Interface_PlugInSettings> ReadStoredSettings(
    OrvaneSDK::Interface_DynamicPluginSettingsManager& manager, const OVPlugInData& data, int version, bool& ok) {
  ok = true;
  boost::shared_ptr<OrvaneSDK::Interface_PlugInSettings> suite = manager.CreateSettingsSuite();
  if (!suite) return suite;
  wxMemoryInputStream mem(data.bytes.data(), data.bytes.size());
  wxDataInputStream din(mem);
  // A stored format version of 0 falls back to the caller's: with `version` 7, data marked 0 is
  // read as 7 and data marked 5 as 5.
  OrvaneSDK::PlugInSettingsStreamingHelper helper(din, data.formatVersion ? data.formatVersion : version);
  ok = suite->OnLoadFromFile(&helper);
  // A half-read suite is dropped here, so callers never see partly loaded settings.
  return ok ? suite : boost::shared_ptr<OrvaneSDK::Interface_PlugInSettings>();
}

// The port of a plug-in's settings (those stored, else its current ones), if they name one.
void AddSerialPort(OrvaneSDK::OVSdkBase* plugin, const OVPlugInData* stored,
                   std::vector<OrvaneSDK::OVHwPortInUse>& ports) {
  OrvaneSDK::Interface_DynamicPluginSettingsManager* manager = plugin ? plugin->SettingsManager() : nullptr;
  if (!manager) return;
  bool ok = true;
  boost::shared_ptr<OrvaneSDK::Interface_PlugInSettings> suite =
      stored && !stored->empty() ? ReadStoredSettings(*manager, *stored, OVExperiment::kFormatVersion, ok)
                                 : manager->GetCurrentSettingsSuite();
  // `ok` needs no check: a failed read leaves `suite` null, and the cast then yields null just as
  // it does for settings that are not serial port settings.
  auto* serial = dynamic_cast<OrvaneSDK::OVSdkSerialPortSettings*>(suite.get());
  if (!serial || serial->GetPortConfig().m_PortName.empty()) return;
  ports.push_back({serial->GetPortConfig().m_PortName, plugin->GetHwDevicePlugInID(1)});
}

}  // namespace

// True also covers having nothing to apply; false means only that the stored bytes could not be
// read, and the plug-in's state is then left alone.
bool ApplyStoredSettings(OrvaneSDK::OVSdkBase* plugin, const OVPlugInData* data, int version) {
  OrvaneSDK::Interface_DynamicPluginSettingsManager* manager = plugin ? plugin->SettingsManager() : nullptr;
  if (!manager || !data || data->empty()) return true;
  bool ok = true;
  boost::shared_ptr<OrvaneSDK::Interface_PlugInSettings> suite = ReadStoredSettings(*manager, *data, version, ok);
  if (!ok) return false;
  if (suite) manager->ApplySettingsSuiteToCurrentPluginState(suite);
  return true;
}

std::vector<OrvaneSDK::OVHwPortInUse> SerialPortsOfExperiment(
    const OVExperiment& exp, const std::function<OrvaneSDK::OVSdkBase*(int id)>& event,
    const std::function<OrvaneSDK::OVSdkBase*(int id)>& input) {
  std::vector<OrvaneSDK::OVHwPortInUse> ports;
  // The set makes each plug-in count once however many events it has: ids 4, 9, 4 give lookups for
  // 4 and 9.
  std::set<int32_t> eventPlugIns;
  const OVElementsList& events = *exp.GetElementsList(OVEventType);
  for (unsigned i = 0; i < events.Size(); ++i)
    eventPlugIns.insert(static_cast<const OVEvent*>(events[i])->GetPlugInID());
  for (int32_t id : eventPlugIns)
    if (event) AddSerialPort(event(id), exp.GetPlugInSettings(id), ports);
  // Inputs pass no stored settings, so their ports come from the plug-in's current suite.
  for (int32_t id : exp.GetUsedInputPlugInIDs())
    if (input) AddSerialPort(input(id), nullptr, ports);
  return ports;
}

void StorePlugInSettingsInExperiment(OVExperiment& exp, const std::vector<OrvaneSDK::OVSdkBase*>& devices,
                                     const std::function<OrvaneSDK::OVSdkBase*(int id)>& input) {
  const int version = OVExperiment::kFormatVersion;
  OVPlugInData data;
  // Null devices are harmless, since the capture fails before `d` is dereferenced. After a failed
  // capture the experiment keeps its earlier entry.
  for (OrvaneSDK::OVSdkBase* d : devices)
    if (CapturePlugInSettings(d, version, data)) exp.SetPlugInSettings(d->GetPlugInID(), data);
  for (int32_t id : exp.GetUsedInputPlugInIDs())
    if (OVInputDevice* device = exp.GetInputDevice(id))
      if (input && CapturePlugInSettings(input(id), version, data)) device->SetSettingsData(data);
}

// True means the experiment now holds the plug-in's current settings, whether or not anything had
// to be written.
bool KeepChangedPlugInSettings(OVExperiment& exp, OrvaneSDK::OVSdkBase& plugin) {
  OVPlugInData data;
  if (!CapturePlugInSettings(&plugin, OVExperiment::kFormatVersion, data)) return false;
  // Settings confirmed as they were are no change: the experiment stays unmodified.
  if (dynamic_cast<OrvaneSDK::OVSdkInputPlugin*>(&plugin)) {
    OVInputDevice* device = exp.GetInputDevice(plugin.GetPlugInID());
    if (!device) return false;  // an input this experiment does not use
    // Only the bytes are compared; a different format version alone is not a change.
    if (device->GetSettingsData().bytes == data.bytes) return true;
    device->SetSettingsData(data);
  } else {
    const OVPlugInData* kept = exp.GetPlugInSettings(plugin.GetPlugInID());
    // With no entry kept yet, the settings count as changed and are stored.
    if (kept && kept->bytes == data.bytes) return true;
    exp.SetPlugInSettings(plugin.GetPlugInID(), data);
  }
  exp.Modify(true);
  return true;
}

}  // namespace Orvane
