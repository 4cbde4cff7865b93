/*
 * Builds a check list in which row i stands for element i of m_parents, and that pairing is all
 * that ties a tick to its element. The constructor creates the controls first and then fills the
 * list, ticking the elements that already use the rule. Until OK the ticks live only in the list;
 * OnCommitLinks then walks rows and elements together and writes them back. OnCommitLinks and
 * OnCancel both end the sheet, but only the former calls m_completion.
 */
#include "MultipleParentRuleLinkDlg.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"

using Dlg = MultipleParentRuleLinkDlg;

namespace {
// Gives null for an element that does not take rules, so both callers test the result before using
// it.
Orvane::Interface_UsesRules* AsRuleUser(Orvane::OVElement* element) {
  return dynamic_cast<Orvane::Interface_UsesRules*>(element);
}
}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(MultipleParentRuleLinkDlg, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(MultipleParentRuleLinkDlg, wxDialog)
  EVT_CHECKLISTBOX(Dlg::ID_PARENT_LIST, Dlg::CheckMultipleBoxesAccordingToSelection)
  EVT_BUTTON(wxID_OK, Dlg::OnCommitLinks)
  EVT_BUTTON(wxID_CANCEL, Dlg::OnCancel)
  EVT_BUTTON(Dlg::ID_SELECT_ALL, Dlg::OnSelectAll)
wxEND_EVENT_TABLE()
    // clang-format on

    Dlg::MultipleParentRuleLinkDlg(Orvane::OVElementsList* parents, Orvane::OVRule* rule,
                                   boost::function<void()> completion, wxWindow* parent, int id, const wxString& title,
                                   const wxPoint& pos, const wxSize& size, long style)
    : m_parents(parents), m_rule(rule), m_completion(completion) {
  // Create makes m_parentList, so it has to run before the fill below; it also reads the type of
  // m_parents, which the initializer list has set by then.
  Create(parent, id, title, pos, size, style);
  if (m_parents)
    for (unsigned long i = 0; i < m_parents->Size(); ++i) {
      Orvane::OVElement* element = (*m_parents)[i];
      const unsigned row = m_parentList->Append(element->GetName());
      Orvane::Interface_UsesRules* user = AsRuleUser(element);
      // An element that takes no rules gets an unticked row all the same: leaving it out would
      // shift the rows against the elements.
      m_parentList->Check(row, user && user->UsesRule(m_rule));
    }
  Layout();
}

bool Dlg::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size, long style) {
  wxDialog::Create(parent, id, title, pos, size, style);
  CreateControls();
  if (GetSizer()) GetSizer()->SetSizeHints(this);
  return true;
}

void Dlg::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  m_instructionText = new wxStaticText(this, wxID_STATIC, _("Check the trials that you want to apply this rule to:"));
  top->Add(m_instructionText, 0, wxLEFT | wxRIGHT | wxTOP, 18);
  auto* listRow = new wxBoxSizer(wxHORIZONTAL);
  top->Add(listRow, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  auto* listColumn = new wxBoxSizer(wxVERTICAL);
  listRow->Add(listColumn, 12, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
  m_parentList = new wxCheckListBox(this, ID_PARENT_LIST, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                    wxLB_EXTENDED | wxBORDER_NONE);
  listColumn->Add(m_parentList, 1, wxEXPAND | wxALL, 5);
  m_selectAllButton = new wxButton(this, ID_SELECT_ALL, _("Select All"));
  listColumn->Add(m_selectAllButton, 0, wxLEFT, 5);
  auto* buttons = new wxBoxSizer(wxHORIZONTAL);
  top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
  m_cancelButton = new wxButton(this, wxID_CANCEL, _("Cancel"));
  buttons->Add(m_cancelButton, 1, wxALL, 10);
  m_okButton = new wxButton(this, wxID_OK, _("OK"));
  m_okButton->SetDefault();
  buttons->Add(m_okButton, 1, wxALL, 10);
  if (m_parents && m_parents->GetType() == Orvane::OVBlockType) {
    const wxString blocks = _("Check the blocks that you want to apply this rule to:");
    if (m_instructionText->GetLabel() != blocks) m_instructionText->SetLabel(blocks);
    top->Layout();
  }
}

// With several rows selected, ticking one of them ticks (or unticks) them all.
void Dlg::CheckMultipleBoxesAccordingToSelection(wxCommandEvent& event) {
  const int row = event.GetInt();
  if (row < 0 || unsigned(row) >= m_parentList->GetCount()) return;
  const bool checked = m_parentList->IsChecked(unsigned(row));
  // A tick outside the selection stays a single tick. With rows 1, 2 and 4 selected, ticking 2
  // ticks 1 and 4 too, while ticking 3 changes 3 alone.
  if (!m_parentList->IsSelected(row)) {
    event.Skip();
    return;
  }
  wxArrayInt selections;
  m_parentList->GetSelections(selections);
  // Check sends no check list event, so this handler is not entered again for the rows it changes.
  for (int selected : selections) m_parentList->Check(unsigned(selected), checked);
}

// Selects the rows without ticking them; the next tick on one of them then spreads to the whole
// list through CheckMultipleBoxesAccordingToSelection.
void Dlg::OnSelectAll(wxCommandEvent&) {
  for (unsigned row = 0; row < m_parentList->GetCount(); ++row) m_parentList->SetSelection(int(row), true);
}

void Dlg::OnCommitLinks(wxCommandEvent&) {
  // The experiment may have been locked while the dialog was up: its links stay as they are.
  wxString reason;
  if (m_parents && m_parents->GetOwner() && m_parents->GetOwner()->IsLocked(reason)) {
    wxLogError("%s", reason.empty() ? wxString(_("The experiment is locked.")) : reason);
    return;
  }
  if (m_parents)
    for (unsigned row = 0; row < m_parentList->GetCount() && row < m_parents->Size(); ++row) {
      Orvane::Interface_UsesRules* user = AsRuleUser((*m_parents)[row]);
      if (!user) continue;
      if (m_parentList->IsChecked(row))
        user->LinkRule(m_rule);
      else if (user->UsesRule(m_rule))
        user->UnlinkRule(m_rule);
    }
  // Runs before the sheet ends, and only once the links are written.
  if (m_completion) m_completion();
  Tavrel::EndSheetOrModal(this, wxID_OK);
}

void Dlg::OnCancel(wxCommandEvent&) { Tavrel::EndSheetOrModal(this, wxID_CANCEL); }
