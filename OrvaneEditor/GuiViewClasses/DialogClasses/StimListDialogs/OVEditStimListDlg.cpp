/*
 * Builds and runs the stimulus-list dialog, and decides whether it may open at all. A list's type
 * number picks one of four item panels, and from then on the code reaches the items through that
 * one panel interface. Typing, leaving the items page and pressing OK each push the panel's
 * content into a list object, from which the item count, the Tags page and the sublists are then
 * refreshed. Tag edits go straight to the working copy by item id, so the panel has to be written
 * back before the Tags page is filled. The launch functions at the end settle the type first, then
 * show the dialog modally.
 */
#include "OVEditStimListDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/log.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "EditFileStimlist.h"
#include "EditTextBasedList.h"
#include "OVCore/OVExperiment.h"
#include "OVTagSetDialogs.h"
#include "SublistPanel.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"
#include "TavrelSystemHelpers.h"
#include "WindowSurveillorThatWaitsForInactivity.h"

namespace Orvane {

namespace {
struct TypeFace {
  int page;  // of the type book: 0 files, 1 text, 2 digital output, 3 self-paced reading
  // Kept untranslated here; the constructor translates it and puts it ahead of the title, hence
  // the trailing space in each prefix.
  const char* captionPrefix;
};

// Maps a list type to its panel and title prefix: 311 gives page 0 with "Audio ", while 340 and
// 341 share page 3. Any number without a case falls to the text page, so a new type needs its own
// case here if text is not its panel.
TypeFace FaceOfType(int listType) {
  switch (listType) {
    case 300:
      return {0, "Picture "};
    case 311:
      return {0, "Audio "};
    case 320:
      return {0, "Movie "};
    case 340:
    case 341:
      return {3, "SPR and RSVP "};
    case 1000:
      return {2, "Digital Output "};
    default:
      return {1, "Text "};
  }
}

// Translated where the label is created, not when this constant is initialised.
const char* const kNoTagSetsHelp =
    "Using tags can make it easier to analyze your data by letting you label or describe each stimulus list item. "
    "\nThe idea is to create a tag set, e.g. \"letter angle\", then to give that set several values, e.g. \"0\", "
    "\"30\", \"60\", and \"90\". \nAfterwards, you can \"attach\" one of these tags to the stimulus list item, and it "
    "will get saved in the collected data file.\n\nThis experiment does not contain any tag sets yet. Click on the "
    "\"Tags...\" button to get started. \n ";
}  // namespace

// The order of steps matters. Controls must exist before anything is loaded, the type must be
// known before a panel is chosen, and the panel must be filled before
// UpdateStimListItemsInCodesTab writes its content back into the working copy. Run earlier, that
// last step would write back a panel that does not show the list yet.
OVEditStimListDlg::OVEditStimListDlg(wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool isNew,
                                     bool keepAdding, int listType, int id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style)
    : OVEditElementEndInsertDlgNoXRCT<OVStimList>(experiment, listWindow, isNew, keepAdding) {
  Create(parent, id, caption, pos, size, style);
  CreateControls();
  BindSharedButtons();
  GuiInitialization(false);
  OVStimList* list = TheTemp();
  m_descriptionText->SetValue(list->GetNote());
  // Must come before FaceOfType, which reads the type from the list. For an existing list the
  // listType argument is ignored and the stored type counts.
  if (isNew) list->SetListTypeID(listType);
  const TypeFace face = FaceOfType(list->GetListTypeID());
  m_typeBook->SetSelection(static_cast<size_t>(face.page));
  // Same order as the page numbers of FaceOfType and the AddPage calls in CreateControls; all
  // three must change together.
  Interface_StimlistDisplayingPanel* panels[] = {m_filePanel, m_textPanel, m_digOutPanel, m_sprPanel};
  m_shownPanel = panels[face.page];
  // Blank for now, because the panel has not been filled; OnIdle puts in the real count once the
  // dialog is in use.
  UpdateLabelShowingListSize(true);
  SetTitle(wxGetTranslation(face.captionPrefix) + GetTitle());
  m_shownPanel->PopulateSelfWithThisList(list);
  if (m_shownPanel == m_filePanel) m_filePanel->DoConfigSetupForFileDlg();
  // The file panel has no text area, so it gets no watcher; that is why other methods test
  // m_typingWatcher before using it.
  if (wxTextCtrl* area = m_shownPanel->GetListItemEntryTextArea_OrElseNull()) {
    m_typingWatcher.reset(
        new Tavrel::WindowSurveillorThatWaitsForInactivity(area, 200, [this] { UserTypingActivityHasPaused(); }));
  }
  m_itemsListView->InitColumns();
  m_tagsGrid = new OVTagsGrid(m_tagsPage, *experiment, OVTagSet::ContextEventsAndStimLists);
  m_tagsGrid->SetListener(this);
  // Proportion 3 against the items column's 1 gives the grid about three quarters of the row's
  // width.
  m_tagsRowSizer->Add(m_tagsGrid, 3, wxGROW | wxALL, 5);
  m_tagsGrid->Enable(false);
  RefreshCodesVisibility();
  Layout();
  m_tagsGrid->DoCreateGrid();
  m_tagsGrid->RefreshGrid();
  UpdateStimListItemsInCodesTab();
  // The event arrives at the dialog, so it is caught here and handed on to the file panel.
  Bind(wxEVT_WINDOW_MODAL_DIALOG_CLOSED, &OVEditStimListDlg::OnModalSheetClosed, this, ID_IMPORT_SHEET);
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  // Room for the file list beside its preview unless the caller chose a size.
  if (size == wxDefaultSize) {
    wxSize roomy = GetSize();
    // IncTo only enlarges: at normal scaling a fitted size of 600 by 700 becomes 760 by 700.
    roomy.IncTo(FromDIP(wxSize(760, 520)));
    SetSize(roomy);
  }
}

OVEditStimListDlg::~OVEditStimListDlg() {
  // The watcher is pushed on the text area, which the window tree deletes after this.
  m_typingWatcher.reset();
}

// Also fills inherited members, such as the name field and the OK and Cancel buttons, so it has to
// run before the base class's setup steps in the constructor.
void OVEditStimListDlg::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* nameRow = new wxBoxSizer(wxHORIZONTAL);
  top->Add(nameRow, 0, wxGROW | wxALL, 10);
  nameRow->Add(new wxStaticText(this, 10100, _("Stimulus List Name:")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
  m_textName = new wxTextCtrl(this, wxID_ANY);
  nameRow->Add(m_textName, 1, wxALIGN_CENTER_VERTICAL);
  nameRow->Add(5, 5, 1, wxALL, 3);

  m_tabs = new wxNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, wxBK_TOP);
  // The inherited pointer is given the same notebook as m_tabs.
  m_notebook = m_tabs;
  top->Add(m_tabs, 1, wxGROW | wxLEFT | wxRIGHT, 10);

  auto* itemsPage = new wxPanel(m_tabs, ID_LIST_ITEMS_PAGE, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  itemsPage->SetSizer(new wxBoxSizer(wxVERTICAL));
  // The user does not pick a page here: the constructor selects the one that fits the list's type.
  // All four panels are created, whichever is shown.
  m_typeBook = new Tavrel::TavrelChoiceBookWithHiddenCtrl(itemsPage, ID_TYPE_BOOK, wxDefaultPosition, wxDefaultSize, 0);
  itemsPage->GetSizer()->Add(m_typeBook, 1, wxGROW);
  m_filePanel = new EditFileStimlist(m_typeBook, ID_FILE_PANEL);
  m_typeBook->AddPage(m_filePanel, _("File Stimlists"), false);
  m_textPanel = new EditTextStimlist(m_typeBook, ID_TEXT_PANEL);
  m_typeBook->AddPage(m_textPanel, _("Text Stimlists"), false);
  m_digOutPanel = new EditDigOutStimlist(m_typeBook, ID_DIGOUT_PANEL);
  m_typeBook->AddPage(m_digOutPanel, _("Digital Output Stimlists"), false);
  m_sprPanel = new EditSPRStimlist(m_typeBook, ID_SPR_PANEL);
  m_typeBook->AddPage(m_sprPanel, _("SPR/RSVP Stimlists"), false);
  // Has to stay the first tab: OnNotebookPageChange recognises it by index 0.
  m_tabs->AddPage(itemsPage, _("List Items"));

  m_tagsPage = new wxPanel(m_tabs, ID_TAGS_PAGE, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  m_tagsPageSizer = new wxBoxSizer(wxVERTICAL);
  m_tagsPage->SetSizer(m_tagsPageSizer);
  // The tags grid joins this row later, in the constructor. RefreshCodesVisibility shows either
  // this row or the help text below it.
  m_tagsRowSizer = new wxBoxSizer(wxHORIZONTAL);
  m_tagsPageSizer->Add(m_tagsRowSizer, 1, wxGROW | wxALL, 5);
  auto* itemsColumn = new wxBoxSizer(wxVERTICAL);
  m_tagsRowSizer->Add(itemsColumn, 1, wxGROW | wxALL, 5);
  itemsColumn->Add(new wxStaticText(m_tagsPage, wxID_STATIC, _("List Items")), 0, wxRIGHT | wxTOP | wxBOTTOM, 5);
  m_itemsListView = new OVSimpleListView(m_tagsPage, ID_ITEMS_LIST, wxLC_REPORT | wxLC_NO_HEADER);
  itemsColumn->Add(m_itemsListView, 1, wxGROW);
  m_noTagSetsHelp = new wxStaticText(m_tagsPage, ID_NO_TAG_SETS_HELP, wxGetTranslation(kNoTagSetsHelp));
  m_tagsPageSizer->Add(m_noTagSetsHelp, 1, wxGROW | wxALL, 5);
  m_tagsPageSizer->Add(new wxButton(m_tagsPage, ID_TAGS_BUTTON, _("Tags...")), 0, wxALIGN_RIGHT | wxALL, 5);
  m_tabs->AddPage(m_tagsPage, _("Tags"));

  // The Sublists page is offered only to testers of the coming version.
  if (Tavrel::RunningWithOrvaneSixPreviewEnabled()) {
    // Stays null when the preview is off, so later code checks m_sublistPanel or m_sublistsReady
    // before using it.
    m_sublistPanel = new SublistPanel(m_tabs, ID_SUBLISTS);
    m_tabs->AddPage(m_sublistPanel, _("Sublists"));
  }

  auto* descriptionPage = new wxPanel(m_tabs, ID_DESCRIPTION_PAGE, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  auto* ds = new wxBoxSizer(wxVERTICAL);
  descriptionPage->SetSizer(ds);
  ds->Add(new wxStaticText(descriptionPage, wxID_STATIC,
                           _("Description (e.g. condition, source of stimuli, copyright information, etc.)")),
          0, wxLEFT | wxRIGHT | wxTOP, 10);
  ds->Add(5, 4);
  m_descriptionText =
      new wxTextCtrl(descriptionPage, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
  ds->Add(m_descriptionText, 1, wxGROW | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  m_tabs->AddPage(descriptionPage, _("Description"));

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
  m_buttonCancel = new wxButton(this, wxID_CANCEL, _("Cancel"));
  buttons->Add(m_buttonCancel, 0, wxRIGHT, 10);
  m_buttonOK = new wxButton(this, wxID_OK, _("OK"));
  m_buttonOK->SetDefault();
  buttons->Add(m_buttonOK);

  // Button events travel up from the Tags page to the dialog, so binding here with the id is
  // enough.
  Bind(wxEVT_BUTTON, &OVEditStimListDlg::OnCreateCode, this, ID_TAGS_BUTTON);
  m_itemsListView->Bind(wxEVT_LIST_ITEM_SELECTED, &OVEditStimListDlg::OnItemSelectionChangeInTagsTab, this);
  m_itemsListView->Bind(wxEVT_LIST_ITEM_DESELECTED, &OVEditStimListDlg::OnItemSelectionChangeInTagsTab, this);
  // Bound after the pages are added, so adding them does not run the handler.
  m_tabs->Bind(wxEVT_NOTEBOOK_PAGE_CHANGING, &OVEditStimListDlg::OnNotebookPageChange, this);
  Bind(wxEVT_IDLE, &OVEditStimListDlg::OnIdle, this);
}

void OVEditStimListDlg::DoInitialSetup() {
  // The framework has just enabled every control of the pages: the grid waits for a selection.
  ShowTagsOfSelectedItems();
  if (!m_sublistPanel) return;
  m_sublistPanel->InitializeSelfWithOVStimList(TheTemp());
  // From here on page changes and OK may use the sublist panel; before this it has no list to work
  // on.
  m_sublistsReady = true;
}

// The watcher is stopped first because wxWidgets may delete a top-level window some time after
// Destroy, and a late callback would still write into the working copy.
bool OVEditStimListDlg::Destroy() {
  if (m_typingWatcher) m_typingWatcher->Disable();
  return OVEditElementEndInsertDlgNoXRCT<OVStimList>::Destroy();
}

// Writes the working copy's count, such as "12 items", or nothing when blank, into the labels of
// all four panels, not just the shown one.
void OVEditStimListDlg::UpdateLabelShowingListSize(bool blank) {
  const wxString text = blank ? wxString() : wxString::Format(_("%d items"), int(TheTemp()->GetItemCount()));
  auto update = [&text](wxStaticText* label, wxSizer* row) {
    // OnIdle calls this again and again, so an unchanged text must not cause a new layout.
    if (!label || label->GetLabel() == text) return;
    label->SetLabel(text);
    if (row) row->Layout();
  };
  update(m_filePanel->GetItemCountLabel(), m_filePanel->GetButtonBar());
  for (EditTextBasedList* panel :
       {static_cast<EditTextBasedList*>(m_textPanel), static_cast<EditTextBasedList*>(m_digOutPanel),
        static_cast<EditTextBasedList*>(m_sprPanel)})
    update(panel->GetItemCountLabel(), panel->GetButtonBar());
}

// Runs in the middle of typing, so the write is silent and its result is ignored: half-typed text
// must not raise messages or be rewritten under the cursor. The label then shows whatever the
// working copy holds.
void OVEditStimListDlg::UserTypingActivityHasPaused() {
  m_shownPanel->PutItemsInProvidedList(TheTemp(), true);
  UpdateLabelShowingListSize(false);
}

// Ties the watcher to the dialog's state: on while the user is working with it, off otherwise.
void OVEditStimListDlg::OnIdle(wxIdleEvent& event) {
  event.Skip();
  if (IsCurrentlyInteractingWithUser()) {
    UpdateLabelShowingListSize(false);
    if (m_typingWatcher) m_typingWatcher->Enable();
  } else if (m_typingWatcher) {
    m_typingWatcher->Disable();
  }
}

void OVEditStimListDlg::OnModalSheetClosed(wxWindowModalDialogEvent& event) {
  if (m_filePanel) m_filePanel->OnModalSheetClosed(event);
}

// Unlike the typing pause, this write is not silent, so the panel may explain a refusal. On
// refusal the Tags page's item list is emptied, which leaves no item there to select and tag.
void OVEditStimListDlg::UpdateStimListItemsInCodesTab() {
  if (m_shownPanel->PutItemsInProvidedList(TheTemp(), false)) {
    PopulateListViewOnTagsTab();
    ShowTagsOfSelectedItems();
    RefreshCodesVisibility();
  } else {
    m_itemsListView->Clear();
  }
}

void OVEditStimListDlg::PopulateListViewOnTagsTab() {
  m_itemsListView->Clear();
  std::vector<PublicDataSummaryForListItem> summaries;
  TheTemp()->FillItemSummaries(summaries);
  for (const auto& s : summaries) {
    const long row = m_itemsListView->Append(s.m_label);
    // The item's id travels with its row, so tag changes address items by id and not by row
    // position.
    m_itemsListView->SetUserData(row, s.m_itemID);
  }
}

std::vector<int> OVEditStimListDlg::SelectedItemIds() const {
  std::vector<int> ids;
  // Starting at -1 finds the first selected row, and -1 comes back when there are no more. With
  // rows 1 and 3 selected, holding ids 7 and 9, the result is 7, 9.
  for (long row = m_itemsListView->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
       row = m_itemsListView->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
    ids.push_back(int(m_itemsListView->GetUserData(row)));
  return ids;
}

void OVEditStimListDlg::OnItemSelectionChangeInTagsTab(wxListEvent& event) {
  event.Skip();
  ShowTagsOfSelectedItems();
}

// The grid is cleared first, so an empty selection leaves it blank and disabled. A locked dialog
// still shows the tags but keeps the grid disabled.
void OVEditStimListDlg::ShowTagsOfSelectedItems() {
  m_tagsGrid->ClearGrid();
  const std::vector<int> ids = SelectedItemIds();
  m_tagsGrid->Enable(!ids.empty() && !DialogIsLocked());
  if (ids.empty()) return;
  // The tags every selected item carries.
  std::vector<uint32_t> common = TheTemp()->GetTagsOfItem(ids.front());
  // Starts from the first item's tags and drops those that another item lacks: tags 4, 9 and tags
  // 9, 12 leave only 9.
  for (size_t k = 1; k < ids.size(); ++k) {
    const std::vector<uint32_t> tags = TheTemp()->GetTagsOfItem(ids[k]);
    common.erase(std::remove_if(common.begin(), common.end(),
                                [&tags](uint32_t t) { return std::find(tags.begin(), tags.end(), t) == tags.end(); }),
                 common.end());
  }
  OVUsedElements used(TheExperiment(), OVTagType);
  // Ids for which the experiment has no tag are skipped.
  for (uint32_t id : common)
    if (OVElement* tag = TheExperiment()->GetElementByTypeAndID(OVTagType, id)) used.AddChildElement(tag, 0);
  m_tagsGrid->TransferDataToGrid(used);
}

// Called by the grid when the column of one tag set changes; applies the new choice to every
// selected item.
void OVEditStimListDlg::OnTagChanged(int tagSetId) {
  auto* set = dynamic_cast<OVTagSet*>(TheExperiment()->GetElementByTypeAndID(OVTagSetType, uint32_t(tagSetId)));
  if (!set) {
    wxLogError("Stimlist editor cannot process Tag Set with id %d.", tagSetId);
    return;
  }
  OVUsedElements chosen(TheExperiment(), OVTagType);
  if (!m_tagsGrid->TransferDataFromGrid(chosen)) return;
  OVElement* chosenTag = nullptr;
  // The grid hands over the tags of its columns together, so the first one belonging to the
  // changed set is taken. None found means the column was cleared, and chosenTag stays null.
  for (unsigned i = 0; i < chosen.GetCount() && !chosenTag; ++i)
    if (OVElement* tag = chosen.GetElementPtr(i); tag && set->ContainsTag(tag)) chosenTag = tag;
  OVStimList* list = TheTemp();
  for (int itemId : SelectedItemIds()) {
    // One tag per tag set: the item's earlier tag of this set goes; a cleared column clears it.
    for (uint32_t old : list->GetTagsOfItem(itemId)) {
      // Tags of other sets are kept. If an item has tags 4 and 9, the set holds 4 and 5, and 5 is
      // chosen, the item ends up with 9 and 5.
      OVElement* oldTag = TheExperiment()->GetElementByTypeAndID(OVTagType, old);
      if (oldTag && set->ContainsTag(oldTag)) list->RemoveTagFromItem(itemId, old);
    }
    if (chosenTag) list->TagListItemWithThisTag(itemId, chosenTag->GetElementID());
  }
}

void OVEditStimListDlg::RefreshCodesVisibility() {
  const bool empty = m_tagsGrid->IsEmpty();
  m_tagsPageSizer->Show(m_tagsRowSizer, !empty, true);
  m_noTagSetsHelp->Show(empty);
  if (!empty) m_tagsGrid->ForceRefresh();
  m_tagsPageSizer->Layout();
}

// The grid is rebuilt first, since RefreshCodesVisibility asks it whether it is empty. The
// selected items' tags are put back last.
void OVEditStimListDlg::OnCreateCode(wxCommandEvent&) {
  OVManageAllTagSetsDlg dialog(this, TheExperiment());
  dialog.ShowModal();
  m_tagsGrid->RefreshGrid();
  RefreshCodesVisibility();
  ShowTagsOfSelectedItems();
}

// Handles the event sent before the page changes. Leaving the items page stores the panel's
// content first, so that the sublist panel then updates from the current items.
void OVEditStimListDlg::OnNotebookPageChange(wxBookCtrlEvent& event) {
  event.Skip();
  if (!m_shownPanel) return;
  if (event.GetOldSelection() == 0) UpdateStimListItemsInCodesTab();
  if (m_sublistsReady) m_sublistPanel->UpdateWithListItemAndTagChanges();
}

// The item panel goes first: if it or the base class refuses, the method returns false before the
// description or sublists are touched.
bool OVEditStimListDlg::GetDialogValues(OVStimList& list) {
  if (!m_shownPanel->PutItemsInProvidedList(&list, false)) return false;
  if (!OVEditElementEndInsertDlgNoXRCT<OVStimList>::GetDialogValues(list)) return false;
  list.SetNote(m_descriptionText->GetValue());
  if (m_sublistsReady) m_sublistPanel->CommitAllSublistRelatedChanges();
  // Comes after the commit, so it works on the sublists as the user left them.
  list.ClearSublistLinksAndResyncIfNeeded();
  if (m_typingWatcher) m_typingWatcher->Disable();
  // Lists that followed its sublists, now gone, keep theirs on their own (the page asked).
  if (list.GetAllSublists().empty() && TheExperiment()) {
    const OVElementsList& lists = *TheExperiment()->GetElementsList(OVStimListType);
    // If this list has id 12 and no sublists left, each list whose warden id is 12 is released by
    // passing null.
    for (unsigned i = 0; i < lists.Size(); ++i)
      if (auto* follower = static_cast<OVStimList*>(lists[i]); follower->GetSyncWardenID() == list.GetElementID())
        follower->SyncSublistsToGivenStimList(nullptr);
  }
  return true;
}

template <>
bool FriendToElementDialogs::LaunchDialog<OVEditStimListDlg>(wxWindow* parent, OVExperiment* experiment,
                                                             wxWindow* listWindow, bool isNew, bool keepAdding,
                                                             int listType) {
  // Created on the heap and released through Destroy, which also stops the typing watcher. The
  // result is read before that.
  auto* dialog = new OVEditStimListDlg(parent, experiment, listWindow, isNew, keepAdding, listType);
  // Showing it initialises it (values loaded once).
  const bool ok = dialog->ShowModal() == wxID_OK;
  dialog->Destroy();
  return ok;
}

template <>
bool FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditStimListDlg>(
    wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool isNew, bool keepAdding, int listType, int,
    boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper>) {
  if (!experiment) return false;
  wxString reason;
  // A locked experiment only bars new lists; an existing one can still be opened.
  if (isNew && experiment->IsLocked(reason)) {
    wxLogError("%s", reason);
    return false;
  }
  // Never open the editor without a panel for the list's items.
  int type = listType;
  if (!isNew) {
    // When editing, the caller's listType is not used: the type comes from the selected element.
    // It stays -1 if the window is of neither supported kind or the selected row holds no stimulus
    // list.
    type = -1;
    boost::shared_ptr<IOVListCtrl> adapter;
    // The list may be shown in a list view or in a simple item control; the adapter gives both the
    // same way to ask for the selection.
    if (auto* view = dynamic_cast<OVSimpleListView*>(listWindow))
      adapter.reset(new IOVListCtrlImplForListCtrl(view));
    else if (auto* items = dynamic_cast<wxControlWithItems*>(listWindow))
      adapter.reset(new IOVListCtrlImplForListBox(items));
    if (adapter)
      if (auto* edited = dynamic_cast<OVStimList*>(ElementAtRow(adapter.get(), adapter->GetSelection())))
        type = edited->GetListTypeID();
  }
  if (!OVEditStimListDlg::CanEditListType(type)) {
    wxLogError("Unable to display stimulus list. Try updating Orvane.");
    return false;
  }
  return LaunchDialog<OVEditStimListDlg>(parent, experiment, listWindow, isNew, keepAdding, type);
}

}  // namespace Orvane
