/*
 * Edits one OVBlock in a tabbed dialog. CreateControls builds the widgets, partly through builders
 * that take a BlockTrialLayout, and connects the events; SetDialogValues then copies a block into
 * the widgets, and GetDialogValues checks the input and copies it back. The handlers in between
 * change only widgets, except the one for participant groups, which works directly on the
 * experiment. Two radio groups pair each button with a stored code, so the order on screen is
 * independent of the enum. A static pointer refers to the shared editor and is cleared when that
 * editor is destroyed.
 */
#include "OVEditBlockDlg.h"

#include "GetBitmapRsrc.h"
#include "OVParticipantGroupsDlg.h"
#include "SizeSharingLabel.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datstrm.h>
#include <wx/mstream.h>
#include <wx/notebook.h>
#include <wx/spinctrl.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace Orvane {

// Creation by class name goes through the default constructor. The base named here is wxDialog,
// although the constructors go through OVEditBlockTrialDlgT.
wxIMPLEMENT_DYNAMIC_CLASS(OVEditBlockDlg, wxDialog);

// Null while no shared editor exists. Both GetSingletonBlockEditor and Register pass on this same
// pointer, and the destructor resets it.
OVEditBlockDlg* OVEditBlockDlg::s_instance = nullptr;

namespace {
const wxColour kExplanationGrey(115, 115, 115);
const wxColour kNoteGrey(80, 80, 80);
// Shared by labels, bitmaps and lines that no handler here binds to. A control that needs events
// or a lookup must get an ID of its own.
constexpr int kUnaddressed = 5105;

// Gives the page builders the block editor's wording and window IDs. The IDs must stay distinct
// from those used directly in this file, such as 10053, 10062 and 10069 for the pages built here.
BlockTrialLayout BlockLayout() {
  BlockTrialLayout l;
  l.alwaysLabel = _("Always present this block.");
  l.criteriaLabel = _("Present block only if the following criteria ");
  // GetDialogValues passes this format together with the block's name, so a block called Practice
  // reads as block "Practice". Exactly one %s must remain.
  l.conditionContextFormat = "block \"%s\"";
  l.alwaysId = 10047;
  l.criteriaId = 10048;
  l.linkId = 10049;
  l.criteriaContext = kContextBlockCondition;
  l.rulesContext = kContextBlockRules;
  l.whenPageId = 10046;
  l.scrollId = 10050;
  l.frameId = 10051;
  l.rulesPanelId = 10078;
  l.buttonBarId = 10258;
  l.okPageId = 10259;
  l.rulePageId = 10262;
  l.ruleLabelId = 10263;
  l.prevId = 10260;
  l.nextId = 10261;
  l.cancelRulesId = 10264;
  l.applyId = 10265;
  return l;
}

wxStaticText* Note(wxWindow* parent, const wxString& text, const wxColour& colour, int id = kUnaddressed) {
  auto* label = new Tavrel::SizeSharingLabel(parent, id, text);
  label->SetForegroundColour(colour);
  return label;
}

// The caller must add the returned sizer to another sizer, which then owns it. Proportion and
// flags apply inside the horizontal row: proportion shares out the width, while wxEXPAND stretches
// the window's height.
wxSizer* Indented(int indent, wxWindow* window, int proportion = 0, int flags = 0) {
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  row->AddSpacer(indent);
  row->Add(window, proportion, flags);
  return row;
}

// Everything the participant-groups dialog can change, to tell whether it changed anything.
std::vector<char> GroupsSnapshot(OVExperiment& experiment) {
  // The groups are serialised into memory so that two states can be compared byte by byte. The
  // order of groups counts, so moving one is a change too.
  wxMemoryOutputStream bytes;
  wxDataOutputStream out(bytes);
  // A missing list and an empty list both give an empty snapshot, so going from one to the other
  // does not count as a change.
  if (const OVElementsList* groups = experiment.GetElementsList(OVParticipantGroupType))
    for (unsigned i = 0; i < groups->Size(); ++i) {
      // WriteString stores the length before the characters, so name "ab" with note "c" differs
      // from name "a" with note "bc".
      out.WriteString((*groups)[i]->GetName());
      out.WriteString((*groups)[i]->GetNote());
      (*groups)[i]->WriteBody(out);
    }
  std::vector<char> snapshot(bytes.GetLength());
  bytes.CopyTo(snapshot.data(), snapshot.size());
  return snapshot;
}
}  // namespace

// Does not call Create, so the object has no window and no controls until Create is called on it.
OVEditBlockDlg::OVEditBlockDlg() : OVEditBlockTrialDlgT(nullptr, nullptr, false, false, BlockLayout()) {}

OVEditBlockDlg::OVEditBlockDlg(wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool isNew,
                               bool keepAdding, bool preBuildOnly)
    : OVEditBlockTrialDlgT(experiment, listWindow, isNew, keepAdding, BlockLayout()) {
  // Create has to come first: GetBestSize measures the sizer that CreateControls installs, and the
  // minimum size is taken from that measurement.
  Create(parent);
  GuiInitialization(preBuildOnly);
  SetMinSize(GetBestSize());
}

OVEditBlockDlg::~OVEditBlockDlg() {
  // The comparison matters because the default constructor can make further instances; destroying
  // one of those must not clear the pointer to the shared editor.
  if (s_instance == this) s_instance = nullptr;
}

bool OVEditBlockDlg::Create(wxWindow* parent) {
  // The dialog window must exist before CreateControls, which creates its widgets as children of
  // it.
  wxDialog::Create(parent, ID_DIALOG, _("Block Editor"), wxDefaultPosition, wxDefaultSize,
                   wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
  CreateControls();
  // Fits the window to its contents and stops the user from shrinking it below what the sizer
  // needs, which matters because the border is resizable.
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  return true;
}

OVEditElementBaseDlgNoXRCT<OVBlock>* OVEditBlockDlg::GetSingletonBlockEditor(OVExperiment* experiment,
                                                                             wxWindow* listWindow, bool isNew,
                                                                             bool keepAdding, bool preBuildOnly) {
  return SingleInstance(s_instance, experiment, listWindow, isNew, keepAdding, preBuildOnly);
}

void OVEditBlockDlg::Register() { RegisterSingleEditor(OVBlockType, s_instance); }

// --- window -------------------------------------------------------------------------------------

void OVEditBlockDlg::CreateControls() {
  BlockTrialParts parts;
  auto* main = new wxBoxSizer(wxVERTICAL);
  SetSizer(main);
  parts.heading = new BTEDlgHeadingPanelWithNote(_("Block"), 0, this, this, ID_HEADING);
  main->Add(parts.heading, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
  parts.notebook = new wxNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, wxBK_TOP);
  main->Add(parts.notebook, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
  m_parts = parts;  // the pages below hang off the notebook

  // Tabs stand in the order in which their pages are added, so moving one of these calls moves its
  // tab.
  BuildWhenToPresentPage(this, m_layout, m_parts);
  BuildRandomizePage();
  BuildLoopingPage();
  BuildExtraActionsPage();
  BuildRulesPage(this, m_layout, m_parts);
  BuildButtonBar(this, m_layout, m_parts);
  // The button bar can be placed only after BuildButtonBar has created it. It has proportion 0 and
  // the notebook 1, so extra height goes to the notebook.
  main->Add(m_parts.buttonBarBook, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  m_parts.ruleEditingLabel->SetLabel(wxEmptyString);
  AdoptSharedParts(m_parts);

  // Unknown stored codes show the first button of each.
  m_whenToRandomize.Add(m_oncePerRun, OVBlock::RandomizeOncePerRun);
  // Buttons are added here in a different order from the screen, where "every time" comes second.
  // That is harmless because each is paired with its own code, but the first one added must stay
  // first, as it is the fallback.
  m_whenToRandomize.Add(m_perGroup, OVBlock::RandomizeOncePerGroup);
  m_whenToRandomize.Add(m_everyTime, OVBlock::RandomizeEveryTime);
  m_looping.Add(m_noLooping, OVBlock::NoLooping);
  m_looping.Add(m_loopNTimes, OVBlock::LoopNTimes);
  m_looping.Add(m_loopForever, OVBlock::LoopForever);
  // This deals with keystrokes only; GetDialogValues still has to check for an empty field or a
  // number out of range.
  for (wxTextCtrl* field : {m_timeLimitValue, m_trialLimitValue, m_pauseEvery})
    field->SetValidator(DigitsKeystrokeFilter());
  // BuildRandomizePage has filled this list with seven labels, four from the message book and
  // three from under the radio buttons, so the loop must run after it.
  for (wxStaticText* label : m_messageLabels) label->SetForegroundColour(kExplanationGrey);
  // The functions read the controls at the time of the call, so the heading can reflect choices
  // that are not yet stored in the block.
  m_parts.heading->SetHasRandomFunctor([this] { return SetHasRandomFunctor_BLK_TRL(); });
  m_parts.heading->SetHasLoopingFunctor([this] { return SetHasLoopingFunctor(); });

  Bind(wxEVT_CHOICE, &OVEditBlockDlg::OnChangeExtraActionTimeLimitUnit, this, ID_TIME_LIMIT_UNIT);
  // The radio buttons have no handler of their own here. The Groups button follows them through
  // this event, which wx sends repeatedly during idle time.
  Bind(wxEVT_UPDATE_UI, &OVEditBlockDlg::OnUpdateRandomizePerGroup, this, ID_GROUPS);
  Bind(wxEVT_BUTTON, &OVEditBlockDlg::OnEditGroups, this, ID_GROUPS);
  Bind(wxEVT_CHECKBOX, &OVEditBlockDlg::OnCheckboxChangeRandomizeOnOff, this, ID_RANDOMIZE);
  Bind(wxEVT_CHECKBOX, &OVEditBlockDlg::OnCheckboxSubRandomizeOnOff, this, ID_JUMBLE_LISTS);
  Bind(wxEVT_SPINCTRL, &OVEditBlockDlg::SelectLoopXTimes, this, ID_LOOP_COUNT);
}

void OVEditBlockDlg::BuildRandomizePage() {
  auto* page = new wxPanel(m_parts.notebook, 10053, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  page->SetSizer(row);
  row->Add(
      new wxStaticBitmap(page, kUnaddressed, GetBitmapRsrc("icon_randomize.png"), wxDefaultPosition, wxSize(80, 64)), 0,
      wxALL, 25);
  auto* column = new wxBoxSizer(wxVERTICAL);
  row->Add(column, 1, wxEXPAND | wxALL, 5);

  m_randomize = new wxCheckBox(page, ID_RANDOMIZE, _("Randomize the trials in this block"));
  m_randomize->SetToolTip(_("Turn this option on to randomize trials within this block"));
  column->Add(m_randomize, 0, wxALL, 5);
  m_jumbleLists = new wxCheckBox(page, ID_JUMBLE_LISTS, _("Randomize stimulus list items across trials"));
  column->Add(Indented(25, m_jumbleLists), 0, wxALL, 5);

  m_messageBook =
      new Tavrel::TavrelChoiceBookWithHiddenCtrl(page, ID_MESSAGE_BOOK, wxDefaultPosition, wxDefaultSize, 0);
  column->Add(m_messageBook, 0, wxEXPAND | wxALL, 5);
  // The order of these entries is a contract: SetVisibilityForRandomizationConflictsMessage
  // selects the pages by index 0 to 3, not by ID or title. Insert or reorder entries only together
  // with that method.
  const struct {
    int id;
    const char* title;
    wxString text;
  } messages[] = {
      {10099, "Both randomization checkboxes are Off",
       _("Trials are not randomized. If a trial uses one or more stimulus lists, this will result in multiple "
         "presentations whose order is determined in the Trial Editor's List Access tab.")},
      {10001, "Only first checkbox is On",
       _("Trials are randomized. If a trial uses one or more stimulus lists, this will result in multiple "
         "presentations whose order is determined in the Trial Editor's List Access tab.")},
      {10002, "Both randmization checkboxes are On", _("Trials are randomized.")},
      {10003, "Randomization conflict",
       _("These randomization settings conflict with those in the Trial Editor's List Access tab for some of the "
         "trials.")}};
  for (const auto& message : messages) {
    auto* panel = new wxPanel(m_messageBook, message.id);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    panel->SetSizer(sizer);
    // Only the conflict message gets a warning icon in front of its text.
    if (message.id == 10003)
      sizer->Add(new wxStaticBitmap(panel, kUnaddressed, GetBitmapRsrc("icon_warning_std.png"), wxDefaultPosition,
                                    wxSize(20, 18)),
                 0, wxRIGHT, 5);
    auto* label = new Tavrel::SizeSharingLabel(panel, kUnaddressed, message.text);
    // Breaks the text into lines at most 575 pixels wide; unwrapped, the longer messages would set
    // a very wide minimum size for the page.
    label->Wrap(575);
    sizer->Add(label, 1);
    m_messageLabels.push_back(label);
    m_messageBook->AddPage(panel, message.title);
  }

  auto* box = new wxStaticBox(page, wxID_ANY, _("When to Randomize:"));
  auto* boxSizer = new wxStaticBoxSizer(box, wxVERTICAL);
  column->Add(boxSizer, 0, wxEXPAND | wxALL, 5);
  // wxRB_GROUP opens a new group, and the radio buttons created after it without that style join
  // it. It must therefore be created before the other two.
  m_oncePerRun = new wxRadioButton(box, ID_ONCE_PER_RUN, _("Only once per experiment run"), wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP);
  m_oncePerRun->SetToolTip(_("Trials will be randomized every time you run the experiment"));
  boxSizer->Add(m_oncePerRun, 0, wxALL, 3);
  m_messageLabels.push_back(
      new Tavrel::SizeSharingLabel(box, wxID_ANY, _("The same randomized sequence will be used if block is repeated")));
  boxSizer->Add(Indented(24, m_messageLabels.back()));
  m_everyTime = new wxRadioButton(box, ID_EVERY_TIME, _("Every time the block is presented"));
  m_everyTime->SetToolTip(
      _("Trials will be randomized every time the block is presented.  This is the same as \"Once per group of "
        "participants\" unless a conditional branching action forces the block to be presented again."));
  boxSizer->Add(m_everyTime, 0, wxALL, 3);
  m_messageLabels.push_back(new Tavrel::SizeSharingLabel(
      box, 10058, _("Trials will be randomized again if the block is repeated due to a rule or looping")));
  boxSizer->Add(Indented(24, m_messageLabels.back()));
  auto* groupRow = new wxBoxSizer(wxHORIZONTAL);
  boxSizer->Add(groupRow, 0, wxEXPAND | wxBOTTOM, 6);
  auto* groupColumn = new wxBoxSizer(wxVERTICAL);
  groupRow->Add(groupColumn);
  m_perGroup = new wxRadioButton(box, ID_PER_GROUP, _("Once per group of participants"));
  m_perGroup->SetToolTip(
      _("Trials are randomized only once per group.  All participants in the same group will see trials in the "
        "same randomized order."));
  groupColumn->Add(m_perGroup, 0, wxALL, 3);
  m_messageLabels.push_back(new Tavrel::SizeSharingLabel(
      box, 10060, _("Trial presentation will be in the same order for all participants\nwithin a group")));
  groupColumn->Add(Indented(24, m_messageLabels.back()));
  // The row expands to the full width, so this spacer takes the free space and pushes the Groups
  // button to the right edge.
  groupRow->AddStretchSpacer();
  m_groups = new wxButton(box, ID_GROUPS, _("Groups..."));
  groupRow->Add(m_groups, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 20);

  m_parts.notebook->AddPage(page, _("Randomize"), false);
}

void OVEditBlockDlg::BuildLoopingPage() {
  auto* page = new wxPanel(m_parts.notebook, 10062, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  auto* row = new wxBoxSizer(wxHORIZONTAL);
  page->SetSizer(row);
  row->Add(new wxStaticBitmap(page, kUnaddressed, GetBitmapRsrc("icon_looping.png"), wxDefaultPosition, wxSize(80, 64)),
           0, wxALL, 25);
  auto* column = new wxBoxSizer(wxVERTICAL);
  row->Add(column, 1, wxEXPAND | wxALL, 5);
  auto* box = new wxStaticBox(page, wxID_ANY, _("Looping:"));
  auto* boxSizer = new wxStaticBoxSizer(box, wxVERTICAL);
  column->Add(boxSizer, 0, wxEXPAND);
  // Starts a separate radio group, so a choice here leaves the one on the Randomize page alone.
  m_noLooping = new wxRadioButton(box, ID_NO_LOOPING, _("No looping, present trials only once"), wxDefaultPosition,
                                  wxDefaultSize, wxRB_GROUP);
  boxSizer->Add(m_noLooping, 0, wxALL, 3);
  auto* times = new wxBoxSizer(wxHORIZONTAL);
  boxSizer->Add(times);
  m_loopNTimes = new wxRadioButton(box, ID_LOOP_N_TIMES, _("Present trials in this block"));
  times->Add(m_loopNTimes, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
  // The range starts at 2 because presenting the trials once is what the first radio button stands
  // for; 5000 is the upper end.
  m_loopCount = new wxSpinCtrl(box, ID_LOOP_COUNT, "2", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 2, 5000, 2);
  times->Add(m_loopCount, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
  times->Add(new Tavrel::SizeSharingLabel(box, kUnaddressed, _("times")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
  m_loopForever = new wxRadioButton(box, ID_LOOP_FOREVER, _("Keep presenting trials in this block forever"));
  boxSizer->Add(m_loopForever, 0, wxALL, 3);
  boxSizer->Add(Indented(24, Note(box,
                                  _("Orvane will exit this block automatically when no more trials can be\npresented, "
                                    "e.g. due to criteria at the trial level, or rules at the trial or\nblock levels."),
                                  kNoteGrey)));
  m_parts.notebook->AddPage(page, _("Looping"), false);
}

// Ten characters are enough for 4294967295, the largest 32-bit unsigned value, but 9999999999 fits
// as well, so the length limit does not replace the range check on OK.
wxTextCtrl* OVEditBlockDlg::NumberField(wxWindow* parent, int id, const wxString& value, int width) {
  auto* field = new wxTextCtrl(parent, id, value, wxDefaultPosition, wxSize(width, -1));
  field->SetMaxLength(10);
  return field;
}

void OVEditBlockDlg::BuildExtraActionsPage() {
  auto* page = new wxPanel(m_parts.notebook, 10069, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
  auto* outer = new wxBoxSizer(wxHORIZONTAL);
  page->SetSizer(outer);
  outer->AddSpacer(25);
  auto* column = new wxBoxSizer(wxVERTICAL);
  outer->Add(column, 1, wxEXPAND);
  // Lays out the given controls from left to right in list order and appends the row to the
  // column. The controls must already exist, with the page as their parent.
  const auto controlRow = [&](std::initializer_list<wxWindow*> windows) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->AddSpacer(10);
    for (wxWindow* w : windows) row->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    column->Add(row, 0, wxTOP, 8);
  };

  m_timeLimit = new wxCheckBox(page, ID_TIME_LIMIT, _("Stop presenting trials past"));
  m_timeLimitValue = NumberField(page, ID_TIME_LIMIT_VALUE, "20", 50);
  m_timeLimitUnit = new wxChoice(page, ID_TIME_LIMIT_UNIT);
  // The index has meaning: 0 is seconds and 1 is milliseconds in SetDialogValues, GetDialogValues
  // and the unit handler. Keep the two entries in this order.
  m_timeLimitUnit->Append(_("seconds"));
  m_timeLimitUnit->Append(_("milliseconds"));
  m_timeLimitUnit->SetSelection(0);
  controlRow({m_timeLimit, m_timeLimitValue, m_timeLimitUnit});
  column->Add(Indented(34, Note(page,
                                _("Orvane will not interrupt a trial in progress, but will stop presenting\nnew "
                                  "trials after the time period has elapsed."),
                                kNoteGrey)));
  column->Add(new wxStaticLine(page, kUnaddressed), 0, wxEXPAND | wxALL, 12);

  m_trialLimit = new wxCheckBox(page, ID_TRIAL_LIMIT, _("Present a maximum of"));
  m_trialLimitValue = NumberField(page, ID_TRIAL_LIMIT_VALUE, "20", 40);
  controlRow({m_trialLimit, m_trialLimitValue, new Tavrel::SizeSharingLabel(page, kUnaddressed, _("trials"))});
  column->Add(Indented(
      34,
      Note(page, _("This count does not include trials that may be presented\nagain due to feedback."), kNoteGrey)));
  column->Add(new wxStaticLine(page, kUnaddressed), 0, wxEXPAND | wxALL, 12);

  m_pause = new wxCheckBox(page, ID_PAUSE, _("Pause experiment every"));
  m_pauseEvery = NumberField(page, ID_PAUSE_EVERY, "50", 40);
  controlRow({m_pause, m_pauseEvery, new Tavrel::SizeSharingLabel(page, kUnaddressed, _("trials with message:"))});
  // This text and the numbers given to the fields above are only starting contents;
  // SetDialogValues replaces them with the block's own settings.
  m_pauseMessage =
      new wxTextCtrl(page, ID_PAUSE_MESSAGE, _("Please take a break.\nPress any key when you are ready to continue."),
                     wxDefaultPosition, wxSize(-1, 60), wxTE_MULTILINE | wxTE_WORDWRAP);
  // It is the only item in this column with a proportion above 0, so the message box takes all the
  // extra height when the dialog grows.
  column->Add(Indented(35, m_pauseMessage, 1, wxEXPAND), 3, wxEXPAND | wxBOTTOM, 10);
  m_parts.notebook->AddPage(page, _("Extra Actions"), false);
}

// --- values -------------------------------------------------------------------------------------

void OVEditBlockDlg::SetDialogValues(OVBlock& block) {
  OVEditBlockTrialDlgT::SetDialogValues(block);
  FillWhenToPresentAndRules(block);

  // These two variables are reused by the three getters below, so each setting must reach its
  // widgets before the next getter overwrites them.
  bool on = false;
  unsigned value = 0;
  OVBlock::TimeLimitExtraActionUnits unit = OVBlock::Seconds;
  block.GetTimeLimitExtraActionSettings(on, value, unit);
  m_timeLimit->SetValue(on);
  // ChangeValue, unlike SetValue, sends no text event, so filling the field does not look like
  // typing by the user.
  m_timeLimitValue->ChangeValue(wxString::Format("%u", value));
  m_timeLimitUnit->SetSelection(unit == OVBlock::Milliseconds ? 1 : 0);
  // The unit switch converts from the unit the field shows now.
  m_rememberedTimeUnit = m_timeLimitUnit->GetSelection();

  block.GetTrialLimitExtraActionSettings(on, value);
  m_trialLimit->SetValue(on);
  m_trialLimitValue->ChangeValue(wxString::Format("%u", value));
  wxString message;
  block.GetPauseExtraActionSettings(on, value, message);
  m_pause->SetValue(on);
  m_pauseEvery->ChangeValue(wxString::Format("%u", value));
  m_pauseMessage->ChangeValue(message);

  m_randomize->SetValue(block.GetRandomizeFlag());
  m_jumbleLists->SetValue(block.GetListJumblingSetting());
  m_whenToRandomize.Show(block.GetWhenToRandomize());
  // Has to follow the Show call above, because it reads the per-group radio button to decide
  // whether Groups is enabled.
  SetEnablednessLowerRandOptions(block.GetRandomizeFlag());
  // Editing copies have no experiment to find the trials in.
  const OVBlock* withTrials = TheOriginal() ? TheOriginal() : &block;
  // The list is fetched once per fill and must be set before the message is chosen, which depends
  // on whether it is empty. Later clicks on the checkboxes reuse it.
  m_conflictingTrials = withTrials->GetListOfTrialsUsingListAccessRandomization();
  SetVisibilityForRandomizationConflictsMessage();

  m_looping.Show(block.m_loopingMode);
  m_loopCount->SetValue(block.m_loopCount);
  FinishFilling();
}

// Returns false as soon as a check fails. The settings written below the checks are all stored or
// none of them is, since nothing after the last check can return early.
bool OVEditBlockDlg::GetDialogValues(OVBlock& block) {
  if (!OVEditBlockTrialDlgT::GetDialogValues(block)) return false;
  // Anything but index 1 counts as seconds, including a choice with no selection.
  const bool seconds = m_timeLimitUnit->GetSelection() != 1;
  unsigned timeLimit = 0, trialLimit = 0, pauseEvery = 0;
  const struct {
    wxTextCtrl* field;
    unsigned long max;
    unsigned* value;
    // The limit follows the unit, so the same longest time is allowed in both: the millisecond
    // maximum is 1000 times the one for seconds.
    wxString what;
  } numbers[] = {{m_timeLimitValue, seconds ? kMaxSeconds : kMaxSeconds * 1000, &timeLimit, _("time limit")},
                 {m_trialLimitValue, kMaxCount, &trialLimit, _("number of trials")},
                 {m_pauseEvery, kMaxCount, &pauseEvery, _("pause interval")}};
  // Stops at the first bad field, reports its limit and puts the focus there. The numbers are
  // checked even when their checkbox is off, because they are stored together with the off state.
  for (const auto& number : numbers)
    if (!ReadWholeNumber(number.field->GetValue(), number.max, *number.value)) {
      wxLogError(_("The %s must be a whole number from 0 to %lu."), number.what, number.max);
      number.field->SetFocus();
      return false;
    }
  std::vector<uint8_t> condition;
  // The condition is the last thing that can be refused, so it is converted into a local buffer
  // before anything below touches the block.
  if (!ConditionToStore(m_layout.conditionContextFormat, block.GetName(), condition)) return false;

  WriteNoteAndCondition(block, condition);
  block.SetTimeLimitExtraActionSettings(m_timeLimit->GetValue(), timeLimit,
                                        seconds ? OVBlock::Seconds : OVBlock::Milliseconds);
  block.SetTrialLimitExtraActionSettings(m_trialLimit->GetValue(), trialLimit);
  block.SetPauseExtraActionSettings(m_pause->GetValue(), pauseEvery, m_pauseMessage->GetValue());
  block.SetRandomizeFlag(m_randomize->GetValue());
  block.SetJumbleStimListsTogether(m_jumbleLists->GetValue());
  block.SetWhenToRandomize(m_whenToRandomize.CodeToStore());
  block.m_loopingMode = m_looping.CodeToStore();
  block.m_loopCount = m_loopCount->GetValue();
  return true;
}

void OVEditBlockDlg::OnPseudoDestroy() {
  // Drops the trials found for the block being closed; the next SetDialogValues fetches a new
  // list.
  m_conflictingTrials.clear();
  OVEditBlockTrialDlgT::OnPseudoDestroy();
}

// --- handlers -----------------------------------------------------------------------------------

void OVEditBlockDlg::OnChangeExtraActionTimeLimitUnit(wxCommandEvent&) {
  const int unit = m_timeLimitUnit->GetSelection();
  // Choosing the entry that is already shown must not convert again: picking milliseconds twice
  // would turn 20 into 20000 and then into 20000000.
  if (unit == m_rememberedTimeUnit) return;
  unsigned value = 0;
  // A field that is not a number converts as 0 (OK then says what is wrong with it).
  if (!ReadWholeNumber(m_timeLimitValue->GetValue(), kMaxSeconds * 1000, value)) value = 0;
  // The wider type keeps the multiplication by 1000 from overflowing before the result is capped.
  unsigned long long converted = value;
  // Going to milliseconds, 20 becomes 20000, and the result is capped at the largest value that OK
  // accepts for that unit.
  if (unit == 1) converted = std::min<unsigned long long>(converted * 1000, kMaxSeconds * 1000);
  // Going to seconds rounds to the nearest whole second but never below 1: 1499 gives 1, 1500
  // gives 2, and both 400 and 0 give 1. Switching there and back can therefore change the value.
  if (unit == 0) converted = std::max<unsigned long long>(1, (unsigned long long)std::floor(value / 1000.0 + 0.5));
  m_timeLimitValue->ChangeValue(wxString::Format("%llu", converted));
  m_rememberedTimeUnit = unit;
}

void OVEditBlockDlg::SetVisibilityForRandomizationConflictsMessage() {
  size_t page = 0;
  // With randomizing off, page 0 stays whatever the second checkbox says. With it on, page 1 means
  // the second box is off, 2 that both are on without conflicts, and 3 that at least one trial
  // conflicts.
  if (m_randomize->GetValue()) page = !m_jumbleLists->GetValue() ? 1 : m_conflictingTrials.empty() ? 2 : 3;
  m_messageBook->ChangeSelection(page);
}

void OVEditBlockDlg::SetEnablednessLowerRandOptions(bool randomizeOn) {
  for (wxWindow* option : std::initializer_list<wxWindow*>{m_oncePerRun, m_everyTime, m_perGroup, m_jumbleLists})
    option->Enable(randomizeOn);
  // The Groups button needs the per-group choice as well as randomizing. OnUpdateRandomizePerGroup
  // applies the same rule later and also takes the dialog's lock into account, so change both
  // together.
  m_groups->Enable(randomizeOn && m_perGroup->GetValue());
}

bool OVEditBlockDlg::SetHasRandomFunctor_BLK_TRL() const { return m_randomize && m_randomize->GetValue(); }

// Both the counted and the endless choice count as looping, so testing the first button alone is
// enough. The null test gives false when there is no button.
bool OVEditBlockDlg::SetHasLoopingFunctor() const { return m_noLooping && !m_noLooping->GetValue(); }

void OVEditBlockDlg::OnCheckboxChangeRandomizeOnOff(wxCommandEvent&) {
  // The checkbox affects two things: which options below it can be used and which explanation is
  // shown. The second checkbox affects only the explanation.
  SetEnablednessLowerRandOptions(m_randomize->GetValue());
  SetVisibilityForRandomizationConflictsMessage();
}

void OVEditBlockDlg::OnCheckboxSubRandomizeOnOff(wxCommandEvent&) { SetVisibilityForRandomizationConflictsMessage(); }

void OVEditBlockDlg::OnUpdateRandomizePerGroup(wxUpdateUIEvent& event) {
  event.Enable(m_randomize->GetValue() && m_perGroup->GetValue() && !DialogIsLocked());
}

// The groups dialog ends with "Done" (a cancel) whatever was changed in it, so the experiment is
// marked modified here when its groups differ afterwards.
void OVEditBlockDlg::OnEditGroups(wxCommandEvent&) {
  // Without an experiment there are no groups to edit, so the click does nothing.
  OVExperiment* experiment = TheExperiment();
  if (!experiment) return;
  const std::vector<char> before = GroupsSnapshot(*experiment);
  {
    // The inner scope destroys the groups dialog before the second snapshot, so anything it does
    // while closing is part of the comparison.
    OVParticipantGroupsDlg dialog(this, experiment);
    dialog.ShowModal();
  }
  // Compares contents, not actions: a change that the user takes back by hand leaves equal bytes
  // and no mark. The groups belong to the experiment, so cancelling the block editor afterwards
  // does not undo them.
  if (GroupsSnapshot(*experiment) != before) experiment->Modify(true);
}

// Changing the count implies that the user wants counted looping, so its radio button is selected,
// which clears the other two in the group.
void OVEditBlockDlg::SelectLoopXTimes(wxSpinEvent&) { m_loopNTimes->SetValue(true); }

}  // namespace Orvane
