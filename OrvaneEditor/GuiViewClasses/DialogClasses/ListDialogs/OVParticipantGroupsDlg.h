#pragma once
// "Participant Groups": the experiment's groups with New, Edit and Delete, and the "Group
// Editor" of one group (name, note, and which blocks it runs in which order).
#include "OVEditElementBaseDlgT.h"
#include "OVElementsListEditDlg.h"
#include "OVListEditorEvtHandler.h"
#include "FriendToElementDialogs.h"

#include <wx/radiobut.h>

#include <vector>

namespace Orvane {

class OVBlock;
class OVListCtrlCheckableSimple;

class OVParticipantGroupsDlg : public OVElementsListEditDlg {
 public:
  OVParticipantGroupsDlg(wxWindow* parent, OVExperiment* experiment);
  void ShowHelp() override {}
  bool EditItem(int index) override;
  void DeleteItem(unsigned index) override;
};

class OVEditGroupDlg : public OVEditElementBaseDlgT<OVParticipantGroup> {
 public:
  OVEditGroupDlg(wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool isNew, bool keepAdding);
  ~OVEditGroupDlg() override;

  bool GetDialogValues(OVParticipantGroup& group) override;
  void SetDialogValues(OVParticipantGroup& group) override;

  void BlocksFillList();
  void BlocksMoveItemUp(int index);
  void BlocksMoveItemDown(int index);
  void TransferBlockListValues(OVParticipantGroup& group);
  void OnUpdateBlocksList(wxUpdateUIEvent& event);
  void OnUpdateRunBlocksRadio(wxUpdateUIEvent& event);

  OVListCtrlCheckableSimple* GetBlocksList() const { return m_blocksList; }

  class EditorAdapter : public IOrderedListEditor {
   public:
    explicit EditorAdapter(OVEditGroupDlg* dialog) : m_dialog(dialog) {}
    bool EditItem(int) override { return true; }
    void DeleteItem(unsigned) override {}
    void FillList() override { m_dialog->BlocksFillList(); }
    IOVListCtrl* GetList() override { return &m_dialog->m_blocksAdapter; }
    void MoveItemUp(int index) override { m_dialog->BlocksMoveItemUp(index); }
    void MoveItemDown(int index) override { m_dialog->BlocksMoveItemDown(index); }

   protected:
    OVEditGroupDlg* m_dialog;
  };
  class BlocksAdapter : public EditorAdapter {
   public:
    using EditorAdapter::EditorAdapter;
    // Up and Down follow the list: off while the group runs every block.
    bool IsValidItem(unsigned) const override;
  };

 private:
  BlocksAdapter m_adapter{this};
  OVOrderedListEditorEvtHandler* m_handler = nullptr;
  wxRadioButton* m_runAll = nullptr;
  OVListCtrlCheckableSimple* m_blocksList = nullptr;
  IOVListCtrlImplForListCtrl m_blocksAdapter;
  std::vector<OVBlock*> m_order;
};

template <>
bool FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditGroupDlg>(
    wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool create, bool keepAdding, int, int,
    boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper> helper);

// Makes the experiment window's "Participant Groups" and "Tag Sets" commands open their dialogs.
void RegisterListDialogs();

}  // namespace Orvane
