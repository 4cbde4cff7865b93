#include "OrvaneSDK/Tavrel_Pa_Helpers.h"

#include <alsa/asoundlib.h>
#include <portaudio.h>
#include <wx/log.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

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
}  // namespace

bool Initialize_PortAudio() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_started) return true;
  if (!getenv("ORVANE_TRACE")) snd_lib_error_set_handler(&SilentAlsaError);
  PaError e;
  {
    // Device discovery makes ALSA and JACK write their complaints about absent cards and
    // servers to standard error; they are noise here, and real failures come back as codes.
    QuietStandardError quiet;
    e = Pa_Initialize();
  }
  if (PrintPortAudioErrorIfPresent(e, "Initialize")) return false;
  g_started = true;
  return true;
}

void Destroy_PortAudio() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_started) return;
  g_started = false;
  PrintPortAudioErrorIfPresent(Pa_Terminate(), "Terminate");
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
