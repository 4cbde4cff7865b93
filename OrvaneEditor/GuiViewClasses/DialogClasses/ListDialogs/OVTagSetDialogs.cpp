/*
 * Shows the experiment's tag sets beside the tags of the selected set, and edits either. Selecting
 * a set refills the tag list, whose rows carry pointers to the tags as data; editing and deleting
 * start from the selected row. Changes to tags go directly to the experiment and mark it as
 * modified. A new set gets its first tag straight after its editor succeeds, and the last tag of a
 * set cannot be deleted from the tag list, so the dialog keeps sets from running empty. The
 * separate editor handles one set and asks before its context changes.
 */
#include "OVTagSetDialogs.h"

#include "ElementEditorLauncher.h"
#include "OVCore/OVDeletionMgr.h"

#include <wx/textdlg.h>

#include <algorithm>

namespace Orvane {

namespace {
const char* const kBlankTag = "Sorry, a tag must have characters other than spaces in it.";
}

template <>
bool FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditTagSetDlg>(
    wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool create, bool keepAdding, int, int,
    boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper>) {
  return LaunchElementEditor<OVEditTagSetDlg>(parent, experiment, listWindow, create, keepAdding);
}

// --- the manager --------------------------------------------------------------------------

OVManageAllTagSetsDlg::OVManageAllTagSetsDlg(wxWindow* parent, OVExperiment* experiment)
    : OVElementsListEditDlg(parent, experiment, _("Tag Sets"), _("Tag Sets"), OVTagSetType, "dlg_manage_all_tag_sets") {
  m_values = dynamic_cast<OVSimpleListView*>(FindWindow(XRCID("ID_LISTVALS")));
  if (m_values) m_values->InitColumns();
  Bind(wxEVT_UPDATE_UI, &OVManageAllTagSetsDlg::OnUpdateValueEditDelete, this, XRCID("ID_VAL_EDIT"));
  Bind(wxEVT_UPDATE_UI, &OVManageAllTagSetsDlg::OnUpdateValueEditDelete, this, XRCID("ID_VAL_DELETE"));
  Bind(wxEVT_UPDATE_UI, &OVManageAllTagSetsDlg::OnUpdateValueNew, this, XRCID("ID_VAL_NEW"));
  Bind(wxEVT_BUTTON, &OVManageAllTagSetsDlg::OnEditValue, this, XRCID("ID_VAL_EDIT"));
  Bind(wxEVT_BUTTON, &OVManageAllTagSetsDlg::OnNewValue, this, XRCID("ID_VAL_NEW"));
  Bind(wxEVT_BUTTON, &OVManageAllTagSetsDlg::OnDeleteValue, this, XRCID("ID_VAL_DELETE"));
  // The base class handles the same two events in its static event table. Handlers added with Bind
  // run first in wxWidgets, so both of these must call Skip or the description would no longer
  // follow the selection.
  Bind(wxEVT_LIST_ITEM_SELECTED, &OVManageAllTagSetsDlg::OnTagSetSelected, this, XRCID("list"));
  Bind(wxEVT_LIST_ITEM_DESELECTED, &OVManageAllTagSetsDlg::OnTagSetDeselected, this, XRCID("list"));
  Bind(wxEVT_LIST_ITEM_ACTIVATED, &OVManageAllTagSetsDlg::OnValueActivated, this, XRCID("ID_LISTVALS"));
}

OVTagSet* OVManageAllTagSetsDlg::GetTagsetSelection() {
  // With nothing selected, ElementAtRow receives -1 and returns nullptr, which the cast passes on;
  // callers have to check for it.
  return dynamic_cast<OVTagSet*>(ElementAtRow(m_list.GetSelection()));
}

OVTag* OVManageAllTagSetsDlg::SelectedTag() {
  const int row = m_values ? m_values->GetSelection() : -1;
  return row >= 0 ? reinterpret_cast<OVTag*>(m_values->GetItemData(row)) : nullptr;
}

void OVManageAllTagSetsDlg::FillValueList() {
  if (!m_values) return;
  // Cleared before the set is looked up, so the tags of a set that is no longer selected do not
  // linger.
  m_values->Clear();
  OVTagSet* set = GetTagsetSelection();
  if (!set) return;
  const OVLinkT& tags = set->GetCollectionOfUsedTags_deprecated();
  for (unsigned i = 0; i < tags.GetCount(); ++i) {
    OVElement* tag = tags.GetElementPtr(i);
    if (!tag) continue;
    wxString name = tag->GetName();
    // Only the right end is trimmed: "Red  " becomes "Red", a name of spaces becomes "(empty)",
    // and leading spaces stay.
    name.Trim(true);
    if (name.empty()) name = "(empty)";
    // Comparing first matters because this runs on each selection; merely viewing a set with tidy
    // names must not mark the experiment as modified.
    if (name != tag->GetName()) {
      // The tidied name is stored, so the document must know it changed.
      tag->SetName(name);
      m_pExperiment->Modify(true);
    }
    m_values->AppendWithData(tag->GetName(), tag);
  }
}

bool OVManageAllTagSetsDlg::DoEditElement(OVElement* element, const wxString& message, const wxString& caption) {
  wxTextEntryDialog prompt(this, message, caption, element->GetName(), wxOK | wxCANCEL | wxCENTRE);
  if (prompt.ShowModal() != wxID_OK) return false;
  const wxString text = prompt.GetValue();
  // Trim changes a string in place, so the test uses a copy. The name is stored as typed, and
  // trailing spaces are cut when FillValueList next shows the tag.
  if (wxString(text).Trim(true).empty()) {
    wxLogMessage(kBlankTag);
    return false;
  }
  element->SetName(text);
  m_pExperiment->Modify(true);
  return true;
}

void OVManageAllTagSetsDlg::DoEditTagsetValue() {
  if (OVTag* tag = SelectedTag())
    if (DoEditElement(tag, _("Value"), _("Please enter Value"))) FillValueList();
}

void OVManageAllTagSetsDlg::OnNewValue(wxCommandEvent&) {
  OVTagSet* set = GetTagsetSelection();
  if (!set) return;
  wxTextEntryDialog prompt(this, _("Value"), _("Please enter Value"), wxString(), wxOK | wxCANCEL | wxCENTRE);
  if (prompt.ShowModal() != wxID_OK) return;
  const wxString text = prompt.GetValue();
  if (wxString(text).Trim(true).empty()) {
    wxLogMessage(kBlankTag);
    return;
  }
  // A null result means no tag was added, and the experiment is then not marked as modified.
  if (set->AddTag(text, -1)) m_pExperiment->Modify(true);
  FillValueList();
}

void OVManageAllTagSetsDlg::OnDeleteValue(wxCommandEvent&) {
  OVTag* tag = SelectedTag();
  OVTagSet* set = GetTagsetSelection();
  if (!tag || !set) return;
  // With two tags one may go; with one left the message appears and nothing changes.
  if (set->GetNumberOfUsedTags() <= 1) {
    wxLogMessage("Sorry, each tag set must contain at least one tag.");
    return;
  }
  // The row is read before the refill clears the selection. Deleting row 2 of 3 leaves 2 rows, so
  // min(2, 1) selects row 1.
  const int row = m_values->GetSelection();
  OVDeletionMgr deletion(this, m_pExperiment, tag);
  if (deletion.HandleDeletion(OVDeletionMgr::Delete, true, true)) {
    FillValueList();
    // The tag in its place is selected, so Delete and Edit stay usable and the focus stays on a
    // control that shows it and passes Escape on.
    if (m_values->GetCount() > 0) m_values->SetSelection(std::min(row, m_values->GetCount() - 1));
  } else {
    m_values->SetSelection(row);
  }
  wxWindow* focus = FindFocus();
  if (!focus || !focus->IsEnabled()) m_values->SetFocus();
}

void OVManageAllTagSetsDlg::OnUpdateValueEditDelete(wxUpdateUIEvent& event) {
  event.Enable(m_values && m_values->GetSelection() >= 0);
}

void OVManageAllTagSetsDlg::OnUpdateValueNew(wxUpdateUIEvent& event) { event.Enable(GetTagsetSelection() != nullptr); }

void OVManageAllTagSetsDlg::OnTagSetSelected(wxListEvent& event) {
  event.Skip();  // the description follows the selection too
  FillValueList();
}

void OVManageAllTagSetsDlg::OnTagSetDeselected(wxListEvent& event) {
  event.Skip();
  // The tags are cleared only when no set is selected any more.
  if (m_list.GetSelection() < 0 && m_values) m_values->Clear();
}

bool OVManageAllTagSetsDlg::EditItem(int index) {
  if (!FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditTagSetDlg>(
          this, m_pExperiment, m_listView, index == -1, false, -1, 0, {}))
    return false;
  OVElementsListEditDlg::EditItem(index);
  // Only a new set, index -1, is given a first tag; an edited one keeps its tags.
  if (index == -1) OnNewMandatoryValue();
  return true;
}

void OVManageAllTagSetsDlg::OnNewMandatoryValue() {
  const OVElementsList& sets = *m_pExperiment->GetElementsList(OVTagSetType);
  if (sets.Empty() || !m_values) return;
  // Takes the last set in the experiment, which relies on a new set being appended at the end.
  auto* set = static_cast<OVTagSet*>(sets[sets.Size() - 1]);
  // The tag is added before the prompt, so cancelling the prompt still leaves the set with "Tag
  // 1".
  OVTag* tag = set->AddTag("Tag 1", -1);
  if (!tag) return;
  // FillValueList would show the set selected on the left. The row is written directly here so
  // that the new set's tag appears whatever is selected.
  m_values->Clear();
  m_values->AppendWithData(tag->GetName(), tag);
  m_values->SetSelection(0);
  if (DoEditElement(tag, _("Value"), _("Please enter Value"))) m_values->SetItemText(0, tag->GetName());
}

void OVManageAllTagSetsDlg::DeleteItem(unsigned index) {
  OVTagSet* set = dynamic_cast<OVTagSet*>(ElementAtRow(static_cast<int>(index)));
  const bool flagBefore = set && set->GetDeleteTagsFlag();
  // The id is read while the set surely exists. After the deletion the pointer may dangle, so it
  // is only compared with the element found under this id, and used again if they match.
  const uint32_t id = set ? set->GetElementID() : 0;
  // The flag has to be set before the base class runs the deletion.
  if (set) set->SetDeleteTagsFlag(true);
  OVElementsListEditDlg::DeleteItem(index);
  // A declined deletion leaves the set as it was, flag included.
  if (set && m_pExperiment->GetElement<OVTagSet>(id) == set) set->SetDeleteTagsFlag(flagBefore);
  // The base may have selected another set after the deletion, so the tags are read again.
  FillValueList();
}

// --- the tag-set editor -------------------------------------------------------------------

OVEditTagSetDlg::OVEditTagSetDlg(wxWindow* parent, OVExperiment* experiment, wxWindow* listWindow, bool isNew, bool)
    : OVEditElementBaseDlgT<OVTagSet>(parent, experiment, "dlg_edit_one_tag_set", listWindow, isNew, false) {
  // A new set has no row of its own yet. The unnamed last parameter is ignored, and the base
  // always receives false for it.
  if (isNew) m_selection = -1;
  m_attachToTrial = dynamic_cast<wxRadioButton*>(FindWindow(XRCID("radio_attach_to_trial")));
  m_attachToEvent = dynamic_cast<wxRadioButton*>(FindWindow(XRCID("radio_attach_to_event")));
}

void OVEditTagSetDlg::SetDialogValues(OVTagSet& set) {
  if (set.GetContext() == OVTagSet::ContextTrials) {
    if (m_attachToTrial) m_attachToTrial->SetValue(true);
  } else if (m_attachToEvent) {
    m_attachToEvent->SetValue(true);
  }
  OVEditElementBaseDlgT<OVTagSet>::SetDialogValues(set);
}

bool OVEditTagSetDlg::GetDialogValues(OVTagSet& set) {
  const auto context =
      m_attachToTrial && m_attachToTrial->GetValue() ? OVTagSet::ContextTrials : OVTagSet::ContextEventsAndStimLists;
  // Only an existing set whose context really changes needs the check. If it fails, the function
  // returns before SetContext, and the set passed in keeps its context.
  if (!IsNewObject() && TheOriginalObject() && context != TheOriginalObject()->GetContext() &&
      !VerifyTagsetContextChange())
    return false;
  set.SetContext(context);
  return OVEditElementBaseDlgT<OVTagSet>::GetDialogValues(set);
}

bool OVEditTagSetDlg::VerifyTagsetContextChange() {
  OVDeletionMgr check(this, m_pExperiment, TheOriginalObject());
  return check.HandleDeletion(OVDeletionMgr::Delete, true, false);
}

}  // namespace Orvane
