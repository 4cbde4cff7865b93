#include "OrvaneSDK/Tavrel_Pa_Helpers.h"

#include "Tavrel_JackGate.h"

#include <alsa/asoundlib.h>
#include <portaudio.h>
#include <wx/log.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// PortAudio's diagnostic printer, not in its public header.
extern "C" {
typedef void (*PaUtilLogCallback)(const char* log);
void PaUtil_SetDebugPrintFunction(PaUtilLogCallback cb);
}

namespace Tavrel_Pa_Helpers {
namespace {
std::mutex& g_mutex = *new std::mutex;  // a late probe may still take it during the exit
bool g_started = false;

// ALSA reports underruns and absent cards on standard error by itself; PortAudio recovers from
// them and hands back codes for what matters.
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

class QuietStandardError {
 public:
  QuietStandardError() {
    if (getenv("ORVANE_TRACE")) return;
    fflush(stderr);
    m_saved = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 2);
      close(null);
    }
  }
  ~QuietStandardError() {
    if (m_saved < 0) return;
    fflush(stderr);
    dup2(m_saved, 2);
    close(m_saved);
  }

 private:
  int m_saved = -1;
};

// PortAudio explains its failures in lines of its own ("Expression ... failed in ...", several per
// failure, from any of its threads) before it hands back the code we report. They go to the
// trace log, a line at a time, never raw onto standard error.
void LogPortAudioText(const char* text) {
  struct Pending {
    std::mutex mutex;
    std::string text;
  };
  static Pending* kept = new Pending;  // PortAudio may still print while the program exits
  std::lock_guard<std::mutex> lock(kept->mutex);
  std::string& pending = kept->text;
  pending += text ? text : "";
  for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
    const std::string line = pending.substr(0, end);
    pending.erase(0, end + 1);
    if (!line.empty()) wxLogTrace("orvane", "PortAudio: %s", wxString::FromUTF8(line.c_str()));
  }
}

// JACK reports an absent server through its own error and information callbacks, which print
// by default. Found at run time: PortAudio may be built without JACK.
void SilenceJack() {
  using Printer = void (*)(const char*);
  using Setter = void (*)(Printer);
  for (const char* name : {"jack_set_error_function", "jack_set_info_function"})
    if (auto set = reinterpret_cast<Setter>(dlsym(RTLD_DEFAULT, name))) set([](const char*) {});
}

constexpr char kPulseStreamDevice[] = "orvane_pulse_stream";
bool g_pulseDeviceDefined = false;

// Defined in ALSA's configuration before PortAudio reads it. The pulse plug-in reports every
// moment its stream ran dry as an underrun; the ALSA layer then prepares the device again, and
// the plug-in answers that by making a new stream, which a sound server whose sink was idle holds
// back for a second or two: so one late buffer on a busy machine silenced a run's sounds.
// Ending PortAudio frees ALSA's configuration, so this is done at every start.
bool DefinePulseStreamDevice() {
  if (snd_config_update() < 0 || !snd_config) return false;
  const std::string name = std::string("pcm.") + kPulseStreamDevice;
  snd_config_t* found = nullptr;
  if (snd_config_search(snd_config, name.c_str(), &found) >= 0) return true;
  const std::string definition = name + " { type pulse handle_underrun false }\n";
  snd_input_t* in = nullptr;
  if (snd_input_buffer_open(&in, definition.c_str(), ssize_t(definition.size())) < 0) return false;
  const bool defined = snd_config_load(snd_config, in) >= 0;
  snd_input_close(in);
  return defined;
}

// PortAudio looks at every ALSA and JACK device when it starts: a slow probe, done on a thread
// of its own so that the first window need not wait for it, and so that a device library that
// never answers holds nobody up for more than kProbeLimit.
constexpr std::chrono::seconds kProbeLimit{8};

struct Probe {
  std::chrono::steady_clock::time_point deadline;
  bool done = false;
  PaError result = paNoError;
};
std::condition_variable& ProbeDone() {
  static auto* done = new std::condition_variable;  // a late probe may still signal during the exit
  return *done;
}
std::shared_ptr<Probe> g_probe;  // the probe that has not been collected yet
bool g_probeHung = false;        // it outlived its limit: nobody waits for it again

// With g_mutex held. The thread is left to itself: a hung one must not hold up the exit.
void LaunchProbe() {
  PaUtil_SetDebugPrintFunction(&LogPortAudioText);
  if (!getenv("ORVANE_TRACE")) {
    snd_lib_error_set_handler(&SilentAlsaError);
    SilenceJack();
  }
  g_pulseDeviceDefined = false;
  wxLogTrace("orvane", "Audio device probe started.");
  auto probe = std::make_shared<Probe>();
  probe->deadline = std::chrono::steady_clock::now() + kProbeLimit;
  g_probe = probe;
  g_probeHung = false;
  std::thread([probe] {
    const bool pulseDevice = DefinePulseStreamDevice();
    const PaError result = Pa_Initialize();
    std::lock_guard<std::mutex> lock(g_mutex);
    g_pulseDeviceDefined = pulseDevice;
    probe->result = result;
    probe->done = true;
    ProbeDone().notify_all();
  }).detach();
}

wxString HungProbeText() {
  const wxString limit = wxString::Format("%d", int(kProbeLimit.count()));
  if (Tavrel_JackGate::LibraryIsWaiting()) {
    const wxString folder = wxString::FromUTF8(Tavrel_JackGate::DatabaseFolder().c_str());
    return wxString::Format(
        "The sound devices did not answer within %s seconds: the JACK library is waiting for the lock of "
        "its database in \"%s\", which a program using JACK may have left behind when it ended. Quit every "
        "program that uses JACK, remove the folder \"%s\" (or restart the computer), and try again.",
        limit, folder, folder);
  }
  return wxString::Format(
      "The sound devices did not answer within %s seconds: PortAudio's search for the sound cards and the "
      "sound server did not end. Check that other programs can play sound, and try again.",
      limit);
}

// With g_mutex held: waits for the probe until its deadline, but not for one that outlived it.
void AwaitProbe(std::unique_lock<std::mutex>& lock) {
  const std::shared_ptr<Probe> probe = g_probe;
  if (probe && !g_probeHung) ProbeDone().wait_until(lock, probe->deadline, [&] { return probe->done; });
}

// With g_mutex held: takes the probe's result; false when there was none to take or it failed
// (logged when `report`).
bool TakeProbe(bool report) {
  if (!g_probe) return false;
  if (!g_probe->done) {
    if (report && !g_probeHung) wxLogError("%s", HungProbeText());
    g_probeHung = true;
    return false;
  }
  const PaError result = g_probe->result;
  g_probe.reset();
  g_probeHung = false;
  if (result != paNoError) {
    if (report) PrintPortAudioErrorIfPresent(result, "Initialize");
    return false;
  }
  g_started = true;
  wxLogTrace("orvane", "Audio devices probed.");
  return true;
}

bool Start(std::unique_lock<std::mutex>& lock) {
  if (g_started) return true;
  if (!g_probe) {
    // Device discovery makes ALSA and JACK write their complaints about absent cards and
    // servers to standard error; they are noise here, and real failures come back as codes.
    QuietStandardError quiet;
    LaunchProbe();
    AwaitProbe(lock);
  } else {
    AwaitProbe(lock);
  }
  return TakeProbe(true);
}
}  // namespace

bool Initialize_PortAudio() {
  std::unique_lock<std::mutex> lock(g_mutex);
  return Start(lock);
}

void Start_PortAudioInBackground() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_started && !g_probe) LaunchProbe();
}

bool Reprobe_PortAudio() {
  std::unique_lock<std::mutex> lock(g_mutex);
  if (g_probe) return Start(lock);
  if (g_started) {
    g_started = false;
    Pa_Terminate();
  }
  wxLogTrace("orvane", "Audio devices probed again: no output device was found.");
  return Start(lock);
}

// A probe still under way is waited for only until its own limit, and one that outlived it not
// at all: quitting never hangs on a device library.
void Destroy_PortAudio() {
  std::unique_lock<std::mutex> lock(g_mutex);
  AwaitProbe(lock);
  TakeProbe(false);
  if (!g_started) return;
  g_started = false;
  PrintPortAudioErrorIfPresent(Pa_Terminate(), "Terminate");
}

const char* PulseStreamDeviceName() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_pulseDeviceDefined ? kPulseStreamDevice : nullptr;
}

wxString PortAudioErrorText(int code, const wxString& context) {
  return wxString::Format("Error in PortAudio. %s. Code: %d. Message: \"%s\".", context, code,
                          wxString::FromAscii(Pa_GetErrorText(code)));
}

bool PrintPortAudioErrorIfPresent(int code, const wxString& context) {
  if (code == paNoError) return false;
  wxLogError("%s", PortAudioErrorText(code, context));
  return true;
}

}  // namespace Tavrel_Pa_Helpers
