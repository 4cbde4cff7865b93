#include "OVPlugIn.h"

#include <OVCore/OVModelElements.h>
#include <OrvaneSDK/OVHwDevice.h>
#include <OrvaneSDK/OVHwPhySerial.h>
#include <OrvaneSDK/OVPresenter.h>
#include <OrvaneSDK/OVSdkBase.h>
#include <OrvaneSDK/OVSdkEventPlugin.h>
#include <OrvaneSDK/OVSdkInputPlugin.h>
#include <OrvaneSDK/PanelWithVisibilityTracking.h>

#include <wx/config.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <chrono>

namespace Orvane {

using OrvaneSDK::OVSdkBase;

const char* const OVPlugIn::kSettingsPanelResourceName = "panel_plugin_settings";

namespace {

std::vector<std::unique_ptr<OVPlugIn>>& Registry() {
  static std::vector<std::unique_ptr<OVPlugIn>> plugIns;
  return plugIns;
}

std::vector<wxString>& LoadErrors() {
  static std::vector<wxString> errors;
  return errors;
}

// Whether the object is of the class family its file name promises.
bool ObjectMatchesKind(OVSdkBase* object, int kind) {
  switch (kind) {
    case OrvaneSDK::kPlugInKindEvent:
      return dynamic_cast<OrvaneSDK::OVSdkEventPlugin*>(object) != nullptr;
    case OrvaneSDK::kPlugInKindInput:
      return dynamic_cast<OrvaneSDK::OVSdkInputPlugin*>(object) != nullptr;
    case OrvaneSDK::kPlugInKindDevice:
      return dynamic_cast<OrvaneSDK::OVHwBaseDevice*>(object) != nullptr;
    case OrvaneSDK::kPlugInKindPresenter:
      return dynamic_cast<OrvaneSDK::OVPresenterBase*>(object) != nullptr;
    case OrvaneSDK::kPlugInKindAudioEngine:
    case OrvaneSDK::kPlugInKindMediaPlayer:
      return dynamic_cast<OrvaneSDK::OVPresenterCore*>(object) != nullptr;
    default:
      return false;
  }
}

// The SDK base answers 0 from Init and failures are negative, as for the other start-up calls.
// Plug-ins that answer a plain false (0) for a failed start keep working in a reduced way and
// report it themselves, so only a negative answer keeps a plug-in out.
bool InitSucceeded(int result) { return result >= 0; }

// Hands each plug-in the hardware-device objects it asks for.
void ConnectHardwareDevices() {
  std::vector<OrvaneSDK::OVHwBaseDevice*> devices;
  for (const auto& p : Registry())
    if (auto* device = dynamic_cast<OrvaneSDK::OVHwBaseDevice*>(p->GetSdkBasePtr())) devices.push_back(device);

  for (const auto& p : Registry()) {
    OVSdkBase* object = p->GetSdkBasePtr();
    if (object->GetHwDevicePtr()) continue;  // handed over by an earlier call
    for (int n = 1; n <= 64; ++n) {
      const int wanted = object->GetHwDevicePlugInID(n);
      if (wanted == -1) break;
      bool found = false;
      for (OrvaneSDK::OVHwBaseDevice* device : devices) {
        if (device == object || (wanted != -2 && device->GetPlugInID() != wanted)) continue;
        object->SetHwDevicePtr(device, n);
        found = true;
      }
      if (!found && wanted != -2)
        wxLogWarning(_("The plug-in \"%s\" needs the device plug-in %d, which is not loaded."), p->GetName(), wanted);
      if (wanted == -2) break;  // every device is handed over once
    }
  }
}

}  // namespace

OVPlugIn::OVPlugIn(OrvaneSDK::OVPlugInLoader&& loader, int kind)
    : m_loader(std::move(loader)), m_object(m_loader.GetObject()) {
  m_info.m_FilePath = m_loader.GetPath();
  m_info.m_Kind = kind;
  const wxString xrc = OrvaneSDK::OVPlugInLoader::ComputeResourceFileNameFromDLLName(wxFileName(m_info.m_FilePath));
  if (wxFileName::FileExists(xrc)) m_info.m_ResourcePath = xrc;
}

OVPlugIn::OVPlugIn(OVSdkBase* builtIn, int kind) : m_object(builtIn) { m_info.m_Kind = kind; }

OVPlugIn::~OVPlugIn() {
  // The panel belongs to its dialog; only the resources and the library are ours.
  m_resources.reset();
  m_loader.Unload();
}

wxString OVPlugIn::GetPlugInFolder() {
  wxString folder;
  if (wxGetEnv("OV_PLUGIN_DIR", &folder) && !folder.empty()) return folder;
  return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath() + wxFILE_SEP_PATH + "PlugIns";
}

const std::vector<wxString>& OVPlugIn::GetLoadErrors() { return LoadErrors(); }

bool OVPlugIn::LoadOneFile(const wxString& path, int kind, wxString& error) {
  const wxString fileName = wxFileName(path).GetFullName();
  OrvaneSDK::OVPlugInLoader loader;
  if (!loader.Load(path)) {
    error = loader.GetError();
    return false;
  }
  OVSdkBase* object = loader.GetObject();
  if (!ObjectMatchesKind(object, kind)) {
    error =
        wxString::Format(_("The plug-in file \"%s\" does not hold a plug-in of the kind its name promises."), fileName);
    return false;
  }
  const int id = object->GetPlugInID();
  if (OVPlugIn* other = GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(id)) {
    const wxString otherName = other->GetFilePath().empty() ? wxString(_("the plug-in library"))
                                                            : wxFileName(other->GetFilePath()).GetFullName();
    error = wxString::Format(_("The plug-in file \"%s\" has the id %d, which \"%s\" already has."), fileName, id,
                             otherName);
    return false;
  }
  std::unique_ptr<OVPlugIn> record(new OVPlugIn(std::move(loader), kind));
  object->SetPlugInInfoObject(&record->m_info);
  const int initResult = object->Init();
  if (!InitSucceeded(initResult)) {
    object->SetPlugInInfoObject(nullptr);
    error = wxString::Format(_("The plug-in file \"%s\" could not start (Init answered %d)."), fileName, initResult);
    return false;
  }
  Registry().push_back(std::move(record));
  return true;
}

bool OVPlugIn::LocateAll(IPlugInLoadProgressDisplay* display) {
  LoadErrors().clear();
  // Events make their plug-in objects from their stored bytes through the registry.
  OVEvent::SetEventPlugInLookup([](int id) { return GetSdkBaseEventPtr(id); });
  auto& registry = Registry();

  // The serial-port device lives in the SDK library rather than in a file of its own.
  if (!GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(OrvaneSDK::OVHwSerialPort::kPlugInID)) {
    OVSdkBase* serial = &OrvaneSDK::OVHwSerialPort::GetSerialPortDevice();
    if (InitSucceeded(serial->Init()))
      registry.push_back(std::unique_ptr<OVPlugIn>(new OVPlugIn(serial, OrvaneSDK::kPlugInKindDevice)));
  }

  const wxString folder = GetPlugInFolder();
  std::vector<wxString> files;
  wxDir dir;
  if (wxDir::Exists(folder)) {
    wxLogNull quiet;  // an unreadable folder is reported below, once
    if (dir.Open(folder)) {
      wxString name;
      // Folders too: one named like a plug-in is reported by the loader, like any other bad entry.
      for (bool more = dir.GetFirst(&name, "*.so", wxDIR_FILES | wxDIR_DIRS); more; more = dir.GetNext(&name))
        if (OrvaneSDK::OVPlugInLoader::KindFromFileName(name) != OrvaneSDK::kPlugInKindUnknown) files.push_back(name);
    }
  }
  if (!dir.IsOpened()) {
    LoadErrors().push_back(wxString::Format(_("The plug-in folder \"%s\" could not be read."), folder));
    wxLogError("%s", LoadErrors().back());
    return false;
  }
  std::sort(files.begin(), files.end());

  for (const wxString& name : files) {
    const wxString path = folder + wxFILE_SEP_PATH + name;
    const bool loaded = std::any_of(registry.begin(), registry.end(),
                                    [&](const std::unique_ptr<OVPlugIn>& p) { return p->GetFilePath() == path; });
    if (loaded) continue;
    if (display) display->ShowText(wxString::Format(_("Loading %s..."), name));
    wxString error;
    const auto started = std::chrono::steady_clock::now();
    if (!LoadOneFile(path, OrvaneSDK::OVPlugInLoader::KindFromFileName(name), error)) {
      LoadErrors().push_back(error);
      wxLogError("%s", error);
    }
    // Start-up time is mostly plug-in loading: each file's share, when traced.
    wxLogTrace("OVCustomPlugInLoaderThread", "Loaded %s in %.1f ms.", name,
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  }
  ConnectHardwareDevices();
  return LoadErrors().empty();
}

void OVPlugIn::DeleteAllObjects() {
  OVEvent::SetEventPlugInLookup(nullptr);
  auto& registry = Registry();
  // Later plug-ins may hold objects of earlier ones (devices): release in reverse order.
  for (auto it = registry.rbegin(); it != registry.rend(); ++it) {
    OVSdkBase* object = (*it)->m_object;
    // The active presenter must not outlive its library.
    auto* presenter = dynamic_cast<OrvaneSDK::OVPresenterBase*>(object);
    if (presenter && presenter == OrvaneSDK::OVPresenterBase::GetActivePresenter())
      OrvaneSDK::OVPresenterBase::SetActivePresenter(nullptr);
    const auto started = std::chrono::steady_clock::now();
    object->DeInit();
    object->SetPlugInInfoObject(nullptr);
    wxLogTrace("OVCustomPlugInLoaderThread", "Released %s in %.1f ms.",
               wxFileName((*it)->GetFilePath()).GetFullName(),
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  }
  while (!registry.empty()) {
    const wxString name = wxFileName(registry.back()->GetFilePath()).GetFullName();
    const auto started = std::chrono::steady_clock::now();
    registry.pop_back();
    // Shut-down time is mostly the libraries' own clean-up as they are unloaded.
    wxLogTrace("OVCustomPlugInLoaderThread", "Unloaded %s in %.1f ms.", name,
               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  }
}

OVSdkBase* OVPlugIn::GetSdkBasePtr(int id, int kind) {
  for (const auto& p : Registry())
    if (p->GetKind() == kind && p->GetPlugInID() == id) return p->m_object;
  return nullptr;
}

namespace {
// Event types that no plug-in carries as its id: the host gives them to the plug-in that draws
// them, whose objects then carry the type as their owner type.
struct FurtherKind {
  int plugInId;
  int typeId;
  const char* name;
};
const FurtherKind kFurtherEventKinds[] = {{340, 341, "RSVP"}};
}  // namespace

OrvaneSDK::OVSdkEventPlugin* OVPlugIn::GetSdkBaseEventPtr(int id) {
  if (OVSdkBase* own = GetSdkBasePtr(id, OrvaneSDK::kPlugInKindEvent))
    return dynamic_cast<OrvaneSDK::OVSdkEventPlugin*>(own);
  for (const FurtherKind& k : kFurtherEventKinds)
    if (k.typeId == id)
      return dynamic_cast<OrvaneSDK::OVSdkEventPlugin*>(GetSdkBasePtr(k.plugInId, OrvaneSDK::kPlugInKindEvent));
  return nullptr;
}

std::vector<OVPlugIn::EventKind> OVPlugIn::FurtherEventKindsOf(int plugInId) {
  std::vector<EventKind> kinds;
  for (const FurtherKind& k : kFurtherEventKinds)
    if (k.plugInId == plugInId) kinds.push_back({k.typeId, wxGetTranslation(k.name)});
  return kinds;
}

size_t OVPlugIn::GetPlugInsList(std::vector<OVPlugIn*>& list, int kind) {
  list.clear();
  for (const auto& p : Registry())
    if (p->GetKind() == kind) list.push_back(p.get());
  return list.size();
}

size_t OVPlugIn::GetPlugInsList_SkippingObsoleteDLLs(std::vector<OVPlugIn*>& list, int kind) {
  // No plug-in file of this system is obsolete.
  return GetPlugInsList(list, kind);
}

OVPlugIn* OVPlugIn::GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(int id) {
  for (const auto& p : Registry())
    if (p->GetPlugInID() == id) return p.get();
  return nullptr;
}

void OVPlugIn::WriteUsedPluginsToConfig(const std::vector<int>& ids) {
  wxString value;
  for (int id : ids) value += (value.empty() ? "" : ",") + wxString::Format("%d", id);
  wxConfigBase* config = wxConfigBase::Get();
  const wxString oldPath = config->GetPath();
  config->SetPath("/");
  config->Write("most_recent_input_set", value);
  config->SetPath(oldPath);
  config->Flush();
}

wxString OVPlugIn::GetName() const {
  wxString name;
  m_object->GetString(OrvaneSDK::kStrDisplayName, name);
  return name;
}

wxString OVPlugIn::GetShortName() const {
  if (const OrvaneSDK::OVSdkInputPlugin* input = GetSdkBaseInputPtr()) {
    wxString shortName;
    input->GetShortString(shortName);
    if (!shortName.empty()) return shortName;
  }
  return GetName();
}

int OVPlugIn::GetPlugInID() const { return m_object->GetPlugInID(); }

OrvaneSDK::OVSdkEventPlugin* OVPlugIn::GetSdkBaseEventPtr() const {
  return dynamic_cast<OrvaneSDK::OVSdkEventPlugin*>(m_object);
}

OrvaneSDK::OVSdkInputPlugin* OVPlugIn::GetSdkBaseInputPtr() const {
  return dynamic_cast<OrvaneSDK::OVSdkInputPlugin*>(m_object);
}

wxXmlResource* OVPlugIn::GetResources() {
  if (!m_resourcesTried && !m_info.m_ResourcePath.empty()) {
    m_resourcesTried = true;
    // Subclassing stays on: plug-in layouts name the host's list class for their response lists.
    auto resources = std::make_unique<wxXmlResource>(wxXRC_USE_LOCALE);
    resources->InitAllHandlers();
    resources->AddHandler(new Tavrel::PanelWithVisibilityTrackingXmlHandler);
    if (resources->Load(m_info.m_ResourcePath))
      m_resources = std::move(resources);
    else
      wxLogError(_("The dialog resources \"%s\" could not be read."), m_info.m_ResourcePath);
  }
  return m_resources.get();
}

wxWindow* OVPlugIn::GetConfigPanel(wxWindow* parent) {
  if (!m_configPanel) m_configPanel = MakeConfigPanel(parent);
  return m_configPanel;
}

wxWindow* OVPlugIn::MakeConfigPanel(wxWindow* parent) {
  wxWindow* panel = nullptr;
  if (m_object->PluginHasBeenConvertedTo_NON_xrc())
    panel = m_object->FactoryFunction_GetNewEventPluginConfigPanel(parent);
  else if (wxXmlResource* resources = GetResources()) {
    // The panel may be of a panel class of its own (one that tracks being seen, say).
    const wxXmlNode* node = resources->GetResourceNode(kSettingsPanelResourceName);
    const wxString kind = node ? node->GetAttribute("class", "wxPanel") : wxString("wxPanel");
    panel = wxDynamicCast(resources->LoadObject(parent, kSettingsPanelResourceName, kind), wxWindow);
  }
  return panel;
}

wxWindow* OVPlugIn::GetConfigPanelNoCreate() const { return m_configPanel; }

void OVPlugIn::OnCloseConfigDlg() { m_configPanel = nullptr; }

bool OVPlugIn::CheckForConflictsAgainstGivenList(wxString& message, const std::vector<OVPlugIn*>& list) const {
  message.clear();
  const OrvaneSDK::OVSdkInputPlugin* self = GetSdkBaseInputPtr();
  if (!self) return false;
  for (const OVPlugIn* other : list) {
    if (!other || other == this) continue;
    const OrvaneSDK::OVSdkInputPlugin* otherInput = other->GetSdkBaseInputPtr();
    // Either side may know about the clash.
    const bool clash = self->HasResponseConflicts(other->GetPlugInID()) != 0 ||
                       (otherInput && otherInput->HasResponseConflicts(GetPlugInID()) != 0);
    if (clash) message += (message.empty() ? "" : ", ") + other->GetName();
  }
  return !message.empty();
}

bool OVPlugIn::DoesThisPluginConflictWithSome_LOADED_and_USED_Plugin(wxString& message,
                                                                     const std::vector<int>& ids) const {
  std::vector<OVPlugIn*> used;
  for (int id : ids)
    if (OVPlugIn* p = GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(id))
      if (std::find(used.begin(), used.end(), p) == used.end()) used.push_back(p);
  return CheckForConflictsAgainstGivenList(message, used);
}

}  // namespace Orvane
