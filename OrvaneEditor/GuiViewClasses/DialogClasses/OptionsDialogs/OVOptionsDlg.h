/*
 * Declares the dialog that edits an experiment's options, plus the small data object that ties a
 * tree entry to a page number. One function per page builds its controls, and the two transfer
 * functions move values between those controls and the experiment. Handlers are plain member
 * functions reached through a static event table, and the folder page keeps both the typed path
 * and a resolved folder as shared state.
 */
#pragma once
// "Experiment Options": background colour, correctness codes, data columns, data folder,
// header and write-through switches, stimulus loading and the light-sensor patch. A tree of
// page names on the left picks the page; the experiment changes only on OK.
#include <functional>
#include <utility>
#include <vector>

#include <wx/colourdata.h>
#include <wx/filename.h>
#include <wx/treectrl.h>

#include "wxDialogPersistentPosition.h"

// Forward declarations are enough because the controls are held by pointer. The colour data and
// file name members are held by value, so their headers have to be included.
class wxCheckBox;
class wxRadioButton;
class wxStaticText;
class wxTextCtrl;

namespace Tavrel {
class TavrelChoiceBookWithHiddenCtrl;
}

namespace Orvane {

class OVExperiment;
class OVFolderPathVariable;
class OVSaveDataOptions;

// The book page a tree entry shows.
class IntTreeClientData : public wxTreeItemData {
 public:
  // Explicit, so that a plain number cannot turn into item data by accident.
  explicit IntTreeClientData(int page) : m_page(page) {}
  // A tree control owns the data attached to its items and deletes it through the virtual base
  // destructor. Create these objects with new and do not delete them once attached.
  ~IntTreeClientData() override = default;
  int GetPage() const { return m_page; }

 private:
  int m_page;
};

class OVOptionsDlg : public wxDialogPersistentPosition {
 public:
  enum {
    // Controls and event table entries are matched by these numbers, so each must stay distinct
    // within the dialog.
    ID_OPTIONS_DIALOG = 10029,
    ID_PAGE_TREE = 10032,
    ID_PAGE_BOOK = 10033,
    ID_SELECT_BG_COLOR = 10039,
    ID_CHECK_EVENT_LOG = 10079,
    ID_SELECT_FOLDER = 10073,
    ID_PATH = 10074,
    ID_FOLDER_NAME = 10071,
    ID_SELECT_PATCH_COLOR = 10090,
  };
  // Message boxes go through this (tests answer them): (message, caption, style, parent) -> wxYES...
  using MessageBoxFunction = std::function<int(const wxString&, const wxString&, long, wxWindow*)>;
  // Returns a reference so that a caller can assign another function. Being static, the hook is
  // shared by every instance of the dialog, so a replacement should be put back after use.
  static MessageBoxFunction& MessageBoxHook();

  OVOptionsDlg(wxWindow* parent, OVExperiment* experiment, wxWindowID id = ID_OPTIONS_DIALOG,
               const wxString& caption = _("Experiment Options"), const wxPoint& pos = wxDefaultPosition,
               const wxSize& size = wxDefaultSize,
               long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
  ~OVOptionsDlg() override;

  // wxWidgets calls this when the dialog is initialised and the next one when OK is pressed. With
  // the default handling, false from TransferDataFromWindow keeps the dialog open.
  bool TransferDataToWindow() override;
  bool TransferDataFromWindow() override;
  // Writes into the object passed in and leaves the dialog itself unchanged, hence const.
  void StoreDataFolder(OVSaveDataOptions& saving) const;
  wxString WithVariableExpanded(const wxString& path) const;
  wxString GetPersistenceName() const override { return "OVOptionsDlg"; }
  static bool ShowToolTips() { return true; }

  bool UpdateFolderBasedOnString(const wxString& s);
  // Shows the page of the tree entry with that label (tests and the folder check use it).
  void SelectPageEntry(const wxTreeItemId& item);
  wxTreeCtrl* GetPageTree() const { return m_pPageTree; }
  Tavrel::TavrelChoiceBookWithHiddenCtrl* GetPageBook() const { return m_pPageBook; }
  // This and the next getter return references into the dialog, which are valid only while it
  // exists.
  const wxString& GetPathText() const { return m_pathText; }
  const wxFileName& GetResolvedFolder() const { return m_resolvedFolder; }

 private:
  void Init();
  bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
              long style);
  void CreateControls();
  wxWindow* CreateBackgroundPage();
  wxWindow* CreateCodesPage();
  wxWindow* CreateColumnsPage();
  wxWindow* CreateFolderPage();
  wxWindow* CreateMiscPage();
  wxWindow* CreateMemoryPage();
  wxWindow* CreatePatchPage();
  void FillTree();

  void OnPanelChanged(wxTreeEvent& event);
  void OnSelectColor(wxCommandEvent& event);
  void OnSelectSensorColor(wxCommandEvent& event);
  // wxWidgets sends update events repeatedly in idle time, so these handlers should stay cheap and
  // free of side effects.
  void OnUpdateSelectColor(wxUpdateUIEvent& event);
  void OnUpdateSelectSensorColor(wxUpdateUIEvent& event);
  void OnSelectFolder(wxCommandEvent& event);
  void OnUpdateSelectFolder(wxUpdateUIEvent& event);
  void OnUpdateSavePath(wxUpdateUIEvent& event);
  void OnSelectFolderPrevious(wxCommandEvent&) {}
  void OnSelectFolderAnother(wxCommandEvent&) {}
  void OnSelectFolderExperiment(wxCommandEvent&) {}
  void OnSelectFolderSubExperiment(wxCommandEvent&) {}
  void OnUserUpdatedTextCtrl(wxCommandEvent& event);

  bool CheckDataFolder();
  // The column check boxes with their save-option index, in transfer order.
  std::vector<std::pair<wxCheckBox*, int>> ColumnChecks() const;
  wxString VariableName() const;
  wxString VariableValue() const;

 public:
  // Controls are child windows that wxWidgets destroys with their parent, so these pointers must
  // not be deleted by hand.
  wxTreeCtrl* m_pPageTree;
  Tavrel::TavrelChoiceBookWithHiddenCtrl* m_pPageBook;
  wxRadioButton *m_pRadioBgWhite, *m_pRadioBgBlack, *m_pRadioBgOther;
  wxStaticText* m_pTextBgRgb;
  wxTextCtrl *m_pTextCodeCorrect, *m_pTextCodeSelfCorrect, *m_pTextCodeIncorrect, *m_pTextCodeNoResponse;
  wxCheckBox *m_pCheckParticipantName, *m_pCheckParticipantGroup, *m_pCheckSessionId, *m_pCheckBlockName,
      *m_pCheckBlockNumber, *m_pCheckTrialName, *m_pCheckTrialNumber, *m_pCheckEventName, *m_pCheckEventNumber,
      *m_pCheckCorrectResponses, *m_pCheckCumulativeTime;
  wxRadioButton *m_pRadioFolderPrevious, *m_pRadioFolderExperiment, *m_pRadioFolderSub, *m_pRadioFolderAnother;
  wxTextCtrl *m_pTextFolderName, *m_pTextPath;
  wxCheckBox *m_pCheckNoHeader, *m_pCheckSaveEveryTrial, *m_pCheckEventLog;
  wxRadioButton *m_pRadioLoadOneTrial, *m_pRadioLoadAll;
  wxTextCtrl *m_pTextPatchX, *m_pTextPatchY, *m_pTextPatchSize;
  wxRadioButton *m_pRadioPatchWhite, *m_pRadioPatchBlack, *m_pRadioPatchOther;
  wxStaticText* m_pTextPatchRgb;
  wxCheckBox* m_pCheckPatchDisable;

 private:
  OVExperiment* m_pExperiment;
  // Data attached to a tree item belongs to the tree, so such a pointer is only good while the
  // item exists.
  IntTreeClientData* m_pFolderItemData;
  // A wxColourData carries a chosen colour together with a palette of custom colours.
  wxColourData m_bgColourData, m_bgCustomColourData;
  wxColourData m_patchColourData, m_patchCustomColourData;
  wxString m_pathText;
  wxFileName m_resolvedFolder;
  OVFolderPathVariable* m_pFolderVariable;

  // Needs a matching table in one source file. The macro also changes the access level, so members
  // added after it should state their own.
  wxDECLARE_EVENT_TABLE();
};

// Makes "Options..." the experiment window's command.
void RegisterOptionsDialog();

}  // namespace Orvane
