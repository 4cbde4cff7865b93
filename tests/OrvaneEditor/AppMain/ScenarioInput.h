// Real input for scripted editor scenarios: screenshots, clicks where controls take them, and a
// step that gives the toolkit a few ticks. The steps run from the script's timer, so nothing here
// may pump events (a pump would run later steps inside this one).
#pragma once
#include "AppScenario.h"

#include <gdk/gdk.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ovtest {

// What the window shows now, as <build>/screenshots/<name>.png.
inline void Shoot(const wxWindow* window, const char* name) {
  const wxRect r = window->GetScreenRect().Inflate(4);
  const std::string dir = std::string(std::getenv("OV_TEST_BUILD_DIR")) + "/screenshots";
  std::filesystem::create_directories(dir);
  if (GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), r.x, r.y, r.width, r.height)) {
    gdk_pixbuf_save(shot, (dir + "/" + name + ".png").c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
  }
}

// A few ticks for the toolkit to act on the input of the step before.
inline bool Settled(ScriptedApp&) {
  static int ticks = 0;
  return ++ticks % 6 == 0;
}

inline wxPoint CentreOf(const wxWindow* window) {
  const wxRect r = window->GetScreenRect();
  return {r.x + r.width / 2, r.y + r.height / 2};
}

// A left click at the control's label end, where a check box or radio button takes it.
inline void ClickControl(const wxWindow* window) {
  wxUIActionSimulator sim;
  const wxRect r = window->GetScreenRect();
  sim.MouseMove(r.x + 8, r.y + r.height / 2);
  sim.MouseClick();
}

}  // namespace ovtest
