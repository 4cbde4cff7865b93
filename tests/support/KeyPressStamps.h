// The display server's own time stamps of key presses, heard on a connection of their own (raw
// XInput 2 events on the root window, as the keyboard reader hears them): what a key's recorded
// time is checked against, whatever the machine's speed.
#pragma once

#include "OrvaneSDK/OVTimer.h"
#include "Platform/ServerTime.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <poll.h>

#include <chrono>
#include <cstdint>

namespace ovtest {

class KeyPressStamps {
 public:
  KeyPressStamps() : m_d(XOpenDisplay(nullptr)) {
    int event = 0, error = 0, major = 2, minor = 1;
    if (!m_d || !XQueryExtension(m_d, "XInputExtension", &m_opcode, &event, &error) ||
        XIQueryVersion(m_d, &major, &minor) != Success)
      return;
    unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {0};
    XISetMask(mask, XI_RawKeyPress);
    XIEventMask em{XIAllMasterDevices, int(sizeof mask), mask};
    XISelectEvents(m_d, DefaultRootWindow(m_d), &em, 1);
    XSync(m_d, False);
    m_ok = true;
  }
  ~KeyPressStamps() {
    if (m_d) XCloseDisplay(m_d);
  }
  KeyPressStamps(const KeyPressStamps&) = delete;
  KeyPressStamps& operator=(const KeyPressStamps&) = delete;
  bool Ok() const { return m_ok; }

  // Run-timer time of the start of the millisecond the server stamped the next key press with;
  // negative when none came within `seconds`.
  double Next(double seconds = 30) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (m_ok && std::chrono::steady_clock::now() < until) {
      while (XPending(m_d) > 0) {
        XEvent ev;
        XNextEvent(m_d, &ev);
        XGenericEventCookie* cookie = &ev.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != m_opcode || !XGetEventData(m_d, cookie)) continue;
        const bool press = cookie->evtype == XI_RawKeyPress;
        const uint32_t stamp = uint32_t(static_cast<const XIRawEvent*>(cookie->data)->time);
        XFreeEventData(m_d, cookie);
        if (press) return Orvane::OVTimer::FromMonotonicMs(Unwrapped(stamp));
      }
      pollfd fd{ConnectionNumber(m_d), POLLIN, 0};
      poll(&fd, 1, 50);
    }
    return -1;
  }

 private:
  // The stamp holds the low 32 bits of the server's milliseconds of the monotonic clock.
  static double Unwrapped(uint32_t stamp) {
    const double now = Tavrel::Gfx::MonotonicMs();
    return double(uint64_t(now)) - double(uint32_t(uint32_t(uint64_t(now)) - stamp));
  }

  Display* m_d;
  int m_opcode = -1;
  bool m_ok = false;
};

}  // namespace ovtest
