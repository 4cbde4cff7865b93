// The placeholder player: takes any file, stands for it with its picture, and "plays" for two
// seconds of run time after Play.
#include "OVMediaPresenterDummy.h"

#include "LogCapture.h"
#include "WxTestEnvironment.h"
#include "WxTestScratch.h"

#include <wx/ffile.h>
#include <wx/image.h>

WX_TEST_ENVIRONMENT_GUI();

using namespace OrvaneSDK;

namespace {

// Sets up a plug-in as if its module lay in the given folder. The picture is looked for beside
// that path, so only the folder has to exist; FolderWith never makes the module file. The plug-in
// is given a pointer to info, so info is declared first and is destroyed after it.
struct PlugInIn {
  explicit PlugInIn(const wxString& folder) {
    wxInitAllImageHandlers();
    info.m_FilePath = wxFileName(folder, "mp-Placeholder.so").GetFullPath();
    plugin.SetPlugInInfoObject(&info);
  }
  OVSdkPlugInInfo info;
  OVMediaPresenterDummy plugin;
};

// Passing null leaves the folder without a picture, while any text is written as it stands, which
// gives a file that exists but cannot be decoded. The temporary wxFFile closes at the end of its
// statement, so the bytes are on disk before the plug-in looks.
wxString FolderWith(const wxString& name, const char* pictureBytes) {
  const wxString dir = wxFileName(ovtest::ScratchDir(), name).GetFullPath();
  wxMkdir(dir);
  if (pictureBytes) wxFFile(wxFileName(dir, "movie_bckd.jpg").GetFullPath(), "wb").Write(wxString(pictureBytes));
  return dir;
}

}  // namespace

TEST(Placeholder, TakesEveryExtension) {
  OVMediaPresenterDummy plugin;
  for (const char* ext : {"mov", "mp4", "made-up", ""}) EXPECT_TRUE(plugin.CanHandleThisFileType(ext)) << ext;
  EXPECT_FALSE(plugin.IsPreferred());
  EXPECT_EQ(plugin.GetPlugInID(), 4130);
  wxString name;
  ASSERT_TRUE(plugin.GetString(kStrDisplayName, name));
  EXPECT_EQ(name, "Dummy Media Presenter");
}

TEST(Placeholder, PlaysForTwoSecondsOfRunTimeAfterPlay) {
  auto control = OVSdkDummyMovieControl::FactoryFunction_CreatePlayableOutputDummy(wxNullBitmap);
  int now = 5000;
  // The clock reads the local variable by reference, so setting now moves run time without any
  // sleeping.
  control->SetClock([&] { return now; });
  EXPECT_FALSE(control->IsPlaying());
  bool called = false;
  control->Play(nullptr, [&] { called = true; });
  EXPECT_FALSE(called);  // it never starts anything
  struct {
    int at;
    // Play came at 5000, so 7000 is exactly 2000 ms later and still counts as playing, while 7001
    // is the first moment past the end.
    bool playing;
  } cases[] = {{5000, true}, {6500, true}, {7000, true}, {7001, false}, {9000, false}};
  for (auto c : cases) {
    now = c.at;
    EXPECT_EQ(control->IsPlaying(), c.playing) << c.at;
  }
  // The last case left the clock at 9000, where nothing plays; going back inside the two seconds
  // lets the checks on waiting and stopping mean something.
  now = 5000;
  // The clock stands still here, so a wait that held on until playing was over would never return.
  control->WaitForStreamToFinish();  // answers at once while "playing"
  EXPECT_TRUE(control->IsPlaying());
  control->Stop(false);
  EXPECT_FALSE(control->IsPlaying());
}

// A start at 0 counts as not started: 1 and 2000 would lie within the two seconds of any later
// start, yet nothing plays.
TEST(Placeholder, PlayAtRunTimeZeroNeverPlays) {
  auto control = OVSdkDummyMovieControl::FactoryFunction_CreatePlayableOutputDummy(wxNullBitmap);
  int now = 0;
  control->SetClock([&] { return now; });
  control->Play(nullptr, {});
  for (int at : {0, 1, 2000}) {
    now = at;
    EXPECT_FALSE(control->IsPlaying()) << at;
  }
}

// The movie path does not exist, yet loading succeeds and the path is kept. Sizes come from the
// 320 by 240 picture, and the 10 by 10 asked for when the control is made has no effect on them.
TEST(Placeholder, StandsForTheFileWithThePictureBesideTheResourceFile) {
  const char* dir = getenv("OV_PLUGIN_DIR");
  ASSERT_TRUE(dir);
  PlugInIn p(wxString::FromUTF8(dir));
  ovtest::LogCapture log;
  auto file = p.plugin.CreateStreamingMediaFile("/no/such/movie.xyz");
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->LoadStimFile("/no/such/movie.xyz"));
  EXPECT_EQ(file->GetFileType(), 0);
  EXPECT_EQ(file->GetPath(), "/no/such/movie.xyz");
  auto* movie = dynamic_cast<OVMediaFileDummy*>(file.get());
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->GetMediaSize(), wxSize(320, 240));
  auto control = boost::dynamic_pointer_cast<OVSdkDummyMovieControl>(
      file->CreatePlaybackCtrl_Private_ReservedForFacade(OVSdkStimPosition(), wxSize(10, 10), false));
  ASSERT_TRUE(control);
  EXPECT_EQ(control->DoGetBestSize(), wxSize(320, 240));
  EXPECT_EQ(control->GetRuntimePositionAndSizeInExperimentWindow_OVRect(), wxRect(0, 0, 320, 240));
  EXPECT_EQ(p.plugin.GetBitmap(), p.plugin.GetBitmap());  // loaded once
  EXPECT_EQ(log.text, "");
}

TEST(Placeholder, WithoutAUsablePictureSizesAreEmpty) {
  struct {
    const char* name;
    const char* bytes;  // null: no picture file at all
    // Errors expected for one look at the picture. The test body causes two looks, the direct
    // GetBitmap and one more while the file and its control are made and measured, so the broken
    // picture gives 2 * 1 = 2 messages and the missing one 2 * 0 = 0.
    size_t errors;
  } cases[] = {{"missing", nullptr, 0}, {"broken", "not a picture", 1}};
  for (auto c : cases) {
    PlugInIn p(FolderWith(c.name, c.bytes));
    ovtest::LogCapture log;
    EXPECT_FALSE(p.plugin.GetBitmap()) << c.name;
    auto file = p.plugin.CreateStreamingMediaFile("a.mov");
    ASSERT_TRUE(file) << c.name;
    EXPECT_EQ(static_cast<OVMediaFileDummy*>(file.get())->GetMediaSize(), wxSize(0, 0)) << c.name;
    auto control = boost::dynamic_pointer_cast<OVSdkDummyMovieControl>(
        file->CreatePlaybackCtrl_Private_ReservedForFacade(OVSdkStimPosition(), wxSize(), false));
    ASSERT_TRUE(control);
    EXPECT_EQ(control->DoGetBestSize(), wxSize(0, 0));
    EXPECT_EQ(control->GetRuntimePositionAndSizeInExperimentWindow_OVRect(), wxRect(0, 0, 0, 0));
    // Each look is a fresh try: the broken picture is reported each time.
    EXPECT_EQ(log.Count("Failed to load file \""), 2 * c.errors) << c.name << log.text;
    EXPECT_EQ(log.Count("movie_bckd.jpg\"."), 2 * c.errors) << c.name;
  }
}
