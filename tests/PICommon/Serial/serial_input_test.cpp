// The PST box and the serial mouse against pseudo-terminal ports: start-up (port speed, the
// box's start byte, open failures), line and button changes as presses and releases, ignored
// releases, the release wait and the default responses.
#include "OVSdkMSMouseInput.h"
#include "OVSdkPSTInput.h"
#include "SerialPty.h"
#include "WxTestEnvironment.h"

#include "LogCapture.h"
#include "OrvaneSDK/OVTimer.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include <unistd.h>

using namespace OrvaneSDK;
using ovtest::LogCapture;

// Polling tests build a Rig, which points an input at the near end of a pseudo-terminal, starts it
// and keeps its detection function. Bytes written to the far end come back as text such as "p0 r0
// ", so a case is a byte string and the responses it must give. Each detected response is fetched
// with OnGetCompleteResponse before detection runs again. Rigs live one at a time, as the serial
// port device and the timer behind Now() are reached through static calls and shared by the tests.
// That timer counts milliseconds, while usleep takes microseconds.
WX_TEST_ENVIRONMENT_BASE();

namespace {

double Now() { return Orvane::OVTimer::GetTimer()->GetElapsedTimeExact(); }

// Must run before OnStartExperiment, which opens the port named here. The settings object is made
// for the input's own plug-in ID, so one function serves the box and the mouse.
void Configure(OVSdkSerialBoxInput& input, const std::string& port, int baud, bool ignoreReleases) {
  boost::shared_ptr<OVSdkSerialPortSettings> s(new OVSdkSerialPortSettings(input.GetPlugInID()));
  s->GetPortConfig().m_PortName = wxString::FromUTF8(port);
  s->GetPortConfig().m_Baud = baud;
  s->GetKeySettings().m_IgnoreReleases = ignoreReleases;
  input.SettingsManager()->ApplySettingsSuiteToCurrentPluginState(s);
}

// An input started on its own pseudo-terminal.
template <class Input>
struct Rig {
  // Does not check the start itself: the result stays in `started` for the test to judge.
  explicit Rig(int baud = 19200, bool ignoreReleases = false) {
    Configure(input, pty.Path(), baud, ignoreReleases);
    started = input.OnStartExperiment(necessities);
    detect = input.GetIsInputDetectedFunctionPtr();
  }
  // The body runs before the members are destroyed, so the pseudo-terminal still exists while the
  // input and the shared port device shut down. The next rig then starts with a fresh port.
  ~Rig() {
    input.OnEndExperiment();
    OVHwSerialPort::GetSerialPortDevice().OnEndExperiment();
  }
  // Sends bytes, then polls for `ms`: each response as p/r and key code.
  std::string SendAndPoll(const std::string& bytes, double ms = 100) {
    pty.Send(bytes);
    std::string out;
    RAII_InputDetectionForCyclingOverAllDevices ctx;
    // The window is used up even when the expected responses are already in, so a surplus or
    // repeated response shows in the string too.
    const double end = Now() + ms;
    while (Now() < end) {
      // One detection yields one response: a byte that changes two lines takes two rounds, giving
      // "p0 p1 ".
      if (detect(&ctx)) {
        int t = 0;
        auto r = input.OnGetCompleteResponse(t, boost::shared_ptr<Interface_DREForPlugins>());
        out += (r->GetRespType() == ResponseType::kPress ? "p" : "r") + std::to_string(r->GetKeyCode()) + " ";
      }
      usleep(500);
    }
    return out;
  }
  // Waits at most 2 s until the input has received `n` bytes it has not taken (a busy machine can
  // hand bytes over late).
  bool WaitReceived(int n) {
    // The deadline is looked at only while bytes are short, so a count already reached succeeds
    // without sleeping.
    for (const double end = Now() + 2000; input.BytesReceivedNotTaken() < n; usleep(500))
      if (Now() >= end) return false;
    return true;
  }
  // Declared before the input and hence destroyed after it.
  serialpty::Pty pty;
  Input input;
  RunningExperimentNecessities necessities;
  // A value the tests expect from neither a good start (0) nor a failed one (-1).
  int started = -99;
  InputDetectedFunction detect = nullptr;
};

std::vector<std::string> Names(OVSdkInputPlugin& input) {
  std::vector<std::string> names;
  // The callback receives a raw pointer and has to delete it. The cast holds only for inputs whose
  // default responses are discrete keys, as here.
  input.CreateDefaultResponses([&](wxString n, OVSdkBaseResponse* r) {
    names.push_back(std::string(n.utf8_str()) + "=" +
                    std::to_string(static_cast<OVSdkDiscreteKeyResp*>(r)->GetKeyCode()));
    delete r;
  });
  return names;
}

}  // namespace

TEST(PSTBox, StartsTheBoxAtTheChosenSpeed) {
  struct {
    int baud;
    int expected;
  } cases[] = {{9600, 9600}, {19200, 19200}};
  for (auto& c : cases) {
    Rig<OVSdkPSTInput> rig(c.baud);
    EXPECT_EQ(rig.started, 0);
    EXPECT_EQ(rig.pty.Receive(200), "\xE0");
    EXPECT_EQ(rig.pty.HostBaud(), c.expected);
  }
  // This box is never started: the default responses and device IDs need no port.
  OVSdkPSTInput box;
  EXPECT_EQ(Names(box), (std::vector<std::string>{"Button 1 (left)=0", "Button 2=1", "Button 3=2", "Button 4=3",
                                                  "Button 5=4", "Voice Key=5"}));
  EXPECT_EQ(box.GetHwDevicePlugInID(1), 3000);
  EXPECT_EQ(box.GetHwDevicePlugInID(2), -1);
}

TEST(PSTBox, EveryLineChangeIsAResponseInOrder) {
  struct Case {
    const char* name;
    bool ignoreReleases;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"press and release", false, std::string("\x01\x00", 2), "p0 r0 "},
      {"press and release in one poll", false, std::string("\x04\x00", 2), "p2 r2 "},
      {"two lines at once, lowest first", false, std::string("\x03\x00", 2), "p0 p1 r0 r1 "},
      {"same state twice", false, "\x01\x01", "p0 "},
      {"releases ignored", true, std::string("\x01\x02\x00", 3), "p0 p1 "},
      {"voice key", false, "\x20", "p5 "},
  };
  for (Case& c : cases) {
    Rig<OVSdkPSTInput> rig(19200, c.ignoreReleases);
    rig.pty.Receive(100);
    EXPECT_EQ(rig.SendAndPoll(c.bytes), c.expected) << c.name;
  }
}

TEST(PSTBox, ReleaseWaitEndsWhenAllLinesAreLow) {
  Rig<OVSdkPSTInput> rig;
  rig.SendAndPoll("\x03");
  std::thread lift([&] {
    usleep(40000);
    rig.pty.Send(std::string("\x01\x00", 2));
  });
  const double start = Now();
  EXPECT_FALSE(rig.input.WaitForAllKeysToBeReleased(nullptr));
  // The clock starts after the thread does, so part of its 40 ms may already be gone; 30 leaves
  // room for that.
  EXPECT_GE(Now() - start, 30);
  lift.join();
  EXPECT_EQ(rig.SendAndPoll(""), "") << "the lifted lines were taken as reported";
}

TEST(SerialInputs, APortThatCannotOpenStopsTheStartWithTheMessage) {
  LogCapture log;
  OVSdkPSTInput box;
  RunningExperimentNecessities n;
  Configure(box, "/dev/ov-no-such-port", 19200, false);
  EXPECT_EQ(box.OnStartExperiment(n), -1);
  // Ending is called after a failed start as well, before the next input uses the port.
  box.OnEndExperiment();
  OVSdkMSMouseInput mouse;
  Configure(mouse, "/dev/ov-no-such-port", 1200, false);
  EXPECT_EQ(mouse.OnStartExperiment(n), -1);
  mouse.OnEndExperiment();
  // Exactly one message per device: a second one from the same failed start would fail the test.
  EXPECT_EQ(log.Count("Orvane was unable to initialize the serial port for the PST Response Pad."), 1u) << log.text;
  EXPECT_EQ(log.Count("Orvane was unable to initialize the serial port for the Microsoft Serial Mouse."), 1u);
}

TEST(SerialMouse, ButtonsFromHeaderBytesMovementIgnored) {
  struct Case {
    const char* name;
    bool ignoreReleases;
    // Bit 0x40 marks a header byte, in which 0x20 is the left button and 0x10 the right. So 0x70
    // is both down and 0x6B is left down plus movement bits. Plain 0x20 and 0x10 lack the header
    // bit and must give nothing.
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"left press and release", false, "\x60\x40", "p0 r0 "},
      {"movement bytes never respond", false, "\x01\x3F\x20\x10", ""},
      {"header with movement bits", false, "\x6B\x05\x02\x4B", "p0 r0 "},
      {"both at once: left, then right", false, "\x40\x70\x40", "p0 p1 r0 r1 "},
      {"releases ignored", true, "\x60\x40\x50", "p0 p1 "},
  };
  for (Case& c : cases) {
    Rig<OVSdkMSMouseInput> rig(19200, c.ignoreReleases);
    EXPECT_EQ(rig.SendAndPoll(c.bytes), c.expected) << c.name;
  }
  Rig<OVSdkMSMouseInput> rig;
  EXPECT_EQ(rig.pty.HostBaud(), 1200) << "the mouse's speed, whatever the settings say";
  EXPECT_EQ(OVSdkMSMouseInput::ms_SerialPort.m_DataBits, 7) << "a pseudo-terminal always shows 8";
  EXPECT_EQ(rig.pty.Receive(50), "") << "nothing is sent to a mouse";
  EXPECT_EQ(Names(rig.input),
            (std::vector<std::string>{"Serial Mouse - Left Button=0", "Serial Mouse - Right Button=1"}));
}

TEST(SerialMouse, ReleaseWait) {
  Rig<OVSdkMSMouseInput> rig;
  rig.SendAndPoll("\x60");
  std::thread lift([&] {
    usleep(40000);
    rig.pty.Send("\x40");
  });
  const double start = Now();
  EXPECT_FALSE(rig.input.WaitForAllKeysToBeReleased(nullptr));
  EXPECT_GE(Now() - start, 30);
  lift.join();
}

TEST(BitNumbers, LowestSetBit) {
  EXPECT_EQ(OVSdkInputPlugin::GetBitNumber(0), -1);
  EXPECT_EQ(OVSdkInputPlugin::GetBitNumber(1), 0);
  // 0x28 is binary 101000, whose lowest set bit is number 3. Zero has no set bit and gives -1.
  EXPECT_EQ(OVSdkInputPlugin::GetBitNumber(0x28), 3);
  EXPECT_EQ(OVSdkInputPlugin::GetBitNumber(0x80000000u), 31);
}

namespace {
// Builds the string byte by byte, so zeros may stand anywhere without a length being given.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += char(v);
  return s;
}

// Event 1 takes the first response of `burst`; `late` arrives before the next event starts and
// its flush; then the next event sees `after`. The first response, then what the next event saw.
template <class Input>
std::string AcrossTheBoundary(const std::string& burst, const std::string& late, const std::string& after) {
  Rig<Input> rig(19200, false);
  rig.pty.Receive(100);  // the box's start byte
  rig.pty.Send(burst);
  // The whole burst must be in before the first response is taken; otherwise the count of waiting
  // bytes below could still grow from the burst and not from `late`.
  EXPECT_TRUE(rig.WaitReceived(int(burst.size())));
  std::string first;
  RAII_InputDetectionForCyclingOverAllDevices ctx;
  // Stops at the first response and leaves the rest of the burst for the flush. If none comes in 2
  // s, `first` stays empty and the comparison fails instead of hanging.
  for (const double end = Now() + 2000; first.empty() && Now() < end; usleep(200))
    if (rig.detect(&ctx)) {
      int t = 0;
      auto r = rig.input.OnGetCompleteResponse(t, boost::shared_ptr<Interface_DREForPlugins>());
      first = (r->GetRespType() == ResponseType::kPress ? "p" : "r") + std::to_string(r->GetKeyCode());
    }
  const int waiting = rig.input.BytesReceivedNotTaken();
  rig.pty.Send(late);
  // Bytes still on their way during the flush would survive it and appear as input of the next
  // event, so the late ones must have arrived first.
  EXPECT_TRUE(rig.WaitReceived(waiting + int(late.size())));
  rig.input.OnFlushInput();
  return first + " | " + rig.SendAndPoll(after);
}

// Stops a wait that would otherwise never end, as Escape would, after a generous time.
struct WaitBound {
  WaitBound() {
    const double until = Now() + 10000;
    // `until` is captured by value because the check outlives this constructor.
    Orvane::OVTimer::GetTimer()->SetCancellationCheck([until] { return Now() > until; });
  }
  // The timer is shared, so a check left behind would cancel waits in later tests once its time
  // had passed.
  ~WaitBound() { Orvane::OVTimer::GetTimer()->SetCancellationCheck(boost::function<bool()>()); }
};
}  // namespace

// Input between events is dropped: of a burst sent across the boundary, the first event takes
// its response and the next sees only what came after its flush. A button held across stays
// down and answers only by its release.
TEST(SerialInputs, TheFlushBetweenEventsDropsEverythingBeforeIt) {
  struct Case {
    const char* name;
    bool mouse;
    std::string burst, late, after, expected;
  } cases[] = {
      {"box: three presses", false, Bytes({1, 0, 1, 0, 1, 0}), Bytes({1, 0}), Bytes({4}), "p0 | p2 "},
      {"box: held across", false, Bytes({1, 0}), Bytes({2}), Bytes({0}), "p0 | r1 "},
      {"mouse: two clicks", true, Bytes({0x60, 0x40, 0x60, 0x40}), Bytes({0x60, 0x40}), Bytes({0x50}), "p0 | p1 "},
      {"mouse: held across", true, Bytes({0x60, 0x40}), Bytes({0x50}), Bytes({0x40}), "p0 | r1 "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.mouse ? AcrossTheBoundary<OVSdkMSMouseInput>(c.burst, c.late, c.after)
                      : AcrossTheBoundary<OVSdkPSTInput>(c.burst, c.late, c.after),
              c.expected)
        << c.name;
}

// A device unplugged while a button is held: the release wait ends, not cancelled, and the
// host is told which device is gone.
TEST(SerialInputs, AVanishedDeviceEndsTheReleaseWaitAndIsReported) {
  struct Case {
    bool mouse;
    std::string held;
    std::string name;
  } cases[] = {{false, Bytes({1}), "PST Serial Response Box"}, {true, Bytes({0x60}), "Microsoft Serial Mouse"}};
  for (const Case& c : cases) {
    // The report is static, so one left by the previous case could satisfy the checks of this one.
    OVSdkInputPlugin::ClearLostDeviceReport();
    // The rig's type is fixed at compile time, so there is a pointer for each and only one is
    // filled. `pty` and `input` point into that rig and are valid until the end of the iteration.
    std::unique_ptr<Rig<OVSdkPSTInput>> box;
    std::unique_ptr<Rig<OVSdkMSMouseInput>> mouse;
    serialpty::Pty* pty = nullptr;
    OVSdkInputPlugin* input = nullptr;
    if (c.mouse) {
      mouse.reset(new Rig<OVSdkMSMouseInput>);
      pty = &mouse->pty;
      input = &mouse->input;
      // Polling takes the press, so the button counts as held when the wait begins.
      mouse->SendAndPoll(c.held);
    } else {
      box.reset(new Rig<OVSdkPSTInput>);
      pty = &box->pty;
      input = &box->input;
      box->SendAndPoll(c.held);
    }
    std::thread unplug([&] {
      usleep(50000);
      pty->Unplug();
    });
    {
      WaitBound bound;
      EXPECT_FALSE(input->WaitForAllKeysToBeReleased(nullptr)) << c.name;
    }
    // Joined before the rig goes, since the thread uses its pseudo-terminal.
    unplug.join();
    wxString report;
    EXPECT_TRUE(OVSdkInputPlugin::GetLostDeviceReport(report)) << c.name;
    EXPECT_NE(report.Find(wxString::FromUTF8(c.name)), wxNOT_FOUND) << report;
    EXPECT_NE(report.Find(wxString::FromUTF8(pty->Path())), wxNOT_FOUND) << report;
  }
  OVSdkInputPlugin::ClearLostDeviceReport();
}
