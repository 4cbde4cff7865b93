/*
 * Collects drawing in an off-screen image and copies the finished picture to an X11 window on
 * Flush, which also records when it was shown. Resize swaps in a new image with the old content,
 * and PaintInto copies the image to a context the caller supplies. The Xlib surface for the window
 * is kept between flushes until the top-level window changes size.
 */
#include "Platform/WindowSurface.h"

#include "Platform/ServerTime.h"

#include <cairo-xlib.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

namespace Tavrel {
namespace Gfx {

namespace {
// Gives null for an empty size or a cairo failure, so Create and Resize can fail before anything
// has changed.
cairo_t* NewBackBuffer(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_t* cr = cairo_create(s);
  // The context holds its own reference, so destroying it later also frees the image.
  cairo_surface_destroy(s);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return nullptr;
  }
  return cr;
}
}  // namespace

WindowSurface::WindowSurface(cairo_t* cr, int width, int height, GdkWindow* window)
    : Context(cr, width, height, false, false, true), m_window(window) {
  // The reference keeps the GdkWindow object valid even after the window is destroyed, which Flush
  // still has to check.
  if (m_window) g_object_ref(m_window);
}

WindowSurface::~WindowSurface() {
  DropTarget();
  if (m_window) g_object_unref(m_window);
}

std::unique_ptr<WindowSurface> WindowSurface::Create(GdkWindow* window, int width, int height) {
  cairo_t* cr = NewBackBuffer(width, height);
  if (!cr) return nullptr;
  return std::unique_ptr<WindowSurface>(new WindowSurface(cr, width, height, window));
}

void WindowSurface::DropTarget() {
  if (m_target) cairo_surface_destroy(m_target);
  m_target = nullptr;
}

// On failure the old buffer stays in use. Otherwise the old pixels keep their place at the top
// left, and any added area is black.
bool WindowSurface::Resize(int width, int height) {
  if (width == Width() && height == Height()) return true;
  cairo_t* cr = NewBackBuffer(width, height);
  if (!cr) return false;
  cairo_surface_t* old = NativeSurface();
  cairo_surface_flush(old);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, old, 0, 0);
  cairo_paint(cr);
  // Back to cairo's default, so that later drawing blends instead of replacing.
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  Rebind(cr, width, height);
  return true;
}

void WindowSurface::PaintInto(cairo_t* cr) const {
  if (!cr) return;
  cairo_surface_t* src = NativeSurface();
  cairo_surface_flush(src);
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, src, 0, 0);
  // The paint fills the whole clip of cr, so parts of it beyond the buffer are cleared as well.
  cairo_paint(cr);
  cairo_restore(cr);
}

void WindowSurface::Flush() {
  cairo_surface_t* src = NativeSurface();
  cairo_surface_flush(src);
  if (!m_window || !GDK_IS_X11_WINDOW(m_window) || gdk_window_is_destroyed(m_window)) {
    m_shownAtMs = MonotonicMs();
    return;
  }
  // Draw on the native top-level window at the client area's offset: child GDK windows are
  // usually client-side and have no X window of their own.
  GdkWindow* top = gdk_window_get_toplevel(m_window);
  int x = 0, y = 0, tx = 0, ty = 0;
  gdk_window_get_origin(m_window, &x, &y);
  gdk_window_get_origin(top, &tx, &ty);
  const int tw = gdk_window_get_width(top), th = gdk_window_get_height(top);
  Display* dpy = GDK_WINDOW_XDISPLAY(top);
  // An Xlib surface does not follow its window's size, so a resized top-level window needs a new
  // one.
  if (!m_target || tw != m_targetW || th != m_targetH) {
    DropTarget();
    m_target =
        cairo_xlib_surface_create(dpy, GDK_WINDOW_XID(top), GDK_VISUAL_XVISUAL(gdk_window_get_visual(top)), tw, th);
    m_targetW = tw;
    m_targetH = th;
  }
  // Both origins are in root coordinates: a client area at (110, 150) in a top-level window at
  // (100, 120) lands at (10, 30), before the placement offset.
  const int left = x - tx + m_placeX, upper = y - ty + m_placeY;
  cairo_t* cr = cairo_create(m_target);
  // Without this clip the SOURCE paint would also wipe the rest of the top-level window.
  cairo_rectangle(cr, left, upper, Width(), Height());
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, src, left, upper);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Hands cairo's pending drawing to Xlib first; the server handles a connection's requests in
  // order, so the time taken next falls after the copy.
  cairo_surface_flush(m_target);
  m_shownAtMs = SyncAndTakeServerTime(dpy);
}

}  // namespace Gfx
}  // namespace Tavrel
