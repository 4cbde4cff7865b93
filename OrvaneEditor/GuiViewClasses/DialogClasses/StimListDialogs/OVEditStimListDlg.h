#pragma once
// The stimulus-list editor: a list's name, its items in the panel of its type (files or typed
// text), tags on single items, sublists (preview only) and a description. It edits a working copy
// that OK writes back or appends to the experiment.
#include <memory>

#include <boost/shared_ptr.hpp>

#include "FriendToElementDialogs.h"
#include "OVEditElementBaseDlgNoXRCT.h"
#include "OVTagsGrid.h"

class EditTextStimlist;
class EditDigOutStimlist;
class EditSPRStimlist;
class SublistPanel;
class wxBoxSizer;
class wxListEvent;
class wxNotebook;
class wxStaticText;
class wxWindowModalDialogEvent;
namespace Tavrel {
class TavrelChoiceBookWithHiddenCtrl;
class WindowSurveillorThatWaitsForInactivity;
}  // namespace Tavrel

namespace Orvane {

class EditFileStimlist;
class Interface_StimlistDisplayingPanel;

class OVEditStimListDlg : public OVEditElementEndInsertDlgNoXRCT<OVStimList>, public Interface_TagsGridListener {
 public:
  enum {
    ID_DIALOG = 10079,
    ID_NOTEBOOK = 10110,
    ID_LIST_ITEMS_PAGE = 10111,
    ID_TYPE_BOOK = 10112,
    ID_FILE_PANEL = 10116,
    ID_TEXT_PANEL = 10149,
    ID_DIGOUT_PANEL = 10153,
    ID_SPR_PANEL = 10156,
    ID_TAGS_PAGE = 10163,
    ID_ITEMS_LIST = 10167,
    ID_NO_TAG_SETS_HELP = 10168,
    ID_TAGS_BUTTON = 10203,
    ID_SUBLISTS = 10204,
    ID_DESCRIPTION_PAGE = 10226,
    ID_IMPORT_SHEET = 32401
  };

  OVEditStimListDlg(wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool isNew, bool keepAdding,
                    int listType, int id = ID_DIALOG, const wxString& caption = _("Stimulus List Editor"),
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
  ~OVEditStimListDlg() override;

  // Whether the editor has a panel for lists of this type.
  static bool CanEditListType(int listType) { return OVStimList::IsKnownListType(listType); }

  wxString GetPersistenceName() const override { return "OVEditStimListDlg"; }
  bool GetDialogValues(OVStimList& list) override;
  void DoInitialSetup() override;
  void OnTagChanged(int tagSetId) override;
  bool Destroy() override;

  void UpdateLabelShowingListSize(bool blank);
  void UserTypingActivityHasPaused();
  void UpdateStimListItemsInCodesTab();
  void RefreshCodesVisibility();
  // Runs the Tags page's selection logic (also after the items list changed).
  void ShowTagsOfSelectedItems();

  Interface_StimlistDisplayingPanel* GetShownPanel() const { return m_shownPanel; }
  EditFileStimlist* GetFilePanel() const { return m_filePanel; }
  EditTextStimlist* GetTextPanel() const { return m_textPanel; }
  EditDigOutStimlist* GetDigOutPanel() const { return m_digOutPanel; }
  EditSPRStimlist* GetSPRPanel() const { return m_sprPanel; }
  SublistPanel* GetSublistPanel() const { return m_sublistPanel; }
  wxNotebook* GetNotebook() const { return m_tabs; }
  Tavrel::TavrelChoiceBookWithHiddenCtrl* GetTypeBook() const { return m_typeBook; }
  OVSimpleListView* GetItemsListView() const { return m_itemsListView; }
  OVTagsGrid* GetTagsGrid() const { return m_tagsGrid; }
  wxStaticText* GetNoTagSetsHelp() const { return m_noTagSetsHelp; }
  wxTextCtrl* GetNameField() const { return m_textName; }
  wxTextCtrl* GetDescriptionField() const { return m_descriptionText; }
  Tavrel::WindowSurveillorThatWaitsForInactivity* GetTypingWatcher() const { return m_typingWatcher.get(); }

 private:
  void CreateControls();
  void PopulateListViewOnTagsTab();
  void OnCreateCode(wxCommandEvent& event);
  void OnItemSelectionChangeInTagsTab(wxListEvent& event);
  void OnNotebookPageChange(wxBookCtrlEvent& event);
  void OnIdle(wxIdleEvent& event);
  void OnModalSheetClosed(wxWindowModalDialogEvent& event);
  std::vector<int> SelectedItemIds() const;

  wxNotebook* m_tabs = nullptr;
  Tavrel::TavrelChoiceBookWithHiddenCtrl* m_typeBook = nullptr;
  EditFileStimlist* m_filePanel = nullptr;
  EditTextStimlist* m_textPanel = nullptr;
  EditDigOutStimlist* m_digOutPanel = nullptr;
  EditSPRStimlist* m_sprPanel = nullptr;
  wxPanel* m_tagsPage = nullptr;
  wxBoxSizer* m_tagsPageSizer = nullptr;
  wxBoxSizer* m_tagsRowSizer = nullptr;
  OVSimpleListView* m_itemsListView = nullptr;
  wxStaticText* m_noTagSetsHelp = nullptr;
  SublistPanel* m_sublistPanel = nullptr;
  bool m_sublistsReady = false;  // the Sublists page has its list
  wxTextCtrl* m_descriptionText = nullptr;
  OVTagsGrid* m_tagsGrid = nullptr;
  Interface_StimlistDisplayingPanel* m_shownPanel = nullptr;
  std::unique_ptr<Tavrel::WindowSurveillorThatWaitsForInactivity> m_typingWatcher;
};

// The editor for a new list of listType, or for the list selected in listWindow. Creating in a
// locked experiment, or a list of a type without a panel, is refused with a message.
template <>
bool FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditStimListDlg>(
    wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool isNew, bool keepAdding, int listType, int,
    boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper> helper);
template <>
bool FriendToElementDialogs::LaunchDialog<OVEditStimListDlg>(wxWindow* parent, OVExperiment* experiment,
                                                             wxWindow* listWindow, bool isNew, bool keepAdding,
                                                             int listType);

}  // namespace Orvane
