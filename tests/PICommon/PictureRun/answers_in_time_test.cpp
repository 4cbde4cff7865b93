// Answers given in the last milliseconds of a picture's time limit, while the run already prepares
// the next picture, are that picture's. A participant on a second X connection watches the screen,
// presses a key by XTest 60 to 1 ms before the limit the screen shows (and once 5 ms after it), and
// the data file is read back (see AnswersInTime.h).
#include <gtest/gtest.h>

#include "PictureExperiment.h"
#include "PictureRunLookup.h"
#include "TestScratch.h"
#include "WxTestEnvironment.h"

#include "OVCompiledExperiment.h"

// Last: it brings Xlib, whose macros clash with names in the headers above.
#include "AnswersInTime.h"

WX_TEST_ENVIRONMENT_GUI();

TEST(AnswersInTime, EveryKeyBeforeAPicturesTimeLimitIsInItsRow) {
  const char* pluginDir = getenv("OV_PLUGIN_DIR");
  ASSERT_TRUE(pluginDir) << "OV_PLUGIN_DIR is not set";
  ovdemo::PicturePlugIns plugins;
  wxString error;
  ASSERT_TRUE(plugins.Load(wxString::FromUTF8(pluginDir), error)) << error;
  OrvaneSDK::OVPresenterBase::SetActivePresenter(plugins.presenter);
  plugins.presenter->SetExperimentBackgroundColour(*wxWHITE);
  const std::string folder = ovtest::NewScratchFolder("answers-in-time");
  const wxString red = ovtest::WriteFilledPicture(folder, "target.png", 0xe01414ff), blue = ovtest::WriteFilledPicture(folder, "other.png", 0x2828dcff);

  const double kLimit = 300;
  const struct {
    const char* what;
    bool targetLast;  // the target ends the trial; otherwise a picture follows it in the trial
    bool endOnResponse;
  } cases[] = {
      {"picture, then picture", false, false},
      {"picture that ends on a response, then picture", false, true},
      {"the trial's last picture, then the next trial", true, false},
  };
  ovtest::AnswerCounts all;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ovdemo::PictureTrial> trials;
    std::vector<double> keyAt;
    ovtest::TargetTrials(red, kLimit, [&](ovdemo::PictureTrial& t) {
      t.endOnResponse = c.endOnResponse;
      (c.targetLast ? t.fixation : t.after) = blue;
      (c.targetLast ? t.fixationMs : t.afterMs) = 200;
    }, trials, keyAt);
    Orvane::OVExperiment x;
    ASSERT_TRUE(ovdemo::BuildPictureExperiment(x, plugins, trials, {L'a'}, error)) << error;
    const std::string dataPath = folder + "/" + (c.targetLast ? "last" : c.endOnResponse ? "ends" : "mid") + ".txt";
    const ovtest::AnsweredRun r = ovtest::RunAndJudge(x, ovdemo::PictureRunLookup(plugins), trials, keyAt, kLimit,
                                                      c.endOnResponse, dataPath);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.trialsSeen, trials.size()) << "the watcher lost track of the pictures";
    ASSERT_EQ(r.rows, 1 + 2 * trials.size());
    all.Add(r.counts);
  }
  for (const std::string& p : all.problems) ADD_FAILURE() << p;
  for (const std::string& s : all.skippedPresses)
    std::printf("not judged (the machine was too busy to send on time): %s\n", s.c_str());
  if (all.before + all.after == 0) GTEST_SKIP() << "no press could be sent at a known side of a limit on this machine";
}
