// The experiment window for real, under X: opening files, the lists and their check boxes, the
// focus chain, the element commands, save and lock, closing, window placement.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "ControlEvents.h"
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/docview.h>
#include <wx/evtloop.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/hyperlink.h>
#include <wx/stattext.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/stdpaths.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "CoordinationForBTEWindow.h"
#include "ExperimentCanvas.h"
#include "DocumentWindowServices.h"
#include "DummyWindowForMainMenuBarCode.h"
#include "MainMenuCommandIds.h"
#include "OVToolBar.h"
#include "OVCore/OVClipboard.h"
#include "OVCore/OVExperiment.h"
#include "OVExperimentView.h"
#include "OVListCtrlBTE.h"
#include "WindowModalSheet.h"
#include "wxAlert.h"
#include "WxTestEnvironment.h"
#include "ExperimentWindowHarness.h"
#include "TestScratch.h"

// Drives experiment windows from the outside and checks the experiment, the lists, the menus and
// the captured log afterwards. A test writes an experiment file into the scratch folder, opens it
// through the suite's shared document manager, and reaches the lists through the view's canvas.
// Input goes in by two routes: events handed straight to the view, list or button, which are
// handled before the call returns, and simulated mouse and keys, which arrive later and need event
// pumping before a check. The log capture and the modal dialog hook are installed before a window
// opens, and the hook stays until the windows are closed, since closing a changed experiment asks
// a question.
WX_TEST_ENVIRONMENT_GUI();

using namespace Orvane;

namespace {
using ovtest::CaptureLog;

// Answers modal dialogs (the save question on closing) without a person.
class AnswerModals : public wxModalDialogHook {
 public:
  // With wxID_NO the save question drops the changes and the close goes ahead; wxID_CANCEL makes
  // the close fail. Tests may change it between two closes.
  int answer = wxID_NO;
  // Counts the dialogs answered since a test last set it to 0, so a test can tell a silent close
  // from one that asked.
  int asked = 0;

 protected:
  // wx calls this before it shows a modal dialog. A return value other than wxID_NONE becomes the
  // result of ShowModal and the dialog does not appear, so nothing blocks the test.
  int Enter(wxDialog*) override {
    ++asked;
    return answer;
  }
  void Exit(wxDialog*) override {}
};

// Handles events for about the given time. The check comes at the end of the loop, so even Pump(0)
// makes one round; the short sleep keeps the wait from using a whole processor.
void Pump(int ms = 50) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    wxTheApp->ProcessPendingEvents();
    wxYield();
    wxMilliSleep(5);
  } while (std::chrono::steady_clock::now() < end);
}

// Waits for a result that arrives through events. The condition is tested before the first pump,
// so one that already holds returns at once, and again after each pump before the clock is read,
// so a result from the last round still counts.
bool PumpUntil(const std::function<bool()>& done, int ms = 2000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Pump(10);
  }
  return true;
}

wxString TempDir() { return ovtest::ScratchDir(); }

// An experiment file: blocks, trials and events named "Block 1", ..., with the given links
// (parent type, parent index, child index).
struct Link {
  // Indexes count from 0 within their own type. {0, 0, 1} links the first block to the second
  // trial, and {1, 0, 2} links the first trial to the third event.
  int parentType, parent, child;
};
// Builds the experiment in memory, saves it and returns its path. Elements come before links
// because a link finds both its ends by index. The file name comes from the name alone, so a
// second call with the same name writes to the same path.
wxString WriteExperiment(const wxString& name, int blocks, int trials, int events, const std::vector<Link>& links = {},
                         bool locked = false) {
  const wxString path = TempDir() + "/" + name + ".ov5";
  auto exp = std::make_unique<OVExperiment>();
  for (int i = 0; i < blocks; ++i) {
    auto* b = new OVBlock(exp.get());
    b->SetName(wxString::Format("Block %d", i + 1));
    exp->AddNewElement(b);
  }
  for (int i = 0; i < trials; ++i) {
    auto* t = new OVTrial(exp.get());
    t->SetName(wxString::Format("Trial %d", i + 1));
    exp->AddNewElement(t);
  }
  for (int i = 0; i < events; ++i) {
    auto* e = new OVEvent(exp.get());
    e->SetName(wxString::Format("Event %d", i + 1));
    exp->AddNewElement(e);
  }
  for (const Link& l : links) {
    // Children are of the type after their parent's: blocks (0) hold trials (1) and trials hold
    // events (2). An event therefore cannot be the parent in a link.
    const auto childType = static_cast<OVElementType>(l.parentType + 1);
    OVElement* parent = (*exp->GetElementsList(static_cast<OVElementType>(l.parentType)))[l.parent];
    parent->LinkChild((*exp->GetElementsList(childType))[l.child]);
  }
  // With an input the window has no reason to ask for one.
  exp->LoadInputPlugin(2001);
  // Set after the elements and links are in place, so they are made on an unlocked experiment. The
  // flag is saved with the file, and the window finds the experiment locked from the start.
  exp->m_isLocked = locked;
  wxString error;
  // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
  // value. After a failed save the path is still returned.
  EXPECT_TRUE(exp->SaveToFile(path, error)) << error;
  return path;
}

// Row texts from top to bottom. Comparing the whole vector checks the number of rows, their names
// and their order at once.
std::vector<wxString> Names(OVListCtrlBTE* list) {
  std::vector<wxString> names;
  for (long r = 0; r < list->GetItemCount(); ++r) names.push_back(list->GetItemText(r));
  return names;
}

// The alert open as a sheet on a window, or null.
wxAlert* OpenAlertOn(wxWindow* window) {
  // A sheet is looked for among the direct children of the top-level window, so the argument may
  // be the frame or a control inside it. Alerts that exist but are not open as sheets are passed
  // over.
  for (wxWindow* child : wxGetTopLevelParent(window)->GetChildren())
    if (auto* alert = dynamic_cast<wxAlert*>(child); alert && Tavrel::IsOpenAsSheet(alert)) return alert;
  return nullptr;
}

using ovtest::ButtonLabelled;

// Clicks without the pointer: the event goes to the button's own handler, so it works wherever the
// display puts the window, and the handlers have run when this returns.
void Press(wxButton* button) {
  wxCommandEvent click(wxEVT_BUTTON, button->GetId());
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
}

void SaveScreenshot(wxWindow* window, const wxString& name) {
  window->Raise();
  window->Update();
  // The picture is copied from the screen, so whatever covers the window would be in it. The wait
  // gives the window manager time to raise the window and the controls time to paint.
  Pump(300);
  // From the screen, so the menu bar and toolbar are in the picture too.
  wxScreenDC src;
  const wxRect rect = window->GetScreenRect();
  wxBitmap bmp(rect.GetSize());
  wxMemoryDC dst(bmp);
  dst.Blit(0, 0, rect.width, rect.height, &src, rect.x, rect.y);
  // The bitmap has to be released from the memory DC before it is used elsewhere, here for saving.
  dst.SelectObject(wxNullBitmap);
  bmp.SaveFile(wxString::FromUTF8(ovtest::ScreenshotPath(name.utf8_string() + ".png")), wxBITMAP_TYPE_PNG);
}
}  // namespace

class ExperimentWindow : public ovtest::ExperimentWindowSuite {
 protected:
  void SetUp() override {
    // Messages go to the capture from here on, before a test opens its first window, so messages
    // logged while opening are caught too. The former target is kept for TearDown.
    m_oldLog = wxLog::SetActiveTarget(m_log = new CaptureLog);
    m_modals.Register();
  }
  void TearDown() override {
    // A test that stopped early may have left Cancel as the answer, and the windows would then
    // refuse to close and stay open into the next test.
    m_modals.answer = wxID_NO;
    s_manager->CloseDocuments(true);
    Pump(50);
    // Unregistered only after the documents are closed: until then the hook answers the save
    // questions of changed experiments.
    m_modals.Unregister();
    // SetActiveTarget returns the target it replaces, which is the capture installed in SetUp, so
    // this deletes the capture and puts the former log back. Messages logged while closing still
    // went to the capture.
    delete wxLog::SetActiveTarget(m_oldLog);
  }

  // Returns null when the manager makes no document or its first view is not an experiment view.
  // Tests assert on the result before using it. The pumping lets the new window appear and settle.
  OVExperimentView* Open(const wxString& path) {
    wxDocument* doc = s_manager->CreateDocument(path, wxDOC_SILENT);
    Pump(50);
    return doc ? dynamic_cast<OVExperimentView*>(doc->GetFirstView()) : nullptr;
  }
  static ExperimentCanvas* Canvas(OVExperimentView* v) { return v->GetCanvas(); }
  // The window in front with the focus in its blocks list and the first block selected; false
  // where the display gives windows no keyboard focus.
  static bool StartAtFirstBlock(OVExperimentView* v) {
    v->GetFrame()->Raise();
    Canvas(v)->GetBlocksList()->SetFocus();
    // The focus comes from the window system some time after SetFocus, if at all. After 1.5
    // seconds without it the caller gets false and can skip the test instead of failing it.
    if (!PumpUntil([&] { return v->GetActiveListType() == 0; }, 1500)) return false;
    Select(Canvas(v)->GetBlocksList(), {0});
    return true;
  }
  // Makes a list the active one the way the focus does it: through its handlers.
  static void Activate(OVExperimentView* v, int type) {
    OVListCtrlBTE* list = Canvas(v)->GetListOfType(type);
    // The real keyboard focus does not move; the list just handles the event as if it had. Tests
    // built on this also run where windows get no focus, while tests that type keys need
    // StartAtFirstBlock.
    wxFocusEvent focus(wxEVT_SET_FOCUS, list->GetId());
    focus.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(focus);
  }
  // Sends the menu event straight to the view, without asking first whether the item is enabled.
  // That lets a test send a command to a locked experiment and see the refusal. The checked
  // argument matters for check items such as the lock.
  static void Command(OVExperimentView* v, int id, bool checked = false) {
    wxCommandEvent cmd(wxEVT_MENU, id);
    cmd.SetInt(checked ? 1 : 0);
    v->ProcessEvent(cmd);
  }
  // Asks the view for the state of a command and returns the event as the view filled it in, so a
  // test can read the enabled state, the check mark or the text without looking at a menu.
  static wxUpdateUIEvent UpdateUI(OVExperimentView* v, int id) {
    wxUpdateUIEvent ui(id);
    v->ProcessEvent(ui);
    return ui;
  }
  static void Select(OVListCtrlBTE* list, std::initializer_list<unsigned long> rows) {
    list->SetSelected(std::vector<unsigned long>(rows));
  }
  // The middle of a row's check box, found the way the list finds it: by hit-testing.
  static wxPoint CheckBoxOf(OVListCtrlBTE* list, long row) {
    wxRect r;
    list->GetItemRect(row, r, wxLIST_RECT_BOUNDS);
    int first = -1, last = -1;
    // Walks 40 pixels from the row's left edge at half its height and keeps the first and last x
    // that hit the icon of this very row. Hits from 4 to 19, for example, give (4 + 19) / 2 = 11.
    for (int x = r.x; x < r.x + 40; ++x) {
      int flags = 0;
      if (list->HitTest(wxPoint(x, r.y + r.height / 2), flags) == row && (flags & wxLIST_HITTEST_ONITEMICON)) {
        if (first < 0) first = x;
        last = x;
      }
    }
    // When no pixel hits, first and last are both -1 and the point returned has x = -1, so the
    // failure is recorded here, where the cause is known, before the click misses.
    EXPECT_GE(first, 0) << "row " << row << " shows no check box";
    return wxPoint((first + last) / 2, r.y + r.height / 2);
  }

  CaptureLog* m_log = nullptr;
  wxLog* m_oldLog = nullptr;
  AnswerModals m_modals;
};

// Follows the box of the first trial through its states while two blocks are selected: linked to
// one of them, to both, to neither, and to both again. The last part shows that the box depends on
// the selected blocks and not on the focused list.
TEST_F(ExperimentWindow, OpensWithThreeListsAndLinksThroughCheckBoxes) {
  // b1 links t1, b2 links nothing.
  OVExperimentView* v = Open(WriteExperiment("links", 2, 3, 2, {{0, 0, 0}, {1, 0, 0}}));
  ASSERT_NE(v, nullptr);
  ExperimentCanvas* c = Canvas(v);
  EXPECT_TRUE(v->GetFrame()->IsShown());
  EXPECT_EQ(Names(c->GetBlocksList()), (std::vector<wxString>{"Block 1", "Block 2"}));
  EXPECT_EQ(c->GetTrialsList()->GetItemCount(), 3);
  EXPECT_EQ(c->GetEventsList()->GetItemCount(), 2);

  OVListCtrlBTECheckable* trials = c->GetTrialsList();
  OVExperiment* exp = v->GetExperimentPtr();
  OVElement* b1 = (*exp->GetElementsList(OVBlockType))[0];
  OVElement* b2 = (*exp->GetElementsList(OVBlockType))[1];
  OVElement* t1 = (*exp->GetElementsList(OVTrialType))[0];

  Activate(v, OVBlockType);
  EXPECT_EQ(v->GetActiveListType(), 0);
  EXPECT_TRUE(c->GetHeading(0)->IsHighlighted());
  Select(c->GetBlocksList(), {0, 1});
  // Trial 1 is linked to one of the two selected blocks, which gives the unknown state; trial 2 is
  // linked to neither, which gives unchecked.
  EXPECT_EQ(trials->OnGetItemImage(0), OVListCtrlBTECheckable::CHK_UNKNOWN);
  EXPECT_EQ(trials->OnGetItemImage(1), OVListCtrlBTECheckable::CHK_UNCHECKED);

  Pump(100);
  // A real click on the check box of t1: linked to b1 only, so it becomes linked to both.
  wxUIActionSimulator sim;
  // CheckBoxOf gives a point inside the list, while the simulator moves the pointer in screen
  // coordinates.
  sim.MouseMove(trials->ClientToScreen(CheckBoxOf(trials, 0)));
  sim.MouseClick();
  // The link from b2 is the one to wait for: b1 was linked before the click, so its link would
  // prove nothing.
  const bool reached = PumpUntil([&] { return b2->IsChild(t1); });
  ASSERT_TRUE(reached) << "the click did not reach the check box";
  EXPECT_TRUE(b1->IsChild(t1));
  // The click hands the focus back to the blocks list.
  EXPECT_TRUE(PumpUntil([&] { return v->GetActiveListType() == 0; }));
  EXPECT_EQ(trials->OnGetItemImage(0), OVListCtrlBTECheckable::CHK_CHECKED);
  EXPECT_TRUE(exp->IsModified());
  EXPECT_EQ(trials->GetSelectedItemCount(), 0) << "a check-box click leaves the selection alone";
  SaveScreenshot(v->GetFrame(), "experiment_window_linked");

  trials->HandleClickAt(CheckBoxOf(trials, 0), false);  // linked to all: unlinked from all
  EXPECT_FALSE(b1->IsChild(t1));
  EXPECT_FALSE(b2->IsChild(t1));
  EXPECT_EQ(trials->OnGetItemImage(0), OVListCtrlBTECheckable::CHK_UNCHECKED);

  // Alt-click links every trial to every selected block (t1 was linked to none).
  trials->HandleClickAt(CheckBoxOf(trials, 0), true);
  // The click was on the first row alone, so the links of the second and third trials show that
  // Alt-click works on the whole list.
  for (unsigned i = 0; i < 3; ++i)
    EXPECT_TRUE(b1->IsChild((*exp->GetElementsList(OVTrialType))[i]) &&
                b2->IsChild((*exp->GetElementsList(OVTrialType))[i]));

  // The boxes show the links of the blocks selected, whichever list has the focus.
  Activate(v, OVTrialType);
  EXPECT_EQ(trials->OnGetItemImage(0), OVListCtrlBTECheckable::CHK_CHECKED);
  Activate(v, OVEventType);
  EXPECT_EQ(trials->OnGetItemImage(0), OVListCtrlBTECheckable::CHK_CHECKED);
  EXPECT_EQ(c->GetEventsList()->OnGetItemImage(0), OVListCtrlBTECheckable::CHK_DISABLED) << "no trial selected";
}

// Keyboard only: Space ticks the focused row's box in the trials and the events list.
TEST_F(ExperimentWindow, SpaceTicksTheFocusedRowsBox) {
  OVExperimentView* v = Open(WriteExperiment("space", 1, 2, 2));
  ASSERT_NE(v, nullptr);
  ExperimentCanvas* c = Canvas(v);
  OVExperiment* exp = v->GetExperimentPtr();
  OVElement* b1 = (*exp->GetElementsList(OVBlockType))[0];
  OVElement* t1 = (*exp->GetElementsList(OVTrialType))[0];
  OVElement* t2 = (*exp->GetElementsList(OVTrialType))[1];
  OVElement* e2 = (*exp->GetElementsList(OVEventType))[1];
  if (!StartAtFirstBlock(v)) GTEST_SKIP() << "the display gives no keyboard focus to windows";

  wxUIActionSimulator sim;
  // Tabs to the next list, waits until it is active, then moves just the focus to the given row.
  // Focus and selection then lie on different rows, which shows which of the two Space acts on. A
  // failed ASSERT in here leaves the lambda, not the test.
  const auto focusRow = [&](int type, long row) {
    sim.Char(WXK_TAB);
    ASSERT_TRUE(PumpUntil([&] { return v->GetActiveListType() == type; }));
    c->GetListOfType(type)->SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
  };
  // One Tab from the blocks list reaches the trials. Row 0 is then selected and row 1 focused, so
  // Space has to link t2 and not t1.
  focusRow(OVTrialType, 1);
  const std::vector<unsigned long> tabbed = c->GetTrialsList()->GetSelectedAll();
  EXPECT_EQ(tabbed, std::vector<unsigned long>{0}) << "the Tab key selects the row that showed the focus";
  sim.Char(' ');
  EXPECT_TRUE(PumpUntil([&] { return b1->IsChild(t2); })) << "Space links the focused trial";
  EXPECT_FALSE(b1->IsChild(t1));
  EXPECT_EQ(c->GetTrialsList()->GetSelectedAll(), tabbed) << "Space leaves the selection alone";
  sim.Char(' ');
  EXPECT_TRUE(PumpUntil([&] { return !b1->IsChild(t2); })) << "a second Space unlinks it";

  // An event linked to the trial selected.
  Select(c->GetTrialsList(), {0});
  // Continues from the trials list, where the last Tab left the focus, so one more Tab reaches the
  // events. Their boxes stand for links to the selected trial, t1, and row 1 is e2.
  focusRow(OVEventType, 1);
  sim.Char(' ');
  EXPECT_TRUE(PumpUntil([&] { return t1->IsChild(e2); })) << "Space links the focused event";
  EXPECT_EQ(c->GetEventsList()->OnGetItemImage(1), OVListCtrlBTECheckable::CHK_CHECKED);
  EXPECT_TRUE(exp->IsModified());
}

TEST_F(ExperimentWindow, LockedExperimentRefusesEveryChangeWithItsReason) {
  OVExperimentView* v = Open(WriteExperiment("locked", 2, 4, 1, {{0, 0, 1}}, true));
  ASSERT_NE(v, nullptr);
  ExperimentCanvas* c = Canvas(v);
  OVExperiment* exp = v->GetExperimentPtr();
  ASSERT_TRUE(exp->IsLocked());
  OVElement* b1 = (*exp->GetElementsList(OVBlockType))[0];

  // Check boxes: a plain click and an Alt-click change nothing and say nothing.
  Activate(v, OVBlockType);
  Select(c->GetBlocksList(), {0});
  OVListCtrlBTECheckable* trials = c->GetTrialsList();
  // Trial 1 starts unlinked and trial 2 linked to the block, so the checks cover both a link that
  // must not appear and one that must not vanish.
  trials->HandleClickAt(CheckBoxOf(trials, 0), false);
  trials->HandleClickAt(CheckBoxOf(trials, 1), true);
  EXPECT_FALSE(b1->IsChild((*exp->GetElementsList(OVTrialType))[0]));
  EXPECT_TRUE(b1->IsChild((*exp->GetElementsList(OVTrialType))[1]));
  // The log has not been cleared since SetUp, so this also shows that opening a locked experiment
  // does not log the lock reason.
  EXPECT_FALSE(m_log->Has("locked"));

  const auto before = Names(c->GetBlocksList());
  struct {
    int id;
    int listType;
  } commands[] = {{ID_TOOL_MOVE_DOWN, OVBlockType}, {ID_TOOL_MOVE_DOWN, OVTrialType}, {wxID_CLEAR, OVBlockType},
                  {wxID_CUT, OVTrialType},          {ID_NEW_ONE_ITEM, OVEventType},   {wxID_PASTE, OVBlockType},
                  {wxID_SAVE, OVBlockType}};
  // The clipboard is shared and can hold elements from an earlier test. One block is put there so
  // that Paste on the blocks list has something of the right type, and the refusal comes from the
  // lock and not from an empty clipboard.
  OVClipboard::GetRef().Clear();
  OVClipboard::GetRef().Add(b1);
  for (const auto& cmd : commands) {
    Activate(v, cmd.listType);
    Select(c->GetListOfType(cmd.listType), {0});
    // Cleared for each command, or the message of the one before would pass for this one's.
    m_log->all.clear();
    Command(v, cmd.id);
    EXPECT_TRUE(m_log->Has("locked")) << "command " << cmd.id << " did not give the lock reason";
  }
  EXPECT_EQ(Names(c->GetBlocksList()), before);
  EXPECT_EQ(c->GetTrialsList()->GetItemCount(), 4);
  EXPECT_EQ(c->GetEventsList()->GetItemCount(), 1);
  EXPECT_EQ((*exp->GetElementsList(OVTrialType))[0]->GetName(), "Trial 1") << "a refused move leaves the order";
  EXPECT_FALSE(exp->IsModified());
}

TEST_F(ExperimentWindow, PasteCopyMoveAndDeleteKeepTheRightRowsSelected) {
  OVExperimentView* v = Open(WriteExperiment("edit", 1, 8, 0));
  ASSERT_NE(v, nullptr);
  OVListCtrlBTE* trials = Canvas(v)->GetTrialsList();
  Activate(v, OVTrialType);

  // Copy clears the selection of the list it copied from.
  Select(trials, {0, 1, 2});
  Command(v, wxID_COPY);
  EXPECT_EQ(trials->GetSelectedItemCount(), 0);
  EXPECT_EQ(OVClipboard::GetRef().GetSize(), 3u);
  // Copying emptied the selection, so there is nothing left to copy and the command is off.
  EXPECT_FALSE(UpdateUI(v, wxID_COPY).GetEnabled());

  // Paste is for lists of the clipboard's type only.
  Activate(v, OVBlockType);
  EXPECT_FALSE(UpdateUI(v, wxID_PASTE).GetEnabled());
  Activate(v, OVTrialType);
  EXPECT_TRUE(UpdateUI(v, wxID_PASTE).GetEnabled());

  // Three trials pasted with row 5 selected: rows 5-7 in reverse clipboard order, the former
  // row 5 now at row 8 and still selected.
  Select(trials, {5});
  Command(v, wxID_PASTE);
  auto names = Names(trials);
  // 8 trials and 3 pasted ones. The size is asserted because the rows up to 8 are read by index
  // below.
  ASSERT_EQ(names.size(), 11u);
  EXPECT_TRUE(names[5].StartsWith("Trial 3")) << names[5];
  EXPECT_TRUE(names[6].StartsWith("Trial 2")) << names[6];
  EXPECT_TRUE(names[7].StartsWith("Trial 1")) << names[7];
  // Together with the StartsWith checks this says that a pasted name begins with the copied name
  // and differs from it.
  EXPECT_NE(names[5], "Trial 3") << "pasted names must be new";
  EXPECT_EQ(names[8], "Trial 6");
  EXPECT_EQ(trials->GetSelectedAll(), (std::vector<unsigned long>{8}));

  // Moving rows 2 and 3 down by one.
  Select(trials, {2, 3});
  // Taken before the move, because names is read again after it. Rows 2, 3 and 4 hold Trial 3,
  // Trial 4 and Trial 5 and become Trial 5, Trial 3 and Trial 4: the row below the selection jumps
  // above it.
  const wxString r2 = names[2], r3 = names[3], r4 = names[4];
  Command(v, ID_TOOL_MOVE_DOWN);
  names = Names(trials);
  EXPECT_EQ(names[2], r4);
  EXPECT_EQ(names[3], r2);
  EXPECT_EQ(names[4], r3);
  EXPECT_EQ(trials->GetSelectedAll(), (std::vector<unsigned long>{3, 4}));

  // Move Up/Down availability at the ends.
  Select(trials, {0});
  EXPECT_FALSE(UpdateUI(v, ID_TOOL_MOVE_UP).GetEnabled());
  EXPECT_TRUE(UpdateUI(v, ID_TOOL_MOVE_DOWN).GetEnabled());
  // With 11 rows, row 10 is the last and cannot go further down.
  Select(trials, {10});
  EXPECT_FALSE(UpdateUI(v, ID_TOOL_MOVE_DOWN).GetEnabled());

  // Deleting the last rows selects the new last row; deleting everything selects nothing.
  Select(trials, {9, 10});
  Command(v, wxID_CLEAR);
  // 11 rows less 2 leaves rows 0 to 8, so the new last row, which gets the selection, is 8.
  EXPECT_EQ(trials->GetItemCount(), 9);
  EXPECT_EQ(trials->GetSelectedAll(), (std::vector<unsigned long>{8}));
  trials->SelectAll(true);
  Command(v, ID_TOOL_DELETE_ITEM);
  EXPECT_EQ(trials->GetItemCount(), 0);
  EXPECT_EQ(trials->GetSelectedItemCount(), 0);
  EXPECT_TRUE(v->GetExperimentPtr()->IsModified());
}

TEST_F(ExperimentWindow, MovingEventsReordersTheTrialsLinks) {
  // t1 links e1, e2, e3 in that order.
  OVExperimentView* v = Open(WriteExperiment("links_order", 1, 1, 3, {{1, 0, 0}, {1, 0, 1}, {1, 0, 2}}));
  ASSERT_NE(v, nullptr);
  Activate(v, OVEventType);
  Select(Canvas(v)->GetEventsList(), {0});
  Command(v, ID_TOOL_MOVE_DOWN);
  // The trial keeps its own ordered list of the events it uses, apart from the experiment's list
  // of events. Moving Event 1 down must change both: 1, 2, 3 becomes 2, 1, 3, with no link lost.
  auto* t1 = static_cast<OVTrial*>((*v->GetExperimentPtr()->GetElementsList(OVTrialType))[0]);
  ASSERT_EQ(t1->GetUsedEvents().GetCount(), 3u);
  EXPECT_EQ(t1->GetUsedEvents().GetElementPtr(0)->GetName(), "Event 2");
  EXPECT_EQ(t1->GetUsedEvents().GetElementPtr(1)->GetName(), "Event 1");
}

TEST_F(ExperimentWindow, ActiveListDecidesTextsTipsAndNewElements) {
  OVExperimentView* v = Open(WriteExperiment("texts", 1, 1, 1));
  ASSERT_NE(v, nullptr);
  auto* frame = static_cast<wxFrame*>(v->GetFrame());
  wxToolBar* bar = frame->GetToolBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(frame->GetMenuBar(), nullptr);
  wxMenuItem* oneNewItem = frame->GetMenuBar()->FindItem(ID_NEW_ONE_ITEM);
  ASSERT_NE(oneNewItem, nullptr);

  struct {
    int type;
    const char* oneNew;
    const char* manyNew;
    const char* tip;
  } cases[] = {{0, "One &New Block...\tCtrl-N", "Many New Blocks...", "New Block"},
               {1, "One &New Trial...\tCtrl-N", "Many New Trials...", "New Trial"},
               {2, "One &New Event...\tCtrl-N", "Many New Events...", "New Event"}};
  for (const auto& c : cases) {
    Activate(v, c.type);
    // The window's own menu bar and toolbar update through the window, as when shown.
    frame->GetMenuBar()->UpdateMenus();
    frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_TRUE(oneNewItem->IsEnabled());
    // The label is compared whole, with the mnemonic mark and the shortcut after the tab, so a
    // text that lost its Ctrl-N would fail here.
    EXPECT_EQ(oneNewItem->GetItemLabel(), c.oneNew);
    EXPECT_EQ(UpdateUI(v, ID_NEW_MANY_ITEMS).GetText(), c.manyNew);
    EXPECT_EQ(bar->GetToolShortHelp(ID_TOOL_NEW_ITEM), c.tip);
  }

  // New adds an element with a default name at the selected row.
  Activate(v, OVBlockType);
  Select(Canvas(v)->GetBlocksList(), {0});
  Command(v, ID_NEW_ONE_ITEM);
  EXPECT_EQ(Canvas(v)->GetBlocksList()->GetItemCount(), 2);
  // The new block takes row 0, the selected row, and pushes Block 1 down. Its default name is
  // Block 2 because Block 1 is in use.
  EXPECT_EQ(Canvas(v)->GetBlocksList()->GetItemText(0), "Block 2");

  // No list active: the element commands are off.
  Canvas(v)->UpdateListHeaderLabels("not a list");
  // -999 is what the view reports when no list is active; the lists themselves are 0, 1 and 2.
  EXPECT_EQ(v->GetActiveListType(), -999);
  EXPECT_FALSE(UpdateUI(v, ID_NEW_ONE_ITEM).GetEnabled());
  EXPECT_FALSE(UpdateUI(v, ID_SELECT_ALL).GetEnabled());
}

// The shortcuts GTK shows beside the menu items, each with how many items show it.
void CountShownShortcuts(wxMenu* menu, std::map<std::string, int>& shown) {
  for (wxMenuItem* item : menu->GetMenuItems()) {
    if (item->IsSubMenu()) CountShownShortcuts(item->GetSubMenu(), shown);
    // An item without a GTK widget has no shortcut to look up.
    if (!item->GetMenuItem()) continue;
    GList* closures = gtk_widget_list_accel_closures(item->GetMenuItem());
    for (GList* c = closures; c; c = c->next) {
      auto* closure = static_cast<GClosure*>(c->data);
      GtkAccelGroup* group = gtk_accel_group_from_accel_closure(closure);
      // GTK finds a key by a test function, so the search compares closures by address until it
      // meets the one listed for this item.
      GtkAccelKey* key = group ? gtk_accel_group_find(
                                     group, [](GtkAccelKey*, GClosure* cl, gpointer wanted) { return gboolean(cl == wanted); },
                                     closure)
                               : nullptr;
      // Counts a shortcut only when it has a key and GTK is told to show it; one that works
      // without being displayed is left out.
      if (key && key->accel_key && (key->accel_flags & GTK_ACCEL_VISIBLE)) {
        gchar* name = gtk_accelerator_name(key->accel_key, GdkModifierType(key->accel_mods));
        // The map makes its own string from the name, so GTK's copy can be freed right after.
        ++shown[name];
        g_free(name);
      }
    }
    // Frees the list cells only; the closures still belong to the menu items.
    g_list_free(closures);
  }
}

std::map<std::string, int> ShownShortcuts(wxFrame* frame) {
  std::map<std::string, int> shown;
  for (size_t i = 0; i < frame->GetMenuBar()->GetMenuCount(); ++i) CountShownShortcuts(frame->GetMenuBar()->GetMenu(i), shown);
  return shown;
}

// Ctrl+N makes a new block, trial or event here: no other item (File > New) may show it.
TEST_F(ExperimentWindow, CtrlNIsShownBesideTheOneItemItDoes) {
  OVExperimentView* v = Open(WriteExperiment("shortcuts", 1, 1, 1));
  ASSERT_NE(v, nullptr);
  auto* frame = static_cast<wxFrame*>(v->GetFrame());
  // Changing the active list rewrites the item's label and its shortcut with it. Going from trials
  // to blocks checks that this does not leave a second item showing Ctrl+N.
  for (int type : {OVTrialType, OVBlockType}) {
    Activate(v, type);
    frame->GetMenuBar()->UpdateMenus();
    const std::map<std::string, int> shown = ShownShortcuts(frame);
    // GTK writes Ctrl as <Primary> in accelerator names. The count test comes first because at()
    // throws when no item shows the shortcut.
    EXPECT_EQ(shown.count("<Primary>n") ? shown.at("<Primary>n") : 0, 1) << "Ctrl+N beside File > New as well";
  }
}

TEST_F(ExperimentWindow, TabRunsAroundTheThreeLists) {
  OVExperimentView* v = Open(WriteExperiment("tab", 1, 1, 1));
  ASSERT_NE(v, nullptr);
  ExperimentCanvas* c = Canvas(v);
  if (!StartAtFirstBlock(v)) GTEST_SKIP() << "the display gives no keyboard focus to windows";

  wxUIActionSimulator sim;
  // The focus starts in the blocks list (0), so three Tabs visit trials, events and blocks again
  // and close the circle.
  const int expected[] = {1, 2, 0};
  for (int type : expected) {
    sim.Char(WXK_TAB);
    EXPECT_TRUE(PumpUntil([&] { return v->GetActiveListType() == type; })) << "Tab should reach list " << type;
  }
  sim.Char(WXK_TAB, wxMOD_SHIFT);
  EXPECT_TRUE(PumpUntil([&] { return v->GetActiveListType() == 2; })) << "Shift-Tab from blocks goes to events";
  EXPECT_EQ(c->GetBlocksList()->GetSelectedAll(), (std::vector<unsigned long>{0})) << "selections stay";
  // The frame of the focused list is the blue one.
  EXPECT_EQ(c->GetEventsList()->GetParent()->GetBackgroundColour(), wxColour(126, 156, 213));
  EXPECT_EQ(c->GetBlocksList()->GetParent()->GetBackgroundColour(), wxColour(247, 243, 233));
}

// A data folder beside the experiment is offered for creation when the experiment is saved, as
// it is before a run; without one (or when declined) nothing is made.
TEST_F(ExperimentWindow, SavingOffersToCreateTheDataFolderBesideTheExperiment) {
  const wxString path = WriteExperiment("folder", 1, 1, 1);
  OVExperimentView* v = Open(path);
  ASSERT_NE(v, nullptr);
  OVExperiment* exp = v->GetExperimentPtr();
  std::vector<wxString> questions;
  int answer = wxNO;
  FolderQuestion before = OVExperimentView::DataFolderQuestionHook();
  OVExperimentView::DataFolderQuestionHook() = [&](const wxString& q) {
    questions.push_back(q);
    // Captured by reference, so the loop below changes the reply without installing the hook
    // again.
    return answer;
  };
  const wxString folder = TempDir() + "/Data/2026/";
  Command(v, wxID_SAVE);
  EXPECT_TRUE(questions.empty()) << "the previous run's folder is never offered";

  exp->GetSaveDataOptions().m_folderChoice = OVSaveDataOptions::DataFolder_SubFolder;
  // A relative path, so the question must name it under the experiment's own folder. The slash at
  // the end makes wxFileName take 2026 as a folder and not as a file.
  exp->GetSaveDataOptions().m_subFolderName = wxFileName("Data/2026/");
  // No comes first: once Yes has made the folder there is nothing left to ask, as the last save
  // below shows.
  for (int a : {wxNO, wxYES}) {
    answer = a;
    questions.clear();
    Command(v, wxID_SAVE);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_TRUE(questions[0].Contains(folder)) << questions[0];
    EXPECT_EQ(wxFileName::DirExists(folder), a == wxYES);
  }
  questions.clear();
  Command(v, wxID_SAVE);
  EXPECT_TRUE(questions.empty()) << "an existing folder is not asked about";
  OVExperimentView::DataFolderQuestionHook() = before;
}

TEST_F(ExperimentWindow, SaveLockAndTheLockQuestion) {
  const wxString path = WriteExperiment("save", 1, 1, 1);
  OVExperimentView* v = Open(path);
  ASSERT_NE(v, nullptr);
  OVExperiment* exp = v->GetExperimentPtr();
  Activate(v, OVBlockType);
  Command(v, ID_NEW_ONE_ITEM);
  ASSERT_TRUE(exp->IsModified());
  Command(v, wxID_SAVE);
  EXPECT_FALSE(exp->IsModified());
  {
    // Reads the file into a second experiment, so the check sees what reached the disk and not
    // what the window holds in memory. One block was written and one added, hence 2.
    OVExperiment reread;
    wxString error;
    ASSERT_TRUE(reread.LoadFromFile(path, error)) << error;
    EXPECT_EQ(reread.GetElementsList(OVBlockType)->Size(), 2u);
  }

  // Checking Lock asks first; Cancel leaves it unlocked and the item unchecked.
  Command(v, ID_LOCK_EXPERIMENT, true);
  // The question is a sheet on the window and not a modal dialog: the command returns while it is
  // open, and the modal hook does not answer it.
  wxAlert* alert = OpenAlertOn(v->GetFrame());
  ASSERT_NE(alert, nullptr) << "the lock question should be open";
  EXPECT_EQ(alert->GetTitle(), "Experiment Lock");
  ASSERT_NE(ButtonLabelled(alert, "Cancel"), nullptr);
  ASSERT_NE(ButtonLabelled(alert, "Save as Locked"), nullptr);
  EXPECT_FALSE(Tavrel::WindowHasVacancyForNewModalSheet(static_cast<wxFrame*>(v->GetFrame())));
  SaveScreenshot(alert, "lock_question");
  Press(ButtonLabelled(alert, "Cancel"));
  Pump(50);
  EXPECT_FALSE(exp->IsLocked());
  // The check mark follows the experiment's lock and not the last click on the item, so it has to
  // be off again after Cancel.
  EXPECT_FALSE(UpdateUI(v, ID_LOCK_EXPERIMENT).GetChecked());
  EXPECT_TRUE(v->GetFrame()->IsEnabled());

  // "Save as Locked", clicked for real, locks and saves.
  Command(v, ID_LOCK_EXPERIMENT, true);
  alert = OpenAlertOn(v->GetFrame());
  ASSERT_NE(alert, nullptr);
  // A real click needs the sheet drawn at its final place on the screen, unlike Press, which needs
  // no pointer.
  Pump(200);
  wxButton* lockButton = ButtonLabelled(alert, "Save as Locked");
  wxUIActionSimulator sim;
  sim.MouseMove(lockButton->GetScreenRect().GetPosition() + wxPoint(10, lockButton->GetSize().y / 2));
  sim.MouseClick();
  if (!PumpUntil([&] { return exp->IsLocked(); }))
    Press(lockButton);  // the display routed the click elsewhere; the answer still counts
  EXPECT_TRUE(exp->IsLocked());
  EXPECT_TRUE(UpdateUI(v, ID_LOCK_EXPERIMENT).GetChecked());
  {
    OVExperiment reread;
    wxString error;
    ASSERT_TRUE(reread.LoadFromFile(path, error)) << error;
    EXPECT_TRUE(reread.IsLocked());
  }
  m_log->all.clear();
  Command(v, wxID_SAVEAS);
  EXPECT_TRUE(m_log->Has("locked")) << "Save As of a locked experiment is refused like Save";

  // Unchecking unlocks without a question.
  Command(v, ID_LOCK_EXPERIMENT, false);
  EXPECT_FALSE(exp->IsLocked());
  EXPECT_EQ(OpenAlertOn(v->GetFrame()), nullptr);
}

TEST_F(ExperimentWindow, ClosingModifiedAsksAndARefusalKeepsTheWindowWorking) {
  OVExperimentView* v = Open(WriteExperiment("close", 2, 2, 0));
  ASSERT_NE(v, nullptr);
  Activate(v, OVBlockType);
  Command(v, ID_NEW_ONE_ITEM);
  m_modals.answer = wxID_CANCEL;
  m_modals.asked = 0;
  // The new block above makes the experiment modified, so both ways of closing have to ask:
  // through the document here and through the window next, where even a forced close can be
  // refused.
  EXPECT_FALSE(v->GetDocument()->Close());
  EXPECT_FALSE(v->Close(true));
  EXPECT_GE(m_modals.asked, 2);
  ASSERT_NE(Canvas(v), nullptr);
  EXPECT_TRUE(Canvas(v)->GetCoordinator()) << "the focus coordinator survives a refused close";
  EXPECT_TRUE(v->GetFrame()->IsShown());
  // Still working: the focus chain and commands.
  Activate(v, OVTrialType);
  EXPECT_EQ(Canvas(v)->GetCoordinator()->GetCurrent(), Canvas(v)->GetTrialsList());
  Select(Canvas(v)->GetTrialsList(), {0});
  EXPECT_TRUE(UpdateUI(v, ID_EDIT_ITEM).GetEnabled());

  m_modals.answer = wxID_NO;
  m_modals.asked = 0;
  EXPECT_TRUE(s_manager->CloseDocuments(true));
  // Exactly one question, for the one open document. No drops the changes, so this time the close
  // succeeds.
  EXPECT_EQ(m_modals.asked, 1);
  EXPECT_TRUE(s_manager->GetDocuments().empty());
}

TEST_F(ExperimentWindow, DamagedFileOpensNothingAndSaysWhy) {
  const wxString path = TempDir() + "/damaged.ov5";
  {
    // The inner block closes the file before the manager opens it, so the whole content is on
    // disk. 41 is the length of the text without its closing zero.
    wxFFile f(path, "wb");
    f.Write("OV5 this is not an experiment file at all", 41);
  }
  const size_t before = s_manager->GetDocuments().size();
  wxDocument* doc = s_manager->CreateDocument(path, wxDOC_SILENT);
  Pump(50);
  EXPECT_EQ(doc, nullptr);
  // A failed load must not leave a half-opened document behind in the manager.
  EXPECT_EQ(s_manager->GetDocuments().size(), before);
  EXPECT_TRUE(m_log->Has("damaged.ov5")) << m_log->all;
  // The editor goes on: a good file still opens.
  EXPECT_NE(Open(WriteExperiment("after_damaged", 1, 0, 0)), nullptr);
}

TEST_F(ExperimentWindow, ThirteenWindowsCascadeAndTheSizeIsRemembered) {
  // Written before the first window opens, since a new window takes its size from these keys.
  wxConfigBase::Get()->Write("/BTEFrameSize/window_width", 700L);
  wxConfigBase::Get()->Write("/BTEFrameSize/window_height", 520L);
  // The cascade position carries over from window to window, so windows opened by earlier tests
  // would otherwise decide where this series starts.
  OVExperimentView::ResetCascadeForTesting();
  std::vector<OVExperimentView*> views;
  for (int i = 0; i < 13; ++i) {
    OVExperimentView* v = Open(WriteExperiment(wxString::Format("cascade%d", i), 1, 0, 0));
    ASSERT_NE(v, nullptr);
    views.push_back(v);
    if (i == 0) {
      EXPECT_EQ(v->GetFrame()->GetSize(), wxSize(700, 520));
    }
  }
  // Read once all are open: a first window not yet on screen when the second opens is placed then.
  std::vector<wxPoint> pos;
  for (OVExperimentView* v : views) pos.push_back(v->GetFrame()->GetPosition());
  for (int i = 1; i < 12; ++i) EXPECT_EQ(pos[i], pos[i - 1] + wxPoint(25, 25)) << "window " << i;
  // Windows 1 to 11 each step 25 pixels right and down, 11 * 25 = 275 in all, and the thirteenth
  // goes back to the place of the first.
  EXPECT_EQ(pos[12], pos[11] - wxPoint(275, 275));
  EXPECT_EQ(pos[12], pos[0]);

  // Closing saves the window's size for the next one.
  OVExperimentView* last =
      dynamic_cast<OVExperimentView*>(static_cast<wxDocument*>(s_manager->GetDocuments().back())->GetFirstView());
  // Different from the 700 by 520 the windows opened with, so the value read back below must come
  // from this window.
  last->GetFrame()->SetSize(wxSize(760, 540));
  Pump(50);
  s_manager->CloseDocuments(true);
  // Starting at 0 means a missing key cannot look like a saved size.
  long w = 0, h = 0;
  wxConfigBase::Get()->Read("/BTEFrameSize/window_width", &w);
  wxConfigBase::Get()->Read("/BTEFrameSize/window_height", &h);
  EXPECT_EQ(wxSize(w, h), wxSize(760, 540));
}

TEST_F(ExperimentWindow, UpdateNoticeAndTheExperimentMenusFollowTheOpenWindows) {
  std::vector<bool> toggles;
  auto& services = DocumentWindowServices::Get();
  // Clears the callbacks however the test ends, also after a failed ASSERT. This matters because
  // toggleExperimentMenus refers to the local toggles, while TearDown closes leftover windows
  // after that vector is gone.
  struct Restore {
    DocumentWindowServices& s;
    ~Restore() {
      s.toggleExperimentMenus = nullptr;
      s.updateNotice = nullptr;
    }
  } restore{services};
  services.toggleExperimentMenus = [&](bool on) { toggles.push_back(on); };
  services.updateNotice = [] { return wxString('x', 300); };

  OVExperimentView* a = Open(WriteExperiment("menus_a", 1, 0, 0));
  OVExperimentView* b = Open(WriteExperiment("menus_b", 1, 0, 0));
  ASSERT_TRUE(a && b);
  // Opening reports true for each window, also when the menus are on already. Closing, checked
  // below, reports false only when the last experiment goes.
  EXPECT_EQ(toggles, (std::vector<bool>{true, true}));
  EXPECT_EQ(Canvas(a)->GetStatusText()->GetLabel(), wxString('x', 255)) << "the notice shows 255 characters at most";
  EXPECT_EQ(Canvas(a)->GetChangeLogLink()->GetLabel(), "Click here for list of changes.");

  toggles.clear();
  EXPECT_TRUE(s_manager->CloseDocument(a->GetDocument()));
  Pump(20);
  EXPECT_TRUE(toggles.empty()) << "one experiment is still open";
  EXPECT_TRUE(s_manager->CloseDocument(b->GetDocument()));
  Pump(20);
  EXPECT_EQ(toggles, (std::vector<bool>{false}));
}

TEST_F(ExperimentWindow, DeleteKeyUsesTheDeleteCommandAndTheTitleMarksUnsavedChanges) {
  // Hands the key to the list's own handlers, so no keyboard focus is needed and the result is
  // there when it returns.
  const auto pressDelete = [](OVListCtrlBTE* list) {
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_DELETE;
    key.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(key);
  };
  OVExperimentView* v = Open(WriteExperiment("deletekey", 3, 0, 0));
  ASSERT_NE(v, nullptr);
  wxFrame* frame = dynamic_cast<wxFrame*>(v->GetFrame());
  ASSERT_NE(frame, nullptr);
  // The title of the unchanged window is the base for the checks below: a change puts a star
  // before it and saving has to bring back exactly this text.
  const wxString clean = frame->GetTitle();
  EXPECT_FALSE(clean.StartsWith("*")) << clean;

  OVListCtrlBTE* blocks = Canvas(v)->GetBlocksList();
  Activate(v, OVBlockType);
  Select(blocks, {1});
  pressDelete(blocks);
  EXPECT_EQ(Names(blocks), (std::vector<wxString>{"Block 1", "Block 3"}));
  EXPECT_EQ(frame->GetTitle(), "*" + clean) << "unsaved changes show in the title";
  Command(v, wxID_SAVE);
  EXPECT_EQ(frame->GetTitle(), clean) << "saving clears the mark";

  // A locked experiment refuses the key as it refuses the toolbar's tool, with the reason.
  OVExperimentView* locked = Open(WriteExperiment("deletekey_locked", 2, 0, 0, {}, true));
  ASSERT_NE(locked, nullptr);
  OVListCtrlBTE* lockedBlocks = Canvas(locked)->GetBlocksList();
  Activate(locked, OVBlockType);
  Select(lockedBlocks, {0});
  // The first window's work may have logged something, so the reason looked for below must come
  // from this key press.
  m_log->all.clear();
  pressDelete(lockedBlocks);
  EXPECT_TRUE(m_log->Has("locked"));
  EXPECT_EQ(lockedBlocks->GetItemCount(), 2);
  EXPECT_FALSE(locked->GetFrame()->GetLabel().StartsWith("*"));
}
