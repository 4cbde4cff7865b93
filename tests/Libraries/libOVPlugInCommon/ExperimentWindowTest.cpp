// The presenter base's experiment window, under a real display.
#include "FakePresenter.h"
#include "WxTestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/window.h>

using namespace OrvaneSDK;

WX_TEST_ENVIRONMENT_GUI();

namespace {

TEST(ExperimentWindow, MadeOnceSizedAsAskedAndDestroyed) {
  FakePresenter p;
  p.SetExperimentBackgroundColour(wxColour(10, 20, 30));
  // Colour and rectangle are set before InitSdkWindow, because the window is made there from both.
  p.SetRequestedWindowRect(wxRect(20, 30, 320, 240));
  ASSERT_TRUE(p.InitSdkWindow());
  wxWindow* w = p.GetExperimentWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->IsShown());
  EXPECT_EQ(w->GetBackgroundColour(), wxColour(10, 20, 30));
  // The presenter's rectangle is in client coordinates: it starts at (0, 0), not at the requested
  // (20, 30).
  EXPECT_EQ(p.GetPresenterRect(), wxRect(wxPoint(0, 0), w->GetClientSize()));
  EXPECT_EQ(p.GetPresenterRect().GetSize(), wxSize(320, 240));
  EXPECT_TRUE(p.InitSdkWindow());
  EXPECT_EQ(p.GetExperimentWindow(), w);  // no second window
  w->SetClientSize(200, 100);
  // The size event is sent by hand, so the check does not depend on when the platform delivers its
  // own.
  wxSizeEvent resized(w->GetSize(), w->GetId());
  resized.SetEventObject(w);
  w->ProcessWindowEvent(resized);
  EXPECT_EQ(p.GetPresenterRect(), wxRect(0, 0, 200, 100));
  p.DestroySdkWindow();
  EXPECT_EQ(p.GetExperimentWindow(), nullptr);
}

// With no rectangle requested, the window takes the size of the first display.
TEST(ExperimentWindow, FullScreenCoversTheDisplay) {
  FakePresenter p;
  ASSERT_TRUE(p.InitSdkWindow());
  wxSize display = wxDisplay(0u).GetGeometry().GetSize();
  EXPECT_EQ(p.GetExperimentWindow()->GetSize(), display);
}

}  // namespace
