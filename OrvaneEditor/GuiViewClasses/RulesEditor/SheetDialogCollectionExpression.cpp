/*
 * Builds a dialog of four radio choices, loads a collection function into it, and turns the state
 * of the controls back into a function code, a tag id and a membership flag. ReinitializeWithData
 * copies the caller's function into m_function and sets the controls from it; from then on the
 * event handlers write into that copy, mostly by way of ReadRadios. OK runs the stored callback
 * and closes, while Cancel closes without it. The controls must exist before ReinitializeWithData
 * is called, and handlers that run before it find no function, log an error and leave the data
 * alone.
 */
#include "SheetDialogCollectionExpression.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "HelpersToPopulateGuiUsingExperimentContent.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OVCore/RulesStoredForms.h"

using Orvane::ExperimentContentGuiHelpers;
using Sheet = SheetDialogCollectionExpression;

namespace {
// Function codes of a collection criterion.
enum { kTagCount = 0, kTagPercent = 1, kCorrectCount = 2, kCorrectPercent = 3, kAverageRT = 4, kFull = 5 };
// One radio button stands for both codes. ReadRadios picks between them by the context of the
// sheet, so a stored 6 that is opened in the trial condition context becomes 7 as soon as it is
// loaded.
enum { kContainsInTrialRules = 6, kContainsInTrialCondition = 7 };
}  // namespace

// Creation by class name goes through the default constructor, which only runs Init; Create must
// then be called before the controls can be used.
wxIMPLEMENT_DYNAMIC_CLASS(SheetDialogCollectionExpression, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(SheetDialogCollectionExpression, wxDialog)
  EVT_BUTTON(wxID_OK, Sheet::OnOkButton)
  EVT_BUTTON(wxID_CANCEL, Sheet::OnCancelButton)
  EVT_RADIOBUTTON(Sheet::ID_TAGS_RADIO, Sheet::OnRangeRadioButton)
  EVT_RADIOBUTTON(Sheet::ID_AVERAGE_RT_RADIO, Sheet::OnRangeRadioButton)
  EVT_RADIOBUTTON(Sheet::ID_MEMBERSHIP_RADIO, Sheet::OnRangeRadioButton)
  EVT_RADIOBUTTON(Sheet::ID_FULL_RADIO, Sheet::OnRangeRadioButton)
  EVT_CHOICE(Sheet::ID_TAGS_FUNCTION, Sheet::OnChoiceTagFunction)
  EVT_CHOICE(Sheet::ID_TAG, Sheet::OnChoiceTagName)
  EVT_CHOICE(Sheet::ID_MEMBERSHIP, Sheet::OnChoiceDoesDoesnt)
wxEND_EVENT_TABLE()
    // clang-format on

    Sheet::SheetDialogCollectionExpression(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                           const wxSize& size, long style) {
  // Init has to come first: it sets the control pointers to null, so running it after Create would
  // lose the controls just made.
  Init();
  Create(parent, id, caption, pos, size, style);
}

bool Sheet::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                   long style) {
  wxDialog::Create(parent, id, caption, pos, size, style);
  CreateControls();
  // Needs the finished sizer tree, because the minimum size of the dialog is worked out from the
  // controls in it.
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  return true;
}

// m_onOk and m_function are not set here since both construct themselves empty. An empty
// m_function is what the handlers test to see that no data has been loaded.
void Sheet::Init() {
  m_introText = nullptr;
  m_tagsRadio = m_averageRtRadio = m_membershipRadio = m_fullRadio = nullptr;
  m_tagsFunctionChoice = m_tagChoice = m_membershipChoice = nullptr;
  m_taggedText = m_currentTrialText = nullptr;
  m_experiment = nullptr;
  m_sheetContext = -1;
}

void Sheet::CreateControls() {
  constexpr int CV = wxALIGN_CENTER_VERTICAL;
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  m_introText = new wxStaticText(this, wxID_STATIC, _("For this collection, I want to evaluate:"));
  top->Add(m_introText, 0, wxLEFT | wxTOP, 10);
  top->Add(new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0, wxEXPAND | wxALL,
           5);

  auto* tagsRow = new wxBoxSizer(wxHORIZONTAL);
  top->Add(tagsRow, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  // wxRB_GROUP starts the group, and the three radio buttons made later without that flag join it,
  // though they sit in other rows. They must keep being created after this one, with the same
  // parent and without the flag, or the four options stop excluding each other.
  m_tagsRadio = new wxRadioButton(this, ID_TAGS_RADIO, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_tagsRadio->SetValue(false);
  tagsRow->Add(m_tagsRadio, 0, CV | wxALL, 5);
  wxArrayString functions;
  // The order is fixed by the function codes: index 0 is kTagCount and index 1 is kTagPercent.
  // ReinitializeWithData passes the code straight to SetSelection, so a new entry in front would
  // show the wrong function.
  functions.Add(_("Number"));
  functions.Add(_("Percentage"));
  m_tagsFunctionChoice = new wxChoice(this, ID_TAGS_FUNCTION, wxDefaultPosition, wxDefaultSize, functions);
  m_tagsFunctionChoice->SetSelection(0);
  tagsRow->Add(m_tagsFunctionChoice, 0, CV | wxRIGHT | wxTOP | wxBOTTOM, 5);
  m_taggedText = new Tavrel::wxStaticWithEvents(this, ID_TAGGED_TEXT, _("of trials that are tagged"));
  tagsRow->Add(m_taggedText, 0, CV | wxTOP | wxBOTTOM, 5);
  wxArrayString tags;
  // Placeholder text until ReinitializeWithData fills the choice with the tags of an experiment.
  tags.Add(_("[List of all tags]"));
  m_tagChoice = new wxChoice(this, ID_TAG, wxDefaultPosition, wxDefaultSize, tags);
  m_tagChoice->SetSelection(0);
  tagsRow->Add(m_tagChoice, 0, CV | wxALL, 5);

  auto* rtRow = new wxBoxSizer(wxHORIZONTAL);
  top->Add(rtRow, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  m_averageRtRadio = new wxRadioButton(this, ID_AVERAGE_RT_RADIO, _("Average reaction time"));
  m_averageRtRadio->SetValue(false);
  rtRow->Add(m_averageRtRadio, 0, CV | wxALL, 5);

  auto* memberRow = new wxBoxSizer(wxHORIZONTAL);
  top->Add(memberRow, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  m_membershipRadio = new wxRadioButton(this, ID_MEMBERSHIP_RADIO, _("If collection"));
  m_membershipRadio->SetValue(false);
  memberRow->Add(m_membershipRadio, 0, CV | wxALL, 5);
  wxArrayString membership;
  // Index 1 is the negated form; OnChoiceDoesDoesnt and ReinitializeWithData both rely on this
  // order.
  membership.Add(_("contains"));
  membership.Add(_("does not contain"));
  m_membershipChoice = new wxChoice(this, ID_MEMBERSHIP, wxDefaultPosition, wxDefaultSize, membership);
  m_membershipChoice->SetSelection(0);
  memberRow->Add(m_membershipChoice, 0, CV | wxRIGHT | wxTOP | wxBOTTOM, 5);
  m_currentTrialText = new Tavrel::wxStaticWithEvents(this, ID_CURRENT_TRIAL_TEXT, _("the current trial"));
  memberRow->Add(m_currentTrialText, 0, CV | wxTOP | wxBOTTOM, 5);

  auto* fullBlock = new wxBoxSizer(wxVERTICAL);
  top->Add(fullBlock, 0, wxALL, 0);
  auto* fullRow = new wxBoxSizer(wxHORIZONTAL);
  fullBlock->Add(fullRow, 0, wxLEFT | wxRIGHT | wxTOP, 10);
  m_fullRadio = new wxRadioButton(this, ID_FULL_RADIO, _("If collection is full"));
  m_fullRadio->SetValue(false);
  fullRow->Add(m_fullRadio, 0, CV | wxLEFT | wxRIGHT | wxTOP, 5);
  fullBlock->Add(5, 3, 0, wxALIGN_CENTER_HORIZONTAL, 0);
  auto* noteRow = new wxBoxSizer(wxHORIZONTAL);
  fullBlock->Add(noteRow, 0, wxLEFT | wxRIGHT | wxBOTTOM, 10);
  // Indents the note so that it lines up roughly with the label of the radio button above, not
  // with its circle.
  noteRow->Add(25, 5, 0, CV, 0);
  auto* note = new wxStaticText(this, wxID_STATIC,
                                _("If collection has a fixed size, use this option to determine if enough trials\nhave "
                                  "been added to fill it up."));
  note->SetForegroundColour(wxColour(80, 80, 80));
  noteRow->Add(note, 0, CV, 0);

  top->Add(5, 5, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  top->Add(buttons, 1, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
  buttons->Add(new wxButton(this, wxID_CANCEL, _("Cancel"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            "Cancel Button"),
               0, wxRIGHT, 10);
  auto* ok = new wxButton(this, wxID_OK, _("OK"));
  ok->SetDefault();
  buttons->Add(ok, 0, 0, 5);

  // Clicks on the two texts come back to this dialog as OnStaticTextLeftClick or
  // OnStaticTextRightClick, which lets the texts act like labels of their radio buttons.
  m_taggedText->SetOwner(this);
  m_currentTrialText->SetOwner(this);
}

// Loads the sheet for one criterion. The working copy is made before any control is read, and the
// tag list is filled before the closing ReadRadios, which takes the tag id from the selected
// entry.
void Sheet::ReinitializeWithData(Orvane::OVExperiment* experiment, const Orvane::CollectionFunctionInfo& function,
                                 boost::function<void()> onOk, int context) {
  m_sheetContext = context;
  // Membership of the current trial means something only where there is a current trial.
  const bool trialContext = context == Orvane::kContextTrialCondition || context == Orvane::kContextTrialRules;
  m_membershipRadio->Enable(trialContext);
  m_membershipChoice->Enable(trialContext);
  m_currentTrialText->Enable(trialContext);
  m_experiment = experiment;
  m_onOk = onOk;
  // The edits go to a fresh copy, so the caller's function stays as it was unless the callback
  // takes the result over.
  m_function.reset(new Orvane::CollectionFunctionInfo);
  *m_function = function;

  // Read before the refill, which replaces the entries the selection belongs to.
  const wxString prior = ExperimentContentGuiHelpers::PriorChoicePreservationHelper(m_tagChoice);
  ExperimentContentGuiHelpers::DoCustomNameStringAndIDForOVItems(
      experiment, Orvane::OVTagType, &Orvane::GuiHelper::NameGetter_PrependsTagSetNameToTag, {}, m_tagChoice);
  ExperimentContentGuiHelpers::SelectionRestorationHelper(m_tagChoice, prior);
  // A stored tag takes precedence over the restored selection. It is looked up by id but selected
  // by its text, with the tag set's name in front as in the list; an id of 0 or less, or one the
  // experiment does not have, leaves the restored selection.
  if (m_function->m_tagId > 0 && experiment)
    if (auto* tag = dynamic_cast<Orvane::OVTag*>(
            experiment->GetElementByTypeAndID(Orvane::OVTagType, uint32_t(m_function->m_tagId))))
      m_tagChoice->SetStringSelection(tag->GetLongName_PrependsTagSetNameToTag());

  switch (m_function->m_functionType) {
    case kTagCount:
    case kTagPercent:
      m_tagsRadio->SetValue(true);
      m_tagsFunctionChoice->SetSelection(m_function->m_functionType);
      break;
    case kCorrectCount:
    case kCorrectPercent:
      wxLogError(
          "Experiment uses an option from Beta 5 that is now removed. Please contact Tavrel if you need help "
          "restructuring the experiment.");
      // No control offers these any more, but runs still evaluate them: confirming the sheet
      // untouched keeps the stored function; only a change the user makes replaces it.
      m_fullRadio->SetValue(true);
      // Returning here skips ReadRadios, which would see the full radio button set and overwrite a
      // stored 2 or 3 with kFull.
      return;
    case kAverageRT:
      m_averageRtRadio->SetValue(true);
      break;
    case kFull:
      m_fullRadio->SetValue(true);
      break;
    case kContainsInTrialRules:
    case kContainsInTrialCondition:
      m_membershipRadio->SetValue(true);
      m_membershipChoice->SetSelection(m_function->m_doesNotContain ? 1 : 0);
      break;
    // Unlike the removed codes, an unknown one does reach ReadRadios: a stored 9, for example, is
    // logged and then replaced by kFull.
    default:
      wxLogError("Unrecognized function.");
      m_fullRadio->SetValue(true);
  }
  ReadRadios();
}

// Derives the function code from the selected radio button, plus the tag id when the tag option is
// chosen. Fields that belong to the other options keep their values, so a tag id survives a switch
// to average reaction time. With no button selected nothing changes.
void Sheet::ReadRadios() {
  if (!m_function) {
    wxLogError("No function data for attaching radio button selection.");
    return;
  }
  wxRadioButton* chosen = nullptr;
  for (wxRadioButton* radio : {m_tagsRadio, m_averageRtRadio, m_membershipRadio, m_fullRadio})
    if (radio->GetValue()) chosen = radio;
  if (chosen == m_tagsRadio) {
    const int selection = m_tagsFunctionChoice->GetSelection();
    if (selection == 0 || selection == 1)
      m_function->m_functionType = selection == 0 ? kTagCount : kTagPercent;
    else
      wxLogError("Unknown selection for tags function.");
    const int tag = m_tagChoice->GetSelection();
    // Each entry carries its tag's id as client data, stored in the pointer value itself, so it is
    // converted back to a number and never dereferenced.
    if (tag != wxNOT_FOUND) m_function->m_tagId = int(intptr_t(m_tagChoice->GetClientData(unsigned(tag))));
  } else if (chosen == m_averageRtRadio) {
    m_function->m_functionType = kAverageRT;
  } else if (chosen == m_membershipRadio) {
    // The same choice is stored as 7 in the trial condition context and as 6 in the trial rules
    // context; in other contexts the code is left unchanged and an error is logged.
    if (m_sheetContext == Orvane::kContextTrialCondition)
      m_function->m_functionType = kContainsInTrialCondition;
    else if (m_sheetContext == Orvane::kContextTrialRules)
      m_function->m_functionType = kContainsInTrialRules;
    else
      wxLogError("Corrupt expression context.");
  } else if (chosen == m_fullRadio) {
    m_function->m_functionType = kFull;
  }
}

void Sheet::OnRangeRadioButton(wxCommandEvent&) { ReadRadios(); }

void Sheet::OnChoiceTagFunction(wxCommandEvent& event) {
  if (!m_function) {
    wxLogError("No function data for attaching tags function selection.");
    return;
  }
  // Using the choice also selects its option. SetValue sends no radio event, so ReadRadios is
  // called explicitly at the end. Picking "Percentage", for example, arrives as selection 1 and
  // stores kTagPercent.
  m_tagsRadio->SetValue(true);
  if (event.GetSelection() == 0 || event.GetSelection() == 1)
    m_function->m_functionType = event.GetSelection() == 0 ? kTagCount : kTagPercent;
  else
    wxLogError("Invalid selection for tags function.");
  ReadRadios();
}

void Sheet::OnChoiceTagName(wxCommandEvent&) {
  if (!m_function) {
    wxLogError("No function data for attaching tag name selection.");
    return;
  }
  // Selecting the radio button first matters: ReadRadios would otherwise store the code of
  // whichever option was selected before.
  m_tagsRadio->SetValue(true);
  const int tag = m_tagChoice->GetSelection();
  if (tag == wxNOT_FOUND)
    wxLogError("Missing selection on tags choice.");
  else
    m_function->m_tagId = int(intptr_t(m_tagChoice->GetClientData(unsigned(tag))));
  ReadRadios();
}

void Sheet::OnChoiceDoesDoesnt(wxCommandEvent& event) {
  if (!m_function) {
    wxLogError("No function data for attaching tags function selection.");
    return;
  }
  // ReadRadios sets only the function code for membership, so the contains or does not contain
  // flag has to be stored here.
  m_membershipRadio->SetValue(true);
  if (event.GetSelection() == 0 || event.GetSelection() == 1)
    m_function->m_doesNotContain = event.GetSelection() == 1;
  else
    wxLogError("Invalid selection for collection membership function.");
  ReadRadios();
}

void Sheet::ReactToStaticClicking(int, int, long id) {
  // A click on the text must not select an option whose radio button is disabled for this context.
  if (id == ID_CURRENT_TRIAL_TEXT && m_membershipRadio->IsEnabled()) m_membershipRadio->SetValue(true);
  if (id == ID_TAGGED_TEXT) m_tagsRadio->SetValue(true);
  ReadRadios();
}

void Sheet::OnOkButton(wxCommandEvent&) {
  // The callback runs before the sheet ends, while the working copy is still there to be read
  // through ConstRefToCollFunc.
  if (m_onOk) m_onOk();
  Tavrel::EndSheetOrModal(this, wxID_OK);
}

// The callback is not run, so the edits stay in the working copy and the next ReinitializeWithData
// replaces them.
void Sheet::OnCancelButton(wxCommandEvent&) { Tavrel::EndSheetOrModal(this, wxID_CANCEL); }
