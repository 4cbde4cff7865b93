#pragma once
#include <array>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include <wx/docview.h>
#include <wx/string.h>

#include "OVCore/OVCompiledExperimentBuilder.h"
#include "OVCore/OVParameterCollection.h"
#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>
#include "OVCore/OVMetadata.h"
#include "OVCore/OVModelElements.h"
#include "OVCore/OVOptions.h"
#include "OVElementsList.h"
#include "OVErrorCodes.h"
#include "OrvaneSDK/OVException.h"

namespace Orvane {

// What ThrowExceptionIfExperimentIsLockedOrRunOnly raises: an OrvaneSDK::OVException (so the
// usual command boundaries show it) whose what() is the lock reason.
class OVExperimentLockedError : public OrvaneSDK::OVException {
 public:
  explicit OVExperimentLockedError(const wxString& reason) : OrvaneSDK::OVException(reason) {}
};

// The experiment document: element collections by type, options, lock, and its file.
class OVExperiment : public wxDocument {
  wxDECLARE_DYNAMIC_CLASS(OVExperiment);

 public:
  // Format version written into files and handed to plug-ins reading their stored forms.
  static constexpr int32_t kFormatVersion = 36;
  // Oldest format this build reads.
  static constexpr int32_t kOldestReadableFormatVersion = 36;
  enum StimuliManagementOption { StimuliLoadAllBeforeRun = 1, StimuliLoadOneTrialAtATime = 2 };

  OVExperiment();
  ~OVExperiment() override;
  OVExperiment(const OVExperiment&) = delete;
  OVExperiment& operator=(const OVExperiment&) = delete;

  // Registers the experiment document type ("ov5", also opens "ov4") with a view class.
  static wxDocTemplate* CreateOneWxDocTemplate(wxDocManager* manager, wxClassInfo* viewClass);
  static int GetNumOpen();

  // --- lock -----------------------------------------------------------------------------
  bool IsLocked(wxString& reason) const;
  bool IsLocked() const { return m_isLocked; }
  // Locks and saves; on a failed save the experiment stays unlocked and false is returned.
  bool LockAndSave();
  void Unlock();
  // Raises OrvaneSDK::OVException with the lock reason for a locked or run-only experiment.
  void ThrowExceptionIfExperimentIsLockedOrRunOnly() const;
  void SetLockStateMinimal_forUseInPreview(bool locked) { m_isLocked = locked; }
  bool IsRunOnly() const { return m_runOnly; }
  void SetRunOnly(bool on) { m_runOnly = on; }

  bool m_isLocked = false;
  OVColour m_backgroundColour{255, 255, 255};

  // --- elements -------------------------------------------------------------------------
  virtual OVElementsList* GetElementsList(OVElementType type);
  const OVElementsList* GetElementsList(OVElementType type) const;
  // The element of a type and id, or null; OVAnyElementType searches every type.
  virtual OVElement* GetElementByTypeAndID(OVElementType type, uint32_t id) const;
  template <class T>
  T* GetElement(uint32_t id) const {
    return static_cast<T*>(GetElementByTypeAndID(T::kType, id));
  }
  template <class T>
  T* GetElementAt(unsigned index) const {
    return static_cast<T*>((*GetElementsList(T::kType))[index]);
  }
  // The parameters as records, a view over this experiment's parameter elements.
  boost::shared_ptr<PerExperimentParameterCollection> GetParameters() {
    return boost::make_shared<PerExperimentParameterCollection>(this);
  }
  // A new id, never used before in this experiment.
  uint32_t NewElementID();
  // The id of an element made for the experiment that never joined it (an editor's new element,
  // cancelled) is given back when it was the last one handed out, so that opening and cancelling
  // an editor leaves the stored experiment as it was.
  void GiveBackUnusedElementID(uint32_t id);
  // Adds an element to the collection of its type, owned by the experiment from then on.
  // An element without an id (0) or with an id already in use gets a fresh one.
  int AddNewElement(OVElement* element, int position = -1);
  // Deletes an element: links from other elements to it are removed and the document is
  // marked modified. Tags of a tag set whose delete-tags flag is on go with it.
  bool DeleteElementAndPurgeLinks(OVElement* element);
  // The name an element deleted from this experiment had, by type and id, or empty text. Rules
  // and settings keep ids the deletion cannot reach; their errors name what they named by this.
  // Kept for the session only: a file reopened later knows none.
  wxString NameOfDeletedElement(OVElementType type, uint32_t id) const;
  // Hook for every copy made by collection assignment (keeps id allocation ahead of it).
  void OnElementCopiedByCollectionAssignment(OVElement* copy, uint32_t sourceID);

  bool IsSilencingLinkWarnings() const { return m_silenceLinkWarnings; }
  void SetSilencingLinkWarnings(bool on) { m_silenceLinkWarnings = on; }
  void IncrementPurgedLinkCount() { ++m_purgedLinkCount; }
  unsigned GetPurgedLinkCount() const { return m_purgedLinkCount; }
  // Links the file held to elements it does not hold, removed as it was read: the design in
  // memory is smaller than the one the file describes.
  struct PurgedLinks {
    OVElementType holderType;
    wxString holderName;
    OVElementType targetType;
    unsigned count;
  };
  const std::vector<PurgedLinks>& GetLinksPurgedWhileReading() const { return m_linksPurgedWhileReading; }

  // Names: single line, not blank, unique among the elements of their type.
  static wxString CleanElementName(const wxString& name);
  // The characters that break a name or a data-file field out of its line or column; all ASCII,
  // so UTF-8 bytes can be tested one by one.
  static bool IsLineBreakingChar(unsigned c) { return c == '\n' || c == '\t' || c == '\a' || c == '\b' || c == '\r'; }
  // Why the name cannot be used (empty when it can).
  wxString ProblemWithElementName(OVElementType type, const wxString& name, const Minimal_OVElement* self) const;
  // False, after logging the problem at error level, when the name is blank or taken.
  bool CheckElementName_ShowMessageIfDuplicate(OVElementType type, const wxString& name,
                                               const Minimal_OVElement* self) const;
  // "<base> N" with the smallest N that no element of the type uses.
  wxString MakeUniqueName(OVElementType type, const wxString& base) const;

  // --- opening --------------------------------------------------------------------------
  bool AnyNecessaryDiskStreamInHasFinishedCompletely() const { return true; }
  bool ExperimentBelongsToSomeOnDiskFile() const { return GetDocumentSaved() && !GetFilename().empty(); }
  bool IsThisAnOlderExperiment() const { return m_loadedFormatVersion != 0 && m_loadedFormatVersion < kFormatVersion; }
  bool DoesExperimentHaveDifferentPlatform() const;
  // The computer the file was made on, as a message names it: "a Windows computer", "a Mac",
  // "a Linux computer", or the stored text itself when it is none of these.
  wxString DescribeCreatingPlatform() const;
  // Names of stored sections this build does not know; they are kept and saved back.
  wxString NewerOptionalFeaturesWhichFailedToLoadFromDisk() const;
  int32_t GetLoadedFormatVersion() const { return m_loadedFormatVersion; }

  // --- running --------------------------------------------------------------------------
  // At least one block linking a trial that links an event.
  bool HasEnoughBTEs() const;
  bool InstructCompiledExperimentBuilderToBuild(ICompiledExperimentBuilder& builder, wxString& error) const;
  // A caller-owned copy of the whole experiment, or null.
  OVExperiment* GetExpandedExperiment() const;
  OVParticipantGroup* GetGroupElementByName(const wxString& name) const;
  // The first participant group, or null when the experiment has none (then every block runs).
  OVParticipantGroup* GetDefaultGroup() const;
  // The blocks a group runs, in order (every block when the group is null or uses all).
  std::vector<OVBlock*> GetBlocksToRun(const OVParticipantGroup* group) const;
  bool IsLackingAnInputDevice() const;
  // Replaces "$(ExperimentFolder)", "$(Home)" and "$(NAME)" for an environment variable.
  wxString SubstitutePathVariables(const wxString& path) const;
  // The folder data-folder paths name as "$(name)"; id 44 (FolderPathID) is the experiment's own.
  OVFolderPathVariable& GetMutableFolderPathVariable(int id);
  // The folder of the experiment file; the working folder while it was never saved.
  wxString GetExperimentFolder() const;
  // The full path of a stored stimulus path (ResolveStimulusPath against this file's folder).
  wxString ResolveStimulusPath(const wxString& stored) const;
  // Stores every stimulus path (file elements, file-list items) anew; newStored gets the full path.
  void RewriteStimulusPaths(const std::function<wxString(const wxString&)>& newStored);
  void OnSetActive() {}

  // --- inputs ---------------------------------------------------------------------------
  std::vector<int32_t> GetUsedInputPlugInIDs() const;
  OVInputDevice* GetInputDevice(int32_t plugInID) const;
  // Adds the input plug-in to the experiment (once); returns its device element.
  OVInputDevice* LoadInputPlugin(int32_t plugInID);
  bool RemoveInputPluginFromExperiment(int32_t plugInID);
  unsigned DeleteThePlugInsResponses(int32_t plugInID);
  // Adds a response for each (name, stored response) a plug-in offers by default.
  void CreateDefaultResponses(int32_t plugInID, const std::vector<std::pair<wxString, OVPlugInData>>& defaults);
  // Number of events that accept or score the response.
  unsigned UseCountFromEventsForThisResponse(uint32_t responseID) const;
  // The events that accept or score the response; those that present the stimulus list's items.
  std::vector<const OVEvent*> EventsUsingResponse(uint32_t responseID) const;
  std::vector<const OVEvent*> EventsUsingStimList(uint32_t listID) const;

  // --- options --------------------------------------------------------------------------
  OVColour GetBackgroundColour() const { return m_backgroundColour; }
  OVErrorCodes& GetErrorCodes() { return m_errorCodes; }
  const OVErrorCodes& GetErrorCodes() const { return m_errorCodes; }
  virtual OVRunOptions& GetRunOptions() { return m_runOptions; }
  const OVRunOptions& GetRunOptions() const { return m_runOptions; }
  LabStreamOptions& GetLabStreamOptions() { return m_labStreamOptions; }
  OVSaveDataOptions& GetSaveDataOptions() { return m_saveDataOptions; }
  const OVSaveDataOptions& GetSaveDataOptions() const { return m_saveDataOptions; }
  std::shared_ptr<OVSensorPatch> GetSensorPatch() const { return m_sensorPatch; }
  int GetStimuliManagementOption() const { return m_stimuliManagement; }
  void SetStimuliManagementOption(int option) { m_stimuliManagement = option; }
  // Settings blobs of plug-ins (devices, inputs, presenters), by plug-in id.
  const OVPlugInData* GetPlugInSettings(int32_t plugInID) const;
  void SetPlugInSettings(int32_t plugInID, const OVPlugInData& data);
  // Free-form experiment information (author, description, ...), in order.
  OVMetadata m_metadata;

  // --- file -----------------------------------------------------------------------------
  // Replaces the whole content with the file's; on failure nothing changes and error names
  // the file and the problem.
  bool LoadFromFile(const wxString& path, wxString& error);
  // Writes a temporary file beside path, flushes it and renames it over path.
  bool SaveToFile(const wxString& path, wxString& error) const;
  // The file's bytes, and parsing them (used by the two above and by tests).
  std::vector<uint8_t> SerializeToBytes() const;
  // Parts of the stored form, to tell whether an edit changed anything without serialising a
  // large design: one element's own section, and everything but the blocks, trials and events.
  static std::vector<uint8_t> StoredFormOf(const OVElement& element);
  std::vector<uint8_t> StoredFormBesideTheDesign() const;
  bool LoadFromBytes(const uint8_t* data, size_t size, wxString& problem);
  // A saved experiment in a window is the one last worked on: first in the recent files.
  bool OnSaveDocument(const wxString& file) override;

 protected:
  bool DoOpenDocument(const wxString& file) override;
  bool DoSaveDocument(const wxString& file) override;

 private:
  friend class OVExperimentFile;
  void SwapContent(OVExperiment& other);
  void AdoptElements();
  void PurgeAllLinksTo(const OVElement* element);
  void DropResponsesOfMissingInputs();
  void SerializeInto(std::vector<uint8_t>& out) const;

  std::array<std::unique_ptr<OVElementsList>, OVElementTypeCount> m_lists;
  // The bytes of the last save, kept for the next: memory the system hands out fresh for every
  // save of a large experiment cost it several times the writing itself.
  mutable std::vector<uint8_t> m_saveBuffer;
  uint32_t m_nextElementID = 1;
  bool m_runOnly = false;
  bool m_silenceLinkWarnings = false;
  unsigned m_purgedLinkCount = 0;
  std::vector<PurgedLinks> m_linksPurgedWhileReading;
  std::map<std::pair<int, uint32_t>, wxString> m_deletedNames;
  int32_t m_loadedFormatVersion = 0;
  wxString m_platform;
  OVErrorCodes m_errorCodes;
  OVSaveDataOptions m_saveDataOptions;
  OVRunOptions m_runOptions;
  LabStreamOptions m_labStreamOptions;
  std::shared_ptr<OVSensorPatch> m_sensorPatch;
  // Loading everything before the run keeps decoding out of the time between trials.
  int32_t m_stimuliManagement = StimuliLoadAllBeforeRun;
  std::map<int32_t, OVPlugInData> m_plugInSettings;
  std::map<int, wxString> m_folderPathVariables;
  std::map<int, OVFolderPathVariable> m_folderPathVariableObjects;
  // Sections of newer files that this build cannot interpret, saved back unchanged.
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> m_unknownSections;
};

// What an element editor may change, as stored when the edit began: the element's own section and
// the rest beside the design (a page may change more than the element, such as a plug-in's shared
// settings). Other blocks, trials and events change only through commands that mark the
// experiment modified themselves.
struct OVStoredFormAtOpen {
  std::vector<uint8_t> element, rest;
  void Take(const OVExperiment& x, const OVElement* edited) {
    element = edited ? OVExperiment::StoredFormOf(*edited) : std::vector<uint8_t>();
    rest = x.StoredFormBesideTheDesign();
  }
  bool Changed(const OVExperiment& x, const OVElement* edited) const {
    return (edited ? OVExperiment::StoredFormOf(*edited) : std::vector<uint8_t>()) != element ||
           x.StoredFormBesideTheDesign() != rest;
  }
};

}  // namespace Orvane
