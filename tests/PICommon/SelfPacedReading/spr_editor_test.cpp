// The self-paced-reading page in a test page host: importing text files, the preview button,
// and the "Segment Settings" page of the settings dialog writing into the event.
#include <gtest/gtest.h>

#include "SPREditorPage.h"
#include "SelfPacedReading.h"
#include "TestPageHost.h"
#include "WindowScreenshot.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"
#include "LogCapture.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/ffile.h>
#include <wx/frame.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/xrc/xmlres.h>

WX_TEST_ENVIRONMENT_GUI();

using namespace OrvaneSDK;

namespace {

// Binary mode keeps line feeds as given on every platform. The length comes from strlen, so the
// content cannot hold a zero byte. The file is closed when f goes out of scope, before the caller
// opens the path.
wxString WriteFile(const char* name, const char* bytes) {
  const wxString path = ovtest::ScratchDir() + "/" + name;
  wxFFile f(path, "wb");
  f.Write(bytes, strlen(bytes));
  return path;
}

class Page : public ::testing::Test {
 protected:
  // The order matters: the panel needs its frame, the host needs the panel, the page needs the
  // host, and the page is set up before it is given values. A failed ASSERT leaves SetUp at once,
  // so no later step runs on a null pointer.
  void SetUp() override {
    frame = new wxFrame(nullptr, wxID_ANY, "Event editor", wxDefaultPosition, wxSize(640, 420));
    panel = dynamic_cast<EventPagePanelSPRnRSVP*>(plugin.FactoryFunction_GetNewEventPluginConfigPanel(frame));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GetId(), 10000);
    host.reset(new ovtest::TestPageHost(panel, true));
    page.reset(dynamic_cast<SPREditorPage*>(plugin.CreatePropertyPage(host.get())));
    ASSERT_TRUE(page);
    event.reset(dynamic_cast<SPREventObject*>(plugin.CreateNewEventObject()));
    PageData data;
    // The page receives a bare pointer; the fixture keeps ownership of the event, and tests read
    // it to see what the page wrote.
    data.m_pEvent = event.get();
    page->SetupPage(data);
    page->SetPageValues(data);
    frame->Show();
  }
  void TearDown() override {
    // The page is cleaned up while its controls still exist, since destroying the frame takes the
    // panel with it.
    page->CleanUpPage();
    frame->Destroy();
  }
  // Declared first and therefore destroyed last, after the page and the event it created.
  SelfPacedReading plugin;
  wxFrame* frame = nullptr;
  EventPagePanelSPRnRSVP* panel = nullptr;
  std::unique_ptr<ovtest::TestPageHost> host;
  std::unique_ptr<SPREditorPage> page;
  std::unique_ptr<SPREventObject> event;
};

// First here, while no settings dialog has been opened yet: the editor's own layouts, of an older
// format version, are in the global resources, and the first dialog opens without a word about
// versions, its segment page whole.
TEST_F(Page, FirstSettingsBesideTheEditorsOwnLayoutsSayNothingAboutVersions) {
  // The handler is added only if none serves memory paths yet, because handlers are global to the
  // process and AddHandler takes ownership.
  if (!wxFileSystem::HasHandlerForPath("memory:editor-own.xrc")) wxFileSystem::AddHandler(new wxMemoryFSHandler);
  wxMemoryFSHandler::AddFile("editor-own.xrc", R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.3.0.1">
  <object class="wxPanel" name="editor_own"><style>wxTAB_TRAVERSAL</style></object>
</resource>)");
  wxXmlResource::Get()->InitAllHandlers();
  ASSERT_TRUE(wxXmlResource::Get()->Load("memory:editor-own.xrc"));
  {
    // Capturing starts after the test's own load, so the text checked below comes from the dialog
    // alone.
    ovtest::LogCapture log;
    SPRTextSettings dlg(nullptr, host.get(), event.get(), nullptr);
    EXPECT_TRUE(dlg.GetSegmentPage()->IsLoaded());
    EXPECT_TRUE(dlg.GetSegmentPage()->Control<wxChoice>("ID_SPR_CUMULATIVE"));
    EXPECT_EQ(log.text, "");
  }
  // The resources and the memory file are global, so both are taken out again for the tests that
  // follow.
  wxXmlResource::Get()->Unload("memory:editor-own.xrc");
  wxMemoryFSHandler::RemoveFile("editor-own.xrc");
}

TEST_F(Page, ImportWritesTheFilesNonEmptyLinesAtTheInsertionPoint) {
  EXPECT_EQ(panel->m_pTextSource->GetString(0), "Text That I Enter Below");
  EXPECT_FALSE(panel->m_pPreview->IsEnabled()) << "nothing to preview yet";
  wxTextCtrl* text = panel->GetTextCtrl();
  // ChangeValue sends no text event. The brackets mark both sides of the insertion point, so text
  // landing anywhere else would show.
  text->ChangeValue("[]");
  text->SetInsertionPoint(1);
  // The empty middle line and the final line feed are dropped: "A\n\nB\n" arrives as "A\nB".
  page->GetHandler()->ImportTextFile(WriteFile("ab.txt", "A\n\nB\n"));
  EXPECT_EQ(text->GetValue(), "[A\nB]");
  EXPECT_EQ(event->GetText(), "[A\nB]");
  EXPECT_TRUE(panel->m_pPreview->IsEnabled());
  // A selection is replaced, nothing else.
  text->SetSelection(1, 4);
  // The selection from 1 to 4 covers the three characters "A\nB", so both brackets survive.
  page->GetHandler()->ImportTextFile(WriteFile("c.txt", "C"));
  EXPECT_EQ(text->GetValue(), "[C]");
  ovtest::SaveWindowScreenshot(frame, "spr-page.png");

  // The previous target is put back before the checks. SetActiveTarget does not delete the log it
  // replaces, so the test deletes its own at the end.
  ovtest::CaptureLog* log = new ovtest::CaptureLog;
  wxLog* old = wxLog::SetActiveTarget(log);
  // A file that does not exist and a file without content fail with different messages, and
  // neither may touch the text already there.
  page->GetHandler()->ImportTextFile(ovtest::ScratchDir() + "/missing.txt");
  page->GetHandler()->ImportTextFile(WriteFile("empty.txt", ""));
  wxLog::SetActiveTarget(old);
  EXPECT_TRUE(log->Has("An error occurred attempting to open the file."));
  EXPECT_TRUE(log->Has("This does not appear to be a text file."));
  EXPECT_EQ(text->GetValue(), "[C]");
  delete log;

  // The page hands its text over, and the preview button asks the host for a preview.
  text->ChangeValue("one\\two");
  // A second event receives the values, so the text cannot simply be what the fixture's event
  // already held.
  SPREventObject taken;
  EXPECT_TRUE(page->GetPageValues(taken));
  EXPECT_EQ(taken.GetText(), "one\\two");
  // ProcessEvent handles the click before it returns, without a running event loop. The event
  // carries the button's ID so that handlers bound to that ID find it.
  wxCommandEvent click(wxEVT_BUTTON, EventPagePanelSPRnRSVP::ID_PREVIEW);
  panel->m_pPreview->GetEventHandler()->ProcessEvent(click);
  EXPECT_EQ(host->previews, 1);
  EXPECT_EQ(event->GetText(), "one\\two");
}

TEST_F(Page, SegmentSettingsWriteDrawMethodPlaceholderDelimitersAndReplaceFlag) {
  struct {
    int method;
    const char* placeholder;
    const char* delimiters;
    bool replace;
    wchar_t expectPlaceholder;
  } cases[] = {{0, "ab", "|/", false, L'a'}, {1, " ", "\\", true, 0}, {1, "", "", true, 0}};
  for (const auto& c : cases) {
    SPRTextSettings dlg(nullptr, host.get(), event.get(), nullptr);
    ASSERT_EQ(dlg.GetNotebook()->GetPageCount(), 2u);
    EXPECT_EQ(dlg.GetNotebook()->GetPageText(1), "Segment Settings");
    SPRSettingsPanel* seg = dlg.GetSegmentPage();
    ASSERT_TRUE(seg->IsLoaded());
    // The list index is used directly as the draw method, so the order of the choices has to match
    // the values of SPRDrawMethod.
    seg->Control<wxChoice>("ID_SPR_CUMULATIVE")->SetSelection(c.method);
    seg->Control<wxTextCtrl>("ID_SPR_PREVIEW_CHAR")->ChangeValue(c.placeholder);
    seg->Control<wxTextCtrl>("ID_SPR_BLOCK_DELIMS")->ChangeValue(c.delimiters);
    seg->Control<wxCheckBox>("ID_SPR_DELIM_SPACE")->SetValue(c.replace);
    // One picture is enough, so only the first case shows the dialog; the others work on it
    // hidden.
    if (c.method == 0) {
      dlg.Show();
      dlg.GetNotebook()->SetSelection(1);
      ovtest::SaveWindowScreenshot(&dlg, "spr-segment-settings.png");
    }
    // Up to here only controls have changed; the checks on the event come after the transfer.
    ASSERT_TRUE(dlg.TransferDataFromWindow());
    EXPECT_EQ(event->GetDrawMethod(), SPREventObject::SPRDrawMethod(c.method));
    EXPECT_EQ(event->GetPlaceHolder(), c.expectPlaceholder);
    EXPECT_EQ(event->GetBlockDelimiters(), c.delimiters);
    EXPECT_EQ(event->GetShouldReplaceDelimsWithSpace(), c.replace);
    // Delimiters break lines only when they turn into spaces: "|/" with the flag off leaves "\n\r
    // -", while "\\" with the flag on gives "\n\r -\\".
    EXPECT_EQ(event->GetTextWrapper()->GetLineBreakCharacters(), wxString("\n\r -") + (c.replace ? c.delimiters : ""));
  }
  // The page shows what the event holds.
  SPRTextSettings again(nullptr, host.get(), event.get(), nullptr);
  // These are the values of the last case in the loop, read back through a new dialog.
  EXPECT_EQ(again.GetSegmentPage()->Control<wxTextCtrl>("ID_SPR_PREVIEW_CHAR")->GetValue(), "");
  EXPECT_EQ(again.GetSegmentPage()->Control<wxChoice>("ID_SPR_CUMULATIVE")->GetSelection(), 1);
  // An empty delimiter field leaves the passage one segment.
  event->SetText("a\\b c");
  // The last case also left the delimiters empty, so the backslash is ordinary text here.
  EXPECT_EQ(event->OnGenerateSubEvents(), 1);
}

}  // namespace
