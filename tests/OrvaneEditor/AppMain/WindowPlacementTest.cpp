// Where the editor's windows land under a window manager, measured on the X server: experiment
// windows opened together step 25 px from where the window manager really put the one before,
// the last one named is in front with the focus, two files of one name get titles that tell
// them apart, event editors open over the window in use at one size whichever event is opened,
// the start-up dialog has a title and answers Escape and Ctrl+Q, and a tool tip never stays over
// the dialog its click opened.
#include "AppScenario.h"
#include "ExperimentCanvas.h"
#include "MainMenuCommandIds.h"
#include "OVEditEventDlg.h"
#include "OVExperimentView.h"
#include "OVListCtrlBTE.h"
#include "ScenarioInput.h"
#include "WindowManagerForTest.h"
#include "WindowModalSheet.h"

#include <gdk/gdk.h>
#include <gtk/gtk.h>
#include <wx/docview.h>
#include <wx/notebook.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <chrono>
#include <filesystem>
#include <optional>

constexpr auto FrameOf = &ovtest::DocumentFrameOf;
using ovtest::Fact;
using ovtest::Find;
using ovtest::ScriptedApp;
using ovtest::ToolCentre;

namespace {
const auto* const g_wm = ::testing::AddGlobalTestEnvironment(new ovtest::WindowManagerEnvironment);

// The window's frame as the X server shows it, the window manager's decoration included; none
// until the window is on the screen.
std::optional<wxRect> OnScreen(wxWindow* window) {
  GtkWidget* widget = window ? static_cast<GtkWidget*>(window->GetHandle()) : nullptr;
  GdkWindow* gdk = widget ? gtk_widget_get_window(widget) : nullptr;
  if (!gdk || !gdk_window_is_viewable(gdk)) return std::nullopt;
  GdkRectangle r{};
  gdk_window_get_frame_extents(gdk, &r);
  return wxRect(r.x, r.y, r.width, r.height);
}

// A condition met, or given up on after a generous time (a busy window manager is slow); the
// facts written afterwards say which.
ScriptedApp::Step Until(std::function<bool(ScriptedApp&)> done, int seconds = 20) {
  auto deadline = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
  return [done, seconds, deadline](ScriptedApp& app) {
    if (!*deadline) *deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    return done(app) || std::chrono::steady_clock::now() > **deadline;
  };
}

ScriptedApp::Step Do(std::function<void(ScriptedApp&)> act) {
  return [act](ScriptedApp& app) {
    act(app);
    return true;
  };
}

bool AllPlacedAndLastActive(ScriptedApp& app) {
  const auto docs = app.GetDocManager()->GetDocumentsVector();
  for (wxDocument* doc : docs)
    if (!OnScreen(FrameOf(doc))) return false;
  return !docs.empty() && FrameOf(docs.back())->IsActive();
}

// A condition that has held, without a break, for the given time: windows mapped together are
// focused one after another by the window manager, so one look may catch the focus on its way.
std::function<bool(ScriptedApp&)> HeldFor(std::function<bool(ScriptedApp&)> condition, int ms) {
  auto since = std::make_shared<std::optional<std::chrono::steady_clock::time_point>>();
  return [condition, ms, since](ScriptedApp& app) {
    if (!condition(app)) {
      since->reset();
      return false;
    }
    const auto now = std::chrono::steady_clock::now();
    if (!*since) *since = now;
    return now - **since >= std::chrono::milliseconds(ms);
  };
}

wxString Step(const wxRect& from, const wxRect& to) {
  return wxString::Format("%d,%d", to.x - from.x, to.y - from.y);
}

// The toolkit's tool tip windows now on the screen.
bool ToolTipShown() {
  bool shown = false;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next) {
    GtkWindow* w = GTK_WINDOW(l->data);
    shown = shown || (gtk_widget_get_mapped(GTK_WIDGET(w)) &&
                      gtk_window_get_type_hint(w) == GDK_WINDOW_TYPE_HINT_TOOLTIP);
  }
  g_list_free(all);
  return shown;
}

wxWeakRef<Orvane::OVEditEventDlg> g_editor;
wxDocument* g_added = nullptr;
wxPoint g_corner;

bool EditorActive(ScriptedApp&) {
  g_editor = nullptr;
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = dynamic_cast<Orvane::OVEditEventDlg*>(w); d && d->IsModal() && d->IsShownOnScreen()) g_editor = d;
  return g_editor && g_editor->IsActive() && OnScreen(g_editor);
}

bool EditorGone(ScriptedApp&) {
  for (wxWindow* w : wxTopLevelWindows)
    if (dynamic_cast<Orvane::OVEditEventDlg*>(w)) return false;
  return true;
}

// Where the event editor is, told against the experiment window under it.
void ReportEditorPlace(ScriptedApp& app, const char* which) {
  if (!g_editor) return;
  const auto frame = OnScreen(FrameOf(app.GetDocManager()->GetDocumentsVector().front()));
  const auto editor = OnScreen(g_editor);
  if (!frame || !editor) return;
  const wxPoint centre(editor->x + editor->width / 2, editor->y + editor->height / 2);
  wxLogMessage("%s editor at %d,%d %dx%d, window at %d,%d %dx%d", which, editor->x, editor->y, editor->width,
               editor->height, frame->x, frame->y, frame->width, frame->height);
  Fact(wxString::Format("%s editor over the window %d, at the screen's corner %d", which, frame->Contains(centre),
                        editor->x <= 0 && editor->y <= 0));
}

// A click into the events list makes it the one the New tool and Ctrl+N act on.
void ClickIntoEvents(ScriptedApp& app) {
  auto* view = dynamic_cast<Orvane::OVExperimentView*>(app.GetDocManager()->GetDocumentsVector().front()->GetFirstView());
  const wxRect r = view->GetCanvas()->GetEventsList()->GetScreenRect();
  wxUIActionSimulator sim;
  sim.MouseMove(r.x + r.width / 2, r.y + r.height - 10);
  sim.MouseClick();
}

std::string CopyDemo(const std::string& folder, const std::string& name) {
  const char* source = std::getenv("OV_SOURCE_DIR");
  std::filesystem::create_directories(std::filesystem::path(folder + "/" + name).parent_path());
  std::filesystem::copy_file(std::string(source) + "/examples/demo/Demo.ov5", folder + "/" + name);
  return folder + "/" + name;
}
}  // namespace

TEST(WindowPlacement, FilesOpenedTogetherStepFromWhereTheWindowManagerPutEachAndTheLastHasTheFocus) {
  const std::string folder = ovtest::TestFolder("window_placement");
  ovtest::Scenario s;
  s.timeoutSeconds = 90;
  // The folder is the home of the editor's run: its titles show it as "~".
  s.args = {CopyDemo(folder, "a/Demo.ov5"), CopyDemo(folder, "b/Demo.ov5"), CopyDemo(folder, "Third.ov5")};
  s.steps = {
      [](ScriptedApp& app) { return app.GetDocManager()->GetDocumentsVector().size() == 3; },
      Until(HeldFor(AllPlacedAndLastActive, 1500)),
      Do([](ScriptedApp& app) {
        const auto docs = app.GetDocManager()->GetDocumentsVector();
        std::vector<wxRect> at;
        for (wxDocument* doc : docs) at.push_back(OnScreen(FrameOf(doc)).value_or(wxRect()));
        Fact("steps " + Step(at[0], at[1]) + " " + Step(at[1], at[2]));
        for (wxDocument* doc : docs) Fact("title " + FrameOf(doc)->GetTitle());
        Fact(wxString::Format("last active %d", FrameOf(docs[2])->IsActive()));
        // The user moves the last window; the next one steps from where it now is.
        FrameOf(docs[2])->Move(400, 300);
      }),
      Until([](ScriptedApp& app) {
        const auto at = OnScreen(FrameOf(app.GetDocManager()->GetDocumentsVector()[2]));
        return at && at->GetPosition() == wxPoint(400, 300);
      }),
      Do([](ScriptedApp& app) { g_added = app.GetDocManager()->CreateDocument(CopyDemo(wxGetHomeDir().ToStdString(), "Fourth.ov5"), wxDOC_SILENT); }),
      Until(HeldFor(AllPlacedAndLastActive, 1500)),
      Do([](ScriptedApp& app) {
        const auto docs = app.GetDocManager()->GetDocumentsVector();
        Fact("step from the moved window " +
             Step(OnScreen(FrameOf(docs[2])).value_or(wxRect()), OnScreen(FrameOf(g_added)).value_or(wxRect())));
        Fact(wxString::Format("added active %d", FrameOf(g_added)->IsActive()));
        // Closing one of the two "Demo.ov5" leaves the other's title plain again.
        app.GetDocManager()->CloseDocument(docs[1], true);
      }),
      ovtest::Settled,
      Do([](ScriptedApp& app) {
        Fact("title after closing its namesake " + FrameOf(app.GetDocManager()->GetDocumentsVector()[0])->GetTitle());
        for (wxDocument* doc : app.GetDocManager()->GetDocumentsVector()) doc->Modify(false);
      }),
      Until([](ScriptedApp&) { return g_added && FrameOf(g_added)->IsActive(); }),
      // Ctrl+Q through the X server quits from an experiment window.
      Do([](ScriptedApp&) { wxUIActionSimulator().Char('q', wxMOD_CONTROL); }),
      [](ScriptedApp&) { return false; },
  };
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "") << "Ctrl+Q ends the program";

  const auto log = ovtest::ReadLines(folder + "/log.txt");
  const std::string dash = "\xE2\x80\x94";
  for (const std::string& fact : std::vector<std::string>{"FACT steps 25,25 25,25", "FACT title Demo.ov5 " + dash + " ~/a", "FACT title Demo.ov5 " + dash + " ~/b",
        "FACT title Third.ov5", "FACT last active 1", "FACT step from the moved window 25,25", "FACT added active 1",
        "FACT title after closing its namesake Demo.ov5"})
    EXPECT_NE(Find(log, fact), -1) << "missing: " << fact;
  EXPECT_EQ(Find(log, "FACT title after closing its namesake Demo.ov5 "), -1) << "no folder once the name is unique";
}

TEST(WindowPlacement, EventEditorsOpenOverTheWindowInUseAndNoToolTipStaysOverThem) {
  const std::string folder = ovtest::TestFolder("window_placement_editor");
  ovtest::Scenario s;
  s.timeoutSeconds = 90;
  s.args = {CopyDemo(folder, "Demo.ov5")};
  s.steps = {
      [](ScriptedApp& app) { return app.GetDocManager()->GetDocumentsVector().size() == 1; },
      Until(HeldFor(AllPlacedAndLastActive, 1500)),
      Do(ClickIntoEvents),
      ovtest::Settled,
      // The pointer rests on the New tool until its tip shows; the click then opens the editor.
      Do([](ScriptedApp& app) {
        wxToolBar* bar = FrameOf(app.GetDocManager()->GetDocumentsVector().front())->GetToolBar();
        const wxPoint at = ToolCentre(bar, ID_TOOL_NEW_ITEM);
        wxUIActionSimulator().MouseMove(at);
      }),
      Until([](ScriptedApp&) { return ToolTipShown(); }),
      Do([](ScriptedApp&) {
        Fact(wxString::Format("tip shown before the click %d", ToolTipShown()));
        wxUIActionSimulator().MouseClick();
      }),
      Until(EditorActive),
      // The tip may come back only after the toolkit's delay: watch for a while.
      [](ScriptedApp&) {
        static int ticks = 0;
        static bool seen = false;
        seen = seen || ToolTipShown();
        if (++ticks < 60) return false;
        Fact(wxString::Format("tip over the editor %d", seen));
        return true;
      },
      Do([](ScriptedApp& app) {
        ReportEditorPlace(app, "first");
        if (g_editor) g_editor->EndModal(wxID_CANCEL);
      }),
      Until(EditorGone),
      // The window moves to the screen's top right corner, away from where the editor was; the next
      // editor follows it there.
      Do([](ScriptedApp& app) {
        wxFrame* frame = FrameOf(app.GetDocManager()->GetDocumentsVector().front());
        g_corner = wxPoint(wxGetClientDisplayRect().GetRight() - frame->GetSize().x - 20, 10);
        frame->Move(g_corner);
      }),
      Until([](ScriptedApp& app) {
        const auto at = OnScreen(FrameOf(app.GetDocManager()->GetDocumentsVector().front()));
        return at && at->GetPosition() == g_corner &&
               FrameOf(app.GetDocManager()->GetDocumentsVector().front())->IsActive();
      }),
      Do(ClickIntoEvents),
      ovtest::Settled,
      Do([](ScriptedApp&) { wxUIActionSimulator().Char('n', wxMOD_CONTROL); }),
      Until(EditorActive),
      Do([](ScriptedApp& app) {
        ReportEditorPlace(app, "second");
        if (g_editor) g_editor->EndModal(wxID_CANCEL);
      }),
      Until(EditorGone),
      Do([](ScriptedApp& app) {
        for (wxDocument* doc : app.GetDocManager()->GetDocumentsVector()) doc->Modify(false);
      }),
      ovtest::CloseAllDocumentWindows,
  };
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");

  const auto log = ovtest::ReadLines(folder + "/log.txt");
  for (const char* fact : {"FACT tip shown before the click 1", "FACT tip over the editor 0",
                           "FACT first editor over the window 1, at the screen's corner 0",
                           "FACT second editor over the window 1, at the screen's corner 0"})
    EXPECT_NE(Find(log, fact), -1) << "missing: " << fact;
}

// Different events opened one after another by double clicks, each editor left on another tab
// and closed with Cancel or with OK, by clicks on the tab and the button: under the window manager
// each opens as large as the first and inside the screen, whatever was opened or shown before it
// (the program remembers an editor's place and size, and the page it was closed on).
TEST(WindowPlacement, EventEditorsOfDifferentEventsKeepTheirSizeInsideTheScreen) {
  struct Case {
    const char* name;
    int button;
  };
  for (const Case& c : {Case{"cancel", wxID_CANCEL}, Case{"ok", wxID_OK}}) {
    SCOPED_TRACE(c.name);
    const std::string folder = ovtest::TestFolder(std::string("window_placement_events_") + c.name);
    ovtest::Scenario s;
    s.timeoutSeconds = 150;
    s.args = {CopyDemo(folder, "Demo.ov5")};
    s.steps = {[](ScriptedApp& app) { return app.GetDocManager()->GetDocumentsVector().size() == 1; },
               Until(HeldFor(AllPlacedAndLastActive, 1500)), ovtest::Settled};
    constexpr int kOpenings = 8;
    for (int opening = 0; opening < kOpenings; ++opening) {
      s.steps.insert(s.steps.end(), {
          Do([opening](ScriptedApp& app) {
            auto* view = dynamic_cast<Orvane::OVExperimentView*>(
                app.GetDocManager()->GetDocumentsVector().front()->GetFirstView());
            Orvane::OVListCtrlBTE* events = view->GetCanvas()->GetEventsList();
            wxRect r;
            events->GetItemRect(opening % events->GetItemCount(), r);
            wxUIActionSimulator sim;
            sim.MouseMove(events->ClientToScreen(wxPoint(r.x + r.width / 2, r.y + r.height / 2)));
            sim.MouseDblClick();
          }),
          Until(EditorActive),
          ovtest::Settled,
          Do([opening](ScriptedApp&) {
            if (!g_editor) return;
            const auto editor = OnScreen(g_editor);
            if (!editor) return;
            const wxRect area = wxGetClientDisplayRect();
            Fact(wxString::Format("editor %d at %d,%d %dx%d, inside the screen %d", opening + 1, editor->x, editor->y,
                                  editor->width, editor->height, area.Contains(*editor)));
          }),
          // The tab is clicked until its page shows (a busy server may lose a click).
          Until([opening](ScriptedApp&) {
            static int ticks = 0;
            auto* book = g_editor ? dynamic_cast<wxNotebook*>(g_editor->FindWindow("notebook")) : nullptr;
            if (!book) return true;
            const size_t page = size_t(opening + 1) % book->GetPageCount();
            if (book->GetSelection() == int(page)) return true;
            if (++ticks % 10 == 1) ovtest::ClickAt(ovtest::TabCentre(book, page));
            return false;
          }),
          ovtest::Settled,
          Do([c](ScriptedApp&) {
            if (wxWindow* button = g_editor ? g_editor->FindWindow(c.button) : nullptr)
              ovtest::ClickAt(ovtest::CentreOf(button));
          }),
          Until(EditorGone),
      });
    }
    s.steps.push_back(Do([](ScriptedApp& app) {
      for (wxDocument* doc : app.GetDocManager()->GetDocumentsVector()) doc->Modify(false);
    }));
    s.steps.push_back(ovtest::CloseAllDocumentWindows);
    EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");

    const auto log = ovtest::ReadLines(folder + "/log.txt");
    std::vector<std::string> places;
    for (const auto& line : log)
      if (const size_t at = line.find("FACT editor "); at != std::string::npos)
        places.push_back(line.substr(line.find(" at ", at)));
    ASSERT_EQ(places.size(), size_t(kOpenings));
    for (const std::string& place : places) EXPECT_EQ(place, places.front());
    EXPECT_NE(places.front().find("inside the screen 1"), std::string::npos) << places.front();
  }
}

// The start-up dialog, with no file named: its title, and the keys that end it as its close box
// does (nothing opens, so the program ends).
TEST(WindowPlacement, StartUpDialogHasATitleAndEscapeOrCtrlQEndsIt) {
  struct Case {
    const char* name;
    int key;
    int modifiers;
  };
  for (const Case& c : {Case{"escape", WXK_ESCAPE, wxMOD_NONE}, Case{"ctrl_q", 'q', wxMOD_CONTROL}}) {
    SCOPED_TRACE(c.name);
    const std::string folder = ovtest::TestFolder(std::string("window_placement_welcome_") + c.name);
    ovtest::Scenario s;
    s.timeoutSeconds = 60;
    s.steps = {
        Until([](ScriptedApp&) {
          for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = wxDynamicCast(w, ExperimentSelectLaunchDialog); d && d->IsModal() && d->IsActive())
              return true;
          return false;
        }),
        Do([c](ScriptedApp&) {
          for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = wxDynamicCast(w, ExperimentSelectLaunchDialog)) Fact("welcome title " + d->GetTitle());
          wxUIActionSimulator().Char(c.key, c.modifiers);
        }),
        [](ScriptedApp& app) {
          if (!app.GetDocManager()->GetDocumentsVector().empty()) wxLogError("SCRIPT a document opened");
          return false;
        },
    };
    EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "") << "the key ends the program";
    const auto log = ovtest::ReadLines(folder + "/log.txt");
    EXPECT_NE(Find(log, "FACT welcome title Welcome to Orvane"), -1);
    EXPECT_EQ(Find(log, "SCRIPT"), -1);
  }
}
