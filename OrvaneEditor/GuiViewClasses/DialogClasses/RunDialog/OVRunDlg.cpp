/*
 * Asks for the last settings before a run and writes them into the run options it was given by
 * reference, so those must outlive the dialog. The constructor builds the controls and fills the
 * group list; wxWidgets then calls TransferDataToWindow when the dialog is shown, which loads the
 * options and resets those that must not carry over. Choosing or editing a group refreshes the
 * block message. Either Run button records its calibration choice, copies the controls back and
 * ends with the same return code, so the caller learns the difference only from the options.
 */
#include "OVRunDlg.h"

#include "FriendToElementDialogs.h"
#include "GetBitmapRsrc.h"
#include "OVParticipantGroupsDlg.h"
#include "OVDialogBase.h"
#include "OVRunOptions.h"
#include "OVCore/OVExperiment.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace Orvane {
namespace {
const wxColour kGrey(80, 80, 80);

wxStaticText* GreyText(wxWindow* parent, wxWindowID id, const wxString& text, bool bold = false) {
  auto* label = new wxStaticText(parent, id, text);
  label->SetForegroundColour(kGrey);
  if (bold) {
    // GetFont returns a copy, so the changed font has to be set on the label again.
    wxFont font = label->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    label->SetFont(font);
  }
  return label;
}
}  // namespace

// Both Run buttons share one handler, which tells them apart by id. Cancel needs no entry:
// wxDialog itself ends the dialog for wxID_CANCEL.
wxBEGIN_EVENT_TABLE(OVRunDlg, wxDialog) EVT_BUTTON(OVRunDlg::ID_EDIT_GROUP, OVRunDlg::OnEditGroups)
    EVT_CHOICE(OVRunDlg::ID_GROUP_CHOICE, OVRunDlg::OnGroupSelect)
        EVT_BUTTON(OVRunDlg::ID_RUN, OVRunDlg::OnEitherAcceptanceButton)
            EVT_BUTTON(OVRunDlg::ID_PLAIN_RUN, OVRunDlg::OnEitherAcceptanceButton) wxEND_EVENT_TABLE()

OVRunDlg::EyeTrackerQuery& OVRunDlg::UsesEyeTracker() {
  // Answers no until another query is assigned. CreateControls asks it once, so an assignment has
  // to come before the dialog is constructed.
  static EyeTrackerQuery query = [](const OVExperiment&) { return false; };
  return query;
}

OVRunDlg::OVRunDlg(wxWindow* parent, OVExperiment* experiment, OVRunOptions& runOptions,
                   LabStreamOptions& labStreamOptions, wxWindowID id, const wxString& caption, const wxPoint& pos,
                   const wxSize& size, long style)
    : m_runOptions(runOptions), m_labStreamOptions(labStreamOptions), m_experiment(experiment) {
  // Init must stay ahead of Create, which fills the pointers that Init sets to null.
  Init();
  Create(parent, id, caption, pos, size, style);
  if (parent) CentreOnParent();
}

void OVRunDlg::Init() {
  m_gridSizer = nullptr;
  m_sessionId = m_participantName = nullptr;
  m_groupChoice = nullptr;
  m_editGroup = nullptr;
  m_groupMessageBook = nullptr;
  m_messagePage = nullptr;
  m_usedBlocks = m_totalBlocks = nullptr;
  m_optionsSizer = m_fullScreenRow = nullptr;
  m_noFullScreen = m_saveData = nullptr;
  m_screenshotRow = nullptr;
  m_screenshots = nullptr;
  m_screenshotNote = nullptr;
  m_selectedBlocksOnly = nullptr;
  m_noInputWarning = nullptr;
  m_buttonRow = nullptr;
  m_plainRun = m_run = nullptr;
}

bool OVRunDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                      long style) {
  wxDialog::Create(parent, id, caption, pos, size, style);
  // The group list below is filled through a control made here, so the controls have to exist
  // first.
  CreateControls();
  if (GetSizer()) GetSizer()->SetSizeHints(this);

  m_groupChoice->Clear();
  if (m_experiment) {
    if (const OVElementsList* groups = m_experiment->GetElementsList(OVParticipantGroupType)) {
      for (unsigned i = 0; i < groups->Size(); ++i) {
        OVElement* group = (*groups)[i];
        // The list only carries the pointer and does not own the element. It is stored as
        // OVElement*, the type SelectedGroup casts it back to.
        m_groupChoice->Append(group->GetName(), static_cast<void*>(group));
      }
    }
  }
  return true;
}

void OVRunDlg::CreateControls() {
  // The controls are children of the dialog and are destroyed with it, so the members pointing to
  // them own nothing.
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);

  m_gridSizer = new wxFlexGridSizer(2, 5, 5);
  // Column 1 holds the fields and takes the spare width; the labels in column 0 keep their own.
  m_gridSizer->AddGrowableCol(1);
  top->Add(m_gridSizer, 0, wxEXPAND | wxALL, 10);

  m_gridSizer->Add(new wxStaticText(this, wxID_ANY, _("Session ID:")), 0, wxALIGN_CENTER_VERTICAL);
  m_sessionId = new wxTextCtrl(this, ID_SESSION, wxEmptyString);
  m_gridSizer->Add(m_sessionId, 1, wxEXPAND);
  m_gridSizer->Add(new wxStaticText(this, wxID_ANY, _("Participant Name:")), 0, wxALIGN_CENTER_VERTICAL);
  m_participantName = new wxTextCtrl(this, ID_PARTICIPANT, wxEmptyString);
  m_gridSizer->Add(m_participantName, 1, wxEXPAND);
  m_gridSizer->Add(new wxStaticText(this, ID_GROUP_CHOICE, _("Participant Group:")), 0, wxALIGN_CENTER_VERTICAL);
  auto* groupRow = new wxBoxSizer(wxHORIZONTAL);
  m_groupChoice = new wxChoice(this, ID_GROUP_CHOICE);
  groupRow->Add(m_groupChoice, 1, wxALIGN_CENTER_VERTICAL);
  m_editGroup = new wxBitmapButton(this, ID_EDIT_GROUP, GetBitmapResource("icon_lb_edit_std.png"), wxDefaultPosition,
                                   wxDefaultSize, wxBORDER_NONE);
  m_editGroup->SetBitmapDisabled(GetBitmapResource("icon_lb_edit_disabled.png"));
  groupRow->Add(m_editGroup, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 4);
  m_gridSizer->Add(groupRow, 1, wxEXPAND);

  // Fills the seventh cell, so the message book lands in the eighth: row four, under the group
  // choice and not under the labels.
  m_gridSizer->AddSpacer(0);
  // Page 0 carries the message and page 1 is blank. Switching pages keeps the room reserved, so
  // the dialog does not jump. OnGroupSelect uses these indexes, so the order of the AddPage calls
  // matters.
  m_groupMessageBook = new Tavrel::TavrelChoiceBookWithHiddenCtrl(this, wxID_ANY);
  m_messagePage = new wxPanel(m_groupMessageBook, ID_MESSAGE_PAGE);
  auto* messageRow = new wxBoxSizer(wxHORIZONTAL);
  messageRow->Add(GreyText(m_messagePage, 10035, _("Group contains only ")));
  // Placeholder digits here and in the total below; the layout is measured with them until
  // OnGroupSelect puts in real counts.
  m_usedBlocks = GreyText(m_messagePage, ID_USED_BLOCKS, "111", true);
  messageRow->Add(m_usedBlocks);
  messageRow->Add(GreyText(m_messagePage, wxID_ANY, _(" (out of ")));
  m_totalBlocks = GreyText(m_messagePage, ID_TOTAL_BLOCKS, "5555", true);
  messageRow->Add(m_totalBlocks);
  messageRow->Add(GreyText(m_messagePage, wxID_ANY, _(") blocks.")));
  m_messagePage->SetSizer(messageRow);
  m_groupMessageBook->AddPage(m_messagePage, _("showing message"));
  auto* emptyPage = new wxPanel(m_groupMessageBook, wxID_ANY);
  auto* emptyRow = new wxBoxSizer(wxHORIZONTAL);
  emptyRow->Add(GreyText(emptyPage, wxID_ANY, "          "));
  emptyPage->SetSizer(emptyRow);
  m_groupMessageBook->AddPage(emptyPage, _("empty"));
  m_gridSizer->Add(m_groupMessageBook, 1, wxEXPAND);

  top->Add(new wxStaticLine(this, ID_GROUP_CHOICE), 0, wxEXPAND | wxLEFT | wxRIGHT, 10);

  m_optionsSizer = new wxBoxSizer(wxVERTICAL);
  top->Add(m_optionsSizer, 0, wxEXPAND | wxALL, 10);
  m_fullScreenRow = new wxBoxSizer(wxHORIZONTAL);
  m_noFullScreen = new wxCheckBox(this, ID_NO_FULL_SCREEN, _("Disable full-screen mode"));
  m_fullScreenRow->Add(m_noFullScreen);
  m_optionsSizer->Add(m_fullScreenRow, 0, wxBOTTOM, 5);
  m_saveData = new wxCheckBox(this, ID_SAVE_DATA, _("Save collected data"));
  m_saveData->SetValue(true);
  m_optionsSizer->Add(m_saveData, 0, wxBOTTOM, 5);
  m_screenshotRow = new wxBoxSizer(wxHORIZONTAL);
  m_screenshots = new wxCheckBox(this, ID_SCREENSHOTS, _("Save screenshots of all trials"));
  m_screenshots->SetValue(true);
  m_screenshotRow->Add(m_screenshots, 0, wxALIGN_CENTER_VERTICAL);
  m_screenshotNote = GreyText(this, 5105, _("(Use with care. Lag will occur.)"));
  m_screenshotRow->Add(m_screenshotNote, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
  m_optionsSizer->Add(m_screenshotRow, 0, wxBOTTOM, 5);
  auto* selectedRow = new wxBoxSizer(wxHORIZONTAL);
  m_selectedBlocksOnly = new wxCheckBox(this, ID_SELECTED_BLOCKS, _("Run selected blocks only"));
  selectedRow->Add(m_selectedBlocksOnly, 0, wxALIGN_CENTER_VERTICAL);
  selectedRow->Add(GreyText(this, 5105, _("(overrides the blocks specified in the participant group)")), 0,
                   wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
  m_optionsSizer->Add(selectedRow, 0, wxBOTTOM, 5);
  m_noInputWarning =
      new wxStaticText(this, ID_NO_INPUT_WARNING,
                       _("Warning:\nNo input device has been selected for this experiment.\nEvents that do not "
                         "end on a time limit will fly through."),
                       wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
  m_noInputWarning->SetForegroundColour(wxColour(255, 0, 0));
  m_optionsSizer->Add(m_noInputWarning, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, 5);

  m_buttonRow = new wxBoxSizer(wxHORIZONTAL);
  m_buttonRow->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxALL, 5);
  m_plainRun = new wxButton(this, ID_PLAIN_RUN, _("Run"));
  m_buttonRow->Add(m_plainRun, 0, wxALL, 5);
  m_run = new wxButton(this, ID_RUN, _("Run"));
  m_run->SetDefault();
  m_buttonRow->Add(m_run, 0, wxALL, 5);
  m_buttonRow->AddSpacer(5);
  top->Add(m_buttonRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

  m_noFullScreen->SetValue(false);
  m_selectedBlocksOnly->SetValue(false);
  // The optional controls are always created and then hidden, so the transfer methods can use them
  // without null tests.
  m_screenshots->Hide();
  m_screenshotNote->Hide();
  m_noInputWarning->Hide();
  m_plainRun->Hide();

  // A hidden row takes up no space, yet its check box still holds the stored setting and hands it
  // back unchanged.
  m_optionsSizer->Show(m_fullScreenRow, m_labStreamOptions.DisplayOptionForSmallExperimentWindow(), true);

  // With an eye tracker there are two ways to start: the plain button skips calibration, while the
  // default button calibrates first. The screenshot option appears only in this case.
  if (m_experiment && UsesEyeTracker()(*m_experiment)) {
    m_plainRun->Show();
    // The doubled ampersand shows as a single one; one alone would mark a keyboard shortcut.
    m_run->SetLabel(_("Calibrate && Run"));
    // The row has gained a button and a longer label, so its positions must be worked out again.
    m_buttonRow->Layout();
    m_screenshots->Show();
    m_screenshotNote->Show();
    m_screenshots->SetValue(false);
    m_optionsSizer->Layout();
  }
}

bool OVRunDlg::TransferDataToWindow() {
  m_saveData->SetValue(m_runOptions.IsDataSaved());
  m_saveData->SetLabel(_("Save collected data"));
  // Screenshots start unticked each time the dialog is loaded, whatever the previous run used.
  m_screenshots->SetValue(false);
  // These two options are cleared as the dialog loads, so an earlier run's choice does not carry
  // over.
  m_runOptions.SetSkipEyeTrackerCalibration(false);
  m_runOptions.SetBlockUseRestrictedByGroup(false);
  m_noFullScreen->SetValue(m_runOptions.MaximizingIsProhibited());
  m_selectedBlocksOnly->SetValue(m_runOptions.IsRunningSelectedBlocksOnly());

  // The first group is the fallback. A stored id of -1, or one whose group no longer exists,
  // leaves it selected. With groups 4, 7 and 9 listed and 7 stored, the selection moves from the
  // first row to the second.
  if (m_groupChoice->GetCount() > 0) m_groupChoice->SetSelection(0);
  const int groupId = m_runOptions.GetGroupID_CanReturnNegativeOne();
  if (groupId != -1 && m_experiment) {
    if (OVElement* group = m_experiment->GetElementByTypeAndID(OVParticipantGroupType, uint32_t(groupId)))
      OVDialogBase::SelectItemByOVElementPtr(*m_groupChoice, group);
  }

  // The last run's names, so a second session of the same participant needs no retyping.
  m_sessionId->ChangeValue(m_runOptions.GetSessionID());
  // ChangeValue sets the text without sending a text event, unlike SetValue.
  m_participantName->ChangeValue(m_runOptions.GetSubjectName());

  m_noInputWarning->Show(m_experiment && m_experiment->IsLackingAnInputDevice());
  // Selecting a row from code sends no choice event, so the handler is called directly. It ignores
  // its argument, and an empty event will do.
  wxCommandEvent none;
  OnGroupSelect(none);
  // The warning was hidden when the size hints were first set: without new hints it would
  // run under the buttons.
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  Layout();
  // The participant field takes what the experimenter types first.
  m_participantName->SetFocus();
  // With the old name selected, the first key typed replaces it.
  m_participantName->SelectAll();
  return true;
}

// Gives null when no row is chosen, there is no experiment or the row carries no element. Callers
// take null as having no group.
OVParticipantGroup* OVRunDlg::SelectedGroup() const {
  const int selection = m_groupChoice->GetSelection();
  if (selection == wxNOT_FOUND || !m_experiment) return nullptr;
  auto* element = static_cast<OVElement*>(m_groupChoice->GetClientData(unsigned(selection)));
  if (!element) return nullptr;
  // Fetched again by id: the element may have gone since the choice was filled.
  return m_experiment->GetElement<OVParticipantGroup>(element->GetElementID());
}

void OVRunDlg::OnGroupSelect(wxCommandEvent&) {
  OVParticipantGroup* group = SelectedGroup();
  const OVElementsList* blocks = m_experiment ? m_experiment->GetElementsList(OVBlockType) : nullptr;
  const unsigned total = blocks ? blocks->Size() : 0;
  const unsigned used = group ? group->GetBlocksUsedByTheGroup().GetCount() : 0;
  // The message is only for a group that uses some of the blocks. With 12 blocks, a group using 5
  // shows "only 5 (out of 12)", while one using 12 gets the blank page. With no blocks at all, 0
  // >= 0 also gives the blank page.
  if (!group || group->m_usesAllBlocks || used >= total) {
    m_groupMessageBook->SetSelection(1);
    return;
  }
  m_usedBlocks->SetLabel(wxString::Format("%d", int(used)));
  m_totalBlocks->SetLabel(wxString::Format("%d", int(total)));
  // The new numbers may differ in width from the old ones, so the row is laid out again before it
  // is shown.
  m_messagePage->Layout();
  m_groupMessageBook->SetSelection(0);
}

void OVRunDlg::OnEditGroups(wxCommandEvent&) {
  // Compared with the count afterwards to detect an added group: 0 before and 1 after selects row
  // 0. If the count has not grown, the selection is left alone.
  const unsigned before = m_groupChoice->GetCount();
  // Not a new group, so the launcher tests no lock; a locked experiment opens the editor read-only.
  if (m_experiment && FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditGroupDlg>(
                          this, m_experiment, m_groupChoice, false, false, -1, 0,
                          boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper>()))
    m_experiment->Modify(true);
  // With no group chosen the editor made a new one, added at the end: it is the one to run.
  if (m_groupChoice->GetCount() > before) m_groupChoice->SetSelection(int(m_groupChoice->GetCount()) - 1);
  // An edit can change the group's blocks without changing the selected row, so the message is
  // worked out again in either case.
  wxCommandEvent none;
  OnGroupSelect(none);
}

void OVRunDlg::OnEitherAcceptanceButton(wxCommandEvent& event) {
  // The button pressed matters only here; it is stored as whether calibration is skipped.
  if (event.GetId() == ID_RUN)
    m_runOptions.SetSkipEyeTrackerCalibration(false);
  else if (event.GetId() == ID_PLAIN_RUN)
    m_runOptions.SetSkipEyeTrackerCalibration(true);
  else
    wxLogError("Invalid button object.");
  // Called by hand because wxDialog transfers data by itself only for its standard buttons, such
  // as OK, and not for these ids.
  TransferDataFromWindow();
  if (IsModal())
    EndModal(ID_RUN);
  else {
    // EndModal is valid only for a modal dialog. Shown modelessly, the dialog leaves its result in
    // the return code and hides.
    SetReturnCode(ID_RUN);
    Hide();
  }
}

bool OVRunDlg::TransferDataFromWindow() {
  m_runOptions.SetBlockUseRestrictedByGroup(false);
  m_runOptions.SetProhibitionOfMaximizedWin(m_noFullScreen->GetValue());
  m_runOptions.SetRunSelBlocksOnlyFlag(m_selectedBlocksOnly->GetValue());
  // The path is left empty at this point; RunExperimentFromWindow asks for the file later and sets
  // the flag again with the chosen path.
  m_runOptions.SetSaveCollectedDataFlag(m_saveData->GetValue(), wxEmptyString);
  // With no group selected, the id already in the options stays as it was.
  if (OVParticipantGroup* group = SelectedGroup()) m_runOptions.SetGroupID(int(group->GetElementID()));
  m_runOptions.SetSubjectName(m_participantName->GetValue());
  m_runOptions.SetSessionID(m_sessionId->GetValue());
  // Without an eye tracker the box is hidden and TransferDataToWindow has unticked it, so this
  // stores false.
  m_runOptions.SetScreenshotFlag(m_screenshots->GetValue());
  return true;
}

wxBitmap OVRunDlg::GetBitmapResource(const wxString& name) { return GetBitmapRsrc(name); }

// No icon is supplied: whatever the name, the caller gets the null icon.
wxIcon OVRunDlg::GetIconResource(const wxString&) { return wxNullIcon; }
}  // namespace Orvane
