#pragma once
#include <wx/font.h>
#include <wx/splash.h>

#include "IPlugInLoadProgressDisplay.h"

namespace Orvane {
// The start-up picture with one line of progress text along its bottom edge. Clicks and keys do
// not close it; its owner does.
class OVSplashScreen : public wxSplashScreen, public IPlugInLoadProgressDisplay {
 public:
  OVSplashScreen(const wxBitmap& picture, int fontPointSize, int stripHeight);
  ~OVSplashScreen() override;

  int FilterEvent(wxEvent& event) override;

  // Draws the text into the strip, erasing the previous text first, and repaints at once.
  void ShowText(const wxString& text) override;
  void SetString(const wxString& text);

 private:
  wxBitmap m_savedStrip;
  wxFont m_font;
  int m_stripHeight;
};

// Owns the splash window for the start-up period; destroying the owner closes the window.
class RAII_SplashScreenHelper {
 public:
  RAII_SplashScreenHelper(bool show, const wxString& text);
  ~RAII_SplashScreenHelper();
  RAII_SplashScreenHelper(const RAII_SplashScreenHelper&) = delete;
  RAII_SplashScreenHelper& operator=(const RAII_SplashScreenHelper&) = delete;

  IPlugInLoadProgressDisplay* GetDisplayPtr() const;
  wxWindow* GetHidableWindowPtr() const { return m_window; }
  OVSplashScreen* GetSplashWindow() const { return m_window; }

 private:
  OVSplashScreen* m_window = nullptr;
};

// The start-up picture: "ov3_splash.jpg" from the shared-support folder when it is installed
// there, otherwise the picture built into the program.
wxBitmap LoadSplashPicture();
}  // namespace Orvane
