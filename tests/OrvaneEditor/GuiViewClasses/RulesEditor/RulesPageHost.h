/*
 * Stands in for a trial editor around a RulesPanel and answers the panel's questions about the
 * experiment and the trial. The constructor builds the panel and passes itself on as parent
 * window, editor and outer container. From then on the panel calls back into the overrides, and
 * the public members keep what it reported for a test to read.
 */
#pragma once
// A trial editor as its rules page sees it, editing one trial of the experiment in place: for
// the rules page's tests and its benchmark.
#include <wx/dialog.h>
#include <wx/sizer.h>

#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "RulesPanel.h"

class RulesPageHost : public wxDialog,
                      public Orvane::Interface_MasterOVObjectEditor,
                      public Interface_OuterContainerForExpressions {
 public:
  RulesPageHost(Orvane::OVExperiment* x, Orvane::OVTrial* trial)
      : wxDialog(nullptr, wxID_ANY, "Trial editor"), m_x(x), m_trial(trial) {
    SetSizer(new wxBoxSizer(wxVERTICAL));
    rules = new RulesPanel(this, Orvane::kContextTrialRules, this);
    rules->SetOuterContainer(this);
    rules->SetCallbackForRuleLinkMutation([this](Orvane::OVRule*, bool) { ++linkCalls; });
    GetSizer()->Add(rules, 1, wxEXPAND | wxALL, 4);
    SetSize(900, 650);
  }
  bool IsNewObject() override { return false; }
  Orvane::OVExperiment* TheExperiment() override { return m_x; }
  Orvane::OVElement* TheTempObject() override { return m_trial; }
  // Temporary and original object are the same trial, so there is no copy to merge back.
  Orvane::OVElement* TheOriginalObject() override { return m_trial; }
  Orvane::IOVListCtrl* TheListCtrl() override { return nullptr; }
  Orvane::Interface_UsesRules* TempCopyObjectUsingRules() override { return m_trial; }
  bool IsCurrentlyInteractingWithUser() override { return IsShown(); }
  bool DialogIsLocked() override { return m_x->IsLocked(); }
  void OnPanelRowCountChanged(wxWindow*) override {}
  void OnEntryIntoDirtyState_EditsHaveBegun(wxString text) override { editsText = text; }

  RulesPanel* rules = nullptr;
  wxString editsText;
  int linkCalls = 0;

 private:
  // Both pointers are borrowed: the caller keeps the experiment and the trial alive while the
  // dialog uses them.
  Orvane::OVExperiment* m_x;
  Orvane::OVTrial* m_trial;
};
