/*
 * Edits a stimulus list of files in place: adding, deleting and swapping act directly on the
 * OVStimList, and FillList then rebuilds the visible rows from fresh summaries. Files come from a
 * file dialog, a folder walk or text files that list paths; the method that asks is kept apart
 * from the one that does the work, and the questions go through replaceable prompt functions.
 * DoConfigSetupForFileDlg looks up the remembered filter by the plug-in name and filter that
 * PopulateSelfWithThisList stores, so it relies on that call coming first. Selecting a row fills
 * the folder tree and the preview from the cached summaries.
 */
#include "EditFileStimlist.h"

#include "StimFileFilterMemory.h"

#include <algorithm>

#include <wx/bmpbuttn.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/convauto.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/imaglist.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/progdlg.h>
#include <wx/textfile.h>
#include <wx/treectrl.h>

#include "DropdownButton.h"
#include "FocusShown.h"
#include "GetBitmapRsrc.h"
#include "OVCore/FileStimlistItem.h"
#include "OVPlugIn.h"
#include "OVSimpleListView.h"
#include "OrvaneSDK/GeneralAppHelpers.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"
#include "OrvaneSDK/OVSdkPicturePreviewControl.h"
#include "OrvaneSDK/OVSdkTypes.h"
#include "ProgressDlgWrapper.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"
#include "TavrelImagesArtworkEtc.h"
#include "TavrelSystemHelpers.h"
#include "wxAlert.h"

namespace Orvane {

namespace {
// On cancel neither filterIndex nor paths is touched, so a caller can keep its old filter. A
// negative filterIndex leaves the dialog on its default filter.
bool DefaultFilesPrompt(wxWindow* parent, const wxString& message, const wxString& wildcard, int& filterIndex,
                        std::vector<wxString>& paths) {
  wxFileDialog dialog(parent, message, wxEmptyString, wxEmptyString, wildcard,
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
  if (filterIndex >= 0) dialog.SetFilterIndex(filterIndex);
  if (dialog.ShowModal() != wxID_OK) return false;
  wxArrayString chosen;
  dialog.GetPaths(chosen);
  paths.assign(chosen.begin(), chosen.end());
  filterIndex = dialog.GetFilterIndex();
  return true;
}

bool DefaultFolderPrompt(wxWindow* parent, wxString& folder) {
  wxDirDialog dialog(parent, wxDirSelectorPromptStr, wxEmptyString, wxDD_DEFAULT_STYLE);
  if (dialog.ShowModal() != wxID_OK) return false;
  folder = dialog.GetPath();
  return true;
}

bool DefaultDuplicatesPrompt(wxWindow* parent, const wxString& text) {
  return wxMessageBox(text, "Orvane", wxYES_NO | wxICON_WARNING, parent) == wxYES;
}

// A function-local static is built on first use and then shared by all panels in the process.
// Returning a reference lets the setters below overwrite it.
EditFileStimlist::FilesPrompt& FilesPromptRef() {
  static EditFileStimlist::FilesPrompt prompt = DefaultFilesPrompt;
  return prompt;
}
EditFileStimlist::FolderPrompt& FolderPromptRef() {
  static EditFileStimlist::FolderPrompt prompt = DefaultFolderPrompt;
  return prompt;
}
EditFileStimlist::YesNoPrompt& DuplicatesPromptRef() {
  static EditFileStimlist::YesNoPrompt prompt = DefaultDuplicatesPrompt;
  return prompt;
}

}  // namespace

// An empty function brings the default dialog back, so the stored prompt stays callable and a test
// can undo its replacement by passing nullptr.
void EditFileStimlist::SetFilesPrompt(FilesPrompt prompt) {
  FilesPromptRef() = prompt ? std::move(prompt) : FilesPrompt(DefaultFilesPrompt);
}
void EditFileStimlist::SetFolderPrompt(FolderPrompt prompt) {
  FolderPromptRef() = prompt ? std::move(prompt) : FolderPrompt(DefaultFolderPrompt);
}
void EditFileStimlist::SetDuplicatesPrompt(YesNoPrompt prompt) {
  DuplicatesPromptRef() = prompt ? std::move(prompt) : YesNoPrompt(DefaultDuplicatesPrompt);
}

EditFileStimlist::EditFileStimlist(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style) {
  OVPlugIn::GetPlugInsList(m_plugIns, OrvaneSDK::kPlugInKindEvent);
  // The base is default-constructed and created here in a second step. CreateControls has to wait
  // for it, because child controls need an existing parent window.
  wxPanel::Create(parent, id, pos, size, style | wxTAB_TRAVERSAL);
  CreateControls();
  if (GetSizer()) GetSizer()->Fit(this);
}

EditFileStimlist::~EditFileStimlist() {
  // wxWidgets requires pushed event handlers to be gone before their window is destroyed, and this
  // one also points at m_adapter, a member about to die. The flag skips the call when
  // DoConfigSetupForFileDlg did not run.
  if (m_handlerPushed) Tavrel::GeneralAppHelpers::PopRemoveDeleteAllCustomEventHandlers(this, true);
}

void EditFileStimlist::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  top->Add(row, 1, wxGROW | wxRIGHT, 10);

  // The grid fills row by row, so the order of the Add calls is the layout: list, move buttons,
  // button bar, empty spacer. Only the list's row and column grow.
  auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
  grid->AddGrowableRow(0);
  grid->AddGrowableCol(0);
  row->Add(grid, 1, wxGROW | wxALL, 10);
  m_listView = new OVSimpleListView(this, ID_LIST, wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_NONE);
  grid->Add(m_listView, 1, wxGROW | wxBOTTOM, 5);
  auto* moves = new wxBoxSizer(wxVERTICAL);
  grid->Add(moves, 0, wxALIGN_CENTER_HORIZONTAL);
  // A null disabled name leaves the button without a disabled picture of its own, as for ID_NEW.
  auto bitmapButton = [this](int id, const char* normal, const char* disabled) {
    auto* b = new wxBitmapButton(this, id, GetBitmapRsrc(normal), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    if (disabled) b->SetBitmapDisabled(GetBitmapRsrc(disabled));
    return b;
  };
  moves->Add(bitmapButton(ID_UP, "icon_lb_move_up_std.png", "icon_lb_move_up_disabled.png"), 0,
             wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  moves->Add(bitmapButton(ID_DOWN, "icon_lb_move_dn_std.png", "icon_lb_move_dn_disabled.png"), 0,
             wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

  m_buttonBar = new wxBoxSizer(wxHORIZONTAL);
  grid->Add(m_buttonBar, 0, wxGROW | wxALIGN_CENTER_VERTICAL);
  m_buttonBar->Add(bitmapButton(ID_NEW, "icon_lb_new_std.png", nullptr), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  wxBitmapButton* del = bitmapButton(ID_DELETE, "icon_lb_delete_std.png", "icon_lb_delete_disabled.png");
  del->SetHelpText(_("Delete list item"));
  del->SetToolTip(_("Delete list item"));
  m_buttonBar->Add(del, 0, wxLEFT | wxRIGHT, 5);
  // This stretching spacer and its twin after the label share the free width equally, which keeps
  // the item count in the middle of the bar.
  m_buttonBar->Add(5, 5, 1, wxALL, 5);
  m_itemCount = new wxStaticText(this, wxID_STATIC, _("_ items"));
  m_buttonBar->Add(m_itemCount, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_buttonBar->Add(5, 5, 1, wxALL, 5);
  m_extraButton = new DropdownButton(&Tavrel::TavrelImagesArtworkEtc::GetListboxSupportIcon_New_DropDown_Basic, this,
                                     ID_EXTRA, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                                     &Tavrel::TavrelImagesArtworkEtc::GetListboxSupportIcon_New_DropDown_Disabled);
  m_buttonBar->Add(m_extraButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
  grid->AddSpacer(0);

  auto* right = new wxBoxSizer(wxVERTICAL);
  row->Add(right, 1, wxGROW | wxTOP | wxBOTTOM | wxRIGHT, 10);
  auto* showRow = new wxBoxSizer(wxHORIZONTAL);
  right->Add(showRow, 0, wxGROW | wxBOTTOM, 10);
  showRow->Add(new wxStaticText(this, ID_SHOW_LABEL, _("Show:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  // The order of these entries must match the order of the AddPage calls below, because
  // ShowPageOfChoice uses the choice index as the page index: 0 is Location, 1 is Preview.
  wxArrayString pages;
  pages.Add(_("Location"));
  pages.Add(_("Preview"));
  m_showChoice = new wxChoice(this, ID_SHOW, wxDefaultPosition, wxDefaultSize, pages);
  m_showChoice->SetSelection(0);
  showRow->Add(m_showChoice, 0, wxALIGN_CENTER_VERTICAL);
  m_showBook = new Tavrel::TavrelChoiceBookWithHiddenCtrl(this, ID_SHOW_BOOK, wxDefaultPosition, wxDefaultSize, 0);
  right->Add(m_showBook, 1, wxGROW | wxALL, 5);
  auto* locationPage = new wxPanel(m_showBook, ID_LOCATION_PAGE, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  locationPage->SetSizer(new wxBoxSizer(wxVERTICAL));
  m_pathTree = new wxTreeCtrl(locationPage, ID_PATH_TREE, wxDefaultPosition, wxSize(100, 100), 0);
  locationPage->GetSizer()->Add(m_pathTree, 1, wxGROW);
  m_showBook->AddPage(locationPage, _("Location"), false);
  // The page holds only the picture: no Tab stop either.
  auto* previewPage = new Tavrel::PanelWithoutFocus(m_showBook, ID_PREVIEW_PAGE, wxDefaultPosition, wxDefaultSize,
                                                    wxTAB_TRAVERSAL | wxBORDER_STATIC);
  previewPage->SetSizer(new wxBoxSizer(wxVERTICAL));
  m_preview = new OrvaneSDK::OVSdkPicturePreviewControl(previewPage, wxID_STATIC);
  previewPage->GetSizer()->Add(m_preview, 1, wxGROW | wxALL, 5);
  m_showBook->AddPage(previewPage, _("Preview"), false);

  // The up, down, new and delete buttons get no binding here. Their actions are reached through
  // m_adapter, which DoConfigSetupForFileDlg gives to the pushed event handler.
  Bind(wxEVT_BUTTON, &EditFileStimlist::OnExtraOptions, this, ID_EXTRA);
  m_listView->Bind(wxEVT_LIST_ITEM_SELECTED, &EditFileStimlist::OnFileSelect, this);
  m_listView->Bind(wxEVT_LIST_ITEM_DESELECTED, &EditFileStimlist::OnFileDeselect, this);
  m_pathTree->Bind(wxEVT_TREE_ITEM_COLLAPSING, &EditFileStimlist::OnPathTreeCollapse, this);
  m_showChoice->Bind(wxEVT_CHOICE, &EditFileStimlist::OnEventPreviewChoiceChange, this);
  Bind(wxEVT_IDLE, &EditFileStimlist::OnIdle, this);
}

void EditFileStimlist::PopulateSelfWithThisList(OVStimList* list) {
  // The pointer is kept and later edits go through it, so the list must stay alive while the panel
  // is in use. Null is accepted: the view is then empty and the editing methods return early.
  m_list = list;
  m_plugIn = nullptr;
  for (OVPlugIn* p : m_plugIns) {
    OrvaneSDK::OVSdkEventPlugin* sdk = p ? p->GetSdkBaseEventPtr() : nullptr;
    // A plug-in matches when it is file based and its id equals the list's type id; the first
    // match ends the search.
    if (sdk && sdk->IsFileBased() && list && list->GetListTypeID() == p->GetPlugInID()) {
      m_plugIn = sdk;
      m_plugInName = p->GetName();
      m_showChoice->SetSelection(1);
      // SetSelection on a wxChoice sends no event, so the page has to be switched by hand after
      // it.
      ShowPageOfChoice();
      break;
    }
  }
  if (m_plugIn) m_plugIn->GetString(OrvaneSDK::kStrOpenFileFilterAlt, m_filter);
  // Without the plug-in (not installed) any file may be chosen and nothing is previewed.
  if (m_filter.empty()) m_filter = _("All files (*)|*");
  // This may take back the Preview page chosen in the loop: a matching plug-in without preview
  // support also ends on Location, with the choice disabled.
  if (!m_plugIn || !m_plugIn->SupportsStimListPreview()) {
    m_showChoice->SetSelection(0);
    ShowPageOfChoice();
    m_showChoice->Enable(false);
  }
  FillList();
}

void EditFileStimlist::DoConfigSetupForFileDlg() {
  m_handlerPushed = true;
  // m_adapter hands out m_listAdapter through GetList, so it is tied to the real control before
  // the handler that works with m_adapter is created.
  m_listAdapter.SetListCtrl(m_listView);
  m_listView->InitColumns();
  PushEventHandler(new OVOrderedListEditorEvtHandler(&m_adapter));
  // Image order matters: FillList asks for index 0 for a plain file and index 1 for a duplicate.
  auto* images = new wxImageList(16, 16, true, 1);
  images->Add(GetBitmapRsrc("icon_file.png"));
  images->Add(GetBitmapRsrc("icon_file_duplicate.png"));
  // AssignImageList passes ownership to the list control, so the image list must not be deleted
  // here.
  m_listView->AssignImageList(images, wxIMAGE_LIST_SMALL);
  m_extraButton->ClearDropdownMenu();
  // The menu hands out the ids, and OnExtraOptions compares the chosen one with these stored
  // values. Until this runs they are all -999.
  m_addFolderId = m_extraButton->AddDropdownMenuItem("Add Folder...");
  m_importId = m_extraButton->AddDropdownMenuItem("Import From Text File...");
  m_extraButton->AddSeparator();
  m_clearId = m_extraButton->AddDropdownMenuItem("Clear List");
  ShowPageOfChoice();
  m_filterIndex = StimFileFilterMemory::Remembered(m_plugInName, m_filter);
}

// Rebuilds all rows instead of patching single ones, because one change can alter the duplicate
// marks of other rows. The summaries stay cached for ShowSelectedItem, so call this after each
// change to the list.
void EditFileStimlist::FillList() {
  m_listView->Clear();
  m_summaries.clear();
  if (!m_list) return;
  m_list->FillItemSummaries(m_summaries);
  for (size_t i = 0; i < m_summaries.size(); ++i) {
    const long row = m_listView->AppendWithIcon(m_summaries[i].m_label, m_summaries[i].m_value != 0 ? 1 : 0);
    // The item id travels with the row, so a selected row is matched to its summary by id and not
    // by position.
    m_listView->SetUserData(row, m_summaries[i].m_itemID);
  }
}

// Returns true once the dialog was accepted and false on cancel; the adapter's EditItem passes
// this result on.
bool EditFileStimlist::AddFiles() {
  // While the flag is set, OnIdle may redraw the list, which covers idle time during the dialog;
  // RefreshAfterFileDialog clears it.
  m_fileDialogShown = true;
  std::vector<wxString> paths;
  // The starting value -999 and any other negative index become 0, the first filter.
  int filterIndex = std::max(m_filterIndex, 0);
  const wxString message = wxString::Format(_("Select One or More %s"), m_plugInName);
  const bool chosen = FilesPromptRef()(this, message, m_filter, filterIndex, paths);
  RefreshAfterFileDialog();
  if (!chosen) return false;
  // Stored and remembered only after OK, so cancelling does not change the filter offered next
  // time.
  m_filterIndex = filterIndex;
  StimFileFilterMemory::Remember(m_plugInName, m_filter, filterIndex);
  AddChosenFiles(std::move(paths));
  return true;
}

void EditFileStimlist::AddChosenFiles(std::vector<wxString> paths) {
  if (!m_list) return;
  // Plain string order decides the order in the list, not numeric order: "pic10.png" comes before
  // "pic2.png" because "1" sorts before "2".
  std::sort(paths.begin(), paths.end());
  AddPathsAskingAboutDuplicates(paths);
  FillList();
}

void EditFileStimlist::AddPathsAskingAboutDuplicates(const std::vector<wxString>& paths) {
  // These are positions in paths, not in the list. The binary search below needs them in ascending
  // order.
  const std::vector<size_t> duplicates = m_list->WhichIndicesInTheGivenArrayDuplicateCurrentListContent(paths);
  bool addAll = true;
  if (!duplicates.empty())
    addAll = DuplicatesPromptRef()(
        this, wxString::Format(_("%d of the files being added are already in this list of stimuli.  Are you sure you "
                                 "want to add them again?"),
                               int(duplicates.size())));
  // With paths a, b, c and duplicates {1}, answering No adds a and c, while Yes adds all three.
  // Without duplicates addAll stays true and nothing is asked.
  for (size_t k = 0; k < paths.size(); ++k)
    if (addAll || !std::binary_search(duplicates.begin(), duplicates.end(), k)) m_list->AddFileItem(paths[k]);
}

wxString EditFileStimlist::ProgressText(const wxString& path) {
  // The tail is kept because the file name is there. The cut starts at 36 characters, where the
  // result is 38 long: three dots and the last 35.
  return path.length() >= 36 ? "..." + path.Right(35) : path;
}

void EditFileStimlist::AddFolder() {
  m_fileDialogShown = true;
  wxString folder;
  const bool chosen = FolderPromptRef()(this, folder);
  RefreshAfterFileDialog();
  if (chosen) AddFolderFiles(folder);
}

void EditFileStimlist::AddFolderFiles(const wxString& folder) {
  if (!m_list) return;
  // The whole folder is walked before anything is added, so the progress range is known. The files
  // go in as the walk returns them, without the sorting AddChosenFiles does.
  const std::vector<wxString> files = FileStimlistItem::GetFileNamesTraversingDirectory(folder);
  {
    Tavrel::ProgressDlgWrapper progress(wxPD_CAN_ABORT | wxPD_APP_MODAL, 1200, wxGetTopLevelParent(this), "Orvane",
                                        unsigned(files.size()));
    for (size_t i = 0; i < files.size(); ++i) {
      progress.UpdateItemAndText(int(i), ProgressText(files[i]));
      // Cancelling only stops the loop: files added before it stay in the list, and the FillList
      // below shows them.
      if (progress.TheUserCanceled()) break;
      m_list->AddFileItem(files[i]);
    }
    progress.HideAndDestroy();
  }
  // Folders add what they hold without asking; repeated files show the duplicate mark.
  FillList();
}

void EditFileStimlist::ImportFromTextFiles() {
  m_fileDialogShown = true;
  std::vector<wxString> textFiles;
  // The text file filter starts at the first entry each time; unlike the one in AddFiles, it is
  // not remembered.
  int filterIndex = 0;
  const bool chosen = FilesPromptRef()(this, _("Select One or More Text Files"),
                                       _("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"), filterIndex, textFiles);
  RefreshAfterFileDialog();
  if (chosen) ImportChosenTextFiles(std::move(textFiles));
}

void EditFileStimlist::ImportChosenTextFiles(std::vector<wxString> textFiles) {
  if (!m_list) return;
  std::sort(textFiles.begin(), textFiles.end());
  std::vector<wxString> collected;
  bool bad = false;
  for (const wxString& textFile : textFiles) {
    // A file that is not UTF-8, or that cannot be opened, is skipped without setting bad, so the
    // paths from the other text files can still be added.
    if (!Tavrel::CheckIfFileIsValidUTF8(textFile)) {
      wxLogError("\"%s\" is not a valid text file!", textFile);
      continue;
    }
    wxTextFile file;
    if (!file.Open(textFile, wxConvAuto())) continue;
    // A relative path is read against the folder of the file that names it.
    const wxString base = wxFileName(textFile).GetPath();
    for (size_t i = 0; i < file.GetLineCount(); ++i) {
      const wxString& line = file[i];
      // The trimmed copy is used as the path, while the message below quotes the line as it was
      // written. Lines that are blank after trimming are ignored.
      wxString candidate = line;
      candidate.Trim(true).Trim(false);
      if (!candidate.empty()) {
        wxFileName name(candidate);
        // This must come before Normalize, which would resolve a relative path against the working
        // directory. In /data/lists/one.txt the line "pics/a.png" becomes /data/lists/pics/a.png.
        if (name.IsRelative()) name.MakeAbsolute(base);
        name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
        if (name.IsOk() && name.FileExists()) {
          // Once a bad line was found, collecting is pointless, since the result is cleared after
          // the loop.
          if (!bad) collected.push_back(name.GetFullPath());
        } else {
          wxLogError("\"%s\" is either not a valid file path or this file does not exist!", line);
          bad = true;
        }
      }
    }
  }
  if (bad) collected.clear();
  AddPathsAskingAboutDuplicates(collected);
  FillList();
}

void EditFileStimlist::DeleteItem(int index) {
  // -1 means no row is selected. An unsigned -1 that comes through the adapter is cast back to int
  // and ends here too.
  if (index == -1 || !m_list) return;
  if (index == kAllItems)
    m_list->RemoveAndDestroyAllItems();
  else
    m_list->RemoveAndDestroyItemAtPosition(unsigned(index));
  // The tree and preview may belong to the item just removed, so they are emptied before the rows
  // are rebuilt.
  ClearSelectionDisplay();
  FillList();
}

void EditFileStimlist::MoveItemUp(int index) {
  // Row 0 has nothing above it and -1 means no selection. For index 3 the items at 2 and 3 change
  // places.
  if (index < 1 || !m_list) return;
  m_list->SwapItems(unsigned(index - 1), unsigned(index));
  FillList();
}

void EditFileStimlist::MoveItemDown(int index) {
  // The last row cannot move down. The row count stands in for the list's length, which holds
  // because FillList makes one row for each item.
  if (index < 0 || !m_list || index + 1 >= m_listView->GetItemCount()) return;
  m_list->SwapItems(unsigned(index + 1), unsigned(index));
  FillList();
}

void EditFileStimlist::OnExtraOptions(wxCommandEvent& event) {
  // The event's int carries the id of the chosen menu entry.
  const int item = event.GetInt();
  if (item == m_addFolderId) {
    AddFolder();
  } else if (item == m_importId) {
    // With items present the question comes first, and the import goes on in OnModalSheetClosed.
    // An empty list has nothing to clear, so the file dialog opens directly.
    if (m_list && m_list->GetItemCount() != 0)
      wxAlertBox(wxGetTopLevelParent(this), ID_IMPORT_SHEET, "Clear the existing list items first?",
                 "Choosing \"No\" will add imported items to the existing list items.", "Import From Text File", 1,
                 "No", "Yes", "wxART_HELP");
    else
      ImportFromTextFiles();
  } else if (item == m_clearId) {
    DeleteItem(kAllItems);
  }
}

void EditFileStimlist::OnModalSheetClosed(wxWindowModalDialogEvent& event) {
  // Return code 1 stands for "Yes"; any other code, or an event without a dialog, keeps the
  // present items.
  const bool clearFirst = event.GetDialog() && event.GetDialog()->GetReturnCode() == 1;
  // "Yes" empties the list only once the file dialog has chosen what replaces it.
  std::vector<wxString> textFiles;
  int filterIndex = 0;
  m_fileDialogShown = true;
  const bool chosen = FilesPromptRef()(this, _("Select One or More Text Files"),
                                       _("Text Files (*.txt)|*.txt|All Files (*.*)|*.*||"), filterIndex, textFiles);
  RefreshAfterFileDialog();
  if (!chosen) return;
  if (clearFirst) DeleteItem(kAllItems);
  ImportChosenTextFiles(std::move(textFiles));
}

void EditFileStimlist::OnFileSelect(wxListEvent& event) {
  // Skipping lets other handlers of the same event run as well.
  event.Skip();
  ShowSelectedItem();
}

void EditFileStimlist::OnFileDeselect(wxListEvent& event) {
  event.Skip();
  // Moving from one row to another also deselects the old one, so the display is emptied only when
  // no row is left selected.
  if (m_listView->GetSelectedItemCount() == 0) ClearSelectionDisplay();
}

void EditFileStimlist::ShowSelectedItem() {
  m_pathTree->DeleteAllItems();
  const int row = m_listView->GetSelection();
  // With no row selected this stays as default-built, and its path goes to PreviewPath below while
  // the tree stays empty.
  PublicDataSummaryForListItem summary;
  if (row >= 0) {
    const long id = m_listView->GetUserData(row);
    for (const auto& s : m_summaries)
      if (s.m_itemID == id) summary = s;
    // DirName treats the whole string as a folder, so its last part is not taken for a file name.
    // On Windows C:\pics\set1 gives the root "C:", then pics, then set1 below it.
    const wxFileName location = wxFileName::DirName(summary.m_detail);
    wxTreeItemId parent = m_pathTree->AddRoot(location.GetVolume() + wxFileName::GetVolumeSeparator());
    for (const wxString& dir : location.GetDirs()) {
      const wxTreeItemId child = m_pathTree->AppendItem(parent, dir);
      // Expanding comes after the append because an item without children cannot be opened.
      m_pathTree->Expand(parent);
      parent = child;
    }
  }
  PreviewPath(summary.m_filePath);
}

// An empty path asks the plug-in to clear the preview. Without a plug-in that supports previews
// nothing happens, so callers need no check of their own.
void EditFileStimlist::PreviewPath(const wxString& path) {
  if (!m_plugIn || !m_plugIn->SupportsStimListPreview() || !m_preview) return;
  if (path.empty())
    m_plugIn->ClearPreviewFileWindow(*m_preview);
  else
    m_plugIn->OnPreviewFile(path, *m_preview);
}

void EditFileStimlist::ClearSelectionDisplay() {
  m_pathTree->DeleteAllItems();
  PreviewPath(wxString());
}

// Vetoing keeps the chain of folders open, so the full location stays visible.
void EditFileStimlist::OnPathTreeCollapse(wxTreeEvent& event) { event.Veto(); }

void EditFileStimlist::OnEventPreviewChoiceChange(wxCommandEvent&) { ShowPageOfChoice(); }

void EditFileStimlist::ShowPageOfChoice() {
  // The book has no page for wxNOT_FOUND, and converting it to size_t would give a huge index.
  if (m_showChoice->GetSelection() != wxNOT_FOUND) m_showBook->SetSelection(size_t(m_showChoice->GetSelection()));
}

void EditFileStimlist::RefreshAfterFileDialog() {
  // GTK may leave the list undrawn under where the file dialog was: draw it again at once.
  m_fileDialogShown = false;
  m_listView->Refresh(true);
  // Refresh only marks the area as dirty; Update paints it now instead of at the next paint event.
  m_listView->Update();
}

void EditFileStimlist::OnIdle(wxIdleEvent& event) {
  event.Skip();
  // Idle events come often, so the flag limits the redraw to times when a file dialog was opened.
  if (m_fileDialogShown) RefreshAfterFileDialog();
}

}  // namespace Orvane
