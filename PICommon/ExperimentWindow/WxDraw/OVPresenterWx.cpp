/*
 * Draws pictures, text and shapes through wx device contexts into a back buffer and copies that
 * buffer to the experiment window. Start opens the window, builds the buffer with its memory DC
 * and sets the presenter rectangle; the methods that draw into the buffer share that DC and test
 * it for null, and Terminate releases everything. Rectangles come in centre-based with y upwards
 * and are converted to top-left device coordinates just before drawing. Nothing reaches the window
 * until ForceUpdates runs, either from the drawing method itself or through its forceUpdate
 * argument.
 */
#include "OVPresenterWx.h"

#include "CenterRect.h"
#include "PresenterTextualAutoWrapHelperT.h"

#include "OrvaneSDK/Interface_DREForPlugins.h"
#include "OrvaneSDK/OVLog.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace OrvaneSDK {

namespace {
// The PNG handler stands for the whole set: once it is registered, later calls do nothing.
void EnsureImageHandlers() {
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
}
// Zero, negative values and 1 all give 1, so a bitmap is never requested with an empty side; 2 and
// above pass unchanged.
int AtLeastOne(int v) { return v < 2 ? 1 : v; }
}  // namespace

// ------------------------------------------------------------------ bitmaps

OVSdkBitmapWx::OVSdkBitmapWx(const wxString& path) : OVSdkBitmapFromFile(path) {
  // Must come before LoadFile, which needs registered handlers to recognise the format for
  // wxBITMAP_TYPE_ANY.
  EnsureImageHandlers();
  // A missing file leaves m_Bitmap empty, so the object is built but reports itself invalid, with
  // no size set here.
  if (wxFileName::FileExists(path)) m_Bitmap.LoadFile(path, wxBITMAP_TYPE_ANY);
  m_Valid = m_Bitmap.IsOk();
  if (m_Valid) {
    m_Width = m_Bitmap.GetWidth();
    m_Height = m_Bitmap.GetHeight();
  }
}

OVSdkBitmapBufferWx::OVSdkBitmapBufferWx(const OVSdkStimPosition& position, const OVSdkStimSize& size)
    : OVSdkOffscreenBitmap(position, size) {
  // The clamp applies to the bitmap only: a zero m_Width still gets a bitmap one pixel wide, while
  // the field keeps its 0.
  m_Valid = m_Bitmap.Create(std::max(1, m_Width), std::max(1, m_Height), 32);
}

OVSdkBitmapBufferWx::OVSdkBitmapBufferWx(int width, int height, int depth)
    : OVSdkOffscreenBitmap(OVSdkStimPosition(), OVSdkStimSize()) {
  // Here the fields themselves are clamped, replacing whatever the default position and size gave
  // the base.
  m_Width = AtLeastOne(width);
  m_Height = AtLeastOne(height);
  m_Valid = m_Bitmap.Create(m_Width, m_Height, depth);
}

bool OVSdkBitmapBufferWx::SetSize(unsigned width, unsigned height, unsigned depth) {
  // A failed resize also marks the buffer invalid, since m_Valid follows the latest Create.
  m_Valid = m_Bitmap.Create(AtLeastOne(int(width)), AtLeastOne(int(height)), int(depth));
  return m_Valid;
}

// ------------------------------------------------------------------ presenter

OVPresenterWx::OVPresenterWx() { InitializeWithWxPresenterCommonTypes(); }

// Covers the case where Terminate was not called; after Terminate the pointers are null and this
// does nothing.
OVPresenterWx::~OVPresenterWx() { DeleteBackBuffer(); }

void OVPresenterWx::DeleteBackBuffer() {
  // The DC has to let go of the bitmap before either is deleted. Both pointers end up null, so a
  // second call is harmless and the drawing methods see that they have no target.
  if (m_pMemDC) m_pMemDC->SelectObject(wxNullBitmap);
  delete m_pMemDC;
  m_pMemDC = nullptr;
  delete m_pBackBuffer;
  m_pBackBuffer = nullptr;
}

bool OVPresenterWx::MakeBackBuffer(const wxSize& size) {
  // Any earlier buffer is dropped first. Afterwards the DC and the buffer are either both set or,
  // on failure, both null, so testing one is enough. A size of 0 by 0 still yields a 1 by 1
  // buffer.
  DeleteBackBuffer();
  m_pBackBuffer = new OVSdkBitmapBufferWx(size.x, size.y, 32);
  if (!m_pBackBuffer->IsValid()) {
    DeleteBackBuffer();
    return false;
  }
  m_pMemDC = new wxMemoryDC();
  m_pMemDC->SelectObject(m_pBackBuffer->GetBitmap());
  return true;
}

bool OVPresenterWx::GetString(int id, wxString& text) const {
  if (id == kStrDisplayName) {
    text = wxT("Generic Presenter");
    return true;
  }
  return OVPresenterBase::GetString(id, text);
}

OVSdkOffscreenBitmap* OVPresenterWx::CreateBitmap(OVSdkStimPosition& position, OVSdkStimSize& size, bool) {
  // The caller owns the result and gives it back through DeleteBitmap; a null return means the
  // bitmap could not be created.
  auto* b = new OVSdkBitmapBufferWx(position, size);
  if (!b->IsValid()) {
    delete b;
    return nullptr;
  }
  wxMemoryDC dc(b->GetBitmap());
  // A new bitmap has undefined pixels, so it is filled with the experiment background before
  // anyone draws on it.
  dc.SetBackground(wxBrush(GetExperimentBackgroundColour(), wxBRUSHSTYLE_SOLID));
  dc.Clear();
  // A bitmap may be selected into only one memory DC at a time, so it is released before being
  // handed out.
  dc.SelectObject(wxNullBitmap);
  return b;
}

// An unreadable path gives an invalid object rather than null, so callers have to test IsValid.
OVSdkBitmapFromFile* OVPresenterWx::CreateBitmap(const wxString& path) { return new OVSdkBitmapWx(path); }

bool OVPresenterWx::IsFileReadable(const wxFileName& name) const {
  // Keeps wx from reporting load errors while a file is merely being probed; readable here means
  // that it really decodes.
  wxLogNull quiet;
  return OVSdkBitmapWx(name.GetFullPath()).IsValid();
}

bool OVPresenterWx::Start(boost::function<void(bool, bool)> done, bool previewOnly, bool) {
  SetOnlyPreviewing(previewOnly);
  // The callback gets true first here and then false on each way out, failure included, so a
  // caller can pair the two.
  if (done) done(true, false);
  ms_bStarted = true;
  if (!InitSdkWindow() || !m_pExperimentWindow) {
    ms_bStarted = false;
    if (done) done(false, false);
    return false;
  }
  // The buffer takes the size of the first display, because the window is about to cover the
  // screen.
  wxDisplay display(0u);
  if (!MakeBackBuffer(display.GetGeometry().GetSize())) {
    ms_bStarted = false;
    if (done) done(false, false);
    return false;
  }
  m_pExperimentWindow->PrepareDC(*m_pMemDC);
  m_pExperimentWindow->Show(true);
  CoverScreen(wxDynamicCast(m_pExperimentWindow, wxTopLevelWindow));
  // Read after CoverScreen so that the covering size is used; an empty client area leaves the
  // previous presenter rectangle in place.
  const wxSize s = m_pExperimentWindow->GetClientSize();
  if (s.x > 0 && s.y > 0) SetPresenterRect(wxRect(0, 0, s.x, s.y));
  m_SkipFirstPreviewErase = false;  // a flag left from an earlier preview must not skip this erase
  EraseScreen(true);
  // Set only after the erase above, so the next EraseScreen of a preview is skipped and later ones
  // work again. Outside previews the flag is not looked at.
  m_SkipFirstPreviewErase = true;
  if (done) done(false, false);
  return true;
}

void OVPresenterWx::Terminate() {
  if (m_pExperimentWindow) {
    // Full screen is left before the window is hidden, and the buffer goes before the window is
    // destroyed.
    if (auto* tlw = wxDynamicCast(m_pExperimentWindow, wxTopLevelWindow)) tlw->ShowFullScreen(false, wxFULLSCREEN_ALL);
    m_pExperimentWindow->Show(false);
  }
  DeleteBackBuffer();
  ms_bStarted = false;
  DestroySdkWindow();
}

// ------------------------------------------------------------------ drawing

void OVPresenterWx::DrawBitmapIntoContext(const wxBitmap& bitmap, bool keepBackground, wxDC* dc, wxRect target) {
  // Zero-sized pictures or targets have no scale; drawing them would divide by zero.
  if (!dc || !bitmap.IsOk() || bitmap.GetWidth() <= 0 || bitmap.GetHeight() <= 0 || target.width <= 0 ||
      target.height <= 0)
    return;
  dc->SetMapMode(wxMM_TEXT);
  dc->SetBackgroundMode(keepBackground ? wxBRUSHSTYLE_TRANSPARENT : wxBRUSHSTYLE_SOLID);
  // The scale maps bitmap pixels to target pixels, and the Blit arguments are divided by it
  // because they are logical units. A 100 by 50 bitmap for a 200 by 100 target at (40, 20) gives
  // scale 2 and a Blit of 100 by 50 at (20, 10), which lands on the wanted area.
  const double sx = double(target.width) / bitmap.GetWidth();
  const double sy = double(target.height) / bitmap.GetHeight();
  dc->SetUserScale(sx, sy);
  wxMemoryDC src;
  // Selecting as source only is what allows a const bitmap here.
  src.SelectObjectAsSource(bitmap);
  dc->Blit(int(target.x / sx), int(target.y / sy), int(target.width / sx), int(target.height / sy), &src, 0, 0, wxCOPY,
           false);
  src.SelectObject(wxNullBitmap);
  // Later drawing on this context expects unit scale.
  dc->SetUserScale(1, 1);
  dc->SetPen(wxNullPen);
  dc->SetBackground(wxNullBrush);
  dc->SetBrush(wxNullBrush);
}

void OVPresenterWx::HelperForDrawingBitmap(wxDC* dc, const OVSdkBitmapBase* bitmap, bool keepBackground,
                                           const wxRect* rect) {
  if (!dc || !bitmap || !rect) return;
  const wxBitmap* bmp = nullptr;
  // A bitmap made by another presenter fails the cast, leaves bmp null and is not drawn.
  if (bitmap->GetType() == OVSdkBitmapBase::kTypeFromFile) {
    if (auto* b = dynamic_cast<const OVSdkBitmapWx*>(bitmap)) bmp = &b->GetBitmap();
  } else if (bitmap->GetType() == OVSdkBitmapBase::kTypeOffscreen) {
    if (auto* b = dynamic_cast<const OVSdkBitmapBufferWx*>(bitmap)) bmp = &b->GetBitmap();
  }
  if (!bmp) return;
  // The rectangle is centred on whatever surface dc draws to. On 800 by 600, an area of 100 by 50
  // at offset (0, 0) gets left 400 - 50 = 350 and top 300 - 25 = 275.
  DrawBitmapIntoContext(*bmp, keepBackground, dc, ConvertRectTopLeft(*rect, dc->GetSize()));
}

int OVPresenterWx::DrawBitmap(const OVSdkBitmapFromFile* bitmap, bool keepBackground, OVSdkOffscreenBitmap& buffer,
                              const wxRect* rect) {
  auto* buf = dynamic_cast<OVSdkBitmapBufferWx*>(&buffer);
  auto* file = dynamic_cast<const OVSdkBitmapWx*>(bitmap);
  // Only a file bitmap and a buffer of this presenter's own classes are accepted; anything else,
  // or a null rectangle, gives -1.
  if (!buf || !file || !rect) return -1;
  wxMemoryDC dc(buf->GetBitmap());
  DrawBitmapIntoContext(file->GetBitmap(), keepBackground, &dc, ConvertRectTopLeft(*rect, dc.GetSize()));
  dc.SelectObject(wxNullBitmap);
  return 0;
}

int OVPresenterWx::DrawBitmapIntoExperimentWindow(const OVSdkBitmapBase* bitmap, bool keepBackground,
                                                  const wxRect* rect, bool forceUpdate) {
  // The result tells only whether a back buffer exists; a bitmap the helper skips still gives 0.
  if (!m_pMemDC) return -1;
  HelperForDrawingBitmap(m_pMemDC, bitmap, keepBackground, rect);
  if (forceUpdate) ForceUpdates();
  return 0;
}

int OVPresenterWx::DrawBitmapIntoWidget(const OVSdkBitmapBase* bitmap, wxDC& dc, bool keepBackground, wxWindow*,
                                        const wxRect* rect) {
  // Goes straight to the caller's DC, so it needs no back buffer and works before Start.
  HelperForDrawingBitmap(&dc, bitmap, keepBackground, rect);
  return 0;
}

void OVPresenterWx::DrawTextIntoContext(const wxString& text, const Interface_NonPersistentFont& font,
                                        const wxRect& rect, const wchar_t& wrapChar, wxDC* dc) {
  if (!dc) return;
  dc->SetMapMode(wxMM_TEXT);
  // Positions and the line step below are in pixels, so a scale left on the DC must not apply.
  dc->SetUserScale(1, 1);
  dc->SetFont(font.GetWxFont());
  dc->SetTextForeground(font.GetTextColour());
  dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
  // Measured after SetFont, since it depends on the selected font. With a step of 20, lines start
  // at top, top + 20 and top + 40; an empty line draws nothing but still moves down.
  const int lineStep = dc->GetTextExtent(wxT("I")).y;
  const wxRect r = ConvertRectTopLeft(rect, dc->GetSize());
  // A local copy, because the helper moves it from line to line. The rectangle's width does not
  // wrap the text.
  wxPoint start = r.GetTopLeft();
  PresenterTextualAutoWrapHelperT<DrawingOption>().GenerateLinesOfTextUsingLinebreaksAndWrapping(
      text, lineStep, start, wrapChar, dc, this, &font);
  dc->SetBackground(wxNullBrush);
  dc->SetBrush(wxNullBrush);
}

int OVPresenterWx::DrawTextIntoExperimentWindow(const wxString& text, const Interface_NonPersistentFont& font,
                                                const wxRect& rect, const wchar_t& wrapChar, bool forceUpdate,
                                                bool clip, int n) {
  // Runs even without a back buffer, and takes the inverse of forceUpdate.
  MulticastPaintingOneEvent(!forceUpdate, n, rect);
  if (!m_pMemDC) return -1;
  if (clip) m_pMemDC->SetClippingRegion(ConvertRectTopLeft(rect, m_pMemDC->GetSize()));
  DrawTextIntoContext(text, font, rect, wrapChar, m_pMemDC);
  if (forceUpdate) ForceUpdates();
  // Without this, later drawing on the shared DC would stay confined to this rectangle.
  if (clip) m_pMemDC->DestroyClippingRegion();
  return 0;
}

int OVPresenterWx::DrawTextOffscreen(const wxString& text, const Interface_NonPersistentFont& font, const wxRect& rect,
                                     OVSdkOffscreenBitmap& buffer, const wchar_t& wrapChar) {
  auto* buf = dynamic_cast<OVSdkBitmapBufferWx*>(&buffer);
  if (!buf) return -1;
  wxMemoryDC dc(buf->GetBitmap());
  DrawTextIntoContext(text, font, rect, wrapChar, &dc);
  dc.SelectObject(wxNullBitmap);
  return 0;
}

// Paints the interior with the brush and a one-pixel outline in colour, into the buffer only;
// callers decide whether to update the window.
void OVPresenterWx::DoDrawRect(const wxRect& rect, const wxColour& colour, const wxBrush& brush) {
  if (!m_pMemDC) return;
  m_pMemDC->SetBrush(brush);
  m_pMemDC->SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
  m_pMemDC->DrawRectangle(ConvertRectTopLeft(rect, m_pMemDC->GetSize()));
  m_pMemDC->SetPen(wxNullPen);
  m_pMemDC->SetBrush(wxNullBrush);
}

void OVPresenterWx::EraseScreen(bool forceUpdate) {
  if (!m_pMemDC) return;
  // The skip is used up by one call, so a preview keeps its picture through the first erase after
  // Start.
  if (OnlyPreviewingNow() && m_SkipFirstPreviewErase) {
    m_SkipFirstPreviewErase = false;
    return;
  }
  // The run-time environment, if there is one, hears of the erase before the pixels change.
  if (auto dre = GetRunTimeEnvironment()) dre->OnScreenErased();
  m_pMemDC->SetBackground(wxBrush(GetExperimentBackgroundColour(), wxBRUSHSTYLE_SOLID));
  m_pMemDC->Clear();
  if (forceUpdate) ForceUpdates();
  m_pMemDC->SetBackground(wxNullBrush);
  DoPreviewRelatedTasks();
  OVLogUserDebug(wxT("\t\t\t\tErased The Screen"));
}

void OVPresenterWx::EraseStim(const wxRect& rect, bool forceUpdate) {
  if (!m_pMemDC) return;
  const wxRect pr = GetPresenterRect();
  m_pMemDC->SetBrush(wxBrush(GetExperimentBackgroundColour(), wxBRUSHSTYLE_SOLID));
  // Without a transparent pen, DrawRectangle would add an outline in whatever pen was selected.
  m_pMemDC->SetPen(*wxTRANSPARENT_PEN);
  m_pMemDC->DrawRectangle(ConvertRectTopLeft(rect, wxSize(pr.width, pr.height)));
  if (forceUpdate) ForceUpdates();
  m_pMemDC->SetBrush(wxNullBrush);
  m_pMemDC->SetPen(wxNullPen);
  OVLogUserDebug(wxT("\t\t\t\t\tErased The Stimulus"));
}

void OVPresenterWx::ForceUpdates() {
  SetUpToDate(true);
  if (!m_pExperimentWindow) return;
  {
    // The inner block ends the client DC before Update is called on the window.
    wxClientDC client(m_pExperimentWindow);
    ForceUpdates(&client);
  }
  m_pExperimentWindow->Update();
}

void OVPresenterWx::ForceUpdates(wxDC* dc) {
  SetUpToDate(true);
  if (!dc || !m_pMemDC || !m_pBackBuffer) return;
  // wx does not allow drawing a bitmap that is still selected into a memory DC, so it is taken out
  // for the copy. Selecting it again afterwards is essential: later drawing goes through this DC.
  m_pMemDC->SelectObject(wxNullBitmap);
  dc->SetUserScale(1, 1);
  dc->DrawBitmap(m_pBackBuffer->GetBitmap(), 0, 0, true);
  m_pMemDC->SelectObject(m_pBackBuffer->GetBitmap());
}

void OVPresenterWx::DrawSolidColoredPatch(const wxRect& rect, const wxColour& line, const wxColour& fill) {
  DoDrawRect(rect, line, wxBrush(fill, wxBRUSHSTYLE_SOLID));
  ForceUpdates();
}

void OVPresenterWx::DrawOneLabeledRectangle(const wxRect& rect, const wxColour& colour, const wxString&) {
  // The label is not drawn, and the transparent brush leaves what lies inside visible. Unlike
  // DrawSolidColoredPatch, this waits for a later update.
  DoDrawRect(rect, colour, *wxTRANSPARENT_BRUSH);
}

void OVPresenterWx::DrawLine(wxPoint from, wxPoint to, const wxColour& colour) {
  if (!m_pMemDC) return;
  const wxSize s = m_pMemDC->GetSize();
  // Points are offsets from the centre with y upwards: on 800 by 600, (100, 50) becomes (500,
  // 250).
  auto toDevice = [&](const wxPoint& p) { return wxPoint(s.x / 2 + p.x, s.y / 2 - p.y); };
  m_pMemDC->SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
  m_pMemDC->DrawLine(toDevice(from), toDevice(to));
  m_pMemDC->SetPen(wxNullPen);
  ForceUpdates();
}

void OVPresenterWx::FillWindowWithExperimentBackgroundColor(wxWindow*, wxDC* dc) {
  if (!dc) return;
  dc->SetBackground(wxBrush(GetExperimentBackgroundColour(), wxBRUSHSTYLE_SOLID));
  dc->Clear();
  dc->SetBackground(wxNullBrush);
}

void OVPresenterWx::DrawGrid() {
  if (!m_pMemDC) return;
  wxMemoryDC& dc = *m_pMemDC;
  const wxRect pr = GetPresenterRect();
  const int W = pr.width, H = pr.height, W2 = W / 2, H2 = H / 2;
  const wxColour bg = GetExperimentBackgroundColour();
  // An invalid background colour counts as not black and gets the light grid.
  const bool black = bg.IsOk() && bg.Red() == 0 && bg.Green() == 0 && bg.Blue() == 0;
  dc.SetFont(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS)));
  dc.SetTextForeground(wxColour(140, 140, 140));
  dc.SetPen(wxPen(black ? wxColour(30, 30, 30) : wxColour(204, 217, 255), 0, wxPENSTYLE_SOLID));
  dc.SetMapMode(wxMM_TEXT);
  // Lines run outwards from the centre every 50 pixels: for W = 800, 400 to 750 here and 350 down
  // to 0 in the next loop.
  for (int x = W2; x <= W - 1; x += 50) dc.DrawLine(x, H - 1, x, 0);
  for (int x = W2 - 50; x >= 0; x -= 50) dc.DrawLine(x, H - 1, x, 0);
  for (int y = H2; y <= H - 1; y += 50) dc.DrawLine(0, y, W - 1, y);
  for (int y = H2 - 50; y >= 0; y -= 50) dc.DrawLine(0, y, W - 1, y);
  // Labels give the offset from the centre every 100 pixels. For W = 800, x = 500 is labelled 100
  // and drawn at 490.
  for (int x = W2 + 100; x - 10 <= W - 1; x += 100) dc.DrawText(wxString::Format(wxT("%i"), x - W2), x - 10, H - 16);
  for (int x = W2 - 100; x - 14 >= 0; x -= 100) dc.DrawText(wxString::Format(wxT("%i"), x - W2), x - 13, H - 16);
  // Device y grows downwards, so the difference is reversed: for H = 600, y = 400 is labelled
  // -100.
  for (int y = H2 + 100; y - 15 <= H - 1; y += 100) dc.DrawText(wxString::Format(wxT("%i"), H2 - y), 3, y - 15);
  for (int y = H2 - 100; y >= 0; y -= 100) dc.DrawText(wxString::Format(wxT("%i"), H2 - y), 3, y);
  // The axes come last so that they cover the fainter grid lines already drawn through the centre.
  dc.SetPen(wxPen(black ? wxColour(90, 90, 90) : wxColour(140, 140, 140), 0, wxPENSTYLE_SOLID));
  dc.DrawLine(W2, H - 1, W2, 0);
  dc.DrawLine(0, H2, W - 1, H2);
  dc.SetPen(wxNullPen);
  ForceUpdates();
}

void OVPresenterWx::GetPresenterTextExtent(const wxString& text, int* width, int* height, const wxFont* font) {
  int w = 0, h = 0;
  if (m_pExperimentWindow) {
    m_pExperimentWindow->GetTextExtent(text, &w, &h, nullptr, nullptr, font);
  } else {
    // The screen DC allows measuring before a window exists; either result pointer may be null.
    wxScreenDC dc;
    dc.GetTextExtent(text, &w, &h, nullptr, nullptr, font);
  }
  if (width) *width = w;
  if (height) *height = h;
}

int OVPresenterWx::GetTextHeightForFont(const wxFont* font) {
  int h = 0;
  // The q adds a descender to the tall I, so the height covers both.
  GetPresenterTextExtent(wxT("Iq"), nullptr, &h, font);
  return h;
}

}  // namespace OrvaneSDK
