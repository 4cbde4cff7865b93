#pragma once
// Drives the block, trial and event editors as a user does, by real mouse clicks and key
// presses, to make rules and feedback actions; saves, reads back and runs the experiment
// unattended. Included by one test program each.
#include "EventEditorDriving.h"
#include "EventFeedbackPanel.h"
#include "FriendToElementDialogs.h"
#include "LogCapture.h"
#include "ModelFixtures.h"
#include "OVEditBlockDlg.h"
#include "OVEditEventDlg.h"
#include "OVEditTrialDlg.h"
#include "OVListCtrlCheckableSimple.h"
#include "OVSimpleListView.h"
#include "ChoiceDropdownExtendedMenu.h"
#include "DropdownButton.h"
#include "RuleRowRHSChoiceBookWithHiddenCtrl.h"
#include "RuleRowRHSPanels.h"
#include "RulesFormsFixtures.h"
#include "RulesPanel.h"
#include "RulesRowsPanels.h"
#include "ScreenParticipant.h"
#include "ScreenSize.h"
#include "Screenshot.h"
#include "SheetDialogCollectionExpression.h"
#include "SheetDialogObjectNameOrRename.h"
#include "WhenModal.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

#include <gtest/gtest.h>

#include <gtk/gtk.h>
#include <sys/wait.h>
#include <wx/bmpbuttn.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>


namespace ovtest_rules {

using namespace Orvane;

// Waits (at most 60 s, and not after the run is over) until the first trial's red disc shows
// left of the screen's centre, then gives it a moment before the keys: keys sent before the
// event they answer has shown are rightly no part of its answer.
inline bool RedDiscShows(ovtest::ScreenParticipant& me, const std::atomic<bool>& over) {
  if (!me.display()) return false;  // no connection to the display: nothing seen
  const ovtest::ScreenSize screen = ovtest::SizeOfScreen(me.display());
  if (me.WaitForPixel(screen.CentreX() - 250, screen.CentreY(), [](int r, int g, int b) { return r > 180 && g < 90 && b < 90; },
                      over)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return true;
  }
  ADD_FAILURE() << "the red disc never showed";
  return false;
}

// The keyboard path to the item labelled labels[depth] (and on into its submenus): for each
// level, the item's place among the items the arrow keys stop at (every item but separators;
// GTK stops at disabled items too).
inline bool KeyPath(wxMenu* menu, const std::vector<wxString>& labels, size_t depth, std::vector<int>& steps) {
  int place = 0;
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSeparator()) continue;
    if (item->GetItemLabelText() == labels[depth]) {
      steps.push_back(place);
      if (depth + 1 == labels.size()) return true;
      return item->IsSubMenu() && KeyPath(item->GetSubMenu(), labels, depth + 1, steps);
    }
    ++place;
  }
  return false;
}

inline std::string Items(wxMenu* menu) {
  std::string out;
  for (wxMenuItem* item : menu->GetMenuItems())
    if (!item->IsSeparator())
      out += "[" + item->GetItemLabelText().utf8_string() + (item->IsSubMenu() ? ": " + Items(item->GetSubMenu()) : "") + "]";
  return out;
}

// Opens the menu of `owner` by a real click on `target` and walks to the item by arrow keys and
// Return, as a user without a steady hand would.
inline void ChooseInMenu(wxWindow* owner, wxWindow* target, wxPoint at, const std::vector<wxString>& labels) {
  wxMenu* shown = nullptr;
  std::string problem;
  wxTimer safety;
  safety.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
    if (shown) gtk_menu_shell_cancel(GTK_MENU_SHELL(shown->m_menu));
  });
  auto onOpen = [&](wxMenuEvent& e) {
    e.Skip();
    if (shown || !e.GetMenu()) return;  // a submenu opening on the way
    shown = e.GetMenu();
    std::vector<int> steps;
    if (!KeyPath(shown, labels, 0, steps)) {
      problem = "not in the menu: " + Items(shown);
      owner->CallAfter([&] { gtk_menu_shell_cancel(GTK_MENU_SHELL(shown->m_menu)); });
      return;
    }
    owner->CallAfter([steps] {
      ovtest::PumpFor(150);
      wxUIActionSimulator sim;
      // A tall menu may open under the pointer, which then picks the item it rests on.
      sim.MouseMove(wxGetDisplaySize().x - 2, wxGetDisplaySize().y / 2);
      ovtest::PumpFor(50);
      for (size_t level = 0; level < steps.size(); ++level) {
        if (level > 0) sim.Char(WXK_RIGHT);  // opens the submenu
        ovtest::PumpFor(150);
        sim.Char(WXK_HOME);  // the first item, whatever was selected
        ovtest::PumpFor(30);
        for (int i = 0; i < steps[level]; ++i) {
          sim.Char(WXK_DOWN);
          ovtest::PumpFor(30);
        }
      }
      sim.Char(WXK_RETURN);
    });
  };
  owner->Bind(wxEVT_MENU_OPEN, onOpen);
  safety.StartOnce(15000);
  wxUIActionSimulator sim;
  const wxPoint screen = target->ClientToScreen(at);
  sim.MouseMove(screen);
  ovtest::PumpFor(40);
  sim.MouseClick();
  ovtest::PumpUntil([&] { return shown != nullptr; }, 5000);
  ovtest::PumpFor(100);
  safety.Stop();
  owner->Unbind(wxEVT_MENU_OPEN, onOpen);
  EXPECT_TRUE(shown) << "the menu never opened";
  std::string path;
  for (const wxString& label : labels) path += ">" + label.utf8_string();
  EXPECT_EQ(problem, "") << path;
}

inline void ChooseLeftHand(RuleComponentRowPanel* row, const std::vector<wxString>& labels) {
  ChoiceDropdownExtendedMenu* combo = row->GetLeftHandMenu();
  const wxString wanted = labels.back();
  ChooseInMenu(combo, combo, wxPoint(combo->GetSize().x - 8, combo->GetSize().y / 2), labels);
  ASSERT_TRUE(ovtest::PumpUntil([&] { return combo->GetTextOfSelectedMenuItem().Contains(wanted); }, 5000))
      << combo->GetTextOfSelectedMenuItem() << " for " << wanted;
  ovtest::PumpFor(100);
}

inline void ChooseInRowMenu(RuleComponentRowPanel* row, const wxString& label) {
  DropdownButton* button = row->GetRowMenuButton();
  wxWindow* bitmap = button->GetBitmapButton();
  ChooseInMenu(button, bitmap, wxPoint(bitmap->GetSize().x / 2, bitmap->GetSize().y / 2), {label});
  ovtest::PumpFor(100);
}

// Gives the drop-down the keyboard focus and moves its selection with the arrow keys.
inline void ChooseInChoice(wxChoice* choice, const wxString& text) {
  ASSERT_TRUE(choice);
  const int target = choice->FindString(text, true);
  ASSERT_NE(target, wxNOT_FOUND) << text << " in " << wxJoin(choice->GetStrings(), '|');
  wxUIActionSimulator sim;
  const wxRect r = choice->GetScreenRect();
  sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
  choice->SetFocus();
  ASSERT_TRUE(ovtest::PumpUntil([&] { return wxWindow::FindFocus() == choice; }, 5000)) << text;
  for (int presses = 0; choice->GetSelection() != target && presses < 40; ++presses) {
    // The row answers the first pick of a drop-down that showed none by laying out its page anew,
    // which may take the focus away.
    if (wxWindow::FindFocus() != choice) {
      choice->SetFocus();
      ovtest::PumpUntil([&] { return wxWindow::FindFocus() == choice; }, 5000);
    }
    const int before = choice->GetSelection();
    sim.Char(before < target ? WXK_DOWN : WXK_UP);
    ovtest::PumpUntil([&] { return choice->GetSelection() != before; }, 3000);
  }
  ASSERT_EQ(choice->GetSelection(), target) << text;
  ovtest::PumpFor(100);
}

inline void Type(wxTextCtrl* field, const char* text) {
  ASSERT_TRUE(field);
  field->SelectAll();
  ASSERT_TRUE(ovtest::TypeInto(field, text, [&] { return field->GetValue() == text; })) << text;
  EXPECT_EQ(field->GetValue(), text);
}

inline wxWindow* Page(RuleComponentRowPanel* row) {
  auto* book = row->GetBook();
  return book->GetPage(size_t(book->GetSelection()));
}
inline wxChoice* Choice(RuleComponentRowPanel* row, const char* name) {
  return dynamic_cast<wxChoice*>(Page(row)->FindWindow(name));
}
inline wxTextCtrl* Field(RuleComponentRowPanel* row) {
  return dynamic_cast<wxTextCtrl*>(Page(row)->FindWindow("rule_rhs_field1"));
}

// What a row shows: its left-hand choice and its page's choices, link and field.
inline std::string Shown(RuleComponentRowPanel* row) {
  std::string out = row->GetLeftHandMenu()->GetTextOfSelectedMenuItem().utf8_string();
  wxWindow* page = Page(row);
  for (const char* name : {"rule_rhs_choice1", "rule_rhs_choice2"})
    if (auto* choice = dynamic_cast<wxChoice*>(page->FindWindow(name)); choice && choice->IsShown())
      out += " | " + choice->GetStringSelection().utf8_string();
  if (auto* levels = dynamic_cast<RuleRowRHSPanel08*>(page)) out += " | " + levels->m_levelChoice->GetStringSelection().utf8_string();
  if (auto* link = dynamic_cast<wxHyperlinkCtrl*>(page->FindWindow("settings_hyperlink")); link && link->IsShown())
    out += " | " + link->GetLabel().utf8_string();
  if (auto* field = dynamic_cast<wxTextCtrl*>(page->FindWindow("rule_rhs_field1")); field && field->IsShown())
    out += " | " + field->GetValue().utf8_string();
  if (auto* colour = dynamic_cast<wxColourPickerCtrl*>(page->FindWindow("rule_color_picker")); colour && colour->IsShown())
    out += " | " + colour->GetColour().GetAsString(wxC2S_HTML_SYNTAX).utf8_string();
  return out;
}

// Each shown row's menu button lies whole, from left to right, inside every window around it: a
// page wider than its book's measured size once pushed it past the dialog's edge. (Rows may lie
// below what the page shows: it scrolls up and down.)
inline void ExpectRowMenusInView(const std::vector<RuleComponentRowPanel*>& rows) {
  for (RuleComponentRowPanel* row : rows) {
    if (!row->IsShownOnScreen()) continue;
    const wxRect button = row->GetRowMenuButton()->GetScreenRect();
    for (wxWindow* w = row; w; w = w->GetParent()) {
      const wxRect around = w->GetScreenRect();
      EXPECT_TRUE(button.width > 0 && button.x >= around.x && button.GetRight() <= around.GetRight())
          << "the menu of the row \"" << row->GetLeftHandMenu()->GetTextOfSelectedMenuItem() << "\" at x "
          << button.x << ".." << button.GetRight() << " is cut by " << w->GetClassInfo()->GetClassName()
          << " ending at " << w->GetScreenRect().GetRight();
      if (w->IsTopLevel()) break;
    }
  }
}

inline std::string ShownRows(const std::vector<RuleComponentRowPanel*>& rows) {
  std::string out;
  for (RuleComponentRowPanel* row : rows) out += "{" + Shown(row) + "}";
  return out;
}

// Clicks the box of the condition starting with `label`. A ticked condition moves up among the
// ticked ones, so it is found again by its label.
inline void ClickCheckBoxOf(wxCheckListBox* list, const wxString& label) {
  auto rowOf = [&] {
    for (unsigned i = 0; i < list->GetCount(); ++i)
      if (list->GetString(i).StartsWith(label)) return int(i);
    return -1;
  };
  const int item = rowOf();
  ASSERT_GE(item, 0) << label;
  int y = -1;
  for (int at = 1; at < list->GetClientSize().y && y < 0; ++at)
    if (list->HitTest(wxPoint(30, at)) == item) y = at;
  ASSERT_GE(y, 0) << "row " << item << " not in view";
  wxUIActionSimulator sim;
  sim.MouseMove(list->ClientToScreen(wxPoint(12, y + 6)));
  ovtest::PumpFor(40);
  sim.MouseClick();
  ASSERT_TRUE(ovtest::PumpUntil([&] { return rowOf() >= 0 && list->IsChecked(unsigned(rowOf())); }, 5000)) << label;
  ovtest::PumpFor(150);
}

// A criterion on the level of the trial variable "Speed".
inline void ChooseSpeedLevel(RuleComponentRowPanel* row, const char* level) {
  ChooseLeftHand(row, {"Trial Level", "Speed"});
  ChooseInChoice(dynamic_cast<RuleRowRHSPanel08*>(Page(row))->m_levelChoice, level);
}

// An action of the kind on the counter "score" with the number typed.
inline void ChooseScoreAction(RuleComponentRowPanel* row, const char* kind, const char* number) {
  ChooseLeftHand(row, {kind});
  ChooseInChoice(Choice(row, "rule_rhs_choice1"), "score");
  Type(Field(row), number);
}

// Answers the sheet a collection criterion opens: "If collection contains the current trial".
inline void ChooseCollectionHoldsThisTrial(RuleComponentRowPanel* row) {
  SheetDialogCollectionExpression* sheet = nullptr;
  ASSERT_TRUE(
      ovtest::PumpUntil([&] { return (sheet = row->GetBook()->GetCollectionSheet()) && sheet->IsShown(); }, 5000));
  ovtest::ClickOn(sheet->GetMembershipRadio());
  ASSERT_TRUE(ovtest::PumpUntil([&] { return sheet->GetMembershipRadio()->GetValue(); }, 5000));
  ASSERT_EQ(sheet->GetMembershipChoice()->GetStringSelection(), "contains");
  ovtest::ClickOn(sheet->FindWindow(wxID_OK));
  ASSERT_TRUE(ovtest::PumpUntil([&] { return !sheet->IsShown(); }, 5000));
  ovtest::PumpFor(100);
}

inline std::vector<std::vector<std::string>> ReadRows(const std::string& path) {
  std::vector<std::vector<std::string>> rows;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::string cell;
    for (std::stringstream s(line); std::getline(s, cell, '\t');) cells.push_back(cell);
    rows.push_back(cells);
  }
  return rows;
}

// The data file's column `name`, one cell per row.
struct DataFile {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> operator[](const std::string& name) const {
    std::vector<std::string> out;
    if (rows.empty()) return out;
    const size_t c = size_t(std::find(rows[0].begin(), rows[0].end(), name) - rows[0].begin());
    for (size_t i = 1; i < rows.size(); ++i) out.push_back(c < rows[i].size() ? rows[i][c] : "?");
    return out;
  }
};

// A message box would wait for a person: it is answered OK, and its text fails the test unless
// the test expects messages.
class MessageBoxesFail : public wxModalDialogHook {
 public:
  bool expected = false;
  std::string said;

 protected:
  int Enter(wxDialog* dialog) override {
    auto* box = dynamic_cast<wxMessageDialog*>(dialog);
    if (!box) return wxID_NONE;
    if (expected)
      said += box->GetMessage().utf8_string() + "\n";
    else
      ADD_FAILURE() << "message box: " << box->GetMessage();
    return wxID_OK;
  }
  void Exit(wxDialog*) override {}
};

enum class Editor { Block, Trial, Feedback };

// The rows as they are now (adding a row makes a new one).
struct RuleRows {
  std::function<RuleComponentRowPanel*(size_t)> criterion, action;
};

// One rule or feedback made in an editor: which editor, on which element, and how.
struct Made {
  Editor editor;
  int element;  // block, trial or event, by its place in the experiment
  wxString condition;  // Feedback: the condition ticked
  std::function<void(const RuleRows&)> rows;
  bool whenToPresent = false;  // Block or Trial: the rows make the condition, not a rule
};

// Rule names are unique in an experiment: "Trial rule", "Trial rule 2", … by the order made.
inline std::string RuleName(const std::vector<Made>& made, const Made* m) {
  const size_t place = size_t(m - made.data());
  return (m->editor == Editor::Block ? "Block rule" : "Trial rule") + (place ? " " + std::to_string(place + 1) : "");
}

// A case: what it makes, the rows its run must write, and anything more the experiment needs.
struct Case {
  const char* what;
  std::vector<Made> made;
  std::function<void(const DataFile&)> check;
  std::function<void(OVExperiment&)> prepare = {};
  // Answers during the run, on its own thread, until the run is over.
  std::function<void(const std::atomic<bool>& over)> participant = {};
};

class RulesInEditors : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ovtest::LoadInstalledPlugInsForEditor();
    OVEditBlockDlg::Register();
    OVEditTrialDlg::Register();
    OVEditEventDlg::Register();
  }
  static void TearDownTestSuite() { ovtest::UnloadInstalledPlugIns(); }

  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "experiment");
    for (auto*& list : lists) {
      list = new OVSimpleListView(frame, wxID_ANY);
      list->InitColumns();
    }
    frame->Show();
    boxes.Register();
  }
  void TearDown() override {
    boxes.Unregister();
    FriendToElementDialogs::DestroySingleEditors();
    frame->Destroy();
    ovtest::PumpFor(20);
  }

  // A folder with the quick demo and what the rules below name: a counter and a trial variable
  // with data columns, a tag on the first trial, a collection of trials, a second block holding
  // the second trial, and at most two restarts of the first trial.
  std::string MakeExperiment(const std::string& name, const std::function<void(OVExperiment&)>& prepare = {}) {
    const std::string dir = (ovtest::ScratchDir() + "/" + name).utf8_string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (const auto& f : std::filesystem::directory_iterator(OV_QUICK_DEMO_DIR))
      std::filesystem::copy(f.path(), dir + "/" + f.path().filename().string());
    OVExperiment x;
    wxString problem;
    EXPECT_TRUE(x.LoadFromFile(dir + "/Demo.ov5", problem)) << problem;
    auto* score = OVTest::Add<OVParameter>(x, "score");
    OrderFormForParameterCreation record = score->GetOrderForm();
    record.m_saveToDataFile = true;
    score->SetOrderForm(record);
    OVTest::Add<OVParameter>(x, "bag")->m_paramType = OVParameter::CollectionOfTrials;
    OVTest::AddManualVariable(x, OVTrialVariable::KindLocation, "Speed", {"slow", "medium", "fast"});
    auto* colour = OVTest::Add<OVTagSet>(x, "Colour");
    OVTrial* first = x.GetElementAt<OVTrial>(0);
    first->GetUsedTags().AddChildElement(colour->AddTag("red"), 0);
    colour->AddTag("blue");
    first->SetLimitOfRepeatsDueToFeedbackFlag(true);
    first->SetNumberOfRepeatsDueToFeedback(2);
    OVTest::Add<OVBlock>(x, "Extra")->LinkChild(x.GetElementAt<OVTrial>(1));
    if (prepare) prepare(x);
    EXPECT_TRUE(x.SaveToFile(dir + "/rules.ov5", problem)) << problem;
    return dir + "/rules.ov5";
  }

  void List(OVExperiment& x) {
    const OVElementType types[] = {OVBlockType, OVTrialType, OVEventType};
    for (int i = 0; i < 3; ++i) {
      lists[i]->DeleteAllItems();
      const OVElementsList& elements = *x.GetElementsList(types[i]);
      for (unsigned k = 0; k < elements.Size(); ++k) lists[i]->AppendWithData(elements[k]->GetName(), elements[k]);
    }
  }

  // Opens the editor of the kind on element `index` through the launcher, as a double click does,
  // and acts on its rule rows once it is up.
  template <class D>
  void Launch(OVExperiment& x, int list, int index, const std::function<void(D&)>& act) {
    List(x);
    lists[list]->DeselectAllItems();
    lists[list]->SetSelection(index);
    bool acted = false;
    ovtest::WhenModal<D>([&](D* d) {
      acted = true;
      act(*d);
      if (d->IsModal()) d->EndModal(wxID_CANCEL);
    });
    FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<D>(frame, &x, lists[list], false,
                                                                                     false, -1, 0, {});
    EXPECT_TRUE(acted);
    ovtest::PumpFor(50);
  }

  template <class D>
  static RulesPanel* RulesPageOf(D& d) {
    wxNotebook* notebook = d.Parts().notebook;
    for (size_t i = 0; i < notebook->GetPageCount(); ++i)
      if (notebook->GetPageText(i) == "Rules") notebook->SetSelection(i);
    ovtest::PumpFor(150);
    return d.Parts().rulesPanel;
  }

  static RuleRows RowsOf(RulesPanel* p) {
    return {[p](size_t i) { return p->GetCriteriaPanel()->m_rows.at(i); },
            [p](size_t i) { return p->GetActionsPanel()->m_rows.at(i); }};
  }

  // Makes a rule in a block or trial editor: Create in the gears menu, the name typed into the
  // sheet, the rows, Apply, OK. Answers what the rows showed once applied.
  // Create in the gears menu and the name typed into the sheet.
  template <class D>
  RulesPanel* CreateRule(D& d, const char* name) {
    RulesPanel* p = RulesPageOf(d);
    DropdownButton* gears = p->GetGearsButton();
    wxWindow* bitmap = gears->GetBitmapButton();
    ChooseInMenu(gears, bitmap, wxPoint(bitmap->GetSize().x / 2, bitmap->GetSize().y / 2), {"Create Rule..."});
    SheetDialogObjectNameOrRename* sheet = nullptr;
    EXPECT_TRUE(ovtest::PumpUntil([&] { return (sheet = p->GetNameSheet()) && sheet->IsShown(); }, 5000));
    if (!sheet) return p;
    const size_t before = p->PoolRules().size();  // the pool lists every rule of the experiment
    Type(sheet->GetNameField(), name);
    ovtest::ClickOn(sheet->GetOkButton());
    EXPECT_TRUE(ovtest::PumpUntil([&] { return !sheet->IsShown() && p->PoolRules().size() == before + 1; }, 5000));
    ovtest::PumpFor(150);
    return p;
  }

  template <class D>
  std::string MakeRule(D& d, const char* name, const std::function<void(RulesPanel*)>& rows) {
    RulesPanel* p = CreateRule(d, name);
    rows(p);
    const BlockTrialParts& parts = d.Parts();
    EXPECT_TRUE(ovtest::PumpUntil([&] { return parts.buttonApply->IsShownOnScreen(); }, 5000));
    ExpectRowMenusInView(p->GetCriteriaPanel()->m_rows);
    ExpectRowMenusInView(p->GetActionsPanel()->m_rows);
    ovtest::SaveScreenshot(&d, wxString("rules_in_editors_") + testing::UnitTest::GetInstance()->current_test_info()->name() +
                                   wxString::Format("_%d", ++shots));
    ovtest::ClickOn(parts.buttonApply);
    EXPECT_TRUE(ovtest::PumpUntil([&] { return parts.buttonOK->IsShownOnScreen() && parts.buttonOK->IsEnabled(); }, 5000))
        << "Apply refused";
    const std::string shown = ShownRows(p->GetCriteriaPanel()->m_rows) + ShownRows(p->GetActionsPanel()->m_rows);
    ovtest::ClickOn(parts.buttonOK);
    EXPECT_TRUE(ovtest::PumpUntil([&] { return !d.IsModal(); }, 5000));
    return shown;
  }

  // Picks "only if the following criteria are met" by a click, makes the rows and presses OK;
  // answers what the rows showed.
  template <class D>
  std::string MakeCondition(D& d, const std::function<void(const RuleRows&)>& rows) {
    const BlockTrialParts& parts = WhenToPresentPageOf(d);
    ovtest::ClickOn(parts.radioCriteria);
    EXPECT_TRUE(ovtest::PumpUntil([&] { return parts.radioCriteria->GetValue(); }, 5000));
    ovtest::PumpFor(150);
    CriteriaExpressionPanel* p = parts.criteriaPanel;
    rows({[p](size_t i) { return p->m_rows.at(i); }, nullptr});
    ovtest::SaveScreenshot(&d, wxString("rules_in_editors_") + testing::UnitTest::GetInstance()->current_test_info()->name() +
                                   wxString::Format("_%d", ++shots));
    const std::string shown = ShownRows(p->m_rows);
    ovtest::ClickOn(parts.buttonOK);
    EXPECT_TRUE(ovtest::PumpUntil([&] { return !d.IsModal(); }, 5000));
    return shown;
  }
  template <class D>
  std::string ConditionShownAgain(D& d) {
    const BlockTrialParts& parts = WhenToPresentPageOf(d);
    EXPECT_TRUE(parts.radioCriteria->GetValue()) << "the condition shows as \"always\"";
    return ShownRows(parts.criteriaPanel->m_rows);
  }
  template <class D>
  static const BlockTrialParts& WhenToPresentPageOf(D& d) {
    wxNotebook* notebook = d.Parts().notebook;
    for (size_t i = 0; i < notebook->GetPageCount(); ++i)
      if (notebook->GetPageText(i) == "When to Present") notebook->SetSelection(i);
    ovtest::PumpFor(150);
    return d.Parts();
  }

  // The row of the rule named, selected by a click on it in the pool; -1 when the pool lacks it.
  static long ClickPoolRow(RulesPanel* p, const wxString& name) {
    long row = -1;
    for (size_t i = 0; i < p->PoolRules().size(); ++i)
      if (p->PoolRules()[i]->GetName() == name) row = long(i);
    EXPECT_GE(row, 0) << name;
    Orvane::OVListCtrlCheckableSimple* pool = p->GetPoolList();
    if (row < 0 || pool->GetSelection() == row) return row;
    wxRect r;
    pool->GetItemRect(row, r);
    wxUIActionSimulator sim;
    sim.MouseMove(pool->ClientToScreen(wxPoint(r.x + r.width * 2 / 3, r.y + r.height / 2)));
    ovtest::PumpFor(40);
    sim.MouseClick();
    EXPECT_TRUE(ovtest::PumpUntil([&] { return pool->GetSelection() == row; }, 3000)) << name;
    ovtest::PumpFor(150);
    return row;
  }

  // The rule named, selected by a click on its row in the pool: ticked for this element, and its rows.
  template <class D>
  std::string ShownAgain(D& d, const wxString& name) {
    RulesPanel* p = RulesPageOf(d);
    ovtest::PumpFor(150);
    const long row = ClickPoolRow(p, name);
    if (row < 0) return "";
    EXPECT_TRUE(p->GetPoolList()->IsChecked(row)) << name << " is not used here";
    return ShownRows(p->GetCriteriaPanel()->m_rows) + ShownRows(p->GetActionsPanel()->m_rows);
  }

  static EventFeedbackPanel& FeedbackPage(OVEditEventDlg& d) {
    auto* notebook = wxDynamicCast(wxWindow::FindWindowByName("notebook", &d), wxNotebook);
    notebook->SetSelection(3);
    ovtest::PumpFor(200);
    return *d.GetFeedbackPanel();
  }
  static int RowOf(EventFeedbackPanel& panel, const wxString& start) {
    wxCheckListBox* list = panel.GetConditionList();
    for (unsigned i = 0; i < list->GetCount(); ++i)
      if (list->GetString(i).StartsWith(start)) return int(i);
    return -1;
  }

  // Ticks the condition on the Feedback page by a click on its box, makes its action rows and
  // presses OK; answers what the rows showed.
  std::string MakeFeedback(OVEditEventDlg& d, const wxString& condition,
                           const std::function<void(PanelForActionsRows*)>& rows) {
    EventFeedbackPanel& panel = FeedbackPage(d);
    ClickCheckBoxOf(panel.GetConditionList(), condition);
    EXPECT_TRUE(ovtest::PumpUntil(
        [&] {
          return RowOf(panel, condition) >= 0 && panel.GetConditionList()->GetSelection() == RowOf(panel, condition);
        },
        3000));
    rows(panel.GetActionRows());
    ovtest::PumpFor(400);  // the page keeps the rows at idle time
    ExpectRowMenusInView(panel.GetActionRows()->m_rows);
    ovtest::SaveScreenshot(&d, wxString("rules_in_editors_") + testing::UnitTest::GetInstance()->current_test_info()->name() +
                                   wxString::Format("_%d", ++shots));
    const std::string shown = ShownRows(panel.GetActionRows()->m_rows);
    ovtest::ClickOn(d.FindWindow(wxID_OK));
    EXPECT_TRUE(ovtest::PumpUntil([&] { return !d.IsModal(); }, 5000));
    return shown;
  }
  std::string FeedbackShownAgain(OVEditEventDlg& d, const wxString& condition) {
    EventFeedbackPanel& panel = FeedbackPage(d);
    const int row = RowOf(panel, condition);
    EXPECT_TRUE(row >= 0 && panel.GetConditionList()->IsChecked(unsigned(row))) << condition;
    panel.GetConditionList()->SetSelection(row);
    wxCommandEvent select(wxEVT_LISTBOX, panel.GetConditionList()->GetId());
    select.SetInt(row);
    select.SetEventObject(panel.GetConditionList());
    panel.GetConditionList()->GetEventHandler()->ProcessEvent(select);
    ovtest::PumpFor(300);
    return ShownRows(panel.GetActionRows()->m_rows);
  }

  struct Outcome {
    int status;
    std::string err;
    DataFile data;
  };
  static Outcome Run(const std::string& path) {
    const std::string dir = std::filesystem::path(path).parent_path().string();
    std::filesystem::remove(dir + "/out.txt");
    const std::string cmd = "HOME='" + dir + "' timeout 120 '" + std::string(std::getenv("OV_TEST_BUILD_DIR")) +
                            "/bin/OrvaneEditor' -q -e '" + path + "' -o '" + dir + "/out.txt' -n P1 >/dev/null 2>'" +
                            dir + "/err'";
    const int status = std::system(cmd.c_str());
    std::ifstream errFile(dir + "/err");
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            std::string((std::istreambuf_iterator<char>(errFile)), std::istreambuf_iterator<char>()),
            DataFile{ReadRows(dir + "/out.txt")}};
  }

  // Runs the saved experiment unattended; its data file, or nothing when the run failed.
  DataFile RunQuietly(const std::string& path) {
    Outcome o = Run(path);
    EXPECT_EQ(o.status, 0) << path << "\n" << o.err;
    EXPECT_EQ(o.err.find("Error"), std::string::npos) << o.err;
    return o.data;
  }

  // The unattended run while the participant answers.
  DataFile RunAnswered(const std::string& path, const std::function<void(const std::atomic<bool>&)>& participant) {
    std::atomic<bool> over{false};
    std::thread answering([&] { participant(over); });
    DataFile data = RunQuietly(path);
    over = true;
    answering.join();
    return data;
  }

  // Makes the case's rules in the editors by real input, saves, shows each again as made, and
  // checks the data file of the unattended run.
  void RunCase(const Case& c, const std::string& folder) {
    SCOPED_TRACE(c.what);
    const std::string path = MakeExperiment(folder, c.prepare);
    std::vector<std::string> shown;
    {
      OVExperiment x;
      wxString problem;
      ASSERT_TRUE(x.LoadFromFile(path, problem)) << problem;
      x.SetFilename(path);  // as opening the document does: stimuli resolve beside it
      for (const Made& m : c.made) {
        std::string s;
        const std::string name = RuleName(c.made, &m);
        if (m.editor == Editor::Trial)
          Launch<OVEditTrialDlg>(x, 1, m.element, [&](OVEditTrialDlg& d) {
            s = m.whenToPresent ? MakeCondition(d, m.rows)
                                : MakeRule(d, name.c_str(), [&](RulesPanel* p) { m.rows(RowsOf(p)); });
          });
        else if (m.editor == Editor::Block)
          Launch<OVEditBlockDlg>(x, 0, m.element, [&](OVEditBlockDlg& d) {
            s = m.whenToPresent ? MakeCondition(d, m.rows)
                                : MakeRule(d, name.c_str(), [&](RulesPanel* p) { m.rows(RowsOf(p)); });
          });
        else
          Launch<OVEditEventDlg>(x, 2, m.element, [&](OVEditEventDlg& d) {
            s = MakeFeedback(d, m.condition, [&](PanelForActionsRows* a) {
              m.rows({nullptr, [a](size_t i) { return a->m_rows.at(i); }});
            });
          });
        shown.push_back(s);
      }
      ASSERT_TRUE(x.SaveToFile(path, problem)) << problem;
      FriendToElementDialogs::DestroySingleEditors();
    }
    // Read back, each editor shows what was made.
    OVExperiment x;
    wxString problem;
    ASSERT_TRUE(x.LoadFromFile(path, problem)) << problem;
    x.SetFilename(path);  // as opening the document does: stimuli resolve beside it
    for (size_t i = 0; i < c.made.size(); ++i) {
      const Made& m = c.made[i];
      std::string s;
      const wxString name = RuleName(c.made, &m);
      if (m.editor == Editor::Trial)
        Launch<OVEditTrialDlg>(x, 1, m.element, [&](OVEditTrialDlg& d) {
          s = m.whenToPresent ? ConditionShownAgain(d) : ShownAgain(d, name);
        });
      else if (m.editor == Editor::Block)
        Launch<OVEditBlockDlg>(x, 0, m.element, [&](OVEditBlockDlg& d) {
          s = m.whenToPresent ? ConditionShownAgain(d) : ShownAgain(d, name);
        });
      else
        Launch<OVEditEventDlg>(x, 2, m.element, [&](OVEditEventDlg& d) { s = FeedbackShownAgain(d, m.condition); });
      EXPECT_EQ(s, shown[i]);
    }
    FriendToElementDialogs::DestroySingleEditors();
    EXPECT_FALSE(x.IsModified());
    c.check(c.participant ? RunAnswered(path, c.participant) : RunQuietly(path));
  }

  MessageBoxesFail boxes;
  wxFrame* frame = nullptr;
  OVSimpleListView* lists[3] = {};
  int shots = 0;
};

}  // namespace ovtest_rules
