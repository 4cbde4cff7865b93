// The size of the screen the tests got, which the experiment window covers (test displays have
// one monitor). Run tests take centres and edges from it: a developer's or CI's display need not
// be the 1920 x 1080 that scripts/with-display starts.
#pragma once

#include <X11/Xlib.h>

namespace ovtest {

struct ScreenSize {
  int width = 0, height = 0;
  int CentreX() const { return width / 2; }
  int CentreY() const { return height / 2; }
};

// From a connection of the caller's own (any thread).
inline ScreenSize SizeOfScreen(Display* d) {
  if (!d) return {};
  return {DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
}

inline ScreenSize TestScreen() {
  Display* d = XOpenDisplay(nullptr);
  const ScreenSize s = SizeOfScreen(d);
  if (d) XCloseDisplay(d);
  return s;
}

}  // namespace ovtest
