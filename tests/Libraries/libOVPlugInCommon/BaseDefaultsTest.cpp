// Behaviour every plug-in compiles in (inline defaults) and the library's base answers:
// stored forms, exceptions, the user-debug log, presenter coordinates.
#include "OrvaneSDK/OVSdk.h"
#include "OrvaneSDK/OVSdkDigitalOut.h"
#include "OrvaneSDK/OVSdkOnScreenResp.h"
#include "FakePresenter.h"
#include "LogCapture.h"
#include "WxTestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/datstrm.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include <functional>

using namespace OrvaneSDK;

namespace {

// The toolkit is brought up once for the whole program, by SerialTest.cpp.

class MinimalEvent : public OVSdkEventPlugin {
 public:
  int GetPlugInID() const override { return 1020; }
  // Devices are numbered from 1, and -1 says there is no further one. NeedsPlugInID has to find
  // 3100 in second place and end without a match for 3220.
  int GetHwDevicePlugInID(int n) const override { return n == 1 ? 3000 : n == 2 ? 3100 : -1; }
  OVSdkEventInstance* CreateNewEventObject() override { return new OVSdkEventInstance(1020); }
  // An unusual return value, so that a preview which presents the event can be told from one that
  // does nothing.
  int OnPresentEvent(Interface_EventInstanceForRuntime&) override { return 7; }
  OVSdkBaseEditorPage* CreatePropertyPage(OVSdkBaseEditorPageHost*) override { return nullptr; }
};

class MinimalStream : public Interface_PlayableMediaOutputStream {
 public:
  bool IsPlaying() const override { return false; }
  int Play(wxWindow*, boost::function<void()>) override { return 0; }
  void Pause() override {}
  void Stop(bool) override {}
  void WaitForStreamToFinish() override {}
  void ResetPosition() override {}
};

TEST(SdkDefaults, PlugInAndEventObjectDefaults) {
  MinimalEvent plugin;
  EXPECT_EQ(plugin.GetPlugInID_ForListCreation(), 1020);
  EXPECT_FALSE(plugin.IsVisual());
  EXPECT_FALSE(plugin.PluginHasBeenConvertedTo_NON_xrc());
  EXPECT_EQ(plugin.FactoryFunction_GetNewEventPluginConfigPanel(nullptr), nullptr);
  wxString s = "x";
  EXPECT_TRUE(plugin.WarnIfFileIsNotAvailable(s));
  // An unknown string number returns false and also clears the text, here from "x", so no old
  // content passes for an answer.
  EXPECT_FALSE(plugin.GetString(4242, s));
  EXPECT_TRUE(s.empty());
  EXPECT_TRUE(plugin.NeedsPlugInID(3100));
  EXPECT_FALSE(plugin.NeedsPlugInID(3220));
  // A non-null pointer that is never followed here: it is there to show that the failing load sets
  // its out parameter to null besides returning an error.
  OVSdkBaseStimFile* file = reinterpret_cast<OVSdkBaseStimFile*>(&plugin);
  EXPECT_NE(plugin.LoadStimulusFile("a.png", file), 0);
  EXPECT_EQ(file, nullptr);

  // The caller owns the new event object. It is declared after the plug-in it later points to and
  // so is destroyed first.
  std::unique_ptr<OVSdkEventInstance> e(plugin.CreateNewEventObject());
  EXPECT_EQ(plugin.OnPreviewEvent(*e), 7);  // a preview presents the event
  EXPECT_EQ(e->GetShortDescription(), "short description not available");
  EXPECT_EQ(e->GetObsoleteSoundMode_ForUpgradingV4_to_V5_only(), -999);
  EXPECT_FALSE(e->IsTimeBased());
  EXPECT_EQ(e->ResponseID(), 0u);
  EXPECT_FALSE(e->WantsToPreventClickability());
  e->SetMediaEndAction(3);
  // The old synchronous flag acts on the media end action: true sets it to 0, while false leaves
  // the 3 as it was.
  e->SetShouldPlaySynchronously_deprecated(false);
  EXPECT_EQ(e->GetMediaEndAction(), 3);
  e->SetShouldPlaySynchronously_deprecated(true);
  EXPECT_EQ(e->GetMediaEndAction(), 0);
  e->SetOwnerPlugInPtr(&plugin);
  EXPECT_EQ(e->GetOwnerPlugInPtr(), &plugin);
  // The name is set only when there is none yet, so the second call changes nothing.
  e->SetInitialEventNameProvidedNoneIsPresentAlready("first");
  e->SetInitialEventNameProvidedNoneIsPresentAlready("second");
  EXPECT_EQ(e->GetEventName(), "first");

  MinimalStream stream;
  EXPECT_EQ(stream.GetRuntimePositionAndSizeInExperimentWindow_OVRect(), wxRect(0, 0, 0, 0));
}

TEST(SdkDefaults, EventBaseStoredFormRoundTripsAndRefusesDamage) {
  OVSdkEventInstance e(300);
  e.SetRequiredHwPlugInID(3100);
  e.SetMediaEndAction(2);
  e.SetEventName(wxString::FromUTF8("Bild é"));
  wxMemoryOutputStream mem;
  {
    wxDataOutputStream out(mem);
    ASSERT_TRUE(e.OnSaveToFile(nullptr, out));
  }
  std::vector<char> bytes(mem.GetLength());
  mem.CopyTo(bytes.data(), bytes.size());

  auto load = [](const std::vector<char>& b, OVSdkEventInstance& into) {
    wxMemoryInputStream in(b.data(), b.size());
    wxDataInputStream din(in);
    return into.OnLoadFromFile(nullptr, 1, din);
  };
  OVSdkEventInstance back(300);
  ASSERT_TRUE(load(bytes, back));
  EXPECT_EQ(back.GetRequiredHwPlugInID(), 3100);
  EXPECT_EQ(back.GetMediaEndAction(), 2);
  EXPECT_EQ(back.GetEventName(), wxString::FromUTF8("Bild é"));

  // Every shorter length is tried, from no bytes to all but the last. The name has to stay empty
  // even when other fields were complete, so the loader must not leave it assigned when the read
  // fails.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    OVSdkEventInstance partial(300);
    EXPECT_FALSE(load(std::vector<char>(bytes.begin(), bytes.begin() + cut), partial)) << cut;
    EXPECT_EQ(partial.GetEventName(), "");  // nothing half-read is kept
  }
  std::vector<char> huge = bytes;
  // Four equal bytes give 0x7f7f7f7f, or 2139062143, in either byte order. A length far beyond
  // what the stream holds has to make the load fail.
  huge[8] = huge[9] = huge[10] = huge[11] = '\x7f';  // a text length of about 2 GB
  OVSdkEventInstance refused(300);
  EXPECT_FALSE(load(huge, refused));
}

TEST(SdkDefaults, SerialSettingsStoredFormBelongsToItsPlugIn) {
  OVSdkSerialPortSettings s(2230);
  s.GetPortConfig() = OVHwSerialPortConfigInfo("/dev/ttyUSB1", 115200, 7, 2, 2, 1);
  s.GetKeySettings().m_IgnoreReleases = false;
  s.SetModelID(12);
  wxMemoryOutputStream mem;
  {
    wxDataOutputStream out(mem);
    ASSERT_TRUE(s.OnSaveToFile(out));
  }
  std::vector<char> b(mem.GetLength());
  mem.CopyTo(b.data(), b.size());
  auto load = [&](OVSdkSerialPortSettings& into) {
    wxMemoryInputStream in(b.data(), b.size());
    wxDataInputStream din(in);
    PlugInSettingsStreamingHelper h(din, 40);
    return into.OnLoadFromFile(&h);
  };
  // The stored form names its plug-in: settings of 2230 load into another 2230 object, while the
  // one for 2240 refuses them and keeps its default baud rate of 19200.
  OVSdkSerialPortSettings same(2230), other(2240);
  ASSERT_TRUE(load(same));
  EXPECT_TRUE(same.GetPortConfig() == s.GetPortConfig());
  EXPECT_FALSE(same.GetKeySettings().m_IgnoreReleases);
  EXPECT_EQ(same.GetModelID(), 12);
  EXPECT_FALSE(load(other));
  EXPECT_EQ(other.GetPortConfig().m_Baud, 19200);  // untouched
}

TEST(SdkServices, ExceptionCarriesPhaseTextNumberAndShowsThem) {
  try {
    OVException::Throw(OVException::kStartingTrial, "The picture \"a.png\" is missing.", 17);
    FAIL();
  } catch (const OVException& e) {
    EXPECT_EQ(e.GetPhase(), OVException::kStartingTrial);
    EXPECT_EQ(e.GetText(), "The picture \"a.png\" is missing.");
    EXPECT_EQ(e.GetNumber(), 17);
    EXPECT_NE(std::string(e.what()).find("a.png"), std::string::npos);
    wxString logged;
    // Collects error-level messages only, so the checks below also prove the level at which the
    // message is logged.
    struct Capture : wxLog {
      wxString* out;
      explicit Capture(wxString* o) : out(o) {}
      void DoLogTextAtLevel(wxLogLevel level, const wxString& msg) override {
        if (level == wxLOG_Error) *out += msg;
      }
    };
    // SetActiveTarget returns the target it replaces. The second call puts the old one back and
    // hands over the capture, which is deleted there; the flush before it lets pending messages
    // reach the capture.
    wxLog* old = wxLog::SetActiveTarget(new Capture(&logged));
    e.DisplayErrorMessage();
    wxLog::FlushActive();
    delete wxLog::SetActiveTarget(old);
    EXPECT_TRUE(logged.Contains("a.png"));
    EXPECT_TRUE(logged.Contains("starting a trial"));
    EXPECT_TRUE(logged.Contains("17"));
  }
}

TEST(SdkServices, UserDebugLogLinesCarryTheRunTime) {
  std::vector<wxString> lines;
  OVLogUserDebug("before");  // off: goes nowhere
  // Setting a sink turns the log on and setting an empty function turns it off, so of the three
  // texts only the middle one arrives.
  SetUserDebugLogSink([&](const wxString& l) { lines.push_back(l); });
  EXPECT_TRUE(IsUserDebugLogOn());
  OVLogUserDebug("\t\t\t\tErased The Screen");
  SetUserDebugLogSink({});
  OVLogUserDebug("after");
  EXPECT_FALSE(IsUserDebugLogOn());
  ASSERT_EQ(lines.size(), 1u);
  // The text has four tabs of its own and the line five: the time and one tab are put in front.
  EXPECT_TRUE(lines[0].EndsWith("\t\t\t\t\tErased The Screen"));
  // ToCDouble reads a point as the decimal sign in any locale. The start value -1 fails the last
  // check if nothing was read.
  double t = -1;
  EXPECT_TRUE(lines[0].BeforeFirst('\t').ToCDouble(&t));
  EXPECT_GE(t, 0.0);
}

TEST(SdkServices, PresenterCoordinatesTextSizesAndPresenting) {
  FakePresenter p;
  p.SetPresenterRect(wxRect(0, 0, 100, 100));
  for (int y : {-1, 1}) {
    p.yAxis = y;
    // An offset of 0 means centred: the middle 50 less half the size, 11 / 2 = 5 in whole numbers,
    // gives 45. With no offset the direction of the y axis makes no difference.
    wxRect r(0, 0, 11, 11);
    p.ConvertUserToTopLeftSpace(r);
    EXPECT_EQ(r.GetTopLeft(), wxPoint(45, 45));
  }
  wxRect up(0, 20, 10, 10);
  p.yAxis = 1;  // y grows upwards: a positive offset is higher on the screen
  p.ConvertUserToTopLeftSpace(up);
  // Centred, the 10 high rectangle would start at 45; 20 up from there is 25.
  EXPECT_EQ(up.y, 25);

  OVSdkNonPersistentFont font(wxNullFont, wxColour(0, 0, 0));
  // The wrap character breaks the line and adds no width, leaving "ab", "abcd" and "x". Three
  // lines of 12 make 36 and the four characters of the longest make 40. An empty text still counts
  // as one line, 12 high.
  EXPECT_EQ(p.GetTextSizeConsideringAutowrapChars("ab|abcd\nx", font, L'|'), wxSize(40, 36));
  EXPECT_EQ(p.GetTextSizeConsideringAutowrapChars("", font, L'|'), wxSize(0, 12));

  std::vector<int> codes;
  p.SetPaintingListener([&](bool, int code, wxRect) { codes.push_back(code); });
  OVSdkStimPresentation opts;
  opts.m_EraseBefore = true;
  p.PresentBitmap(nullptr, opts, wxRect(0, 0, 5, 5), 11006);
  EXPECT_EQ(p.erased, 1);
  EXPECT_EQ(p.LastStimOnset(), 1234);
  EXPECT_EQ(codes, std::vector<int>{11006});

  // Stimulus frames in percent of the active presenter's drawing area.
  OVPresenterBase::SetActivePresenter(&p);
  // The presenter's area is 100 by 100, so percent and pixels have the same numbers. The frame is
  // left as an offset, with no conversion to top-left coordinates.
  OVSdkStimPosition pos;
  pos.m_XUnits = OVSdkStimPosition::kPercent;
  pos.m_X = 25;
  pos.m_Y = -10;
  wxRect frame;
  OVSdkVisualEventInstanceBase::CalculateStimulusFrameForGivenDimensions(pos, 20, 30, frame);
  EXPECT_EQ(frame, wxRect(25, -10, 20, 30));
  OVSdkStimSize size;
  size.m_Mode = OVSdkStimSize::kPercent;
  size.m_Width = 50;
  size.m_Height = 10;
  EXPECT_EQ(size.GetCalculatedXSize(7), 50);
  EXPECT_EQ(size.GetCalculatedYSize(7), 10);
  size.m_Mode = OVSdkStimSize::kNatural;
  EXPECT_EQ(size.GetCalculatedXSize(7), 7);
  // The active presenter is a global pointer, so it is cleared before the local presenter goes out
  // of scope.
  OVPresenterBase::SetActivePresenter(nullptr);

  p.InitializeWithWxPresenterCommonTypes();
  wxString filter;
  ASSERT_TRUE(p.GetString(kStrOpenFileFilter, filter));
  EXPECT_TRUE(filter.StartsWith("All supported files|*.png;*.jpg;*.jpeg;*.bmp;*.gif|"));
}

}  // namespace

namespace {
// What write puts into a stream, read back through load.
bool ThroughStream(const std::function<void(wxDataOutputStream&)>& write,
                   const std::function<bool(wxDataInputStream&)>& load) {
  wxMemoryOutputStream mem;
  {
    wxDataOutputStream out(mem);
    write(out);
  }
  std::vector<char> b(mem.GetLength());
  mem.CopyTo(b.data(), b.size());
  wxMemoryInputStream in(b.data(), b.size());
  wxDataInputStream din(in);
  return load(din);
}
}  // namespace

// A stored value that names none of its choices (a damaged or foreign file) is refused with an
// error naming it, never kept, cast or used as an index; what the objects write themselves loads.
TEST(SdkDefaults, StoredFormsRefuseChoicesNoVersionWrote) {
  struct Case {
    const char* what;
    std::function<bool(bool damaged)> saveAndLoad;  // saves the object (damaged or not), loads it back
    const char* error;
  };
  // make is called for both the stored and the receiving object, so both have the same type. The
  // inner lambda captures by value because it outlives this call in the table. The event is named
  // because the expected messages quote "Cue".
  auto event = [](auto make, auto damage) {
    return [make, damage](bool damaged) {
      auto stored = make(), back = make();
      stored.SetEventName("Cue");
      if (damaged) damage(stored);
      return ThroughStream([&](wxDataOutputStream& out) { stored.OnSaveToFile(nullptr, out); },
                           [&](wxDataInputStream& in) { return back.OnLoadFromFile(nullptr, 40, in); });
    };
  };
  auto response = [](auto damage) {
    return [damage](bool damaged) {
      OVSdkOnScreenResp stored, back;
      if (damaged) damage(stored);
      return ThroughStream([&](wxDataOutputStream& out) { stored.OnSaveToFile(out); },
                           [&](wxDataInputStream& in) { return back.OnLoadFromFile(40, in); });
    };
  };
  // Both objects carry the id 2230, so a refusal comes from the damaged setting and not from a
  // foreign plug-in.
  auto serial = [](auto damage) {
    return [damage](bool damaged) {
      OVSdkSerialPortSettings stored(2230), back(2230);
      if (damaged) damage(stored.GetPortConfig());
      return ThroughStream([&](wxDataOutputStream& out) { stored.OnSaveToFile(out); },
                           [&](wxDataInputStream& in) {
                             PlugInSettingsStreamingHelper h(in, 40);
                             return back.OnLoadFromFile(&h);
                           });
    };
  };
  auto visual = [] { return OVSdkVisualEventInstanceBase(300); };
  auto digital = [] { return OVSdkDigitalOutObject(); };
  // Each row damages a single field. The expected text may be just a part of the message, since it
  // is looked up in the log.
  const Case cases[] = {
      {"horizontal units", event(visual, [](auto& e) { e.GetStimulusPosition().m_XUnits = 2; }),
       "Unknown unit of the horizontal position (2) in the stored event \"Cue\"; the experiment file is damaged."},
      {"vertical units", event(visual, [](auto& e) { e.GetStimulusPosition().m_YUnits = -1; }),
       "Unknown unit of the vertical position (-1) in the stored event \"Cue\""},
      {"size mode", event(visual, [](auto& e) { e.GetStimulusSize().m_Mode = 600; }),
       "Unknown size mode (600) in the stored event \"Cue\""},
      {"digital action", event(digital, [](auto& e) { e.m_Action = 3; }), "Unknown action (3) in the stored event"},
      {"other lines", event(digital, [](auto& e) { e.m_RemainingLines = 33570912; }),
       "Unknown treatment of the other lines (33570912)"},
      {"response type", response([](auto& r) { r.SetRespType(ResponseType::OVRespType(3)); }),
       "Unknown response type (3) in a stored response"},
      {"press or release", response([](auto& r) { r.SetPressOrRelease(0); }),
       "Unknown press or release (0) in a stored on-screen response"},
      {"region", response([](auto& r) { r.SetRegionType(3); }), "Unknown region (3)"},
      {"parity", serial([](auto& p) { p.m_Parity = 3; }),
       "Unknown parity (3) in the serial port settings stored in the experiment"},
      {"stop bits", serial([](auto& p) { p.m_StopBits = -2; }), "Unknown stop-bit setting (-2)"},
      {"handshaking", serial([](auto& p) { p.m_Handshaking = 1024; }), "Unknown handshaking (1024)"},
  };
  for (const Case& c : cases) {
    ovtest::LogCapture log;
    // The undamaged object goes first and must load without a message, which shows that the
    // refusal after it is due to the one changed value.
    EXPECT_TRUE(c.saveAndLoad(false)) << c.what;
    EXPECT_EQ(log.text, "") << c.what;
    EXPECT_FALSE(c.saveAndLoad(true)) << c.what;
    EXPECT_EQ(log.Count(c.error), 1u) << c.what << ": " << log.text;
  }
}
