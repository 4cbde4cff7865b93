// Runs an experiment of sound trials through the engine (the installed ev-Sound and ap-PaOutput
// plug-ins) into a private PulseAudio server, and records the sink's monitor with a PortAudio
// input stream all the while. For every sound of the run it compares the onset the run recorded
// with the moment the sound shows up in the recording, both on the run timer, and how long the
// sound was heard.
// Usage (under a display): bench_sound_onset [trials=100] [--busy] [--loops N]
//   The sink is idle (a plain null sink with nothing else playing, as on a lab computer that
//   plays nothing else), or with --busy kept busy by another stream all the time. --loops N runs
//   N processes that only spin beside the run (a machine doing other work).
#include "BenchFolders.h"
#include "BenchLoad.h"
#include "MonitorRecording.h"
#include "PulseTestServer.h"
#include "SoundRunExperiment.h"

#include "OVCompiledExperiment.h"
#include <OrvaneSDK/OVLog.h>
#include <OrvaneSDK/OVStreaming.h>
#include <OrvaneSDK/OVTimer.h>
#include <OrvaneSDK/Tavrel_Pa_Helpers.h>

#include <wx/app.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>


namespace {

double Now() { return Orvane::OVTimer::GetTimer()->GetElapsedTimeExact(); }

struct Stats {
  double median, sd, p95, min, max;
};

Stats Describe(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  double mean = 0;
  for (double x : v) mean += x;
  mean /= double(v.size());
  double var = 0;
  for (double x : v) var += (x - mean) * (x - mean);
  auto abs95 = v;
  for (double& x : abs95) x = std::fabs(x);
  std::sort(abs95.begin(), abs95.end());
  return {v[v.size() / 2], v.size() > 1 ? std::sqrt(var / double(v.size() - 1)) : 0.0,
          abs95[size_t(0.95 * double(v.size() - 1))], v.front(), v.back()};
}

// How the onset error moves over the run: the least-squares slope, in ms per second of run.
double DriftMsPerSecond(const std::vector<double>& at, const std::vector<double>& error) {
  const double n = double(at.size());
  double mx = 0, my = 0;
  for (size_t i = 0; i < at.size(); ++i) mx += at[i] / n, my += error[i] / n;
  double sxy = 0, sxx = 0;
  for (size_t i = 0; i < at.size(); ++i) sxy += (at[i] - mx) * (error[i] - my), sxx += (at[i] - mx) * (at[i] - mx);
  return sxx > 0 ? 1000.0 * sxy / sxx : 0.0;
}

void Print(const char* what, const Stats& s) {
  std::printf("%-34s median %7.2f ms  SD %6.2f ms  p95(|x|) %7.2f ms  range %.2f .. %.2f ms\n", what, s.median, s.sd,
              s.p95, s.min, s.max);
}

int Measure(int trials, bool busy, int loops) {
  ovtest::PulseTestServer server(busy ? ovtest::PulseTestServer::Sink::Busy : ovtest::PulseTestServer::Sink::Idle);
  if (!server.IsRunning()) {
    std::fprintf(stderr, "bench_sound_onset: pulseaudio could not be started\n");
    return 1;
  }
  OrvaneSDK::OVPlugInLoader loader;
  if (!loader.Load(ovbench::InstalledPlugInFolder() + "/ev-Sound.so")) {
    std::fprintf(stderr, "bench_sound_onset: %s\n", static_cast<const char*>(loader.GetError().utf8_str()));
    return 1;
  }
  auto* sound = dynamic_cast<OrvaneSDK::OVSdkEventPlugin*>(loader.GetObject());
  if (!sound || sound->Init() < 0 || !Tavrel_Pa_Helpers::Initialize_PortAudio()) return 1;
  ovtest::MonitorRecording monitor;
  if (!monitor.IsRecording()) {
    std::fprintf(stderr, "bench_sound_onset: the sink's monitor cannot be recorded\n");
    return 1;
  }
  const wxString dir = ovbench::NewScratchFolder("ovsound");
  constexpr int kMs = 40;
  Orvane::OVExperiment x;
  auto* block = ovdemo::AddElement<Orvane::OVBlock>(x, "Sounds");
  for (int t = 0; t < trials; ++t)
    if (!ovtest::AddSoundTrial(x, block, *sound, {{kMs, 0}}, dir)) return 1;
  std::vector<wxString> lines;
  OrvaneSDK::SetUserDebugLogSink([&lines](const wxString& l) { lines.push_back(l); });
  // Let go (with the run's sound objects) before the engines are unloaded below.
  auto run = std::make_unique<Orvane::OVCompiledExperiment>(boost::function<void(bool, bool)>());
  Orvane::OVPlugInLookup lookup;
  lookup.event = [sound](int id) { return id == sound->GetPlugInID() ? sound : nullptr; };
  lookup.input = [](int) -> OrvaneSDK::OVSdkInputPlugin* { return nullptr; };
  lookup.device = [](int) -> OrvaneSDK::OVSdkBase* { return nullptr; };
  lookup.presenter = []() -> OrvaneSDK::OVPresenterBase* { return nullptr; };
  run->SetPlugInLookup(lookup);
  const int streamsBefore = server.PlaybackStreamsCreated();
  const double loadBefore = ovbench::LoadAverage();
  const double before = Now();
  wxString error;
  bool ran = x.InstructCompiledExperimentBuilderToBuild(*run, error);
  if (ran) {
    ovbench::BusyLoops spinning(loops);
    ran = run->Run(false, false);
  }
  if (!ran) {
    std::fprintf(stderr, "bench_sound_onset: the run failed: %s %s\n", static_cast<const char*>(error.utf8_str()),
                 run->GetResult().error.c_str());
    return 1;
  }
  const double took = Now() - before;
  OrvaneSDK::SetUserDebugLogSink({});
  const double start = ovtest::RunStartInLog(lines);
  const std::vector<double> onsets = ovtest::SoundOnsetsInLog(lines);
  // Sounds the run said were not heard have no onset.
  const long withoutOnset = std::count_if(lines.begin(), lines.end(),
                                          [](const wxString& l) { return l.Contains("no onset (not heard or seen)"); });
  // And those it said the sound server cut short (said before the event's onset line).
  std::vector<bool> cut;
  bool cutPending = false;
  for (const wxString& l : lines) {
    if (l.Contains("The stimulus was cut short")) cutPending = true;
    if (l.Contains(", onset ")) {
      cut.push_back(cutPending);
      cutPending = false;
    }
  }
  const long saidCut = std::count(cut.begin(), cut.end(), true);
  if (start < 0 || onsets.empty() || !monitor.WaitUntilRecorded(start + onsets.back() + kMs + 50)) return 1;
  monitor.Stop();
  const std::vector<ovtest::MonitorRecording::Heard> heard = monitor.HeardSoFar();
  // Each onset against the sound heard nearest to it (a lost sound shows as a stretch that is
  // missing, a cut one as a short or doubled one).
  std::vector<double> onsetError, heardFor, onsetAt;
  int unheard = 0;
  long cutHeardWhole = 0;
  for (size_t k = 0; k < onsets.size(); ++k) {
    const double onset = onsets[k];
    const double at = start + onset;
    const ovtest::MonitorRecording::Heard* nearest = nullptr;
    for (const auto& h : heard)
      if (!nearest || std::fabs(h.at - at) < std::fabs(nearest->at - at)) nearest = &h;
    if (!nearest || std::fabs(nearest->at - at) > 500.0) {
      ++unheard;
      continue;
    }
    onsetError.push_back(at - nearest->at);
    heardFor.push_back(nearest->ms);
    if (k < cut.size() && cut[k] && nearest->ms >= kMs - 3.0) ++cutHeardWhole;
    onsetAt.push_back(onset);
  }
  std::printf("bench_sound_onset: %s sink; %d sound trials (%d ms tones that are waited for, 50 ms time limit)\n",
              busy ? "busy" : "idle", trials, kMs);
  std::printf("bench_sound_onset: run took %.0f ms; %d playback stream(s) opened; %zu stretches heard; %d sounds not "
              "heard; %d server underruns\n",
              took, server.PlaybackStreamsCreated() - streamsBefore, heard.size(), unheard, server.Underruns());
  std::printf("bench_sound_onset: %d busy loops beside the run; load average %.1f before, %.1f after; %ld sounds "
              "without an onset (said not heard); %ld said cut short, of them %ld heard for 37 ms or more\n",
              loops, loadBefore, ovbench::LoadAverage(), withoutOnset, saidCut, cutHeardWhole);
  if (!onsetError.empty()) {
    Print("recorded minus heard onset", Describe(onsetError));
    Print("sound heard for (40 ms long)", Describe(heardFor));
    std::vector<double> absolute = onsetError;
    for (double& e : absolute) e = std::fabs(e);
    std::sort(absolute.begin(), absolute.end());
    const auto within = [&](double ms) { return std::upper_bound(absolute.begin(), absolute.end(), ms) - absolute.begin(); };
    const long whole = std::count_if(heardFor.begin(), heardFor.end(), [](double ms) { return ms >= kMs - 3.0; });
    const size_t tenth = std::max<size_t>(1, onsetError.size() / 10);
    std::vector<double> first(onsetError.begin(), onsetError.begin() + long(tenth));
    std::vector<double> last(onsetError.end() - long(tenth), onsetError.end());
    std::printf("bench_sound_onset: of %d sounds: %zu heard with an onset, %ld within 2 ms, %ld within 5 ms, %ld heard "
                "whole (37 ms or more); median |error| %.2f ms\n",
                trials, onsetError.size(), long(within(2.0)), long(within(5.0)), whole, absolute[absolute.size() / 2]);
    std::printf("bench_sound_onset: drift %.3f ms per s of run; median error of the first tenth %.2f ms, of the last "
                "%.2f ms\n",
                DriftMsPerSecond(onsetAt, onsetError), Describe(first).median, Describe(last).median);
    // The sounds beyond 2 ms, by their place in the run (the first ten).
    int shown = 0;
    for (size_t i = 0; i < onsetError.size() && shown < 10; ++i)
      if (std::fabs(onsetError[i]) > 2.0 && ++shown)
        std::printf("bench_sound_onset: beyond 2 ms: sound %zu at %.0f ms of the run: %+.2f ms, heard for %.2f ms\n",
                    i + 1, onsetAt[i], onsetError[i], heardFor[i]);
  }
  wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
  run.reset();
  OrvaneSDK::LifetimeManagerForStreamingObjects::DeInitStreaming();
  Tavrel_Pa_Helpers::Destroy_PortAudio();
  return onsetError.empty() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  int trials = 100;
  bool busy = false;
  int loops = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--busy")
      busy = true;
    else if (std::string(argv[i]) == "--loops" && i + 1 < argc)
      loops = std::max(0, std::atoi(argv[++i]));
    else
      trials = std::max(2, std::atoi(argv[i]));
  }
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "bench_sound_onset: no display\n");
    return 1;
  }
  // Errors (a sound said not heard) go to standard error, never into a message box.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  const int rc = Measure(trials, busy, loops);
  wxEntryCleanup();
  return rc;
}
