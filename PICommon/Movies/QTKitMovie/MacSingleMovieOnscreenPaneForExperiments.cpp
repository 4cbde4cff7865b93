/*
 * Plays one movie inside the experiment window and keeps count of shown, dropped and late frames.
 * ResizePane has to come before ShowViewAndPlay, which draws the first frame, reports the start
 * and then sets the movie running. Later frames reach ShowFrame through ShowDueFrames, called
 * either from an event queued by the streaming thread or from IsPlaybackActive when the run polls
 * it. Drawing and counting thus stay on the GUI thread. EndPlaybackAndHide logs the totals and
 * removes the window, and DestroyAndCleanup lets go of the movie.
 */
#include "MacSingleMovieOnscreenPaneForExperiments.h"

#include <OrvaneSDK/OVLog.h>
#include <OrvaneSDK/OVPresenter.h>
#include <OrvaneSDK/OVTimer.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/log.h>
#include <wx/window.h>

#include <cmath>

namespace OrvaneSDK {
namespace {

wxWindow* ExperimentWindow() {
  OVPresenterBase* p = OVPresenterBase::GetActivePresenter();
  return p ? p->GetExperimentWindow() : nullptr;
}

double RunTimeNow() { return Orvane::OVTimer::GetTimer()->GetElapsedTimeExact(); }

// The frame scaled to fill the back buffer.
void DrawScaled(cairo_t* cr, cairo_surface_t* image, int width, int height) {
  // Each axis is scaled by itself, so proportions follow the pane: 640 by 480 in 1280 by 720 is
  // scaled by 2 and 1.5. The size test avoids a division by zero.
  const int iw = cairo_image_surface_get_width(image), ih = cairo_image_surface_get_height(image);
  if (iw <= 0 || ih <= 0) return;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_scale(cr, double(width) / iw, double(height) / ih);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace

MacSingleMovieOnscreenPaneForExperiments::MacSingleMovieOnscreenPaneForExperiments(MoviePtr movie, const wxString& path,
                                                                                   wxSize natural)
    : m_WithoutPicture(natural.x <= 0 || natural.y <= 0), m_Movie(movie), m_Path(path) {}

MacSingleMovieOnscreenPaneForExperiments::~MacSingleMovieOnscreenPaneForExperiments() {
  // Ending comes first because it still needs m_Movie, which the cleanup releases.
  EndPlaybackAndHide();
  DestroyAndCleanup();
}

void MacSingleMovieOnscreenPaneForExperiments::ResizePane(wxPoint corner, wxSize size, bool) {
  // Set even for a movie without a picture, since ShowViewAndPlay refuses to start until a size
  // has been given.
  m_Sized = true;
  if (m_WithoutPicture) return;
  m_Frame = wxRect(corner, size);
  if (m_pChild) m_pChild->SetSize(m_Frame);
  if (m_Surface) {
    // The surface is kept at least 1 pixel each way, even when the pane has no area.
    m_Surface->Resize(std::max(1, size.x), std::max(1, size.y));
    m_Surface->SetPlacement(corner.x, corner.y);
  }
}

void MacSingleMovieOnscreenPaneForExperiments::ShowViewAndPlay(wxWindow*, boost::function<void()> started) {
  wxWindow* host = ExperimentWindow();
  if (!host || !m_Movie) return;
  if (!m_Sized) {
    wxLogError("Null size found when showing movie window.");
    return;
  }
  m_Started = started;
  m_Stats = Stats();
  // The value -1 means none yet. It keeps a first frame at 0 ms from looking like a repeat, and
  // keeps the first frame number from being counted as a gap.
  m_LastNumber = -1;
  m_LastPts = -1;
  m_LastShown = -1;
  m_Summarised = false;
  if (!m_Alive) m_Alive = std::make_shared<bool>(true);
  const bool picture = !m_WithoutPicture && m_Frame.width > 0 && m_Frame.height > 0;
  if (picture) {
    CloseChildWindow();
    // The child keeps the movie's place in the window tree and repaints the last frame when
    // exposed; frames themselves go straight to the screen through the surface.
    m_pChild = new wxWindow(host, wxID_ANY, m_Frame.GetPosition(), m_Frame.GetSize(), wxBORDER_NONE);
    m_pChild->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_pChild->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
      wxPaintDC dc(m_pChild);
      if (m_Surface) m_Surface->PaintInto(static_cast<cairo_t*>(dc.GetHandle()));
    });
    m_pChild->Show();
    m_Surface = Tavrel::Gfx::WindowSurface::Create(host->GTKGetDrawingWindow(), m_Frame.width, m_Frame.height);
    if (m_Surface) m_Surface->SetPlacement(m_Frame.x, m_Frame.y);
  }
  // Frames become due on a streaming thread; they are drawn here, on the GUI thread.
  std::weak_ptr<bool> alive = m_Alive;
  // A queued call can run after the pane is gone, so it holds a weak pointer and tests it before
  // touching this. Cleanup drops m_Alive on the GUI thread, where the queued call also runs, so
  // the two cannot overlap.
  m_Movie->SetFrameReadyCallback([alive, this] {
    if (wxTheApp)
      wxTheApp->CallAfter([alive, this] {
        if (alive.lock()) ShowDueFrames();
      });
  });
  // The first frame goes on the screen now; the movie's clock starts from it.
  const Tavrel::Media::MovieFrame first = m_Movie->PrerollFrame();
  // With no picture or no surface nothing can be shown, so the start is reported here instead of
  // from ShowFrame.
  if (!ShowFrame(first, RunTimeNow()) && m_Started) {
    boost::function<void()> once;
    once.swap(m_Started);
    once();
  }
  m_Movie->Play();
  m_Shown = true;
}

// Returns false only when there is nothing to draw or nowhere to draw it; a repeated frame counts
// as success but is neither drawn nor counted again.
bool MacSingleMovieOnscreenPaneForExperiments::ShowFrame(const Tavrel::Media::MovieFrame& frame, double dueMs) {
  if (!frame.image || !m_Surface) return false;
  if (frame.ptsMs == m_LastPts) return true;  // the first frame again, as playing starts
  DrawScaled(m_Surface->Native(), frame.image.get(), m_Surface->Width(), m_Surface->Height());
  m_Surface->Flush();
  // Read after the flush, so the time includes drawing and is as close as possible to the moment
  // of display.
  const double shown = RunTimeNow();
  if (m_Started) {
    boost::function<void()> once;
    // Swapped out before the call, so the start is reported once per showing even if the callback
    // leads back into this pane.
    once.swap(m_Started);
    once();
  }
  const int number = FrameNumber(frame.ptsMs);
  // A jump from frame 10 to frame 13 adds 2, for frames 11 and 12.
  if (m_LastNumber >= 0 && number > m_LastNumber + 1) m_Stats.dropped += number - m_LastNumber - 1;
  const double period = m_Movie->FrameRate() > 0 ? 1000.0 / m_Movie->FrameRate() : 0;
  // Late means more than one whole frame: at 25 frames a second the period is 40 ms, so a frame
  // due at 100 ms and shown at 145 ms counts, but one shown at 140 ms does not. Without a known
  // rate no frame is called late.
  if (period > 0 && shown - dueMs > period) ++m_Stats.late;
  ++m_Stats.shown;
  m_LastNumber = number;
  m_LastPts = frame.ptsMs;
  m_LastShown = shown;
  OVLogUserDebug(
      wxString::Format("Movie frame %d: PTS %.3f ms, due %.3f ms, shown %.3f ms", number, frame.ptsMs, dueMs, shown));
  return true;
}

int MacSingleMovieOnscreenPaneForExperiments::FrameNumber(double ptsMs) const {
  const double rate = m_Movie ? m_Movie->FrameRate() : 0;
  // Rounding absorbs small timestamp errors: 40 ms at 25 frames a second is frame 1. Without a
  // rate the frames are simply numbered in turn, so no gaps appear.
  return rate > 0 ? int(std::lround(ptsMs * rate / 1000.0)) : m_LastNumber + 1;
}

void MacSingleMovieOnscreenPaneForExperiments::ShowDueFrames() {
  if (!m_Shown || !m_Movie) return;
  Tavrel::Media::MovieFrame frame;
  int skipped = 0;
  if (!m_Movie->TakeDueFrame(frame, skipped)) return;
  // Moves the due time from the pipeline's clock to the run timer: 5 ms overdue at run time 12000
  // gives 11995. A frame without a due time is taken as due now.
  const double due = frame.dueClockNs >= 0 ? RunTimeNow() + m_Movie->ClockToMsFromNow(frame.dueClockNs) : RunTimeNow();
  ShowFrame(frame, due);
}

bool MacSingleMovieOnscreenPaneForExperiments::IsPlaybackActive() {
  if (!m_Movie) return false;
  // Polling draws too, so frames keep appearing while a run loop holds back the event queue. It
  // also comes before the end test, so a last waiting frame is taken first.
  ShowDueFrames();
  if (!m_Movie->IsPlayingState()) return false;
  if (m_Movie->ReachedEnd()) {
    // The last frame stays on for its own duration: the movie ends when that is over.
    const double rate = m_Movie->FrameRate();
    // At 25 frames a second, a last frame shown at 4000 ms keeps this true until 4040 ms.
    if (m_LastShown >= 0 && rate > 0 && RunTimeNow() < m_LastShown + 1000.0 / rate) return true;
    if (m_Shown) Summarise();
    return false;
  }
  return true;
}

void MacSingleMovieOnscreenPaneForExperiments::Summarise() {
  // Both IsPlaybackActive and EndPlaybackAndHide can get here, so the flag limits the log to one
  // summary per showing.
  if (m_Summarised || m_Stats.shown == 0) return;
  m_Summarised = true;
  // Frames never shown at the end count as dropped too.
  const double rate = m_Movie->FrameRate();
  if (rate > 0 && m_Movie->ReachedEnd() && m_Movie->DurationMs() > 0) {
    const int total = int(std::lround(m_Movie->DurationMs() * rate / 1000.0));
    // Numbers start at 0: 2000 ms at 25 frames a second is 50 frames, the last being 49. If 47 was
    // the last shown, 2 more are dropped. This applies only at the end of the stream, so a movie
    // stopped early is not charged for the rest.
    if (total - 1 > m_LastNumber) m_Stats.dropped += total - 1 - m_LastNumber;
  }
  OVLogUserDebug(wxString::Format("Movie \"%s\": %d frames shown, %d dropped, %d late by over a frame.", m_Path,
                                  m_Stats.shown, m_Stats.dropped, m_Stats.late));
}

void MacSingleMovieOnscreenPaneForExperiments::PausePlayback() {
  if (m_Movie) m_Movie->Pause();
}

void MacSingleMovieOnscreenPaneForExperiments::StopAndResetToBeginning() {
  if (!m_Movie) return;
  PausePlayback();
  m_Movie->Rewind();
}

void MacSingleMovieOnscreenPaneForExperiments::SetVolume(double volume) {
  if (m_Movie) m_Movie->SetVolume(volume);
}

void MacSingleMovieOnscreenPaneForExperiments::CloseChildWindow() {
  if (!m_pChild) return;
  // The parent and rectangle are read before Destroy, after which the child can no longer be
  // asked.
  wxWindow* host = m_pChild->GetParent();
  const wxRect where = m_pChild->GetRect();
  m_pChild->Destroy();
  m_pChild = nullptr;
  m_Surface.reset();
  // The frame was drawn straight onto the screen: the experiment window paints over it when the
  // run next lets events through (the next stimulus's own flush covers it sooner).
  if (host) host->RefreshRect(where, false);
}

void MacSingleMovieOnscreenPaneForExperiments::EndPlaybackAndHide() {
  PausePlayback();
  // Covers a movie stopped before its end, which IsPlaybackActive has not summarised.
  if (m_Shown) Summarise();
  if (m_Movie) m_Movie->SetFrameReadyCallback({});
  CloseChildWindow();
}

void MacSingleMovieOnscreenPaneForExperiments::TakeExtraordinaryHiddennessMeasures() {
  // The poll may itself draw a waiting frame, and a movie that is still playing is left alone.
  if (m_Shown && !IsPlaybackActive()) EndPlaybackAndHide();
}

void MacSingleMovieOnscreenPaneForExperiments::DestroyAndCleanup() {
  // The callback is removed before m_Alive is reset and the movie released, so the streaming
  // thread queues no new calls for this pane.
  if (m_Movie) m_Movie->SetFrameReadyCallback({});
  CloseChildWindow();
  m_Alive.reset();
  m_Movie.reset();
}

}  // namespace OrvaneSDK
