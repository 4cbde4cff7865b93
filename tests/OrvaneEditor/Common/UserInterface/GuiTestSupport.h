#pragma once
// A real wx application for GUI tests: created once for the test program, with an event loop
// that the helpers below pump while a test waits for windows, timers and idle processing.
#include <wx/string.h>
#include <wx/window.h>

#include <functional>

namespace OVTest {

// Processes events until the predicate holds or the time is up; returns the predicate's value.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 4000);
// Processes events (including idle processing) for about the given time.
void PumpFor(int ms);
// Saves what the screen shows in the window's rectangle (popups over it included) as
// <build>/screenshots/<name>.png; returns the file path.
wxString SaveScreenshot(const wxWindow* window, const wxString& name);
wxString SaveScreenshot(const wxRect& screenRect, const wxString& name);
// Clicks the left mouse button on the middle of the window, as a user would.
void ClickOn(const wxWindow* window);
// The configuration file the test program uses (fresh for each run).
wxString ConfigFilePath();

}  // namespace OVTest
