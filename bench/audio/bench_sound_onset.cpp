// Plays 100 clicks through the PortAudio engine into a private PulseAudio null sink and records
// the sink's monitor with a PortAudio input stream. For each click it compares the onset the
// engine announces (what a run records) with the moment the click shows up in the recording,
// both on the run timer, and the moment Play was called with that.
#include "OVSdkLibSndFileSoundFile.h"
#include "OVSdkPortAudioAudioCtrl.h"
#include "MonitorRecording.h"
#include "PulseTestServer.h"
#include "SoundTestFiles.h"

#include <OrvaneSDK/OVTimer.h>
#include <OrvaneSDK/Tavrel_Pa_Helpers.h>

#include <portaudio.h>
#include <wx/init.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace OrvaneSDK;

namespace {

double Now() { return Orvane::OVTimer::GetTimer()->GetElapsedTimeExact(); }

struct Stats {
  double median, sd, p95, min, max;
};

Stats Describe(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  double mean = 0;
  for (double x : v) mean += x;
  mean /= v.size();
  double var = 0;
  for (double x : v) var += (x - mean) * (x - mean);
  auto abs95 = v;
  for (double& x : abs95) x = std::fabs(x);
  std::sort(abs95.begin(), abs95.end());
  return {v[v.size() / 2], std::sqrt(var / (v.size() - 1)), abs95[size_t(0.95 * (v.size() - 1))], v.front(), v.back()};
}

void Print(const char* what, const Stats& s) {
  std::printf("%-38s median %7.2f ms  SD %6.2f ms  p95(|x|) %7.2f ms  range %.2f .. %.2f ms\n", what, s.median, s.sd,
              s.p95, s.min, s.max);
}

}  // namespace

int main(int argc, char** argv) {
  wxInitializer init;
  // "--started-at-play": the stream starts at each Play (as the editor's preview plays) instead
  // of running from the start, as a run's does.
  const bool keepRunning = !(argc > 1 && std::string(argv[1]) == "--started-at-play");
  ovtest::PulseTestServer server;
  if (!server.IsRunning()) {
    std::fprintf(stderr, "bench_sound_onset: pulseaudio could not be started\n");
    return 1;
  }
  if (!Tavrel_Pa_Helpers::Initialize_PortAudio()) return 1;

  const wxString click = ovtest::ScratchPath("click.wav");
  if (!ovtest::WriteClick(click.ToStdString())) return 1;
  ovtest::MonitorRecording rec;
  if (!rec.IsRecording()) {
    std::fprintf(stderr, "bench_sound_onset: the sink's monitor cannot be recorded\n");
    return 1;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the sink settles
  // The output stream is opened only once the new server has settled, as a run's would be, so
  // a stream opened early cannot stall the first clicks.
  auto file = OVSdkLibSndFileSoundFile::FactoryFunction_CreateAudioFile(click);
  auto control = OVSdkPortAudioAudioCtrl::FactoryFunction_CreatePlayableOutputPortAudio();
  control->SetAudioMediaFile(file);
  if (!control->IsReadyToPlay()) return 1;
  if (keepRunning && !control->KeepStreamRunning()) return 1;

  std::vector<double> onsetError, playToSound, dacToSound, heardFor;
  int unheard = 0, unannounced = 0;
  // The new server's first stream may stall for a second or more (the tests warm up the same
  // way); that click is not counted.
  control->Play(nullptr, {});
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  while (control->IsPlaying()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  double lastHeard = Now();
  for (int i = 0; i < 100; ++i) {
    const double called = Now();
    // Looking from before the call would take a late end of the last click (a loaded machine
    // stretches a click) for this one.
    rec.Arm(std::max(called - 5.0, lastHeard + 1.0));
    // Set when Play announces the sound, as a run broadcasts its onset.
    std::atomic<double> announced{-1};
    control->Play(nullptr, [&] { announced.store(Now()); });
    const double dac = control->GetLastStartDacTime();
    while (control->IsPlaying()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    // A loaded machine can hold the sound back for hundreds of ms; wait long enough to tell a
    // late click from a lost one.
    const double wait = Now() + 2000;
    while (rec.FirstLoud() < 0 && Now() < wait) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const double heard = rec.FirstLoud();
    if (heard < 0 || announced.load() < 0) {
      if (heard < 0) std::fprintf(stderr, "bench_sound_onset: click %d not heard\n", i);
      unheard += heard < 0;
      unannounced += announced.load() < 0;
      continue;
    }
    onsetError.push_back(announced - heard);
    playToSound.push_back(heard - called);
    dacToSound.push_back(heard - dac);
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + i % 17));
    heardFor.push_back(rec.LoudForMs());
    lastHeard = rec.LastLoud();
  }
  rec.Stop();
  control.reset();
  Tavrel_Pa_Helpers::Destroy_PortAudio();
  std::printf("bench_sound_onset: stream %s\n", keepRunning ? "kept running (as in a run)" : "started at each Play");
  std::printf("bench_sound_onset: %zu clicks measured; %d not found in the recording, %d without an onset\n",
              onsetError.size(), unheard, unannounced);
  if (onsetError.size() < 3) return 1;
  Print("recorded minus captured onset", Describe(onsetError));
  Print("play call to sound", Describe(playToSound));
  Print("sound's first DAC time to sound", Describe(dacToSound));
  Print("click heard for (5 ms long)", Describe(heardFor));
  return 0;
}
