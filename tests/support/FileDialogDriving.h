// Answers a real GTK file dialog (wxFileDialog) the way a user does with the keyboard: the dialog
// gets the focus, Ctrl+L opens its location field, the path is typed key by key through XTest and
// Return accepts it (or Escape cancels). Works from any loop that shows the dialog, including the
// whole editor's own, because it only polls for the dialog on a timer and types from a thread of
// its own on a second X connection. Link PkgConfig::GTK3 and PkgConfig::XTST; run the program with
// GSETTINGS_BACKEND=memory so the chooser's saved settings stay off standard error without a session bus.
#pragma once

#include <gdk/gdkx.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/stopwatch.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace ovtest {

// How the answer went: reported once, on the main thread.
enum class FileDialogOutcome { Answered, NoDialog, StillOpen };

namespace filedialog_detail {

inline void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// One key with the modifiers its character needs on this keyboard (Shift for '_', 'A', ...).
inline void TypeKeySym(Display* d, KeySym sym, KeySym modifier = NoSymbol) {
  KeyCode code = XKeysymToKeycode(d, sym);
  bool shift = false;
  if (code && XkbKeycodeToKeysym(d, code, 0, 0) != sym) shift = XkbKeycodeToKeysym(d, code, 0, 1) == sym;
  if (!code) {
    // A character the keyboard lacks: borrow a spare key code for it.
    int lo = 0, hi = 0;
    XDisplayKeycodes(d, &lo, &hi);
    KeySym list[2] = {sym, sym};
    XChangeKeyboardMapping(d, hi - 1, 2, list, 1);
    XSync(d, False);
    code = KeyCode(hi - 1);
  }
  const KeyCode mod = modifier != NoSymbol ? XKeysymToKeycode(d, modifier) : 0;
  const KeyCode shiftCode = shift ? XKeysymToKeycode(d, XK_Shift_L) : 0;
  if (mod) XTestFakeKeyEvent(d, mod, True, CurrentTime);
  if (shiftCode) XTestFakeKeyEvent(d, shiftCode, True, CurrentTime);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  if (shiftCode) XTestFakeKeyEvent(d, shiftCode, False, CurrentTime);
  if (mod) XTestFakeKeyEvent(d, mod, False, CurrentTime);
  XSync(d, False);
}

inline KeySym SymOf(unsigned char c) {
  // Latin-1 characters are their own key symbols.
  return c == '\n' ? XK_Return : KeySym(c);
}

// The X window of the shown dialog; 0 while it has none.
inline unsigned long XidOf(wxFileDialog* dialog) {
  auto* widget = static_cast<GtkWidget*>(dialog->GetHandle());
  GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
  return window && GDK_IS_X11_WINDOW(window) && gdk_window_is_viewable(window) ? gdk_x11_window_get_xid(window) : 0;
}

// File dialogs are not among wxTopLevelWindows: the modal hook is what sees them come and go.
// Closes what the dialog put up over itself (GTK's own error notices), then the dialog.
inline void CloseWithItsNotices(wxFileDialog* dialog) {
  auto* chooser = GTK_WINDOW(dialog->GetHandle());
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (gtk_window_get_transient_for(GTK_WINDOW(w->data)) == chooser && GTK_IS_DIALOG(w->data))
      gtk_dialog_response(GTK_DIALOG(w->data), GTK_RESPONSE_CANCEL);
  g_list_free(windows);
  dialog->EndModal(wxID_CANCEL);
}

struct Answer : wxModalDialogHook {
  std::string path;  // empty: cancel
  std::function<void(FileDialogOutcome)> done;
  wxStopWatch waited;
  std::thread typist;
  std::atomic<bool> typed{false};
  wxFileDialog* dialog = nullptr;
  bool closed = false, reported = false;

  int Enter(wxDialog* shown) override {
    if (!dialog)
      if (auto* file = dynamic_cast<wxFileDialog*>(shown)) dialog = file;
    return wxID_NONE;
  }
  void Exit(wxDialog* gone) override {
    if (gone == dialog) closed = true;
  }
  void Report(FileDialogOutcome outcome) {
    if (reported) return;
    reported = true;
    Unregister();
    if (typist.joinable()) typist.join();
    if (done) done(outcome);
  }
};

inline void Type(unsigned long xid, const std::string& path, std::atomic<bool>& typed) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    typed = true;
    return;
  }
  // The keyboard goes to the dialog whether or not a window manager gives it the focus.
  XRaiseWindow(d, Window(xid));
  XSetInputFocus(d, Window(xid), RevertToParent, CurrentTime);
  XSync(d, False);
  Pause(150);
  if (path.empty()) {
    TypeKeySym(d, XK_Escape);
  } else {
    TypeKeySym(d, XK_l, XK_Control_L);  // the location field, in open and save dialogs alike
    Pause(100);
    TypeKeySym(d, XK_a, XK_Control_L);  // replaces a proposed name
    for (unsigned char c : path) {
      TypeKeySym(d, SymOf(c));
      Pause(4);
    }
    // The field's completion settles before Return accepts what was typed.
    Pause(300);
    TypeKeySym(d, XK_Return);
  }
  XCloseDisplay(d);
  typed = true;
}

}  // namespace filedialog_detail

// Answers the next file dialog shown (within `waitMs`) with `path`, or cancels it when `path` is
// empty. `done` hears how it went: Answered once the dialog has closed, NoDialog when none came
// up, StillOpen when the dialog refused the answer (it is then cancelled, so nothing hangs).
// Without `done`, anything but Answered fails the running test.
inline void AnswerFileDialog(const std::string& path, std::function<void(FileDialogOutcome)> done = {},
                             int waitMs = 10000) {
  namespace fd = filedialog_detail;
  if (!done)
    done = [path](FileDialogOutcome outcome) {
      EXPECT_EQ(outcome, FileDialogOutcome::Answered) << "file dialog answered with '" << path << "'";
    };
  auto answer = std::make_shared<fd::Answer>();
  answer->path = path;
  answer->done = std::move(done);
  answer->Register();
  auto* timer = new wxTimer;
  timer->Bind(wxEVT_TIMER, [timer, answer, waitMs](wxTimerEvent&) {
    auto finish = [timer, answer](FileDialogOutcome outcome) {
      timer->Stop();
      answer->Report(outcome);
      // A timer may not be deleted inside its own handler.
      timer->CallAfter([timer] { delete timer; });
    };
    if (answer->closed) return finish(FileDialogOutcome::Answered);
    if (!answer->typist.joinable()) {
      if (const unsigned long xid = answer->dialog ? fd::XidOf(answer->dialog) : 0) {
        answer->waited.Start();
        answer->typist = std::thread(fd::Type, xid, answer->path, std::ref(answer->typed));
      } else if (answer->waited.Time() > waitMs) {
        finish(FileDialogOutcome::NoDialog);
      }
      return;
    }
    // Typed, yet still open after five seconds: the dialog did not take the path.
    if (answer->typed && answer->waited.Time() > 5000) {
      fd::CloseWithItsNotices(answer->dialog);
      finish(FileDialogOutcome::StillOpen);
    }
  });
  answer->waited.Start();
  timer->Start(40);
}

}  // namespace ovtest
