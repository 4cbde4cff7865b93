// Running the event editor modally in window tests as the launcher does.
#pragma once

#include "ControlEvents.h"
#include "EmbeddedLayouts.h"
#include "OVEditEventDlg.h"
#include "OVPlugIn.h"
#include "OrvaneSDK/OVPresenter.h"
#include "Screenshot.h"
#include "wxDialogPersistentPosition.h"

#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/xrc/xmlres.h>
#include <cstdlib>
#include <functional>
#include <string>

namespace ovtest {

// The editor's layouts and every installed plug-in, with the picture presenter active: once per
// test program, undone by UnloadInstalledPlugIns.
inline void LoadInstalledPlugInsForEditor() {
  wxInitAllImageHandlers();
  wxXmlResource::Get()->InitAllHandlers();
  Init_ui_db_XRC();
  Orvane::wxDialogPersistentPosition::UsePersistence(false);
  // The device models (the digital-output page lists them), where the built program finds them.
  setenv("OV_SHARED_SUPPORT_DIR", (std::string(std::getenv("OV_TEST_BUILD_DIR")) + "/bin/SharedSupport").c_str(), 0);
  Orvane::OVPlugIn::LocateAll(nullptr);
  OrvaneSDK::OVPresenterBase::SetActivePresenter(dynamic_cast<OrvaneSDK::OVPresenterBase*>(
      Orvane::OVPlugIn::GetSdkBasePtr(OrvaneSDK::kPlugInIdPresenterCoreGraphics, OrvaneSDK::kPlugInKindPresenter)));
}
inline void UnloadInstalledPlugIns() {
  OrvaneSDK::OVPresenterBase::SetActivePresenter(nullptr);
  Orvane::OVPlugIn::DeleteAllObjects();
}

// The experiment window an editor opens over: a frame holding the events list.
inline wxFrame* NewExperimentFrame(Orvane::OVSimpleListView*& events) {
  auto* frame = new wxFrame(nullptr, wxID_ANY, "experiment");
  events = new Orvane::OVSimpleListView(frame, wxID_ANY);
  events->InitColumns();
  return frame;
}

// Whether the picture page's thumbnail, as the screen shows it, turns to a colour `wanted` holds of
// in its middle (within 5 s).
inline bool ThumbnailMiddleIs(wxWindow* dialog, const std::function<bool(int r, int g, int b)>& wanted) {
  wxWindow* thumbnail = wxWindow::FindWindowByName("ID_THUMBNAIL", dialog);
  if (!thumbnail) return false;
  return PumpUntil(
      [&] {
        if (!thumbnail->IsShownOnScreen()) return false;
        thumbnail->Refresh();
        thumbnail->Update();
        const wxRect r = thumbnail->GetScreenRect();
        GdkPixbuf* shot =
            gdk_pixbuf_get_from_window(gdk_get_default_root_window(), r.x + r.width / 2, r.y + r.height / 2, 1, 1);
        if (!shot) return false;
        const guchar* p = gdk_pixbuf_get_pixels(shot);
        const bool ok = wanted(p[0], p[1], p[2]);
        g_object_unref(shot);
        return ok;
      },
      5000);
}

// Whether the window is mapped on the screen: a preview hides the editor's native window only
// (hiding the wxDialog would end its modal run), which wxWidgets does not notice.
inline bool MappedOnScreen(const wxWindow* window) {
  GtkWidget* widget = window ? window->GetHandle() : nullptr;
  return widget && gtk_widget_get_mapped(widget);
}

// What the middle of the screen shows while a run that holds the GUI thread (a preview) has it:
// a timer, fired by the run's own dispatching of the toolkit's events, reads the pixel every 15 ms
// and notes each change of the letter `classify` gives it ('\0' for colours of no interest).
class ScreenMiddleWatch {
 public:
  explicit ScreenMiddleWatch(std::function<char(int r, int g, int b)> classify) : m_classify(std::move(classify)) {
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Sample(); });
    m_timer.Start(15);
  }
  ~ScreenMiddleWatch() { m_timer.Stop(); }
  ScreenMiddleWatch(const ScreenMiddleWatch&) = delete;
  ScreenMiddleWatch& operator=(const ScreenMiddleWatch&) = delete;
  // The letters in the order they showed, each once per stretch of showing.
  const std::string& Seen() const { return m_seen; }
  // Samples only while `dialog` is hidden (a preview hides the editor), and notes that it was.
  void WatchHiding(const wxWindow* dialog) { m_watched = dialog; }
  bool SawHidden() const { return m_sawHidden; }

 private:
  void Sample() {
    // While the watched editor shows, the screen's middle may be its own (a thumbnail).
    if (m_watched && MappedOnScreen(m_watched)) return;
    if (m_watched) m_sawHidden = true;
    const wxSize screen = wxGetDisplaySize();
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), screen.x / 2, screen.y / 2, 1, 1);
    if (!shot) return;
    const guchar* p = gdk_pixbuf_get_pixels(shot);
    const char c = m_classify(p[0], p[1], p[2]);
    g_object_unref(shot);
    if (c != '\0' && (m_seen.empty() || m_seen.back() != c)) m_seen += c;
  }
  std::function<char(int, int, int)> m_classify;
  wxTimer m_timer;
  std::string m_seen;
  const wxWindow* m_watched = nullptr;
  bool m_sawHidden = false;
};

// Runs an editor modally on `experiment` and acts once it is up; answers how it ended.
inline int RunEventEditor(wxWindow* parent, Orvane::OVExperiment& experiment, wxWindow* list, bool create,
                          bool keepAdding, const std::function<void(Orvane::OVEditEventDlg&)>& act) {
  auto* dialog = new Orvane::OVEditEventDlg(parent, &experiment, list, create, keepAdding);
  dialog->InitDialog();
  dialog->CallAfter([dialog, act] {
    PumpUntil([&] { return dialog->IsShownOnScreen(); }, 2000);
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    act(*dialog);
    if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
  });
  const int result = dialog->ShowModal();
  dialog->Destroy();
  return result;
}

}  // namespace ovtest
