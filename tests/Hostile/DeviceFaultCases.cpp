// Unattended runs (-q) while a serial response device goes away or the participant presses
// Escape: the run ends by itself, says why on standard error and gives a non-zero status. Each
// case runs the editor as a child process with a time limit of its own, so a run that hangs
// fails its case and the other cases still run.
#include "HostileHarness.h"
#include "KvdSimulator.h"
#include "SerialPty.h"
#include "WxTestEnvironment.h"

#include "OVCore/OVExperiment.h"
#include "OVCore/OVModelElements.h"
#include "OrvaneSDK/OVHwPhySerial.h"
#include "TestScratch.h"

#include <gtest/gtest.h>
#include <wx/datstrm.h>
#include <wx/mstream.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

WX_TEST_ENVIRONMENT_BASE();

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Polls `done` every 20 ms for at most `seconds`.
bool WaitFor(const std::function<bool()>& done, int seconds) {
  for (const auto end = Clock::now() + std::chrono::seconds(seconds); Clock::now() < end;) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

// The serial response device a case uses, as its stored settings name it.
enum class Device { KeyboardOnly, Box, Mouse, Pad };

// The stored settings of a serial input: its port, releases recorded, and (the pad) its model.
Orvane::OVPlugInData SerialInputSettings(Device device, const std::string& port) {
  const int settingsId = device == Device::Box ? 2230 : device == Device::Mouse ? 2240 : 339922177;
  OrvaneSDK::OVSdkSerialPortSettings s(settingsId);
  s.GetPortConfig().m_PortName = wxString::FromUTF8(port);
  s.GetPortConfig().m_Baud = device == Device::Pad ? 115200 : device == Device::Mouse ? 1200 : 19200;
  s.GetKeySettings().m_IgnoreReleases = false;
  if (device == Device::Pad) s.SetModelID(3002);
  wxMemoryOutputStream mem;
  {
    wxDataOutputStream out(mem);
    s.OnSaveToFile(out);
    if (device == Device::Pad) out.Write8(0);  // the pad's own byte
  }
  Orvane::OVPlugInData data;
  data.formatVersion = Orvane::OVExperiment::kFormatVersion;
  data.bytes.resize(size_t(mem.GetLength()));
  mem.CopyTo(data.bytes.data(), data.bytes.size());
  return data;
}

int InputId(Device device) { return device == Device::Box ? 2230 : device == Device::Mouse ? 2240 : 2011; }

// One case's folder, simulated device and run of the editor.
struct Session {
  std::string dir;
  Device device = Device::KeyboardOnly;
  std::unique_ptr<serialpty::Pty> pty;          // box or mouse
  std::unique_ptr<kvdsim::KvdSimulator> pad;
  std::unique_ptr<hostile::Child> child;

  Session() {
    dir = ovtest::NewScratchFolder("ovhostile");
  }
  ~Session() {
    child.reset();  // stops a run still going before its folder goes
    fs::remove_all(dir);
  }
  std::string PortPath() const { return pad ? pad->Path() : pty ? pty->Path() : std::string(); }
  std::string Err() const { return child ? child->Err() : std::string(); }
  bool Exists(const std::string& name) const { return fs::exists(dir + "/" + name); }

  // The quick demo with events that wait `limitMs` for a response, using the device's input
  // beside the keyboard.
  bool MakeExperiment(uint32_t limitMs) {
    for (const auto& entry : fs::directory_iterator(OV_QUICK_DEMO_DIR))
      fs::copy_file(entry.path(), dir + "/" + entry.path().filename().string());
    if (device == Device::Box || device == Device::Mouse) pty.reset(new serialpty::Pty);
    if (device == Device::Pad) pad.reset(new kvdsim::KvdSimulator);
    Orvane::OVExperiment x;
    wxString problem;
    if (!x.LoadFromFile(wxString::FromUTF8(dir + "/Demo.ov5"), problem)) {
      ADD_FAILURE() << problem;
      return false;
    }
    const Orvane::OVElementsList* events = x.GetElementsList(Orvane::OVEventType);
    for (unsigned i = 0; events && i < events->Size(); ++i)
      static_cast<Orvane::OVEvent*>((*events)[i])->m_timeLimitMs = limitMs;
    if (device != Device::KeyboardOnly) {
      Orvane::OVInputDevice* input = x.LoadInputPlugin(InputId(device));
      if (!input) {
        ADD_FAILURE() << "the input " << InputId(device) << " could not be added";
        return false;
      }
      input->SetSettingsData(SerialInputSettings(device, PortPath()));
    }
    if (!x.SaveToFile(wxString::FromUTF8(dir + "/exp.ov5"), problem)) {
      ADD_FAILURE() << problem;
      return false;
    }
    return true;
  }

  // Starts the editor unattended.
  void Start(int repetitions) {
    hostile::Launch launch;
    launch.args = {"-q", "-e", dir + "/exp.ov5", "-o", dir + "/out.txt", "-n", "P1", "-i", std::to_string(repetitions)};
    launch.env = {"HOME=" + dir, "OV_SERIAL_PORTS=" + PortPath()};
    child.reset(new hostile::Child(launch));
  }
  bool Running() { return child && child->Running(); }
  // The exit status; -1 when the run outlived `seconds` more (then it is stopped).
  int Finish(int seconds) {
    const hostile::Outcome o = child->Finish(seconds);
    return o.exited && !o.timedOut ? o.status : -1;
  }

  // The run has opened the device's port and is under way.
  bool DeviceInUse() {
    switch (device) {
      case Device::Box:
        return pty->Receive(0).find('\xE0') != std::string::npos;
      case Device::Mouse:
        return pty->HostBaud() == 1200;
      case Device::Pad:
        return !pad->CommandsStartingWith("e5").empty();
      case Device::KeyboardOnly:
        return Exists("out (incomplete).txt");
    }
    return false;
  }
  void Press() {
    if (device == Device::Box) pty->Send(std::string(1, '\x01'));
    if (device == Device::Mouse) pty->Send("\x60\x40");  // a click: press and release
    if (device == Device::Pad) pad->Send(kvdsim::KvdSimulator::KeyPacket(0, 1, true, 1));
  }
  // Bytes sent to the run that it has not read yet.
  int Queued() const { return pad ? pad->Queued() : pty ? pty->Queued() : 0; }
  void Unplug() {
    if (pty) pty->Unplug();
    if (pad) pad->Unplug();
  }
};

// Escape as a person presses it: down a moment, then up.
void PressEscape() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  const KeyCode escape = XKeysymToKeycode(d, XK_Escape);
  XTestFakeKeyEvent(d, escape, True, CurrentTime);
  XSync(d, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  XTestFakeKeyEvent(d, escape, False, CurrentTime);
  XSync(d, False);
  XCloseDisplay(d);
}

const char* const kDeviceNames[] = {"", "PST Serial Response Box", "Microsoft Serial Mouse",
                                    "QP-x60 Series Response Pad"};

}  // namespace

// A response device unplugged mid-run cannot record responses: the run stops with an error
// naming the device and its port, and the rows so far stay in the incomplete file. Where
// releases are recorded and a button is held when the device goes, the wait for its release
// ends too, instead of waiting for ever.
TEST(DeviceFaults, AVanishedResponseDeviceStopsTheRunAndIsNamed) {
  struct Case {
    const char* what;
    Device device;
  } cases[] = {
      {"PST box gone while a button is held", Device::Box},
      {"response pad gone while a key is held", Device::Pad},
      {"serial mouse gone while the run waits", Device::Mouse},
  };
  for (const Case& c : cases) {
    Session s;
    SCOPED_TRACE(std::string(c.what) + " in " + s.dir);
    s.device = c.device;
    // Events wait long for a response: one that has not stopped after its unplug runs 60 s.
    ASSERT_TRUE(s.MakeExperiment(10000));
    s.Start(1);
    ASSERT_TRUE(WaitFor([&] { return s.DeviceInUse() || !s.Running(); }, 60)) << s.Err();
    s.Press();
    // Once the run has read the press, it waits for the release before the next event takes
    // input (or its detection polls the device while an event waits), whichever event it fell in.
    EXPECT_TRUE(WaitFor([&] { return s.Queued() == 0 || !s.Running(); }, 30)) << s.Err();
    s.Unplug();
    const int status = s.Finish(60);
    const std::string err = s.Err();
    EXPECT_NE(status, -1) << "still running 60 s after the device went\n" << err;
    EXPECT_NE(status, 0) << err;
    const std::string said = std::string("The ") + kDeviceNames[int(c.device)] + " on \"" + s.PortPath() + "\" is gone";
    EXPECT_NE(err.find("Error: "), std::string::npos) << err;
    EXPECT_NE(err.find(said), std::string::npos) << err;
    EXPECT_FALSE(s.Exists("out.txt"));
    // An "(incomplete)" file is left only if a row was complete before the device went, which
    // depends on where in the trial the press fell; never a complete one.
  }
}

// Escape stops the whole unattended session: with -i 3, one press and no further run starts.
TEST(SessionCancel, EscapeWithRepetitionsStopsEveryRepetition) {
  Session s;
  // Six trials of 1.5 s: a run that is not stopped lasts 9 s.
  ASSERT_TRUE(s.MakeExperiment(1500));
  s.Start(3);
  ASSERT_TRUE(WaitFor([&] { return s.DeviceInUse() || !s.Running(); }, 60)) << s.Err();
  // Pressed until the first run is seen to stop (the key may fall between two looks of the
  // run), never once the second has begun.
  WaitFor(
      [&] {
        if (!s.Running() || s.Err().find("cancelled") != std::string::npos || s.Exists("out 1 (incomplete).txt"))
          return true;
        PressEscape();
        return false;
      },
      60);
  const int status = s.Finish(90);
  const std::string err = s.Err();
  EXPECT_NE(status, -1) << err;
  EXPECT_NE(status, 0) << err;
  EXPECT_NE(err.find("Message: The run was cancelled."), std::string::npos) << err;
  for (const char* later : {"out 1.txt", "out 1 (incomplete).txt", "out 2.txt", "out 2 (incomplete).txt"})
    EXPECT_FALSE(s.Exists(later)) << later << " was run after Escape\n" << err;
}
