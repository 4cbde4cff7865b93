// PortAudio asks the JACK library for a server every time it starts, and that library opens its
// metadata database under /dev/shm before it looks for one: a lock that a program using JACK left
// there when it died makes that wait for ever. Where no JACK server listens the answer is known
// without asking, so PortAudio's call comes here first (this library is ahead of the JACK library
// in the process's symbol lookup) and is passed on only when a server is there.
#include "Tavrel_JackGate.h"

#include "OrvaneSDK/OVSdkExport.h"

#include <jack/jack.h>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Tavrel_JackGate {
namespace {
std::atomic<int> g_waiting{0};

bool Listens(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool listens = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return listens;
}

// The sockets where a JACK 2 server (jack_<server>_<uid>_0) or a JACK 1 server
// (jack-<uid>/<server>/jack_0) of this user listens.
bool ServerListens(const char* server) {
  std::string name = server && *server ? server : "";
  if (name.empty()) name = getenv("JACK_DEFAULT_SERVER") ? getenv("JACK_DEFAULT_SERVER") : "default";
  const std::string uid = std::to_string(getenv("JACK_PROMISCUOUS_SERVER") ? 0 : geteuid());
  return Listens("/dev/shm/jack_" + name + "_" + uid + "_0") ||
         Listens("/dev/shm/jack-" + uid + "/" + name + "/jack_0");
}

// PipeWire's JACK library keeps no database of its own and finds its server by itself.
bool IsPipeWiresLibrary(void* function) {
  Dl_info info{};
  return dladdr(function, &info) && info.dli_fname && std::strstr(info.dli_fname, "pipewire");
}
}  // namespace

bool LibraryIsWaiting() { return g_waiting.load() > 0; }

std::string DatabaseFolder() {
  return "/dev/shm/jack_db-" + std::to_string(geteuid());
}
}  // namespace Tavrel_JackGate

extern "C" OV_SDK_API jack_client_t* jack_client_open(const char* client_name, jack_options_t options,
                                                      jack_status_t* status, ...) {
  using Open = jack_client_t* (*)(const char*, jack_options_t, jack_status_t*, ...);
  static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "jack_client_open"));
  // The optional arguments come in this order, one for each of these options given; passing
  // more than the options announce is harmless to a variadic function.
  const char* server = nullptr;
  const char* extra[3] = {};
  int count = 0;
  va_list args;
  va_start(args, status);
  for (const int option : {JackServerName, JackLoadName, JackLoadInit})
    if (options & option) extra[count++] = va_arg(args, const char*);
  va_end(args);
  if (options & JackServerName) server = extra[0];
  // A caller that lets the library start a server gets the library itself.
  const bool mayStart = !(options & JackNoStartServer) && !getenv("JACK_NO_START_SERVER");
  if (!real || (!mayStart && !Tavrel_JackGate::IsPipeWiresLibrary(reinterpret_cast<void*>(real)) &&
                !Tavrel_JackGate::ServerListens(server))) {
    // What the library answers when it finds no server and may not start one.
    if (status) *status = jack_status_t(JackFailure | JackServerFailed);
    return nullptr;
  }
  struct Waiting {
    Waiting() { ++Tavrel_JackGate::g_waiting; }
    ~Waiting() { --Tavrel_JackGate::g_waiting; }
  } waiting;
  return real(client_name, options, status, extra[0], extra[1], extra[2]);
}
