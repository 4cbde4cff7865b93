#pragma once
// The two concrete rows panels: criteria (a condition or a rule's criteria, with the host's
// "are met" link showing the negation) and actions (a rule's or a feedback condition's actions).
// Hosts build each once, call PostDialogBlocksCreationLogic, then load an element into it per edit.
#include <boost/shared_ptr.hpp>

#include "OVCore/RulesStoredForms.h"
#include "RulesSubpanelBuilderOfManyRowsT.h"

class wxBoxSizer;
class wxHyperlinkCtrl;

// What both panels share: the rows area and its first row.
template <class T>
class RulesRowsAreaPanel : public RulesSubpanelBuilderOfManyRows<T> {
 public:
  using RulesSubpanelBuilderOfManyRows<T>::RulesSubpanelBuilderOfManyRows;

 protected:
  wxWindow* GetPanelForRows() override { return m_rowsPanel; }
  wxSizer* GetSizerForRows() override { return m_rowsSizer; }
  RuleComponentRowPanel* InitialStartupRowPointer() override { return m_firstRow; }
  void OnIdleEvent(wxIdleEvent& event) { this->OnIdle(event); }

  wxPanel* m_rowsPanel = nullptr;
  wxBoxSizer* m_rowsSizer = nullptr;
  RuleComponentRowPanel* m_firstRow = nullptr;
  int m_firstRowContext = -1;
};

class CriteriaExpressionPanel : public RulesRowsAreaPanel<Orvane::ExpressionFromGUI> {
 public:
  static wxString ARE_MET_TEXT();
  static wxString ARE_NOT_MET_TEXT();

  CriteriaExpressionPanel(Orvane::Interface_MasterOVObjectEditor* editor, int context, wxWindow* parent,
                          int id = wxID_ANY, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                          long style = wxTAB_TRAVERSAL | wxNO_BORDER);
  bool Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);

  // A null predicate shows one default row that "are met".
  void SetMetaPredicate(boost::shared_ptr<Orvane::MetaTFPredicate> predicate, Orvane::OVExperiment* experiment,
                        wxHyperlinkCtrl* link, wxSizer* linkSizer);
  // The visible rows' criteria (and any kept beyond the twelfth) with the negation; null with the
  // reason in error when a row cannot be stored.
  boost::shared_ptr<Orvane::MetaTFPredicate> GetMetaPredicate(Orvane::OVExperiment* experiment,
                                                              const wxString& contextText,
                                                              wxString* error = nullptr) const;
  void OnClickHyperlink();
  void AdjustExpressionNegationGUI(bool negated) override;

 private:
  wxHyperlinkCtrl* m_negationLink = nullptr;
  wxSizer* m_negationLinkSizer = nullptr;

  wxDECLARE_EVENT_TABLE();
};

class PanelForActionsRows : public RulesRowsAreaPanel<Orvane::OrderFormForActionCreation> {
 public:
  PanelForActionsRows(Orvane::Interface_MasterOVObjectEditor* editor, int context, wxWindow* parent, int id = wxID_ANY,
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = wxTAB_TRAVERSAL | wxNO_BORDER);
  bool Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);

  void UseTheseActions(boost::shared_ptr<const std::vector<Orvane::OrderFormForActionCreation>> forms);
  // Null with the reason in error when a row cannot be stored.
  boost::shared_ptr<Orvane::OVActionList> GetActionList(const wxString& contextText, wxString* error = nullptr) const;

 private:
  Orvane::Interface_MasterOVObjectEditor* m_panelEditor = nullptr;

  wxDECLARE_EVENT_TABLE();
};
