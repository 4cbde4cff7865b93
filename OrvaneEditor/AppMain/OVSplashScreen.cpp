/*
 * Shows the start-up picture and rewrites one line of progress text near its bottom edge. The
 * helper loads the picture, creates the window and hands it out as a progress display, so text
 * passed to ShowText during loading is drawn into the window's bitmap and painted immediately. The
 * window lasts as long as the helper, and pointers obtained from the helper must not be used after
 * that.
 */
#include "OVSplashScreen.h"

#include "OrvaneSDK/OVResourceHelper.h"

#include <wx/filename.h>
#include <wx/log.h>

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

namespace Orvane {
OVSplashScreen::OVSplashScreen(const wxBitmap& picture, int fontPointSize, int stripHeight)
    : wxSplashScreen(picture, wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_NO_TIMEOUT, 0, nullptr, wxID_ANY, wxDefaultPosition,
                     wxDefaultSize, wxSIMPLE_BORDER),
      m_font(fontPointSize, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString),
      m_stripHeight(stripHeight) {}

OVSplashScreen::~OVSplashScreen() = default;

int OVSplashScreen::FilterEvent(wxEvent&) {
  // The toolkit's splash closes on any click or key; this one stays until its owner ends it.
  return -1;
}

void OVSplashScreen::ShowText(const wxString& text) {
  SetString(text);
  Refresh(true);
}

void OVSplashScreen::SetString(const wxString& text) {
  wxBitmap picture = GetSplashWindow()->GetBitmap();
  {
    // The inner block ends the DC's hold on the bitmap before SetBitmap hands it on; a bitmap
    // selected into a memory DC must not be used elsewhere.
    wxMemoryDC dc(picture);
    dc.SetFont(m_font);
    const int h = dc.GetTextExtent(text).GetHeight();
    // Centres the text in the strip: a 300-pixel picture, a 35-pixel strip and 17-pixel text give
    // 265 + 9 = 274. Text taller than the strip starts at the strip's top.
    const int y = (picture.GetHeight() - m_stripHeight) + std::max(0, (m_stripHeight - h) / 2);

    // The first call saves the pixels before any text covers them; later calls paint them back, so
    // messages do not pile up.
    if (m_savedStrip.IsOk())
      dc.DrawBitmap(m_savedStrip, 0, y, false);
    else
      m_savedStrip = picture.GetSubBitmap(
          wxRect(0, y, picture.GetWidth(), std::min(std::min(h, m_stripHeight), picture.GetHeight() - y)));

    dc.SetTextForeground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(text, 5, y);
  }
  GetSplashWindow()->SetBitmap(picture);
  // Paint now: start-up keeps the event loop busy while plug-ins load.
  GetSplashWindow()->Refresh(true);
  GetSplashWindow()->Update();
}

// Without a wanted or loadable picture m_window stays null, and so does the result of
// GetDisplayPtr.
RAII_SplashScreenHelper::RAII_SplashScreenHelper(bool show, const wxString& text) {
  if (!show) return;
  wxBitmap picture = LoadSplashPicture();
  if (!picture.IsOk()) return;
  m_window = new OVSplashScreen(picture, 10, 35);
  m_window->ShowText(text);
}

RAII_SplashScreenHelper::~RAII_SplashScreenHelper() {
  if (!m_window) return;
  m_window->Show(false);
  m_window->Refresh();
  m_window->Update();
  m_window->Close(false);
  m_window->Destroy();
}

IPlugInLoadProgressDisplay* RAII_SplashScreenHelper::GetDisplayPtr() const { return m_window; }

namespace {
// The picture built into the program: a calm gradient with the product name, leaving the bottom
// strip plain for the progress text.
wxBitmap BuiltInSplashPicture() {
  const int w = 480, h = 300;
  wxImage image(w, h);
  {
    // The context must be gone before the image is converted, because its drawing reaches the
    // image at the latest when it is destroyed.
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
    gc->SetBrush(gc->CreateLinearGradientBrush(0, 0, 0, h - 35, wxColour(28, 58, 110), wxColour(92, 146, 204)));
    gc->DrawRectangle(0, 0, w, h - 35);
    gc->SetBrush(wxBrush(wxColour(236, 240, 246)));
    gc->DrawRectangle(0, h - 35, w, 35);
    gc->SetFont(wxFontInfo(40).Bold(), *wxWHITE);
    gc->DrawText("Orvane 5", 40, 70);
    gc->SetFont(wxFontInfo(14), wxColour(225, 235, 250));
    gc->DrawText("Stimulus Presentation Software", 44, 140);
    gc->SetPen(wxPen(wxColour(225, 235, 250), 2));
    gc->StrokeLine(44, 132, w - 44, 132);
  }
  return wxBitmap(image);
}
}  // namespace

wxBitmap LoadSplashPicture() {
  const wxString path = OVResourceHelper::FindPath_SharedSupport_OrWin32Substitute("ov3_splash.jpg");
  if (!path.empty() && wxFileName::FileExists(path)) {
    wxLogNull quiet;  // an unreadable picture only means the built-in one is used
    wxImage image(path, wxBITMAP_TYPE_ANY, 0);
    if (image.IsOk()) return wxBitmap(image);
  }
  return BuiltInSplashPicture();
}
}  // namespace Orvane
