/*
 * Holds a list of stimulus files, has the plug-in named by each entry's id load them, and hands
 * the file objects back when they are unloaded. AddFile only records the path and id;
 * LoadStimuliFiles fills in the objects that BuildSdkFilesList then exposes. Without
 * unloadOnDestruction, the owner must call UnloadStimuliFiles or ClearAll to release them.
 */
#include "OVUsedStimuliFiles.h"

#include "OVPlugIn.h"

#include <wx/filename.h>
#include <wx/log.h>
#include "OrvaneSDK/OVSdkEventPlugin.h"
#include "OrvaneSDK/OVSdkStimFile.h"

namespace Orvane {

wxString MissingStimulusMessage(const wxString& eventName, const wxString& path) {
  return wxString::Format("The event \"%s\" could not load its stimulus file \"%s\": the file does not exist.",
                          eventName, path);
}

OVUsedStimuliFiles::OVUsedStimuliFiles(bool unloadOnDestruction) : m_unloadOnDestruction(unloadOnDestruction) {}

OVUsedStimuliFiles::~OVUsedStimuliFiles() {
  if (m_unloadOnDestruction) UnloadStimuliFiles();
}

void OVUsedStimuliFiles::AddFile(const wxString& path, int plugInID) { m_files.push_back({path, plugInID, nullptr}); }

int OVUsedStimuliFiles::LoadStimuliFiles(bool stopAtFirstFailure) {
  int result = 0;
  for (Entry& e : m_files) {
    // Already loaded entries are skipped, so a repeated call tries just the ones still missing.
    if (e.file) continue;
    OrvaneSDK::OVSdkEventPlugin* plugIn = OVPlugIn::GetSdkBaseEventPtr(e.plugInID);
    // Stays -1 when the file is missing or no plug-in is found.
    int r = -1;
    if (m_eventName && !wxFileName::FileExists(e.path)) {
      wxLogError("%s", MissingStimulusMessage(m_eventName(), e.path));
    } else if (plugIn) {
      r = plugIn->LoadStimulusFile(e.path, e.file);
      // A failed load may still leave a file object behind: it goes back to its plug-in.
      if (r != 0 && e.file) {
        plugIn->UnloadStimulusFile(e.file);
        e.file = nullptr;
      }
      if (r == 0 && !e.file) r = -1;
    }
    // The first failure code is kept even if later entries load.
    if (r != 0 && result == 0) result = r;
    if (r != 0 && stopAtFirstFailure) break;
  }
  return result;
}

// Entries without a file are left out, so list positions can differ from the order of AddFile
// calls. The pointers are valid until unloading.
std::vector<OrvaneSDK::OVSdkBaseStimFile*> OVUsedStimuliFiles::BuildSdkFilesList() const {
  std::vector<OrvaneSDK::OVSdkBaseStimFile*> list;
  for (const Entry& e : m_files)
    if (e.file) list.push_back(e.file);
  return list;
}

void OVUsedStimuliFiles::UnloadStimuliFiles() {
  for (Entry& e : m_files) {
    if (!e.file) continue;
    if (OrvaneSDK::OVSdkEventPlugin* plugIn = OVPlugIn::GetSdkBaseEventPtr(e.plugInID))
      plugIn->UnloadStimulusFile(e.file);
    else
      delete e.file;
    e.file = nullptr;
  }
}

void OVUsedStimuliFiles::ClearAll() {
  UnloadStimuliFiles();
  m_files.clear();
}

}  // namespace Orvane
