/*
 * Edits how a stimulus list is divided into sublists, either by its own count, shares, names and
 * tags or by following the sublists of another list. Edits are written straight into the list
 * given to InitializeSelfWithOVStimList, which must be called before the controls are used. The
 * fields on the right show the one sublist at m_shownSublistIndex, and -1 there means that they
 * belong to none and must not be written back. An edit commits the fields and rebuilds the view;
 * selecting a row again then leads to OnSelectSublist, which refreshes the fields and the
 * warnings. The randomization kind is stored only by CommitAllSublistRelatedChanges, so the owner
 * has to call that at the end.
 */
#include "SublistPanel.h"

#include "OVCore/OVDeletionMgr.h"
#include "OVCore/OVExperiment.h"
#include "OVSimpleListView.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

#include <cstdlib>
#include <string>

using namespace Orvane;

wxIMPLEMENT_DYNAMIC_CLASS(SublistPanel, wxPanel);

// A check box and its choice share a handler that reads both controls, so a change to either is
// handled from their combined state. The tag choice has its own handler, which does nothing while
// its box is clear.
wxBEGIN_EVENT_TABLE(SublistPanel, wxPanel) EVT_LIST_ITEM_SELECTED(ID_SUBLISTS, SublistPanel::OnSelectSublist)
    EVT_CHOICE(ID_COUNT_CHOICE, SublistPanel::CreateSublists)
        EVT_CHECKBOX(ID_DIVIDE_CHECK, SublistPanel::CreateSublists)
            EVT_CHOICE(ID_SYNC_CHOICE, SublistPanel::CopySublistsFromSyncParent)
                EVT_CHECKBOX(ID_SYNC_CHECK, SublistPanel::CopySublistsFromSyncParent)
                    EVT_CHOICE(ID_TAG_CHOICE, SublistPanel::OnTagSelection)
                        EVT_CHECKBOX(ID_TAG_CHECK, SublistPanel::UpdateGuiPostSublistEdit)
                            EVT_TEXT(ID_NAME, SublistPanel::UpdateGuiPostSublistEdit)
                                EVT_TEXT(ID_SHARE, SublistPanel::UpdateGuiPostSublistEdit) wxEND_EVENT_TABLE()

                                    namespace {
  // The values are page indexes and must match the order of the AddPage calls in CreateControls.
  enum { kPageOver100, kPageRoundingOverflow, kPageGeneralInfo, kPageAllUsed };

  wxPanel* MessagePage(wxWindow * book, int id) {
    auto* page = new wxPanel(book, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    // AddText relies on this sizer, so a page has to be made here before text is added to it.
    page->SetSizer(new wxBoxSizer(wxHORIZONTAL));
    return page;
  }

  void AddText(wxPanel * page, const wxString& text, int id = wxID_STATIC, wxStaticText** out = nullptr) {
    auto* label = new wxStaticText(page, id, text);
    page->GetSizer()->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    // Handed out only for labels whose number is filled in later by UpdateSublistWarnings.
    if (out) *out = label;
  }
}  // namespace

SublistPanel::SublistPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  Create(parent, id, pos, size, style);
}

bool SublistPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
  if (!wxPanel::Create(parent, id, pos, size, style, "panel")) return false;
  CreateControls();
  GetSizer()->Fit(this);
  m_sublists->RequireSelection(true);
  m_sublists->KeepColumnsEven(true);
  m_sublists->ClearAll();
  // ClearAll removed the columns as well. The three made here are name, item count and share, in
  // the order PopulateListOfSublists fills them.
  for (int c = 0; c < 3; ++c) m_sublists->InsertColumn(c, wxString(), wxLIST_FORMAT_LEFT);
  GetSizer()->Fit(this);
  // With a null value pointer the validator only filters what is typed and transfers nothing; the
  // panel reads and writes the field itself. Two decimals match the format used when a share is
  // shown.
  wxFloatingPointValidator<float> shareFilter(2, nullptr, wxNUM_VAL_DEFAULT);
  shareFilter.SetRange(0.0f, 99.99f);
  // The control keeps its own clone, so the local validator may go out of scope.
  m_share->SetValidator(shareFilter);
  return true;
}

void SublistPanel::CreateControls() {
  auto* top = new wxBoxSizer(wxVERTICAL);
  SetSizer(top);
  auto* syncRow = new wxBoxSizer(wxHORIZONTAL);
  top->Add(syncRow, 0, wxALL, 5);
  m_syncCheck = new wxCheckBox(this, ID_SYNC_CHECK, _("Synchronize with list"));
  syncRow->Add(m_syncCheck, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
  m_syncChoice = new wxChoice(this, ID_SYNC_CHOICE);
  syncRow->Add(m_syncChoice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
  auto* hint = new wxStaticText(this, wxID_STATIC,
                                _("When synchronized, the number of list items and sublists must be the same."));
  hint->SetForegroundColour(wxColour(128, 128, 128));
  top->Add(hint, 0, wxLEFT, 20);

  // The division controls have a panel of their own so that one Enable call can lock them all
  // while the list follows another.
  m_divisionPanel =
      new wxPanel(this, ID_DIVISION_PANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
  auto* divisionRow = new wxBoxSizer(wxHORIZONTAL);
  m_divisionPanel->SetSizer(divisionRow);
  top->Add(m_divisionPanel, 0, wxALL, 5);
  m_divideCheck = new wxCheckBox(m_divisionPanel, ID_DIVIDE_CHECK, _("Divide list into"));
  divisionRow->Add(m_divideCheck, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
  wxArrayString counts;
  // The choices start at 2, so selection index k stands for k + 2 sublists; CreateSublists and
  // PopulateListOfSublists both convert with that offset.
  for (int n = 2; n <= 10; ++n) counts.Add(wxString::Format("%d", n));
  m_countChoice = new wxChoice(m_divisionPanel, ID_COUNT_CHOICE, wxDefaultPosition, wxDefaultSize, counts);
  m_countChoice->SetSelection(0);
  divisionRow->Add(m_countChoice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
  divisionRow->Add(new wxStaticText(m_divisionPanel, wxID_STATIC, _("sublists, selection is")), 0,
                   wxALIGN_CENTER_VERTICAL | wxALL, 3);
  wxArrayString kinds;
  kinds.Add(_("Random, per Experiment"));
  kinds.Add(_("Random, per Group"));
  m_randomization = new wxChoice(m_divisionPanel, ID_RANDOMIZATION, wxDefaultPosition, wxDefaultSize, kinds);
  m_randomization->SetSelection(0);
  divisionRow->Add(m_randomization, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
  top->Add(new wxStaticLine(this), 0, wxGROW | wxALL, 5);

  // The pages are switched by UpdateSublistWarnings, not by the user.
  m_messages = new Tavrel::TavrelChoiceBookWithHiddenCtrl(this, ID_MESSAGES, wxDefaultPosition, wxDefaultSize, 0, true);
  top->Add(m_messages, 0, wxGROW | wxLEFT | wxRIGHT, 5);
  wxPanel* over = MessagePage(m_messages, 10212);
  AddText(over, _("Sublist percentage sizes cannot add up to more than 100."), 10213);
  m_messages->AddPage(over, _("Over 100%"), false, -1);
  wxPanel* rounding = MessagePage(m_messages, 10214);
  AddText(rounding, _("(!) Due to rounding issues, you need to add"));
  // The text is a placeholder that is replaced before this page is brought up.
  AddText(rounding, "%s", ID_EXCESS_LABEL, &m_excessLabel);
  AddText(rounding, _("items to the Stimulus List to accomodate this sublist configuration."));
  m_messages->AddPage(rounding, _("Rounding overflow error"), false, -1);
  wxPanel* info = MessagePage(m_messages, 10216);
  AddText(info, "%d", ID_UNUSED_LABEL, &m_unusedLabel);
  AddText(info, _("Stimulus List item(s) unused by sublists"));
  m_messages->AddPage(info, _("General info"), false, -1);
  wxPanel* all = MessagePage(m_messages, 10218);
  AddText(all, _("All Stimulus List items are used by sublists."), 10219);
  m_messages->AddPage(all, _("All items used"), false, -1);

  auto* body = new wxBoxSizer(wxHORIZONTAL);
  top->Add(body, 1, wxGROW | wxALL, 5);
  m_sublists = new OVSimpleListView(this, ID_SUBLISTS, wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_NO_SORT_HEADER);
  m_sublists->SetMinSize(wxSize(100, 100));
  body->Add(m_sublists, 1, wxGROW | wxALL, 3);
  auto* right = new wxFlexGridSizer(2, 3, 3);
  body->Add(right, 0, wxALL, 3);
  right->Add(new wxStaticText(this, wxID_STATIC, _("Name:")), 0, wxALIGN_CENTER_VERTICAL);
  m_name = new wxTextCtrl(this, ID_NAME, wxEmptyString, wxDefaultPosition, wxSize(175, -1));
  right->Add(m_name, 0, wxALIGN_CENTER_VERTICAL);
  right->Add(new wxStaticText(this, wxID_STATIC, _("Has:")), 0, wxALIGN_CENTER_VERTICAL);
  m_itemCount = new wxStaticText(this, ID_ITEM_COUNT, "Contains x items");
  m_itemCount->SetForegroundColour(wxColour(128, 128, 128));
  right->Add(m_itemCount, 0, wxALIGN_CENTER_VERTICAL);
  // Fills the left cell of the two-column grid, so the share field lines up under the item count.
  right->AddSpacer(1);
  auto* shareRow = new wxBoxSizer(wxHORIZONTAL);
  m_share = new wxTextCtrl(this, ID_SHARE, wxEmptyString, wxDefaultPosition, wxSize(80, -1));
  shareRow->Add(m_share, 0, wxALIGN_CENTER_VERTICAL);
  shareRow->Add(new wxStaticText(this, wxID_STATIC, _("% of list items")), 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 3);
  right->Add(shareRow);
  right->AddSpacer(1);
  auto* tagRow = new wxBoxSizer(wxHORIZONTAL);
  m_tagCheck = new wxCheckBox(this, ID_TAG_CHECK, _("Tag items in this sublist as"));
  tagRow->Add(m_tagCheck, 0, wxALIGN_CENTER_VERTICAL);
  m_tagChoice = new wxChoice(this, ID_TAG_CHOICE);
  tagRow->Add(m_tagChoice, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 3);
  right->Add(tagRow);
}

void SublistPanel::InitializeSelfWithOVStimList(OVStimList* list) {
  // The pointer is kept and written to later, so the list must stay alive as long as the panel is
  // used.
  m_stimList = list;
  // The order matters: filling the sublists selects a row, which reads the sync box to decide
  // whether the share can be edited and looks up the sublist's tag in the tag choice.
  InitializeSyncControls();
  PopulateTagChoice();
  PopulateListOfSublists();
  m_randomization->SetSelection(m_stimList->GetSublistRandomizationType());
}

void SublistPanel::UpdateWithListItemAndTagChanges() {
  // This also resets the shown index, so the refill that follows starts at the first sublist
  // instead of committing the fields.
  PopulateTagChoice();
  PopulateListOfSublists();
}

void SublistPanel::CommitAllSublistRelatedChanges() {
  // Stores what the fields hold for the shown sublist before the panel is left.
  CommitChangesToSublist();
  // No selection (-1) is stored as 0, the first kind.
  m_stimList->SetSublistRandomizationType(std::max(0, m_randomization->GetSelection()));
}

// The dialog edits a copy, which belongs to no experiment: tag sets and other lists are those of
// the experiment the copy was made from.
OVExperiment* SublistPanel::ListsExperiment() const {
  return m_stimList ? m_stimList->GetExperimentOrSource() : nullptr;
}

// Makes the choice show the list being followed. The result is false only when a list is followed
// but not offered; following none (id 0) counts as success and preselects the first entry.
bool SublistPanel::SelectSyncEntryOfWarden() {
  for (unsigned k = 0; k < m_syncChoice->GetCount(); ++k)
    if (reinterpret_cast<wxUIntPtr>(m_syncChoice->GetClientData(k)) == m_stimList->GetSyncWardenID()) {
      m_syncChoice->SetSelection(k);
      return true;
    }
  // A followed list not offered (gone, as in an older file) shows as no choice, not as another.
  if (!m_syncChoice->IsEmpty()) m_syncChoice->SetSelection(m_stimList->GetSyncWardenID() ? wxNOT_FOUND : 0);
  return !m_stimList->GetSyncWardenID();
}

void SublistPanel::InitializeSyncControls() {
  m_syncChoice->Clear();
  OVExperiment* x = ListsExperiment();
  const OVElementsList* lists = x ? x->GetElementsList(OVStimListType) : nullptr;
  for (unsigned k = 0; lists && k < lists->Size(); ++k) {
    const auto* other = static_cast<const OVStimList*>((*lists)[k]);
    // Leaves out the list itself, lists without sublists and lists that follow another one, so
    // following goes one level deep and cannot form a chain or a ring. Ids are compared because
    // the edited list is a copy with another address.
    if (other->GetElementID() == m_stimList->GetElementID() || other->GetAllSublists().empty() ||
        other->GetSyncWardenID() != 0)
      continue;
    // The client data is the element id cast to a pointer, not a real pointer; it must be cast
    // back and never dereferenced.
    m_syncChoice->Append(other->GetName(), reinterpret_cast<void*>(wxUIntPtr(other->GetElementID())));
  }
  const bool offered = !m_syncChoice->IsEmpty();
  m_syncChoice->Enable(offered);
  // Following a list that is not offered, the list can still stop following it.
  m_syncCheck->Enable(!SelectSyncEntryOfWarden() || offered);
  // SetValue on a check box sends no event, so showing the state does not start a copy of the
  // sublists.
  m_syncCheck->SetValue(m_stimList->GetSyncWardenID() != 0);
  // A following list takes its division from the other list, so its own division controls are
  // locked.
  m_divisionPanel->Enable(m_stimList->GetSyncWardenID() == 0);
}

void SublistPanel::PopulateTagChoice() {
  // The selection is kept by position, not by tag, and falls back to the first entry when the
  // position no longer exists.
  const int previous = m_tagChoice->GetSelection();
  m_tagChoice->Clear();
  OVExperiment* x = ListsExperiment();
  const OVElementsList* sets = x ? x->GetElementsList(OVTagSetType) : nullptr;
  for (unsigned k = 0; sets && k < sets->Size(); ++k) {
    const auto* set = static_cast<const OVTagSet*>((*sets)[k]);
    if (!set->QualifiesForSublistTagging()) continue;
    const OVLinkT& tags = set->GetCollectionOfUsedTags_deprecated();
    for (unsigned t = 0; t < tags.GetCount(); ++t)
      if (const OVElement* tag = tags.GetElementPtr(static_cast<int>(t)))
        m_tagChoice->Append(wxString::Format("%s : %s", set->GetName(), tag->GetName()),
                            reinterpret_cast<void*>(wxUIntPtr(tag->GetElementID())));
  }
  if (!m_tagChoice->IsEmpty())
    m_tagChoice->SetSelection(previous >= 0 && previous < int(m_tagChoice->GetCount()) ? previous : 0);
  // The entries may have moved, so the position in the choice can now mean another tag. Forgetting
  // the shown sublist prevents a commit from writing that tag into it.
  m_shownSublistIndex = -1;
}

void SublistPanel::PopulateListOfSublists() {
  m_sublists->DeleteAllItems();
  const std::vector<GuiInfoForSublist> all = m_stimList->GetAllSublists();
  for (size_t i = 0; i < all.size(); ++i) {
    const long row = m_sublists->InsertItem(long(i), all[i].Name());
    m_sublists->SetItem(row, 1, wxString::Format("%d item(s)", all[i].m_itemCount));
    // Shares are stored as fractions: 0.25 is shown as 25%.
    m_sublists->SetItem(row, 2, wxString::Format("%g%%", all[i].m_share * 100));
  }
  if (!all.empty()) {
    m_divideCheck->SetValue(true);
    // Three sublists select index 1, the entry "3".
    m_countChoice->SetSelection(int(all.size()) - 2);
  }
  UpdateRightHandSideEnableState(m_shownSublistIndex != -1);
  // Keeps the index inside the new range: 4 with three sublists becomes 2, and with no sublists it
  // becomes -1.
  if (m_shownSublistIndex >= int(all.size())) m_shownSublistIndex = int(all.size()) - 1;
  m_sublists->ForceResizeManually();
  // Selecting the row raises the list's selection event, so OnSelectSublist fills the right side
  // and updates the warnings.
  if (!all.empty()) m_sublists->Select(m_shownSublistIndex == -1 ? 0 : m_shownSublistIndex);
}

void SublistPanel::UpdateRightHandSideEnableState(bool enable) {
  if (!enable) {
    // ChangeValue, unlike SetValue, sends no text event; otherwise clearing the fields would run
    // UpdateGuiPostSublistEdit and commit empty values.
    m_name->ChangeValue(wxEmptyString);
    m_share->ChangeValue(wxEmptyString);
    m_itemCount->SetLabel("Not applicable.");
  }
  const bool tags = !m_tagChoice->IsEmpty();
  m_name->Enable(enable);
  // While the list follows another, the shares come from there, but the name and the tag can still
  // be edited.
  m_share->Enable(enable && !m_syncCheck->GetValue());
  m_tagChoice->Enable(enable && tags);
  m_tagCheck->Enable(enable && tags);
}

void SublistPanel::PopulateRightSideWithSubList(int index) {
  if (index == -1) return;
  const std::vector<GuiInfoForSublist> all = m_stimList->GetAllSublists();
  // An index past the end shows an empty default entry instead of reading outside the vector.
  const GuiInfoForSublist info = index < int(all.size()) ? all[index] : GuiInfoForSublist();
  UpdateRightHandSideEnableState(true);
  // Must stay ChangeValue: m_shownSublistIndex still names the previous sublist here, and a text
  // event would write the new values into that one.
  m_name->ChangeValue(info.Name());
  // The next commit reads this text back, so a share keeps only two decimals of its percentage:
  // 0.33333 appears as 33.33 and returns as 0.3333.
  m_share->ChangeValue(wxString::Format("%.2f", info.m_share * 100));
  m_itemCount->SetLabel(wxString::Format("Contains %d items", info.m_itemCount));
  bool found = false;
  // Id 0 means that the sublist has no tag.
  if (info.m_tagId != 0) {
    for (unsigned k = 0; k < m_tagChoice->GetCount() && !found; ++k)
      if (reinterpret_cast<wxUIntPtr>(m_tagChoice->GetClientData(k)) == info.m_tagId) {
        m_tagChoice->SetSelection(k);
        found = true;
      }
    if (!found)
      wxLogError(_("Couldn't locate tag for Sublist \"%s\". Tag settings for it have been cleared."), info.Name());
  }
  // If the tag is not among those offered, the box ends up clear, and the next commit stores the
  // sublist without it.
  m_tagCheck->SetValue(found);
}

void SublistPanel::CommitChangesToSublist() {
  // Without a shown sublist the fields are blank or outdated, so nothing is written.
  if (m_shownSublistIndex == -1 || !m_stimList) return;
  GuiInfoForSublist info;
  const std::string share = m_share->GetValue().utf8_string();
  // The field holds a percentage and the list a fraction: "25.00" becomes 0.25. Empty text gives
  // 0.
  info.m_share = std::strtod(share.c_str(), nullptr) / 100.0;
  // The tag is taken only with the box ticked; otherwise the id stays at its default.
  if (m_tagCheck->GetValue() && !m_tagChoice->IsEmpty() && m_tagChoice->GetSelection() >= 0)
    info.m_tagId = uint32_t(reinterpret_cast<wxUIntPtr>(m_tagChoice->GetClientData(m_tagChoice->GetSelection())));
  m_stimList->SetSublistInfoForIndex(unsigned(m_shownSublistIndex), m_name->GetValue(), info);
}

void SublistPanel::UpdateGuiPostSublistEdit(wxCommandEvent&) {
  if (m_shownSublistIndex == -1) return;
  // Comes before the refill, which reads the sublists back from the list and would otherwise show
  // the old name, share and count.
  CommitChangesToSublist();
  PopulateListOfSublists();
  const std::vector<GuiInfoForSublist> all = m_stimList->GetAllSublists();
  const int count =
      m_shownSublistIndex >= 0 && m_shownSublistIndex < int(all.size()) ? all[m_shownSublistIndex].m_itemCount : 0;
  // Set here because selecting the same row again does not refill the right side.
  m_itemCount->SetLabel(wxString::Format("Contains %d items", count));
}

void SublistPanel::OnTagSelection(wxCommandEvent& event) {
  // With the box clear the choice is only a preselection, and there is nothing to store.
  if (m_tagCheck->GetValue()) UpdateGuiPostSublistEdit(event);
}

void SublistPanel::OnSelectSublist(wxListEvent&) {
  const int row = m_sublists->GetSelection();
  if (row < 0) {
    UpdateRightHandSideEnableState(false);
    // The emptied fields stand for no sublist: nothing may write them back into one.
    m_shownSublistIndex = -1;
  } else {
    // The fields still belong to the previously shown sublist, so they are saved under the old
    // index before the new row replaces them.
    CommitChangesToSublist();
    // When typing leads here the row is unchanged; leaving the fields alone keeps the text and the
    // cursor as the user has them.
    if (row != m_shownSublistIndex) PopulateRightSideWithSubList(row);
    m_shownSublistIndex = row;
  }
  UpdateSublistWarnings();
}

void SublistPanel::UpdateSublistWarnings() {
  const int used = m_stimList->NumOfListItemsUsedBySublists();
  const int items = int(m_stimList->GetItemCount());
  const int excess = used - items;
  // Checked first, so shares that are too large in total are reported as such and not as a
  // rounding problem.
  if (!m_stimList->SublistSizesAreOk_FinalCountWins()) {
    // The item counts decide among the other pages. With 10 items, 11 used gives an excess of 1,
    // 10 used means that all are taken, and 9 used reports 1 unused.
    m_messages->SetSelection_NoExtraFocusLogic(kPageOver100);
  } else if (excess > 0) {
    m_excessLabel->SetLabel(wxString::Format("%d", excess));
    m_messages->SetSelection_NoExtraFocusLogic(kPageRoundingOverflow);
  } else if (excess == 0) {
    m_messages->SetSelection_NoExtraFocusLogic(kPageAllUsed);
  } else {
    m_unusedLabel->SetLabel(wxString::Format("%d", items - used));
    m_messages->SetSelection_NoExtraFocusLogic(kPageGeneralInfo);
  }
}

// Lists that follow this list's sublists would be left following none: as when the list is
// deleted, the user is asked, and at OK they stop following and keep the sublists they have.
bool SublistPanel::FollowersMayStopFollowing() {
  OVExperiment* x = ListsExperiment();
  const wxString followers = x ? OVDeletionMgr::DescribeFollowers(*x, m_stimList) : wxString();
  // Without followers, or without an experiment to search, there is nothing to ask and the change
  // may go ahead.
  if (followers.empty()) return true;
  return OVDeletionMgr::Confirm(
      this, wxString::Format(_("Unticking \"Divide list into\" removes the sublists of the stimulus list \"%s\"."),
                             m_stimList->GetName()) +
                "\n" + followers);
}

void SublistPanel::CreateSublists(wxCommandEvent&) {
  const int selection = m_countChoice->GetSelection();
  if (selection < 0) return;
  // Asks only when unticking would really remove sublists. On refusal the box is ticked again,
  // which sends no event and so does not come back here.
  if (!m_divideCheck->GetValue() && !m_stimList->GetAllSublists().empty() && !FollowersMayStopFollowing()) {
    m_divideCheck->SetValue(true);
    return;
  }
  // The wanted number already exists, so names, shares and tags are kept instead of being replaced
  // by defaults.
  if (m_divideCheck->GetValue() && int(m_stimList->GetAllSublists().size()) == selection + 2) return;
  // Old sublists go in both cases; new ones are made only while the box is ticked.
  if (m_stimList->RemoveAllSublists() && m_divideCheck->GetValue()) {
    const int n = selection + 2;
    double share = 0;
    // Rounds the even share to the two decimals the field shows, so that showing and committing it
    // does not change it. For n = 3 this gives 33.33 and a stored 0.3333; for n = 4, 25.00 and
    // 0.25.
    wxString::Format("%.2f", 100.0 / n).ToCDouble(&share);
    for (int i = 1; i <= n; ++i) m_stimList->CreateSublist(wxString::Format("SubList %d", i), share / 100.0);
  }
  // The fields still show a sublist that was removed; without the reset, selecting a row would
  // commit them into a new one.
  m_shownSublistIndex = -1;
  PopulateListOfSublists();
}

void SublistPanel::CopySublistsFromSyncParent(wxCommandEvent& event) {
  // Changing the choice while the box is clear also takes this branch, so the list goes on
  // following none.
  if (!m_syncCheck->GetValue()) {
    m_stimList->SyncSublistsToGivenStimList(nullptr);
    // Unticked from a list no longer offered: with nothing else to follow the box rests.
    if (m_syncChoice->GetSelection() < 0) SelectSyncEntryOfWarden();
    m_syncCheck->Enable(!m_syncChoice->IsEmpty());
    // The share field can be edited again once the list no longer follows another.
    UpdateRightHandSideEnableState(m_shownSublistIndex != -1);
  } else if (m_syncChoice->GetSelection() < 0) {
    return;
  } else {
    const unsigned id =
        unsigned(reinterpret_cast<wxUIntPtr>(m_syncChoice->GetClientData(m_syncChoice->GetSelection())));
    // This list is already followed, so its sublists are not copied again.
    if (id == m_stimList->GetSyncWardenID()) return;
    OVExperiment* x = ListsExperiment();
    const OVStimList* other = x ? x->GetElement<OVStimList>(id) : nullptr;
    if (m_stimList->SyncSublistsToGivenStimList(other)) {
      // The sublists were replaced, so the old fields must not be committed into them.
      m_shownSublistIndex = -1;
      PopulateListOfSublists();
    } else if (event.GetId() == ID_SYNC_CHECK) {
      // A failed copy is undone in the control that caused it: a new tick is removed, while a
      // changed choice goes back to the list still being followed.
      m_syncCheck->SetValue(false);
    } else {
      SelectSyncEntryOfWarden();
    }
  }
  // Uses the final state of the box, after a failed copy may have cleared it.
  m_divisionPanel->Enable(!m_syncCheck->GetValue());
}
