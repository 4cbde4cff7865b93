// Real input for scripted editor scenarios: screenshots, clicks where controls take them, and a
// step that gives the toolkit a few ticks. The steps run from the script's timer, so nothing here
// may pump events (a pump would run later steps inside this one).
#pragma once
#include "AppScenario.h"
#include "RowDoubleClick.h"
#include "WindowModalSheet.h"
#include "TestScratch.h"

#include "OVCore/OVExperiment.h"
#include "OrvaneSDK/OVHwPhySerial.h"

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/toolbar.h>
#include <wx/datstrm.h>
#include <wx/mstream.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace ovtest {

// The port the experiment's serial-output events write to, stored as a user's choice would be.
inline bool SetSerialOutputPort(Orvane::OVExperiment& x, const std::string& port) {
  OrvaneSDK::OVSdkSerialPortSettings portSettings(1020);
  portSettings.GetPortConfig().m_PortName = wxString::FromUTF8(port.c_str());
  wxMemoryOutputStream bytes;
  {
    wxDataOutputStream out(bytes);
    if (!portSettings.OnSaveToFile(out)) return false;
  }
  Orvane::OVPlugInData settings;
  settings.formatVersion = Orvane::OVExperiment::kFormatVersion;
  settings.bytes.resize(size_t(bytes.GetLength()));
  bytes.CopyTo(settings.bytes.data(), settings.bytes.size());
  x.SetPlugInSettings(1020, settings);
  return true;
}

// What the window shows now, as the screenshot <name>.png.
inline void Shoot(const wxWindow* window, const char* name) {
  const wxRect r = window->GetScreenRect().Inflate(4);
  if (GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), r.x, r.y, r.width, r.height)) {
    gdk_pixbuf_save(shot, ScreenshotPath(std::string(name) + ".png").c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
  }
}

// The toolkit's own message box shown now (GTK draws it; wx keeps no window for it).
inline GtkWindow* GtkMessageBox() {
  GtkWindow* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next)
    if (GTK_IS_MESSAGE_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) found = GTK_WINDOW(l->data);
  g_list_free(all);
  return found;
}

// A few ticks for the toolkit to act on the input of the step before.
inline bool Settled(ScriptedApp&) {
  static int ticks = 0;
  return ++ticks % 6 == 0;
}

inline wxPoint CentreOf(const wxWindow* window) {
  const wxRect r = window->GetScreenRect();
  return {r.x + r.width / 2, r.y + r.height / 2};
}

inline void ClickAt(const wxPoint& at) {
  wxUIActionSimulator sim;
  sim.MouseMove(at);
  sim.MouseClick();
}

// The middle of a notebook page's tab on the screen, from the toolkit's own tab label.
inline wxPoint TabCentre(wxNotebook* book, size_t page) {
  GtkNotebook* nb = GTK_NOTEBOOK(book->GetHandle());
  GtkWidget* label = gtk_notebook_get_tab_label(nb, gtk_notebook_get_nth_page(nb, int(page)));
  if (!label || !gtk_widget_get_window(label)) return {};
  GtkAllocation a{};
  gtk_widget_get_allocation(label, &a);
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(label), &x, &y);
  return {x + a.x + a.width / 2, y + a.y + a.height / 2};
}

// The middle of a tool on the screen, from the toolkit's own item (wxGTK cannot say which tool is
// at a point).
inline wxPoint ToolCentre(wxToolBar* bar, int id) {
  GtkWidget* widget = static_cast<GtkWidget*>(bar->GetHandle());
  if (!GTK_IS_TOOLBAR(widget) && GTK_IS_BIN(widget)) widget = gtk_bin_get_child(GTK_BIN(widget));
  if (!GTK_IS_TOOLBAR(widget)) return {};
  GtkToolItem* item = gtk_toolbar_get_nth_item(GTK_TOOLBAR(widget), bar->GetToolPos(id));
  if (!item) return {};
  GtkAllocation a{};
  gtk_widget_get_allocation(GTK_WIDGET(item), &a);
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(item)), &x, &y);
  return {x + a.x + a.width / 2, y + a.y + a.height / 2};
}

// A left click at the control's label end, where a check box or radio button takes it.
inline void ClickControl(const wxWindow* window) {
  wxUIActionSimulator sim;
  const wxRect r = window->GetScreenRect();
  sim.MouseMove(r.x + 8, r.y + r.height / 2);
  sim.MouseClick();
}

// The modal dialog of class D shown now, or null.
template <class D>
D* ModalOfType() {
  D* found = nullptr;
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<D*>(w); d && d->IsModal() && d->IsShownOnScreen()) found = d;
  return found;
}

// Gone means deleted, not just ended: each launcher destroys its dialog after its modal loop has
// returned, and the toolkit deletes it once the command that showed it is over. Only then is the
// window below usable again; closing it any earlier would pull it from under that command.
template <class D>
bool Gone(ScriptedApp&) {
  for (wxWindow* w : wxTopLevelWindows)
    if (dynamic_cast<D*>(w)) return false;
  return true;
}

// A step's part for a window without inputs: its input sheet is cancelled (the user picks an
// input later); true once no sheet has come for a few ticks.
inline bool InputSheetSkipped(wxWindow* frame) {
  static int waited = 0;
  InputSelectLaunchDialog* sheet = InputSheetOf(frame);
  if (sheet && sheet->IsShown()) {
    Tavrel::EndSheetOrModal(sheet, wxID_CANCEL);
    return false;
  }
  return ++waited > 10;
}

// A 320 x 200 blue PNG for picture events.
inline void WriteBluePicture(const std::string& path) {
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 320, 200);
  gdk_pixbuf_fill(pb, 0x2060c0ff);
  gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(pb);
}

// The saved experiment run unattended by the built editor, with `env` set before it and `more`
// after its options; answers its exit status.
inline int RunUnattended(const std::string& folder, const std::string& experiment, const std::string& out,
                         const std::string& env, const std::string& more, const std::string& err) {
  const std::string cmd = "cd '" + folder + "' && HOME='" + folder + "' " + env + " timeout -k 10 120 '" +
                          std::getenv("OV_TEST_BUILD_DIR") + "/bin/OrvaneEditor' -q -e '" + experiment + "' -o '" +
                          out + "' -n P1 " + more + " >/dev/null 2>'" + err + "'";
  return std::system(cmd.c_str());
}

}  // namespace ovtest
