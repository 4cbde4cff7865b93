/*
 * Asks which input device an experiment should use and loads it when OK is pressed, with no later
 * step by the caller. The constructor builds the controls, fills the choice and then picks the
 * matching message. That message is one of two pages in a book, page 0 for general advice and page
 * 1 for the conflict warning, and OnPluginChoice switches between them. OnDone leaves a locked
 * experiment alone, but closes the dialog in either case.
 */
#include "InputSelectLaunchDialog.h"

#include "ExperimentSelectLaunchDialog.h"
#include "GetBitmapRsrc.h"
#include "InputPluginLaunchDialogHelper.h"
#include "OVCore/OVExperiment.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"

#include <wx/button.h>
#include <wx/log.h>
#include <wx/panel.h>

wxIMPLEMENT_DYNAMIC_CLASS(InputSelectLaunchDialog, wxDialog);

wxBEGIN_EVENT_TABLE(InputSelectLaunchDialog, wxDialog) EVT_BUTTON(wxID_OK, InputSelectLaunchDialog::OnDone)
    EVT_CHOICE(InputSelectLaunchDialog::ID_INPUT_CHOICE, InputSelectLaunchDialog::OnPluginChoice) wxEND_EVENT_TABLE()

        InputSelectLaunchDialog::InputSelectLaunchDialog(bool newExperiment, wxWindow* parent,
                                                         Orvane::OVExperiment* experiment, wxWindowID id,
                                                         const wxString& caption, const wxPoint& pos,
                                                         const wxSize& size, long style) {
  // Has to precede the assignments below and Create, as it nulls the experiment and the control
  // pointers.
  Init();
  m_inputList = std::make_shared<InputPluginLaunchDialogHelper>();
  m_experiment = experiment;
  m_newExperiment = newExperiment;
  Create(parent, id, caption, pos, size, style);
  FillInputChoice(m_inputChoice, *m_inputList);
  wxCommandEvent none;
  // Filling the choice sends no event, so the page for the preselected entry is picked by this
  // direct call.
  OnPluginChoice(none);
  // The message book passes the focus into its page; the choice is what the sheet asks for, so it
  // takes the focus once the sheet is up.
  Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
    // Skipping lets the other handlers of the show event run as well.
    event.Skip();
    // The event also arrives on hiding, which is ignored. CallAfter puts the focus change off
    // until the current event has been handled, so it comes after the focus moves made during
    // showing.
    if (event.IsShown()) CallAfter([this] { m_inputChoice->SetFocus(); });
  });
}

InputSelectLaunchDialog::~InputSelectLaunchDialog() = default;

void InputSelectLaunchDialog::Init() {
  m_inputChoice = nullptr;
  m_conflictBook = nullptr;
  m_conflictSizer = nullptr;
  m_conflictText = nullptr;
  m_experiment = nullptr;
  m_newExperiment = false;
}

bool InputSelectLaunchDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style) {
  return CreateLaunchDialog(this, parent, id, caption, pos, size, style, [this] { CreateControls(); });
}

void InputSelectLaunchDialog::CreateControls() {
  auto* dialogSizer = new wxBoxSizer(wxVERTICAL);
  SetSizer(dialogSizer);
  auto* inner = new wxBoxSizer(wxVERTICAL);
  dialogSizer->Add(inner, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
  inner->Add(new wxStaticText(this, wxID_STATIC, _("Please select an input device:")), 0, wxALL, 5);
  m_inputChoice = new wxChoice(this, ID_INPUT_CHOICE, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0,
                               wxDefaultValidator, "Input Plugin Choice");
  inner->Add(m_inputChoice, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);

  // The order of the two AddPage calls matters: OnPluginChoice selects the pages by number, 0 for
  // the calm one and 1 for the warning.
  m_conflictBook = new Tavrel::TavrelChoiceBookWithHiddenCtrl(this, ID_CONFLICT_BOOK);
  inner->Add(m_conflictBook, 0, wxEXPAND, 0);
  auto* calm = new wxPanel(m_conflictBook, ID_PAGE_NO_CONFLICT, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
  auto* calmSizer = new wxBoxSizer(wxHORIZONTAL);
  calm->SetSizer(calmSizer);
  auto* info = new wxStaticText(calm, wxID_STATIC,
                                _("An experiment requires at least one input device.  You can change your settings at "
                                  "any time by clicking on Experiment menu and choosing Participant Input."));
  info->SetForegroundColour(wxColour(64, 64, 64));
  info->Wrap(400);
  calmSizer->Add(info, 0, wxALL, 5);
  m_conflictBook->AddPage(calm, _("No input devices conflict"));

  auto* warning = new wxPanel(m_conflictBook, ID_PAGE_CONFLICT, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
  // Gives the page its sizer and contents, and fills in m_conflictSizer and m_conflictText.
  AddInputConflictWarning(warning, m_conflictSizer, m_conflictText);
  m_conflictBook->AddPage(warning, _("We have input devices conflict"));

  auto* ok = new wxButton(this, wxID_OK, _("OK"));
  ok->SetDefault();
  inner->Add(ok, 0, wxALIGN_RIGHT | wxALL, 5);
}

int InputSelectLaunchDialog::GetConflictPage() const { return m_conflictBook->GetSelection(); }

void InputSelectLaunchDialog::OnPluginChoice(wxCommandEvent&) {
  const int selection = m_inputChoice->GetSelection();
  // Only the last entry can stand for a set, and only if the set has more than one input. With
  // five plug-ins and the set there are 6 entries, so selection 5 is the set; without a set,
  // selection 4 is last but is a single plug-in, and the first test keeps the calm page.
  const bool lastEntryIsTheSet = m_inputList->GetNumberOfPluginsInLastKnownConfig() > 1 && selection >= 0 &&
                                 static_cast<unsigned>(selection + 1) == m_inputChoice->GetCount();
  m_conflictBook->SetSelection(lastEntryIsTheSet && m_inputList->CheckConflictsForStartupDialog() ? 1 : 0);
}

void InputSelectLaunchDialog::OnDone(wxCommandEvent& event) {
  int selection = m_inputChoice->GetSelection();
  if (selection == wxNOT_FOUND) {
    wxLogError("Unknown selection of input device.");
    // Replaces -1 by the first entry before the index is handed on.
    selection = 0;
  }
  wxString reason;
  // IsLocked supplies the reason that the error message shows. Without an experiment the test is
  // skipped and CommitPluginSelection returns without doing anything.
  if (m_experiment && m_experiment->IsLocked(reason))
    wxLogError("Unable to select the input plugin.  Experiment is locked. %s", reason);
  else
    m_inputList->CommitPluginSelection(selection, m_experiment, m_newExperiment);
  // Reached after a refusal too, so a locked experiment does not keep the dialog open.
  Tavrel::EndSheetOrModal(this, wxID_OK);
  event.Skip();
}

wxBitmap InputSelectLaunchDialog::GetBitmapResource(const wxString& name) { return Orvane::GetBitmapRsrc(name); }
