/*
 * Puts a movie with a play button and a position bar into the event editor's preview area. The
 * pane first builds its MovieWindow under a hidden window with a MovieView inside; showing it asks
 * MovieWindow for a window in the editor and rebuilds the view if that window is new. From then on
 * the window's callbacks tell the pane about size, visibility and destruction. While playing, the
 * view's timer pulls due frames from the movie, which pane and view share, and the paint handler
 * draws the latest one.
 */
#include "MacSingleMovieOnscreenPaneForGUIEmbedding.h"

#include <OrvaneSDK/OVPresenter.h>

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/timer.h>

#include <algorithm>

namespace OrvaneSDK {

// The pane must be held by a boost::shared_ptr, because attaching it to the editor calls
// shared_from_this.
boost::shared_ptr<Interface_MacPlaybackPane> MakeEditorPane(MoviePtr movie, const wxString& path, wxSize natural) {
  return boost::shared_ptr<Interface_MacPlaybackPane>(
      new MacSingleMovieOnscreenPaneForGUIEmbedding(movie, path, natural));
}

namespace {
// MovieWindow.cpp defines the same id for its own lookup, so the two values must stay equal.
const int kPreviewAreaId = 10006;
}

// ---- view

MovieView::MovieView(wxWindow* parent, MoviePtr movie) : wxPanel(parent, wxID_ANY), m_Movie(movie) {
  m_pPicture = new wxWindow(this, wxID_ANY);
  m_pPicture->SetBackgroundStyle(wxBG_STYLE_PAINT);
  m_pPicture->Bind(wxEVT_PAINT, &MovieView::OnPaintPicture, this);
  m_pPlay = new wxButton(this, wxID_ANY, _("Pause"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
  m_pPlay->SetMinSize(m_pPlay->GetBestSize());  // wide enough for either label
  m_pPlay->SetLabel(_("Play"));
  // The bar counts thousandths of the movie's duration, whatever its length.
  m_pBar = new wxSlider(this, wxID_ANY, 0, 0, 1000);
  m_pPlay->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { TogglePlay(); });
  m_pBar->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { SeekToPermille(m_pBar->GetValue()); });
  auto* bar = new wxBoxSizer(wxHORIZONTAL);
  bar->Add(m_pPlay, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
  bar->Add(m_pBar, 1, wxALIGN_CENTER_VERTICAL);
  auto* all = new wxBoxSizer(wxVERTICAL);
  all->Add(m_pPicture, 1, wxEXPAND);
  all->Add(bar, 0, wxEXPAND | wxTOP, 2);
  SetSizer(all);
  m_pTimer = new wxTimer(this);
  Bind(wxEVT_TIMER, &MovieView::OnTimer, this);
  ShowFirstFrame();
}

// A wxTimer is not a child window, so wx does not delete it along with the button and the bar.
MovieView::~MovieView() {
  m_pTimer->Stop();
  delete m_pTimer;
}

void MovieView::ShowFirstFrame() {
  if (!m_Movie) return;
  Tavrel::Media::MovieFrame f = m_Movie->PrerollFrame();
  // Without an image the previous picture stays.
  if (f.image) m_Frame = f.image;
  m_pPicture->Refresh(false);
}

void MovieView::TogglePlay() {
  if (!m_Movie) return;
  if (m_Playing) {
    Pause();
    return;
  }
  // Pressing Play at the end starts the movie over.
  if (m_Movie->ReachedEnd()) m_Movie->Rewind();
  // If Play fails, m_Playing stays false, the label stays on Play and the timer is not started.
  m_Playing = m_Movie->Play();
  m_pPlay->SetLabel(m_Playing ? _("Pause") : _("Play"));
  // Polling every 10 ms gives about four ticks per frame at 25 frames a second.
  if (m_Playing) m_pTimer->Start(10);
}

// May be called when nothing plays: the movie itself is paused only if this view had started it.
void MovieView::Pause() {
  m_pTimer->Stop();
  if (m_Movie && m_Playing) m_Movie->Pause();
  m_Playing = false;
  m_pPlay->SetLabel(_("Play"));
}

void MovieView::SeekToPermille(int permille) {
  if (!m_Movie || m_Movie->DurationMs() <= 0) return;
  const bool wasPlaying = m_Playing;
  Pause();
  // With a duration of 20000 ms, permille 250 seeks to 5000 ms.
  m_Movie->SeekToMs(m_Movie->DurationMs() * permille / 1000.0);
  ShowFirstFrame();
  // Pause has cleared m_Playing, so this toggle starts playback again.
  if (wasPlaying) TogglePlay();
}

// Needs a movie; OnTimer checks for it before calling.
void MovieView::TakeFrames() {
  Tavrel::Media::MovieFrame f;
  int skipped = 0;
  if (m_Movie->TakeDueFrame(f, skipped) && f.image) {
    m_Frame = f.image;
    ++m_FramesShown;
    m_pPicture->Refresh(false);
  }
  // At 7500 of 30000 ms the bar goes to 250; a position beyond the duration is held at 1000.
  // SetValue sends no slider event, so this does not cause a seek.
  if (m_Movie->DurationMs() > 0)
    m_pBar->SetValue(std::min(1000, int(m_Movie->PositionMs() * 1000.0 / m_Movie->DurationMs())));
}

void MovieView::OnTimer(wxTimerEvent&) {
  if (!m_Movie) return;
  TakeFrames();
  // Checked after the frames are taken, so the last due frame and the bar are updated before the
  // timer stops.
  if (m_Movie->ReachedEnd()) Pause();
}

void MovieView::OnPaintPicture(wxPaintEvent&) {
  // A paint handler must create its wxPaintDC even if it then draws nothing.
  wxPaintDC dc(m_pPicture);
  auto* cr = static_cast<cairo_t*>(dc.GetHandle());
  const wxSize area = m_pPicture->GetClientSize();
  if (!cr) return;
  // Black fills the whole area first and remains as bars beside or above and below the picture.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  if (!m_Frame || area.x <= 0 || area.y <= 0) return;
  // Fitted inside the area, keeping the movie's proportions.
  const int iw = cairo_image_surface_get_width(m_Frame.get()), ih = cairo_image_surface_get_height(m_Frame.get());
  // A 1920x1080 movie in a 400x300 area gets min(0.208, 0.278) = 0.208, so it is drawn 400x225
  // with 37.5 pixels free above and below. The shift comes before the scaling because it is in
  // window pixels.
  const double scale = std::min(double(area.x) / iw, double(area.y) / ih);
  cairo_translate(cr, (area.x - iw * scale) / 2, (area.y - ih * scale) / 2);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, m_Frame.get(), 0, 0);
  cairo_paint(cr);
}

// ---- pane

MacSingleMovieOnscreenPaneForGUIEmbedding::MacSingleMovieOnscreenPaneForGUIEmbedding(MoviePtr movie,
                                                                                     const wxString& path,
                                                                                     wxSize natural)
    : m_HiddenWindow(OVPresenterCore::GetHiddenWindow_DontCallDestroyOnTheResult()),
      m_Movie(movie),
      m_Natural(natural) {
  // The callbacks are empty here, as shared_from_this cannot be used in a constructor; the window
  // made for the editor receives the real ones.
  m_pMovieWindow = new MovieWindow(m_HiddenWindow.get(), wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                                   path, MovieWindow::Callback(), MovieWindow::Callback(), MovieWindow::Callback());
  MakeView();
}

void MacSingleMovieOnscreenPaneForGUIEmbedding::MakeView() {
  if (!m_pMovieWindow || !m_Movie) return;
  m_pView = new MovieView(m_pMovieWindow, m_Movie);
  m_pView->SetSize(0, 0, m_Natural.x, m_Natural.y);
}

MacSingleMovieOnscreenPaneForGUIEmbedding::~MacSingleMovieOnscreenPaneForGUIEmbedding() {
  // Pausing and hiding need the view and the movie, which DestroyAndCleanup gives up. The hidden
  // window is released last, since the movie window may still be its child.
  EndPlaybackAndHide();
  DestroyAndCleanup();
  m_HiddenWindow.reset();
}

// Only shows the view: playback waits for the button, and the callback is never called.
void MacSingleMovieOnscreenPaneForGUIEmbedding::ShowViewAndPlay(wxWindow* window, boost::function<void()>) {
  wxWindow* area = window ? window->FindWindow(kPreviewAreaId) : nullptr;
  if (!area) return;
  // The preview area itself is passed as the parent, so the new window is a child of the window
  // whose sizer lays it out. FindWindow also matches the window it is called on.
  LastMinuteConfigurationForEvtEditorWindowEmbeddedPreviewOnly(area, area->GetSizer());
  if (!m_pMovieWindow) return;
  m_pMovieWindow->Show();
  if (m_pView) m_pView->Show();
  area->Layout();
}

void MacSingleMovieOnscreenPaneForGUIEmbedding::LastMinuteConfigurationForEvtEditorWindowEmbeddedPreviewOnly(
    wxWindow* editorWindow, wxSizer* sizer) {
  // The callbacks hold this reference, so the pane lives at least as long as the window keeps
  // them.
  boost::shared_ptr<MacSingleMovieOnscreenPaneForGUIEmbedding> self = shared_from_this();
  bool replaced = false;
  MovieWindow* made = MovieWindow::GetMovieWindowAttachedToEventEditor(
      &replaced, editorWindow, sizer, m_pMovieWindow,
      [self] { self->DoResizingForEvtEditorWindowEmbeddedPreviewOnly(); },
      [self] { self->ReactToWindowDeathFromPreview(); }, MovieWindow::Callback());
  // Stored only after the call, because destroying an earlier window can run
  // ReactToWindowDeathFromPreview, which nulls both pointers.
  m_pMovieWindow = made;
  if (replaced) {
    m_pView = nullptr;  // went with the old window
    MakeView();
  }
  ResizePane(wxDefaultPosition, m_pMovieWindow->GetSize(), true);
}

void MacSingleMovieOnscreenPaneForGUIEmbedding::DoResizingForEvtEditorWindowEmbeddedPreviewOnly() {
  if (!m_pView || !m_pMovieWindow) return;
  const bool on = m_pMovieWindow->IsShownOnScreen();
  if (on) {
    m_pView->Show();
    ResizePane(wxPoint(0, 0), m_pMovieWindow->GetSize(), true);
  } else {
    // Playback stops when the preview goes out of sight and does not resume by itself when it
    // returns.
    m_pView->Hide();
    m_pView->Pause();
  }
  // Size changes arrive here too, so the full repaint is kept for changes of visibility.
  if (on != m_LastShownOnScreen) {
    m_pView->Refresh();
    m_LastShownOnScreen = on;
    if (wxWindow* top = wxGetTopLevelParent(m_pMovieWindow)) top->Refresh(true);
  }
}

// Runs from the MovieWindow destructor. The movie is kept, so a later showing can build a new
// window and view around it.
void MacSingleMovieOnscreenPaneForGUIEmbedding::ReactToWindowDeathFromPreview() {
  m_pMovieWindow = nullptr;
  m_pView = nullptr;  // a child of the window that went
}

void MacSingleMovieOnscreenPaneForGUIEmbedding::ResizePane(wxPoint corner, wxSize size, bool) {
  // Once the editor has destroyed the movie window there is nothing to size: the next showing
  // makes a new one.
  if (!m_pMovieWindow) return;
  if (corner != wxDefaultPosition || size != wxDefaultSize)
    m_pMovieWindow->SetSize(corner.x, corner.y, size.x, size.y, wxSIZE_AUTO);
  if (m_pView) m_pView->SetSize(0, 0, size.x, size.y);
}

void MacSingleMovieOnscreenPaneForGUIEmbedding::PausePlayback() {
  if (!m_Movie) return;
  // Going through the view keeps its timer and button label in step with the movie.
  if (m_pView)
    m_pView->Pause();
  else
    m_Movie->Pause();
}

void MacSingleMovieOnscreenPaneForGUIEmbedding::StopAndResetToBeginning() {
  if (!m_Movie) return;
  PausePlayback();
  m_Movie->Rewind();
  if (m_pView) m_pView->ShowFirstFrame();
}

void MacSingleMovieOnscreenPaneForGUIEmbedding::SetVolume(double volume) {
  if (m_Movie) m_Movie->SetVolume(volume);
}

void MacSingleMovieOnscreenPaneForGUIEmbedding::EndPlaybackAndHide() {
  PausePlayback();
  if (m_pView) m_pView->Hide();
}

void MacSingleMovieOnscreenPaneForGUIEmbedding::DestroyAndCleanup() {
  if (m_pView) {
    m_pView->Destroy();
    m_pView = nullptr;
  }
  // Clearing the callbacks also drops the references to this pane that they hold.
  if (m_pMovieWindow) m_pMovieWindow->EndCallbacks();  // the window stays with the editor
  m_Movie.reset();
}

}  // namespace OrvaneSDK
