/*
 * Finds, opens and configures KVD serial devices, and owns the connection objects it creates for
 * them. A search probes the serial ports at several baud rates, switches a device to KVD mode if
 * allowed, and compares its product and model numbers with the wanted models. Open repeats that
 * comparison before it keeps a connection in m_CreatedConnections, where later calls find it by
 * model ID. For output events, the models gathered by SetDeviceUsageInfo are searched for, opened
 * and configured at experiment start, and everything is closed and deleted at the end. The
 * accessory settings are shared through one static manager, which reaches the current device
 * through ms_Self.
 */
#include "OrvaneSDK/OVResourceHelper.h"
#include "OVHwKvdDevice.h"

#include "ProgressDlgWrapper.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/utils.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cstring>

#include "OrvaneSDK/OVSdkQuestions.h"

namespace OrvaneSDK {

// Set by the constructor and cleared by the destructor only if it still points to that object, so
// destroying an older device does not detach a newer one.
OVHwKvdDevice* OVHwKvdDevice::ms_Self = nullptr;

namespace {
// Used for the temporary probes of AutoDetect; connections built by Open take the delay from their
// model instead.
constexpr double kProbeInterByteDelay = 1.5;

wxWindow* FindNamed(wxWindow* window, const char* name) {
  return window ? window->FindWindow(wxXmlResource::GetXRCID(name)) : nullptr;
}

// The search's own controls in the window that started it: disabled button, visible text.
void ShowSearching(wxWindow* window, bool searching) {
  // A search at experiment start has no window, so there is nothing to update.
  if (!window) return;
  if (wxWindow* b = FindNamed(window, "btn_auto_detect")) b->Enable(!searching);
  if (wxWindow* t = FindNamed(window, "text_searching")) {
    t->Show(searching);
    if (t->GetParent()) t->GetParent()->Layout();
  }
  // The search blocks the event loop, so pending events are handled now to let the disabled button
  // and the text appear.
  if (searching) wxSafeYield(window);
}
}  // namespace

// A given folder replaces the usual place of the model files; the file pattern is the same in both
// cases.
OVHwKvdDevice::OVHwKvdDevice(const wxString& folder) {
  if (!folder.empty())
    LoadModelsFromConfigFileOverrideFolder(folder, "KVD *.devconfig");
  else
    LoadModelsFromConfigFile("KVD *.devconfig");
  ms_Self = this;
}

OVHwKvdDevice::~OVHwKvdDevice() {
  for (OVHwPhyKvd* c : m_CreatedConnections) delete c;
  if (ms_Self == this) ms_Self = nullptr;
}

// The manager is created on first use and never deleted, so it stays usable during shutdown. Its
// callback looks up ms_Self when it runs rather than holding a device, and does nothing while no
// device exists.
OVHwKvdDevice::SettingsMgr& OVHwKvdDevice::GetSettingsMgr() {
  static SettingsMgr* mgr = new SettingsMgr([] {
    if (ms_Self) ms_Self->ApplyUserSettingsToModelObjects();
  });
  return *mgr;
}

boost::shared_ptr<OVSdkAccessoryConnSettings> OVHwKvdDevice::CurrentSettings() {
  boost::shared_ptr<OVSdkAccessoryConnSettings> s = GetSettingsMgr().GetCurrentSettings();
  if (!s) {  // settings of another type were applied: defaults stand in
    // The defaults are also stored in the manager, so later callers get this same object and edits
    // to it are not lost.
    s.reset(new OVSdkAccessoryConnSettings);
    GetSettingsMgr().m_CurrentSettings = s;
  }
  return s;
}

Interface_DynamicPluginSettingsManager* OVHwKvdDevice::SettingsManager() { return &GetSettingsMgr(); }

// The static pointer keeps the settings alive behind the returned reference. A later call may
// replace it, so callers should not hold the reference across calls.
const OVSdkAccessoryConnSettings& OVHwKvdDevice::GetConstReferenceToAccessorySettings() {
  static boost::shared_ptr<OVSdkAccessoryConnSettings> keep;
  keep = CurrentSettings();
  return *keep;
}

int OVHwKvdDevice::GetHwDevicePlugInID(int n) const { return n == 1 ? kSerialDevicePlugInID : -1; }

bool OVHwKvdDevice::GetString(int id, wxString& text) const {
  if (id == kStrDisplayName) {
    text = _("KVD Devices");
    return true;
  }
  if (id == kStrDeviceMakerName) {
    text = "Tavrel";
    return true;
  }
  return OVHwDeviceT<OVHwPhyKvd>::GetString(id, text);
}

OVHwBaseModel* OVHwKvdDevice::CreateHwModelObject(unsigned id, unsigned, const wxString& name) const {
  return new OVHwKvdModel(id, name);
}

OVHwKvdModel* OVHwKvdDevice::ReturnTargetedKvdModelInfo(unsigned id) const {
  return dynamic_cast<OVHwKvdModel*>(GetModelPtrByID(id));
}

// Connections are matched by the model ID they were built with. The pointer stays owned by this
// device and is invalid after CloseAllConnections.
OVHwPhyKvd* OVHwKvdDevice::FindOpenConnectionPtr(unsigned id) const {
  for (OVHwPhyKvd* c : m_CreatedConnections)
    if (c->GetID() == id) return c;
  return nullptr;
}

// Copies the accessory mode of the models to the flags of their port 0. The input and reflective
// modes clear both direction flags, while output sets one and clears the other, so the two are
// never left set together. An unknown mode is logged and leaves the flags as they were.
void OVHwKvdDevice::ApplyUserSettingsToModelObjects() {
  boost::shared_ptr<OVSdkAccessoryConnSettings> settings = CurrentSettings();
  for (unsigned i = 0; OVHwBaseModel* model = GetModelPtrByIndex(i); ++i) {
    const int mode = settings->GetAccessoryConnectorMode(int(model->GetID()));
    OVHwPort* port = model->GetPortByIndex(0);
    if (!port) continue;
    if (mode == OVSdkAccessoryConnSettings::kModeOldInput || mode == OVSdkAccessoryConnSettings::kModeReflective)
      port->SetFlags(port->GetFlags() & ~unsigned(OVHwPort::kSetUpForOutput | OVHwPort::kSetUpForInput));
    else if (mode == OVSdkAccessoryConnSettings::kModeOutput)
      port->SetFlags((port->GetFlags() | OVHwPort::kSetUpForOutput) & ~unsigned(OVHwPort::kSetUpForInput));
    else
      wxLogError("Invalid setting for accessory connector mode.");
  }
}

// Several events can use one model; listing it once means one search and one opening at experiment
// start.
void OVHwKvdDevice::SetDeviceUsageInfo(int modelID, int, const wxString&, int) {
  if (std::find(m_UsageList.begin(), m_UsageList.end(), modelID) == m_UsageList.end()) m_UsageList.push_back(modelID);
}

void OVHwKvdDevice::ClearDeviceUsageInfo() {
  m_UsageList.clear();
  OVHwDeviceT<OVHwPhyKvd>::ClearDeviceUsageInfo();
}

// Returns false when the connection index has no open connection, and otherwise passes on the
// result of the connection.
bool OVHwKvdDevice::SetDigitalOutputLines(int connection, int, unsigned value, bool keepOthers) {
  OVHwPhyKvd* c = GetOpenConnectionPtr(connection);
  return c && c->SetDigitalOutputLines(value, keepOthers);
}

bool OVHwKvdDevice::ClearDigitalOutputLines(int connection, int, unsigned value, bool keepOthers) {
  OVHwPhyKvd* c = GetOpenConnectionPtr(connection);
  return c && c->ClearDigitalOutputLines(value, keepOthers);
}

bool OVHwKvdDevice::HasSetupDialog(int modelID) const { return modelID != OVHwPhyKvd::kUninvertedModelID; }

// The order matters because AutoDetect tries one rate on all ports before the next rate. A device
// that answers at 115200 is found in the first pass, whichever port it is on.
const std::vector<int>& OVHwKvdDevice::DetectionBaudRates() {
  static const std::vector<int> rates = {115200, 19200, 9600, 57600, 38400};
  return rates;
}

OVHwKvdModel* OVHwKvdDevice::AutoDetect(wxWindow* window, unsigned modelID, const wxString& name, wxString& port,
                                        int& baud, unsigned flags) {
  return AutoDetect(window, std::vector<unsigned>{modelID}, name, port, baud, flags);
}

// Returns the first match, or null after a failure or cancel. The port and baud outputs are
// written only on success, so callers can preset them with a "not found" value.
OVHwKvdModel* OVHwKvdDevice::AutoDetect(wxWindow* window, const std::vector<unsigned>& modelIDs, const wxString& name,
                                        wxString& portOut, int& baudOut, unsigned flags) {
  if (modelIDs.empty()) return nullptr;
  ShowSearching(window, true);
  std::vector<wxString> ports;
  const int portCount = OVHwPhySerial::EnumerateConnections(ports);
  const std::vector<int>& rates = DetectionBaudRates();
  // The range is one step per port and rate, plus one. With 3 ports it is 16, and the last probe
  // reports 4 * 3 + 2 = 14. The factor 5 has to follow the number of entries in
  // DetectionBaudRates.
  Tavrel::ProgressDlgWrapper progress(
      wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME | wxPD_REMAINING_TIME, 500,
      window ? wxGetTopLevelParent(window) : nullptr, _("Auto-Detect"), unsigned(portCount * 5 + 1));
  progress.UpdateTheText(wxString::Format(_("Searching for %s..."), name));
  OVHwKvdModel* found = nullptr;
  bool kvdSeen = false, cancelled = false, probed = false;
  std::vector<wxString> othersPorts;
  // A port whose device was met once is settled for the whole search: a pseudo-terminal answers
  // at every rate, and asking or switching again would only repeat what was answered.
  std::vector<wxString> settled;
  for (size_t b = 0; b < rates.size() && !found && !cancelled; ++b) {
    for (int p = 0; p < portCount && !found; ++p) {
      if (window) {
        progress.UpdateCurrentItem(portCount * int(b) + p);
        if (progress.TheUserCanceled()) {
          cancelled = true;
          break;
        }
      }
      const wxString& port = ports[size_t(p)];
      if (std::find(settled.begin(), settled.end(), port) != settled.end()) continue;
      // A probe would reach the equipment behind another event's or input's port.
      if (OVHwPhySerial::PortIsUsedByAnotherDevice(port, kPlugInID)) {
        // A port in use is met again at every rate, so it is listed only once for the message.
        if (std::find(othersPorts.begin(), othersPorts.end(), port) == othersPorts.end()) othersPorts.push_back(port);
        continue;
      }
      std::vector<unsigned> candidates;
      // A model can rule out a port, and a port that no wanted model accepts is not opened. An ID
      // without a model object does not rule the port out.
      for (unsigned id : modelIDs) {
        OVHwKvdModel* known = ReturnTargetedKvdModelInfo(id);
        if (!known || known->ShouldCheckSerialPort(port)) candidates.push_back(id);
      }
      if (candidates.empty()) continue;
      // One device answers for every candidate model: it is probed, asked and switched once.
      OVHwPhyKvd probe(0, port, rates[b], 'a', kProbeInterByteDelay, 8, 0, 0);
      // A port that cannot be opened is passed over and does not count as probed, which matters
      // for the choice of message below.
      if (probe.Open() != 0) continue;
      probed = true;
      char reply[200];
      probe.PerformKVDCommandThatIgnoresNullBytesInResponse("____c1", 6, reply, sizeof reply, 6);
      if (std::strstr(reply, "_kvd")) {
        kvdSeen = true;
        settled.push_back(port);
        found = DetectAmongModels(window, candidates, name, probe, reply, flags);
      }
      // The probe must let go of the port before returning, because the caller opens the same port
      // with a connection of its own.
      probe.Close();
      if (found) {
        portOut = port;
        baudOut = rates[b];
      }
    }
  }
  // The button and text are restored before any message box, whatever the outcome was.
  ShowSearching(window, false);
  progress.HideAndDestroy();
  // Applies when no port could be probed and at least one was skipped as used elsewhere. "Not
  // found" would mislead here, since nothing was asked.
  if (!found && !cancelled && !probed && !othersPorts.empty()) {
    TellNoPortWasLeft(window, name, othersPorts);
    return nullptr;
  }
  // Needs a window, and is left out after a cancel or when the caller asked for no closing
  // message. The text tells a KVD device that did not match from no answer at all.
  if (!found && !cancelled && !name.empty() && !(flags & kNoClosingMessage) && window) {
    const wxString text =
        kvdSeen ? wxString::Format(_("Orvane found an KVD device attached to this computer but it is either not the "
                                     "\"%s\" or it is not in KVD mode."),
                                   name)
                : wxString::Format(_("Orvane did not find the \"%s\" nor any other KVD device."), name);
    wxMessageBox(text, "Orvane", wxOK | wxICON_INFORMATION, window);
  }
  return found;
}

// Joins the ports with commas, such as "COM3, COM4". Without a window the text goes to the log, so
// a run that starts without one is not held up by a message box.
void OVHwKvdDevice::TellNoPortWasLeft(wxWindow* window, const wxString& name, const std::vector<wxString>& ports) {
  wxString list;
  for (const wxString& port : ports) list += (list.empty() ? "" : ", ") + port;
  const wxString text = wxString::Format(
      _("Orvane did not look for the \"%s\": the only serial ports of this computer (%s) are used by other events or "
        "inputs of this experiment, and a search would send bytes to their equipment."),
      name.empty() ? wxString(_("KVD device")) : name, list);
  if (window)
    wxMessageBox(text, "Orvane", wxOK | wxICON_INFORMATION, window);
  else
    wxLogError("%s", text);
}

OVHwKvdModel* OVHwKvdDevice::OnDetectedKvdDevice(wxWindow* window, unsigned modelID, const wxString& name,
                                                 OVHwPhyKvd& connection, const char* probeReply, unsigned flags) {
  return DetectAmongModels(window, {modelID}, name, connection, probeReply, flags);
}

// Brings the device into KVD mode if the user agrees, reads its product and model numbers, and
// returns the first of `modelIDs` that fits both. Null means a refusal or no match.
OVHwKvdModel* OVHwKvdDevice::DetectAmongModels(wxWindow* window, const std::vector<unsigned>& modelIDs,
                                               const wxString& name, OVHwPhyKvd& connection, const char* probeReply,
                                               unsigned flags) {
  // The mode is the fifth character of the reply: "_kvd0" gives '0', which is KVD mode. A null or
  // shorter reply gives '?', which is handled as another mode.
  const char mode = probeReply && std::strlen(probeReply) >= 5 ? probeReply[4] : '?';
  bool kvdMode = mode == '0';
  if (!kvdMode) {
    // The user is asked before anything changes on the device.
    bool keep = true;
    if (flags & kAskBeforeSwitching)
      keep = OVSdkQuestions::AskYesNo(
          wxString::Format(_("%s was found but it is not in the KVD mode that Orvane needs.\n\nIs it OK for Orvane "
                             "to switch it to KVD mode?"),
                           name),
          window);
    // The second question is asked only after a yes to the first, or when the first was not
    // requested. Either no leaves the switch command unsent.
    if (keep && (flags & kAskIrreversibleSwitch))
      keep = OVSdkQuestions::AskYesNo(
          wxString::Format(_("If Orvane converts %s to KVD mode, it cannot be converted back.  This may prevent its "
                             "use with other programs such as earlier versions of Orvane.\n\nCan Orvane switch it to "
                             "KVD mode anyway?"),
                           name),
          window);
    if (keep) {
      char reply[200];
      // The reply is not examined; the two inquiries below show whether the device now answers as
      // a wanted model.
      connection.SendKVDCommand("c10", 3, reply, sizeof reply, 0);
      kvdMode = true;
    }
  }
  OVHwKvdModel* model = nullptr;
  if (kvdMode) {
    const int product = connection.GetKvdInquiry("_d2", 1);
    const int modelNumber = connection.GetKvdInquiry("_d3", 1);
    for (unsigned id : modelIDs) {
      OVHwKvdModel* m = ReturnTargetedKvdModelInfo(id);
      if (m && int32_t(m->GetProductID()) == product && m->IsConsideredMatchingWithModelId(modelNumber)) {
        model = m;
        break;
      }
    }
  }
  // A matched device stays in KVD mode for use, and one that reported '0' needs no command. For a
  // reported mode '2' the command becomes "c12".
  if (!model && mode != '0') {
    // Back into the mode the device reported, whether or not it was switched.
    const char back[4] = {'c', '1', mode, 0};
    char reply[200];
    connection.SendKVDCommand(back, 3, reply, sizeof reply, 0);
  }
  return model;
}

// Returns a connection index, or -1 if the port is taken, cannot be opened or has another device
// on it. A connection that already exists for the model is reused, and `port` and `baud` are then
// ignored.
int OVHwKvdDevice::Open(OVSdkBase& user, OVHwKvdModel* model, int baud, const wxString& port) {
  if (!model) return -1;
  OVHwPhyKvd* connection = FindOpenConnectionPtr(model->GetID());
  std::unique_ptr<OVHwPhyKvd> built;
  if (!connection) {
    // A remembered port that another event or input uses now is left alone: the caller searches.
    if (OVHwPhySerial::PortIsUsedByAnotherDevice(port, kPlugInID)) return -1;
    // Held by the unique_ptr until the device has been identified, so the early returns below also
    // free a new connection.
    built.reset(
        new OVHwPhyKvd(model->GetID(), port, baud, model->GetOutputCommandChar(), model->GetInterByteDelay(), 8, 0, 0));
    connection = built.get();
  }
  const int index = OVHwDeviceT<OVHwPhyKvd>::Open(user, *connection, true);
  if (index == -1) return -1;
  // A remembered port may have a different device on it by now, so the numbers are checked even
  // though the port opened.
  const int product = connection->GetKvdInquiry("_d2", 1);
  const int modelNumber = connection->GetKvdInquiry("_d3", 1);
  if (int32_t(model->GetProductID()) == product && model->IsConsideredMatchingWithModelId(modelNumber)) {
    // Only a new connection is flushed and handed to the list, which owns it from here on. A
    // reused one is already there and may be in use.
    if (built) {
      built->FlushEx();
      m_CreatedConnections.push_back(built.release());
    }
    return index;
  }
  // Closed while the object still exists; a newly built connection is then destroyed on return.
  Close(index, user, true);
  return -1;
}

// Sends the commands that fit the accessory mode of the model. The result is 0 even for a null
// model or one without a connection, so it cannot be used to check that the device was set.
int OVHwKvdDevice::ConfigureKvdDevice(OVHwKvdModel* model) {
  OVHwPhyKvd* connection = model ? FindOpenConnectionPtr(model->GetID()) : nullptr;
  if (!connection) return 0;
  char reply[20];
  const int mode = CurrentSettings()->GetAccessoryConnectorMode(int(model->GetID()));
  if (mode == OVSdkAccessoryConnSettings::kModeReflective || mode == OVSdkAccessoryConnSettings::kModeOldInput) {
    connection->SendKVDCommand("a11", 3, reply, sizeof reply, 0);
  } else {
    // Modes other than the two above are handled as output. The lines are cleared last, after both
    // mode commands, so that output starts from a known state.
    connection->SendKVDCommand("a10", 3, reply, sizeof reply, 0);
    connection->SendKVDCommand("a01", 3, reply, sizeof reply, 0);
    connection->ClearDigitalOutputLines(0xFF, true);
  }
  return 0;
}

// No window is passed, so the search cannot be cancelled and shows no closing message, but the
// user is still asked before a mode switch. The first model that fails ends the loop. With no
// models in use, only the base start runs.
int OVHwKvdDevice::OnStartExperiment(RunningExperimentNecessities& necessities) {
  int result = 0;
  for (int id : std::vector<int>(m_UsageList)) {
    OVHwKvdModel* model = ReturnTargetedKvdModelInfo(unsigned(id));
    wxString port;
    int baud = 0;
    OVHwKvdModel* found = model ? AutoDetect(nullptr, unsigned(id), model->GetName(), port, baud,
                                             kAskBeforeSwitching | kAskIrreversibleSwitch)
                                : nullptr;
    if (!found) {
      wxLogError("Orvane couldn't find a \"%s\" connected to this computer for sending out Digital Output events.  "
                 "Check that it is plugged in, then run the experiment again, or change the Digital Output events "
                 "that use it.",
                 model ? model->GetName() : wxString::Format("KVD model %d", id));
      result = kNotFound;
    } else {
      // The search gives the location and Open makes the lasting connection. An index of 0 is
      // valid, hence the test for >= 0.
      result = Open(*this, model, baud, port) >= 0 ? ConfigureKvdDevice(model) : kNotFound;
    }
    if (result != 0) break;
  }
  // Models opened before the failure are closed again, so a failed start leaves no port held.
  if (result != 0) {
    OnEndExperiment();
    return result;
  }
  return OVHwDeviceT<OVHwPhyKvd>::OnStartExperiment(necessities);
}

// Also called by a failed start, so it must work when only some of the models, or none, were
// opened.
int OVHwKvdDevice::OnEndExperiment() {
  m_UsageList.clear();
  CloseAllConnections();
  ClearDeviceUsageInfo();
  return 0;
}

// The base closes the connections before the objects are deleted, and the list is emptied so that
// the destructor does not delete them again.
void OVHwKvdDevice::CloseAllConnections() {
  OVHwDeviceT<OVHwPhyKvd>::CloseAllConnections();
  for (OVHwPhyKvd* c : m_CreatedConnections) delete c;
  m_CreatedConnections.clear();
}

wxXmlResource* OVHwKvdDevice::DialogResources() {
  return OVResourceHelper::PlugInDialogResources(GetPlugInInfoObject(), "dv-KVD.xrc", m_Resources);
}

// Returns true only when the user confirmed with OK, and only then is the change announced. The
// dialog is made on the heap and removed with Destroy on both paths, after its result has been
// read.
bool OVHwKvdDevice::DoSetupDialog(wxWindow* parent, int modelID) {
  if (GetNumberOfModels() == 0) {
    wxLogMessage("There no models that can be edited.  This is probably an internal error.");
    return false;
  }
  OVSdkKvdSetupDlg* dlg = new OVSdkKvdSetupDlg(parent, this, CurrentSettings().get(), DialogResources(), modelID);
  if (!dlg->IsBuilt()) {
    wxLogError("The KVD setup dialog could not be loaded from the plug-in's resources.");
    dlg->Destroy();
    return false;
  }
  const bool ok = dlg->ShowModal() == wxID_OK;
  dlg->Destroy();
  if (ok) OVSdkSettingsChanged(*this);
  return ok;
}

}  // namespace OrvaneSDK
