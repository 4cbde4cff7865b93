// The "Participant Groups" list and the "Group Editor" laid out from the embedded layouts: which
// blocks a group runs and in which order, the last group kept, every change marking the
// experiment modified.
#include "ListDialogsFixture.h"
#include "WxTestEnvironment.h"

#include <wx/choice.h>

using namespace Orvane;

// Runs the group list and the group editor as modal dialogs over the fixture's experiment x. A
// test first adds blocks and groups and, for the editor, lists the groups in the control it is
// opened from. The user's steps go to RunModal, so rows and enabled states are checked while the
// dialog is open, and the group and the experiment are checked after it has closed.
WX_TEST_ENVIRONMENT_GUI();

namespace {

using Groups = ovtest::ListDialogs;

TEST_F(Groups, ChosenBlocksComeFirstInTheGroupsOrder) {
  OVBlock* b1 = AddBlock("B1");
  AddBlock("B2");
  OVBlock* b3 = AddBlock("B3");
  // B3 before B1 is the reverse of the order of creation, so the rows show whether the group's own
  // order is used.
  OVParticipantGroup* group = AddGroup("Second half", {b3, b1});
  ListGroups(0);
  OVEditGroupDlg editor(frame, x.get(), groupsList, false, false);
  const int code = RunModal(editor, [&] {
    EXPECT_EQ(Rows(editor), (std::vector<wxString>{"B3 [x]", "B1 [x]", "B2"}));
    EXPECT_TRUE(Enabled(&editor, "ID_LISTBLOCKS"));
    ovtest::SaveScreenshot(&editor, "group_editor");
    // B3 down and back up stays checked; then B2 is ticked and moved to the top.
    editor.GetBlocksList()->SetSelection(0);
    // Down gives B1, B3, B2 and Up restores the start. This works only if the selection moves
    // along with the row.
    Click(&editor, XRCID("ID_DOWN"));
    Click(&editor, XRCID("ID_UP"));
    EXPECT_EQ(Rows(editor), (std::vector<wxString>{"B3 [x]", "B1 [x]", "B2"}));
    editor.GetBlocksList()->Check(2, true);
    // Ticking a row does not select it, and a selection left on B3 would be moved too, so B2 is
    // made the only selected row.
    editor.GetBlocksList()->DeselectAllItems();
    editor.GetBlocksList()->SetSelection(2);
    // Up moves one place, so B2 goes from index 2 to 1 and the order becomes B3, B2, B1.
    Click(&editor, XRCID("ID_UP"));
    EXPECT_EQ(Rows(editor), (std::vector<wxString>{"B3 [x]", "B2 [x]", "B1 [x]"}));
    Click(&editor, wxID_OK);
  });
  EXPECT_EQ(code, wxID_OK);
  EXPECT_FALSE(group->m_usesAllBlocks);
  EXPECT_EQ(BlockNames(x->GetBlocksToRun(group)), (std::vector<wxString>{"B3", "B2", "B1"}));
  EXPECT_TRUE(x->IsModified());
}

TEST_F(Groups, RunAllBlocksListsEveryBlockAndChoosingSomeKeepsThem) {
  for (const char* name : {"B1", "B2", "B3"}) AddBlock(name);
  // A group added without blocks runs all of them, so each row starts out ticked.
  OVParticipantGroup* group = AddGroup("Everyone", {});
  ListGroups(0);
  OVEditGroupDlg editor(frame, x.get(), groupsList, false, false);
  RunModal(editor, [&] {
    EXPECT_EQ(Rows(editor), (std::vector<wxString>{"B1 [x]", "B2 [x]", "B3 [x]"}));
    // With a row selected, disabled Up and Down buttons must come from the run-all setting and not
    // from a missing selection.
    editor.GetBlocksList()->SetSelection(1);
    Idle(&editor);
    EXPECT_FALSE(Enabled(&editor, "ID_LISTBLOCKS"));
    EXPECT_FALSE(Enabled(&editor, "ID_UP"));
    EXPECT_FALSE(Enabled(&editor, "ID_DOWN"));
    dynamic_cast<wxRadioButton*>(editor.FindWindow(XRCID("ID_RADIO_RUNSOMEBLOCKS")))->SetValue(true);
    // SetValue sends no event; the enabled states follow the radio button when the idle handling
    // runs.
    Idle(&editor);
    EXPECT_TRUE(Enabled(&editor, "ID_LISTBLOCKS"));
    Click(&editor, wxID_OK);
  });
  EXPECT_FALSE(group->m_usesAllBlocks);
  EXPECT_EQ(BlockNames(x->GetBlocksToRun(group)), (std::vector<wxString>{"B1", "B2", "B3"}));
  // The same three blocks run as before, but the group now names each one, so blocks added later
  // are not included by themselves.
  EXPECT_EQ(group->GetBlocksUsedByTheGroup().GetCount(), 3u);
}

TEST_F(Groups, RunAllClearsTheChosenBlocks) {
  OVBlock* b1 = AddBlock("B1");
  OVParticipantGroup* group = AddGroup("Some", {b1});
  ListGroups(0);
  OVEditGroupDlg editor(frame, x.get(), groupsList, false, false);
  RunModal(editor, [&] {
    dynamic_cast<wxRadioButton*>(editor.FindWindow(XRCID("ID_RADIO_RUNALLBLOCKS")))->SetValue(true);
    Click(&editor, wxID_OK);
  });
  EXPECT_TRUE(group->m_usesAllBlocks);
  // The list itself is emptied; setting the flag alone would leave B1 stored in the group.
  EXPECT_EQ(group->GetBlocksUsedByTheGroup().GetCount(), 0u);
}

TEST_F(Groups, WithoutBlocksOnlyRunAllCanBeChosen) {
  AddGroup("Everyone", {});
  ListGroups(0);
  OVEditGroupDlg editor(frame, x.get(), groupsList, false, false);
  RunModal(editor, [&] { EXPECT_FALSE(Enabled(&editor, "ID_RADIO_RUNSOMEBLOCKS")); });
}

TEST_F(Groups, OpenedFromAChoiceShowsNoPrevAndNext) {
  AddGroup("A", {});
  AddGroup("B", {});
  auto* choice = new wxChoice(frame, wxID_ANY);
  for (unsigned i = 0; i < 2; ++i)
    choice->Append(x->GetElementAt<OVParticipantGroup>(i)->GetName(), x->GetElementAt<OVParticipantGroup>(i));
  // Index 1 is B, so the name field shows that the editor opened the chosen group and not the
  // first one.
  choice->SetSelection(1);
  OVEditGroupDlg fromChoice(frame, x.get(), choice, false, false);
  ListGroups(0);
  OVEditGroupDlg fromList(frame, x.get(), groupsList, false, false);
  RunModal(fromChoice, [&] {
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(fromChoice.FindWindow(XRCID("text_name")))->GetValue(), "B");
    EXPECT_FALSE(fromChoice.FindWindow(XRCID("ID_OK_NEXT"))->IsShown());
  });
  RunModal(fromList, [&] { EXPECT_TRUE(fromList.FindWindow(XRCID("ID_OK_NEXT"))->IsShown()); });
}

TEST_F(Groups, TheLastGroupIsKeptAndDeletionsMarkTheExperiment) {
  AddGroup("A", {});
  AddGroup("B", {});
  // Cleared after the groups are added, so the modified flag checked at the end must come from the
  // deletion.
  x->Modify(false);
  OVParticipantGroupsDlg groups(frame, x.get());
  RunModal(groups, [&] {
    EXPECT_EQ(groups.GetListView()->GetCount(), 2);
    ovtest::SaveScreenshot(&groups, "groups_list");
    EXPECT_FALSE(groups.FindWindow(wxID_HELP)->IsEnabled());
    // Deletes B first, which leaves A as the last group. The second click then has to be refused
    // with a notice and leave the count at 1.
    groups.GetList()->SetSelection(1);
    Click(&groups, XRCID("ID_DELETE"));
    EXPECT_EQ(groups.GetListView()->GetCount(), 1);
    EXPECT_EQ(groups.GetListView()->GetItemText(0), "A");
    Click(&groups, XRCID("ID_DELETE"));
    EXPECT_EQ(groups.GetListView()->GetCount(), 1);
  });
  EXPECT_EQ(notices,
            (std::vector<wxString>{
                "You cannot delete the last group.: A Orvane experiment needs at least one participant group."}));
  EXPECT_EQ(x->GetElementsList(OVParticipantGroupType)->Size(), 1u);
  EXPECT_TRUE(x->IsModified()) << "\"Done\" ends with Cancel, so the deletion itself must mark the experiment";
}

TEST_F(Groups, NewGroupFromTheListIsAppendedAndMarksTheExperiment) {
  AddGroup("A", {});
  x->Modify(false);
  OVParticipantGroupsDlg groups(frame, x.get());
  RunModal(groups, [&] {
    // Must be set up before the click: ID_NEW opens the editor modally, so Click returns only
    // after this handler has closed it.
    ovtest::WhenModal<OVEditGroupDlg>([&](OVEditGroupDlg* editor) {
      dynamic_cast<wxTextCtrl*>(editor->FindWindow(XRCID("text_name")))->SetValue("Late");
      Click(editor, wxID_OK);
    });
    Click(&groups, XRCID("ID_NEW"));
    EXPECT_EQ(groups.GetListView()->GetCount(), 2);
    EXPECT_EQ(groups.GetListView()->GetItemText(1), "Late");
    // The new group is also selected, so a following action applies to it.
    EXPECT_EQ(groups.GetList()->GetSelection(), 1);
  });
  EXPECT_TRUE(x->IsModified());
}

}  // namespace
