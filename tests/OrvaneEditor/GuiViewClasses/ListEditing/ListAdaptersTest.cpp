// The list adapters the element editors see their lists through, over real controls.
#include "IOVListCtrl.h"
#include "OrvaneSDK/GeneralAppHelpers.h"
#include "OVSimpleListView.h"
#include "WxTestScratch.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/log.h>
#include <wx/panel.h>

namespace {
using namespace Orvane;

// A list view drawing its rows from data of its own, as the experiment window's lists do.
class VirtualRows : public OVSimpleListView {
 public:
  // With wxLC_VIRTUAL the control stores no rows; it knows only their count and asks OnGetItemText
  // for the text of each row it needs.
  explicit VirtualRows(wxWindow* parent) : OVSimpleListView(parent, wxID_ANY, wxLC_REPORT | wxLC_VIRTUAL) {}
  wxString OnGetItemText(long row, long) const override { return wxString::Format("row %ld", row); }
};

struct ListAdapters : ::testing::Test {
  void SetUp() override { frame = new wxFrame(nullptr, wxID_ANY, "lists"); }
  void TearDown() override { frame->Destroy(); }
  wxFrame* frame = nullptr;
};

TEST_F(ListAdapters, WithoutAControlEveryOperationIsQuiet) {
  IOVListCtrlImplForListCtrl view(nullptr);
  // One adapter is handed a null control and the other never gets one; both must answer with -1, 0
  // or null.
  IOVListCtrlImplForListBox box;
  for (IOVListCtrl* list : std::initializer_list<IOVListCtrl*>{&view, &box}) {
    list->Clear();
    list->SetSelection(0);
    list->SetText(0, "x");
    list->SetUserData(0, 5);
    EXPECT_EQ(list->GetSelection(), -1);
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_EQ(list->Insert("x", 0), -1);
    EXPECT_EQ(list->GetUserData(0), 0);
    EXPECT_EQ(list->GetWnd(), nullptr);
  }
}

TEST_F(ListAdapters, ListViewRowsSelectionAndVirtualRows) {
  auto* view = new OVSimpleListView(frame, wxID_ANY);
  IOVListCtrlImplForListCtrl list(view);
  EXPECT_EQ(list.Insert("a", 0), 1);  // the new row count
  // Row 5 does not exist in a list of one row, so "c" goes to the end and the count becomes 2; "b"
  // then goes between the two.
  EXPECT_EQ(list.Insert("c", 5), 2);
  list.Insert("b", 1);
  list.SetUserData(1, 42);
  EXPECT_EQ(view->GetItemText(1), "b");
  EXPECT_EQ(list.GetUserData(1), 42);
  view->SetSelection(2);
  view->SetSelection(1);
  EXPECT_EQ(list.GetSelection(), 1);  // the topmost of several
  list.SetSelection(3);               // beyond the rows: none stays selected
  EXPECT_EQ(list.GetSelection(), -1);

  auto* rows = new VirtualRows(frame);
  rows->InitColumns();
  rows->SetItemCount(2);
  IOVListCtrlImplForListCtrl virtualList(rows);
  // A virtual list has nowhere to keep the inserted text, so Insert only raises the row count from
  // 2 to 3; Clear and SetUserData then leave it at 3.
  EXPECT_EQ(virtualList.Insert("ignored", 0), 3);
  virtualList.Clear();
  virtualList.SetUserData(0, 9);
  EXPECT_EQ(virtualList.GetCount(), 3);
}

TEST_F(ListAdapters, ListBoxKeepsItsSelectionAndNeverEndsTheProgram) {
  auto* box = new wxListBox(frame, wxID_ANY);
  IOVListCtrlImplForListBox list(box);
  // Here Insert returns the position, not the row count as the list view adapter does; -1 appends,
  // which is position 0 in the empty box.
  EXPECT_EQ(list.Insert("a", -1), 0);  // the inserted position
  EXPECT_EQ(list.Insert("b", 1), 1);
  list.SetSelection(1);
  list.SetText(1, "B");
  EXPECT_EQ(list.GetSelection(), 1);
  EXPECT_EQ(box->GetString(1), "B");
  EXPECT_EQ(list.GetWnd(), box);

  ovtest::CaptureLog* log = new ovtest::CaptureLog;
  wxLog* old = wxLog::SetActiveTarget(log);
  IOVListCtrlImplForListBox notAWindow;
  notAWindow.Init(nullptr);
  EXPECT_TRUE(log->Has("Gui list failure. A control is not a window?"));
  // SetActiveTarget hands back the capturing log, which is deleted here, so `log` must not be read
  // after this.
  delete wxLog::SetActiveTarget(old);
}

TEST_F(ListAdapters, NextAndPreviousStayAtTheEnds) {
  auto* view = new OVSimpleListView(frame, wxID_ANY);
  view->InitColumns();
  for (const char* text : {"a", "b", "c"}) view->Append(text);
  view->SetSelection(1);
  // A step past either end repeats the end row: from row 1 the calls give 2, 2, 1, 0, 0.
  EXPECT_EQ(view->SelectNextItem(), 2);
  EXPECT_EQ(view->SelectNextItem(), 2);
  EXPECT_EQ(view->SelectPreviousItem(), 1);
  EXPECT_EQ(view->SelectPreviousItem(), 0);
  EXPECT_EQ(view->SelectPreviousItem(), 0);
  wxArrayInt selected;
  // Each step must also deselect the row it leaves, or more than one would be counted here.
  EXPECT_EQ(view->GetSelections(selected), 1);
}

TEST_F(ListAdapters, PushedHandlersArePoppedAndDeleted) {
  struct Counted : wxEvtHandler {
    explicit Counted(int& alive) : alive(alive) { ++alive; }
    // The two pushes bring alive to 2, so 0 at the end means both handlers were deleted and not
    // merely unhooked.
    ~Counted() override { --alive; }
    int& alive;
  };
  int alive = 0;
  auto* panel = new wxPanel(frame, wxID_ANY);
  panel->PushEventHandler(new Counted(alive));
  panel->PushEventHandler(new Counted(alive));
  Tavrel::GeneralAppHelpers::PopRemoveDeleteAllCustomEventHandlers(panel, true);
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(panel->GetEventHandler(), panel);
  Tavrel::GeneralAppHelpers::PopRemoveDeleteAllCustomEventHandlers(nullptr, true);
}

}  // namespace
