// The colour list shows one row per named colour with a swatch of it; the colour selector
// holds a current colour that its owner reads and writes, and a click on a swatch chooses it.
// gtest before the X11 headers, whose macros (None) clash with it.
#include <gtest/gtest.h>

#include "OVListCtrlColor.h"
#include "OrvaneSDK/OVColorSelector.h"
#include "Screenshot.h"
#include "ScreenPixel.h"
#include "WxTestEnvironment.h"

#include <wx/clrpicker.h>
#include <wx/frame.h>
#include <wx/sizer.h>

WX_TEST_ENVIRONMENT_GUI();

namespace {

bool Near(const Tavrel::Gfx::Pixel& p, const wxColour& c) {
  return std::abs(int(p.r) - c.Red()) < 30 && std::abs(int(p.g) - c.Green()) < 30 && std::abs(int(p.b) - c.Blue()) < 30;
}

struct Frame {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "colours", wxPoint(40, 40), wxSize(420, 320));
  ~Frame() { frame->Destroy(); }
};

}  // namespace

TEST(ColourControls, ListShowsEachLevelWithItsSwatchInOrder) {
  Frame f;
  auto* list = new Orvane::OVListCtrlColor(f.frame, wxID_ANY);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(list, 1, wxEXPAND);
  f.frame->SetSizer(sizer);
  const std::pair<const char*, wxColour> levels[] = {
      {"Red & <warm>", wxColour(220, 0, 0)}, {"Blue", wxColour(0, 0, 220)}, {"Red again", wxColour(220, 0, 0)}};
  for (const auto& l : levels) list->AppendColor(l.first, l.second);
  f.frame->Show();
  ovtest::PumpFor(200);
  ASSERT_EQ(list->GetCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(list->GetItemText(i), levels[i].first);
    EXPECT_EQ(list->GetRowColour(i), levels[i].second);
  }
  // A refill after clearing shows the same rows (swatches are reused, not piled up).
  list->Clear();
  for (const auto& l : levels) list->AppendColor(l.first, l.second);
  EXPECT_EQ(list->GetImageList(wxIMAGE_LIST_SMALL)->GetImageCount(), 2);
  list->SetSelection(1);
  EXPECT_EQ(list->GetSelection(), 1);
  EXPECT_EQ(list->GetRowColour(7).IsOk(), false);
  // The first row's swatch is drawn in its colour at the row's left.
  wxRect row;
  ASSERT_TRUE(list->GetItemRect(0, row));
  const wxPoint at = list->ClientToScreen(wxPoint(row.x + 8, row.y + row.height / 2));
  // Drawn once the X server gets to it, which a busy machine may delay.
  EXPECT_TRUE(ovtest::PumpUntil([&] { return Near(ScreenPixel(at.x, at.y), levels[0].second); }, 5000));
  ovtest::SaveScreenshot(f.frame, "colour-list");
}

TEST(ColourControls, SelectorHoldsTheColourItsOwnerWritesAndTheOneClicked) {
  Frame f;
  auto* selector = new OVColorSelector(f.frame);
  f.frame->SetClientSize(selector->GetBestSize());
  f.frame->Show();
  int told = 0;
  selector->Bind(wxEVT_COLOURPICKER_CHANGED, [&](wxColourPickerEvent&) { ++told; });
  selector->m_Color = wxColour(12, 34, 56, 128);  // alpha is not kept
  selector->SetupSelection();
  EXPECT_EQ(selector->m_Color, wxColour(12, 34, 56));
  EXPECT_EQ(selector->GetPicker()->GetColour(), wxColour(12, 34, 56));
  ovtest::PumpFor(150);
  ovtest::SaveScreenshot(f.frame, "colour-selector-written");
  EXPECT_EQ(told, 0);  // writing is not a choice by the user
  // Click the red swatch as a user would.
  const auto& palette = OVColorSelector::Palette();
  const size_t red = size_t(std::find(palette.begin(), palette.end(), wxColour(255, 0, 0)) - palette.begin());
  ASSERT_LT(red, palette.size());
  ovtest::ClickOn(selector->GetSwatches()[red]);
  EXPECT_EQ(selector->m_Color, wxColour(255, 0, 0));
  EXPECT_EQ(selector->GetPicker()->GetColour(), wxColour(255, 0, 0));
  EXPECT_EQ(told, 1);
  ovtest::SaveScreenshot(f.frame, "colour-selector-clicked-red");
}
