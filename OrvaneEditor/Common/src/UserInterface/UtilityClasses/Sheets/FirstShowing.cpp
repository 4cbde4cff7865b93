#include "FirstShowing.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/toplevel.h>

namespace Tavrel {
namespace {
struct Watch {
  std::function<void()> mapped, drawn;
  bool isMapped = false;
  gulong mapHandler = 0, drawHandler = 0;
};

gboolean OnMapEvent(GtkWidget* widget, GdkEvent*, gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  g_signal_handler_disconnect(widget, watch->mapHandler);
  watch->isMapped = true;
  if (watch->mapped) watch->mapped();
  return FALSE;
}

// Connected after the window's own handler, which draws the children first.
gboolean OnDrawn(GtkWidget* widget, cairo_t*, gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  if (!watch->isMapped) return FALSE;
  g_signal_handler_disconnect(widget, watch->drawHandler);
  if (watch->drawn) watch->drawn();
  return FALSE;
}

void Forget(gpointer data) { delete static_cast<Watch*>(data); }

class NextIdle : public wxEvtHandler {
 public:
  explicit NextIdle(std::function<void()> work) : m_work(std::move(work)) {
    wxTheApp->Bind(wxEVT_IDLE, &NextIdle::OnIdle, this);
  }

 private:
  void OnIdle(wxIdleEvent& event) {
    event.Skip();
    wxTheApp->Unbind(wxEVT_IDLE, &NextIdle::OnIdle, this);
    // Out of the idle handlers first; the work may take a while.
    wxTheApp->CallAfter([this] {
      const std::function<void()> work = std::move(m_work);
      delete this;
      work();
    });
  }
  std::function<void()> m_work;
};
}  // namespace

void WhenFirstOnScreen(wxTopLevelWindow* window, std::function<void()> mapped, std::function<void()> drawn) {
  GtkWidget* widget = window ? static_cast<GtkWidget*>(window->GetHandle()) : nullptr;
  if (!widget) return;
  auto* watch = new Watch{std::move(mapped), std::move(drawn)};
  // The watch lives as long as the widget: a window closed before it was drawn leaves nothing.
  g_object_set_data_full(G_OBJECT(widget), "ov-first-on-screen", watch, &Forget);
  watch->mapHandler = g_signal_connect(widget, "map-event", G_CALLBACK(OnMapEvent), watch);
  watch->drawHandler = g_signal_connect_after(widget, "draw", G_CALLBACK(OnDrawn), watch);
}

void AfterNextIdle(std::function<void()> work) {
  if (wxTheApp && work) new NextIdle(std::move(work));
}

}  // namespace Tavrel
