// A private PulseAudio server with a null sink as the default output, for tests and benchmarks
// that play sound on a machine without a sound card. PortAudio's ALSA "default" device reaches
// it through the pulse plug-in once PULSE_SERVER names its socket. An ALSA null device would not
// do: it does not pace, so a second of sound "plays" in a few milliseconds.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include "TestScratch.h"

extern char** environ;

namespace ovtest {

class PulseTestServer {
 public:
  // Idle: a plain null sink with nothing else playing, as a user's sound server is when only the
  // experiment plays (a new stream is held back while the idle sink catches up). Busy: another
  // client keeps a stream playing into the sink all the time, as a desktop playing other sound.
  enum class Sink { Idle, Busy };
  // Starts the server and points PULSE_SERVER at it; IsRunning tells whether that worked.
  explicit PulseTestServer(Sink sink = Sink::Idle) {
    m_dir = NewScratchFolder("ov-pulse");
    const std::string socket = m_dir + "/native";
    {
      std::ofstream script(m_dir + "/test.pa");
      script << "load-module module-null-sink sink_name=ovtest_sink\n"
                "set-default-sink ovtest_sink\n"
                // Recording hears what is played (benchmarks).
                "set-default-source ovtest_sink.monitor\n";
      if (sink == Sink::Busy)
        script << "load-module module-null-source source_name=ovtest_silence\n"
                  "load-module module-loopback source=ovtest_silence sink=ovtest_sink latency_msec=5\n";
      script << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket << "\n";
    }
    {
      // The server's threads run at a real-time priority above the run threads of other test
      // programs, which spin at theirs before each deadline: a run on a lab's machine is the only one.
      std::filesystem::create_directories(m_dir + "/.config/pulse");
      std::ofstream conf(m_dir + "/.config/pulse/daemon.conf");
      conf << "realtime-scheduling = yes\nrealtime-priority = 20\n";
    }
    const std::string script = m_dir + "/test.pa";
    const std::string home = "HOME=" + m_dir, runtime = "XDG_RUNTIME_DIR=" + m_dir;
    std::vector<std::string> env = {home, runtime, "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::vector<std::string> args = {"pulseaudio",
                                     "-n",
                                     "-F",
                                     script,
                                     "--daemonize=no",
                                     "--exit-idle-time=-1",
                                     // Underruns are logged at debug level only.
                                     "--log-level=debug",
                                     "--log-time=1",
                                     "--log-target=file:" + m_dir + "/log"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    if (posix_spawnp(&m_pid, "pulseaudio", nullptr, nullptr, argv.data(), envp.data()) != 0) {
      m_pid = -1;
      return;
    }
    struct stat st;
    for (int i = 0; i < 500 && stat(socket.c_str(), &st) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (stat(socket.c_str(), &st) != 0) {
      Stop();
      return;
    }
    const char* old = getenv("PULSE_SERVER");
    m_hadOld = old != nullptr;
    if (old) m_old = old;
    setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
    // A busy sink's loopback starts after the socket; streams opened before it runs are held back.
    if (sink == Sink::Busy) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    m_running = true;
  }

  ~PulseTestServer() {
    if (m_running) {
      if (m_hadOld)
        setenv("PULSE_SERVER", m_old.c_str(), 1);
      else
        unsetenv("PULSE_SERVER");
    }
    Stop();
    if (!m_dir.empty()) std::system(("rm -rf '" + m_dir + "'").c_str());
  }

  PulseTestServer(const PulseTestServer&) = delete;
  PulseTestServer& operator=(const PulseTestServer&) = delete;

  bool IsRunning() const { return m_running; }
  const std::string& Folder() const { return m_dir; }
  // Times so far that a client's stream ran dry in the server: a client the machine held up gave
  // its data late, and the server played silence meanwhile or dropped what came too late. A stream
  // that is let run out (not kept running) also runs dry once, at its end, after its last sample.
  // A busy sink's own loopback (the steady silence) is not counted: it is not what a test plays.
  int Underruns() const { return CountLogLines("protocol-native.c: Implicit underrun of"); }
  // Times a client's stream ran dry or came out of it: a sound given to a stream that had run dry
  // is played at once and may lose its start, and only its coming out of it is logged meanwhile.
  int RanDryOrRecovered() const {
    return CountLogLines("protocol-native.c: Implicit underrun of") +
           CountLogLines("protocol-native.c: Requesting rewind due to end of underrun");
  }
  // Of the underruns, the ones at least `seconds` after the newest playback stream had been made: a
  // stream's first moment may run dry before its client has filled it, which is not heard as
  // anything but the silence it starts with.
  int UnderrunsOnceStreamsPlayedFor(double seconds) const {
    std::ifstream log(m_dir + "/log");
    double created = -1e9;
    int n = 0;
    for (std::string line; std::getline(log, line);) {
      const double at = std::atof(line.c_str() + (line.empty() ? 0 : 1));  // "(   2.413|   0.000) ..."
      if (line.find("Created input") != std::string::npos) created = at;
      if (line.find("protocol-native.c: Implicit underrun of") != std::string::npos && at >= created + seconds) ++n;
    }
    return n;
  }
  // Stops and resumes the server as a whole (as a server held up for a while would be).
  void Pause() const {
    if (m_pid > 0) kill(m_pid, SIGSTOP);
  }
  void Resume() const {
    if (m_pid > 0) kill(m_pid, SIGCONT);
  }
  // Playback streams the server has been asked for so far (by every client).
  int PlaybackStreamsCreated() const { return CountLogLines("Created input"); }

 private:
  int CountLogLines(const char* text) const {
    std::ifstream log(m_dir + "/log");
    int n = 0;
    for (std::string line; std::getline(log, line);) n += line.find(text) != std::string::npos;
    return n;
  }

  void Stop() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGCONT);
    kill(m_pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 300; ++i) {
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = -1;
        return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(m_pid, SIGKILL);
    waitpid(m_pid, &status, 0);
    m_pid = -1;
  }

  std::string m_dir;
  pid_t m_pid = -1;
  bool m_running = false;
  bool m_hadOld = false;
  std::string m_old;
};

}  // namespace ovtest
