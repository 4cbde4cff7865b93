// Cutting text into presenter lines: breaks, carriage returns, tabs, the wrap character.
#include "PresenterTextualAutoWrapHelperT.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace OrvaneSDK {
// Runs the line cutter with a drawing step that records instead of painting: the specialised task
// appends each line's text and position to g_drawn, and the tests compare that list with the
// expected one. The recorder ignores the context, presenter and font, so null pointers are passed
// for the last three arguments. g_drawn is shared by all the tests here, so each clears it before
// its call.
struct RecordingOption {};
struct DrawnLine {
  std::wstring text;
  int x, y;
  bool operator==(const DrawnLine& o) const { return text == o.text && x == o.x && y == o.y; }
};
std::vector<DrawnLine> g_drawn;
// Has to stand before the first use of the helper with RecordingOption, since a specialisation
// declared after its implicit instantiation is ill-formed.
template <>
struct SingleIterationTask<RecordingOption> {
  static void PerformSingleIterationTextAction(wxDC*, OVPresenterBase*, const wxString& line, const wxPoint& pos, int*,
                                               int*, const Interface_NonPersistentFont*) {
    g_drawn.push_back({line.ToStdWstring(), pos.x, pos.y});
  }
};
std::ostream& operator<<(std::ostream& os, const DrawnLine& l) {
  return os << "(" << wxString(l.text).ToStdString() << " @" << l.x << "," << l.y << ")";
}
}  // namespace OrvaneSDK

using namespace OrvaneSDK;

struct SplitCase {
  const wchar_t* text;
  wchar_t wrap;
  std::vector<DrawnLine> lines;
  // Where the call leaves start.y. It moves once per break, not per drawn line: three bare breaks
  // draw nothing yet end at 100 - 3 * 20 = 40.
  int endY;
};

class TextLines : public testing::TestWithParam<SplitCase> {};

TEST_P(TextLines, CutsAndSteps) {
  const SplitCase& c = GetParam();
  g_drawn.clear();
  wxPoint start(10, 100);
  PresenterTextualAutoWrapHelperT<RecordingOption>().GenerateLinesOfTextUsingLinebreaksAndWrapping(
      c.text, -20, start, c.wrap, nullptr, nullptr, nullptr);
  EXPECT_EQ(g_drawn, c.lines);
  EXPECT_EQ(start.y, c.endY);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextLines,
    testing::Values(
        SplitCase{L"A\nB", 0, {{L"A", 10, 100}, {L"B", 10, 80}}, 80},
        SplitCase{L"A\r\nB", 0, {{L"A", 10, 100}, {L"B", 10, 80}}, 80},
        SplitCase{L"A\n\nB", 0, {{L"A", 10, 100}, {L"B", 10, 60}}, 60},
        SplitCase{L"A\tB\nC", 0, {{L"A    B", 10, 100}, {L"C", 10, 80}}, 80},
        SplitCase{L"A\tB", 0, {{L"A    B", 10, 100}}, 100},
        SplitCase{L"one|two", L'|', {{L"one", 10, 100}, {L"two", 10, 80}}, 80},
        SplitCase{L"one|two", 0, {{L"one|two", 10, 100}}, 100}, SplitCase{L"\n\n\n", 0, {}, 40},
        // Other line-break characters: separator symbols and the Unicode line/paragraph ones.
        SplitCase{L"A\u2028B\u2029C\u2424D", 0, {{L"A", 10, 100}, {L"B", 10, 80}, {L"C", 10, 60}, {L"D", 10, 40}}, 40},
        // A lone carriage return joins the text around it on one line.
        SplitCase{L"ab\rcd", 0, {{L"abcd", 10, 100}}, 100},
        // Text after a final carriage return or tab is still drawn.
        SplitCase{L"A\nB\r", 0, {{L"A", 10, 100}, {L"B", 10, 80}}, 80},
        SplitCase{L"A\t", 0, {{L"A    ", 10, 100}}, 100}, SplitCase{L"", 0, {}, 100}));

TEST(TextLinesStart, NegativeXOnlyForTheFirstLine) {
  g_drawn.clear();
  wxPoint start(-5, 0);
  PresenterTextualAutoWrapHelperT<RecordingOption>().GenerateLinesOfTextUsingLinebreaksAndWrapping(
      L"A\nB\nC", 12, start, 0, nullptr, nullptr, nullptr);
  // The first line keeps x = -5, while the later ones start at 0; y grows by the step of 12.
  EXPECT_EQ(g_drawn, (std::vector<DrawnLine>{{L"A", -5, 0}, {L"B", 0, 12}, {L"C", 0, 24}}));
}
