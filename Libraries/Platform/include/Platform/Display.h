#pragma once
// The main display's refresh rate, height and beam position. Where the system gives a
// vertical-blank signal (DRM), the beam position is derived from the last blank; otherwise a
// frame clock at the display's rate is emulated on the monotonic clock (virtual displays such
// as Xvfb report no rate; they get the nominal 60 Hz).

#include <cstdint>
#include <functional>

namespace Tavrel {
namespace Gfx {

constexpr double kNominalRefreshRate = 60.0;

struct DisplayMode {
  double refreshRate = 0;  // Hz actually used for the frame clock
  bool rateReportedByDisplay = false;
  int width = 0, height = 0;  // pixels of the main monitor
};

// Reads the main monitor through GDK (needs an initialised GDK display); falls back to the
// nominal rate and 0 x 0 when there is no display.
DisplayMode MainDisplayMode();
double MainDisplayRefreshRate();
int MainDisplayHeight();

// Scan line the display is at now: 0 at the top of a frame, growing to the height, wrapping
// to 0 at every frame boundary.
uint32_t MainDisplayBeamPosition();

// Seconds since the last frame boundary and the frame period, for the same clock that the beam
// position follows. Used to measure onsets against the frame clock.
struct FramePhase {
  double sinceBoundary = 0;
  double period = 0;
  bool fromVerticalBlank = false;
};
FramePhase MainDisplayFramePhase();

// Whether beam positions come from a real vertical-blank signal.
bool MainDisplayHasVerticalBlank();

// Blocks until the next vertical blank and gives its time (seconds, monotonic clock); false at
// once when there is no vertical-blank source. Sleeps in the kernel: no polling.
bool WaitForNextVerticalBlank(double& when);

// Where vertical blanks come from: `source(0, when)` gives the time of the last blank at once,
// `source(1, when)` blocks until the next one (seconds, monotonic clock); false when there is
// none. By default the first DRM card's; another source (a display driven otherwise, tests on
// machines without DRM) replaces it, and an empty one restores the default.
using VerticalBlankSource = std::function<bool(unsigned framesAhead, double& when)>;
void SetVerticalBlankSource(VerticalBlankSource source);

// Whether a window manager runs that honours full-screen requests. Without one, a window is
// made to cover the screen by giving it the screen's geometry.
bool WindowManagerTakesFullScreen();

// Frame clock arithmetic, separated for testing: position of a beam for a time t (seconds
// on the monotonic clock) with boundaries at anchor + k * period.
uint32_t BeamPositionAt(double t, double anchor, double period, int height);

}  // namespace Gfx
}  // namespace Tavrel
