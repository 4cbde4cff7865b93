// A block, trial or event editor closed by the window manager (Alt+F4) or the program quit from it
// (Ctrl+Q), with real keys under a window manager: a changed editor asks as a changed experiment
// does, and each answer keeps or loses exactly what it says; an unchanged one closes at once.
#include "AppScenario.h"
#include "DemoScenario.h"
#include "ExperimentCanvas.h"
#include "MainMenuCommandIds.h"
#include "OVEditBlockDlg.h"
#include "OVEditEventDlg.h"
#include "OVEditTrialDlg.h"
#include "OVExperimentView.h"
#include "OVListCtrlBTE.h"
#include "ScenarioInput.h"
#include "WindowManagerForTest.h"

#include <gtk/gtk.h>
#include <wx/checklst.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <memory>

using ovtest::Fact;
using ovtest::ScriptedApp;
using namespace Orvane;

namespace {
const auto* const g_wm = ::testing::AddGlobalTestEnvironment(new ovtest::WindowManagerEnvironment);

using Step = ScriptedApp::Step;

// The editor being driven: its name field and the name it opened with.
wxTextCtrl* g_name = nullptr;
wxString g_opened;

wxDialog* ModalEditor() {
  for (wxWindow* w : wxTopLevelWindows)
    if (auto* d = wxDynamicCast(w, wxDialog); d && d->IsModal() && d->IsShownOnScreen() &&
                                              (dynamic_cast<OVEditBlockDlg*>(d) || dynamic_cast<OVEditTrialDlg*>(d) ||
                                               dynamic_cast<OVEditEventDlg*>(d)))
      return d;
  return nullptr;
}

bool HasElement(ScriptedApp& app, OVElementType type, const wxString& name) {
  OVExperiment* x = ovtest::TheExperiment(app);
  return x && x->GetElementsList(type)->FindElement(name, nullptr);
}

// The editor of the first row of the list, up and active with the focus in its name field.
std::vector<Step> EditorOpened(int type) {
  return {
      [type](ScriptedApp& app) {
        OVListCtrlBTE* list = ovtest::TheView(app)->GetCanvas()->GetListOfType(type);
        list->DeselectAllItems();
        list->SetSelection(0);
        ovtest::TheView(app)->GetCanvas()->UpdateListHeaderLabels(list->GetName());
        ovtest::TheFrame(app)->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, ID_EDIT_ITEM));
        return true;
      },
      [](ScriptedApp&) {
        wxDialog* editor = ModalEditor();
        g_name = editor && editor->IsActive() ? wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl) : nullptr;
        if (!g_name || wxGetTopLevelParent(g_name) != editor) return false;
        g_opened = g_name->GetValue();
        return true;
      },
      ovtest::Settled,
  };
}

// "2" typed at the end of the name.
std::vector<Step> NameChanged() {
  return {[](ScriptedApp&) {
            wxUIActionSimulator sim;
            sim.Char(WXK_END);
            sim.Char('2');
            return true;
          },
          [](ScriptedApp&) { return g_name->GetValue() == g_opened + "2"; }};
}

Step Keys(int key, int modifiers) {
  return [key, modifiers](ScriptedApp&) {
    wxUIActionSimulator().Char(key, modifiers);
    return true;
  };
}

// The question box up and active: its caption and text become facts, then the key answers it.
Step Answered(const std::string& who, int key, int modifiers = wxMOD_NONE) {
  return [who, key, modifiers](ScriptedApp&) {
    GtkWindow* box = ovtest::GtkMessageBox();
    if (!box || !gtk_window_is_active(box)) return false;
    gchar* text = nullptr;
    g_object_get(box, "text", &text, nullptr);
    Fact(wxString::Format("%s asks '%s' in '%s'", who, wxString::FromUTF8(text ? text : ""),
                          wxString::FromUTF8(gtk_window_get_title(box))));
    g_free(text);
    wxUIActionSimulator().Char(key, modifiers);
    return true;
  };
}

bool NoBox(ScriptedApp&) { return ovtest::GtkMessageBox() == nullptr; }

// Waits until the editor has ended or a question came; the fact says which.
Step EndedOrAsked(const std::string& who) {
  return [who](ScriptedApp&) {
    if (ovtest::GtkMessageBox()) {
      Fact(who + " asked");
      wxUIActionSimulator().Char(WXK_ESCAPE);
      return true;
    }
    if (ModalEditor()) return false;
    Fact(who + " ended");
    return true;
  };
}

// The open event editor's Feedback conditions, once its page was shown.
wxCheckListBox* FeedbackConditions() {
  wxDialog* editor = ModalEditor();
  return editor ? dynamic_cast<wxCheckListBox*>(editor->FindWindow("Feedback condition list")) : nullptr;
}

int ConditionRow(const wxString& label) {
  wxCheckListBox* list = FeedbackConditions();
  for (unsigned i = 0; list && i < list->GetCount(); ++i)
    if (list->GetString(i) == label) return int(i);
  return -1;
}

// The Feedback tab clicked, the condition's text clicked (its row then has the focus) and Space
// ticks it, as a user ticks a condition.
std::vector<Step> FeedbackConditionTicked(const wxString& label) {
  auto ticks = std::make_shared<int>(0);
  return {[ticks](ScriptedApp&) {
            auto* book = dynamic_cast<wxNotebook*>(ModalEditor()->FindWindow("notebook"));
            wxCheckListBox* list = FeedbackConditions();
            if (list && list->IsShownOnScreen()) return true;
            if ((*ticks)++ % 20 == 0)
              for (size_t i = 0; book && i < book->GetPageCount(); ++i)
                if (book->GetPageText(i) == "Feedback") ovtest::ClickAt(ovtest::TabCentre(book, i));
            return false;
          },
          ovtest::Settled,
          [label](ScriptedApp&) {
            wxCheckListBox* list = FeedbackConditions();
            const int row = ConditionRow(label);
            int top = -1, bottom = -1;
            for (int y = 0; row >= 0 && y < list->GetClientSize().y; ++y)
              if (list->HitTest(wxPoint(80, y)) == row) {
                if (top < 0) top = y;
                bottom = y;
              }
            if (top < 0) return false;
            ovtest::ClickAt(list->ClientToScreen(wxPoint(100, (top + bottom) / 2)));
            return true;
          },
          [](ScriptedApp&) { return wxWindow::FindFocus() == FeedbackConditions(); },
          ovtest::Settled,
          [label, ticks](ScriptedApp&) {
            const int row = ConditionRow(label);
            if (row >= 0 && FeedbackConditions()->IsChecked(unsigned(row))) return true;
            if ((*ticks)++ % 20 == 0) wxUIActionSimulator().Char(' ');
            return false;
          },
          ovtest::Settled};
}

std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

ovtest::Scenario DemoScenario(const std::string& folder, std::vector<Step> steps) {
  ovtest::Scenario s;
  s.args = {folder + "/Demo.ov5"};
  s.timeoutSeconds = 240;
  s.steps = Join({{ovtest::OneDocumentOpen,
                   [](ScriptedApp& app) { return ovtest::TheFrame(app) && ovtest::TheFrame(app)->IsActive(); }},
                  std::move(steps)});
  return s;
}

std::vector<std::string> RunDemo(const std::string& name, std::vector<Step> steps, int exitCode = 0) {
  const std::string folder = ovtest::CopyOfTheDemo(name);
  EXPECT_EXIT(ovtest::RunEditor(folder, DemoScenario(folder, std::move(steps))), ::testing::ExitedWithCode(exitCode),
              "");
  auto log = ovtest::ReadLines(folder + "/log.txt");
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
  return log;
}

void ExpectFacts(const std::vector<std::string>& log, const std::vector<std::string>& facts) {
  for (const std::string& fact : facts) EXPECT_NE(ovtest::Find(log, "FACT " + fact), -1) << fact;
  for (const auto& line : log)
    if (line.find("SCRIPT TIMEOUT") != std::string::npos) ADD_FAILURE() << line;
}
}  // namespace

// Alt+F4 on a changed event editor asks; Cancel keeps it open with the change, No drops the
// change. An unchanged trial editor closes without a word; a changed block editor answered Yes
// keeps the change.
TEST(EditorClosing, TheCloseBoxAsksAboutChangesAndDoesWhatTheAnswerSays) {
  const auto log = RunDemo(
      "editor_close_box",
      Join({EditorOpened(OVEventType),
            NameChanged(),
            {Keys(WXK_F4, wxMOD_ALT), Answered("event editor", WXK_ESCAPE), NoBox, ovtest::Settled,
             [](ScriptedApp&) {
               Fact(wxString::Format("after Cancel open %d, name kept %d", ModalEditor() != nullptr,
                                     g_name->GetValue() == g_opened + "2"));
               return true;
             },
             Keys(WXK_F4, wxMOD_ALT), Answered("event editor again", 'n', wxMOD_ALT),
             [](ScriptedApp&) { return ModalEditor() == nullptr; },
             [](ScriptedApp& app) {
               Fact(wxString::Format("after No: event '%s' %d, changed name %d, experiment changed %d", g_opened,
                                     HasElement(app, OVEventType, g_opened),
                                     HasElement(app, OVEventType, g_opened + "2"),
                                     ovtest::TheExperiment(app)->IsModified()));
               return true;
             },
             ovtest::Settled},
            EditorOpened(OVTrialType),
            {Keys(WXK_F4, wxMOD_ALT), EndedOrAsked("unchanged trial editor"), ovtest::Settled},
            EditorOpened(OVBlockType),
            NameChanged(),
            {Keys(WXK_F4, wxMOD_ALT), Answered("block editor", WXK_RETURN),
             [](ScriptedApp& app) {
               if (ModalEditor()) return false;
               Fact(wxString::Format("after Yes: block renamed %d", HasElement(app, OVBlockType, g_opened + "2")));
               ovtest::TheExperiment(app)->Modify(false);
               return ovtest::CloseAllDocumentWindows(app);
             }}}));
  ExpectFacts(log, {"after Cancel open 1, name kept 1", "event editor again asks", "after No: event '",
                    "unchanged trial editor ended", "block editor asks", "after Yes: block renamed 1"});
  // The question names the event as it was opened, in a box captioned as the program's are.
  const int after = ovtest::Find(log, "FACT after No: event '");
  ASSERT_GE(after, 0);
  const std::string rest = log[after].substr(log[after].find('\'') + 1);
  const std::string name = rest.substr(0, rest.find('\''));
  EXPECT_NE(ovtest::Find(log, "FACT after No: event '" + name + "' 1, changed name 0, experiment changed 0"), -1)
      << log[after];
  EXPECT_NE(ovtest::Find(log, "FACT event editor asks 'Do you want to save changes to " + name + "?' in 'Orvane'"), -1)
      << log[std::max(0, ovtest::Find(log, "FACT event editor asks"))];
}

// Ctrl+Q in a changed event editor asks about the editor, Yes keeps the change, and the program
// then quits asking about the changed experiment as it always does.
TEST(EditorClosing, CtrlQInAChangedEditorAsksThenQuits) {
  const auto log = RunDemo(
      "editor_quit",
      Join({EditorOpened(OVEventType),
            NameChanged(),
            {Keys('q', wxMOD_CONTROL), Answered("event editor", WXK_RETURN),
             [](ScriptedApp& app) {
               GtkWindow* box = ovtest::GtkMessageBox();
               if (!box || ModalEditor()) return false;
               Fact(wxString::Format("event renamed %d", HasElement(app, OVEventType, g_opened + "2")));
               return true;
             },
             Answered("experiment", 'n', wxMOD_ALT), [](ScriptedApp&) { return false; }}}));
  ExpectFacts(log, {"event editor asks 'Do you want to save changes to ", "event renamed 1",
                    "experiment asks 'Do you want to save changes to Demo"});
}

// The Feedback page is made when it is first shown (the first editor of the session made it
// before it showed): a condition ticked there in the second and third event editor is a change
// the close box asks about, as in the first.
TEST(EditorClosing, EveryEventEditorOfTheSessionAsksAboutATickedCondition) {
  const wxString condition = "The response is not correct";
  const auto log = RunDemo(
      "editor_close_later",
      Join({EditorOpened(OVEventType),
            {Keys(WXK_ESCAPE, wxMOD_NONE), [](ScriptedApp&) { return ModalEditor() == nullptr; },
             ovtest::Gone<OVEditEventDlg>, ovtest::Settled},
            EditorOpened(OVEventType),
            FeedbackConditionTicked(condition),
            {Keys(WXK_F4, wxMOD_ALT), EndedOrAsked("second editor"),
             [](ScriptedApp&) { return ModalEditor() && !ovtest::GtkMessageBox(); }, ovtest::Settled,
             [condition](ScriptedApp&) {
               Fact(wxString::Format("second editor open with the tick %d",
                                     FeedbackConditions()->IsChecked(unsigned(ConditionRow(condition)))));
               return true;
             },
             Keys(WXK_F4, wxMOD_ALT), Answered("second editor again", 'n', wxMOD_ALT),
             [](ScriptedApp&) { return ModalEditor() == nullptr; }, ovtest::Gone<OVEditEventDlg>, ovtest::Settled},
            EditorOpened(OVEventType),
            FeedbackConditionTicked(condition),
            {Keys('q', wxMOD_CONTROL), EndedOrAsked("third editor"),
             [](ScriptedApp&) { return ModalEditor() && !ovtest::GtkMessageBox(); }, ovtest::Settled,
             Keys(WXK_F4, wxMOD_ALT), Answered("third editor again", 'n', wxMOD_ALT),
             [](ScriptedApp& app) {
               if (ModalEditor()) return false;
               Fact(wxString::Format("experiment changed %d", ovtest::TheExperiment(app)->IsModified()));
               return ovtest::CloseAllDocumentWindows(app);
             }}}));
  ExpectFacts(log, {"second editor asked", "second editor open with the tick 1", "second editor again asks",
                    "third editor asked", "third editor again asks", "experiment changed 0"});
}
