// Playback through PortAudio into a private PulseAudio null sink, which plays in real time.
#include "OVSdkLibSndFileSoundFile.h"
#include "OVSdkPortAudioAudioCtrl.h"
#include "OVSdkSharedSoundOutput.h"
#include "OVSdkStreamThread.h"
#include "PulseTestServer.h"
#include "SoundHeardOut.h"
#include "SoundTestFiles.h"
#include "TestHangGuard.h"

#include <OrvaneSDK/OVLog.h>
#include <OrvaneSDK/OVRunThreadPriority.h>
#include <OrvaneSDK/OVTimer.h>
#include <OrvaneSDK/Tavrel_Pa_Helpers.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace OrvaneSDK;
using ovtest::CapturedLog;
using ovtest::ScratchPath;

namespace {

double Now() { return Orvane::OVTimer::GetTimer()->GetElapsedTimeExact(); }

class Playback : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A run plays its sounds from the run thread, which asks for real-time scheduling; the
    // stream's threads are made from it and inherit that. So here: a busy machine would otherwise
    // starve the stream and the server would run dry around every sound. Where the system
    // refuses, the tests go on as they are and count what the load disturbed.
    sched_param rt{};
    rt.sched_priority = 10;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &rt);
    // These tests judge each sound by the sink's monitor, whose times run up to seconds ahead of
    // real time while an idle sink comes out of its idle state; so the sink is kept busy here. The
    // runs' sounds are tested on an idle sink (test_sound_run, test_ev_sound).
    ovtest::TestHangGuard guard(std::chrono::seconds(60), "the sound server and PortAudio to start");
    s_server = new ovtest::PulseTestServer(ovtest::PulseTestServer::Sink::Busy);
    Tavrel_Pa_Helpers::Destroy_PortAudio();  // devices are found when PortAudio starts
    ASSERT_TRUE(s_server->IsRunning()) << "pulseaudio could not be started";
    ASSERT_TRUE(Tavrel_Pa_Helpers::Initialize_PortAudio());
    // The server's first stream comes while its sink is still settling and may stall;
    // timings are taken from the second on.
    Playback warmUp;
    auto c = warmUp.Control(300);
    c->Play(nullptr, {});
    WaitUntilSilent(*c);
  }
  static void TearDownTestSuite() {
    ovtest::TestHangGuard guard(std::chrono::seconds(60), "PortAudio and the sound server to stop");
    Tavrel_Pa_Helpers::Destroy_PortAudio();
    delete s_server;
    s_server = nullptr;
  }

  // A server a test held up would outlive the program.
  Playback() {
    m_guard.BeforeEnding([] { delete s_server; });
  }

  void TestBody() override {}

  // A control on a fresh 440 Hz file of `ms` milliseconds.
  boost::shared_ptr<OVSdkPortAudioAudioCtrl> Control(int ms, int channels = 2) {
    const wxString path = ScratchPath(wxString::Format("tone_%d_%d.wav", ms, channels));
    EXPECT_TRUE(ovtest::WriteSoundFile(path.ToStdString(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels,
                                       44100L * ms / 1000, 44100, true));
    m_file = OVSdkLibSndFileSoundFile::FactoryFunction_CreateAudioFile(path);
    auto c = OVSdkPortAudioAudioCtrl::FactoryFunction_CreatePlayableOutputPortAudio();
    c->SetAudioMediaFile(m_file);
    return c;
  }

  static void WaitUntilSilent(OVSdkPortAudioAudioCtrl& c, double limitMs = 3000) {
    const double end = Now() + limitMs;
    while (c.IsPlaying()) {
      if (Now() > end) {
        ADD_FAILURE() << "the sound still played " << limitMs << " ms after the wait for its end began";
        return;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

  // Waits, without asking the stream anything, until the stream has taken the sound's last sample
  // and the device has played it out.
  static bool WaitUntilPlayedOut(const OVSdkPortAudioAudioCtrl& c, double limitMs = 10000) {
    const double end = Now() + limitMs;
    while (c.GetReadPosition() != 0 || c.GetLastEndDacTime() < 0 || Now() < c.GetLastEndDacTime()) {
      if (Now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  struct Heard {
    bool disturbed = false;  // the server ran dry or the recording overflowed meanwhile
    double first = -1;       // capture time of the first loud sample; negative: none
    double lengthMs = 0;
  };
  // Plays the control's sound once and records it. A stream let run out (not kept running) runs dry
  // once at its end, which disturbs nothing; a stream kept running disturbs the sound when it ran
  // dry or came out of it meanwhile (a sound given to a stream that ran dry is played at once, about
  // a latency early, and loses what came too late).
  static Heard PlayAndListen(OVSdkPortAudioAudioCtrl& c, ovtest::MonitorRecording& monitor, bool streamRunsOut) {
    const int underruns = s_server->Underruns();
    const int dry = s_server->RanDryOrRecovered();
    monitor.Arm(Now());
    int started = 0;
    EXPECT_EQ(c.Play(nullptr, [&] { ++started; }), 0);
    EXPECT_EQ(started, 1);
    WaitUntilSilent(c);
    EXPECT_TRUE(monitor.WaitUntilRecorded(Now() + 5)) << "the monitor recorded nothing past the sound's end within 5 s";
    // On a busy machine the stream's time stamps can be tens of ms off: a sound heard later than
    // its stamp said is heard, and its onset is judged from the median of many.
    if (monitor.FirstLoud() < 0) monitor.WaitUntilRecorded(Now() + 200);
    // The server logs a stream running dry as its sink plays: once the monitor holds what the sink
    // played past the sound's end, the log tells all that touched the sound (the capture
    // times above are estimates, and the log came later than they said on a busy machine).
    EXPECT_TRUE(monitor.WaitUntilRecordedPastLoud(20))
        << "the monitor recorded no 20 ms past the sound within 5 s";
    Heard h;
    h.disturbed = monitor.Overflowed() || (streamRunsOut ? s_server->Underruns() > underruns + 1
                                                         : s_server->RanDryOrRecovered() > dry);
    h.first = monitor.FirstLoud();
    h.lengthMs = monitor.LoudForMs();
    return h;
  }

  boost::shared_ptr<OVSdkLibSndFileSoundFile> m_file;
  static ovtest::PulseTestServer* s_server;
  // Calls into PortAudio have no limit of their own.
  ovtest::TestHangGuard m_guard{std::chrono::seconds(60), "a call into PortAudio or the sound server to return"};
};

ovtest::PulseTestServer* Playback::s_server = nullptr;

}  // namespace

TEST_F(Playback, SoundPlaysForItsLengthAndAnnouncesItsStartOnce) {
  CapturedLog log;
  ovtest::MonitorRecording monitor;
  ASSERT_TRUE(monitor.IsRecording());
  for (int ms : {100, 400}) {
    auto c = Control(ms);
    const int underruns = s_server->Underruns();
    monitor.Arm(Now());
    ASSERT_TRUE(c->IsReadyToPlay()) << log.All();
    int started = 0;
    double announced = -1;
    ASSERT_EQ(c->Play(nullptr,
                      [&] {
                        ++started;
                        announced = Now();
                      }),
              0)
        << log.All();
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(c->IsPlaying());
    // Announced when the first buffer reaches the device, which is after the call.
    EXPECT_GE(announced, c->GetLastStartDacTime() - 0.5);
    WaitUntilSilent(*c);
    // From the product's own onset: the announcement runs on this thread, which a busy machine
    // may hold up after the sound has begun.
    ovtest::ExpectOverOnceHeardOut(monitor, *s_server, underruns, c->GetLastStartDacTime(), Now(), ms);
    EXPECT_EQ(c->GetReadPosition(), 0u);  // back to the start for the next play
  }
  EXPECT_TRUE(log.lines.empty()) << log.All();
}

TEST_F(Playback, AStartThatFailsAnnouncesNothing) {
  auto c = Control(300);
  int started = 0;
  auto count = [&] { ++started; };
  ASSERT_EQ(c->Play(nullptr, count), 0);
  {
    // Play while playing: refused, reported once, the sound goes on.
    CapturedLog log;
    EXPECT_NE(c->Play(nullptr, count), 0);
    EXPECT_EQ(log.Count("Error in PortAudio. Start stream. Code: "), 1) << log.All();
    EXPECT_EQ(int(log.lines.size()), 1) << log.All();
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(c->IsPlaying());
  }
  // Data run out and nothing asked about the stream since: the stream is not stopped yet.
  ASSERT_TRUE(WaitUntilPlayedOut(*c)) << "the 300 ms sound was not played out within 10 s";
  {
    CapturedLog log;
    EXPECT_NE(c->Play(nullptr, count), 0);
    EXPECT_EQ(log.Count("Error in PortAudio. Start stream. Code: "), 1) << log.All();
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(c->IsPlaying());
  }
  // Once finished off, it plays again from the start.
  ASSERT_EQ(c->Play(nullptr, count), 0);
  EXPECT_EQ(started, 2);
  c->Stop(true);
}

TEST_F(Playback, PauseKeepsThePositionStopRewindsQuietly) {
  auto c = Control(1000);
  ASSERT_EQ(c->Play(nullptr, {}), 0);
  // Paused a tenth of the way in, however slowly a busy machine lets the stream take data.
  const uint64_t whole = 2 * 44100;  // samples of the 1 s stereo tone
  const double deadline = Now() + 5000;
  while (c->GetReadPosition() < whole / 10 && Now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  c->Pause();
  const uint64_t at = c->GetReadPosition();
  EXPECT_GE(at, whole / 10);
  EXPECT_LT(at, whole);
  EXPECT_FALSE(c->IsPlaying());
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(c->GetReadPosition(), at);  // paused: nothing more is taken
  ASSERT_EQ(c->Play(nullptr, {}), 0);
  EXPECT_GE(c->GetReadPosition(), at);
  CapturedLog log;
  c->Stop(true);
  c->Stop(true);  // already stopped: nothing to report
  EXPECT_EQ(c->GetReadPosition(), 0u);
  EXPECT_TRUE(log.lines.empty()) << log.All();
}

TEST_F(Playback, WaitingEndsWithTheSoundOrTheCancellationKey) {
  std::vector<wxString> lines;
  SetUserDebugLogSink([&](const wxString& l) { lines.push_back(l); });
  ovtest::MonitorRecording monitor;
  ASSERT_TRUE(monitor.IsRecording());
  auto c = Control(200);
  const int underruns = s_server->Underruns();
  monitor.Arm(Now());
  ASSERT_EQ(c->Play(nullptr, {}), 0);
  const double t0 = Now();
  c->WaitForStreamToFinish();
  // Play returns when the first buffer is heard; the stream counts as active until the device
  // has drained its queue.
  ovtest::ExpectOverOnceHeardOut(monitor, *s_server, underruns, t0, Now(), 200);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].Contains("Waiting for audio to finish playing..."));
  EXPECT_TRUE(lines[1].Contains("Synchronous audio finished playing."));

  lines.clear();
  auto longer = Control(2000);
  ASSERT_EQ(longer->Play(nullptr, {}), 0);
  const double t1 = Now();
  Orvane::OVTimer::GetTimer()->SetCancellationCheck([&] { return Now() - t1 > 100.0; });
  longer->WaitForStreamToFinish();
  Orvane::OVTimer::GetTimer()->SetCancellationCheck({});
  OrvaneSDK::OVSdkUserCancelChecker::ClearUserCancel();  // as a run's start does
  EXPECT_LT(Now() - t1, 400.0);
  EXPECT_FALSE(longer->IsPlaying());
  EXPECT_EQ(longer->GetReadPosition(), 0u);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[1].Contains("User Cancelled.  Stopping audio."));
  SetUserDebugLogSink({});
}

// A device that stops taking data (here: its sound server held up) ends the wait with an error
// some time after the sound should have ended, never holding the run for ever.
TEST_F(Playback, WaitingForASoundTheDeviceStoppedTakingEnds) {
  auto c = Control(300);
  CapturedLog log;
  ASSERT_TRUE(c->KeepStreamRunning()) << log.All();  // as in a run, where stopping needs no answer from the server
  ASSERT_EQ(c->Play(nullptr, {}), 0) << log.All();
  s_server->Pause();
  const double t0 = Now();
  m_guard.Waiting("the wait for a sound whose sound server was held up to end");
  c->WaitForStreamToFinish();
  const double waited = Now() - t0;
  s_server->Resume();
  EXPECT_LT(waited, 300 + 250 + 2000 + 1000);
  EXPECT_EQ(log.Count("The sound did not finish: the sound device took no more of it for 2000 ms after its length of "
                      "300 ms (Error in PortAudio. Wait for stream. Code: "),
            1)
      << log.All();
  EXPECT_FALSE(c->IsPlaying());
  m_guard.Waiting("a call into PortAudio or the sound server to return");
  c->OnTrialEnd_TakeExtraordinaryHiddennessMeasures(true);
}

// A sound server that stops answering holds the preview's own stream, never its caller: each call
// gives up after its limit with an error naming it, and once the server answers again the
// abandoned stream is closed and the next Play plays.
TEST_F(Playback, APreviewNeverWaitsForAServerThatStoppedAnswering) {
  struct Case {
    const char* name;
    const char* what;  // the call named on the error line
    bool playing;      // when the server stops answering
    std::function<void(boost::shared_ptr<OVSdkPortAudioAudioCtrl>&)> act;
  };
  const std::vector<Case> cases = {
      {"Stop", "Stop", true, [](boost::shared_ptr<OVSdkPortAudioAudioCtrl>& c) { c->Stop(true); }},
      {"close", "Ctrl shutdown", true, [](boost::shared_ptr<OVSdkPortAudioAudioCtrl>& c) { c.reset(); }},
      {"Play", "Start stream", false,
       [](boost::shared_ptr<OVSdkPortAudioAudioCtrl>& c) { EXPECT_NE(c->Play(nullptr, {}), 0); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    auto c = Control(3000);
    CapturedLog log;
    if (k.playing) {
      ASSERT_EQ(c->Play(nullptr, {}), 0) << log.All();
    }
    s_server->Pause();
    // The old behaviour waited until the server answered: let it go after a while, so that such a
    // wait ends in a failure here, not a hang.
    std::atomic<bool> returned{false};
    std::atomic<bool> letGo{false};
    std::thread resumer([&] {
      const double until = Now() + 15000;
      while (!returned.load() && Now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (!returned.load()) letGo = true;
      s_server->Resume();
    });
    m_guard.Waiting(std::string("a preview's ") + k.name + " while its sound server was held up");
    k.act(c);
    returned = true;
    resumer.join();
    m_guard.Waiting("a call into PortAudio or the sound server to return");
    EXPECT_FALSE(letGo.load()) << k.name << " returned only once the server answered again";
    EXPECT_EQ(log.Count(std::string("The sound server did not answer within 2000 ms (Error in PortAudio. ") + k.what +
                        ". Code: -9987."),
              1)
        << log.All();
    EXPECT_EQ(int(log.lines.size()), 1) << log.All();
    // The stream left behind is closed once the server answers again.
    const double until = Now() + 10000;
    while (OVSdkStreamThread::StreamsOpen() > 0 && Now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(OVSdkStreamThread::StreamsOpen(), 0);
    if (!c) c = Control(200);
    CapturedLog after;
    int started = 0;
    ASSERT_EQ(c->Play(nullptr, [&] { ++started; }), 0) << after.All();
    EXPECT_EQ(started, 1);
    c->Stop(true);
    EXPECT_TRUE(after.lines.empty()) << after.All();
  }
}

TEST_F(Playback, ManyChannelsAndRatesOpen) {
  for (int ch : {1, 3, 8}) {
    CapturedLog log;
    auto c = Control(50, ch);
    EXPECT_TRUE(c->IsReadyToPlay()) << ch << " channels: " << log.All();
  }
}

TEST_F(Playback, TheWholeSoundIsHeardEvenWhenShorterThanOneBuffer) {
  ovtest::MonitorRecording monitor;
  ASSERT_TRUE(monitor.IsRecording());
  // 200 ms spans many buffers; 2 ms ends the stream's data in its first buffer. A stream that
  // drops what is queued when it completes loses every such sound; a starved sound server may
  // also lose one now and then, so most, not all, must be heard.
  int clean = 0, heard = 0;
  for (int ms : {200, 2, 2, 2, 2, 2}) {
    auto c = Control(ms);
    Heard h;
    for (int i = 0; i < 10 && (i == 0 || h.disturbed); ++i) h = PlayAndListen(*c, monitor, true);
    if (h.disturbed) continue;
    ++clean;
    if (ms == 200) {
      ASSERT_GE(h.first, 0) << "200 ms sound not heard";
    }
    if (h.first < 0) continue;
    ++heard;
    // The tone is loud for all but the first and last fraction of its period. (A loaded machine
    // may hold the sound back in the middle and stretch it; it must never come out shorter.)
    EXPECT_GE(h.lengthMs, ms - 3.0) << ms << " ms sound";
  }
  EXPECT_GE(clean, 3) << "the server ran dry around nearly every sound";
  EXPECT_GE(heard, clean - 1) << heard << " of " << clean << " sounds heard";
}

// How a run plays: the stream runs with silence from the trial's start, so each sound begins at
// a callback of a running stream, whose DAC time is when the sound is heard.
TEST_F(Playback, AStreamKeptRunningStartsEachSoundWhenItsOnsetSays) {
  ovtest::MonitorRecording monitor;
  ASSERT_TRUE(monitor.IsRecording());
  const wxString path = ScratchPath("click_2ms.wav");
  ASSERT_TRUE(ovtest::WriteClick(path.ToStdString(), 2));
  m_file = OVSdkLibSndFileSoundFile::FactoryFunction_CreateAudioFile(path);
  auto c = OVSdkPortAudioAudioCtrl::FactoryFunction_CreatePlayableOutputPortAudio();
  c->SetAudioMediaFile(m_file);
  CapturedLog log;
  ASSERT_TRUE(c->KeepStreamRunning()) << log.All();
  EXPECT_FALSE(c->IsPlaying());  // silence is not a sound
  // A new server's sink settles with the recording attached before it plays in time.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // A click within one buffer comes out whole: no samples are lost to a sound's start. Losing
  // them would cut every click. A client the machine holds up lets the server run dry, and the
  // server drops what then comes late: a click played across such an underrun (or recorded with
  // an overflow) says nothing about the product and is played again.
  std::vector<double> early;
  std::vector<double> lengths;
  int tries = 0;
  for (; tries < 40 && lengths.size() < 7; ++tries) {
    const Heard h = PlayAndListen(*c, monitor, false);
    if (h.disturbed) continue;
    ASSERT_GE(h.first, 0) << "click " << tries << " not heard";
    early.push_back(h.first - c->GetLastStartDacTime());
    lengths.push_back(h.lengthMs);
    // Clicks start at different points of the stream's buffers.
    std::this_thread::sleep_for(std::chrono::milliseconds(7 * (tries % 7)));
  }
  ASSERT_GE(lengths.size(), 3u) << "the server ran dry around nearly every click in " << tries << " tries";
  // Every click is cut where the stream loses samples at a sound's start; a starved server may
  // cut one now and then.
  const auto whole = std::count_if(lengths.begin(), lengths.end(), [](double ms) { return ms >= 2.0 - 0.1; });
  EXPECT_GE(whole, std::ptrdiff_t(lengths.size()) - 1) << ::testing::PrintToString(lengths);
  std::sort(early.begin(), early.end());
  double latencyMs = 0;
  {
    wxString why;
    auto shared = OVSdkSharedSoundOutput::Join(m_file->GetNumChannels(), double(m_file->GetSampleRate()), why);
    ASSERT_TRUE(shared) << why;
    latencyMs = shared->LatencyMs();
  }
  // The monitor captures a sound 0.5 to 1.5 ms after its DAC time; on a busy machine either
  // stamp may be some ms off, either way (medians of -2.1 and +2.2 ms seen at a load of 8, +6.0
  // at 18, +9.0 on two cores: the DAC times that ALSA's pulse plug-in passes on wander). An onset
  // stamped when the callback ran, not when its buffer is heard, would be heard the stream's
  // whole latency after it. The idle accuracy is bench_sound_onset's.
  EXPECT_GE(early[early.size() / 2], 0.6 - 6.5) << ::testing::PrintToString(early);
  EXPECT_LT(early[early.size() / 2], std::max(0.6 + 6.5, 0.75 * latencyMs))
      << ::testing::PrintToString(early) << "; the stream's latency " << latencyMs << " ms";

  // Pause, Stop and a refused Play leave the stream running; the next sound plays as before.
  ASSERT_EQ(c->Play(nullptr, {}), 0);
  EXPECT_NE(c->Play(nullptr, {}), 0);
  EXPECT_EQ(log.Count("Error in PortAudio. Start stream. Code: "), 1) << log.All();
  c->Stop(true);
  EXPECT_FALSE(c->IsPlaying());
  EXPECT_EQ(c->GetReadPosition(), 0u);
  ASSERT_EQ(c->Play(nullptr, {}), 0);
  WaitUntilSilent(*c);
  EXPECT_EQ(int(log.lines.size()), 1) << log.All();

  // The trial's end closes the silent stream; a later Play starts it again.
  c->OnTrialEnd_TakeExtraordinaryHiddennessMeasures(true);
  EXPECT_FALSE(c->IsPlaying());
  Heard h;
  for (int i = 0; i < 10 && (i == 0 || h.disturbed); ++i) {
    h = PlayAndListen(*c, monitor, true);
    c->OnTrialEnd_TakeExtraordinaryHiddennessMeasures(true);
  }
  EXPECT_TRUE(h.disturbed || h.first >= 0);
  EXPECT_EQ(int(log.lines.size()), 1) << log.All();
}

namespace {

// What `write` put straight onto standard error (the log of these tests goes elsewhere).
template <class Write>
std::string StandardErrorOf(Write write) {
  const std::string path = ScratchPath("stderr.txt").ToStdString();
  fflush(stderr);
  const int saved = dup(2);
  const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(file, 2);
  close(file);
  write();
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// PortAudio explains a failure in lines of its own; they reach the trace log, never standard
// error as raw lines without a level.
// A sound of the shared stream that notes the scheduling of the thread that feeds the device.
struct ProbeVoice : OVSdkSoundVoice {
  void Render(float* out, unsigned long frames, const PaStreamCallbackTimeInfo*, uint64_t) override {
    std::fill(out, out + frames * 2, 0.0f);
    sched_param param{};
    int p = -1;
    pthread_getschedparam(pthread_self(), &p, &param);
    priority = param.sched_priority;
    policy = p;
    ++buffers;
  }
  bool Due(bool& begun) const override {
    begun = false;
    return false;
  }
  bool WaitForBuffers(int n) {
    const double end = Now() + 5000.0;
    while (buffers.load() < n && Now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return buffers.load() >= n;
  }
  std::atomic<int> policy{-1}, priority{-1}, buffers{0};
};

// What a run holds: its shared stream, opened from a thread of normal scheduling (a run's stream
// is opened before the run thread asks for real time), with a probe playing in it.
struct RunOutput {
  RunOutput() {
    std::thread opener([this] {
      Orvane::DropToNormalPriority();
      wxString why;
      if (OVSdkSharedSoundOutput::BeginRun(why)) output = OVSdkSharedSoundOutput::Join(2, 44100, why);
    });
    opener.join();
    if (output) output->Add(&probe);
  }
  ~RunOutput() {
    if (output) output->Leave(&probe);
    output.reset();
    OVSdkSharedSoundOutput::EndRun();
  }
  std::shared_ptr<OVSdkSharedSoundOutput> output;
  ProbeVoice probe;
};

// The thread that feeds the device runs at the run thread's priority, however the stream was
// opened: below it, a busy run starves its own sound. Where real time is refused it goes on as
// it was, as the run thread does.
TEST_F(Playback, TheAudioThreadRunsAtTheRunThreadsPriority) {
  RunOutput run;
  ASSERT_TRUE(run.output);
  const ProbeVoice& probe = run.probe;
  ASSERT_TRUE(run.probe.WaitForBuffers(3)) << "the run's stream asked for no 3 buffers within 5 s";
  std::atomic<bool> granted{false};
  std::thread asker([&] { granted = Orvane::RaiseToRunThreadPriority(); });
  asker.join();
  if (granted) {
    EXPECT_EQ(probe.policy.load(), SCHED_FIFO);
    EXPECT_EQ(probe.priority.load(), Orvane::kRunThreadPriority);
  } else {
    EXPECT_EQ(probe.policy.load(), SCHED_OTHER);
  }
}

// A server held up (stopped while its sink's clock goes on) takes what it is given late. A sound is
// placed with room for that, and further ahead where the server has already said nothing for a
// while: each verdict is what the monitor heard, and each is heard whole from the onset it says
// where this client's own threads were not held up (placed 4 to 6 ms ahead, such sounds lost their
// first frames, or were heard whole and called cut). One asked for with less than that room before
// its due moment says how much earlier it should have been.
TEST_F(Playback, ASoundPlacedWhileTheServerIsHeldUpIsHeardWholeFromItsOnset) {
  RunOutput run;  // a run's stream goes to the server itself
  ASSERT_TRUE(run.output);
  ovtest::MonitorRecording monitor;
  ASSERT_TRUE(monitor.IsRecording());
  auto c = Control(200);
  ASSERT_TRUE(c->KeepStreamRunning());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const double soon = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    int heldBeforeMs, heldAfterMs;  // the server is stopped that long before the sound is asked for
    double dueInMs;                 // NaN: as soon as it can be
    double askedLateByMs;           // NaN: nothing to say
    int times;
  } cases[] = {
      {"held 8 ms before a sound due in 5 ms, and 10 ms after", 8, 10, 5, 7, 12},
      {"held from the moment a sound is asked for at once until 8 ms later", 0, 8, soon, soon, 4},
      {"a sound due in 30 ms, nothing held", -1, 0, 30, -18, 1},
  };
  for (const Case& k : cases) {
    for (int i = 0; i < k.times; ++i) {
      SCOPED_TRACE(std::string(k.what) + ", sound " + std::to_string(i + 1));
      const int dry = s_server->RanDryOrRecovered();
      // How late a thread at the priority of this client's own threads wakes meanwhile: where other
      // programs hold such threads up, this client may send the sound's write late.
      std::atomic<bool> probing{true};
      std::atomic<double> heldUp{0.0};
      std::thread probe([&] {
        Orvane::RaiseToRunThreadPriority();
        while (probing) {
          const double before = Now();
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          heldUp = std::max(heldUp.load(), Now() - before - 1.0);
        }
      });
      monitor.Arm(Now());
      if (k.heldBeforeMs >= 0) s_server->Pause();
      std::this_thread::sleep_for(std::chrono::milliseconds(std::max(k.heldBeforeMs, 0)));
      std::atomic<double> resumed{0.0};
      std::thread resume([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(k.heldAfterMs));
        s_server->Resume();
        resumed = Now();
      });
      const double asked = Now();
      c->PlayNextAt(asked + k.dueInMs, 0);
      const int played = c->Play(nullptr, {});
      resume.join();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      probing = false;
      probe.join();
      ASSERT_EQ(played, 0);
      if (std::isnan(k.askedLateByMs)) {
        EXPECT_TRUE(std::isnan(c->AskedLateByMs())) << c->AskedLateByMs();
      } else {
        EXPECT_NEAR(c->AskedLateByMs(), k.askedLateByMs, 1.0);
      }
      WaitUntilSilent(*c);
      ASSERT_TRUE(monitor.WaitUntilRecordedPastLoud(20));
      if (monitor.Overflowed()) continue;  // the recording says nothing of the sound
      // A server starved besides, or held up longer than this test meant (its own resuming held up on
      // a busy machine), may have stopped over the sound's first frame, where no answer can say
      // whether it was taken back in time: nothing is asked of such a sound.
      if (s_server->RanDryOrRecovered() > dry || resumed - asked > k.heldAfterMs + 1.5) continue;
      // The monitor hears an untouched 200 ms tone for 199.6 ms (its first and last samples are quiet).
      const bool whole = std::fabs(monitor.LoudForMs() - 200.0) <= 0.5;
      // Whole, unless the machine held up this client's own threads (it is then said to be cut).
      if (heldUp < 2.0) {
        EXPECT_TRUE(whole) << monitor.LoudForMs() << " ms heard";
      }
      EXPECT_EQ(c->HowItWasHeard() == 0, whole) << "its verdict is not what was heard: " << monitor.LoudForMs() << " ms";
      if (whole) {
        EXPECT_NEAR(monitor.FirstLoud(), c->HeardFrom(), 5.0) << "not heard from the onset it says";
      }
      if (std::isnan(k.dueInMs)) {
        EXPECT_GE(c->HeardFrom() - asked, 11.0) << "placed too near the sink";
      }
    }
  }
}

TEST_F(Playback, PortAudioLinesOfAFailureGoToTheLog) {
  const std::string server = getenv("PULSE_SERVER");
  setenv("PULSE_SERVER", "unix:/nonexistent/ov-no-server", 1);
  wxLog::AddTraceMask("orvane");
  CapturedLog log;
  bool ready = true;
  const std::string raw = StandardErrorOf([&] { ready = Control(100)->IsReadyToPlay(); });
  wxLog::RemoveTraceMask("orvane");
  setenv("PULSE_SERVER", server.c_str(), 1);
  EXPECT_FALSE(ready);
  EXPECT_EQ(raw, "");
  EXPECT_EQ(log.Count("Error in PortAudio. Open stream. Code: "), 1) << log.All();
  EXPECT_GE(log.Count("PortAudio: Expression "), 1) << log.All();
}

// Last: it restarts PortAudio without the server.
TEST_F(Playback, NoOutputDeviceGivesNoStream) {
  Tavrel_Pa_Helpers::Destroy_PortAudio();
  const std::string server = getenv("PULSE_SERVER");
  unsetenv("PULSE_SERVER");
  setenv("PULSE_SERVER", "unix:/nonexistent/ov-no-server", 1);
  ASSERT_TRUE(Tavrel_Pa_Helpers::Initialize_PortAudio());
  CapturedLog log;
  auto c = Control(100);
  EXPECT_FALSE(c->IsReadyToPlay());
  // One line says why, one names the stream that could not be opened.
  EXPECT_EQ(log.Count("No default audio device found."), 1) << log.All();
  EXPECT_EQ(log.Count("Error in PortAudio. Open stream. Code: -9996. Message: \"Invalid device\"."), 1) << log.All();
  EXPECT_EQ(log.Count("Error"), 2) << log.All();
  int started = 0;
  c->Play(nullptr, [&] { ++started; });
  EXPECT_EQ(started, 0);
  EXPECT_FALSE(m_file->CreatePlaybackCtrl_Private_ReservedForFacade(OVSdkStimPosition(), wxSize(), false));
  Tavrel_Pa_Helpers::Destroy_PortAudio();
  setenv("PULSE_SERVER", server.c_str(), 1);
  ASSERT_TRUE(Tavrel_Pa_Helpers::Initialize_PortAudio());
}
