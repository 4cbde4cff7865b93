#pragma once
// The check-box list of the event editor in which an event's correct responses are ticked: one
// row per response of the experiment. Ticking links the response for the event as a whole or for
// every selected row of a second list (stimulus-list items or tag values).
#include "OVListCtrlCheckableSimple.h"

#include <functional>
#include <vector>

namespace Orvane {

class OVEvent;
class OVElementsList;
class OVResponse;

class OVListCtrlResponses : public OVListCtrlCheckableSimple {
  wxDECLARE_DYNAMIC_CLASS(OVListCtrlResponses);

 public:
  OVListCtrlResponses() = default;
  OVListCtrlResponses(wxWindow* parent, wxWindowID id, long style = wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL);

  void InitColumns() override;
  void InitializeListWithProperExperimentInfo(OVEvent* event, OVElementsList* responses, int basis,
                                              OVSimpleListView* basisList);
  void NotifyChangeResponseBasis(int basis, OVSimpleListView* basisList);
  void SanityCheckAndShowErrorIfNeeded();
  // Ticks the row and marks it as correct for some but not all selected basis rows.
  void CheckUnknown(int row);
  // The first ticked row whose response's input conflicts with `response`; the row count when
  // none (65536 when the response's input is not loaded).
  unsigned GetFirstResponseConflict(long row, const OVResponse* response) const;
  bool ExamineConflictsAndShowWarningIfNeeded(long row, const OVResponse* response);
  // Ticks or unticks a row without touching the event (filling the list from the event).
  void SetTick(long row, bool on, bool unknown = false);

  // Replaceable so tests can answer the conflict warning without a person.
  static std::function<void(wxWindow*, const wxString&)>& WarningHook();

 protected:
  // Greys the rows' text while the list is disabled ("Any response" chosen).
  void DoEnable(bool enable) override;

 private:
  void ColourRowText(long row);
  // A click on a row's check box: links or unlinks the response for every basis key.
  void OnTickChanged(wxListEvent& event);
  OVResponse* ResponseAt(long row) const;
  int RowCount() const;

  OVEvent* m_event = nullptr;
  OVElementsList* m_responses = nullptr;
  int m_basis = -1;
  OVSimpleListView* m_basisList = nullptr;
  bool m_settingTicks = false;
  std::vector<bool> m_unknownTicks;  // by row: ticked for some of the selected keys only
};

}  // namespace Orvane
