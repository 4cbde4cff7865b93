// Small helpers of the shell's GUI tests: letting the toolkit catch up, comparing picture
// regions and writing screenshots (kept in the build folder when a test fails).
#pragma once
#include <wx/app.h>
#include <gtk/gtk.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <chrono>
#include <thread>
#include "TestScratch.h"

namespace ovtest {
inline void ProcessPendingEvents(int rounds = 20) {
  for (int i = 0; i < rounds; ++i) {
    wxYield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

inline bool SameRegion(const wxImage& a, const wxImage& b, const wxRect& r) {
  for (int y = r.y; y < r.GetBottom() + 1; ++y)
    for (int x = r.x; x < r.GetRight() + 1; ++x)
      if (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
          a.GetBlue(x, y) != b.GetBlue(x, y))
        return false;
  return true;
}


inline void SaveImage(const wxImage& image, const wxString& name) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  image.SaveFile(wxString::FromUTF8(ScreenshotPath(name.utf8_string() + ".png")), wxBITMAP_TYPE_PNG);
}

// The window as GTK draws it, independent of what else covers it on the screen.
inline void SaveScreenshot(wxWindow* window, const wxString& name) {
  GtkWidget* widget = static_cast<GtkWidget*>(window->GetHandle());
  const int w = gtk_widget_get_allocated_width(widget);
  const int h = gtk_widget_get_allocated_height(widget);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  wxImage image(w, h);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t px = *reinterpret_cast<const uint32_t*>(data + y * stride + 4 * x);
      image.SetRGB(x, y, (px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
    }
  cairo_surface_destroy(surface);
  SaveImage(image, name);
}
}  // namespace ovtest
