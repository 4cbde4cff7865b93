// The list-editing handlers on a small fake editor: which buttons are enabled, and which row is
// selected after New, Edit, Delete, Up and Down.
#include "OVListEditorEvtHandler.h"
#include "OVSimpleListView.h"
#include "OrvaneSDK/OVException.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/xrc/xmlres.h>

#include <set>
#include <vector>

WX_TEST_ENVIRONMENT_GUI();

namespace {

using Orvane::OVSimpleListView;

// The strings in items are the model and m_view shows them. The handler under test is pushed on
// the frame, so events processed through GetEventHandler() reach it first, and it calls back into
// the overrides below.
class FakeEditor : public wxFrame, public Orvane::IOrderedListEditor {
 public:
  std::vector<wxString> items;
  std::set<unsigned> invalid;
  bool createResult = true;
  bool throwOnNew = false;
  int fills = 0;

  FakeEditor() : wxFrame(nullptr, wxID_ANY, "list") {
    m_view = new OVSimpleListView(this, XRCID("list"));
    m_view->InitColumns();
    m_list.SetListCtrl(m_view);
    for (const char* name : {"ID_NEW", "ID_EDIT", "ID_DELETE", "ID_UP", "ID_DOWN"})
      new wxButton(this, XRCID(name), name);
    PushEventHandler(m_handler = new Orvane::OVOrderedListEditorEvtHandler(this));
  }
  // The pushed handler was created with this editor and must come off the frame before the window
  // base is destroyed; true also deletes it.
  ~FakeEditor() override { PopEventHandler(true); }

  bool EditItem(int index) override {
    // A negative index asks for a new item; an existing row always reports false, so the Edit case
    // shows that the list is refilled even then.
    if (index >= 0) return false;  // an editor that was cancelled
    // Thrown before the push_back, so a refused New leaves items as they were.
    if (throwOnNew) throw OrvaneSDK::OVException("The experiment is locked.");
    // The name uses the size before the insertion: an empty list gives "new 0", three rows give
    // "new 3".
    if (createResult) items.push_back(wxString::Format("new %zu", items.size()));
    return createResult;
  }
  void DeleteItem(unsigned index) override { items.erase(items.begin() + index); }
  bool IsValidItem(unsigned index) const override { return !invalid.count(index); }
  // Only appends, so the view has to be empty by the time the handler calls this; otherwise Rows()
  // would show the old rows as well.
  void FillList() override {
    ++fills;
    for (const wxString& item : items) m_view->Append(item);
  }
  Orvane::IOVListCtrl* GetList() override { return &m_list; }
  // Neither move checks its range: up needs an index of at least 1 and down needs a row below it,
  // so the handler has to refuse the first and the last row.
  void MoveItemUp(int index) override { std::swap(items[index], items[index - 1]); }
  void MoveItemDown(int index) override { std::swap(items[index], items[index + 1]); }

  // Fills the list as the first idle event does, then selects row (-1: none).
  void Start(std::vector<wxString> rows, int row) {
    items = std::move(rows);
    wxIdleEvent idle;
    GetEventHandler()->ProcessEvent(idle);
    // Selected after the idle event, because before it the view has no rows to select.
    m_list.SetSelection(row);
  }
  void Click(const char* button) {
    // The event goes straight to the handler, even for a button that would be disabled, so the
    // cases at the end rows test the action's own check.
    wxCommandEvent click(wxEVT_BUTTON, XRCID(button));
    GetEventHandler()->ProcessEvent(click);
  }
  bool Enabled(const char* button) {
    wxUpdateUIEvent update(XRCID(button));
    GetEventHandler()->ProcessEvent(update);
    // GetSetEnabled() is true only if a handler called Enable() on the event, so a button that no
    // handler answers for counts as disabled.
    return update.GetSetEnabled() && update.GetEnabled();
  }
  int Selection() { return m_list.GetSelection(); }
  std::vector<wxString> Rows() {
    std::vector<wxString> rows;
    for (int i = 0; i < m_view->GetCount(); ++i) rows.push_back(m_view->GetItemText(i));
    return rows;
  }

 private:
  OVSimpleListView* m_view;
  Orvane::IOVListCtrlImplForListCtrl m_list;
  Orvane::OVOrderedListEditorEvtHandler* m_handler;
};

const std::vector<wxString> kThree = {"a", "b", "c"};

TEST(ListEditing, ButtonsAreEnabledForTheSelection) {
  struct Case {
    const char* what;
    std::vector<wxString> rows;
    int selected;
    std::set<unsigned> invalid;
    bool edit, del, up, down;
  } cases[] = {
      {"last of three", kThree, 2, {}, true, true, true, false},
      {"first of three", kThree, 0, {}, true, true, false, true},
      {"middle of three", kThree, 1, {}, true, true, true, true},
      {"no selection", kThree, -1, {}, false, false, false, false},
      {"refused row", kThree, 1, {1}, false, false, false, false},
      {"only row", {"a"}, 0, {}, true, true, false, false},
  };
  for (const Case& c : cases) {
    FakeEditor editor;
    editor.invalid = c.invalid;
    editor.Start(c.rows, c.selected);
    EXPECT_EQ(editor.Enabled("ID_EDIT"), c.edit) << c.what;
    EXPECT_EQ(editor.Enabled("ID_DELETE"), c.del) << c.what;
    EXPECT_EQ(editor.Enabled("ID_UP"), c.up) << c.what;
    EXPECT_EQ(editor.Enabled("ID_DOWN"), c.down) << c.what;
  }
}

TEST(ListEditing, ActionsKeepASensibleSelection) {
  struct Case {
    const char* what;
    std::vector<wxString> rows;
    int selected;
    const char* button;
    bool createResult;
    std::vector<wxString> after;
    int selectedAfter;
    int fillsAfter;  // counting the first fill
  } cases[] = {
      {"first item of an empty list", {}, -1, "ID_NEW", true, {"new 0"}, 0, 2},
      {"new item goes last", kThree, 0, "ID_NEW", true, {"a", "b", "c", "new 3"}, 3, 2},
      {"declined new item leaves the list alone", kThree, 1, "ID_NEW", false, kThree, 1, 1},
      {"cancelled edit refreshes and reselects", kThree, 1, "ID_EDIT", true, kThree, 1, 2},
      {"deleting the last row selects the new last", kThree, 2, "ID_DELETE", true, {"a", "b"}, 1, 2},
      {"deleting a middle row keeps the place", kThree, 1, "ID_DELETE", true, {"a", "c"}, 1, 2},
      {"deleting the only row leaves no selection", {"a"}, 0, "ID_DELETE", true, {}, -1, 2},
      {"delete without selection does nothing", kThree, -1, "ID_DELETE", true, kThree, -1, 1},
      {"up moves the row and the selection", kThree, 1, "ID_UP", true, {"b", "a", "c"}, 0, 2},
      {"up on the first row does nothing", kThree, 0, "ID_UP", true, kThree, 0, 1},
      {"down moves the row and the selection", kThree, 1, "ID_DOWN", true, {"a", "c", "b"}, 2, 2},
      {"down on the last row does nothing", kThree, 2, "ID_DOWN", true, kThree, 2, 1},
  };
  for (const Case& c : cases) {
    FakeEditor editor;
    editor.createResult = c.createResult;
    editor.Start(c.rows, c.selected);
    editor.Click(c.button);
    // Deleting row 1 of a, b, c leaves c at row 1, which is then selected; deleting row 2 leaves
    // two rows, so the selection falls back to 1, and with no rows left to -1.
    EXPECT_EQ(editor.Rows(), c.after) << c.what;
    EXPECT_EQ(editor.Selection(), c.selectedAfter) << c.what;
    EXPECT_EQ(editor.fills, c.fillsAfter) << c.what;
  }
}

TEST(ListEditing, DeletingTheOnlyRowDisablesEditAndDelete) {
  FakeEditor editor;
  editor.Start({"a"}, 0);
  editor.Click("ID_DELETE");
  EXPECT_FALSE(editor.Enabled("ID_EDIT"));
  EXPECT_FALSE(editor.Enabled("ID_DELETE"));
}

TEST(ListEditing, RefusalDuringNewIsReportedAndTheListKept) {
  ovtest::CaptureLog* log = new ovtest::CaptureLog;
  wxLog* old = wxLog::SetActiveTarget(log);
  FakeEditor editor;
  editor.throwOnNew = true;
  editor.Start(kThree, 1);
  editor.Click("ID_NEW");
  // The handler has to catch the exception and log its text; if it escaped from Click, the test
  // would fail.
  EXPECT_TRUE(log->Has("The experiment is locked."));
  EXPECT_EQ(editor.Rows(), kThree);
  EXPECT_EQ(editor.Selection(), 1);
  delete wxLog::SetActiveTarget(old);
}

TEST(ListEditing, ReInitRefillsAndSelectsTheFirstRow) {
  FakeEditor editor;
  editor.Start(kThree, 2);
  editor.items = {"x", "y"};
  // The cast needs the handler pushed by the constructor to be still on top of the frame's chain.
  static_cast<Orvane::OVListEditorEvtHandler*>(editor.GetEventHandler())->ReInit();
  wxIdleEvent idle;
  // The refill is checked after an idle event, as with the first fill; the old selection, row 2,
  // does not exist among two rows, and row 0 is expected.
  editor.GetEventHandler()->ProcessEvent(idle);
  EXPECT_EQ(editor.Rows(), (std::vector<wxString>{"x", "y"}));
  EXPECT_EQ(editor.Selection(), 0);
}

}  // namespace
