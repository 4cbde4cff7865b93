// Auto-detection started from a window: its button and searching text, the progress dialog that
// appears after half a second, and cancelling it, which ends the search with no closing message.
#include "OVHwKvdDevice.h"
#include "KvdSimulator.h"
#include "LogCapture.h"
#include "Screenshot.h"
#include "WxTestEnvironment.h"

#include "OrvaneSDK/OVTimer.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/toplevel.h>
#include <wx/progdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <memory>

// Last: X11 defines macros that clash with ordinary names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace OrvaneSDK;

WX_TEST_ENVIRONMENT_GUI();

TEST(KvdDetectionWindow, CancellingTheProgressEndsTheSearch) {
  ovtest::LogCapture log;
  kvdsim::Config silent;
  silent.silent = true;
  std::vector<std::unique_ptr<kvdsim::KvdSimulator>> sims;
  std::string ports;
  for (int i = 0; i < 4; ++i) {
    sims.emplace_back(new kvdsim::KvdSimulator(silent));
    ports += (ports.empty() ? "" : ":") + sims.back()->Path();
  }
  setenv("OV_SERIAL_PORTS", ports.c_str(), 1);
  OVHwKvdDevice device(wxString::FromUTF8(std::getenv("OV_SOURCE_DIR")) + "/PICommon/KVD/devconfig");

  wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "Pad");
  wxPanel* panel = new wxPanel(frame);
  auto* button = new wxButton(panel, wxXmlResource::GetXRCID("btn_auto_detect"), "Auto-Detect");
  auto* searching = new wxStaticText(panel, wxXmlResource::GetXRCID("text_searching"), "Searching...");
  searching->Hide();
  auto* sizer = new wxBoxSizer(wxVERTICAL);
  sizer->Add(button);
  sizer->Add(searching);
  panel->SetSizer(sizer);
  frame->Show();
  ovtest::PumpFor(50);

  // The search holds the GUI thread; a helper clicks Cancel with the X server's test extension,
  // as a user's click, which the progress dialog's updates take in.
  std::atomic<bool> cancelled{false}, sawSearching{false}, done{false};
  std::thread canceller([&] {
    while (!done && !cancelled) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      for (wxWindow* w : wxTopLevelWindows)
        if (auto* dlg = dynamic_cast<wxGenericProgressDialog*>(w))
          if (wxWindow* cancel = dlg->FindWindow(wxID_CANCEL)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));  // mapped and drawn
            sawSearching = searching->IsShown() && !button->IsEnabled();
            const wxRect r = cancel->GetScreenRect();
            Display* d = XOpenDisplay(nullptr);
            if (!d) return;
            XTestFakeMotionEvent(d, -1, r.x + r.width / 2, r.y + r.height / 2, CurrentTime);
            XTestFakeButtonEvent(d, 1, True, CurrentTime);
            XTestFakeButtonEvent(d, 1, False, CurrentTime);
            XFlush(d);
            XCloseDisplay(d);
            cancelled = true;
            break;
          }
    }
  });
  wxString port;
  int baud = 0;
  const double start = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact();
  EXPECT_EQ(device.AutoDetect(panel, 3002, "QP-x60 Pad 4-Button", port, baud, 0), nullptr);
  const double took = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact() - start;
  done = true;
  canceller.join();
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(sawSearching);
  // 4 ports at 5 rates would take over 2 s of silent probes.
  EXPECT_LT(took, 1500);
  size_t probes = 0;
  for (auto& s : sims) probes += s->CommandsStartingWith("____c1").size();
  EXPECT_LT(probes, 20u);
  EXPECT_TRUE(button->IsEnabled());
  EXPECT_FALSE(searching->IsShown());
  frame->Destroy();
  ovtest::PumpFor(30);
  unsetenv("OV_SERIAL_PORTS");
}
