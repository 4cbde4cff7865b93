/*
 * Sends event codes by raising, lowering or pulsing output lines while an experiment runs, or once
 * for a preview in the editor. Devices have to be handed over first; preparing an event then
 * matches it to a device by plug-in ID and stores that pointer in the event, and presenting the
 * event writes through it. A preview goes through the same preparation and presentation, wrapped
 * in a start and end of the device. The plug-in object shares its timer, the run's necessities and
 * a flag that limits warnings between these steps.
 */
#include "OVSdkDigitalOutput.h"

#include "DigitalOutputEventPanel.h"
#include "OVSdkDigitalOutputEditorPage.h"

#include "OrvaneSDK/OVHwDevice.h"
#include "OrvaneSDK/OVLog.h"
#include "OrvaneSDK/OVResourceHelper.h"
#include "OrvaneSDK/OVTimer.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace OrvaneSDK {

OVSdkDigitalOutput::OVSdkDigitalOutput() = default;
OVSdkDigitalOutput::~OVSdkDigitalOutput() = default;

int OVSdkDigitalOutput::GetHwDevicePlugInID(int) const { return -2; }

bool OVSdkDigitalOutput::GetString(int id, wxString& text) const {
  if (id == kStrDisplayName) {
    text = _("Digital Output");
    return true;
  }
  return OVSdkEventPlugin::GetString(id, text);
}

int OVSdkDigitalOutput::OnStartExperiment(RunningExperimentNecessities& necessities) {
  m_pTimer = Orvane::OVTimer::GetTimer();
  // Only the address is kept, so the caller's object must outlive the run. A non-null pointer also
  // tells OnPreviewEvent that it need not create necessities of its own.
  m_pNecessities = &necessities;
  return OVSdkEventPlugin::OnStartExperiment(necessities);
}

int OVSdkDigitalOutput::OnEndExperiment() {
  m_pNecessities = nullptr;
  return OVSdkEventPlugin::OnEndExperiment();
}

// Devices are handed over at load and again before each run; each is kept once.
void OVSdkDigitalOutput::SetHwDevicePtr(OVHwBaseDevice* device, int) {
  // Null is dropped here, which is why the loops over m_Devices dereference their entries without
  // a check.
  if (device && std::find(m_Devices.begin(), m_Devices.end(), device) == m_Devices.end()) m_Devices.push_back(device);
}

wxWindow* OVSdkDigitalOutput::FactoryFunction_GetNewEventPluginConfigPanel(wxWindow* parent) const {
  return new DigitalOutputEventPanel(parent, 10000);
}

OVSdkEventInstance* OVSdkDigitalOutput::CreateNewEventObject() {
  OVSdkDigitalOutObject* e = new OVSdkDigitalOutObject;
  // The owner is set at once because the editor page's OnPreview asks an event for its owner to
  // create the copy it previews.
  e->SetOwnerPlugInPtr(this);
  return e;
}

OVSdkBaseEditorPage* OVSdkDigitalOutput::CreatePropertyPage(OVSdkBaseEditorPageHost* host) {
  return new OVSdkDigitalOutputEditorPage(host, *this);
}

void OVSdkDigitalOutput::GetPreviewInfoImageStrings(wxString* path, wxString* name) {
  const wxString file = "preview_info_digout.jpg";
  if (name) *name = file;
  if (path) *path = OVResourceHelper::FindPath_SharedSupport_OrWin32Substitute(file);
}

// Models are compared by ID, not by address, and the first device with a match wins. The walk over
// a device's models ends at the first index that gives null.
OVHwBaseDevice* OVSdkDigitalOutput::GetParentHwDevice(const OVHwBaseModel& model) {
  for (OVHwBaseDevice* d : m_Devices)
    for (unsigned i = 0; OVHwBaseModel* m = d->GetModelPtrByIndex(i); ++i)
      if (m->GetID() == model.GetID()) return d;
  return nullptr;
}

int OVSdkDigitalOutput::OnPreStartExperiment(OVSdkEventInstance& instance, int n) {
  // Shared by every event and run: event numbers rise within a run, so a number not above
  // the last one marks the first event of a new run.
  static uint32_t previous_event_num = 0xFFFFFFFFu;
  static int32_t digout_events_counter = 0;
  // Cleared while events are prepared, so the coming run can report a value that is too large once
  // more.
  m_Warned = false;
  auto* event = dynamic_cast<OVSdkDigitalOutObject*>(&instance);
  const int required = instance.GetRequiredHwPlugInID();
  // An event that asks for device 3101 is served by the plug-in with the ID kKvdDevicePlugInID;
  // other IDs are looked up unchanged.
  const int wanted = required == kPulsegateDeviceID ? OVSdkDigitalOutObject::kKvdDevicePlugInID : required;
  OVHwBaseDevice* device = nullptr;
  for (OVHwBaseDevice* d : m_Devices)
    if (d->GetPlugInID() == wanted) {
      device = d;
      break;
    }
  // This path leaves both statics alone, so an event that fails here does not use up a usage
  // number.
  if (!device || !event) {
    wxLogError("Unable to connect to hardware device for event \"%s\".", instance.GetEventName());
    return -1;
  }
  event->m_pDevice = device;
  // The start value is the largest uint32_t, so the very first event always counts as a new run.
  // Events 3, 7 and 9 get usage numbers 0, 1 and 2; if 3 comes next, 9 >= 3 clears the list and it
  // gets 0 again.
  if (previous_event_num >= uint32_t(n)) {
    device->ClearDeviceUsageInfo();
    digout_events_counter = 0;
  }
  device->SetDeviceUsageInfo(int(event->m_ModelID), event->m_Port, wxString(), digout_events_counter);
  ++digout_events_counter;
  previous_event_num = uint32_t(n);
  return 0;
}

// Returns 0 on every path, also without a device or an open connection. A pulse train blocks the
// caller until its last pulse has been lowered.
int OVSdkDigitalOutput::OnPresentEvent(Interface_EventInstanceForRuntime& instance) {
  auto* event = dynamic_cast<OVSdkDigitalOutObject*>(&instance);
  if (!event) return 0;
  Orvane::OVTimer* timer = m_pTimer ? m_pTimer : Orvane::OVTimer::GetTimer();
  const int lines = event->GetLineCount();
  // With 8 lines the largest value that fits is 2^8 - 1 = 255, so 256 is reported. The value is
  // still sent afterwards.
  if (!m_Warned && double(int(event->m_Value)) > std::pow(2.0, lines) - 1) {
    m_Warned = true;
    OVHwBaseModel* model = event->m_pDevice ? event->m_pDevice->GetModelPtrByID(event->m_ModelID) : nullptr;
    const wxString name = model ? model->GetName() : wxString::Format("device model %u", event->m_ModelID);
    wxLogError("The %s supports up to %d output lines. Event \"%s\" is trying to use more than %d lines.", name, lines,
               event->GetEventName(), lines);
  }
  OVHwBaseDevice* device = event->m_pDevice;
  if (!device) return 0;
  const int connection = device->FindOpenConnectionIndex(event->m_ModelID);
  if (connection < 0) return 0;
  // Used by the raise and lower actions only; a pulse passes true whatever the event says about
  // the remaining lines.
  const bool keepOthers = event->m_RemainingLines == OVSdkDigitalOutObject::kRemainingKeep;
  const unsigned value = event->m_Value;
  const int port = event->m_Port;
  if (event->m_Action == OVSdkDigitalOutObject::kLowerLines) {
    OVLogUserDebug("\t\t\t\t\tLowering Lines");
    device->ClearDigitalOutputLines(connection, port, value, keepOthers);
    return 0;
  }
  if (event->m_Action == OVSdkDigitalOutObject::kRaiseLines) {
    OVLogUserDebug("\t\t\t\t\tRaising Lines");
    device->SetDigitalOutputLines(connection, port, value, keepOthers);
    return 0;
  }
  OVLogUserDebug("\t\t\t\t\tGenerating Pulse");
  // Deadlines on the exact run time: whole milliseconds would cut a pulse short by up to one.
  const double poll = double(0.1f);
  for (int i = 0; i < event->m_RepeatCount; ++i) {
    // The end is fixed before the write, so the time the write takes is part of the pulse. A pulse
    // of 10 begun at 500.0 is lowered once the timer reaches 510.0, even if raising took 0.3.
    const double end = timer->GetElapsedTimeExact() + event->m_PulseDuration;
    OVLogUserDebug("\t\t\t\t\t\tRaising Lines");
    if (!device->SetDigitalOutputLines(connection, port, value, true)) return 0;
    while (end > timer->GetElapsedTimeExact()) timer->BlockIfNecessary(poll);
    // The gap likewise counts from just before the lines are lowered.
    const double next = timer->GetElapsedTimeExact() + event->m_PulseInterval;
    OVLogUserDebug("\t\t\t\t\t\tLowering Lines");
    const bool ok = device->ClearDigitalOutputLines(connection, port, value, true);
    // No gap follows the last pulse: three repeats give three pulses and two gaps. A failed write
    // also ends the train.
    if (i == event->m_RepeatCount - 1 || !ok) break;
    if (event->m_PulseInterval >= 2)
      while (next > timer->GetElapsedTimeExact()) timer->BlockIfNecessary(poll);
  }
  return 0;
}

int OVSdkDigitalOutput::OnPreviewEvent(Interface_EventInstanceForRuntime& instance) {
  auto* event = dynamic_cast<OVSdkDigitalOutObject*>(&instance);
  if (!event) return 0;
  const int required = event->GetRequiredHwPlugInID();
  OVHwBaseDevice* device = nullptr;
  for (OVHwBaseDevice* d : m_Devices)
    if (d->GetPlugInID() == required) {
      device = d;
      break;
    }
  if (!device) {
    wxLogError(_("Orvane was unable to test the Digital Output event, probably because no device was specified or the "
                 "device is no longer installed on this computer. (device ID = %d)"),
               required);
    return 0;
  }
  std::unique_ptr<RunningExperimentNecessities> temporary;
  // Without a running experiment a temporary object stands in, and it must stay alive until the
  // device has been ended below.
  if (!m_pNecessities) {
    temporary.reset(new RunningExperimentNecessities());
    m_pNecessities = temporary.get();
  }
  event->m_pDevice = device;
  // Number 0 is never above the previous one, so a preview always starts a fresh usage list.
  OnPreStartExperiment(*event, 0);
  RunningExperimentNecessities& necessities = *m_pNecessities;
  if (device->OnStartExperiment(necessities) == 0) {
    OnStartExperiment(necessities);
    Orvane::OVTimer::GetTimer()->Start();
    OnPresentEvent(*event);
    Orvane::OVTimer::GetTimer()->Stop();
    OnEndExperiment();
  }
  device->OnEndExperiment();
  // OnEndExperiment clears the pointer only if the device started; this covers the other path,
  // before the temporary object is destroyed.
  if (temporary) m_pNecessities = nullptr;
  return 0;
}

}  // namespace OrvaneSDK
