// The whole editor driven by the keyboard in scripted scenarios: where the focus is, keys for a
// step, the experiment window's lists reached by Tab, dialogs opened by the menu's commands, and a
// tour with the Tab key through every focus stop of the window in front, which notes each stop
// that shows no focus.
#pragma once
#include "AppScenario.h"
#include "DemoScenario.h"
#include "MainMenuCommandIds.h"
#include "OVExperimentView.h"
#include "OVListCtrlBTE.h"
#include "ScenarioInput.h"
#include "SqueezedControls.h"

#include <gtk/gtk.h>
#include <wx/display.h>
#include <wx/notebook.h>
#include <wx/uiaction.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ovkeys {
using ovtest::Fact;
using ovtest::ScriptedApp;
using ovtest::TheFrame;
using ovtest::TheView;
using ovtest::TheExperiment;
using namespace Orvane;

inline bool FocusIn(const wxWindow* top) {
  wxWindow* focus = wxWindow::FindFocus();
  return focus && wxGetTopLevelParent(focus) == top;
}

// The control of the window that has the keyboard focus, as the toolkit sees it (a drop-down
// list's focus is in a part of it that wx does not report), or null.
inline wxWindow* FocusedWindow(wxTopLevelWindow* top) {
  GtkWidget* focus = top ? gtk_window_get_focus(GTK_WINDOW(top->GetHandle())) : nullptr;
  std::map<GtkWidget*, wxWindow*> windows;
  auto visit = [&](auto& self, wxWindow* w) -> void {
    windows[w->GetHandle()] = w;
    for (wxWindow* c : w->GetChildren())
      if (!c->IsTopLevel()) self(self, c);
  };
  if (focus) visit(visit, top);
  for (GtkWidget* g = focus; g; g = gtk_widget_get_parent(g))
    if (auto it = windows.find(g); it != windows.end()) return it->second == top ? nullptr : it->second;
  return nullptr;
}

// The window is the active one with the keyboard focus in it, and has been for a few ticks.
inline bool ActiveWithFocus(wxTopLevelWindow* window) {
  static int ticks = 0;
  if (!window || !window->IsActive() || !FocusIn(window)) {
    ticks = 0;
    return false;
  }
  if (++ticks < 4) return false;
  ticks = 0;
  return true;
}

inline ovtest::Scenario DemoOpened(const std::string& folder, int timeoutSeconds) {
  ovtest::Scenario s;
  s.args = {folder + "/Demo.ov5"};
  s.timeoutSeconds = timeoutSeconds;
  s.steps = {ovtest::OneDocumentOpen, [](ScriptedApp& app) { return ActiveWithFocus(TheFrame(app)); }};
  return s;
}

template <class D>
D* ModalEditor() {
  return ovtest::ModalOfType<D>();
}

inline unsigned CountOf(ScriptedApp& app, OVElementType type) {
  OVExperiment* x = TheExperiment(app);
  return x ? x->GetElementsList(type)->Size() : 0;
}

// Keys for one step, typed by the "keyboard".
inline ScriptedApp::Step Keys(std::vector<std::pair<int, int>> keys) {
  return [keys](ScriptedApp&) {
    wxUIActionSimulator sim;
    for (const auto& [key, modifiers] : keys) sim.Char(key, modifiers);
    return true;
  };
}

// The list of the given type has the focus (Tab goes round the three lists).
inline ScriptedApp::Step ListFocused(int type) {
  return [type](ScriptedApp& app) {
    OVExperimentView* view = TheView(app);
    if (view && view->GetActiveListType() == type && FocusIn(TheFrame(app))) return true;
    static int ticks = 0;
    if (++ticks % 10 == 0) wxUIActionSimulator().Char(WXK_TAB);
    return false;
  };
}

// The active window, or null.
inline wxTopLevelWindow* ActiveWindow() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* top = wxDynamicCast(w, wxTopLevelWindow); top && top->IsShown() && top->IsActive()) return top;
  return nullptr;
}

// What the screen shows in the rectangle now, as bytes; empty when it cannot be read.
inline std::string ScreenBytes(const wxRect& r) {
  std::string bytes;
  if (r.IsEmpty()) return bytes;
  if (GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), r.x, r.y, r.width, r.height)) {
    const int stride = gdk_pixbuf_get_rowstride(shot), row = r.width * gdk_pixbuf_get_n_channels(shot);
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    for (int y = 0; y < r.height; ++y) bytes.append(reinterpret_cast<const char*>(pixels + y * stride), size_t(row));
    g_object_unref(shot);
  }
  return bytes;
}

// Tabs with real keys (Shift+Tab when `backward`) through every focus stop of the window in front;
// each stop's place on the screen is compared with the same place once the focus has moved on. A
// stop that looks the same either way shows no focus. Ends with the facts "<name> stops N, showing
// no focus [...]" and "<name> reached [class 'label'; ...]".
class FocusTour {
 public:
  explicit FocusTour(std::string name, bool backward = false)
      : m_name(std::move(name)), m_modifiers(backward ? wxMOD_SHIFT : wxMOD_NONE) {}

  // The stops in the order the Tab key reached them, once the tour has ended.
  const std::vector<wxWindow*>& Stops() const { return m_order; }

  bool Tick() {
    ++m_ticks;
    switch (m_state) {
      case State::Start: {
        wxTopLevelWindow* top = ActiveWindow();
        if (!top || m_ticks < 6) return false;
        // The toolkit shows the focus once the keyboard is used in a window: the tour begins one
        // Tab in (which also brings the focus into a window that opened with none).
        if (!m_tabbedIn || !FocusedWindow(top)) {
          if (m_ticks % 10 == 0) wxUIActionSimulator().Char(WXK_TAB, m_modifiers);
          m_tabbedIn = m_ticks % 10 == 0 || m_tabbedIn;
          return false;
        }
        m_top = top;
        // The pointer away from the window, so that no hover changes what is compared.
        wxUIActionSimulator().MouseMove(wxDisplay(0u).GetGeometry().GetBottomRight() - wxPoint(2, 2));
        Begin(State::Focused);
        return false;
      }
      case State::Focused: {
        wxWindow* focus = FocusedWindow(m_top);
        if (!focus || !Steady(Area(focus))) return false;
        if (m_seen.count(focus) || m_seen.size() > 80) return Finish();
        m_reached += wxString::Format("%s '%s'; ", focus->GetClassInfo()->GetClassName(), focus->GetLabel()).ToStdString();
        m_stop = focus;
        m_rect = Area(focus);
        m_focused = m_last;
        wxUIActionSimulator().Char(WXK_TAB, m_modifiers);
        Begin(State::Moved);
        return false;
      }
      case State::Moved: {
        wxWindow* focus = FocusedWindow(m_top);
        if (focus == m_stop) {
          if (m_ticks > 60) {
            m_found += "stuck at " + Describe(m_stop) + "; ";
            return Finish();
          }
          return false;
        }
        if (!Steady(m_rect)) return false;
        // Where the next stop lies over this one, its own look is left out; tabs around this stop
        // (Shift+Tab from a page's first control) show their focus on their labels, outside it.
        const wxRect next = focus && !focus->IsDescendant(m_stop) ? Area(focus) : wxRect();
        if (Masked(m_focused, m_rect, next) == Masked(m_last, m_rect, next)) m_found += Describe(m_stop) + "; ";
        m_seen.insert(m_stop);
        m_order.push_back(m_stop);
        Begin(State::Focused);
        return false;
      }
    }
    return false;
  }

 private:
  enum class State { Start, Focused, Moved };

  void Begin(State s) {
    m_state = s;
    m_ticks = 0;
    m_last.clear();
    m_steady = 0;
  }

  bool Finish() {
    Fact(wxString::Format("%s stops %zu, showing no focus [%s]", m_name, m_seen.size(), m_found));
    Fact(wxString::Format("%s reached [%s]", m_name, m_reached));
    return true;
  }

  // The screen around the control, within its window.
  wxRect Area(wxWindow* w) const {
    wxRect r = w->GetScreenRect().Inflate(2);
    return m_top ? r.Intersect(m_top->GetScreenRect()) : r;
  }

  // The rectangle looked the same at three ticks in a row (a blinking caret never does: up to 20).
  bool Steady(const wxRect& r) {
    std::string now = ScreenBytes(r);
    m_steady = now == m_last ? m_steady + 1 : 0;
    m_last = std::move(now);
    return m_steady >= 2 || m_ticks > 20;
  }

  // The grab of `whole` with the pixels inside `cover` blanked.
  static std::string Masked(std::string bytes, const wxRect& whole, const wxRect& cover) {
    if (whole.width <= 0 || whole.height <= 0 || bytes.empty()) return bytes;
    const wxRect blank = wxRect(cover).Intersect(whole);
    if (blank.IsEmpty()) return bytes;
    const size_t pixel = bytes.size() / size_t(whole.width * whole.height);
    for (int y = blank.y; y <= blank.GetBottom(); ++y)
      std::fill_n(bytes.begin() + long((size_t(y - whole.y) * size_t(whole.width) + size_t(blank.x - whole.x)) * pixel),
                  size_t(blank.width) * pixel, '\0');
    return bytes;
  }

  static std::string Describe(wxWindow* w) {
    return wxString::Format("%s '%s' in %s", w->GetClassInfo()->GetClassName(), ovtest::Named(w),
                            w->GetParent() ? w->GetParent()->GetClassInfo()->GetClassName() : wxT("-"))
        .ToStdString();
  }

  std::string m_name;
  int m_modifiers;
  State m_state = State::Start;
  int m_ticks = 0, m_steady = 0;
  bool m_tabbedIn = false;
  wxTopLevelWindow* m_top = nullptr;
  wxWindow* m_stop = nullptr;
  wxRect m_rect;
  std::string m_last, m_focused, m_found, m_reached;
  std::set<wxWindow*> m_seen;
  std::vector<wxWindow*> m_order;
};

// The modal dialog in front, or null.
inline wxDialog* ModalInFront() {
  auto* dialog = wxDynamicCast(ActiveWindow(), wxDialog);
  return dialog && dialog->IsModal() ? dialog : nullptr;
}

// The dialog the command opens, made ready (until `ready` answers true) and toured with Tab (or
// Shift+Tab), then cancelled.
inline std::vector<ScriptedApp::Step> DialogToured(std::function<void(ScriptedApp&)> open, const std::string& name,
                                            std::function<bool(wxDialog*)> ready = {},
                                            std::function<void(wxDialog*, const FocusTour&)> toured = {},
                                            bool backward = false) {
  auto tour = std::make_shared<FocusTour>(name, backward);
  return {
      [open](ScriptedApp& app) {
        open(app);
        return true;
      },
      [](ScriptedApp&) { return ModalInFront() != nullptr; },
      [ready](ScriptedApp&) { return !ready || ready(ModalInFront()); },
      [tour](ScriptedApp&) { return tour->Tick(); },
      [tour, toured](ScriptedApp&) {
        wxDialog* dialog = ModalInFront();
        if (dialog && toured) toured(dialog, *tour);
        if (dialog) dialog->EndModal(wxID_CANCEL);
        return true;
      },
      [](ScriptedApp&) { return ModalInFront() == nullptr; },
      ovtest::Settled,
  };
}

inline std::function<void(ScriptedApp&)> MenuCommand(int id) {
  return [id](ScriptedApp& app) { TheFrame(app)->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, id)); };
}

// The first element of the list opened in its editor, as the Edit menu does.
inline std::function<void(ScriptedApp&)> EditFirstOf(int type) {
  return [type](ScriptedApp& app) {
    OVListCtrlBTE* list = TheView(app)->GetCanvas()->GetListOfType(type);
    list->DeselectAllItems();
    list->SetSelection(0);
    TheView(app)->GetCanvas()->UpdateListHeaderLabels(list->GetName());
    MenuCommand(ID_EDIT_ITEM)(app);
  };
}

// The window's tabs (its first notebook).
inline wxNotebook* TabsOf(wxWindow* w) {
  for (wxWindow* c : w ? w->GetChildren() : wxWindowList())
    if (auto* tabs = wxDynamicCast(c, wxNotebook) ? wxDynamicCast(c, wxNotebook) : TabsOf(c)) return tabs;
  return nullptr;
}

inline void ExpectEveryStopShowsFocus(const std::string& folder, const std::vector<std::string>& windows) {
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  for (const std::string& window : windows) {
    const int line = ovtest::Find(log, "FACT " + window + " stops ");
    ASSERT_NE(line, -1) << window << " was not toured";
    EXPECT_NE(log[size_t(line)].find("showing no focus []"), std::string::npos) << log[size_t(line)];
    EXPECT_EQ(log[size_t(line)].find(" stops 0,"), std::string::npos) << log[size_t(line)];
  }
}

// The rows selected in the list of the type, and its focused row, as the fact
// "<name> focused row R, selected [ r...]".
inline ScriptedApp::Step ListLookedAt(int type, const std::string& name) {
  return [type, name](ScriptedApp& app) {
    OVListCtrlBTE* list = TheView(app)->GetCanvas()->GetListOfType(type);
    std::string selected;
    for (unsigned long row : list->GetSelectedAll()) selected += " " + std::to_string(row);
    Fact(wxString::Format("%s focused row %ld, selected [%s]", name, list->GetFocusedItem(), selected));
    return true;
  };
}

// The key opens the editor D (the fact "<name> opened the editor 1|0"), which Escape ends.
template <class D>
std::vector<ScriptedApp::Step> EditorOpenedByKey(int key, int modifiers, const std::string& name) {
  return {
      Keys({{key, modifiers}}),
      [name](ScriptedApp&) {
        static int ticks = 0;
        const bool opened = ActiveWithFocus(ModalEditor<D>());
        if (!opened && ++ticks < 100) return false;
        ticks = 0;
        Fact(wxString::Format("%s opened the editor %d", name, opened));
        if (opened) wxUIActionSimulator().Char(WXK_ESCAPE);
        return true;
      },
      [](ScriptedApp&) { return ModalEditor<D>() == nullptr; },
      [](ScriptedApp& app) { return ActiveWithFocus(TheFrame(app)); },
  };
}

}  // namespace ovkeys
