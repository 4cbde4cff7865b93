/*
 * Implements the panel that hosts the movie preview. Idle and size events lead to one check that
 * compares size and visibility with the last known values and calls the owner's callbacks. A
 * static function decides whether the current panel can stay or must be replaced by one in the
 * editor's window, and two further methods move an existing panel to the hidden window and back.
 */
#include "MovieWindow.h"

#include <OrvaneSDK/OVPresenter.h>

#include <wx/dcclient.h>
#include <wx/mstream.h>
#include <wx/sizer.h>
#include <wx/utils.h>

namespace OrvaneSDK {
namespace {

// A small tile for the debug background: a plus sign, made once.
const wxBitmap& GetPlusBtn() {
  // Built on first use and not at program start, because a wxBitmap needs the GUI toolkit to be
  // running.
  static wxBitmap tile = [] {
    wxImage image(16, 16);
    image.SetRGB(wxRect(0, 0, 16, 16), 0xc0, 0xc0, 0xc0);
    image.SetRGB(wxRect(7, 3, 2, 10), 0x20, 0x60, 0xc0);
    image.SetRGB(wxRect(3, 7, 10, 2), 0x20, 0x60, 0xc0);
    return wxBitmap(image);
  }();
  return tile;
}

void TileBitmap(wxDC& dc, const wxRect& area, const wxBitmap& tile) {
  // GetBottom is the last row inside the area, so adding 1 gives an exclusive end. A height of 40
  // puts tiles at 0, 16 and 32.
  for (int y = area.y; y < area.GetBottom() + 1; y += tile.GetHeight())
    for (int x = area.x; x < area.GetRight() + 1; x += tile.GetWidth()) dc.DrawBitmap(tile, x, y);
}

const int kPreviewAreaId = 10006;
const int kSizerFlags = wxEXPAND | wxALL;

}  // namespace

wxBEGIN_EVENT_TABLE(MovieWindow, wxPanel) EVT_ERASE_BACKGROUND(MovieWindow::OnErase) EVT_IDLE(MovieWindow::OnIdle)
    EVT_SIZE(MovieWindow::OnSize) wxEND_EVENT_TABLE()

        MovieWindow::MovieWindow(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, long style,
                                 const wxString& text, Callback onChange, Callback onDestruction,
                                 Callback onShownOnScreen)
    : m_OnChange(onChange), m_OnDestruction(onDestruction), m_OnShownOnScreen(onShownOnScreen), m_Text(text) {
  // The base was default-constructed, so the actual window comes into being here, with the
  // callbacks already stored.
  Create(parent, id, position, size, style);
}

bool MovieWindow::Create(wxWindow* parent, int id, const wxPoint& position, const wxSize& size, long style) {
  m_Creating = true;  // events while the window is made are not changes
  const bool ok = wxPanel::Create(parent, id, position, size, style, wxPanelNameStr);
  m_Creating = false;
  return ok;
}

MovieWindow::~MovieWindow() {
  // Called while the child windows still exist, so the owner can drop its pointers to them before
  // the base class destroys them.
  if (m_OnDestruction) m_OnDestruction();
  m_HiddenWindow.reset();
}

void MovieWindow::CheckForChange() {
  if (m_Creating) return;
  const wxSize size = GetSize();
  const bool shown = IsShown(), onScreen = IsShownOnScreen();
  // The values are recorded after the callback, as measured before it, so a size set by the
  // callback itself is reported again at the next check.
  if ((size != m_LastSize || shown != m_LastShown || onScreen != m_LastShownOnScreen) && m_OnChange) m_OnChange();
  m_LastSize = size;
  m_LastShown = shown;
  m_LastShownOnScreen = onScreen;
  // Called at every check while the window is on screen, not only when that changes.
  if (onScreen && m_OnShownOnScreen) m_OnShownOnScreen();
}

// Hiding a parent sends this window no event of its own, so visibility is polled when idle.
void MovieWindow::OnIdle(wxIdleEvent& event) {
  event.Skip();
  CheckForChange();
}

void MovieWindow::OnSize(wxSizeEvent& event) {
  event.Skip();
  CheckForChange();
}

void MovieWindow::OnErase(wxEraseEvent& event) {
  wxDC* dc = event.GetDC();
  std::unique_ptr<wxClientDC> own;
  // The event may carry no DC; a client DC then stands in and lives until the handler returns.
  if (!dc) {
    own.reset(new wxClientDC(this));
    dc = own.get();
  }
  wxString ignored;
  // The variable only has to be set; its value is ignored.
  if (wxGetEnv("TAVREL_ORVANE_MOVIE_BG_DEBUG", &ignored))
    TileBitmap(*dc, wxRect(GetClientSize()), GetPlusBtn());
  else
    PaintToMatchExperimentBackground(dc);
}

void MovieWindow::PaintToMatchExperimentBackground(wxDC* dc) {
  OVPresenterBase* presenter = OVPresenterBase::GetActivePresenter();
  if (presenter && dc) presenter->FillWindowWithExperimentBackgroundColor(this, dc);
}

MovieWindow* MovieWindow::GetMovieWindowAttachedToEventEditor(bool* replaced, wxWindow* editorWindow, wxSizer* sizer,
                                                              MovieWindow* current, Callback onChange,
                                                              Callback onDestruction, Callback onShownOnScreen) {
  if (replaced) *replaced = false;
  wxWindow* area = editorWindow ? editorWindow->FindWindow(kPreviewAreaId) : nullptr;
  // A window still under the hidden window has another top-level parent, so the first showing in
  // the editor replaces it.
  if (current && area && wxGetTopLevelParent(area) == wxGetTopLevelParent(current)) return current;
  wxPoint where = wxDefaultPosition;
  wxSize size = wxDefaultSize;
  if (current) {
    where = current->GetPosition();
    // Read before Destroy, which deletes a child window at once and runs its destruction callback.
    size = current->GetSize();
    current->Destroy();
  }
  MovieWindow* made = new MovieWindow(editorWindow, wxID_ANY, where, size, wxBORDER_NONE, wxString(), onChange,
                                      onDestruction, onShownOnScreen);
  if (sizer) sizer->Insert(0, made, 1, kSizerFlags, 5);
  if (replaced) *replaced = true;
  return made;
}

void MovieWindow::RemoveFromEventEditor() {
  m_HiddenWindow = OVPresenterCore::GetHiddenWindow_DontCallDestroyOnTheResult();
  // Detached before the move, or the sizer would go on laying out a window that is no longer its
  // parent's child.
  if (wxSizer* s = GetContainingSizer()) s->Detach(this);
  Reparent(m_HiddenWindow.get());
}

void MovieWindow::ReintroduceIntoEventEditor(wxWindow* editorWindow, wxSizer* sizer) {
  wxWindow* area = editorWindow ? editorWindow->FindWindow(kPreviewAreaId) : nullptr;
  if (area && wxGetTopLevelParent(area) != wxGetTopLevelParent(this)) {
    Reparent(editorWindow);
    if (sizer && GetContainingSizer() != sizer) sizer->Insert(0, this, 1, kSizerFlags, 5);
  }
  // Released last, so the hidden window is still held while the panel is moved out of it.
  m_HiddenWindow.reset();
}

// For an owner that goes away before the window: later changes are still recorded but reported to
// no one, and whatever the callbacks captured is released.
void MovieWindow::EndCallbacks() {
  m_OnChange.clear();
  m_OnDestruction.clear();
  m_OnShownOnScreen.clear();
}

}  // namespace OrvaneSDK
