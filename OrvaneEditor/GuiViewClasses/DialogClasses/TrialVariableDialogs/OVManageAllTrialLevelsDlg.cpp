/*
 * Shows the trial variables of an experiment in one dialog with two faces: an introduction that
 * offers to create the first variable, and a list with the selected one's description. Creating
 * and editing, from whichever button, menu, key or double click, go through EditItem, while
 * duplicating goes through the clipboard and DoPaste. After a successful change RefreshList
 * rebuilds the rows from the experiment, picks the face and updates the description, and the
 * experiment is marked as modified. The rows carry bare pointers to the experiment's elements, so
 * they must be rebuilt whenever its list changes.
 */
#include "OVManageAllTrialLevelsDlg.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "AugmentedListBox.h"
#include "DropdownButton.h"
#include "ExperimentDialogs.h"
#include "GetBitmapRsrc.h"
#include "MainMenuCommandIds.h"
#include "OVCore/OVClipboard.h"
#include "OVCore/OVDeletionMgr.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OVEditTrialVariableDlg.h"
#include "ParametersDialog.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"
#include "TavrelImagesArtworkEtc.h"

wxIMPLEMENT_DYNAMIC_CLASS(OVManageAllTrialLevelsDlg, wxDialog);

// The numbers are the window ids given out in CreateControls and must match them, or a control
// loses its handler. The three tiles share one handler, which tells them apart by id.
wxBEGIN_EVENT_TABLE(OVManageAllTrialLevelsDlg, wxDialog) EVT_BUTTON(10045, OVManageAllTrialLevelsDlg::OnCreateFirst)
    EVT_BUTTON(10049, OVManageAllTrialLevelsDlg::OnNew) EVT_BUTTON(10050, OVManageAllTrialLevelsDlg::OnDelete)
        EVT_BUTTON(10037, OVManageAllTrialLevelsDlg::OnGears)
            EVT_BUTTON(10041, OVManageAllTrialLevelsDlg::OnNewViaBmpButton)
                EVT_BUTTON(10042, OVManageAllTrialLevelsDlg::OnNewViaBmpButton)
                    EVT_BUTTON(10043, OVManageAllTrialLevelsDlg::OnNewViaBmpButton)
                        EVT_LISTBOX_DCLICK(10047, OVManageAllTrialLevelsDlg::OnEdit)
                            EVT_LISTBOX(10047, OVManageAllTrialLevelsDlg::OnListSelect)
                                EVT_UPDATE_UI(10050, OVManageAllTrialLevelsDlg::OnUpdateButtons) wxEND_EVENT_TABLE()

                                    using Orvane::OVExperiment;

OVManageAllTrialLevelsDlg::OVManageAllTrialLevelsDlg(wxWindow* parent, OVExperiment* experiment, int id,
                                                     const wxString& title, const wxPoint& pos, const wxSize& size,
                                                     long style) {
  // The order matters: Init clears the control pointers, and m_experiment must be set before
  // Create, because CreateControls ends by filling the list from it. The menus come last, since
  // their buttons exist only after Create.
  Init();
  m_experiment = experiment;
  Create(parent, id, title, pos, size, style);
  m_new->ClearDropdownMenu();
  m_new->AddDropdownMenuItem("Create a Variable of type:");
  // Item 0 is a heading for the types below it, so it cannot be chosen.
  m_new->EnableItemAtIndex(0, false);
  m_new->AddDropdownMenuItem("   Location");
  m_new->AddDropdownMenuItem("   Color");
  m_new->AddDropdownMenuItem("   Time Limit");
  // The returned ids are kept because OnGears compares the chosen item with them.
  m_editId = m_gears->AddDropdownMenuItem("Edit...");
  m_duplicateId = m_gears->AddDropdownMenuItem("Duplicate");
}

// Leaves m_experiment alone; the constructor assigns that itself.
void OVManageAllTrialLevelsDlg::Init() {
  m_faces = nullptr;
  m_tiles[0] = m_tiles[1] = m_tiles[2] = nullptr;
  m_typeChoice = nullptr;
  m_list = nullptr;
  m_description = nullptr;
  m_new = nullptr;
  m_gears = nullptr;
}

bool OVManageAllTrialLevelsDlg::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                                       const wxSize& size, long style) {
  if (!wxDialog::Create(parent, id, title, pos, size, style)) return false;
  CreateControls();
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  return true;
}

// Adds the introduction as page 0 and the list as page 1. RefreshList and the focus code at the
// end rely on these indexes, so a page put in front would break both.
void OVManageAllTrialLevelsDlg::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  m_faces = new Tavrel::TavrelChoiceBookWithHiddenCtrl(this, 10039, wxDefaultPosition, wxDefaultSize, 0);
  top->Add(m_faces, 1, wxEXPAND | wxALL, 5);

  // First-use face.
  auto* first = new wxPanel(m_faces, 10040, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  auto* fs = new wxBoxSizer(wxVERTICAL);
  first->SetSizer(fs);
  fs->Add(new wxStaticText(first, wxID_STATIC,
                           _("There are three types of trial variables that you can use to vary an aspect of a "
                             "stimulus presentation:")),
          0, wxALL, 5);
  fs->Add(new wxStaticLine(first, wxID_STATIC), 0, wxEXPAND | wxALL, 5);
  const struct {
    int id;
    const char* icon;
    wxString title, text;
  } tiles[] = {
      {10041, "icon_trial_level_location.png", _("Location"),
       _("Use to present visual stimuli on different screen locations")},
      {10042, "icon_trial_level_color.png", _("Color"), _("Present text in different colors")},
      {10043, "icon_trial_level_time_limit.png", _("Time Limit"), _("Use to vary an event's time limit")},
  };
  // The bound 3 has to agree with both the table above and m_tiles.
  for (int i = 0; i < 3; ++i) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_tiles[i] = new wxBitmapButton(first, tiles[i].id, Orvane::GetBitmapRsrc(tiles[i].icon), wxDefaultPosition,
                                    wxDefaultSize, wxBORDER_NONE);
    row->Add(m_tiles[i], 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 15);
    auto* texts = new wxBoxSizer(wxVERTICAL);
    auto* title = new wxStaticText(first, wxID_STATIC, tiles[i].title);
    title->SetFont(title->GetFont().Bold());
    texts->Add(title, 0, wxBOTTOM, 2);
    auto* text = new wxStaticText(first, wxID_STATIC, tiles[i].text);
    text->SetForegroundColour(wxColour(64, 64, 64));
    texts->Add(text);
    row->Add(texts, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 10);
    fs->Add(row, 0, wxALL, 5);
  }
  fs->Add(new wxStaticLine(first, wxID_STATIC), 0, wxEXPAND | wxALL, 5);
  fs->Add(new wxStaticText(first, wxID_STATIC, _("Create your first trial variable of type:")), 0, wxALL, 5);
  auto* createRow = new wxBoxSizer(wxHORIZONTAL);
  // The order is the kind number handed to EditItem: 0 Location, 1 Color, 2 Time Limit. OnNew and
  // OnNewViaBmpButton use the same numbers, so a reordering must be made in all of them.
  wxArrayString kinds;
  kinds.Add(_("Location"));
  kinds.Add(_("Color"));
  kinds.Add(_("Time Limit"));
  m_typeChoice = new wxChoice(first, 10044, wxDefaultPosition, wxDefaultSize, kinds);
  // OnCreateFirst passes the selection on unchecked, so there has to be one from the start.
  m_typeChoice->SetSelection(0);
  createRow->Add(m_typeChoice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  createRow->Add(new wxButton(first, 10045, _("Create...")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  createRow->AddStretchSpacer();
  // wxDialog closes on wxID_CANCEL by itself, so neither face needs a handler for its Close
  // button.
  auto* closeFirst = new wxButton(first, wxID_CANCEL, _("Close"));
  closeFirst->SetDefault();
  createRow->Add(closeFirst, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  fs->Add(createRow, 0, wxEXPAND | wxALL, 5);
  m_faces->AddPage(first, _("No trial variables created yet"), false);

  // List face.
  auto* listFace = new wxPanel(m_faces, 10046, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  auto* ls = new wxBoxSizer(wxVERTICAL);
  listFace->SetSizer(ls);
  ls->Add(new wxStaticText(listFace, wxID_STATIC,
                           _("Trial variables let you vary an aspect of a stimulus presentation, e.g. its location on "
                             "the screen or text color.")),
          0, wxALL, 5);
  ls->Add(new wxStaticLine(listFace, wxID_STATIC), 0, wxEXPAND | wxALL, 5);
  // Cells fill row by row: list, description, then the buttons under the list, with the fourth
  // left empty. Only row 0 grows, so extra height goes to the list and description and the buttons
  // keep theirs.
  auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
  grid->AddGrowableRow(0);
  grid->AddGrowableCol(0);
  grid->AddGrowableCol(1);
  m_list = new AugmentedListBox(listFace, 10047, wxDefaultPosition, wxSize(100, 100), wxArrayString(), wxBORDER_SUNKEN,
                                wxDefaultValidator);
  grid->Add(m_list, 1, wxEXPAND | wxALL, 5);
  auto* descColumn = new wxBoxSizer(wxVERTICAL);
  descColumn->Add(new wxStaticText(listFace, wxID_STATIC, _("Description")), 0, wxBOTTOM, 3);
  m_description = new wxTextCtrl(listFace, 10048, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
  descColumn->Add(m_description, 1, wxEXPAND);
  grid->Add(descColumn, 1, wxEXPAND | wxALL, 5);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  m_new = new DropdownButton(&Tavrel::TavrelImagesArtworkEtc::GetListboxSupportIcon_New_DropDown_Basic, listFace, 10049,
                             wxDefaultPosition, wxDefaultSize, 0,
                             &Tavrel::TavrelImagesArtworkEtc::GetListboxSupportIcon_New_DropDown_Disabled);
  m_new->SetToolTip(_("Create new trial level"));
  buttons->Add(m_new, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 3);
  auto* del = new wxBitmapButton(listFace, 10050, Orvane::GetBitmapRsrc("icon_lb_delete_std.png"), wxDefaultPosition,
                                 wxDefaultSize, wxBORDER_NONE);
  del->SetBitmapDisabled(Orvane::GetBitmapRsrc("icon_lb_delete_disabled.png"));
  del->SetBitmapCurrent(Orvane::GetBitmapRsrc("icon_lb_delete_hover.png"));
  del->SetToolTip(_("Delete"));
  buttons->Add(del, 0, wxALIGN_CENTER_VERTICAL);
  buttons->AddStretchSpacer();
  m_gears = new DropdownButton(&Tavrel::TavrelImagesArtworkEtc::GetListboxSupportIcon_Gears_Basic, listFace, 10037,
                               wxDefaultPosition, wxDefaultSize, 0,
                               &Tavrel::TavrelImagesArtworkEtc::GetListboxSupportIcon_Gears_Disabled);
  buttons->Add(m_gears, 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
  ls->Add(grid, 1, wxEXPAND);
  auto* close = new wxButton(listFace, wxID_CANCEL, _("Close"));
  close->SetDefault();
  ls->Add(close, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  m_faces->AddPage(listFace, _("We have trial variables"), false);

  // Return on the selected variable edits it, as a double click and the gear's "Edit..." do (the
  // list takes no Return of its own).
  m_list->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // With a modifier held, or with no row selected, the key falls through to Skip and gets its
    // usual handling. A handled Return is not skipped, so it goes no further.
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers() &&
        m_list->GetSelection() != wxNOT_FOUND) {
      EditItem(m_list->GetSelection(), 0);
      return;
    }
    event.Skip();
  });
  // Has to come after both pages and their controls are made, because it uses m_faces, m_list and
  // m_description.
  RefreshList(AugmentedListBox::kFirstRow);
  // The face's first field has the focus when the dialog opens; showing the dialog hands it to the
  // book, which passes it to the face's first tile, so it is set once the dialog is up.
  Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
    event.Skip();
    // The event also comes when the dialog is hidden, hence the test. The page is looked up when
    // the deferred call runs; the cast gives both branches a common pointer type.
    if (event.IsShown())
      CallAfter([this] { (m_faces->GetSelection() == 0 ? static_cast<wxWindow*>(m_typeChoice) : m_list)->SetFocus(); });
  });
}

// Rebuilds the rows in the experiment's order, so row i is element i. The mode tells the list
// which row to select afterwards. No experiment or no element list counts as zero variables: with
// three variables page 1 shows rows 0 to 2, and once the last is deleted page 0 comes back.
void OVManageAllTrialLevelsDlg::RefreshList(int mode) {
  m_list->Clear();
  const Orvane::OVElementsList* variables =
      m_experiment ? m_experiment->GetElementsList(Orvane::OVTrialVariableType) : nullptr;
  const unsigned count = variables ? variables->Size() : 0;
  for (unsigned i = 0; i < count; ++i) {
    Orvane::OVElement* v = (*variables)[i];
    // Names are text, not markup: escaped so "<" and "&" show as typed.
    m_list->Append(EscapeForHtmlList(v->GetName()), static_cast<void*>(v));
  }
  m_faces->SetSelection(count == 0 ? 0 : 1);
  // Selecting has to wait until the rows exist, and the description is then read from the selected
  // row.
  m_list->SetACommonSelection(mode);
  ShowDescription();
}

// An index of -1 asks for a new variable of the given kind. Any other index only means "edit": the
// editor is given m_list and works on its selected row. A cancelled or refused edit returns false
// and leaves the list and the modified mark untouched.
bool OVManageAllTrialLevelsDlg::EditItem(int index, int kind) {
  const bool isNew = index == -1;
  if (!Orvane::OVEditTrialVariableDlg::EitherExplainThatCreationIsDisallowed_Or_LaunchTrialVarDialog(
          this, m_experiment, m_list, isNew, false, kind))
    return false;
  // A new variable is shown by selecting the last row; after an edit the list goes back to the row
  // it remembered.
  RefreshList(isNew ? AugmentedListBox::kLastRow : AugmentedListBox::kRememberedRow);
  m_experiment->Modify(true);
  return true;
}

void OVManageAllTrialLevelsDlg::DeleteItem(unsigned int index) {
  // An index past the end is ignored, as is a row without an element below.
  if (!m_experiment || index >= m_list->GetCount()) return;
  auto* element = static_cast<Orvane::OVElement*>(m_list->GetClientData(index));
  if (!element) return;
  if (Orvane::OVDeletionMgr(this, m_experiment, element).HandleDeletion(Orvane::OVDeletionMgr::Delete, true, true)) {
    // The rows still hold the deleted element's pointer, so they are rebuilt before anything reads
    // it again.
    RefreshList(AugmentedListBox::kRememberedRow);
    // Deleting a variable is a change like any other (the dialog ends with wxID_CANCEL).
    m_experiment->Modify(true);
  }
}

// Duplicates the selected variable as a copy followed by a paste, so the shared clipboard loses
// what it held before. The lock check and the naming of the copy are left to DoPaste.
void OVManageAllTrialLevelsDlg::DoCopyPasteInOneFellSwoop() {
  const int row = m_list->GetSelection();
  if (row == wxNOT_FOUND) return;
  Orvane::OVClipboard& clipboard = Orvane::OVClipboard::GetRef();
  clipboard.Clear();
  clipboard.Add(static_cast<Orvane::OVElement*>(m_list->GetClientData(unsigned(row))));
  DoPaste();
}

bool OVManageAllTrialLevelsDlg::IsPasteEnabled() const {
  const Orvane::OVClipboard& clipboard = Orvane::OVClipboard::GetRef();
  // The size is tested first, so the type is asked only of a clipboard that holds something.
  return clipboard.GetSize() > 0 && clipboard.GetType() == Orvane::OVTrialVariableType;
}

// Adds copies of the clipboard's variables to the experiment. A clipboard without trial variables,
// a locked experiment or a failed copy ends it early, before the experiment is touched or marked
// as modified.
void OVManageAllTrialLevelsDlg::DoPaste() {
  if (!IsPasteEnabled() || !m_experiment) return;
  wxString reason;
  // IsLocked supplies the reason, which is shown to the user.
  if (m_experiment->IsLocked(reason)) {
    wxLogError("%s", reason);
    return;
  }
  Orvane::OVClipboard& clipboard = Orvane::OVClipboard::GetRef();
  std::vector<Orvane::OVElement*> copies;
  if (!clipboard.GetNewInstances(copies, m_experiment) || copies.empty()) return;
  for (Orvane::OVElement* e : copies) {
    // Copies are named and added one at a time, so when a later one asks for its name the earlier
    // ones are already in the experiment.
    e->SetName(clipboard.GetNewName(e->GetName(), m_experiment));
    m_experiment->GetElementsList(e->GetElementType())->AddElement(e, -1);
  }
  RefreshList(AugmentedListBox::kLastRow);
  m_experiment->Modify(true);
}

void OVManageAllTrialLevelsDlg::OnCreateFirst(wxCommandEvent& event) {
  event.Skip();
  // The choice's index is already the kind number, so it needs no translation.
  EditItem(-1, m_typeChoice->GetSelection());
}

void OVManageAllTrialLevelsDlg::OnNew(wxCommandEvent& event) {
  const int item = event.GetInt();
  // The event's integer tells which menu item was chosen: 17017 gives kind 2, 17016 gives 1, and
  // any other value gives 0, Location.
  EditItem(-1, item == 17017 ? 2 : item == 17016 ? 1 : 0);
}

void OVManageAllTrialLevelsDlg::OnDelete(wxCommandEvent&) {
  const int row = m_list->GetSelection();
  // The test comes before the cast, because wxNOT_FOUND is -1 and would turn into a huge unsigned
  // index.
  if (row != wxNOT_FOUND) DeleteItem(unsigned(row));
}

// Values that match neither stored id are ignored. Editing needs a selected row, since EditItem
// would read -1 as a request for a new variable.
void OVManageAllTrialLevelsDlg::OnGears(wxCommandEvent& event) {
  if (event.GetInt() == m_editId) {
    const int row = m_list->GetSelection();
    if (row == wxNOT_FOUND) {
      wxLogError("Invalid selection. Request to edit unknown trial variable id.");
      return;
    }
    EditItem(row, 0);
  } else if (event.GetInt() == m_duplicateId) {
    DoCopyPasteInOneFellSwoop();
  }
}

void OVManageAllTrialLevelsDlg::OnNewViaBmpButton(wxCommandEvent& event) {
  const int id = event.GetId();
  // Maps the tile ids to kinds: 10043 gives 2, 10042 gives 1, and the remaining tile, 10041, gives
  // 0.
  EditItem(-1, id == 10043 ? 2 : id == 10042 ? 1 : 0);
}

void OVManageAllTrialLevelsDlg::OnEdit(wxCommandEvent&) { EditItem(m_list->GetSelection(), 0); }

void OVManageAllTrialLevelsDlg::OnListSelect(wxCommandEvent& event) {
  // Skipping lets the event go on to other handlers after this one.
  event.Skip();
  ShowDescription();
}

// With no selected row, or a row without an element, the field is emptied so that no earlier note
// stays behind.
void OVManageAllTrialLevelsDlg::ShowDescription() {
  const int row = m_list->GetSelection();
  auto* element = row == wxNOT_FOUND ? nullptr : static_cast<Orvane::OVElement*>(m_list->GetClientData(unsigned(row)));
  m_description->SetValue(element ? element->GetNote() : wxString());
}

// Runs for the Delete button's update event and sets the gear button along with it, so both are
// usable only while a row is selected.
void OVManageAllTrialLevelsDlg::OnUpdateButtons(wxUpdateUIEvent& event) {
  const bool selected = m_list->GetSelection() != wxNOT_FOUND;
  event.Enable(selected);
  m_gears->EnableButton(selected);
}

namespace Orvane {
// Ties the dialog to its menu command. The action captures nothing and gets its parent and
// experiment at each call; without an experiment it does nothing.
void RegisterTrialVariableDialogs() {
  // "Close" ends the dialog with wxID_CANCEL: every change has marked the experiment already.
  ExperimentDialogs::RegisterAction(ID_TRIAL_LEVELS, [](wxWindow* parent, OVExperiment* experiment) {
    if (!experiment) return;
    OVManageAllTrialLevelsDlg dialog(parent, experiment);
    dialog.ShowModal();
  });
}
}  // namespace Orvane
