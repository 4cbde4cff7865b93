#pragma once
// The stimulus files of one event, loaded through the event's plug-in for the editor's page: the
// page shows what the run will show (a picture's thumbnail and size) without running anything.
#include <wx/string.h>

#include <functional>
#include <vector>

namespace OrvaneSDK {
class OVSdkBaseStimFile;
}

namespace Orvane {

// What a run and the event editor say alike when an event's stimulus file is not there.
wxString MissingStimulusMessage(const wxString& eventName, const wxString& path);

class OVUsedStimuliFiles {
 public:
  // With `unloadOnDestruction`, files still loaded are unloaded when the collection goes.
  explicit OVUsedStimuliFiles(bool unloadOnDestruction);
  ~OVUsedStimuliFiles();
  OVUsedStimuliFiles(const OVUsedStimuliFiles&) = delete;
  OVUsedStimuliFiles& operator=(const OVUsedStimuliFiles&) = delete;

  // A file that is not there is then not handed to its plug-in: an error names the event (by
  // eventName) and the path, as a run says it.
  void NameMissingFilesAsRunsDo(std::function<wxString()> eventName) { m_eventName = std::move(eventName); }
  // Enters a file to load with the event plug-in of that id.
  void AddFile(const wxString& path, int plugInID);
  size_t GetCount() const { return m_files.size(); }

  // Loads every entered file not loaded yet: 0 when all loaded; otherwise the first failing
  // plug-in's result (-1 when the plug-in is not installed). Files that loaded stay loaded.
  int LoadStimuliFiles(bool stopAtFirstFailure);
  // The loaded file objects, in the order entered.
  std::vector<OrvaneSDK::OVSdkBaseStimFile*> BuildSdkFilesList() const;
  // Gives every loaded file back to its plug-in; the entries stay.
  void UnloadStimuliFiles();
  // Forgets the entries (unloading first what is loaded).
  void ClearAll();

 private:
  struct Entry {
    wxString path;
    int plugInID = 0;
    OrvaneSDK::OVSdkBaseStimFile* file = nullptr;
  };
  std::vector<Entry> m_files;
  bool m_unloadOnDestruction;
  std::function<wxString()> m_eventName;
};

}  // namespace Orvane
