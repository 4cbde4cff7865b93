/*
 * Checks that changing a static text's label lays out its sizers, and that setting the same label
 * does not, by counting layouts in two nested sizers.
 */
#include "TavrelSystemHelpers.h"
#include "WxTestEnvironment.h"

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

WX_TEST_ENVIRONMENT_GUI();

namespace {
// Counts the layouts it performs.
struct CountingSizer : wxBoxSizer {
  int layouts = 0;
  CountingSizer() : wxBoxSizer(wxVERTICAL) {}
  // Laying out the outer sizer also reaches this method of the inner one, so the counts include
  // passed-on layouts.
  void RepositionChildren(const wxSize& minSize) override {
    ++layouts;
    wxBoxSizer::RepositionChildren(minSize);
  }
};
}  // namespace

TEST(StaticTextRelabel, LaysOutOnlyOnChangeAndWraps) {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "t", wxDefaultPosition, wxSize(600, 400));
  wxPanel* panel = new wxPanel(frame);
  auto* outer = new CountingSizer;
  auto* inner = new CountingSizer;
  wxStaticText* text = new wxStaticText(panel, wxID_ANY, "same");
  inner->Add(text);
  outer->Add(inner);
  panel->SetSizer(outer);
  outer->Layout();
  outer->layouts = inner->layouts = 0;

  Tavrel::HelperFunctionChangeStaticTextIfNew(text, inner, outer, "same", 280);
  EXPECT_EQ(inner->layouts + outer->layouts, 0);

  // A single word of 200 letters has no space to break at, yet its best width must stay within
  // 280.
  const wxString longText = wxString('w', 200);
  Tavrel::HelperFunctionChangeStaticTextIfNew(text, inner, outer, longText, 280);
  EXPECT_EQ(text->GetMaxSize().GetWidth(), 280);
  EXPECT_LE(text->GetBestSize().GetWidth(), 280);
  EXPECT_GE(inner->layouts, 1);
  EXPECT_GE(outer->layouts, 1);

  const int before = inner->layouts;
  // The outer sizer may be null; the inner one must still be laid out.
  Tavrel::HelperFunctionChangeStaticTextIfNew(text, inner, nullptr, "short", -999);
  EXPECT_EQ(text->GetLabel(), "short");
  EXPECT_GT(inner->layouts, before);
  frame->Destroy();
}
