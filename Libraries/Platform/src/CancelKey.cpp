/*
 * Opens an X connection of its own, selects raw key presses on the root window and drains that
 * connection's queue on each Pressed call. The connection is kept only once XInput2 has answered,
 * so a null m_connection makes Pressed answer false without touching X. A seen press latches for
 * the object's lifetime.
 */
#include "Platform/CancelKey.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace Platform {

struct CancelKeyWatch::Connection {
  Display* display = nullptr;
  int xiOpcode = 0;
  ~Connection() {
    if (display) XCloseDisplay(display);
  }
};

CancelKeyWatch::CancelKeyWatch(bool anyKey) : m_anyKey(anyKey) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  auto c = std::make_unique<Connection>();
  c->display = d;
  int event = 0, error = 0, major = 2, minor = 0;
  // On this early return Connection's destructor closes the display.
  if (!XQueryExtension(d, "XInputExtension", &c->xiOpcode, &event, &error) ||
      XIQueryVersion(d, &major, &minor) != Success)
    return;
  // Raw events reach the root window whatever the focus or a grab says.
  unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {0};
  XISetMask(mask, XI_RawKeyPress);
  XIEventMask em;
  em.deviceid = XIAllMasterDevices;
  em.mask_len = sizeof mask;
  em.mask = mask;
  XISelectEvents(d, DefaultRootWindow(d), &em, 1);
  XSync(d, False);
  m_connection = std::move(c);
}

CancelKeyWatch::~CancelKeyWatch() = default;

bool CancelKeyWatch::Pressed() {
  if (m_pressed || !m_connection) return m_pressed;
  Display* d = m_connection->display;
  while (XPending(d) > 0) {
    XEvent ev;
    XNextEvent(d, &ev);
    XGenericEventCookie* cookie = &ev.xcookie;
    // XGetEventData is tried last, so skipped events hold no fetched data and need no
    // XFreeEventData.
    if (cookie->type != GenericEvent || cookie->extension != m_connection->xiOpcode || !XGetEventData(d, cookie))
      continue;
    if (cookie->evtype == XI_RawKeyPress) {
      const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
      // Group 0, level 0 ignores modifiers: Shift+Escape counts too.
      if (m_anyKey || XkbKeycodeToKeysym(d, static_cast<KeyCode>(raw->detail), 0, 0) == XK_Escape) m_pressed = true;
    }
    XFreeEventData(d, cookie);
  }
  return m_pressed;
}

}  // namespace Platform
