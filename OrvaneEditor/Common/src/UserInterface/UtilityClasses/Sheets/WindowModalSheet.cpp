#include "WindowModalSheet.h"

#include "PresentWithUserTime.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/weakref.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace Tavrel {
namespace {

struct OpenSheet {
  wxDialog* dialog;
  wxWindow* owner;  // the parent's top-level window, or null
  bool madeGtkModal;
};

struct SheetRegistry {
  std::vector<OpenSheet> open;
  std::set<wxDialog*> wired;               // dialogs whose events we already watch
  std::map<wxWindow*, bool> disabledByUs;  // owners we disabled, so we enable them again
  std::set<wxWindow*> watchedOwners;       // owners whose activation and moves their sheets follow
  std::map<wxWindow*, wxWeakRef<wxWindow>> focusBefore;  // where each owner's keys went before

  std::vector<OpenSheet>::iterator Find(const wxDialog* d) {
    return std::find_if(open.begin(), open.end(), [d](const OpenSheet& s) { return s.dialog == d; });
  }
  bool OwnerHasSheet(const wxWindow* owner) const {
    return std::any_of(open.begin(), open.end(), [owner](const OpenSheet& s) { return s.owner == owner; });
  }
};

SheetRegistry& Registry() {
  static SheetRegistry r;
  return r;
}

// The owner's control that has the keys in the toolkit. Asking the program would answer the
// sheet's own button, which asked for the focus when it was made.
wxWindow* FocusedControlOf(wxWindow* owner) {
  GtkWidget* focus = owner->GetHandle() ? gtk_window_get_focus(GTK_WINDOW(owner->GetHandle())) : nullptr;
  if (!focus) return nullptr;
  std::function<wxWindow*(wxWindow*)> holding = [&](wxWindow* w) -> wxWindow* {
    if (w->m_widget == focus || w->m_wxwindow == focus || w->m_focusWidget == focus) return w;
    for (wxWindow* child : w->GetChildren())
      if (wxWindow* found = child->IsTopLevel() ? nullptr : holding(child)) return found;
    return nullptr;
  };
  return holding(owner);
}

// Gives the owner back its input once its last sheet is gone.
void ReleaseOwner(wxWindow* owner) {
  auto& reg = Registry();
  if (!owner || reg.OwnerHasSheet(owner)) return;
  auto it = reg.disabledByUs.find(owner);
  if (it == reg.disabledByUs.end()) return;
  const bool enable = it->second;
  reg.disabledByUs.erase(it);
  wxWeakRef<wxWindow> focus = reg.focusBefore[owner];
  reg.focusBefore.erase(owner);
  if (enable && !owner->IsBeingDeleted()) {
    owner->Enable();
    // Raising alone leaves the keyboard focus wherever the window manager put it when the sheet went.
    if (owner->IsShown() && owner->GetHandle()) PresentWithUserTime(static_cast<GtkWidget*>(owner->GetHandle()));
    // Disabling the owner took the focus from its control; the keys go back where they went.
    if (focus && focus->IsShownOnScreen() && focus->IsEnabled()) focus->SetFocus();
  }
}

void EndSheet(wxDialog* dialog) {
  auto& reg = Registry();
  auto it = reg.Find(dialog);
  if (it == reg.open.end()) return;
  const OpenSheet sheet = *it;
  reg.open.erase(it);
  if (sheet.madeGtkModal && dialog->GetHandle()) gtk_window_set_modal(GTK_WINDOW(dialog->GetHandle()), FALSE);
  ReleaseOwner(sheet.owner);
  // The owner's state is settled before anyone hears of the answer, so a handler may open the
  // next sheet at once.
  dialog->SendWindowModalDialogEvent(wxEVT_WINDOW_MODAL_DIALOG_CLOSED);
}

void Wire(wxDialog* dialog) {
  auto& reg = Registry();
  if (!reg.wired.insert(dialog).second) return;
  // A modeless dialog's standard buttons hide it without setting the return code; record it
  // before the standard handlers run (dynamic handlers are searched first).
  dialog->Bind(wxEVT_BUTTON, [dialog](wxCommandEvent& e) {
    if (IsOpenAsSheet(dialog) && !dialog->IsModal()) {
      const int id = e.GetId();
      if (id == wxID_OK || id == wxID_CANCEL || id == dialog->GetAffirmativeId() || id == dialog->GetEscapeId())
        dialog->SetReturnCode(id);
    }
    e.Skip();
  });
  dialog->Bind(wxEVT_CLOSE_WINDOW, [dialog](wxCloseEvent& e) {
    if (IsOpenAsSheet(dialog) && !dialog->IsModal()) dialog->SetReturnCode(wxID_CANCEL);
    e.Skip();
  });
  dialog->Bind(wxEVT_SHOW, [dialog](wxShowEvent& e) {
    if (!e.IsShown() && IsOpenAsSheet(dialog)) EndSheet(dialog);
    e.Skip();
  });
  dialog->Bind(wxEVT_DESTROY, [dialog](wxWindowDestroyEvent& e) {
    if (e.GetEventObject() == dialog) {
      auto& r = Registry();
      r.wired.erase(dialog);
      auto it = r.Find(dialog);
      if (it != r.open.end()) {
        wxWindow* owner = it->owner;
        r.open.erase(it);
        ReleaseOwner(owner);
      }
    }
    e.Skip();
  });
}

// A window manager still busy with the owner (mapping it, focusing it) may pass over the sheet's
// request for the focus; the sheet asks again every 200 ms until it is the active window (4 s
// at the most, then the user clicks it).
class SheetFocusRetry : public wxTimer {
 public:
  explicit SheetFocusRetry(wxDialog* dialog) : m_dialog(dialog) { Start(200); }
  void Notify() override {
    wxDialog* dialog = m_dialog;
    if (dialog && IsOpenAsSheet(dialog) && !dialog->IsActive() && ++m_tries < 20 && dialog->GetHandle()) {
      PresentWithUserTime(static_cast<GtkWidget*>(dialog->GetHandle()));
      return;
    }
    Stop();
    wxWindow* focus = wxWindow::FindFocus();
    if (dialog && IsOpenAsSheet(dialog) && (!focus || wxGetTopLevelParent(focus) != dialog)) dialog->SetFocus();
    wxTheApp->CallAfter([this] { delete this; });
  }

 private:
  wxWeakRef<wxDialog> m_dialog;
  int m_tries = 0;
};

// Watches an owner once for all its sheets. An owner activated while its sheet is open (a window
// manager focuses a window once it is mapped, which can be after its sheet showed) hands the
// activation on: the sheet is what the user answers, and it gets the keyboard. A sheet belongs to
// its window, so it stays centred over it when the window moves; the first such move is often the
// window manager placing a window that showed its sheet before it was mapped (the toolkit took it
// to be at the screen's corner until then).
void WatchOwner(wxWindow* owner) {
  if (!Registry().watchedOwners.insert(owner).second) return;
  auto pass = [owner] {
    for (const OpenSheet& sheet : Registry().open)
      if (sheet.owner == owner && sheet.dialog->IsShown()) {
        wxDialog* dialog = sheet.dialog;
        owner->CallAfter([dialog] {
          if (IsOpenAsSheet(dialog) && dialog->GetHandle()) PresentWithUserTime(static_cast<GtkWidget*>(dialog->GetHandle()));
        });
        return;
      }
  };
  owner->Bind(wxEVT_ACTIVATE, [pass](wxActivateEvent& e) {
    e.Skip();
    if (e.GetActive()) pass();
  });
  // The focus landing in the owner's controls tells the same where no activation event comes.
  owner->Bind(wxEVT_CHILD_FOCUS, [pass](wxChildFocusEvent& e) {
    e.Skip();
    pass();
  });
  owner->Bind(wxEVT_MOVE, [owner](wxMoveEvent& e) {
    e.Skip();
    for (const OpenSheet& sheet : Registry().open)
      if (sheet.owner == owner && !sheet.dialog->IsBeingDeleted()) ExecuteMacOnlyCodeToCenterOnParent(sheet.dialog, owner);
  });
  owner->Bind(wxEVT_DESTROY, [owner](wxWindowDestroyEvent& e) {
    if (e.GetEventObject() == owner) Registry().watchedOwners.erase(owner);
    e.Skip();
  });
}

}  // namespace

void ShowNonBlockingSheet(wxDialog* dialog) {
  if (!dialog) return;
  auto& reg = Registry();
  if (reg.Find(dialog) != reg.open.end()) {
    dialog->Raise();
    return;
  }
  Wire(dialog);
  wxWindow* owner = dialog->GetParent() ? wxGetTopLevelParent(dialog->GetParent()) : nullptr;
  OpenSheet sheet{dialog, owner, false};
  if (owner) {
    if (reg.disabledByUs.find(owner) == reg.disabledByUs.end()) {
      if (wxWindow* focus = FocusedControlOf(owner)) reg.focusBefore[owner] = focus;
      const bool wasEnabled = owner->IsEnabled();
      reg.disabledByUs[owner] = wasEnabled;
      if (wasEnabled) owner->Disable();
    }
    // A parent that runs modally holds a GTK grab; the sheet must take the grab over, or it
    // would receive no input.
    wxDialog* ownerDialog = wxDynamicCast(owner, wxDialog);
    if (ownerDialog && ownerDialog->IsModal() && dialog->GetHandle()) {
      gtk_window_set_modal(GTK_WINDOW(dialog->GetHandle()), TRUE);
      sheet.madeGtkModal = true;
    }
  }
  reg.open.push_back(sheet);
  if (owner) {
    ExecuteMacOnlyCodeToCenterOnParent(dialog, owner);
    WatchOwner(owner);
  }
  dialog->Show(true);
  // In front and ready for the keyboard as a modal dialog is (raising alone leaves the focus with
  // the owner): its first control takes the focus.
  if (dialog->GetHandle())
    PresentWithUserTime(static_cast<GtkWidget*>(dialog->GetHandle()));
  else
    dialog->Raise();
  dialog->SetFocus();
  new SheetFocusRetry(dialog);
}

void EndSheetOrModal(wxDialog* dialog, int code) {
  if (dialog->IsModal()) {
    dialog->EndModal(code);
  } else {
    dialog->SetReturnCode(code);
    dialog->Show(false);
  }
}

bool IsOpenAsSheet(const wxDialog* dialog) {
  auto& reg = Registry();
  return reg.Find(dialog) != reg.open.end();
}

bool WindowHasVacancyForNewModalSheet(const wxNonOwnedWindow* window) {
  return !window || !Registry().OwnerHasSheet(window);
}

bool WindowIsMapped(const wxWindow* window) {
  GtkWidget* widget = window ? static_cast<GtkWidget*>(window->GetHandle()) : nullptr;
  GdkWindow* gdk = widget && gtk_widget_get_mapped(widget) ? gtk_widget_get_window(widget) : nullptr;
  // GTK counts a window as mapped once it asked for it; the server says whether the window
  // manager has mapped it, which it does after placing it.
  if (!gdk || !GDK_IS_X11_WINDOW(gdk)) return gdk != nullptr;
  XWindowAttributes attributes{};
  return XGetWindowAttributes(GDK_WINDOW_XDISPLAY(gdk), GDK_WINDOW_XID(gdk), &attributes) &&
         attributes.map_state == IsViewable;
}

RAII_TemporaryHidingForOpenModalDialog::RAII_TemporaryHidingForOpenModalDialog(wxDialog* dialog) : m_Dialog(dialog) {
  // wxDialog::Show(false) would end the modal loop; hiding the native window keeps it running.
  if (m_Dialog && m_Dialog->GetHandle() && gtk_widget_get_visible(m_Dialog->GetHandle())) {
    gtk_widget_hide(m_Dialog->GetHandle());
    m_Hidden = true;
  }
}

RAII_TemporaryHidingForOpenModalDialog::~RAII_TemporaryHidingForOpenModalDialog() {
  if (!m_Hidden || !m_Dialog || m_Dialog->IsBeingDeleted() || !m_Dialog->GetHandle()) return;
  gtk_widget_show(m_Dialog->GetHandle());
  gtk_window_present(GTK_WINDOW(m_Dialog->GetHandle()));
  m_Dialog->Raise();
  m_Dialog->SetFocus();
}

namespace {

// The window asked for last: windows opened together (several files from a file manager) are
// mapped in no fixed order, and each newly mapped one takes the focus, so every map presents
// the newest again.
GtkWidget* g_newest = nullptr;

// Set on a window once the map notice came back: only then has a window manager placed it.
const char* const kMappedKey = "tavrel-mapped";

gboolean OnMapped(GtkWidget* widget, GdkEvent*, gpointer) {
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(OnMapped), nullptr);
  g_object_set_data(G_OBJECT(widget), kMappedKey, GINT_TO_POINTER(1));
  if (g_newest && gtk_widget_get_mapped(g_newest)) PresentWithUserTime(g_newest);
  return FALSE;
}

void OnDestroyed(GtkWidget* widget, gpointer) {
  if (widget == g_newest) g_newest = nullptr;
}

}  // namespace

void BringToFrontWithFocus(wxTopLevelWindow* window) {
  GtkWidget* widget = window ? static_cast<GtkWidget*>(window->GetHandle()) : nullptr;
  if (!widget) return;
  if (g_newest != widget) {
    g_newest = widget;
    g_signal_connect(widget, "destroy", G_CALLBACK(OnDestroyed), nullptr);
  }
  // GTK counts a window as mapped as soon as it asked for it; the map event says the window
  // manager has it.
  PresentWithUserTime(widget);
  g_signal_connect(widget, "map-event", G_CALLBACK(OnMapped), nullptr);
}

std::optional<wxPoint> OuterPositionOnScreen(const wxTopLevelWindow* window) {
  GtkWidget* widget = window ? static_cast<GtkWidget*>(window->GetHandle()) : nullptr;
  GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
  if (!gdk || !g_object_get_data(G_OBJECT(widget), kMappedKey)) return std::nullopt;
  GdkRectangle frame{};
  gdk_window_get_frame_extents(gdk, &frame);
  return wxPoint(frame.x, frame.y);
}

void KeepPlaceAskedBeforeShowing(wxTopLevelWindow* window) {
  GtkWidget* widget = window ? static_cast<GtkWidget*>(window->GetHandle()) : nullptr;
  if (widget && !window->IsShown() && !gtk_widget_get_realized(widget)) gtk_widget_realize(widget);
}

void ForgetShowingThatNeverHappened(wxTopLevelWindow* window) {
  GtkWidget* widget = window ? static_cast<GtkWidget*>(window->GetHandle()) : nullptr;
  if (widget && window->IsShown() && !gtk_widget_get_visible(widget)) window->wxWindowBase::Show(false);
}

void ExecuteMacOnlyCodeToCenterOnParent(wxWindow* window, const wxWindow* parent) {
  if (!window || !parent) return;
  const wxRect p = parent->GetScreenRect();
  const wxSize s = window->GetSize();
  window->Move(p.x + (p.width - s.x) / 2, p.y + (p.height - s.y) / 2);
}

namespace {

const int kWindowListSize = 64;

// The window the Window menu acts on: the active top-level window, else the menu's frame.
wxTopLevelWindow* KeyWindow(wxFrame* menuFrame) {
  wxWindow* active = wxGetActiveWindow();
  wxTopLevelWindow* tlw = active ? wxDynamicCast(wxGetTopLevelParent(active), wxTopLevelWindow) : nullptr;
  return tlw ? tlw : menuFrame;
}

std::vector<wxTopLevelWindow*> ListedWindows() {
  std::vector<wxTopLevelWindow*> out;
  for (wxWindow* w : wxTopLevelWindows) {
    auto* tlw = wxDynamicCast(w, wxTopLevelWindow);
    if (tlw && tlw->IsShown() && !tlw->IsBeingDeleted() && !tlw->GetTitle().empty() &&
        static_cast<int>(out.size()) < kWindowListSize)
      out.push_back(tlw);
  }
  return out;
}

}  // namespace

void ExecuteMacOnlyCodeToEnableWindowsMenu() {
  AddWindowMenu(wxTheApp ? wxDynamicCast(wxTheApp->GetTopWindow(), wxFrame) : nullptr);
}

void AddWindowMenu(wxFrame* frame) {
  wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
  if (!bar) return;
  if (bar->FindMenu(_("Window")) != wxNOT_FOUND) return;

  static const wxWindowID firstWindowId = wxWindow::NewControlId(kWindowListSize);
  auto* menu = new wxMenu;
  menu->Append(wxID_ICONIZE_FRAME, _("Minimize") + "\tCtrl+M");
  menu->Append(wxID_MAXIMIZE_FRAME, _("Zoom"));
  menu->AppendSeparator();
  const size_t fixedItems = menu->GetMenuItemCount();

  menu->Bind(
      wxEVT_MENU,
      [frame](wxCommandEvent&) {
        if (auto* w = KeyWindow(frame)) w->Iconize(true);
      },
      wxID_ICONIZE_FRAME);
  menu->Bind(
      wxEVT_MENU,
      [frame](wxCommandEvent&) {
        if (auto* w = KeyWindow(frame)) w->Maximize(!w->IsMaximized());
      },
      wxID_MAXIMIZE_FRAME);
  menu->Bind(
      wxEVT_MENU,
      [](wxCommandEvent& e) {
        const auto windows = ListedWindows();
        const size_t index = static_cast<size_t>(e.GetId() - firstWindowId);
        if (index < windows.size()) {
          windows[index]->Iconize(false);
          windows[index]->Raise();
        }
      },
      firstWindowId, firstWindowId + kWindowListSize - 1);
  // The toolkit sizes a menu before it says the menu opens: the window list is kept current while
  // the program is idle, so the menu has its items (and their widths) before it is shown; at
  // opening only the tick of the active window moves.
  auto listWindows = [menu, fixedItems] {
    const auto windows = ListedWindows();
    bool same = menu->GetMenuItemCount() == fixedItems + windows.size();
    for (size_t i = 0; same && i < windows.size(); ++i)
      same = menu->FindItemByPosition(fixedItems + i)->GetItemLabelText() == wxMenuItem::GetLabelText(windows[i]->GetTitle());
    if (!same) {
      while (menu->GetMenuItemCount() > fixedItems) menu->Destroy(menu->FindItemByPosition(fixedItems));
      for (size_t i = 0; i < windows.size(); ++i)
        menu->AppendCheckItem(firstWindowId + static_cast<int>(i), windows[i]->GetTitle());
    }
    for (size_t i = 0; i < windows.size(); ++i) menu->FindItemByPosition(fixedItems + i)->Check(windows[i]->IsActive());
  };
  frame->Bind(wxEVT_IDLE, [listWindows](wxIdleEvent& e) {
    e.Skip();
    listWindows();
  });
  frame->Bind(wxEVT_MENU_OPEN, [menu, listWindows](wxMenuEvent& e) {
    e.Skip();
    if (e.GetMenu() == menu) listWindows();
  });
  // After the first four menus, but always before Help, which desktops expect last.
  const int help = bar->FindMenu(_("&Help"));
  const size_t at = std::min<size_t>(help == wxNOT_FOUND ? 4 : static_cast<size_t>(help), 4);
  bar->Insert(std::min<size_t>(at, bar->GetMenuCount()), menu, _("&Window"));
}

}  // namespace Tavrel
