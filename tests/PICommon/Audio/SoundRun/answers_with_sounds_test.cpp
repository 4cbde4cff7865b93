// Answers given in the last milliseconds of a picture's time limit are the picture's also where a
// sound follows it, placed ahead on the sound server while the picture still takes input: keys are
// sent by XTest at known moments before and after the limit the screen shows, and the data file is
// read back (see AnswersInTime.h). The picture stays on the screen until the sound begins, and a
// sound heard late (a server held up) is no reason for later pictures to end early.
#include <gtest/gtest.h>

#include "PictureExperiment.h"
#include "PictureRunLookup.h"
#include "PulseTestServer.h"
#include "ServerRanDry.h"
#include "SoundRunExperiment.h"
#include "TestScratch.h"
#include "WxTestEnvironment.h"

#include "OVCompiledExperiment.h"
#include "OrvaneSDK/OVPlugInLoader.h"
#include "OrvaneSDK/OVStreaming.h"
#include "OrvaneSDK/Tavrel_Pa_Helpers.h"

#include <chrono>
#include <thread>

// Last: it brings Xlib, whose macros clash with names in the headers above.
#include "AnswersInTime.h"

WX_TEST_ENVIRONMENT_GUI();

namespace {

class AnswersWithSounds : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* dir = getenv("OV_PLUGIN_DIR");
    ASSERT_TRUE(dir);
    wxString error;
    ASSERT_TRUE(pictures.Load(wxString::FromUTF8(dir), error)) << error;
    soundLoader = std::make_unique<OrvaneSDK::OVPlugInLoader>();
    ASSERT_TRUE(soundLoader->Load(wxFileName(wxString::FromUTF8(dir), "ev-Sound.so").GetFullPath()))
        << soundLoader->GetError();
    sound = dynamic_cast<OrvaneSDK::OVSdkEventPlugin*>(soundLoader->GetObject());
    ASSERT_TRUE(sound);
    ASSERT_GE(sound->Init(), 0);
    OrvaneSDK::OVPresenterBase::SetActivePresenter(pictures.presenter);
    pictures.presenter->SetExperimentBackgroundColour(*wxWHITE);
    log.reset(new ovtest::CapturedLog);  // nothing may reach a message box
    server.reset(new ovtest::PulseTestServer);
    ASSERT_TRUE(server->IsRunning());
  }
  void TearDown() override {
    if (server) server->Resume();
    OrvaneSDK::LifetimeManagerForStreamingObjects::DeInitStreaming();
    Tavrel_Pa_Helpers::Destroy_PortAudio();
    server.reset();
    log.reset();
  }

  ovdemo::PicturePlugIns pictures;
  std::unique_ptr<OrvaneSDK::OVPlugInLoader> soundLoader;
  OrvaneSDK::OVSdkEventPlugin* sound = nullptr;
  std::unique_ptr<ovtest::PulseTestServer> server;
  std::unique_ptr<ovtest::CapturedLog> log;
};

}  // namespace

TEST_F(AnswersWithSounds, EveryKeyBeforeAPicturesTimeLimitIsInItsRow) {
  const std::string folder = ovtest::NewScratchFolder("answers-with-sounds");
  const wxString red = ovtest::WriteFilledPicture(folder, "target.png", 0xe01414ff),
                 blue = ovtest::WriteFilledPicture(folder, "other.png", 0x2828dcff);
  const double kLimit = 300;
  const struct {
    const char* what;
    bool pictureBetween;  // the target is followed by a picture, and that by the sound
    bool serverHeldUp;    // the server stops for 400 ms as the first target shows
  } cases[] = {
      {"picture, then a sound", false, false},
      {"picture, then picture, in trials that play a sound after it", true, false},
      {"picture, then a sound, the first one heard late", false, true},
  };
  ovtest::AnswerCounts all;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ovdemo::PictureTrial> trials;
    std::vector<double> keyAt;
    ovtest::TargetTrials(red, kLimit, [&](ovdemo::PictureTrial& t) {
      t.endOnResponse = false;
      if (c.pictureBetween) {
        t.after = blue;
        t.afterMs = 150;
      }
    }, trials, keyAt);
    Orvane::OVExperiment x;
    wxString error;
    ASSERT_TRUE(ovdemo::BuildPictureExperiment(x, pictures, trials, {L'a'}, error)) << error;
    // Each trial ends with a 50 ms tone whose event lasts 150 ms.
    for (size_t i = 0; i < trials.size(); ++i) {
      ovtest::SoundEventSpec tone{50, 1};
      tone.limitMs = 150;
      ASSERT_TRUE(ovtest::AddSoundEvent(x, x.GetElementAt<Orvane::OVTrial>(int(i)), *sound, tone,
                                        wxString::FromUTF8(folder.c_str()), trials[i].name + " sound"));
    }
    const std::string dataPath = folder + "/" + (c.serverHeldUp ? "held" : c.pictureBetween ? "between" : "sound") + ".txt";
    Orvane::OVPlugInLookup lookup = ovdemo::PictureRunLookup(pictures);
    lookup.event = [&](int id) -> OrvaneSDK::OVSdkEventPlugin* {
      return id == 300 ? pictures.image : id == sound->GetPlugInID() ? sound : nullptr;
    };
    std::thread holder;
    std::function<void(size_t)> onTarget;
    if (c.serverHeldUp)
      onTarget = [&](size_t i) {
        if (i != 0) return;
        server->Pause();
        holder = std::thread([&] {
          std::this_thread::sleep_for(std::chrono::milliseconds(400));
          server->Resume();
        });
      };
    const ovtest::AnsweredRun r =
        ovtest::RunAndJudge(x, lookup, trials, keyAt, kLimit, false, dataPath, onTarget);
    if (holder.joinable()) holder.join();
    // A server held up (or starved by a busy suite) may run dry for a sound: the run rightly says
    // so; nothing else may fail it.
    ASSERT_TRUE(r.ok || ovtest::OnlyTheSoundServerRanDry(r.error)) << r.error;
    ASSERT_EQ(r.trialsSeen, trials.size()) << "the watcher lost track of the pictures";
    ASSERT_EQ(r.rows, 1 + (c.pictureBetween ? 3 : 2) * trials.size());
    all.Add(r.counts);
  }
  for (const std::string& p : all.problems) ADD_FAILURE() << p;
  for (const std::string& s : all.skippedPresses)
    std::printf("not judged (the machine was too busy to send on time): %s\n", s.c_str());
  if (all.before + all.after == 0) GTEST_SKIP() << "no press could be sent at a known side of a limit on this machine";
}
