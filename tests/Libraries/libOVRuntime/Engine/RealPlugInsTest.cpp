// A run through the real presenter, picture event and keyboard input, loaded from their files,
// with a key pressed through XTest.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <wx/image.h>

#include "OVCompiledExperiment.h"
#include "LoadedPlugIns.h"
#include "OrvaneSDK/OVPlugInLoader.h"
#include "OrvaneSDK/OVPresenter.h"
#include "OrvaneSDK/OVSdkEventPlugin.h"
#include "OrvaneSDK/OVSdkInputPlugin.h"
#include "OrvaneSDK/OVSdkResponse.h"
#include "OrvaneSDK/OVTimer.h"
#include "ScriptedRun.h"
#include "WxTestEnvironment.h"

// Last: X11 defines macros (Below, None, ...) that clash with ordinary names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// Shows a generated red picture for up to five seconds while a second thread sends an f key press
// to the X server, then checks the single data row. The two threads meet only through the
// presenter's last onset, which the pressing thread watches. The run itself stays on the main
// thread.
WX_TEST_ENVIRONMENT_GUI();

using namespace Orvane;
using namespace OrvaneSDK;

namespace {

// Presses the key a while after the picture went up (the presenter's onset passes `after`).
void PressKeyAfter(OVPresenterBase* presenter, int after, int ms, KeySym sym) {
  // Waits at most 1000 times 10 ms, about ten seconds, then presses the key even if no new onset
  // was seen.
  for (int i = 0; i < 1000 && presenter->LastStimOnset() <= after; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  // Opens its own connection, so this thread shares none with the GUI thread.
  Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  KeyCode code = XKeysymToKeycode(d, sym);
  // The last argument is a delay in milliseconds, and CurrentTime is 0, so press and release go
  // out without one.
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  XFlush(d);
  XCloseDisplay(d);
}

}  // namespace

TEST(RealPlugIns, PictureShownAndKeyScored) {
  // Declared before the run and so destroyed after it: the run uses objects whose code comes from
  // these files.
  OVPlugInLoader presenterFile, pictureFile, keysFile;
  auto* presenter = dynamic_cast<OVPresenterBase*>(ovtest::LoadAndInitPlugIn(presenterFile, "pr-CoreGraphics.so"));
  auto* picture = dynamic_cast<OVSdkEventPlugin*>(ovtest::LoadAndInitPlugIn(pictureFile, "ev-Image.so"));
  auto* keys = dynamic_cast<OVSdkInputPlugin*>(ovtest::LoadAndInitPlugIn(keysFile, "in-KeyboardKeys.so"));
  ASSERT_TRUE(presenter && picture && keys)
      << presenterFile.GetError() << pictureFile.GetError() << keysFile.GetError();
  OVPresenterBase::SetActivePresenter(presenter);

  std::string dir = ovtest::TempDir();
  // Without the PNG handler the SaveFile below would fail.
  wxInitAllImageHandlers();
  wxImage img(64, 48);
  img.SetRGB(wxRect(0, 0, 64, 48), 200, 30, 30);
  ASSERT_TRUE(img.SaveFile(dir + "/red.png", wxBITMAP_TYPE_PNG));

  OVCompiledExperiment run{boost::function<void(bool, bool)>()};
  OVRunPlan& plan = run.Plan();
  plan.responses = {{1, "f", keys->GetPlugInID()}};
  OVPlanEvent ev;
  ev.name = "red";
  // If the key never arrives, the time limit still ends the event, and the test fails on its
  // checks instead of hanging.
  ev.endAnyResponse = ev.endTimeLimit = true;
  ev.fixedTimeLimitMs = 5000;
  ev.record = true;
  ev.correct.kind = kCorrectOneOf;
  ev.correct.responseIds = {1};
  ev.slot = run.AddEventObject(picture, picture->CreateNewEventObject(), {dir + "/red.png"});
  boost::shared_ptr<OVSdkBaseResponse> f = keys->CreateNewResponse();
  f->SetInputPlugInID(keys->GetPlugInID());
  // Must be the same key as XK_f below, or the press would not be scored.
  f->SetKeyCode(uint16_t('f'));
  run.Setup().events.back().responses = {{1, f}};
  OVPlanTrial trial;
  trial.name = "T";
  trial.events = {ev};
  OVPlanBlock block;
  block.name = "B";
  block.trials = {trial};
  plan.blocks = {block};
  run.Setup().inputs = {keys};
  run.Setup().presenter = presenter;
  run.Setup().smallWindow = true;
  run.SetDataFilePath(dir + "/data.txt");

  // The time is read before the run starts, so only an onset from this run releases the key press.
  std::thread presser(PressKeyAfter, presenter, Orvane::OVTimer::GetTimer()->GetElapsedTime(), 300, XK_f);
  bool ok = run.Run(false, false);
  // Joined before the assertions, since leaving the test with the thread still joinable would
  // terminate the program.
  presser.join();
  OVPresenterBase::SetActivePresenter(nullptr);
  ASSERT_TRUE(ok) << run.GetResult().error;
  auto rows = ovtest::ReadTable(run.GetResult().dataPath);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][9], "f");
  EXPECT_EQ(rows[1][11], "C");
  double rt = std::atof(rows[1][10].c_str());
  // The key goes out 300 ms after the onset is noticed; 250 leaves some slack, and 5000 is the
  // event's time limit.
  EXPECT_GT(rt, 250.0);
  EXPECT_LT(rt, 5000.0);
}
