// The trial editor's values: what moves between the trial and the controls, the list-access
// pages with their presentation count and diagram, event randomisation, tags and the end of an edit.
#include "OVEditTrialDlg.h"

#include "BTEDlgHeadingPanelWithNote.h"
#include "GetBitmapRsrc.h"
#include "OVParticipantGroupsDlg.h"
#include "OVTagSetDialogs.h"
#include "OVTagsGrid.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace Orvane {
namespace {
// Shuffle codes of list access, in the order of the radios of a "Randomize:" group.
constexpr int kShuffleCodes[4] = {0, 62, 61, 63};
// Event randomisation codes by the index of the "when" choice.
constexpr int kRandomizeWhenCodes[3] = {62, 63, 61};
// The largest 32-bit signed value, because GetDialogValues casts the accepted pacing interval to
// int and a larger unsigned number could come out negative there.
constexpr unsigned kMaxWholeNumber = 2147483647u;

// Gives a code's position in a table, or -1 when the table lacks it: in kShuffleCodes 61 gives 2
// and 99 gives -1. Callers take -1 as the sign of a stored code they have no control for.
int IndexOf(const int* codes, int count, int code) {
  for (int i = 0; i < count; ++i)
    if (codes[i] == code) return i;
  return -1;
}
}  // namespace

// The base class receives the layout before any window exists, which works because TrialLayout is
// static. Create then builds the controls, and the statements after it use pointers that
// CreateControls has set, so they cannot move ahead of it.
OVEditTrialDlg::OVEditTrialDlg(wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool isNew,
                               bool keepAdding, bool preBuild, wxWindowID id, const wxString& title, const wxPoint& pos,
                               const wxSize& size, long style)
    : OVEditBlockTrialDlgT<OVTrial>(experiment, listWindow, isNew, keepAdding, TrialLayout()) {
  Create(parent, id, title, pos, size, style);
  GuiInitialization(preBuild);
  m_buttonGroups->MoveAfterInTabOrder(m_choiceRandomizeEventsWhen);
  m_sizerMain->SetSizeHints(this);
  wxDialog::Layout();
  SetupCodeGrid();
  // The filters act on typing only; the range of both numbers is checked at OK by
  // NumberFieldsAreValid.
  m_textRestartLimit->SetValidator(DigitsKeystrokeFilter());
  m_textPacingInterval->SetValidator(DigitsKeystrokeFilter());
  SetMinSize(GetBestSize());

  // The range runs from 10208 to 10213: the three pairing radios and the first three shuffle
  // radios of the many-lists page. The fourth shuffle radio has the identifier 10001, outside that
  // range, and so needs the binding of its own below.
  Bind(wxEVT_RADIOBUTTON, &OVEditTrialDlg::UpdateHelpTextAndHelperIcons, this, ID_MANY_PAIRED, ID_MANY_NEVER + 2);
  Bind(wxEVT_RADIOBUTTON, &OVEditTrialDlg::UpdateHelpTextAndHelperIcons, this, ID_MANY_EVERY_TIME);
  Bind(wxEVT_CHECKBOX, &OVEditTrialDlg::OnUpdateRandomize, this, ID_RANDOMIZE_EVENTS);
  Bind(wxEVT_CHECKBOX, &OVEditTrialDlg::OnUpdateRandomize, this, ID_EXCEPT_FIRST);
  Bind(wxEVT_BUTTON, &OVEditTrialDlg::OnEditGroups, this, ID_GROUPS);
  Bind(wxEVT_UPDATE_UI, &OVEditTrialDlg::OnUpdateRandomizePerGroup, this, ID_GROUPS);
  Bind(wxEVT_BUTTON, &OVEditTrialDlg::OnCreateCode, this, ID_BUTTON_TAGS);
}

bool OVEditTrialDlg::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                            const wxSize& size, long style) {
  // The controls are children of the dialog, so they are built only once its native window exists.
  if (!wxDialog::Create(parent, id, title, pos, size, style)) return false;
  CreateControls();
  GetSizer()->SetSizeHints(this);
  return true;
}

OVEditElementBaseDlgNoXRCT<OVTrial>* OVEditTrialDlg::GetSingletonEditor(OVExperiment* experiment, wxWindow* listWindow,
                                                                        bool isNew, bool keepAdding,
                                                                        bool preBuildOnly) {
  return SingleInstance(s_instance, experiment, listWindow, isNew, keepAdding, preBuildOnly);
}

// The next edit after the main frame closed (or a test) builds a new one.
OVEditTrialDlg::~OVEditTrialDlg() {
  // Compares first, so that destroying some other instance does not make the editor forget the
  // shared one.
  if (s_instance == this) s_instance = nullptr;
}

void OVEditTrialDlg::Register() { RegisterSingleEditor(OVTrialType, s_instance); }

wxBitmap OVEditTrialDlg::GetBitmapResource(const wxString& name) { return GetBitmapRsrc(name); }

// --- filling and writing -------------------------------------------------------------------------
void OVEditTrialDlg::SetDialogValues(OVTrial& trial) {
  OVEditBlockTrialDlgT<OVTrial>::SetDialogValues(trial);
  // OnPseudoDestroy removes the grid, so a reused dialog has none at this point. It has to exist
  // again before the tags are transferred further down.
  SetupCodeGrid();
  FillWhenToPresentAndRules(trial);

  AssignListAccessGuiControlStatesFromTrial(trial);
  // Setting radio buttons from code sends no event, so the count and the diagram are refreshed by
  // a direct call. The handlers do not read the event, and an empty one will do.
  wxCommandEvent none;
  UpdateHelpTextAndHelperIcons(none);
  m_boxManyListPairing->SetLabel(
      wxString::Format(_("The trial is linked to events that use %d stimulus lists. List access is:"),
                       int(trial.GetReadOnlyReferenceToListAccess().HowManyStimlists())));

  m_checkPacing->SetValue(trial.UsingTrialSync());
  m_textPacingInterval->ChangeValue(wxString::Format("%d", int(trial.GetStartPeriod())));

  m_checkRandomizeEvents->SetValue(trial.GetRandomizeEvents());
  m_storedRandomizeWhen = trial.GetRandomizeEventsWhen();
  // A stored 63 gives index 1 and leaves the default marker at -1. A stored 99 gives -1, so the
  // choice shows entry 0 and the marker becomes 0, which tells GetDialogValues to write 99 back
  // while entry 0 is still selected.
  const int whenIndex = IndexOf(kRandomizeWhenCodes, 3, m_storedRandomizeWhen);
  // A code this version does not know shows the first choice and stays stored unless changed.
  m_shownRandomizeWhenDefault = whenIndex < 0 ? 0 : -1;
  m_choiceRandomizeEventsWhen->SetSelection(whenIndex < 0 ? 0 : whenIndex);
  m_checkExceptFirst->SetValue(trial.m_exceptFirst);
  m_checkExceptLast->SetValue(trial.m_exceptLast);
  UpdateRandomizationControls();

  if (m_gridTags) m_gridTags->TransferDataToGrid(trial.GetUsedTags());
  RefreshTagSetsVisibility();

  m_checkLimitRestarts->SetValue(trial.GetLimitOfRepeatsDueToFeedbackFlag());
  m_textRestartLimit->ChangeValue(wxString::Format("%u", trial.GetLimitOfRepeatsDueToFeedback()));
  m_checkNewLevelOnRestart->SetValue(trial.m_newLevelOnRestart);
  FinishFilling();
}

// Reads both fields into the caller's variables and stops at the first bad one, so the values may
// be used only after true. The check boxes beside the fields are not consulted: a number must be
// valid even while its option is off.
bool OVEditTrialDlg::NumberFieldsAreValid(unsigned& pacing, unsigned& restartLimit) {
  struct Field {
    wxTextCtrl* text;
    unsigned* value;
    wxString what;
  };
  const Field fields[] = {{m_textPacingInterval, &pacing, _("The pacing interval")},
                          {m_textRestartLimit, &restartLimit, _("The restart limit")}};
  for (const Field& f : fields) {
    if (ReadWholeNumber(f.text->GetValue(), kMaxWholeNumber, *f.value)) continue;
    wxLogError(_("%s must be a whole number from 0 to %u."), f.what, kMaxWholeNumber);
    // Both fields are on the Options page, which is found as the last page. A page added after it
    // in CreateControls would make this open the wrong one.
    m_parts.notebook->SetSelection(m_parts.notebook->GetPageCount() - 1);
    f.text->SetFocus();
    f.text->SelectAll();
    return false;
  }
  return true;
}

bool OVEditTrialDlg::GetDialogValues(OVTrial& trial) {
  // Everything is checked before anything is written, so a refused OK leaves the trial as it was.
  unsigned pacing = 0, restartLimit = 0;
  if (!NumberFieldsAreValid(pacing, restartLimit)) return false;
  if (!OVEditBlockTrialDlgT<OVTrial>::GetDialogValues(trial)) return false;
  std::vector<uint8_t> condition;
  // The condition goes into a local buffer first, and the note and condition are written to the
  // trial only after this has succeeded.
  if (!ConditionToStore(m_layout.conditionContextFormat, trial.GetName(), condition)) return false;
  WriteNoteAndCondition(trial, condition);

  trial.SetTrialSyncEnabledness(m_checkPacing->GetValue());
  trial.SetStartPeriod(int(pacing));
  trial.SetRandomizeEvents(m_checkRandomizeEvents->GetValue());
  const int whenIndex = m_choiceRandomizeEventsWhen->GetSelection();
  if (m_shownRandomizeWhenDefault >= 0 && whenIndex == m_shownRandomizeWhenDefault)
    trial.SetRandomizeEventsWhen(m_storedRandomizeWhen);
  else
    trial.SetRandomizeEventsWhen(whenIndex >= 0 && whenIndex < 3 ? kRandomizeWhenCodes[whenIndex] : -1);
  trial.m_exceptFirst = m_checkExceptFirst->GetValue();
  trial.m_exceptLast = m_checkExceptLast->GetValue();
  // Without a grid the trial keeps the tags it had.
  if (m_gridTags) m_gridTags->TransferDataFromGrid(trial.GetUsedTags());
  trial.SetLimitOfRepeatsDueToFeedbackFlag(m_checkLimitRestarts->GetValue());
  trial.SetNumberOfRepeatsDueToFeedback(restartLimit);
  trial.m_newLevelOnRestart = m_checkNewLevelOnRestart->GetValue();
  PropagateListAccessSettingsOntoTrial(trial);
  return true;
}

void OVEditTrialDlg::OnPseudoDestroy() {
  // The grid was built with a reference to the experiment of this edit, so it must not live on
  // into the next one. SetDialogValues builds a new grid then.
  TakeDownCodeGrid();
  OVEditBlockTrialDlgT<OVTrial>::OnPseudoDestroy();
}

bool OVEditTrialDlg::SetHasRandomFunctor_BLK_TRL() const {
  // Only the page on show counts, since the radios of the other page hold a choice too. With no
  // lists in use, event randomisation alone decides.
  const int page = m_bookListAccess->GetSelection();
  if (page == kOneListPage) return !m_radioSingleListNever->GetValue() || m_checkRandomizeEvents->GetValue();
  if (page == kManyListsPage) return !m_radioManyListNever->GetValue() || m_checkRandomizeEvents->GetValue();
  return m_checkRandomizeEvents->GetValue();
}

// --- list access ---------------------------------------------------------------------------------
std::array<wxRadioButton*, 4> OVEditTrialDlg::ShuffleRadios(bool manyLists) const {
  // The order must match kShuffleCodes, because positions found in one are used in the other:
  // index 2 is code 61 and the once-per-group radio.
  if (manyLists)
    return {m_radioManyListNever, m_radioManyListOncePerRun, m_radioManyListOncePerGroup, m_radioManyListEveryTime};
  return {m_radioSingleListNever, m_radioSingleListOncePerRun, m_radioSingleListOncePerGroup,
          m_radioSingleListEveryTime};
}

// The position in the array is the pairing value itself, so the order paired, unpaired, crossed
// must stay.
std::array<wxRadioButton*, 3> OVEditTrialDlg::PairingRadios(bool manyLists) const {
  if (manyLists) return {m_radioManyListPaired, m_radioManyListUnpaired, m_radioManyListCrossed};
  return {m_radioSingleListPaired, m_radioSingleListUnpaired, m_radioSingleListCrossed};
}

// Null for a code outside kShuffleCodes, which AssignListAccessGuiControlStatesFromTrial uses as
// its test for an unknown setting.
wxRadioButton* OVEditTrialDlg::ShuffleRadio(bool manyLists, int code) const {
  const int i = IndexOf(kShuffleCodes, 4, code);
  return i < 0 ? nullptr : ShuffleRadios(manyLists)[size_t(i)];
}

wxRadioButton* OVEditTrialDlg::PairingRadio(bool manyLists, int pairing) const {
  return pairing < 0 || pairing > 2 ? nullptr : PairingRadios(manyLists)[size_t(pairing)];
}

// Chooses the page by the number of lists the trial uses: 0 shows the no-lists page, 1 the
// single-list page, and 2 or more the many-lists page. It then puts the stored shuffle and pairing
// on the radios and remembers them for ListAccessChoiceToStore.
void OVEditTrialDlg::AssignListAccessGuiControlStatesFromTrial(const OVTrial& trial) {
  const ListAccessHelper& access = trial.GetReadOnlyReferenceToListAccess();
  const unsigned lists = access.HowManyStimlists();
  m_bookListAccess->SetSelection(lists == 0 ? kNoListsPage : lists == 1 ? kOneListPage : kManyListsPage);

  // Stored codes this version does not know show the first choice (never the previous trial's)
  // and are kept at OK unless the user picks another.
  m_storedShuffle = access.WhenToShuffle();
  m_storedPairing = access.ListAccessType();
  m_shownShuffleDefault = -1;
  m_shownPairingDefault = -1;
  if (!ShuffleRadio(false, m_storedShuffle)) {
    wxLogError("Trial contained an invalid setting for when to randomize lists.");
    m_shownShuffleDefault = 0;
  }
  if (!PairingRadio(false, m_storedPairing)) {
    wxLogError("Trial contained an invalid setting for List Access.");
    m_shownPairingDefault = ListAccessHelper::Paired;
  }
  const int shuffle = m_shownShuffleDefault >= 0 ? m_shownShuffleDefault : m_storedShuffle;
  const int pairing = m_shownPairingDefault >= 0 ? m_shownPairingDefault : m_storedPairing;
  // Both pages get the same choice, so reading either one gives the trial's setting. The radios
  // cannot be null here, because unknown codes were replaced by defaults above.
  for (bool many : {false, true}) {
    ShuffleRadio(many, shuffle)->SetValue(true);
    PairingRadio(many, pairing)->SetValue(true);
  }
  // Until this is set the refresh handlers return at once, so they do not read radios that hold no
  // trial's values yet.
  m_listAccessReady = true;
}

namespace {
// The code of the selected radio; 0 after logging `error` when none is selected.
template <size_t N>
int SelectedCode(const std::array<wxRadioButton*, N>& radios, const int (&codes)[N], const char* error) {
  // Radios and codes are matched by position, so both arrays must have the same order.
  for (size_t i = 0; i < N; ++i)
    if (radios[i]->GetValue()) return codes[i];
  wxLogError(error);
  return 0;
}
constexpr int kPairings[3] = {ListAccessHelper::Paired, ListAccessHelper::Unpaired, ListAccessHelper::Crossed};
constexpr char kNoShuffleSelected[] = "Error while processing randomization of Stimulus Lists.";
constexpr char kNoPairingSelected[] = "Error while processing List Access type.";
}  // namespace

int OVEditTrialDlg::GetWhenListRand_PageOne() const {
  return SelectedCode(ShuffleRadios(false), kShuffleCodes, kNoShuffleSelected);
}
int OVEditTrialDlg::GetWhenListRand_PageTwo() const {
  return SelectedCode(ShuffleRadios(true), kShuffleCodes, kNoShuffleSelected);
}
int OVEditTrialDlg::GetListAccType_PageOne() const {
  return SelectedCode(PairingRadios(false), kPairings, kNoPairingSelected);
}
int OVEditTrialDlg::GetListAccType_PageTwo() const {
  return SelectedCode(PairingRadios(true), kPairings, kNoPairingSelected);
}

// Reads the radios of the many-lists page when that is on show, and those of the single-list page
// in every other case.
void OVEditTrialDlg::ListAccessChoiceToStore(int& whenToShuffle, int& pairing) const {
  const bool many = m_bookListAccess->GetSelection() == kManyListsPage;
  const int shownShuffle = many ? GetWhenListRand_PageTwo() : GetWhenListRand_PageOne();
  const int shownPairing = many ? GetListAccType_PageTwo() : GetListAccType_PageOne();
  // With a stored 99 the page shows code 0 and the default marker is 0. Leaving the radio alone
  // stores 99 again, while picking once per run stores 62. When the marker is -1 the shown code is
  // used as it is.
  whenToShuffle = m_shownShuffleDefault >= 0 && shownShuffle == m_shownShuffleDefault ? m_storedShuffle : shownShuffle;
  pairing = m_shownPairingDefault >= 0 && shownPairing == m_shownPairingDefault ? m_storedPairing : shownPairing;
}

void OVEditTrialDlg::PropagateListAccessSettingsOntoTrial(OVTrial& trial) {
  const int page = m_bookListAccess->GetSelection();
  // A trial without lists keeps the list access settings it already has.
  if (page == kNoListsPage) return;
  if (page == wxNOT_FOUND) wxLogError("Error while applying List Access settings.");
  // Reached with no page selected as well, so after the message above both settings are reset to
  // 0.
  if (page != kOneListPage && page != kManyListsPage) {
    trial.SetListAccessConfiguration(0, 0);
    return;
  }
  int whenToShuffle = 0, pairing = 0;
  ListAccessChoiceToStore(whenToShuffle, pairing);
  trial.SetListAccessConfiguration(whenToShuffle, pairing);
}

void OVEditTrialDlg::UpdateHelpTextAndHelperIcons(wxCommandEvent& event) {
  if (!m_listAccessReady) return;
  // Both repaint calls are made without asking which page is up, because each returns unless its
  // own page is on show. The diagram is blank except on the many-lists page.
  OnRepaintExpansionCountText_ManyListPanel(event);
  OnRepaintExpansionCountText_SingleListPanel(event);
  if (m_bookListAccess->GetSelection() == kManyListsPage)
    MoveToProperHelperIcon(false, GetWhenListRand_PageTwo(), GetListAccType_PageTwo());
  else
    MoveToProperHelperIcon(true, 0, 0);
}

namespace {
// Writes the page's choice into the working copy and shows the presentations it yields.
void ShowExpansionCount(OVTrial* temp, int whenToShuffle, int pairing, wxStaticText* count, wxSizer* row) {
  // The count is worked out by the trial's own list access, so the choice has to be written into
  // the working copy before asking for it. Without a working copy the old text stays.
  if (!temp) return;
  temp->SetListAccessConfiguration(whenToShuffle, pairing);
  const wxString text = wxString::Format("%d", int(temp->GetReadOnlyReferenceToListAccess().PostExpansionItemCount()));
  // An unchanged number needs no new layout. A changed one may be wider or narrower, so the row is
  // laid out to keep the words after it in place.
  if (text == count->GetLabel()) return;
  count->SetLabel(text);
  row->Layout();
}
}  // namespace

void OVEditTrialDlg::OnRepaintExpansionCountText_ManyListPanel(wxCommandEvent&) {
  if (!m_listAccessReady || m_bookListAccess->GetSelection() != kManyListsPage) return;
  int whenToShuffle = 0, pairing = 0;
  ListAccessChoiceToStore(whenToShuffle, pairing);
  ShowExpansionCount(TheTemp(), whenToShuffle, pairing, m_textManyListCount, m_sizerManyListCount);
}

void OVEditTrialDlg::OnRepaintExpansionCountText_SingleListPanel(wxCommandEvent&) {
  if (!m_listAccessReady || m_bookListAccess->GetSelection() != kOneListPage) return;
  int whenToShuffle = 0, pairing = 0;
  ListAccessChoiceToStore(whenToShuffle, pairing);
  ShowExpansionCount(TheTemp(), whenToShuffle, pairing, m_textSingleListCount, m_sizerSingleListCount);
}

void OVEditTrialDlg::MoveToProperHelperIcon(bool blank, int whenToShuffle, int pairing) {
  int page = kBlankDiagramPage;
  if (!blank && pairing >= ListAccessHelper::Paired && pairing <= ListAccessHelper::Crossed) {
    // Each pairing has two neighbouring diagrams, unshuffled and then shuffled. Paired with code
    // 62 gives 2 + 1 = 3, and crossed with code 0 gives page 0. The order must match the table in
    // CreateDiagramPages.
    static const int kFirstPage[3] = {2, 4, 0};  // paired, unpaired, crossed
    page = kFirstPage[pairing] + (whenToShuffle != 0 ? 1 : 0);
  }
  m_bookListAccessDiagram->SetSelection(size_t(page));
}

// --- event randomisation -------------------------------------------------------------------------
void OVEditTrialDlg::UpdateRandomizationControls() {
  // Called on filling as well as from the check boxes, since SetValue sends no event. A locked
  // dialog keeps these controls disabled whatever the box says.
  const bool on = m_checkRandomizeEvents->GetValue() && !DialogIsLocked();
  m_checkExceptFirst->Enable(on);
  m_checkExceptLast->Enable(on);
  m_choiceRandomizeEventsWhen->Enable(on);
  // The second label reads on from the first when both apply, so it changes with the first box.
  m_checkExceptLast->SetLabel(m_checkExceptFirst->GetValue() ? _("...and the last one") : _("Except the last one"));
}

void OVEditTrialDlg::OnUpdateRandomize(wxCommandEvent&) { UpdateRandomizationControls(); }

void OVEditTrialDlg::OnUpdateRandomizePerGroup(wxUpdateUIEvent& event) {
  // wxWidgets asks this repeatedly, so the button follows the choice without a handler for it.
  // Index 2 is the once-per-group entry, code 61.
  event.Enable(!DialogIsLocked() && m_checkRandomizeEvents->GetValue() &&
               m_choiceRandomizeEventsWhen->GetSelection() == 2);
}

void OVEditTrialDlg::OnEditGroups(wxCommandEvent&) {
  OVExperiment* experiment = TheExperiment();
  if (!experiment) return;
  // "Done" answers Cancel; the groups dialog marks the experiment for each change it makes.
  auto* groups = new OVParticipantGroupsDlg(this, experiment);
  if (groups->ShowModal() == wxID_OK) experiment->Modify(true);
  groups->Destroy();
}

// --- tags ----------------------------------------------------------------------------------------
void OVEditTrialDlg::SetupCodeGrid() {
  // Does nothing when a grid exists, so it may be called on each filling. Without an experiment
  // there are no tag sets to build from.
  if (m_gridTags || !TheExperiment()) return;
  m_gridTags = new OVTagsGrid(m_panelTagsPage, *TheExperiment(), OVTagSet::ContextTrials);
  // Position 0 puts the grid above the "no tag sets" panel and the button.
  m_sizerTagsPage->Insert(0, m_gridTags, 1, wxEXPAND | wxALL, 5);
  m_gridTags->DoCreateGrid();
  RefreshTagSetsVisibility();
}

void OVEditTrialDlg::TakeDownCodeGrid() {
  if (!m_gridTags) return;
  // Detach only removes the sizer's entry and Destroy ends the window. The pointer must then
  // become null, or SetupCodeGrid would take the grid as still present.
  m_sizerTagsPage->Detach(m_gridTags);
  m_gridTags->Destroy();
  m_gridTags = nullptr;
}

void OVEditTrialDlg::RefreshTagSetsVisibility() {
  // Shows either the grid or the "no tag sets" panel, never both. A missing grid counts as empty,
  // which is also why the AutoSize call below cannot meet a null pointer.
  const bool empty = !m_gridTags || m_gridTags->IsEmpty();
  if (m_gridTags) m_sizerTagsPage->Show(m_gridTags, !empty);
  m_sizerTagsPage->Show(m_panelNoTagSets, empty);
  m_sizerTagsPage->Layout();
  if (!empty) m_gridTags->AutoSize();
}

void OVEditTrialDlg::OnCreateCode(wxCommandEvent&) {
  OVExperiment* experiment = TheExperiment();
  if (!experiment) return;
  auto* manager = new OVManageAllTagSetsDlg(this, experiment);
  manager->ShowModal();
  manager->Destroy();
  // Tag sets may have been added or removed in the dialog, so the grid is refreshed before its
  // emptiness decides what the page shows.
  if (m_gridTags) m_gridTags->RefreshGrid();
  RefreshTagSetsVisibility();
}

bool OVEditTrialDlg::SetHasTagsFunctor() { return m_gridTags && m_gridTags->GetNumberOfUsedTags() != 0; }

}  // namespace Orvane
