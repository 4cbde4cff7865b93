// Plays a 10 s, 30 fps, 1280 x 720 movie (numbered frames, VP8) full screen through the run-time
// pane of mp-QTKitMovie over the primary presenter's experiment window, and reports from the
// per-frame log how late each frame reached the screen (flush minus due time), how many frames
// were dropped, and the processor time the process used while the movie played.
// Run under a display (scripts/with-display); usage: bench_movie_frames [frames]
#include "MovieTestClips.h"
#include "OVMediaPresenterQuickTime.h"

#include <OrvaneSDK/OVLog.h>
#include <OrvaneSDK/OVPlugInLoader.h>
#include <OrvaneSDK/OVPresenter.h>
#include <OrvaneSDK/OVTimer.h>

#include <sys/resource.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/filename.h>

#include <algorithm>
#include <cstdio>
#include <regex>
#include <vector>

using namespace OrvaneSDK;

namespace {

// User plus system time summed over all threads of the process, in seconds, so a difference can
// exceed the wall time on several cores.
double CpuSeconds() {
  rusage u;
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Sorts a copy and takes the element at the truncated index: for 300 values, 0.95 gives 284.05 and
// so element 284, and 1.0 gives the last. The list must not be empty, as size() - 1 would wrap
// around.
double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[size_t(p * (v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::max(30, std::atoi(argv[1])) : 300;
  // The application object has to be in place before wxEntryStart, or wxTheApp would have nothing
  // to initialise.
  wxApp::SetInstance(new wxApp);
  int wxArgc = 1;
  char arg0[] = "bench";
  char* wxArgv[] = {arg0, nullptr};
  if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit()) {
    std::fprintf(stderr, "No display.\n");
    return 1;
  }
  // The process id in the name keeps two benchmarks running at once from writing the same clip.
  const std::string clip =
      (wxFileName::GetTempDir() + wxString::Format("/ov-bench-movie-%d.webm", int(getpid()))).ToStdString();
  std::string error;
  std::printf("Encoding %d frames of 1280 x 720 at 30 fps...\n", frames);
  if (!ovtest::MakeNumberedClip(clip, ovtest::ClipKind::WebM, frames, 30, 1280, 720, error)) {
    std::fprintf(stderr, "The clip could not be made: %s\n", error.c_str());
    return 1;
  }
  // Lives until the end of main, as the presenter used below is obtained from it.
  OVPlugInLoader loader;
  const char* dir = getenv("OV_PLUGIN_DIR");
  if (!loader.Load(
          wxFileName(wxString::FromUTF8(dir ? dir : OV_BENCH_PLUGIN_DIR), "pr-CoreGraphics.so").GetFullPath())) {
    std::fprintf(stderr, "%s\n", loader.GetError().utf8_str().data());
    return 1;
  }
  // The cast gives null when the loaded object is no presenter, which the check before Start
  // catches.
  auto* presenter = dynamic_cast<OVPresenterBase*>(loader.GetObject());
  OVPresenterBase::SetActivePresenter(presenter);
  if (!presenter || !presenter->Start({}, false, false)) {
    std::fprintf(stderr, "The presenter did not start.\n");
    return 1;
  }
  std::vector<double> lateness;
  std::string summary;
  // Group 1 is the due time, which may be negative, and group 2 the time shown. A frame due at
  // 33.3 ms and shown at 35.1 ms yields a lateness of 1.8 ms.
  const std::regex frame("Movie frame [0-9]+: PTS [0-9.]+ ms, due ([-0-9.]+) ms, shown ([0-9.]+) ms");
  SetUserDebugLogSink([&](const wxString& line) {
    const std::string s = line.ToStdString();
    // The match keeps iterators into s, so s has to be a named string that outlives it.
    std::smatch m;
    if (std::regex_search(s, m, frame))
      lateness.push_back(std::stod(m[2]) - std::stod(m[1]));
    else if (s.find("frames shown") != std::string::npos)
      summary = s.substr(s.find('\t') + 1);
  });
  {
    // The enclosing block destroys the control and the file before the presenter is terminated
    // below.
    auto file = OVMovieFile::FactoryFunction_CreateMovieFile(wxString::FromUTF8(clip.c_str()));
    if (!file->LoadStimFile(file->GetPath())) return 1;
    auto control = file->CreatePlaybackCtrl_Private_ReservedForFacade(OVSdkStimPosition(), wxSize(0, 0), false);
    if (!control) return 1;
    const double wall0 = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact();
    // Both clocks are read just before Play and again when the stream has finished, so loading the
    // file and Stop stay out of the figures.
    const double cpu0 = CpuSeconds();
    control->Play(nullptr, {});
    control->WaitForStreamToFinish();
    const double wall = (Orvane::OVTimer::GetTimer()->GetElapsedTimeExact() - wall0) / 1000.0;
    const double cpu = CpuSeconds() - cpu0;
    control->Stop(true);
    // Percentile and the division of the results need at least one frame line from the log.
    if (lateness.empty()) return 1;
    const double period = 1000.0 / 30;
    const size_t late = size_t(std::count_if(lateness.begin(), lateness.end(), [&](double l) { return l > period; }));
    std::printf("%s\n", summary.c_str());
    std::printf(
        "frames shown %zu of %d; lateness (shown - due): median %.2f ms, p95 %.2f ms, max %.2f ms; "
        "late by over a frame %zu\n",
        lateness.size(), frames, Percentile(lateness, 0.5), Percentile(lateness, 0.95), Percentile(lateness, 1.0),
        late);
    // A frame without a log line counts as dropped: 297 lines for 300 frames give 1.00 %. Three
    // seconds of processor time over ten of playing give 30 %.
    std::printf("dropped %.2f %%; processor %.1f %% of one core over %.1f s\n",
                100.0 * (frames - double(lateness.size())) / frames, 100.0 * cpu / wall, wall);
  }
  // The sink holds references to locals of main, so it is replaced while they still exist.
  SetUserDebugLogSink({});
  presenter->Terminate();
  std::remove(clip.c_str());
  wxTheApp->OnExit();
  wxEntryCleanup();
  return 0;
}
