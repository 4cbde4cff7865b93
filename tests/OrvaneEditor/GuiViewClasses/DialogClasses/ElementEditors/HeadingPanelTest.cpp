// The editors' heading: note pages, the note sheet's result, locked links, the strip's
// indicators and badges.
#include "BTEDlgHeadingPanelWithNote.h"
#include "Interface_MasterOVObjectEditor.h"
#include "ModalSheets.h"
#include "OVCore/OVModelElements.h"
#include "Screenshot.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/hyperlink.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
using namespace Orvane;

struct FakeEditor : Interface_MasterOVObjectEditor {
  bool locked = false;
  bool DialogIsLocked() override { return locked; }
  bool IsNewObject() override { return false; }
  OVExperiment* TheExperiment() override { return nullptr; }
  OVElement* TheTempObject() override { return nullptr; }
  OVElement* TheOriginalObject() override { return nullptr; }
  IOVListCtrl* TheListCtrl() override { return nullptr; }
  Interface_UsesRules* TempCopyObjectUsingRules() override { return nullptr; }
  bool IsCurrentlyInteractingWithUser() override { return true; }
};

// Hidden sheets are passed over, so a closed one that still exists does not count as open. Null
// means that none is showing.
NoteModalSheet* OpenSheet(wxWindow* top) {
  for (wxWindow* w : top->GetChildren())
    if (auto* s = wxDynamicCast(w, NoteModalSheet); s && s->IsShown()) return s;
  return nullptr;
}

class HeadingPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "editor", wxDefaultPosition, wxSize(560, 140));
    // The panel is given the editor's address, so a test can flip editor.locked later and the
    // panel sees it. The 0 makes this a block heading; the last test passes 1 for a trial.
    heading = new BTEDlgHeadingPanelWithNote("Block", 0, frame, &editor);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(heading, 0, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    ovtest::PumpUntil([&] { return frame->IsShownOnScreen(); }, 2000);
  }
  void TearDown() override {
    for (wxWindow* w : frame->GetChildren())
      if (auto* s = wxDynamicCast(w, NoteModalSheet)) s->Destroy();
    frame->Destroy();
  }
  // The event goes straight to the panel, and its id tells the panel which of the links was
  // clicked.
  void ClickLink(int id) {
    wxHyperlinkEvent click(heading->FindWindow(id), id, wxEmptyString);
    heading->GetEventHandler()->ProcessEvent(click);
  }
  // Types into the open note sheet and presses OK.
  void AnswerSheet(const wxString& text) {
    NoteModalSheet* sheet = OpenSheet(frame);
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_NE(sheet, nullptr);
    auto* box = wxDynamicCast(sheet->FindWindow(10185), wxTextCtrl);
    ASSERT_NE(box, nullptr);
    box->SetValue(text);
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(sheet->FindWindow(wxID_OK));
    sheet->GetEventHandler()->ProcessEvent(ok);
    // The sheet need not be gone when the handler returns, so events are pumped until it is
    // hidden, for at most two seconds.
    EXPECT_TRUE(ovtest::PumpUntil([&] { return !sheet->IsShown(); }, 2000)) << "OK closes the sheet";
  }

  FakeEditor editor;
  wxFrame* frame = nullptr;
  BTEDlgHeadingPanelWithNote* heading = nullptr;
};

TEST_F(HeadingPanel, NoteIsEditedInASheetAndReachesTheElementOnCommit) {
  EXPECT_EQ(wxDynamicCast(heading->FindWindow(BTEDlgHeadingPanelWithNote::ID_NAME_LABEL), wxStaticText)->GetLabel(),
            "Block Name:");
  heading->InitialHeadingSetup("Practice", "");
  EXPECT_EQ(heading->NotePage(), 0) << "no note: the Add Note link";
  EXPECT_EQ(heading->GetNameField()->GetValue(), "Practice");

  ClickLink(BTEDlgHeadingPanelWithNote::ID_ADD_NOTE_LINK);
  // The two blanks and the line break after the word are dropped, while the two blanks in front
  // stay, giving "  text".
  AnswerSheet("  text  \n");
  EXPECT_EQ(heading->GetNoteDisplay()->GetValue(), "  text") << "only trailing blanks go";
  EXPECT_EQ(heading->NotePage(), 1);
  ovtest::PumpFor(100);
  ovtest::SaveScreenshot(frame, "heading_with_note");

  // Stands alone without an experiment, which is enough for taking over the heading's values.
  OVBlock block(nullptr);
  heading->UsePanelStateToMutateActualGivenBlock(block);
  EXPECT_EQ(block.GetNote(), "  text");

  // With a note present the panel is on page 1, whose link differs from the Add Note link on page
  // 0.
  ClickLink(BTEDlgHeadingPanelWithNote::ID_NOTE_LINK);
  // Trimming leaves nothing, and that counts as having no note.
  AnswerSheet("   ");
  EXPECT_EQ(heading->NotePage(), 0) << "blanks only: back to Add Note";
  // The same block still holds "  text", so an empty note has to overwrite it rather than be
  // skipped.
  heading->UsePanelStateToMutateActualGivenBlock(block);
  EXPECT_EQ(block.GetNote(), "");

  // Makes sure that no sheet is left over, or the check under the lock could find an old one.
  ASSERT_EQ(OpenSheet(frame), nullptr) << "OK closed the sheet";
  editor.locked = true;
  ClickLink(BTEDlgHeadingPanelWithNote::ID_ADD_NOTE_LINK);
  EXPECT_EQ(OpenSheet(frame), nullptr) << "locked: the links open nothing";
}

TEST_F(HeadingPanel, StripShowsOnlyIndicatorsWithGettersAndFollowsThem) {
  AtAGlancePanel* strip = heading->GetStrip();
  EXPECT_FALSE(strip->RandomizeIcon()->IsShown()) << "no getter: hidden";
  EXPECT_EQ(strip->ChildrenBadge()->GetToolTipText(), "Number of trials in this block");
  bool random = false;
  wxString rules = "0", children = "7";
  // The getters capture the locals by reference, so assigning to a local changes what the next
  // Refresh_Now() fetches.
  heading->SetHasRandomFunctor([&] { return random; });
  heading->SetNumRulesFunctor([&] { return rules; });
  heading->SetNumChildrenFunctor([&] { return children; });
  EXPECT_TRUE(strip->RandomizeIcon()->IsShown());
  // No looping getter has been set, so this icon stays hidden while the randomize icon appears.
  EXPECT_FALSE(strip->LoopingIcon()->IsShown());
  strip->Refresh_Now();
  // Being visible and being lit are separate: the icon has a getter and is shown, but the getter
  // still answers false.
  EXPECT_FALSE(strip->RandomizeShownOn());
  random = true;
  strip->Refresh_Now();
  EXPECT_TRUE(strip->RandomizeShownOn());
  EXPECT_EQ(strip->RulesBadge()->GetString(), "0");
  EXPECT_EQ(strip->ChildrenBadge()->GetString(), "7");
  ovtest::PumpFor(100);
  // Measured after events have been pumped, so the layout for "7" has settled before the two
  // widths are compared.
  const int narrow = strip->ChildrenBadge()->GetSize().x;
  children = "123456789";  // wide text stretches the middle piece
  strip->Refresh_Now();
  ovtest::PumpFor(100);
  EXPECT_GT(strip->ChildrenBadge()->GetSize().x, narrow);
  ovtest::SaveScreenshot(frame, "heading_strip");

  // Being a local, this panel is destroyed at the end of the test and leaves the frame before
  // TearDown runs.
  BTEDlgHeadingPanelWithNote trial("Trial", 1, frame, &editor);
  EXPECT_EQ(trial.GetStrip()->ChildrenBadge()->GetToolTipText(), "Number of events in this trial");
  EXPECT_EQ(trial.GetStrip()->RulesBadge()->GetToolTipText(), "Number of rules used in this trial");
}

}  // namespace
