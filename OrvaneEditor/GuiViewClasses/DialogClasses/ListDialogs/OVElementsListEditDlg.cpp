/*
 * Runs the list dialogs that show the experiment's elements of one type and let the user edit or
 * delete them. The base dialog finds its controls by XRC id, pushes an editor event handler onto
 * itself and mirrors the selected row's description in a text box. The derived dialog fills the
 * rows from the experiment and stores each element's pointer as row data, so descriptions and
 * deletions go straight from row to element. Subclasses open their own editor in EditItem and then
 * call the version here to mark the experiment as changed.
 */
#include "OVElementsListEditDlg.h"

#include "OVCore/OVDeletionMgr.h"
#include "OVCore/OVExperiment.h"
#include "OVSimpleListView.h"

#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

namespace Orvane {

// Returns a reference to one function-local static, so assigning to the result replaces the notice
// for every later caller.
ListDialogNotice& ListDialogNoticeHook() {
  static ListDialogNotice notice = [](wxWindow* parent, const wxString& message, const wxString& caption) {
    wxMessageBox(message, caption, wxOK, parent);
  };
  return notice;
}

wxBEGIN_EVENT_TABLE(OVBaseElementsListDlg, OVDialogBase) EVT_BUTTON(wxID_HELP, OVBaseElementsListDlg::OnHelp)
    EVT_UPDATE_UI(wxID_HELP, OVBaseElementsListDlg::OnUpdateHelp)
        EVT_LIST_ITEM_SELECTED(XRCID("list"), OVBaseElementsListDlg::OnItemSelected)
            EVT_LIST_ITEM_DESELECTED(XRCID("list"), OVBaseElementsListDlg::OnItemDeselected) wxEND_EVENT_TABLE()

                OVBaseElementsListDlg::OVBaseElementsListDlg(wxWindow* parent, OVExperiment* experiment,
                                                             const wxString& title, const wxString& purpose,
                                                             const wxString& layoutName)
    : OVDialogBase(parent, experiment, layoutName) {
  // The pushed handler belongs to this dialog; the destructor has to take it off again before the
  // window goes away.
  PushEventHandler(m_handler = new OVListEditorEvtHandler(this));
  m_listView = dynamic_cast<OVSimpleListView*>(FindWindow(XRCID("list")));
  if (m_listView) {
    m_listView->InitColumns();
    // The list is the dialog's first field; an empty one would otherwise leave the focus nowhere.
    m_listView->SetFocus();
  }
  m_list.SetListCtrl(m_listView);
  m_description = dynamic_cast<wxTextCtrl*>(FindWindow(XRCID("text_description")));
  SetTitle(title);
  if (wxWindow* purposeText = FindWindow(XRCID("text_purpose"))) {
    if (!purpose.empty())
      purposeText->SetLabel(purpose);
    else if (wxSizer* sizer = purposeText->GetContainingSizer())
      sizer->Hide(purposeText);
    else
      purposeText->Hide();
  }
  // Sizing comes after the purpose text is set or hidden, because the minimum size is computed
  // from what is visible then.
  if (GetSizer()) {
    GetSizer()->SetSizeHints(this);
    GetSizer()->Fit(this);
  }
  Layout();
}

OVBaseElementsListDlg::~OVBaseElementsListDlg() {
  // Unhook before deleting, or the window's handler chain would still point at freed memory.
  RemoveEventHandler(m_handler);
  delete m_handler;
}

void OVBaseElementsListDlg::SetDescriptionText(const wxString& text) {
  if (m_description) m_description->SetValue(text);
}

void OVBaseElementsListDlg::OnItemSelected(wxListEvent& event) {
  SetDescriptionText(GetDescription(static_cast<unsigned>(event.GetIndex())));
}

void OVBaseElementsListDlg::OnItemDeselected(wxListEvent&) {
  if (m_list.GetSelection() < 0) SetDescriptionText(wxString());
}

OVElementsListEditDlg::OVElementsListEditDlg(wxWindow* parent, OVExperiment* experiment, const wxString& title,
                                             const wxString& purpose, OVElementType elementType,
                                             const wxString& layoutName)
    : OVBaseElementsListDlg(parent, experiment, title, purpose, layoutName), m_elementType(elementType) {}

void OVElementsListEditDlg::FillElementsList(OVExperiment* experiment, OVSimpleListView* view,
                                             OVElementType elementType) {
  if (!view) return;
  // Clearing comes before the experiment check, so a null experiment leaves an empty list and no
  // stale rows.
  view->Clear();
  if (!experiment) return;
  const OVElementsList& elements = *experiment->GetElementsList(elementType);
  for (unsigned i = 0; i < elements.Size(); ++i) view->AppendWithData(elements[i]->GetName(), elements[i]);
}

wxString OVElementsListEditDlg::GetPersistenceName() const {
  // The type number gives each element type its own name: a type with value 3 yields
  // "OVElementsListEditDlg_Of_Type_3".
  return wxString::Format("OVElementsListEditDlg_Of_Type_%d", static_cast<int>(m_elementType));
}

OVElement* OVElementsListEditDlg::ElementAtRow(int row) {
  // Row -1, meaning no selection, and rows past the end both give nullptr, so callers test the
  // result and not the row.
  return row >= 0 && row < m_list.GetCount() ? reinterpret_cast<OVElement*>(m_list.GetUserData(row)) : nullptr;
}

wxString OVElementsListEditDlg::GetDescription(unsigned index) {
  const OVElement* element = ElementAtRow(static_cast<int>(index));
  return element ? element->GetNote() : wxString();
}

bool OVElementsListEditDlg::EditItem(int) {
  m_pExperiment->Modify(true);
  return true;
}

void OVElementsListEditDlg::FillList() { FillElementsList(m_pExperiment, m_listView, m_elementType); }

void OVElementsListEditDlg::DeleteItem(unsigned index) {
  OVElement* element = ElementAtRow(static_cast<int>(index));
  if (!element) return;
  const OVElementType type = element->GetElementType();
  if (type == OVTrialVariableType || type == OVStimListType || type == OVParticipantGroupType || type == OVTagSetType) {
    OVDeletionMgr deletion(this, m_pExperiment, element);
    // The refill drops the row whose data points at the deleted element; if the deletion is
    // refused, the rows stay as they are.
    if (deletion.HandleDeletion(OVDeletionMgr::Delete, true, true)) FillList();
    int row = static_cast<int>(index);
    // Deleting row 4 of 5 leaves 4 rows, so the selection moves to row 3. Deleting the sole row
    // gives -1, and nothing is selected.
    if (row >= m_list.GetCount()) row = m_list.GetCount() - 1;
    if (row >= 0) m_list.SetSelection(row);
  } else {
    ListDialogNoticeHook()(this, _("The Delete feature is not implemented in this release."), _("Warning"));
  }
  SetDescriptionText(wxString());
}

}  // namespace Orvane
