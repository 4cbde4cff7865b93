// The primary presenter on a real (virtual) display: erasing, patches, the grid, text lines,
// pictures and buffers, as pixels of its window context and of the screen.
#include <gtest/gtest.h>

#include "OVPresenterMacQuartz.h"
#include "Platform/Display.h"
#include "ScreenPixel.h"
#include "WxTestEnvironment.h"

#include "OrvaneSDK/OVLog.h"
#include "OrvaneSDK/OVTimer.h"

#include <gdk/gdkx.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/window.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <thread>

WX_TEST_ENVIRONMENT_GUI();

using namespace OrvaneSDK;
using Tavrel::Gfx::Pixel;

namespace {
const Pixel kWhite{255, 255, 255, 255}, kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlack{0, 0, 0, 255};

struct CapturingLog : wxLog {
  wxString text;
  void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { text << msg << "\n"; }
};

// A picture of w x h: top half red, bottom half blue.
wxString WritePicture(const char* type, const char* name, int w = 40, int h = 20) {
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
  guchar* px = gdk_pixbuf_get_pixels(pb);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      guchar* p = px + y * gdk_pixbuf_get_rowstride(pb) + x * 3;
      p[0] = y < h / 2 ? 255 : 0, p[1] = 0, p[2] = y < h / 2 ? 0 : 255;
    }
  const std::string path = testing::TempDir() + name;
  gdk_pixbuf_save(pb, path.c_str(), type, nullptr, nullptr);
  g_object_unref(pb);
  return wxString::FromUTF8(path.c_str());
}

// The decoded pixels behind a picture, shared by the bitmaps made from one decode.
const void* DecodedPixels(const OVSdkBitmapFromFile* f) {
  return dynamic_cast<const OVSdkBitmapCGImageRef*>(f)->GetImage().Native();
}

// Rows (bottom-left y) of the window context that hold dark pixels in column range [x0, x1).
std::pair<int, int> DarkRows(const Tavrel::Gfx::Context& c, int x0, int x1) {
  int lo = c.Height(), hi = -1;
  for (int y = 0; y < c.Height(); ++y)
    for (int x = x0; x < x1; ++x)
      if (c.PixelAt(x, y).r < 100) {
        lo = std::min(lo, y);
        hi = std::max(hi, y);
        break;
      }
  return {lo, hi};
}
}  // namespace

class CoreGraphicsPresenter : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    p = new OVPresenterMacQuartz();
    OVPresenterBase::SetActivePresenter(p);
    p->SetExperimentBackgroundColour(*wxWHITE);
    ASSERT_TRUE(p->Start(boost::function<void(bool, bool)>(), false, false));
  }
  static void TearDownTestSuite() {
    p->Terminate();
    delete p;
    p = nullptr;
  }
  void SetUp() override {
    p->SetExperimentBackgroundColour(*wxWHITE);
    p->EraseScreen(true);
  }
  Tavrel::Gfx::Context& Win() { return *p->GetWindowContext(); }
  int W() const { return p->GetPresenterRect().width; }
  int H() const { return p->GetPresenterRect().height; }
  static OVPresenterMacQuartz* p;
};
OVPresenterMacQuartz* CoreGraphicsPresenter::p = nullptr;

TEST_F(CoreGraphicsPresenter, IdentityAndConvertRect) {
  wxString name;
  EXPECT_TRUE(p->GetString(kStrDisplayName, name));
  EXPECT_EQ(name, "Quartz Presenter for Macintosh");
  EXPECT_EQ(p->GetPlugInID(), 4010);
  EXPECT_EQ(p->GetYAxisOrientation(), 1);
  const Tavrel::Gfx::Rect r = ConvertRect(wxRect(0, 0, 11, 11), wxSize(100, 100));
  EXPECT_EQ(r.x, 45);
  EXPECT_EQ(r.y, 44);
}

TEST_F(CoreGraphicsPresenter, EraseFillsWindowAndScreenAndMarksOnset) {
  ASSERT_GT(W(), 100);
  p->SetExperimentBackgroundColour(wxColour(0, 255, 0));
  p->SetLastStimOnset(-1);
  const wxPoint origin = p->GetExperimentWindow()->GetScreenPosition();
  // Without an update nothing reaches the screen and no onset is taken.
  p->EraseScreen(false);
  EXPECT_FALSE(p->IsUpToDate());
  EXPECT_EQ(ScreenPixel(origin.x + 3, origin.y + 3), kWhite);
  EXPECT_EQ(p->LastStimOnsetExact(), -1);
  const double before = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact();
  p->EraseScreen(true);
  const double after = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact();
  for (auto xy : {std::make_pair(0, 0), std::make_pair(W() - 1, H() - 1), std::make_pair(W() / 2, H() / 2)})
    EXPECT_EQ(Win().PixelAt(xy.first, xy.second), kGreen);
  EXPECT_EQ(ScreenPixel(origin.x + 3, origin.y + 3), kGreen);
  // Without a vertical blank (Xvfb) the onset is when the display server acknowledged the
  // flush: inside the call, with its fraction of a millisecond, never a frame boundary later.
  ASSERT_FALSE(Tavrel::Gfx::MainDisplayHasVerticalBlank());
  EXPECT_GE(p->LastStimOnsetExact(), before);
  EXPECT_LE(p->LastStimOnsetExact(), after);
  EXPECT_EQ(p->LastStimOnset(), static_cast<int>(p->LastStimOnsetExact()));
  EXPECT_EQ(p->FramePeriodMs(), 0);
}

// With a vertical-blank source the onset is the start of the first frame that shows the
// stimulus, and frames set the period that durations are fitted to. No DRM device exists here,
// so a 60 Hz frame clock on the monotonic clock stands in for one; a source that stops
// answering puts the presenter back on flush onsets. The checks are on the frame the presenter
// chose from that clock, not on how soon a busy machine let it run.
TEST_F(CoreGraphicsPresenter, WithVerticalBlanksTheOnsetIsTheNextFrame) {
  constexpr double kPeriod = 1.0 / 60;
  std::atomic<bool> answering{true};
  // The last wait for a coming frame: when it was asked for and the frame it gave (seconds).
  std::atomic<double> askedAt{0}, frameGiven{0};
  std::atomic<unsigned> framesWaited{0};
  Tavrel::Gfx::SetVerticalBlankSource([&](unsigned ahead, double& when) {
    if (!answering) return false;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double t = now.tv_sec + now.tv_nsec * 1e-9;
    when = (std::floor(t / kPeriod) + ahead) * kPeriod;
    if (ahead) {
      framesWaited += ahead;
      askedAt = t;
      frameGiven = when;
      std::this_thread::sleep_for(std::chrono::duration<double>(when - t));
    }
    return true;
  });
  auto restart = [] {
    p->Terminate();
    ASSERT_TRUE(p->Start(boost::function<void(bool, bool)>(), false, false));
  };
  restart();
  EXPECT_NEAR(p->FramePeriodMs(), 1000 * kPeriod, 1e-6);
  const double epochMs = -Orvane::OVTimer::FromMonotonicMs(0);
  for (int i = 0; i < 3; ++i) {
    framesWaited = 0;
    const double before = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact();
    p->EraseScreen(true);
    const double after = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact();
    const double onset = p->LastStimOnsetExact();
    EXPECT_EQ(framesWaited, 1u);
    // The frame waited for after this flush, not the last one before it (which came before
    // the drawing) and not a frame of an earlier update.
    const double asked = Orvane::OVTimer::FromMonotonicMs(askedAt * 1000);
    EXPECT_GE(asked, before);
    EXPECT_LE(asked, after);
    EXPECT_NEAR(onset, Orvane::OVTimer::FromMonotonicMs(frameGiven * 1000), 1e-6);
    EXPECT_GT(onset, before);
    EXPECT_LE(onset, after);
    const double frames = (onset + epochMs) / (1000 * kPeriod);
    EXPECT_NEAR(frames, std::round(frames), 1e-4) << "onset not on a frame boundary";
  }
  answering = false;
  const double before = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact();
  p->EraseScreen(true);
  EXPECT_GE(p->LastStimOnsetExact(), before - 1);  // the server's stamp is whole milliseconds
  EXPECT_EQ(p->FramePeriodMs(), 0);
  Tavrel::Gfx::SetVerticalBlankSource(nullptr);
  restart();
  EXPECT_EQ(p->FramePeriodMs(), 0);
}

// While a run goes on, a buffer given back is taken again for a stimulus of its size (no new
// memory between trials), and a picture file is decoded once for every event showing it.
TEST_F(CoreGraphicsPresenter, RunsReuseBuffersAndDecodePicturesOnce) {
  OVSdkStimPosition pos;
  OVSdkStimSize size;
  size.m_Mode = OVSdkStimSize::kPixels;
  size.m_Width = 40;
  size.m_Height = 20;
  OVSdkOffscreenBitmap* first = p->CreateBitmap(pos, size, false);
  p->DeleteBitmap(first);
  OVSdkOffscreenBitmap* again = p->CreateBitmap(pos, size, false);
  EXPECT_EQ(again, first);
  OVSdkOffscreenBitmap* other = p->CreateBitmap(pos, size, true);  // transparent: another kind
  EXPECT_NE(other, again);
  size.m_Width = 41;
  OVSdkOffscreenBitmap* wider = p->CreateBitmap(pos, size, false);
  EXPECT_NE(wider, again);
  EXPECT_EQ(wider->GetWidth(), 41);
  for (auto* b : {again, other, wider}) p->DeleteBitmap(b);

  const wxString path = WritePicture("png", "shared.png");
  std::unique_ptr<OVSdkBitmapFromFile> a(p->CreateBitmap(path)), b(p->CreateBitmap(path));
  EXPECT_EQ(DecodedPixels(a.get()), DecodedPixels(b.get()));
  // A file changed on disk is decoded again.
  WritePicture("png", "shared.png", 30, 20);
  std::unique_ptr<OVSdkBitmapFromFile> c(p->CreateBitmap(path));
  EXPECT_NE(DecodedPixels(c.get()), DecodedPixels(a.get()));
  EXPECT_EQ(c->GetWidth(), 30);
}

// Outside runs the editor keeps the few pictures it showed last: an event opened again shares
// its picture's decode, until the file is written again (even within the same second and at the
// same size) or newer pictures take its place.
TEST_F(CoreGraphicsPresenter, EditorKeepsRecentPicturesUntilTheirFilesChange) {
  p->Terminate();
  const wxString path = WritePicture("png", "recent.png");
  std::unique_ptr<OVSdkBitmapFromFile> a(p->CreateBitmap(path)), b(p->CreateBitmap(path));
  EXPECT_EQ(DecodedPixels(a.get()), DecodedPixels(b.get()));
  WritePicture("png", "recent.png");
  std::unique_ptr<OVSdkBitmapFromFile> c(p->CreateBitmap(path));
  EXPECT_NE(DecodedPixels(c.get()), DecodedPixels(a.get()));
  for (const char* other : {"recent1.png", "recent2.png", "recent3.png", "recent4.png"})
    std::unique_ptr<OVSdkBitmapFromFile>(p->CreateBitmap(WritePicture("png", other)));
  std::unique_ptr<OVSdkBitmapFromFile> d(p->CreateBitmap(path));
  EXPECT_NE(DecodedPixels(d.get()), DecodedPixels(c.get()));
  EXPECT_TRUE(d->IsValid());
  ASSERT_TRUE(p->Start(boost::function<void(bool, bool)>(), false, false));
}

TEST_F(CoreGraphicsPresenter, PatchIsFilledAndOutlined) {
  p->DrawSolidColoredPatch(wxRect(0, 0, 11, 11), *wxRED, wxColour(0, 255, 0));
  const int left = W() / 2 - 5, bottom = H() / 2 - 6;
  EXPECT_EQ(Win().PixelAt(left, bottom), kRed);            // outline corner
  EXPECT_EQ(Win().PixelAt(left + 10, bottom + 10), kRed);  // opposite corner
  EXPECT_EQ(Win().PixelAt(left + 5, bottom + 5), kGreen);  // inside
  EXPECT_EQ(Win().PixelAt(left - 1, bottom), kWhite);
  EXPECT_EQ(Win().PixelAt(left, bottom + 11), kWhite);
  EXPECT_EQ(Win().PixelAt(left + 11, bottom), kWhite);
  p->EraseStim(wxRect(0, 0, 11, 11), true);
  EXPECT_EQ(Win().PixelAt(left + 5, bottom + 5), kWhite);
}

TEST_F(CoreGraphicsPresenter, OutlineOnlyRectangleAndEmptyTargets) {
  p->DrawOneLabeledRectangle(wxRect(0, 0, 21, 21), wxColour(0, 0, 255), "label");
  const int left = W() / 2 - 10, bottom = H() / 2 - 11;
  EXPECT_EQ(Win().PixelAt(left, bottom + 5), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(Win().PixelAt(left + 10, bottom + 10), kWhite);  // no fill, no label
  // Drawing into an empty rectangle draws nothing and still updates the onset when asked.
  p->SetLastStimOnset(-5);
  OVSdkBitmapFromFile* pic = p->CreateBitmap(WritePicture("png", "empty-target.png"));
  wxRect empty(0, 0, 0, 10);
  p->DrawBitmapIntoExperimentWindow(pic, false, &empty, true);
  EXPECT_NE(p->LastStimOnset(), -5);
  p->DeleteBitmap(pic);
}

TEST_F(CoreGraphicsPresenter, GridColours) {
  p->DrawGrid();
  const Pixel grid{204, 217, 255, 255}, axis{140, 140, 140, 255};
  EXPECT_EQ(Win().PixelAt(W() / 2, H() / 2 + 25), axis);
  EXPECT_EQ(Win().PixelAt(W() / 2 + 25, H() / 2), axis);
  EXPECT_EQ(Win().PixelAt(W() / 2 + 50, H() / 2 + 25), grid);
  EXPECT_EQ(Win().PixelAt(W() / 2 - 50, H() / 2 + 25), grid);
  EXPECT_EQ(Win().PixelAt(W() / 2 + 25, H() / 2 - 50), grid);
  EXPECT_EQ(Win().PixelAt(W() / 2 + 25, H() / 2 + 25), kWhite);
  // Labels: something is drawn near 100 on the x axis, at the bottom of the area.
  bool label = false;
  for (int y = 0; y < 30 && !label; ++y)
    for (int x = W() / 2 + 90; x < W() / 2 + 110; ++x) label |= Win().PixelAt(x, y).r < 200;
  EXPECT_TRUE(label);
}

TEST_F(CoreGraphicsPresenter, TextSitsOnItsBaselineWithUnderlineBelow) {
  wxFont f(wxFontInfo(40).FaceName("DejaVu Sans"));
  f.SetUnderlined(true);
  OVSdkNonPersistentFont font(f, *wxBLACK);
  const wxRect rect(0, 0, 400, 200);
  p->DrawTextIntoExperimentWindow("H\nH", font, rect, 0, true, false, -1);
  const int lineHeight = p->GetTextHeightForFont(&f);
  Tavrel::Gfx::Font gf("DejaVu Sans", 40);
  const int top = H() / 2 + 100;
  const int baseline = static_cast<int>(top - lineHeight + gf.Descent());
  const int left = W() / 2 - 200;
  // Underline: one row, 4 below the baseline, across the line's width.
  const int under = baseline - 4;
  EXPECT_LT(Win().PixelAt(left + 2, under).r, 100);
  EXPECT_GT(Win().PixelAt(left + 2, under + 1).r, 150);
  EXPECT_GT(Win().PixelAt(left + 2, under - 1).r, 150);
  // The first "H" stands on the baseline: its stem spans from the baseline upwards.
  const auto rows = DarkRows(Win(), left + 3, left + 8);
  EXPECT_NEAR(rows.second, baseline + gf.Ascent() * 0.72, gf.Ascent() * 0.2);  // cap height
  int stemBottom = -1;
  for (int y = under + 2; y < top; ++y)
    if (Win().PixelAt(left + 5, y).r < 100) {
      stemBottom = y;
      break;
    }
  EXPECT_NEAR(stemBottom, baseline, 1);
  // The second line is one line height lower.
  int secondStem = -1;
  for (int y = under - 2; y > under - lineHeight; --y)
    if (Win().PixelAt(left + 5, y).r < 100) secondStem = y;
  EXPECT_NEAR(secondStem, baseline - lineHeight, 1);

  int w = -1, h = -1;
  p->GetPresenterTextExtent("", &w, &h, &f);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  p->GetPresenterTextExtent("HH", &w, &h, &f);
  EXPECT_GT(w, 40);
  EXPECT_GE(h, lineHeight);
}

TEST_F(CoreGraphicsPresenter, PicturesFromEveryFormatLandWhereTheirRectSays) {
  for (auto f : {std::make_pair("png", "p.png"), std::make_pair("jpeg", "p.jpg"), std::make_pair("bmp", "p.bmp")}) {
    OVSdkBitmapFromFile* pic = p->CreateBitmap(WritePicture(f.first, f.second));
    ASSERT_TRUE(pic->IsValid()) << f.second;
    EXPECT_EQ(pic->GetWidth(), 40);
    EXPECT_TRUE(p->IsFileReadable(wxFileName(pic->GetPath())));
    p->EraseScreen(false);
    const wxRect at(-100, 50, 40, 20);  // centre 100 left of and 50 above the screen centre
    p->DrawBitmapIntoExperimentWindow(pic, false, &at, true);
    const int left = W() / 2 - 120, bottom = H() / 2 + 40;
    const Pixel top = Win().PixelAt(left + 5, bottom + 15), low = Win().PixelAt(left + 5, bottom + 5);
    EXPECT_GT(top.r, 200) << f.second;
    EXPECT_GT(low.b, 200) << f.second;
    EXPECT_EQ(Win().PixelAt(left - 1, bottom + 5), kWhite);
    p->DeleteBitmap(pic);
  }
}

TEST_F(CoreGraphicsPresenter, UnreadablePictureKeepsTheDecoderText) {
  const std::string junk = testing::TempDir() + "junk.png";
  std::ofstream(junk) << "not a picture";
  CapturingLog* log = new CapturingLog();
  wxLog* old = wxLog::SetActiveTarget(log);
  OVSdkBitmapFromFile* pic = p->CreateBitmap(wxString::FromUTF8(junk.c_str()));
  wxLog::SetActiveTarget(old);
  const wxString text = log->text;
  delete log;
  EXPECT_FALSE(pic->IsValid());
  EXPECT_TRUE(text.Contains("Failed to import")) << text;
  EXPECT_TRUE(text.Contains("junk.png")) << text;
  EXPECT_FALSE(p->IsFileReadable(wxFileName(junk)));
  p->DeleteBitmap(pic);
}

TEST_F(CoreGraphicsPresenter, BuffersClampDrawAndNeverMarkOnsets) {
  OVSdkStimPosition pos;
  OVSdkStimSize zero;
  zero.m_Mode = OVSdkStimSize::kPixels;
  OVSdkOffscreenBitmap* tiny = p->CreateBitmap(pos, zero, true);
  ASSERT_TRUE(tiny);
  EXPECT_EQ(tiny->GetWidth(), 1);
  EXPECT_EQ(tiny->GetHeight(), 1);
  auto* cg = dynamic_cast<OVSdkBitmapBufferCGBitmapContext*>(tiny);
  ASSERT_TRUE(cg);
  EXPECT_TRUE(cg->IsTransparent());
  tiny->SetSize(4, 4, 32);
  EXPECT_FALSE(cg->IsTransparent());  // resizing makes a buffer opaque
  p->DeleteBitmap(tiny);

  OVSdkStimSize size;
  size.m_Mode = OVSdkStimSize::kPixels;
  size.m_Width = 40;
  size.m_Height = 20;
  OVSdkOffscreenBitmap* buf = p->CreateBitmap(pos, size, false);
  OVSdkBitmapFromFile* pic = p->CreateBitmap(WritePicture("png", "buf.png"));
  const wxRect whole(0, 0, 40, 20);
  p->DrawBitmap(pic, false, *buf, &whole);
  p->SetLastStimOnset(-7);
  p->ForceUpdates(dynamic_cast<OVSdkBitmapBufferCGBitmapContext*>(buf)->GetBitmapContext());
  EXPECT_EQ(p->LastStimOnset(), -7);
  const wxRect at(0, 0, 40, 20);
  p->DrawBitmapIntoExperimentWindow(buf, false, &at, true);
  EXPECT_GT(Win().PixelAt(W() / 2, H() / 2 + 7).r, 200);
  EXPECT_GT(Win().PixelAt(W() / 2, H() / 2 - 7).b, 200);
  // Text into a buffer lands inside it.
  OVSdkNonPersistentFont font(wxFont(wxFontInfo(14)), *wxBLACK);
  OVSdkOffscreenBitmap* textBuf = p->CreateBitmap(pos, size, false);
  p->DrawTextOffscreen("Hi", font, whole, *textBuf, 0);
  const auto* snap = dynamic_cast<OVSdkBitmapBufferCGBitmapContext*>(textBuf)->GetSnapshotContext();
  bool dark = false;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) dark |= snap->PixelAt(x, y).r < 100;
  EXPECT_TRUE(dark);
  p->DeleteBitmap(textBuf);
  p->DeleteBitmap(pic);
  p->DeleteBitmap(buf);
}

TEST_F(CoreGraphicsPresenter, PreviewSkipsTheFirstEraseOnce) {
  p->Terminate();
  p->SetExperimentBackgroundColour(*wxRED);
  ASSERT_TRUE(p->Start(boost::function<void(bool, bool)>(), true, false));  // erases red
  p->SetExperimentBackgroundColour(*wxBLUE);
  p->EraseScreen(true);
  EXPECT_EQ(Win().PixelAt(5, 5), kRed);  // the first erase of a preview is skipped
  p->EraseScreen(true);
  EXPECT_EQ(Win().PixelAt(5, 5), (Pixel{0, 0, 255, 255}));
  p->Terminate();
  p->SetOnlyPreviewing(false);
  ASSERT_TRUE(p->Start(boost::function<void(bool, bool)>(), false, false));
}

// The experiment window covers exactly the screen, so a picture of the screen's size lands
// pixel for pixel: each corner pixel on the screen is the picture's corner pixel, unscaled.
TEST_F(CoreGraphicsPresenter, WindowCoversTheScreenAndAFullScreenPictureKeepsItsCorners) {
  GdkRectangle screen;
  gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &screen);
  const int sw = screen.width, sh = screen.height;
  ASSERT_EQ(W(), sw);
  ASSERT_EQ(H(), sh);
  const wxRect frame = p->GetExperimentWindow()->GetScreenRect();
  EXPECT_EQ(frame, wxRect(0, 0, sw, sh));
  // Grey picture with one-pixel corners in four colours.
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, sw, sh);
  gdk_pixbuf_fill(pb, 0x808080ff);
  const struct {
    int x, y;
    Pixel colour;
  } corners[] = {{0, 0, kRed}, {sw - 1, 0, kGreen}, {0, sh - 1, kBlack}, {sw - 1, sh - 1, Pixel{0, 0, 255, 255}}};
  for (const auto& c : corners) {
    guchar* px = gdk_pixbuf_get_pixels(pb) + c.y * gdk_pixbuf_get_rowstride(pb) + c.x * 3;
    px[0] = c.colour.r, px[1] = c.colour.g, px[2] = c.colour.b;
  }
  const std::string path = testing::TempDir() + "corners.png";
  gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(pb);
  std::unique_ptr<OVSdkBitmapFromFile> picture(p->CreateBitmap(wxString::FromUTF8(path.c_str())));
  ASSERT_TRUE(picture->IsValid());
  const wxRect whole(0, 0, sw, sh);  // centred: the whole drawing area
  p->DrawBitmapIntoExperimentWindow(picture.get(), false, &whole, true);
  for (const auto& c : corners) {
    EXPECT_EQ(ScreenPixel(c.x, c.y), c.colour) << c.x << "," << c.y;
    // The neighbours inside stay grey: nothing was stretched over them.
    const int ix = c.x ? c.x - 1 : 1, iy = c.y ? c.y - 1 : 1;
    EXPECT_EQ(ScreenPixel(ix, iy), (Pixel{128, 128, 128, 255})) << ix << "," << iy;
  }
}
