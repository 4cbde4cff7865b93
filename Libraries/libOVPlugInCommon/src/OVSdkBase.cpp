/*
 * Gives plug-ins their default behaviour, so that a concrete event or input plug-in overrides only
 * what it needs, and stores responses and key settings in binary streams. Input plug-ins receive
 * the trial's name and its DRE in OnStartTrial, use the DRE to look up defined responses, and
 * release it in OnEndExperiment. Three pieces of state are shared by the whole process: the
 * settings-changed handler, the work held back until the first window is drawn, and the report of
 * a lost device. Of these only the lost device report is guarded by a mutex. The load and save
 * functions must keep the same field order.
 */
#include "OrvaneSDK/Interface_DREForPlugins.h"
#include "OrvaneSDK/OVSdkBase.h"
#include "OrvaneSDK/OVSdkDeferredStartup.h"
#include "OrvaneSDK/OVSdkEditorPage.h"
#include "OrvaneSDK/OVSdkEventInstance.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"
#include "OrvaneSDK/OVSdkInputPlugin.h"
#include "OrvaneSDK/OVSdkSettings.h"
#include "OrvaneSDK/OVSdkStimFile.h"
#include "OrvaneSDK/OVStoredChoice.h"
#include "StreamHelpers.h"

#include <wx/intl.h>

#include <mutex>
#include <vector>

namespace OrvaneSDK {

// ---- OVSdkBase

OVSdkBase::OVSdkBase() = default;
OVSdkBase::~OVSdkBase() = default;

int OVSdkBase::Init() {
  m_Initialized = true;
  return 0;
}

int OVSdkBase::DeInit() {
  m_Initialized = false;
  return 0;
}

Interface_DynamicPluginSettingsManager* OVSdkBase::SettingsManager() { return nullptr; }

// The base class asks for no device. An override answers n = 1, 2, ... with plug-in ids and ends
// the list with -1, which is what NeedsPlugInID relies on.
int OVSdkBase::GetHwDevicePlugInID(int n) const {
  (void)n;
  return -1;
}

bool OVSdkBase::GetString(int id, wxString& text) const {
  (void)id;
  text.clear();
  return false;
}

// Walks the device list from n = 1 until it ends. Answers of 7, 9, -1 make ids 7 and 9 needed and
// others not; an answer of -2 matches whatever id was asked about.
bool OVSdkBase::NeedsPlugInID(int id) const {
  // A plug-in needs the devices it asks for.
  for (int n = 1;; ++n) {
    int dev = GetHwDevicePlugInID(n);
    if (dev == -1) return false;
    if (dev == -2 || dev == id) return true;
    if (n > 1000) return false;  // a plug-in that never answers -1
  }
}

int OVSdkBase::OnEndExperiment() { return 0; }

int OVSdkBase::OnStartExperiment(RunningExperimentNecessities& necessities) {
  (void)necessities;
  return 0;
}

// Keeps a single pointer whatever n is, so a second device replaces the first. A plug-in that uses
// several has to override this and store them by n.
void OVSdkBase::SetHwDevicePtr(OVHwBaseDevice* device, int n) {
  (void)n;
  m_pHwDevice = device;
}

// Only the pointer is kept, so the info object has to outlive its use by the plug-in.
void OVSdkBase::SetPlugInInfoObject(const OVSdkPlugInInfo* info) { m_pPlugInInfo = info; }

const OVSdkPlugInInfo* OVSdkBase::GetPlugInInfoObject() const { return m_pPlugInInfo; }

// ---- OVSdkEventPlugin

OVSdkEventPlugin::OVSdkEventPlugin() = default;
OVSdkEventPlugin::~OVSdkEventPlugin() = default;

// Takes ownership and deletes, as do UnloadStimulusFile and DeletePropertyPage. Objects passed in
// must come from new; null is harmless.
void OVSdkEventPlugin::DeleteEventObject(OVSdkEventInstance* object) { delete object; }

bool OVSdkEventPlugin::IsFileBased() const { return false; }

int OVSdkEventPlugin::LoadStimulusFile(const wxString& path, OVSdkBaseStimFile*& file) {
  (void)path;
  file = nullptr;
  return -1;  // this event type has no stimulus files
}

int OVSdkEventPlugin::OnEndingTrial() { return 0; }

int OVSdkEventPlugin::OnPreStartExperiment(OVSdkEventInstance& instance, int n) {
  (void)instance;
  (void)n;
  return 0;
}

int OVSdkEventPlugin::OnStartingTrial() { return 0; }

void OVSdkEventPlugin::UnloadStimulusFile(OVSdkBaseStimFile* file) { delete file; }

void OVSdkEventPlugin::DeletePropertyPage(OVSdkBaseEditorPage* page) { delete page; }

// A preview is an ordinary presentation unless a plug-in overrides this.
int OVSdkEventPlugin::OnPreviewEvent(Interface_EventInstanceForRuntime& instance) { return OnPresentEvent(instance); }

bool OVSdkEventPlugin::OnPreviewFile(const wxString& path, wxWindow& panel) {
  (void)path;
  (void)panel;
  return false;
}

void OVSdkEventPlugin::ClearPreviewFileWindow(wxWindow& panel) { (void)panel; }

// Either pointer may be null; the strings that are given come back empty.
void OVSdkEventPlugin::GetPreviewInfoImageStrings(wxString* path, wxString* name) {
  if (path) path->clear();
  if (name) name->clear();
}

// ---- OVSdkInputPlugin

OVSdkInputPlugin::OVSdkInputPlugin() = default;
OVSdkInputPlugin::~OVSdkInputPlugin() = default;

// Drops the reference taken in OnStartTrial, so the plug-in does not keep the DRE alive after the
// run. An override should call this version for that reason.
int OVSdkInputPlugin::OnEndExperiment() {
  m_TrialDRE.reset();
  return OVSdkBase::OnEndExperiment();
}

// Stamps the response with this plug-in's id. Matches compares that id, so an unstamped response
// could not be matched to one defined for this plug-in.
boost::shared_ptr<OVSdkBaseResponse> OVSdkInputPlugin::CreateNewResponse() const {
  boost::shared_ptr<OVSdkBaseResponse> r(new OVSdkBaseResponse());
  r->SetInputPlugInID(GetPlugInID());
  return r;
}

// Plug-ins without key settings of their own share this one constant object, and the reference
// stays valid until the program ends.
const OVSdkDiscreteKeySettings& OVSdkInputPlugin::GetConstReferenceToKeypressKeyreleaseSettings() const {
  static const OVSdkDiscreteKeySettings defaults;
  return defaults;
}

wxString OVSdkInputPlugin::GetAdditionalFieldHeader(int field, int inputNumber) const {
  (void)field;
  (void)inputNumber;
  return wxString();
}

InputDetectedFunction OVSdkInputPlugin::GetIsInputDetectedFunctionPtr() const { return nullptr; }

int OVSdkInputPlugin::GetNumberOfResponseAdditionalFields() const { return 0; }

int OVSdkInputPlugin::HasResponseConflicts(int plugInID) const {
  (void)plugInID;
  return 0;
}

wxString OVSdkInputPlugin::GetResponseAdditionalField(const OVSdkBaseResponse& response, int field) const {
  (void)response;
  (void)field;
  return wxString();
}

int OVSdkInputPlugin::LastDitchSettingsRecoveryOrWarningsPreExperimentRun_UseWithCaution(
    boost::shared_ptr<Interface_DREForPlugins> dre) {
  (void)dre;
  return 0;
}

void OVSdkInputPlugin::LearnTheTrialNameString(const TrialInfoNecessities& trial) { m_TrialName = trial.m_TrialName; }

boost::shared_ptr<OVSdkBaseResponse> OVSdkInputPlugin::OnGetCompleteResponse(
    int& time, boost::shared_ptr<Interface_DREForPlugins> dre) {
  (void)time;
  (void)dre;
  return boost::shared_ptr<OVSdkBaseResponse>();
}

int OVSdkInputPlugin::CreateDefaultResponses(AddResponseFunction add) {
  (void)add;
  return 0;
}

int OVSdkInputPlugin::CreateCorrectiveResponsesToRepairSomethingMissing(AddResponseFunction add) const {
  (void)add;
  return 0;
}

boost::shared_ptr<Interface_EditResponseWindowHelper> OVSdkInputPlugin::GetEditResponseWindowHelper() {
  return boost::shared_ptr<Interface_EditResponseWindowHelper>();
}

bool OVSdkInputPlugin::TheGivenHardwareModelCanBeSelectedForInput(const OVHwBaseModel& model) const {
  (void)model;
  return false;
}

bool OVSdkInputPlugin::WaitForAllKeysToBeReleased(RAII_InputDetectionForCyclingOverAllDevices* context) {
  (void)context;
  return false;
}

void OVSdkInputPlugin::OnFlushInput() {}

// Keeps the name and the DRE for later calls. An override that skips this version leaves
// m_TrialDRE unset, and CheckIfResponseIsDefined then answers false. OnEndTrial does not release
// the DRE, so it stays until the next trial or the end of the experiment.
int OVSdkInputPlugin::OnStartTrial(const TrialInfoNecessities& trial) {
  m_TrialName = trial.m_TrialName;
  m_TrialDRE = trial.m_DRE;
  return 0;
}

int OVSdkInputPlugin::OnStartEventInput() { return 0; }
int OVSdkInputPlugin::OnEndTrial() { return 0; }

int OVSdkInputPlugin::OnEndEventInput(bool cancelled) {
  (void)cancelled;
  return 0;
}

void OVSdkInputPlugin::SetResponseIDForLastResponse(OVSdkBaseResponse& response,
                                                    boost::shared_ptr<Interface_DREForPlugins> dre) {
  // A missing DRE is treated like a failed lookup. Any negative id is turned into the one value
  // for undefined responses, so later code has a single value to test for.
  int id = dre ? dre->FindIDOfDefinedResponse(response) : -1;
  response.SetResponseID(id >= 0 ? id : OVSdkBaseResponse::GetUniqueIdForUndefined());
}

bool OVSdkInputPlugin::CheckIfResponseIsDefined(const OVSdkBaseResponse& response) const {
  return m_TrialDRE && m_TrialDRE->FindIDOfDefinedResponse(response) >= 0;
}

namespace {
// The handler lives inside the function so that it is constructed on first use, even if another
// file's static initialiser registers one early.
SettingsChangedHandler& ChangedHandler() {
  static SettingsChangedHandler handler;
  return handler;
}
}  // namespace

// There is one handler: registering another replaces it, and an empty one switches notification
// off.
void OVSdkSetSettingsChangedHandler(SettingsChangedHandler handler) { ChangedHandler() = handler; }

void OVSdkSettingsChanged(OVSdkBase& plugin) {
  if (ChangedHandler()) ChangedHandler()(plugin);
}

namespace {
struct DeferredStartup {
  bool windowDrawn = false;
  std::vector<DeferredStartupWork> work;
};
// Constructed on first use, so work can be handed in during static initialisation. There is no
// lock, so the functions using it must be called from one thread.
DeferredStartup& Deferred() {
  static DeferredStartup deferred;
  return deferred;
}
}  // namespace

// Queues the work until the first window is drawn and runs it immediately, inside this call, from
// then on. Empty work is dropped so that the loop in OVSdkFirstWindowDrawn can call each entry
// untested.
void OVSdkAfterFirstWindowDrawn(DeferredStartupWork work) {
  if (!work) return;
  if (Deferred().windowDrawn)
    work();
  else
    Deferred().work.push_back(std::move(work));
}

void OVSdkFirstWindowDrawn() {
  DeferredStartup& deferred = Deferred();
  if (deferred.windowDrawn) return;
  // Set before the queue runs: work that hands in further work then has it run at once instead of
  // added to a queue that nobody empties again. It also makes later calls of this function return
  // early.
  deferred.windowDrawn = true;
  std::vector<DeferredStartupWork> work;
  // Moving the entries to a local vector empties the shared queue first, so nothing a work item
  // does can disturb the loop. The items run in the order they were handed in.
  work.swap(deferred.work);
  for (const DeferredStartupWork& w : work) w();
}

// Returns the index of the lowest set bit: 8 gives 3, 6 (binary 110) gives 1, and 0 gives -1.
int OVSdkInputPlugin::GetBitNumber(unsigned mask) {
  for (int n = 0; n < 32; ++n)
    if (mask & (1u << n)) return n;
  return -1;
}

namespace {
// Guards g_LostDevice, so a loss can be reported on one thread while another reads or clears the
// text.
std::mutex g_LostDeviceMutex;
wxString g_LostDevice;
}  // namespace

void OVSdkInputPlugin::ReportLostDevice(const wxString& device, const wxString& port) {
  std::lock_guard<std::mutex> lock(g_LostDeviceMutex);
  // The first loss is kept until ClearLostDeviceReport; later ones are ignored, so the text names
  // the device that went first.
  if (!g_LostDevice.empty()) return;
  g_LostDevice = wxString::Format("The %s on \"%s\" is gone (unplugged or switched off): no more responses can be "
                                  "recorded from it.",
                                  device, port);
}

// Copies the text under the lock and leaves the report in place, so repeated calls give the same
// answer until it is cleared. The text is emptied when there is nothing to report.
bool OVSdkInputPlugin::GetLostDeviceReport(wxString& text) {
  std::lock_guard<std::mutex> lock(g_LostDeviceMutex);
  text = g_LostDevice;
  return !text.empty();
}

void OVSdkInputPlugin::ClearLostDeviceReport() {
  std::lock_guard<std::mutex> lock(g_LostDeviceMutex);
  g_LostDevice.clear();
}

// ---- responses and key settings

OVSdkBaseResponse::OVSdkBaseResponse() : m_ResponseID(GetUniqueIdForUndefined()) {}
OVSdkBaseResponse::~OVSdkBaseResponse() = default;

OVSdkBaseResponse* OVSdkBaseResponse::Clone() const { return new OVSdkBaseResponse(*this); }

// Plug-in id, key code and port must be equal, whereas an undefined type on either side matches
// any type. With the other fields equal, a press does not match a release, but an undefined type
// matches both. The response id plays no part.
bool OVSdkBaseResponse::Matches(const OVSdkBaseResponse& defined) const {
  if (m_InputPlugInID != defined.m_InputPlugInID || m_KeyCode != defined.m_KeyCode || m_Port != defined.m_Port)
    return false;
  return m_RespType == ResponseType::kUndefined || defined.m_RespType == ResponseType::kUndefined ||
         m_RespType == defined.m_RespType;
}

// Negative, so it cannot be mistaken for the id of a defined response, which is 0 or more.
int OVSdkBaseResponse::GetUniqueIdForUndefined() { return -999; }

// Reads into local variables and assigns only after every check has passed, so a short or damaged
// stream leaves the response as it was.
bool OVSdkBaseResponse::OnLoadFromFile(int version, wxDataInputStream& in) {
  (void)version;
  int type = 0, id = 0, plugIn = 0;
  if (!detail::ReadInt(in, type) || !detail::ReadInt(in, id) || !detail::ReadInt(in, plugIn)) return false;
  wxUint16 key = in.Read16();
  wxUint16 port = in.Read16();
  if (!in.IsOk()) return false;
  // The number is checked against the known types before the cast, so m_RespType cannot take on a
  // value outside the enumeration from a file.
  if (!Orvane::StreamLimits::KnownChoice(type, {ResponseType::kUndefined, ResponseType::kPress, ResponseType::kRelease},
                                         _("response type"), _("a stored response")))
    return false;
  m_RespType = static_cast<ResponseType::OVRespType>(type);
  m_ResponseID = id;
  m_InputPlugInID = plugIn;
  m_KeyCode = key;
  m_Port = port;
  return true;
}

// Writes three 32-bit and two 16-bit values, 16 bytes in all, in the order OnLoadFromFile reads
// them. Changing the order or a width makes existing data unreadable.
bool OVSdkBaseResponse::OnSaveToFile(wxDataOutputStream& out) const {
  out.Write32(static_cast<wxUint32>(m_RespType));
  out.Write32(static_cast<wxUint32>(m_ResponseID));
  out.Write32(static_cast<wxUint32>(m_InputPlugInID));
  out.Write16(m_KeyCode);
  out.Write16(m_Port);
  return out.IsOk();
}

OVSdkDiscreteKeyResp::OVSdkDiscreteKeyResp(bool detection) : m_Detection(detection) {}

// Overridden so that a copy made through a base pointer keeps the derived type and m_Detection;
// the base version would copy only the base part.
OVSdkBaseResponse* OVSdkDiscreteKeyResp::Clone() const { return new OVSdkDiscreteKeyResp(*this); }

// Leaves the plug-in id and m_Detection untouched, so the response still belongs to the same
// plug-in.
void OVSdkDiscreteKeyResp::ResetToDiscreteKeyDefaults() {
  m_RespType = ResponseType::kPress;
  m_ResponseID = GetUniqueIdForUndefined();
  m_KeyCode = 0;
  m_Port = 0;
}

OVSdkDiscreteKeySettings::OVSdkDiscreteKeySettings() = default;

// Returns false without a helper. The three flags are set together only after all have been read,
// so a failed load keeps the previous settings.
bool OVSdkDiscreteKeySettings::OnLoadFromFile(PlugInSettingsStreamingHelper* helper) {
  if (!helper) return false;
  wxDataInputStream& in = helper->GetStream();
  bool ignore = false, defined = false, keyInData = false;
  if (!detail::ReadBool(in, ignore) || !detail::ReadBool(in, defined) || !detail::ReadBool(in, keyInData)) return false;
  m_IgnoreReleases = ignore;
  m_OnlyDefinedResponses = defined;
  m_KeyInData = keyInData;
  return true;
}

// One byte for each flag, in the order the load function expects.
bool OVSdkDiscreteKeySettings::OnSaveToFile(wxDataOutputStream& out) {
  out.Write8(m_IgnoreReleases ? 1 : 0);
  out.Write8(m_OnlyDefinedResponses ? 1 : 0);
  out.Write8(m_KeyInData ? 1 : 0);
  return out.IsOk();
}

// ---- editor pages and stimulus files

OVSdkBaseEditorPage::OVSdkBaseEditorPage(OVSdkBaseEditorPageHost* host) : m_pHost(host) {}
OVSdkBaseEditorPage::~OVSdkBaseEditorPage() = default;
void OVSdkBaseEditorPage::CleanUpPage() {}

bool OVSdkBaseEditorPage::UpdatePageControls(OVSdkEventInstance& event, int reason, bool enable) {
  (void)event;
  (void)reason;
  (void)enable;
  return false;
}

void OVSdkBaseEditorPage::OnEventEditorTab(int tab) { (void)tab; }

boost::shared_ptr<EventEditorPanelInfo> OVSdkBaseEditorPage::GetEventEditorPanelInfo() const {
  // Every page answers with a record; a page built from resources has no controls to name.
  return boost::shared_ptr<EventEditorPanelInfo>(new EventEditorPanelInfo());
}

OVSdkBaseStimFile::~OVSdkBaseStimFile() = default;

// Files are equal when type and stored path agree. The paths are compared as text, so two
// spellings of the same location count as different files.
bool OVSdkBaseStimFile::operator==(const OVSdkBaseStimFile& other) const {
  return GetFileType() == other.GetFileType() && m_Path == other.m_Path;
}

}  // namespace OrvaneSDK
