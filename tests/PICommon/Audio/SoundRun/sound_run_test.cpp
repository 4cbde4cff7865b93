// The engine runs sound events that wait for their sound or go on at once; the event log's
// onsets must be when each sound started, as the sink's monitor hears it. A run keeps one output
// stream from before its first trial to its end. Without an output device the run stops before
// the trial, naming the event.
#include "MonitorRecording.h"
#include "DataTable.h"
#include "PulseTestServer.h"
#include "SoundRunExperiment.h"
#include "TestScratch.h"
#include "WxTestEnvironment.h"

#include "OVCompiledExperiment.h"
#include "OrvaneSDK/OVLog.h"
#include "OrvaneSDK/OVStreaming.h"
#include "OrvaneSDK/OVTimer.h"
#include "OrvaneSDK/Tavrel_Pa_Helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <thread>

WX_TEST_ENVIRONMENT_GUI();

namespace {

using SoundEvent = ovtest::SoundEventSpec;

class SoundRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* dir = getenv("OV_PLUGIN_DIR");
    ASSERT_TRUE(dir);
    for (const char* name : {"ev-Sound", "pr-CoreGraphics"}) {
      auto loader = std::make_unique<OrvaneSDK::OVPlugInLoader>();
      ASSERT_TRUE(loader->Load(wxFileName(wxString::FromUTF8(dir), wxString(name) + ".so").GetFullPath()))
          << loader->GetError();
      m_loaders.push_back(std::move(loader));
    }
    sound = dynamic_cast<OrvaneSDK::OVSdkEventPlugin*>(m_loaders[0]->GetObject());
    presenter = dynamic_cast<OrvaneSDK::OVPresenterBase*>(m_loaders[1]->GetObject());
    ASSERT_TRUE(sound && presenter);
    ASSERT_GE(sound->Init(), 0);
    OrvaneSDK::OVPresenterBase::SetActivePresenter(presenter);
    log.reset(new ovtest::CapturedLog);  // nothing may reach a message box
  }
  void TearDown() override {
    sinkMonitor.reset();
    OrvaneSDK::SetUserDebugLogSink({});
    OrvaneSDK::LifetimeManagerForStreamingObjects::DeInitStreaming();
    Tavrel_Pa_Helpers::Destroy_PortAudio();
    server.reset();
    log.reset();
  }

  void AddTrial(Orvane::OVExperiment& x, Orvane::OVBlock* block, const std::vector<SoundEvent>& events,
                const wxString& folder = ovtest::ScratchDir()) {
    EXPECT_TRUE(ovtest::AddSoundTrial(x, block, *sound, events, folder));
  }

  // One trial of the given sound events, run by the engine in this process.
  bool Run(const std::vector<SoundEvent>& events, std::string& error) { return RunTrials({events}, error); }
  // Trials of the given sound events, one after another.
  bool RunTrials(const std::vector<std::vector<SoundEvent>>& trials, std::string& error) {
    using namespace Orvane;
    OVExperiment x;
    auto* block = ovdemo::AddElement<OVBlock>(x, "Sounds");
    for (const auto& events : trials) AddTrial(x, block, events);
    const std::string data = testing::TempDir() + "sound-run.txt";
    std::remove(data.c_str());
    x.GetRunOptions().SetSaveCollectedDataFlag(true, wxString::FromUTF8(data.c_str()));
    OVCompiledExperiment run{boost::function<void(bool, bool)>()};
    OVPlugInLookup lookup;
    lookup.event = [&](int id) { return id == sound->GetPlugInID() ? sound : nullptr; };
    lookup.input = [](int) -> OrvaneSDK::OVSdkInputPlugin* { return nullptr; };
    lookup.device = [](int) -> OrvaneSDK::OVSdkBase* { return nullptr; };
    lookup.presenter = [&] { return presenter; };
    run.SetPlugInLookup(lookup);
    wxString buildError;
    if (!x.InstructCompiledExperimentBuilderToBuild(run, buildError)) {
      error = buildError.ToStdString();
      return false;
    }
    const bool ok = run.Run(false, false);
    error = run.GetResult().error;
    result = run.GetResult();
    return ok;
  }

  // The private sound server, once its first stream has played (it may stall while the sink
  // settles); from then on the event log's lines are kept.
  void StartSoundOutput() {
    server.reset(new ovtest::PulseTestServer);
    ASSERT_TRUE(server->IsRunning());
    std::string error;
    ASSERT_TRUE(Run({{300, 0}}, error)) << error;
    KeepEventLog();
  }

  // A private sound server whose sink's monitor is recorded from now on; the event log is kept.
  void StartServerAndRecordItsMonitor() {
    server.reset(new ovtest::PulseTestServer);
    ASSERT_TRUE(server->IsRunning());
    ASSERT_TRUE(Tavrel_Pa_Helpers::Initialize_PortAudio());
    sinkMonitor.reset(new ovtest::MonitorRecording);
    ASSERT_TRUE(sinkMonitor->IsRecording());
    KeepEventLog();
  }

  void KeepEventLog() {
    OrvaneSDK::SetUserDebugLogSink([this](const wxString& l) {
      lines.push_back(l);
      if (l.Contains("Waiting for audio to finish playing...")) ++waits;
    });
  }

  double RunStart() const { return ovtest::RunStartInLog(lines); }
  std::vector<double> Onsets() const { return ovtest::SoundOnsetsInLog(lines); }

  OrvaneSDK::OVSdkEventPlugin* sound = nullptr;
  OrvaneSDK::OVPresenterBase* presenter = nullptr;
  std::vector<wxString> lines;
  Orvane::OVRunResult result;
  std::unique_ptr<ovtest::CapturedLog> log;
  std::unique_ptr<ovtest::PulseTestServer> server;
  std::unique_ptr<ovtest::MonitorRecording> sinkMonitor;
  std::atomic<int> waits{0};

 private:
  std::vector<std::unique_ptr<OrvaneSDK::OVPlugInLoader>> m_loaders;
};

}  // namespace

TEST_F(SoundRun, OnsetsAreWhenEachSoundStarted) {
  ASSERT_NO_FATAL_FAILURE(StartSoundOutput());
  ovtest::MonitorRecording monitor;
  ASSERT_TRUE(monitor.IsRecording());
  std::string error;
  const int underruns = server->UnderrunsOnceStreamsPlayedFor(0.5);
  // Waiting 250 ms, going on at once (its 50 ms time limit ends it), waiting 150 ms, waiting 100.
  ASSERT_TRUE(Run({{250, 0}, {300, 1}, {150, 0}, {100, 0}}, error)) << error;
  // A sound server the machine starved (the run's one stream ran dry once it played) plays late
  // and stretches what it plays: then only what the product decides alone is checked.
  const bool starved = server->UnderrunsOnceStreamsPlayedFor(0.5) > underruns;
  const std::vector<double> onsets = Onsets();
  ASSERT_EQ(onsets.size(), 4u);
  SCOPED_TRACE("onsets " + std::to_string(onsets[0]) + " " + std::to_string(onsets[1]) + " " +
               std::to_string(onsets[2]) + " " + std::to_string(onsets[3]) + "; server's underruns in the run " +
               std::to_string(server->UnderrunsOnceStreamsPlayedFor(0.5) - underruns));
  // The event that goes on lasts its time limit; the next sound follows a waiting one once the
  // waiting one has been heard to its end and the next has started.
  if (!starved) {
    EXPECT_NEAR(onsets[2] - onsets[1], 50.0, 30.0);
  }
  // (Two onsets are the stream's estimates for two of its buffers, a few ms apart either way
  // on a busy machine.)
  EXPECT_GE(onsets[2] - onsets[1], 50.0 - (starved ? 20 : 5));
  for (int i : {0, 2}) EXPECT_GE(onsets[i + 1] - onsets[i], (i == 0 ? 250.0 : 150.0) - (starved ? 5 : 0));
  // A waiting event ends with its sound: from just after its onset to the end of the wait it
  // lasts the sound's length within about one buffer of the device (10 ms), never ending when
  // the stream took its last buffer (a buffer's latency early).
  const std::regex stamp("^([0-9.]+)\t");
  std::vector<double> waited, over;
  double since = -1;
  int waiting = 0, finished = 0;
  for (auto& l : lines) {
    std::smatch m;
    const std::string text = l.ToStdString();
    if (!std::regex_search(text, m, stamp)) continue;
    if (l.Contains("Waiting for audio to finish playing...")) {
      ++waiting;
      since = std::stod(m[1]);
    }
    if (l.Contains("Synchronous audio finished playing.")) {
      ++finished;
      waited.push_back(std::stod(m[1]) - since);
      over.push_back(std::stod(m[1]));
    }
  }
  EXPECT_EQ(waiting, 3);
  ASSERT_EQ(finished, 3);
  const double lengths[] = {250, 150, 100};
  // The log line follows the onset, by a few ms on a busy machine; ending a buffer's latency
  // early would be 10 ms or more. A starved machine may delay the line further.
  for (int i = 0; i < 3; ++i) EXPECT_GE(waited[i], lengths[i] - (starved ? 20 : 5)) << "sound " << i;
  // The end is seen at the first poll after the device played the last buffer, as late as the
  // machine makes that poll; what the product decides is to end the wait once the sound was
  // heard to its end, not a buffer's latency before. The last sound is heard alone, late enough in
  // the run for the monitor's own times to have settled (a sink just out of its idle state runs
  // them ahead of real time for a few hundred ms).
  ASSERT_TRUE(monitor.WaitUntilRecorded(over.back() + 5));
  monitor.Stop();
  const std::vector<ovtest::MonitorRecording::Heard> heard = monitor.HeardSoFar();
  ASSERT_FALSE(heard.empty());
  const ovtest::MonitorRecording::Heard& last = heard.back();
  if (!starved && !last.lost) {
    EXPECT_GE(over[2], last.at + last.ms - 5.0) << "a wait that ended before its sound was heard out";
    EXPECT_LT(over[2] - (last.at + last.ms), 100.0) << "a wait that went on long after its sound";
  }
}

// Every sound of a run on an idle sound server (a plain null sink, nothing else playing) is heard
// at the onset the run records and heard whole, sounds in the run's own format and in others alike;
// the run opens one output stream, before its first trial, however many trials it has.
TEST_F(SoundRun, EverySoundOfARunIsHeardAtItsRecordedOnsetAndWhole) {
  ASSERT_NO_FATAL_FAILURE(StartServerAndRecordItsMonitor());
  ovtest::MonitorRecording& monitor = *sinkMonitor;
  std::string error;
  const int streamsBefore = server->PlaybackStreamsCreated();
  const size_t heardBefore = monitor.HeardSoFar().size();
  constexpr int kTrials = 32, kMs = 40;
  std::vector<std::vector<SoundEvent>> trials;
  for (int t = 0; t < kTrials; ++t) {
    // Every third sound is a mono 48 kHz file, made over into the run's format.
    if (t % 3 == 2)
      trials.push_back({{kMs, 0, 1, 48000}});
    else
      trials.push_back({{kMs, 0}});
  }
  const int underruns = server->UnderrunsOnceStreamsPlayedFor(0.5);
  ASSERT_TRUE(RunTrials(trials, error)) << error;
  // Choosing the sound server's device and opening a stream through it make three (as it is
  // checked, set up and started); a stream made anew for a trial, or after the server ran dry,
  // makes more.
  EXPECT_LE(server->PlaybackStreamsCreated() - streamsBefore, 3) << "one stream for the whole run";
  const double start = RunStart();
  ASSERT_GE(start, 0.0);
  const std::vector<double> onsets = Onsets();
  // A sound the server ran dry for at its onset has no onset, and the run says so.
  const size_t notHeard = log->Count("The sound was not heard: the sound server ran dry");
  ASSERT_EQ(onsets.size() + notHeard, size_t(kTrials)) << log->All();
  ASSERT_FALSE(onsets.empty());
  ASSERT_TRUE(monitor.WaitUntilRecorded(start + onsets.back() + kMs + 50));
  monitor.Stop();
  std::vector<ovtest::MonitorRecording::Heard> heard = monitor.HeardSoFar();
  heard.erase(heard.begin(), heard.begin() + long(heardBefore));
  std::ostringstream seen;
  for (const auto& h : heard) seen << " " << h.at - start << " ms for " << h.ms << " ms;";
  // A server the machine starved (its client late with a buffer) plays a gap into a sound, or
  // plays it late: then each sound must still be heard near its onset. (The stream's first moment,
  // before the run, may run dry unheard.)
  bool starved = server->UnderrunsOnceStreamsPlayedFor(0.5) > underruns;
  for (const auto& h : heard) starved = starved || h.lost;
  EXPECT_TRUE(notHeard == 0 || starved) << "a sound said not heard while the server never ran dry";
  if (starved) {
    for (size_t i = 0; i < onsets.size(); ++i) {
      const double recorded = start + onsets[i];
      // A late server may play sounds back to back: one inside a stretch heard is heard too.
      const bool near = std::any_of(heard.begin(), heard.end(), [&](const ovtest::MonitorRecording::Heard& h) {
        return std::fabs(h.at - recorded) <= 50.0 || (recorded >= h.at && recorded <= h.at + h.ms);
      });
      EXPECT_TRUE(near) << "onset " << i << " at " << onsets[i] << " ms";
    }
  } else {
    ASSERT_EQ(onsets.size(), size_t(kTrials));
    ASSERT_EQ(heard.size(), size_t(kTrials)) << "each sound heard once, nothing else; heard:" << seen.str();
    std::vector<double> errors;
    for (int i = 0; i < kTrials; ++i) {
      const double off = start + onsets[size_t(i)] - heard[size_t(i)].at;
      errors.push_back(std::fabs(off));
      EXPECT_LE(std::fabs(off), 5.0) << "sound " << i;
      EXPECT_NEAR(heard[size_t(i)].ms, kMs, 3.0) << "sound " << i << " heard whole";
    }
    std::sort(errors.begin(), errors.end());
    EXPECT_LE(errors[errors.size() / 2], 2.0) << "median onset error";
  }
  if (HasFailure()) {
    std::ostringstream recorded;
    for (double onset : onsets) recorded << " " << onset;
    ADD_FAILURE() << (starved ? "the server ran dry; " : "") << "onsets (ms from the run's start):" << recorded.str()
                  << "; heard:" << seen.str() << " server's underruns: " << server->Underruns();
  }
  // Only a server that ran dry inside a sound makes an error, which says so.
  const size_t dry = log->Count("the sound server ran dry");
  EXPECT_EQ(log->Count("Error"), starved ? dry : 0) << log->All();
}

// A sound the device never takes (the sound server held up) is not heard: the event log and an
// error naming the event and its trial say so, its row has no onset, and the run goes on.
TEST_F(SoundRun, ASoundThatIsNotHeardHasNoOnsetAndIsNamed) {
  ASSERT_NO_FATAL_FAILURE(StartSoundOutput());
  std::atomic<int> finished{0};
  bool notHeardLogged = false;
  OrvaneSDK::SetUserDebugLogSink([&](const wxString& l) {
    lines.push_back(l);
    // The first sound has been heard out: the server stops until the second has been given up.
    if (l.Contains("Synchronous audio finished playing.") && ++finished == 1) server->Pause();
    if (l.Contains("The stimulus did not start")) {
      notHeardLogged = true;
      server->Resume();
    }
  });
  std::string error;
  const bool ran = RunTrials({{{100, 0}}, {{100, 0}}, {{100, 0}}}, error);
  server->Resume();
  EXPECT_TRUE(ran) << error;
  EXPECT_TRUE(notHeardLogged);
  EXPECT_EQ(log->Count("The event \"s2\" of the trial \"t1\": The sound was not heard"), 1) << log->All();
  // The server, let go, catches up at once and may run dry inside the next sound, or on a busy
  // machine not come back in time for it at all: said so too, and that row has no onset either.
  const size_t thirdNotHeard = log->Count("The event \"s3\" of the trial \"t2\": The sound was not heard");
  EXPECT_EQ(log->Count("Error"), 1 + thirdNotHeard + log->Count("the sound server ran dry")) << log->All();
  const auto rows = ovtest::ReadTable(result.dataPath);
  ASSERT_EQ(rows.size(), 4u) << result.dataPath;
  const auto& h = rows[0];
  const size_t cum = size_t(std::find(h.begin(), h.end(), "CumulativeTime") - h.begin());
  ASSERT_LT(cum, h.size());
  EXPECT_FALSE(rows[1].at(cum).empty());
  EXPECT_EQ(rows[2].at(cum), "") << "a sound not heard has no onset";
  EXPECT_EQ(rows[3].at(cum).empty(), thirdNotHeard == 1) << "a sound not heard has no onset, one heard has";
}

TEST_F(SoundRun, NoOutputDeviceStopsTheRunNamingTheEvent) {
  const char* old = getenv("PULSE_SERVER");
  const std::string saved = old ? old : "";
  setenv("PULSE_SERVER", "unix:/nonexistent/ov-no-server", 1);
  std::string error;
  EXPECT_FALSE(Run({{100, 0}}, error));
  EXPECT_NE(error.find("\"s1\""), std::string::npos) << error;
  EXPECT_EQ(log->Count("No default audio device found."), 1) << log->All();
  // PortAudio's line for the stream, beside the one that names the event.
  EXPECT_EQ(log->Count("The event \"s1\" of the trial \"t0\": Error in PortAudio. Open stream. Code: -9996. "
                       "Message: \"Invalid device\"."),
            1)
      << log->All();
  if (old)
    setenv("PULSE_SERVER", saved.c_str(), 1);
  else
    unsetenv("PULSE_SERVER");
}

TEST_F(SoundRun, EscapeStopsAWaitingSoundAndKeepsTheData) {
  ASSERT_NO_FATAL_FAILURE(StartSoundOutput());
  std::string error;
  std::chrono::steady_clock::time_point pressed;
  std::thread escape([&] {
    // Escape while the second, long sound plays.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waits < 2 && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pressed = std::chrono::steady_clock::now();
    OrvaneSDK::OVSdkUserCancelChecker::MarkUserCancel();
  });
  EXPECT_FALSE(Run({{200, 0}, {5000, 0}, {100, 0}}, error));
  const auto ended = std::chrono::steady_clock::now();
  escape.join();
  EXPECT_TRUE(result.cancelled);
  // The second sound lasts 5 s: a run that waited it out would end nearly 5 s after Escape.
  const double afterEscape = std::chrono::duration<double, std::milli>(ended - pressed).count();
  EXPECT_LT(afterEscape, 4000.0);
  int cancelled = 0;
  for (auto& l : lines) cancelled += l.Contains("User Cancelled.  Stopping audio.");
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(log->Count("PortAudio"), 0) << log->All();
  // The first event's row is kept in the incomplete file.
  std::ifstream in(result.dataPath);
  ASSERT_TRUE(in.good()) << result.dataPath;
  std::string header, row;
  std::getline(in, header);
  EXPECT_TRUE(std::getline(in, row)) << result.dataPath;
}

// An output stream is a connection to the sound server, which takes 64: a trial of a hundred
// sound events (one stream each stopped the run at the 65th) plays every sound and keeps every row.
TEST_F(SoundRun, ATrialOfAHundredSoundsPlaysEveryOne) {
  ASSERT_NO_FATAL_FAILURE(StartSoundOutput());
  std::string error;
  ASSERT_TRUE(Run(std::vector<SoundEvent>(100, SoundEvent{20, 0}), error)) << error;
  const std::vector<double> onsets = Onsets();
  // A sound the server ran dry for at its start (a starved machine) has no onset, and says so.
  const size_t notHeard = size_t(std::count_if(lines.begin(), lines.end(), [](const wxString& l) {
    return l.Contains("The stimulus did not start");
  }));
  ASSERT_EQ(onsets.size() + notHeard, 100u);
  EXPECT_EQ(notHeard, log->Count("the sound server ran dry while it was due")) << log->All();
  // Each waits for its sound: the next cannot begin before the last was heard.
  for (size_t i = 1; i < onsets.size(); ++i) EXPECT_GE(onsets[i] - onsets[i - 1], 20.0 - 5) << "sound " << i;
  std::ifstream in(result.dataPath);
  int rows = 0;
  for (std::string line; std::getline(in, line);) rows += !line.empty();
  EXPECT_EQ(rows, 100 + 1) << result.dataPath;
  EXPECT_EQ(log->Count("PortAudio"), 0) << log->All();
}

// What a run holds is one stream however many sound events it has, kept from before its first
// trial to its end, so twenty unattended runs of 150 sound trials each, started together on one
// idle server (whose device probe may fail for a moment with so many clients), all go to the end
// with every row.
TEST_F(SoundRun, LongUnattendedRunsSideBySideKeepEveryRow) {
  namespace fs = std::filesystem;
  server.reset(new ovtest::PulseTestServer);
  ASSERT_TRUE(server->IsRunning());
  constexpr int kTrials = 150, kRuns = 20;
  const char* tmp = getenv("TMPDIR");
  std::string made = std::string(tmp && *tmp ? tmp : "/tmp") + "/ov-long-sound-runs-XXXXXX";
  ASSERT_TRUE(mkdtemp(&made[0]));
  const fs::path dir = made;
  struct Removed {
    fs::path dir;
    ~Removed() { fs::remove_all(dir); }
  } removed{dir};
  Orvane::OVExperiment x;
  auto* block = ovdemo::AddElement<Orvane::OVBlock>(x, "Sounds");
  for (int t = 0; t < kTrials; ++t) AddTrial(x, block, {{20, 0}}, wxString::FromUTF8(made.c_str()));
  const fs::path experiment = dir / "long.ov5";
  wxString saveError;
  ASSERT_TRUE(x.SaveToFile(wxString::FromUTF8(experiment.c_str()), saveError)) << saveError;
  const char* build = getenv("OV_TEST_BUILD_DIR");
  ASSERT_TRUE(build);
  std::vector<int> status(kRuns, -1);
  std::vector<std::thread> runs;
  for (int i = 0; i < kRuns; ++i) {
    const fs::path home = dir / ("home" + std::to_string(i));
    fs::create_directories(home);
    // Stopped (and then killed) if it hangs, so a stuck run fails here instead of holding CI.
    const std::string cmd = "HOME='" + home.string() + "' timeout -k 10 400 '" + build + "/bin/OrvaneEditor' -q -e '" +
                            experiment.string() + "' -o '" + (home / "data.txt").string() + "' -n P" +
                            std::to_string(i) + " >/dev/null 2>'" + (home / "err").string() + "'";
    runs.emplace_back([cmd, &status, i] {
      const int raw = std::system(cmd.c_str());
      status[i] = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    });
  }
  for (auto& r : runs) r.join();
  for (int i = 0; i < kRuns; ++i) {
    const fs::path home = dir / ("home" + std::to_string(i));
    std::ifstream err(home / "err");
    const std::string errors((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    // Standard error holds the run's own lines only, each starting with its level. A server that
    // twenty runs starved ran dry inside some sounds: those, and only those, are errors.
    const std::regex dry("^Error: The event \"s[0-9]+\" of the trial \"t[0-9]+\": The sound was (not heard|cut short)");
    std::istringstream lines(errors);
    int dryLines = 0, errorLines = 0;
    for (std::string line; std::getline(lines, line);) {
      EXPECT_TRUE(std::regex_search(line, std::regex("^(Error|Warning|Message|Trace): "))) << "run " << i << ": " << line;
      errorLines += line.rfind("Error: ", 0) == 0;
      dryLines += std::regex_search(line, dry);
    }
    EXPECT_EQ(errorLines, dryLines) << "run " << i << ": " << errors;
    EXPECT_EQ(status[i] != 0, dryLines > 0) << "run " << i << " ended with " << status[i] << ": " << errors;
    std::ifstream data(home / "data.txt");
    int rows = 0;
    for (std::string line; std::getline(data, line);) rows += !line.empty();
    EXPECT_EQ(rows, kTrials + 1) << "run " << i << " (header and one row per sound): " << errors;
  }
}

namespace {
namespace fs = std::filesystem;

// What an unattended run of an experiment file said and wrote.
struct UnattendedRun {
  int status = -1;
  std::string errors;     // standard error
  std::string eventLog;   // its user-debug lines
  std::vector<std::vector<std::string>> rows;
  size_t cumulative = 0;  // the CumulativeTime column
  size_t cutShort = 0;    // the CutShort column after it
  // Row r's CumulativeTime, a number shown as "n", followed by " (cut short)" where the CutShort
  // column marks it.
  std::string Onset(size_t r) const {
    if (r >= rows.size() || cumulative >= rows[r].size()) return "?";
    static const std::regex number("[0-9]+\\.[0-9]{3}");
    const std::string& onset = rows[r][cumulative];
    std::string shown = onset.empty() || !std::regex_match(onset, number) ? onset : "n";
    if (cutShort < rows[r].size() && rows[r][cutShort] == "cut short") shown += " (cut short)";
    return shown;
  }
};

// Sound trials saved in `dir` as `name`.ov5.
fs::path SaveSoundTrials(OrvaneSDK::OVSdkEventPlugin& sound, const fs::path& dir, const std::string& name,
                         const std::vector<std::vector<SoundEvent>>& trials) {
  Orvane::OVExperiment x;
  auto* block = ovdemo::AddElement<Orvane::OVBlock>(x, "Sounds");
  for (const auto& events : trials)
    EXPECT_TRUE(ovtest::AddSoundTrial(x, block, sound, events, wxString::FromUTF8(dir.c_str())));
  const fs::path experiment = dir / (name + ".ov5");
  wxString saveError;
  EXPECT_TRUE(x.SaveToFile(wxString::FromUTF8(experiment.c_str()), saveError)) << saveError;
  return experiment;
}

// Runs `experiment` unattended in a process of its own (HOME and files in `home`), the thread that
// feeds the sound server held up once, for 100 ms longer than its stream's queue, where `stall` says (a test hook: "start" before a
// sound's first buffer, "inside" once its first 10 ms were given; empty: never).
UnattendedRun RunHeldUp(const fs::path& experiment, const std::string& stall, const fs::path& home) {
  UnattendedRun run;
  const char* build = getenv("OV_TEST_BUILD_DIR");
  EXPECT_TRUE(build);
  if (!build) return run;
  fs::create_directories(home);
  const std::string cmd = "HOME='" + home.string() + "' ORVANE_TEST_STALL_SOUND='" + stall + "' OV_USER_DEBUG_LOG='" +
                          (home / "events.log").string() + "' timeout -k 10 120 '" + build +
                          "/bin/OrvaneEditor' -q -e '" + experiment.string() + "' -o '" + (home / "data.txt").string() +
                          "' -n P >/dev/null 2>'" + (home / "err").string() + "'";
  const int raw = std::system(cmd.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  auto read = [](const fs::path& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  run.errors = read(home / "err");
  run.eventLog = read(home / "events.log");
  run.rows = ovtest::ReadTable((home / "data.txt").string());
  if (!run.rows.empty()) {
    run.cumulative = size_t(std::find(run.rows[0].begin(), run.rows[0].end(), "CumulativeTime") - run.rows[0].begin());
    run.cutShort = size_t(std::find(run.rows[0].begin(), run.rows[0].end(), "CutShort") - run.rows[0].begin());
  }
  return run;
}

// Row r (r >= 1) holds the sound s<r> of the trial t<r-1>; the server, held up and let go, may run
// dry again for it before it has caught up: what the run said of it must match its row.
void ExpectRowAsSaid(const UnattendedRun& run, size_t r) {
  const std::string said =
      "The event \"s" + std::to_string(r) + "\" of the trial \"t" + std::to_string(r - 1) + "\": The sound was ";
  const size_t at = run.errors.find(said);
  const std::string expected = at == std::string::npos                                    ? "n"
                               : run.errors.compare(at + said.size(), 9, "cut short") == 0 ? "n (cut short)"
                                                                                           : "";
  EXPECT_EQ(run.Onset(r), expected) << run.errors;
  if (at != std::string::npos) {
    EXPECT_NE(run.errors.find("the sound server ran dry", at), std::string::npos) << run.errors;
  }
}

// Every error line but `expected` says the sound server ran dry (after the held-up sound).
void ExpectOnlyRunningDry(const std::string& errors, const std::string& expected) {
  std::istringstream lines(errors);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Error: ", 0) == 0 && line.find(expected) == std::string::npos) {
      EXPECT_NE(line.find("the sound server ran dry"), std::string::npos) << line;
    }
}
}  // namespace

// Where the sound server runs dry while a sound plays (the thread that feeds it held up, by a test
// hook once the sound's first 10 ms were given, for 100 ms longer than the stream's queue), an
// unattended run says so on an error line naming the event and its trial, marks the sound's row
// (its onset still a number, "cut short" in the column after it) and ends with a non-zero status;
// a sound held up before its first buffer is placed where the server still plays it, heard whole;
// a sound no longer than the queue is written whole as it is placed, so a hold-up inside it does
// not cut it; and a run that was heard whole has none of it.
TEST_F(SoundRun, ASoundTheServerRanDryForIsSaidAndMarked) {
  server.reset(new ovtest::PulseTestServer);
  ASSERT_TRUE(server->IsRunning());
  const fs::path dir = ovtest::NewScratchFolder("dry-sound");
  struct Case {
    const char* stall;  // where the feeding thread is held up; empty: never
    int ms;             // each of the three sounds
    const char* error;  // the line said of the first sound
    const char* onset;  // its row's CumulativeTime: "" none, "n" a number; " (cut short)": CutShort says so
  };
  const Case cases[] = {
      {"", 400, nullptr, "n"},
      // Held up before it began, the sound is placed where the server still plays it: heard whole.
      {"start", 400, nullptr, "n"},
      {"inside", 400, "Error: The event \"s1\" of the trial \"t0\": The sound was cut short", "n (cut short)"},
      {"inside", 40, nullptr, "n"},
  };
  for (const Case& c : cases) {
    const std::string name = std::string("home-") + c.stall + "-" + std::to_string(c.ms);
    SCOPED_TRACE(std::string("held up: ") + c.stall + ", sounds of " + std::to_string(c.ms) + " ms");
    const fs::path experiment =
        SaveSoundTrials(*sound, dir, "dry" + std::to_string(c.ms), {{{c.ms, 0}}, {{c.ms, 0}}, {{c.ms, 0}}});
    const int dryBefore = server->UnderrunsOnceStreamsPlayedFor(0.5);
    const UnattendedRun run = RunHeldUp(experiment, c.stall, dir / name);
    ASSERT_EQ(run.rows.size(), 4u) << "every trial's row: " << run.errors;
    // A machine that starves the server makes it run dry unasked: then the row must say what the run said.
    if (c.error) {
      EXPECT_EQ(run.Onset(1), c.onset) << run.errors;
    } else {
      ExpectRowAsSaid(run, 1);
    }
    for (size_t r : {2u, 3u}) ExpectRowAsSaid(run, r);
    if (!c.error) {
      // Unless the machine starved the server (it logged running dry), a clean run says nothing.
      if (server->UnderrunsOnceStreamsPlayedFor(0.5) > dryBefore) continue;
      EXPECT_EQ(run.status, 0) << run.errors;
      EXPECT_EQ(run.errors.find("Error"), std::string::npos) << run.errors;
      continue;
    }
    EXPECT_NE(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
    // Only the held-up sound and, after it, sounds the server ran dry for are said.
    ExpectOnlyRunningDry(run.errors, c.error);
  }
}

// A sound that lets the next event begin is judged too, once it has been heard: the same error
// line naming its event and trial, and a non-zero status. Its row is marked as a waiting sound's
// while it is not yet written (the event lasts longer than the sound); a sound that outlives its
// trial is said when it has been heard, the event log adding that its row was written before.
TEST_F(SoundRun, ASoundThatDoesNotWaitIsJudgedToo) {
  server.reset(new ovtest::PulseTestServer);
  ASSERT_TRUE(server->IsRunning());
  const fs::path dir = ovtest::NewScratchFolder("dry-sound-on");
  struct Case {
    const char* stall;
    SoundEvent sound;    // of each of three trials; it does not wait
    const char* said;    // of the first sound: "cut short" or "not heard"
    bool rowWritten;     // before it was heard out
  };
  const Case cases[] = {
      {"inside", {400, 1, 2, 44100, 600}, "cut short", false},
      // Its trial ends 200 ms after its onset, while it plays on.
      {"inside", {600, 1, 2, 44100, 200}, "cut short", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("held up: ") + c.stall + ", sound of " + std::to_string(c.sound.ms) + " ms");
    const std::string name = "case" + std::to_string(++n);
    const fs::path experiment = SaveSoundTrials(*sound, dir, name, {{c.sound}, {c.sound}, {c.sound}});
    const int dryBefore = server->UnderrunsOnceStreamsPlayedFor(0.5);
    const UnattendedRun run = RunHeldUp(experiment, c.stall, dir / name);
    ASSERT_EQ(run.rows.size(), 4u) << "every trial's row: " << run.errors;
    EXPECT_NE(run.status, 0) << run.errors;
    // A machine that starves the server besides may make it run dry at the sound's start as well.
    const std::string place = "The event \"s1\" of the trial \"t0\": ";
    std::string said = c.said;
    if (run.errors.find(place + "The sound was " + said) == std::string::npos &&
        server->UnderrunsOnceStreamsPlayedFor(0.5) > dryBefore + 1)
      said = said == "cut short" ? "not heard" : "cut short";
    const std::string error = "Error: " + place + "The sound was " + said;
    EXPECT_NE(run.errors.find(error), std::string::npos) << run.errors;
    ExpectOnlyRunningDry(run.errors, error);
    const bool cut = said == "cut short";
    EXPECT_EQ(run.Onset(1), c.rowWritten ? "n" : cut ? "n (cut short)" : "") << run.errors;
    const std::string logged =
        place + (cut ? "The stimulus was cut short: it was not heard whole."
                     : "The stimulus did not start: it was not heard or seen, and the event has no onset.") +
        (c.rowWritten ? " Its row was written before this was known." : "\n");
    EXPECT_NE(run.eventLog.find(logged), std::string::npos) << run.eventLog;
    if (!c.rowWritten) {
      for (size_t r : {2u, 3u}) ExpectRowAsSaid(run, r);
    }
  }
}

// What a run says of each sound matches what the sink's monitor heard, sound by sound, where the
// thread that feeds the sound server is held up (a test hook, for 100 ms longer than the stream's
// queue, which these sounds outlast) before one sound's first buffer and inside others: a sound
// heard whole has a clean row and no error line; one heard in
// part has its own row marked "cut short" (in the CutShort column) with the onset at which it began to be heard, and an
// error line naming it; one not heard at all has no onset. A sound held up before it began is
// heard whole, late, at its recorded onset. The sounds nothing held up are all heard whole: none
// is called cut.
TEST_F(SoundRun, EachRowSaysWhatTheMonitorHeardOfItsSound) {
  ASSERT_NO_FATAL_FAILURE(StartServerAndRecordItsMonitor());
  ovtest::MonitorRecording& monitor = *sinkMonitor;
  constexpr int kTrials = 12, kMs = 300;
  const size_t heardBefore = monitor.HeardSoFar().size();
  const int dryBefore = server->UnderrunsOnceStreamsPlayedFor(0.5);
  setenv("ORVANE_TEST_STALL_SOUND", "start:3,inside:6,inside:9", 1);
  std::string error;
  // Each waits for its sound, and its event lasts 250 ms: the monitor hears a gap between sounds,
  // also after one whose end came 100 ms late.
  const bool ran = RunTrials(std::vector<std::vector<SoundEvent>>(kTrials, {{kMs, 0, 2, 44100, 250}}), error);
  unsetenv("ORVANE_TEST_STALL_SOUND");
  ASSERT_TRUE(ran) << error;
  // Each hold-up makes the server run dry once; a machine that starves it besides may make it play
  // late or cut other sounds, and then only the verdicts are held to what the monitor heard.
  const bool starved = server->UnderrunsOnceStreamsPlayedFor(0.5) - dryBefore > 3;
  const double start = RunStart();
  ASSERT_GE(start, 0.0);
  const auto rows = ovtest::ReadTable(result.dataPath);
  ASSERT_EQ(rows.size(), size_t(kTrials + 1)) << result.dataPath;
  const size_t cum = size_t(std::find(rows[0].begin(), rows[0].end(), "CumulativeTime") - rows[0].begin());
  const size_t cut = size_t(std::find(rows[0].begin(), rows[0].end(), "CutShort") - rows[0].begin());
  ASSERT_LT(cum, rows[0].size());
  ASSERT_LT(cut, rows[0].size());
  // Row r's onset on the run timer (NaN: none), a number whatever was heard, and whether it is
  // marked.
  std::vector<double> onsets;
  std::vector<bool> marked;
  for (size_t r = 1; r < rows.size(); ++r) {
    const std::string& cell = rows[r].at(cum);
    EXPECT_TRUE(cell.find_first_not_of("0123456789.") == std::string::npos) << "onset \"" << cell << "\"";
    onsets.push_back(cell.empty() ? std::nan("") : start + std::stod(cell));
    marked.push_back(rows[r].at(cut) == "cut short");
  }
  double last = start;
  for (double o : onsets)
    if (!std::isnan(o)) last = std::max(last, o);
  ASSERT_TRUE(monitor.WaitUntilRecorded(last + kMs + 300));
  monitor.Stop();
  std::vector<ovtest::MonitorRecording::Heard> heard = monitor.HeardSoFar();
  heard.erase(heard.begin(), heard.begin() + long(heardBefore));
  std::ostringstream seen;
  for (const auto& h : heard) seen << " " << h.at - start << " ms for " << h.ms << " ms;";
  for (size_t r = 1; r < rows.size(); ++r) seen << " row " << rows[r].at(cum);
  SCOPED_TRACE("heard (ms from the run's start):" + seen.str() + (starved ? " (the server was starved)" : "") + "\n" +
               log->All());
  // Each sound's stretches, in order: from a little before its onset (or, without one, after the
  // sound before it) to a little before the next onset, no more of them than add up to its length.
  size_t next = 0;
  for (int i = 0; i < kTrials; ++i) {
    const size_t s = size_t(i);
    SCOPED_TRACE("sound s" + std::to_string(i + 1) + ", row \"" + rows[s + 1].at(cum) + "\"");
    double to = 1e300;
    for (int j = i + 1; j < kTrials && to > 1e299; ++j)
      if (!std::isnan(onsets[size_t(j)])) to = onsets[size_t(j)] - 5.0;
    if (!std::isnan(onsets[s]))
      while (next < heard.size() && heard[next].at < onsets[s] - 5.0) ++next;
    std::vector<ovtest::MonitorRecording::Heard> its;
    bool lost = false;
    double total = 0.0;
    for (; next < heard.size() && heard[next].at < to && total < kMs - 1.5; ++next) {
      its.push_back(heard[next]);
      total += heard[next].ms;
      lost = lost || heard[next].lost;
    }
    if (lost) continue;  // the recording itself lost samples there
    const std::string place =
        "The event \"s" + std::to_string(i + 1) + "\" of the trial \"t" + std::to_string(i) + "\": The sound was ";
    const bool saidCut = log->Count(place + "cut short") > 0, saidNotHeard = log->Count(place + "not heard") > 0;
    if (std::isnan(onsets[s])) {
      EXPECT_TRUE(its.empty()) << "a sound with no onset was heard";
      EXPECT_TRUE(saidNotHeard) << "a sound with no onset is not said to be unheard";
      continue;
    }
    ASSERT_FALSE(its.empty()) << "a sound with an onset was not heard";
    // Heard from its onset (when it began to be heard), within the stream's own precision.
    if (!starved) {
      EXPECT_NEAR(its.front().at, onsets[s], 5.0) << "the onset is not when it began to be heard";
    }
    const bool whole = its.size() == 1 && std::fabs(its.front().ms - kMs) <= 1.5;
    const bool cut = its.size() > 1 || std::fabs(its.front().ms - kMs) > 3.0;
    if (whole) {
      EXPECT_FALSE(marked[s]) << "a sound heard whole is marked cut short";
      EXPECT_FALSE(saidCut || saidNotHeard) << "a sound heard whole is said not to be";
    }
    if (cut) {
      EXPECT_TRUE(marked[s]) << "a sound cut short has no mark in its row";
      EXPECT_TRUE(saidCut) << "a sound cut short is not said to be";
    }
  }
  // The hold-ups inside sounds cut them; the one before a sound (it is then heard whole, late) and
  // nothing else may have cut another.
  if (!starved) {
    EXPECT_TRUE(marked[5] && marked[8]);
    for (size_t s = 0; s < size_t(kTrials); ++s)
      if (s != 5 && s != 8) {
        EXPECT_FALSE(marked[s] || std::isnan(onsets[s])) << "sound s" << s + 1;
      }
  }
}

// A run that goes through lets its last sound, which outlives its event, be heard out before it
// ends: the sink's monitor hears it whole, its row is clean and nothing is said of it.
TEST_F(SoundRun, TheLastSoundOfARunIsHeardOut) {
  ASSERT_NO_FATAL_FAILURE(StartServerAndRecordItsMonitor());
  ovtest::MonitorRecording& monitor = *sinkMonitor;
  constexpr int kMs = 300;
  const size_t heardBefore = monitor.HeardSoFar().size();
  const int dryBefore = server->UnderrunsOnceStreamsPlayedFor(0.5);
  std::string error;
  // Each sound lets its event end on its limit: the first after the sound, the second (the run's
  // last event) 50 ms after its onset.
  ASSERT_TRUE(RunTrials({{{kMs, 1, 2, 44100, kMs + 100}}, {{kMs, 1, 2, 44100, 50}}}, error)) << error;
  const double start = RunStart();
  const std::vector<double> onsets = Onsets();
  ASSERT_EQ(onsets.size(), 2u) << log->All();
  ASSERT_TRUE(monitor.WaitUntilRecorded(start + onsets.back() + kMs + 200));
  monitor.Stop();
  std::vector<ovtest::MonitorRecording::Heard> heard = monitor.HeardSoFar();
  heard.erase(heard.begin(), heard.begin() + long(heardBefore));
  if (monitor.Overflowed()) GTEST_SKIP() << "the monitor's recording lost samples";
  if (server->UnderrunsOnceStreamsPlayedFor(0.5) > dryBefore)
    GTEST_SKIP() << "the machine starved the sound server: it ran dry";
  std::ostringstream seen;
  for (const auto& h : heard) seen << " " << h.at - start << " ms for " << h.ms << " ms;";
  ASSERT_FALSE(heard.empty()) << "nothing heard";
  EXPECT_NEAR(heard.back().ms, kMs, 1.5) << "the last sound heard whole; heard:" << seen.str();
  EXPECT_NEAR(heard.back().at, start + onsets.back(), 5.0) << "heard:" << seen.str();
  const auto rows = ovtest::ReadTable(result.dataPath);
  ASSERT_EQ(rows.size(), 3u) << result.dataPath;
  for (const auto& cell : rows[2]) EXPECT_EQ(cell.find("cut short"), std::string::npos) << cell;
  EXPECT_EQ(log->Count("Error"), 0u) << log->All();
}

// Events last what was set: a sound event begins when the event before it ends by its time limit,
// its sound is heard then (not a stream's queue later), and it ends its own limit after that onset.
// Trials of two 10 ms sounds that go on at once, on limits of 20 and 30 ms, follow one another
// every 50 ms as the sink's monitor hears them, and each sound is heard at its recorded onset.
TEST_F(SoundRun, SoundTrialsLastWhatWasSet) {
  ASSERT_NO_FATAL_FAILURE(StartServerAndRecordItsMonitor());
  ovtest::MonitorRecording& monitor = *sinkMonitor;
  constexpr int kTrials = 60;
  constexpr double kTrialMs = 50.0;
  const size_t heardBefore = monitor.HeardSoFar().size();
  const int dryBefore = server->UnderrunsOnceStreamsPlayedFor(0.5);
  std::string error;
  ASSERT_TRUE(RunTrials(std::vector<std::vector<SoundEvent>>(kTrials, {{10, 1, 2, 44100, 20}, {10, 1, 2, 44100, 30}}),
                        error))
      << error;
  const double start = RunStart();
  const std::vector<double> onsets = Onsets();
  ASSERT_EQ(onsets.size(), size_t(2 * kTrials)) << log->All();
  ASSERT_TRUE(monitor.WaitUntilRecorded(start + onsets.back() + 100));
  monitor.Stop();
  std::vector<ovtest::MonitorRecording::Heard> heard = monitor.HeardSoFar();
  heard.erase(heard.begin(), heard.begin() + long(heardBefore));
  // A recording the machine held up loses what it missed; a server it starved plays late and cuts
  // sounds, and the run says so: the periods are then not the design's to judge.
  if (monitor.Overflowed()) GTEST_SKIP() << "the monitor's recording lost samples";
  const size_t said = log->Count("the sound server ran dry");
  if (server->UnderrunsOnceStreamsPlayedFor(0.5) > dryBefore || said > 0) {
    GTEST_SKIP() << "the machine starved the sound server (" << said << " sounds said not heard whole)";
  }
  ASSERT_EQ(heard.size(), onsets.size()) << "each sound heard once, and nothing said";
  std::vector<double> periods, offsets;
  for (size_t k = 0; k < heard.size(); ++k) {
    offsets.push_back(start + onsets[k] - heard[k].at);
    if (k >= 2 && k % 2 == 0) periods.push_back(heard[k].at - heard[k - 2].at);
  }
  std::ostringstream seen;
  for (double p : periods) seen << " " << p;
  SCOPED_TRACE("trial periods heard (ms):" + seen.str());
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  // The whole run keeps the design: its trials take 50 ms each, within 1 ms, as heard.
  const double perTrial = (heard[heard.size() - 2].at - heard[0].at) / double(kTrials - 1);
  EXPECT_NEAR(perTrial, kTrialMs, 1.0) << "mean trial period";
  EXPECT_NEAR(median(periods), kTrialMs, 1.0) << "median trial period";
  // Each sound where its row says (the monitor's own placing jitters by a millisecond or so).
  for (double& o : offsets) o = std::fabs(o);
  EXPECT_LE(median(offsets), 2.0) << "median of |recorded - heard onset|";
  // Its events: the first sound's lasts its 20 ms, the second's its 30, as recorded: each kind
  // within 1 ms at the median, and none far off (a machine busy with other programs may hold the
  // run up for a few ms now and then; the run records that event's onset as it was).
  std::vector<double> firsts, seconds;
  for (size_t k = 0; k + 1 < onsets.size(); ++k) {
    const double lasted = onsets[k + 1] - onsets[k];
    (k % 2 == 0 ? firsts : seconds).push_back(lasted);
    EXPECT_NEAR(lasted, k % 2 == 0 ? 20.0 : 30.0, 15.0) << "event " << k + 1;
  }
  EXPECT_NEAR(median(firsts), 20.0, 1.0) << "the first sound's event, median";
  EXPECT_NEAR(median(seconds), 30.0, 1.0) << "the second sound's event, median";
}
