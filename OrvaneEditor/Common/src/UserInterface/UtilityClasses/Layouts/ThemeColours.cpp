#include "ThemeColours.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/eventfilter.h>
#include <wx/hyperlink.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>

namespace Tavrel {
namespace {
constexpr double kReadable = 4.5;

double Channel(unsigned char c) {
  const double v = c / 255.0;
  return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double Luminance(const wxColour& c) {
  return 0.2126 * Channel(c.Red()) + 0.7152 * Channel(c.Green()) + 0.0722 * Channel(c.Blue());
}

wxColour Mix(const wxColour& from, const wxColour& to, double t) {
  auto m = [t](unsigned char a, unsigned char b) {
    return static_cast<unsigned char>(std::lround(a + (b - a) * t));
  };
  return wxColour(m(from.Red(), to.Red()), m(from.Green(), to.Green()), m(from.Blue(), to.Blue()));
}

// A light background in a dark theme: the same hue, as dark as the theme's windows.
wxColour DarkCounterpart(const wxColour& light) {
  wxImage::HSVValue hsv = wxImage::RGBtoHSV(wxImage::RGBValue(light.Red(), light.Green(), light.Blue()));
  hsv.value = std::min(hsv.value, 1.0 - hsv.value + 0.15);
  const wxImage::RGBValue rgb = wxImage::HSVtoRGB(hsv);
  return wxColour(rgb.red, rgb.green, rgb.blue);
}

bool IsLight(const wxColour& c) { return Luminance(c) > 0.4; }

wxColour DefaultBackground() { return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE); }

bool HasChosenBackground(const wxWindow* window) {
  for (const wxWindow* w = window; w; w = w->IsTopLevel() ? nullptr : w->GetParent())
    if (w->UseBackgroundColour()) return true;
  return false;
}

// Labels draw their text straight on what is behind them; so do the code's own drawn panels.
bool DrawsTextOnBackground(const wxWindow* w) {
  return wxDynamicCast(w, wxStaticText) || wxDynamicCast(w, wxCheckBox) || wxDynamicCast(w, wxRadioButton) ||
         wxDynamicCast(w, wxStaticBox) || dynamic_cast<const wxGenericHyperlinkCtrl*>(w) ||
         (!wxDynamicCast(w, wxControl) && w->UseForegroundColour());
}

void FitBackground(wxWindow* w) {
  if (!w->UseBackgroundColour() || !ThemeIsDark()) return;
  const wxColour bg = w->GetBackgroundColour();
  if (bg.IsOk() && IsLight(bg)) w->SetBackgroundColour(DarkCounterpart(bg));
}

// The label inside GTK's own link button, which draws the link's text; null for a drawn link.
GtkWidget* NativeLinkLabel(const wxGenericHyperlinkCtrl* link) {
  GtkWidget* button = link->GetHandle();
  if (!button || !GTK_IS_LINK_BUTTON(button)) return nullptr;
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(button));
  return label && GTK_IS_LABEL(label) ? label : nullptr;
}

// GTK's link button takes its colour from the theme, not from the control's colours: a colour
// that cannot be read is replaced through the label's own style.
void ColourNativeLink(GtkWidget* label, const wxColour& colour) {
  static const char* const kKey = "ov-readable-link";
  GtkStyleContext* style = gtk_widget_get_style_context(label);
  if (auto* old = static_cast<GtkStyleProvider*>(g_object_get_data(G_OBJECT(label), kKey)))
    gtk_style_context_remove_provider(style, old);
  GtkCssProvider* css = gtk_css_provider_new();
  const wxString rule = "label { color: " + colour.GetAsString(wxC2S_HTML_SYNTAX) + "; }";
  gtk_css_provider_load_from_data(css, rule.utf8_str(), -1, nullptr);
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_USER);
  g_object_set_data_full(G_OBJECT(label), kKey, css, g_object_unref);
}

void FitLink(wxGenericHyperlinkCtrl* link, const wxColour& bg) {
  link->SetNormalColour(ReadableOn(link->GetNormalColour(), bg));
  link->SetVisitedColour(ReadableOn(link->GetVisitedColour(), bg));
  link->SetHoverColour(ReadableOn(link->GetHoverColour(), bg));
  GtkWidget* label = NativeLinkLabel(link);
  const wxColour drawn = DrawnLinkColour(link);
  if (label && ContrastRatio(drawn, bg) < kReadable) ColourNativeLink(label, ReadableOn(drawn, bg));
}

void FitOne(wxWindow* w) {
  FitBackground(w);
  const wxColour bg = EffectiveBackground(w);
  // Links the code draws itself (a generic link) are no native links but take the same colours.
  if (auto* link = dynamic_cast<wxGenericHyperlinkCtrl*>(w)) FitLink(link, bg);
  // Only colours the code chose, or text on a background it chose: the rest is the theme's.
  if (!DrawsTextOnBackground(w) || (!w->UseForegroundColour() && !HasChosenBackground(w))) return;
  const wxColour fg = EffectiveForeground(w);
  const wxColour readable = ReadableOn(fg, bg);
  if (readable != fg) w->SetForegroundColour(readable);
}

class FitEveryWindow : public wxEventFilter {
 public:
  int FilterEvent(wxEvent& event) override {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_CREATE || (type == wxEVT_SHOW && static_cast<wxShowEvent&>(event).IsShown())) {
      if (auto* w = wxDynamicCast(event.GetEventObject(), wxWindow); w && !w->IsBeingDeleted()) {
        if (type == wxEVT_CREATE && wxTheApp) {
          // A window made inside one already on the screen is realized at once, before the code
          // that made it has set its colours: it is fitted once that code is done.
          wxWeakRef<wxWindow> made(w);
          wxTheApp->CallAfter([made] {
            if (made && !made->IsBeingDeleted()) FitOne(made);
          });
        } else if (type == wxEVT_SHOW) {
          FitColoursToTheme(w);
        }
      }
    }
    return Event_Skip;
  }
};
}  // namespace

double ContrastRatio(const wxColour& a, const wxColour& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

wxColour ReadableOn(const wxColour& text, const wxColour& background) {
  if (!text.IsOk() || !background.IsOk() || ContrastRatio(text, background) >= kReadable) return text;
  const wxColour target = ContrastRatio(*wxBLACK, background) > ContrastRatio(*wxWHITE, background) ? *wxBLACK : *wxWHITE;
  for (int step = 1; step <= 20; ++step) {
    const wxColour c = Mix(text, target, step / 20.0);
    if (ContrastRatio(c, background) >= kReadable) return c;
  }
  return target;
}

wxColour DrawnLinkColour(const wxGenericHyperlinkCtrl* link) {
  GtkWidget* label = NativeLinkLabel(link);
  if (!label) return link->GetForegroundColour();  // the state's colour (normal, visited, hovered)
  GtkStyleContext* style = gtk_widget_get_style_context(label);
  GdkRGBA c;
  gtk_style_context_get_color(style, gtk_style_context_get_state(style), &c);
  auto byte = [](double v) { return static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return wxColour(byte(c.red), byte(c.green), byte(c.blue));
}

bool ThemeIsDark() { return wxSystemSettings::GetAppearance().IsDark(); }

wxColour EffectiveBackground(const wxWindow* window) {
  for (const wxWindow* w = window; w; w = w->IsTopLevel() ? nullptr : w->GetParent())
    if (w->UseBackgroundColour()) return w->GetBackgroundColour();
  return DefaultBackground();
}

wxColour EffectiveForeground(const wxWindow* window) {
  for (const wxWindow* w = window; w; w = w->IsTopLevel() ? nullptr : w->GetParent())
    if (w->UseForegroundColour()) return w->GetForegroundColour();
  return wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
}

void FitColoursToTheme(wxWindow* window) {
  if (!window) return;
  FitOne(window);
  for (wxWindow* child : window->GetChildren())
    if (!child->IsTopLevel()) FitColoursToTheme(child);
}

void FitColoursToThemeEverywhere() {
  static FitEveryWindow filter;
  static bool added = false;
  if (added) return;
  added = true;
  wxEvtHandler::AddFilter(&filter);
}

}  // namespace Tavrel
