// Answers near a time limit, counted: a red target picture with a 300 ms limit, a participant on a
// second X connection who watches the screen and presses A by XTest 60, 30, 15, 8, 3 and 1 ms
// before the limit the screen shows and 5 ms after it, in turn, and the data file read back. Per
// arrangement: presses sent surely before the limit, of those in the target's row with their RT
// (within 1 ms of the send), in the next row, lost; presses after the limit in the next row;
// presses too near the limit to judge; the earliest next onset against its due moment (recorded,
// and as the screen showed it). Run under a display.
// Usage: bench_answers_in_time [--rounds N] [--busy] [--sound]
//   N rounds of the seven presses per arrangement (40); --busy runs 2 x nproc busy loops beside;
//   --sound adds "picture, then a sound" on a private PulseAudio server.
#include "BenchFolders.h"
#include "BenchLoad.h"
#include "PictureExperiment.h"
#include "PictureRunLookup.h"
#include "PulseTestServer.h"
#include "SoundRunExperiment.h"
#include "TestScratch.h"

#include "OVCompiledExperiment.h"
#include "OrvaneSDK/OVPlugInLoader.h"
#include "OrvaneSDK/OVStreaming.h"
#include "OrvaneSDK/Tavrel_Pa_Helpers.h"

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

// Last: it brings Xlib, whose macros clash with names in the headers above.
#include "AnswersInTime.h"

namespace {

struct Arrangement {
  const char* what;
  bool targetLast, endOnResponse, sound;
};

int Bench(ovdemo::PicturePlugIns& plugins, OrvaneSDK::OVSdkEventPlugin* sound, int rounds) {
  const std::string folder = ovtest::NewScratchFolder("bench-answers");
  const wxString red = ovtest::WriteFilledPicture(folder, "target.png", 0xe01414ff),
                 blue = ovtest::WriteFilledPicture(folder, "other.png", 0x2828dcff);
  const double kLimit = 300;
  const Arrangement arrangements[] = {
      {"picture, then picture", false, false, false},
      {"picture that ends on a response, then picture", false, true, false},
      {"the trial's last picture, then the next trial", true, false, false},
      {"picture, then a sound", false, false, true},
  };
  std::printf("%-48s %7s %7s %9s %5s %6s %9s %7s %9s %9s\n", "arrangement", "before", "in row", "elsewhere",
              "lost", "after", "in next", "skipped", "earliest", "(screen)");
  int rc = 0;
  for (const Arrangement& a : arrangements) {
    if (a.sound && !sound) continue;
    std::vector<ovdemo::PictureTrial> trials;
    std::vector<double> keyAt;
    ovtest::TargetTrials(red, kLimit, [&](ovdemo::PictureTrial& t) {
      t.endOnResponse = a.endOnResponse;
      if (a.sound) return;
      (a.targetLast ? t.fixation : t.after) = blue;
      (a.targetLast ? t.fixationMs : t.afterMs) = 200;
    }, trials, keyAt, rounds);
    Orvane::OVExperiment x;
    wxString error;
    if (!ovdemo::BuildPictureExperiment(x, plugins, trials, {L'a'}, error)) {
      std::fprintf(stderr, "%s\n", static_cast<const char*>(error.utf8_str()));
      return 1;
    }
    for (size_t i = 0; a.sound && i < trials.size(); ++i) {
      ovtest::SoundEventSpec tone{50, 1};
      tone.limitMs = 150;
      ovtest::AddSoundEvent(x, x.GetElementAt<Orvane::OVTrial>(int(i)), *sound, tone, wxString::FromUTF8(folder.c_str()),
                            trials[i].name + " sound");
    }
    Orvane::OVPlugInLookup lookup = ovdemo::PictureRunLookup(plugins);
    lookup.event = [&](int id) -> OrvaneSDK::OVSdkEventPlugin* {
      return id == 300 ? plugins.image : sound && id == sound->GetPlugInID() ? sound : nullptr;
    };
    const ovtest::AnsweredRun r =
        ovtest::RunAndJudge(x, lookup, trials, keyAt, kLimit, a.endOnResponse, folder + "/data.txt");
    const bool ok = r.ok;
    const ovtest::AnswerCounts& n = r.counts;
    std::printf("%-48s %7d %7d %9d %5d %6d %9d %7d %+9.2f %+9.2f%s\n", a.what, n.before, n.inRow, n.elsewhere,
                n.before - n.inRow - n.elsewhere, n.after, n.afterInNext, n.skipped, n.earliestRecorded,
                n.earliestOnScreen, ok ? "" : "  (the run failed)");
    for (const std::string& p : n.problems) std::printf("    %s\n", p.c_str());
    if (!ok) std::printf("    %s\n", r.error.c_str());
    if (!ok || !n.problems.empty() || r.trialsSeen != trials.size()) rc = 1;
  }
  std::printf("load average %.1f\n", ovbench::LoadAverage());
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 40;
  bool busy = false, withSound = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--busy"))
      busy = true;
    else if (!std::strcmp(argv[i], "--sound"))
      withSound = true;
  }
  wxApp::SetInstance(new wxApp);
  if (!wxEntryStart(argc, argv)) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  // Error lines (a sound server that ran dry) go to standard error, never to a message box.
  delete wxLog::SetActiveTarget(new wxLogStderr);
  int rc = 1;
  {
    ovdemo::PicturePlugIns plugins;
    wxString error;
    std::unique_ptr<OrvaneSDK::OVPlugInLoader> soundLoader;
    std::unique_ptr<ovtest::PulseTestServer> server;
    OrvaneSDK::OVSdkEventPlugin* sound = nullptr;
    if (withSound) {
      server.reset(new ovtest::PulseTestServer);
      soundLoader = std::make_unique<OrvaneSDK::OVPlugInLoader>();
      if (server->IsRunning() && soundLoader->Load(ovbench::InstalledPlugInFolder() + "/ev-Sound.so"))
        sound = dynamic_cast<OrvaneSDK::OVSdkEventPlugin*>(soundLoader->GetObject());
      if (!sound || sound->Init() < 0) {
        std::fprintf(stderr, "no sound: the sound plug-in or the private sound server did not start\n");
        sound = nullptr;
      }
    }
    if (!plugins.Load(ovbench::InstalledPlugInFolder(), error)) {
      std::fprintf(stderr, "%s\n", static_cast<const char*>(error.utf8_str()));
    } else {
      OrvaneSDK::OVPresenterBase::SetActivePresenter(plugins.presenter);
      plugins.presenter->SetExperimentBackgroundColour(*wxWHITE);
      std::unique_ptr<ovbench::BusyLoops> loops;
      if (busy) loops.reset(new ovbench::BusyLoops(2 * int(std::thread::hardware_concurrency())));
      rc = Bench(plugins, sound, rounds);
      OrvaneSDK::OVPresenterBase::SetActivePresenter(nullptr);
    }
    if (sound) {
      OrvaneSDK::LifetimeManagerForStreamingObjects::DeInitStreaming();
      Tavrel_Pa_Helpers::Destroy_PortAudio();
    }
  }
  wxEntryCleanup();
  return rc;
}
