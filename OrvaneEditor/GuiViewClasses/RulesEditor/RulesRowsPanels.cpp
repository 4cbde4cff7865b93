/*
 * Lays out the rows area of the criteria and actions panels and converts between stored rules data
 * and the row forms being edited. Each constructor creates its window at once and builds one
 * starting row; the base template manages the rows from then on. Loading hands a collection of
 * forms to the base, and reading back encodes the current forms to bytes and decodes those into a
 * new object. The criteria panel also keeps a negation flag in step with the label of a link that
 * the host passes in with each load.
 */
#include "RulesRowsPanels.h"

#include <wx/hyperlink.h>
#include <wx/sizer.h>

namespace {

// Shows only as a thin border: the rows area covers the panel except for the 1-pixel margin its
// sizer leaves on each side.
const wxColour kFrame(200, 200, 200);
const wxColour kRowsBackground(230, 239, 247);

// The grey panel with its light-blue rows area and the first row in it.
template <class Panel>
RuleComponentRowPanel* LayOutRowsArea(Panel* panel, int rowsPanelId, int context, bool actions, int firstRowId,
                                      wxPanel*& rowsPanel, wxBoxSizer*& rowsSizer) {
  // The rows panel and its sizer go back through the reference parameters, and the caller keeps
  // them in its members for the base class to reach through its getters.
  panel->SetBackgroundColour(kFrame);
  auto* outer = new wxBoxSizer(wxVERTICAL);
  panel->SetSizer(outer);
  rowsPanel = new wxPanel(panel, rowsPanelId, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  rowsPanel->SetBackgroundColour(kRowsBackground);
  if (actions) {
    outer->Add(rowsPanel, 0, wxEXPAND | wxALL, 1);
  } else {
    // Proportion 1 in this horizontal sizer stretches the rows area across the width, while its
    // height stays that of its rows. The actions branch gets the same width from wxEXPAND in the
    // vertical sizer.
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    outer->Add(line, 0, wxEXPAND | wxALL, 1);
    line->Add(rowsPanel, 1, wxALL, 0);
  }
  rowsSizer = new wxBoxSizer(wxVERTICAL);
  rowsPanel->SetSizer(rowsSizer);
  auto* first = new RuleComponentRowPanel(panel, context, actions, rowsPanel, firstRowId, wxDefaultPosition,
                                          wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
  first->SetBackgroundColour(kRowsBackground);
  rowsSizer->Add(first, 0, wxEXPAND | wxALL, 0);
  outer->Fit(panel);
  return first;
}

}  // namespace

// Criteria
// ---------------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(CriteriaExpressionPanel, wxPanel) EVT_IDLE(CriteriaExpressionPanel::OnIdleEvent) wxEND_EVENT_TABLE()

    wxString CriteriaExpressionPanel::ARE_MET_TEXT() {
  // Built on the first call, so other static initialisers can use it safely in any order. The text
  // also serves as state: OnClickHyperlink compares the link's label with it.
  static const wxString text("are met");
  return text;
}

wxString CriteriaExpressionPanel::ARE_NOT_MET_TEXT() {
  static const wxString text("are not met");
  return text;
}

CriteriaExpressionPanel::CriteriaExpressionPanel(Orvane::Interface_MasterOVObjectEditor* editor, int context,
                                                 wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                                                 long style)
    : RulesRowsAreaPanel(context, false, editor) {
  // Must be set before Create, which passes it to the first row; until then it holds -1.
  m_firstRowContext = context;
  Create(parent, id, pos, size, style);
}

bool CriteriaExpressionPanel::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style) {
  RulesSubpanelBuilderOfManyRows::Create(parent, id, pos, size, style);
  m_firstRow = LayOutRowsArea(this, wxID_ANY, m_firstRowContext, false, 10096, m_rowsPanel, m_rowsSizer);
  return true;
}

void CriteriaExpressionPanel::SetMetaPredicate(boost::shared_ptr<Orvane::MetaTFPredicate> predicate,
                                               Orvane::OVExperiment*, wxHyperlinkCtrl* link, wxSizer* linkSizer) {
  m_inUse = true;
  m_negationLink = link;
  m_negationLinkSizer = linkSizer;
  // Puts the link in the un-negated state before anything loads, so a null predicate does not
  // inherit the label of the element shown before.
  if (link) link->SetLabel(ARE_MET_TEXT());
  if (predicate) {
    // The panel gets a vector of its own, so adding or removing rows during an edit leaves the
    // predicate's list as it was.
    boost::shared_ptr<std::vector<Orvane::ExpressionFromGUI>> rows(
        new std::vector<Orvane::ExpressionFromGUI>(predicate->m_rows));
    UseDataFromThisCollection(rows, predicate->m_negated);
  } else {
    GotoNullState();
    // Current and committed flags are cleared together, so the empty state does not differ from
    // its own committed state.
    m_negated = m_committedNegated = false;
  }
}

boost::shared_ptr<Orvane::MetaTFPredicate> CriteriaExpressionPanel::GetMetaPredicate(Orvane::OVExperiment* x,
                                                                                     const wxString& contextText,
                                                                                     wxString* error) const {
  std::vector<uint8_t> bytes;
  wxString problem;
  boost::shared_ptr<Orvane::MetaTFPredicate> predicate(new Orvane::MetaTFPredicate);
  // A row naming nothing, or what is gone, would never hold in a run: it is not stored.
  std::string missing;
  // A null experiment skips this check. The context text goes into the call, so the message is
  // used as it comes back, without the prefix added below.
  if (x && !Orvane::CriteriaTargetsExist(*x, m_currentForms, (contextText.empty() ? wxString("The condition")
                                                                                    : contextText).utf8_string(),
                                         missing)) {
    if (error) *error = wxString::FromUTF8(missing);
    return {};
  }
  // Decode runs only if the build succeeded, and both report through the same string. The caller
  // thus receives what the stored bytes read back as, not the raw forms. With context "Rule 1" and
  // problem "bad row", the error reads "Rule 1: bad row".
  if (!Orvane::MetaTFPredicate::BuildFromForms(m_currentForms, m_negated, m_context, bytes, problem) ||
      Orvane::MetaTFPredicate::Decode(bytes, *predicate, problem) != Orvane::RulesBytesStatus::Ok) {
    if (error) *error = contextText.empty() ? problem : contextText + ": " + problem;
    return {};
  }
  return predicate;
}

void CriteriaExpressionPanel::OnClickHyperlink() {
  if (!m_negationLink) return;
  // The label tells the current state: "are met" passes true and becomes "are not met", and any
  // other label passes false.
  AdjustExpressionNegationGUI(m_negationLink->GetLabel() == ARE_MET_TEXT());
}

void CriteriaExpressionPanel::AdjustExpressionNegationGUI(bool negated) {
  // Without a link nothing changes, not even the flag, so the host has to supply the link through
  // SetMetaPredicate first.
  if (!m_negationLink) return;
  m_negationLink->SetLabel(negated ? ARE_NOT_MET_TEXT() : ARE_MET_TEXT());
  m_negated = negated;
  // The two texts differ in width, so the neighbouring items have to be placed again.
  if (m_negationLinkSizer) m_negationLinkSizer->Layout();
}

// Actions
// ---------------------------------------------------------------------------------------------

wxBEGIN_EVENT_TABLE(PanelForActionsRows, wxPanel) EVT_IDLE(PanelForActionsRows::OnIdleEvent) wxEND_EVENT_TABLE()

    PanelForActionsRows::PanelForActionsRows(Orvane::Interface_MasterOVObjectEditor* editor, int context,
                                             wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                                             long style)
    : RulesRowsAreaPanel(context, true, editor), m_panelEditor(editor) {
  // As in the criteria panel, this has to precede Create, which reads it for the first row.
  m_firstRowContext = context;
  Create(parent, id, pos, size, style);
}

bool PanelForActionsRows::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style) {
  RulesSubpanelBuilderOfManyRows::Create(parent, id, pos, size, style);
  m_firstRow = LayOutRowsArea(this, 10251, m_firstRowContext, true, wxID_ANY, m_rowsPanel, m_rowsSizer);
  return true;
}

void PanelForActionsRows::UseTheseActions(
    boost::shared_ptr<const std::vector<Orvane::OrderFormForActionCreation>> forms) {
  // Actions have no negation, hence the constant false. Unlike the criteria, the caller's vector
  // is shared rather than copied, but only as const.
  UseDataFromThisCollection(forms, false);
}

boost::shared_ptr<Orvane::OVActionList> PanelForActionsRows::GetActionList(const wxString& contextText,
                                                                           wxString* error) const {
  std::vector<uint8_t> bytes;
  wxString problem;
  boost::shared_ptr<Orvane::OVActionList> list(new Orvane::OVActionList);
  // Takes the same route through bytes as the criteria. A failure at either step returns null and
  // leaves the current forms untouched, so the user can correct the row and try again.
  if (!Orvane::ActionFactory::BuildFromForms(m_currentForms, m_context, bytes, problem) ||
      Orvane::OVActionList::Decode(bytes, *list, problem) != Orvane::RulesBytesStatus::Ok) {
    if (error) *error = contextText.empty() ? problem : contextText + ": " + problem;
    return {};
  }
  return list;
}
