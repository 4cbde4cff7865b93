// The stimulus-list editor and manager: typed text lists as a new user makes them, the panel of
// every list type, refusals (digital-output codes, unknown types, locked experiments), tags on
// items, and the file panel's additions, duplicates, imports and preview.
#include "EditFileStimlist.h"
#include "BlackPng.h"
#include "DeletionQuestion.h"
#include "DeletionQuestionAnswer.h"
#include "EditTextBasedList.h"
#include "InitDialogCount.h"
#include "OVEditStimListDlg.h"
#include "OVCore/OVDeletionMgr.h"
#include "OVManageAllStimListsDlg.h"
#include "OVPlugIn.h"
#include "OVSimpleListView.h"
#include "SublistPanel.h"
#include "OrvaneSDK/OVSdkPicturePreviewControl.h"
#include "Screenshot.h"
#include "TavrelChoiceBookWithHiddenCtrl.h"
#include "WhenModal.h"
#include "WindowModalSheet.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"
#include "wxAlert.h"

#include <gtest/gtest.h>

#include "ControlEvents.h"
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/generic/msgdlgg.h>
#include <wx/image.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <sys/resource.h>
#include <fstream>
#include <functional>
#include <memory>

// Last: it brings in X11, whose macros clash with names in the headers above.
#include "FileDialogDriving.h"

using namespace Orvane;

WX_TEST_ENVIRONMENT_GUI();

namespace {

std::vector<wxString> Labels(const OVStimList& list) {
  std::vector<wxString> out;
  for (const auto& i : list.m_items) out.push_back(i.m_label);
  return out;
}

class StimListEditor : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    wxInitAllImageHandlers();
    wxDialogPersistentPosition::UsePersistence(false);
    // Every editor here offers the Sublists page (read once per process).
    setenv("TAVREL_BETA_STIMLIST_TESTING", "1", 1);
    OVPlugIn::LocateAll(nullptr);
  }
  static void TearDownTestSuite() { OVPlugIn::DeleteAllObjects(); }

  void SetUp() override {
    m_oldLog = wxLog::SetActiveTarget(m_log = new ovtest::CaptureLog);
    frame = new wxFrame(nullptr, wxID_ANY, "experiment", wxPoint(20, 20), wxSize(300, 200));
    view = new OVSimpleListView(frame, wxID_ANY);
    view->InitColumns();
    frame->Show();
    EditFileStimlist::SetDuplicatesPrompt([this](wxWindow*, const wxString& text) {
      questions.push_back(text);
      return answerYes;
    });
  }
  void TearDown() override {
    EditFileStimlist::SetFilesPrompt(nullptr);
    EditFileStimlist::SetFolderPrompt(nullptr);
    EditFileStimlist::SetDuplicatesPrompt(nullptr);
    frame->Destroy();
    delete wxLog::SetActiveTarget(m_oldLog);
  }

  // Shows the editor modally as the launcher does and runs act once it is up; act ends it or the
  // editor is cancelled. The editor's result.
  int Run(OVEditStimListDlg& editor, const std::function<void(OVEditStimListDlg&)>& act) {
    editor.InitDialog();
    editor.CallAfter([&] {
      ovtest::PumpUntil([&] { return editor.IsShownOnScreen(); }, 3000);
      ovtest::PumpFor(150);
      act(editor);
      if (editor.IsModal()) editor.EndModal(wxID_CANCEL);
    });
    return editor.ShowModal();
  }
  static void PressOk(OVEditStimListDlg& editor) {
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(editor.FindWindow(wxID_OK));
    editor.GetEventHandler()->ProcessEvent(ok);
  }
  OVStimList* AddList(const wxString& name, int type, std::vector<wxString> items) {
    auto* list = new OVStimList(&x);
    list->SetName(name);
    list->SetListTypeID(type);
    for (const auto& i : items) list->AddItem(i);
    x.AddNewElement(list);
    view->AppendWithData(name, list);
    return list;
  }
  // Names the list and presses OK, as a user finishing it does.
  static void NameAndPressOk(OVEditStimListDlg& editor, const wxString& name) {
    editor.GetNameField()->SetValue(name);
    ovtest::PumpFor(50);
    PressOk(editor);
  }
  // The files of the experiment's only list, in order.
  std::vector<wxString> StoredFiles() {
    std::vector<wxString> files;
    if (OVStimList* list = OnlyList())
      for (const auto& item : list->m_items) files.push_back(list->GetItemFilePath(item));
    return files;
  }
  OVStimList* OnlyList() {
    const OVElementsList* lists = x.GetElementsList(OVStimListType);
    return lists->Size() == 1 ? static_cast<OVStimList*>((*lists)[0]) : nullptr;
  }
  wxString MakePicture(const wxString& name) {
    const wxString path = ovtest::ScratchDir() + "/" + name;
    wxImage image(40, 30);
    image.SetRGB(wxRect(0, 0, 40, 30), 200, 30, 30);
    image.SaveFile(path, wxBITMAP_TYPE_PNG);
    return path;
  }

  // Deletes the manager's first list as a user does, by a click on its row and on Delete, and
  // answers the question with the button labelled `answer`; the question asked, or empty.
  static wxString DeleteFirstListAnswering(OVManageAllStimListsDlg& manager, const wxString& answer) {
    wxWindow* deleteButton = manager.FindWindow(OVManageAllStimListsDlg::ID_DELETE);
    EXPECT_TRUE(deleteButton);
    if (!deleteButton) return wxString();
    wxString asked;
    ovtest::AnswerDeletionQuestion(answer, asked);
    OVSimpleListView* rows = manager.GetListsView();
    wxRect row;
    rows->GetItemRect(0, row);
    wxUIActionSimulator sim;
    const wxPoint at = rows->ClientToScreen(row.GetPosition() + wxPoint(row.width / 4, row.height / 2));
    sim.MouseMove(at);
    sim.MouseClick();
    EXPECT_TRUE(ovtest::PumpUntil([&] { return rows->GetSelection() == 0; }, 3000));
    ovtest::ClickOn(deleteButton);
    ovtest::PumpUntil([&] { return !asked.empty(); }, 3000);
    return asked;
  }
  // Brings the editor's Sublists page to the front by a click on its tab.
  static SublistPanel* ShowSublistsPage(OVEditStimListDlg& editor) {
    SublistPanel* page = editor.GetSublistPanel();
    EXPECT_TRUE(page);
    if (!page || !ovtest::ClickTab(editor.GetNotebook(), page)) return nullptr;
    EXPECT_TRUE(ovtest::PumpUntil([&] { return editor.GetNotebook()->GetCurrentPage() == page; }, 3000));
    return page;
  }
  // "Stims" divided into two sublists, and "Other", which synchronizes its sublists with it.
  OVStimList* AddListsInSynchrony() {
    OVStimList* stims = AddList("Stims", 330, {"a", "b", "c", "d"});
    stims->CreateSublist("First", 0.5);
    stims->CreateSublist("Second", 0.5);
    OVStimList* other = AddList("Other", 330, {"e", "f", "g", "h"});
    EXPECT_TRUE(other->SyncSublistsToGivenStimList(stims));
    return stims;
  }
  // The experiment saved, opened again, and the editor of its list "Other" run on its Sublists
  // page; `act` ends with a click on OK. The reopened experiment.
  std::unique_ptr<OVExperiment> ReopenAndEditOther(const std::function<void(OVEditStimListDlg&, SublistPanel&)>& act) {
    const wxString path = ovtest::ScratchDir() + "/synchrony.ov5";
    wxString problem;
    EXPECT_TRUE(x.SaveToFile(path, problem)) << problem;
    auto back = std::make_unique<OVExperiment>();
    EXPECT_TRUE(back->LoadFromFile(path, problem)) << problem;
    wxRemoveFile(path);
    auto* other = dynamic_cast<OVStimList*>(back->GetElementsList(OVStimListType)->FindElement("Other", nullptr));
    EXPECT_TRUE(other);
    if (!other) return back;
    view->DeleteAllItems();
    view->AppendWithData("Other", other);
    view->SetSelection(0);
    OVEditStimListDlg editor(frame, back.get(), view, false, false, 0);
    const int result = Run(editor, [&](OVEditStimListDlg& e) {
      SublistPanel* page = ShowSublistsPage(e);
      if (!page) return;
      act(e, *page);
      ovtest::ClickOn(e.FindWindow(wxID_OK));
      ovtest::PumpUntil([&] { return !e.IsModal(); }, 3000);
    });
    EXPECT_EQ(result, wxID_OK);
    return back;
  }

  ovtest::CaptureLog* m_log = nullptr;
  wxLog* m_oldLog = nullptr;
  wxFrame* frame = nullptr;
  OVSimpleListView* view = nullptr;
  OVExperiment x;
  std::vector<wxString> questions;
  bool answerYes = false;
};

// A new user's text list: typed lines with a lone dot, counted after a pause without rewriting,
// shown in normal form on leaving the tab, and added to the experiment on OK.
TEST_F(StimListEditor, NewTextListFromTypedPassages) {
  x.Modify(false);
  OVEditStimListDlg editor(frame, &x, view, true, false, 330);
  const int result = Run(editor, [&](OVEditStimListDlg& e) {
    EXPECT_EQ(e.GetTitle(), "Text Stimulus List Editor");
    EXPECT_FALSE(e.FindWindow(wxID_OK)->IsEnabled());
    wxTextCtrl* area = e.GetTextPanel()->GetListItemEntryTextArea_OrElseNull();
    ovtest::ClickOn(e.GetNameField());
    wxUIActionSimulator sim;
    sim.Text("Words");
    ovtest::ClickOn(area);
    for (const char* line : {"a", "b", "."}) {
      sim.Text(line);
      sim.Char(WXK_RETURN);
    }
    sim.Text("c");
    ovtest::PumpFor(700);  // the typing pause
    if (area->GetValue() != "a\nb\n.\nc" || e.GetNameField()->GetValue() != "Words") {
      ADD_FAILURE() << "typed text did not arrive: " << area->GetValue();
      area->SetValue("a\nb\n.\nc");
      e.GetNameField()->SetValue("Words");
      e.UserTypingActivityHasPaused();
      ovtest::PumpFor(100);
    }
    EXPECT_EQ(area->GetValue(), "a\nb\n.\nc");  // a pause never rewrites
    EXPECT_EQ(e.GetTextPanel()->GetItemCountLabel()->GetLabel(), "2 items");
    ovtest::SaveScreenshot(&e, "stimlist-editor-text-typed");
    e.GetNotebook()->SetSelection(1);  // leaving "List Items" shows the normal form
    EXPECT_EQ(area->GetValue(), "a\nb\n.\nc\n.\n");
    EXPECT_EQ(e.GetItemsListView()->GetItemCount(), 2);
    EXPECT_TRUE(e.GetNoTagSetsHelp()->IsShown());
    ovtest::SaveScreenshot(&e, "stimlist-editor-tags-without-tag-sets");
    ASSERT_EQ(e.GetNotebook()->GetPageCount(), 4u);
    EXPECT_EQ(e.GetNotebook()->GetPageText(2), "Sublists");
    e.GetNotebook()->SetSelection(2);
    ovtest::SaveScreenshot(&e, "stimlist-editor-sublists");
    e.GetNotebook()->SetSelection(e.GetNotebook()->GetPageCount() - 1);
    e.GetDescriptionField()->SetValue("Two passages");
    ovtest::SaveScreenshot(&e, "stimlist-editor-description");
    ovtest::PumpFor(100);
    PressOk(e);
  });
  EXPECT_EQ(result, wxID_OK);
  OVStimList* list = OnlyList();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->GetName(), "Words");
  EXPECT_EQ(list->GetNote(), "Two passages");
  EXPECT_EQ(list->GetListTypeID(), 330);
  EXPECT_EQ(Labels(*list), (std::vector<wxString>{"a\nb", "c"}));
  EXPECT_TRUE(x.IsModified());
  ASSERT_EQ(view->GetItemCount(), 1);
  EXPECT_EQ(view->GetItemText(0), "Words");
}

// Each list type gets its panel, book page and caption; new text-typed lists take typed items.
TEST_F(StimListEditor, EveryListTypeOpensOnItsPanel) {
  const struct {
    int type, page;
    const char* caption;
    const char* shot;
  } cases[] = {{300, 0, "Picture ", "stimlist-editor-picture"},
               {311, 0, "Audio ", nullptr},
               {320, 0, "Movie ", nullptr},
               {330, 1, "Text ", nullptr},
               {340, 3, "SPR and RSVP ", "stimlist-editor-spr"},
               {341, 3, "SPR and RSVP ", nullptr},
               {1000, 2, "Digital Output ", "stimlist-editor-digital-output"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    OVEditStimListDlg editor(frame, &x, view, true, false, c.type);
    editor.InitDialog();
    EXPECT_EQ(editor.GetTitle(), wxString(c.caption) + "Stimulus List Editor");
    EXPECT_EQ(editor.GetTypeBook()->GetSelection(), c.page);
    EXPECT_EQ(editor.GetShownPanel()->GetListItemEntryTextArea_OrElseNull() == nullptr, c.page == 0);
    EXPECT_EQ(editor.TheTemp()->GetListTypeID(), c.type);
    if (c.shot) {
      editor.GetNotebook()->SetSelection(0);
      editor.Show();
      ovtest::SaveScreenshot(&editor, c.shot);
      editor.Hide();
    }
  }
}

// The launcher initialises the editor once: the values are loaded once, anything they log is
// logged once.
TEST_F(StimListEditor, TheLauncherInitialisesTheEditorOnce) {
  ovtest::InitDialogCount<OVEditStimListDlg> inits;
  ovtest::WhenModal<OVEditStimListDlg>([](OVEditStimListDlg* e) { e->EndModal(wxID_CANCEL); });
  EXPECT_FALSE(FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditStimListDlg>(
      frame, &x, view, true, false, 330, 0, {}));
  EXPECT_EQ(inits.count, 1);
}

// Refusals: a type without a panel, creation in a locked experiment, a code with a letter; OK in
// a locked experiment changes nothing.
TEST_F(StimListEditor, RefusesWhatItCannotEdit) {
  using Launch = bool (*)(wxWindow*, OVExperiment*, wxWindow*, bool, bool, int, int,
                          boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper>);
  Launch launch = &FriendToElementDialogs::EitherExplainThatCreationIsDisallowed_Or_LaunchDialog<OVEditStimListDlg>;
  EXPECT_FALSE(launch(frame, &x, view, true, false, -1, 0, {}));
  EXPECT_TRUE(m_log->Has("Unable to display stimulus list. Try updating Orvane."));
  OVStimList* broken = AddList("Broken", 999, {"x"});
  view->SetSelection(0);
  m_log->all.clear();
  EXPECT_FALSE(launch(frame, &x, view, false, false, 330, 0, {}));
  EXPECT_TRUE(m_log->Has("Unable to display stimulus list."));
  (void)broken;

  OVStimList* codes = AddList("Codes", 1000, {"1"});
  view->DeselectAllItems();
  view->SetSelection(1);
  {
    OVEditStimListDlg editor(frame, &x, view, false, false, 0);
    Run(editor, [&](OVEditStimListDlg& e) {
      e.GetDigOutPanel()->GetListItemEntryTextArea_OrElseNull()->SetValue("7a");
      PressOk(e);
      EXPECT_TRUE(e.IsModal());
      EXPECT_TRUE(m_log->Has("\"7a\" is invalid as it contains non-numeric characters."));
    });
  }
  EXPECT_EQ(Labels(*codes), std::vector<wxString>{"1"});

  x.SetLockStateMinimal_forUseInPreview(true);
  m_log->all.clear();
  EXPECT_FALSE(launch(frame, &x, view, true, false, 330, 0, {}));
  EXPECT_FALSE(m_log->all.empty());
  OVEditStimListDlg editor(frame, &x, view, false, false, 0);
  EXPECT_EQ(Run(editor,
                [&](OVEditStimListDlg& e) {
                  EXPECT_FALSE(e.GetNameField()->IsEnabled());
                  e.GetNameField()->ChangeValue("Renamed");
                  PressOk(e);
                }),
            wxID_CANCEL);
  EXPECT_EQ(codes->GetName(), "Codes");
}

// Tags chosen for two selected items go to both; a tag of the same set replaces the earlier one.
TEST_F(StimListEditor, TagsGoToEverySelectedItem) {
  auto* set = new OVTagSet(&x);
  set->SetName("Angle");
  set->SetContext(OVTagSet::ContextEventsAndStimLists);
  x.AddNewElement(set);
  OVTag* zero = set->AddTag("0");
  OVTag* ninety = set->AddTag("90");
  OVStimList* list = AddList("Letters", 330, {"a", "b", "c"});
  list->TagListItemWithThisTag(list->m_items[0].m_id, zero->GetElementID());
  view->SetSelection(0);
  OVEditStimListDlg editor(frame, &x, view, false, false, 0);
  EXPECT_EQ(Run(editor,
                [&](OVEditStimListDlg& e) {
                  e.GetNotebook()->SetSelection(1);
                  EXPECT_FALSE(e.GetNoTagSetsHelp()->IsShown());
                  EXPECT_FALSE(e.GetTagsGrid()->IsEnabled());
                  e.GetItemsListView()->SetSelection(0);
                  e.GetItemsListView()->SetSelection(1);
                  ovtest::PumpFor(50);
                  EXPECT_TRUE(e.GetTagsGrid()->IsEnabled());
                  e.GetTagsGrid()->DoGridCellClick(1, 0);  // "90", as a click on it does
                  e.GetTagsGrid()->OnTagChanged(int(set->GetElementID()));
                  ovtest::SaveScreenshot(&e, "stimlist-editor-tags");
                  PressOk(e);
                }),
            wxID_OK);
  for (int k : {0, 1}) EXPECT_EQ(list->m_items[k].m_tagIDs, std::vector<uint32_t>{ninety->GetElementID()}) << k;
  EXPECT_TRUE(list->m_items[2].m_tagIDs.empty());
}

// A list already in the experiment is edited as a copy: its Sublists page still offers the
// experiment's tag sets, shows each sublist's tag ticked, and OK keeps the tags.
TEST_F(StimListEditor, SublistsOfAListInTheExperimentKeepTheirTags) {
  auto* cond = new OVTagSet(&x);
  cond->SetName("cond");
  cond->SetContext(OVTagSet::ContextEventsAndStimLists);
  x.AddNewElement(cond);
  const uint32_t con = cond->AddTag("con")->GetElementID(), inc = cond->AddTag("inc")->GetElementID();
  OVStimList* list = AddList("Stims", 330, {"a", "b", "c", "d"});
  for (unsigned k : {0u, 1u}) {
    list->CreateSublist(k ? "IncSub" : "ConSub", 0.5);
    GuiInfoForSublist info;
    info.m_share = 0.5;
    info.m_tagId = k ? inc : con;
    list->SetSublistInfoForIndex(k, k ? "IncSub" : "ConSub", info);
  }
  view->SetSelection(0);
  OVEditStimListDlg editor(frame, &x, view, false, false, 0);
  const int result = Run(editor, [&](OVEditStimListDlg& e) {
    SublistPanel* page = ShowSublistsPage(e);
    ASSERT_TRUE(page);
    EXPECT_FALSE(m_log->Has("Couldn't locate tag"));
    ASSERT_EQ(page->m_tagChoice->GetCount(), 2u);
    EXPECT_EQ(page->m_tagChoice->GetString(0), "cond : con");
    EXPECT_EQ(page->m_tagChoice->GetString(1), "cond : inc");
    const struct {
      long row;
      const char* tag;
    } rows[] = {{0, "cond : con"}, {1, "cond : inc"}};
    for (const auto& r : rows) {
      SCOPED_TRACE(r.tag);
      wxRect at;
      ASSERT_TRUE(page->m_sublists->GetItemRect(r.row, at));
      wxUIActionSimulator sim;
      sim.MouseMove(page->m_sublists->ClientToScreen(wxPoint(at.x + 10, at.y + at.height / 2)));
      ovtest::PumpFor(30);
      sim.MouseClick();
      ASSERT_TRUE(ovtest::PumpUntil([&] { return page->m_name->GetValue() == (r.row ? "IncSub" : "ConSub"); }, 3000));
      EXPECT_TRUE(page->m_tagCheck->IsEnabled());
      EXPECT_TRUE(page->m_tagCheck->GetValue());
      EXPECT_EQ(page->m_tagChoice->GetStringSelection(), r.tag);
    }
    ovtest::SaveScreenshot(&e, "stimlist-editor-sublist-tags");
    ovtest::ClickOn(e.FindWindow(wxID_OK));
    ovtest::PumpUntil([&] { return !e.IsModal(); }, 3000);
  });
  EXPECT_EQ(result, wxID_OK);
  EXPECT_FALSE(m_log->Has("Couldn't locate tag"));
  const std::vector<GuiInfoForSublist> kept = list->GetAllSublists();
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].m_tagId, con);
  EXPECT_EQ(kept[1].m_tagId, inc);
}

// The file panel: chosen files sorted, duplicates asked about, imports with relative paths, a bad
// import line stopping the import, clearing, moving, the preview.
TEST_F(StimListEditor, FilePanelAddsImportsAndPreviews) {
  const wxString a = MakePicture("a.png"), b = MakePicture("b.png"), c = MakePicture("c.png");
  std::vector<wxString> chosen;
  EditFileStimlist::SetFilesPrompt([&](wxWindow*, const wxString&, const wxString&, int&, std::vector<wxString>& out) {
    out = chosen;
    return !chosen.empty();
  });
  OVEditStimListDlg editor(frame, &x, view, true, false, 300);
  const int result = Run(editor, [&](OVEditStimListDlg& e) {
    EditFileStimlist* panel = e.GetFilePanel();
    e.GetNotebook()->SetSelection(0);
    ASSERT_TRUE(panel->GetPlugIn()) << "the picture plug-in is not installed";
    EXPECT_EQ(panel->GetShowChoice()->GetSelection(), 1);
    EXPECT_EQ(panel->GetShowBook()->GetSelection(), 1);
    chosen = {b, a};
    EXPECT_TRUE(panel->AddFiles());
    EXPECT_EQ(Labels(*e.TheTemp()), (std::vector<wxString>{"a.png", "b.png"}));
    EXPECT_TRUE(questions.empty());

    chosen = {c, a};  // a is there already: No adds only c
    panel->AddFiles();
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0],
              "1 of the files being added are already in this list of stimuli.  Are you sure you want to add them "
              "again?");
    EXPECT_EQ(Labels(*e.TheTemp()), (std::vector<wxString>{"a.png", "b.png", "c.png"}));
    answerYes = true;
    chosen = {a};
    panel->AddFiles();
    EXPECT_EQ(Labels(*e.TheTemp()), (std::vector<wxString>{"a.png", "b.png", "c.png", "a.png"}));
    wxListItem row;
    row.SetId(3);
    row.SetMask(wxLIST_MASK_IMAGE);
    panel->GetListView()->GetItem(row);
    EXPECT_EQ(row.GetImage(), 1);  // duplicate mark

    panel->GetListView()->SetSelection(2);
    ovtest::PumpFor(100);
    EXPECT_TRUE(panel->GetPreview()->HasPicture());
    ovtest::SaveScreenshot(&e, "stimlist-editor-files-preview");
    panel->GetShowChoice()->SetSelection(0);
    wxCommandEvent pick(wxEVT_CHOICE, EditFileStimlist::ID_SHOW);
    panel->GetShowChoice()->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(panel->GetShowBook()->GetSelection(), 0);
    EXPECT_GT(panel->GetPathTree()->GetCount(), 1u);
    ovtest::SaveScreenshot(&e, "stimlist-editor-files-location");

    panel->MoveItemUp(0);  // nothing above the first row
    panel->MoveItemDown(3);
    panel->MoveItemUp(1);
    EXPECT_EQ(Labels(*e.TheTemp()), (std::vector<wxString>{"b.png", "a.png", "c.png", "a.png"}));

    // An import file names its files relative to its own folder; blank lines are skipped.
    wxFileName::Mkdir(ovtest::ScratchDir() + "/lists");
    const wxString good = ovtest::ScratchDir() + "/lists/good.txt";
    std::ofstream(good.fn_str()) << "  ../c.png \n\n" << b.utf8_str().data() << "\n";
    const wxString bad = ovtest::ScratchDir() + "/lists/bad.txt";
    std::ofstream(bad.fn_str()) << "../a.png\nmissing.png\n";
    panel->DeleteItem(EditFileStimlist::kAllItems);
    EXPECT_EQ(e.TheTemp()->GetItemCount(), 0u);
    panel->ImportChosenTextFiles({good});
    EXPECT_EQ(Labels(*e.TheTemp()), (std::vector<wxString>{"c.png", "b.png"}));
    EXPECT_EQ(e.TheTemp()->GetItemFilePath(e.TheTemp()->m_items[0]), c);
    m_log->all.clear();
    panel->ImportChosenTextFiles({bad});
    EXPECT_EQ(e.TheTemp()->GetItemCount(), 2u);
    EXPECT_TRUE(m_log->Has("\"missing.png\" is either not a valid file path or this file does not exist!"));
    const wxString empty = ovtest::ScratchDir() + "/lists/empty.txt";
    std::ofstream(empty.fn_str()).flush();
    m_log->all.clear();
    panel->ImportChosenTextFiles({empty});
    EXPECT_TRUE(m_log->Has("is not a valid text file!"));

    // "Yes" to clearing before an import that is then cancelled keeps the items.
    chosen.clear();
    wxDialog answered(&e, wxID_ANY, "Import From Text File");
    answered.SetReturnCode(1);
    wxWindowModalDialogEvent closed(wxEVT_WINDOW_MODAL_DIALOG_CLOSED, EditFileStimlist::ID_IMPORT_SHEET);
    closed.SetEventObject(&answered);
    panel->OnModalSheetClosed(closed);
    EXPECT_EQ(e.TheTemp()->GetItemCount(), 2u);
    chosen = {good};
    panel->OnModalSheetClosed(closed);
    EXPECT_EQ(Labels(*e.TheTemp()), (std::vector<wxString>{"c.png", "b.png"}));

    wxCommandEvent clear(wxEVT_BUTTON, EditFileStimlist::ID_EXTRA);
    clear.SetInt(panel->ClearId());
    panel->GetEventHandler()->ProcessEvent(clear);
    EXPECT_EQ(e.TheTemp()->GetItemCount(), 0u);
    EXPECT_EQ(panel->GetPathTree()->GetCount(), 0u);
    EXPECT_FALSE(panel->GetPreview()->HasPicture());
    chosen = {a, b};
    panel->AddFiles();
    NameAndPressOk(e, "Faces");
  });
  EXPECT_EQ(result, wxID_OK);
  ASSERT_TRUE(OnlyList());
  EXPECT_EQ(OnlyList()->GetListTypeID(), 300);
  EXPECT_EQ(StoredFiles(), (std::vector<wxString>{a, b}));
}

namespace {
long PeakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}
}  // namespace

// A PNG of 16384 x 16384 pixels (800 kB) would take 800 MB decoded, more than a picture may take:
// the preview leaves it empty without decoding it.
TEST_F(StimListEditor, APictureLargerThanThePictureBudgetIsNotDecodedForThePreview) {
  const wxString a = MakePicture("a.png"), huge = ovtest::ScratchDir() + "/huge.png";
  std::ofstream(huge.fn_str(), std::ios::binary) << ovtest::BlackPng(16384, 16384, true);
  EditFileStimlist::SetFilesPrompt([&](wxWindow*, const wxString&, const wxString&, int&, std::vector<wxString>& out) {
    out = {a, huge};
    return true;
  });
  OVEditStimListDlg editor(frame, &x, view, true, false, 300);
  Run(editor, [&](OVEditStimListDlg& e) {
    EditFileStimlist* panel = e.GetFilePanel();
    e.GetNotebook()->SetSelection(0);
    ASSERT_TRUE(panel->AddFiles());
    panel->GetListView()->SetSelection(0);
    ovtest::PumpFor(100);
    ASSERT_TRUE(panel->GetPreview()->HasPicture());
    const long before = PeakResidentKb();
    panel->GetListView()->SetSelection(1);
    ovtest::PumpFor(100);
    EXPECT_FALSE(panel->GetPreview()->HasPicture());
    EXPECT_LT(PeakResidentKb() - before, 256 * 1024) << "kB more at the peak";
  });
}

namespace {
// A click where the window is on the screen, as the mouse gives it.
void ClickOnScreen(wxWindow* window) {
  wxUIActionSimulator mouse;
  mouse.MouseMove(window->GetScreenRect().GetPosition() + window->GetSize() / 2);
  ovtest::PumpFor(50);
  mouse.MouseClick();
}

using ovtest::ButtonLabelled;
}  // namespace

// A new user's picture list through the real file dialogs: New clicked and a picture's path
// typed into GTK's chooser; the same picture again asks about the duplicate; an import whose
// clearing question is answered "Yes" empties nothing while its file dialog is cancelled, and
// replaces the items once a list of files is chosen (a relative name, no final line break).
TEST_F(StimListEditor, PictureFilesAndImportsComeThroughTheRealFileDialog) {
  const wxString a = MakePicture("real-a.png"), b = MakePicture("real-b.png");
  wxFileName::Mkdir(ovtest::ScratchDir() + "/real-lists");
  const wxString names = ovtest::ScratchDir() + "/real-lists/faces.txt";
  std::ofstream(names.fn_str()) << "../real-b.png";
  OVEditStimListDlg editor(frame, &x, view, true, false, 300);
  const int result = Run(editor, [&](OVEditStimListDlg& e) {
    EditFileStimlist* panel = e.GetFilePanel();
    e.GetNotebook()->SetSelection(0);
    ovtest::PumpFor(100);
    const auto answerWith = [](const wxString& path, bool& answered) {
      answered = false;
      ovtest::AnswerFileDialog(std::string(path.utf8_str()), [&answered, path](ovtest::FileDialogOutcome outcome) {
        EXPECT_EQ(outcome, ovtest::FileDialogOutcome::Answered) << path;
        answered = true;
      });
    };
    bool answered = false;
    answerWith(a, answered);
    ClickOnScreen(panel->FindWindow(EditFileStimlist::ID_NEW));
    ASSERT_TRUE(ovtest::PumpUntil([&] { return answered; }, 30000));
    ovtest::PumpFor(100);
    EXPECT_EQ(Labels(*e.TheTemp()), std::vector<wxString>{"real-a.png"});
    EXPECT_EQ(e.TheTemp()->GetItemFilePath(e.TheTemp()->m_items[0]), a);
    EXPECT_TRUE(ovtest::PumpUntil([&] { return panel->GetItemCountLabel()->GetLabel() == "1 items"; }, 3000))
        << "the count follows: " << panel->GetItemCountLabel()->GetLabel();

    answerWith(a, answered);
    ClickOnScreen(panel->FindWindow(EditFileStimlist::ID_NEW));
    ASSERT_TRUE(ovtest::PumpUntil([&] { return answered; }, 30000));
    ovtest::PumpFor(100);
    EXPECT_EQ(questions.size(), 1u) << "the duplicate is asked about";
    EXPECT_EQ(Labels(*e.TheTemp()), std::vector<wxString>{"real-a.png"}) << "No adds nothing";

    // The menu beside the count hands over "Import..." as its item.
    const auto import = [&](const char* clear, const wxString& path) {
      answerWith(path, answered);
      wxCommandEvent pick(wxEVT_BUTTON, EditFileStimlist::ID_EXTRA);
      pick.SetInt(panel->ImportId());
      panel->GetEventHandler()->ProcessEvent(pick);
      wxAlert* alert = nullptr;
      ovtest::PumpUntil(
          [&] {
            for (wxWindow* child : e.GetChildren())
              if (auto* open = dynamic_cast<wxAlert*>(child); open && Tavrel::IsOpenAsSheet(open)) alert = open;
            return alert && alert->IsShownOnScreen();
          },
          5000);
      ASSERT_TRUE(alert) << "the clearing question";
      ovtest::PumpFor(100);
      ClickOnScreen(ButtonLabelled(alert, clear));
      ASSERT_TRUE(ovtest::PumpUntil([&] { return answered; }, 30000));
      ovtest::PumpFor(100);
    };
    import("Yes", "");  // Escape in the file dialog
    EXPECT_EQ(Labels(*e.TheTemp()), std::vector<wxString>{"real-a.png"}) << "nothing chosen: nothing cleared";
    import("Yes", names);
    EXPECT_EQ(Labels(*e.TheTemp()), std::vector<wxString>{"real-b.png"});
    ASSERT_EQ(e.TheTemp()->GetItemCount(), 1u);
    EXPECT_EQ(e.TheTemp()->GetItemFilePath(e.TheTemp()->m_items[0]), b) << "stored absolute and normalised";
    ovtest::SaveScreenshot(&e, "stimlist-editor-files-imported");
    NameAndPressOk(e, "Faces");
  });
  EXPECT_EQ(result, wxID_OK);
  EXPECT_EQ(StoredFiles(), std::vector<wxString>{b});
}

// The manager: rows for every list (unknown types marked and refused), creation refused in a
// locked experiment, deletion marking the experiment.
TEST_F(StimListEditor, ManagerListsRefusesAndDeletes) {
  AddList("Words", 330, {"a"});
  AddList("Broken", 999, {"x"});
  x.Modify(false);
  OVManageAllStimListsDlg manager(frame, &x);
  manager.FillStimlistList();
  ASSERT_EQ(manager.GetListsView()->GetItemCount(), 2);
  EXPECT_EQ(manager.GetListsView()->GetItemText(1), "##~ERROR~## Broken");
  const std::pair<int, int> menu[] = {{17014, -1},  {17015, 311}, {17016, 1000}, {17017, 320},
                                      {17018, 300}, {17019, 340}, {17020, 330},  {17021, -1}};
  for (auto [item, type] : menu) EXPECT_EQ(OVManageAllStimListsDlg::ListTypeOfMenuItem(item), type) << item;

  manager.GetListsView()->SetSelection(1);
  EXPECT_FALSE(manager.EditItem(1, -1));
  EXPECT_TRUE(m_log->Has("Unable to display stimulus list. Try updating Orvane."));
  m_log->all.clear();
  EXPECT_FALSE(manager.EditItem(-1, 17014));  // the heading makes no list
  EXPECT_TRUE(m_log->Has("Unable to display stimulus list."));
  EXPECT_FALSE(x.IsModified());

  manager.Show();
  manager.GetListsView()->DeselectAllItems();
  manager.GetListsView()->SetSelection(0);
  ovtest::SaveScreenshot(&manager, "stimlist-manager");
  manager.DeleteItem(1);
  EXPECT_TRUE(x.IsModified());
  EXPECT_EQ(manager.GetListsView()->GetItemCount(), 1);
  EXPECT_EQ(x.GetElementsList(OVStimListType)->Size(), 1u);
  EXPECT_EQ(manager.GetListsView()->GetSelection(), 0);
  manager.Hide();

  x.SetLockStateMinimal_forUseInPreview(true);
  m_log->all.clear();
  EXPECT_FALSE(manager.EditItem(-1, 17020));
  EXPECT_FALSE(m_log->all.empty());
}

// A list that events present goes only after a question naming them, answered by clicks on the
// row, the delete button and the question's buttons; Cancel keeps the list and the events' use of it.
TEST_F(StimListEditor, DeletingAListThatEventsPresentAsksNamingThem) {
  OVStimList* words = AddList("Words", 330, {"a", "b"});
  std::vector<OVEvent*> events;
  for (const char* name : {"Show word", "Probe"}) {
    auto* event = new OVEvent(&x);
    event->SetName(name);
    x.AddNewElement(event);
    event->SetStimListID(words->GetElementID());
    events.push_back(event);
  }
  InstallDeletionQuestion();
  OVManageAllStimListsDlg manager(frame, &x);
  manager.FillStimlistList();
  manager.Show();
  ASSERT_TRUE(ovtest::PumpUntil([&] { return manager.IsShownOnScreen(); }, 5000));

  auto deleteAnswering = [&](const wxString& answer) { return DeleteFirstListAnswering(manager, answer); };

  const wxString asked = deleteAnswering("Cancel");
  ASSERT_FALSE(asked.empty()) << "the list went without a question";
  EXPECT_TRUE(asked.StartsWith("The stimulus list \"Words\" is used by 2 events (\"Show word\", \"Probe\").")) << asked;
  EXPECT_NE(asked.Find("The events \"Show word\", \"Probe\" will then have no stimulus file; runs stop at them until "
                       "they are changed."),
            wxNOT_FOUND)
      << asked;
  EXPECT_EQ(x.GetElementsList(OVStimListType)->Size(), 1u);
  EXPECT_EQ(events[1]->GetStimListID(), words->GetElementID());

  EXPECT_NE(deleteAnswering("Continue"), "");
  EXPECT_TRUE(ovtest::PumpUntil([&] { return x.GetElementsList(OVStimListType)->Size() == 0u; }, 3000));
  EXPECT_FALSE(events[0]->IsListEvent() || events[1]->IsListEvent());
  EXPECT_EQ(manager.GetListsView()->GetItemCount(), 0);
  manager.Hide();
  OVDeletionMgr::SetConfirmer(nullptr);
}

// "Other" synchronizes its sublists with "Stims". Deleting "Stims" in the manager by clicks asks
// naming "Other" and ends the synchronization: saved and opened again, "Other" keeps its sublists
// as its own, and its Sublists page lets them be divided again.
TEST_F(StimListEditor, DeletingAListOthersSynchronizeWithNamesThemAndEndsTheSynchronization) {
  AddListsInSynchrony();
  InstallDeletionQuestion();
  OVManageAllStimListsDlg manager(frame, &x);
  manager.FillStimlistList();
  manager.Show();
  ASSERT_TRUE(ovtest::PumpUntil([&] { return manager.IsShownOnScreen(); }, 5000));
  ASSERT_EQ(manager.GetListsView()->GetItemText(0), "Stims");
  EXPECT_EQ(DeleteFirstListAnswering(manager, "Continue"),
            "The stimulus list \"Other\" synchronizes its sublists with it; the synchronization will end and it will "
            "keep the sublists it has.\n\nDo you want to continue?");
  EXPECT_TRUE(ovtest::PumpUntil([&] { return x.GetElementsList(OVStimListType)->Size() == 1u; }, 3000));
  manager.Hide();
  OVDeletionMgr::SetConfirmer(nullptr);

  std::unique_ptr<OVExperiment> back = ReopenAndEditOther([](OVEditStimListDlg&, SublistPanel& page) {
    EXPECT_FALSE(page.m_syncCheck->GetValue());
    EXPECT_TRUE(page.m_divideCheck->IsEnabled() && page.m_countChoice->IsEnabled());
    EXPECT_TRUE(page.m_divideCheck->GetValue());
    EXPECT_EQ(page.m_sublists->GetItemCount(), 2);
  });
  const auto* other = back->GetElementAt<OVStimList>(0);
  EXPECT_EQ(other->GetSyncWardenID(), 0u) << "the saved file keeps the deleted list's id";
  EXPECT_EQ(other->GetAllSublists().size(), 2u);
}

// A file in which "Other" still synchronizes with a list the file no longer has (as older
// versions left it): its Sublists page shows the box ticked and lets a click untick it, after
// which the division controls work and OK stores the list as its own.
TEST_F(StimListEditor, AListSynchronizedWithOneTheFileLacksCanBeUnticked) {
  OVStimList* stims = AddListsInSynchrony();
  x.GetElementsList(OVStimListType)->DeleteElement(stims);  // without purging the link
  std::unique_ptr<OVExperiment> back = ReopenAndEditOther([](OVEditStimListDlg& e, SublistPanel& page) {
    EXPECT_TRUE(page.m_syncCheck->GetValue());
    EXPECT_TRUE(page.m_syncCheck->IsEnabled()) << "the box can never be unticked";
    EXPECT_FALSE(page.m_divideCheck->IsEnabled());
    ovtest::SaveScreenshot(&e, "stimlist-editor-sublists-missing-synchronized-list");
    ovtest::ClickOn(page.m_syncCheck);
    ASSERT_TRUE(ovtest::PumpUntil([&] { return !page.m_syncCheck->GetValue(); }, 3000));
    EXPECT_FALSE(page.m_syncCheck->IsEnabled()) << "no other list to synchronize with";
    EXPECT_TRUE(page.m_divideCheck->IsEnabled() && page.m_countChoice->IsEnabled() &&
                page.m_randomization->IsEnabled());
    EXPECT_EQ(page.m_sublists->GetItemCount(), 2);
  });
  const auto* other = back->GetElementAt<OVStimList>(0);
  EXPECT_EQ(other->GetSyncWardenID(), 0u);
  EXPECT_EQ(other->GetAllSublists().size(), 2u);
}

}  // namespace
