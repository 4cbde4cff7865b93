// The run dialog under a real display: what it shows for the chosen group and the experiment,
// and what it writes into the run options when accepted.
#include "OVRunDlg.h"
#include "EmbeddedLayouts.h"
#include "OVParticipantGroupsDlg.h"
#include "wxDialogPersistentPosition.h"
#include "OVCore/OVExperiment.h"
#include "OVRunOptions.h"
#include "WhenModal.h"
#include "WxTestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/xrc/xmlres.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "TavrelChoiceBookWithHiddenCtrl.h"

// Opens OVRunDlg on an experiment built in memory and checks both directions of its data transfer:
// run options and groups into the controls, and the controls back into the options on acceptance.
// The tests reach controls by id and class through Find and send button events to the dialog's own
// handlers. Where a call blocks in a modal loop, the steps that end it are queued beforehand with
// CallAfter or WhenModal. The fixture gives each test three blocks, and tests add the groups they
// need.
WX_TEST_ENVIRONMENT_GUI();

using namespace Orvane;

namespace {
struct RunDialogTest : ::testing::Test {
  OVExperiment exp;
  LabStreamOptions lab;
  std::vector<OVBlock*> blocks;

  // Links the first usedBlocks blocks to the new group. The count must not exceed the three made
  // in SetUp, as blocks is indexed without a check.
  OVParticipantGroup* AddGroup(const wxString& name, bool usesAll, size_t usedBlocks) {
    auto* g = new OVParticipantGroup(&exp);
    g->SetName(name);
    g->m_usesAllBlocks = usesAll;
    exp.AddNewElement(g);
    for (size_t i = 0; i < usedBlocks; ++i) g->AddUsedBlock(blocks[i]);
    return g;
  }
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      auto* b = new OVBlock(&exp);
      b->SetName(wxString::Format("Block %d", i + 1));
      exp.AddNewElement(b);
      blocks.push_back(b);
    }
  }
  // Several windows share an id: the first of the wanted class anywhere in the tree.
  template <class T>
  static T* Find(wxWindow& dlg, int id) {
    T* found = nullptr;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(wxWindow*)> walk = [&](wxWindow* w) {
      for (wxWindow* c : w->GetChildren()) {
        // A child is tested before its own children, and once found is set later matches are
        // passed over. wxID_ANY switches the id test off, leaving the class to decide. The dialog
        // itself is not tested, and no match gives null.
        if (!found && (id == wxID_ANY || c->GetId() == id) && dynamic_cast<T*>(c)) found = static_cast<T*>(c);
        walk(c);
      }
    };
    walk(&dlg);
    return found;
  }
};
}  // namespace

TEST_F(RunDialogTest, GroupMessageCountsTheBlocksAGroupRuns) {
  struct Case {
    bool usesAll;
    size_t used;
    int page;
    const char* usedText;
  };
  // Page 0 tells that only some blocks run, page 1 is for all of them. One linked block of three
  // gives page 0 with "1"; the same link with usesAll gives page 1, as the flag outweighs the
  // links; three links of three also give page 1. usedText is read for page 0 only.
  const Case cases[] = {{false, 1, 0, "1"}, {true, 1, 1, ""}, {false, 3, 1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.used);
    OVRunOptions options;
    OVParticipantGroup* g = AddGroup("G", c.usesAll, c.used);
    options.SetGroupID(int(g->GetElementID()));
    OVRunDlg dlg(nullptr, &exp, options, lab, OVRunDlg::ID_RUN_DIALOG, "Run Experiment");
    // The dialog is never shown in this test, so the transfer that showing it would start is
    // called by hand.
    dlg.TransferDataToWindow();
    auto* choice = Find<wxChoice>(dlg, OVRunDlg::ID_GROUP_CHOICE);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->GetString(unsigned(choice->GetSelection())), "G");
    auto* pages = Find<Tavrel::TavrelChoiceBookWithHiddenCtrl>(dlg, wxID_ANY);
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->GetSelection(), c.page);
    if (c.page == 0) {
      EXPECT_EQ(Find<wxStaticText>(dlg, OVRunDlg::ID_USED_BLOCKS)->GetLabel(), c.usedText);
      EXPECT_EQ(Find<wxStaticText>(dlg, OVRunDlg::ID_TOTAL_BLOCKS)->GetLabel(), "3");
    }
    // Removes the group so that the next case has only its own "G" to choose.
    exp.DeleteElementAndPurgeLinks(g);
  }
}

TEST_F(RunDialogTest, AcceptingWritesTheRunOptionsAndCancelLeavesThem) {
  AddGroup("First", true, 0);
  OVParticipantGroup* second = AddGroup("Second", true, 0);
  OVRunOptions options;
  options.SetGroupID(987654);  // stale: the first group is chosen
  options.SetSubjectName("old");
  options.SetSkipEyeTrackerCalibration(true);
  {
    OVRunDlg dlg(nullptr, &exp, options, lab, OVRunDlg::ID_RUN_DIALOG, "Run Experiment");
    // Queued before ShowModal and run by its event loop, when the fields are already filled. The
    // references stay valid because ShowModal returns only after the click below.
    wxTheApp->CallAfter([&] {
      // The fields show the last run's names; the participant's is selected, so typing
      // replaces it.
      EXPECT_EQ(Find<wxTextCtrl>(dlg, OVRunDlg::ID_SESSION)->GetValue(), "");
      auto* participant = Find<wxTextCtrl>(dlg, OVRunDlg::ID_PARTICIPANT);
      EXPECT_EQ(participant->GetValue(), "old");
      long from = 0, to = 0;
      participant->GetSelection(&from, &to);
      // Three characters, the whole length of "old".
      EXPECT_EQ(to - from, 3);
      EXPECT_EQ(Find<wxChoice>(dlg, OVRunDlg::ID_GROUP_CHOICE)->GetSelection(), 0);
      EXPECT_TRUE(Find<wxStaticText>(dlg, OVRunDlg::ID_NO_INPUT_WARNING)->IsShown());
      EXPECT_FALSE(Find<wxCheckBox>(dlg, OVRunDlg::ID_SCREENSHOTS)->IsShown());
      Find<wxTextCtrl>(dlg, OVRunDlg::ID_SESSION)->SetValue("S7");
      Find<wxTextCtrl>(dlg, OVRunDlg::ID_PARTICIPANT)->SetValue("P1");
      // SetSelection sends no event, so finding the second group in the options afterwards shows
      // that the dialog reads the control when accepted.
      Find<wxChoice>(dlg, OVRunDlg::ID_GROUP_CHOICE)->SetSelection(1);
      Find<wxCheckBox>(dlg, OVRunDlg::ID_SAVE_DATA)->SetValue(false);
      Find<wxCheckBox>(dlg, OVRunDlg::ID_SELECTED_BLOCKS)->SetValue(true);
      wxCommandEvent click(wxEVT_BUTTON, OVRunDlg::ID_RUN);
      click.SetEventObject(dlg.FindWindow(OVRunDlg::ID_RUN));
      dlg.FindWindow(OVRunDlg::ID_RUN)->GetEventHandler()->ProcessEvent(click);
    });
    EXPECT_EQ(dlg.ShowModal(), wxID_OK);
  }
  EXPECT_EQ(options.GetSubjectName(), "P1");
  EXPECT_EQ(options.GetSessionID(), "S7");
  EXPECT_EQ(options.GetGroupID_CanReturnNegativeOne(), int(second->GetElementID()));
  EXPECT_FALSE(options.IsDataSaved());
  EXPECT_TRUE(options.IsRunningSelectedBlocksOnly());
  // It was set to true above, so the Run button clears it and does not merely leave it alone.
  EXPECT_FALSE(options.SkipsEyeTrackerCalibration());
  EXPECT_FALSE(options.WantsTrialScreenshots());

  options.SetSubjectName("kept");
  OVRunDlg dlg(nullptr, &exp, options, lab, OVRunDlg::ID_RUN_DIALOG, "Run Experiment");
  wxTheApp->CallAfter([&] { dlg.EndModal(wxID_CANCEL); });
  EXPECT_EQ(dlg.ShowModal(), wxID_CANCEL);
  EXPECT_EQ(options.GetSubjectName(), "kept");
}

TEST_F(RunDialogTest, EyeTrackerAddsPlainRunThatSkipsCalibration) {
  // This function is shared by all run dialogs, so it is replaced for the constructor only.
  // Restoring it before the checks works because the dialog asks while it is being built.
  OVRunDlg::UsesEyeTracker() = [](const OVExperiment&) { return true; };
  OVRunOptions options;
  OVRunDlg dlg(nullptr, &exp, options, lab, OVRunDlg::ID_RUN_DIALOG, "Run Experiment");
  OVRunDlg::UsesEyeTracker() = [](const OVExperiment&) { return false; };
  // The doubled ampersand is the toolkit's escape for a literal one; a single one would mark a
  // keyboard mnemonic.
  EXPECT_EQ(dlg.FindWindow(OVRunDlg::ID_RUN)->GetLabel(), "Calibrate && Run");
  EXPECT_TRUE(dlg.FindWindow(OVRunDlg::ID_PLAIN_RUN)->IsShown());
  wxTheApp->CallAfter([&] {
    wxCommandEvent click(wxEVT_BUTTON, OVRunDlg::ID_PLAIN_RUN);
    dlg.FindWindow(OVRunDlg::ID_PLAIN_RUN)->GetEventHandler()->ProcessEvent(click);
  });
  EXPECT_EQ(dlg.ShowModal(), wxID_OK);
  EXPECT_TRUE(options.SkipsEyeTrackerCalibration());
}

TEST_F(RunDialogTest, TheEditButtonOpensTheGroupEditorOnTheChosenGroup) {
  // The group editor is built from XRC resources, so the image handlers, the XRC handlers and the
  // layout must be in place before the Edit button is pressed.
  wxInitAllImageHandlers();
  wxXmlResource::Get()->InitAllHandlers();
  Init_ui_db_XRC();  // the group editor's layout
  wxDialogPersistentPosition::UsePersistence(false);
  AddGroup("First", false, 1);
  OVParticipantGroup* second = AddGroup("Second", false, 2);
  OVRunOptions options;
  options.SetGroupID(int(second->GetElementID()));
  // Building the experiment may have marked it modified; clearing that lets the later check see
  // the edit alone.
  exp.Modify(false);
  OVRunDlg dlg(nullptr, &exp, options, lab, OVRunDlg::ID_RUN_DIALOG, "Run Experiment");
  dlg.TransferDataToWindow();
  auto* edit = Find<wxButton>(dlg, OVRunDlg::ID_EDIT_GROUP);
  ASSERT_TRUE(edit);
  EXPECT_TRUE(edit->IsEnabled());
  auto* pages = Find<Tavrel::TavrelChoiceBookWithHiddenCtrl>(dlg, wxID_ANY);
  EXPECT_EQ(pages->GetSelection(), 0);  // "Group contains only 2 (out of 3) blocks."
  dlg.Show();
  // Cancel changes nothing; OK with "run all blocks" is stored and the message follows.
  for (const int answer : {wxID_CANCEL, wxID_OK}) {
    // Cancel has to come first: OK changes the group and marks the experiment modified, after
    // which Cancel could no longer be seen to change nothing.
    SCOPED_TRACE(answer);
    wxString edited;
    // Set up before the press, because the press does not return until the editor has closed. That
    // also keeps the reference to edited valid.
    ovtest::WhenModal<OVEditGroupDlg>([&](OVEditGroupDlg* editor) {
      // The name shows which group the editor was opened on: "Second", the one in the options, and
      // not the first in the list.
      edited = editor->WorkingCopy().GetName();
      auto* runAll = dynamic_cast<wxRadioButton*>(editor->FindWindow(XRCID("ID_RADIO_RUNALLBLOCKS")));
      ASSERT_TRUE(runAll);
      runAll->SetValue(true);
      // The answer doubles as the button's id, so the same steps press either Cancel or OK.
      wxCommandEvent click(wxEVT_BUTTON, answer);
      click.SetEventObject(editor->FindWindow(answer));
      editor->FindWindow(answer)->GetEventHandler()->ProcessEvent(click);
    });
    wxCommandEvent press(wxEVT_BUTTON, OVRunDlg::ID_EDIT_GROUP);
    press.SetEventObject(edit);
    edit->GetEventHandler()->ProcessEvent(press);
    EXPECT_EQ(edited, "Second");
    // "Run all blocks" is selected in both rounds, but in the editor's working copy; only OK
    // carries it to the group.
    EXPECT_EQ(second->m_usesAllBlocks, answer == wxID_OK);
    EXPECT_EQ(exp.IsModified(), answer == wxID_OK);
    EXPECT_EQ(pages->GetSelection(), answer == wxID_OK ? 1 : 0);
  }
  dlg.Hide();
}

TEST_F(RunDialogTest, AGroupMadeWithTheEditButtonIsTheOneChosen) {
  wxInitAllImageHandlers();
  wxXmlResource::Get()->InitAllHandlers();
  Init_ui_db_XRC();
  wxDialogPersistentPosition::UsePersistence(false);
  OVRunOptions options;
  OVRunDlg dlg(nullptr, &exp, options, lab, OVRunDlg::ID_RUN_DIALOG, "Run Experiment");
  dlg.TransferDataToWindow();
  auto* groups = Find<wxChoice>(dlg, OVRunDlg::ID_GROUP_CHOICE);
  ASSERT_TRUE(groups);
  EXPECT_EQ(groups->GetCount(), 0u);
  dlg.Show();
  ovtest::WhenModal<OVEditGroupDlg>([&](OVEditGroupDlg* editor) {
    auto* name = dynamic_cast<wxTextCtrl*>(editor->FindWindow(XRCID("text_name")));
    ASSERT_TRUE(name);
    name->SetValue("Adults");
    // Update-UI handlers normally wait for idle time; forcing them brings controls that depend on
    // the name up to date before OK is pressed.
    editor->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
    click.SetEventObject(editor->FindWindow(wxID_OK));
    editor->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(click);
  });
  auto* edit = Find<wxButton>(dlg, OVRunDlg::ID_EDIT_GROUP);
  wxCommandEvent press(wxEVT_BUTTON, OVRunDlg::ID_EDIT_GROUP);
  press.SetEventObject(edit);
  edit->GetEventHandler()->ProcessEvent(press);
  // Must hold before element 0 is read below.
  ASSERT_EQ(exp.GetElementsList(OVParticipantGroupType)->Size(), 1u);
  EXPECT_EQ(groups->GetStringSelection(), "Adults");
  // The dialog is not accepted here, so the chosen group is copied into the options by hand.
  dlg.TransferDataFromWindow();
  EXPECT_EQ(options.GetGroupID_CanReturnNegativeOne(),
            int((*exp.GetElementsList(OVParticipantGroupType))[0]->GetElementID()));
  dlg.Hide();
}
