/*
 * Presents a GTK window with a fresh X server timestamp, or with GDK_CURRENT_TIME when it is not
 * realized or not on X11.
 */
#include "PresentWithUserTime.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace Tavrel {

void PresentWithUserTime(GtkWidget* window) {
  guint32 time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
  if (GdkWindow* gdk = gtk_widget_get_window(window); gdk && GDK_IS_X11_WINDOW(gdk))
    time = gdk_x11_get_server_time(gdk);
#endif
  gtk_window_present_with_time(GTK_WINDOW(window), time);
}

}  // namespace Tavrel
