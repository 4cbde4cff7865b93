// Keeps a picture of a window's client area as the screen shows it, for looking at afterwards.
#pragma once

#include "TestScratch.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <string>

namespace ovtest {

// Saves the screenshot <name> as PNG (kept in <build>/screenshots when the test fails); returns
// its path.
inline std::string SaveWindowScreenshot(wxWindow* window, const std::string& name) {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  for (int i = 0; i < 5; ++i) wxYield();
  wxClientDC dc(window);
  const wxSize s = window->GetClientSize();
  wxBitmap bmp(s);
  wxMemoryDC mem(bmp);
  mem.Blit(0, 0, s.x, s.y, &dc, 0, 0);
  mem.SelectObject(wxNullBitmap);
  const std::string path = ScreenshotPath(name);
  bmp.SaveFile(wxString::FromUTF8(path.c_str()), wxBITMAP_TYPE_PNG);
  return path;
}

}  // namespace ovtest
