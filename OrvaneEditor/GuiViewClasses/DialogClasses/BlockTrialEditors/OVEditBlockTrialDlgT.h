#pragma once
// What the block and trial editors share: the "When to Present" page (always, or only when a list
// of criteria is met), the "Rules" page, the button bar that turns into the rule-editing bar while
// a rule is being changed, the heading's strip getters, and the one hidden instance each editor is
// (built when an experiment window opens, re-targeted for every edit, parked in between).
#include "BTEDlgHeadingPanelWithNote.h"
#include "BlockTrialEditorParts.h"
#include "FriendToElementDialogs.h"
#include "OVCore/RulesStoredForms.h"
#include "OVEditElementBaseDlgNoXRCT.h"
#include "RulesPanel.h"
#include "RulesRowsPanels.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"
#include "WindowModalSheet.h"

#include <wx/hyperlink.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/stattext.h>

namespace Orvane {

template <class T>
class OVEditBlockTrialDlgT : public OVEditElementBaseDlgNoXRCT<T>, public Interface_OuterContainerForExpressions {
  using Base = OVEditElementBaseDlgNoXRCT<T>;

 public:
  OVEditBlockTrialDlgT(OVExperiment* experiment, wxWindow* listWindow, bool isNew, bool keepAdding,
                       const BlockTrialLayout& layout)
      : Base(experiment, listWindow, isNew, keepAdding), m_layout(layout) {}

  // One instance per editor class: a null experiment only answers the instance there is; otherwise
  // it is built hidden on first use and re-targeted for every real edit.
  template <class D>
  static Base* SingleInstance(D*& instance, OVExperiment* experiment, wxWindow* listWindow, bool isNew, bool keepAdding,
                              bool preBuildOnly) {
    if (!experiment) return instance;
    if (!instance) {
      instance = new D(nullptr, experiment, listWindow, isNew, keepAdding, preBuildOnly);
      if (preBuildOnly) instance->SimulateDestruction();
    } else if (!preBuildOnly) {
      instance->SimulateRepeatOfConstructor(experiment, listWindow, isNew, keepAdding);
    }
    return instance;
  }

  // Installs how the experiment window runs the editor D (its one instance re-targeted for each
  // edit, parked after it) and how that instance is built hidden and destroyed. Once per class.
  template <class D>
  static void RegisterSingleEditor(int elementType, D*& instance) {
    static bool registered = false;
    if (registered) return;
    registered = true;
    FriendToElementDialogs::SetEditorRunner(
        elementType,
        [&instance](wxWindow*, OVExperiment* experiment, wxWindow* listWindow, bool create, bool keepAdding) {
          Base* editor = SingleInstance(instance, experiment, listWindow, create, keepAdding, false);
          if (!editor) return false;
          // Escape before the last opening was on the screen may have left it counted as shown.
          Tavrel::ForgetShowingThatNeverHappened(editor);
          editor->InitDialog();
          const bool committed = editor->ShowModal() == wxID_OK;
          editor->SimulateDestruction();
          return committed;
        });
    FriendToElementDialogs::AddSingleEditor(
        [&instance](OVExperiment* experiment, wxWindow* listWindow) {
          SingleInstance(instance, experiment, listWindow, true, false, true);
        },
        [&instance] {
          if (instance) instance->Destroy();
          instance = nullptr;
        });
  }

  void OnChangeWhenToRun_BLK_TRL(wxCommandEvent&) {
    if (m_parts.radioAlways->GetValue()) {
      m_parts.criteriaPanel->PlayDead(true);
      return;
    }
    if (!m_parts.radioCriteria->GetValue())
      wxLogError("Neither of the two expected values for when-to-run were detected.");
    m_parts.criteriaPanel->PlayDead(false);
  }

  void OnClickWTPHyperlink_BLK_TRL(wxHyperlinkEvent&) {
    if (this->DialogIsLocked()) return;
    m_parts.criteriaPanel->OnClickHyperlink();
    m_parts.radioCriteria->SetValue(true);
    wxCommandEvent none;
    OnChangeWhenToRun_BLK_TRL(none);
  }

  void OnEntryIntoDirtyState_EditsHaveBegun(wxString text) override {
    m_parts.ruleEditingLabel->SetLabel(text);
    m_parts.ruleBarSizer->Layout();
    m_parts.buttonBarBook->SetSelection(1);
    this->m_buttonOK->Enable(false);
    m_parts.buttonApply->Enable(true);
    m_parts.buttonApply->SetDefault();
  }

  void MakeDialogBeUsingTheNormalOKPanel_BLK_TRL() {
    m_parts.buttonBarBook->SetSelection(0);
    m_parts.buttonApply->Enable(false);
    this->m_buttonOK->Enable(this->SubmissionShouldBeAllowed());
    this->m_buttonOK->SetDefault();
  }

  // A refused Apply (a row that cannot be stored) has said why; the bar stays until it is mended
  // or cancelled.
  void OnApplyRuleEdits_BLK_TRL(wxCommandEvent& event) {
    event.Skip();
    if (m_parts.rulesPanel->CommitCurrentEdits()) MakeDialogBeUsingTheNormalOKPanel_BLK_TRL();
  }

  void OnCancelRuleEdits_BLK_TRL(wxCommandEvent& event) {
    event.Skip();
    MakeDialogBeUsingTheNormalOKPanel_BLK_TRL();
    m_parts.rulesPanel->RevertPanelToLastCommittedState();
  }

  void OnPanelRowCountChanged(wxWindow* panel) override {
    if (panel != m_parts.criteriaPanel) return;
    m_parts.scrollSizer->Layout();
    m_parts.criteriaScroll->FitInside();
  }

  wxString SetNumChildrenFunctor_BLK_TRL() const {
    const T* temp = this->TheTemp();
    return temp ? wxString::Format("%d", int(UsedChildCount(*temp))) : wxString();
  }
  wxString SetNumRulesFunctor_BLK_TRL() const {
    const T* temp = this->TheTemp();
    return temp ? wxString::Format("%d", int(temp->GetNumberOfUsedRules())) : wxString();
  }

  void DoInitialSetup() override {
    if (T* temp = this->TheTemp()) m_parts.heading->InitialHeadingSetup(temp->GetName(), temp->GetNote());
  }

  // Parking: back to the OK bar, rule edits dropped, the criteria panel empty.
  void OnPseudoDestroy() override {
    MakeDialogBeUsingTheNormalOKPanel_BLK_TRL();
    m_parts.rulesPanel->OnPseudoDestroy();
    CriteriaExpressionPanel* criteria = m_parts.criteriaPanel;
    if (criteria->m_inUse) {
      criteria->m_dirtyStateReported = false;
      criteria->RevertAll();
    }
    criteria->GotoNullState();
    m_storedCondition.clear();
    m_conditionUnreadable = false;
  }

  const BlockTrialParts& Parts() const { return m_parts; }

  // The toolkit's dialog initialises itself again once it is shown: an editor filled for this edit
  // while hidden, as the experiment window does just before showing it, is not filled twice.
  bool Show(bool show = true) override {
    if (!show || !FilledForShowing()) {
      m_filledWhileHidden = nullptr;
      return Base::Show(show);
    }
    m_keepFilling = true;
    const bool shown = Base::Show(show);
    m_keepFilling = false;
    m_filledWhileHidden = nullptr;
    // The fill's focus on the name takes only in a shown window.
    if (this->m_textName) {
      this->m_textName->SelectAll();
      this->m_textName->SetFocus();
    }
    return shown;
  }

  bool TransferDataToWindow() override {
    if (m_keepFilling) return true;
    const bool done = Base::TransferDataToWindow();
    m_filledWhileHidden = this->IsShown() ? nullptr : this->m_pimpl.get();
    return done;
  }

 protected:
  static unsigned UsedChildCount(const OVBlock& block) { return block.GetNumberOfUsedTrials(); }
  static unsigned UsedChildCount(const OVTrial& trial) { return trial.GetNumberOfUsedEvents(); }

  // Builds the shared pages and the button bar, and hands the template its controls.
  void AdoptSharedParts(const BlockTrialParts& parts) {
    m_parts = parts;
    this->m_textName = parts.heading->GetNameField();
    this->m_notebook = parts.notebook;
    this->m_buttonOK = parts.buttonOK;
    this->m_buttonCancel = parts.buttonCancel;
    this->m_buttonNext = parts.buttonNext;
    this->m_buttonPrev = parts.buttonPrev;
    this->m_sizerButtons = parts.okBarSizer;
    m_parts.rulesPanel->SetCallbackForRuleLinkMutation(
        [this](OVRule* rule, bool link) { this->EditOriginalObjectLinkToRule(rule, link); });
    m_parts.rulesPanel->SetOuterContainer(this);
    m_parts.criteriaPanel->m_outerContainer = this;
    m_parts.heading->SetNumChildrenFunctor([this] { return SetNumChildrenFunctor_BLK_TRL(); });
    m_parts.heading->SetNumRulesFunctor([this] { return SetNumRulesFunctor_BLK_TRL(); });
    this->Bind(wxEVT_RADIOBUTTON, &OVEditBlockTrialDlgT::OnChangeWhenToRun_BLK_TRL, this, m_layout.alwaysId);
    this->Bind(wxEVT_RADIOBUTTON, &OVEditBlockTrialDlgT::OnChangeWhenToRun_BLK_TRL, this, m_layout.criteriaId);
    this->Bind(wxEVT_HYPERLINK, &OVEditBlockTrialDlgT::OnClickWTPHyperlink_BLK_TRL, this, m_layout.linkId);
    this->Bind(wxEVT_BUTTON, &OVEditBlockTrialDlgT::OnCancelRuleEdits_BLK_TRL, this, m_layout.cancelRulesId);
    this->Bind(wxEVT_BUTTON, &OVEditBlockTrialDlgT::OnApplyRuleEdits_BLK_TRL, this, m_layout.applyId);
    this->BindSharedButtons();
  }

  // The presentation condition and the rules pool of the element being shown.
  void FillWhenToPresentAndRules(T& element) {
    OVExperiment* experiment = this->TheExperiment();
    m_storedCondition = element.GetWhenToPresentData();
    m_conditionUnreadable = false;
    boost::shared_ptr<MetaTFPredicate> condition;
    if (!m_storedCondition.empty()) {
      condition.reset(new MetaTFPredicate);
      wxString problem;
      // A condition this version cannot read (a newer one) is kept as stored unless replaced.
      if (MetaTFPredicate::Decode(m_storedCondition, *condition, problem) != RulesBytesStatus::Ok) {
        condition.reset();
        m_conditionUnreadable = true;
      }
    }
    m_parts.criteriaPanel->RepopulateAllExperimentElements(experiment);
    m_parts.criteriaPanel->SetMetaPredicate(condition, experiment, m_parts.negationLink, m_parts.criteriaRowSizer);
    const bool conditional = condition || m_conditionUnreadable;
    m_parts.radioCriteria->SetValue(conditional);
    m_parts.radioAlways->SetValue(!conditional);
    m_loadedAsConditional = conditional;
    m_parts.rulesPanel->ResetPanelWithNewElement(&element);
  }

  void FinishFilling() {
    wxCommandEvent none;
    OnChangeWhenToRun_BLK_TRL(none);
    this->Layout();
  }

  // The condition the element gets at OK, or false with the reason when its rows cannot be
  // stored. Nothing is written here, so a refused OK changes nothing.
  bool ConditionToStore(const wxString& contextFormat, const wxString& name, std::vector<uint8_t>& bytes) {
    if (m_parts.radioAlways->GetValue()) {
      bytes.clear();
      return true;
    }
    CriteriaExpressionPanel* criteria = m_parts.criteriaPanel;
    if (m_conditionUnreadable && m_loadedAsConditional && !criteria->IsDirty()) {
      bytes = m_storedCondition;
      return true;
    }
    wxString error;
    boost::shared_ptr<MetaTFPredicate> condition =
        criteria->GetMetaPredicate(this->TheExperiment(), wxString::Format(contextFormat, name), &error);
    if (!condition) {
      wxLogError("%s", error);
      return false;
    }
    bytes = condition->Encode();
    return true;
  }

  // The shared writing steps, once every value has been found storable.
  void WriteNoteAndCondition(T& element, const std::vector<uint8_t>& condition) {
    if (m_parts.buttonBarBook->GetSelection() == 1) wxLogError("Window is closing prematurely.");
    WriteNote(element);
    m_parts.criteriaPanel->m_dirtyStateReported = false;
    m_parts.criteriaPanel->CommitAll();
    element.SetWhenToPresentData(condition);
  }

  void WriteNote(OVBlock& block) { m_parts.heading->UsePanelStateToMutateActualGivenBlock(block); }
  void WriteNote(OVTrial& trial) { m_parts.heading->UsePanelStateToMutateActualGivenTrial(trial); }

  BlockTrialLayout m_layout;
  BlockTrialParts m_parts;
  std::vector<uint8_t> m_storedCondition;
  bool m_conditionUnreadable = false;
  bool m_loadedAsConditional = false;

 private:
  // Re-targeting makes a new edit record, so a fill for an earlier edit never counts.
  bool FilledForShowing() const { return m_filledWhileHidden && m_filledWhileHidden == this->m_pimpl.get(); }

  const void* m_filledWhileHidden = nullptr;  // the edit the hidden editor was last filled for
  bool m_keepFilling = false;                 // the fields hold the edit while the toolkit shows it
};

}  // namespace Orvane
