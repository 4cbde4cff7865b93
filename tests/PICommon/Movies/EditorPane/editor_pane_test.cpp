// The editor's movie preview: the movie window moves into the preview area (id 10006) of the
// editor window, plays and pauses from its bar, follows the area's visibility, moves to another
// top-level window at the same place and size, and tiles its background on request.
#include <gtest/gtest.h>

#include "MacSingleMovieOnscreenPaneForGUIEmbedding.h"
#include "MovieTestClips.h"
#include "OVMediaPresenterQuickTime.h"
#include "Screenshot.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/slider.h>

#include "ScreenPixel.h"  // last: X11 macros

WX_TEST_ENVIRONMENT_GUI();

using namespace OrvaneSDK;

namespace {

// An editor window as the event editor lays it out: a page with the preview area below a
// label; the area's own sizer takes the movie window.
struct EditorWindow {
  explicit EditorWindow(const wxPoint& at) {
    frame = new wxFrame(nullptr, wxID_ANY, "Movie event", at, wxSize(420, 360));
    auto* page = new wxPanel(frame);
    preview = new wxPanel(page, 10006, wxDefaultPosition, wxSize(400, 300));
    preview->SetSizer(new wxBoxSizer(wxVERTICAL));
    auto* s = new wxBoxSizer(wxVERTICAL);
    s->Add(new wxButton(page, wxID_ANY, "Settings"), 0, wxALL, 4);
    s->Add(preview, 1, wxEXPAND);
    page->SetSizer(s);
    frame->Show();
    ovtest::PumpFor(200);
  }
  ~EditorWindow() { frame->Destroy(); }
  wxFrame* frame;
  wxPanel* preview;
};

class EditorPane : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const std::string path(wxFileName(ovtest::ScratchDir(), "preview clip.webm").GetFullPath().utf8_str());
    std::string error;
    ASSERT_TRUE(ovtest::MakeNumberedClip(path, ovtest::ClipKind::WebM, 60, 30, 160, 120, error)) << error;
    clip = wxString::FromUTF8(path.c_str());
  }
  void SetUp() override {
    file = OVMovieFile::FactoryFunction_CreateMovieFile(clip);
    ASSERT_TRUE(file->LoadStimFile(clip));
    control = boost::dynamic_pointer_cast<OVMovieControl>(
        file->CreatePlaybackCtrl_Private_ReservedForFacade(OVSdkStimPosition(), wxSize(0, 0), true));
    ASSERT_TRUE(control);
    auto* stream = dynamic_cast<SinglePlaybackStreamQuickTime*>(control->GetPlatform());
    ASSERT_TRUE(stream);
    ASSERT_EQ(control->Play(nullptr, {}), 0);  // no editor window: nothing happens
    pane = dynamic_cast<MacSingleMovieOnscreenPaneForGUIEmbedding*>(stream->GetPane());
    ASSERT_TRUE(pane);
  }
  static wxString clip;
  boost::shared_ptr<OVMovieFile> file;
  boost::shared_ptr<OVMovieControl> control;
  MacSingleMovieOnscreenPaneForGUIEmbedding* pane = nullptr;
};
wxString EditorPane::clip;

}  // namespace

TEST_F(EditorPane, MovesIntoThePreviewAndPlaysFromItsBar) {
  EditorWindow editor(wxPoint(20, 20));
  bool started = false;
  control->Play(editor.frame, [&] { started = true; });
  ovtest::PumpFor(200);
  MovieWindow* w = pane->GetMovieWindow();
  ASSERT_TRUE(w);
  EXPECT_EQ(w->GetName(), "TAVREL_MOVIE_PLUGIN_CONTAINER_WINDOW");
  EXPECT_EQ(w->GetParent(), editor.preview);
  EXPECT_TRUE(w->IsShownOnScreen());
  ASSERT_TRUE(pane->GetView());
  EXPECT_EQ(pane->GetView()->GetSize(), w->GetSize());

  ovtest::ClickOn(pane->GetView()->GetPlayButton());
  EXPECT_TRUE(ovtest::PumpUntil([&] { return pane->GetView()->FramesShown() >= 5; }, 3000));
  EXPECT_TRUE(pane->GetView()->IsPlaying());
  ovtest::SaveScreenshot(editor.frame, "movie_editor_pane_playing");
  ovtest::ClickOn(pane->GetView()->GetPlayButton());
  EXPECT_FALSE(pane->GetView()->IsPlaying());
  const int frames = pane->GetView()->FramesShown();
  ovtest::PumpFor(200);
  EXPECT_EQ(pane->GetView()->FramesShown(), frames);
  EXPECT_GT(pane->GetView()->GetPositionBar()->GetValue(), 0);
  EXPECT_FALSE(started);  // the preview has no onset
}

TEST_F(EditorPane, FollowsThePreviewAreaAndItsTopLevelWindow) {
  EditorWindow first(wxPoint(20, 20));
  control->Play(first.frame, {});
  ovtest::PumpFor(150);
  MovieWindow* old = pane->GetMovieWindow();
  ASSERT_TRUE(old && pane->GetView());
  // Hiding the preview area hides the view at the next idle time; showing it brings it back.
  first.preview->Hide();
  ovtest::PumpFor(100);
  EXPECT_FALSE(pane->GetView()->IsShown());
  first.preview->Show();
  first.frame->Layout();
  ovtest::PumpFor(100);
  EXPECT_TRUE(pane->GetView()->IsShown());
  EXPECT_EQ(pane->GetView()->GetSize(), old->GetSize());

  const wxRect before = old->GetRect();
  EditorWindow second(wxPoint(480, 20));
  control->Play(second.frame, {});
  ovtest::PumpFor(150);
  MovieWindow* moved = pane->GetMovieWindow();
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->GetParent(), second.preview);
  EXPECT_EQ(moved->GetRect(), before);
  EXPECT_EQ(second.preview->GetSizer()->GetItem(size_t(0))->GetWindow(), moved);
  EXPECT_TRUE(first.preview->GetChildren().empty());  // the old one is gone
  ovtest::SaveScreenshot(second.frame, "movie_editor_pane_moved");
}

TEST_F(EditorPane, ResizingAfterTheEditorDestroyedTheWindowIsHarmless) {
  {
    EditorWindow editor(wxPoint(20, 20));
    control->Play(editor.frame, {});
    ovtest::PumpFor(100);
  }
  ovtest::PumpFor(100);
  EXPECT_FALSE(pane->GetMovieWindow());
  pane->ResizePane(wxPoint(0, 0), wxSize(50, 50), true);  // nothing to size
  EditorWindow again(wxPoint(20, 20));
  control->Play(again.frame, {});
  ovtest::PumpFor(100);
  ASSERT_TRUE(pane->GetMovieWindow());
  EXPECT_EQ(pane->GetMovieWindow()->GetParent(), again.preview);
}

TEST_F(EditorPane, DebugVariableTilesTheBackground) {
  wxSetEnv("TAVREL_ORVANE_MOVIE_BG_DEBUG", "1");
  EditorWindow editor(wxPoint(20, 20));
  control->Play(editor.frame, {});
  ovtest::PumpFor(100);
  control->Stop(true);  // the view goes; the window's own background shows
  MovieWindow* w = pane->GetMovieWindow();
  ASSERT_TRUE(w);
  w->Refresh();
  ovtest::PumpFor(200);
  ovtest::SaveScreenshot(editor.frame, "movie_editor_pane_debug_background");
  const wxPoint corner = w->ClientToScreen(wxPoint(1, 1));
  const auto p = ScreenPixel(corner.x, corner.y);
  EXPECT_EQ(p.r, 0xc0);
  EXPECT_EQ(p.b, 0xc0);
  wxUnsetEnv("TAVREL_ORVANE_MOVIE_BG_DEBUG");
}
