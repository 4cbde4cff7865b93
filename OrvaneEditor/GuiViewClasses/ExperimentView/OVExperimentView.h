#pragma once
// The document view of one open experiment: its window, lists, element commands, saving and
// locking.
#include <set>
#include <vector>

#include <wx/docview.h>
#include <wx/filename.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>

#include "OVCore/OVDeletionMgr.h"
#include "OVDataFolder.h"
#include "OVCore/OVElementType.h"

class ExperimentCanvas;
class wxWindowModalDialogEvent;
class wxArchiveOutputStream;

namespace Orvane {
class OVExperiment;
class OVListCtrlBTE;

extern const char* const PERS_SIZE_SETTINGS_NAME;  // "BTEFrameSize"

namespace OrvaneDialogs {
enum EditMode { EditSelected = 0, OneNewElement = 1, ManyNewElements = 2 };
}

class OVExperimentView : public wxView {
  wxDECLARE_DYNAMIC_CLASS(OVExperimentView);
  wxDECLARE_EVENT_TABLE();

 public:
  static constexpr int kLockQuestionId = 32401;
  static constexpr int kInputSelectSheetId = 32403;
  static constexpr int kCanvasId = 10083;
  static const wxSize kDefaultFrameSize;  // 625 x 400

  OVExperimentView();
  ~OVExperimentView() override;

  bool OnCreate(wxDocument* doc, long flags) override;
  bool OnClose(bool deleteWindow = true) override;
  void OnActivateView(bool activate, wxView* activeView, wxView* deactiveView) override;
  void OnDraw(wxDC*) override {}
  void OnUpdate(wxView* sender, wxObject* hint = nullptr) override;
  void OnChangeFilename() override;
  // The window title for a document: its name, marked while it has unsaved changes.
  static wxString TitleFor(const wxDocument& doc);

  OVExperiment* GetExperimentPtr() const;
  ExperimentCanvas* GetCanvas() const { return m_canvas; }
  OVListCtrlBTE* GetActiveList() const;
  int GetActiveListType() const;
  void SaveMRUHistory();
  static void AskMainframeToToggleMenus(bool show);

  // Window placement shared by all experiment windows: the next cascade position.
  static wxPoint GetTheNextTiledCascadedPosition();
  static void ResetCascadeForTesting();
  // Asks whether to create a missing data folder after a save (a message box; replaceable in tests).
  static FolderQuestion& DataFolderQuestionHook();

  // Element commands.
  void OnCut(wxCommandEvent& event);
  void OnCopy(wxCommandEvent& event);
  void OnPaste(wxCommandEvent& event);
  void OnDelete(wxCommandEvent& event);
  void OnSelectAll(wxCommandEvent& event);
  void OnSelectNone(wxCommandEvent& event);
  void OnOneNewItem(wxCommandEvent& event);
  void OnManyNewItems(wxCommandEvent& event);
  void OnEditItem(wxCommandEvent& event);
  void OnListDClick(wxListEvent& event);
  void OnMoveUp(wxCommandEvent& event);
  void OnMoveDown(wxCommandEvent& event);
  bool IsCopyEnabled() const;
  bool IsPasteEnabled() const;
  void DeleteElements(OVDeletionMgr::RemovalType removalType);
  // After a paste from another experiment: names what the pasted elements use there and did not get.
  void TellWhatThePasteLeftOut(const std::vector<wxString>& notBrought, const std::vector<wxString>& changed,
                               const std::vector<wxString>& narrowed);
  void OnItemManipulation(OrvaneDialogs::EditMode mode, wxCommandEvent& event);
  template <class T>
  bool EditElement(OVListCtrlBTE* list, int, OrvaneDialogs::EditMode mode);
  void DoMove(int step);
  void ReorderElementLinks(OVElementType type, int n);

  void OnUpdateCopy(wxUpdateUIEvent& event);
  void OnUpdatePaste(wxUpdateUIEvent& event);
  void OnUpdateSelect(wxUpdateUIEvent& event);
  void OnUpdateOneNewItem(wxUpdateUIEvent& event);
  void OnUpdateManyNewItems(wxUpdateUIEvent& event);
  void OnUpdateEditItem(wxUpdateUIEvent& event);
  void OnUpdateDeleteItem(wxUpdateUIEvent& event);
  void OnUpdateMoveUp(wxUpdateUIEvent& event);
  void OnUpdateMoveDown(wxUpdateUIEvent& event);
  void OnUpdate_EnableWheneverAnyViewIsAlive(wxUpdateUIEvent& event);

  // Save and lock.
  void OnSave(wxCommandEvent& event);
  void OnSaveAs(wxCommandEvent& event);
  void OnLock(wxCommandEvent& event);
  void OnUpdateLock(wxUpdateUIEvent& event);
  void OnModalSheetClosedLockQuestion(wxWindowModalDialogEvent& event);
  void ProcessResultFromModalSheetLockQuestion(int code);

  // Other commands of the window.
  void OnRun(wxCommandEvent& event);
  bool DoesExperimentHaveEnoughBTEs() const;
  void OnSendFeedback(wxCommandEvent& event);
  void OnHyperlinkClick(wxHyperlinkEvent& event);
  void OnIdle(wxIdleEvent& event);
  void OnInputSelectLaunchDlgClose(wxWindowModalDialogEvent& event);
  // Experiment packages: the saved experiment file and every stimulus file it uses in one
  // archive.
  enum OVArchiveType { kArchiveZip = 0, kArchiveTar = 1, kArchiveTarGz = 2 };
  void OnPack(wxCommandEvent& event);
  // Writes the archive beside archivePath and renames it there at the end; archivePath returns
  // the name written. On failure says which file failed and leaves nothing under that name.
  // The packed experiment names its stimuli relative to itself, so it runs wherever it is
  // unpacked; stimuli that are not regular files are left out and named in a message.
  bool DoPack(const wxString& experimentPath, wxString& archivePath, OVArchiveType type);
  // Adds one file and its "._" companion; false on a failure that spoils the archive.
  bool DoPackFile(wxArchiveOutputStream& archive, const wxString& entryName, const wxFileName& file);
  // The full paths of the stimulus files of file elements and of stimulus lists.
  static void FillStimFilePath(const OVExperiment& experiment, std::set<wxString>& paths);
  static void FillStimListPath(const OVExperiment& experiment, std::set<wxString>& paths);
  static wxFileName IntersectPath(std::vector<wxFileName>& files);
  static wxString SubtractPath(const wxFileName& file, const wxFileName& common, wxString prefix);
  // The type a chosen file name asks for, and the name the archive of that type gets.
  static OVArchiveType ArchiveTypeForPath(const wxString& path);
  static wxString ArchivePathForType(const wxString& chosenPath, OVArchiveType type);
  void OnCodes(wxCommandEvent& event);
  void OnExpandEvents(wxCommandEvent& event);
  void OnEditParticipantGroups(wxCommandEvent& event);
  void OnEditParticipantInput(wxCommandEvent& event);
  void OnEditParameters(wxCommandEvent& event);
  void OnEditStimuliLists(wxCommandEvent& event);
  void OnEditTrialVariables(wxCommandEvent& event);
  void OnOptions(wxCommandEvent& event);
  void OnEditMetadata(wxCommandEvent& event);

 private:
  void RefreshUpdateNotice();
  // Logs the lock reason and returns true when the experiment refuses changes.
  bool RefuseWhenLocked() const;
  void SaveWith(bool saveAs);
  // Sets a toolbar tool's tip (update events of tools) or a menu item's text.
  void SetTipOrText(wxUpdateUIEvent& event, const wxString& text, const wxString& tip);
  // The dialogs of later work: says the command is not available yet.
  void ExplainUnavailable(const wxString& what);

  ExperimentCanvas* m_canvas = nullptr;
  wxFrame* m_frame = nullptr;
  bool m_historyRecorded = false;
  bool m_filled = false;  // the lists have been filled once
  bool m_inputDeviceQuestionAsked = false;
  bool m_olderFileNoticeShown = false;
  bool m_platformNoticeShown = false;
  bool m_newerFeaturesNoticeShown = false;
};

// A new experiment window on the expanded copy of the experiment (events that use stimulus lists
// become one event per item); null when the experiment cannot be expanded.
wxDocument* ExpandEventsIntoNewDocument(OVExperiment* experiment);
}  // namespace Orvane
