#include "CoordinationForBTEWindow.h"

#include "OVListCtrlBTE.h"

#include <wx/weakref.h>

namespace Orvane {
const wxColour CoordinationForBTEWindow::kFocusedFrameColour(126, 156, 213);
const wxColour CoordinationForBTEWindow::kUnfocusedFrameColour(247, 243, 233);

CoordinationForBTEWindow::CoordinationForBTEWindow(wxWindow* frame, OVListCtrlBTE* blocks,
                                                   OVListCtrlBTECheckable* trials, OVListCtrlBTECheckable* events)
    : m_frame(dynamic_cast<OVDocumentFrame*>(frame)), m_blocks(blocks), m_trials(trials), m_events(events) {
  if (m_frame) m_frame->Bind(wxEVT_ACTIVATE, &CoordinationForBTEWindow::EventHandler_MDIFrameFocus, this);
}

CoordinationForBTEWindow::~CoordinationForBTEWindow() {
  if (m_frame) m_frame->Unbind(wxEVT_ACTIVATE, &CoordinationForBTEWindow::EventHandler_MDIFrameFocus, this);
}

void CoordinationForBTEWindow::EventHandler_MDIFrameFocus(wxActivateEvent& event) {
  event.Skip();
  // The list that last had the focus gets it back when its window comes to the front.
  if (event.GetActive() && m_current && m_frame) {
    *m_clickedSinceActivation = false;
    // After the activation has been handled, so the toolkit's own focus choice is overridden.
    // Only while the window is still the active one: windows opened together are activated one
    // after another, and a late focus into one taken over since brings it back to the front.
    // A click that brought the window to the front keeps the focus in the list it hit.
    wxWeakRef<wxWindow> current(m_current);
    m_frame->CallAfter([current, clicked = m_clickedSinceActivation] {
      if (!current || *clicked) return;
      auto* frame = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(current));
      if (frame && !frame->IsBeingDeleted() && frame->IsActive() && current->IsShownOnScreen()) current->SetFocus();
    });
  }
}

OVListCtrlBTE* CoordinationForBTEWindow::GetNextListInTheChain(const OVListCtrlBTE* list) const {
  if (list && list == m_blocks) return m_trials;
  if (list && list == m_trials) return m_events;
  return nullptr;
}

OVListCtrlBTE* CoordinationForBTEWindow::AsOurList(wxWindow* window) const {
  if (!window) return nullptr;
  if (window == m_blocks || window == m_trials || window == m_events) return static_cast<OVListCtrlBTE*>(window);
  return nullptr;
}

void CoordinationForBTEWindow::RepaintCheckBoxesBelow(OVListCtrlBTE* list) {
  if ((list == m_blocks || list == m_trials) && GetNextListInTheChain(list)) {
    if (m_trials) m_trials->ForceCheckboxRepaint();
    if (m_events) m_events->ForceCheckboxRepaint();
  }
}

void CoordinationForBTEWindow::OnLeftClickBaseVersion(OVListCtrlBTE* list) {
  *m_clickedSinceActivation = true;
  RepaintCheckBoxesBelow(list);
}

void CoordinationForBTEWindow::OnListItemFocusChange(OVListCtrlBTE* list) { RepaintCheckBoxesBelow(list); }

void CoordinationForBTEWindow::OnItemSelectedOrDeselected(OVListCtrlBTE* list) { RepaintCheckBoxesBelow(list); }

void CoordinationForBTEWindow::OnFocusChange(OVListCtrlBTE* list, const wxFocusEvent& event) {
  OVListCtrlBTE* next = m_current;
  if (event.GetEventType() == wxEVT_SET_FOCUS)
    next = list;
  else if (OVListCtrlBTE* receiving = AsOurList(event.GetWindow()))
    next = receiving;

  RepaintCheckBoxesBelow(list);

  if (next == m_current) return;
  if (m_current && m_current->GetParent()) {
    m_current->GetParent()->SetBackgroundColour(kUnfocusedFrameColour);
    m_current->GetParent()->Refresh(true);
  }
  if (next && next->GetParent()) {
    next->GetParent()->SetBackgroundColour(kFocusedFrameColour);
    next->GetParent()->Refresh(true);
  }
  DetectTransferOfFocus(next);
}

void CoordinationForBTEWindow::DetectTransferOfFocus(OVListCtrlBTE* list) {
  if (list == m_current) return;
  m_previous = m_current;
  m_current = list;
}

void CoordinationForBTEWindow::OnLeftClickTrialsOrEvents(OVListCtrlBTE* list, bool giveFocusBack) {
  if (!giveFocusBack) return;
  // The toolkit may move the focus to the clicked list only after the click was handled, so
  // the list to return to is the current one when the focus has not moved yet.
  OVListCtrlBTE* back = (m_current && m_current != list) ? m_current : m_previous;
  if (!back || back == list) return;
  wxWeakRef<wxWindow> target(back);
  back->CallAfter([target] {
    if (target) target->SetFocus();
  });
}

void CoordinationForBTEWindow::OnTabKeyPress_MacOnly(bool shiftDown, OVListCtrlBTE* list) {
  OVListCtrlBTE* target = nullptr;
  if (list == m_blocks)
    target = shiftDown ? static_cast<OVListCtrlBTE*>(m_events) : m_trials;
  else if (list == m_trials)
    target = shiftDown ? m_blocks : static_cast<OVListCtrlBTE*>(m_events);
  else if (list == m_events)
    target = shiftDown ? static_cast<OVListCtrlBTE*>(m_trials) : m_blocks;
  if (target) target->SetFocus();
}
}  // namespace Orvane
