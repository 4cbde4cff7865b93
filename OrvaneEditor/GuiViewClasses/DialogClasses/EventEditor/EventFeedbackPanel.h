#pragma once
// The event editor's "Feedback" page: conditions (the response is correct, too slow, a given
// response, ...) switched on with a check box, kept in an order the user can change, each with
// the actions that run when it holds. It works on the editor's working copy of the event; the
// editor writes that copy back on OK, so Cancel drops every change made here.
#include <wx/panel.h>

#include <vector>

#include "RulesRowsPanels.h"

class wxBitmapButton;
class wxBoxSizer;
class wxCheckBox;
class wxCheckListBox;
class wxScrolledWindow;
class wxStaticText;
class wxTextCtrl;

namespace Tavrel {
class TavrelChoiceBookWithHiddenCtrl;
}

namespace Orvane {

class OVEditEventDlg;
class OVEvent;
class OVExperiment;
class OVFeedback;
class OVFeedbackSet;

// One condition the page offers.
struct MasterConditionListItem {
  wxString m_label = "Missing condition name";
  int m_conditionType = -1;
  int m_responseId = -1;
  bool m_enabled = false;
};

// The first action among a feedback set's that names no existing target ("Present event" with no
// event chosen, or one deleted since): what is missing, in words for the user, and the condition
// and response of its feedback. An empty message when every action is complete.
struct IncompleteFeedbackAction {
  wxString message;
  int condition = -1;
  int responseId = -1;
};
IncompleteFeedbackAction FindIncompleteFeedbackAction(const OVExperiment& experiment, const OVFeedbackSet& set);

class EventFeedbackPanel : public wxPanel, public Interface_OuterContainerForExpressions {
 public:
  EventFeedbackPanel(OVEditEventDlg* dialog, OVExperiment* experiment, wxWindow* parent, wxWindowID id = 10013,
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(100, 80),
                     long style = wxTAB_TRAVERSAL, bool inSteps = false);
  // Made in steps (by an editor made only to measure, answering the user in between): the
  // conditions and their states first, then the action rows' area, then the panel is filled.
  void MakeActionsArea();
  void FinishMaking();

  // Rebuilds the condition list from the experiment's responses and the event's feedbacks.
  void PopulateControls();
  void OnFocused() { PopulateControls(); }
  void SetExperiment(OVExperiment* experiment) { m_experiment = experiment; }

  // Interface_OuterContainerForExpressions
  void OnPanelRowCountChanged(wxWindow*) override { m_rowCountChanged = true; }
  void OnSubpanelReportingAnyMinisculeChangeToAnyRow() override { m_rowChangeReported = true; }
  void OnEntryIntoDirtyState_EditsHaveBegun(wxString) override {}

  // Writes pending action rows into the selected feedback (what idle time does).
  void IfPossibleCommitActionListToSelectedFeedback(int row);
  // Edits not yet written at idle time (OK pressed right after a change) go in now.
  void CommitPendingActionRows();
  // Selects the listed row of the feedback for (condition, response id) and shows its actions;
  // false when the list has no such row.
  bool SelectCondition(int condition, int responseId);

  // For tests and the editor.
  wxCheckListBox* GetConditionList() const { return m_conditionList; }
  PanelForActionsRows* GetActionRows() const { return m_actionRows; }
  wxTextCtrl* GetTimingText() const { return m_timingText; }
  wxCheckBox* GetHideUnusedBox() const { return m_hideUnusedBox; }
  wxWindow* GetDelayedActionsNotice() const { return m_delayedActionsNotice; }
  wxBitmapButton* GetMoveUpButton() const { return m_moveUpButton; }
  wxBitmapButton* GetMoveDownButton() const { return m_moveDownButton; }
  int GetStatePage() const;
  int GetReorderPage() const;
  int GetParameterPage() const;
  const std::vector<MasterConditionListItem>& GetMasterItems() const { return m_masterItems; }
  bool RowsPlayingDead() const { return m_rowsPlayingDead; }
  bool SelectedFeedbackIsReadOnly() const { return m_readOnlyActions; }

  // Handlers (public so tests drive them as the controls do).
  void OnSelectCondition(wxCommandEvent& event);
  void OnClickConditionCheckbox(wxCommandEvent& event);
  void OnConditionListKey(wxKeyEvent& event);
  void OnConditionUp(wxCommandEvent& event);
  void OnConditionDown(wxCommandEvent& event);
  void OnClickedHideUnusedBox(wxCommandEvent& event);
  void OnTimingValueChange(wxCommandEvent& event);

 private:
  void StoreDefaultAction(OVFeedback& feedback);
  void CreateUpperControls();
  wxWindow* CreateStatePages(wxWindow* parent);
  wxWindow* CreateActionsArea(wxWindow* parent);
  OVEvent* Event() const;
  OVFeedbackSet* Set() const;
  MasterConditionListItem* ItemOfRow(int row) const;
  OVFeedback* FeedbackOf(const MasterConditionListItem* item) const;
  int GetControlIndexOfMasterListItem(const MasterConditionListItem* item) const;
  bool EventEndsAfterTimeLimit() const;
  void RefreshConditionsControl(const MasterConditionListItem* item);
  void ManageConditionTypeChoice(int condition, OVFeedback* feedback);
  void PlayDeadRows();
  void OnMoveCondition(int delta);
  OVFeedback* CommitTimingValueToFeedback();
  void OnUpdateReorderButtons(wxUpdateUIEvent& event);
  void OnIdle(wxIdleEvent& event);

  OVEditEventDlg* m_eventDialog;
  OVExperiment* m_experiment;
  std::vector<MasterConditionListItem> m_masterItems;
  int m_selectedIndex = -1;
  bool m_rowsPlayingDead = true;
  bool m_rowCountChanged = false;
  bool m_rowChangeReported = false;
  bool m_readOnlyActions = false;  // the selected feedback's stored actions could not be read

  wxCheckListBox* m_conditionList = nullptr;
  Tavrel::TavrelChoiceBookWithHiddenCtrl* m_feedbackStateBook = nullptr;
  Tavrel::TavrelChoiceBookWithHiddenCtrl* m_reorderBook = nullptr;
  Tavrel::TavrelChoiceBookWithHiddenCtrl* m_parameterBook = nullptr;
  wxBitmapButton* m_moveUpButton = nullptr;
  wxBitmapButton* m_moveDownButton = nullptr;
  wxSizer* m_timingRowSizer = nullptr;
  wxStaticText* m_timingLabel = nullptr;
  wxTextCtrl* m_timingText = nullptr;
  wxStaticText* m_timeLimitWarning = nullptr;
  wxCheckBox* m_hideUnusedBox = nullptr;
  wxPanel* m_delayedActionsNotice = nullptr;
  wxScrolledWindow* m_actionsScroller = nullptr;
  wxBoxSizer* m_actionsSizer = nullptr;
  PanelForActionsRows* m_actionRows = nullptr;
  bool m_made = false;
};

}  // namespace Orvane
