/*
 * Builds the controls of a trial-subset form and keeps a private TrialSubsetDescription in step
 * with them. ReinitializeWithData needs the controls to exist; it copies the caller's subset,
 * fills the tag list and sets the controls. From then on control events write straight into that
 * copy, tag changes through ProcessTagRelatedSettings and range changes through ReadRangeRadios.
 * OK reads the spin control once more and then runs the completion, which can fetch the result
 * through ConstRefToTrialSubsetDescription.
 */
#include "SheetDialogConfigureTIBSubset.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "HelpersToPopulateGuiUsingExperimentContent.h"
#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"

using Orvane::ExperimentContentGuiHelpers;

// An unknown tag still leaves the limit switched on: tagId 7 in an experiment that has no tag 7
// gives m_useTag true and m_rangeTagId -1. A null experiment is treated as knowing no tag.
void Orvane::InlineHelper_UseTagsToLimitSubset(TrialSubsetDescription& subset, OVExperiment* experiment, int tagId) {
  subset.m_useTag = true;
  // The sign is tested before the cast, because uint32_t(-1) would search for id 4294967295.
  const bool known = experiment && tagId >= 0 && experiment->GetElementByTypeAndID(OVTagType, uint32_t(tagId));
  subset.m_rangeTagId = known ? tagId : -1;
}

wxIMPLEMENT_DYNAMIC_CLASS(SheetDialogConfigureTIBSubset, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(SheetDialogConfigureTIBSubset, wxDialog)
  EVT_BUTTON(wxID_OK, SheetDialogConfigureTIBSubset::OnOkButton)
  EVT_BUTTON(wxID_CANCEL, SheetDialogConfigureTIBSubset::OnCancelButton)
  EVT_RADIOBUTTON(SheetDialogConfigureTIBSubset::ID_ALL_TRIALS, SheetDialogConfigureTIBSubset::OnRangeRadioButton)
  EVT_RADIOBUTTON(SheetDialogConfigureTIBSubset::ID_LAST_TRIALS, SheetDialogConfigureTIBSubset::OnRangeRadioButton)
  EVT_SPINCTRL(SheetDialogConfigureTIBSubset::ID_LAST_COUNT, SheetDialogConfigureTIBSubset::OnSpinValueMaxTrials)
  EVT_CHECKBOX(SheetDialogConfigureTIBSubset::ID_LIMIT_BY_TAG, SheetDialogConfigureTIBSubset::OnCheckLimitByTag)
  EVT_CHOICE(SheetDialogConfigureTIBSubset::ID_TAG, SheetDialogConfigureTIBSubset::OnTagChoice)
wxEND_EVENT_TABLE()
    // clang-format on

    SheetDialogConfigureTIBSubset::SheetDialogConfigureTIBSubset(wxWindow* parent, int id, const wxString& caption,
                                                                 const wxPoint& pos, const wxSize& size, long style) {
  // Init has to come first: it nulls the control pointers that Create fills, so the reverse order
  // would wipe them out.
  Init();
  Create(parent, id, caption, pos, size, style);
}

// Second half of two-step construction. After the default constructor the control pointers stay
// null until this has run.
bool SheetDialogConfigureTIBSubset::Create(wxWindow* parent, int id, const wxString& caption, const wxPoint& pos,
                                           const wxSize& size, long style) {
  wxDialog::Create(parent, id, caption, pos, size, style, "dialog");
  CreateControls();
  // Fits the window to its contents and makes that its minimum size, so it can only follow
  // CreateControls.
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  return true;
}

// Does not touch m_subset or m_onOk, which start out empty by themselves. An empty m_subset tells
// the handlers that no data has been loaded yet.
void SheetDialogConfigureTIBSubset::Init() {
  m_allTrialsRadio = m_lastTrialsRadio = nullptr;
  m_lastTrialsSpin = nullptr;
  m_limitByTagCheck = nullptr;
  m_tagChoice = nullptr;
  m_experiment = nullptr;
}

void SheetDialogConfigureTIBSubset::CreateControls() {
  constexpr int CV = wxALIGN_CENTER_VERTICAL;
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);

  auto* rangeBox = new wxStaticBox(this, wxID_ANY, _("Range of Trials Used:"));
  auto* range = new wxStaticBoxSizer(rangeBox, wxVERTICAL);
  top->Add(range, 0, wxEXPAND | wxALL, 10);
  // wxRB_GROUP opens a group that the next radio button, created without the flag, joins. Choosing
  // one then clears the other, so the order of creation matters.
  m_allTrialsRadio = new wxRadioButton(this, ID_ALL_TRIALS, _("All the presented trials in the block"),
                                       wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
  m_allTrialsRadio->SetValue(false);
  range->Add(m_allTrialsRadio, 0, wxALL, 5);
  range->Add(4, 4, 0, wxALIGN_CENTER_HORIZONTAL, 0);
  auto* last = new wxBoxSizer(wxHORIZONTAL);
  range->Add(last, 0, wxALL, 0);
  m_lastTrialsRadio = new wxRadioButton(this, ID_LAST_TRIALS, _("Only the last"));
  m_lastTrialsRadio->SetValue(false);
  last->Add(m_lastTrialsRadio, 0, CV | wxLEFT | wxTOP | wxBOTTOM, 5);
  last->Add(6, 10, 0, CV, 0);
  // The control keeps N between 1 and 1000000 and starts at 10.
  m_lastTrialsSpin =
      new wxSpinCtrl(this, ID_LAST_COUNT, "10", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1, 1000000, 10);
  // 40 dialog units, unless the toolkit's spin buttons need more room than that.
  m_lastTrialsSpin->SetInitialSize(
      wxSize(std::max(ConvertDialogToPixels(wxSize(40, -1)).x, m_lastTrialsSpin->GetBestSize().x), -1));
  last->Add(m_lastTrialsSpin, 0, CV, 0);
  last->Add(new wxStaticText(this, wxID_STATIC, _("presented trials in the block")), 0, CV | wxLEFT | wxRIGHT, 7);
  range->Add(10, 4, 0, wxALIGN_CENTER_HORIZONTAL, 0);

  auto* filterBox = new wxStaticBox(this, wxID_ANY, _("Filter:"));
  auto* filter = new wxStaticBoxSizer(filterBox, wxHORIZONTAL);
  top->Add(filter, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
  auto* filterColumn = new wxBoxSizer(wxVERTICAL);
  filter->Add(filterColumn, 1, wxEXPAND, 0);
  auto* tagLine = new wxBoxSizer(wxHORIZONTAL);
  filterColumn->Add(tagLine, 0, 0, 0);
  m_limitByTagCheck = new wxCheckBox(this, ID_LIMIT_BY_TAG, _("Only use trials with tag"));
  m_limitByTagCheck->SetValue(false);
  tagLine->Add(m_limitByTagCheck, 0, CV | wxALL, 5);
  m_tagChoice = new wxChoice(this, ID_TAG);
  tagLine->Add(m_tagChoice, 0, CV | wxRIGHT | wxTOP | wxBOTTOM, 5);

  top->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 0,
           wxEXPAND | wxLEFT | wxRIGHT, 10);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
  buttons->Add(new wxButton(this, wxID_CANCEL, _("Cancel")), 0, wxRIGHT, 10);
  auto* ok = new wxButton(this, wxID_OK, _("OK"));
  ok->SetDefault();
  buttons->Add(ok, 0, 0, 0);
}

// Loads the sheet for one use and can be called again for the next. The experiment is kept as a
// plain pointer, so it must stay alive while the sheet is in use.
void SheetDialogConfigureTIBSubset::ReinitializeWithData(Orvane::OVExperiment* experiment,
                                                         const Orvane::TrialSubsetDescription& subset,
                                                         boost::function<void()> completion) {
  m_experiment = experiment;
  m_onOk = completion;
  // The earlier choice has to be read before Clear empties the list; it is offered again once the
  // list has been refilled.
  const wxString prior = ExperimentContentGuiHelpers::PriorChoicePreservationHelper(m_tagChoice);
  m_tagChoice->Clear();
  ExperimentContentGuiHelpers::DoCustomNameStringAndIDForOVItems(
      experiment, Orvane::OVTagType, &Orvane::GuiHelper::NameGetter_PrependsTagSetNameToTag, {}, m_tagChoice);
  ExperimentContentGuiHelpers::SelectionRestorationHelper(m_tagChoice, prior);

  // A new object replaces the one from the previous use, so a reference taken earlier from
  // ConstRefToTrialSubsetDescription is no longer valid after this.
  m_subset.reset(new Orvane::TrialSubsetDescription);
  *m_subset = subset;
  if (m_subset->m_rangeKind == Orvane::TrialSubsetDescription::LastTrials)
    m_lastTrialsRadio->SetValue(true);
  else if (m_subset->m_rangeKind == Orvane::TrialSubsetDescription::AllTrials)
    m_allTrialsRadio->SetValue(true);
  else
    wxLogError("Unrecognized subset range case.");
  // A count of 0 or less is not shown; the spin control then keeps the number it had.
  if (m_subset->m_lastCount > 0) m_lastTrialsSpin->SetValue(m_subset->m_lastCount);
  m_limitByTagCheck->SetValue(m_subset->m_useTag);
  if (m_subset->m_useTag) {
    Orvane::OVElement* element =
        experiment ? experiment->GetElementByTypeAndID(Orvane::OVTagType, uint32_t(m_subset->GetRangeTagID()))
                   : nullptr;
    if (auto* tag = dynamic_cast<Orvane::OVTag*>(element)) {
      // The list was filled with names that carry the tag set's name in front, so the search needs
      // the same long form. The second argument makes it case sensitive.
      const int item = m_tagChoice->FindString(tag->GetLongName_PrependsTagSetNameToTag(), true);
      if (item != wxNOT_FOUND)
        m_tagChoice->SetSelection(item);
      else
        wxLogError("Tag \"%s\" not found on drop-down choice control.", tag->GetName());
    } else {
      wxLogError("Tag from subset data does not match any known tag.");
    }
  }
  // Setting the controls from code sends no events, so the tag state is applied by hand, and last,
  // because it reads the selection made above.
  ProcessTagRelatedSettings(m_subset->m_useTag);
}

// Brings the list's enabled state and the working copy into line with useTag. If a tag is wanted
// but none is selected, the limit is switched off again, so ticking the box over an empty list
// ends with the box cleared.
void SheetDialogConfigureTIBSubset::ProcessTagRelatedSettings(bool useTag) {
  m_tagChoice->Enable(useTag);
  if (!m_subset) return;
  if (!useTag) {
    m_subset->StopUsingTags();
    return;
  }
  const int item = m_tagChoice->GetSelection();
  if (item != wxNOT_FOUND) {
    // The client data is the tag's id stored in the pointer itself, not an address, hence the cast
    // through intptr_t.
    Orvane::InlineHelper_UseTagsToLimitSubset(*m_subset, m_experiment,
                                              int(intptr_t(m_tagChoice->GetClientData(unsigned(item)))));
    return;
  }
  wxLogError("Selection error on tag list.");
  m_subset->StopUsingTags();
  m_limitByTagCheck->SetValue(false);
  m_tagChoice->Enable(false);
}

// Copies the range choice into the working copy. The two values add up to 1 when exactly one
// button is on; 0 or 2 is logged, but reading goes on and the all-trials button is tried first.
void SheetDialogConfigureTIBSubset::ReadRangeRadios() {
  if (int(m_allTrialsRadio->GetValue()) + int(m_lastTrialsRadio->GetValue()) != 1)
    wxLogError("Non unary selection value for radio buttons.");
  if (!m_subset) return;
  if (m_allTrialsRadio->GetValue()) {
    m_subset->m_rangeKind = Orvane::TrialSubsetDescription::AllTrials;
  } else if (m_lastTrialsRadio->GetValue()) {
    m_subset->m_rangeKind = Orvane::TrialSubsetDescription::LastTrials;
    // The count is written only for this range, so switching to all trials leaves the previous
    // m_lastCount in the copy.
    m_subset->m_lastCount = m_lastTrialsSpin->GetValue();
  } else {
    wxLogError("Unhandled subset range case.");
  }
}

void SheetDialogConfigureTIBSubset::OnRangeRadioButton(wxCommandEvent& event) {
  event.Skip();
  ReadRangeRadios();
}

// Changing N means the user wants the last N.
void SheetDialogConfigureTIBSubset::OnSpinValueMaxTrials(wxSpinEvent& event) {
  // Skip lets the event travel on to further handlers.
  event.Skip();
  // This also turns the other button of the group off but sends no radio event, so ReadRangeRadios
  // is called directly.
  m_lastTrialsRadio->SetValue(true);
  ReadRangeRadios();
}

void SheetDialogConfigureTIBSubset::OnCheckLimitByTag(wxCommandEvent& event) {
  event.Skip();
  ProcessTagRelatedSettings(m_limitByTagCheck->GetValue());
}

// The list is enabled only while the limit is on, so a choice made here implies useTag.
void SheetDialogConfigureTIBSubset::OnTagChoice(wxCommandEvent& event) {
  event.Skip();
  ProcessTagRelatedSettings(true);
}

void SheetDialogConfigureTIBSubset::OnOkButton(wxCommandEvent&) {
  // A number typed but not yet confirmed in the spin control counts too.
  if (m_subset && m_lastTrialsRadio->GetValue()) {
    m_subset->m_rangeKind = Orvane::TrialSubsetDescription::LastTrials;
    m_subset->m_lastCount = m_lastTrialsSpin->GetValue();
  }
  // Runs while the sheet is still up and the copy is complete, so the completion can read both.
  if (m_onOk) m_onOk();
  Tavrel::EndSheetOrModal(this, wxID_OK);
}

// The completion is not run; the edited copy just stays until the next ReinitializeWithData
// replaces it.
void SheetDialogConfigureTIBSubset::OnCancelButton(wxCommandEvent&) { Tavrel::EndSheetOrModal(this, wxID_CANCEL); }
