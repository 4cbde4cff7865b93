/*
 * Decides when keyboard focus is to be visible and marks it with a one-pixel frame in the system
 * highlight colour, drawn on a device context or into a bitmap. The link control ties these
 * together: a focus change triggers a repaint, and its paint handler draws the label and adds the
 * frame when ShowsFocus agrees.
 */
#include "FocusShown.h"

#include <gtk/gtk.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/settings.h>

namespace Tavrel {

// Tab enters the panel just when some child can take the focus; child dialogs are windows of their
// own and do not count.
bool PanelWithoutFocus::AcceptsFocusFromKeyboard() const {
  for (const wxWindow* child : GetChildren())
    if (!child->IsTopLevel() && child->AcceptsFocusRecursively()) return true;
  return false;
}

bool ShowsFocus(const wxWindow* window) {
  if (!window || !window->HasFocus()) return false;
  const wxWindow* top = wxGetTopLevelParent(const_cast<wxWindow*>(window));
  return top && top->GetHandle() && gtk_window_get_focus_visible(GTK_WINDOW(top->GetHandle()));
}

bool HandlingTheTabKey() {
  // GTK hands back a copy of the event being handled, to be freed here, or null outside event
  // handling. Shift+Tab usually arrives as ISO_Left_Tab, hence the extra key value.
  GdkEvent* event = gtk_get_current_event();
  const bool tab = event && event->type == GDK_KEY_PRESS &&
                   (event->key.keyval == GDK_KEY_Tab || event->key.keyval == GDK_KEY_ISO_Left_Tab ||
                    event->key.keyval == GDK_KEY_KP_Tab);
  if (event) gdk_event_free(event);
  return tab;
}

wxColour FocusFrameColour() { return wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT); }

void DrawFocusFrame(wxDC& dc, const wxRect& rect) {
  dc.SetPen(wxPen(FocusFrameColour(), 1));
  dc.SetBrush(*wxTRANSPARENT_BRUSH);
  dc.DrawRectangle(rect);
}

wxBitmap WithFocusFrame(const wxBitmap& picture) {
  if (!picture.IsOk()) return picture;
  wxImage image = picture.ConvertToImage();
  // SetAlpha needs an alpha channel. The frame replaces the outermost pixels and is opaque even
  // where the picture's edge is see-through.
  if (!image.HasAlpha()) image.InitAlpha();
  const wxColour c = FocusFrameColour();
  const int w = image.GetWidth(), h = image.GetHeight();
  auto frame = [&](int x, int y) {
    image.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
    image.SetAlpha(x, y, 255);
  };
  for (int x = 0; x < w; ++x) {
    frame(x, 0);
    frame(x, h - 1);
  }
  for (int y = 0; y < h; ++y) {
    frame(0, y);
    frame(w - 1, y);
  }
  return wxBitmap(image);
}

LinkShowingFocus::LinkShowingFocus(wxWindow* parent, wxWindowID id, const wxString& label)
    : wxGenericHyperlinkCtrl(parent, id, label, wxEmptyString) {
  // Room for the frame around the text.
  SetInitialSize(GetBestSize() + wxSize(4, 2));
  // The handler does not skip the event, so it replaces the toolkit's painting and has to draw the
  // text too.
  Bind(wxEVT_PAINT, &LinkShowingFocus::OnPaintWithFocus, this);
  // The toolkit's own focus mark is not drawn in every theme: the frame is redrawn as the focus
  // comes and goes.
  Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
    Refresh();
    e.Skip();
  });
  Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
    Refresh();
    e.Skip();
  });
}

void LinkShowingFocus::OnPaintWithFocus(wxPaintEvent&) {
  wxPaintDC dc(this);
  dc.SetFont(GetFont());
  dc.SetTextForeground(GetForegroundColour());
  dc.SetTextBackground(GetBackgroundColour());
  const wxSize text = dc.GetTextExtent(GetLabel());
  const wxSize size = GetClientSize();
  // Centring uses the room added in the constructor: an 80 wide text in an 84 wide control starts
  // at 2.
  dc.DrawText(GetLabel(), (size.x - text.x) / 2, (size.y - text.y) / 2);
  if (ShowsFocus(this)) DrawFocusFrame(dc, wxRect(size));
}

}  // namespace Tavrel
