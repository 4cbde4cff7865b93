// Run options, data-saving options and lab-stream options of an experiment. The experiment
// model keeps one of each per experiment and stores their fields, so everything here is inline
// and needs wxBase only: libOVCore includes this header without linking the runtime library.
#pragma once

#include <wx/config.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/string.h>

namespace Orvane {

class OVRunOptions {
 public:
  void SetSubjectName(const wxString& s) { m_subjectName = s; }
  void SetSessionID(const wxString& s) { m_sessionId = s; }
  void SetGroupID(int id) { m_groupId = id; }
  void SetSaveCollectedDataFlag(bool save, const wxString& path) {
    m_saveData = save;
    m_dataPath = path;
  }
  void SetScreenshotFlag(bool b) { m_screenshots = b; }
  void SetRunSelBlocksOnlyFlag(bool b) { m_selectedBlocksOnly = b; }
  void SetProhibitionOfMaximizedWin(bool b) { m_noMaximize = b; }
  void SetBlockUseRestrictedByGroup(bool b) { m_restrictedByGroup = b; }
  void SetSkipEyeTrackerCalibration(bool b) { m_skipCalibration = b; }
  void SetSaveInternalEventLog(bool b) { m_saveEventLog = b; }
  void SetAppendLogExtension(bool b) { m_appendLogExtension = b; }
  // 0: a fresh seed for every run; anything else reproduces the orders of an earlier run.
  void SetRandomSeed(unsigned long long seed) { m_seed = seed; }

  const wxString& GetSubjectName() const { return m_subjectName; }
  const wxString& GetSessionID() const { return m_sessionId; }
  const wxString& GetDataFilePath() const { return m_dataPath; }
  bool IsDataSaved() const { return m_saveData; }
  bool WantsTrialScreenshots() const { return m_screenshots; }
  bool IsRunningSelectedBlocksOnly() const { return m_selectedBlocksOnly; }
  bool MaximizingIsProhibited() const { return m_noMaximize; }
  bool IsBlockUseRestrictedByGroup() const { return m_restrictedByGroup; }
  bool SkipsEyeTrackerCalibration() const { return m_skipCalibration; }
  bool GetSaveInternalEventLog() const { return m_saveEventLog; }
  bool GetAppendLogExtension() const { return m_appendLogExtension; }
  unsigned long long GetRandomSeed() const { return m_seed; }
  int GetGroupID_CanReturnNegativeOne() const { return m_previewGroup >= 0 ? m_previewGroup : m_groupId; }

  // A preview runs one temporary group without saving data, until reverted.
  void ApplyPreviewSettings(unsigned groupId) {
    if (!m_previewActive) {
      m_savedSaveData = m_saveData;
      m_savedSelectedOnly = m_selectedBlocksOnly;
    }
    m_previewActive = true;
    m_previewGroup = int(groupId);
    m_saveData = false;
    m_selectedBlocksOnly = true;
  }
  void RevertPreviewSettings() {
    if (!m_previewActive) return;
    m_previewActive = false;
    m_previewGroup = -1;
    m_saveData = m_savedSaveData;
    m_selectedBlocksOnly = m_savedSelectedOnly;
  }
  bool IsPreview() const { return m_previewActive; }

  // No automated-test plug-in exists on this platform: reports go to the log.
  void PushAssertionFailureToAutomatedTestPluginIfPossible(const wxString& text) { wxLogDebug("%s", text); }
  void FlushTestOutput() { wxLog::FlushActive(); }

 private:
  wxString m_subjectName, m_sessionId, m_dataPath;
  int m_groupId = -1;
  bool m_saveData = true;
  bool m_screenshots = false;
  bool m_selectedBlocksOnly = false;
  bool m_noMaximize = false;
  bool m_restrictedByGroup = false;
  bool m_skipCalibration = false;
  bool m_saveEventLog = false;
  bool m_appendLogExtension = true;
  unsigned long long m_seed = 0;
  bool m_previewActive = false;
  int m_previewGroup = -1;
  bool m_savedSaveData = true, m_savedSelectedOnly = false;
};

class OVSaveDataOptions {
 public:
  enum DataFolderChoice {
    DataFolder_ExperimentFolder = 0,
    DataFolder_SubFolder = 1,
    DataFolder_AnotherFolder = 2,
    DataFolder_PreviousFolder = 3
  };
  enum { kOptionCount = 13, kHeaderOption = 9, kEveryTrialOption = 11 };

  OVSaveDataOptions() {
    for (bool& b : m_options) b = true;  // every column, a header, and writing after every trial
  }

  bool GetSaveOption(int i) const { return i >= 0 && i < kOptionCount && m_options[i]; }
  void SetSaveOption(int i, bool b) {
    if (i >= 0 && i < kOptionCount) m_options[i] = b;
  }

  // The data folder with its path variables expanded. The experiment supplies
  // SubstitutePathVariables (OVExperiment, or a stand-in in tests).
  template <class Experiment>
  wxString GetExpandedFolder(Experiment& experiment) const {
    wxString path = GetFolderPathText();
    path = experiment.SubstitutePathVariables(path);
    if (!path.EndsWith(wxFileName::GetPathSeparator())) path += wxFileName::GetPathSeparator();
    return path;
  }

  // The chosen folder before expansion: a plain path or one starting with "$(ExperimentFolder)".
  wxString GetFolderPathText() const {
    const wxString experimentFolder = "$(ExperimentFolder)";
    wxString path;
    if (m_folderChoice == DataFolder_PreviousFolder) {
      wxConfigBase* cfg = wxConfigBase::Get(false);
      if (cfg) cfg->Read("/LastExperimentRun/last_saved_results_dir", &path);
    } else if (!m_folderPath.GetFullPath().empty()) {
      path = m_folderPath.GetFullPath();
    } else if (m_folderChoice == DataFolder_SubFolder && !m_subFolderName.GetFullPath().empty()) {
      path = experimentFolder + wxFileName::GetPathSeparator() + m_subFolderName.GetFullPath();
    }
    // Nothing chosen and no earlier run: beside the experiment file.
    return path.empty() ? experimentFolder : path;
  }

  template <class Experiment>
  wxString GetExpandedFolder(Experiment* experiment) const {
    return GetExpandedFolder(*experiment);
  }

  int m_folderChoice = DataFolder_PreviousFolder;
  wxFileName m_subFolderName;
  wxFileName m_folderPath;

 private:
  bool m_options[kOptionCount];
};

class LabStreamOptions {
 public:
  // The run dialog offers "Disable full-screen mode": a windowed run is useful on this platform.
  bool DisplayOptionForSmallExperimentWindow() const { return m_offerWindowed; }
  void SetDisplayOptionForSmallExperimentWindow(bool b) { m_offerWindowed = b; }

 private:
  bool m_offerWindowed = true;
};

}  // namespace Orvane
