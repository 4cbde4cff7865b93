/*
 * Connects the group and tag-set dialogs to their menu commands and implements the group list and
 * the editor of one group. In the editor, m_order holds the blocks in display order while the
 * check marks live in the list control, and row i always stands for m_order[i]. A move saves the
 * check marks to the working copy and swaps two entries of m_order; BlocksFillList then draws the
 * rows from both. GetDialogValues finally turns the radio buttons and the checked rows into the
 * group's own block list, whose order is the row order.
 */
#include "OVParticipantGroupsDlg.h"

#include "ElementEditorLauncher.h"
#include "ExperimentDialogs.h"
#include "OVTagSetDialogs.h"
#include "MainMenuCommandIds.h"
#include "OVListCtrlCheckableSimple.h"

#include <wx/msgdlg.h>

#include <algorithm>

namespace Orvane {

std::map<int, int>& ElementEditorTabMemory() {
  static std::map<int, int> pages;
  return pages;
}

void RegisterListDialogs() {
  // "Done" ends the dialog with wxID_CANCEL: every change has marked the experiment already.
  ExperimentDialogs::RegisterAction(ID_PARTICIPANT_GROUPS, [](wxWindow* parent, OVExperiment* experiment) {
    if (!experiment) return;
    // The dialog can live on the stack because ShowModal returns only after it has closed.
    OVParticipantGroupsDlg dialog(parent, experiment);
    dialog.ShowModal();
  });
  ExperimentDialogs::RegisterAction(ID_TAG_SETS, [](wxWindow* parent, OVExperiment* experiment) {
    if (!experiment) return;
    OVManageAllTagSetsDlg dialog(parent, experiment);
    dialog.ShowModal();
  });
}

template <>
bool FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditGroupDlg>(
    wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool create, bool keepAdding, int, int,
    boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper>) {
  // The two int parameters and the response window helper are not used for groups.
  return LaunchElementEditor<OVEditGroupDlg>(parent, experiment, listWindow, create, keepAdding);
}

// --- the groups list ----------------------------------------------------------------------

OVParticipantGroupsDlg::OVParticipantGroupsDlg(wxWindow* parent, OVExperiment* experiment)
    : OVElementsListEditDlg(parent, experiment, _("Participant Groups"),
                            _("You can create different groups of participants, e.g. to decide\nwhich blocks get "
                              "presented or to obtain per-group randomization."),
                            OVParticipantGroupType, "dlg_edit_list") {}

void OVParticipantGroupsDlg::DeleteItem(unsigned index) {
  // Only the count matters here: with two groups either can go, with one the notice appears and
  // the base deletion never runs.
  if (m_list.GetCount() == 1) {
    ListDialogNoticeHook()(this, _("A Orvane experiment needs at least one participant group."),
                           _("You cannot delete the last group."));
    return;
  }
  OVElementsListEditDlg::DeleteItem(index);
}

bool OVParticipantGroupsDlg::EditItem(int index) {
  // Index -1 asks for a new group. When the launcher returns false, the base EditItem is skipped
  // and the experiment is not marked as changed.
  if (!FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditGroupDlg>(
          this, m_pExperiment, m_listView, index == -1, false, -1, 0, {}))
    return false;
  return OVElementsListEditDlg::EditItem(index);
}

// --- the group editor ---------------------------------------------------------------------

bool OVEditGroupDlg::BlocksAdapter::IsValidItem(unsigned) const {
  return m_dialog->m_blocksList && m_dialog->m_blocksList->IsEnabled();
}

OVEditGroupDlg::OVEditGroupDlg(wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool isNew,
                               bool keepAdding)
    : OVEditElementBaseDlgT<OVParticipantGroup>(parent, experiment, "dlg_edit_participant_group", listWindow, isNew,
                                                keepAdding) {
  if (isNew) m_selection = -1;  // a new group goes at the end
  // The handler keeps working through m_adapter, a member of this dialog, so the destructor
  // removes it before the members are destroyed.
  PushEventHandler(m_handler = new OVOrderedListEditorEvtHandler(&m_adapter));
  m_runAll = dynamic_cast<wxRadioButton*>(FindWindow(XRCID("ID_RADIO_RUNALLBLOCKS")));
  m_blocksList = dynamic_cast<OVListCtrlCheckableSimple*>(FindWindow(XRCID("ID_LISTBLOCKS")));
  if (m_blocksList) m_blocksList->InitColumns();
  m_blocksAdapter.SetListCtrl(m_blocksList);
  // Without a simple list view behind the dialog, the two buttons ID_OK_PREV and ID_OK_NEXT are
  // hidden.
  if (!m_listAdapter || !dynamic_cast<OVSimpleListView*>(m_listAdapter->GetWnd())) {
    ShowControl(XRCID("ID_OK_PREV"), false);
    ShowControl(XRCID("ID_OK_NEXT"), false);
  }
  Bind(wxEVT_UPDATE_UI, &OVEditGroupDlg::OnUpdateBlocksList, this, XRCID("ID_LISTBLOCKS"));
  Bind(wxEVT_UPDATE_UI, &OVEditGroupDlg::OnUpdateRunBlocksRadio, this, XRCID("ID_RADIO_RUNSOMEBLOCKS"));
}

OVEditGroupDlg::~OVEditGroupDlg() {
  RemoveEventHandler(m_handler);
  delete m_handler;
}

void OVEditGroupDlg::SetDialogValues(OVParticipantGroup& group) {
  // An empty m_order makes the next BlocksFillList rebuild the order from this group; otherwise
  // the order of a group shown earlier would remain.
  m_order.clear();
  if (m_runAll && group.m_usesAllBlocks)
    m_runAll->SetValue(true);
  else if (auto* some = dynamic_cast<wxRadioButton*>(FindWindow(XRCID("ID_RADIO_RUNSOMEBLOCKS"))))
    some->SetValue(true);
  OVEditElementBaseDlgT<OVParticipantGroup>::SetDialogValues(group);
  m_handler->ReInit();
}

bool OVEditGroupDlg::GetDialogValues(OVParticipantGroup& group) {
  group.m_usesAllBlocks = m_runAll && m_runAll->GetValue();
  // A group that runs all blocks stores no block list; the rows count only in the other mode.
  if (group.m_usesAllBlocks)
    group.ClearAllUsedBlocks();
  else
    TransferBlockListValues(group);
  return OVEditElementBaseDlgT<OVParticipantGroup>::GetDialogValues(group);
}

void OVEditGroupDlg::BlocksFillList() {
  OVParticipantGroup& group = WorkingCopy();
  // Remembered before m_order is filled, since the check marks below depend on whether this call
  // built the order.
  const bool rebuilt = m_order.empty();
  if (rebuilt) {
    // Used blocks come first in the group's order, then the rest in the experiment's order. With
    // blocks A, B, C and a group using C and A, the rows become C, A, B. An id without a block is
    // skipped.
    const OVUsedElements& used = group.GetBlocksUsedByTheGroup();
    for (unsigned i = 0; i < used.GetCount(); ++i)
      if (auto* block = m_pExperiment->GetElement<OVBlock>(used.GetID(static_cast<int>(i)))) m_order.push_back(block);
    const OVElementsList& blocks = *m_pExperiment->GetElementsList(OVBlockType);
    for (unsigned i = 0; i < blocks.Size(); ++i) {
      auto* block = static_cast<OVBlock*>(blocks[i]);
      if (std::find(m_order.begin(), m_order.end(), block) == m_order.end()) m_order.push_back(block);
    }
  }
  if (!m_blocksList) return;
  m_blocksList->Clear();
  for (OVBlock* block : m_order) {
    const long row = m_blocksList->Append(block->GetName());
    // For a group that runs all blocks, the first fill checks every row. Later fills read the
    // marks from the working copy alone, so a box the user has cleared stays cleared.
    m_blocksList->Check(row,
                        group.ContainsBlockMatchingThisID(block->GetElementID()) || (rebuilt && group.m_usesAllBlocks));
  }
}

void OVEditGroupDlg::TransferBlockListValues(OVParticipantGroup& group) {
  // The list is emptied and added again in row order, which is how a changed order reaches the
  // group. The loop stops at the shorter of rows and m_order.
  group.ClearAllUsedBlocks();
  if (!m_blocksList) return;
  for (int row = 0; row < m_blocksList->GetCount() && row < static_cast<int>(m_order.size()); ++row)
    if (m_blocksList->IsChecked(row)) group.AddUsedBlock(m_order[row]);
}

void OVEditGroupDlg::BlocksMoveItemUp(int index) {
  TransferBlockListValues(WorkingCopy());  // the check marks must survive the refill
  // With A, B, C, index 2 gives A, C, B; index 0 has nothing above it and changes nothing.
  if (index > 0 && index < static_cast<int>(m_order.size())) std::swap(m_order[index], m_order[index - 1]);
}

void OVEditGroupDlg::BlocksMoveItemDown(int index) {
  TransferBlockListValues(WorkingCopy());
  // The test on index + 1 keeps the last row from being swapped with an entry past the end.
  if (index >= 0 && index + 1 < static_cast<int>(m_order.size())) std::swap(m_order[index], m_order[index + 1]);
}

// BlocksAdapter::IsValidItem reads the enabled state set here, so the move commands follow the
// same radio button.
void OVEditGroupDlg::OnUpdateBlocksList(wxUpdateUIEvent& event) { event.Enable(!(m_runAll && m_runAll->GetValue())); }

void OVEditGroupDlg::OnUpdateRunBlocksRadio(wxUpdateUIEvent& event) {
  // Choosing individual blocks makes sense only when the list has at least one row.
  event.Enable(m_blocksList && m_blocksList->GetCount() > 0);
}

}  // namespace Orvane
