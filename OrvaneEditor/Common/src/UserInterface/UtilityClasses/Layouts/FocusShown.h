#pragma once
// Every place the Tab key stops shows that it has the focus. Controls the toolkit draws show it
// themselves; these are for the ones the program draws, and for panels that only hold pictures
// or nothing, which must not be a stop at all.
#include <wx/bitmap.h>
#include <wx/hyperlink.h>
#include <wx/generic/hyperlink.h>
#include <wx/panel.h>

#include <utility>

class wxDC;

namespace Tavrel {

// A panel that never takes the focus itself (a separator, a page, a picture); the controls on it
// are Tab stops of their own.
class PanelWithoutFocus : public wxPanel {
 public:
  template <class... Args>
  explicit PanelWithoutFocus(Args&&... args) : wxPanel(std::forward<Args>(args)...) {
    m_container.DisableSelfFocus();
  }
  bool AcceptsFocus() const override { return false; }
  // The toolkit leaves a window's controls out of the Tab order together with the window: the
  // panel is in it while it holds a control that can take the focus, even one disabled for now.
  bool AcceptsFocusFromKeyboard() const override;
};

// True when the window has the focus and its top window shows where the focus is: as the
// toolkit does, only once the keyboard has been used there, so a mouse user sees no frames.
bool ShowsFocus(const wxWindow* window);

// True while the input being handled is the Tab key (the focus moved by it), not a click, another
// key or a window coming to the front.
bool HandlingTheTabKey();

// The colour the focus frame is drawn in: the theme's selection colour, which stands out from
// its windows in light and dark themes.
wxColour FocusFrameColour();

// A frame just inside the rectangle, as the program's own controls show their focus.
void DrawFocusFrame(wxDC& dc, const wxRect& rect);

// The picture with the focus frame around its edge, for picture buttons.
wxBitmap WithFocusFrame(const wxBitmap& picture);

// A link drawn by the program (it takes the program's colours) that shows a frame while it has
// the focus.
class LinkShowingFocus : public wxGenericHyperlinkCtrl {
 public:
  LinkShowingFocus(wxWindow* parent, wxWindowID id, const wxString& label);

 private:
  void OnPaintWithFocus(wxPaintEvent&);
};

}  // namespace Tavrel
