#pragma once
// Ties the three element lists of one experiment window together: which list has the focus,
// the highlighted frame around it, check-box repaints when a parent selection changes, and Tab
// running around blocks -> trials -> events.
#include <wx/docview.h>
#include <wx/event.h>

#include <memory>

namespace Orvane {
class OVListCtrlBTE;
class OVListCtrlBTECheckable;

// Experiment windows are top-level frames of their own (one per document).
using OVDocumentFrame = wxDocChildFrame;

class CoordinationForBTEWindow {
 public:
  static const wxColour kFocusedFrameColour;    // 126,156,213
  static const wxColour kUnfocusedFrameColour;  // 247,243,233, the canvas background

  CoordinationForBTEWindow(wxWindow* frame, OVListCtrlBTE* blocks, OVListCtrlBTECheckable* trials,
                           OVListCtrlBTECheckable* events);
  virtual ~CoordinationForBTEWindow();
  CoordinationForBTEWindow(const CoordinationForBTEWindow&) = delete;
  CoordinationForBTEWindow& operator=(const CoordinationForBTEWindow&) = delete;

  void EventHandler_MDIFrameFocus(wxActivateEvent& event);
  void OnFocusChange(OVListCtrlBTE* list, const wxFocusEvent& event);
  void OnLeftClickBaseVersion(OVListCtrlBTE* list);
  void OnListItemFocusChange(OVListCtrlBTE* list);
  void OnItemSelectedOrDeselected(OVListCtrlBTE* list);
  void OnLeftClickTrialsOrEvents(OVListCtrlBTE* list, bool giveFocusBack);
  void OnTabKeyPress_MacOnly(bool shiftDown, OVListCtrlBTE* list);
  void DetectTransferOfFocus(OVListCtrlBTE* list);
  OVListCtrlBTE* GetNextListInTheChain(const OVListCtrlBTE* list) const;

  OVListCtrlBTE* GetCurrent() const { return m_current; }
  OVListCtrlBTE* GetPrevious() const { return m_previous; }

 private:
  void RepaintCheckBoxesBelow(OVListCtrlBTE* list);
  // The list as one of ours, or null.
  OVListCtrlBTE* AsOurList(wxWindow* window) const;

  OVDocumentFrame* m_frame;
  OVListCtrlBTE* m_blocks;
  OVListCtrlBTECheckable* m_trials;
  OVListCtrlBTECheckable* m_events;
  OVListCtrlBTE* m_current = nullptr;
  OVListCtrlBTE* m_previous = nullptr;
  // Set by a click into a list after the window came to the front: that click chose the list.
  std::shared_ptr<bool> m_clickedSinceActivation = std::make_shared<bool>(false);
};
}  // namespace Orvane
