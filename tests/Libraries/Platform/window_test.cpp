// The window context under a real X server: what Flush presents is what the screen shows,
// exposes repaint from the back buffer, and the display reports its mode.
#include <gtest/gtest.h>

#include "Platform/Display.h"
#include "Platform/ServerTime.h"
#include "Platform/WindowSurface.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cmath>

using namespace Tavrel::Gfx;

namespace {
void Pump() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Colour of a root-window pixel (top-left screen coordinates).
Pixel ScreenPixel(int x, int y) {
  GdkWindow* root = gdk_get_default_root_window();
  Display* dpy = GDK_WINDOW_XDISPLAY(root);
  XImage* img = XGetImage(dpy, GDK_WINDOW_XID(root), x, y, 1, 1, AllPlanes, ZPixmap);
  Pixel p;
  if (!img) return p;
  unsigned long v = XGetPixel(img, 0, 0);
  p.r = (v >> 16) & 0xff, p.g = (v >> 8) & 0xff, p.b = v & 0xff, p.a = 255;
  XDestroyImage(img);
  return p;
}
}  // namespace

class WindowSurfaceTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
  void SetUp() override {
    win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(win), FALSE);
    gtk_window_move(GTK_WINDOW(win), 100, 50);
    gtk_window_set_default_size(GTK_WINDOW(win), 200, 100);
    gtk_widget_show(win);
    for (int i = 0; i < 200 && !gdk_window_is_viewable(gtk_widget_get_window(win)); ++i) {
      Pump();
      g_usleep(5000);
    }
    Pump();
  }
  void TearDown() override { gtk_widget_destroy(win); }
  GtkWidget* win = nullptr;
};

TEST_F(WindowSurfaceTest, FlushShowsTheBackBufferOnScreen) {
  GdkWindow* gw = gtk_widget_get_window(win);
  int ox, oy;
  gdk_window_get_origin(gw, &ox, &oy);
  auto surf = WindowSurface::Create(gw, gdk_window_get_width(gw), gdk_window_get_height(gw));
  ASSERT_TRUE(surf);
  surf->SetFillColor(Color{0, 1, 0, 1});
  surf->FillRect(Rect{0, 0, double(surf->Width()), double(surf->Height())});
  surf->SetFillColor(Color{1, 0, 0, 1});
  surf->FillRect(Rect{0, 0, 10, 10});  // bottom-left corner
  const double before = MonotonicMs();
  surf->Flush();
  const double after = MonotonicMs();
  // The time the server had the pixels: within the call, to the server's millisecond.
  EXPECT_GE(surf->ShownAtMs(), std::floor(before));
  EXPECT_LE(surf->ShownAtMs(), after);
  const Pixel green{0, 255, 0, 255}, red{255, 0, 0, 255};
  EXPECT_EQ(ScreenPixel(ox + 50, oy + 5), green);
  EXPECT_EQ(ScreenPixel(ox + 2, oy + surf->Height() - 2), red);
  EXPECT_EQ(ScreenPixel(ox + 2, oy + 2), green);

  // Growing keeps the picture at the top-left; the new area is black until drawn.
  ASSERT_TRUE(surf->Resize(surf->Width() + 10, surf->Height()));
  EXPECT_EQ(surf->PixelAt(2, 2), red);
  EXPECT_EQ(surf->PixelAt(surf->Width() - 2, 2), (Pixel{0, 0, 0, 255}));
}

TEST_F(WindowSurfaceTest, DisplayModeComesFromTheMonitor) {
  DisplayMode m = MainDisplayMode();
  GdkRectangle geometry;
  gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &geometry);
  EXPECT_EQ(m.height, geometry.height);
  EXPECT_GT(m.refreshRate, 0);
  if (!m.rateReportedByDisplay) {
    EXPECT_DOUBLE_EQ(m.refreshRate, kNominalRefreshRate);
  }
  EXPECT_LT(MainDisplayBeamPosition(), static_cast<uint32_t>(m.height));
}
