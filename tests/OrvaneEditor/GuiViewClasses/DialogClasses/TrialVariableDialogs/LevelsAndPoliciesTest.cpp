// The levels editors (time limits typed as text, colour and location lists) and the policy
// pages: what they load from a variable and what they write back.
#include "OVVariableEditors.h"
#include "Screenshot.h"
#include "TLSPPanels.h"
#include "WxTestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

using namespace Orvane;
using Tavrel::Var::Variable;

namespace {

// Runs the level editors and policy pages against real controls on a throwaway window, with a
// Variable as the state passed in and read back. An editor carries levels between the variable and
// a control in both directions; a policy page is loaded from a variable, changed as a user would,
// and committed to the same variable. Each test makes its own Frame, whose panel is the parent of
// the controls, so the raw pointers to them need no delete.
struct Frame {
  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "levels", wxPoint(30, 30), wxSize(520, 360));
  wxPanel* page = new wxPanel(frame);
  ~Frame() { frame->Destroy(); }
};

// Joins the level texts with bars, so that one comparison checks their number, order and text; a
// variable without levels gives an empty string.
std::string Levels(const Variable& v) {
  std::string s;
  for (const auto* l : v.GetValueList()) s += (s.empty() ? "" : "|") + l->GetValueAsString().utf8_string();
  return s;
}

}  // namespace

TEST(LevelsEditors, TimeLimitsAreWholeNumbersSeparatedByCommas) {
  Frame f;
  auto* text = new wxTextCtrl(f.page, 10104, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
  OVIntVariableEditor editor(f.page, text, ',');
  // "levels" is what the variable must hold after the transfer, "shown" what the field reads once
  // it is loaded back. An item that is not wholly a decimal integer is dropped, not cut short: 1.5
  // does not become 1, and "1 2" gives nothing. Duplicates stay, so +7, 007 and 7 make three
  // levels of 7.
  const struct {
    const char* typed;
    const char* levels;
    const char* shown;
  } cases[] = {
      {"10, 20 ,,30,", "10|20|30", "10,20,30"},
      {"10,word,20,1.5,0x10", "10|20", "10,20"},
      {"-5,+7,007,7", "-5|7|7|7", "-5,7,7,7"},
      {"", "", ""},
      {"2147483647,2147483648,-2147483649,5", "2147483647|5", "2147483647,5"},  // beyond 32 bits: dropped
      {"1 2,3", "3", "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Variable v(Tavrel::Var::kIntegerType, "Limit");
    text->SetValue(c.typed);
    // Bad items do not fail the transfer: it must return true even for the empty text.
    ASSERT_TRUE(editor.TransferDataFromWindow(v));
    EXPECT_EQ(Levels(v), c.levels);
    editor.TransferDataToWindow(v);
    EXPECT_EQ(text->GetValue(), c.shown);
  }
}

TEST(LevelsEditors, ColourListWorksOnCopiesUntilHandedBack) {
  Frame f;
  auto* list = new OVListCtrlColor(f.page, 25714);
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(list, 1, wxEXPAND);
  f.page->SetSizer(sizer);
  Variable v(Tavrel::Var::kColourType, "Ink");
  for (auto c : {std::make_pair("Red", *wxRED), std::make_pair("Green", *wxGREEN), std::make_pair("Blue", *wxBLUE)}) {
    auto* level = new Tavrel::Var::ColorSingleLevel(0);
    level->SetName(c.first);
    level->SetColor(c.second);
    v.AddValue(level);
  }
  {
    OVColorVariableEditor editor(f.page, list);
    editor.TransferDataToWindow(v);
    f.frame->Show();
    ovtest::PumpFor(150);
    // Fatal on a wrong count, because rows 1 and 2 are read next.
    ASSERT_EQ(list->GetCount(), 3);
    EXPECT_EQ(list->GetItemText(1), "Green");
    EXPECT_EQ(list->GetRowColour(2), *wxBLUE);
    ovtest::SaveScreenshot(f.frame, "trial-variable-colour-levels");
    // The level named in the call is left out: three levels less Green leave two names.
    wxStringList others = editor.GetValNames("Green");
    EXPECT_EQ(others.GetCount(), 2u);
    editor.LocMoveItemUp(2);                 // Red Blue Green
    editor.LocDeleteItem(0);                 // Blue Green
    EXPECT_EQ(v.GetValueList().size(), 3u);  // the variable is untouched until OK
    // A separate variable takes the result, so v still has its three levels for the second editor
    // below.
    Variable out(Tavrel::Var::kColourType, "Ink");
    ASSERT_TRUE(editor.TransferDataFromWindow(out));
    ASSERT_EQ(out.GetValueList().size(), 2u);
    EXPECT_EQ(out.GetValueList()[0]->GetName(), "Blue");
    EXPECT_EQ(out.GetValueList()[1]->GetName(), "Green");
  }
  // A second editor cancelled after changes leaves the variable as it was (its copies die with it).
  {
    OVColorVariableEditor editor(f.page, list);
    editor.TransferDataToWindow(v);
    editor.LocDeleteItem(0);
  }
  EXPECT_EQ(v.GetValueList().size(), 3u);
}

TEST(PolicyPages, LoadAndCommitByPolicy) {
  Frame f;
  auto* sequential = new TLSPSequential(f.page);
  auto* noRepl = new TLSPRandNoRepl(f.page);
  auto* withRepl = new TLSPRandWithRepl(f.page);
  auto* manual = new TLSPManual(f.page);
  // The index is also the policy number given to SetSelectionPolicy, so the order of the pages
  // must follow the policy values.
  TLSPBase* pages[] = {sequential, noRepl, withRepl, manual};
  const struct {
    const char* what;
    int page;
    int storedRestart;
    bool storedFlag;
    std::function<void()> user;  // what the user changes before OK
    // The point expected after the commit. Without replacement, row 3 of m_restart is split by
    // m_feedback: with its row 1 chosen, a stored 3 becomes 4, while row 2 of m_restart ignores
    // the feedback and gives 2.
    int restart;
    bool flag;
  } cases[] = {
      {"sequential keeps its point", 0, 2, false, [] {}, 2, false},
      {"sequential with a point it cannot show opens on the default", 0, 9, true, [] {}, 1, true},
      {"no replacement, each trial and randomize again", 1, 4, true, [] {}, 4, true},
      {"no replacement, randomize again chosen", 1, 3, false, [&] { noRepl->m_feedback->SetSelection(1); }, 4, false},
      {"no replacement, each block after each trial", 1, 3, false,
       [&] {
         noRepl->m_feedback->SetSelection(1);
         noRepl->m_restart->SetSelection(2);
       },
       2, false},
      {"with replacement never writes the flag", 2, 0, true, [] {}, 0, true},
      {"with replacement from a point out of range", 2, 7, false, [] {}, 1, false},
      {"manual with point 2 stores 1", 3, 2, true, [] {}, 1, true},
      {"manual once per group, wraparound off", 3, 0, true, [&] { manual->m_flag->SetValue(false); }, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Variable v(Tavrel::Var::kIntegerType, "x");
    v.SetSelectionPolicy(c.page);
    v.SetRestartPoint(c.storedRestart);
    v.SetPolicyFlag(c.storedFlag);
    // Loading must come before the user's step, which changes controls that the load has set; the
    // commit then reads them.
    pages[c.page]->SetGuiBasedOnVariable(&v);
    c.user();
    pages[c.page]->CommitGuiStateToVariable(&v);
    EXPECT_EQ(v.GetSelectionPolicy(), c.page);
    EXPECT_EQ(v.GetRestartPoint(), c.restart);
    EXPECT_EQ(v.GetPolicyFlag(), c.flag);
  }
  // The feedback-repeat choice follows "Each trial".
  noRepl->m_restart->SetSelection(3);
  // SetSelection sends no event in wxWidgets, so the page is told of the change by hand. The same
  // unchanged event serves both rows, so the differing results come from the state of m_restart.
  wxCommandEvent pick(wxEVT_CHOICE, 10011);
  noRepl->GetEventHandler()->ProcessEvent(pick);
  EXPECT_TRUE(noRepl->m_feedback->IsEnabled());
  noRepl->m_restart->SetSelection(0);
  noRepl->GetEventHandler()->ProcessEvent(pick);
  EXPECT_FALSE(noRepl->m_feedback->IsEnabled());
}
