#pragma once
// A pixel of the screen as the X server holds it (what a participant would see), read from the
// root window; top-left coordinates.
#include "Platform/Graphics.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk/gdkx.h>

inline Tavrel::Gfx::Pixel ScreenPixel(int x, int yTop) {
  GdkWindow* root = gdk_get_default_root_window();
  XImage* img = XGetImage(GDK_WINDOW_XDISPLAY(root), GDK_WINDOW_XID(root), x, yTop, 1, 1, AllPlanes, ZPixmap);
  Tavrel::Gfx::Pixel p;
  if (!img) return p;
  const unsigned long v = XGetPixel(img, 0, 0);
  p = Tavrel::Gfx::Pixel{static_cast<unsigned char>((v >> 16) & 0xff), static_cast<unsigned char>((v >> 8) & 0xff),
                         static_cast<unsigned char>(v & 0xff), 255};
  XDestroyImage(img);
  return p;
}
