/*
 * Exercises an element collection that is kept both in order and by id: adding, finding by name,
 * exchanging, sorting, removing and copying. Trials are built against an experiment but put into a
 * separate list, so each test controls the order itself. Most tests fill the list, change it, then
 * compare the joined names with the expected order. Pointers kept from the filling step show
 * whether the same objects are still there.
 */
#include <gtest/gtest.h>

#include "ModelFixtures.h"

using namespace Orvane;

namespace {
// A stand-alone collection over trials that get their ids from an experiment.
struct ListFixture : ::testing::Test {
  // Declared before the list, so it is destroyed after it: the trials were built with a pointer to
  // this experiment.
  OVExperiment x;
  OVElementsList list{OVTrialType};
  // The trial is in no list yet; the caller must add it or delete it.
  OVTrial* Make(const wxString& name) {
    auto* t = new OVTrial(&x);
    t->SetName(name);
    return t;
  }
  // Names restart at t0 on each call, and an index in the result matches the list position only if
  // the list was empty before.
  std::vector<OVElement*> Fill(int n) {
    std::vector<OVElement*> out;
    for (int i = 0; i < n; ++i) {
      out.push_back(Make(wxString::Format("t%d", i)));
      list.AddElement(out.back(), -1);
    }
    return out;
  }
  wxString Order() const {
    wxString s;
    for (unsigned i = 0; i < list.Size(); ++i) s += list[i]->GetName() + " ";
    return s.Trim();
  }
};
}  // namespace

TEST_F(ListFixture, AddElementResults) {
  EXPECT_EQ(list.AddElement(nullptr, 0), OVElementsList::AddFailedNullElement);
  EXPECT_EQ(list.AddElement(Make("a"), -1), 1);  // appending answers the new count
  Fill(4);
  EXPECT_EQ(list.AddElement(Make("b"), -1), 6);
  EXPECT_EQ(list.AddElement(Make("first"), 0), 0);
  EXPECT_EQ(list[0]->GetName(), "first");
  // A position equal to the size is valid and answers the index: seven elements are in, so 7 comes
  // back, where -1 would have answered the count, 8.
  EXPECT_EQ(list.AddElement(Make("end"), static_cast<int>(list.Size())), 7);
  EXPECT_EQ(list[7]->GetName(), "end");
}

TEST_F(ListFixture, DuplicateIdIsRefusedDistinctlyAndNotTakenOver) {
  auto els = Fill(3);
  // The twin stays with this pointer, so a refused add must not leave it in the list, or it would
  // be deleted twice.
  std::unique_ptr<OVElement> twin(els[1]->CopyForExperiment(nullptr));  // same id
  EXPECT_EQ(list.AddElement(twin.get(), -1), OVElementsList::AddFailedDuplicateID);
  EXPECT_EQ(list.AddElement(twin.get(), 0), OVElementsList::AddFailedDuplicateID);
  EXPECT_EQ(list.Size(), 3u);
  EXPECT_EQ(list.LookupElementPtrByID(els[1]->GetElementID()), els[1]);
}

TEST_F(ListFixture, FindElementIsExactAndSkipsExcept) {
  auto els = Fill(3);
  // The only t1 is the excluded one, so nothing is left to find.
  EXPECT_EQ(list.FindElement("t1", els[1]), nullptr);
  EXPECT_EQ(list.FindElement("T1", nullptr), nullptr);
  OVTrial* twin = Make("t1");
  list.AddElement(twin, -1);
  EXPECT_EQ(list.FindElement("t1", els[1]), twin);
}

// Names change behind the list's back (renames, an edited copy written back): lookups made
// before and after must agree with the names as they are now.
TEST_F(ListFixture, FindElementFollowsRenamesRemovalsAndOrder) {
  auto els = Fill(3);
  ASSERT_EQ(list.FindElement("t0", nullptr), els[0]);
  els[0]->SetName("renamed");
  EXPECT_EQ(list.FindElement("t0", nullptr), nullptr);
  EXPECT_EQ(list.FindElement("renamed", nullptr), els[0]);

  OVTrial edited(*static_cast<OVTrial*>(els[1]), nullptr);  // an editing copy, in no list
  edited.SetName("t0");
  EXPECT_EQ(list.FindElement("t0", nullptr), nullptr);
  *static_cast<OVTrial*>(els[1]) = edited;
  EXPECT_EQ(list.FindElement("t0", nullptr), els[1]);
  EXPECT_EQ(list.FindElement("t1", nullptr), nullptr);

  // Removing does not delete, so the trial is still valid here and has to be deleted by hand
  // below.
  list.RemoveElement(els[1]);
  EXPECT_EQ(list.FindElement("t0", nullptr), nullptr);
  delete els[1];

  // Of several with one name the first in the list's order is found, also after an exchange.
  OVTrial* twin = Make("t2");
  list.AddElement(twin, 0);
  EXPECT_EQ(list.FindElement("t2", nullptr), twin);
  // The order goes from twin, renamed, t2 to t2, renamed, twin, so the other t2 now comes first.
  list.ExchangeElements(0, list.Size() - 1);
  EXPECT_EQ(list.FindElement("t2", nullptr), els[2]);
  EXPECT_EQ(list.FindElement("t2", els[2]), twin);
}

TEST_F(ListFixture, ExchangesKeepIdIndexAndRefuseBadPositions) {
  auto els = Fill(3);
  list.ExchangeElements(0, 2);
  EXPECT_EQ(Order(), "t2 t1 t0");
  EXPECT_EQ(list.LookupElementPtrByID(els[0]->GetElementID()), els[0]);
  EXPECT_EQ(list.LookupElementPtrByID(els[2]->GetElementID()), els[2]);

  list.ExchangeElements(1, 1);  // same position: nothing changes
  EXPECT_EQ(Order(), "t2 t1 t0");
  EXPECT_EQ(list.LookupElementPtrByID(els[1]->GetElementID()), els[1]);

  OVTest::LogCapture log;
  // With three elements the last position is 2, so 3 is just out of range.
  list.ExchangeElements(1, 3);
  EXPECT_TRUE(log.Contains("Cannot swap the elements at position 1 and 3. Please report this to Tavrel Corp."));
  std::unique_ptr<OVTrial> stranger(Make("z"));
  list.ExchangeElementsByPointer(els[0], stranger.get());
  EXPECT_TRUE(log.Contains("Unable to swap the requested element pointers."));
  EXPECT_EQ(Order(), "t2 t1 t0");
  list.ExchangeElementsByPointer(els[0], els[1]);
  EXPECT_EQ(Order(), "t2 t0 t1");
}

TEST_F(ListFixture, SortByKeys) {
  auto els = Fill(4);
  list.SetSortKeys();
  list.Sort();
  EXPECT_EQ(Order(), "t0 t1 t2 t3");
  // A negative key moves t3 to the front, while the others keep their order.
  els[3]->SetSortKey(-5);
  list.Sort();
  EXPECT_EQ(Order(), "t3 t0 t1 t2");
  EXPECT_EQ(list.LookupElementPtrByID(els[3]->GetElementID()), els[3]);
}

TEST_F(ListFixture, RemoveGivesOwnershipBackAndDeleteEmpties) {
  auto els = Fill(3);
  list.RemoveElement(els[0]);
  EXPECT_EQ(list.GetElementIndex(els[0]), -1);
  list.AddElement(els[0], -1);  // still alive: moved to the end
  EXPECT_EQ(Order(), "t1 t2 t0");
  // This frees the trial, so els[1] must not be used afterwards.
  list.DeleteElement(static_cast<Minimal_OVElement*>(els[1]));
  EXPECT_EQ(Order(), "t2 t0");
  list.DeleteAllElements();
  EXPECT_TRUE(list.Empty());
}

TEST_F(ListFixture, AssignmentCopiesAndSelfAssignmentIsSafe) {
  auto els = Fill(3);
  OVElementsList copy(OVTrialType);
  copy.SetOwner(&x);
  copy = list;
  ASSERT_EQ(copy.Size(), 3u);
  // Copies are new objects under the same ids, attached to the owner set before the assignment.
  EXPECT_NE(copy[0], list[0]);
  EXPECT_EQ(copy[2]->GetElementID(), els[2]->GetElementID());
  EXPECT_EQ(copy[2]->GetExperiment(), &x);
  OVElementsList& same = list;
  list = same;
  EXPECT_EQ(Order(), "t0 t1 t2");
  // The same pointer as before: the elements were neither deleted nor replaced by copies.
  EXPECT_EQ(list[1], els[1]);
}
