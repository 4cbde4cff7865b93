/*
 * Holds the setup of one compiled experiment and runs it synchronously. Event objects are added to
 * the setup first, and each plan event finds its own through the slot index handed out then. A run
 * builds plug-in devices over that shared setup, lets the engine work through the plan with them,
 * then logs an error or a cancellation. The event objects outlive the run and go back to their
 * plug-ins on release or destruction.
 */
#include "OVCompiledExperiment.h"

#include <wx/filename.h>

#include <wx/log.h>

#include "OVPlugIn.h"
#include "OVPlugInSettingsStore.h"
#include "OrvaneSDK/OVPresenter.h"
#include "OrvaneSDK/OVSdkEventInstance.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"
#include "OrvaneSDK/OVSdkInputPlugin.h"

namespace Orvane {

OVCompiledExperiment::OVCompiledExperiment(boost::function<void(bool, bool)> background) : m_background(background) {
  m_setup.background = background;
  // Plug-ins come from the registry unless a caller says otherwise.
  m_lookup.event = [](int id) { return OVPlugIn::GetSdkBaseEventPtr(id); };
  // The cast gives null for a plug-in that is not an input, so a wrong id looks the same as a
  // missing one.
  m_lookup.input = [](int id) {
    return dynamic_cast<OrvaneSDK::OVSdkInputPlugin*>(OVPlugIn::GetSdkBasePtr(id, OrvaneSDK::kPlugInKindInput));
  };
  m_lookup.device = [](int id) { return OVPlugIn::GetSdkBasePtr(id, OrvaneSDK::kPlugInKindDevice); };
  m_lookup.allDevices = [] {
    std::vector<OVPlugIn*> list;
    OVPlugIn::GetPlugInsList(list, OrvaneSDK::kPlugInKindDevice);
    std::vector<OrvaneSDK::OVSdkBase*> out;
    for (OVPlugIn* p : list) out.push_back(p->GetSdkBasePtr());
    return out;
  };
  m_lookup.presenter = [] { return OrvaneSDK::OVPresenterBase::GetActivePresenter(); };
}

OVCompiledExperiment::~OVCompiledExperiment() { ReleaseEventObjects(); }

// Each instance is deleted through the plug-in stored beside it. Clearing the list makes a second
// call harmless and ends the validity of every slot index given out before.
void OVCompiledExperiment::ReleaseEventObjects() {
  for (auto& ev : m_setup.events)
    if (ev.plugin && ev.instance) ev.plugin->DeleteEventObject(ev.instance);
  m_setup.events.clear();
}

int OVCompiledExperiment::AddEventObject(OrvaneSDK::OVSdkEventPlugin* plugin, OrvaneSDK::OVSdkEventInstance* instance,
                                         std::vector<wxString> stimulusFiles) {
  OVRunEventObject ev;
  ev.plugin = plugin;
  ev.instance = instance;
  ev.stimulusFiles = std::move(stimulusFiles);
  m_setup.events.push_back(std::move(ev));
  // The index is the event's slot: the first object added gets 0, the third 2.
  return int(m_setup.events.size()) - 1;
}

wxString OVCompiledExperiment::FromFileSystemBytes(const std::string& bytes) {
  return wxString(bytes.c_str(), *wxConvFileName);
}

wxString OVCompiledExperiment::MessageText(const std::string& bytes) {
  const wxString text = wxString::FromUTF8(bytes);
  // FromUTF8 gives an empty text for malformed bytes, so empty output from non-empty input means
  // the bytes need the file-name conversion.
  return text.empty() && !bytes.empty() ? FromFileSystemBytes(bytes) : text;
}

std::string OVCompiledExperiment::ToFileSystemBytes(const wxString& path) {
  const wxCharBuffer bytes = path.fn_str();
  return bytes.data() ? std::string(bytes.data()) : std::string();
}

wxString OVCompiledExperiment::QuotedDataPath() const {
  const std::string full = ToFileSystemBytes(wxFileName(GetWrittenDataPath()).GetAbsolutePath());
  // Quoted escapes bytes that are not UTF-8, such as 0xFF as \xff, so this conversion cannot fail
  // and lose the path.
  return wxString::FromUTF8(OVDataFile::Quoted(full));
}

bool OVCompiledExperiment::Run(bool preview, bool showGrid) {
  OVBackgroundWorkOff off(m_background);
  m_result = OVRunResult();
  m_setup.preview = preview;
  m_setup.showGrid = showGrid;
  for (const auto& r : m_plan.responses) m_setup.responseNames[r.id] = r.name;
  if (preview)
    for (auto& ev : m_setup.events) ev.instance->OverrideSettingsForPreview();

  const std::vector<OrvaneSDK::OVHwPortInUse> ports = m_setup.portsInUse;
  OVPortsInUseScope portsInUse([ports] { return ports; });
  OVMonotonicRunClock timer;
  // The devices keep a reference to m_setup and read the preview flag on construction, so the
  // fields above are set first. Their destructor ends the run while the event objects still exist.
  OVPlugInRunDevices devices(m_setup);
  OVRunEngine engine(m_plan, devices, m_clock ? *m_clock : timer);
  engine.SetRules(m_rules ? m_rules : m_ownRules.get());
  engine.SetUnattended(m_unattended);
  if (!preview && !m_dataPath.empty()) engine.SetDataFile(ToFileSystemBytes(m_dataPath));
  m_result = engine.Run();

  // An error outranks a cancellation: a result with both is logged only as stopped.
  if (!m_result.error.empty()) {
    wxLogError(preview ? "The preview stopped: %s" : "The experiment run stopped: %s", MessageText(m_result.error));
    if (!m_result.dataPath.empty()) wxLogError("The data collected before that are in %s.", QuotedDataPath());
  } else if (m_result.cancelled) {
    wxLogMessage("The run was cancelled.%s",
                 m_result.dataPath.empty()
                     ? wxString()
                     : wxString::Format(" The data collected so far are in %s.", QuotedDataPath()));
  }
  wxLogVerbose("Random seed of this run: %llu", m_result.seed);
  return m_result.complete;
}

}  // namespace Orvane
