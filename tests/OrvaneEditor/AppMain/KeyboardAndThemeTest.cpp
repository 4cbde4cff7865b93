// The whole editor on a 1024 x 768 screen under a window manager, used the way people without a
// mouse, with the dark theme or with several windows use it: an experiment built with the keyboard
// alone, a double click into a window that was not the active one, the question on closing,
// every text the program colours itself readable in the light and the dark theme, every focus
// stop showing the focus, and the Rules page's texts whole.
#include "AppScenario.h"
#include "ChoiceDropdownExtendedMenu.h"
#include "DemoScenario.h"
#include "EventFeedbackPanel.h"
#include "KeyboardScenario.h"
#include "ExperimentCanvas.h"
#include "MainMenuCommandIds.h"
#include "OVEditBlockDlg.h"
#include "OVEditEventDlg.h"
#include "OVEditTrialDlg.h"
#include "OVExperimentView.h"
#include "OVListCtrlBTE.h"
#include "PanelWithHoverActions.h"
#include "RuleComponentRowPanel.h"
#include "RuleRowRHSChoiceBookWithHiddenCtrl.h"
#include "RulesRowsPanels.h"
#include "ScenarioInput.h"
#include "SqueezedControls.h"
#include "ThemeColours.h"
#include "WindowManagerForTest.h"

#include <gtk/gtk.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/hyperlink.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <functional>
#include <iostream>
#include <memory>
#include <set>

using ovtest::Fact;
using ovtest::ScriptedApp;
using namespace Orvane;
using namespace ovkeys;

namespace {
const auto* const g_wm = ::testing::AddGlobalTestEnvironment(new ovtest::WindowManagerEnvironment);

using ovtest::CopyOfTheDemo;
using ovtest::TheExperiment;
using ovtest::TheFrame;
using ovtest::TheView;
using ovtest::GtkMessageBox;

// Ctrl+N in the focused list opens the new element's editor; Return in it is OK.
template <class D>
std::vector<ScriptedApp::Step> NewElementByKeys(OVElementType type, std::vector<ScriptedApp::Step> fill = {}) {
  static unsigned before = 0;
  std::vector<ScriptedApp::Step> steps = {
      [type](ScriptedApp& app) {
        before = CountOf(app, type);
        return true;
      },
      // The first row selected: the new element is added in its place, as the first row.
      Keys({{WXK_HOME, 0}}),
      ovtest::Settled,
      Keys({{'N', wxMOD_CONTROL}}),
      [](ScriptedApp&) { return ActiveWithFocus(ModalEditor<D>()); },
      // A new element has no name, and OK waits for one: it is typed into the name field.
      [](ScriptedApp&) {
        if (!wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl)) return false;
        wxUIActionSimulator().Text("kbd");
        return true;
      },
      [](ScriptedApp&) {
        auto* name = wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl);
        return name && name->GetValue() == "kbd";
      },
      ovtest::Settled,
  };
  steps.insert(steps.end(), fill.begin(), fill.end());
  std::vector<ScriptedApp::Step> rest = {
      // Tab runs through the editor's controls to OK.
      [](ScriptedApp&) {
        static int tabs = 0;
        D* editor = ModalEditor<D>();
        if (!editor) return false;
        if (wxWindow::FindFocus() == editor->FindWindow(wxID_OK) || ++tabs > 120) {
          tabs = 0;
          return true;
        }
        if (tabs % 3 == 0) wxUIActionSimulator().Char(WXK_TAB);
        return false;
      },
      Keys({{WXK_RETURN, 0}}),
      [type](ScriptedApp& app) { return !ModalEditor<D>() && CountOf(app, type) == before + 1; },
      ovtest::Settled,
      // The new element is the first row: Home selects it.
      Keys({{WXK_HOME, 0}}),
      ovtest::Settled,
  };
  steps.insert(steps.end(), rest.begin(), rest.end());
  return steps;
}

// A new event has no type until one is chosen: Tab to the type menu, Home, and Down until it
// shows "Picture File".
std::vector<ScriptedApp::Step> PictureTypeChosenByKeys() {
  return {[](ScriptedApp&) {
    static int ticks = 0;
    static bool home = false;
    auto* types = wxDynamicCast(FocusedWindow(ModalEditor<OVEditEventDlg>()), wxChoice);
    if (types && types->GetName() == "ID_MN_EVENT_TYPE") {
      if (types->GetStringSelection() == "Picture File") return true;
      if (++ticks % 4 == 0) wxUIActionSimulator().Char(home ? WXK_DOWN : WXK_HOME);
      home = home || ticks % 4 == 0;
      return false;
    }
    if (++ticks % 4 == 0) wxUIActionSimulator().Char(WXK_TAB);
    return false;
  }};
}



}  // namespace

// Block, trial and event made, linked and saved with the keyboard alone: each new element is
// named (and the event given a type) by keys, and its editor ends with Return on OK.
TEST(KeyboardAndTheme, AnExperimentIsBuiltLinkedAndSavedWithTheKeyboardAlone) {
  const std::string folder = CopyOfTheDemo("keyboard_only");
  const std::string experiment = folder + "/Demo.ov5";
  ovtest::Scenario s;
  s.args = {experiment};
  s.timeoutSeconds = 120;
  s.steps = {ovtest::OneDocumentOpen, [](ScriptedApp& app) { return ActiveWithFocus(TheFrame(app)); },
             ListFocused(OVBlockType)};
  for (auto& step : NewElementByKeys<OVEditBlockDlg>(OVBlockType)) s.steps.push_back(step);
  s.steps.push_back(Keys({{WXK_TAB, 0}}));
  s.steps.push_back(ListFocused(OVTrialType));
  for (auto& step : NewElementByKeys<OVEditTrialDlg>(OVTrialType)) s.steps.push_back(step);
  s.steps.push_back(Keys({{' ', 0}}));  // links the new trial to the new block
  s.steps.push_back(ovtest::Settled);
  s.steps.push_back(Keys({{WXK_TAB, 0}}));
  s.steps.push_back(ListFocused(OVEventType));
  for (auto& step : NewElementByKeys<OVEditEventDlg>(OVEventType, PictureTypeChosenByKeys())) s.steps.push_back(step);
  s.steps.push_back(Keys({{' ', 0}}));  // links the new event to the new trial
  s.steps.push_back(ovtest::Settled);
  s.steps.push_back(Keys({{'S', wxMOD_CONTROL}}));
  s.steps.push_back([](ScriptedApp& app) {
    static int ticks = 0;
    OVExperiment* x = TheExperiment(app);
    if (x && x->IsModified() && ++ticks < 200) return false;
    Fact(wxString::Format("saved %d", x && !x->IsModified()));
    return true;
  });
  s.steps.push_back([](ScriptedApp& app) {
    for (wxDocument* doc : app.GetDocManager()->GetDocumentsVector()) doc->Modify(false);
    return ovtest::CloseAllDocumentWindows(app);
  });
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  EXPECT_NE(ovtest::Find(log, "FACT saved 1"), -1);

  // What was saved: the new block runs the new trial, which shows the new event.
  OVExperiment saved;
  wxString error;
  ASSERT_TRUE(saved.LoadFromFile(experiment, error)) << error;
  const unsigned blocks = saved.GetElementsList(OVBlockType)->Size();
  const unsigned trials = saved.GetElementsList(OVTrialType)->Size();
  const unsigned events = saved.GetElementsList(OVEventType)->Size();
  ASSERT_GE(blocks, 2u);
  ASSERT_GE(trials, 2u);
  ASSERT_GE(events, 2u);
  OVElement* block = (*saved.GetElementsList(OVBlockType))[0];
  OVElement* trial = (*saved.GetElementsList(OVTrialType))[0];
  OVElement* event = (*saved.GetElementsList(OVEventType))[0];
  EXPECT_EQ(block->GetName(), "kbd");
  EXPECT_EQ(trial->GetName(), "kbd");
  EXPECT_EQ(event->GetName(), "kbd");
  EXPECT_TRUE(block->IsChild(trial)) << "Space in the trials list links the trial to the block";
  EXPECT_TRUE(trial->IsChild(event)) << "Space in the events list links the event to the trial";
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}

// After start with a file, the Tab key into the Trials and the Events list selects the row that
// shows the focus, so Return and Ctrl+E open it at once.
TEST(KeyboardAndTheme, TheListTheTabKeyReachesSelectsItsFocusedRow) {
  const std::string folder = CopyOfTheDemo("tab_selects");
  ovtest::Scenario s = DemoOpened(folder, 120);
  s.steps.push_back(ListFocused(OVTrialType));
  s.steps.push_back(ovtest::Settled);
  s.steps.push_back(ListLookedAt(OVTrialType, "trials"));
  for (auto& step : EditorOpenedByKey<OVEditTrialDlg>(WXK_RETURN, 0, "Return in the trials")) s.steps.push_back(step);
  s.steps.push_back(ListFocused(OVEventType));
  s.steps.push_back(ovtest::Settled);
  s.steps.push_back(ListLookedAt(OVEventType, "events"));
  for (auto& step : EditorOpenedByKey<OVEditEventDlg>(WXK_RETURN, 0, "Return in the events")) s.steps.push_back(step);
  for (auto& step : EditorOpenedByKey<OVEditEventDlg>('E', wxMOD_CONTROL, "Ctrl+E in the events")) s.steps.push_back(step);
  s.steps.push_back([](ScriptedApp& app) {
    for (wxDocument* doc : app.GetDocManager()->GetDocumentsVector()) doc->Modify(false);
    return ovtest::CloseAllDocumentWindows(app);
  });
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  for (const char* fact : {"FACT trials focused row 0, selected [ 0]", "FACT Return in the trials opened the editor 1",
                           "FACT events focused row 0, selected [ 0]", "FACT Return in the events opened the editor 1",
                           "FACT Ctrl+E in the events opened the editor 1"})
    EXPECT_NE(ovtest::Find(log, fact), -1) << "missing: " << fact;
  if (::testing::Test::HasFailure())
    for (const auto& line : log)
      if (line.find("FACT") != std::string::npos || line.find("SCRIPT") != std::string::npos) std::cout << line << "\n";
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}

// With another window active, a double click on a block opens the Block Editor, whichever list
// had the focus in the experiment window before.
TEST(KeyboardAndTheme, ADoubleClickIntoAnInactiveWindowOpensTheEditorOfWhatWasClicked) {
  const std::string folder = CopyOfTheDemo("inactive_double_click");
  ovtest::Scenario s;
  s.args = {folder + "/Demo.ov5"};
  s.timeoutSeconds = 90;
  static wxFrame* other = nullptr;
  s.steps = {
      ovtest::OneDocumentOpen,
      [](ScriptedApp& app) { return ActiveWithFocus(TheFrame(app)); },
      // The events list had the focus last, with its first event selected.
      [](ScriptedApp& app) {
        OVListCtrlBTE* events = TheView(app)->GetCanvas()->GetEventsList();
        events->SetFocus();
        events->SetSelection(0);
        return true;
      },
      [](ScriptedApp& app) { return TheView(app)->GetActiveListType() == OVEventType; },
      // Another window comes to the front, away from the lists.
      [](ScriptedApp&) {
        const wxRect screen = wxDisplay(0u).GetClientArea();
        other = new wxFrame(nullptr, wxID_ANY, "Other", wxPoint(screen.GetRight() - 220, screen.GetBottom() - 160),
                            wxSize(200, 120));
        other->Show();
        return true;
      },
      [](ScriptedApp& app) { return other->IsActive() && !TheFrame(app)->IsActive(); },
      [](ScriptedApp& app) {
        OVListCtrlBTE* blocks = TheView(app)->GetCanvas()->GetBlocksList();
        wxRect row;
        if (!blocks->GetItemRect(0, row)) return false;
        wxUIActionSimulator sim;
        sim.MouseMove(blocks->ClientToScreen(wxPoint(row.x + 30, row.y + row.height / 2)));
        sim.MouseDblClick();
        return true;
      },
      [](ScriptedApp&) {
        static int ticks = 0;
        if (auto* block = ModalEditor<OVEditBlockDlg>()) {
          Fact("opened the Block Editor");
          block->EndModal(wxID_CANCEL);
          return true;
        }
        if (auto* event = ModalEditor<OVEditEventDlg>()) {
          Fact("opened the Event Editor");
          event->EndModal(wxID_CANCEL);
          return true;
        }
        if (++ticks > 300) Fact("opened nothing");
        return ticks > 300;
      },
      // Ten quiet ticks without an editor (one the second click brought up again is closed).
      [](ScriptedApp&) {
        static int quiet = 0;
        for (wxDialog* editor : {static_cast<wxDialog*>(ModalEditor<OVEditBlockDlg>()),
                                 static_cast<wxDialog*>(ModalEditor<OVEditEventDlg>())})
          if (editor) {
            editor->EndModal(wxID_CANCEL);
            quiet = 0;
            return false;
          }
        return ++quiet > 10;
      },
      [](ScriptedApp& app) {
        other->Destroy();
        // An editor the launcher left on the screen would keep the program from ending.
        for (wxWindow* w : wxTopLevelWindows)
          if (auto* editor = dynamic_cast<OVEditBlockDlg*>(w); editor && editor->IsShown()) {
            Fact("an ended Block Editor stayed on the screen");
            editor->Hide();
          }
        return ovtest::CloseAllDocumentWindows(app);
      },
  };
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  EXPECT_NE(ovtest::Find(log, "FACT opened the Block Editor"), -1)
      << (ovtest::Find(log, "FACT opened the Event Editor") >= 0 ? "the Event Editor opened instead" : "");
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}

// Closing a changed experiment asks in a box captioned "Orvane"; Escape cancels it and the window
// stays with its changes.
TEST(KeyboardAndTheme, TheQuestionOnClosingIsCaptionedOrvaneAndEscapeCancelsIt) {
  const std::string folder = CopyOfTheDemo("close_question");
  ovtest::Scenario s;
  s.args = {folder + "/Demo.ov5"};
  s.timeoutSeconds = 60;
  s.steps = {
      ovtest::OneDocumentOpen,
      [](ScriptedApp& app) { return ActiveWithFocus(TheFrame(app)); },
      [](ScriptedApp& app) {
        TheExperiment(app)->Modify(true);
        TheFrame(app)->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, wxID_CLOSE));
        return true;
      },
      [](ScriptedApp&) {
        GtkWindow* box = GtkMessageBox();
        if (!box || !gtk_window_is_active(box)) return false;
        Fact(wxString::Format("caption '%s'", wxString::FromUTF8(gtk_window_get_title(box))));
        wxUIActionSimulator().Char(WXK_ESCAPE);
        return true;
      },
      [](ScriptedApp&) { return GtkMessageBox() == nullptr; },
      ovtest::Settled,
      [](ScriptedApp& app) {
        Fact(wxString::Format("still open %d, changed %d", TheFrame(app) != nullptr,
                              TheExperiment(app) && TheExperiment(app)->IsModified()));
        for (wxDocument* doc : app.GetDocManager()->GetDocumentsVector()) doc->Modify(false);
        return ovtest::CloseAllDocumentWindows(app);
      },
  };
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  EXPECT_NE(ovtest::Find(log, "FACT caption 'Orvane'"), -1);
  EXPECT_NE(ovtest::Find(log, "FACT still open 1, changed 1"), -1);
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}

namespace {
// Texts the program colours itself (a colour it set, or a background it set behind the text)
// that do not reach 4.5:1, as "window: text ratio; ".
std::string UnreadableTexts(wxWindow* top) {
  std::string found;
  auto chosen = [](const wxWindow* w) {
    for (; w; w = w->IsTopLevel() ? nullptr : w->GetParent())
      if (w->UseBackgroundColour()) return true;
    return false;
  };
  auto visit = [&](auto& self, wxWindow* w) -> void {
    // What cannot be used now (a link with no rule chosen) is drawn faint on purpose.
    if (!w->IsShownOnScreen() || !w->IsEnabled()) return;
    const bool label = wxDynamicCast(w, wxStaticText) || wxDynamicCast(w, wxCheckBox) ||
                       wxDynamicCast(w, wxRadioButton) || wxDynamicCast(w, wxStaticBox);
    const wxColour bg = Tavrel::EffectiveBackground(w);
    auto check = [&](const wxColour& fg, const wxString& what) {
      const double ratio = Tavrel::ContrastRatio(fg, bg);
      if (ratio < 4.5)
        found += wxString::Format("%s '%s' %.1f:1; ", what, ovtest::Named(w), ratio).ToStdString();
    };
    // Links the program draws itself ("Add Note...") are generic links, not native ones.
    if (auto* link = dynamic_cast<wxGenericHyperlinkCtrl*>(w))
      check(Tavrel::DrawnLinkColour(link), "link");
    else if (label && (w->UseForegroundColour() || chosen(w)))
      check(Tavrel::EffectiveForeground(w), "text");
    for (wxWindow* c : w->GetChildren())
      if (!c->IsTopLevel()) self(self, c);
  };
  visit(visit, top);
  return found;
}

// Looks at each page of the editors' notebooks and reports what cannot be read.
wxBookCtrlBase* FirstBook(wxWindow* w) {
  for (wxWindow* c : w->GetChildren()) {
    if (auto* book = wxDynamicCast(c, wxBookCtrlBase); book && book->GetPageCount() > 1) return book;
    if (wxBookCtrlBase* inner = FirstBook(c)) return inner;
  }
  return nullptr;
}

void LookAtEveryPage(wxWindow* dialog, const std::string& name) {
  Fact(name + " unreadable [" + UnreadableTexts(dialog) + "]");
  if (wxBookCtrlBase* book = FirstBook(dialog))
    for (size_t i = 0; i < book->GetPageCount(); ++i) {
      book->SetSelection(i);
      Fact(name + " page " + std::to_string(i) + " unreadable [" + UnreadableTexts(dialog) + "]");
    }
}

template <class D>
std::vector<ScriptedApp::Step> EditorLookedAt(int type, const std::string& name) {
  return {
      [type](ScriptedApp& app) {
        OVListCtrlBTE* list = TheView(app)->GetCanvas()->GetListOfType(type);
        list->DeselectAllItems();
        list->SetSelection(0);
        TheView(app)->GetCanvas()->UpdateListHeaderLabels(list->GetName());
        TheFrame(app)->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, ID_EDIT_ITEM));
        return true;
      },
      [](ScriptedApp&) { return ModalEditor<D>() != nullptr; },
      ovtest::Settled,
      [name](ScriptedApp&) {
        D* editor = ModalEditor<D>();
        LookAtEveryPage(editor, name);
        ovtest::Shoot(editor, ("theme_" + name).c_str());
        editor->EndModal(wxID_CANCEL);
        return true;
      },
      [](ScriptedApp&) { return ModalEditor<D>() == nullptr; },
      ovtest::Settled,
  };
}

void ExpectReadable(const std::string& folder, const char* theme) {
  ovtest::Scenario s;
  s.args = {folder + "/Demo.ov5"};
  s.env = {{"GTK_THEME", theme}};
  s.timeoutSeconds = 120;
  s.steps = {ovtest::OneDocumentOpen, [](ScriptedApp& app) { return ActiveWithFocus(TheFrame(app)); },
             [](ScriptedApp& app) {
               Fact(wxString::Format("dark %d", Tavrel::ThemeIsDark()));
               Fact("window unreadable [" + UnreadableTexts(TheFrame(app)) + "]");
               ovtest::Shoot(TheFrame(app), "theme_window");
               return true;
             }};
  for (auto& step : EditorLookedAt<OVEditBlockDlg>(OVBlockType, "block_editor")) s.steps.push_back(step);
  for (auto& step : EditorLookedAt<OVEditTrialDlg>(OVTrialType, "trial_editor")) s.steps.push_back(step);
  for (auto& step : EditorLookedAt<OVEditEventDlg>(OVEventType, "event_editor")) s.steps.push_back(step);
  s.steps.push_back([](ScriptedApp& app) {
    for (wxDocument* doc : app.GetDocManager()->GetDocumentsVector()) doc->Modify(false);
    return ovtest::CloseAllDocumentWindows(app);
  });
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
}
// The start-up dialog with the pointer on its "Choose experiment file to open..." entry, which
// then takes its hover colour.
void ExpectStartUpReadable(const char* theme) {
  const std::string folder = ovtest::TestFolder("theme_start_up");
  ovtest::Scenario s;
  s.env = {{"GTK_THEME", theme}};
  s.timeoutSeconds = 120;
  auto startUp = [] {
    auto* d = wxDynamicCast(ActiveWindow(), ExperimentSelectLaunchDialog);
    return d && d->IsModal() ? d : nullptr;
  };
  s.steps = {[startUp](ScriptedApp&) { return startUp() != nullptr; }, ovtest::Settled,
             [startUp](ScriptedApp&) {
               PanelWithHoverActions* open = startUp()->GetOpenPanel();
               wxUIActionSimulator().MouseMove(open->GetScreenRect().GetPosition() + wxPoint(open->GetSize().x / 2, 8));
               return true;
             },
             [startUp](ScriptedApp&) { return startUp()->GetOpenPanel()->IsShowingHover(); }, ovtest::Settled,
             [startUp](ScriptedApp&) {
               Fact("start_up unreadable [" + UnreadableTexts(startUp()) + "]");
               ovtest::Shoot(startUp(), "theme_start_up");
               wxUIActionSimulator().Char(WXK_ESCAPE);
               return true;
             },
             [](ScriptedApp&) { return false; }};
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  EXPECT_NE(ovtest::Find(log, "FACT start_up unreadable []"), -1)
      << (ovtest::Find(log, "FACT start_up") >= 0 ? log[size_t(ovtest::Find(log, "FACT start_up"))] : "not looked at");
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}
}  // namespace

// Every text the program colours itself reaches 4.5:1 on what is behind it, in the light and in
// the dark theme.
TEST(KeyboardAndTheme, TextsTheProgramColoursAreReadableInTheLightAndTheDarkTheme) {
  for (const char* theme : {"Adwaita", "Adwaita:dark"}) {
    SCOPED_TRACE(theme);
    const std::string folder = CopyOfTheDemo("theme");
    ExpectReadable(folder, theme);
    ExpectStartUpReadable(theme);
    const auto log = ovtest::ReadLines(folder + "/log.txt");
    EXPECT_NE(ovtest::Find(log, std::string("FACT dark ") + (std::string(theme).find("dark") != std::string::npos ? "1" : "0")), -1);
    int looked = 0;
    for (const auto& line : log)
      if (line.find(" unreadable [") != std::string::npos) {
        ++looked;
        EXPECT_NE(line.find("unreadable []"), std::string::npos) << line;
      }
    EXPECT_GE(looked, 4) << "the window and the three editors";
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
  }
}

namespace {
// The action rows the Feedback page shows.
std::vector<RuleComponentRowPanel*> ShownActionRows(EventFeedbackPanel* page) {
  std::vector<RuleComponentRowPanel*> rows;
  for (RuleComponentRowPanel* row : page->GetActionRows()->m_rows)
    if (row->IsShown()) rows.push_back(row);
  return rows;
}

// The event editor on its Feedback page with the first `ticked` conditions ticked and the last
// one's actions in at least `actions` rows (each row after the first joined by the word "and").
bool FeedbackPageWith(wxDialog* dialog, unsigned ticked, size_t actions) {
  auto* editor = dynamic_cast<OVEditEventDlg*>(dialog);
  wxNotebook* tabs = editor ? TabsOf(editor) : nullptr;
  if (!tabs) return false;
  for (size_t i = 0; i < tabs->GetPageCount(); ++i)
    if (tabs->GetPageText(i) == "Feedback" && tabs->GetSelection() != int(i)) {
      tabs->SetSelection(i);
      return false;
    }
  EventFeedbackPanel* page = editor->GetFeedbackPanel();
  wxCheckListBox* conditions = page ? page->GetConditionList() : nullptr;
  if (!conditions || conditions->GetCount() < ticked) return false;
  for (unsigned row = 0; row < ticked; ++row)
    if (!conditions->IsChecked(row)) {
      conditions->Check(row);
      wxCommandEvent tick(wxEVT_CHECKLISTBOX, conditions->GetId());
      tick.SetInt(int(row));
      page->OnClickConditionCheckbox(tick);
      return false;
    }
  const auto rows = ShownActionRows(page);
  if (rows.empty()) return false;
  if (rows.size() < actions) {
    page->GetActionRows()->InsertRowFollowing(rows.back());
    return false;
  }
  return true;
}

// Two conditions ticked, so that the action rows and the arrows that order the conditions take
// part.
bool FeedbackPageWithTwoConditions(wxDialog* dialog) { return FeedbackPageWith(dialog, 2, 1); }

// What a stop inside an action row is: "action", "value" (a control of its right-hand side),
// "gear", "and" (the greyed word or its page), or another part of the row by its class.
std::string PartOfActionRow(RuleComponentRowPanel* row, wxWindow* stop) {
  wxWindow* word = row->GetActionsAndText();
  if (stop == word || stop == word->GetParent()) return "and";
  if (stop == row->GetLeftHandMenu() || row->GetLeftHandMenu()->IsDescendant(stop)) return "action";
  if (stop == row->GetRowMenuButton() || row->GetRowMenuButton()->IsDescendant(stop)) return "gear";
  if (row->GetBook()->IsDescendant(stop)) return "value";
  return wxString(stop->GetClassInfo()->GetClassName()).ToStdString();
}

// Notes "action row N stops [part; ...]" for each shown row: the parts of it the tour stopped at,
// in order.
void NoteActionRowStops(wxDialog* dialog, const FocusTour& tour) {
  auto* editor = dynamic_cast<OVEditEventDlg*>(dialog);
  if (!editor) return;
  const auto rows = ShownActionRows(editor->GetFeedbackPanel());
  for (size_t i = 0; i < rows.size(); ++i) {
    std::string stops;
    for (wxWindow* stop : tour.Stops())
      if (rows[i]->IsDescendant(stop)) stops += PartOfActionRow(rows[i], stop) + "; ";
    Fact(wxString::Format("action row %zu stops [%s]", i + 1, stops));
  }
}

}  // namespace

// Every focus stop shows that it has the focus, in the light and the dark theme: the start-up
// dialog, the event editor with its heading and its Feedback page's rows, and the lists' "+"
// menus.
TEST(KeyboardAndTheme, EveryFocusStopShowsTheFocus) {
  for (const char* theme : {"Adwaita", "Adwaita:dark"}) {
    SCOPED_TRACE(theme);
    {
      const std::string folder = ovtest::TestFolder("focus_start_up");
      ovtest::Scenario s;
      s.env = {{"GTK_THEME", theme}};
      s.timeoutSeconds = 120;
      auto tour = std::make_shared<FocusTour>("start_up");
      s.steps = {[](ScriptedApp&) {
                   auto* d = wxDynamicCast(ActiveWindow(), ExperimentSelectLaunchDialog);
                   return d && d->IsModal();
                 },
                 [tour](ScriptedApp&) { return tour->Tick(); }, Keys({{WXK_ESCAPE, 0}}),
                 [](ScriptedApp& app) {
                   if (!app.GetDocManager()->GetDocumentsVector().empty()) wxLogError("SCRIPT a document opened");
                   return false;
                 }};
      EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
      ExpectEveryStopShowsFocus(folder, {"start_up"});
      if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
    }
    const std::string folder = CopyOfTheDemo("focus_editors");
    ovtest::Scenario s = DemoOpened(folder, 300);
    s.env = {{"GTK_THEME", theme}};
    for (auto& step : DialogToured(EditFirstOf(OVEventType), "event_editor")) s.steps.push_back(step);
    for (auto& step : DialogToured(EditFirstOf(OVEventType), "feedback_page", FeedbackPageWithTwoConditions))
      s.steps.push_back(step);
    for (auto& step : DialogToured(MenuCommand(ID_STIMULUS_LISTS), "stimulus_lists")) s.steps.push_back(step);
    for (auto& step : DialogToured(MenuCommand(ID_TRIAL_LEVELS), "trial_variables")) s.steps.push_back(step);
    s.steps.push_back([](ScriptedApp& app) {
      for (wxDocument* doc : app.GetDocManager()->GetDocumentsVector()) doc->Modify(false);
      return ovtest::CloseAllDocumentWindows(app);
    });
    EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
    ExpectEveryStopShowsFocus(folder, {"event_editor", "feedback_page", "stimulus_lists", "trial_variables"});
    // The Feedback page's action choice and the heading's link are stops too.
    const auto log = ovtest::ReadLines(folder + "/log.txt");
    const int reached = ovtest::Find(log, "FACT feedback_page reached [");
    ASSERT_NE(reached, -1);
    for (const char* stop : {"wxComboCtrl '", "'Add Note...'"})
      EXPECT_NE(log[size_t(reached)].find(stop), std::string::npos) << stop << " in " << log[size_t(reached)];
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
  }
}

// Tab through an event's Feedback action rows, with a parameter for their "Reset parameter" to
// name: each row stops once at its action choice, once at its parameter drop-down and once at its
// gear menu, each showing the focus, never at the greyed word "and" that joins a second action to
// the first; Shift+Tab stops at the same controls in reverse.
TEST(KeyboardAndTheme, TabThroughAnActionRowVisitsEveryUsableControlOnceAndNeverTheGreyedWord) {
  const std::string folder = CopyOfTheDemo("focus_action_rows");
  ovtest::Scenario s = DemoOpened(folder, 240);
  s.steps.push_back([](ScriptedApp& app) {
    OVExperiment* x = TheExperiment(app);
    for (auto [name, type] :
         {std::pair<const char*, int>{"Misses", OVParameter::Counter}, {"Answer", OVParameter::Response}}) {
      auto* parameter = new OVParameter(x);
      parameter->SetName(name);
      parameter->m_paramType = type;
      x->AddNewElement(parameter);
    }
    return true;
  });
  // The second row's action stepped by Down to "Store participant's response" (a page made only
  // then); the tour then starts from Cancel, outside the rows.
  auto rows = [](wxDialog* d) {
    static int presses = 0;
    if (!FeedbackPageWith(d, 1, 2)) return false;
    auto* editor = dynamic_cast<OVEditEventDlg*>(d);
    ChoiceDropdownExtendedMenu* second = ShownActionRows(editor->GetFeedbackPanel())[1]->GetLeftHandMenu();
    if (second->GetTextOfSelectedMenuItem() == "Reset parameter") {
      if (presses++ % 10 == 0) {
        second->SetFocus();
        wxUIActionSimulator().Char(WXK_DOWN);
      }
      return false;
    }
    presses = 0;
    d->FindWindow(wxID_CANCEL)->SetFocus();
    return true;
  };
  for (const bool backward : {false, true})
    for (auto& step : DialogToured(EditFirstOf(OVEventType), backward ? "action_rows_back" : "action_rows", rows,
                                   NoteActionRowStops, backward))
      s.steps.push_back(step);
  s.steps.push_back([](ScriptedApp& app) {
    for (wxDocument* doc : app.GetDocManager()->GetDocumentsVector()) doc->Modify(false);
    return ovtest::CloseAllDocumentWindows(app);
  });
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  ExpectEveryStopShowsFocus(folder, {"action_rows", "action_rows_back"});
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  for (const std::string tour : {"action_rows", "action_rows_back"}) {
    const int toured = ovtest::Find(log, "FACT " + tour + " reached [");
    ASSERT_NE(toured, -1) << tour;
    const bool back = tour == "action_rows_back";
    for (const char* row : {"1", "2"}) {
      const int line = ovtest::Find(log, std::string("FACT action row ") + row + " stops [", toured);
      ASSERT_NE(line, -1) << "action row " << row << " was not shown in " << tour;
      EXPECT_NE(log[size_t(line)].find(back ? "stops [gear; value; action; ]" : "stops [action; value; gear; ]"),
                std::string::npos)
          << tour << ": " << log[size_t(line)];
    }
  }
  EXPECT_EQ(ovtest::Find(log, "FACT action row 3 "), -1);
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}

namespace {
// Texts under `top` drawn narrower than they are (their control, or the part of it that can be
// seen, cuts them), as "class 'label' shown w of n; ". Labels that give up their middle or end on
// purpose are left out.
std::string CutTexts(wxWindow* top) {
  std::string found;
  auto visit = [&](auto& self, wxWindow* w) -> void {
    if (!w->IsShownOnScreen()) return;
    const bool label = wxDynamicCast(w, wxStaticText) != nullptr;
    const bool shortened = label && w->HasFlag(wxST_ELLIPSIZE_START | wxST_ELLIPSIZE_MIDDLE | wxST_ELLIPSIZE_END);
    if ((label || wxDynamicCast(w, wxHyperlinkCtrl)) && !shortened) {
      int needed = 0;
      for (const wxString& line : wxSplit(w->GetLabel(), '\n', '\0')) needed = std::max(needed, w->GetTextExtent(line).x);
      const int shown = std::min(w->GetClientSize().x, ovtest::VisibleArea(w).width);
      if (shown < needed)
        found += wxString::Format("%s '%s' shown %d of %d; ", w->GetClassInfo()->GetClassName(), ovtest::Named(w), shown,
                                  needed)
                     .ToStdString();
    }
    for (wxWindow* c : w->GetChildren())
      if (!c->IsTopLevel()) self(self, c);
  };
  visit(visit, top);
  return found;
}

// The editor's Rules page, shown as its tab shows it, is looked at for cut texts.
template <class D>
std::vector<ScriptedApp::Step> RulesPageLookedAt(int type, const std::string& name) {
  return {
      [type](ScriptedApp& app) {
        EditFirstOf(type)(app);
        return true;
      },
      [](ScriptedApp&) { return ActiveWithFocus(ModalEditor<D>()); },
      // The tab chosen until it stays chosen (the editor turns to the page used last as it opens).
      [](ScriptedApp&) {
        static int shown = 0;
        wxBookCtrlBase* book = TabsOf(ModalEditor<D>());
        if (!book) return false;
        if (book->GetSelection() != wxNOT_FOUND && book->GetPageText(size_t(book->GetSelection())) == "Rules")
          return ++shown % 6 == 0;
        for (size_t i = 0; i < book->GetPageCount(); ++i)
          if (book->GetPageText(i) == "Rules") book->SetSelection(i);
        return false;
      },
      // Looked at once its layout has settled: on a busy machine the toolkit applies the bold
      // font late and the page measures its headings again after it (6 s at most).
      [name](ScriptedApp&) {
        static int waits = 0;
        D* editor = ModalEditor<D>();
        wxBookCtrlBase* book = TabsOf(editor);
        wxWindow* page = book ? book->GetCurrentPage() : nullptr;
        const std::string cut = page ? CutTexts(page) + ovtest::SqueezedControls(page) : std::string();
        if (!cut.empty() && ++waits < 120) return false;
        waits = 0;
        Fact(wxString::Format("%s rules page %d cut [%s]", name, page && book->GetPageText(book->GetSelection()) == "Rules",
                              cut));
        ovtest::Shoot(editor, (name + "_rules_page").c_str());
        editor->EndModal(wxID_CANCEL);
        return true;
      },
      [](ScriptedApp&) { return ModalEditor<D>() == nullptr; },
      ovtest::Settled,
  };
}
}  // namespace

// An experiment without rules: the block and trial editors' Rules pages show their texts whole
// ("If the following criteria are met:").
TEST(KeyboardAndTheme, AnEmptyRulesPageShowsItsTextsWhole) {
  const std::string folder = CopyOfTheDemo("empty_rules");
  ovtest::Scenario s = DemoOpened(folder, 120);
  for (auto& step : RulesPageLookedAt<OVEditBlockDlg>(OVBlockType, "block_editor")) s.steps.push_back(step);
  for (auto& step : RulesPageLookedAt<OVEditTrialDlg>(OVTrialType, "trial_editor")) s.steps.push_back(step);
  s.steps.push_back([](ScriptedApp& app) {
    for (wxDocument* doc : app.GetDocManager()->GetDocumentsVector()) doc->Modify(false);
    return ovtest::CloseAllDocumentWindows(app);
  });
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  for (const std::string editor : {"block_editor", "trial_editor"}) {
    const int line = ovtest::Find(log, "FACT " + editor + " rules page ");
    ASSERT_NE(line, -1) << editor << " was not looked at";
    EXPECT_NE(log[size_t(line)].find("rules page 1 cut []"), std::string::npos) << log[size_t(line)];
  }
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}
