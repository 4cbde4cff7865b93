// The movie player's files and controls: which movies load (paths with spaces and non-ASCII
// names included), what a file that is not a movie gives, and what the control hands its stream.
#include "OVMediaPresenterQuickTime.h"

#include "LogCapture.h"
#include "MovieTestClips.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

#include <OrvaneSDK/OVLog.h>
#include <OrvaneSDK/OVStreaming.h>
#include <OrvaneSDK/OVTimer.h>

#include <wx/ffile.h>

// Makes short clips in the scratch folder, loads them through the movie file factory and checks
// what the files and their controls report. Loading is tested on real files, with the control that
// the file itself creates. Volume, placement and waiting are tested on a control bound by hand to
// RecordingPlatform, which plays nothing and keeps the last values it was given. The waiting test
// also replaces the debug log sink, the pending-input dropper and the cancel flag, which are
// shared by the whole process, and resets them at its end.
WX_TEST_ENVIRONMENT_GUI();

using namespace OrvaneSDK;

namespace {

// A clip that cannot be made is reported by EXPECT, so the path still comes back and the caller
// goes on to fail at its own load. The path is UTF-8, so callers turn it back with FromUTF8.
std::string Clip(const wxString& name, ovtest::ClipKind kind) {
  const std::string path(wxFileName(ovtest::ScratchDir(), name).GetFullPath().utf8_str());
  std::string error;
  EXPECT_TRUE(ovtest::MakeNumberedClip(path, kind, 6, 30, 160, 120, error)) << error;
  return path;
}

// Gives a movie file for every path and ignores the extension, so LoadStreamableFile reaches the
// movie loader whatever the path holds.
struct Loader : Interface_PluginSpecificFileLoader {
  boost::shared_ptr<Interface_StreamableInputFile> CreateFileObjectBasedOnFileExtension(const wxString& path,
                                                                                        wxString&) override {
    return OVMovieFile::FactoryFunction_CreateMovieFile(path);
  }
};

// Records what a control asks of its stream.
struct RecordingPlatform : Interface_AbstractMoviePlatform {
  void BeginShowViewAndPlay(wxWindow*, boost::function<void()>) override {}
  void PauseAndHide() override {}
  bool Pause() override {
    ++pauses;
    return true;
  }
  bool StopAndResetPosition() override { return true; }
  void Resize(wxPoint corner, wxSize size, bool) override { resized = wxRect(corner, size); }
  void DestroyAndCleanupMedia() override {}
  void ApplyVolume(double v) override { volume = v; }
  // Counts down on each question: from 5 it answers true five times, then false on the sixth,
  // which leaves -1. The remaining count therefore shows how often the control asked.
  bool IsVideoActive() override { return activeFor-- > 0; }
  wxSize GetNaturalOnScreenDimensions() const override { return natural; }
  void OnTrialEnd_TakeExtraordinaryHiddennessMeasures(bool) override {}
  void SetEnablednessOfGuiDialogEmbedding(bool) override {}
  // -1 lies outside the 0 to 1 that the control passes on, so it cannot be mistaken for an applied
  // volume.
  double volume = -1;
  int pauses = 0, activeFor = 0;
  // Differs from the 160 by 120 of the clips, so a control showing 64 by 48 took its size from the
  // platform.
  wxSize natural{64, 48};
  wxRect resized;
};

}  // namespace

TEST(MoviePlayer, StartsAndNamesTheMovieTypes) {
  OVMediaPresenterQuickTime plugin;
  ASSERT_GE(plugin.Init(), 0);
  EXPECT_EQ(plugin.GetPlugInID(), 4110);
  // The mixed spellings show that upper case and a leading dot make no difference.
  for (const char* ext : {"webm", "MP4", "mov", ".mkv"}) EXPECT_TRUE(plugin.CanHandleThisFileType(ext)) << ext;
  for (const char* ext : {"wav", "png", ""}) EXPECT_FALSE(plugin.CanHandleThisFileType(ext)) << ext;
}

TEST(MoviePlayer, LoadsWebMAndMP4AtTheirNaturalSize) {
  struct {
    const char* name;
    ovtest::ClipKind kind;
  } cases[] = {{"clip.webm", ovtest::ClipKind::WebM},
               {"a clip with spaces.webm", ovtest::ClipKind::WebM},
               {"clïp ä€.mp4", ovtest::ClipKind::MP4},
               {"clip % 20#.mp4", ovtest::ClipKind::MP4}};
  for (auto c : cases) {
    const wxString path = wxString::FromUTF8(Clip(wxString::FromUTF8(c.name), c.kind).c_str());
    // A new capture for each clip ties a message to the clip that caused it; the last check of the
    // loop wants none at all.
    ovtest::LogCapture log;
    auto file = OVMovieFile::FactoryFunction_CreateMovieFile(path);
    ASSERT_TRUE(file->LoadStimFile(path)) << c.name << log.text;
    EXPECT_EQ(file->GetFileType(), 0);
    // A 0 by 0 request shows the movie at its natural size.
    auto control = file->CreatePlaybackCtrl_Private_ReservedForFacade(OVSdkStimPosition(), wxSize(0, 0), false);
    ASSERT_TRUE(control) << c.name;
    const wxRect r = control->GetRuntimePositionAndSizeInExperimentWindow_OVRect();
    EXPECT_EQ(r.GetSize(), wxSize(160, 120)) << c.name;
    EXPECT_FALSE(control->IsPlaying());
    EXPECT_EQ(log.text, "") << c.name;
  }
}

TEST(MoviePlayer, AFileThatIsNoMovieLoadsNothing) {
  const wxString dir = ovtest::ScratchDir();
  const wxString text = wxFileName(dir, "notes.webm").GetFullPath();
  // The temporary wxFFile closes at the end of this statement, so the text is on disk before the
  // load.
  wxFFile(text, "w").Write("not a movie at all");
  const wxString empty = wxFileName(dir, "empty.mp4").GetFullPath();
  wxFFile(empty, "w").Close();
  for (const wxString& path : {wxFileName(dir, "missing.webm").GetFullPath(), text, empty}) {
    ovtest::LogCapture log;
    auto file = OVMovieFile::FactoryFunction_CreateMovieFile(path);
    EXPECT_FALSE(file->LoadStimFile(path)) << path;
    EXPECT_FALSE(file->CreatePlaybackCtrl_Private_ReservedForFacade(OVSdkStimPosition(), wxSize(), false)) << path;
    Loader loader;
    OVSdkBaseStimFile* kept = nullptr;
    // The failure must come back as -2 and must leave the caller's pointer null.
    EXPECT_EQ(LifetimeManagerForStreamingObjects::LoadStreamableFile(&loader, path, kept), -2) << path;
    EXPECT_FALSE(kept);
    // Each load attempt says which file and why, once.
    EXPECT_EQ(log.Count("cannot be loaded"), 3u) << log.text;
    EXPECT_GE(log.Count(std::string(wxFileName(path).GetFullName().utf8_str())), 3u) << log.text;
  }
}

// The file is never loaded here, because the recording platform supplies all that the control asks
// for.
TEST(MoviePlayer, ControlClampsTheVolumeAndPlacesTheMovie) {
  const wxString path = wxString::FromUTF8(Clip("volume.webm", ovtest::ClipKind::WebM).c_str());
  auto file = OVMovieFile::FactoryFunction_CreateMovieFile(path);
  boost::shared_ptr<RecordingPlatform> platform(new RecordingPlatform);
  OVSdkStimPosition at;
  at.m_X = 10;
  at.m_Y = -20;
  auto control = OVMovieControl::FactoryFunction_CreatePlayableOutput(at, wxSize(0, 0));
  control->SetMovieMediaFile(file, platform);
  // The corner is the stimulus position unchanged, and the 0 by 0 request is replaced by the
  // platform's natural size, hence 10, -20, 64, 48.
  EXPECT_EQ(control->GetRuntimePositionAndSizeInExperimentWindow_OVRect(), wxRect(10, -20, 64, 48));
  EXPECT_EQ(platform->resized.GetSize(), wxSize(64, 48));
  struct {
    double asked, applied;
  } cases[] = {{1.7, 1.0}, {-0.2, 0.0}, {0.5, 0.5}};
  for (auto c : cases) {
    control->SetVolume(c.asked);
    EXPECT_DOUBLE_EQ(platform->volume, c.applied) << c.asked;
  }
  // Binding the same file again only zeroes the rectangle.
  control->SetMovieMediaFile(file, platform);
  EXPECT_EQ(control->GetRuntimePositionAndSizeInExperimentWindow_OVRect(), wxRect(0, 0, 0, 0));
  EXPECT_EQ(control->GetPlatform(), platform.get());
}

TEST(MoviePlayer, AWaitEndsWithTheMovieOrTheCancelKeyAndDropsTheInputMeanwhile) {
  const wxString path = wxString::FromUTF8(Clip("wait.webm", ovtest::ClipKind::WebM).c_str());
  std::vector<wxString> lines;
  // AfterFirst drops everything up to the first tab, so the comparisons below see the message
  // without what precedes it.
  SetUserDebugLogSink([&](const wxString& l) { lines.push_back(l.AfterFirst('\t')); });
  int drops = 0;
  OVSdkPendingInput::SetDropper([&] { ++drops; });
  struct {
    bool cancel;
    const char* last;
    int pauses;
  } cases[] = {{false, "Synchronous movie finished playing.", 0}, {true, "User Cancelled.  Stopping movie.", 1}};
  for (auto c : cases) {
    lines.clear();
    drops = 0;
    // The cancel flag is global, so each case clears it before deciding whether to set it.
    OVSdkUserCancelChecker::ClearUserCancel();
    if (c.cancel) OVSdkUserCancelChecker::MarkUserCancel();
    auto file = OVMovieFile::FactoryFunction_CreateMovieFile(path);
    boost::shared_ptr<RecordingPlatform> platform(new RecordingPlatform);
    platform->activeFor = 5;
    auto control = OVMovieControl::FactoryFunction_CreatePlayableOutput(OVSdkStimPosition(), wxSize(0, 0));
    control->SetMovieMediaFile(file, platform);
    control->WaitForStreamToFinish();
    // Must be an ASSERT, since both lines are indexed next.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Waiting for movie to finish playing...");
    EXPECT_EQ(lines[1], c.last);
    EXPECT_EQ(platform->pauses, c.pauses);
    EXPECT_EQ(platform->activeFor, c.cancel ? 5 : -1);  // cancelled before the movie was asked
    // The wait reads the cancel flag without clearing it, so code running later can still see that
    // the user cancelled.
    EXPECT_EQ(OVSdkUserCancelChecker::HasUserCancelled(), c.cancel);
    EXPECT_EQ(drops, 1);
  }
  // The flag is cleared for later tests, and empty functions replace the two lambdas, which hold
  // references to locals of this test.
  OVSdkUserCancelChecker::ClearUserCancel();
  OVSdkPendingInput::SetDropper({});
  SetUserDebugLogSink({});
}
