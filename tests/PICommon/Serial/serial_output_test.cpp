// The serial-output event: the bytes it builds, its stored form (damaged counts and cut-short
// streams included), and runs and previews writing to a pseudo-terminal port.
#include "OVSdkSerialOutput.h"
#include "SerialPty.h"
#include "WxTestEnvironment.h"

#include "LogCapture.h"
#include "ExperimentBuilding.h"
#include "OrvaneSDK/OVTimer.h"

#include <gtest/gtest.h>
#include <wx/datstrm.h>
#include <wx/mstream.h>

#include <cstring>

using namespace OrvaneSDK;
using ovtest::LogCapture;

// Builds small serial-output events, compares the bytes they would send, and takes them through
// memory streams, previews and runs. Text and Values make the events, while Save and Load turn
// them into bytes and back. UsePort writes port settings into state that instances of the plug-in
// share, so tests that open a port call it before they start, and the settings outlast them. The
// serial device is shared too, so tests that open a port end with it closed.
WX_TEST_ENVIRONMENT_BASE();

namespace {

std::string Bytes(OVSdkSerialOutputObject& e) {
  int n = -1;
  const unsigned char* p = e.GetOutputDataPtr(n);
  return std::string(reinterpret_cast<const char*>(p), size_t(n));
}

OVSdkSerialOutputObject Text(const std::string& text, bool cr, bool lf) {
  OVSdkSerialOutputObject e;
  std::string t = text;
  // The terminator counts towards the size passed on: "ATDT" goes in as 5 bytes, yet the output
  // holds 4 before any line end.
  t.push_back('\0');
  e.SetStringOutput(t.data(), int(t.size()));
  e.SetAddCR(cr);
  e.SetAddLF(lf);
  return e;
}

OVSdkSerialOutputObject Values(std::vector<short> values, bool cr = false) {
  OVSdkSerialOutputObject e;
  e.SetOutputForm(OVSdkSerialOutputObject::kFormValues);
  for (size_t i = 0; i < values.size(); ++i) e.SetAsciiValue(values[i], int(i));
  e.SetAddCR(cr);
  return e;
}

void UsePort(const std::string& path, int baud = 19200, int dataBits = 8) {
  boost::shared_ptr<OVSdkSerialPortSettings> s(new OVSdkSerialPortSettings(1020));
  s->GetPortConfig().m_PortName = wxString::FromUTF8(path);
  s->GetPortConfig().m_Baud = baud;
  s->GetPortConfig().m_DataBits = dataBits;
  // The settings are applied through an instance that is gone when this function returns. They
  // still reach later instances because the port settings, such as the static m_SerialPort, do not
  // belong to one instance.
  OVSdkSerialOutput probe;
  probe.SettingsManager()->ApplySettingsSuiteToCurrentPluginState(s);
}

}  // namespace

TEST(SerialOutputBytes, TextValuesAndLineEnds) {
  // Fills the 100-byte text store exactly, leaving no room for a terminator, so the store's size
  // has to bound the length; with CR the output is 101 bytes.
  const std::string hundred(100, 'x');
  struct Case {
    const char* name;
    OVSdkSerialOutputObject event;
    std::string expected;
  } cases[] = {
      {"ATDT CR LF", Text("ATDT", true, true), "ATDT\r\n"},
      {"empty with CR", Text("", true, false), "\r"},
      {"empty", Text("", false, false), ""},
      {"LF only", Text("a", false, true), "a\n"},
      {"100 bytes whole", Text(hundred, false, false), hundred},
      {"100 bytes and CR", Text(hundred, true, false), hundred + "\r"},
      {"values keep their low 8 bits", Values({1, 2, 300}), std::string("\x01\x02\x2C", 3)},
      {"values with zero and CR", Values({0, 255}, true), std::string("\x00\xFF\r", 3)},
  };
  // 300 is 0x12C, of which 0x2C goes out. The expected strings for values are built with a length,
  // since one starting with a zero byte would otherwise end up empty.
  for (Case& c : cases) EXPECT_EQ(Bytes(c.event), c.expected) << c.name;

  OVSdkSerialOutputObject other = Values({7});
  other.SetOutputForm(5);
  EXPECT_EQ(Bytes(other), "");
  other.SetAsciiValue(9, 100);  // past the last entry: ignored
  EXPECT_EQ(other.GetValueCount(), 1);

  OVSdkSerialOutput plugin;
  // Hardware devices are asked for by a number starting at 1, and 0 gives -1. RunEvents answers
  // the id 3000 with the serial port device.
  EXPECT_EQ(plugin.GetHwDevicePlugInID(1), 3000);
  EXPECT_EQ(plugin.GetHwDevicePlugInID(0), -1);
  EXPECT_EQ(plugin.GetPlugInID(), 1020);
}

namespace {
std::vector<char> Contents(wxMemoryOutputStream& mem) {
  std::vector<char> v(size_t(mem.GetLength()));
  mem.CopyTo(v.data(), v.size());
  return v;
}
std::vector<char> Save(OVSdkSerialOutputObject& e) {
  wxMemoryOutputStream mem;
  wxDataOutputStream out(mem);
  e.OnSaveToFile(nullptr, out);
  return Contents(mem);
}
std::vector<char> U32(wxUint32 v) {
  wxMemoryOutputStream mem;
  wxDataOutputStream out(mem);
  out.Write32(v);
  return Contents(mem);
}
bool Load(const std::vector<char>& bytes, OVSdkSerialOutputObject& e) {
  wxMemoryInputStream mem(bytes.data(), bytes.size());
  wxDataInputStream in(mem);
  return e.OnLoadFromFile(nullptr, 33, in);
}
}  // namespace

// The editor finds an event's page, and the model the event's type, by the object's owner type:
// an object that did not carry 1020 could be neither saved nor opened again.
TEST(SerialOutputStoredForm, ObjectsCarryTheirPlugInsType) {
  OVSdkSerialOutput plugin;
  OVSdkEventInstance* made = plugin.CreateNewEventObject();
  EXPECT_EQ(made->GetOwnerTypeID(), OVSdkSerialOutput::kPlugInID);
  plugin.DeleteEventObject(made);
  OVSdkSerialOutputObject stored = Text("x", false, false), back;
  ASSERT_TRUE(Load(Save(stored), back));
  EXPECT_EQ(back.GetOwnerTypeID(), OVSdkSerialOutput::kPlugInID);
}

TEST(SerialOutputStoredForm, ReadsBackAndSurvivesDamagedCounts) {
  OVSdkSerialOutputObject e = Text("long text", true, false);
  e.SetStringOutput("AB\0Z", 4);  // "Z" after the terminator is kept too
  for (int i = 0; i < 3; ++i) e.SetAsciiValue(short(-5 + i * 300), i);
  const std::vector<char> bytes = Save(e);
  OVSdkSerialOutputObject back;
  ASSERT_TRUE(Load(bytes, back));
  // Compares the whole store and not just the text before the terminator, so whatever the shorter
  // second text left behind must come back too.
  EXPECT_EQ(0, std::memcmp(back.GetText(), e.GetText(), 100));
  EXPECT_EQ(back.GetText()[3], 'Z');
  EXPECT_EQ(back.GetValueCount(), 3);
  EXPECT_EQ(back.GetValue(0), -5);
  EXPECT_EQ(back.GetValue(2), 595);
  EXPECT_TRUE(back.GetAddCR());
  EXPECT_FALSE(back.GetAddLF());

  // The part after the base: text count, 100 bytes, value count, 200 bytes, then the rest.
  const size_t textCount = bytes.size() - (4 + 100 + 4 + 200 + 4 + 4 + 1 + 1);
  // A count of 150 with 150 bytes behind it: the first 100 are kept and the stream stays in step.
  std::vector<char> big(bytes.begin(), bytes.begin() + long(textCount));
  const std::vector<char> c150 = U32(150);
  big.insert(big.end(), c150.begin(), c150.end());
  big.insert(big.end(), bytes.begin() + long(textCount + 4), bytes.begin() + long(textCount + 104));
  // Were these 50 bytes left unread, they would be taken for the fields that follow, and the third
  // value and the CR flag checked below would come out wrong.
  big.insert(big.end(), 50, 'q');
  big.insert(big.end(), bytes.begin() + long(textCount + 104), bytes.end());
  OVSdkSerialOutputObject clamped;
  ASSERT_TRUE(Load(big, clamped));
  EXPECT_EQ(clamped.GetValue(2), 595);
  EXPECT_TRUE(clamped.GetAddCR());

  // A value count of 1000 is clamped; a stream cut short fails with a message and changes nothing.
  std::vector<char> many = bytes;
  const std::vector<char> c1000 = U32(1000);
  // This count lies at textCount + 308, behind the 200 value bytes, and is the one GetValueCount
  // reports; the 4 bytes ahead of the values stay as saved.
  std::copy(c1000.begin(), c1000.end(), many.begin() + long(textCount + 4 + 100 + 4 + 200));
  OVSdkSerialOutputObject most;
  ASSERT_TRUE(Load(many, most));
  EXPECT_EQ(most.GetValueCount(), 100);

  LogCapture log;
  OVSdkSerialOutputObject cut = Text("keep", false, false);
  // The 3 missing bytes are both one-byte flags and a piece of the four-byte field before them.
  // The text lies well before that point, so "keep" shows that a failed load does not leave the
  // event half changed.
  EXPECT_FALSE(Load(std::vector<char>(bytes.begin(), bytes.end() - 3), cut));
  EXPECT_STREQ(cut.GetText(), "keep");
  EXPECT_EQ(log.Count("is cut short or damaged"), 1u);

  // An output form no version wrote (once read as one that sends nothing) is refused and named.
  OVSdkSerialOutputObject unknown = Text("x", false, false);
  unknown.SetEventName("Trigger");
  // The setter takes a form it does not know, as with 5 above, so the refusal has to come from
  // loading. The name travels in the saved bytes, which lets the message say which event it was.
  unknown.SetOutputForm(2);
  OVSdkSerialOutputObject refused;
  EXPECT_FALSE(Load(Save(unknown), refused));
  EXPECT_EQ(log.Count("Unknown output form (2) in the stored event \"Trigger\""), 1u) << log.text;
}

namespace {
// A run of serial-output events, each ending at once.
bool RunEvents(OVSdkSerialOutput& plugin, std::vector<OVSdkSerialOutputObject> events, std::string& error) {
  Orvane::OVCompiledExperiment run{boost::function<void(bool, bool)>()};
  std::vector<OVSdkEventInstance*> objects;
  for (auto& e : events) {
    auto* obj = static_cast<OVSdkSerialOutputObject*>(plugin.CreateNewEventObject());
    *obj = e;
    objects.push_back(obj);
  }
  Orvane::PlanOneTrial(run, plugin, objects, 20);
  OVSdkBase* serial = &OVHwSerialPort::GetSerialPortDevice();
  run.Setup().findDevice = [serial](int id) -> OVSdkBase* { return id == 3000 ? serial : nullptr; };
  run.Setup().allDevices = [serial] { return std::vector<OVSdkBase*>{serial}; };
  const bool ok = run.Run(false, false);
  error = run.GetResult().error;
  return ok;
}
}  // namespace

TEST(SerialOutputRun, BytesReachThePortAtTheSettingsSpeed) {
  serialpty::Pty pty;
  UsePort(pty.Path(), 9600, 7);
  OVSdkSerialOutput plugin;
  std::string error;
  ASSERT_TRUE(RunEvents(plugin, {Text("ATDT", true, true), Values({1, 2, 300}), Text("", false, false)}, error))
      << error;
  std::string got;
  // The bytes may arrive in pieces, so this reads until all 9 are there: 6 from the text with its
  // line end, 3 from the values, none from the empty event. The 20 rounds bound the wait if some
  // are missing.
  for (int i = 0; i < 20 && got.size() < 9; ++i) got += pty.Receive(50);
  EXPECT_EQ(got, std::string("ATDT\r\n\x01\x02\x2C", 9));
  EXPECT_EQ(pty.HostBaud(), 9600);
  EXPECT_EQ(OVSdkSerialOutput::m_SerialPort.m_DataBits, 7) << "a pseudo-terminal always shows 8";
  EXPECT_EQ(plugin.GetConnectionIndex(), -1);
  EXPECT_TRUE(OVHwSerialPort::GetSerialPortDevice().GetOpenConnections().empty());
}

TEST(SerialOutputRun, APortThatCannotOpenStopsTheStart) {
  UsePort("/dev/ov-no-such-port");
  OVSdkSerialOutput plugin;
  LogCapture log;
  std::string error;
  EXPECT_FALSE(RunEvents(plugin, {Text("x", false, false)}, error));
  EXPECT_EQ(log.Count("Orvane was unable to initialize the serial port for the Serial Output event."), 1u) << log.text;
  EXPECT_NE(error.find("could not start the experiment"), std::string::npos) << error;
}

// An output device unplugged mid-run: its event fails, and the log names the port.
TEST(SerialOutputRun, AVanishedPortFailsTheEventNamingThePort) {
  serialpty::Pty pty;
  UsePort(pty.Path());
  OVSdkSerialOutput plugin;
  RunningExperimentNecessities necessities;
  // No engine runs here, so the test makes the start, present and end calls itself, in that order.
  ASSERT_EQ(plugin.OnStartExperiment(necessities), 0);
  OVSdkSerialOutputObject e = Text("x", false, false);
  EXPECT_EQ(plugin.OnPresentEvent(e), 0);
  pty.Unplug();
  LogCapture log;
  EXPECT_LT(plugin.OnPresentEvent(e), 0);
  EXPECT_NE(log.text.find(pty.Path()), std::string::npos) << log.text;
  plugin.OnEndExperiment();
  // The device is shared by the whole process and is ended as well, or a connection left on it
  // could show up in a later test's check for open ones.
  OVHwSerialPort::GetSerialPortDevice().OnEndExperiment();
}

TEST(SerialOutputPreview, BeforeAnyRunAndTwiceSendsAndClosesOnce) {
  serialpty::Pty pty;
  UsePort(pty.Path());
  OVSdkSerialOutput plugin;
  OVSdkSerialOutputObject e = Text("go", false, true);
  // OnStartExperiment was not called, so the preview has to open the port itself and close it
  // again, which the -1 below shows.
  EXPECT_EQ(plugin.OnPreviewEvent(e), 0);
  EXPECT_EQ(plugin.OnPreviewEvent(e), 0);
  EXPECT_EQ(plugin.GetConnectionIndex(), -1);
  EXPECT_EQ(plugin.OnEndExperiment(), 0);  // a further end has nothing left to close
  std::string got;
  for (int i = 0; i < 20 && got.size() < 6; ++i) got += pty.Receive(50);
  EXPECT_EQ(got, "go\ngo\n");
  EXPECT_TRUE(OVHwSerialPort::GetSerialPortDevice().GetOpenConnections().empty());
}
