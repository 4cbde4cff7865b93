/*
 * Runs the modal manager in which a user creates, edits and deletes the stimulus lists of one
 * experiment. The view is rebuilt from the experiment after a change, and each row carries a
 * pointer to its list, so a row can be turned back into an element. The Edit button and the Create
 * menu arrive through the event table, while the pushed event handler reaches the same EditItem
 * and DeleteItem logic through m_adapter. Changes go straight into the experiment and mark it
 * modified, so closing the dialog has nothing left to commit.
 */
#include "OVManageAllStimListsDlg.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "DropdownButton.h"
#include "ExperimentDialogs.h"
#include "GetBitmapRsrc.h"
#include "MainMenuCommandIds.h"
#include "OVCore/OVDeletionMgr.h"
#include "OVCore/OVExperiment.h"
#include "OVEditStimListDlg.h"
#include "OVSimpleListView.h"
#include "OrvaneSDK/GeneralAppHelpers.h"
#include "TavrelImagesArtworkEtc.h"

namespace Orvane {

wxIMPLEMENT_DYNAMIC_CLASS(OVManageAllStimListsDlg, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(OVManageAllStimListsDlg, wxDialog)
  EVT_BUTTON(OVManageAllStimListsDlg::ID_EDIT, OVManageAllStimListsDlg::OnEdit)
  EVT_BUTTON(OVManageAllStimListsDlg::ID_CREATE, OVManageAllStimListsDlg::OnNew)
  EVT_LIST_ITEM_SELECTED(OVManageAllStimListsDlg::ID_LISTS, OVManageAllStimListsDlg::OnListSelect)
  EVT_LIST_ITEM_DESELECTED(OVManageAllStimListsDlg::ID_LISTS, OVManageAllStimListsDlg::OnListDeselect)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace {
  // The create menu: the disabled heading, then one item per type, ids from 17014 up.
  const struct {
    // The order of the entries is the order of the menu, and the position alone links a label to
    // its type.
    const char* label;
    int type;
  } kCreateMenu[] = {{"   Audio", 311},
                     {"   Digital Output", 1000},
                     {"   Movie", 320},
                     {"   Picture", 300},
                     {"   Self Paced Reading or RSVP", 340},
                     {"   Text", 330}};
  // The heading takes id 17014, so the types start one higher: 17015 is index 0 (Audio, 311) and
  // 17020 is index 5 (Text, 330).
  const int kFirstMenuItem = 17015;
}  // namespace

OVManageAllStimListsDlg::OVManageAllStimListsDlg(wxWindow* parent, OVExperiment* experiment, int id,
                                                 const wxString& caption, const wxPoint& pos, const wxSize& size,
                                                 long style) {
  Init();
  // Must follow Init, which sets the pointer to null.
  m_experiment = experiment;
  Create(parent, id, caption, pos, size, style);
  // Needs the view that CreateControls made, so it cannot move above Create.
  m_listAdapter.SetListCtrl(m_listsView);
  // The handler keeps the address of a member of this dialog, so it must be gone before the
  // members are destroyed.
  PushEventHandler(new OVOrderedListEditorEvtHandler(&m_adapter));
}

OVManageAllStimListsDlg::~OVManageAllStimListsDlg() {
  // wxWidgets does not allow a window to be destroyed with pushed handlers still on it; here
  // m_adapter still exists, too.
  Tavrel::GeneralAppHelpers::PopRemoveDeleteAllCustomEventHandlers(this, true);
}

void OVManageAllStimListsDlg::Init() {
  m_topSizer = nullptr;
  m_helpText = nullptr;
  m_listsView = nullptr;
  m_descriptionText = nullptr;
  m_createButton = nullptr;
  m_deleteButton = nullptr;
  m_editButton = nullptr;
  m_experiment = nullptr;
  m_conversionFailureReported = false;
}

bool OVManageAllStimListsDlg::Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style) {
  if (!wxDialogPersistentPosition::Create(parent, id, caption, pos, size, style)) return false;
  CreateControls();
  // Comes last because the minimum size is computed from the controls already in the sizer.
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  return true;
}

void OVManageAllStimListsDlg::CreateControls() {
  m_topSizer = new wxBoxSizer(wxVERTICAL);
  SetSizer(m_topSizer);
  m_helpText = new wxStaticText(this, ID_HELP_TEXT,
                                _("Use this feature to create a list of words or files. Later, when editing an event, "
                                  "you can simply tell it to use your list instead of specifying each stimulus one by "
                                  "one."));
  // Without the wrap the help text would be one long line and would stretch the whole dialog to
  // its width.
  m_helpText->Wrap(550);
  m_topSizer->Add(m_helpText, 0, wxGROW | wxALL, 10);

  auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
  // Only the row with the list and the description takes extra height; the button row keeps its
  // own.
  grid->AddGrowableRow(0);
  grid->AddGrowableCol(0);
  grid->AddGrowableCol(1);
  m_topSizer->Add(grid, 1, wxGROW | wxALL, 5);
  m_listsView = new OVSimpleListView(this, ID_LISTS, wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_NONE);
  m_listsView->InitColumns();
  grid->Add(m_listsView, 1, wxGROW | wxALL, 5);
  auto* descColumn = new wxBoxSizer(wxVERTICAL);
  grid->Add(descColumn, 1, wxGROW | wxLEFT | wxRIGHT | wxTOP, 5);
  descColumn->Add(10, 10);
  descColumn->Add(new wxStaticText(this, wxID_STATIC, _("Description:")), 0, wxLEFT | wxRIGHT | wxTOP, 5);
  m_descriptionText = new wxTextCtrl(this, ID_DESCRIPTION, wxEmptyString, wxDefaultPosition,
                                     wxSize(-1, ConvertDialogToPixels(wxSize(0, 75)).y),
                                     wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
  descColumn->Add(m_descriptionText, 1, wxGROW | wxALL, 5);

  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  grid->Add(buttons, 0, wxGROW | wxALIGN_CENTER_VERTICAL);
  m_createButton = new DropdownButton(&Tavrel::TavrelImagesArtworkEtc::GetListboxSupportIcon_New_DropDown_Basic, this,
                                      ID_CREATE, wxDefaultPosition, wxDefaultSize, 0,
                                      &Tavrel::TavrelImagesArtworkEtc::GetListboxSupportIcon_New_DropDown_Disabled);
  buttons->Add(m_createButton, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
  m_deleteButton = new wxBitmapButton(this, ID_DELETE, GetBitmapRsrc("icon_lb_delete_std.png"), wxDefaultPosition,
                                      wxDefaultSize, wxBORDER_NONE);
  m_deleteButton->SetBitmapDisabled(GetBitmapRsrc("icon_lb_delete_disabled.png"));
  m_deleteButton->SetBitmapCurrent(GetBitmapRsrc("icon_lb_delete_hover.png"));
  m_deleteButton->SetToolTip(_("Delete selected list"));
  buttons->Add(m_deleteButton, 0, wxLEFT | wxRIGHT, 5);
  // The stretching spacer pushes the Edit button to the right end of the row.
  buttons->Add(10, 10, 1);
  m_editButton = new wxBitmapButton(this, ID_EDIT, GetBitmapRsrc("icon_lb_edit_std.png"), wxDefaultPosition,
                                    wxDefaultSize, wxBORDER_NONE);
  m_editButton->SetBitmapDisabled(GetBitmapRsrc("icon_lb_edit_disabled.png"));
  m_editButton->SetToolTip(_("Edit selected list"));
  buttons->Add(m_editButton, 0, wxRIGHT, 5);
  grid->AddSpacer(0);

  // With wxID_CANCEL, wxDialog closes itself on a click or on Escape, so no handler is needed
  // here.
  auto* done = new wxButton(this, wxID_CANCEL, _("Done"));
  done->SetDefault();
  m_topSizer->Add(done, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
  m_topSizer->Add(10, 10);

  m_createButton->ClearDropdownMenu();
  m_createButton->AddDropdownMenuItem("Create a Stimulus List of Type:");
  // The heading sits at index 0 and is no choice; its id would give type -1.
  m_createButton->EnableItemAtIndex(0, false);
  for (const auto& item : kCreateMenu) m_createButton->AddDropdownMenuItem(item.label);
}

int OVManageAllStimListsDlg::ListTypeOfMenuItem(int menuItemId) {
  // The range check also covers the -1 that the edit path passes: -1 - 17015 is negative, so the
  // type is -1.
  const int index = menuItemId - kFirstMenuItem;
  return index >= 0 && index < int(sizeof kCreateMenu / sizeof kCreateMenu[0]) ? kCreateMenu[index].type : -1;
}

void OVManageAllStimListsDlg::FillStimlistList() {
  // Clearing also drops the selection, so callers that want to keep it read the row first and set
  // it again afterwards.
  m_listsView->Clear();
  const OVElementsList* lists = m_experiment ? m_experiment->GetElementsList(OVStimListType) : nullptr;
  for (unsigned i = 0; lists && i < lists->Size(); ++i) {
    auto* list = dynamic_cast<OVStimList*>((*lists)[i]);
    if (!list) {
      if (!m_conversionFailureReported) wxLogError("One or more elements failed to convert to a Stimulus List.");
      // Remembered for the life of the dialog, so neither further bad elements nor later refills
      // repeat the message.
      m_conversionFailureReported = true;
      continue;
    }
    // A list whose plugin ID is not valid still gets a row, with a marker, and can be deleted;
    // EditItem refuses to open it.
    const wxString text = list->HasValidPluginID() ? list->GetName() : "##~ERROR~## " + list->GetName();
    // Skipped elements make rows differ from positions in the experiment's list, so the row stores
    // the pointer, not an index.
    m_listsView->AppendWithData(text, list);
  }
}

bool OVManageAllStimListsDlg::EditItem(int row, int menuItemId) {
  if (!m_experiment) return false;
  const int type = ListTypeOfMenuItem(menuItemId);
  // Row -1 means creation, where there is no existing list to check.
  if (row != -1) {
    auto* list = dynamic_cast<OVStimList*>(ElementAtRow(&m_listAdapter, row));
    if (!list || !list->HasValidPluginID()) {
      wxLogError("Unable to display stimulus list. Try updating Orvane.");
      return false;
    }
  }
  if (!FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditStimListDlg>(
          this, m_experiment, m_listsView, row == -1, false, type, 0, {}))
    return false;
  // Runs only after the editor was accepted: responses that events take from a pool may depend on
  // the list just changed.
  const OVElementsList* events = m_experiment->GetElementsList(OVEventType);
  for (unsigned i = 0; events && i < events->Size(); ++i)
    if (auto* event = dynamic_cast<OVEvent*>((*events)[i])) event->RefreshAndPruneResponsesIfTheyArePoolBased();
  m_experiment->Modify(true);
  return true;
}

bool OVManageAllStimListsDlg::PreprocessorHackAdapter::EditItem(int) {
  // The row passed in is ignored in favour of the view's own selection. EditSelectedRow does the
  // refill itself, and the result is false whether or not the edit was accepted.
  m_dialog->EditSelectedRow();
  return false;
}

void OVManageAllStimListsDlg::EditSelectedRow() {
  // Read before the refill, which clears the selection; the same row is selected again if it still
  // exists.
  const int row = m_listsView->GetSelection();
  EditItem(row, -1);
  FillStimlistList();
  if (row >= 0 && row < m_listsView->GetCount()) m_listsView->SetSelection(row);
}

void OVManageAllStimListsDlg::OnEdit(wxCommandEvent&) { EditSelectedRow(); }

void OVManageAllStimListsDlg::OnNew(wxCommandEvent& event) {
  // The event's integer is the id of the chosen menu item. A cancelled creation leaves the rows
  // and the selection as they were.
  if (!EditItem(-1, event.GetInt())) return;
  FillStimlistList();
  if (m_listsView->GetCount() > 0) {
    m_listsView->DeselectAllItems();
    // Selects the last row, where an element appended to the experiment shows up.
    m_listsView->SetSelection(m_listsView->GetCount() - 1);
  }
}

void OVManageAllStimListsDlg::DeleteItem(unsigned row) {
  OVElement* element = ElementAtRow(&m_listAdapter, int(row));
  if (element && m_experiment &&
      OVDeletionMgr(this, m_experiment, element).HandleDeletion(OVDeletionMgr::Delete, true, true)) {
    // Refilled at once, because the old row still holds the pointer of the deleted list.
    FillStimlistList();
    // The manager closes with "Done" (wxID_CANCEL): the deletion marks the experiment itself.
    m_experiment->Modify(true);
  }
  // The selection stays at the same position or moves to the new last row. Deleting row 2 of three
  // leaves two rows, so row 1 is selected; deleting the only row gives -1 and selects nothing. A
  // deletion that was refused keeps the row.
  int select = int(row);
  if (select >= m_listsView->GetCount()) select = m_listsView->GetCount() - 1;
  if (select >= 0) m_listsView->SetSelection(select);
  m_descriptionText->Clear();
}

void OVManageAllStimListsDlg::OnListSelect(wxListEvent& event) {
  event.Skip();
  OVElement* element = ElementAtRow(&m_listAdapter, m_listsView->GetSelection());
  m_descriptionText->SetValue(element ? element->GetNote() : wxString());
}

void OVManageAllStimListsDlg::OnListDeselect(wxListEvent& event) {
  event.Skip();
  // Moving from one row to another also deselects the old one; the count keeps that from blanking
  // the text of the new row.
  if (m_listsView->GetSelectedItemCount() == 0) m_descriptionText->Clear();
}

void RegisterStimListDialogs() {
  // "Done" ends the dialog with wxID_CANCEL: every change has marked the experiment already.
  ExperimentDialogs::RegisterAction(ID_STIMULUS_LISTS, [](wxWindow* parent, OVExperiment* experiment) {
    if (!experiment) return;
    // ShowModal returns only when the dialog is closed, so it can live on the stack and is
    // destroyed right after.
    OVManageAllStimListsDlg dialog(parent, experiment);
    dialog.ShowModal();
  });
}

}  // namespace Orvane
