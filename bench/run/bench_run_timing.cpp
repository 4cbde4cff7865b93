// Whole-run timing with the installed plug-ins in the full-screen experiment window. Each trial
// shows a full-screen fixation picture for F ms, then a full-screen target picture for T ms;
// nobody answers. From the data file's CumulativeTime (the onsets the engine recorded):
//   onset-to-onset error: fixation -> target interval minus F, for every trial;
//   trial-start overhead: last target -> next fixation interval minus T (what the trial change
//                         costs beyond what the experiment asks for).
// Usage (under a display):
//   bench_run_timing [trials=40] [F=200] [T=300]
//   bench_run_timing --sound [trials=40] [F=500] [T=250]   each trial shows the fixation picture
//       for F ms, then plays a 200 ms tone that lets the trial go on and ends on a T ms time
//       limit, into a private PulseAudio server whose null sink is idle (as a lab computer that
//       plays nothing else): the first trial's fixation (tone onset - fixation onset - F), the
//       gap between trials (next fixation onset - tone onset - T) and the trial period
//   bench_run_timing --write DIR [trials=150] [width height]   writes DIR/RtWatch.ov5 and its
//       pictures (screen-sized, or of the size given): a 200 ms fixation, then a target with a
//       black 50 x 50 patch at the top left that waits up to 2 s for the key J, on a white
//       screen (for the screen-watcher harness, bench/run/rt_watch.sh)
#include "BenchFolders.h"
#include "PictureExperiment.h"
#include "PictureRunLookup.h"
#include "PulseTestServer.h"
#include "SoundRunExperiment.h"

#include "OVCompiledExperiment.h"
#include "ScriptedRun.h"
#include "OrvaneSDK/OVStreaming.h"
#include "OrvaneSDK/OVTimer.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <wx/app.h>
#include <wx/display.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A full-screen picture: grey ground, a cross in the middle, and a 50 x 50 black patch at the
// top left when `patch`.
bool WritePicture(const wxString& path, int w, int h, guchar grey, bool patch) {
  GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
  if (!pb) return false;
  guchar* px = gdk_pixbuf_get_pixels(pb);
  const int stride = gdk_pixbuf_get_rowstride(pb);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool cross = (std::abs(x - w / 2) < 20 && std::abs(y - h / 2) < 3) ||
                         (std::abs(y - h / 2) < 20 && std::abs(x - w / 2) < 3);
      const bool dark = cross || (patch && x < 50 && y < 50);
      guchar* p = px + y * stride + x * 3;
      p[0] = p[1] = p[2] = dark ? 0 : grey;
    }
  const bool ok = gdk_pixbuf_save(pb, path.utf8_str(), "png", nullptr, nullptr);
  g_object_unref(pb);
  return ok;
}

std::vector<ovdemo::PictureTrial> Trials(const wxString& dir, int n, int w, int h, uint32_t fixMs, uint32_t targetMs,
                                         wchar_t key) {
  const wxString fixation = dir + "/fixation.png", target = dir + "/target.png";
  // White fixation with a cross, light grey target: a full-screen change at every onset.
  if (!WritePicture(fixation, w, h, 255, false) || !WritePicture(target, w, h, 200, true)) return {};
  std::vector<ovdemo::PictureTrial> trials;
  for (int i = 0; i < n; ++i) {
    ovdemo::PictureTrial t;
    t.name = wxString::Format("T%d", i + 1);
    t.picture = target;
    t.correctKey = key;
    t.timeLimitMs = targetMs;
    t.fixation = fixation;
    t.fixationMs = fixMs;
    trials.push_back(t);
  }
  return trials;
}

void Print(const char* what, std::vector<double> v) {
  if (v.empty()) return;
  std::sort(v.begin(), v.end());
  const auto at = [&](double q) { return v[std::min(v.size() - 1, size_t(q * v.size()))]; };
  std::printf("%-32s median %7.3f  p95 %7.3f  min %7.3f  max %7.3f ms (n=%zu)\n", what, at(0.5), at(0.95), v.front(),
              v.back(), v.size());
}

int WriteWatchExperiment(const ovdemo::PicturePlugIns& plugins, const wxString& dir, int n, wxSize size) {
  wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
  wxRect screen = wxDisplay(0u).GetGeometry();
  if (size.x > 0 && size.y > 0) screen.SetSize(size);
  Orvane::OVExperiment x;
  wxString error;
  auto trials = Trials(dir, n, screen.width, screen.height, 200, 2000, L'j');
  if (trials.empty() || !ovdemo::BuildPictureExperiment(x, plugins, trials, {L'j'}, error) ||
      !x.SaveToFile(dir + "/RtWatch.ov5", error)) {
    std::fprintf(stderr, "cannot write the experiment: %s\n", static_cast<const char*>(error.utf8_str()));
    return 1;
  }
  std::printf("%s/RtWatch.ov5 (%d x %d)\n", static_cast<const char*>(dir.utf8_str()), screen.width, screen.height);
  return 0;
}

int RunTiming(const ovdemo::PicturePlugIns& plugins, int n, uint32_t fixMs, uint32_t targetMs) {
  const wxString dir = ovbench::NewScratchFolder("ovrun");
  const wxRect screen = wxDisplay(0u).GetGeometry();
  Orvane::OVExperiment x;
  wxString error;
  auto trials = Trials(dir, n, screen.width, screen.height, fixMs, targetMs, 0);
  if (trials.empty() || !ovdemo::BuildPictureExperiment(x, plugins, trials, {L'j'}, error)) {
    std::fprintf(stderr, "cannot build the experiment: %s\n", static_cast<const char*>(error.utf8_str()));
    return 1;
  }
  const std::string data = std::string(dir.utf8_str()) + "/timing.txt";
  x.GetRunOptions().SetSaveCollectedDataFlag(true, wxString::FromUTF8(data.c_str()));
  Orvane::OVCompiledExperiment run{boost::function<void(bool, bool)>()};
  run.SetPlugInLookup(ovdemo::PictureRunLookup(plugins));
  if (!x.InstructCompiledExperimentBuilderToBuild(run, error) || !run.Run(false, false)) {
    std::fprintf(stderr, "the run failed: %s %s\n", static_cast<const char*>(error.utf8_str()),
                 run.GetResult().error.c_str());
    return 1;
  }
  const auto rows = ovtest::ReadTable(run.GetResult().dataPath);
  if (rows.size() < 3) return 1;
  const auto& h = rows[0];
  const size_t cum = size_t(std::find(h.begin(), h.end(), "CumulativeTime") - h.begin());
  std::vector<double> onsets;
  for (size_t i = 1; i < rows.size(); ++i) onsets.push_back(std::atof(rows[i].at(cum).c_str()));
  std::vector<double> eventError, trialStart;
  for (size_t i = 1; i < onsets.size(); ++i) {
    const double d = onsets[i] - onsets[i - 1];
    if (i % 2 == 1)
      eventError.push_back(d - fixMs);
    else
      trialStart.push_back(d - targetMs);
  }
  std::printf("%d trials, %d x %d full-screen pictures, fixation %u ms, target %u ms\n", n, screen.width, screen.height,
              fixMs, targetMs);
  Print("onset-to-onset error", eventError);
  std::vector<double> absError;
  for (double e : eventError) absError.push_back(std::abs(e));
  Print("|onset-to-onset error|", absError);
  Print("trial-start overhead", trialStart);
  std::printf("trial period %.3f ms for %u ms of events\n", (onsets.back() - onsets[0]) / (n - 1 + 0.5),
              fixMs + targetMs);
  wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
  return 0;
}

// The data file's CumulativeTime column, one onset per row.
std::vector<double> RecordedOnsets(const std::string& path) {
  const auto rows = ovtest::ReadTable(path);
  std::vector<double> onsets;
  if (rows.size() < 2) return onsets;
  const auto& h = rows[0];
  const size_t cum = size_t(std::find(h.begin(), h.end(), "CumulativeTime") - h.begin());
  for (size_t i = 1; i < rows.size(); ++i) onsets.push_back(std::atof(rows[i].at(cum).c_str()));
  return onsets;
}

int RunSoundTiming(const ovdemo::PicturePlugIns& plugins, int n, uint32_t fixMs, uint32_t toneLimitMs) {
  ovtest::PulseTestServer server;
  if (!server.IsRunning()) {
    std::fprintf(stderr, "pulseaudio could not be started\n");
    return 1;
  }
  OrvaneSDK::OVPlugInLoader loader;
  if (!loader.Load(ovbench::InstalledPlugInFolder() + "/ev-Sound.so")) {
    std::fprintf(stderr, "%s\n", static_cast<const char*>(loader.GetError().utf8_str()));
    return 1;
  }
  auto* sound = dynamic_cast<OrvaneSDK::OVSdkEventPlugin*>(loader.GetObject());
  if (!sound || sound->Init() < 0) return 1;
  const wxString dir = ovbench::NewScratchFolder("ovrun");
  const wxRect screen = wxDisplay(0u).GetGeometry();
  Orvane::OVExperiment x;
  wxString error;
  // The fixation picture alone, as each trial's first event; the tone follows it.
  std::vector<ovdemo::PictureTrial> trials = Trials(dir, n, screen.width, screen.height, 0, fixMs, 0);
  for (auto& t : trials) {
    t.picture = dir + "/fixation.png";
    t.fixation.clear();
  }
  if (trials.empty() || !ovdemo::BuildPictureExperiment(x, plugins, trials, {L'j'}, error)) {
    std::fprintf(stderr, "cannot build the experiment: %s\n", static_cast<const char*>(error.utf8_str()));
    return 1;
  }
  for (int i = 0; i < n; ++i) {
    ovtest::SoundEventSpec tone{200, 1};
    tone.limitMs = int(toneLimitMs);
    if (!ovtest::AddSoundEvent(x, x.GetElementAt<Orvane::OVTrial>(i), *sound, tone, dir, wxString::Format("s%d", i + 1)))
      return 1;
  }
  const std::string data = std::string(dir.utf8_str()) + "/timing.txt";
  x.GetRunOptions().SetSaveCollectedDataFlag(true, wxString::FromUTF8(data.c_str()));
  // Let go (with the run's sound objects) before the sound engines are unloaded below.
  auto run = std::make_unique<Orvane::OVCompiledExperiment>(boost::function<void(bool, bool)>());
  Orvane::OVPlugInLookup lookup = ovdemo::PictureRunLookup(plugins);
  lookup.event = [&plugins, sound](int id) -> OrvaneSDK::OVSdkEventPlugin* {
    return id == 300 ? plugins.image : id == sound->GetPlugInID() ? sound : nullptr;
  };
  run->SetPlugInLookup(lookup);
  const double before = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact();
  if (!x.InstructCompiledExperimentBuilderToBuild(*run, error) || !run->Run(false, false)) {
    std::fprintf(stderr, "the run failed: %s %s\n", static_cast<const char*>(error.utf8_str()),
                 run->GetResult().error.c_str());
    return 1;
  }
  const double took = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact() - before;
  const std::vector<double> onsets = RecordedOnsets(run->GetResult().dataPath);
  if (onsets.size() != size_t(2 * n)) {
    std::fprintf(stderr, "%zu onsets for %d trials\n", onsets.size(), n);
    return 1;
  }
  std::vector<double> fixation, gap;
  for (int i = 0; i < n; ++i) {
    fixation.push_back(onsets[size_t(2 * i + 1)] - onsets[size_t(2 * i)] - fixMs);
    if (i + 1 < n) gap.push_back(onsets[size_t(2 * i + 2)] - onsets[size_t(2 * i + 1)] - toneLimitMs);
  }
  std::printf("%d trials: fixation picture %u ms, then a 200 ms tone ending on a %u ms time limit (idle sink)\n", n,
              fixMs, toneLimitMs);
  std::printf("first trial's fixation lasted %.3f ms (%+.3f)\n", fixation[0] + fixMs, fixation[0]);
  Print("fixation duration error", fixation);
  Print("gap between trials", gap);
  std::printf("trial period %.3f ms for %u ms of events; whole run %.0f ms\n",
              (onsets.back() - onsets[1]) / (n - 1), fixMs + toneLimitMs, took);
  wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
  run.reset();
  OrvaneSDK::LifetimeManagerForStreamingObjects::DeInitStreaming();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  int rc = 1;
  {
    ovdemo::PicturePlugIns plugins;
    wxString error;
    if (!plugins.Load(ovbench::InstalledPlugInFolder(), error)) {
      std::fprintf(stderr, "%s\n", static_cast<const char*>(error.utf8_str()));
    } else {
      OrvaneSDK::OVPresenterBase::SetActivePresenter(plugins.presenter);
      if (argc > 1 && std::string(argv[1]) == "--sound")
        rc = RunSoundTiming(plugins, argc > 2 ? std::max(2, std::atoi(argv[2])) : 40,
                            argc > 3 ? uint32_t(std::atoi(argv[3])) : 500, argc > 4 ? uint32_t(std::atoi(argv[4])) : 250);
      else if (argc > 2 && std::string(argv[1]) == "--write")
        rc = WriteWatchExperiment(plugins, wxString::FromUTF8(argv[2]), argc > 3 ? std::atoi(argv[3]) : 150,
                                  argc > 5 ? wxSize(std::atoi(argv[4]), std::atoi(argv[5])) : wxSize());
      else
        rc = RunTiming(plugins, argc > 1 ? std::max(2, std::atoi(argv[1])) : 40,
                       argc > 2 ? uint32_t(std::atoi(argv[2])) : 200, argc > 3 ? uint32_t(std::atoi(argv[3])) : 300);
      OrvaneSDK::OVPresenterBase::SetActivePresenter(nullptr);
    }
  }
  wxEntryCleanup();
  return rc;
}
