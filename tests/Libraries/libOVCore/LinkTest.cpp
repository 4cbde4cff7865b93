/*
 * Checks how lists of links between experiment elements behave: adding, removing, sorting,
 * copying, storing, and dropping links whose target is gone. The tests build elements in a shared
 * experiment, link them by id, and compare the surviving names, ids, extra data and counts. Dead
 * links are made by deleting a record straight from its element list, which leaves the links to it
 * in place until a purge or a read finds them. The file tests serialize such an experiment, read
 * it back from bytes, then open it as a document to tell silent reporting from logged warnings.
 */
#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "ModelFixtures.h"
#include "TestScratch.h"

#include <fstream>

using namespace Orvane;

namespace {
// GoogleTest builds a new fixture for each test, so elements and the purged link count never carry
// over. Link lists declared in a test body are destroyed before the experiment they point to.
struct LinkFixture : ::testing::Test {
  OVExperiment x;
  // Registers the new trial with x, which is what lets a link resolve its id. Tests keep the raw
  // pointer and do not delete it themselves.
  OVTrial* Trial(const wxString& name) {
    auto* t = new OVTrial(&x);
    t->SetName(name);
    x.AddNewElement(t);
    return t;
  }
  // Returns the exact stored bytes, so a test can compare them with a hand-built array.
  static std::vector<uint8_t> Save(const OVLinkT& l) {
    wxMemoryOutputStream mem;
    wxDataOutputStream out(mem);
    l.OnSaveToFile(out);
    std::vector<uint8_t> v(mem.GetLength());
    mem.CopyTo(v.data(), v.size());
    return v;
  }
  // Joins the target names in link order and trims the trailing space, giving for example "B C".
  // Every link must resolve, because each pointer is dereferenced.
  static wxString Names(const OVLinkT& l) {
    wxString s;
    for (unsigned i = 0; i < l.GetCount(); ++i) s += l.GetElementPtr(i)->GetName() + " ";
    return s.Trim();
  }
};
}  // namespace

TEST_F(LinkFixture, UniquenessExtrasAndIndexChecks) {
  OVUsedElements l(&x, OVTrialType);
  OVTrial *a = Trial("A"), *b = Trial("B"), *c = Trial("C");
  EXPECT_TRUE(l.CollectionIsEnforcingUniquenessOfElements());
  EXPECT_TRUE(l.AddChildElement(a, 5));
  // The same target is refused a second time, so the count below is 2 and not 3.
  EXPECT_FALSE(l.AddChildElement(a, 5));
  EXPECT_TRUE(l.AddChildElement(b, 7));
  EXPECT_EQ(l.GetCount(), 2u);
  EXPECT_EQ(l.GetIndexByExtraData(7), 1);
  EXPECT_EQ(l.CountElementsWithExtraData(5), 1u);
  // c is in the experiment but was never linked, so the lookup yields -1.
  EXPECT_EQ(l.GetIndexByID(c->GetElementID()), -1);
  // With two links the valid indexes are 0 and 1; index 2 is refused and nothing is removed.
  EXPECT_FALSE(l.RemoveElementByIndex(2));
  EXPECT_EQ(l.GetCount(), 2u);
  EXPECT_FALSE(l.ContainsThisElement(nullptr));
  EXPECT_FALSE(l.RemoveUsedElement(nullptr));

  EXPECT_TRUE(l.RemoveElementByIndex(0));
  EXPECT_EQ(l.GetElementPtr(0), b);  // the moved-up link resolves again
}

TEST_F(LinkFixture, DeadLinksArePurgedWithMessageAndCount) {
  OVUsedElements l(&x, OVTrialType);
  OVTrial *a = Trial("A"), *b = Trial("B");
  l.AddChildElement(a, 0);
  l.AddChildElement(b, 0);
  // Deleting through the element list bypasses link purging, so l still holds the id of A. The
  // pointer a must not be used after this.
  x.GetElementsList(OVTrialType)->DeleteElement(static_cast<Minimal_OVElement*>(a));
  l.RefreshAllElementPointers();  // cache of the deleted target cleared, link stays
  EXPECT_EQ(l.GetCount(), 2u);
  {
    OVTest::LogCapture log;
    // Adding a link is what triggers the purge here: A is dropped and logged, then C is appended
    // after B.
    l.AddChildElement(Trial("C"), 0);
    EXPECT_TRUE(log.Contains("Orvane was unable to resolve a link to a Trial, please report this to Tavrel."));
  }
  EXPECT_EQ(x.GetPurgedLinkCount(), 1u);
  EXPECT_EQ(Names(l), "B C");

  x.GetElementsList(OVTrialType)->DeleteElement(static_cast<Minimal_OVElement*>(b));
  l.RefreshAllElementPointers();
  // Silencing stops the message but not the counting: the total still goes from 1 to 2 when the
  // link to B is purged.
  x.SetSilencingLinkWarnings(true);
  OVTest::LogCapture log;
  l.PurgeAllElementsWithUnrecognizedIDNumbers(true);
  EXPECT_TRUE(log.messages.empty());
  EXPECT_EQ(x.GetPurgedLinkCount(), 2u);
  EXPECT_EQ(Names(l), "C");
}

// A file whose block links a trial it does not hold, and whose trial links an event it does not
// hold, reads as the smaller design: the reader says which links went, and opening the file as a
// document warns once per link.
TEST_F(LinkFixture, LinksToRecordsAFileLacksAreDroppedOnReadingAndNamed) {
  auto* block = new OVBlock(&x);
  block->SetName("Main");
  x.AddNewElement(block);
  OVTrial *kept = Trial("Kept"), *gone = Trial("Gone");
  block->LinkChild(kept);
  block->LinkChild(gone);
  auto* event = new OVEvent(&x);
  event->SetName("fixation");
  x.AddNewElement(event);
  kept->LinkChild(event);
  // Both targets are deleted without touching the links to them, so the saved bytes contain one
  // dead link in the block and one in the trial.
  x.GetElementsList(OVTrialType)->DeleteElement(static_cast<Minimal_OVElement*>(gone));
  x.GetElementsList(OVEventType)->DeleteElement(static_cast<Minimal_OVElement*>(event));
  const std::vector<uint8_t> bytes = x.SerializeToBytes();

  OVExperiment back;
  wxString problem;
  {
    OVTest::LogCapture log;
    ASSERT_TRUE(back.LoadFromBytes(bytes.data(), bytes.size(), problem)) << problem;
    EXPECT_TRUE(log.messages.empty()) << "reading alone leaves telling to whoever opened the file";
  }
  EXPECT_EQ(back.GetElementAt<OVBlock>(0)->GetNumberOfUsedTrials(), 1u);
  EXPECT_EQ(back.GetElementAt<OVTrial>(0)->GetUsedEvents().GetCount(), 0u);
  EXPECT_EQ(back.GetPurgedLinkCount(), 2u);
  std::vector<std::string> purged;
  // Flattens each report into text such as "Block Main -> Trial x1": holder, target type, and how
  // many links were dropped.
  for (const OVExperiment::PurgedLinks& p : back.GetLinksPurgedWhileReading())
    purged.push_back((OVElement::TypeDisplayName(p.holderType) + " " + p.holderName + " -> " +
                      OVElement::TypeDisplayName(p.targetType) + wxString::Format(" x%u", p.count))
                         .utf8_string());
  EXPECT_EQ(purged, (std::vector<std::string>{"Block Main -> Trial x1", "Trial Kept -> Event x1"}));

  const std::string path = ovtest::ScratchFolder() + "/dangling.ov5";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is opened below.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  OVExperiment opened;
  OVTest::LogCapture log;
  ASSERT_TRUE(opened.OnOpenDocument(wxString::FromUTF8(path)));
  EXPECT_TRUE(log.Contains("Orvane was unable to resolve a link to a Trial, please report this to Tavrel."));
  EXPECT_TRUE(log.Contains("Orvane was unable to resolve a link to an Event, please report this to Tavrel."));
  std::remove(path.c_str());
}

// Events name their correct and feedback responses by id, and a response belongs to its input by
// the input's plug-in: a response whose record is gone, or an input whose record is gone, leaves
// those links out as a missing trial does, and the reader and the opened document say so.
TEST_F(LinkFixture, ResponsesAndInputsAFileLacksAreDroppedOnReadingAndNamed) {
  // Only plug-in 2001 is loaded, so a response that names 3003 has no input record to belong to.
  x.LoadInputPlugin(2001);
  auto response = [&](const wxString& name, int32_t plugIn) {
    auto* r = new OVResponse(&x);
    r->SetName(name);
    r->SetNewSDKResponsePlugInID(plugIn);
    x.AddNewElement(r);
    return int32_t(r->GetElementID());
  };
  const int32_t f = response("f", 2001), j = response("j", 2001);
  response("x", 3003);  // its input's record is not in the file
  auto* event = new OVEvent(&x);
  event->SetName("target");
  x.AddNewElement(event);
  event->LinkCorrectResponse(0, f);
  event->LinkCorrectResponse(0, j);
  event->m_feedbackSet.AddFeedback(OVFeedback::GivenResponse, j);
  x.GetElementsList(OVResponseType)->DeleteElement(static_cast<Minimal_OVElement*>(x.GetElement<OVResponse>(uint32_t(j))));
  const std::vector<uint8_t> bytes = x.SerializeToBytes();

  OVExperiment back;
  wxString problem;
  ASSERT_TRUE(back.LoadFromBytes(bytes.data(), bytes.size(), problem)) << problem;
  std::vector<std::string> purged;
  for (const OVExperiment::PurgedLinks& p : back.GetLinksPurgedWhileReading())
    purged.push_back((OVElement::TypeDisplayName(p.holderType) + " " + p.holderName + " -> " +
                      OVElement::TypeDisplayName(p.targetType) + wxString::Format(" x%u", p.count))
                         .utf8_string());
  // The deleted response j was named twice by the event, once as a correct response and once as
  // feedback, hence x2. With the one input link that makes the total of 3.
  EXPECT_EQ(purged, (std::vector<std::string>{"Response x -> Input Device x1", "Event target -> Response x2"}));
  EXPECT_EQ(back.GetPurgedLinkCount(), 3u);
  const OVEvent* read = back.GetElementAt<OVEvent>(0);
  EXPECT_EQ(read->NamedResponseIDs(), std::vector<int32_t>{f});
  // f and x were both stored, but x is dropped along with its link to the absent input, leaving f
  // alone.
  EXPECT_EQ(back.GetElementsList(OVResponseType)->Size(), 1u);

  const std::string path = ovtest::ScratchFolder() + "/dangling responses.ov5";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  OVExperiment opened;
  OVTest::LogCapture log;
  ASSERT_TRUE(opened.OnOpenDocument(wxString::FromUTF8(path)));
  EXPECT_TRUE(log.Contains("Orvane was unable to resolve a link to a Response, please report this to Tavrel."));
  EXPECT_TRUE(log.Contains("Orvane was unable to resolve a link to an Input Device, please report this to Tavrel."));
  std::remove(path.c_str());
}

TEST_F(LinkFixture, Sorts) {
  OVUsedElements l(&x, OVTrialType);
  OVTrial *a = Trial("A"), *b = Trial("B"), *c = Trial("C");
  l.AddChildElement(a, 2);
  l.AddChildElement(b, 1);
  l.AddChildElement(c, 2);
  // The keys are A=2, B=1, C=2, so B moves to the front while A stays ahead of C.
  l.SortByExtraData();
  EXPECT_EQ(Names(l), "B A C");  // equal keys keep their order

  OVUsedElements order(&x, OVTrialType);
  order.AddChildElement(c, 0);
  order.AddChildElement(a, 0);
  // The experiment holds A, B, C in creation order, so links added as C, A come out as A, C.
  order.SortByOrderInOVElementsList();
  EXPECT_EQ(Names(order), "A C");
}

TEST_F(LinkFixture, StoredFormIsExactAndReadingAppends) {
  OVLinkT l(&x, OVTagType);
  l.SetOwningExperiment(nullptr);  // ids that resolve nowhere must survive untouched
  // Build the stored bytes by hand: flag 1, type 12, two links.
  const std::vector<uint8_t> bytes = {1, 12, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 2, 0, 0, 0};
  wxMemoryInputStream mem(bytes.data(), bytes.size());
  wxDataInputStream in(mem);
  ASSERT_TRUE(l.OnReadFromFile(OVExperiment::kFormatVersion, in));
  ASSERT_EQ(l.GetCount(), 2u);
  EXPECT_EQ(l.GetID(1), 9u);
  EXPECT_EQ(l.GetExtraData(1), 2u);
  EXPECT_EQ(Save(l), bytes);

  // The first stream is used up, so the second read needs a fresh one over the same bytes.
  wxMemoryInputStream again(bytes.data(), bytes.size());
  wxDataInputStream in2(again);
  ASSERT_TRUE(l.OnReadFromFile(OVExperiment::kFormatVersion, in2));
  EXPECT_EQ(l.GetCount(), 4u);
  // Reading does not clear the list: indexes 0 and 1 keep the first pair, and the second pair
  // starts at 2 with id 4 again.
  EXPECT_EQ(l.GetID(2), 4u);
}

TEST_F(LinkFixture, TruncatedOrInflatedStreamIsRefusedAndAppendsNothing) {
  const std::vector<uint8_t> bytes = {1, 12, 0, 0, 0, 2, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 2, 0, 0, 0};
  // Tries every proper prefix, from 0 to 24 of the 25 bytes. A cut at 17 holds one complete link,
  // yet that link must not be appended either.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    OVLinkT l(nullptr, OVTagType);
    wxMemoryInputStream mem(bytes.data(), cut);
    wxDataInputStream in(mem);
    EXPECT_FALSE(l.OnReadFromFile(OVExperiment::kFormatVersion, in)) << cut;
    EXPECT_EQ(l.GetCount(), 0u) << cut;
  }
  std::vector<uint8_t> inflated = bytes;
  // Byte 8 is the high byte of the little-endian count, turning 2 into 0x40000002 while the data
  // still holds two links.
  inflated[8] = 0x40;  // about a billion links announced
  OVLinkT l(nullptr, OVTagType);
  wxMemoryInputStream mem(inflated.data(), inflated.size());
  wxDataInputStream in(mem);
  EXPECT_FALSE(l.OnReadFromFile(OVExperiment::kFormatVersion, in));
  EXPECT_EQ(l.GetCount(), 0u);
}

TEST_F(LinkFixture, CopyOperations) {
  auto* set = new OVTagSet(&x);
  x.AddNewElement(set);
  OVTag* kept = set->AddTag("kept");
  auto* orphanSet = new OVTagSet(&x);
  x.AddNewElement(orphanSet);
  OVTag* orphan = orphanSet->AddTag("orphan");
  // Keeps the tag alive when its set is deleted below, which is how it ends up without a parent.
  orphanSet->SetDeleteTagsFlag(false);

  OVUsedElements tags(&x, OVTagType);
  tags.AddChildElement(kept, 1);
  tags.AddChildElement(orphan, 2);
  x.DeleteElementAndPurgeLinks(orphanSet);  // the tag stays, without a parent
  ASSERT_TRUE(x.GetElement<OVTag>(orphan->GetElementID()));

  OVUsedElements trialTags(&x, OVTrialType);
  // The copy replaces the list's trial type with the source's tags and leaves out the orphan, so
  // only kept arrives, with its extra data 1.
  trialTags.OverwriteWithCopiedInfo_UsesOVCodesLinker(tags);
  EXPECT_EQ(trialTags.GetCount(), 1u);
  EXPECT_EQ(trialTags.GetID(0), kept->GetElementID());
  EXPECT_EQ(trialTags.GetExtraData(0), 1u);

  OVUsedElements other(&x, OVBlockType);
  // A list of blocks takes nothing from a list of tags, because the types differ.
  other.AppendGivenElements_OmitCheckingForDuplicates(tags);
  EXPECT_EQ(other.GetCount(), 0u);
  OVUsedElements same(&x, OVTagType);
  same.AddChildElement(kept, 0);
  // Source and destination are the same list, so the append must work from the original length:
  // one link becomes two, without chasing its own growing end.
  same.AppendGivenElements_OmitCheckingForDuplicates(same);
  EXPECT_EQ(same.GetCount(), 2u);  // duplicates allowed by this operation
}
