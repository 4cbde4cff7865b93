#pragma once
// A real wx application for GUI tests: created once for the test program, with an event loop
// that the helpers below pump while a test waits for windows, timers and idle processing.
#include <wx/arrstr.h>
#include <wx/log.h>
#include <wx/string.h>
#include <wx/window.h>

#include <functional>

namespace OVTest {

// Processes events until the predicate holds or the time is up; returns the predicate's value.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 4000);
// Processes events (including idle processing) for about the given time.
void PumpFor(int ms);
// Saves what the screen shows in the window's rectangle (popups over it included) as
// the screenshot <name>.png (kept in <build>/screenshots when the test fails); returns its path.
wxString SaveScreenshot(const wxWindow* window, const wxString& name);
wxString SaveScreenshot(const wxRect& screenRect, const wxString& name);
// Clicks the left mouse button on the middle of the window, as a user would.
void ClickOn(const wxWindow* window);
// The configuration file the test program uses (fresh for each run).
wxString ConfigFilePath();

// Collects log records while it exists: every message, and the error-level ones apart.
class LogCapture : public wxLog {
 public:
  LogCapture() : m_Previous(wxLog::SetActiveTarget(this)) {}
  ~LogCapture() override { wxLog::SetActiveTarget(m_Previous); }
  wxArrayString messages;
  wxArrayString errors;

 protected:
  void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override {
    messages.Add(msg);
    if (level == wxLOG_Error) errors.Add(msg);
  }

 private:
  wxLog* m_Previous;
};

}  // namespace OVTest
