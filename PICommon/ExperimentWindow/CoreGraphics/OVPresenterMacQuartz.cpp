/*
 * Shows pictures, text and erasures in the experiment window and records when each update reached
 * the screen. Start builds the window and a cairo surface, waits until the display server has
 * placed the window and erases it; Terminate takes both down and frees what was cached for the
 * run. Drawing goes into the surface, and a forced update flushes it and takes the onset from the
 * next vertical blank or, without blanks, from the flush. Rectangles are converted to coordinates
 * that count upwards from the bottom left before they are drawn. Offscreen buffers and decoded
 * pictures are reused to save time between trials.
 */
#include "OVPresenterMacQuartz.h"

#include "CenterRect.h"
#include "PresenterTextualAutoWrapHelperT.h"

#include "OrvaneSDK/Interface_DREForPlugins.h"
#include "OrvaneSDK/Interface_EventDue.h"
#include "OrvaneSDK/OVLog.h"
#include "OrvaneSDK/OVTimer.h"
#include "Platform/Display.h"

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

#include <sys/stat.h>

namespace OrvaneSDK {

using namespace Tavrel::Gfx;

// The y of the result is the lower edge, counted upwards from the bottom of the target; the target
// size is needed for that turn.
Rect ConvertRect(const wxRect& r, const wxSize& target) {
  const BottomLeftRect b = ConvertRectBottomLeft(r, target);
  return Rect{double(b.left), double(b.bottom), double(b.width), double(b.height)};
}

Color ToGfxColor(const wxColour& c) {
  // A colour that was never set becomes opaque black.
  if (!c.IsOk()) return Color{0, 0, 0, 1};
  return Color::FromBytes(c.Red(), c.Green(), c.Blue(), c.Alpha());
}

// ------------------------------------------------------------------ text drawing step

struct MacDrawingOption {};

// The wrapping helper calls this step for the lines it produces. Its signature has no place for a
// context, a font object or a clip, so AutoWrapTextThenDrawTextIntoContext passes them through the
// statics. Only one text can therefore be drawn at a time.
template <>
struct SingleIterationTask<MacDrawingOption> {
  // Borrowed, and set only while one text is drawn. Null in between, which makes the drawing step
  // do nothing.
  static Context* ms_context;
  // Replaced for every text; the last font stays until then.
  static std::unique_ptr<Font> ms_font;
  static Rect ms_croppingRect;

  static void PerformSingleIterationTextAction(wxDC*, OVPresenterBase*, const wxString& line, const wxPoint& pos, int*,
                                               int*, const Interface_NonPersistentFont* font) {
    if (!ms_context || !ms_font || !font) return;
    ms_context->SaveGState();
    ms_context->ClipToRect(ms_croppingRect);
    const Color colour = ToGfxColor(font->GetTextColour());
    TextLine tl(std::string(line.utf8_str()), *ms_font, colour);
    tl.Draw(*ms_context, pos.x, pos.y);
    if (font->GetWxFont().IsOk() && font->GetWxFont().GetUnderlined()) {
      const double width = tl.TypographicBounds();
      // The underline lies 4 units below the baseline but not below the bottom edge: a baseline at
      // 30 gives 26, one at 2 gives 0.
      const double u = std::max(0, pos.y - 4);
      ms_context->SetLineWidth(1);
      ms_context->SetShouldAntialias(false);
      ms_context->SetStrokeColor(colour);
      // A 1-unit line centred on the half unit so it covers exactly one row of pixels.
      ms_context->StrokeLine(pos.x, u + 0.5, pos.x + width, u + 0.5);
    }
    ms_context->RestoreGState();
  }
};

Context* SingleIterationTask<MacDrawingOption>::ms_context = nullptr;
std::unique_ptr<Font> SingleIterationTask<MacDrawingOption>::ms_font;
Rect SingleIterationTask<MacDrawingOption>::ms_croppingRect;

namespace {

// An invalid wxFont still yields a font, of 12 points, so callers need no null check. Weights from
// wxFONTWEIGHT_BOLD upwards set the bold flag, and any style other than normal sets the last one.
std::unique_ptr<Font> MakeFont(const wxFont& f) {
  const bool ok = f.IsOk();
  return std::unique_ptr<Font>(new Font(ok ? std::string(f.GetFaceName().utf8_str()) : std::string(),
                                        ok ? f.GetPointSize() : 12, ok && f.GetWeight() >= wxFONTWEIGHT_BOLD,
                                        ok && f.GetStyle() != wxFONTSTYLE_NORMAL));
}

}  // namespace

// ------------------------------------------------------------------ presenter

OVPresenterMacQuartz::OVPresenterMacQuartz() { InitializeWithMacQuartzSupportedTypes(); }

OVPresenterMacQuartz::~OVPresenterMacQuartz() {
  // A run that is still going is ended first, because its window and bound handlers refer to this
  // object. Terminate releases the caches as well; the second call then finds them empty.
  if (ms_bStarted && m_pExperimentWindow) Terminate();
  ReleaseRunCaches();
}

bool OVPresenterMacQuartz::GetString(int id, wxString& text) const {
  if (id == kStrDisplayName) {
    text = _("Quartz Presenter for Macintosh");
    return true;
  }
  return OVPresenterBase::GetString(id, text);
}

wxSize OVPresenterMacQuartz::PresenterSize() const {
  const wxRect r = GetPresenterRect();
  return wxSize(r.width, r.height);
}

OVSdkOffscreenBitmap* OVPresenterMacQuartz::CreateBitmap(OVSdkStimPosition& position, OVSdkStimSize& size,
                                                         bool transparent) {
  // A spare buffer is tried before a new one is allocated. The caller owns the result and gives it
  // back through DeleteBitmap; null means that no usable buffer could be made.
  OVSdkBitmapBufferCGBitmapContext* buffer = TakeSpareBuffer(position, size, transparent);
  if (!buffer) buffer = new OVSdkBitmapBufferCGBitmapContext(position, size, transparent);
  if (!buffer->IsValid() || !buffer->GetBitmapContext()) {
    delete buffer;
    return nullptr;
  }
  Context* c = buffer->GetBitmapContext();
  c->SaveGState();
  const Rect all{0, 0, double(buffer->GetWidth()), double(buffer->GetHeight())};
  // A reused buffer still holds the pixels of its last use, so it is wiped here in either mode.
  if (transparent)
    c->ClearRect(all);
  else
    FillRectWithBackgroundColor_CallerAlreadyHasContextSaver(c, all);
  c->RestoreGState();
  return buffer;
}

OVPresenterMacQuartz::FileStamp OVPresenterMacQuartz::StampOf(const wxString& path) {
  FileStamp stamp;
  struct stat info {};
  // If the file cannot be examined, the stamp keeps its default values, so two failed lookups
  // compare equal.
  if (::stat(path.fn_str(), &info) != 0) return stamp;
  // 2 seconds and 5 nanoseconds become 2000000005. Size and inode are compared too, which catches
  // a file replaced without a change of its time.
  stamp.modifiedNs = (long long)info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
  stamp.size = (long long)info.st_size;
  stamp.inode = (unsigned long long)info.st_ino;
  return stamp;
}

namespace {
// The editor keeps this many decoded pictures, and no more pixels than this, for showing again.
constexpr size_t kRecentPictures = 4;
// 64 << 20 is 67108864 bytes; at 4 bytes a pixel that is one picture of 4096 by 4096.
constexpr size_t kRecentPictureBytes = size_t(64) << 20;

// Widened before multiplying, so large pictures do not overflow int.
size_t PictureBytes(const Image& image) { return size_t(image.Width()) * size_t(image.Height()) * 4; }
}  // namespace

OVSdkBitmapFromFile* OVPresenterMacQuartz::CreateBitmap(const wxString& path) {
  // During a run a picture is decoded once and shared by every event and trial that shows it. In
  // the editor the pictures shown last stay decoded: reopening an event, or stepping through the
  // events of a list, shows its picture without decoding it again.
  const FileStamp stamp = StampOf(path);
  if (ms_bStarted) {
    auto it = m_DecodedPictures.find(path);
    // A changed stamp means the file was written since it was decoded; the picture is then decoded
    // again and replaces the old entry. On a hit only a new wrapper is made, which the caller
    // deletes as usual.
    if (it != m_DecodedPictures.end() && it->second.first == stamp)
      return new OVSdkBitmapCGImageRef(path, it->second.second);
  } else {
    for (auto it = m_RecentPictures.begin(); it != m_RecentPictures.end(); ++it) {
      if (it->path != path || it->stamp != stamp) continue;
      // Moves the hit to the front, so that the pictures at the end are those not shown for
      // longest. Splicing keeps the iterator valid for the next line.
      m_RecentPictures.splice(m_RecentPictures.begin(), m_RecentPictures, it);
      return new OVSdkBitmapCGImageRef(path, it->image);
    }
  }
  auto* bitmap = new OVSdkBitmapCGImageRef(path);
  // A picture that failed to load is returned but not cached, so the next call reads the file
  // again.
  if (!bitmap->IsValid()) return bitmap;
  if (ms_bStarted)
    m_DecodedPictures[path] = {stamp, bitmap->GetImage()};
  else
    KeepRecentPicture(path, stamp, bitmap->GetImage());
  return bitmap;
}

void OVPresenterMacQuartz::KeepRecentPicture(const wxString& path, const FileStamp& stamp, const Image& image) {
  // An entry for the same path is outdated by now, whether or not the new picture can be kept.
  m_RecentPictures.remove_if([&](const RecentPicture& p) { return p.path == path; });
  // Returning before the insertion keeps one huge picture from pushing out all the others.
  if (PictureBytes(image) > kRecentPictureBytes) return;
  m_RecentPictures.push_front({path, stamp, image});
  size_t bytes = 0, kept = 0;
  for (auto it = m_RecentPictures.begin(); it != m_RecentPictures.end();) {
    // Erased pictures stay in the sum, so everything behind the first one over the limit goes too.
    // With 30, 40 and 10 MiB from the front, the first stays, the second reaches 70 and goes, and
    // so does the third at 80. The newest always fits, because its size was checked above.
    bytes += PictureBytes(it->image);
    if (++kept > kRecentPictures || bytes > kRecentPictureBytes)
      it = m_RecentPictures.erase(it);
    else
      ++it;
  }
}

void OVPresenterMacQuartz::DeleteBitmap(OVSdkBitmapFromFile* bitmap) const { delete bitmap; }

namespace {
// Buffers kept for reuse during a run; a trial seldom needs more at once.
constexpr size_t kSpareBuffers = 8;
}  // namespace

void OVPresenterMacQuartz::DeleteBitmap(OVSdkOffscreenBitmap* bitmap) const {
  auto* buffer = dynamic_cast<OVSdkBitmapBufferCGBitmapContext*>(bitmap);
  // Only a valid buffer of this presenter's own type is kept, only during a run and up to eight of
  // them; anything else is deleted.
  if (buffer && ms_bStarted && buffer->IsValid() && m_SpareBuffers.size() < kSpareBuffers) {
    // Kept with its memory already mapped, so the next trial's buffer costs no page faults.
    m_SpareBuffers.emplace_back(buffer);
    return;
  }
  delete bitmap;
}

// Reuse decides whether a buffer suits the request, and the first that agrees is taken. Its old
// pixels are still in it, and the caller becomes its owner.
OVSdkBitmapBufferCGBitmapContext* OVPresenterMacQuartz::TakeSpareBuffer(const OVSdkStimPosition& position,
                                                                        const OVSdkStimSize& size, bool transparent) {
  for (auto it = m_SpareBuffers.begin(); it != m_SpareBuffers.end(); ++it) {
    if (!(*it)->Reuse(position, size, transparent)) continue;
    // Ownership is taken out before the entry is erased, since erasing a filled unique_ptr would
    // delete the buffer.
    OVSdkBitmapBufferCGBitmapContext* buffer = it->release();
    m_SpareBuffers.erase(it);
    return buffer;
  }
  return nullptr;
}

// m_RecentPictures is left alone: it serves the editor between runs and has its own limits.
void OVPresenterMacQuartz::ReleaseRunCaches() {
  m_SpareBuffers.clear();
  m_DecodedPictures.clear();
}

bool OVPresenterMacQuartz::IsFileReadable(const wxFileName& name) const {
  wxLogNull quiet;  // only the answer is wanted here
  // The picture is really loaded, so true means that it can be shown and not just that the file
  // opens.
  OVSdkBitmapCGImageRef probe(name.GetFullPath());
  return probe.IsValid();
}

// ------------------------------------------------------------------ window

bool OVPresenterMacQuartz::InitSdkWindow() {
  if (!OVPresenterBase::InitSdkWindow() || !m_pExperimentWindow) return false;
  wxWindow* w = m_pExperimentWindow;
  // With this style wxWidgets does not clear the window before a paint event, so OnPaint alone
  // decides what appears and there is no flash in between.
  w->SetBackgroundStyle(wxBG_STYLE_PAINT);
  w->Bind(wxEVT_PAINT, &OVPresenterMacQuartz::OnPaint, this);
  w->Bind(wxEVT_SIZE, &OVPresenterMacQuartz::OnSize, this);
  wxSize size = PresenterSize();
  // The presenter rectangle may not be set yet, so the client area is used instead, with at least
  // 1 by 1 for the surface.
  if (size.x <= 0 || size.y <= 0) size = w->GetClientSize();
  // Created without a target window, since the toolkit may not have one before the window is
  // shown; BindWindowSurface attaches it later.
  m_WindowContext = WindowSurface::Create(nullptr, std::max(1, size.x), std::max(1, size.y));
  if (!m_WindowContext) return false;
  // The window may be painted before the first erase: it shows the background, never a black
  // screen a participant (or a light sensor) would take for a stimulus.
  FillRectWithBackgroundColor_CallerAlreadyHasContextSaver(
      m_WindowContext.get(), Rect{0, 0, double(m_WindowContext->Width()), double(m_WindowContext->Height())});
  // This saved state is the base level. Code that resizes or drops the surface restores it first,
  // and after a resize it is saved again, so the saves and restores stay balanced.
  m_WindowContext->SaveGState();
  BindWindowSurface();
  return true;
}

void OVPresenterMacQuartz::BindWindowSurface() {
  if (!m_WindowContext || !m_pExperimentWindow) return;
  GdkWindow* gw = m_pExperimentWindow->GTKGetDrawingWindow();
  // Returning when the target is unchanged makes it cheap to call this before every flush.
  if (!gw || m_WindowContext->Window() == gw) return;
  // Keep what was drawn so far; only the target changes.
  std::unique_ptr<WindowSurface> bound = WindowSurface::Create(gw, m_WindowContext->Width(), m_WindowContext->Height());
  if (!bound) return;
  bound->PaintInto(nullptr);
  cairo_t* cr = bound->Native();
  cairo_save(cr);
  // The old content is copied in device pixels, so the new context's own transformation must not
  // apply to it.
  cairo_identity_matrix(cr);
  m_WindowContext->PaintInto(cr);
  cairo_restore(cr);
  // The new surface replaces the old one together with its base state, so it needs one of its own.
  bound->SaveGState();
  m_WindowContext = std::move(bound);
}

void OVPresenterMacQuartz::OnPaint(wxPaintEvent&) {
  // wxWidgets requires a wxPaintDC in every paint handler, so it is created even when there is no
  // surface to show.
  wxPaintDC dc(m_pExperimentWindow);
  if (m_WindowContext) m_WindowContext->PaintInto(static_cast<cairo_t*>(dc.GetHandle()));
}

void OVPresenterMacQuartz::OnSize(wxSizeEvent& event) {
  // Skipping lets the window's normal size handling run as well.
  event.Skip();
  if (!m_WindowContext || !m_pExperimentWindow) return;
  const wxSize s = m_pExperimentWindow->GetClientSize();
  if (s.x > 0 && s.y > 0) {
    // The base state is taken off for the resize and saved again afterwards.
    m_WindowContext->RestoreGState();
    m_WindowContext->Resize(s.x, s.y);
    m_WindowContext->SaveGState();
    // Later conversions measure from this rectangle, so it must follow the surface size.
    SetPresenterRect(wxRect(0, 0, s.x, s.y));
  }
}

void OVPresenterMacQuartz::DestroySdkWindow_fixme() {
  if (m_pExperimentWindow) {
    // The handlers go first: a late paint or size event must not reach a surface that is being
    // destroyed.
    m_pExperimentWindow->Unbind(wxEVT_PAINT, &OVPresenterMacQuartz::OnPaint, this);
    m_pExperimentWindow->Unbind(wxEVT_SIZE, &OVPresenterMacQuartz::OnSize, this);
  }
  if (m_WindowContext) m_WindowContext->RestoreGState();
  m_WindowContext.reset();
  DestroySdkWindow();
}

bool OVPresenterMacQuartz::Start(boost::function<void(bool, bool)> done, bool previewOnly, bool) {
  // A second start during a run changes nothing and does not call done.
  if (ms_bStarted) return true;
  SetOnlyPreviewing(previewOnly);
  // Called with (true, false) here and with (false, false) on both the failing and the successful
  // way out, so a caller can pair the two.
  if (done) done(true, false);
  // Set before the window is created and taken back if that fails, so a failed start can be tried
  // again.
  ms_bStarted = true;
  if (!InitSdkWindow()) {
    ms_bStarted = false;
    if (done) done(false, false);
    return false;
  }
  wxWindow* w = m_pExperimentWindow;
  CoverScreen(wxDynamicCast(w, wxTopLevelWindow));
  w->Show(true);
  w->Raise();
  // The window is usable once the display server has mapped it and, full screen, a window
  // manager has given it the screen (it does so after mapping); bounded so a missing or slow
  // window manager cannot hang the start.
  const int d = wxDisplay::GetFromWindow(w);
  const wxRect screen = wxDisplay(d == wxNOT_FOUND ? 0u : static_cast<unsigned>(d)).GetGeometry();
  const auto ready = [&] {
    GdkWindow* gw = w->GTKGetDrawingWindow();
    if (!gw || !gdk_window_is_viewable(gw)) return false;
    // A requested rectangle need not match the screen, so being visible is enough in that case.
    if (!m_RequestedWindowRect.IsEmpty()) return true;
    // The drawing area itself, not only the top-level window: the toolkit lays out its child
    // windows a moment after the window manager has placed the top level, and a picture drawn
    // before that lands offset.
    int x = 0, y = 0;
    gdk_window_get_origin(gw, &x, &y);
    return wxRect(x, y, gdk_window_get_width(gw), gdk_window_get_height(gw)) == screen;
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (std::chrono::steady_clock::now() < until && !ready()) {
    // The news that the window was mapped and moved arrives as events; without handling them here
    // ready() would go on seeing the old state until the time ran out.
    wxYield();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  wxYield();
  w->SetFocus();
  const wxSize s = w->GetClientSize();
  if (s.x > 0 && s.y > 0) SetPresenterRect(wxRect(0, 0, s.x, s.y));
  // The surface was created before the window had its final size, so it is brought to the client
  // area now.
  if (m_WindowContext && s.x > 0 && s.y > 0) {
    m_WindowContext->RestoreGState();
    m_WindowContext->Resize(s.x, s.y);
    m_WindowContext->SaveGState();
  }
  // The shown window has its drawing window by now, so drawing can be directed to it before the
  // first erase.
  BindWindowSurface();
  // Frames can be timed only where the display gives vertical blanks; elsewhere a stimulus is
  // on the screen when the flush completes.
  m_HasVerticalBlank = MainDisplayHasVerticalBlank();
  const double rate = MainDisplayRefreshRate();
  // 60 blanks a second give about 16.67 ms. A period of 0 stands for a display whose frames cannot
  // be timed.
  SetFramePeriodMs(m_HasVerticalBlank && rate > 0 ? 1000.0 / rate : 0);
  m_SkipFirstPreviewErase = false;  // a flag left from an earlier preview must not skip this erase
  EraseScreen(true);
  // The screen is now blank, so the first erase of a preview would repeat the work and is skipped
  // once.
  m_SkipFirstPreviewErase = true;
  if (done) done(false, false);
  return true;
}

void OVPresenterMacQuartz::Terminate() {
  if (m_pExperimentWindow) {
    m_pExperimentWindow->Show(false);
    if (auto* tlw = wxDynamicCast(m_pExperimentWindow, wxTopLevelWindow)) tlw->ShowFullScreen(false, wxFULLSCREEN_ALL);
  }
  DestroySdkWindow_fixme();
  // Cleared before the caches are emptied: from here on DeleteBitmap deletes buffers instead of
  // keeping them as spares.
  ms_bStarted = false;
  ReleaseRunCaches();
}

// ------------------------------------------------------------------ updates

void OVPresenterMacQuartz::ForceUpdates() {
  SetUpToDate(true);
  ForceUpdates(m_WindowContext.get());
}

void OVPresenterMacQuartz::ForceUpdates(Context* ctx) {
  SetUpToDate(true);
  Orvane::OVTimer* timer = Orvane::OVTimer::GetTimer();
  timer->Start();
  // A null context counts as the window and takes the path that records an onset.
  if (ctx && ctx != m_WindowContext.get()) {
    // Drawing into anything but the window never marks an onset.
    ctx->Synchronize();
  } else {
    // The toolkit may have created or changed its drawing window since the last update, so the
    // target is checked before flushing.
    BindWindowSurface();
    SetLastStimOnset(FlushAndTakeOnset());
  }
  if (auto dre = GetRunTimeEnvironment()) dre->OnDisplayUpdated();
  timer->Stop();
}

// Waits so that a stimulus with a due time appears at that time: the flush is started early by
// about as long as it usually takes. Without a due time it returns at once.
void OVPresenterMacQuartz::HoldUntilDue() {
  const boost::shared_ptr<Interface_DREForPlugins> env = GetRunTimeEnvironment();
  const auto* due = dynamic_cast<const Interface_EventDue*>(env.get());
  const double at = due ? due->ShowAt() : std::numeric_limits<double>::quiet_NaN();
  if (std::isnan(at)) return;
  // What a flush takes as a rule, but never more than half a millisecond over the quickest: a
  // flush is then at most that early, and seldom late.
  const double kEarlyMs = 0.5;
  // The estimate in milliseconds until a flush has been measured.
  double flush = 0.5;
  if (!m_FlushTimes.empty()) {
    // Works on a copy because nth_element reorders the values, while m_FlushTimes is overwritten
    // in turn by position.
    std::vector<double> v = m_FlushTimes;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    // The median ignores single slow flushes, and the cap handles mostly slow ones. Times of 0.4,
    // 0.6 and 2.0 give the median 0.6; times of 0.4, 1.8 and 2.0 give 1.8, which is cut to 0.4 +
    // 0.5 = 0.9.
    flush = std::min(v[v.size() / 2], *std::min_element(v.begin(), v.end()) + kEarlyMs);
  }
  Orvane::OVTimer* timer = Orvane::OVTimer::GetTimer();
  const double room = at - timer->GetElapsedTimeExact();
  // Asked for with a little more room than that, the next stimulus is held rather than late.
  const double kMarginMs = 0.5;
  // With a flush of 0.6 and 0.8 left, this reports 0.6 + 0.5 - 0.8 = 0.3 late. With 2.0 left it
  // reports -0.9, which means there was time to spare.
  due->StimulusAskedLateBy(flush + kMarginMs - room);
  // Due at 1000 with a flush of 0.6, the wait ends at 999.4. If less time than a flush is left,
  // there is no wait.
  if (room > flush) timer->BlockUntil(at - flush);
}

// Pushes the drawn picture to the screen and returns its onset in timer milliseconds. If the
// display gives a blank, that is the onset; otherwise it is the moment the server reports for the
// flush.
double OVPresenterMacQuartz::FlushAndTakeOnset() {
  Orvane::OVTimer* timer = Orvane::OVTimer::GetTimer();
  // Holding applies only where the flush itself marks the onset; with vertical blanks the wait
  // comes after the flush.
  if (!m_HasVerticalBlank) HoldUntilDue();
  if (!m_HasVerticalBlank)
    OVLogUserDebug(
        wxT("\t\t\t\t\t\tFlushing secondary buffer to OS's primary buffer (no beam information available on this "
            "machine)."));
  // The flush returns once the display server has answered a round trip after the last
  // drawing request, so the pixels are in the screen's buffer by then.
  double flushed = timer->GetElapsedTimeExact();
  if (m_WindowContext) {
    const double started = flushed;
    m_WindowContext->Flush();
    // The server's own clock bounds the time, so a pause before this thread ran again is not counted.
    flushed = Orvane::OVTimer::FromMonotonicMs(m_WindowContext->ShownAtMs());
    // The last 16 flush times are kept. Once the list is full, the oldest is overwritten in turn,
    // so HoldUntilDue follows changes in speed.
    const size_t kKept = 16;
    if (m_FlushTimes.size() < kKept)
      m_FlushTimes.push_back(std::max(0.0, flushed - started));
    else
      m_FlushTimes[m_NextFlushTime++ % kKept] = std::max(0.0, flushed - started);
  }
  if (!m_HasVerticalBlank) {
    OVLogUserDebug(
        wxT("\t\t\t\t\t\tFlushed secondary buffer to OS's primary buffer (no beam information available on this "
            "machine)."));
    return flushed;
  }
  OVLogUserDebug(
      wxT("\t\t\t\t\t\tFlushed secondary buffer to OS's primary buffer.  Waiting for beam before continuing..."));
  // The picture is scanned out from the next frame on; its start is the onset. Blocking on the
  // blank costs no processor time.
  double blankSeconds = 0;
  if (!WaitForNextVerticalBlank(blankSeconds)) {
    // One missed blank turns blank timing off until Start asks the display again, so later stimuli
    // do not wait for a signal that fails to come. The frame period is reset to match.
    m_HasVerticalBlank = false;
    SetFramePeriodMs(0);
    OVLogUserDebug(wxT("\t\t\t\t\t\tThe display gave no vertical blank; the flush marks the stimulus onset."));
    return flushed;
  }
  OVLogUserDebug(wxT("\t\t\t\t\t\tBeam is satisfactory.  Continuing and marking stimulus onset."));
  // The blank is reported in seconds and the timer counts in milliseconds: 12.5 becomes 12500
  // before it is converted to timer time.
  return Orvane::OVTimer::FromMonotonicMs(blankSeconds * 1000.0);
}

// ------------------------------------------------------------------ bitmaps

void OVPresenterMacQuartz::FillRectWithBackgroundColor_CallerAlreadyHasContextSaver(Context* ctx, const Rect& rect) {
  if (!ctx) return;
  ctx->SetFillColor(ToGfxColor(GetExperimentBackgroundColour()));
  ctx->FillRect(rect);
}

// Draws a valid image or, failing that, a layer, stretched to the rectangle and clipped to it.
// Clearing keepBackground paints the background first, so transparent parts do not show the
// previous stimulus.
void OVPresenterMacQuartz::DrawImageIntoContext(const Image* image, const Layer* layer, bool keepBackground,
                                                Context* ctx, const Rect& rect, bool forceUpdate) {
  if (ctx && !rect.IsEmpty()) {
    ctx->SaveGState();
    ctx->ClipToRect(rect);
    // An opaque picture is stretched over the whole rectangle: filling below it first only costs time.
    const bool covers = image && image->IsValid() && image->IsOpaque();
    if (!keepBackground && !covers) FillRectWithBackgroundColor_CallerAlreadyHasContextSaver(ctx, rect);
    if (image && image->IsValid())
      ctx->DrawImage(rect, *image);
    else if (layer)
      ctx->DrawLayer(rect, *layer);
    ctx->RestoreGState();
  }
  // Outside the block above, so an update asked for is made even when the rectangle is empty and
  // nothing was drawn.
  if (forceUpdate) ForceUpdates(ctx);
}

void OVPresenterMacQuartz::HelperForDrawingBitmap(Context* ctx, wxSize size, const OVSdkBitmapBase* bitmap,
                                                  bool keepBackground, const wxRect* rect, bool forceUpdate,
                                                  bool flipped) {
  if (!ctx || !bitmap) return;
  ctx->SaveGState();
  // Widget contexts count from the top, while ConvertRect counts from the bottom. With a height of
  // 100, this maps y 0 to 100 and y 30 to 70.
  if (flipped) {
    ctx->TranslateCTM(0, size.GetHeight());
    ctx->ScaleCTM(1, -1);
  }
  // Pixels are copied without smoothing, so a prepared buffer appears exactly as it was drawn;
  // smoothing belongs to DrawBitmap, where files are scaled.
  ctx->SetInterpolationQuality(Interpolation::None);
  ctx->SetShouldAntialias(false);
  ctx->ClipToRect(Rect{0, 0, double(size.GetWidth()), double(size.GetHeight())});
  const Image* image = nullptr;
  const Layer* layer = nullptr;
  // The type tag chooses the cast. If the object is of another class after all, both pointers stay
  // null and only a requested update is carried out.
  if (bitmap->GetType() == OVSdkBitmapBase::kTypeOffscreen) {
    if (auto* b = dynamic_cast<const OVSdkBitmapBufferCGBitmapContext*>(bitmap)) layer = b->GetLayerRef();
  } else if (bitmap->GetType() == OVSdkBitmapBase::kTypeFromFile) {
    if (auto* b = dynamic_cast<const OVSdkBitmapCGImageRef*>(bitmap)) image = &b->GetImage();
  }
  // Without a rectangle, the bitmap's own position and size are used.
  const wxRect target =
      rect ? *rect
           : wxRect(bitmap->GetPosition().m_X, bitmap->GetPosition().m_Y, bitmap->GetWidth(), bitmap->GetHeight());
  if (image || layer)
    DrawImageIntoContext(image, layer, keepBackground, ctx, ConvertRect(target, size), forceUpdate);
  else if (forceUpdate)
    ForceUpdates(ctx);
  ctx->RestoreGState();
}

int OVPresenterMacQuartz::DrawBitmapIntoExperimentWindow(const OVSdkBitmapBase* bitmap, bool keepBackground,
                                                         const wxRect* rect, bool forceUpdate) {
  if (!m_WindowContext) return -1;
  HelperForDrawingBitmap(m_WindowContext.get(), PresenterSize(), bitmap, keepBackground, rect, forceUpdate, false);
  return 0;
}

int OVPresenterMacQuartz::DrawBitmapIntoWidget(const OVSdkBitmapBase* bitmap, wxDC& dc, bool keepBackground,
                                               wxWindow* window, const wxRect* rect) {
  if (!window) return -1;
  auto ctx =
      Context::WrapTopLeft(static_cast<cairo_t*>(dc.GetHandle()), window->GetClientSize().x, window->GetClientSize().y);
  if (!ctx) return -1;
  // No update is forced, since a widget is not the experiment window and must not record an onset.
  HelperForDrawingBitmap(ctx.get(), window->GetClientSize(), bitmap, keepBackground, rect, false, true);
  return 0;
}

int OVPresenterMacQuartz::DrawBitmap(const OVSdkBitmapFromFile* bitmap, bool keepBackground,
                                     OVSdkOffscreenBitmap& buffer, const wxRect* rect) {
  auto* buf = dynamic_cast<OVSdkBitmapBufferCGBitmapContext*>(&buffer);
  auto* file = dynamic_cast<const OVSdkBitmapCGImageRef*>(bitmap);
  if (!buf || !buf->GetBitmapContext() || !file) return -1;
  Context* c = buf->GetBitmapContext();
  c->SaveGState();
  // A file's picture is often scaled to its rectangle, so it is smoothed here, once, before the
  // plain copy to the window.
  c->SetInterpolationQuality(Interpolation::High);
  c->SetShouldAntialias(true);
  const wxSize size(buf->GetWidth(), buf->GetHeight());
  const wxRect target =
      rect ? *rect : wxRect(file->GetPosition().m_X, file->GetPosition().m_Y, file->GetWidth(), file->GetHeight());
  DrawImageIntoContext(&file->GetImage(), nullptr, keepBackground, c, ConvertRect(target, size), false);
  c->RestoreGState();
  // Has to come after the last drawing step, so that what the buffer derives from its pixels
  // includes the new picture.
  buf->RecreateImageRef();
  return 0;
}

// ------------------------------------------------------------------ erasing and patches

void OVPresenterMacQuartz::EraseScreen(bool forceUpdate) {
  if (!m_WindowContext) return;
  // Start has erased already. The flag is used up here, so the next erase works normally, and a
  // real run never takes this way out.
  if (OnlyPreviewingNow() && m_SkipFirstPreviewErase) {
    m_SkipFirstPreviewErase = false;
    return;
  }
  const wxSize s = PresenterSize();
  m_WindowContext->SaveGState();
  FillRectWithBackgroundColor_CallerAlreadyHasContextSaver(m_WindowContext.get(), Rect{0, 0, double(s.x), double(s.y)});
  m_WindowContext->RestoreGState();
  if (auto dre = GetRunTimeEnvironment()) dre->OnScreenErased();
  // Without a forced update the surface is only marked as not yet shown, and a later ForceUpdates
  // brings it to the screen.
  if (forceUpdate)
    ForceUpdates(m_WindowContext.get());
  else
    SetUpToDate(false);
  DoPreviewRelatedTasks();
  OVLogUserDebug(wxT("\t\t\t\tErased The Screen"));
}

// Paints the background over one rectangle only. Unlike EraseScreen, it neither tells the run-time
// environment about an erased screen nor starts preview tasks.
void OVPresenterMacQuartz::EraseStim(const wxRect& rect, bool forceUpdate) {
  if (!m_WindowContext) return;
  m_WindowContext->SaveGState();
  FillRectWithBackgroundColor_CallerAlreadyHasContextSaver(m_WindowContext.get(), ConvertRect(rect, PresenterSize()));
  m_WindowContext->RestoreGState();
  if (forceUpdate)
    ForceUpdates(m_WindowContext.get());
  else
    SetUpToDate(false);
  OVLogUserDebug(wxT("\t\t\t\t\tErased The Stimulus"));
}

void OVPresenterMacQuartz::DrawSolidColoredPatch(const wxRect& rect, const wxColour& line, const wxColour& fill) {
  if (!m_WindowContext) return;
  Context* c = m_WindowContext.get();
  c->SaveGState();
  c->SetFillColor(ToGfxColor(fill));
  c->SetStrokeColor(ToGfxColor(line));
  c->SetLineWidth(1);
  const Rect r = ConvertRect(rect, PresenterSize());
  // Filled first, so the outline drawn afterwards stays visible on top.
  c->FillRect(r);
  c->StrokeRect(r);
  c->RestoreGState();
  ForceUpdates(c);
}

// Draws into the surface without flushing, unlike DrawSolidColoredPatch, so several rectangles can
// share one update. The caller has to request it.
void OVPresenterMacQuartz::DrawOneLabeledRectangle(const wxRect& rect, const wxColour& colour, const wxString&) {
  if (!m_WindowContext) return;
  Context* c = m_WindowContext.get();
  c->SaveGState();
  c->SetStrokeColor(ToGfxColor(colour));
  c->SetLineWidth(1);
  c->StrokeRect(ConvertRect(rect, PresenterSize()));
  c->RestoreGState();
}

void OVPresenterMacQuartz::FillWindowWithExperimentBackgroundColor(wxWindow* window, wxDC* dc) {
  cairo_t* cr = dc ? static_cast<cairo_t*>(dc->GetHandle()) : nullptr;
  // Owns the device context made here when none was passed. It is declared outside the block
  // because cr belongs to it and is used until the end.
  std::unique_ptr<wxClientDC> own;
  if (!cr && window) {
    own.reset(new wxClientDC(window));
    cr = static_cast<cairo_t*>(own->GetHandle());
  }
  if (!cr || !window) {
    // Painting repeats often, so the error is logged only the first time. A window is needed even
    // when a dc is given, because the size comes from it.
    static bool reported = false;
    if (!reported) wxLogError(wxT("Background painting error."));
    reported = true;
    return;
  }
  const wxSize s = window->GetClientSize();
  auto ctx = Context::WrapTopLeft(cr, s.x, s.y);
  ctx->SaveGState();
  FillRectWithBackgroundColor_CallerAlreadyHasContextSaver(ctx.get(), Rect{0, 0, double(s.x), double(s.y)});
  ctx->RestoreGState();
}

void OVPresenterMacQuartz::DrawGrid() {
  if (!m_WindowContext) return;
  Context* c = m_WindowContext.get();
  const wxSize s = PresenterSize();
  // Halves are kept as float so that an odd width such as 1025 gives 512.5; px then rounds down to
  // a whole pixel.
  const float W = s.x, H = s.y, W2 = W / 2, H2 = H / 2;
  c->SaveGState();
  c->SetLineWidth(1);
  c->SetStrokeColor(Color{0.8f, 0.8509804f, 1.0f, 1});
  // Lines sit on pixel centres so each is one crisp pixel wide.
  c->SetShouldAntialias(false);
  c->TranslateCTM(0.5, 0.5);
  c->BeginPath();
  const auto px = [](float v) { return std::floor(v); };
  // The lines are laid outwards from the middle so that one always runs through the centre. A
  // width of 1000 gives 500, 550 up to 1000 here, and 450 down to 0 in the next loop.
  for (float x = W2; x <= W; x += 50) c->MoveTo(px(x), H), c->AddLineTo(px(x), 0);
  for (float x = W2 - 50; x >= 0; x -= 50) c->MoveTo(px(x), H), c->AddLineTo(px(x), 0);
  for (float y = H2; y <= H; y += 50) c->MoveTo(W, px(y)), c->AddLineTo(0, px(y));
  for (float y = H2 - 50; y >= 0; y -= 50) c->MoveTo(W, px(y)), c->AddLineTo(0, px(y));
  c->StrokePath();
  // The half-pixel shift is undone before the labels, because text is drawn through the same
  // context.
  c->TranslateCTM(-0.5, -0.5);

  OVSdkNonPersistentFont font(wxFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS)), wxColour(140, 140, 140));
  // Positions count from the centre of the window, as for stimuli. The rectangle is given the
  // measured size of the text so that the number is centred on its point.
  auto label = [&](int value, int cx, int cy) {
    const wxString text = wxString::Format(wxT("%i"), value);
    const wxSize ts = GetTextSize(text, font);
    DrawTextIntoExperimentWindow(text, font, wxRect(cx, cy, ts.x, ts.y), 0, false, false, -1);
  };
  if (W2 >= 100) {
    // Puts the row of numbers 10 units in from the edge: a height of 768 gives -374.
    const int y = static_cast<int>(-H * 0.5 + 10);
    // Only every second grid line is labelled. A width of 1000 gives -100 to -500 here and 100 to
    // 500 in the next loop; zero gets no label.
    for (int v = -100; v >= -W2; v -= 100) label(v, v, y);
    for (int v = 100; v <= W2; v += 100) label(v, v, y);
  }
  if (H2 >= 100) {
    const int x = static_cast<int>(-W * 0.5 + 15);
    for (int v = -100; v >= -H2; v -= 100) label(v, x, v + 5);
    for (int v = 100; v <= H2; v += 100) label(v, x, v - 5);
  }
  // The two axes are drawn last and darker, so they cover the pale grid lines at the same place.
  c->SetStrokeColor(Color{0.5490196f, 0.5490196f, 0.5490196f, 1});
  c->TranslateCTM(0.5, 0.5);
  c->BeginPath();
  c->MoveTo(std::floor(W2), 0), c->AddLineTo(std::floor(W2), H);
  c->MoveTo(0, std::floor(H2)), c->AddLineTo(W, std::floor(H2));
  c->StrokePath();
  c->TranslateCTM(-0.5, -0.5);
  ForceUpdates(c);
  c->RestoreGState();
}

// ------------------------------------------------------------------ text

void OVPresenterMacQuartz::AutoWrapTextThenDrawTextIntoContext(const wxString& text,
                                                               const Interface_NonPersistentFont& font, Rect area,
                                                               const wchar_t& wrapChar, Context* ctx, bool forceUpdate,
                                                               bool) {
  // Empty text returns before the update, so nothing is flushed and no onset is recorded.
  if (text.empty() || !ctx) return;
  const int lineHeight = GetTextHeightForFont(&font.GetWxFont());
  typedef SingleIterationTask<MacDrawingOption> Task;
  Task::ms_font = MakeFont(font.GetWxFont());
  // area.y is the top of the text and y counts upwards, so the first baseline lies one line height
  // lower, raised by the descent. With a top of 500, a line height of 20 and a descent of 4 it is
  // 484; following lines step down by 20, to 464 and so on.
  wxPoint start(static_cast<int>(area.x), static_cast<int>(area.y - lineHeight + Task::ms_font->Descent()));
  // The clip starts at the origin and not at area.x and area.y, so both callers pass the size of
  // the whole target as width and height.
  Task::ms_croppingRect = Rect{0, 0, area.width, area.height};
  Task::ms_context = ctx;
  PresenterTextualAutoWrapHelperT<MacDrawingOption>().GenerateLinesOfTextUsingLinebreaksAndWrapping(
      text, -lineHeight, start, wrapChar, nullptr, this, &font);
  // The context belongs to the caller and may be gone before the next text, so the pointer is not
  // left behind.
  Task::ms_context = nullptr;
  if (forceUpdate) ForceUpdates(ctx);
}

int OVPresenterMacQuartz::DrawTextIntoExperimentWindow(const wxString& text, const Interface_NonPersistentFont& font,
                                                       const wxRect& rect, const wchar_t& wrapChar, bool forceUpdate,
                                                       bool clip, int n) {
  // Comes before the check for a surface, so it happens even when -1 is returned.
  MulticastPaintingOneEvent(!forceUpdate, n, rect);
  if (!m_WindowContext) return -1;
  const wxSize s = PresenterSize();
  m_WindowContext->SaveGState();
  // rect.x is the distance of the rectangle's middle from the window's middle. With a window 1000
  // wide, x 100 and width 200, the text starts at 500 + 100 - 100 = 500.
  const int left = s.x / 2 + rect.x - rect.width / 2;
  const int top = TextTopForRect(rect, s);
  // The text is limited to its rectangle only on request; otherwise it may run on to the edges of
  // the window.
  if (clip) m_WindowContext->ClipToRect(ConvertRect(rect, s));
  AutoWrapTextThenDrawTextIntoContext(text, font, Rect{double(left), double(top), double(s.x), double(s.y)}, wrapChar,
                                      m_WindowContext.get(), forceUpdate, false);
  m_WindowContext->RestoreGState();
  return 0;
}

int OVPresenterMacQuartz::DrawTextOffscreen(const wxString& text, const Interface_NonPersistentFont& font,
                                            const wxRect& rect, OVSdkOffscreenBitmap& buffer, const wchar_t& wrapChar) {
  auto* buf = dynamic_cast<OVSdkBitmapBufferCGBitmapContext*>(&buffer);
  if (!buf || !buf->GetBitmapContext()) return -1;
  // The text starts in the top left corner of the buffer, which is y = height when counting
  // upwards. Only the size of rect is used here, not its position.
  AutoWrapTextThenDrawTextIntoContext(text, font, Rect{0, double(rect.height), double(rect.width), double(rect.height)},
                                      wrapChar, buf->GetBitmapContext(), false, false);
  buf->RecreateImageRef();
  return 0;
}

int OVPresenterMacQuartz::GetTextHeightForFont(const wxFont* font) {
  const auto f = MakeFont(font ? *font : wxFont());
  // Leading is left out and the sum is cut to whole units: 12.6 + 3.1 = 15.7 gives 15. Text
  // drawing uses this as its line step.
  return static_cast<int>(f->Ascent() + f->Descent());
}

void OVPresenterMacQuartz::GetPresenterTextExtent(const wxString& text, int* width, int* height, const wxFont* font) {
  // Both results are set before anything can return, so empty text measures 0 by 0. Either pointer
  // may be null if that value is not wanted.
  if (width) *width = 0;
  if (height) *height = 0;
  if (text.empty()) return;
  const auto f = MakeFont(font ? *font : wxFont());
  TextLine line(std::string(text.utf8_str()), *f);
  double ascent = 0, descent = 0, leading = 0;
  const double w = line.TypographicBounds(&ascent, &descent, &leading);
  if (width) *width = static_cast<int>(w);
  // Leading is included here, so the height can exceed that of GetTextHeightForFont for the same
  // font.
  if (height) *height = static_cast<int>(ascent + descent + leading);
}

}  // namespace OrvaneSDK
