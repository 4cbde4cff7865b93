#include "OrvaneSDK/Tavrel_Pa_Helpers.h"

#include <alsa/asoundlib.h>
#include <portaudio.h>
#include <wx/log.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
std::mutex g_mutex;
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

// PortAudio looks at every ALSA and JACK device when it starts: a slow probe, kept off the
// path to the first window. A background start is awaited by whatever needs PortAudio next.
struct Probe {
  std::thread thread;
  ~Probe() {
    if (thread.joinable()) thread.join();
  }
};
std::mutex g_probeMutex;
Probe g_probe;

void AwaitBackgroundStart() {
  std::lock_guard<std::mutex> lock(g_probeMutex);
  if (g_probe.thread.joinable()) g_probe.thread.join();
}

constexpr char kPulseStreamDevice[] = "orvane_pulse_stream";
bool g_pulseDeviceDefined = false;

// Defined in ALSA's configuration before PortAudio reads it. The pulse plug-in reports every
// moment its stream ran dry as an underrun; the ALSA layer then prepares the device again, and
// the plug-in answers that by making a new stream, which a sound server whose sink was idle holds
// back for a second or two: so one late buffer on a busy machine silenced a run's sounds.
// Ending PortAudio frees ALSA's configuration, so this is done at every start.
void DefinePulseStreamDevice() {
  g_pulseDeviceDefined = false;
  if (snd_config_update() < 0 || !snd_config) return;
  const std::string name = std::string("pcm.") + kPulseStreamDevice;
  snd_config_t* found = nullptr;
  if (snd_config_search(snd_config, name.c_str(), &found) >= 0) {
    g_pulseDeviceDefined = true;
    return;
  }
  const std::string definition = name + " { type pulse handle_underrun false }\n";
  snd_input_t* in = nullptr;
  if (snd_input_buffer_open(&in, definition.c_str(), ssize_t(definition.size())) < 0) return;
  g_pulseDeviceDefined = snd_config_load(snd_config, in) >= 0;
  snd_input_close(in);
}

// In the background standard error is not redirected (other threads write to it meanwhile),
// and a failure is left for the caller that needs PortAudio to report.
bool Start(bool background) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_started) return true;
  PaUtil_SetDebugPrintFunction(&LogPortAudioText);
  if (!getenv("ORVANE_TRACE")) {
    snd_lib_error_set_handler(&SilentAlsaError);
    SilenceJack();
  }
  DefinePulseStreamDevice();
  wxLogTrace("orvane", "Audio device probe started.");
  PaError e;
  if (background) {
    e = Pa_Initialize();
  } else {
    // Device discovery makes ALSA and JACK write their complaints about absent cards and
    // servers to standard error; they are noise here, and real failures come back as codes.
    QuietStandardError quiet;
    e = Pa_Initialize();
  }
  if (e != paNoError) {
    if (!background) PrintPortAudioErrorIfPresent(e, "Initialize");
    return false;
  }
  g_started = true;
  wxLogTrace("orvane", "Audio devices probed.");
  return true;
}
}  // namespace

bool Initialize_PortAudio() {
  AwaitBackgroundStart();
  return Start(false);
}

void Start_PortAudioInBackground() {
  std::lock_guard<std::mutex> lock(g_probeMutex);
  if (g_probe.thread.joinable()) return;
  {
    std::lock_guard<std::mutex> started(g_mutex);
    if (g_started) return;
  }
  g_probe.thread = std::thread([] { Start(true); });
}

bool Reprobe_PortAudio() {
  AwaitBackgroundStart();
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_started) {
      g_started = false;
      Pa_Terminate();
    }
  }
  wxLogTrace("orvane", "Audio devices probed again: no output device was found.");
  return Start(false);
}

void Destroy_PortAudio() {
  AwaitBackgroundStart();
  std::lock_guard<std::mutex> lock(g_mutex);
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
