// How close the single-key input's key times lie to the keys: XTest presses a key, the host polls
// 40 ms later, and the recorded time is compared with when the press was sent and with the start
// of the millisecond the display server stamped it with. Prints medians, 90th percentiles and
// maxima (milliseconds); the share of times the reader took within the stamp's span (the rest
// are the span's middle, the reader's thread having run late).
// Usage: bench_key_time [presses, default 200]
#include "KeyPressStamps.h"
#include "OVSdkKeybSingleKeyInput.h"
#include "OVSdkKeyboardReader.h"

#include "OrvaneSDK/OVTimer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace OrvaneSDK;

namespace {

double Now() { return Orvane::OVTimer::GetTimer()->GetElapsedTimeExact(); }

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void Print(const char* what, const std::vector<double>& v) {
  std::printf("%-34s %8.3f %8.3f %8.3f\n", what, Percentile(v, 0.5), Percentile(v, 0.9),
              *std::max_element(v.begin(), v.end()));
}

}  // namespace

int main(int argc, char** argv) {
  const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  Display* d = XOpenDisplay(nullptr);
  ovtest::KeyPressStamps server;
  if (!d || !server.Ok() || !OVSdkKeyboardReader::Get().IsAvailable()) {
    std::fprintf(stderr, "Error: bench_key_time needs an X display with XInput 2 (run it under scripts/with-display).\n");
    return 1;
  }
  const KeyCode a = XKeysymToKeycode(d, XK_a);
  OVSdkKeybSingleKeyInput input;
  RunningExperimentNecessities necessities;
  input.OnStartExperiment(necessities);
  std::vector<double> fromSent, fromStamp, serverTook;
  int fractional = 0;
  for (int i = 0; i < presses; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    input.OnFlushInput();
    const double sent = Now();
    XTestFakeKeyEvent(d, a, True, CurrentTime);
    XSync(d, False);
    const double acknowledged = Now();
    const double stamped = server.Next(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));  // the host polls late
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!OVSdkKeybSingleKeyInput::IsKeyboardInputFound(nullptr) && std::chrono::steady_clock::now() < giveUp)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int t = 0;
    boost::shared_ptr<OVSdkBaseResponse> r = input.OnGetCompleteResponse(t, boost::shared_ptr<Interface_DREForPlugins>());
    XTestFakeKeyEvent(d, a, False, CurrentTime);
    XSync(d, False);
    if (!r || stamped < 0) continue;
    const double when = r->GetEventTimeExact();
    fromSent.push_back(when - sent);
    fromStamp.push_back(when - stamped);
    serverTook.push_back(acknowledged - sent);
    if (when != std::floor(when)) ++fractional;
  }
  if (fromSent.empty()) {
    std::fprintf(stderr, "Error: no key reached the reader.\n");
    return 1;
  }
  std::printf("Key time over %zu presses, polled 40 ms late (milliseconds)\n", fromSent.size());
  std::printf("%-34s %8s %8s %8s\n", "", "median", "p90", "max");
  Print("recorded - sent", fromSent);
  Print("recorded - server's stamp", fromStamp);
  Print("press acknowledged - sent", serverTook);
  std::printf("taken within the stamp's span: %d of %zu\n", fractional, fromSent.size());
  XCloseDisplay(d);
  return 0;
}
