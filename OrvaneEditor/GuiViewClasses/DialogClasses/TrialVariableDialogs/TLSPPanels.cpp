/*
 * Builds the pages on which a level-selection policy is set and moves their state to and from a
 * variable. Loading asks the model for a PolicyPageState and shows it in the controls; committing
 * reads the controls into a new state and gives it to the model with the page's policy code. The
 * pages hold no rules of their own beyond enabling the feedback choice, for which they also ask
 * the model. Each page builds its controls in Create, which has to succeed before a state is shown
 * or read.
 */
#include "TLSPPanels.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

// These register the pages for creation by class name, which uses their default constructors. A
// page made that way has no controls until Create is called.
wxIMPLEMENT_DYNAMIC_CLASS(TLSPSequential, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(TLSPRandNoRepl, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(TLSPRandWithRepl, wxPanel);
wxIMPLEMENT_DYNAMIC_CLASS(TLSPManual, wxPanel);

// Only this page reacts while its restart choice is being changed. The sequential page uses the
// same id 10011 but has nothing that depends on the selection.
wxBEGIN_EVENT_TABLE(TLSPRandNoRepl, wxPanel) EVT_CHOICE(10011, TLSPRandNoRepl::OnUpdateReRandomize) wxEND_EVENT_TABLE()

    namespace {
  const wxColour kGrey(80, 80, 80);

  // The order matters: the index of an entry is what travels as restartChoice between the page and
  // the model. Reordering or inserting entries would change the meaning of the selection without
  // any compile error.
  wxArrayString RestartChoices() {
    wxArrayString s;
    s.Add(_("A new group (between subjects)"));
    s.Add(_("Each experiment (within subjects)"));
    s.Add(_("Each block"));
    s.Add(_("Each trial"));
    return s;
  }

  wxString RunTip() { return _("Trials will be randomized every time you run the experiment"); }
  wxString GroupTip() {
    return _(
        "Trials are randomized only once per group.  All participants in the same group will see trials in the same "
        "randomized order.");
  }
}  // namespace

// Shows what the variable stores, as the model translates it for this policy. Without a variable
// the controls keep what they show.
void TLSPBase::Load(int policy, Tavrel::Var::Variable* variable) {
  if (variable) ShowState(Tavrel::Var::LoadPolicyPage(policy, *variable));
}

// The state does not say which policy it belongs to, so the code is passed beside it. Nothing is
// read or written without a variable.
void TLSPBase::Commit(int policy, Tavrel::Var::Variable* variable) {
  if (variable) Tavrel::Var::CommitPolicyPage(policy, ReadState(), *variable);
}

// Returns its argument so that a label can be created, coloured and added to a sizer in one
// expression.
wxWindow* TLSPBase::Grey(wxWindow* text) {
  text->SetForegroundColour(kGrey);
  return text;
}

// Appends to the sizer, so it has to be called before the other controls are added for the
// explanation to stand on top. The fixed 5 by 5 space separates it from them.
void TLSPBase::AddExplanation(wxSizer* sizer, wxWindowID id, const wxString& text) {
  sizer->Add(Grey(new wxStaticText(this, id, text)), 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
  sizer->Add(5, 5);
}

// ---- sequential

TLSPSequential::TLSPSequential(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  // Create calls the virtual ShowState. Inside this constructor that reaches TLSPSequential's own
  // version, so an override in a class derived from it would not run here.
  Create(parent, id, pos, size, style);
}

bool TLSPSequential::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  // If the panel cannot be created, nothing more is built and the control pointers stay null.
  if (!wxPanel::Create(parent, id, pos, size, style)) return false;
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  AddExplanation(top, 10008,
                 _("Levels are chosen sequentially, in the\nsame order as they appear in the \"Levels\" tab."));
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->Add(new wxStaticText(this, wxID_STATIC, _("Restart sequence before start of:")), 0,
           wxALIGN_CENTER_VERTICAL | wxALL, 5);
  m_restart = new wxChoice(this, 10011, wxDefaultPosition, wxDefaultSize, RestartChoices());
  row->Add(m_restart, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
  top->Add(row, 0, wxALL, 5);
  m_flag = new wxCheckBox(this, 10175, _("Restart at first level when all levels have been picked"));
  top->Add(m_flag, 0, wxALL, 10);
  // Has to come after both controls are created, since ShowState uses their pointers without
  // checking them.
  ShowState(Tavrel::Var::DefaultPolicyPage(Tavrel::Var::TLSP_Sequential));
  Fit();
  return true;
}

void TLSPSequential::ShowState(const Tavrel::Var::PolicyPageState& s) {
  m_restart->SetSelection(s.restartChoice);
  m_flag->SetValue(s.flag);
}

// This page has no controls for feedbackChoice and groupButton, so those two keep the defaults of
// PolicyPageState. With nothing selected, restartChoice is wxNOT_FOUND, which is -1.
Tavrel::Var::PolicyPageState TLSPSequential::ReadState() const {
  Tavrel::Var::PolicyPageState s;
  s.restartChoice = m_restart->GetSelection();
  s.flag = m_flag->GetValue();
  return s;
}

// ---- random without replacement

TLSPRandNoRepl::TLSPRandNoRepl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  Create(parent, id, pos, size, style);
}

bool TLSPRandNoRepl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  if (!wxPanel::Create(parent, id, pos, size, style)) return false;
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  AddExplanation(top, 10010,
                 _("A level is picked at random. Given enough trials, every\nlevel is picked once before Orvane will "
                   "use the same level again."));
  // The grid has two columns and fills row by row, so each label must be added just before its
  // choice.
  auto* grid = new wxFlexGridSizer(2, 2, 5, 5);
  grid->Add(new wxStaticText(this, wxID_STATIC, _("Randomize levels before start of:")), 0, wxALIGN_CENTER_VERTICAL);
  m_restart = new wxChoice(this, 10011, wxDefaultPosition, wxDefaultSize, RestartChoices());
  grid->Add(m_restart, 0, wxALIGN_CENTER_VERTICAL);
  grid->Add(new wxStaticText(this, wxID_STATIC, _("If trial is repeated due to feedback:")), 0,
            wxALIGN_CENTER_VERTICAL);
  // The index is the value stored as feedbackChoice: 0 for not randomizing again, 1 for
  // randomizing again.
  wxArrayString again;
  again.Add(_("Do not randomize again"));
  again.Add(_("Randomize again"));
  m_feedback = new wxChoice(this, 10176, wxDefaultPosition, wxDefaultSize, again);
  grid->Add(m_feedback, 0, wxALIGN_CENTER_VERTICAL);
  top->Add(grid, 0, wxALL, 10);
  m_flag = new wxCheckBox(this, 10175, _("Randomize again when all levels have been picked"));
  top->Add(m_flag, 0, wxALL, 10);
  ShowState(Tavrel::Var::DefaultPolicyPage(Tavrel::Var::TLSP_RandNoRepl));
  Fit();
  return true;
}

// Keeps the feedback choice enabled only for restart points where the model says it applies. Skip
// lets the event travel on to other handlers.
void TLSPRandNoRepl::OnUpdateReRandomize(wxCommandEvent& event) {
  m_feedback->Enable(Tavrel::Var::FeedbackChoiceEnabled(m_restart->GetSelection()));
  event.Skip();
}

void TLSPRandNoRepl::ShowState(const Tavrel::Var::PolicyPageState& s) {
  m_restart->SetSelection(s.restartChoice);
  m_feedback->SetSelection(s.feedbackChoice);
  // Setting a selection from code sends no choice event, so OnUpdateReRandomize does not run and
  // the enabled state has to be set here as well.
  m_feedback->Enable(Tavrel::Var::FeedbackChoiceEnabled(s.restartChoice));
  m_flag->SetValue(s.flag);
}

// The feedback selection is read even while its control is disabled, and it is handed to the model
// all the same.
Tavrel::Var::PolicyPageState TLSPRandNoRepl::ReadState() const {
  Tavrel::Var::PolicyPageState s;
  s.restartChoice = m_restart->GetSelection();
  s.feedbackChoice = m_feedback->GetSelection();
  s.flag = m_flag->GetValue();
  return s;
}

// ---- radio pages

void TLSPRadioPage::BuildRadios(wxSizer* top, const wxString& boxLabel, wxWindowID runId, wxWindowID groupId,
                                wxWindowID noteId) {
  auto* box = new wxStaticBoxSizer(wxVERTICAL, this, boxLabel);
  // The buttons and the note are children of the static box itself, as wxWidgets advises for
  // controls placed inside a wxStaticBoxSizer.
  wxWindow* parent = box->GetStaticBox();
  // wxRB_GROUP starts a new radio group and the next button joins it, so the two exclude each
  // other. This button must therefore be created first.
  m_run = new wxRadioButton(parent, runId, _("For each experiment run"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_run->SetToolTip(RunTip());
  box->Add(m_run, 0, wxALL, 5);
  m_group = new wxRadioButton(parent, groupId, _("Once per group of participants"));
  m_group->SetToolTip(GroupTip());
  box->Add(m_group, 0, wxALL, 5);
  auto* note = new wxBoxSizer(wxHORIZONTAL);
  // Indents the note so that it reads as belonging to the group button above it.
  note->Add(23, 5);
  note->Add(Grey(new wxStaticText(
      parent, noteId, _("The selected level will be in the same order for all \nparticipants within a group"))));
  box->Add(note, 0, wxBOTTOM, 5);
  top->Add(box, 0, wxEXPAND | wxALL, 10);
  // The pages built on this do not show a default state in Create, so this line decides what a new
  // page starts with.
  m_run->SetValue(true);
}

// Turns on the button that applies and lets the radio group clear the other one. The flag is shown
// only on a page that created a check box.
void TLSPRadioPage::ShowState(const Tavrel::Var::PolicyPageState& s) {
  (s.groupButton ? m_group : m_run)->SetValue(true);
  if (m_flag) m_flag->SetValue(s.flag);
}

// One button is enough to read: when the group button is off, the run button is taken to be on.
// Without a check box the flag is false.
Tavrel::Var::PolicyPageState TLSPRadioPage::ReadState() const {
  Tavrel::Var::PolicyPageState s;
  s.groupButton = m_group->GetValue();
  s.flag = m_flag && m_flag->GetValue();
  return s;
}

TLSPRandWithRepl::TLSPRandWithRepl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style) {
  Create(parent, id, pos, size, style);
}

// Creates no check box, so m_flag stays null; the shared ShowState and ReadState test for that.
bool TLSPRandWithRepl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  if (!wxPanel::Create(parent, id, pos, size, style)) return false;
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  AddExplanation(top, 10014,
                 _("A level is picked at random. It is possible for some levels\nto be picked several times while "
                   "others are never picked."));
  BuildRadios(top, _("Randomize Levels Before Start of:"), wxID_ANY, wxID_ANY, 10005);
  Fit();
  return true;
}

TLSPManual::TLSPManual(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  Create(parent, id, pos, size, style);
}

bool TLSPManual::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  if (!wxPanel::Create(parent, id, pos, size, style)) return false;
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  AddExplanation(top, 10002,
                 _("Level selection is under your control: use Rules or feedback actions\nto pick a level or to move "
                   "current level to the next or previous one."));
  // BuildRadios adds its box to the sizer straight away, so calling it before the check box is
  // created puts the radio buttons above it.
  BuildRadios(top, _("When an Action Chooses a Level at Random, Do So:"), 10056, 10059, 10060);
  m_flag = new wxCheckBox(this, 10161, _("Wraparound"));
  top->Add(m_flag, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  // Each pair holds a window id and its note. Both must have exactly the same pair type, or the
  // loop's braced list does not compile.
  for (auto text :
       {std::make_pair(10007, _("When current level is the last one and an action is used to move it to the\nnext "
                                "one, enabling this option will make Orvane go back to the first level.")),
        std::make_pair(10006, _("The same applies for when current level is the first one and an action is used\nto "
                                "move it to the previous one: enabling this option will make Orvane go to\nthe last "
                                "level."))}) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // The same 23 pixel indent as the note under the radio buttons sets each text below the check
    // box it explains.
    row->Add(23, 5);
    row->Add(Grey(new wxStaticText(this, text.first, text.second)));
    top->Add(row, 0, wxLEFT | wxRIGHT | wxTOP, 5);
  }
  Fit();
  return true;
}
