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
#include "ScreenSize.h"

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
  const ovtest::ScreenSize screen = ovtest::TestScreen();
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
    x.GetRunOptions().SetSaveCollectedDataFlag(true, wxString::FromUTF8(dataPath.c_str()));
    x.GetRunOptions().SetSubjectName("p1");
    Orvane::OVCompiledExperiment run{boost::function<void(bool, bool)>()};
    run.SetPlugInLookup(ovdemo::PictureRunLookup(plugins));
    ASSERT_TRUE(x.InstructCompiledExperimentBuilderToBuild(run, error)) << error;

    ovtest::Watcher watcher(keyAt, screen.CentreX(), screen.CentreY());
    watcher.Start();
    const bool ok = run.Run(false, false);
    watcher.Stop();
    ASSERT_TRUE(ok) << run.GetResult().error;
    ASSERT_EQ(watcher.seen.size(), trials.size()) << "the watcher lost track of the pictures";

    const auto rows = ovtest::ReadTable(run.GetResult().dataPath);
    ASSERT_EQ(rows.size(), 1 + 2 * trials.size());
    std::vector<std::string> targets;
    for (const auto& t : trials) targets.push_back((t.name + " picture").ToStdString());
    all.Add(ovtest::JudgeAnswers(rows, targets, keyAt, watcher.seen, kLimit, c.endOnResponse));
  }
  for (const std::string& p : all.problems) ADD_FAILURE() << p;
  for (const std::string& s : all.skippedPresses)
    std::printf("not judged (the machine was too busy to send on time): %s\n", s.c_str());
  if (all.before + all.after == 0) GTEST_SKIP() << "no press could be sent at a known side of a limit on this machine";
}
