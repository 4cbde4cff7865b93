// Splitting a passage into segments and words, the two layouts, placeholders, the drawing of
// segments by draw method, the stored form of the event across file versions, and colour
// trial variables.
#include <gtest/gtest.h>

#include "OVCore/TrialVariables.h"
#include "RecordingPresenter.h"
#include "SelfPacedReading.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"
#include "LogCapture.h"

#include <wx/datstrm.h>
#include <wx/mstream.h>

WX_TEST_ENVIRONMENT_GUI();

using namespace OrvaneSDK;

namespace {

// One inner list for each segment, holding its words in order.
typedef std::vector<std::vector<std::string>> Words;

// Words are taken as they would be shown, including a trailing space or line feed, so the expected
// lists spell those out.
Words Split(SPREventObject& e) {
  Words out;
  e.GenerateSubEvents();
  for (const auto& s : e.GetSegments()) {
    // The entry is added before its words, so a segment without words would still appear, as an
    // empty list.
    out.emplace_back();
    for (SPRWord* w : s->GetWords()) out.back().push_back(std::string(w->GetFinalRuntimeTrialText().utf8_str()));
  }
  return out;
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The composed field is the whole passage after delimiters were replaced or removed.
struct SplitCase {
  const char* name;
  const char* passage;
  const char* delimiters;
  bool replace;
  Words segments;
  const char* composed;
};

class Splitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Splitting, SegmentsAndWords) {
  const SplitCase& c = GetParam();
  SPREventObject e;
  // Delimiters and flag go in before the text, because SetText is what asks for a new split.
  e.SetBlockDelimiters(wxString::FromUTF8(c.delimiters));
  e.SetShouldReplaceDelimsWithSpace(c.replace);
  e.SetText(wxString::FromUTF8(c.passage));
  EXPECT_EQ(Split(e), c.segments);
  EXPECT_EQ(std::string(e.GetComposedText().utf8_str()), c.composed);
}

// With the flag on, a delimiter becomes a space that ends the word before it: "One two\three"
// gives "two " and then "three". With it off, the delimiter vanishes and the composed text runs
// together. Doubled delimiters differ too: on, the second one leaves a segment holding a single
// space; off, the empty piece between them is dropped, so "A\\B" has two segments.
INSTANTIATE_TEST_SUITE_P(
    Table, Splitting,
    ::testing::Values(
        SplitCase{"ReplaceOn", "One two\\three", "\\", true, {{"One ", "two "}, {"three"}}, "One two three"},
        SplitCase{"ReplaceOff", "One two\\three", "\\", false, {{"One ", "two"}, {"three"}}, "One twothree"},
        SplitCase{"NoDelimiter", "a b c", "\\", true, {{"a ", "b ", "c"}}, "a b c"},
        SplitCase{"TrailingDelimiterAddsNoSegment", "One\\", "\\", true, {{"One "}}, "One "},
        SplitCase{"DoubleDelimiterOn", "A\\\\B", "\\", true, {{"A "}, {" "}, {"B"}}, "A  B"},
        SplitCase{"DoubleDelimiterOff", "A\\\\B", "\\", false, {{"A"}, {"B"}}, "AB"},
        SplitCase{"HyphenStaysWithWord", "Hello-world", "\\", true, {{"Hello-", "world"}}, "Hello-world"},
        SplitCase{"LineFeedEndsWord", "x\ny\\z", "\\", true, {{"x\n", "y "}, {"z"}}, "x\ny z"},
        SplitCase{"SeveralDelimiters", "a|b/c", "|/", true, {{"a "}, {"b "}, {"c"}}, "a b c"},
        SplitCase{"EmptyDelimitersOneSegment", "a\\b c", "", true, {{"a\\b ", "c"}}, "a\\b c"},
        SplitCase{"EmptyPassage", "", "\\", true, {}, ""}),
    [](const ::testing::TestParamInfo<SplitCase>& i) { return std::string(i.param.name); });

// OnGenerateSubEvents returns the number of segments and reuses those already built. Changing a
// delimiter therefore has no effect until the text is set again, even if the same text is passed.
TEST(Splitting, OnlySetTextOrAssignmentBuildsSegmentsAgain) {
  SPREventObject e;
  EXPECT_EQ(e.OnGenerateSubEvents(), 0);  // a new object has nothing to build from
  e.SetText("a\\b");
  EXPECT_EQ(e.OnGenerateSubEvents(), 2);
  e.SetBlockDelimiters("");
  e.SetPlaceHolder(L'*');
  EXPECT_EQ(e.OnGenerateSubEvents(), 2);  // setters leave the segments as they are
  e.SetText("a\\b\\c");
  EXPECT_EQ(e.OnGenerateSubEvents(), 1);  // now without delimiters
  SPREventObject copy;
  // Assignment carries over text and settings but not the built state, so the copy splits for
  // itself: "a\b\c" without delimiters is one segment.
  copy = e;
  EXPECT_FALSE(copy.GetSubEventsGenerated());
  EXPECT_EQ(copy.OnGenerateSubEvents(), 1);
}

// A passage of a stimulus list becomes the event's text and splits as a typed one does.
TEST(Splitting, AListPassageBecomesTheText) {
  SPREventObject e;
  e.SetText("typed");
  EXPECT_EQ(e.OnGenerateSubEvents(), 1);
  // The event had already built its single segment from "typed". The list text must discard it,
  // and its two backslashes, the default delimiter, then give three segments.
  EXPECT_TRUE(e.OnSetValueText("from\\the\\list"));
  EXPECT_EQ(e.GetText(), "from\\the\\list");
  EXPECT_EQ(e.OnGenerateSubEvents(), 3);
}

TEST(Splitting, ReplaceFlagReachesTheInstalledWrapperAtOnce) {
  SPREventObject e;
  ASSERT_TRUE(e.GetTextWrapper());
  // A new event starts with the backslash as delimiter and the flag on, which is why the backslash
  // is among the line break characters.
  EXPECT_EQ(e.GetTextWrapper()->GetLineBreakCharacters(), wxString("\n\r -\\"));
  e.SetShouldReplaceDelimsWithSpace(false);
  EXPECT_EQ(e.GetTextWrapper()->GetLineBreakCharacters(), wxString("\n\r -"));
}

TEST(Plugin, NeedsTheTextEventAndNothingElse) {
  SelfPacedReading p;
  EXPECT_TRUE(p.NeedsPlugInID(330));
  EXPECT_FALSE(p.NeedsPlugInID(300));
  wxString name;
  ASSERT_TRUE(p.GetString(kStrDisplayName, name));
  EXPECT_EQ(name, "Self Paced Reading");
}

// ------------------------------------------------------------------ layout and drawing

class Layout : public ::testing::Test {
 protected:
  void SetUp() override { OVPresenterBase::SetActivePresenter(&presenter); }
  // The active presenter is global while this one lives in the fixture, so it is withdrawn before
  // the fixture is destroyed.
  void TearDown() override { OVPresenterBase::SetActivePresenter(nullptr); }
  // The event's segments laid out at trial start; the position is the passage's centre.
  void Start(SPREventObject& e, const char* passage, int ownerType = 340) {
    // The owner type selects the layout, running text for 340 and one segment at a time for 341,
    // so it has to be known before the trial starts.
    e.SetOwnerTypeID(ownerType);
    e.SetText(wxString::FromUTF8(passage));
    // A failed ASSERT in a helper returns only from the helper; the calling test would go on.
    ASSERT_EQ(e.OnStartingTrial(nullptr, 0, 0, 0, boost::shared_ptr<const Interface_DREForPlugins>()), 0);
  }
  static wxPoint At(SPRWord* w) {
    const OVSdkStimPosition& p = w->GetTextObject().GetStimulusPosition();
    return wxPoint(p.m_X, p.m_Y);
  }
  RecordingPresenter presenter;
};

TEST_F(Layout, WordsRunOnAcrossSegmentsAndLineFeedsStartANewLine) {
  SPREventObject e;
  Start(e, "ab\ncd\\ef");
  const auto& s = e.GetSegments();
  ASSERT_EQ(s.size(), 2u);
  const wxPoint start = e.GetTextStartingPoint();
  EXPECT_EQ(At(s[0]->GetWords()[0]), start);
  EXPECT_EQ(At(s[0]->GetWords()[1]), wxPoint(start.x, start.y - 20));       // next line
  // The three characters of "cd " are 30 pixels wide. This point is the word's top left corner;
  // "ef" measures 20x20, so its centre lies 10 further right and 10 lower, which is the point the
  // segment rectangle below starts from.
  EXPECT_EQ(At(s[1]->GetWords()[0]), wxPoint(start.x + 30, start.y - 20));  // after "cd "
  // Segment rectangles: centre offset, y upwards.
  EXPECT_EQ(s[1]->GetPresentationRectangle(), wxRect(start.x + 30 + 10, start.y - 30, 20, 20));
}

// The shown field is the word's own text after layout, and the standin field is the row of
// placeholders drawn in its place.
struct PlaceholderCase {
  const char* word;
  wchar_t placeholder;
  const char* shown;
  const char* standin;
};

// Layout is already a gtest fixture, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class Placeholders : public Layout, public ::testing::WithParamInterface<PlaceholderCase> {};

// The word loses its trailing space, and its width is divided by the placeholder's. "W" over '_'
// is 22 / 10, so three; "ab" over 'W' is 20 / 22, so one; a lone space trims to nothing and gets
// none. Without a placeholder the word keeps its space.
TEST_P(Placeholders, CountIsTheTrimmedWidthRoundedUp) {
  const PlaceholderCase& c = GetParam();
  SPREventObject e;
  e.SetPlaceHolder(c.placeholder);
  Start(e, c.word);
  ASSERT_EQ(e.GetSegments().size(), 1u);
  SPRWord* w = e.GetSegments()[0]->GetWords()[0];
  EXPECT_EQ(std::string(w->GetFinalRuntimeTrialText().utf8_str()), c.shown);
  EXPECT_EQ(std::string(w->GetStandinInfo().utf8_str()), c.standin);
}

INSTANTIATE_TEST_SUITE_P(Table, Placeholders,
                         ::testing::Values(PlaceholderCase{"W", L'_', "W", "___"},  // 2.2 widths
                                           PlaceholderCase{"ab ", L'_', "ab", "__"},
                                           PlaceholderCase{"ab ", 0, "ab ", ""},  // untrimmed
                                           PlaceholderCase{"ab ", L'W', "ab", "W"},
                                           PlaceholderCase{" ", L'_', "", ""}));

TEST_F(Layout, CumulativeKeepsWordsNonCumulativePutsPlaceholdersBack) {
  // Method 0 is cumulative and 1 is non-cumulative; both go through the same steps, and only the
  // calls at the segment's end differ.
  for (int method : {0, 1}) {
    SPREventObject e;
    e.SetDrawMethod(SPREventObject::SPRDrawMethod(method));
    // Erasing after the event is switched off, so that anything erased below comes from the draw
    // method.
    e.GetStimulusPresentation().m_EraseAfter = false;
    Start(e, "ab\\cd");
    auto* first = static_cast<SPRSegment*>(e.GetFirstSubEvent());
    presenter.calls.clear();
    // Starting the first segment draws placeholders for the whole passage, not just its own, which
    // makes two text calls and one update.
    first->OnStartingEvent();
    EXPECT_EQ(presenter.calls.size(), 3u) << "both placeholders, then one update";
    // The custom onset is -1 until the segment has been presented, holds a time of 0 or more while
    // it is up, and falls back to -1 once it ends.
    EXPECT_EQ(first->ComputeCustomOnset_TIME_SENSITIVE_NotIdempotent(), -1);
    first->PresentSegment();
    EXPECT_GE(first->ComputeCustomOnset_TIME_SENSITIVE_NotIdempotent(), 0);
    presenter.calls.clear();
    first->OnEndingEvent(false);
    EXPECT_EQ(first->ComputeCustomOnset_TIME_SENSITIVE_NotIdempotent(), -1);
    // The rectangle is the word's, not the segment's, because placeholders come back word by word.
    // "ab" was trimmed to 20 pixels, hence two underscores.
    const std::string rect = RecordingPresenter::R(first->GetWords()[0]->GetTextObject().GetPresentationRectangle());
    if (method == 0)
      EXPECT_EQ(presenter.calls, (std::vector<std::string>{"update"}));
    else
      EXPECT_EQ(presenter.calls, (std::vector<std::string>{"erase " + rect, "text '__' " + rect, "update"}));
  }
}

TEST_F(Layout, LastSegmentErasesEverySegmentWhenTheEventErasesItsStimulus) {
  SPREventObject e;
  // The draw method stays at its default, non-cumulative, which would normally bring placeholders
  // back when a segment ends. The last check shows that erasing the stimulus takes precedence.
  Start(e, "ab\\cd");
  auto* first = static_cast<SPRSegment*>(e.GetFirstSubEvent());
  first->OnStartingEvent();
  // GetNextSubEvent continues from the earlier GetFirstSubEvent call, so those two calls must stay
  // in this order.
  auto* last = static_cast<SPRSegment*>(e.GetNextSubEvent());
  ASSERT_TRUE(last->GetIsLastBlock());
  presenter.calls.clear();
  last->OnEndingEvent(false);
  EXPECT_TRUE(e.GetStimCleaning());
  // Although the last segment is the one ending, the first entry erases the first segment.
  EXPECT_EQ(presenter.calls[0], "erase " + RecordingPresenter::R(first->GetPresentationRectangle()));
  EXPECT_EQ(std::count_if(presenter.calls.begin(), presenter.calls.end(),
                          [](const std::string& c) { return c.rfind("text", 0) == 0; }),
            0)
      << "no placeholder comes back after the event";
}

TEST_F(Layout, RsvpShowsOneWordAtThePointAndReportsAnOffCentrePositionOnce) {
  ovtest::CaptureLog* log = new ovtest::CaptureLog;
  wxLog* old = wxLog::SetActiveTarget(log);
  SPREventObject centred;
  Start(centred, "one\\two", 341);
  ASSERT_EQ(centred.GetSegments().size(), 2u);
  // Each segment is placed on the point at its own width: "two" is 30 wide, while "one " below is
  // 40 because its delimiter became a space.
  EXPECT_EQ(centred.GetSegments()[1]->GetPresentationRectangle(), wxRect(0, 0, 30, 20));
  EXPECT_TRUE(centred.GetSegments()[0]->GetWords()[0]->GetStandinInfo().empty());
  // This check comes before any event with an off-centre position, so it shows that a centred
  // passage reports nothing.
  EXPECT_FALSE(log->Has("RSVP center point"));
  // Two separate events with the same offset leave one line in the log, so the report is
  // remembered beyond a single event. The layout still uses the point given, 100 to the right.
  for (int i = 0; i < 2; ++i) {
    SPREventObject off;
    off.SetPositionCode(OVSdkTextObject::kPositionOwnPoint);
    off.GetStimulusPosition().m_X = 100;
    Start(off, "one\\two", 341);
    EXPECT_EQ(off.GetSegments()[0]->GetPresentationRectangle(), wxRect(100, 0, 40, 20));
  }
  EXPECT_EQ(log->all.Freq('\n'), 1u) << log->all;
  EXPECT_TRUE(log->Has("Error with RSVP center point. Please report this bug to Tavrel Corp."));
  wxLog::SetActiveTarget(old);
  delete log;
}

// ------------------------------------------------------------------ stored form

typedef std::vector<char> Bytes;

// The bytes are copied out, so they outlive the stream and can be extended or read several times.
Bytes BytesOf(const wxMemoryOutputStream& mem) {
  Bytes bytes(mem.GetSize());
  mem.CopyTo(bytes.data(), bytes.size());
  return bytes;
}

Bytes Saved(SPREventObject& e) {
  wxMemoryOutputStream mem;
  wxDataOutputStream out(mem);
  EXPECT_TRUE(e.OnSaveToFile(nullptr, out));
  return BytesOf(mem);
}

// The version is passed in beside the bytes, so one stream can be read as different versions. The
// input stream reads the vector in place without copying it.
bool Load(SPREventObject& e, const Bytes& bytes, int version) {
  wxMemoryInputStream in(bytes.data(), bytes.size());
  wxDataInputStream din(in);
  return e.OnLoadFromFile(nullptr, version, din);
}

// An older stream, field by field after the text base's part.
template <class Fields>
Bytes Older(Fields fields) {
  SPREventObject base;
  wxMemoryOutputStream mem;
  wxDataOutputStream out(mem);
  // The qualified call skips the event's own override, so only the base's part is written and the
  // callback decides everything after it.
  base.OVSdkTextObject::OnSaveToFile(nullptr, out);
  fields(out);
  return BytesOf(mem);
}

TEST(StoredForm, RoundTripKeepsEveryStoredField) {
  // An ordinary placeholder, none at all, and one outside ASCII.
  for (wchar_t placeholder : {L'_', L'\0', L'é'}) {
    SPREventObject e;
    e.SetText("Der Hund\\lief weg");
    e.SetDrawMethod(SPREventObject::kCumulative);
    e.SetBlockDelimiters("|\\");
    e.SetShouldReplaceDelimsWithSpace(false);
    e.SetPlaceHolder(placeholder);
    e.GetStimulusPosition().m_X = -120;
    // Only the first round has a colour variable; the others store -1, which stands for none.
    e.SetColourVariableID(placeholder == L'_' ? 42 : -1);
    // A new event is loaded, so values that differ from its defaults, such as the replace flag
    // being off, can only come from the stream.
    SPREventObject back;
    ASSERT_TRUE(Load(back, Saved(e), 36));
    EXPECT_EQ(back.GetText(), e.GetText());
    EXPECT_EQ(back.GetDrawMethod(), SPREventObject::kCumulative);
    EXPECT_EQ(back.GetBlockDelimiters(), "|\\");
    EXPECT_FALSE(back.GetShouldReplaceDelimsWithSpace());
    EXPECT_EQ(back.GetPlaceHolder(), placeholder);
    EXPECT_EQ(back.GetStimulusPosition().m_X, -120);
    EXPECT_EQ(back.GetColourVariableID(), e.GetColourVariableID());
  }
}

TEST(StoredForm, OlderVersionsAndPairCounts) {
  // Builds the part after the base in stored order: text, draw method, pair count, the pairs,
  // delimiters, a further string, the version's extra bytes, placeholder. Leaving a field out
  // shifts everything after it.
  auto fields = [](wxUint32 pairs, int extraBytes, const wxString& placeholder) {
    return Older([=](wxDataOutputStream& o) {
      o.WriteString("a\\b");
      o.Write32(0);
      o.Write32(pairs);
      // The values of the pairs are never checked. They only fill eight bytes each, which the
      // loader has to step over to find the delimiters.
      for (wxUint32 i = 0; i < pairs; ++i) o.Write32(7), o.Write32(8);
      o.WriteString("\\");
      o.WriteString("");
      for (int i = 0; i < extraBytes; ++i) o.Write8(0);  // version 10's spare byte, then the flag 0
      o.WriteString(placeholder);
    });
  };
  // The number of extra bytes belongs to the version: none for 9, two for 10 and one for 11. A
  // wrong count would make the loader start the placeholder at the wrong byte.
  struct {
    int version;
    wxUint32 pairs;
    int extraBytes;
    const char* placeholder;
    bool replace;
    wchar_t expectPlaceholder;
  } cases[] = {
      {9, 0, 0, "*", true, L'*'},    // no flag stored: true
      {10, 2, 2, "*", false, L'*'},  // spare byte, then the flag; pairs skipped
      {11, 0, 1, "", false, 0},      // an empty placeholder means none
  };
  for (const auto& c : cases) {
    SPREventObject e;
    ASSERT_TRUE(Load(e, fields(c.pairs, c.extraBytes, c.placeholder), c.version)) << c.version;
    EXPECT_EQ(e.GetText(), "a\\b") << c.version;
    EXPECT_EQ(e.GetBlockDelimiters(), "\\") << c.version;
    EXPECT_EQ(e.GetShouldReplaceDelimsWithSpace(), c.replace) << c.version;
    EXPECT_EQ(e.GetPlaceHolder(), c.expectPlaceholder) << c.version;
    EXPECT_EQ(e.GetDrawMethod(), SPREventObject::kCumulative) << c.version;
    EXPECT_EQ(e.GetColourVariableID(), -1) << c.version;  // saved before colour variables
  }
  // Two bytes of a colour variable id are a damaged stream, not an older one.
  Bytes cut = fields(0, 1, "*");
  // A stream that ends right after the placeholder loads as having no colour variable, as the
  // cases above show; one that ends inside the ID must fail.
  cut.push_back(5), cut.push_back(0);
  SPREventObject e;
  EXPECT_FALSE(Load(e, cut, 11));
}

// A drawing method or text position no version wrote is refused and named, not taken for
// another (they were once read as non-cumulative and centred).
TEST(StoredForm, ChoicesNoVersionWroteAreRefused) {
  // The name and position travel in the base's part, so the error can quote the event. No colour
  // variable ID is written, and the first case shows that this still loads as version 36.
  auto stored = [](int drawMethod, int position) {
    SPREventObject base;
    base.SetEventName("Story");
    base.SetPositionCode(position);
    wxMemoryOutputStream mem;
    wxDataOutputStream out(mem);
    base.OVSdkTextObject::OnSaveToFile(nullptr, out);
    out.WriteString("a b");
    out.Write32(wxUint32(drawMethod));
    out.Write32(0);
    out.WriteString("");
    out.WriteString("");
    out.Write8(1);
    out.WriteString("_");
    return BytesOf(mem);
  };
  // An empty error means the stream must load; otherwise loading must fail with exactly this
  // message.
  struct {
    int drawMethod, position;
    const char* error;
  } cases[] = {
      {SPREventObject::kNonCumulative, OVSdkTextObject::kPositionOwnPoint, ""},
      {2, OVSdkTextObject::kPositionCentre, "Unknown drawing method (2) in the stored event \"Story\""},
      {SPREventObject::kCumulative, 35, "Unknown text position (35) in the stored event \"Story\""},
  };
  for (const auto& c : cases) {
    // A new capture for each case keeps the count to that case's own messages; a refusal is logged
    // once.
    ovtest::LogCapture log;
    SPREventObject e;
    EXPECT_EQ(Load(e, stored(c.drawMethod, c.position), 36), *c.error == '\0') << c.error;
    if (*c.error) {
      EXPECT_EQ(log.Count(c.error), 1u) << log.text;
    }
  }
}

// A colour trial variable inks the words its trial lays out; without a level (or once the
// variable is deleted) the font's own colour comes back.
TEST(TrialVariables, AColourLevelInksTheTextAndTheOwnColourReturns) {
  SPREventObject e;
  e.SetFontColour(wxColour(10, 10, 10));
  e.SetColourVariableID(7);
  // The event fills the caller's array and returns how many IDs it wrote, so the array must have
  // room for them.
  int ids[4] = {0};
  ASSERT_EQ(e.GetUsedTrialVariableIDs(ids), 1);
  EXPECT_EQ(ids[0], 7);
  Tavrel::Var::ColorSingleLevel red(0);
  red.SetColor(wxColour(200, 0, 0));
  // The event follows variable 7, so a level of variable 8 passes by without effect.
  e.OnSetTrialVariableValue(8, &red);  // another variable's level
  EXPECT_EQ(e.GetFontInterface().GetTextColour(), wxColour(10, 10, 10));
  e.OnSetTrialVariableValue(7, &red);
  EXPECT_EQ(e.GetFontInterface().GetTextColour(), wxColour(200, 0, 0));
  SPREventObject copy;
  // The copy is made while the text is red, so assignment must bring along the font's own colour
  // as well as the current one; otherwise a null level could not restore it.
  copy = e;
  copy.OnSetTrialVariableValue(7, nullptr);
  EXPECT_EQ(copy.GetFontInterface().GetTextColour(), wxColour(10, 10, 10));
  // Deleting the variable restores the colour and also drops the link, so the event no longer
  // lists an ID.
  e.OnDeletingTrialVariable(7);
  EXPECT_EQ(e.GetFontInterface().GetTextColour(), wxColour(10, 10, 10));
  EXPECT_EQ(e.GetUsedTrialVariableIDs(ids), 0);
}

TEST(StoredForm, APairCountBeyondTheStreamIsUnreadableAndChangesNothing) {
  const Bytes mem = Older([](wxDataOutputStream& o) {
    o.WriteString("text");
    o.Write32(0);
    // This many pairs at eight bytes each would need about 16 GiB, but only four bytes follow. The
    // count has to be checked against the stream and cannot be taken as a size to read.
    o.Write32(0x7fffffff);
    o.Write32(1);
  });
  SPREventObject e;
  e.SetText("kept");
  // The text and draw method come before the bad count and are readable, yet the event keeps
  // "kept" and its non-cumulative method although 0, cumulative, was stored. Fields may be taken
  // over only once the whole stream has been read.
  EXPECT_FALSE(Load(e, mem, 36));
  EXPECT_EQ(e.GetText(), "kept");
  EXPECT_EQ(e.GetDrawMethod(), SPREventObject::kNonCumulative);
}

}  // namespace
