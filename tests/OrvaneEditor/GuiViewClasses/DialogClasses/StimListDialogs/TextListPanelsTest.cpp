// The typed-text list panels: text to items (lines, lone-dot passages), the normal form shown
// back, items written as text, imports, and the digits-only check of digital-output codes.
#include "EditTextBasedList.h"
#include "OVCore/OVExperiment.h"
#include "Screenshot.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <fstream>
#include <memory>

using namespace Orvane;

// Each test puts one typed-text panel in a real frame, fills its text area by code, file import or
// simulated keys, and has PutItemsInProvidedList turn the text into items of the fixture's shared
// list. The way back, from list to text, is checked through PopulateSelfWithThisList. A capturing
// log replaces the active one for the length of a test, so messages can be checked along with
// items and text.
WX_TEST_ENVIRONMENT_GUI();

namespace {

class TextPanels : public ::testing::Test {
 protected:
  void SetUp() override {
    m_oldLog = wxLog::SetActiveTarget(m_log = new ovtest::CaptureLog);
    frame = new wxFrame(nullptr, wxID_ANY, "List Items", wxDefaultPosition, wxSize(640, 420));
    frame->SetSizer(new wxBoxSizer(wxVERTICAL));
  }
  void TearDown() override {
    frame->Destroy();
    // Putting the old target back hands out the capture log, which is deleted here; the old log
    // itself must stay alive.
    delete wxLog::SetActiveTarget(m_oldLog);
  }
  // The frame is the panel's parent and so deletes it. The list type goes to the one shared list,
  // so a second Make in a test changes the type for both panels.
  template <class Panel>
  Panel* Make(int listType) {
    auto* panel = new Panel(frame, wxID_ANY);
    frame->GetSizer()->Add(panel, 1, wxGROW);
    frame->Layout();
    list.SetListTypeID(listType);
    return panel;
  }
  std::vector<wxString> Items() const {
    std::vector<wxString> out;
    for (const auto& i : list.m_items) out.push_back(i.m_label);
    return out;
  }

  ovtest::CaptureLog* m_log = nullptr;
  wxLog* m_oldLog = nullptr;
  wxFrame* frame = nullptr;
  OVExperiment x;
  // Declared after x because it takes x's address: it is built later and destroyed earlier.
  OVStimList list{&x};
};

TEST_F(TextPanels, TypedTextBecomesItemsAndIsShownInNormalForm) {
  // Trailing blanks go, and so do blank lines at the end, while a blank line before or between
  // others is an empty item. A line holding just a dot in its first column switches the whole text
  // to passages: "a\nb\n.\nc" gives "a\nb" and "c", and the text gains a closing dot. Empty
  // passages vanish; " ." stays an ordinary item.
  struct Case {
    const char* typed;
    const char* shown;  // after a parse that may rewrite
    std::vector<wxString> items;
  } cases[] = {
      {"a\nb", "a\nb", {"a", "b"}},
      {"a  \nb\t", "a\nb", {"a", "b"}},
      {"a\n\nb\n", "a\n\nb\n", {"a", "", "b"}},
      {"a\n\n\n", "a\n", {"a"}},
      {"\na", "\na", {"", "a"}},
      {"", "", {}},
      {"\n\n", "\n", {""}},
      {"a\nb\n.\nc", "a\nb\n.\nc\n.\n", {"a\nb", "c"}},
      {".\n.\na\n", "a\n.\n", {"a"}},
      {"a\n.\n.\n.\nb\n.\n", "a\n.\nb\n.\n", {"a", "b"}},
      {"a\n .\nb", "a\n .\nb", {"a", " .", "b"}},
      {"a\n.  \nb", "a\n.\nb\n.\n", {"a", "b"}},
      {".\n.\n", "", {}},
  };
  auto* panel = Make<EditTextStimlist>(330);
  wxTextCtrl* area = panel->GetListItemEntryTextArea_OrElseNull();
  for (const Case& c : cases) {
    area->SetValue(c.typed);
    area->SetInsertionPoint(0);
    // Silent first: neither the text nor the caret may change.
    EXPECT_TRUE(panel->PutItemsInProvidedList(&list, true));
    EXPECT_EQ(area->GetValue(), c.typed) << c.typed;
    EXPECT_EQ(area->GetInsertionPoint(), 0) << c.typed;
    EXPECT_TRUE(panel->PutItemsInProvidedList(&list, false));
    EXPECT_EQ(area->GetValue(), c.shown) << c.typed;
    // The list is not emptied between cases, so a match also shows that a parse replaces the
    // earlier items.
    EXPECT_EQ(Items(), c.items) << c.typed;
  }
  EXPECT_TRUE(m_log->Has("Orvane cannot create a list that consists only of single dots.")) << m_log->all;
}

TEST_F(TextPanels, ListsAreWrittenAsLinesOrPassages) {
  auto* panel = Make<EditSPRStimlist>(340);
  list.AddItem("a");
  list.AddItem("b");
  panel->PopulateSelfWithThisList(&list);
  EXPECT_EQ(panel->GetListItemEntryTextArea_OrElseNull()->GetValue(), "a\nb\n");
  list.m_items.clear();
  // A line break inside an item rules out one item per line, so each item is closed by a dot line
  // instead.
  list.AddItem("x\ny");
  list.AddItem("z");
  panel->PopulateSelfWithThisList(&list);
  EXPECT_EQ(panel->GetListItemEntryTextArea_OrElseNull()->GetValue(), "x\ny\n.\nz\n.\n");
  frame->Show();
  ovtest::PumpUntil([&] { return frame->IsShownOnScreen(); }, 2000);
  ovtest::SaveScreenshot(frame, "stimlist_panel_spr");
}

TEST_F(TextPanels, ImportAppendsFilesInNameOrderWithoutMergingLines) {
  const wxString dir = ovtest::ScratchDir();
  std::ofstream((dir + "/b.txt").ToStdString()) << "b1\nb2";
  // The literal is split because a hex escape swallows every hex digit after it: "\xBFa1" would be
  // read as one escape.
  std::ofstream((dir + "/a.txt").ToStdString()) << "\xEF\xBB\xBF"
                                                   "a1\r\n\xC3\xA4\r\n";  // UTF-8 BOM, CRLF
  auto* panel = Make<EditTextStimlist>(330);
  wxTextCtrl* area = panel->GetListItemEntryTextArea_OrElseNull();
  // Without a line end here, the import has to add one, or the first two items would become
  // "typeda1".
  area->SetValue("typed");
  // Passed out of name order, with a file that does not exist in the middle; that one adds nothing
  // and does not stop the rest.
  panel->AppendTextFiles({dir + "/b.txt", dir + "/missing.txt", dir + "/a.txt"});
  EXPECT_EQ(area->GetValue(), wxString::FromUTF8("typed\na1\nä\nb1\nb2\n"));
  panel->PutItemsInProvidedList(&list, false);
  EXPECT_EQ(Items(), (std::vector<wxString>{"typed", "a1", wxString::FromUTF8("ä"), "b1", "b2"}));
}

TEST_F(TextPanels, DigitalOutputTakesDigitsOnlyAndRestoresTheListOnRefusal) {
  auto* panel = Make<EditDigOutStimlist>(1000);
  wxTextCtrl* area = panel->GetListItemEntryTextArea_OrElseNull();
  // Each bad line costs one message, hence five for the fifth refusal-prone text with its signs,
  // point, comma and exponent. A blank line between codes counts as "0" and leading zeros stay.
  // Neither dots as separators nor trailing spaces are accepted here.
  struct Case {
    const char* typed;
    bool accepted;
    std::vector<wxString> items;  // when accepted
    int messages;
  } cases[] = {
      {"7\n31\n18", true, {"7", "31", "18"}, 0},
      {"007", true, {"007"}, 0},
      {"5\n\n6", true, {"5", "0", "6"}, 0},
      {"", true, {}, 0},
      {"7a", false, {}, 1},
      {"-5\n+5\n3.5\n1,000\n1e3", false, {}, 5},
      {"1\n.\n2", false, {}, 1},
      {"1  ", false, {}, 1},
  };
  for (const Case& c : cases) {
    list.m_items.clear();
    list.AddItem("9");
    area->SetValue(c.typed);
    for (bool silent : {true, false}) {
      m_log->all.clear();
      EXPECT_EQ(panel->PutItemsInProvidedList(&list, silent), c.accepted) << c.typed;
      EXPECT_EQ(area->GetValue(), c.typed) << "codes are never rewritten: " << c.typed;
      if (c.accepted)
        EXPECT_EQ(Items(), c.items) << c.typed;
      else
        EXPECT_EQ(Items(), std::vector<wxString>{"9"}) << "a refusal leaves the list as it was: " << c.typed;
      // Messages are counted by their line ends in the log, which was cleared just before this one
      // call.
      EXPECT_EQ(silent ? 0 : c.messages, m_log->all.Freq('\n')) << c.typed << "\n" << m_log->all;
    }
  }
  area->SetValue("7a");
  panel->PutItemsInProvidedList(&list, false);
  EXPECT_TRUE(m_log->Has("\"7a\" is invalid as it contains non-numeric characters."));
}

TEST_F(TextPanels, TypedKeysReachTheTextAreasAsAUserTypesThem) {
  auto* text = Make<EditTextStimlist>(330);
  frame->Show();
  ovtest::PumpUntil([&] { return frame->IsShownOnScreen(); }, 2000);
  wxTextCtrl* area = text->GetListItemEntryTextArea_OrElseNull();
  // Simulated keys go to the focused window, so the frame must be up and the focus settled before
  // typing.
  area->SetFocus();
  ovtest::PumpFor(100);
  wxUIActionSimulator typing;
  for (const char* line : {"a", "b", "."}) {
    typing.Text(line);
    typing.Char(WXK_RETURN);
  }
  typing.Text("c");
  ovtest::PumpFor(150);
  ASSERT_EQ(area->GetValue(), "a\nb\n.\nc");
  text->PutItemsInProvidedList(&list, false);
  EXPECT_EQ(area->GetValue(), "a\nb\n.\nc\n.\n");
  EXPECT_EQ(list.GetItemCount(), 2u);
  ovtest::SaveScreenshot(frame, "stimlist_panel_text");

  // A destroyed child window leaves its sizer, so the next panel gets the whole frame.
  text->Destroy();
  auto* codes = Make<EditDigOutStimlist>(1000);
  frame->Layout();
  codes->GetListItemEntryTextArea_OrElseNull()->SetFocus();
  ovtest::PumpFor(100);
  typing.Text("7a-+e.,8");
  ovtest::PumpFor(150);
  EXPECT_EQ(codes->GetListItemEntryTextArea_OrElseNull()->GetValue(), "78") << "typed letters and signs are refused";
  ovtest::SaveScreenshot(frame, "stimlist_panel_digital_output");
}

}  // namespace
