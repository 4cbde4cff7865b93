#include "OrvaneSDK/OVStreaming.h"

#include "OrvaneSDK/OVPresenter.h"
#include "OrvaneSDK/OVSdkStimFile.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include <algorithm>
#include <map>

namespace OrvaneSDK {
namespace {

struct KeptControl {
  boost::shared_ptr<Interface_PlayableMediaOutputStream> control;
  bool trialOver = false;
};

struct KeptFile {
  boost::shared_ptr<Interface_StreamableInputFile> file;
  std::vector<KeptControl> controls;
};

struct StreamingState {
  OVCustomPlugInHandler audio;
  std::map<OVSdkBaseStimFile*, KeptFile> files;
};

StreamingState& State() {
  static StreamingState* state = new StreamingState;  // outlives the plug-ins' static objects
  return *state;
}

// A control holds an output stream (a connection to the sound server) while it lives, and the
// server takes only so many: one whose trial is over is let go as soon as its sound has ended,
// so a long run holds no more than one trial's worth.
void ReleaseControlsOfEndedTrials() {
  for (auto& f : State().files) {
    auto& list = f.second.controls;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const KeptControl& k) { return k.trialOver && !k.control->IsPlaying(); }),
               list.end());
  }
}

wxString PlugInFolder() {
  wxString folder;
  if (wxGetEnv("OV_PLUGIN_DIR", &folder) && !folder.empty()) return folder;
  return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath() + wxFILE_SEP_PATH + "PlugIns";
}

}  // namespace

OVCustomPlugInHandler::OVCustomPlugInHandler() = default;
OVCustomPlugInHandler::~OVCustomPlugInHandler() { Clear(); }

Interface_StreamingMediaPresenterPlugin* OVCustomPlugInHandler::GetPlugInAt(size_t index) const {
  return index < m_Engines.size() ? m_Engines[index] : nullptr;
}

void OVCustomPlugInHandler::AddEngine(Interface_StreamingMediaPresenterPlugin* engine) {
  if (engine) m_Engines.push_back(engine);
}

void OVCustomPlugInHandler::Clear() {
  m_Engines.clear();
  m_Loaders.clear();  // unloads the files, destroying their engines
  m_Tried = false;
}

void OVCustomPlugInHandler::LoadPlugInsMatching(bool showMessage, wxWindow* parent, const wxString& pattern,
                                                const wxString& message) {
  (void)parent;
  m_Tried = true;
  if (showMessage && !message.empty()) wxLogStatus("%s", message);
  const wxString folder = PlugInFolder();
  if (!wxDirExists(folder)) return;
  wxArrayString names;
  wxDir::GetAllFiles(folder, &names, pattern + ".so", wxDIR_FILES);
  names.Sort();
  for (const wxString& path : names) {
    const bool known =
        std::any_of(m_Loaders.begin(), m_Loaders.end(), [&](const OVPlugInLoader& l) { return l.GetPath() == path; });
    if (known) continue;
    OVPlugInLoader loader;
    if (!loader.Load(path)) {
      wxLogError("%s", loader.GetError());
      continue;
    }
    auto* engine = dynamic_cast<Interface_StreamingMediaPresenterPlugin*>(loader.GetObject());
    if (!engine) {
      wxLogError("The plug-in file \"%s\" does not hold an engine for streamed media.", wxFileName(path).GetFullName());
      continue;
    }
    if (engine->Init() < 0) continue;  // the engine reported why
    m_Engines.push_back(engine);
    m_Loaders.push_back(std::move(loader));
  }
}

void LifetimeManagerForStreamingObjects::OnStreamingInit() { State(); }

void LifetimeManagerForStreamingObjects::DeInitStreaming() {
  StreamingState& s = State();
  s.files.clear();  // controls before their engines' code goes away
  s.audio.Clear();
}

OVCustomPlugInHandler* LifetimeManagerForStreamingObjects::GetDedicatedAudioPlugInHandler(
    boost::function<void(OVCustomPlugInHandler&)> load) {
  OVCustomPlugInHandler& h = State().audio;
  if (!h.HasTriedLoading() && load) {
    h.SetTriedLoading();
    load(h);
  }
  return &h;
}

int LifetimeManagerForStreamingObjects::LoadStreamableFile(Interface_PluginSpecificFileLoader* loader,
                                                           const wxString& path, OVSdkBaseStimFile*& file) {
  file = nullptr;
  if (!loader) return -1;
  wxString note;
  boost::shared_ptr<Interface_StreamableInputFile> made = loader->CreateFileObjectBasedOnFileExtension(path, note);
  if (!made) return -1;
  if (!made->LoadStimFile(path)) return -2;  // the file object reported why
  file = made.get();
  State().files[file].file = made;
  return 0;
}

void LifetimeManagerForStreamingObjects::UnloadStreamableFile(OVSdkBaseStimFile* file) { State().files.erase(file); }

boost::shared_ptr<Interface_PlayableMediaOutputStream> LifetimeManagerForStreamingObjects::CreatePlaybackCtrl(
    Interface_StreamableInputFile* file, unsigned int mediaEndAction, const OVSdkStimPosition& position,
    const wxSize& size, bool forPreview) {
  (void)mediaEndAction;
  boost::shared_ptr<Interface_PlayableMediaOutputStream> control;
  if (!file) return control;
  if (!forPreview) ReleaseControlsOfEndedTrials();
  control = file->CreatePlaybackCtrl_Private_ReservedForFacade(position, size, forPreview);
  if (!control || forPreview) return control;
  auto kept = State().files.find(file);
  if (kept == State().files.end()) return control;  // a file not loaded here: the caller keeps it
  // Earlier controls of this file that have finished are let go; one still playing (a sound
  // that plays on past its event) is kept until it ends.
  auto& list = kept->second.controls;
  list.erase(std::remove_if(list.begin(), list.end(), [](const KeptControl& k) { return !k.control->IsPlaying(); }),
             list.end());
  list.push_back({control, false});
  return control;
}

void LifetimeManagerForStreamingObjects::OnTrialEnded(const Interface_PlayableMediaOutputStream* control) {
  for (auto& f : State().files)
    for (KeptControl& k : f.second.controls)
      if (k.control.get() == control) k.trialOver = true;
  ReleaseControlsOfEndedTrials();
}

void LifetimeManagerForStreamingObjects::OnEndEvent(bool flag) { (void)flag; }

size_t LifetimeManagerForStreamingObjects::KeptControlCount() {
  size_t n = 0;
  for (auto& f : State().files) n += f.second.controls.size();
  return n;
}

}  // namespace OrvaneSDK
