#pragma once
// The items page of picture, audio and movie lists: the list's files in order (duplicates
// marked), added one by one, by folder or from text files listing paths; deleted, cleared and
// reordered; the selected file's folders or a preview by the list's event plug-in.
#include <functional>
#include <vector>

#include <wx/panel.h>

#include "IOVListCtrl.h"
#include "Interface_StimlistDisplayingPanel.h"
#include "OVCore/OVModelElements.h"
#include "OVListEditorEvtHandler.h"

class DropdownButton;
class wxBoxSizer;
class wxChoice;
class wxListEvent;
class wxStaticText;
class wxTreeCtrl;
class wxTreeEvent;
class wxWindowModalDialogEvent;
namespace OrvaneSDK {
class OVSdkEventPlugin;
class OVSdkPicturePreviewControl;
}  // namespace OrvaneSDK
namespace Tavrel {
class TavrelChoiceBookWithHiddenCtrl;
}

namespace Orvane {

class OVSimpleListView;

class EditFileStimlist : public wxPanel, public Interface_StimlistDisplayingPanel {
 public:
  enum {
    ID_LIST = 10120,
    ID_UP = 10121,
    ID_DOWN = 10122,
    ID_DELETE = 10124,
    ID_NEW = 10125,
    ID_EXTRA = 10128,
    ID_SHOW_LABEL = 10134,
    ID_SHOW = 10144,
    ID_SHOW_BOOK = 10145,
    ID_PREVIEW_PAGE = 10146,
    ID_LOCATION_PAGE = 10147,
    ID_PATH_TREE = 10148,
    ID_IMPORT_SHEET = 32401,
    kAllItems = -44
  };

  // The file dialogs, replaceable so tests answer them: (parent, message, wildcard, in/out filter
  // index, out paths) -> true on OK; (parent, out folder) -> true on OK.
  using FilesPrompt = std::function<bool(wxWindow*, const wxString&, const wxString&, int&, std::vector<wxString>&)>;
  using FolderPrompt = std::function<bool(wxWindow*, wxString&)>;
  static void SetFilesPrompt(FilesPrompt prompt);
  static void SetFolderPrompt(FolderPrompt prompt);
  // The duplicate question: (parent, text) -> true for Yes. Replaceable for tests.
  using YesNoPrompt = std::function<bool(wxWindow*, const wxString&)>;
  static void SetDuplicatesPrompt(YesNoPrompt prompt);

  EditFileStimlist(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
  ~EditFileStimlist() override;

  // Interface_StimlistDisplayingPanel: the panel edits the list in place, so there is nothing
  // to put into it; it has no text area.
  bool PutItemsInProvidedList(OVStimList*, bool) override { return true; }
  void PopulateSelfWithThisList(OVStimList* list) override;
  wxTextCtrl* GetListItemEntryTextArea_OrElseNull() override { return nullptr; }

  void DoConfigSetupForFileDlg();
  void OnModalSheetClosed(wxWindowModalDialogEvent& event);

  // The actions behind the buttons and menu items.
  bool AddFiles();
  void AddFolder();
  void ImportFromTextFiles();
  void DeleteItem(int index);
  void MoveItemUp(int index);
  void MoveItemDown(int index);
  void FillList();
  // The work after the dialogs: add the chosen files (asking about duplicates), a folder's files,
  // or the files named by text files.
  void AddChosenFiles(std::vector<wxString> paths);
  void AddFolderFiles(const wxString& folder);
  void ImportChosenTextFiles(std::vector<wxString> textFiles);

  OVSimpleListView* GetListView() const { return m_listView; }
  wxTreeCtrl* GetPathTree() const { return m_pathTree; }
  wxChoice* GetShowChoice() const { return m_showChoice; }
  Tavrel::TavrelChoiceBookWithHiddenCtrl* GetShowBook() const { return m_showBook; }
  OrvaneSDK::OVSdkPicturePreviewControl* GetPreview() const { return m_preview; }
  DropdownButton* GetExtraButton() const { return m_extraButton; }
  wxStaticText* GetItemCountLabel() const { return m_itemCount; }
  wxBoxSizer* GetButtonBar() const { return m_buttonBar; }
  OrvaneSDK::OVSdkEventPlugin* GetPlugIn() const { return m_plugIn; }
  int AddFolderId() const { return m_addFolderId; }
  int ImportId() const { return m_importId; }
  int ClearId() const { return m_clearId; }
  // The progress text of a path: whole up to 35 characters, else "..." and its last 35.
  static wxString ProgressText(const wxString& path);

  class FilesEditorAdapter : public IOrderedListEditor {
   public:
    explicit FilesEditorAdapter(EditFileStimlist* panel) : m_panel(panel) {}
    bool EditItem(int index) override { return index == -1 && m_panel->AddFiles(); }
    void DeleteItem(unsigned index) override { m_panel->DeleteItem(int(index)); }
    void FillList() override { m_panel->FillList(); }
    IOVListCtrl* GetList() override { return &m_panel->m_listAdapter; }
    void MoveItemUp(int index) override { m_panel->MoveItemUp(index); }
    void MoveItemDown(int index) override { m_panel->MoveItemDown(index); }

   private:
    EditFileStimlist* m_panel;
  };

 private:
  void CreateControls();
  void OnExtraOptions(wxCommandEvent& event);
  void OnFileSelect(wxListEvent& event);
  void OnFileDeselect(wxListEvent& event);
  void OnPathTreeCollapse(wxTreeEvent& event);
  void OnEventPreviewChoiceChange(wxCommandEvent& event);
  void OnIdle(wxIdleEvent& event);
  void ShowSelectedItem();
  void PreviewPath(const wxString& path);
  void ClearSelectionDisplay();
  void ShowPageOfChoice();
  // Adds the paths in order; with duplicates present, only when the user agrees, else only new
  // ones.
  void AddPathsAskingAboutDuplicates(const std::vector<wxString>& paths);
  void RefreshAfterFileDialog();

  OVStimList* m_list = nullptr;
  std::vector<class OVPlugIn*> m_plugIns;
  OrvaneSDK::OVSdkEventPlugin* m_plugIn = nullptr;
  wxString m_plugInName;
  wxString m_filter;
  int m_filterIndex = -999;
  int m_addFolderId = -999;
  int m_importId = -999;
  int m_clearId = -999;
  std::vector<PublicDataSummaryForListItem> m_summaries;
  bool m_handlerPushed = false;
  bool m_fileDialogShown = false;
  FilesEditorAdapter m_adapter{this};
  IOVListCtrlImplForListCtrl m_listAdapter;

  OVSimpleListView* m_listView = nullptr;
  wxBoxSizer* m_buttonBar = nullptr;
  wxStaticText* m_itemCount = nullptr;
  DropdownButton* m_extraButton = nullptr;
  wxChoice* m_showChoice = nullptr;
  Tavrel::TavrelChoiceBookWithHiddenCtrl* m_showBook = nullptr;
  wxTreeCtrl* m_pathTree = nullptr;
  OrvaneSDK::OVSdkPicturePreviewControl* m_preview = nullptr;
};

}  // namespace Orvane
