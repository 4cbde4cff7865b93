// The generic presenter drawing into its back buffer: rectangles, erasing, patches, the grid,
// bitmap scaling and text lines, read back as pixels.
#include <gtest/gtest.h>

#include "OVPresenterWx.h"
#include "WxTestEnvironment.h"

#include <wx/dcmemory.h>
#include <wx/image.h>

// Draws through a presenter with a 100 x 100 back buffer and compares single pixels with expected
// colours. The fixture creates the buffer and clears it to white before each test, and Px reads it
// back through a wxImage. Rectangles handed to the presenter are placed relative to the centre,
// while the pixels read back count from the top-left corner.
WX_TEST_ENVIRONMENT_GUI();

using namespace OrvaneSDK;

// Stands at global scope because googletest finds PrintTo by argument-dependent lookup, in the
// namespace of wxColour.
void PrintTo(const wxColour& c, std::ostream* os) { *os << c.GetAsString(wxC2S_CSS_SYNTAX).ToStdString(); }

namespace {
// Converts the whole bitmap for one pixel; x and y must lie inside it.
wxColour At(const wxBitmap& b, int x, int y) {
  const wxImage img = b.ConvertToImage();
  return wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y));
}
}  // namespace

class WxPresenter : public testing::Test {
 protected:
  void SetUp() override {
    p.SetPresenterRect(wxRect(0, 0, 100, 100));
    // The colour has to be set before EraseScreen, which fills the buffer with it.
    p.SetExperimentBackgroundColour(*wxWHITE);
    ASSERT_TRUE(p.MakeBackBuffer(wxSize(100, 100)));
    p.EraseScreen(false);
  }
  wxColour Px(int x, int y) {
    // The bitmap is taken out of the memory context before it is read, as wxWidgets asks, and
    // selected again afterwards so that later drawing still reaches the buffer.
    p.GetMemoryDC()->SelectObject(wxNullBitmap);
    const wxColour c = At(p.GetBackBuffer()->GetBitmap(), x, y);
    p.GetMemoryDC()->SelectObject(p.GetBackBuffer()->GetBitmap());
    return c;
  }
  OVPresenterWx p;
};

TEST_F(WxPresenter, IdentityAndOnsetsUntouched) {
  wxString name;
  p.GetString(kStrDisplayName, name);
  EXPECT_EQ(name, "Generic Presenter");
  EXPECT_EQ(p.GetPlugInID(), 4000);
  EXPECT_EQ(p.GetYAxisOrientation(), -1);
  EXPECT_TRUE(p.ManuallyKeepsOffscreenBuffer());
  // A marker value: a drawing call that recorded an onset would replace 123.
  p.SetLastStimOnset(123);
  p.EraseScreen(true);
  p.DrawSolidColoredPatch(wxRect(0, 0, 11, 11), *wxRED, *wxGREEN);
  EXPECT_EQ(p.LastStimOnset(), 123);
}

TEST_F(WxPresenter, PatchAtTheConvertedRectangle) {
  // (0, 0, 11, 11) in 100 x 100 has its top-left corner at (45, 45).
  p.DrawSolidColoredPatch(wxRect(0, 0, 11, 11), *wxRED, wxColour(0, 255, 0));
  // The toolkit's device contexts smooth the corners of outlines a little.
  auto reddish = [](const wxColour& c) { return c.Red() > 200 && c.Green() < 64 && c.Blue() < 64; };
  // Eleven pixels from 45 cover 45 to 55 inclusive, so 44 and 56 must still show the background.
  EXPECT_PRED1(reddish, Px(45, 45));
  EXPECT_PRED1(reddish, Px(55, 55));
  EXPECT_PRED1(reddish, Px(50, 45));
  EXPECT_EQ(Px(50, 50), wxColour(0, 255, 0));
  EXPECT_EQ(Px(44, 45), *wxWHITE);
  EXPECT_EQ(Px(56, 50), *wxWHITE);
  p.EraseStim(wxRect(0, 0, 11, 11), false);
  EXPECT_EQ(Px(50, 50), *wxWHITE);
  p.SetExperimentBackgroundColour(*wxBLUE);
  p.EraseScreen(false);
  EXPECT_EQ(Px(0, 99), *wxBLUE);
}

TEST_F(WxPresenter, GridColoursFollowTheBackground) {
  struct Case {
    wxColour bg, line, axis;
  } cases[] = {{*wxWHITE, wxColour(204, 217, 255), wxColour(140, 140, 140)},
               {*wxBLACK, wxColour(30, 30, 30), wxColour(90, 90, 90)}};
  p.SetPresenterRect(wxRect(0, 0, 100, 100));
  for (const Case& c : cases) {
    p.SetExperimentBackgroundColour(c.bg);
    p.EraseScreen(false);
    p.DrawGrid();
    EXPECT_EQ(Px(50, 25), c.axis);  // vertical axis
    EXPECT_EQ(Px(25, 50), c.axis);  // horizontal axis
    EXPECT_EQ(Px(0, 25), c.line);   // 50 left of the centre
    // 25 left of and 20 above the centre, between the grid lines.
    EXPECT_EQ(Px(25, 30), c.bg);
  }
}

TEST_F(WxPresenter, BitmapScalesIntoItsTargetAndZeroSizesDrawNothing) {
  wxBitmap src(2, 2, 32);
  {
    wxMemoryDC dc(src);
    dc.SetBackground(*wxRED_BRUSH);
    dc.Clear();
    dc.SetPen(*wxBLUE_PEN);
    dc.DrawPoint(0, 0);
  }
  wxBitmap target(10, 10, 32);
  wxMemoryDC dc(target);
  dc.SetBackground(*wxWHITE_BRUSH);
  dc.Clear();
  // Each source pixel becomes a 2 x 2 block: the blue one fills 2 to 3 in both directions, red
  // follows at 4 to 5, and 6 is outside.
  OVPresenterWx::DrawBitmapIntoContext(src, false, &dc, wxRect(2, 2, 4, 4));  // twice the size
  OVPresenterWx::DrawBitmapIntoContext(src, false, &dc, wxRect(0, 0, 0, 5));  // zero width: nothing
  wxBitmap empty;
  OVPresenterWx::DrawBitmapIntoContext(empty, false, &dc, wxRect(0, 0, 5, 5));
  // Releases the bitmap from the context before At converts it.
  dc.SelectObject(wxNullBitmap);
  EXPECT_EQ(At(target, 2, 2), *wxBLUE);
  EXPECT_EQ(At(target, 3, 3), *wxBLUE);
  EXPECT_EQ(At(target, 4, 4), *wxRED);
  EXPECT_EQ(At(target, 5, 5), *wxRED);
  EXPECT_EQ(At(target, 6, 6), *wxWHITE);
  // Inside the rectangle given for the empty bitmap, so white here shows that it drew nothing.
  EXPECT_EQ(At(target, 1, 1), *wxWHITE);
}

TEST_F(WxPresenter, TextLinesStepByTheHeightOfI) {
  wxFont f(wxFontInfo(12));
  OVSdkNonPersistentFont font(f, *wxBLACK);
  p.DrawTextIntoExperimentWindow("I\nI", font, wxRect(0, 0, 100, 100), 0, false, false, -1);
  int step = 0;
  {
    wxMemoryDC dc;
    dc.SetFont(f);
    // Measured with the same font, so the expected step follows whatever font the system supplies.
    step = dc.GetTextExtent("I").y;
  }
  // Dark rows in the left part: two runs, the second starting one step below the first.
  std::vector<int> starts;
  bool prev = false;
  for (int y = 0; y < 100; ++y) {
    bool dark = false;
    for (int x = 0; x < 12; ++x) dark |= Px(x, y).Red() < 128;
    // A run starts where a dark row follows a light one. Both lines hold the same letter, so the
    // distance between the run tops equals the line step.
    if (dark && !prev) starts.push_back(y);
    prev = dark;
  }
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1] - starts[0], step);
  EXPECT_GT(p.GetTextHeightForFont(&f), 0);
}

TEST_F(WxPresenter, OffscreenBuffersAreAtLeastOnePixel) {
  OVSdkBitmapBufferWx b(0, 1, 32);
  EXPECT_TRUE(b.IsValid());
  EXPECT_EQ(b.GetWidth(), 1);
  b.SetSize(0, 0, 32);
  EXPECT_EQ(b.GetBitmap().GetWidth(), 1);
  OVSdkStimPosition pos;
  OVSdkStimSize size;
  size.m_Mode = OVSdkStimSize::kPixels;
  size.m_Width = 8;
  size.m_Height = 4;
  p.SetExperimentBackgroundColour(*wxGREEN);
  OVSdkOffscreenBitmap* buf = p.CreateBitmap(pos, size, true);
  ASSERT_TRUE(buf);
  // The last pixel of an 8 x 4 bitmap, so the background colour must reach the far corner.
  EXPECT_EQ(At(static_cast<OVSdkBitmapBufferWx*>(buf)->GetBitmap(), 7, 3), *wxGREEN);
  p.DeleteBitmap(buf);
}
