// Prints timing figures of both presenters on the current display (200 repetitions each):
//   picture: drawing a full-screen 1920 x 1080 picture into the window, and presenting it
//   text:    drawing a screen of text, and presenting it
//   onset:   the recorded onset against the start of ForceUpdates, and how long after the
//            onset the presenter returned
// Usage: scripts/with-display build/bench/presenters/bench_presenters [repetitions]
#include "OVPresenterMacQuartz.h"
#include "OVPresenterWx.h"

#include "OrvaneSDK/OVTimer.h"
#include "Platform/Display.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <wx/app.h>
#include <wx/init.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace OrvaneSDK;

namespace {
// Milliseconds with their fraction, from the same timer class the onsets are compared with below.
double Now() { return Orvane::OVTimer::GetTimer()->GetElapsedTimeExact(); }

struct Stats {
  std::vector<double> v;
  void Add(double x) { v.push_back(x); }
  // Sorts the samples in place, so their order in time is lost afterwards. At least one sample is
  // needed; main sees to that by raising the repetitions to 1 or more.
  void Print(const char* what) {
    std::sort(v.begin(), v.end());
    // The index is q times the count, cut to an integer and capped at the last element: 200
    // samples give 100 for the median and 190 for p95.
    const auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * v.size()))]; };
    std::printf("%-44s median %8.3f  p95 %8.3f  max %8.3f  ms (n=%zu)\n", what, at(0.5), at(0.95), v.back(), v.size());
  }
};

std::string WriteFullScreenPicture() {
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 1920, 1080);
  guchar* px = gdk_pixbuf_get_pixels(pb);
  for (int y = 0; y < 1080; ++y)
    for (int x = 0; x < 1920; ++x) {
      // Rows may be padded, so the row start comes from the rowstride and not from 1920 x 3.
      guchar* p = px + y * gdk_pixbuf_get_rowstride(pb) + x * 3;
      // Each channel keeps the low eight bits, so the pattern repeats every 256 pixels: column 300
      // has red 44.
      p[0] = x & 0xff, p[1] = y & 0xff, p[2] = (x ^ y) & 0xff;
    }
  const std::string path = "/tmp/ov-bench-fullscreen.png";
  gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(pb);
  return path;
}

const wxString kText =
    "The quick brown fox jumps over the lazy dog.\nPack my box with five dozen liquor jugs.\n"
    "How vexingly quick daft zebras jump!\nSphinx of black quartz, judge my vow.\n";

// Times each call separately, so Print can show the spread and not just a mean.
void Time(Stats& s, int n, const std::function<void()>& f) {
  for (int i = 0; i < n; ++i) {
    const double t = Now();
    f();
    s.Add(Now() - t);
  }
}

// Runs the four measurements on one presenter and leaves it started, because main goes on using
// the Quartz one. Terminating it is the caller's part.
void BenchPresenter(const char* name, OVPresenterBase& p, int n, const std::function<void()>& flushOnly) {
  OVPresenterBase::SetActivePresenter(&p);
  p.SetExperimentBackgroundColour(*wxWHITE);
  if (!p.Start(boost::function<void(bool, bool)>(), false, false)) {
    std::printf("%s: could not start\n", name);
    return;
  }
  const wxString pic = wxString::FromUTF8(WriteFullScreenPicture().c_str());
  // Created once outside the timed loops, so the cost of this call is in none of the figures; it
  // is given back to the same presenter at the end.
  OVSdkBitmapFromFile* bitmap = p.CreateBitmap(pic);
  // Takes the presenter's size but starts at 0, 0, as the drawing is relative to the window and
  // not to the desktop.
  const wxRect whole(0, 0, p.GetPresenterRect().width, p.GetPresenterRect().height);
  OVSdkNonPersistentFont font(wxFont(wxFontInfo(24)), *wxBLACK);
  wxString screen;
  // Six copies of four lines make a screen of 24 lines.
  for (int i = 0; i < 6; ++i) screen += kText;
  std::printf("%s (%d x %d)\n", name, whole.width, whole.height);
  Stats drawPic, presentPic, drawText, presentText;
  Time(drawPic, n, [&] { p.DrawBitmapIntoExperimentWindow(bitmap, false, &whole, false); });
  // Draws again before flushing, so the cost of presenting alone is roughly this figure less the
  // one for drawing.
  Time(presentPic, n, [&] {
    p.DrawBitmapIntoExperimentWindow(bitmap, false, &whole, false);
    flushOnly();
  });
  // The erase keeps repetitions from piling text on text, and its time is part of the figure.
  Time(drawText, n, [&] {
    p.EraseScreen(false);
    p.DrawTextIntoExperimentWindow(screen, font, whole, 0, false, false, -1);
  });
  Time(presentText, n, [&] {
    p.EraseScreen(false);
    p.DrawTextIntoExperimentWindow(screen, font, whole, 0, false, false, -1);
    flushOnly();
  });
  // Printing waits until all four loops are done, so the sorting and output do not fall between
  // the measurements.
  drawPic.Print("  picture: draw");
  presentPic.Print("  picture: draw + present (no frame wait)");
  drawText.Print("  text screen: draw");
  presentText.Print("  text screen: draw + present (no frame wait)");
  p.DeleteBitmap(bitmap);
}
}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  {
    OVPresenterMacQuartz cg;
    // Flushes the window context directly, whereas the wx presenter below is given its
    // ForceUpdates.
    BenchPresenter("pr-CoreGraphics", cg, n, [&] { cg.GetWindowContext()->Flush(); });

    // The recorded onset against the call: without a vertical blank it is the flush's
    // acknowledged completion, so it lies inside the call, just before its return.
    const Tavrel::Gfx::DisplayMode mode = Tavrel::Gfx::MainDisplayMode();
    std::printf("  display: %.3f Hz (%s), %s\n", mode.refreshRate, mode.rateReportedByDisplay ? "reported" : "nominal",
                Tavrel::Gfx::MainDisplayHasVerticalBlank() ? "vertical blank from the display" : "no vertical blank");
    Stats onsetAfterCall, returnAfterOnset, forceUpdates;
    for (int i = 0; i < n; ++i) {
      // Alternating colours make every flush change the picture on the screen.
      cg.SetExperimentBackgroundColour(i % 2 ? *wxWHITE : *wxLIGHT_GREY);
      cg.EraseScreen(false);
      // The clock starts after the erase, so ForceUpdates alone lies between t0 and t1.
      const double t0 = Now();
      cg.ForceUpdates();
      const double t1 = Now();
      // This and the next value split the call at the onset: 2.0 ms before it and 0.1 ms after it
      // add up to the 2.1 ms of the whole call.
      onsetAfterCall.Add(cg.LastStimOnsetExact() - t0);
      returnAfterOnset.Add(t1 - cg.LastStimOnsetExact());
      forceUpdates.Add(t1 - t0);
    }
    forceUpdates.Print("  ForceUpdates (full-screen flush)");
    onsetAfterCall.Print("  onset - call");
    returnAfterOnset.Print("  return - onset");
    cg.Terminate();
  }
  {
    OVPresenterWx wx;
    // The Quartz presenter has been terminated and destroyed by the end of its block, so the two
    // are never active together.
    BenchPresenter("pr-WxDraw", wx, n, [&] { wx.ForceUpdates(); });
    wx.Terminate();
  }
  wxEntryCleanup();
  return 0;
}
