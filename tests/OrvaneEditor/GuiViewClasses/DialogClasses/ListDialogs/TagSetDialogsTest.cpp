// The tag-set manager and editor: tags tidied when shown, a new set getting its first tag,
// blank and last tags refused, a declined deletion keeping the set as it was, and every change
// marking the experiment modified.
#include "ListDialogsFixture.h"
#include "OVCore/OVDeletionMgr.h"
#include "OVTagSetDialogs.h"
#include "WxTestScratch.h"

#include <wx/textdlg.h>

using namespace Orvane;

namespace {

using TagSets = ovtest::ListDialogs;

// Answers the next text prompt: with text, or cancels it when text is null.
void AnswerNextPrompt(wxWindow*, const char* text) {
  // Arrange this before the click that opens the prompt, since that click does not return until
  // the prompt ends. The pointer is captured, not the characters, so pass a string literal or
  // something else that outlives the prompt.
  ovtest::WhenModal<wxTextEntryDialog>([text](wxTextEntryDialog* prompt) {
    if (text) prompt->SetValue(text);
    prompt->EndModal(text ? wxID_OK : wxID_CANCEL);
  });
}

// Tags go in exactly as given, blanks included, so a test can start from untidy ones. Callers
// clear the modified mark afterwards, so that later checks see only what the dialog changed.
OVTagSet* AddTagSet(OVExperiment* x, const char* name, std::vector<const char*> tags) {
  auto* set = new OVTagSet(x);
  set->SetName(name);
  x->AddNewElement(set);
  for (const char* tag : tags) set->AddTag(tag, -1);
  return set;
}

// Comparing the whole vector checks the texts, their order and the row count at once.
std::vector<wxString> ListRows(OVSimpleListView* list) {
  std::vector<wxString> rows;
  for (int i = 0; i < list->GetCount(); ++i) rows.push_back(list->GetItemText(i));
  return rows;
}

TEST_F(TagSets, TagsAreTidiedWhenShownAndTheTidyingIsSaved) {
  // One tag for each case: blanks at the end are cut ("red  " becomes "red"), a tag of blanks only
  // becomes "(empty)", and blanks at the front stay ("  blue").
  AddTagSet(x.get(), "Colour", {"red  ", "   ", "  blue"});
  x->Modify(false);
  OVManageAllTagSetsDlg manager(frame, x.get());
  RunModal(manager, [&] {
    EXPECT_EQ(ListRows(manager.GetValuesList()), (std::vector<wxString>{"red", "(empty)", "  blue"}));
    ovtest::SaveScreenshot(&manager, "tag_set_manager");
    EXPECT_FALSE(Enabled(&manager, "ID_VAL_EDIT")) << "no tag selected";
    manager.GetValuesList()->SetSelection(0);
    // The buttons follow the selection in the idle pass, so their state is read only after it.
    Idle(&manager);
    EXPECT_TRUE(Enabled(&manager, "ID_VAL_DELETE"));
    // Deselecting the set empties the tags list and turns "New" for tags off.
    manager.GetListView()->Select(0, false);
    Idle(&manager);
    EXPECT_EQ(manager.GetValuesList()->GetCount(), 0);
    EXPECT_FALSE(Enabled(&manager, "ID_VAL_NEW"));
  });
  const OVTagSet* set = x->GetElementAt<OVTagSet>(0);
  // Index 1 is the tag that began as three blanks. This looks at the stored tag, so a tidied list
  // row alone would not pass.
  EXPECT_EQ(set->GetCollectionOfUsedTags_deprecated().GetElementPtr(1)->GetName(), "(empty)");
  EXPECT_TRUE(x->IsModified()) << "renamed tags must be saved";
}

TEST_F(TagSets, TagsAreAddedRenamedAndTheLastOneKept) {
  AddTagSet(x.get(), "Colour", {"red", "green"});
  x->Modify(false);
  ovtest::CaptureLog* log = m_log;
  OVManageAllTagSetsDlg manager(frame, x.get());
  RunModal(manager, [&] {
    // Three blanks are not an empty string, yet they are refused: the message goes to the log and
    // the experiment stays unmodified.
    AnswerNextPrompt(&manager, "   ");
    Click(&manager, XRCID("ID_VAL_NEW"));
    EXPECT_TRUE(log->Has("Sorry, a tag must have characters other than spaces in it."));
    EXPECT_FALSE(x->IsModified());
    AnswerNextPrompt(&manager, "blue");
    Click(&manager, XRCID("ID_VAL_NEW"));
    EXPECT_EQ(ListRows(manager.GetValuesList()), (std::vector<wxString>{"red", "green", "blue"}));
    EXPECT_TRUE(x->IsModified()) << "an added tag is a change to save";

    manager.GetValuesList()->SetSelection(0);
    AnswerNextPrompt(&manager, "crimson");
    Click(&manager, XRCID("ID_VAL_EDIT"));
    EXPECT_EQ(ListRows(manager.GetValuesList()), (std::vector<wxString>{"crimson", "green", "blue"}));

    // The rows move up after each deletion, so row 0 is selected anew: first "crimson" goes, then
    // "green", which leaves "blue".
    for (int i = 0; i < 2; ++i) {
      manager.GetValuesList()->SetSelection(0);
      Click(&manager, XRCID("ID_VAL_DELETE"));
    }
    EXPECT_EQ(ListRows(manager.GetValuesList()), (std::vector<wxString>{"blue"}));
    manager.GetValuesList()->SetSelection(0);
    Click(&manager, XRCID("ID_VAL_DELETE"));
    EXPECT_TRUE(log->Has("Sorry, each tag set must contain at least one tag."));
    EXPECT_EQ(ListRows(manager.GetValuesList()), (std::vector<wxString>{"blue"}));
  });
}

TEST_F(TagSets, NewSetGetsItsFirstTagEvenWhenThePromptIsCancelled) {
  x->Modify(false);
  OVManageAllTagSetsDlg manager(frame, x.get());
  RunModal(manager, [&] {
    // The answers are nested in the order the windows open: "New" brings up the editor, and its OK
    // brings up the name prompt. Each answer must be in place before the click that needs it.
    ovtest::WhenModal<OVEditTagSetDlg>([&](OVEditTagSetDlg* editor) {
      ovtest::SaveScreenshot(editor, "tag_set_editor");
      dynamic_cast<wxTextCtrl*>(editor->FindWindow(XRCID("text_name")))->SetValue("Congruence");
      dynamic_cast<wxRadioButton*>(editor->FindWindow(XRCID("radio_attach_to_event")))->SetValue(true);
      AnswerNextPrompt(&manager, nullptr);  // the first tag's name prompt comes next
      Click(editor, wxID_OK);
    });
    Click(&manager, XRCID("ID_NEW"));
    Idle(&manager);
    EXPECT_EQ(ListRows(manager.GetListView()), (std::vector<wxString>{"Congruence"}));
    // The cancelled prompt does not undo the new set; its tag gets the name "Tag 1" instead.
    EXPECT_EQ(ListRows(manager.GetValuesList()), (std::vector<wxString>{"Tag 1"}));
  });
  // This must hold before element 0 is fetched below, so it is an assertion that ends the test.
  ASSERT_EQ(x->GetElementsList(OVTagSetType)->Size(), 1u);
  const OVTagSet* set = x->GetElementAt<OVTagSet>(0);
  EXPECT_EQ(set->GetContext(), OVTagSet::ContextEventsAndStimLists);
  EXPECT_EQ(set->GetNumberOfUsedTags(), 1u);
  EXPECT_TRUE(x->IsModified());
}

TEST_F(TagSets, DeclinedDeletionKeepsTheSetAndItsFlag) {
  OVTagSet* kept = AddTagSet(x.get(), "Kept", {"a"});
  // Set to false so that the last checks can tell whether the declined deletion altered the flag.
  kept->SetDeleteTagsFlag(false);
  AddTagSet(x.get(), "Gone", {"b"});
  // A trial tagged with "a" makes the deletion of its set a question.
  auto* trial = new OVTrial(x.get());
  x->AddNewElement(trial);
  // The trial gets the very tag object held by "Kept", not another tag with the same name.
  trial->GetUsedTags().AddChildElement(kept->GetCollectionOfUsedTags_deprecated().GetElementPtr(0), 0);
  bool asked = false;
  // The first question (about "Kept") is declined, any later one agreed to.
  OVDeletionMgr::SetConfirmer([&](wxWindow*, const wxString&) {
    // Takes the old value of asked before it is set, so the first call returns false and later
    // calls return true.
    const bool agree = asked;
    asked = true;
    return agree;
  });
  x->Modify(false);
  OVManageAllTagSetsDlg manager(frame, x.get());
  RunModal(manager, [&] {
    Click(&manager, XRCID("ID_DELETE"));  // row 0, "Kept": declined
    EXPECT_EQ(ListRows(manager.GetListView()), (std::vector<wxString>{"Kept", "Gone"}));
    manager.GetList()->SetSelection(1);
    Click(&manager, XRCID("ID_DELETE"));
    EXPECT_EQ(ListRows(manager.GetListView()), (std::vector<wxString>{"Kept"}));
    EXPECT_EQ(ListRows(manager.GetValuesList()), (std::vector<wxString>{"a"})) << "the set that took the place shows";
  });
  // The confirmer is set through a static call and refers to the local variable asked, so it must
  // be removed before this test returns.
  OVDeletionMgr::SetConfirmer(nullptr);
  EXPECT_TRUE(asked);
  EXPECT_FALSE(kept->GetDeleteTagsFlag()) << "a declined deletion must not change the set";
  // The change comes from deleting "Gone", as the modified mark was cleared after the setup.
  EXPECT_TRUE(x->IsModified());
}

}  // namespace
