#pragma once
// The rules page of the block and trial editors: the pool of rules of the editor's kind as a
// checkable list (checked: the edited element uses the rule), the gears menu that creates,
// renames, deletes and reorders rules, and the selected rule's criteria and actions edited in
// place. Rule edits are pending until the host's Apply (CommitCurrentEdits) or Cancel
// (RevertPanelToLastCommittedState); meanwhile the pool is disabled.
//
// Embedding: construct with context 2 (block editor) or 4 (trial editor);
// SetCallbackForRuleLinkMutation; SetOuterContainer (told "Changes made apply to all ..." when
// edits begin); ResetPanelWithNewElement each time an element is shown; OnPseudoDestroy when the
// editor is hidden for reuse.
#include <memory>
#include <vector>

#include <boost/function.hpp>

#include <wx/panel.h>
#include <wx/scrolwin.h>

#include "RulesRowsPanels.h"

class DropdownButton;
class SheetDialogObjectNameOrRename;
class wxHyperlinkCtrl;
class wxListEvent;
class wxHyperlinkEvent;
class wxStaticText;
namespace Orvane {
class OVListCtrlCheckableSimple;
class OVRule;
class Interface_UsesRules;
}  // namespace Orvane
namespace Tavrel {
class TavrelChoiceBookWithHiddenCtrl;
}

class RulesPanel : public wxPanel, public Interface_OuterContainerForExpressions {
 public:
  enum { ID_POOL_LIST = 10079, ID_GEARS = 10080, ID_NEGATION_LINK = 10088 };

  static wxString ARE_MET_TEXT() { return CriteriaExpressionPanel::ARE_MET_TEXT(); }
  static wxString ARE_NOT_MET_TEXT() { return CriteriaExpressionPanel::ARE_NOT_MET_TEXT(); }

  RulesPanel(Orvane::Interface_MasterOVObjectEditor* editor, int context, wxWindow* parent, int id = wxID_ANY,
             const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
             long style = wxTAB_TRAVERSAL | wxNO_BORDER);

  void SetCallbackForRuleLinkMutation(boost::function<void(Orvane::OVRule*, bool)> callback) {
    m_linkCallback = callback;
  }
  void SetOuterContainer(Interface_OuterContainerForExpressions* outer) { m_outerContainer = outer; }
  void ResetPanelWithNewElement(Orvane::Interface_UsesRules* element);
  // Stores the selected rule's criteria and actions together, or nothing: false with the reason
  // (also logged) when a row cannot be stored, and the edits stay pending.
  bool CommitCurrentEdits(wxString* reason = nullptr);
  void RevertPanelToLastCommittedState();
  void OnPseudoDestroy();
  bool EditsArePending() const { return m_editsPending; }

  void OnPanelRowCountChanged(wxWindow* panel) override;
  void OnEntryIntoDirtyState_EditsHaveBegun(wxString text) override;

  // The gears menu's items, as the user chooses them.
  void ChooseGearsItem(int itemId);
  void RuleWasClicked(long row, bool checked);
  void RuleWasDoubleClicked(long row);
  void UpdateDynamicTextIfNecessary();

  Orvane::OVListCtrlCheckableSimple* GetPoolList() const { return m_poolList; }
  DropdownButton* GetGearsButton() const { return m_gearsButton; }
  wxStaticText* GetUsageText() const { return m_usageText; }
  wxHyperlinkCtrl* GetNegationLink() const { return m_negationLink; }
  CriteriaExpressionPanel* GetCriteriaPanel() const { return m_criteriaPanel; }
  PanelForActionsRows* GetActionsPanel() const { return m_actionsPanel; }
  SheetDialogObjectNameOrRename* GetNameSheet() const { return m_nameSheet; }
  const std::vector<Orvane::OVRule*>& PoolRules() const { return m_poolRules; }
  int CreateItemId() const { return m_createId; }
  int DeleteItemId() const { return m_deleteId; }
  int RenameItemId() const { return m_renameId; }
  int MoveUpItemId() const { return m_moveUpId; }
  int MoveDownItemId() const { return m_moveDownId; }
  int AttachItemId() const { return m_attachId; }
  int UsageCount(const Orvane::OVRule& rule) const;

 private:
  // Apply without the message: false, with the reason, when the rows cannot be stored.
  bool StoreShownRowsInSelectedRule(wxString& problem);
  wxString UsageTextFor(const Orvane::OVRule& rule) const;
  void ShowUsageText(const wxString& text);
  void CreateControls();
  void PopulatePoolOfRulesList();
  void DynamicallyAdjustPoolEditMenuItems();
  void LoadRuleIntoSubpanels(Orvane::OVRule* rule);
  void MoveRuleWithinTheList(bool down);
  void OnLinkRuleToMultipleParents();
  void SortSelfOutAfterLinkingRuleToMultipleParents();
  void DeleteThisRule(Orvane::OVRule* rule);
  void OnNewRuleNameOK();
  void OnRenameRuleOK();
  void EnsureNameSheet();
  void SelectRow(long row);
  void EnablePool(bool enable);
  // False, after saying why, when the experiment is locked.
  bool RefuseWhenLocked() const;
  void MarkModified();
  Orvane::OVRule* SelectedRule() const;
  Orvane::OVExperiment* Experiment() const;
  Orvane::Interface_UsesRules* TempCopy() const;

  void OnIdle(wxIdleEvent& event);
  void WatchHeadingsStyle();
  static bool IsHeading(const wxWindow* child);
  void MeasureHeadingsAgain();
  void OnSelChange(wxListEvent& event);
  void OnItemChecked(wxListEvent& event);
  void OnItemActivated(wxListEvent& event);
  void OnGearsMenuSelection(wxCommandEvent& event);
  void OnClickExprMetHyperlink(wxHyperlinkEvent& event);

  Orvane::Interface_MasterOVObjectEditor* m_editor;
  int m_context;
  std::vector<Orvane::OVRule*> m_poolRules;
  int m_lastShownRuleId = -1;
  bool m_reloadPending = false;
  int m_createId = -99, m_deleteId = -99, m_renameId = -99, m_moveUpId = -99, m_moveDownId = -99, m_attachId = -99;
  boost::function<void(Orvane::OVRule*, bool)> m_linkCallback;
  Interface_OuterContainerForExpressions* m_outerContainer = nullptr;
  bool m_lastHadSelection = false;
  bool m_idleRefreshPending = true;
  std::shared_ptr<bool> m_headingsRestyled = std::make_shared<bool>(true);
  bool m_anyRuleLoaded = false;
  Orvane::OVRule* m_lastLoadedRule = nullptr;
  bool m_editsPending = false;
  bool m_fillingPool = false;
  SheetDialogObjectNameOrRename* m_nameSheet = nullptr;

  Tavrel::TavrelChoiceBookWithHiddenCtrl* m_poolBook = nullptr;
  Orvane::OVListCtrlCheckableSimple* m_poolList = nullptr;
  wxStaticText* m_usageText = nullptr;
  DropdownButton* m_gearsButton = nullptr;
  wxScrolled<wxPanel>* m_scrolled = nullptr;
  wxHyperlinkCtrl* m_negationLink = nullptr;
  CriteriaExpressionPanel* m_criteriaPanel = nullptr;
  PanelForActionsRows* m_actionsPanel = nullptr;

  wxDECLARE_EVENT_TABLE();
};
