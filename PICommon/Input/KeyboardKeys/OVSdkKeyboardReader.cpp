/*
 * Collects key presses and releases on a thread of its own and hands them to the run through a
 * queue. Open() connects once and starts Listen(), which sleeps until the X connection or the
 * eventfd has something, then lets TakeEvents() turn raw events into queue entries. Other threads
 * touch just the queue, the set of held keys and the catch-up counters, under m_Lock. CatchUp()
 * asks the thread for a round trip to the server, which flushing and waiting for releases do first
 * so that they act on current data.
 */
#include "OVSdkKeyboardReader.h"

#include "OrvaneSDK/OVTimer.h"
#include "Platform/ServerTime.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace OrvaneSDK {

namespace {
// The header keeps the connection as void*, so files that include it do not pull in Xlib's types
// and macros.
Display* Dpy(void* p) { return static_cast<Display*>(p); }

// Characters of the non-printing keys on the platform the keys were defined on (arrow and
// function keys in the private use area), so they can serve as responses.
constexpr wchar_t kUpArrow = 0xF700, kDownArrow = 0xF701, kLeftArrow = 0xF702, kRightArrow = 0xF703, kF1 = 0xF704,
                  kHome = 0xF729, kEnd = 0xF72B, kPageUp = 0xF72C, kPageDown = 0xF72D;
}  // namespace

OVSdkKeyboardReader& OVSdkKeyboardReader::Get() {
  static OVSdkKeyboardReader reader;
  return reader;
}

OVSdkKeyboardReader::~OVSdkKeyboardReader() {
  // Without a successful Open() there is no thread to stop. The stop flag is set before the
  // eventfd is written, so the woken thread is sure to see it.
  if (m_Thread.joinable()) {
    {
      std::lock_guard<std::mutex> hold(m_Lock);
      m_Stop = true;
    }
    const uint64_t one = 1;
    if (write(m_WakeFd, &one, sizeof one) != sizeof one) {
      m_Thread.detach();  // it still uses the connection: leave both to the process's end
      return;
    }
    // The connection and the eventfd may be closed only after the thread has ended, since it polls
    // both.
    m_Thread.join();
  }
  if (m_WakeFd >= 0) close(m_WakeFd);
  if (m_Display) XCloseDisplay(Dpy(m_Display));
}

wchar_t OVSdkKeyboardReader::KeySymToChar(unsigned long ks) {
  // Latin-1 symbols have the same number as their character.
  if ((ks >= 0x20 && ks <= 0x7e) || (ks >= 0xa0 && ks <= 0xff)) return static_cast<wchar_t>(ks);
  // Unicode symbols are the code point plus 0x1000000: 0x10020AC gives 0x20AC, the euro sign.
  if (ks >= 0x1000100 && ks <= 0x110ffff) return static_cast<wchar_t>(ks - 0x1000000);
  if (ks >= XK_KP_0 && ks <= XK_KP_9) return static_cast<wchar_t>(L'0' + (ks - XK_KP_0));
  // Function keys are consecutive on both sides: F12 gives 0xF704 + 11 = 0xF70F, and F35 ends at
  // 0xF726, still below kHome.
  if (ks >= XK_F1 && ks <= XK_F35) return static_cast<wchar_t>(kF1 + (ks - XK_F1));
  switch (ks) {
    case XK_Return:
    case XK_KP_Enter:
      return 13;
    case XK_Linefeed:
      return 10;
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab:
      return 9;
    case XK_Escape:
      return 27;
    case XK_BackSpace:
      return 8;
    case XK_Delete:
    case XK_KP_Delete:
      return 127;
    case XK_KP_Space:
      return L' ';
    case XK_KP_Multiply:
      return L'*';
    case XK_KP_Add:
      return L'+';
    case XK_KP_Separator:
      return L',';
    case XK_KP_Subtract:
      return L'-';
    case XK_KP_Decimal:
      return L'.';
    case XK_KP_Divide:
      return L'/';
    case XK_KP_Equal:
      return L'=';
    case XK_Up:
    case XK_KP_Up:
      return kUpArrow;
    case XK_Down:
    case XK_KP_Down:
      return kDownArrow;
    case XK_Left:
    case XK_KP_Left:
      return kLeftArrow;
    case XK_Right:
    case XK_KP_Right:
      return kRightArrow;
    case XK_Home:
    case XK_KP_Home:
      return kHome;
    case XK_End:
    case XK_KP_End:
      return kEnd;
    case XK_Prior:
    case XK_KP_Prior:
      return kPageUp;
    case XK_Next:
    case XK_KP_Next:
      return kPageDown;
    default:
      return 0;
  }
}

// Tries once and remembers the outcome, so a failed connection is not attempted again at each
// poll. It takes m_Lock, which is not recursive: callers must not hold it.
bool OVSdkKeyboardReader::Open() {
  std::lock_guard<std::mutex> hold(m_Lock);
  if (m_Tried) return m_Display != nullptr;
  m_Tried = true;
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  int event, error;
  int major = 2, minor = 1;
  if (!XQueryExtension(d, "XInputExtension", &m_XiOpcode, &event, &error) ||
      XIQueryVersion(d, &major, &minor) != Success) {
    XCloseDisplay(d);
    return false;
  }
  m_WakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (m_WakeFd < 0) {
    XCloseDisplay(d);
    return false;
  }
  unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {0};
  XISetMask(mask, XI_RawKeyPress);
  XISetMask(mask, XI_RawKeyRelease);
  XIEventMask em;
  em.deviceid = XIAllMasterDevices;
  em.mask_len = sizeof(mask);
  em.mask = mask;
  XISelectEvents(d, DefaultRootWindow(d), &em, 1);
  // The server has handled the event selection before the thread starts to listen.
  XSync(d, False);
  // Set before the thread starts, because Listen() reads it straight away.
  m_Display = d;
  m_Thread = std::thread([this] { Listen(); });
  return true;
}

bool OVSdkKeyboardReader::IsAvailable() { return Open(); }

void OVSdkKeyboardReader::Listen() {
  Display* d = Dpy(m_Display);
  // The key's stamp is taken as soon as the thread runs; it should not wait behind timer slack.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  for (;;) {
    // Xlib may already have read events into its own queue. The socket would then look idle and
    // poll() would sleep on them.
    if (XPending(d) == 0) {
      pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {m_WakeFd, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
      // Read before any lock or round trip, so their cost stays out of the key's stamp.
      const double seen = Tavrel::Gfx::MonotonicMs();
      if (fds[1].revents & POLLIN) {
        uint64_t n;
        // Reading resets the eventfd to zero, and as it is non-blocking the loop ends once it is
        // empty. Several requests may thus be served by one wake-up.
        while (read(m_WakeFd, &n, sizeof n) > 0) {
        }
        uint64_t asked;
        {
          std::lock_guard<std::mutex> hold(m_Lock);
          if (m_Stop) return;
          // Copied before the round trip: a request made after this point is not counted as done,
          // and its own write wakes the thread again.
          asked = m_CatchUpsAsked;
        }
        // A round trip brings every event the server sent before the request.
        XSync(d, False);
        TakeEvents(seen);
        {
          std::lock_guard<std::mutex> hold(m_Lock);
          m_CatchUpsDone = asked;
        }
        m_CaughtUp.notify_all();
        continue;
      }
      TakeEvents(seen);
    } else {
      TakeEvents(Tavrel::Gfx::MonotonicMs());
    }
  }
}

void OVSdkKeyboardReader::TakeEvents(double seenMs) {
  Display* d = Dpy(m_Display);
  while (XPending(d) > 0) {
    XEvent ev;
    XNextEvent(d, &ev);
    XGenericEventCookie* cookie = &ev.xcookie;
    // Event data is claimed only for this extension's events, and only a successful claim has to
    // be freed below.
    if (cookie->type != GenericEvent || cookie->extension != m_XiOpcode || !XGetEventData(d, cookie)) continue;
    if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawKeyRelease) {
      const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
      const bool press = cookie->evtype == XI_RawKeyPress;
      const int keycode = raw->detail;
      // The unshifted symbol identifies the physical key, whatever the state of Shift.
      const KeySym base = XkbKeycodeToKeysym(d, keycode, 0, 0);
      if (base == XK_Shift_L || base == XK_Shift_R) m_Shift = press;
      KeyEvent k;
      k.type = press ? 1 : 2;
      k.repeat = press && (raw->flags & XIKeyRepeat);
      // Level 1 is the shifted symbol, so with Shift held the A key gives "A" and not "a".
      k.key = KeySymToChar(XkbKeycodeToKeysym(d, keycode, 0, m_Shift ? 1 : 0));
      k.timeMs = Orvane::OVTimer::FromMonotonicMs(Tavrel::Gfx::TimeFromServerStamp(seenMs, raw->time));
      std::lock_guard<std::mutex> hold(m_Lock);
      // Held keys are tracked by keycode, not character: a key pressed with Shift and released
      // without it still matches.
      if (press)
        m_Down.insert(keycode);
      else
        m_Down.erase(keycode);
      m_Queue.push_back(k);
    }
    XFreeEventData(d, cookie);
  }
}

bool OVSdkKeyboardReader::CatchUp() {
  if (!Open()) return false;
  std::unique_lock<std::mutex> hold(m_Lock);
  // With tickets 4 and 5 waiting, a thread that copied 5 frees both callers; one that copied 4
  // frees the first, and the second waits for the next pass.
  const uint64_t ticket = ++m_CatchUpsAsked;
  const uint64_t one = 1;
  if (write(m_WakeFd, &one, sizeof one) < 0) return false;
  // A server that stopped answering must not hang the run.
  return m_CaughtUp.wait_for(hold, std::chrono::seconds(1), [&] { return m_CatchUpsDone >= ticket; });
}

// Takes one event per call, oldest first. The outputs are left untouched when it returns false.
bool OVSdkKeyboardReader::ReadFromKeyboard_AsButtonBox(wchar_t& key, int& type, bool& flag, double* timeMs) {
  if (!Open()) return false;
  std::lock_guard<std::mutex> hold(m_Lock);
  if (m_Queue.empty()) return false;
  const KeyEvent k = m_Queue.front();
  m_Queue.pop_front();
  key = k.key;
  type = k.type;
  flag = k.repeat;
  if (timeMs) *timeMs = k.timeMs;
  return true;
}

// Only the queue is emptied. Keys still down stay in m_Down, so a later wait for their release
// works.
void OVSdkKeyboardReader::FlushKeyboardInput() {
  CatchUp();
  std::lock_guard<std::mutex> hold(m_Lock);
  m_Queue.clear();
}

bool OVSdkKeyboardReader::WaitForAllKeysToBeReleased(double timeoutMs) {
  if (!Open()) return false;
  // Releases already sent are counted before the clock starts. With the default of 5000 ms, this
  // step can add up to one second.
  CatchUp();
  // A key stuck down (or a release the server never reported) must not hang the run.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(timeoutMs);
  return Orvane::OVTimer::GetTimer()->BlockEverythingExceptCancellationKeypress_InputPlugin([this, until] {
    std::lock_guard<std::mutex> hold(m_Lock);
    // True while a key is down and time remains, which is the condition for waiting on.
    return !m_Down.empty() && std::chrono::steady_clock::now() < until;
  });
}

}  // namespace OrvaneSDK
