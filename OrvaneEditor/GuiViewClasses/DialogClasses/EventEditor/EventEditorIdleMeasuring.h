#pragma once
// The first event editor of a session with fresh settings would measure every event type's page
// and the Feedback page while the user waits for it. Once the program is up and idle this measures
// them instead, one page per idle event on a hidden editor, and keeps them in the user's settings
// as a finished editor does. It gives way at once to the user: an opened editor measures what is
// still missing itself.
class wxWindow;

namespace Orvane {
class OVExperiment;

namespace EventEditorIdleMeasuring {
// Starts measuring on idle for the experiment (whose responses the Feedback page names) and the
// event selected in `eventsList` (a new one when none is), the hidden editor a child of `parent`.
void Start(wxWindow* parent, OVExperiment* experiment, wxWindow* eventsList);
// Stops at once and destroys what was made; what was measured stays in the settings.
void Stop();
bool Measuring();
}  // namespace EventEditorIdleMeasuring

}  // namespace Orvane
