// The sound event: choosing an engine, the stored form, and events played the way the run
// engine drives them (trial start, presentation, onset, event and trial end), with the real
// engine into a private PulseAudio null sink.
#include "AudioFacadeWhichHidesAudioSubPlugins.h"
#include "OVSdkAudioObject.h"
#include "PulseTestServer.h"
#include "SoundHeardOut.h"
#include "SoundPlugIn.h"
#include "SoundTestFiles.h"
#include "WxTestEnvironment.h"

#include <OrvaneSDK/Interface_DREForPlugins.h>
#include <OrvaneSDK/OVLog.h>
#include <OrvaneSDK/OVTimer.h>
#include <OrvaneSDK/Tavrel_Pa_Helpers.h>

#include <gtest/gtest.h>
#include <wx/datstrm.h>
#include <wx/mstream.h>

#include <fstream>
#include <iostream>
#include <thread>

using namespace OrvaneSDK;
using ovtest::CapturedLog;
using ovtest::ScratchPath;

WX_TEST_ENVIRONMENT_GUI();

namespace {

double Now() { return Orvane::OVTimer::GetTimer()->GetElapsedTimeExact(); }

// An engine that takes every extension in its list and makes a file object that knows it.
class FakeFile : public Interface_StreamableInputFile {
 public:
  explicit FakeFile(int engine) : maker(engine) {}
  bool LoadStimFile(const wxString& path) override {
    m_Path = path;
    return true;
  }
  int GetFileType() const override { return kSound; }
  boost::shared_ptr<Interface_PlayableMediaOutputStream> CreatePlaybackCtrl_Private_ReservedForFacade(
      const OVSdkStimPosition&, const wxSize&, bool) override {
    return {};
  }
  int maker;
};

class FakeEngine : public Interface_StreamingMediaPresenterPlugin {
 public:
  FakeEngine(int id, bool preferred, std::vector<wxString> extensions) : m_id(id), m_preferred(preferred) {
    OVStimFileType t;
    t.m_Description = wxString::Format("Type %d", id);
    t.m_Extensions = extensions;
    m_SupportedTypes.push_back(t);
  }
  int GetPlugInID() const override { return m_id; }
  int GetXAxisOrientation() override { return 1; }
  int GetYAxisOrientation() override { return -1; }
  bool CanHandleThisFileType(const wxString& e) override { return m_SupportedTypes[0].IsExtensionSupported(e); }
  bool IsPreferred() const override { return m_preferred; }
  boost::shared_ptr<Interface_StreamableInputFile> CreateStreamingMediaFile(const wxString&) override {
    return boost::shared_ptr<Interface_StreamableInputFile>(new FakeFile(m_id));
  }

 private:
  int m_id;
  bool m_preferred;
};

OVCustomPlugInHandler& AudioHandler() {
  return *LifetimeManagerForStreamingObjects::GetDedicatedAudioPlugInHandler(
      &AudioFacadeWhichHidesAudioSubPlugins::HowToLoadPlugins);
}

// Engines of the handler replaced by `engines` (no files loaded).
void UseEngines(const std::vector<FakeEngine*>& engines) {
  LifetimeManagerForStreamingObjects::DeInitStreaming();
  OVCustomPlugInHandler& h =
      *LifetimeManagerForStreamingObjects::GetDedicatedAudioPlugInHandler([](OVCustomPlugInHandler&) {});
  for (auto* e : engines) h.AddEngine(e);
}

wxString ExistingFile(const char* name) {
  const wxString path = ScratchPath(name);
  std::ofstream(path.ToStdString()) << "x";
  return path;
}

}  // namespace

TEST(AudioFacade, ChoosesTheEngineByExtensionAndPreference) {
  FakeEngine a(1, false, {"wav"}), b(2, false, {"wav"}), p1(3, true, {"aiff"}), p2(4, true, {"aiff"}),
      plain(5, false, {"aiff"});
  struct Case {
    std::vector<FakeEngine*> engines;
    const char* file;
    int maker;
  };
  const Case cases[] = {
      {{&a, &b}, "x.wav", 1},        // no preferred one: the first
      {{&p1, &p2}, "x.aiff", 4},     // preferred ones: the last
      {{&plain, &p1}, "x.aiff", 3},  // preferred beats the others, whatever the order
      {{&p1, &plain}, "x.aiff", 3},
  };
  for (const Case& c : cases) {
    UseEngines(c.engines);
    wxString note;
    CapturedLog log;
    auto file =
        AudioFacadeWhichHidesAudioSubPlugins::StaticCreateFileObjectBasedOnFileExtension(ExistingFile(c.file), note);
    ASSERT_TRUE(file) << log.All();
    EXPECT_EQ(static_cast<FakeFile*>(file.get())->maker, c.maker) << c.file;
    EXPECT_TRUE(log.lines.empty()) << log.All();
  }
}

TEST(AudioFacade, RefusesWithOneClearMessage) {
  FakeEngine a(1, false, {"wav"});
  struct Case {
    std::vector<FakeEngine*> engines;
    wxString path;
    std::vector<const char*> says;
  };
  const Case cases[] = {
      {{&a}, ScratchPath("missing.wav"), {"Bad file name \"", "missing.wav\""}},
      {{}, ExistingFile("y.wav"), {"Orvane failed to load an engine for the Audio plug-in!"}},
      {{&a},
       ExistingFile("y.mp3"),
       {"Unable to load:", "y.mp3", "doesn't support \"mp3\" files.", "Please use a supported format: Type 1 (*.wav)",
        "You can try a Movie Event instead."}},
  };
  for (const Case& c : cases) {
    UseEngines(c.engines);
    wxString note;
    CapturedLog log;
    EXPECT_FALSE(AudioFacadeWhichHidesAudioSubPlugins::StaticCreateFileObjectBasedOnFileExtension(c.path, note));
    ASSERT_EQ(log.lines.size(), 1u) << log.All();
    EXPECT_EQ(log.lines[0].first, wxLOG_Error);
    for (const char* part : c.says) EXPECT_TRUE(log.lines[0].second.Contains(part)) << part << " in " << log.All();
  }
  // With no engine there are no sound types to offer.
  UseEngines({});
  EXPECT_EQ(AudioFacadeWhichHidesAudioSubPlugins::GetFileFilterString(false), "All files (*)|*");
  LifetimeManagerForStreamingObjects::DeInitStreaming();
}

TEST(AudioFacade, TheDeliveredEngineIsFoundAndPlaysEveryFormatItNames) {
  LifetimeManagerForStreamingObjects::DeInitStreaming();
  CapturedLog log;
  ASSERT_EQ(AudioHandler().GetPlugInCount(), 1u) << log.All();
  EXPECT_EQ(AudioHandler().GetPlugInAt(0)->GetPlugInID(), 4210);
  const wxString filter = AudioFacadeWhichHidesAudioSubPlugins::GetFileFilterString(false);
  for (const char* p : {"*.wav", "*.aiff", "*.flac", "*.ogg"}) EXPECT_TRUE(filter.Contains(p)) << filter;
  OVSdkSoundPlugIn plugin;
  wxString text;
  plugin.GetString(kStrDisplayName, text);
  EXPECT_EQ(text, "Audio File");
  plugin.GetString(kStrPromptSingleFile, text);
  EXPECT_EQ(text, "Select an Audio File:");
  EXPECT_EQ(plugin.GetPlugInID(), 311);
  EXPECT_FALSE(plugin.IsVisual());
  EXPECT_TRUE(plugin.PluginDisplaysItsOwnErrorPopupDuringFileLoad());
}

TEST(SoundStoredForm, VersionsLoadAsTheyWereWrittenAndSaveWritesOneByte) {
  // The base's fields, then what each version added.
  auto stored = [](int endAction, const std::function<void(wxDataOutputStream&)>& tail) {
    wxMemoryOutputStream mem;
    wxDataOutputStream out(mem);
    OVSdkEventInstance base;
    base.SetMediaEndAction(endAction);
    base.OnSaveToFile(nullptr, out);
    tail(out);
    std::vector<char> bytes(mem.GetLength());
    mem.CopyTo(bytes.data(), bytes.size());
    return bytes;
  };
  struct Case {
    int version;
    std::vector<char> bytes;
    int endAction;
    bool flag;
  };
  const Case cases[] = {
      {1, stored(5, [](wxDataOutputStream&) {}), 5, true},
      {20, stored(5, [](wxDataOutputStream& o) { o.Write32(0); }), 0, true},
      {20, stored(5, [](wxDataOutputStream& o) { o.Write32(1); }), 5, true},
      {33,
       stored(5,
              [](wxDataOutputStream& o) {
                o.Write8(1);
                o.Write8(0);
                o.Write32(0);
              }),
       3, false},
      {35, stored(5, [](wxDataOutputStream& o) { o.Write8(0); }), 5, false},
      {35, stored(1, [](wxDataOutputStream& o) { o.Write8(1); }), 1, true},
  };
  for (const Case& c : cases) {
    wxMemoryInputStream mem(c.bytes.data(), c.bytes.size());
    wxDataInputStream in(mem);
    OVSdkAudioObject sound;
    ASSERT_TRUE(sound.OnLoadFromFile(nullptr, c.version, in)) << c.version;
    EXPECT_EQ(sound.GetMediaEndAction(), c.endAction) << c.version;
    EXPECT_EQ(sound.GetStoredFlag(), c.flag) << c.version;
    EXPECT_EQ(mem.TellI(), wxFileOffset(c.bytes.size())) << c.version;
  }
  // A version 35 record cut before its byte is refused rather than read as zero.
  std::vector<char> cut = stored(1, [](wxDataOutputStream&) {});
  wxMemoryInputStream mem(cut.data(), cut.size());
  wxDataInputStream in(mem);
  OVSdkAudioObject sound;
  EXPECT_FALSE(sound.OnLoadFromFile(nullptr, 35, in));

  wxMemoryOutputStream base, full;
  wxDataOutputStream b(base), f(full);
  OVSdkEventInstance plain;
  plain.OnSaveToFile(nullptr, b);
  OVSdkAudioObject saved;
  ASSERT_TRUE(saved.OnSaveToFile(nullptr, f));
  EXPECT_EQ(full.GetLength(), base.GetLength() + 1);
  // Assignment copies the flag, never the run-time state.
  OVSdkAudioObject source, target;
  wxMemoryInputStream m2(cases[4].bytes.data(), cases[4].bytes.size());
  wxDataInputStream i2(m2);
  source.OnLoadFromFile(nullptr, 35, i2);
  target = static_cast<const OVSdkEventInstance&>(source);
  EXPECT_FALSE(target.GetStoredFlag());
}

namespace {

// The run-time environment as the engine gives it: records when an onset was announced.
class RecordingDRE : public Interface_DREForPlugins {
 public:
  TextResolver GetTextResolver() const override { return {}; }
  void BroadcastStimulusOnset(int code, wxRect) const override { onsets.emplace_back(code, Now()); }
  void SetLastTypedString(const wxString&) override {}
  int FindIDOfDefinedResponse(const OVSdkBaseResponse&) const override { return -1; }
  void OnDisplayUpdated() override {}
  bool OnlyPreviewing() const override { return false; }
  wxColour GetExperimentBackgroundColour() const override { return *wxBLACK; }
  void OnScreenErased() override {}
  wxString GetLastTypedString() const override { return {}; }
  mutable std::vector<std::pair<int, double>> onsets;
};

class SoundRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    LifetimeManagerForStreamingObjects::DeInitStreaming();
    Tavrel_Pa_Helpers::Destroy_PortAudio();
    s_server = new ovtest::PulseTestServer;
    ASSERT_TRUE(s_server->IsRunning());
  }
  static void TearDownTestSuite() {
    LifetimeManagerForStreamingObjects::DeInitStreaming();
    Tavrel_Pa_Helpers::Destroy_PortAudio();
    delete s_server;
  }
  // Each test is a run: its sound output opens before the first trial and closes at its end.
  void SetUp() override {
    SetUserDebugLogSink([this](const wxString& l) { debug.push_back(l); });
    ASSERT_GE(plugin.Init(), 0);
    OVSdkUserCancelChecker::ClearUserCancel();  // as a run starts
    RunningExperimentNecessities necessities(dre);
    ASSERT_EQ(plugin.OnStartExperiment(necessities), 0);
  }
  void TearDown() override {
    plugin.OnEndExperiment();
    SetUserDebugLogSink({});
  }

  wxString Tone(int ms) {
    const wxString path = ScratchPath(wxString::Format("run_%d.wav", ms));
    EXPECT_TRUE(ovtest::WriteSoundFile(path.ToStdString(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100L * ms / 1000,
                                       44100, true));
    return path;
  }

  struct Played {
    int start = 0;
    double onset = -1, ended = -1, presented = -1;
  };

  // The engine's order: trial start, presentation, onset (the broadcast one, else the event's
  // own), event end; then trial end and unloading.
  Played Run(OVSdkAudioObject& sound, const wxString& path, int endAction) {
    Played p;
    OVSdkBaseStimFile* file = nullptr;
    EXPECT_EQ(plugin.LoadStimulusFile(path, file), 0);
    sound.SetMediaEndAction(endAction);
    sound.SetEventName("beep");
    p.start = sound.OnStartingTrial(&file, 1, 0, 0, dre);
    if (p.start == 0) {
      dre->onsets.clear();
      sound.OnStartingEvent();
      plugin.OnPresentEvent(sound);
      p.presented = Now();
      p.onset = dre->onsets.empty() ? sound.ComputeCustomOnset_TIME_SENSITIVE_NotIdempotent() : dre->onsets[0].second;
      if (endAction != 0) {
        // A key response ends the event while the sound goes on.
        while (ControlPlaying(sound)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      p.ended = Now();
      sound.OnEndingEvent(false);
      sound.OnEndingTrial(&file, 1);
    }
    plugin.UnloadStimulusFile(file);
    return p;
  }
  static bool ControlPlaying(OVSdkAudioObject& sound) {
    // The event's onset poll answers at once while the sound plays.
    const double t = Now();
    sound.ComputeCustomOnset_TIME_SENSITIVE_NotIdempotent();
    return Now() - t < 100;
  }

  OVSdkSoundPlugIn plugin;
  boost::shared_ptr<RecordingDRE> dre{new RecordingDRE};
  std::vector<wxString> debug;
  static ovtest::PulseTestServer* s_server;
};

ovtest::PulseTestServer* SoundRun::s_server = nullptr;

// Tries of a sound before a test gives up on a machine too busy to feed the sound server.
constexpr int kTries = 6;

// Whether every line logged from `from` on says the sound server ran dry for the sound.
bool OnlyRanDrySince(const CapturedLog& log, size_t from) {
  for (size_t i = from; i < log.lines.size(); ++i)
    if (!log.lines[i].second.Contains("the sound server ran dry")) return false;
  return true;
}

int Count(const std::vector<wxString>& lines, const char* part) {
  int n = 0;
  for (auto& l : lines) n += l.Contains(part);
  return n;
}

}  // namespace

TEST_F(SoundRun, AWaitingEventEndsWithItsSoundAndRecordsTheBroadcastOnset) {
  CapturedLog log;
  OVSdkAudioObject sound(&plugin);
  Run(sound, Tone(200), 0);  // the server's first stream may stall while its sink settles
  ovtest::MonitorRecording monitor;
  ASSERT_TRUE(monitor.IsRecording());
  debug.clear();
  int runs = 0;
  for (int ms : {150, 400}) {
    for (int attempt = 1;; ++attempt) {
      const int underruns = s_server->Underruns();
      const size_t logged = log.lines.size();
      monitor.Arm(Now());
      const Played p = Run(sound, Tone(ms), 0);
      ++runs;
      ASSERT_EQ(p.start, 0) << log.All();
      // A busy suite can starve the test's sound server: the run then rightly says so and marks
      // the sound (a second broadcast with the mark), which the server's own log must bear out,
      // and the try is made again. Where every try was starved there is no heard sound to time.
      const bool starved = dre->onsets.size() == 2 && log.lines.size() > logged &&
                           OnlyRanDrySince(log, logged) && s_server->Underruns() > underruns;
      if (starved) {
        EXPECT_EQ(dre->onsets[0].first, 11007);
        if (attempt < kTries) continue;
        std::cout << "every try of the " << ms << " ms sound was starved by the busy machine: "
                  << "said and marked, not timed\n";
        break;
      }
      ASSERT_EQ(dre->onsets.size(), 1u) << log.All();
      EXPECT_EQ(dre->onsets[0].first, 11007);
      // The event ends when its sound has been played out.
      ovtest::ExpectOverOnceHeardOut(monitor, *s_server, underruns, p.onset, p.presented, ms);
      break;
    }
  }
  EXPECT_EQ(Count(debug, "Waiting for audio to finish playing..."), runs);
  EXPECT_EQ(Count(debug, "Synchronous audio finished playing."), runs);
  EXPECT_TRUE(OnlyRanDrySince(log, 0)) << log.All();
}

TEST_F(SoundRun, AnEventThatGoesOnLeavesItsSoundPlaying) {
  OVSdkAudioObject sound(&plugin);
  OVSdkBaseStimFile* file = nullptr;
  ASSERT_EQ(plugin.LoadStimulusFile(Tone(300), file), 0);
  sound.SetMediaEndAction(1);
  ASSERT_EQ(sound.OnStartingTrial(&file, 1, 0, 0, dre), 0);
  dre->onsets.clear();
  const double before = Now();
  plugin.OnPresentEvent(sound);
  EXPECT_LT(Now() - before, 150.0);  // returns while it plays
  ASSERT_EQ(dre->onsets.size(), 1u);
  sound.OnEndingEvent(false);  // still playing: left alone
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_LT(sound.ComputeCustomOnset_TIME_SENSITIVE_NotIdempotent() - Now(), 5);  // playing: at once
  sound.OnEndingTrial(&file, 1);
  plugin.UnloadStimulusFile(file);
}

TEST_F(SoundRun, EscapeStopsAWaitingSound) {
  OVSdkAudioObject sound(&plugin);
  const double t0 = Now();
  Orvane::OVTimer::GetTimer()->SetCancellationCheck([t0] { return Now() - t0 > 150; });
  const Played p = Run(sound, Tone(2000), 0);
  Orvane::OVTimer::GetTimer()->SetCancellationCheck({});
  EXPECT_EQ(p.start, 0);
  EXPECT_LT(p.presented - t0, 600.0);
  EXPECT_EQ(Count(debug, "User Cancelled.  Stopping audio."), 1);
}

TEST_F(SoundRun, NoOnsetForSoundThatDidNotStart) {
  OVSdkAudioObject sound(&plugin);
  OVSdkBaseStimFile* file = nullptr;
  ASSERT_EQ(plugin.LoadStimulusFile(Tone(150), file), 0);
  sound.SetMediaEndAction(1);
  sound.SetEventName("late");
  ASSERT_EQ(sound.OnStartingTrial(&file, 1, 0, 0, dre), 0);
  plugin.OnPresentEvent(sound);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // data ran out, nobody asked
  dre->onsets.clear();
  debug.clear();
  CapturedLog log;
  wxLog::SetVerbose(true);       // where the second warning goes outside diagnostic runs
  plugin.OnPresentEvent(sound);  // the start is refused
  EXPECT_TRUE(dre->onsets.empty());
  EXPECT_EQ(log.Count("Error in PortAudio. Start stream. "), 1) << log.All();
  // Known at once: the event has no onset, and the event log says why.
  const double t = Now();
  EXPECT_EQ(sound.ComputeCustomOnset_TIME_SENSITIVE_NotIdempotent(), kOnsetNeverHappened);
  EXPECT_LT(Now() - t, 50.0);
  EXPECT_EQ(Count(debug, "The stimulus did not start: it was not heard or seen, and the event has no onset."), 1);
  wxLog::SetVerbose(false);
  sound.OnEndingEvent(false);
  plugin.UnloadStimulusFile(file);
}

TEST_F(SoundRun, TrialStartRefusesWhatCannotPlay) {
  OVSdkAudioObject sound(&plugin);
  sound.SetEventName("e");
  CapturedLog log;
  EXPECT_EQ(sound.OnStartingTrial(nullptr, 0, 0, 0, dre), -2);
  EXPECT_EQ(log.Count("No audio file available for playback on event \"e\". Please attach a valid audio file"), 1);
  FakeFile picture(0);
  struct PictureFile : FakeFile {
    using FakeFile::FakeFile;
    int GetFileType() const override { return kPicture; }
  } pic(0);
  OVSdkBaseStimFile* p = &pic;
  EXPECT_EQ(sound.OnStartingTrial(&p, 1, 0, 0, dre), -1);
  EXPECT_EQ(sound.OnStartingTrial(&p, 1, 2, 0, dre), 0);  // start mode 2 prepares nothing
  // A file without a working output: no silent event.
  OVSdkBaseStimFile* f = &picture;
  log.lines.clear();
  EXPECT_EQ(sound.OnStartingTrial(&f, 1, 0, 0, dre), -2);
  EXPECT_EQ(log.Count("The audio of event \"e\" cannot be played"), 1) << log.All();
}

// Last: it restarts PortAudio without the server.
TEST_F(SoundRun, NoOutputDeviceStopsTheEventBeforeItRuns) {
  plugin.OnEndExperiment();  // a run starts anew, on a machine without a sound server
  LifetimeManagerForStreamingObjects::DeInitStreaming();
  Tavrel_Pa_Helpers::Destroy_PortAudio();
  const std::string server = getenv("PULSE_SERVER");
  setenv("PULSE_SERVER", "unix:/nonexistent/ov-no-server", 1);
  OVSdkAudioObject sound(&plugin);
  sound.SetEventName("quiet");
  CapturedLog log;
  const Played p = Run(sound, Tone(100), 1);
  EXPECT_EQ(p.start, -2);
  EXPECT_EQ(log.Count("No default audio device found."), 1) << log.All();
  EXPECT_EQ(log.Count("The audio of event \"beep\" cannot be played"), 1) << log.All();
  LifetimeManagerForStreamingObjects::DeInitStreaming();
  Tavrel_Pa_Helpers::Destroy_PortAudio();
  setenv("PULSE_SERVER", server.c_str(), 1);
}
