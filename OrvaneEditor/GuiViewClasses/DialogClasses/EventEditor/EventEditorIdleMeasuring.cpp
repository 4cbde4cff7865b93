#include "EventEditorIdleMeasuring.h"

#include "OVEditEventDlg.h"

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/weakref.h>

namespace Orvane::EventEditorIdleMeasuring {

namespace {
struct State {
  bool measuring = false;
  wxWeakRef<wxWindow> parent;
  wxWeakRef<wxWindow> eventsList;
  OVExperiment* experiment = nullptr;
  wxWeakRef<OVEditEventDlg> editor;
};

State& Current() {
  static State state;
  return state;
}

// Any other window up (an editor, a question, the Run dialog, a second experiment window, a run's
// window) is the user's: a page made then could take the focus from it, so the measuring ends.
bool AnotherWindowIsUp(const State& state) {
  for (wxWindow* window : wxTopLevelWindows)
    if (window != state.parent && window != state.editor && window->IsShown()) return true;
  return false;
}

// A page may take the focus as it is made. In a hidden window that focus is only pending, but
// the toolkit then answers it as the focused window: dialogs opened without a parent would
// take the hidden editor as theirs. The focus goes back to where it was.
void KeepFocusOutOf(wxWindow* editor, wxWindow* before, wxWindow* fallback) {
  wxWindow* now = wxWindow::FindFocus();
  if (!editor || !now || now == before || wxGetTopLevelParent(now) != editor) return;
  if (wxWindow* back = before ? before : fallback) back->SetFocus();
}

void OnIdle(wxIdleEvent& event) {
  event.Skip();
  State& state = Current();
  if (!state.measuring) return;
  if (AnotherWindowIsUp(state) || !state.parent || state.parent->IsBeingDeleted() || !state.eventsList) {
    Stop();
    return;
  }
  const wxWeakRef<wxWindow> focused = wxWindow::FindFocus();
  bool more = true;
  if (!state.editor)
    state.editor = OVEditEventDlg::MakeForMeasuring(state.parent, state.experiment, state.eventsList);
  else
    more = state.editor->MeasureNextStep();
  KeepFocusOutOf(state.editor, focused, state.parent);
  if (!more) {
    Stop();
    return;
  }
  event.RequestMore();
}
}  // namespace

void Start(wxWindow* parent, OVExperiment* experiment, wxWindow* eventsList) {
  State& state = Current();
  if (state.measuring || !parent || !experiment || !eventsList || !wxTheApp) return;
  state.measuring = true;
  state.parent = parent;
  state.experiment = experiment;
  state.eventsList = eventsList;
  wxTheApp->Bind(wxEVT_IDLE, &OnIdle);
}

void Stop() {
  State& state = Current();
  if (!state.measuring) return;
  state.measuring = false;
  if (wxTheApp) wxTheApp->Unbind(wxEVT_IDLE, &OnIdle);
  delete state.editor.get();
  state.editor = nullptr;
  state.parent = nullptr;
  state.eventsList = nullptr;
  state.experiment = nullptr;
}

bool Measuring() { return Current().measuring; }

}  // namespace Orvane::EventEditorIdleMeasuring
