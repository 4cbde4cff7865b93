/*
 * Keeps the ticks of the list and the correct responses of an event in step. A click arrives in
 * OnTickChanged, which looks up the response of that row, refuses a tick that conflicts with one
 * already set, and otherwise links or unlinks the response on the event. Ticks set by code go
 * through SetTick, whose m_settingTicks flag keeps them from being taken for clicks. The event,
 * the responses and the basis list are plain pointers handed in by
 * InitializeListWithProperExperimentInfo, so they must outlive their use here and be set before a
 * click can be honoured.
 */
#include "OVListCtrlResponses.h"

#include <wx/log.h>

#include <algorithm>
#include <wx/msgdlg.h>
#include <wx/settings.h>

#include "OVCore/OVExperiment.h"
#include "OVPlugIn.h"
#include "OrvaneSDK/OVSdkInputPlugin.h"

wxIMPLEMENT_DYNAMIC_CLASS(Orvane::OVListCtrlResponses, Orvane::OVListCtrlCheckableSimple);

namespace Orvane {

namespace {
const wxColour kUnknownTick(150, 150, 150);
}

OVListCtrlResponses::OVListCtrlResponses(wxWindow* parent, wxWindowID id, long style)
    : OVListCtrlCheckableSimple(parent, id, style) {}

// The function-local static is one hook shared by all lists, so assigning through the returned
// reference changes the warning everywhere until it is assigned again.
std::function<void(wxWindow*, const wxString&)>& OVListCtrlResponses::WarningHook() {
  static std::function<void(wxWindow*, const wxString&)> hook = [](wxWindow* parent, const wxString& message) {
    wxMessageBox(message, _("Warning"), wxOK | wxICON_EXCLAMATION, parent);
  };
  return hook;
}

// Clicks reach the event only once this has run, because the handlers are bound here and not in
// the constructors.
void OVListCtrlResponses::InitColumns() {
  OVListCtrlCheckableSimple::InitColumns();
  Bind(wxEVT_LIST_ITEM_CHECKED, &OVListCtrlResponses::OnTickChanged, this);
  Bind(wxEVT_LIST_ITEM_UNCHECKED, &OVListCtrlResponses::OnTickChanged, this);
}

void OVListCtrlResponses::InitializeListWithProperExperimentInfo(OVEvent* event, OVElementsList* responses, int basis,
                                                                 OVSimpleListView* basisList) {
  m_event = event;
  m_responses = responses;
  NotifyChangeResponseBasis(basis, basisList);
}

void OVListCtrlResponses::NotifyChangeResponseBasis(int basis, OVSimpleListView* basisList) {
  m_basis = basis;
  m_basisList = basisList;
  SanityCheckAndShowErrorIfNeeded();
}

// Only logs a mismatch and leaves the settings as they are. A whole-event basis must come without
// a list, the other two with one, since OnTickChanged picks its keys by m_basisList and not by
// m_basis.
void OVListCtrlResponses::SanityCheckAndShowErrorIfNeeded() {
  const bool sound = (m_basis == OVEventType && !m_basisList) ||
                     ((m_basis == OVStimListType || m_basis == OVTagSetType) && m_basisList);
  if (!sound) wxLogError("Improper initialization of checkable response list.");
}

void OVListCtrlResponses::SetTick(long row, bool on, bool unknown) {
  if (row < 0 || row >= GetItemCount()) return;
  // Check may raise the same events as a click; while the flag is set OnTickChanged drops them, so
  // filling the list never edits the event.
  m_settingTicks = true;
  Check(row, on);
  // Grows on demand: marking row 4 of an empty vector makes five entries, with rows 0 to 3 left as
  // not unknown.
  if (m_unknownTicks.size() <= size_t(row)) m_unknownTicks.resize(size_t(row) + 1, false);
  m_unknownTicks[size_t(row)] = unknown;
  ColourRowText(row);
  m_settingTicks = false;
}

void OVListCtrlResponses::ColourRowText(long row) {
  const bool unknown = size_t(row) < m_unknownTicks.size() && m_unknownTicks[size_t(row)];
  // Disabled wins over unknown, and a row beyond m_unknownTicks counts as known. DoEnable leaves
  // that vector alone, so the partial-tick colour returns on enabling.
  SetItemTextColour(row, !IsEnabled() ? wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT)
                         : unknown        ? kUnknownTick
                                          : GetTextColour());
}

void OVListCtrlResponses::DoEnable(bool enable) {
  OVListCtrlCheckableSimple::DoEnable(enable);
  for (long row = 0; row < GetItemCount(); ++row) ColourRowText(row);
  Refresh();
}

void OVListCtrlResponses::CheckUnknown(int row) {
  if (row < 0 || row >= GetItemCount()) {
    wxLogError("Cannot add checkmark for response item %d.  No such item.", row);
    return;
  }
  SetTick(row, true, true);
}

// The smaller of both counts, so a loop over it stays within the responses and the shown rows even
// when the two differ.
int OVListCtrlResponses::RowCount() const {
  return m_responses ? static_cast<int>(std::min<unsigned>(m_responses->Size(), unsigned(GetItemCount()))) : 0;
}

OVResponse* OVListCtrlResponses::ResponseAt(long row) const {
  return m_responses && row >= 0 && row < long(m_responses->Size()) ? dynamic_cast<OVResponse*>((*m_responses)[row])
                                                                    : nullptr;
}

unsigned OVListCtrlResponses::GetFirstResponseConflict(long row, const OVResponse* response) const {
  OVPlugIn* plugIn =
      response ? OVPlugIn::GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(response->GetPlugInID())
               : nullptr;
  OrvaneSDK::OVSdkInputPlugin* input = plugIn ? plugIn->GetSdkBaseInputPtr() : nullptr;
  // Larger than the row count of a list below that size, so the caller reads it as no conflict.
  if (!input) return 65536;
  const int count = RowCount();
  for (int i = 0; i < count; ++i) {
    // The clicked row already shows its tick when the event arrives, so it must not be compared
    // with itself.
    if (i == row || !IsChecked(i)) continue;
    const OVResponse* other = ResponseAt(i);
    if (other && input->HasResponseConflicts(other->GetPlugInID())) return unsigned(i);
  }
  return unsigned(count);
}

bool OVListCtrlResponses::ExamineConflictsAndShowWarningIfNeeded(long row, const OVResponse* response) {
  const unsigned conflict = GetFirstResponseConflict(row, response);
  // With 5 rows, 5 means no conflict and 65536 an input that isn't loaded; both pass. A result of
  // 2 names the row to warn about.
  if (conflict >= unsigned(RowCount())) return false;
  const OVResponse* other = ResponseAt(long(conflict));
  OVPlugIn* otherInput =
      other ? OVPlugIn::GetPlugInPtrByID_CanReturnNULL_ParticularlyWithFlexibleInput(other->GetPlugInID()) : nullptr;
  const wxString message =
      otherInput ? wxString::Format(_("This response couldn't be checked.\nIt conflicts with the responses of %s."),
                                    otherInput->GetName())
                 : wxString::Format(_("This response couldn't be checked.\nIt conflicts with the response named: %s."),
                                    other ? other->GetName() : wxString());
  WarningHook()(this, message);
  return true;
}

void OVListCtrlResponses::OnTickChanged(wxListEvent& event) {
  if (m_settingTicks) return;
  const long row = event.GetIndex();
  const bool ticked = event.GetEventType() == wxEVT_LIST_ITEM_CHECKED;
  OVResponse* response = ResponseAt(row);
  // Without an event or a response there is nothing to link, so the box goes back to its state
  // before the click.
  if (!m_event || !response) {
    if (m_responses && row >= long(m_responses->Size()))
      wxLogError("The currently-shown list of checkboxes appears to contain more responses than it should.");
    SetTick(row, !ticked);
    return;
  }
  // Only ticking can create a conflict, so unticking skips the test. SetTick then takes the
  // refused tick back before the event is touched.
  if (ticked && ExamineConflictsAndShowWarningIfNeeded(row, response)) {
    SetTick(row, false);
    return;
  }
  const int32_t id = int32_t(response->GetElementID());
  auto apply = [&](int key) {
    if (ticked)
      m_event->LinkCorrectResponse(key, id);
    else
      m_event->RemoveQualifyingCorrectResponse(key, id);
  };
  // Each selected row supplies its user data as the key, so one click can link the response
  // several times; without a list the single key 0 is used.
  if (m_basisList) {
    wxArrayInt rows;
    m_basisList->GetSelections(rows);
    for (int r : rows) apply(int(m_basisList->GetUserData(r)));
  } else {
    apply(0);
  }
  SetTick(row, ticked);  // a definite state now, whatever the mix was
}

}  // namespace Orvane
