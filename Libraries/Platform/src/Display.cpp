/*
 * Answers where the main display is within its current frame. The mode is read once through GDK
 * and cached, while each phase query asks VerticalBlank for the last blank and measures the time
 * since it; when there is none, the monotonic clock modulo the period stands in.
 * MainDisplayBeamPosition scales that phase to a scan line. The replaceable blank source is shared
 * by all callers and guarded by a mutex.
 */
#include "Platform/Display.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#ifdef OV_HAVE_DRM_VBLANK
#include <xf86drm.h>
#endif

namespace Tavrel {
namespace Gfx {

namespace {

double MonotonicSeconds() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

struct ModeCache {
  std::once_flag once;
  DisplayMode mode;
};

ModeCache& Cache() {
  static ModeCache c;
  return c;
}

DisplayMode ReadMode() {
  DisplayMode m;
  m.refreshRate = kNominalRefreshRate;
  GdkDisplay* d = gdk_display_get_default();
  if (!d) return m;
  GdkMonitor* mon = gdk_display_get_primary_monitor(d);
  // A display may name no primary monitor; the first one then stands in.
  if (!mon && gdk_display_get_n_monitors(d) > 0) mon = gdk_display_get_monitor(d, 0);
  if (!mon) return m;
  GdkRectangle g;
  gdk_monitor_get_geometry(mon, &g);
  const int scale = gdk_monitor_get_scale_factor(mon);
  // GDK gives geometry in application pixels: 1920 x 1080 at scale 2 is 3840 x 2160 device pixels.
  m.width = g.width * scale;
  m.height = g.height * scale;
  const int milliHz = gdk_monitor_get_refresh_rate(mon);
  if (milliHz > 0) {
    // GDK reports thousandths of a hertz, so 59940 becomes 59.94; 0 means unknown and leaves the
    // nominal rate.
    m.refreshRate = milliHz / 1000.0;
    m.rateReportedByDisplay = true;
  }
  return m;
}

#ifdef OV_HAVE_DRM_VBLANK
// Time of a vertical blank on the first DRM card, on CLOCK_MONOTONIC: `framesAhead` 0 gives
// the last one at once, 1 blocks until the next. False when there is no such card or it does
// not answer.
bool DrmVerticalBlank(unsigned framesAhead, double& when) {
  // Opened on the first call and kept for the process; a failed open is remembered too and not
  // tried again.
  static int fd = [] {
    int f = open("/dev/dri/card0", O_RDWR | O_CLOEXEC);
    return f;
  }();
  if (fd < 0) return false;
  drmVBlank vb{};
  vb.request.type = DRM_VBLANK_RELATIVE;
  vb.request.sequence = framesAhead;
  if (drmWaitVBlank(fd, &vb) != 0) return false;
  when = vb.reply.tval_sec + vb.reply.tval_usec * 1e-6;
  return true;
}
#else
bool DrmVerticalBlank(unsigned, double&) { return false; }
#endif

std::mutex g_SourceLock;
VerticalBlankSource g_Source;

bool VerticalBlank(unsigned framesAhead, double& when) {
  VerticalBlankSource source;
  {
    // Only the copy is made under the lock. The source may block until the next blank, and holding
    // the lock that long would stall SetVerticalBlankSource and other readers.
    std::lock_guard<std::mutex> hold(g_SourceLock);
    source = g_Source;
  }
  return source ? source(framesAhead, when) : DrmVerticalBlank(framesAhead, when);
}

bool LastVerticalBlank(double& when) { return VerticalBlank(0, when); }

}  // namespace

DisplayMode MainDisplayMode() {
  ModeCache& c = Cache();
  // The mode is read once a display exists; before that the nominal values are reported.
  if (!gdk_display_get_default()) {
    DisplayMode m;
    m.refreshRate = kNominalRefreshRate;
    return m;
  }
  std::call_once(c.once, [&] { c.mode = ReadMode(); });
  return c.mode;
}

double MainDisplayRefreshRate() { return MainDisplayMode().refreshRate; }
int MainDisplayHeight() { return MainDisplayMode().height; }

bool MainDisplayHasVerticalBlank() {
  double t;
  return LastVerticalBlank(t);
}

bool WaitForNextVerticalBlank(double& when) { return VerticalBlank(1, when); }

void SetVerticalBlankSource(VerticalBlankSource source) {
  std::lock_guard<std::mutex> hold(g_SourceLock);
  g_Source = std::move(source);
}

bool WindowManagerTakesFullScreen() {
  GdkDisplay* d = gdk_display_get_default();
  if (!d) return false;
  if (!GDK_IS_X11_DISPLAY(d)) return true;  // Wayland compositors always do
  return gdk_x11_screen_supports_net_wm_hint(gdk_display_get_default_screen(d),
                                             gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN"));
}

uint32_t BeamPositionAt(double t, double anchor, double period, int height) {
  if (period <= 0 || height <= 0) return 0;
  double phase = std::fmod(t - anchor, period);
  // fmod keeps the sign of its first argument: with t 4 ms before the anchor and a 16 ms period it
  // gives -4 ms, which becomes 12 ms.
  if (phase < 0) phase += period;
  const uint32_t pos = static_cast<uint32_t>(phase / period * height);
  // Rounding could bring the product up to height itself, so it is held to the last line. Half a
  // period at height 1080 gives 540.
  return pos >= static_cast<uint32_t>(height) ? height - 1 : pos;
}

FramePhase MainDisplayFramePhase() {
  FramePhase f;
  const double rate = MainDisplayRefreshRate();
  f.period = 1.0 / rate;
  const double now = MonotonicSeconds();
  double blank;
  if (LastVerticalBlank(blank)) {
    f.fromVerticalBlank = true;
    // A blank several periods old is folded into the current frame; one stamped slightly ahead of
    // now counts as phase 0.
    f.sinceBoundary = std::fmod(std::max(0.0, now - blank), f.period);
  } else {
    // Emulated: boundaries at whole multiples of the period on the monotonic clock.
    f.sinceBoundary = std::fmod(now, f.period);
  }
  return f;
}

uint32_t MainDisplayBeamPosition() {
  const FramePhase f = MainDisplayFramePhase();
  int h = MainDisplayHeight();
  if (h <= 0) h = 1;
  return BeamPositionAt(f.sinceBoundary, 0, f.period, h);
}

}  // namespace Gfx
}  // namespace Tavrel
