// The tags grid: one column per tag set of its context, at most one tag chosen per column,
// clicks and heading clicks told to the listener, and an element's tags moved in and out.
#include "OVCore/OVExperiment.h"
#include "OVTagsGrid.h"
#include "WxTestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

using namespace Orvane;

// Each test gets a fresh experiment with three tag sets, two of them for events and stim lists,
// and a grid of that context in a frame that is never shown. Clicks are wxGridEvents handed
// straight to the grid, so no pointer or event loop is needed. Effects are read back from the
// cells' states and colours, the listener's record and the OVUsedElements list that tags are
// copied to and from.
WX_TEST_ENVIRONMENT_GUI();

namespace {

struct Listener : Interface_TagsGridListener {
  std::vector<int> told;
  void OnTagChanged(int tagSetId) override { told.push_back(tagSetId); }
};

class TagsGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "tags");
    a = AddSet("A", OVTagSet::ContextEventsAndStimLists, {"a1", "a2", "a3"});
    AddSet("Trials only", OVTagSet::ContextTrials, {"t1"});
    // B comes third in the experiment but second in the grid, so a grid that mixed up set index
    // and column index would fail.
    b = AddSet("B", OVTagSet::ContextEventsAndStimLists, {"b1"});
    grid = new OVTagsGrid(frame, x, OVTagSet::ContextEventsAndStimLists);
    grid->SetListener(&listener);
    grid->DoCreateGrid();
  }
  void TearDown() override { frame->Destroy(); }

  OVTagSet* AddSet(const char* name, OVTagSet::TagsetContext context, std::vector<const char*> tags) {
    auto* set = new OVTagSet(&x);
    set->SetName(name);
    set->SetContext(context);
    x.AddNewElement(set);
    for (const char* tag : tags) set->AddTag(tag);
    return set;
  }
  OVElement* Tag(OVTagSet* set, unsigned i) { return set->GetCollectionOfUsedTags_deprecated().GetElementPtr(i); }
  // ProcessWindowEvent runs the handlers before it returns, so a test can check the result on its
  // next line.
  void ClickCell(int row, int column) {
    wxGridEvent click(grid->GetId(), wxEVT_GRID_CELL_LEFT_CLICK, grid, row, column);
    grid->ProcessWindowEvent(click);
  }
  void ClickLabel(int column) {
    // Row -1 is how wxGrid marks a column heading in its label events.
    wxGridEvent click(grid->GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, grid, -1, column);
    grid->ProcessWindowEvent(click);
  }
  // One entry per grid row: 1 chosen, 0 not chosen, -1 no tag there. B's single tag in a grid of
  // three rows gives {0, -1, -1}.
  std::vector<int> States(int column) {
    std::vector<int> states;
    for (int row = 0; row < grid->GetNumberRows(); ++row) states.push_back(grid->CellAt(row, column).state);
    return states;
  }

  OVExperiment x;
  wxFrame* frame = nullptr;
  OVTagSet* a = nullptr;
  OVTagSet* b = nullptr;
  OVTagsGrid* grid = nullptr;
  Listener listener;
};

TEST_F(TagsGrid, OneColumnPerTagSetOfTheContext) {
  ASSERT_EQ(grid->GetNumberRows(), 3);
  ASSERT_EQ(grid->GetNumberCols(), 2);
  EXPECT_EQ(grid->GetColLabelValue(0), "A");
  EXPECT_EQ(grid->GetColLabelValue(1), "B");
  EXPECT_EQ(grid->GetCellValue(1, 0), "a2");
  EXPECT_EQ(States(1), (std::vector<int>{0, -1, -1}));
  ClickCell(2, 1);  // empty cells ignore clicks
  EXPECT_TRUE(listener.told.empty());
}

TEST_F(TagsGrid, EmptyWithoutTaggedSetsOfTheContext) {
  OVExperiment bare;
  auto* set = new OVTagSet(&bare);
  bare.AddNewElement(set);  // a set without tags
  // This grid lives on the stack, so its destructor takes it off the frame's children before
  // TearDown destroys the frame.
  OVTagsGrid empty(frame, bare, OVTagSet::ContextTrials);
  EXPECT_TRUE(empty.IsEmpty());
  empty.DoCreateGrid();
  EXPECT_EQ(empty.GetNumberCols(), 0);
}

TEST_F(TagsGrid, ClicksMoveAndClearTheColumnsChoice) {
  const int idA = int(a->GetElementID());
  ClickCell(1, 0);
  EXPECT_EQ(States(0), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(grid->GetCellBackgroundColour(1, 0), wxColour(128, 192, 255));
  ClickCell(2, 0);
  EXPECT_EQ(States(0), (std::vector<int>{0, 0, 1}));
  EXPECT_EQ(grid->GetCellBackgroundColour(1, 0), wxColour(255, 255, 255));
  ClickLabel(0);
  EXPECT_EQ(States(0), (std::vector<int>{0, 0, 0}));
  // Choosing a2, moving to a3 and clearing are told once each; a move is not told separately for
  // the old tag and the new.
  EXPECT_EQ(listener.told, (std::vector<int>{idA, idA, idA}));
}

TEST_F(TagsGrid, ChoiceMovesInAndOutOfAnElementsTags) {
  ClickCell(2, 0);
  ClickCell(0, 1);
  EXPECT_EQ(grid->GetNumberOfUsedTags(), 2);
  OVUsedElements used(&x, OVTagType);
  EXPECT_TRUE(grid->TransferDataFromGrid(used));
  ASSERT_EQ(used.GetCount(), 2u);
  EXPECT_EQ(used.GetElementPtr(0), Tag(a, 2));
  EXPECT_EQ(used.GetElementPtr(1), Tag(b, 0));
  EXPECT_FALSE(grid->TransferDataFromGrid(used)) << "nothing changed";

  // Same count, another tag: still a change.
  ClickCell(1, 0);
  EXPECT_TRUE(grid->CheckChanged(used));

  OVUsedElements a2(&x, OVTagType);
  a2.AddChildElement(Tag(a, 1), 0);
  // The click already chose a2, so the visible change is in column B: b1 is not in the list and
  // loses its mark.
  grid->TransferDataToGrid(a2);
  EXPECT_EQ(States(0), (std::vector<int>{0, 1, 0}));
  EXPECT_EQ(States(1), (std::vector<int>{0, -1, -1}));
}

TEST_F(TagsGrid, RefreshShowsNewSetsAndKeepsTheChoice) {
  ClickCell(2, 0);
  AddSet("C", OVTagSet::ContextEventsAndStimLists, {"c1", "c2", "c3", "c4"});
  grid->RefreshGrid();
  ASSERT_EQ(grid->GetNumberCols(), 3);
  EXPECT_EQ(grid->GetNumberRows(), 4);
  EXPECT_EQ(grid->GetColLabelValue(2), "C");
  EXPECT_EQ(States(0), (std::vector<int>{0, 0, 1, -1}));
}

}  // namespace
