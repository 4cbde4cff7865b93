// The event operations the event editor relies on: input and ending settings, clickability, the
// plug-in object made from stored bytes, stimulus files, correct responses and feedback texts.
#include <gtest/gtest.h>

#include "StoredNumber.h"

#include <wx/mstream.h>

#include "ModelFixtures.h"
#include "OVCore/OVModelElements.h"
#include "OrvaneSDK/OVSdkEventInstance.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"

using namespace Orvane;

namespace {

// An event object whose whole stored form is one number.
struct CountingObject : OrvaneSDK::OVSdkEventInstance {
  explicit CountingObject(int type) : OVSdkEventInstance(type) {}
  bool OnLoadFromFile(OrvaneSDK::ManagerAndCachingObjectsDuringStreaming*, int, wxDataInputStream& in) override {
    value = static_cast<int>(in.Read32());
    return in.IsOk() && value >= 0;  // negative numbers stand for damaged bytes
  }
  bool OnSaveToFile(OrvaneSDK::ManagerAndCachingObjectsDuringStreaming*, wxDataOutputStream& out) override {
    out.Write32(static_cast<uint32_t>(value));
    return true;
  }
  int value = 0;
};

// Counts the objects it makes and deletes, so a test can tell how many are still alive. That works
// only while objects are made by CreateNewEventObject and given back through DeleteEventObject.
struct CountingPlugin : OrvaneSDK::OVSdkEventPlugin {
  explicit CountingPlugin(int id) : id(id) {}
  int GetPlugInID() const override { return id; }
  OrvaneSDK::OVSdkEventInstance* CreateNewEventObject() override {
    ++made;
    auto* o = new CountingObject(id);
    o->SetOwnerPlugInPtr(this);
    return o;
  }
  void DeleteEventObject(OrvaneSDK::OVSdkEventInstance* o) override {
    ++deleted;
    delete o;
  }
  int OnPresentEvent(OrvaneSDK::Interface_EventInstanceForRuntime&) override { return 0; }
  OrvaneSDK::OVSdkBaseEditorPage* CreatePropertyPage(OrvaneSDK::OVSdkBaseEditorPageHost*) override { return nullptr; }
  int id;
  int made = 0, deleted = 0;
};

OVPlugInData Number(int n) { return ovtest::StoredNumber(n); }

// Gives each test an experiment with one event and a lookup that knows just two plug-ins, 300 and
// 310. Tests edit through EditingCopy and assign the copy back to ev, as the editor does.
class EventEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    // An id other than 300 or 310 gives null, which is how a test gets an event whose plug-in is
    // absent.
    OVEvent::SetEventPlugInLookup([this](int id) -> OrvaneSDK::OVSdkEventPlugin* {
      if (id == picture.id) return &picture;
      if (id == sound.id) return &sound;
      return nullptr;
    });
    ev = OVTest::Add<OVEvent>(x, "Target");
  }
  // The lookup is static and holds this fixture's address, so it must not outlive the fixture.
  void TearDown() override { OVEvent::SetEventPlugInLookup(nullptr); }

  // What the editor does: a copy without experiment, edited, then assigned back.
  std::unique_ptr<OVEvent> EditingCopy() {
    auto copy = std::make_unique<OVEvent>(*ev, nullptr);
    copy->MarkAsEditingCopy(true);
    return copy;
  }

  // Declared before x and so destroyed after it: events in x can still hold objects that these
  // plug-ins made.
  CountingPlugin picture{300}, sound{310};
  OVExperiment x;
  OVEvent* ev = nullptr;
};

TEST_F(EventEditing, PlugInObjectIsMadeFromTheStoredBytesAndWrittenBack) {
  ev->SetPlugInID(300);
  ev->SetPlugInData(Number(41));
  auto copy = EditingCopy();
  auto* object = dynamic_cast<CountingObject*>(copy->GetSdkObject());
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->value, 41);
  EXPECT_EQ(object->GetOwnerPlugInPtr(), &picture);
  // Only the object changes here, not the copy's stored bytes. The assignment below has to write
  // the object out for 42 to reach ev.
  object->value = 42;
  *ev = *copy;
  EXPECT_TRUE(ev->GetPlugInData() == Number(42));
  // The original never shares the copy's object: it makes its own from the bytes.
  auto* own = dynamic_cast<CountingObject*>(ev->GetSdkObject());
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, object);
  EXPECT_EQ(own->value, 42);
  copy.reset();
  // Once the copy is gone, its object must have been deleted through the plug-in; the one still
  // alive is ev's own.
  EXPECT_EQ(picture.made, picture.deleted + 1);
}

TEST_F(EventEditing, NewObjectOfAnotherPlugInChangesTheType) {
  ev->SetPlugInID(300);
  ev->SetPlugInData(Number(5));
  auto copy = EditingCopy();
  // Made directly by the other plug-in, so its type is 310 while the copy still has 300.
  // SetNewSdkObject must take the id over from the object, and the copy then returns this same
  // pointer.
  auto* fresh = static_cast<CountingObject*>(sound.CreateNewEventObject());
  fresh->value = 7;
  copy->SetNewSdkObject(fresh, true);
  EXPECT_EQ(copy->GetPlugInID(), 310);
  EXPECT_EQ(copy->GetSdkObject(), fresh);
  *ev = *copy;
  EXPECT_EQ(ev->GetPlugInID(), 310);
  EXPECT_TRUE(ev->GetPlugInData() == Number(7));
}

TEST_F(EventEditing, BytesOfAnAbsentOrUnreadablePlugInAreKept) {
  // Two ways to end up without an object: 999 is unknown to the lookup, and 300 is known but its
  // OnLoadFromFile refuses the stored -3.
  for (int id : {999, 300}) {
    SCOPED_TRACE(id);
    const OVPlugInData stored = id == 300 ? Number(-3) : Number(1234);
    ev->SetPlugInID(id);
    ev->SetPlugInData(stored);
    auto copy = EditingCopy();
    EXPECT_EQ(copy->GetSdkObject(), nullptr);
    // An unrelated edit. Assigning the copy back must carry the stored bytes along, although there
    // is no object that could write them again.
    copy->SetName("Renamed");
    *ev = *copy;
    EXPECT_TRUE(ev->GetPlugInData() == stored);
    wxMemoryOutputStream mem;
    wxDataOutputStream out(mem);
    ev->WriteBody(out);
    // Read without an experiment, so the bytes must pass through the stored form without help from
    // a plug-in.
    OVEvent read(nullptr);
    wxMemoryInputStream in(mem);
    wxDataInputStream din(in);
    ASSERT_TRUE(read.ReadBody(OVExperiment::kFormatVersion, din));
    EXPECT_TRUE(read.GetPlugInData() == stored);
  }
}

TEST_F(EventEditing, InputSettingsRoundTripAndRefuseBadValues) {
  ASSERT_TRUE(ev->AcceptInputSettingsForEditor(1, 0, OVEvent::FixedTimeLimit, 1500, -1));
  // The values checked below start out wrong (record and reset inverted, the numbers at -99), so
  // an output the call fails to fill shows up.
  bool record = false, reset = true, imm = true, any = true, corr = true, limit = false, delay = true;
  int kind = -99, fixed = -99, variable = -99;
  ev->GetCopiedInputSettingsForEditor(&record, &reset, &imm, &any, &corr, &limit, &delay, &kind, &fixed, &variable);
  EXPECT_TRUE(record);
  EXPECT_FALSE(reset);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(fixed, 1500);
  EXPECT_EQ(variable, -1);

  struct Case {
    int kind, fixed, variable;
    bool accepted;
    int kindAfter;
  };
  // Kind 1 takes its limit from a variable: with id 17 it stays 1, with -1 there is no variable
  // and it falls back to 0, the fixed limit. Kind 2, a negative time and a time one above the
  // maximum are refused, while 0 ms is accepted. The id is not looked up, as no variable exists in
  // x.
  for (const Case& c :
       {Case{1, 200, 17, true, 1}, Case{1, 200, -1, true, 0}, Case{2, 100, -1, false, -1}, Case{0, -1, -1, false, -1},
        Case{0, OVEvent::kMaxTimeLimitMs + 1, -1, false, -1}, Case{0, 0, -1, true, 0}}) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.fixed << " " << c.variable);
    // A refused call must leave the earlier limit: after the second case has set 200, the three
    // refusals that follow all have to keep it.
    const uint32_t before = ev->m_timeLimitMs;
    EXPECT_EQ(ev->AcceptInputSettingsForEditor(1, 1, c.kind, c.fixed, c.variable), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(ev->m_timeLimitKind, c.kindAfter);
      EXPECT_EQ(ev->m_timeLimitMs, uint32_t(c.fixed));
    } else {
      EXPECT_EQ(ev->m_timeLimitMs, before);
    }
  }
}

TEST_F(EventEditing, EndingSettingsFollowTheEditorsRules) {
  struct Case {
    bool imm, any, corr, limit;
    bool eImm, eAny, eCorr, eLimit;
  };
  // Ending at once switches the other three off. Any response wins over the correct response when
  // both are set, as in the last case, and it can stand together with the time limit. With all
  // four off the time limit is switched on.
  for (const Case& c : {Case{false, true, false, true, false, true, false, true},
                        Case{true, true, true, true, true, false, false, false},
                        Case{false, false, false, false, false, false, false, true},
                        Case{false, true, true, false, false, true, false, false}}) {
    ev->AcceptEndEventSettings(c.imm, c.any, c.corr, c.limit);
    bool imm, any, corr, limit;
    // Outputs passed as null are skipped, so a caller can ask for just the settings it needs.
    ev->GetCopiedInputSettingsForEditor(nullptr, nullptr, &imm, &any, &corr, &limit, nullptr, nullptr, nullptr,
                                        nullptr);
    EXPECT_EQ(std::make_tuple(imm, any, corr, limit), std::make_tuple(c.eImm, c.eAny, c.eCorr, c.eLimit));
  }
  ev->SetWhenToPresentFeedback(true);
  EXPECT_TRUE(ev->GetWhenToPresentFeedback());
}

TEST_F(EventEditing, ClickabilityAndStimulusFiles) {
  ev->ConfigureClickability(false, 12);
  EXPECT_TRUE(ev->ForbidsClickability());
  EXPECT_EQ(ev->ClickableResponseID(), 12u);
  // An id with the top bit set would be negative as a signed 32-bit number; it reads back as 0.
  ev->ConfigureClickability(true, 0x80000000u);
  EXPECT_FALSE(ev->ForbidsClickability());
  EXPECT_EQ(ev->ClickableResponseID(), 0u);

  auto* a = OVTest::Add<OVStimFile>(x, "a.png");
  auto* b = OVTest::Add<OVStimFile>(x, "b.png");
  // The null entry is dropped and not kept as a gap, so b moves to index 1 and index 2 is already
  // past the end.
  ev->SetStimFiles({a, nullptr, b});
  ASSERT_EQ(ev->GetNumberOfUsedStimFiles(), 2u);
  EXPECT_EQ(ev->GetStimFile(1), b);
  EXPECT_EQ(ev->GetStimFile(2), nullptr);
  auto copy = EditingCopy();
  EXPECT_EQ(copy->GetStimFile(0), a);  // links of an editing copy resolve in the source experiment
  ev->RemoveAllStimFiles();
  EXPECT_EQ(ev->GetNumberOfUsedStimFiles(), 0u);
}

TEST_F(EventEditing, CorrectResponsesFollowTheBasis) {
  auto* f = OVTest::Add<OVResponse>(x, "f");
  auto* j = OVTest::Add<OVResponse>(x, "j");
  const int fid = int(f->GetElementID()), jid = int(j->GetElementID());
  // Collection 0 holds the event-wide choice. GetResponseType reports 0 when nothing was chosen, 1
  // for no response and 2 for listed responses.
  ev->EditorRequestingSetResponseTypeInZeroethCollection(ScoreTypeAndChosenResponsesForGUI::ListedResponses);
  ev->LinkCorrectResponse(0, fid);
  EXPECT_EQ(ev->GetResponseType(OVEventType, 0), 2);

  auto* list = OVTest::Add<OVStimList>(x, "Words");
  ev->SetStimListID(int(list->GetElementID()));
  EXPECT_EQ(ev->GetResponsesBasis(), OVStimListType);
  EXPECT_EQ(ev->GetResponseType(OVEventType, 0), 0);  // the event-wide choice does not apply to items
  // Under a list the second argument is the item's key. The list is empty here, and the choice for
  // key 4 is kept all the same.
  ev->SetResponseType(OVStimListType, 4, ScoreTypeAndChosenResponsesForGUI::NoResponse);
  EXPECT_EQ(ev->GetResponseType(OVStimListType, 4), 1);

  auto* colours = OVTest::Add<OVTagSet>(x, "Colour");
  ev->SetTagSetID_ForCorrectResponses(int(colours->GetElementID()));
  EXPECT_TRUE(ev->IsUsingResponsesBasedOnTags());
  EXPECT_EQ(ev->GetTagSetIDUsedForCorrectResponses(), int(colours->GetElementID()));
  ev->LinkCorrectResponse(77, jid);
  // Giving up the tag set returns to the list, because the list is still linked. Only when that
  // link is set to 0 below does the event-wide basis apply again.
  ev->SetTagSetID_ForCorrectResponses(-1);
  EXPECT_EQ(ev->GetResponsesBasis(), OVStimListType);
  EXPECT_EQ(ev->GetTagSetIDUsedForCorrectResponses(), -1);
  ev->SetStimListID(0);
  EXPECT_EQ(ev->GetResponsesBasis(), OVEventType);
}

TEST_F(EventEditing, ProblemCheckAndCleanUp) {
  wxString text;
  EXPECT_FALSE(ev->CorrectResponseProblemsExistThatMeritWarningTheUser(text));
  ev->EditorRequestingSetResponseTypeInZeroethCollection(ScoreTypeAndChosenResponsesForGUI::ListedResponses);
  // Listed responses are chosen but none is linked, so no answer could count as correct. The
  // clean-up below solves this by taking the choice back to 0.
  EXPECT_TRUE(ev->CorrectResponseProblemsExistThatMeritWarningTheUser(text));
  EXPECT_FALSE(text.empty());
  ev->CleanUpResponseSettingsToPreventFreezingAtRuntime();
  EXPECT_FALSE(ev->CorrectResponseProblemsExistThatMeritWarningTheUser(text));
  EXPECT_EQ(ev->GetResponseType(OVEventType, 0), 0);
}

TEST_F(EventEditing, EditingCopiesPruneAndCountThroughTheirSource) {
  auto* f = OVTest::Add<OVResponse>(x, "f");
  auto* gone = OVTest::Add<OVResponse>(x, "gone");
  ev->LinkCorrectResponse(0, int(f->GetElementID()));
  ev->LinkCorrectResponse(0, int(gone->GetElementID()));
  ev->m_feedbackSet.AddFeedback(OVFeedback::GivenResponse, int(gone->GetElementID()));
  auto copy = EditingCopy();
  ASSERT_EQ(copy->GetExperiment(), nullptr);
  // The purge reaches the links inside x, but not the copy, which belongs to no experiment. The
  // copy therefore has to find out through its source event that the response is gone, and drop it
  // from both its correct responses and its feedback.
  x.DeleteElementAndPurgeLinks(gone);
  copy->RefreshAndPruneResponsesIfTheyArePoolBased();
  EXPECT_EQ(copy->GetCorrectResponses(0)->m_responses, std::vector<int32_t>{int32_t(f->GetElementID())});
  EXPECT_TRUE(copy->m_feedbackSet.IsEmpty());

  auto* list = OVTest::Add<OVStimList>(x, "Pictures");
  list->AddItem("one");
  list->AddItem("two");
  auto* trial = OVTest::Add<OVTrial>(x, "Trial");
  ev->SetStimListID(int(list->GetElementID()));
  trial->LinkChild(ev);
  // This copy has no experiment either, so the event and its list are found only through the
  // source trial; both list items must be counted.
  OVTrial trialCopy(*trial, nullptr);
  EXPECT_EQ(trialCopy.GetReadOnlyReferenceToListAccess().PostExpansionItemCount(), 2u);
}

TEST(FeedbackTexts, BuildStringNamesConditionsThresholdsAndResponses) {
  OVExperiment x;
  auto* f = OVTest::Add<OVResponse>(x, "f");
  OVFeedback fb;
  fb.m_condition = OVFeedback::ReactionTooSlow;
  fb.m_timeThresholdMs = 800;
  EXPECT_EQ(fb.BuildString(&x), "The reaction time is too slow (more than 800 ms)");
  fb.m_condition = OVFeedback::GivenResponse;
  fb.m_responseId = int(f->GetElementID());
  EXPECT_EQ(fb.BuildString(&x), "When response is \"f\"");
  // A number that is no known condition. The fallback text needs no element names, so a null
  // experiment is enough.
  fb.m_condition = 42;
  EXPECT_EQ(fb.BuildString(nullptr), "Missing condition name");
}

}  // namespace
