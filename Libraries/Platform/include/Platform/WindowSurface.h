#pragma once
// The drawing context of an on-screen window: drawing goes to a back buffer of the window's
// size; Flush copies it onto the window and returns once the display server has it, so the
// time after Flush is the time the picture reached the screen's buffer.

#include "Platform/Graphics.h"

#include <memory>

typedef struct _GdkWindow GdkWindow;

namespace Tavrel {
namespace Gfx {

class WindowSurface : public Context {
 public:
  // window: the GDK window that shows the client area (may be a non-native child window).
  // Null when the back buffer cannot be allocated.
  static std::unique_ptr<WindowSurface> Create(GdkWindow* window, int width, int height);
  ~WindowSurface() override;

  // Presents the back buffer on the window and waits for the display server.
  void Flush() override;
  // Monotonic milliseconds by which the server had put the last Flush's pixels on the window.
  double ShownAtMs() const { return m_shownAtMs; }
  // Repaints a window's area from the back buffer, for expose handling (cr is top-left).
  void PaintInto(cairo_t* cr) const;
  // New size; the picture is kept, anchored at the top-left corner of the window.
  bool Resize(int width, int height);
  GdkWindow* Window() const { return m_window; }
  // Where the back buffer's top-left corner goes in the window (0, 0 unless set): a surface
  // may cover only part of a window, as a movie over the experiment window does.
  void SetPlacement(int x, int y) {
    m_placeX = x;
    m_placeY = y;
  }

 private:
  WindowSurface(cairo_t* cr, int width, int height, GdkWindow* window);
  void DropTarget();
  GdkWindow* m_window = nullptr;
  cairo_surface_t* m_target = nullptr;  // xlib surface of the top-level window
  int m_targetW = 0, m_targetH = 0;
  int m_placeX = 0, m_placeY = 0;
  double m_shownAtMs = 0;
};

}  // namespace Gfx
}  // namespace Tavrel
