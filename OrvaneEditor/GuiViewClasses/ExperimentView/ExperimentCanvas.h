#pragma once
// The client panel of an experiment window: the blocks, trials and events lists side by side
// under their headings, and the information panel below them.
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <wx/panel.h>
#include <wx/stattext.h>

class wxBoxSizer;
class wxButton;
class wxHyperlinkCtrl;

namespace Orvane {
class OVExperiment;
class OVExperimentView;
class OVListCtrlBTE;
class OVListCtrlBTECheckable;
class CoordinationForBTEWindow;

extern const char* const OV_BLOCKS_LIST;
extern const char* const OV_TRIALS_LIST;
extern const char* const OV_EVENTS_LIST;
}  // namespace Orvane

// A list's heading: bold while its list has the focus.
class BTEListHeading : public wxStaticText {
  wxDECLARE_EVENT_TABLE();

 public:
  BTEListHeading(wxWindow* parent, int id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = 0, const wxString& name = wxStaticTextNameStr);
  void SetHighlighted(bool on);
  bool IsHighlighted() const { return m_highlighted; }
  void OnPaint(wxPaintEvent& event);

 private:
  bool m_highlighted = false;
};

class ExperimentCanvas : public wxPanel {
  wxDECLARE_DYNAMIC_CLASS(ExperimentCanvas);

 public:
  static const wxColour kBackground;      // 247,243,233
  static const wxColour kInfoBackground;  // white
  static const wxColour kInfoText;        // 64,64,92
  // Controls of the information panel whose events the view handles.
  enum { ID_CHANGELOG_LINK = 10201, ID_FEEDBACK_BUTTON = 10202 };

  ExperimentCanvas() { Init(); }
  // The view is only handed on to the lists that open editors; the canvas itself shows the experiment.
  ExperimentCanvas(wxWindow* parent, Orvane::OVExperimentView* view, Orvane::OVExperiment& experiment, int id,
                   const wxPoint& pos, const wxSize& size, long style);
  ~ExperimentCanvas() override;

  bool Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);
  void Init();
  void CreateControls();

  void UpdateAll();
  void ForceRepaint();
  void UpdateListHeaderLabels(const wxString& listName);
  int GetActiveListType() const;
  Orvane::OVListCtrlBTE* GetActiveList() const { return m_activeList; }
  void DestroyTheCoordinatorOfFocus();

  wxBitmap GetBitmapResource(const wxString& name);
  wxIcon GetIconResource(const wxString& name);
  static bool ShowToolTips() { return true; }

  Orvane::OVListCtrlBTE* GetBlocksList() const { return m_blocksList; }
  Orvane::OVListCtrlBTECheckable* GetTrialsList() const { return m_trialsList; }
  Orvane::OVListCtrlBTECheckable* GetEventsList() const { return m_eventsList; }
  // The list of an element type (0 blocks, 1 trials, 2 events), null for others.
  Orvane::OVListCtrlBTE* GetListOfType(int type) const;
  BTEListHeading* GetHeading(int type) const;
  wxStaticText* GetVersionText() const { return m_versionText; }
  wxStaticText* GetStatusText() const { return m_statusText; }
  wxHyperlinkCtrl* GetChangeLogLink() const { return m_changeLogLink; }
  wxButton* GetFeedbackButton() const { return m_feedbackButton; }
  wxPanel* GetInfoPanel() const { return m_infoPanel; }
  boost::shared_ptr<Orvane::CoordinationForBTEWindow> GetCoordinator() const { return m_coordinator; }

 private:
  wxBoxSizer* m_topSizer;
  BTEListHeading* m_blocksHeading;
  Orvane::OVListCtrlBTE* m_blocksList;
  BTEListHeading* m_trialsHeading;
  Orvane::OVListCtrlBTECheckable* m_trialsList;
  BTEListHeading* m_eventsHeading;
  Orvane::OVListCtrlBTECheckable* m_eventsList;
  wxStaticText* m_versionText;
  wxStaticText* m_statusText;
  wxHyperlinkCtrl* m_changeLogLink;
  wxButton* m_feedbackButton;
  wxPanel* m_infoPanel;
  Orvane::OVListCtrlBTE* m_activeList;
  Orvane::OVExperimentView* m_view;
  Orvane::OVExperiment* m_experiment;
  boost::shared_ptr<Orvane::CoordinationForBTEWindow> m_coordinator;
  bool m_handlersPopped;
};

// Pushed onto each list: keeps the coordinator and the canvas's active list in step with the focus.
class ExperimentCanvasFocusHandler : public wxEvtHandler {
  wxDECLARE_EVENT_TABLE();

 public:
  ExperimentCanvasFocusHandler(ExperimentCanvas* canvas, boost::weak_ptr<Orvane::CoordinationForBTEWindow> coordinator)
      : m_canvas(canvas), m_coordinator(coordinator) {}
  void OnSetFocus(wxFocusEvent& event);
  void OnKillFocus(wxFocusEvent& event);
  void OnIdle(wxIdleEvent& event);

 private:
  ExperimentCanvas* m_canvas;
  boost::weak_ptr<Orvane::CoordinationForBTEWindow> m_coordinator;
};
