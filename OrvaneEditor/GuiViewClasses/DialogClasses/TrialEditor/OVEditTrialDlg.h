#pragma once
// The trial editor: when a trial is presented, how its events' stimulus lists are walked, whether
// its events are shuffled, its pacing, tags, rules and restart limit. One hidden instance serves
// every trial edit; each edit re-targets it at a working copy of the trial.
#include "OVEditBlockTrialDlgT.h"

#include <array>

class wxCheckBox;
class wxChoice;
class wxHyperlinkCtrl;
class wxNotebook;
class wxRadioButton;
class wxScrolledWindow;
class wxStaticBox;
class wxStaticBoxSizer;
class wxStaticText;
namespace Tavrel {
class TavrelChoiceBookWithHiddenCtrl;
}

namespace Orvane {

class BTEDlgHeadingPanelWithNote;
class OVTagsGrid;

class OVEditTrialDlg : public OVEditBlockTrialDlgT<OVTrial> {
 public:
  enum {
    ID_DIALOG = 10163,
    ID_NOTEBOOK = 10166,
    ID_PAGE_WHEN = 10167,
    ID_RADIO_ALWAYS = 10153,
    ID_RADIO_CRITERIA = 10154,
    ID_LINK_ARE_MET = 10039,
    ID_PAGE_LIST_ACCESS = 10191,
    ID_BOOK_LIST_ACCESS = 10198,
    ID_PAGE_NO_LISTS = 10199,
    ID_PAGE_ONE_LIST = 10200,
    ID_PAGE_MANY_LISTS = 10207,
    ID_ONE_NEVER = 10003,
    ID_ONE_ONCE_PER_RUN = 10004,
    ID_ONE_ONCE_PER_GROUP = 10005,
    ID_ONE_EVERY_TIME = 10006,
    ID_ONE_PAIRED = 10007,
    ID_ONE_UNPAIRED = 10008,
    ID_ONE_CROSSED = 10009,
    ID_MANY_NEVER = 10211,
    ID_MANY_ONCE_PER_RUN = 10212,
    ID_MANY_ONCE_PER_GROUP = 10213,
    ID_MANY_EVERY_TIME = 10001,
    ID_MANY_PAIRED = 10208,
    ID_MANY_UNPAIRED = 10209,
    ID_MANY_CROSSED = 10210,
    ID_NO_LISTS_TEXT = 10043,
    ID_PAGE_TAGS = 10217,
    ID_NO_TAG_SETS = 10097,
    ID_BUTTON_TAGS = 10221,
    ID_RULES = 10216,
    ID_PAGE_OPTIONS = 10225,
    ID_LIMIT_RESTARTS = 10252,
    ID_RESTART_LIMIT = 10255,
    ID_NEW_LEVEL_ON_RESTART = 10256,
    ID_PACING = 10257,
    ID_PACING_INTERVAL = 10299,
    ID_PACING_LABEL = 10300,
    ID_SUPPORT_NOTE = 10302,
    ID_OPTIONS_LINE = 10303,
    ID_RANDOMIZE_EVENTS = 10304,
    ID_RANDOMIZE_WHEN = 10305,
    ID_GROUPS = 10306,
    ID_EXCEPT_FIRST = 10307,
    ID_EXCEPT_LAST = 10308,
    ID_BAR_NORMAL = 10312,
    ID_OK_PREV = 10313,
    ID_OK_NEXT = 10314,
    ID_BAR_RULE_EDITING = 10315,
    ID_RULE_EDIT_TEXT = 10316,
    ID_CANCEL_RULE_CHANGES = 10317,
    ID_APPLY = 10418
  };
  // Pages of the list-access book and of the diagram book.
  enum { kNoListsPage = 0, kOneListPage = 1, kManyListsPage = 2 };
  enum { kBlankDiagramPage = 6 };

  OVEditTrialDlg(wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool isNew, bool keepAdding,
                 bool preBuild, wxWindowID id = ID_DIALOG, const wxString& title = _("Trial Editor"),
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
  ~OVEditTrialDlg() override;

  // The one trial editor: built hidden on first use (parked at once when preBuildOnly), re-targeted
  // for every edit; a null experiment only answers the instance there is.
  static OVEditElementBaseDlgNoXRCT<OVTrial>* GetSingletonEditor(OVExperiment* experiment, wxWindow* listWindow,
                                                                 bool isNew, bool keepAdding, bool preBuildOnly);
  // Installs how the experiment window runs the trial editor.
  static void Register();

  bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
              long style);
  void CreateControls();

  virtual void ClearDialog() {}

  wxString GetPersistenceName() const override { return "TrialEditDialog"; }
  void OnPseudoDestroy() override;
  bool GetDialogValues(OVTrial& trial) override;
  void SetDialogValues(OVTrial& trial) override;
  bool SetHasRandomFunctor_BLK_TRL() const;

  static wxBitmap GetBitmapResource(const wxString& name);
  static wxIcon GetIconResource(const wxString&) { return wxNullIcon; }
  static bool ShowToolTips() { return true; }

  void AssignListAccessGuiControlStatesFromTrial(const OVTrial& trial);
  void PropagateListAccessSettingsOntoTrial(OVTrial& trial);
  int GetWhenListRand_PageOne() const;
  int GetWhenListRand_PageTwo() const;
  int GetListAccType_PageOne() const;
  int GetListAccType_PageTwo() const;
  void UpdateHelpTextAndHelperIcons(wxCommandEvent& event);
  void OnRepaintExpansionCountText_ManyListPanel(wxCommandEvent& event);
  void OnRepaintExpansionCountText_SingleListPanel(wxCommandEvent& event);
  void MoveToProperHelperIcon(bool blank, int whenToShuffle, int pairing);

  void UpdateRandomizationControls();
  void OnUpdateRandomize(wxCommandEvent& event);
  void OnUpdateRandomizePerGroup(wxUpdateUIEvent& event);
  void OnEditGroups(wxCommandEvent& event);

  void SetupCodeGrid();
  void TakeDownCodeGrid();
  void RefreshTagSetsVisibility();
  void OnCreateCode(wxCommandEvent& event);
  bool SetHasTagsFunctor();

  // Read access for the window's users and tests.
  BTEDlgHeadingPanelWithNote* GetHeading() const { return m_panelHeading; }
  wxTextCtrl* GetNameField() const { return m_textName; }
  wxNotebook* GetNotebook() const { return m_parts.notebook; }
  Tavrel::TavrelChoiceBookWithHiddenCtrl* GetListAccessBook() const { return m_bookListAccess; }
  Tavrel::TavrelChoiceBookWithHiddenCtrl* GetDiagramBook() const { return m_bookListAccessDiagram; }
  wxStaticText* GetSingleListCountText() const { return m_textSingleListCount; }
  wxStaticText* GetManyListCountText() const { return m_textManyListCount; }
  wxStaticBox* GetManyListPairingBox() const { return m_boxManyListPairing; }
  OVTagsGrid* GetTagsGrid() const { return m_gridTags; }
  wxPanel* GetNoTagSetsPanel() const { return m_panelNoTagSets; }
  wxCheckBox* GetLimitRestartsCheck() const { return m_checkLimitRestarts; }
  wxTextCtrl* GetRestartLimitField() const { return m_textRestartLimit; }
  wxCheckBox* GetNewLevelCheck() const { return m_checkNewLevelOnRestart; }
  wxCheckBox* GetPacingCheck() const { return m_checkPacing; }
  wxTextCtrl* GetPacingField() const { return m_textPacingInterval; }
  wxCheckBox* GetRandomizeEventsCheck() const { return m_checkRandomizeEvents; }
  wxChoice* GetRandomizeWhenChoice() const { return m_choiceRandomizeEventsWhen; }
  wxButton* GetGroupsButton() const { return m_buttonGroups; }
  wxCheckBox* GetExceptFirstCheck() const { return m_checkExceptFirst; }
  wxCheckBox* GetExceptLastCheck() const { return m_checkExceptLast; }
  // The radio of a shuffle code (0, 62, 61, 63) or a pairing (0, 1, 2) on one list-access page.
  wxRadioButton* ShuffleRadio(bool manyLists, int code) const;
  wxRadioButton* PairingRadio(bool manyLists, int pairing) const;

 private:
  static BlockTrialLayout TrialLayout();
  wxPanel* CreateListAccessPage();
  wxPanel* CreateNoListsPage(wxWindow* book);
  wxPanel* CreateOneListPage(wxWindow* book);
  wxPanel* CreateManyListsPage(wxWindow* book);
  void CreateDiagramPages();
  wxPanel* CreateTagsPage();
  wxPanel* CreateOptionsPage();
  // The "Randomize:" group and the pairing group of a list-access page.
  wxStaticBoxSizer* CreateShuffleGroup(wxWindow* page, int firstId, const std::array<wxRadioButton**, 4>& radios);
  void AddPairingRadios(wxStaticBoxSizer* group, int firstId, const std::array<wxRadioButton**, 3>& radios,
                        bool enabled);
  // The radios of one list-access page, in the order of their codes.
  std::array<wxRadioButton*, 4> ShuffleRadios(bool manyLists) const;
  std::array<wxRadioButton*, 3> PairingRadios(bool manyLists) const;
  static void AddNote(wxWindow* parent, wxSizer* sizer, const wxString& text, int flags = 0, int border = 0);

  // Which shuffle code and pairing OK stores for a page's choice: a stored code this version does
  // not know stays as long as the page still shows the default put up in its place.
  void ListAccessChoiceToStore(int& whenToShuffle, int& pairing) const;
  // False, after saying which field and why, when a number field holds what the trial cannot take.
  bool NumberFieldsAreValid(unsigned& pacing, unsigned& restartLimit);

  wxBoxSizer* m_sizerMain = nullptr;
  Tavrel::TavrelChoiceBookWithHiddenCtrl* m_bookListAccess = nullptr;
  wxBoxSizer* m_sizerSingleListCount = nullptr;
  wxStaticText* m_textSingleListCount = nullptr;
  wxStaticBoxSizer* m_sizerSingleListRandomize = nullptr;
  wxRadioButton* m_radioSingleListNever = nullptr;
  wxRadioButton* m_radioSingleListOncePerRun = nullptr;
  wxRadioButton* m_radioSingleListOncePerGroup = nullptr;
  wxRadioButton* m_radioSingleListEveryTime = nullptr;
  wxStaticBox* m_boxSingleListPairing = nullptr;
  wxStaticBoxSizer* m_sizerSingleListPairing = nullptr;
  wxRadioButton* m_radioSingleListPaired = nullptr;
  wxRadioButton* m_radioSingleListUnpaired = nullptr;
  wxRadioButton* m_radioSingleListCrossed = nullptr;
  wxStaticBoxSizer* m_sizerManyListRandomize = nullptr;
  wxRadioButton* m_radioManyListNever = nullptr;
  wxRadioButton* m_radioManyListOncePerRun = nullptr;
  wxRadioButton* m_radioManyListOncePerGroup = nullptr;
  wxRadioButton* m_radioManyListEveryTime = nullptr;
  wxStaticBox* m_boxManyListPairing = nullptr;
  wxStaticBoxSizer* m_sizerManyListPairing = nullptr;
  wxRadioButton* m_radioManyListPaired = nullptr;
  wxRadioButton* m_radioManyListUnpaired = nullptr;
  wxRadioButton* m_radioManyListCrossed = nullptr;
  wxBoxSizer* m_sizerManyListCount = nullptr;
  wxStaticText* m_textManyListCount = nullptr;
  Tavrel::TavrelChoiceBookWithHiddenCtrl* m_bookListAccessDiagram = nullptr;
  wxPanel* m_panelTagsPage = nullptr;
  wxBoxSizer* m_sizerTagsPage = nullptr;
  wxPanel* m_panelNoTagSets = nullptr;
  wxCheckBox* m_checkLimitRestarts = nullptr;
  wxTextCtrl* m_textRestartLimit = nullptr;
  wxCheckBox* m_checkNewLevelOnRestart = nullptr;
  wxCheckBox* m_checkPacing = nullptr;
  wxTextCtrl* m_textPacingInterval = nullptr;
  wxBoxSizer* m_sizerRandomizeEventsRow = nullptr;
  wxCheckBox* m_checkRandomizeEvents = nullptr;
  wxChoice* m_choiceRandomizeEventsWhen = nullptr;
  wxButton* m_buttonGroups = nullptr;
  wxCheckBox* m_checkExceptFirst = nullptr;
  wxCheckBox* m_checkExceptLast = nullptr;
  OVTagsGrid* m_gridTags = nullptr;
  BTEDlgHeadingPanelWithNote* m_panelHeading = nullptr;

  inline static OVEditTrialDlg* s_instance = nullptr;
  bool m_listAccessReady = false;
  // What the trial held when it was shown, and the choices put up for codes this version does not
  // know (-1 when the stored code was known).
  int m_storedShuffle = 0, m_storedPairing = 0, m_storedRandomizeWhen = 62;
  int m_shownShuffleDefault = -1, m_shownPairingDefault = -1, m_shownRandomizeWhenDefault = -1;
};

}  // namespace Orvane
