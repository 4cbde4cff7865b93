#pragma once
// One list of criteria rows or of action rows: one to twelve visible rows over twelve that exist
// once the panel is laid out, one order form per row kept in step with it, and a committed copy
// of those forms against which edits are detected. The host window learns of changes through
// Interface_OuterContainerForExpressions.
//
// Embedding, in order: construct the derived panel, set m_outerContainer, call
// PostDialogBlocksCreationLogic once; then per element: RepopulateAllExperimentElements, load
// (UseDataFromThisCollection or the derived loaders, or GotoNullState); at the end of an edit
// clear m_dirtyStateReported and CommitAll, or RevertAll.
#include <algorithm>
#include <vector>

#include <boost/shared_ptr.hpp>

#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

#include "DropdownButton.h"
#include "Interface_MasterOVObjectEditor.h"
#include "OVCore/RulesOrderForms.h"
#include "RuleComponentRowPanel.h"
#include "RulesHelperMappingsLHS_To_RHS_AndMore.h"
#include "RulesFlagScope.h"

class Interface_OuterContainerForExpressions {
 public:
  virtual ~Interface_OuterContainerForExpressions() = default;
  // A rows panel may have changed its height.
  virtual void OnPanelRowCountChanged(wxWindow* panel) = 0;
  // The user began to change a rule's rows; empty text from a rows panel.
  virtual void OnEntryIntoDirtyState_EditsHaveBegun(wxString text) = 0;
  virtual void OnSubpanelReportingAnyMinisculeChangeToAnyRow() {}
};

namespace Orvane {
class OVExperiment;
}

template <class T>
class RulesSubpanelBuilderOfManyRows : public wxPanel, public Interface_MultiRowManager {
 public:
  static constexpr size_t kMaxVisibleRows = RuleComponentRowPanel::kMaxRows;

  RulesSubpanelBuilderOfManyRows(int context, bool isActionPanel, Orvane::Interface_MasterOVObjectEditor* editor)
      : m_context(context), m_isActionPanel(isActionPanel), m_editor(editor) {
    EnterStateOfOneSingleDefaultRow();
  }

  bool Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style) {
    return wxPanel::Create(parent, id, pos, size, style);
  }

  // Only the first row is made now: a row costs as much as a small dialog, and most rules have one
  // or two. Further rows are made when a row is first added (up to twelve, kept hidden when
  // removed).
  void PostDialogBlocksCreationLogic() {
    RuleComponentRowPanel* first = InitialStartupRowPointer();
    // Its menus are those of the host's experiment, which the first fill then keeps; its elements
    // are filled then.
    first->LastChanceToDoDelayedSetup(nullptr, MenusFor(m_editor ? m_editor->TheExperiment() : nullptr));
    m_rows.push_back(first);
    ResetOneRow(first);
  }

  // Hidden spare rows are refilled when they are next shown.
  void RepopulateAllExperimentElements(Orvane::OVExperiment* experiment) {
    m_experiment = experiment;
    LoadingScope loading(m_loading);
    m_menus = MenusFor(experiment);
    m_staleRows.clear();
    for (RuleComponentRowPanel* row : m_rows) {
      if (row->IsShown())
        row->RepopulateAllShownDropDowns(experiment, m_menus);
      else
        m_staleRows.push_back(row);
    }
  }

  // Forms beyond the twelfth get no row but are kept: they are stored again on commit.
  void UseDataFromThisCollection(boost::shared_ptr<const std::vector<T>> forms, bool negated) {
    LoadingScope loading(m_loading);
    m_currentForms = *forms;
    m_committedForms = *forms;
    m_negated = m_committedNegated = negated;
    // Stored forms are the baseline; only an empty list starts from the row's own defaults.
    m_firstRowBaselinePending = false;
    if (forms->empty()) EnterStateOfOneSingleDefaultRow();
    RefreshRowSetAtExactlyThisRowCount(m_currentForms.size());
    AdjustExpressionNegationGUI(m_negated);
    if (m_outerContainer) m_outerContainer->OnPanelRowCountChanged(this);
  }

  void GotoNullState() {
    LoadingScope loading(m_loading);
    if (m_negated != m_committedNegated || !VectorIsMutationFreeSinceLastCommit())
      wxLogError("Emptying the %s despite having uncommitted changes.", FriendlyNameTypeOfPanel());
    EnterStateOfOneSingleDefaultRow();
    RefreshRowSetAtExactlyThisRowCount(1);
    if (m_outerContainer) m_outerContainer->OnPanelRowCountChanged(this);
  }

  void CommitAll() {
    const size_t visible = CountVisibleInUseRows();
    if (m_currentForms.size() < visible) {
      wxLogError("Internal %s count differs from visible rows quantity.", FriendlyNameTypeOfPanel());
    } else if (visible > 0 && !m_hiddenSurplusKept) {
      m_currentForms.resize(visible);
    }
    m_committedNegated = m_negated;
    m_committedForms = m_currentForms;
  }

  void RevertAll() {
    LoadingScope loading(m_loading);
    m_negated = m_committedNegated;
    m_currentForms = m_committedForms;
    AdjustExpressionNegationGUI(m_negated);
    RefreshRowSetAtExactlyThisRowCount(m_currentForms.size());
    if (m_outerContainer) m_outerContainer->OnPanelRowCountChanged(this);
  }

  bool VectorIsMutationFreeSinceLastCommit() const {
    if (m_currentForms.size() != m_committedForms.size()) return false;
    if (CountVisibleInUseRows() < std::min(m_currentForms.size(), kMaxVisibleRows) && !m_rows.empty()) return false;
    for (size_t i = 0; i < m_currentForms.size(); ++i)
      if (!(m_currentForms[i] == m_committedForms[i])) return false;
    return true;
  }

  size_t CountVisibleInUseRows() const {
    size_t count = 0;
    for (RuleComponentRowPanel* row : m_rows)
      if (row->IsShown()) ++count;
    return m_rows.empty() ? 0 : count;
  }

  wxString FriendlyNameTypeOfPanel() const { return m_isActionPanel ? "action" : "expression"; }

  // Forms as the rows now show them (with any kept beyond the twelfth row).
  const std::vector<T>& CurrentForms() const { return m_currentForms; }
  const std::vector<T>& CommittedForms() const { return m_committedForms; }
  bool IsNegated() const { return m_negated; }
  bool IsDirty() const { return m_negated != m_committedNegated || !VectorIsMutationFreeSinceLastCommit(); }
  // A visible row showing a stored parameter or element that no longer exists, or null: such
  // rows are not to be stored until the user chooses.
  RuleComponentRowPanel* FindRowShowingMissingReference() const {
    for (size_t i = 0; i < CountVisibleInUseRows(); ++i)
      if (m_rows[i]->ShowsMissingReference()) return m_rows[i];
    return nullptr;
  }
  void PlayDead(bool dead) {
    m_playingDead = dead;
    for (RuleComponentRowPanel* row : m_rows) row->PlayDead(dead);
  }

  void OnIdle(wxIdleEvent& event) {
    event.Skip();
    if (m_context == 999 || !m_editor || !m_editor->IsCurrentlyInteractingWithUser()) return;
    m_inUse = true;
    if (m_dirtyStateReported || !IsDirty()) return;
    m_dirtyStateReported = true;
    if (!m_outerContainer) return;
    if (m_context != 1 && m_context != 3 && m_context != 5) m_outerContainer->OnEntryIntoDirtyState_EditsHaveBegun("");
    m_outerContainer->OnPanelRowCountChanged(this);
  }

  // Interface_MultiRowManager
  void InsertRowFollowing(RuleComponentRowPanel* row) override {
    Private_InsertRowFollowing(row, true, false);
    if (m_outerContainer) m_outerContainer->OnPanelRowCountChanged(this);
  }
  void InsertDuplicateRowFollowing(RuleComponentRowPanel* row) override {
    Private_InsertRowFollowing(row, true, true);
    if (m_outerContainer) m_outerContainer->OnPanelRowCountChanged(this);
  }
  void RemoveRow(RuleComponentRowPanel* row) override { Private_RemoveRow(row, true); }
  void OnSubrowReportingChanges(RuleComponentRowPanel* row) override {
    const size_t i = IndexOf(row);
    if (i >= CountVisibleInUseRows() || !m_inUse) return;
    SynchronizeWithStateOfThisRow(row, i);
    // Rows re-announce their values while a stored list is shown; only the user's edits count.
    if (m_outerContainer && !m_loading) m_outerContainer->OnSubpanelReportingAnyMinisculeChangeToAnyRow();
  }
  bool IsVeryFirstLeadingSubrow(const RuleComponentRowPanel* row) const override {
    return !m_rows.empty() && m_rows.front() == row;
  }

  int m_context;
  bool m_isActionPanel;
  Orvane::Interface_MasterOVObjectEditor* m_editor;
  Interface_OuterContainerForExpressions* m_outerContainer = nullptr;
  bool m_dirtyStateReported = false;
  bool m_inUse = false;
  std::vector<RuleComponentRowPanel*> m_rows;

 protected:
  virtual wxWindow* GetPanelForRows() = 0;
  virtual wxSizer* GetSizerForRows() = 0;
  virtual RuleComponentRowPanel* InitialStartupRowPointer() = 0;
  virtual void AdjustExpressionNegationGUI(bool) {}

  std::vector<T> m_currentForms;
  std::vector<T> m_committedForms;
  bool m_negated = false;
  bool m_committedNegated = false;

 private:
  using LoadingScope = RulesFlagScope;

  static T DefaultForm() { return T(); }

  boost::shared_ptr<const Orvane::RulesSubmenusMadnessHelper> MenusFor(Orvane::OVExperiment* experiment) const {
    return Orvane::RulesHelperMappingsFromLeftSideToRightSideAndMore::GetExtendedMenu(experiment, m_context,
                                                                                       m_isActionPanel);
  }

  static void FillDefaults(const RuleComponentRowPanel* row, Orvane::ExpressionFromGUI& form) {
    row->FillThisFormWithExpressionFormDefaults(form);
  }
  static void FillDefaults(const RuleComponentRowPanel* row, Orvane::OrderFormForActionCreation& form) {
    row->FillThisFormWithActionFormDefaults(form);
  }

  size_t IndexOf(const RuleComponentRowPanel* row) const {
    return size_t(std::find(m_rows.begin(), m_rows.end(), row) - m_rows.begin());
  }

  void EnterStateOfOneSingleDefaultRow() {
    T form = DefaultForm();
    if (!m_rows.empty() && m_rows.front()) FillDefaults(m_rows.front(), form);
    m_currentForms.assign(1, form);
    m_committedForms.assign(1, form);
    m_firstRowBaselinePending = true;
  }

  void HideLeadingJoin() {
    if (!m_rows.empty()) m_rows.front()->HideThe_AndOr();
  }

  void ResetOneRow(RuleComponentRowPanel* row) {
    if (row == m_rows.front())
      row->HideThe_AndOr();
    else
      row->SetLabelTo_And();
    row->ResetToDefaultState();
    HideLeadingJoin();
  }

  // A hidden row at the end of the rows, made when there is none; false at twelve rows shown.
  bool HaveSpareRow() {
    if (CountVisibleInUseRows() < m_rows.size()) return true;
    if (m_rows.size() >= kMaxVisibleRows) return false;
    auto* row = new RuleComponentRowPanel(this, m_context, m_isActionPanel, GetPanelForRows(), wxID_ANY,
                                          wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    row->Hide();  // a spare: what it reports while it is set up is no row's state
    row->SetBackgroundColour(wxColour(230, 239, 247));
    row->LastChanceToDoDelayedSetup(m_experiment, m_menus);
    if (m_playingDead) row->PlayDead(true);
    m_rows.push_back(row);
    ResetOneRow(row);
    GetSizerForRows()->Add(row, 0, wxEXPAND | wxALL, 0);
    if (m_menus) m_staleRows.push_back(row);  // filled with the experiment's elements when shown
    return true;
  }

  void MoveRowInSizer(RuleComponentRowPanel* row, size_t position) {
    wxSizer* sizer = GetSizerForRows();
    sizer->Detach(row);
    sizer->Insert(position, row, 0, wxEXPAND | wxALL, 0);
  }

  void Private_InsertRowFollowing(RuleComponentRowPanel* row, bool report, bool duplicate) {
    const size_t visible = CountVisibleInUseRows();
    if (visible >= kMaxVisibleRows) {
      wxLogError("The maximum limit of rows has been reached.");
      return;
    }
    if (!row->IsShown() || !HaveSpareRow()) {
      wxLogError("Rule panel synchronization error.");
      return;
    }
    const size_t i = IndexOf(row);
    if (i >= visible) {
      wxLogError("Rule panel synchronization error.");
      return;
    }
    const bool wasLast = i + 1 == visible;
    const size_t position = i + 1;
    // A row added from a row's gear menu takes the focus: its first choice, where the keys go on
    // (the menu's closing leaves the keys nowhere).
    const bool focusFollows = report;
    RuleComponentRowPanel* added = m_rows.back();
    added->LastChanceToDoDelayedSetup(m_experiment, m_menus);
    auto stale = std::find(m_staleRows.begin(), m_staleRows.end(), added);
    if (stale != m_staleRows.end()) {
      m_staleRows.erase(stale);
      added->RepopulateAllShownDropDowns(m_experiment, m_menus);
    }
    if (report) {
      if (duplicate && i < m_currentForms.size()) {
        added->PlaceFormStateOntoGUI(m_currentForms[i]);
        added->SetLabelTo_And();
      } else {
        if (duplicate) wxLogError("Failed to duplicate row. Using defaults instead.");
        ResetOneRow(added);
      }
    }
    MoveRowInSizer(added, position);
    added->Show();
    if (!m_bulkRowChange) GetSizerForRows()->Layout();
    m_rows.pop_back();
    m_rows.insert(m_rows.begin() + long(position), added);
    HideLeadingJoin();
    if (focusFollows) {
      // Once the row is laid out and on the screen: a control not yet shown takes no focus.
      wxWeakRef<RuleComponentRowPanel> shown(added);
      added->CallAfter([shown] {
        if (shown && shown->IsShownOnScreen()) shown->FocusLeftHandMenu();
      });
    }
    if (report) {
      // Forms after the insertion point move up by one.
      if (position < m_currentForms.size()) m_currentForms.insert(m_currentForms.begin() + long(position), T());
      SynchronizeWithStateOfThisRow(added, position);
      if (!wasLast) MakeAllVisibleRowsReportState();
    }
  }

  void Private_RemoveRow(RuleComponentRowPanel* row, bool report) {
    const size_t visible = CountVisibleInUseRows();
    if (visible == 1) {
      if (!m_rows.empty() && row == m_rows.front())
        ResetOneRow(row);
      else
        wxLogError("Bad request for row removal.");
    } else {
      const size_t i = IndexOf(row);
      if (i >= m_rows.size()) {
        wxLogError("Bad request to remove unknown row.");
      } else {
        // Hiding the row with the focus would leave the keys nowhere: the focus goes to the same
        // menu of the row after it, or of the row before the last one.
        const bool hadFocus = row->IsDescendant(wxWindow::FindFocus());
        GetSizerForRows()->Detach(row);
        GetSizerForRows()->Add(row, 0, wxEXPAND | wxALL, 0);
        if (hadFocus) m_rows[i + 1 < visible ? i + 1 : i - 1]->GetRowMenuButton()->SetFocus();
        row->Hide();
        if (!m_bulkRowChange) GetSizerForRows()->Layout();
        m_rows.erase(m_rows.begin() + long(i));
        m_rows.push_back(row);
        if (report && i < m_currentForms.size() && i < visible) m_currentForms.erase(m_currentForms.begin() + long(i));
        HideLeadingJoin();
        if (m_outerContainer && !m_bulkRowChange) m_outerContainer->OnPanelRowCountChanged(this);
      }
    }
    if (report) MakeAllVisibleRowsReportState();
  }

  void SynchronizeWithStateOfThisRow(RuleComponentRowPanel* row, size_t i) {
    const size_t n = m_currentForms.size();
    if (i > n) {
      wxLogError("Rows grew by more than one, before the %s panel could catch up.", FriendlyNameTypeOfPanel());
      return;
    }
    if (i == n) m_currentForms.push_back(T());
    row->PlaceRowGUIStateOntoThisForm(m_currentForms[i]);
    if (m_firstRowBaselinePending) {
      if (i == 0) m_committedForms[0] = m_currentForms[0];
      m_firstRowBaselinePending = false;
    }
  }

  void MakeAllVisibleRowsReportState() {
    if (!m_inUse) return;
    const size_t visible = CountVisibleInUseRows();
    for (size_t i = 0; i < visible; ++i) SynchronizeWithStateOfThisRow(m_rows[i], i);
  }

  void InitializeGUIControlsThisRow(RuleComponentRowPanel* row, size_t i) {
    // A form no row has filled in yet (no kind) holds nothing stored: the row shows its defaults.
    if (i < m_currentForms.size() && m_currentForms[i].m_kind == -1)
      row->ResetToDefaultState();
    else if (i < m_currentForms.size())
      row->PlaceFormStateOntoGUI(m_currentForms[i]);
    if (i == 0) row->HideThe_AndOr();
  }

  void RefreshRowSetAtExactlyThisRowCount(size_t count) {
    size_t n = count == 0 ? 1 : count;
    if (n > kMaxVisibleRows) {
      wxLogError("Unable to display %d component rows.", int(n));
      n = kMaxVisibleRows;
    }
    // The surplus forms stay and are stored again on commit; the list only shows twelve.
    m_hiddenSurplusKept = count > kMaxVisibleRows;
    if (m_rows.empty()) return;
    {
      // One layout for the whole change; the callers tell the host once.
      RulesFlagScope bulk(m_bulkRowChange);
      while (CountVisibleInUseRows() > n) Private_RemoveRow(m_rows[CountVisibleInUseRows() - 1], false);
      while (CountVisibleInUseRows() < n) Private_InsertRowFollowing(m_rows[CountVisibleInUseRows() - 1], false, false);
    }
    GetSizerForRows()->Layout();
    if (count != 0) {
      // Rows place their forms in the panel's snapshot; their reports must not rewrite it.
      const bool inUse = m_inUse;
      m_inUse = false;
      for (size_t i = 0; i < n; ++i) InitializeGUIControlsThisRow(m_rows[i], i);
      m_inUse = inUse;
    } else {
      ResetOneRow(m_rows.front());
    }
    m_committedForms = m_currentForms;
    // The rows now show the committed forms; the next report is the user's.
    m_firstRowBaselinePending = false;
  }

  bool m_firstRowBaselinePending = false;
  bool m_loading = false;
  bool m_hiddenSurplusKept = false;
  bool m_bulkRowChange = false;
  bool m_playingDead = false;
  Orvane::OVExperiment* m_experiment = nullptr;
  boost::shared_ptr<const Orvane::RulesSubmenusMadnessHelper> m_menus;
  std::vector<RuleComponentRowPanel*> m_staleRows;
};
