// The Correct Response and Tags pages of the event editor.
#include <algorithm>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include "EventEditorNeighbours.h"
#include "OVCore/EventScoring.h"
#include "OVEditEventDlg.h"
#include "OVListCtrlResponses.h"
#include "OVTagSetDialogs.h"
#include "OVTagsGrid.h"

namespace Orvane {

namespace {
// SwitchToTab is given this number before a question about the page is asked, so it has to change
// along with the order of the tabs.
constexpr int kCorrectResponsePage = 2;
// Compared directly with the row chosen in m_correctKind, so the rows of that choice must stay in
// the order of the score type values.
constexpr int kListedResponses = ScoreTypeAndChosenResponsesForGUI::ListedResponses;

// A null list counts as having nothing selected, so callers need no test of their own. The row
// numbers are thrown away; only the count GetSelections returns is used.
int SelectedRowCount(OVSimpleListView* list) {
  wxArrayInt rows;
  return list ? list->GetSelections(rows) : 0;
}
}  // namespace

// A ticked box is not enough: the first row must carry a tag id as well. PopulateTagValuesListBox
// puts in a placeholder row with null data when a set has no tags, so the list then has one row
// but this still returns false.
bool OVEditEventDlg::GUI_StateIndicatesToStartUsingTagValuesForCorrectResponses() const {
  return m_useTags && m_useTags->GetValue() && m_tagValues && m_tagValues->GetCount() > 0 &&
         m_tagValues->GetUserData(0) != 0;
}

// Goes by the basis stored in the event, not by the checkbox, so the event must be updated before
// this is asked. Any basis other than tags or list items has no pool and gives null, which callers
// have to test.
OVSimpleListView* OVEditEventDlg::GetCurrentResponsePoolWidgetOrNull(const OVEvent& event) const {
  if (event.GetResponsesBasis() == OVTagSetType) return m_tagValues;
  if (event.GetResponsesBasis() == OVStimListType) return m_listItems;
  return nullptr;
}

void OVEditEventDlg::SetRightHandPoolToEitherShowListitemsOrShowTags(const OVEvent& event) {
  auto* label = Find<wxStaticText>("label_tag_value_list");
  if (!label || !m_tagValues || !m_listItems) return;
  const bool ticked = m_useTags && m_useTags->GetValue();
  // A list event can score by its items or by tags, so the tick decides which of the two lists is
  // seen. Other events have no items to offer and get the tag list whatever the tick says.
  if (event.IsListEvent()) {
    m_tagValues->Show(ticked);
    m_listItems->Show(!ticked);
    wxString text;
    switch (event.GetPlugInID()) {
      case 330:
        text = _("For the following text item(s):");
        break;
      case 310:
        text = _("For the following sound file(s):");
        break;
      case 311:
        text = _("For the following audio file(s):");
        break;
      case 320:
        text = _("For the following movie file(s):");
        break;
      default:
        text = _("For the following picture file(s):");
        break;
    }
    label->SetLabel(ticked ? _("For the following tags:") : text);
  } else {
    m_tagValues->Show(true);
    m_listItems->Show(false);
    label->SetLabel(_("For the following tags:"));
  }
  // Showing and hiding windows does not move their neighbours, so the sizer has to lay them out
  // again.
  if (wxSizer* sizer = m_tagValues->GetContainingSizer()) sizer->Layout();
}

void OVEditEventDlg::EnableOrDisableLeftHandSideOfCorrectResponses(OVEvent& event) {
  if (!m_correctKind) return;
  const bool tags = GUI_StateIndicatesToStartUsingTagValuesForCorrectResponses();
  // A kind is stored per selected row, so with no row selected there would be nothing to apply it
  // to. For a list event with the box unticked and no item selected, itemsMissing is true and both
  // the kind and the responses are disabled.
  const bool itemsMissing = event.IsListEvent() && !tags && SelectedRowCount(m_listItems) == 0;
  const bool tagsMissing = tags && SelectedRowCount(m_tagValues) == 0;
  const bool enable = !itemsMissing && !tagsMissing && !ScoresByMissingTagSet(event) && !DialogIsLocked();
  m_correctKind->Enable(enable);
  // Individual responses can be ticked only under the kind that lists them; under other kinds the
  // list stays visible but disabled.
  if (m_responses) m_responses->Enable(enable && m_correctKind->GetSelection() == kListedResponses);
}

// Redraws the page from the event and does nothing until the dialog's values are loaded. The
// missing tag set is tested first, because such an event would otherwise go on to the branch for
// tags and look for choices there.
void OVEditEventDlg::SetCorrectResponsesOntoGUI() {
  if (!m_valuesLoaded || !m_correctKind || !m_responses) return;
  if (ScoresByMissingTagSet(Event()))
    SetCorrectResponsesOntoGUI_NoneChosen();
  else if (Event().IsListEvent() || Event().IsUsingResponsesBasedOnTags())
    SetCorrectResponsesOntoGUI_WhenTagOrStimListBased();
  else
    SetCorrectResponsesOntoGUI_SimpleCase();
  // Has to follow the branches above: it reads the selected kind to decide whether the responses
  // are enabled, and setting a wxChoice from code sends no event that would do this by itself.
  EnableOrDisableLeftHandSideOfCorrectResponses(Event());
  MiscEventSettingsOrderForm_AdaptToLatestResponsePool(m_settingsForm.get(), m_pExperiment);
}

// The tags the choices were made for went with their tag set: no kind and no response is shown as
// chosen, not the choices of another set's tags.
void OVEditEventDlg::SetCorrectResponsesOntoGUI_NoneChosen() {
  m_correctKind->SetSelection(wxNOT_FOUND);
  for (long row = 0; row < m_responses->GetItemCount(); ++row) m_responses->SetTick(row, false);
}

// Without tags or list items one record holds for the whole event. Further records are logged and
// ignored, and an empty result leaves the controls as they were.
void OVEditEventDlg::SetCorrectResponsesOntoGUI_SimpleCase() {
  const auto records = Event().GetSummaryInformationForEventEditorGUI();
  if (records.empty()) {
    wxLogError("The response info from the event is empty.");
    return;
  }
  if (records.size() > 1) wxLogError("Unexpected items in response info from the event.");
  const auto& record = *records.front();
  m_correctKind->SetSelection(record.m_scoreType);
  const OVElementsList* responses = m_pExperiment->GetElementsList(OVResponseType);
  // Row i of the list box stands for response i of the experiment. The loop ends at the shorter of
  // the two, so a list box not yet refilled is not indexed past its end.
  for (unsigned i = 0; responses && i < responses->Size() && long(i) < m_responses->GetItemCount(); ++i) {
    const int32_t id = int32_t((*responses)[i]->GetElementID());
    m_responses->SetTick(long(i), std::count(record.m_responses.begin(), record.m_responses.end(), id) > 0);
  }
}

// Shows what the selected rows of the pool have in common. A kind is shown only if they all share
// it, and each response is shown as ticked, unticked or undecided according to how many of them
// include it.
void OVEditEventDlg::SetCorrectResponsesOntoGUI_WhenTagOrStimListBased() {
  OVEvent& event = Event();
  OVSimpleListView* pool = GetCurrentResponsePoolWidgetOrNull(event);
  if (!pool) {
    wxLogError("Unable to select between responses-by-tag and responses-by-listitem.");
    return;
  }
  // Comes before any kind or record is read, so that both loops below work on the same state of
  // the event.
  event.RefreshAndPruneResponsesIfTheyArePoolBased();
  wxArrayInt selected;
  const int n = pool->GetSelections(selected);
  int kind = 0;
  // The first row sets the kind and any row that differs turns it into -1, which wxChoice shows as
  // no selection. Kinds 1, 1, 2 give 1, 1, -1, and further rows cannot bring it back. With no row
  // selected it stays 0.
  for (int i = 0; i < n; ++i) {
    const int k = event.GetResponseType(event.GetResponsesBasis(), int(pool->GetUserData(selected[size_t(i)])));
    if (i == 0)
      kind = k;
    else if (k != kind)
      kind = -1;
  }
  m_correctKind->SetSelection(kind);
  EnableOrDisableLeftHandSideOfCorrectResponses(event);
  const OVElementsList* responses = m_pExperiment->GetElementsList(OVResponseType);
  for (long row = 0; row < m_responses->GetItemCount(); ++row) {
    if (!responses || row >= long(responses->Size())) {
      wxLogError("The currently-shown list of responses appears to contain more responses than it should.");
      return;
    }
    const int32_t id = int32_t((*responses)[unsigned(row)]->GetElementID());
    // An item given no kind of its own yet has no record: any response, nothing ticked. That is
    // the usual state of an item just clicked, not missing data.
    int m = 0;
    // Counts the selected items whose record holds this response. The comparison with 0 adds at
    // most 1 per item, so an id found twice in one record still counts once and m cannot exceed n.
    for (int i = 0; i < n; ++i)
      if (const ScoreTypeAndChosenResponsesForGUI* record =
              event.GetCorrectResponses(int32_t(pool->GetUserData(selected[size_t(i)]))))
        m += std::count(record->m_responses.begin(), record->m_responses.end(), id) > 0;
    // With three items selected, a response held by two of them gives m = 2 and the undecided
    // mark, m = 3 ticks it and m = 0 leaves it unticked. With nothing selected each row is
    // unticked.
    if (n > 0 && m > 0 && m < n)
      m_responses->CheckUnknown(int(row));
    else
      m_responses->SetTick(row, n > 0 && m == n);
  }
}

// Stores the chosen kind in the event and then redraws the page from the event. The redraw also
// runs after a refusal, which is what puts the choice back to the kind the event still has.
void OVEditEventDlg::OnChoiceTypeOfCorrectResponse(wxCommandEvent& command) {
  const int kind = command.GetSelection();
  OVEvent& event = Event();
  if (kind == kListedResponses && m_responses && m_responses->GetItemCount() == 0) {
    GetMessageBox()(this, _("This option cannot be selected because no responses have been created yet."),
                    wxOK | wxICON_INFORMATION);
  } else if (event.IsListEvent() || event.IsUsingResponsesBasedOnTags()) {
    const bool tags = GUI_StateIndicatesToStartUsingTagValuesForCorrectResponses();
    OVSimpleListView* pool = tags ? m_tagValues : m_listItems;
    wxArrayInt rows;
    if (pool) pool->GetSelections(rows);
    // The kind is written to each selected row, which is how several items or tags are set at
    // once. The pool is used only inside this loop, and rows is empty when there is no pool.
    for (int row : rows) event.SetResponseType(tags ? OVTagSetType : OVStimListType, int(pool->GetUserData(row)), kind);
  } else {
    event.EditorRequestingSetResponseTypeInZeroethCollection(kind);
  }
  SetCorrectResponsesOntoGUI();
}

// Rows are appended in the order of the experiment's responses, because the code that sets the
// ticks uses the row as an index into them. All ticks are lost here, so callers that need them
// must call SetCorrectResponsesOntoGUI afterwards.
void OVEditEventDlg::ReinitializeResponsesListBox_EverythingDeselected() {
  if (!m_responses || !m_pExperiment) return;
  m_responses->Clear();
  const OVElementsList* responses = m_pExperiment->GetElementsList(OVResponseType);
  for (unsigned i = 0; responses && i < responses->Size(); ++i) {
    m_responses->Append((*responses)[i]->GetName());
    m_responses->SetTick(long(i), false);
  }
}

void OVEditEventDlg::OnEditResponses(wxCommandEvent&) {
  EventEditorNeighbours::LaunchParticipantInput(this, m_pExperiment);
  // Responses may have been added, removed or renamed in the dialog, so the rows are rebuilt
  // before the ticks are set from the event again.
  ReinitializeResponsesListBox_EverythingDeselected();
  SetCorrectResponsesOntoGUI();
}

void OVEditEventDlg::OnClickedStimListItem(wxListEvent& event) {
  // Skip lets the list control carry on with its own handling of the click.
  event.Skip();
  SetCorrectResponsesOntoGUI();
}

void OVEditEventDlg::OnSelectTagValue(wxListEvent& event) {
  event.Skip();
  if (m_valuesLoaded) SetCorrectResponsesOntoGUI();
}

// Brings the page forward before asking, so the user sees what the question is about. The pause
// blocks the window's event handling while it lasts. The result is the button code of the message
// box, such as wxYES.
int OVEditEventDlg::AskOnCorrectResponsePage(const wxString& text, long style) {
  SwitchToTab(kCorrectResponsePage);
  wxMilliSleep(400);
  return GetMessageBox()(this, text, style);
}

// A run would stop at an event scoring by a tag set deleted since: OK is refused until the page
// scores some other way.
bool OVEditEventDlg::UserMustRemedyProblemsWithCorrectResponses() {
  // A missing tag set cannot be waved through with a Yes, unlike the problems further down, so it
  // is dealt with first and always returns true, which keeps the editor open.
  if (ScoresByMissingTagSet(Event())) {
    const wxString name = m_pExperiment->NameOfDeletedElement(OVTagSetType, Event().GetTagSetID_ForCorrectResponses());
    wxString text = name.empty() ? _("The Correct Response page scores by a tag set that no longer exists.")
                                 : wxString::Format(_("The Correct Response page scores by the tag set \"%s\", which "
                                                      "no longer exists."),
                                                    name);
    text += _("\n\nChoose a tag set, or untick \"Use tags to determine the correct response\" and choose another "
              "way of scoring.");
    AskOnCorrectResponsePage(text, wxOK | wxICON_EXCLAMATION);
    return true;
  }
  wxString text;
  // The event writes its own explanation into text. It may report a problem and leave the text
  // empty, in which case a general sentence takes its place.
  if (!Event().CorrectResponseProblemsExistThatMeritWarningTheUser(text)) return false;
  if (text.empty()) text = _("A selection is required on the Correct Responses tab.");
  text +=
      _("\n\nClick on \"Yes\" to close the editor anyway (the correct response option will revert to \"None, any "
        "response is correct\"), or click on \"No\" to go back and select a correct response.");
  if (AskOnCorrectResponsePage(text, wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) == wxYES) {
    // The clean-up changes the edited event, so it happens only after a Yes; false then lets the
    // editor close. Any other answer returns true with the event untouched.
    Event().CleanUpResponseSettingsToPreventFreezingAtRuntime();
    return false;
  }
  return true;
}

// OK drops the page's choices for tags deleted since, and what they scored is then scored as any
// response: said first, and the user may go back.
bool OVEditEventDlg::UserKeepsChoicesOfDeletedTags(const OVEvent& event) {
  // An event whose whole tag set is gone is handled by UserMustRemedyProblemsWithCorrectResponses,
  // so no second question is asked about its single tags.
  if (!event.IsUsingResponsesBasedOnTags() || ScoresByMissingTagSet(event)) return false;
  wxString names;
  int count = 0;
  // Choices of the kind AnyResponse are passed over, since dropping them changes no score. The
  // names are joined with commas: a tag called Left and one whose name is unknown give "Left",
  // (deleted).
  for (const auto& c : event.GetSummaryInformationForEventEditorGUI())
    if (c->m_scoreType != ScoreTypeAndChosenResponsesForGUI::AnyResponse &&
        !m_pExperiment->GetElement<OVTag>(uint32_t(c->m_itemId))) {
      const wxString name = m_pExperiment->NameOfDeletedElement(OVTagType, uint32_t(c->m_itemId));
      names << (count++ ? ", " : "") << (name.empty() ? wxString(_("(deleted)")) : "\"" + name + "\"");
    }
  if (!count) return false;
  const wxString text =
      wxString::Format(count == 1 ? _("The Correct Response page has a choice for the tag %s, which was deleted.")
                                  : _("The Correct Response page has choices for the tags %s, which were deleted."),
                       names);
  return AskOnCorrectResponsePage(
             text + _("\n\nClick on \"Yes\" to close the editor anyway (the choice is dropped: whatever it "
                      "scored is then scored as \"None, any response is correct\"), or click on \"No\" to go "
                      "back."),
             wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION) != wxYES;
}

// --- tag sets ------------------------------------------------------------------------------------
void OVEditEventDlg::PopulateTagsetsChoice() {
  if (!m_tagSets || !m_pExperiment) return;
  // Clear forgets the selection, so the id of the chosen set is kept first. It is looked up again
  // by id and not by row, because sets may have been added or removed in between. Zero means there
  // is nothing to restore.
  const int row = m_tagSets->GetSelection();
  const intptr_t remembered = row >= 0 ? reinterpret_cast<intptr_t>(m_tagSets->GetClientData(unsigned(row))) : 0;
  m_tagSets->Clear();
  const OVElementsList* sets = m_pExperiment->GetElementsList(OVTagSetType);
  for (unsigned i = 0; sets && i < sets->Size(); ++i) {
    auto* set = dynamic_cast<OVTagSet*>((*sets)[i]);
    if (set && set->GetContext() == OVTagSet::ContextEventsAndStimLists)
      m_tagSets->Append(set->GetName(), reinterpret_cast<void*>(intptr_t(set->GetElementID())));
  }
  // The placeholder carries null data, which OnUpdateTagsetChoice looks for in row 0 to keep the
  // choice disabled.
  if (m_tagSets->GetCount() == 0) m_tagSets->Append(_("(No tags created yet)"), static_cast<void*>(nullptr));
  m_tagSets->SetSelection(0);
  for (unsigned i = 0; i < m_tagSets->GetCount(); ++i)
    if (remembered && reinterpret_cast<intptr_t>(m_tagSets->GetClientData(i)) == remembered)
      m_tagSets->SetSelection(int(i));
  // Comes last because the lines above always select some row, and an event scoring by a deleted
  // set must not appear to use another one.
  if (m_valuesLoaded && ScoresByMissingTagSet(Event())) m_tagSets->SetSelection(wxNOT_FOUND);
}

void OVEditEventDlg::PopulateTagValuesListBox(bool selectFirst) {
  if (!m_tagSets || !m_tagValues) return;
  m_tagValues->Clear();
  if (m_tagSets->GetSelection() < 0) return;  // no set chosen: no tags
  // The placeholder row gives id 0, which leads to no set and so to the placeholder in the tag
  // list.
  const auto id = reinterpret_cast<intptr_t>(m_tagSets->GetClientData(unsigned(m_tagSets->GetSelection())));
  const auto* set =
      id ? dynamic_cast<const OVTagSet*>(m_pExperiment->GetElementByTypeAndID(OVElementType(-998), unsigned(id)))
         : nullptr;
  if (set) {
    const OVLinkT& tags = set->GetCollectionOfUsedTags_deprecated();
    for (unsigned i = 0; i < tags.GetCount(); ++i)
      if (OVElement* tag = tags.GetElementPtr(i))
        m_tagValues->AppendWithData(tag->GetName(), reinterpret_cast<void*>(intptr_t(tag->GetElementID())));
  }
  if (m_tagValues->GetCount() > 0) {
    m_tagValues->DeselectAllItems();
    // Callers pass false when the event does not yet know the set, so that no tag is selected
    // before its choices can be read.
    if (selectFirst) m_tagValues->SetSelection(0);
  } else {
    m_tagValues->AppendWithData(_("(No tags created yet)"), nullptr);
  }
}

void OVEditEventDlg::InitUseTagValuesControls(OVEvent& event) {
  if (!m_useTags) return;
  m_useTags->SetValue(event.IsUsingResponsesBasedOnTags());
  if (!event.IsUsingResponsesBasedOnTags() || !m_tagSets) return;
  // A set deleted since is in no row: none is shown chosen, rather than the first that is left.
  if (ScoresByMissingTagSet(event)) m_tagSets->SetSelection(wxNOT_FOUND);
  // Compares ids rather than names. For a deleted set no row matches, so the choice stays without
  // a selection and the tag list filled below ends up empty.
  for (unsigned i = 0; i < m_tagSets->GetCount(); ++i)
    if (reinterpret_cast<intptr_t>(m_tagSets->GetClientData(i)) == event.GetTagSetIDUsedForCorrectResponses()) {
      m_tagSets->SetSelection(int(i));
      break;
    }
  PopulateTagValuesListBox(true);
}

// Stores -1, meaning no tag set, unless the box is ticked and the tag list starts with a real tag.
// The tag list must therefore already show the chosen set when this is called.
void OVEditEventDlg::DoSetTagsetForUsingByCorrectResponses() {
  const int row = m_tagSets ? m_tagSets->GetSelection() : -1;
  if (row >= 0 && GUI_StateIndicatesToStartUsingTagValuesForCorrectResponses())
    Event().SetTagSetID_ForCorrectResponses(int(reinterpret_cast<intptr_t>(m_tagSets->GetClientData(unsigned(row)))));
  else
    Event().SetTagSetID_ForCorrectResponses(-1);
}

void OVEditEventDlg::OnSelectTagset(wxCommandEvent&) {
  // The list is filled twice on purpose. The first fill lets DoSetTagsetForUsingByCorrectResponses
  // see whether the new set has tags; the second selects the first tag once the event has that
  // set. Selecting a tag can redraw the page from the event, which until then still holds the
  // former set.
  PopulateTagValuesListBox(false);
  DoSetTagsetForUsingByCorrectResponses();
  PopulateTagValuesListBox(true);
  SetCorrectResponsesOntoGUI();
}

void OVEditEventDlg::OnUseTagValuesCheckChanged(wxCommandEvent&) {
  // Ticked again after the page showed a deleted set: the first set is offered, as to a new event.
  if (m_useTags && m_useTags->GetValue() && m_tagSets && m_tagSets->GetSelection() == wxNOT_FOUND &&
      m_tagSets->GetCount() > 0) {
    m_tagSets->SetSelection(0);
    PopulateTagValuesListBox(true);
  }
  // The event has to be updated first, since the calls below take the basis and the pool from it.
  DoSetTagsetForUsingByCorrectResponses();
  SetRightHandPoolToEitherShowListitemsOrShowTags(Event());
  if (m_responses)
    m_responses->NotifyChangeResponseBasis(Event().GetResponsesBasis(), GetCurrentResponsePoolWidgetOrNull(Event()));
  SetCorrectResponsesOntoGUI();
}

void OVEditEventDlg::OnUpdateTagsetChoice(wxUpdateUIEvent& event) {
  // The count is tested before the data of row 0 is read, so an empty choice is never indexed.
  event.Enable(!DialogIsLocked() && m_useTags && m_useTags->GetValue() && m_tagSets && m_tagSets->GetCount() > 0 &&
               m_tagSets->GetClientData(0) != nullptr);
}

void OVEditEventDlg::OnUpdateTagValuesList(wxUpdateUIEvent& event) {
  event.Enable(!DialogIsLocked() && GUI_StateIndicatesToStartUsingTagValuesForCorrectResponses());
}

// Shows one of three layouts: a hint alone for list events, a hint with the button when there are
// no tags to show, or the grid with the button.
void OVEditEventDlg::RefreshTagsVisibility() {
  if (!m_tagsPage || !m_tagsPage->GetSizer()) return;
  const bool list = Event().IsListEvent();
  const bool empty = !m_tagsGrid || m_tagsGrid->IsEmpty();
  wxSizer* sizer = m_tagsPage->GetSizer();
  // Hiding through the sizer also gives up the space of the window, once Layout has run.
  if (m_tagsGrid) sizer->Show(m_tagsGrid, !list && !empty);
  if (wxWindow* hint = Find<wxWindow>("tags_hint_linked")) sizer->Show(hint, list);
  if (wxWindow* hint = Find<wxWindow>("tags_hint_unlinked")) sizer->Show(hint, empty && !list);
  if (wxWindow* button = Find<wxWindow>("create_tagsets_btn")) sizer->Show(button, !list);
  sizer->Layout();
  if (m_tagsGrid && !empty) m_tagsGrid->ForceRefresh();
}

void OVEditEventDlg::OnCreateTag(wxCommandEvent&) {
  {
    // The inner block destroys the manager dialog before the controls below are refilled.
    OVManageAllTagSetsDlg manager(this, m_pExperiment);
    manager.ShowModal();
  }
  if (m_tagsGrid) {
    OVUsedElements chosen(m_pExperiment, OVTagType);
    m_tagsGrid->TransferDataFromGrid(chosen);  // the grid's choices survive its refill
    m_tagsGrid->RefreshGrid();
    m_tagsGrid->TransferDataToGrid(chosen);
  }
  RefreshTagsVisibility();
  // The sets are filled before the tags, because the tag list is built from the set selected here,
  // and the responses come last because they depend on the selected tag.
  PopulateTagsetsChoice();
  PopulateTagValuesListBox(true);
  SetCorrectResponsesOntoGUI();
}

}  // namespace Orvane
