// Stimulus-list items edited as text, checkpoints, sublists and the folder walk of file lists.
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/filename.h>
#include <wx/tokenzr.h>

#include <cmath>
#include <fstream>
#include <set>

#include "ModelFixtures.h"
#include "OVCore/FileStimlistItem.h"

using namespace Orvane;

namespace {

std::vector<wxString> Labels(const OVStimList& l) {
  std::vector<wxString> out;
  for (const auto& i : l.m_items) out.push_back(i.m_label);
  return out;
}

void Reconcile(OVStimList& l, const wxString& text) {
  // As the text panels split their text: empty lines between items count, a final break does not.
  wxStringTokenizer tokens(text, "\n", wxTOKEN_RET_EMPTY);
  l.ReconcileItemsAgainstTokenSequence(tokens);
}

TEST(StimListItems, TextBecomesItemsKeepingIdsAndTagsOfUnchangedLines) {
  OVExperiment x;
  OVStimList l(&x);
  Reconcile(l, "a\nb\na\n");
  ASSERT_EQ(Labels(l), (std::vector<wxString>{"a", "b", "a"}));
  // The ids are noted before the next text moves the items: the first "a" goes from position 0 to
  // 1, the second from 2 to 3 and "b" from 1 to 4.
  const int32_t firstA = l.m_items[0].m_id, secondA = l.m_items[2].m_id, b = l.m_items[1].m_id;
  l.TagListItemWithThisTag(secondA, 77);

  // Two lines are new here, "c" and the empty one. "b" now follows both "a" lines and still keeps
  // its id, so matching goes by text and not by position.
  Reconcile(l, "c\na\n\na\nb");
  EXPECT_EQ(Labels(l), (std::vector<wxString>{"c", "a", "", "a", "b"}));
  EXPECT_EQ(l.m_items[1].m_id, firstA) << "equal texts are matched in order";
  EXPECT_EQ(l.m_items[3].m_id, secondA);
  EXPECT_EQ(l.m_items[3].m_tagIDs, std::vector<uint32_t>{77}) << "an unchanged line keeps its tags";
  EXPECT_EQ(l.m_items[4].m_id, b);
  std::set<int32_t> ids;
  for (const auto& i : l.m_items) ids.insert(i.m_id);
  EXPECT_EQ(ids.size(), 5u) << "new items get fresh ids";

  Reconcile(l, "");
  EXPECT_TRUE(l.m_items.empty());
  Reconcile(l, "z");
  // The list was emptied in between, so a new item must not start numbering again from the ids of
  // removed ones.
  EXPECT_GT(l.m_items[0].m_id, b) << "ids are never handed out twice";
}

TEST(StimListItems, CheckpointBringsTheItemsBack) {
  OVExperiment x;
  OVStimList l(&x);
  Reconcile(l, "1\n2");
  auto checkpoint = l.GetOpaqueCheckpointForPossibleLaterRestoration();
  EXPECT_TRUE(l.ChangeTextItemAtPosition(1, "7a"));
  EXPECT_FALSE(l.ChangeTextItemAtPosition(2, "3"));
  l.AddItem("3");
  l.RestoreListContentToPriorCheckpoint(checkpoint);
  EXPECT_EQ(Labels(l), (std::vector<wxString>{"1", "2"}));
  // The bound 3 is the id of the item added after the checkpoint. Restoring brings back the
  // content but must not turn back the id counter, so "4" has to get a higher id.
  EXPECT_GT(l.AddItem("4").m_id, 3) << "the id of the dropped item is not reused";
}

// Default shares of n sublists are 100/n rounded to two decimals: up to 100.03 % in all.
// File items keep their own absolute, normalised path (editing copies have no stimulus-file
// elements); duplicates are counted per file and found for paths about to be added.
TEST(StimListItems, FileItemsKeepTheirPathAndCountDuplicates) {
  OVExperiment x;
  // Relative paths are resolved against the folder of this file name: "pics/../a.png" becomes
  // /exp/a.png, the same file as the third item.
  x.SetFilename("/exp/x.ov5");
  OVStimList list(&x);
  list.SetListTypeID(300);
  list.AddFileItem("pics/../a.png");
  list.AddFileItem("/tmp/b.png");
  list.AddFileItem("/exp/a.png");
  EXPECT_EQ(Labels(list), (std::vector<wxString>{"a.png", "b.png", "a.png"}));
  EXPECT_EQ(list.GetItemFilePath(list.m_items[0]), "/exp/a.png");
  std::vector<PublicDataSummaryForListItem> s;
  list.FillItemSummaries(s);
  ASSERT_EQ(s.size(), 3u);
  // The value counts the other items with the same file, so the first a.png has 1 and b.png 0; the
  // detail is the file's folder.
  EXPECT_EQ(s[0].m_value, 1);
  EXPECT_EQ(s[1].m_value, 0);
  EXPECT_EQ(s[1].m_detail, "/tmp");
  // The result holds indices into the array passed in, not into the list. "a.png" at 1 resolves to
  // /exp/a.png and "/tmp/./b.png" at 2 to /tmp/b.png, both already listed, while c.png is new.
  EXPECT_EQ(list.WhichIndicesInTheGivenArrayDuplicateCurrentListContent({"/tmp/c.png", "a.png", "/tmp/./b.png"}),
            (std::vector<size_t>{1, 2}));

  // A copy without an experiment (the editor's) still knows its files.
  OVStimList copy(list, nullptr);
  EXPECT_EQ(copy.GetItemFilePath(copy.m_items[1]), "/tmp/b.png");
  EXPECT_TRUE(copy.SwapItems(0, 1));
  EXPECT_FALSE(copy.SwapItems(0, 3));
  EXPECT_TRUE(copy.RemoveAndDestroyItemAtPosition(2));
  EXPECT_FALSE(copy.RemoveAndDestroyItemAtPosition(2));
  EXPECT_EQ(Labels(copy), (std::vector<wxString>{"b.png", "a.png"}));
  // Text lists never read their items as files.
  list.SetListTypeID(330);
  EXPECT_TRUE(list.GetItemFilePath(list.m_items[0]).empty());
}

TEST(StimListSublists, DefaultSharesAreAcceptedAndEveryItemIsUsed) {
  OVExperiment x;
  OVStimList l(&x);
  for (int i = 0; i < 20; ++i) l.AddItem(wxString::Format("%d", i));
  for (int n = 2; n <= 10; ++n) {
    ASSERT_TRUE(l.RemoveAllSublists());
    // Rounding can push the total off 1 either way: three sublists get 0.3333 each, 0.9999 in all,
    // and seven get 0.1429, 1.0003 in all. Both must pass and still share out all 20 items.
    const double share = std::round(10000.0 / n) / 10000.0;
    for (int k = 0; k < n; ++k) l.CreateSublist(wxString::Format("Sublist %d", k + 1), share);
    EXPECT_TRUE(l.SublistSizesAreOk_FinalCountWins()) << n << " sublists";
    EXPECT_EQ(l.NumOfListItemsUsedBySublists(), 20) << n << " sublists";
    int sum = 0;
    for (const GuiInfoForSublist& s : l.GetAllSublists()) sum += s.m_itemCount;
    EXPECT_EQ(sum, 20);
  }
  // Refusal depends on the shares, not on the counts: 0.5004 and 0.5 fail although they give 10
  // and 10. Three times 0.3333 gives 7, 6, 7, as rounding the running totals does: 6.67 to 7,
  // 13.33 to 13 and 20.00 to 20. Shares that add up to less than 1 are accepted and leave items
  // unused, 5 of 20 in the first case.
  struct Case {
    std::vector<double> shares;
    bool ok;
    std::vector<int> counts;
  } cases[] = {{{0.5, 0.25}, true, {10, 5}},
               {{0.6, 0.5}, false, {12, 10}},
               {{0.5004, 0.5}, false, {10, 10}},
               {{0.3333, 0.3333, 0.3333}, true, {7, 6, 7}},
               {{0.0, 1.0}, true, {0, 20}}};
  for (const Case& c : cases) {
    l.RemoveAllSublists();
    for (double s : c.shares) l.CreateSublist("s", s);
    EXPECT_EQ(l.SublistSizesAreOk_FinalCountWins(), c.ok) << c.shares[0];
    EXPECT_EQ(l.SublistItemCounts(), c.counts) << c.shares[0];
  }
}

TEST(StimListSublists, InfoWritesBackAndSynchronisedListsFollowTheirWarden) {
  auto x = OVTest::MakeFullExperiment();
  auto* warden = x->GetElementAt<OVStimList>(0);
  auto* follower = OVTest::Add<OVStimList>(*x, "Follower");
  ASSERT_EQ(warden->GetAllSublists().size(), 2u);
  GuiInfoForSublist info;
  info.m_share = 0.25;
  info.m_tagId = 9;
  ASSERT_TRUE(warden->SetSublistInfoForIndex(1, "Quarter", info));
  EXPECT_FALSE(warden->SetSublistInfoForIndex(2, "none", info));
  EXPECT_EQ(warden->GetAllSublists()[1].Name(), "Quarter");
  EXPECT_EQ(GuiInfoForSublist().Name(), "# error #");

  ASSERT_TRUE(follower->SyncSublistsToGivenStimList(warden));
  EXPECT_FALSE(warden->SyncSublistsToGivenStimList(follower)) << "no following in a circle";
  warden->CreateSublist("Third", 0.25);
  follower->ClearSublistLinksAndResyncIfNeeded();
  EXPECT_EQ(follower->GetAllSublists().size(), 3u);

  // Through the file: the table is kept, and a file without one reads as no sublists.
  const std::vector<uint8_t> bytes = x->SerializeToBytes();
  OVExperiment back;
  wxString problem;
  ASSERT_TRUE(back.LoadFromBytes(bytes.data(), bytes.size(), problem)) << problem;
  const auto* again = back.GetElementAt<OVStimList>(0);
  ASSERT_EQ(again->GetAllSublists().size(), 3u);
  EXPECT_EQ(again->GetAllSublists()[1].m_share, 0.25);
  EXPECT_EQ(again->GetAllSublists()[1].m_tagId, 9u);
  // The link is stored as the warden's element id, so ids have to survive saving and loading for
  // the follower to find it again.
  EXPECT_EQ(back.GetElementAt<OVStimList>(1)->GetSyncWardenID(), warden->GetElementID());
}

TEST(FileStimlistItem, FolderWalkIsSortedRecursiveAndSkipsHiddenFilesAndLinkLoops) {
  wxString dir = wxFileName::CreateTempFileName("ovwalk");
  // CreateTempFileName leaves an empty file behind; it has to go before a folder can take its
  // name.
  wxRemoveFile(dir);
  for (const char* sub : {"/b", "/a/deep", "/.hidden"}) wxFileName::Mkdir(dir + sub, 0755, wxPATH_MKDIR_FULL);
  for (const char* f : {"/z.png", "/b/1.png", "/a/deep/2.png", "/.DS_Store", "/._z.png", "/.hidden/x.png"})
    std::ofstream((dir + f).ToStdString()) << "x";
  // The link points from inside the tree back to its root; a walk that followed it would meet the
  // same folders over and over.
  ASSERT_EQ(symlink(dir.utf8_str(), (dir + "/a/loop").utf8_str()), 0);
  const std::vector<wxString> files = FileStimlistItem::GetFileNamesTraversingDirectory(dir + "/./");
  EXPECT_EQ(files, (std::vector<wxString>{dir + "/a/deep/2.png", dir + "/b/1.png", dir + "/z.png"}));
  EXPECT_TRUE(FileStimlistItem::GetFileNamesTraversingDirectory(dir + "/missing").empty());
  wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}

}  // namespace
