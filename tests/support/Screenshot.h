// Window tests: pumping events for a while, clicking and typing as a user would, and saving what
// the screen shows as the screenshot <name>.png, kept in <build>/screenshots when the test fails
// (link PkgConfig::GTK3).
#pragma once

#include "SqueezedControls.h"
#include "TestScratch.h"
#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <functional>

namespace ovtest {

inline void PumpFor(int ms) {
  wxStopWatch sw;
  do {
    wxTheApp->Yield(true);
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    wxMilliSleep(2);
  } while (sw.Time() < ms);
}

inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  wxStopWatch sw;
  while (!done()) {
    if (sw.Time() > timeoutMs) return false;
    PumpFor(5);
  }
  return true;
}

inline wxString SaveScreenshot(const wxWindow* window, const wxString& name) {
  PumpFor(150);  // let the window manager map and paint it
  const wxRect r = window->GetScreenRect().Inflate(4);
  const wxString path = wxString::FromUTF8(ScreenshotPath(name.utf8_string() + ".png"));
  // What the screenshot shows must be whole: no control cut below the toolkit's minimum.
  const std::string squeezed = SqueezedControls(wxGetTopLevelParent(const_cast<wxWindow*>(window)));
  if (!squeezed.empty()) ADD_FAILURE() << "cut off in " << name << ": " << squeezed;
  if (GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), r.x, r.y, r.width, r.height)) {
    gdk_pixbuf_save(shot, path.utf8_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
  }
  return path;
}

inline void ClickOn(const wxWindow* window) {
  wxUIActionSimulator sim;
  const wxRect r = window->GetScreenRect();
  sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  PumpFor(30);
  sim.MouseClick();
  PumpFor(60);
}

// A left click on the tab of the notebook's page `page`, where the toolkit drew it; false when
// the tab is not on the screen.
inline bool ClickTab(const wxWindow* notebook, const wxWindow* page) {
  GtkWidget* label = notebook && page ? gtk_notebook_get_tab_label(GTK_NOTEBOOK(notebook->GetHandle()),
                                                                   page->GetHandle())
                                      : nullptr;
  GdkWindow* window = label ? gtk_widget_get_window(label) : nullptr;
  if (!window || !gtk_widget_get_mapped(label)) return false;
  GtkAllocation at;
  gtk_widget_get_allocation(label, &at);
  int x = 0, y = 0;
  gdk_window_get_origin(window, &x, &y);
  wxUIActionSimulator sim;
  sim.MouseMove(x + at.x + at.width / 2, y + at.y + at.height / 2);
  PumpFor(30);
  sim.MouseClick();
  PumpFor(60);
  return true;
}

// Gives `field` the keyboard focus and types `text` as real keys. A busy X server hands the focus
// over in its own time, and keys sent before it land elsewhere; so this waits for the focus, then
// for `expect` to show (or 5 s), and returns whether the focus came at all. The pointer rests on
// the field: without a window manager X sends keys to the window under the pointer.
inline bool TypeInto(wxWindow* field, const char* text, const std::function<bool()>& expect) {
  const wxRect r = field->GetScreenRect();
  wxUIActionSimulator sim;
  sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  field->SetFocus();
  if (!PumpUntil([&] { return wxWindow::FindFocus() == field; }, 5000)) return false;
  PumpFor(30);
  sim.Text(text);
  PumpUntil(expect, 5000);
  PumpFor(20);  // anything typed beyond what was awaited shows too
  return true;
}

}  // namespace ovtest
