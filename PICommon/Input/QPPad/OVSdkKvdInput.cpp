/*
 * Turns key events of a response pad on a serial port into responses for a running experiment.
 * Polling reads one event from the shared port, translates it into the shared last response, and
 * reports whether it counts; the response is then fetched as a copy stamped with the run timer's
 * time. The port, the last response and the current plug-in object are static, so they are common
 * to all instances. Settings come from one manager, and their model number is normalised before
 * use.
 */
#include "OVSdkKvdInput.h"

#include "OrvaneSDK/OVSdkInputGUI.h"
#include "OrvaneSDK/OVTimer.h"

#include <wx/datstrm.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>

namespace OrvaneSDK {

// ---- settings

OVSdkKvdInputSettings::OVSdkKvdInputSettings() : OVSdkSerialPortSettings(kSettingsID) {
  // Stands for no model chosen; CheckNewSettingsForModelInfo replaces it with a default.
  m_ModelID = -1;
  m_PortConfig.m_Baud = kNoPortFound;
}

bool OVSdkKvdInputSettings::OnLoadFromFile(PlugInSettingsStreamingHelper* helper) {
  if (!helper) return false;
  if (!OVSdkSerialPortSettings::OnLoadFromFile(helper)) {
    wxLogError("The response pad settings stored in the experiment are cut short or damaged.");
    return false;
  }
  if (helper->GetVersion() >= kFirstVersionWithExtraByte) {
    // The byte's value is not used. It is read to move the stream past it and to notice settings
    // that end too early.
    helper->GetStream().Read8();
    if (!helper->GetStream().IsOk()) {
      wxLogError("The response pad settings stored in the experiment are cut short.");
      return false;
    }
  }
  return true;
}

bool OVSdkKvdInputSettings::OnSaveToFile(wxDataOutputStream& out) {
  if (!OVSdkSerialPortSettings::OnSaveToFile(out)) return false;
  // Fills the extra byte that OnLoadFromFile expects after the base settings.
  out.Write8(0);
  return out.IsOk();
}

// ---- input

int OVSdkKvdInput::ms_FlushLimitMs = 101;
OVSdkKvdInput* OVSdkKvdInput::ms_Self = nullptr;
OVHwPhyKvd* OVSdkKvdInput::ms_pKvdPort = nullptr;
OVSdkDiscreteKeyResp OVSdkKvdInput::ms_LastResponse(true);

namespace {
OVSdkKvdInput::SettingsMgr& Mgr() {
  // Created on first use and not deleted here, so code that runs late during shutdown can still
  // reach it. The callback allows for there being no plug-in object.
  static OVSdkKvdInput::SettingsMgr* mgr = new OVSdkKvdInput::SettingsMgr([] {
    if (OVSdkKvdInput::ms_Self) OVSdkKvdInput::ms_Self->CheckNewSettingsForModelInfo();
  });
  return *mgr;
}
}  // namespace

OVSdkKvdInput::OVSdkKvdInput() {
  // Keys count as unmapped until SetModelParams copies a model's table.
  std::fill(m_KeyMap, m_KeyMap + OVHwKvdModel::kKeyMapSize, short(-1));
  ms_Self = this;
}

OVSdkKvdInput::~OVSdkKvdInput() {
  // With two instances the newer one is registered, and destroying the older must not unregister
  // it.
  if (ms_Self == this) ms_Self = nullptr;
}

Interface_DynamicPluginSettingsManager* OVSdkKvdInput::SettingsManager() { return &Mgr(); }

boost::shared_ptr<OVSdkKvdInputSettings> OVSdkKvdInput::GetKvdSettings() const {
  boost::shared_ptr<OVSdkKvdInputSettings> s = Mgr().GetCurrentSettings();
  if (!s) {  // settings of another type were applied: defaults stand in
    s.reset(new OVSdkKvdInputSettings);
    Mgr().m_CurrentSettings = s;
  }
  // CheckNewSettingsForModelInfo asks the manager directly and not this method, so the two cannot
  // call each other without end.
  if (s->GetModelID() <= 3000 && ms_Self) ms_Self->CheckNewSettingsForModelInfo();
  return s;
}

const OVSdkDiscreteKeySettings& OVSdkKvdInput::GetConstReferenceToKeypressKeyreleaseSettings() const {
  // The static pointer keeps the settings alive after the return. A reference obtained earlier may
  // stop being valid once a later call picks up other settings, so callers should not hold on to
  // it.
  static boost::shared_ptr<OVSdkKvdInputSettings> keep;
  keep = GetKvdSettings();
  return keep->GetKeySettings();
}

void OVSdkKvdInput::CheckNewSettingsForModelInfo() {
  boost::shared_ptr<OVSdkKvdInputSettings> s = Mgr().GetCurrentSettings();
  if (!s) return;
  const int id = s->GetModelID();
  if (ThisIsTessinInput()) {
    if (id <= 0) s->SetModelID(kTessinDefaultModelID);
  } else if (id == -1) {
    s->SetModelID(kDefaultModelID);
  } else if (id <= 3000) {
    // Number 2 becomes 3002, which is above 3000, so a repeated call leaves it alone.
    s->SetModelID(id + 3000);  // stored numbers 1 to 4 stand for 3001 to 3004
  }
}

int OVSdkKvdInput::GetHwDevicePlugInID(int n) const { return n == 1 ? kKvdDevicePlugInID : -1; }

bool OVSdkKvdInput::GetString(int id, wxString& text) const {
  if (id == kStrDisplayName) {
    text = _("QP-x60 Series Response Pad");
    return true;
  }
  return OVSdkInputPlugin::GetString(id, text);
}

int OVSdkKvdInput::GetAccessoryConnectorMode() const {
  OVHwKvdDevice* device = GetKvdDevice();
  const int model = GetKvdSettings()->GetModelID();
  // Without a device, default accessory settings answer for the same model.
  return device ? device->GetConstReferenceToAccessorySettings().GetAccessoryConnectorMode(model)
                : OVSdkAccessoryConnSettings().GetAccessoryConnectorMode(model);
}

boost::shared_ptr<OVSdkBaseResponse> OVSdkKvdInput::CreateNewResponse() const {
  boost::shared_ptr<OVSdkBaseResponse> r(new OVSdkDiscreteKeyResp(false));
  r->SetInputPlugInID(GetPlugInID());
  return r;
}

bool OVSdkKvdInput::IsResponsePadInputFound(RAII_InputDetectionForCyclingOverAllDevices* context) {
  if (!ms_pKvdPort || !ms_Self) return false;
  const int result = ms_pKvdPort->Read();
  // No event is waiting; this is also the moment to find out whether the pad has been lost.
  if (result == 0) {
    ms_Self->PadIsGone();
    return false;
  }
  const OVSdkDiscreteKeySettings& keys = ms_Self->GetConstReferenceToKeypressKeyreleaseSettings();
  // Result 2 is treated as a key release. It is taken out of the port even though it is ignored,
  // or the next poll would meet it again.
  if (result == 2 && keys.m_IgnoreReleases) {
    ms_pKvdPort->RemoveCurrentResponse();
    return false;
  }
  int port = -1, key = -1, stamp = -1;
  bool pressed = false;
  // The device's stamp is read but not used: the run timer times the response.
  ms_pKvdPort->ReadCurrentResponseAndRemoveFromBuffer(port, key, pressed, stamp);
  ms_LastResponse.SetInputPlugInID(ms_Self->GetPlugInID());
  ms_LastResponse.SetRespType(pressed ? ResponseType::kPress : ResponseType::kRelease);
  // A map entry of -1 becomes key code 65535 in the 16-bit field.
  ms_LastResponse.SetKeyCode(uint16_t(ms_Self->GetKeyMapEntry(key)));
  ms_LastResponse.SetPort(uint16_t(port));
  SetResponseIDForLastResponse(ms_LastResponse,
                               context ? context->GetDRE() : boost::shared_ptr<Interface_DREForPlugins>());
  // The event has already left the buffer, so an undefined response is dropped and not offered
  // again.
  if (keys.m_OnlyDefinedResponses) return ms_Self->CheckIfResponseIsDefined(ms_LastResponse);
  return true;
}

boost::shared_ptr<OVSdkBaseResponse> OVSdkKvdInput::OnGetCompleteResponse(int& time,
                                                                          boost::shared_ptr<Interface_DREForPlugins>) {
  // The time is that of this call, so any delay between polling and fetching is part of it.
  time = Orvane::OVTimer::GetTimer()->GetElapsedTime();
  // The copy is made before the reset, which clears the shared response for the next event.
  boost::shared_ptr<OVSdkBaseResponse> copy(ms_LastResponse.Clone());
  ms_LastResponse.ResetToDiscreteKeyDefaults();
  return copy;
}

bool OVSdkKvdInput::WaitForAllKeysToBeReleased(RAII_InputDetectionForCyclingOverAllDevices*) {
  if (!ms_pKvdPort) return false;
  OVHwPhyKvd* port = ms_pKvdPort;
  OVSdkKvdInput* self = this;
  // A pad that is gone holds no key down any more.
  return Orvane::OVTimer::GetTimer()->BlockEverythingExceptCancellationKeypress_InputPlugin([port, self] {
    // Each pass discards at most one event. The wait goes on while the pad is present and still
    // reports keys down.
    if (port->Read()) port->RemoveCurrentResponse();
    return !self->PadIsGone() && port->GetNumberOfKeysDown() != 0;
  });
}

bool OVSdkKvdInput::PadIsGone() {
  if (!ms_pKvdPort || !ms_pKvdPort->IsGone()) return false;
  wxString name;
  GetString(kStrDisplayName, name);
  ReportLostDevice(name, OVHwPhySerial::DevicePath(ms_pKvdPort->m_PortName));
  return true;
}

void OVSdkKvdInput::OnFlushInput() {
  if (!ms_pKvdPort) return;
  // The flush stands first in the condition so that it runs on every call; the flag limits just
  // the message, to one per run.
  if (!ms_pKvdPort->DropPendingInput(ms_FlushLimitMs) && !m_LoggedSlowFlush) {
    m_LoggedSlowFlush = true;
    wxLogError(
        "Flushing KVD input buffers took an unusally long time. \n\nKVD responses occurring during ISI periods "
        "may have carried over into subsequent events. \n\nPlease contact Tavrel Corp. for assistance if this "
        "problem persists.");
  }
}

int OVSdkKvdInput::OnStartTrial(const TrialInfoNecessities& trial) {
  OVSdkInputPlugin::OnStartTrial(trial);
  if (ms_pKvdPort) {
    char reply[200];
    // Its one read takes key packets that were on their way too: they go back to the key
    // stream, whole and in order, for the next flush to drop.
    ms_pKvdPort->KeepKeyBytes(reply, ms_pKvdPort->SendKVDCommand("e5", 2, reply, sizeof reply, 0));
  }
  // Keeps a response left from the previous trial out of this one.
  ms_LastResponse.ResetToDiscreteKeyDefaults();
  return 0;
}

void OVSdkKvdInput::SetModelParams() {
  OVHwKvdDevice* device = GetKvdDevice();
  OVHwKvdModel* model = device ? device->ReturnTargetedKvdModelInfo(unsigned(GetKvdSettings()->GetModelID())) : nullptr;
  // Without a device or a matching model the key map stays as it was.
  if (!model) return;
  for (int n = 0; n < OVHwKvdModel::kKeyMapSize; ++n) m_KeyMap[n] = model->GetKeyMapEntry(n);
}

void OVSdkKvdInput::OnClickedSetup(wxWindow* window, int modelID) {
  OVHwKvdDevice* device = GetKvdDevice();
  OVHwKvdModel* model = device ? device->ReturnTargetedKvdModelInfo(unsigned(modelID)) : nullptr;
  if (!model) return;
  if (device->DoSetupDialog(window, int(model->GetID()))) {
    // The models take over the new settings first, so that the connector mode shown in the window
    // is the current one.
    device->ApplyUserSettingsToModelObjects();
    if (window) InputGUIFunctions::UpdateAccessoryConnectorMode(*window, GetAccessoryConnectorMode());
  }
}

int OVSdkKvdInput::OnStartExperiment(RunningExperimentNecessities& necessities) {
  m_LoggedSlowFlush = false;
  OVSdkInputPlugin::OnStartExperiment(necessities);
  return 0;
}

int OVSdkKvdInput::OnEndExperiment() {
  OVSdkInputPlugin::OnEndExperiment();
  if (OVHwKvdDevice* device = GetKvdDevice())
    if (m_ConnectionIndex >= 0) device->Close(m_ConnectionIndex, *this, true);
  m_ConnectionIndex = -1;
  ms_pKvdPort = nullptr;
  return 0;
}

}  // namespace OrvaneSDK
