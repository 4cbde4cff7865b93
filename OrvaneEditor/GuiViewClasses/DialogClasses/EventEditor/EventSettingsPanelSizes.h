#pragma once
// The best size of each event type's settings panel, which the event editor keeps room for so
// that switching the type never resizes it. A size is measured when its panel is first made and
// kept for the rest of the run; it is also kept in the user's settings together with what it
// depends on, so that a later run takes it from there instead of making every panel once more.
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <optional>

namespace Orvane::EventSettingsPanelSizes {

// The size known for the panel of event type `typeId`, whose plug-in was loaded from
// `modulePath` (empty for one built into the program); none when the panel must be measured.
std::optional<wxSize> Find(int typeId, const wxString& modulePath);
// A panel as made: this run keeps room for the largest size seen, and the settings keep the size
// just measured. True when the room kept for this type grew.
bool Measured(int typeId, const wxString& modulePath, const wxSize& size);
// Forgets what this run measured or read (a bench's fresh start); the settings stay.
void ForgetThisRun();

// The Feedback page's best size as made, kept likewise; `texts` are those of the experiment that
// the page shows when made (the responses' names), which its size depends on as well.
std::optional<wxSize> FindFeedbackPage(const wxString& texts);
void MeasuredFeedbackPage(const wxString& texts, const wxSize& size);

// A digest of what the sizes depend on besides the type: the program's file, every file of the
// plug-in's folder, the theme, the font, the screen's scale, the language and the texts given.
wxString ConditionsOf(const wxString& modulePath, const wxString& texts = wxString());

}  // namespace Orvane::EventSettingsPanelSizes
