// The whole editor under a window manager, used with the keys: every key does what it says in the
// window in front, and the focus always sits on a control that shows it. A study with a second
// block, a tag set, a picture list, a location variable and a trial rule, opened as a user opens
// it; each editor and dialog then driven by real keys and clicks.
#include "AppScenario.h"
#include "DemoScenario.h"
#include "EditFileStimlist.h"
#include "EventFeedbackPanel.h"
#include "KeyboardScenario.h"
#include "ModelFixtures.h"
#include "OVCore/RulesStoredForms.h"
#include "OVEditBlockDlg.h"
#include "OVEditEventDlg.h"
#include "OVEditStimListDlg.h"
#include "OVEditTrialDlg.h"
#include "OVEditTrialVariableDlg.h"
#include "OVManageAllStimListsDlg.h"
#include "OVManageAllTrialLevelsDlg.h"
#include "OVTagSetDialogs.h"
#include "OrvaneSDK/OVSdkPicturePreviewControl.h"
#include "RuleComponentRowPanel.h"
#include "RulesFormsFixtures.h"
#include "RulesPanel.h"
#include "SheetDialogObjectNameOrRename.h"
#include "RulesRowsPanels.h"
#include "WindowManagerForTest.h"

#include <gtk/gtk.h>
#include <wx/bookctrl.h>
#include <wx/hyperlink.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

using ovtest::FactToFile;
using ovtest::ScriptedApp;
using namespace Orvane;
using namespace ovkeys;

namespace {
const auto* const g_wm = ::testing::AddGlobalTestEnvironment(new ovtest::WindowManagerEnvironment);

// The quick demo with a second block, a tag set for events, a picture list, a location variable
// and a rule of one criterion on the first trial, saved as <folder>/Study.ov5.
std::string StudyIn(const std::string& name) {
  const std::string folder = ovtest::CopyOfTheDemo(name);
  OVExperiment x;
  wxString problem;
  EXPECT_TRUE(x.LoadFromFile(std::string(OV_QUICK_DEMO_DIR) + "/Demo.ov5", problem)) << problem;
  OVTest::Add<OVBlock>(x, "Second");
  auto* cond = OVTest::Add<OVTagSet>(x, "cond");
  cond->SetContext(OVTagSet::ContextEventsAndStimLists);
  for (const char* tag : {"con", "inc", "neu"}) cond->AddTag(tag);
  auto* pictures = OVTest::Add<OVStimList>(x, "Pictures");
  pictures->SetListTypeID(300);
  for (const char* file : {"red-disc.png", "blue-square.jpg"}) pictures->AddFileItem(folder + "/" + file);
  OVTest::AddManualVariable(x, OVTrialVariable::KindLocation, "Side", {"left", "right"});
  auto* rule = OVTest::Add<OVRule>(x, "On j");
  rule->m_context = kContextTrialRules;
  MetaTFPredicate last;
  last.m_rows = {OVTest::Crit(kExprMeasure, kMeasureLastResponse, kOpEqual, int(x.GetElementAt<OVResponse>(0)->GetElementID()))};
  rule->m_predicateData = last.Encode();
  x.GetElementAt<OVTrial>(0)->LinkRule(rule);
  EXPECT_TRUE(x.SaveToFile(folder + "/Study.ov5", problem)) << problem;
  return folder;
}

ovtest::Scenario StudyOpened(const std::string& folder) {
  ovtest::Scenario s;
  s.args = {folder + "/Study.ov5"};
  s.timeoutSeconds = 180;
  s.steps = {ovtest::OneDocumentOpen, [](ScriptedApp& app) { return ActiveWithFocus(TheFrame(app)); }};
  return s;
}

ScriptedApp::Step ClosedUnchanged() {
  return [](ScriptedApp& app) {
    for (wxDocument* doc : app.GetDocManager()->GetDocumentsVector()) doc->Modify(false);
    return ovtest::CloseAllDocumentWindows(app);
  };
}

std::vector<std::string> RunAndRead(const std::string& folder, ovtest::Scenario s) {
  s.steps.push_back(ClosedUnchanged());
  EXPECT_EXIT(ovtest::RunEditor(folder, s), ::testing::ExitedWithCode(0), "");
  const auto log = ovtest::ReadLines(folder + "/log.txt");
  for (const auto& line : log)
    if (line.find("FACT") != std::string::npos || line.find("SCRIPT") != std::string::npos) std::cout << line << "\n";
  return log;
}

void ExpectFacts(const std::vector<std::string>& log, std::initializer_list<const char*> facts) {
  for (const char* fact : facts) EXPECT_NE(ovtest::Find(log, std::string("FACT ") + fact), -1) << "missing: " << fact;
}

// A step that waits (up to `ticks`) for the condition, then notes "<name> 1|0".
ScriptedApp::Step Within(int ticks, const std::string& name, std::function<bool(ScriptedApp&)> condition,
                         std::function<void(const wxString&)> note = [](const wxString& f) { ovtest::Fact(f); }) {
  auto waited = std::make_shared<int>(0);
  return [=](ScriptedApp& app) {
    const bool met = condition(app);
    if (!met && ++*waited < ticks) return false;
    *waited = 0;
    note(wxString::Format("%s %d", name, met));
    return true;
  };
}

// A modal dialog of class D that is up and has the keyboard.
template <class D>
bool UpWithKeys(ScriptedApp&) {
  return ActiveWithFocus(ovtest::ModalOfType<D>());
}

// The window's page whose tab reads `label` chosen by a click on its tab, as a user does.
ScriptedApp::Step TabClicked(std::function<wxWindow*()> window, const wxString& label) {
  return [window, label](ScriptedApp&) {
    static int ticks = 0;
    wxNotebook* tabs = TabsOf(window());
    if (!tabs) return false;
    for (size_t i = 0; i < tabs->GetPageCount(); ++i)
      if (tabs->GetPageText(i) == label) {
        if (tabs->GetSelection() == int(i)) return ++ticks % 6 == 0;
        if (++ticks % 20 == 1) ovtest::ClickAt(ovtest::TabCentre(tabs, i));
      }
    return false;
  };
}

// The command's step: it runs once.
ScriptedApp::Step Do(std::function<void(ScriptedApp&)> command) {
  return [command](ScriptedApp& app) {
    command(app);
    return true;
  };
}

// The dialog D, if still open, cancelled; then the script waits until it is gone (only hidden for
// an editor kept for the next opening).
template <class D>
void EndedIfOpen(ovtest::Scenario& s, bool kept = false) {
  s.steps.push_back([](ScriptedApp&) {
    if (auto* dialog = ovtest::ModalOfType<D>()) dialog->EndModal(wxID_CANCEL);
    return true;
  });
  // A kept editor is never deleted: the command that showed it is over once its window is back.
  if (kept)
    s.steps.push_back([](ScriptedApp& app) { return !ovtest::ModalOfType<D>() && ActiveWithFocus(TheFrame(app)); });
  else
    s.steps.push_back(ovtest::Gone<D>);
}

// Where the keyboard focus is in the window, as "class 'label'" (or "nothing").
std::string FocusDescribed(wxTopLevelWindow* top) {
  wxWindow* focus = FocusedWindow(top);
  return focus ? wxString::Format("%s '%s'", focus->GetClassInfo()->GetClassName(), ovtest::Named(focus)).ToStdString()
               : std::string("nothing");
}
}  // namespace

// The experiment window just opened: its Blocks list has the focus and a selected row, so Return
// and Ctrl+E open the block at once.
TEST(EditorKeys, TheNewWindowsBlocksListHasItsFirstRowSelectedForReturnAndCtrlE) {
  const std::string folder = StudyIn("keys_new_window");
  ovtest::Scenario s = StudyOpened(folder);
  s.steps.push_back(ovtest::Settled);
  s.steps.push_back(ListLookedAt(OVBlockType, "blocks"));
  for (auto& step : EditorOpenedByKey<OVEditBlockDlg>(WXK_RETURN, 0, "Return")) s.steps.push_back(step);
  for (auto& step : EditorOpenedByKey<OVEditBlockDlg>('E', wxMOD_CONTROL, "Ctrl+E")) s.steps.push_back(step);
  s.steps.push_back(Keys({{WXK_DOWN, 0}}));
  s.steps.push_back(ovtest::Settled);
  s.steps.push_back(ListLookedAt(OVBlockType, "after Down, blocks"));
  const auto log = RunAndRead(folder, s);
  ExpectFacts(log, {"blocks focused row 0, selected [ 0]", "Return opened the editor 1", "Ctrl+E opened the editor 1",
                    "after Down, blocks focused row 1, selected [ 1]"});
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}

// An alert over the Block Editor (a name another block has, confirmed with Return) closed with
// Escape: Escape then still closes the editor, also at its second opening (the kept editor
// re-targeted).
TEST(EditorKeys, EscapeClosesTheBlockEditorAfterAnAlertOverItWasClosedWithEscape) {
  const std::string folder = StudyIn("keys_block_alert");
  ovtest::Scenario s = StudyOpened(folder);
  s.productLog = true;  // the editor's own alerts
  auto note = [folder](const wxString& fact) { FactToFile(folder, fact); };
  s.steps.push_back(Do(EditFirstOf(OVBlockType)));
  s.steps.push_back(UpWithKeys<OVEditBlockDlg>);
  s.steps.push_back(Keys({{WXK_ESCAPE, 0}}));
  s.steps.push_back(
      [](ScriptedApp& app) { return !ovtest::ModalOfType<OVEditBlockDlg>() && ActiveWithFocus(TheFrame(app)); });
  s.steps.push_back(Do(EditFirstOf(OVBlockType)));
  s.steps.push_back(UpWithKeys<OVEditBlockDlg>);
  // The name field has the keys, its text selected: the second block's name replaces it.
  s.steps.push_back([](ScriptedApp&) {
    wxUIActionSimulator().Text("Second");
    return true;
  });
  s.steps.push_back(ovtest::Settled);
  s.steps.push_back(Keys({{WXK_RETURN, 0}}));
  s.steps.push_back(Within(200, "alert shown", [](ScriptedApp&) {
    GtkWindow* box = ovtest::GtkMessageBox();
    return box && gtk_window_is_active(box);
  }, note));
  s.steps.push_back(ovtest::Settled);
  s.steps.push_back(Keys({{WXK_ESCAPE, 0}}));
  s.steps.push_back(Within(200, "editor back with the keys", [](ScriptedApp& app) {
    return !ovtest::GtkMessageBox() && UpWithKeys<OVEditBlockDlg>(app);
  }, note));
  s.steps.push_back([folder](ScriptedApp&) {
    FactToFile(folder, "focus on " + FocusDescribed(ovtest::ModalOfType<OVEditBlockDlg>()));
    ovtest::Shoot(ovtest::ModalOfType<OVEditBlockDlg>(), "block_editor_after_alert");
    return true;
  });
  s.steps.push_back(Keys({{WXK_ESCAPE, 0}}));
  s.steps.push_back(Within(100, "Escape closed the editor", [](ScriptedApp&) {
    return !ovtest::ModalOfType<OVEditBlockDlg>();
  }, note));
  EndedIfOpen<OVEditBlockDlg>(s, true);
  const auto log = RunAndRead(folder, s);
  ExpectFacts(log, {"alert shown 1", "editor back with the keys 1", "Escape closed the editor 1"});
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}

// Tag Sets: a tag deleted by a click on Delete; the focus stays on a usable control and Escape
// closes the dialog.
TEST(EditorKeys, EscapeClosesTheTagSetsDialogAfterATagWasDeleted) {
  const std::string folder = StudyIn("keys_tag_deleted");
  ovtest::Scenario s = StudyOpened(folder);
  s.steps.push_back(Do(MenuCommand(ID_TAG_SETS)));
  s.steps.push_back(UpWithKeys<OVManageAllTagSetsDlg>);
  // The set's row, then its second tag, then Delete, each clicked.
  auto clickRow = [](std::function<OVSimpleListView*(OVManageAllTagSetsDlg*)> list, int row) {
    return [list, row](ScriptedApp&) {
      static int ticks = 0;
      auto* dialog = ovtest::ModalOfType<OVManageAllTagSetsDlg>();
      OVSimpleListView* view = list(dialog);
      if (view->GetSelection() == row) return true;
      wxRect r;
      if (++ticks % 20 == 1 && view->GetItemRect(row, r))
        ovtest::ClickAt(view->ClientToScreen(wxPoint(r.x + 20, r.y + r.height / 2)));
      return false;
    };
  };
  s.steps.push_back(clickRow([](OVManageAllTagSetsDlg* d) { return d->GetListView(); }, 0));
  s.steps.push_back(clickRow([](OVManageAllTagSetsDlg* d) { return d->GetValuesList(); }, 1));
  s.steps.push_back(ovtest::Settled);
  s.steps.push_back([](ScriptedApp&) {
    ovtest::ClickAt(ovtest::CentreOf(ovtest::ModalOfType<OVManageAllTagSetsDlg>()->FindWindow(XRCID("ID_VAL_DELETE"))));
    return true;
  });
  // An unused tag goes without a question; one the editor asks about is confirmed.
  s.steps.push_back([](ScriptedApp&) {
    static int ticks = 0;
    auto* dialog = ovtest::ModalOfType<OVManageAllTagSetsDlg>();
    if (dialog && dialog->GetValuesList()->GetCount() == 2) return ++ticks > 6;
    if (auto* question = wxDynamicCast(ActiveWindow(), wxDialog); question && question != dialog && ticks++ % 20 == 0)
      wxUIActionSimulator().Char(WXK_RETURN);
    return false;
  });
  s.steps.push_back([](ScriptedApp&) {
    auto* dialog = ovtest::ModalOfType<OVManageAllTagSetsDlg>();
    wxWindow* focus = FocusedWindow(dialog);
    ovtest::Fact(wxString::Format("focus on a usable control %d", focus && focus->IsEnabled()));
    ovtest::Shoot(dialog, "tag_sets_after_delete");
    wxUIActionSimulator().Char(WXK_ESCAPE);
    return true;
  });
  s.steps.push_back(Within(100, "Escape closed Tag Sets", [](ScriptedApp&) {
    return !ovtest::ModalOfType<OVManageAllTagSetsDlg>();
  }));
  EndedIfOpen<OVManageAllTagSetsDlg>(s);
  const auto log = RunAndRead(folder, s);
  ExpectFacts(log, {"focus on a usable control 1", "Escape closed Tag Sets 1"});
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}

// The event editor's Tags page chosen by a click on its tab: Return is OK, not "Tags...".
TEST(EditorKeys, ReturnOnTheEventEditorsTagsPageIsOK) {
  const std::string folder = StudyIn("keys_tags_page");
  ovtest::Scenario s = StudyOpened(folder);
  s.steps.push_back(Do(EditFirstOf(OVEventType)));
  s.steps.push_back(UpWithKeys<OVEditEventDlg>);
  s.steps.push_back(TabClicked([] { return ovtest::ModalOfType<OVEditEventDlg>(); }, "Tags"));
  s.steps.push_back([](ScriptedApp&) {
    ovtest::Fact("focus on " + FocusDescribed(ovtest::ModalOfType<OVEditEventDlg>()));
    return true;
  });
  s.steps.push_back(Keys({{WXK_RETURN, 0}}));
  s.steps.push_back([](ScriptedApp&) {
    static int ticks = 0;
    if (auto* tags = ovtest::ModalOfType<OVManageAllTagSetsDlg>()) {
      ovtest::Fact("Return opened Tag Sets");
      tags->EndModal(wxID_CANCEL);
      return true;
    }
    if (!ovtest::ModalOfType<OVEditEventDlg>() && ++ticks > 10) {
      ovtest::Fact("Return closed the editor");
      return true;
    }
    return ticks > 200;
  });
  EndedIfOpen<OVEditEventDlg>(s);
  const auto log = RunAndRead(folder, s);
  ExpectFacts(log, {"Return closed the editor"});
  EXPECT_EQ(ovtest::Find(log, "FACT Return opened Tag Sets"), -1);
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}

namespace {
std::vector<RuleComponentRowPanel*> ShownActionRowsOf(OVEditEventDlg* editor) {
  std::vector<RuleComponentRowPanel*> rows;
  if (!editor) return rows;
  for (RuleComponentRowPanel* row : editor->GetFeedbackPanel()->GetActionRows()->m_rows)
    if (row->IsShown()) rows.push_back(row);
  return rows;
}

// A pop-up menu is on the screen.
bool MenuShown() {
  bool shown = false;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l; l = l->next)
    if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data)))
      shown = shown || (GTK_IS_MENU(child) && gtk_widget_get_visible(GTK_WIDGET(l->data)));
  g_list_free(all);
  return shown;
}
}  // namespace

// The Feedback page: "Add Action" chosen from an action row's gear menu with the keys puts the
// focus on the new row's action, and Shift+Tab goes back to the row before.
TEST(EditorKeys, AddActionFromTheGearMenuByKeysFocusesTheNewRow) {
  const std::string folder = StudyIn("keys_add_action");
  ovtest::Scenario s = StudyOpened(folder);
  s.steps.push_back(Do(EditFirstOf(OVEventType)));
  s.steps.push_back(UpWithKeys<OVEditEventDlg>);
  s.steps.push_back(TabClicked([] { return ovtest::ModalOfType<OVEditEventDlg>(); }, "Feedback"));
  // The first condition ticked by a click: its action row shows.
  s.steps.push_back([](ScriptedApp&) {
    static int ticks = 0;
    auto* editor = ovtest::ModalOfType<OVEditEventDlg>();
    wxCheckListBox* conditions = editor->GetFeedbackPanel()->GetConditionList();
    if (conditions->IsChecked(0) && !ShownActionRowsOf(editor).empty()) return true;
    wxRect r = conditions->GetScreenRect();
    if (++ticks % 20 == 1) ovtest::ClickAt(wxPoint(r.x + 12, r.y + 10));
    return false;
  });
  // The gear menu opened by a click, its first item chosen with the keys: Home, Return.
  s.steps.push_back([](ScriptedApp&) {
    static int ticks = 0;
    if (MenuShown()) return true;
    auto* editor = ovtest::ModalOfType<OVEditEventDlg>();
    if (ticks++ % 40 == 0) ovtest::ClickAt(ovtest::CentreOf(ShownActionRowsOf(editor)[0]->GetRowMenuButton()));
    return false;
  });
  s.steps.push_back(ovtest::Settled);
  s.steps.push_back(Keys({{WXK_HOME, 0}, {WXK_RETURN, 0}}));
  s.steps.push_back(Within(100, "two action rows", [](ScriptedApp&) {
    return ShownActionRowsOf(ovtest::ModalOfType<OVEditEventDlg>()).size() == 2;
  }));
  s.steps.push_back(ovtest::Settled);
  s.steps.push_back([](ScriptedApp&) {
    auto* editor = ovtest::ModalOfType<OVEditEventDlg>();
    wxWindow* focus = FocusedWindow(editor);
    const auto rows = ShownActionRowsOf(editor);
    ovtest::Fact(wxString::Format("focus in the new row's action %d (on %s)",
                                  focus && rows.size() == 2 &&
                                      (focus == (wxWindow*)rows[1]->GetLeftHandMenu() ||
                                       ((wxWindow*)rows[1]->GetLeftHandMenu())->IsDescendant(focus)),
                                  FocusDescribed(editor)));
    wxUIActionSimulator().Char(WXK_TAB, wxMOD_SHIFT);
    return true;
  });
  s.steps.push_back(ovtest::Settled);
  s.steps.push_back([](ScriptedApp&) {
    auto* editor = ovtest::ModalOfType<OVEditEventDlg>();
    wxWindow* focus = FocusedWindow(editor);
    const auto rows = ShownActionRowsOf(editor);
    ovtest::Fact(wxString::Format("Shift+Tab into the first row %d (on %s)", focus && rows[0]->IsDescendant(focus),
                                  FocusDescribed(editor)));
    editor->EndModal(wxID_CANCEL);
    return true;
  });
  s.steps.push_back(ovtest::Gone<OVEditEventDlg>);
  const auto log = RunAndRead(folder, s);
  ExpectFacts(log, {"two action rows 1", "focus in the new row's action 1", "Shift+Tab into the first row 1"});
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}

// The trial editor's Rules page, where a new rule is made as a user makes one (its gear menu's
// "Create Rule...", a name typed into the sheet, OK): Tab never stops at the first criteria row's
// empty join link, and every stop shows the focus.
TEST(EditorKeys, TheFirstCriteriaRowsEmptyJoinIsNoTabStop) {
  const std::string folder = StudyIn("keys_rules_join");
  ovtest::Scenario s = StudyOpened(folder);
  auto rulesPage = [](wxDialog*) {
    static int ticks = 0, stage = 0;
    auto* editor = ovtest::ModalOfType<OVEditTrialDlg>();
    if (!editor) return false;
    RulesPanel* rules = editor->Parts().rulesPanel;
    wxNotebook* tabs = TabsOf(editor);
    ++ticks;
    switch (stage) {
      case 0:
        for (size_t i = 0; tabs && i < tabs->GetPageCount(); ++i)
          if (tabs->GetPageText(i) == "Rules" && tabs->GetSelection() != int(i)) {
            if (ticks % 20 == 1) ovtest::ClickAt(ovtest::TabCentre(tabs, i));
            return false;
          }
        stage = ticks % 10 == 0 ? 1 : 0;
        return false;
      case 1:
        if (MenuShown()) {
          wxUIActionSimulator sim;
          sim.Char(WXK_HOME);
          sim.Char(WXK_RETURN);
          stage = 2;
        } else if (ticks % 40 == 0) {
          ovtest::ClickAt(ovtest::CentreOf(rules->GetGearsButton()->GetBitmapButton()));
        }
        return false;
      case 2:
        if (!rules->GetNameSheet() || !rules->GetNameSheet()->IsShown() || ticks % 10 != 0) return false;
        wxUIActionSimulator().Text("Made here");
        stage = 3;
        return false;
      case 3:
        if (rules->GetNameSheet()->IsShown()) {
          if (ticks % 20 == 0) ovtest::ClickAt(ovtest::CentreOf(rules->GetNameSheet()->GetOkButton()));
          return false;
        }
        stage = 4;
        ticks = 0;
        return false;
      default:
        return ticks > 10;
    }
  };
  for (auto& step : DialogToured(EditFirstOf(OVTrialType), "rules_page", rulesPage)) s.steps.push_back(step);
  const auto log = RunAndRead(folder, s);
  ExpectEveryStopShowsFocus(folder, {"rules_page"});
  const int reached = ovtest::Find(log, "FACT rules_page reached [");
  ASSERT_NE(reached, -1);
  EXPECT_EQ(log[size_t(reached)].find("HyperlinkCtrl ''"), std::string::npos) << log[size_t(reached)];
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}

// Trial Variables: Return on the selected variable opens its editor, as the gear's "Edit..." does.
TEST(EditorKeys, ReturnOnATrialVariableEditsIt) {
  const std::string folder = StudyIn("keys_trial_variable");
  ovtest::Scenario s = StudyOpened(folder);
  s.steps.push_back(Do(MenuCommand(ID_TRIAL_LEVELS)));
  s.steps.push_back(UpWithKeys<OVManageAllTrialLevelsDlg>);
  s.steps.push_back(ovtest::Settled);
  s.steps.push_back([](ScriptedApp&) {
    ovtest::Fact("focus on " + FocusDescribed(ovtest::ModalOfType<OVManageAllTrialLevelsDlg>()));
    return true;
  });
  s.steps.push_back(Keys({{WXK_RETURN, 0}}));
  s.steps.push_back(Within(100, "Return opened the variable's editor", UpWithKeys<OVEditTrialVariableDlg>));
  EndedIfOpen<OVEditTrialVariableDlg>(s);
  EndedIfOpen<OVManageAllTrialLevelsDlg>(s);
  const auto log = RunAndRead(folder, s);
  ExpectFacts(log, {"Return opened the variable's editor 1"});
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}

// The picture list's editor showing a picture's preview: the Tab key passes the preview by, and
// every stop shows the focus.
TEST(EditorKeys, ThePicturePreviewOfAListIsNoTabStop) {
  const std::string folder = StudyIn("keys_list_preview");
  ovtest::Scenario s = StudyOpened(folder);
  static wxWindow* preview = nullptr;
  s.steps.push_back(Do(MenuCommand(ID_STIMULUS_LISTS)));
  s.steps.push_back(UpWithKeys<OVManageAllStimListsDlg>);
  auto openList = [](ScriptedApp&) {
    auto* lists = ovtest::ModalOfType<OVManageAllStimListsDlg>();
    lists->GetListsView()->SetSelection(0);
    lists->CallAfter([lists] { lists->EditItem(0, -1); });
  };
  // The first file selected, so that the preview shows its picture.
  auto pictureShown = [](wxDialog* d) {
    auto* editor = dynamic_cast<OVEditStimListDlg*>(d);
    EditFileStimlist* files = editor ? editor->GetFilePanel() : nullptr;
    if (!files) return false;
    preview = files->GetPreview();
    if (files->GetListView()->GetSelection() != 0) files->GetListView()->SetSelection(0);
    return files->GetPreview()->IsShownOnScreen() && files->GetPreview()->HasPicture();
  };
  for (auto& step : DialogToured(openList, "list_editor", pictureShown,
                                 [](wxDialog*, const FocusTour& tour) {
                                   const auto& stops = tour.Stops();
                                   ovtest::Fact(wxString::Format(
                                       "preview is a stop %d",
                                       std::find(stops.begin(), stops.end(), preview) != stops.end() ||
                                           std::find(stops.begin(), stops.end(), preview->GetParent()) != stops.end()));
                                 }))
    s.steps.push_back(step);
  EndedIfOpen<OVManageAllStimListsDlg>(s);
  const auto log = RunAndRead(folder, s);
  ExpectEveryStopShowsFocus(folder, {"list_editor"});
  ExpectFacts(log, {"preview is a stop 0"});
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder);
}
