// Runs an experiment of sound trials through the engine (the installed ev-Sound and ap-PaOutput
// plug-ins) into a private PulseAudio server, and records the sink's monitor with a PortAudio
// input stream all the while. For every sound of the run it compares the onset the run recorded
// with the moment the sound shows up in the recording, both on the run timer, and how long the
// sound was heard.
// Usage (under a display): bench_sound_onset [trials=100] [--busy]
//   The sink is idle (a plain null sink with nothing else playing, as on a lab computer that
//   plays nothing else), or with --busy kept busy by another stream all the time.
#include "BenchFolders.h"
#include "MonitorRecording.h"
#include "PulseTestServer.h"
#include "SoundRunExperiment.h"

#include "OVCompiledExperiment.h"
#include <OrvaneSDK/OVLog.h>
#include <OrvaneSDK/OVStreaming.h>
#include <OrvaneSDK/OVTimer.h>
#include <OrvaneSDK/Tavrel_Pa_Helpers.h>

#include <wx/app.h>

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

void Print(const char* what, const Stats& s) {
  std::printf("%-34s median %7.2f ms  SD %6.2f ms  p95(|x|) %7.2f ms  range %.2f .. %.2f ms\n", what, s.median, s.sd,
              s.p95, s.min, s.max);
}

int Measure(int trials, bool busy) {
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
  const double before = Now();
  wxString error;
  if (!x.InstructCompiledExperimentBuilderToBuild(*run, error) || !run->Run(false, false)) {
    std::fprintf(stderr, "bench_sound_onset: the run failed: %s %s\n", static_cast<const char*>(error.utf8_str()),
                 run->GetResult().error.c_str());
    return 1;
  }
  const double took = Now() - before;
  OrvaneSDK::SetUserDebugLogSink({});
  const double start = ovtest::RunStartInLog(lines);
  const std::vector<double> onsets = ovtest::SoundOnsetsInLog(lines);
  if (start < 0 || onsets.size() != size_t(trials) || !monitor.WaitUntilRecorded(start + onsets.back() + kMs + 50))
    return 1;
  monitor.Stop();
  const std::vector<ovtest::MonitorRecording::Heard> heard = monitor.HeardSoFar();
  // Each onset against the sound heard nearest to it (a lost sound shows as a stretch that is
  // missing, a cut one as a short or doubled one).
  std::vector<double> onsetError, heardFor;
  int unheard = 0;
  for (double onset : onsets) {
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
  }
  std::printf("bench_sound_onset: %s sink; %d sound trials (%d ms tones that are waited for, 50 ms time limit)\n",
              busy ? "busy" : "idle", trials, kMs);
  std::printf("bench_sound_onset: run took %.0f ms; %d playback stream(s) opened; %zu stretches heard; %d sounds not "
              "heard; %d server underruns\n",
              took, server.PlaybackStreamsCreated() - streamsBefore, heard.size(), unheard, server.Underruns());
  if (!onsetError.empty()) {
    Print("recorded minus heard onset", Describe(onsetError));
    Print("sound heard for (40 ms long)", Describe(heardFor));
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
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--busy")
      busy = true;
    else
      trials = std::max(2, std::atoi(argv[i]));
  }
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "bench_sound_onset: no display\n");
    return 1;
  }
  const int rc = Measure(trials, busy);
  wxEntryCleanup();
  return rc;
}
