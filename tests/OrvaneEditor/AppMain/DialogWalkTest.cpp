// Every dialog and sheet of the editor opened as a user opens them, in the whole editor under a
// window manager, at the screen sizes users have: the start-up dialog, the input sheet, the
// experiment menu's dialogs and the editors they open, the element editors, the run dialog and
// the About box. Each must open over the window in use, on the screen, with the focus in its
// first field, and show no control cut, outside its window or covered, and no window the user did
// not ask for. The element editors are opened five times and must open at the size they closed
// with. Screenshots (walk_<screen>_<dialog>.png) are kept in <build>/screenshots when a test fails.
#include "AppScenario.h"
#include "ExperimentCanvas.h"
#include "InputSelectLaunchDialog.h"
#include "MainMenuCommandIds.h"
#include "OVEditEventDlg.h"
#include "OVEditTrialDlg.h"
#include "OVExperimentView.h"
#include "OVListCtrlBTE.h"
#include "OVMainFrame.h"
#include "OVListCtrlCheckableSimple.h"
#include "OVParticipantInputDlg.h"
#include "OVPlugIn.h"
#include "OVRunDlg.h"
#include "ScenarioInput.h"
#include "ScreenSize.h"
#include "SqueezedControls.h"
#include "WindowManagerForTest.h"
#include "WindowModalSheet.h"
#include "TestScratch.h"

#include <gdk/gdk.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dataview.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/choicebk.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/weakref.h>
#include <wx/xrc/xmlres.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>

using ovtest::Fact;
using ovtest::ScriptedApp;

namespace {
const auto* const g_wm = ::testing::AddGlobalTestEnvironment(new ovtest::WindowManagerEnvironment);

// One dialog the walk opens: how the user's command opens it (given the window in use; none for
// a dialog the editor opens itself), the dialogs opened from it in turn, what happens once it is
// up, and how the user ends it (Cancel when not said).
struct Visit {
  using Action = std::function<void(wxWindow*)>;
  // A state of the dialog looked at after its pages (an input's page, a device chosen), named for
  // the screenshot.
  struct View {
    std::string name;
    Action show;
  };
  using Views = std::function<std::vector<View>(wxWindow*)>;
  // The field that must have the focus where the dialog puts it elsewhere than its first field on
  // purpose (the run dialog's participant, the start-up dialog's keys answer anywhere in it).
  using Field = std::function<wxWindow*(wxWindow*)>;
  // What the user does before the command (puts the focus where the command acts), true once done.
  using Ready = std::function<bool(wxWindow*)>;
  Visit(std::string n, Action o, std::vector<Visit> in = {}, Action up = {}, Action end = {}, Field f = {},
        Views v = {}, Ready r = {})
      : name(std::move(n)),
        open(std::move(o)),
        inside(std::move(in)),
        whenUp(std::move(up)),
        close(std::move(end)),
        field(std::move(f)),
        views(std::move(v)),
        ready(std::move(r)) {}
  std::string name;
  Action open;
  std::vector<Visit> inside;
  Action whenUp, close;
  Field field;
  Views views;
  Ready ready;
  std::string repeats;  // the visit this one opens again: it must open at the size that one closed with
};

// The visit once more, as the n-th opening of the same dialog.
Visit Again(const Visit& first, int n) {
  Visit again = first;
  again.name = first.name + "_" + std::to_string(n);
  again.repeats = first.name;
  return again;
}

std::string FileNamePart(const wxString& text) {
  std::string out;
  for (const char c : std::string(text.utf8_str())) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

wxFrame* FrameOf(wxDocument* doc) {
  wxView* view = doc ? doc->GetFirstView() : nullptr;
  return view ? dynamic_cast<wxFrame*>(view->GetFrame()) : nullptr;
}

Orvane::OVExperimentView* ViewOf(wxWindow* frame) {
  for (wxDocument* doc : wxTheApp ? static_cast<ScriptedApp*>(wxTheApp)->GetDocManager()->GetDocumentsVector()
                                  : wxDocVector())
    if (FrameOf(doc) == frame) return dynamic_cast<Orvane::OVExperimentView*>(doc->GetFirstView());
  return nullptr;
}

// A menu command as the menu sends it.
std::function<void(wxWindow*)> Command(int id) {
  return [id](wxWindow* owner) { owner->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, id)); };
}

// A button of the dialog pressed (found by its resource name or id).
std::function<void(wxWindow*)> Button(int id) {
  return [id](wxWindow* owner) {
    wxWindow* button = owner->FindWindow(id);
    if (!button) return;
    auto* click = new wxCommandEvent(wxEVT_BUTTON, id);
    click->SetEventObject(button);
    button->GetEventHandler()->QueueEvent(click);
  };
}

// A double click on the first row of the window's block, trial or event list.
std::function<void(wxWindow*)> EditFirstOf(int type) {
  return [type](wxWindow* owner) {
    Orvane::OVExperimentView* view = ViewOf(owner);
    Orvane::OVListCtrlBTE* list = view ? view->GetCanvas()->GetListOfType(type) : nullptr;
    if (!list || list->GetItemCount() == 0) return;
    list->DeselectAllItems();
    list->SetSelection(0);
    auto* activated = new wxListEvent(wxEVT_LIST_ITEM_ACTIVATED, list->GetId());
    activated->SetEventObject(list);
    activated->m_itemIndex = 0;
    list->GetEventHandler()->QueueEvent(activated);
  };
}

// The window's "One New ..." command; it acts on the list that has the focus (ListFocused).
std::function<void(wxWindow*)> NewOf() {
  return [](wxWindow* owner) { owner->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, ID_NEW_ONE_ITEM)); };
}

// The user's click into the block, trial or event list before a command for it: the window active
// with the focus in that list, held for a few ticks. The window takes the focus back into the list
// it had when it is activated again after a dialog, which may come late on a busy machine and
// would make another list the one the command acts on.
Visit::Ready ListFocused(int type) {
  return [type, held = 0](wxWindow* owner) mutable {
    Orvane::OVExperimentView* view = ViewOf(owner);
    Orvane::OVListCtrlBTE* list = view ? view->GetCanvas()->GetListOfType(type) : nullptr;
    if (!list) return true;
    auto* frame = wxDynamicCast(owner, wxTopLevelWindow);
    if (!frame || !frame->IsActive() || wxWindow::FindFocus() != list || view->GetActiveListType() != type) {
      held = 0;
      if (wxWindow::FindFocus() != list) list->SetFocus();
      return false;
    }
    return ++held >= 4;
  };
}

// The trial and event editors open with the focus in the element's name, at their top (another
// dialog has none: the walk then reports the focus elsewhere).
wxWindow* NameFieldOf(wxWindow* dialog) {
  if (auto* trial = dynamic_cast<Orvane::OVEditTrialDlg*>(dialog)) return trial->GetNameField();
  auto* event = dynamic_cast<Orvane::OVEditEventDlg*>(dialog);
  return event ? event->GetNameField() : nullptr;
}

// The event type chosen in the event editor's type menu, as the user chooses it.
std::function<void(wxWindow*)> ChooseType(const wxString& type) {
  return [type](wxWindow* dialog) {
    auto* types = wxDynamicCast(dialog->FindWindow(XRCID("ID_MN_EVENT_TYPE")), wxChoice);
    if (!types || !types->SetStringSelection(type)) {
      Fact("no event type " + type);
      return;
    }
    types->SetFocus();
    wxCommandEvent chosen(wxEVT_CHOICE, types->GetId());
    chosen.SetEventObject(types);
    chosen.SetInt(types->GetSelection());
    chosen.SetString(type);
    types->GetEventHandler()->ProcessEvent(chosen);
  };
}

// The type menu keeps the focus after the user chose from it.
wxWindow* TypeMenuOf(wxWindow* dialog) { return dialog->FindWindow(XRCID("ID_MN_EVENT_TYPE")); }

// A control of the shown event type's settings page.
wxWindow* OnTypePage(wxWindow* dialog, int id) {
  auto* editor = dynamic_cast<Orvane::OVEditEventDlg*>(dialog);
  Orvane::OVEditEventDlg::PlugInInfo* active = editor ? editor->ActivePlugInInfo() : nullptr;
  return active && active->panel ? active->panel->FindWindow(id) : nullptr;
}

void Choose(wxChoice* choice, int row) {
  choice->SetSelection(row);
  wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
  chosen.SetEventObject(choice);
  chosen.SetInt(row);
  chosen.SetString(choice->GetString(unsigned(row)));
  choice->GetEventHandler()->ProcessEvent(chosen);
}

// Every device the digital-output page offers, each chosen in turn.
std::vector<Visit::View> EveryOutputDevice(wxWindow* dialog) {
  std::vector<Visit::View> views;
  auto* devices = wxDynamicCast(OnTypePage(dialog, 10065 /* device */), wxChoice);
  if (!devices) {
    Fact("digital output page without a device choice");
    return views;
  }
  for (unsigned i = 0; i < devices->GetCount(); ++i)
    views.push_back({"device_" + FileNamePart(devices->GetString(i)), [i](wxWindow* d) {
                       if (auto* choice = wxDynamicCast(OnTypePage(d, 10065), wxChoice)) Choose(choice, int(i));
                     }});
  return views;
}

// Every input's page of Participant Input, as it shows unticked (its description) and ticked (its
// settings); then the row the dialog opened with.
std::vector<Visit::View> EveryInputPage(wxWindow* dialog) {
  std::vector<Visit::View> views;
  auto* inputs = dynamic_cast<Orvane::OVParticipantInputDlg*>(dialog);
  if (!inputs) return views;
  for (size_t i = 0; i < inputs->GetInputPlugIns().size(); ++i)
    for (const bool ticked : {false, true})
      views.push_back({FileNamePart(inputs->GetInputPlugIns()[i]->GetShortName()) + (ticked ? "_ticked" : "_unticked"),
                       [i, ticked](wxWindow* d) {
                         auto* dlg = static_cast<Orvane::OVParticipantInputDlg*>(d);
                         dlg->GetDevicesList()->SetSelection(int(i));
                         dlg->DoSelectDevice(int(i), ticked);
                       }});
  const int first = inputs->GetDevicesList()->GetSelection();
  if (first >= 0)
    views.push_back({"as_opened", [first](wxWindow* d) {
                       auto* dlg = static_cast<Orvane::OVParticipantInputDlg*>(d);
                       dlg->DoSelectDevice(int(first), dlg->GetDevicesList()->IsChecked(first));
                     }});
  return views;
}

// The element editors, each opened five times.
std::vector<Visit> ElementEditorVisits() {
  const std::vector<Visit> editors = {
      {"block_editor", EditFirstOf(Orvane::OVBlockType), {}},
      {"trial_editor", EditFirstOf(Orvane::OVTrialType), {}, {}, {}, NameFieldOf},
      {"event_editor", EditFirstOf(Orvane::OVEventType), {}, {}, {}, NameFieldOf},
      // A new event is named first; its type follows on the first page.
      {"new_event_editor", NewOf(), {}, {}, {}, NameFieldOf, {}, ListFocused(Orvane::OVEventType)},
  };
  std::vector<Visit> visits;
  for (int n = 1; n <= 5; ++n)
    for (const Visit& editor : editors) visits.push_back(n == 1 ? editor : Again(editor, n));
  return visits;
}

std::vector<Visit> ExperimentWindowVisits() {
  const int newButton = XRCID("ID_NEW");
  std::vector<Visit> visits = ElementEditorVisits();
  const std::vector<Visit> others = {
      {"digital_output_event", NewOf(), {}, ChooseType("Digital Output"), {}, TypeMenuOf, EveryOutputDevice,
       ListFocused(Orvane::OVEventType)},
      {"self_paced_reading_event",
       NewOf(),
       {{"self_paced_reading_settings", [](wxWindow* editor) {
           if (wxWindow* settings = OnTypePage(editor, 10020 /* "Settings..." */)) {
             auto* click = new wxCommandEvent(wxEVT_BUTTON, settings->GetId());
             click->SetEventObject(settings);
             settings->GetEventHandler()->QueueEvent(click);
           }
         }}},
       ChooseType("Self Paced Reading"),
       {},
       TypeMenuOf,
       {},
       ListFocused(Orvane::OVEventType)},
      {"tag_sets", Command(ID_TAG_SETS), {{"tag_set_editor", Button(newButton), {}}}},
      {"participant_input", Command(ID_PARTICIPANT_INPUT), {}, {}, {}, {}, EveryInputPage},
      {"participant_groups", Command(ID_PARTICIPANT_GROUPS), {{"participant_group_editor", Button(newButton), {}}}},
      {"parameters", Command(ID_PARAMETERS), {}},
      {"trial_levels", Command(ID_TRIAL_LEVELS), {{"trial_level_editor", Button(10045 /* Create... */), {}}}},
      {"stimulus_lists", Command(ID_STIMULUS_LISTS), {}},
      {"options", Command(ID_EXPERIMENT_OPTIONS), {}},
      {"about_experiment", Command(ID_ABOUT_EXPERIMENT), {}},
      {"run_dialog", Command(ID_RUN_EXPERIMENT), {}, {}, {},
       [](wxWindow* dialog) { return dialog->FindWindow(Orvane::OVRunDlg::ID_PARTICIPANT); }},
      {"lock_question",
       [](wxWindow* owner) {
         auto* lock = new wxCommandEvent(wxEVT_MENU, ID_LOCK_EXPERIMENT);
         lock->SetInt(1);  // the menu item ticked
         owner->GetEventHandler()->QueueEvent(lock);
       }},
      // The version check fails with a long reason, as it does on a computer without a name server.
      {"about_box", Command(wxID_ABOUT), {},
       [](wxWindow*) {
         if (auto* app = dynamic_cast<ScriptedApp*>(wxTheApp))
           app->GetMainFrame()->VersionCheckCallback(
               false, "Could not find the server update.orvane.example: Host not found (authoritative), the name "
                      "server of this network does not know it");
       }},
  };
  visits.insert(visits.end(), others.begin(), others.end());
  return visits;
}

// Every visit's name, nested ones included.
void Names(const std::vector<Visit>& visits, std::vector<std::string>& out) {
  for (const Visit& v : visits) {
    out.push_back(v.name);
    Names(v.inside, out);
  }
}

bool Inside(const wxWindow* w, const wxWindow* top) {
  for (; w; w = w->GetParent())
    if (w == top) return true;
  return false;
}

// The first control a user types or chooses in, in tab order: shown, enabled, on the page shown.
wxWindow* FirstField(wxWindow* w) {
  for (wxWindow* c : w->GetChildren()) {
    if (c->IsTopLevel() || !c->IsShown() || !c->IsEnabled()) continue;
    auto* text = wxDynamicCast(c, wxTextCtrl);
    if ((text && text->IsEditable()) || wxDynamicCast(c, wxSpinCtrl) || wxDynamicCast(c, wxSpinCtrlDouble) ||
        wxDynamicCast(c, wxComboBox) || wxDynamicCast(c, wxChoice) || wxDynamicCast(c, wxListCtrl) ||
        wxDynamicCast(c, wxListBox) || wxDynamicCast(c, wxCheckBox) || wxDynamicCast(c, wxRadioButton) ||
        wxDynamicCast(c, wxDataViewCtrl) || wxDynamicCast(c, wxGrid))
      return c;
    if (wxWindow* inner = FirstField(c)) return inner;
  }
  return nullptr;
}

// The dialog's pages: the book whose tabs the user clicks, else one switched by another control
// (a tree of pages).
wxBookCtrlBase* BookOf(wxWindow* w, bool withTabs) {
  for (wxWindow* c : w->GetChildren()) {
    if (c->IsTopLevel() || !c->IsShown()) continue;
    if (auto* book = wxDynamicCast(c, wxBookCtrlBase); book && book->GetPageCount() > 1 && book->IsShownOnScreen()) {
      auto* choices = wxDynamicCast(book, wxChoicebook);
      wxWindow* chooser = choices ? choices->GetChoiceCtrl() : nullptr;
      if (!withTabs || !choices || (chooser && chooser->IsShown() && chooser->GetSize().y > 1)) return book;
    }
    if (wxBookCtrlBase* inner = BookOf(c, withTabs)) return inner;
  }
  return nullptr;
}

wxBookCtrlBase* BookOf(wxWindow* dialog) {
  wxBookCtrlBase* book = BookOf(dialog, true);
  return book ? book : BookOf(dialog, false);
}

// What is on the screen around the window, window-manager frame included.
void ShootWithFrame(wxWindow* window, const std::string& name) {
  const wxRect r = window->GetScreenRect().Inflate(8, 40);
  const int x = std::max(0, r.x), y = std::max(0, r.y);
  if (GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, r.GetRight() - x,
                                                    r.GetBottom() - y)) {
    gdk_pixbuf_save(shot, ovtest::ScreenshotPath(name + ".png").c_str(), "png", nullptr, nullptr);
    g_object_unref(shot);
  }
}

std::string ScreenName() {
  const ovtest::ScreenSize s = ovtest::TestScreen();
  return std::to_string(s.width) + "x" + std::to_string(s.height);
}

// Opens the visits one after another from the script's timer: each tick does one small step, so
// the modal loops of the dialogs keep running the script.
class Walk {
 public:
  Walk(std::vector<Visit> visits, wxWindow* window) : m_visits(std::move(visits)), m_window(window) {}

  bool Tick() {
    switch (m_state) {
      case State::Next:
        return Next();
      case State::Ready:
        Ready();
        return false;
      case State::Opening:
        Opening();
        return false;
      case State::Looking:
        Looking();
        return false;
      case State::Closing:
        if (!m_stack.back().dialog || !m_stack.back().dialog->IsShown()) {
          m_stack.pop_back();
          m_state = State::Next;
        }
        return false;
    }
    return false;
  }

 private:
  enum class State { Next, Ready, Opening, Looking, Closing };
  struct Open {
    const Visit* visit;
    wxWeakRef<wxTopLevelWindow> dialog;
    wxWindow* owner;
    size_t next = 0;
  };

  bool Next() {
    const Visit* visit = nullptr;
    wxWindow* owner = m_window;
    if (!m_stack.empty()) {
      Open& top = m_stack.back();
      if (top.dialog && top.next < top.visit->inside.size()) {
        visit = &top.visit->inside[top.next++];
        owner = top.dialog;
      } else {
        if (top.dialog) m_closedSize[SizeKey(*top.visit)] = top.dialog->GetSize();
        if (top.visit->close && top.dialog)
          top.visit->close(top.dialog);
        else
          Close(top.dialog);
        m_state = State::Closing;
        return false;
      }
    } else if (m_index < m_visits.size()) {
      if (m_index == 0)
        for (wxWindow* w : wxTopLevelWindows)
          if (w->IsShown()) m_before.insert(w);
      visit = &m_visits[m_index++];
    } else {
      return true;
    }
    m_pending = Open{visit, nullptr, owner};
    m_ticks = 0;
    m_state = State::Ready;
    return false;
  }

  // Waits for what the user does before the command (20 s at most), then gives the command.
  void Ready() {
    const Visit* visit = m_pending.visit;
    if (visit->ready && !visit->ready(m_pending.owner)) {
      if (++m_ticks < 400) return;
      Fact(visit->name + ": not ready for its command");
    }
    // A dialog of the owner's own is never taken as known: a window that asks on its own (the
    // input sheet on its view's first idle) may have shown it before this tick.
    m_known.clear();
    for (wxWindow* w : wxTopLevelWindows)
      if (w->IsShown() && visit->open && !(wxDynamicCast(w, wxDialog) && w->GetParent() == m_pending.owner))
        m_known.insert(w);
    m_ticks = 0;
    m_state = State::Opening;
    if (visit->open) visit->open(m_pending.owner);
  }

  void Opening() {
    ++m_ticks;
    if (!m_pending.dialog)
      for (wxWindow* w : wxTopLevelWindows)
        if (auto* top = wxDynamicCast(w, wxTopLevelWindow);
            top && top->IsShown() && !m_known.count(w) && (m_pending.visit->open || wxDynamicCast(w, wxDialog)))
          m_pending.dialog = top;
    if (!m_pending.dialog) {
      if (m_ticks > 400) {  // 20 s
        Fact(m_pending.visit->name + ": did not open");
        m_state = State::Next;
      }
      return;
    }
    // The window manager maps the dialog and hands it the focus in its own time.
    const bool focused = Inside(wxWindow::FindFocus(), m_pending.dialog);
    if ((!m_pending.dialog->IsActive() || !focused) && m_ticks < 300) return;
    m_stack.push_back(m_pending);
    if (m_pending.visit->whenUp) m_pending.visit->whenUp(m_pending.dialog);
    m_page = 0;
    m_ticks = 0;
    m_focusWaits = 0;
    m_state = State::Looking;
  }

  // Settles, then looks at each page of the dialog's notebook in turn (the first as it opened),
  // then at each of its views.
  void Looking() {
    if (++m_ticks < 6) return;
    m_ticks = 0;
    Open& open = m_stack.back();
    wxTopLevelWindow* dialog = open.dialog;
    if (!dialog) {
      m_state = State::Closing;
      return;
    }
    const bool opening = m_page == 0 && !m_viewing;
    // A window manager may activate the owner once more just after the dialog came up; the
    // dialog must win the focus back (5 s at most).
    if (opening && !FocusInFirstField(open) && ++m_focusWaits < 100) return;
    // Looked at once its layout has settled: a busy machine lays a page out late (6 s at most).
    const std::string faults = ovtest::LayoutFaults(dialog) + ovtest::CrowdedFrames(dialog);
    if (!faults.empty() && ++m_layoutWaits < 20) return;
    m_layoutWaits = 0;
    if (opening) LookAtOpening(open);
    const std::string page = m_viewing      ? "_" + m_views[m_view - 1].name
                             : m_page == 0 ? ""
                                           : "_page" + std::to_string(m_page);
    Fact(open.visit->name + page + ": faults [" + faults + "]");
    // Choosing a page keeps the dialog where and as large as it opened.
    const wxRect r = dialog->GetScreenRect();
    if (!m_viewing && m_page == 0) m_openedRect = r;
    if (!m_viewing && m_page > 0)
      Fact(wxString::Format("%s%s: keeps its size and place %d (%dx%d at (%d,%d), opened %dx%d at (%d,%d))",
                            open.visit->name, page, r == m_openedRect, r.width, r.height, r.x, r.y,
                            m_openedRect.width, m_openedRect.height, m_openedRect.x, m_openedRect.y));
    Fact(open.visit->name + page + ": windows not asked for [" + NotAskedFor() + "]");
    ShootWithFrame(dialog, "walk_" + ScreenName() + "_" + open.visit->name + page);
    if (!m_viewing) {
      wxBookCtrlBase* book = BookOf(dialog);
      if (book && m_page + 1 < book->GetPageCount()) {
        if (m_page == 0) m_firstPage = book->GetSelection();
        ++m_page;
        // Every page but the one it opened with, in order.
        book->SetSelection(m_page <= size_t(m_firstPage) ? m_page - 1 : m_page);
        return;
      }
      if (book && m_page > 0) book->SetSelection(m_firstPage);
      if (open.visit->views) {
        m_views = open.visit->views(dialog);
        m_view = 0;
        m_viewing = true;
      }
    }
    if (m_viewing && m_view < m_views.size()) {
      m_views[m_view++].show(dialog);
      return;
    }
    m_viewing = false;
    m_views.clear();
    m_state = State::Next;
  }

  static std::string SizeKey(const Visit& visit) { return visit.repeats.empty() ? visit.name : visit.repeats; }

  // Shown windows that were not there when the walk began and are none of the dialogs it opened.
  std::string NotAskedFor() const {
    std::string titles;
    for (wxWindow* w : wxTopLevelWindows) {
      if (!w->IsShown() || m_before.count(w)) continue;
      bool opened = false;
      for (const Open& o : m_stack) opened = opened || o.dialog == w;
      if (!opened) titles += (titles.empty() ? "" : ", ") + std::string(ovtest::Named(w).utf8_str());
    }
    return titles;
  }

  static wxWindow* ExpectedFocus(const Open& open) {
    return open.visit->field ? open.visit->field(open.dialog) : FirstField(open.dialog);
  }

  static bool FocusInFirstField(const Open& open) {
    wxWindow* first = ExpectedFocus(open);
    return Inside(wxWindow::FindFocus(), first ? first : static_cast<wxWindow*>(open.dialog));
  }

  void LookAtOpening(const Open& open) const {
    wxTopLevelWindow* dialog = open.dialog;
    const std::string& name = open.visit->name;
    const wxRect r = dialog->GetScreenRect();
    const wxPoint middle(r.x + r.width / 2, r.y + r.height / 2);
    // A dialog without a window in use (the start-up dialog) opens in the middle of the screen.
    const wxRect screen = wxDisplay(0u).GetClientArea();
    const wxRect over = open.owner ? open.owner->GetScreenRect() : screen;
    Fact(wxString::Format("%s: over its window %d (%d,%d %dx%d over %d,%d %dx%d)", name, over.Contains(middle), r.x,
                          r.y, r.width, r.height, over.x, over.y, over.width, over.height));
    Fact(wxString::Format("%s: on the screen %d", name, screen.Contains(r)));
    if (const auto closed = m_closedSize.find(SizeKey(*open.visit)); closed != m_closedSize.end())
      Fact(wxString::Format("%s: opens at the size it closed with %d (%dx%d, closed %dx%d)", name,
                            r.GetSize() == closed->second, r.width, r.height, closed->second.x, closed->second.y));
    wxWindow* focus = wxWindow::FindFocus();
    wxWindow* first = ExpectedFocus(open);
    const bool inFirst = FocusInFirstField(open);
    Fact(wxString::Format("%s: focus in its first field %d (focus %s, first %s, active %d)", name, inFirst,
                          focus ? ovtest::Named(focus) : wxString("none"),
                          first ? ovtest::Named(first) : wxString("none"), dialog->IsActive()));
  }

  void Close(wxTopLevelWindow* window) {
    auto* dialog = wxDynamicCast(window, wxDialog);
    if (dialog && (dialog->IsModal() || Tavrel::IsOpenAsSheet(dialog)))
      Tavrel::EndSheetOrModal(dialog, wxID_CANCEL);
    else if (window)
      window->Close();
  }

  std::vector<Visit> m_visits;
  wxWindow* m_window;
  size_t m_index = 0;
  std::vector<Open> m_stack;
  Open m_pending{nullptr, nullptr, nullptr};
  std::set<wxWindow*> m_known;
  State m_state = State::Next;
  int m_ticks = 0;
  size_t m_page = 0;
  int m_firstPage = 0;
  int m_focusWaits = 0;
  int m_layoutWaits = 0;
  std::vector<Visit::View> m_views;
  size_t m_view = 0;
  bool m_viewing = false;
  std::map<std::string, wxSize> m_closedSize;
  std::set<wxWindow*> m_before;
  wxRect m_openedRect;
};

Walk* g_walk = nullptr;
wxDocument* g_demo = nullptr;

template <class D>
D* Shown() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<D*>(w); d && d->IsShown()) return d;
  return nullptr;
}

}  // namespace

TEST(DialogWalk, EveryDialogOpensWholeOverTheWindowInUseWithTheFocusInItsFirstField) {
  const std::string folder = ovtest::TestFolder("dialog_walk_" + ScreenName());
  for (const auto& entry : std::filesystem::directory_iterator(std::string(std::getenv("OV_SOURCE_DIR")) + "/examples/demo"))
    std::filesystem::copy_file(entry.path(), folder + "/" + entry.path().filename().string());

  ovtest::Scenario s;
  s.timeoutSeconds = 600;
  s.steps = {
      // Started without files: the start-up dialog, then the input sheet of the new experiment.
      [](ScriptedApp&) {
        static Walk* startUp = nullptr;
        // Ended with "n": a new experiment, which asks for its input in a sheet.
        if (!startUp)
          startUp = new Walk({{"start_up_dialog", {}, {}, {},
                               [](wxWindow* dialog) {
                                 wxCommandEvent n(wxEVT_MENU, ExperimentSelectLaunchDialog::ID_START_NEW);
                                 dialog->GetEventHandler()->ProcessEvent(n);
                               },
                               [](wxWindow* dialog) { return dialog; }}},
                             nullptr);
        return startUp->Tick();
      },
      // Another new experiment, without an input: its window asks for one. The first one's sheet
      // is waited for (20 s at most), so that the walk never takes it for the new window's.
      [](ScriptedApp& app) {
        static int ticks = 0;
        const wxDocVector docs = app.GetDocManager()->GetDocumentsVector();
        if (docs.size() != 1) return false;
        bool asked = false;
        for (wxWindow* w : wxTopLevelWindows)
          asked |= w->IsShown() && wxDynamicCast(w, wxDialog) && w->GetParent() == FrameOf(docs.front());
        if (!asked && ++ticks < 400) return false;
        app.GetDocManager()->CreateDocument(wxEmptyString, wxDOC_NEW);
        return true;
      },
      [](ScriptedApp& app) {
        static Walk* sheet = nullptr;
        if (!sheet) {
          if (app.GetDocManager()->GetDocumentsVector().empty()) return false;
          wxFrame* frame = FrameOf(app.GetDocManager()->GetDocumentsVector().back());
          if (!frame) return false;
          sheet = new Walk({{"input_sheet", [](wxWindow*) {}, {}}}, frame);
        }
        return sheet->Tick();
      },
      [](ScriptedApp& app) {
        const wxDocVector untitled = app.GetDocManager()->GetDocumentsVector();
        g_demo = app.GetDocManager()->CreateDocument(std::string(std::getenv("HOME")) + "/Demo.ov5", wxDOC_SILENT);
        for (wxDocument* doc : untitled) {
          doc->Modify(false);
          FrameOf(doc)->Close();
        }
        return true;
      },
      [](ScriptedApp&) {
        static int ticks = 0;
        wxFrame* frame = FrameOf(g_demo);
        return (frame && frame->IsActive() && ++ticks > 6) || ++ticks > 300;
      },
      // A recent file with a long name: its File menu entry gives up its middle, the help has it all.
      [](ScriptedApp& app) {
        const wxString path = std::string(std::getenv("HOME")) + "/" + std::string(150, 'n') + "-end.ov5";
        app.GetDocManager()->AddFileToHistory(path);
        wxMenuItem* item = FrameOf(g_demo)->GetMenuBar()->FindItem(app.GetDocManager()->GetFileHistory()->GetBaseId());
        Fact(wxString::Format("recent entry %zu long, ends %s, help whole %d", item->GetItemLabelText().length(),
                              item->GetItemLabelText().Right(8), item->GetHelp() == path));
        return true;
      },
      [](ScriptedApp&) {
        if (!g_walk) g_walk = new Walk(ExperimentWindowVisits(), FrameOf(g_demo));
        return g_walk->Tick();
      },
      [](ScriptedApp& app) {
        for (wxDocument* doc : app.GetDocManager()->GetDocumentsVector()) doc->Modify(false);
        return ovtest::CloseAllDocumentWindows(app);
      },
  };
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");

  const auto log = ovtest::ReadLines(folder + "/log.txt");
  EXPECT_NE(ovtest::Find(log, "FACT recent entry 61 long, ends -end.ov5, help whole 1"), -1);
  std::vector<std::string> names = {"start_up_dialog", "input_sheet"};
  Names(ExperimentWindowVisits(), names);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ovtest::Find(log, "FACT " + name + ": did not open"), -1);
    for (const char* fact : {": over its window 1", ": on the screen 1", ": focus in its first field 1"}) {
      const int at = ovtest::Find(log, "FACT " + name + fact);
      if (at < 0) {
        const int seen = ovtest::Find(log, "FACT " + name + std::string(fact).substr(0, 10));
        ADD_FAILURE() << "missing" << fact << (seen >= 0 ? " — " + log[seen] : "");
      }
    }
    if (name.size() > 2 && name[name.size() - 2] == '_' && std::isdigit(static_cast<unsigned char>(name.back()))) {
      EXPECT_NE(ovtest::Find(log, "FACT " + name + ": opens at the size it closed with 1"), -1)
          << log[std::max(0, ovtest::Find(log, "FACT " + name + ": opens at the size"))];
    }
  }
  for (const char* fact : {"FACT no event type", "FACT digital output page without", ": not ready for its command"})
    EXPECT_EQ(ovtest::Find(log, fact), -1) << fact;
  // Every page and view shown has no faults and nothing over it that the user did not ask for.
  for (const auto& line : log) {
    if (line.find(": faults [") != std::string::npos) {
      EXPECT_NE(line.find("faults []"), std::string::npos) << line;
    }
    if (line.find(": keeps its size and place ") != std::string::npos) {
      EXPECT_NE(line.find(": keeps its size and place 1"), std::string::npos) << line;
    }
    if (line.find(": windows not asked for [") != std::string::npos) {
      EXPECT_NE(line.find("not asked for []"), std::string::npos) << line;
    }
  }
  EXPECT_NE(ovtest::Find(log, "FACT participant_input_"), -1) << "no input page was looked at";
  EXPECT_NE(ovtest::Find(log, "FACT digital_output_event_device_"), -1) << "no output device was chosen";
  // Nothing went wrong on the way: no error or warning was shown to the user.
  for (const auto& line : log)
    if (line.rfind("1 ", 0) == 0 || line.rfind("2 ", 0) == 0) {
      ADD_FAILURE() << line;
    }
}
