// A sound library that never answers: the JACK library's database under /dev/shm, its lock left
// held by a program that died (a copy of one taken from a machine where it happened). The editor
// runs in a private mount namespace whose /dev/shm is a scratch folder holding that database and,
// where a JACK server is to be seen, a listening socket of the server's name. (The library's
// folder is fixed: only a namespace of its own gives the editor another one.)
#include "PulseTestServer.h"
#include "ServerRanDry.h"
#include "SoundRunExperiment.h"
#include "TestScratch.h"
#include "WxTestEnvironment.h"

#include "OrvaneSDK/OVPlugInLoader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

WX_TEST_ENVIRONMENT_GUI();

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// Starts `argv` in a process group of its own (so that what is left of it can be stopped),
// standard output and error to /dev/null when `quiet`; -1 when it could not be started.
pid_t Spawn(std::vector<std::string> argv, bool quiet) {
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(&a[0]);
  raw.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  if (quiet)
    for (int fd : {1, 2}) posix_spawn_file_actions_addopen(&files, fd, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0].c_str(), &files, &attr, raw.data(), environ) != 0) pid = -1;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

// The command that gives the editor a mount namespace of its own, where a folder can be bound over
// /dev/shm: with a user namespace, which any user may make where the kernel allows it, or else
// alone, which root may make also where user namespaces are refused (in a chroot). Empty where
// the machine allows neither (a container without the capability); tried once.
// How the editor gets a /dev/shm of its own: `unshare -Urm`, else `unshare -m` (root without user
// namespaces, as in a chroot); empty where neither can, `why` then holding what the last one said.
const std::vector<std::string>& PrivateMounts(std::string* why = nullptr) {
  static std::string said;
  static const std::vector<std::string> command = [] {
    for (const char* candidate : {"unshare -Urm", "unshare -m"}) {
      FILE* probe = popen((std::string(candidate) + " mount --bind /dev/shm /dev/shm 2>&1").c_str(), "r");
      if (!probe) continue;
      std::string out;
      char buf[256];
      while (fgets(buf, sizeof buf, probe)) out += buf;
      const int status = pclose(probe);
      if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return candidate == std::string("unshare -m") ? std::vector<std::string>{"unshare", "-m"}
                                                      : std::vector<std::string>{"unshare", "-Urm"};
      while (!out.empty() && out.back() == '\n') out.pop_back();
      said = std::string(candidate) + ": " + (out.empty() ? "failed" : out);
    }
    return std::vector<std::string>();
  }();
  if (why) *why = said;
  return command;
}

// The editor started through a shell in a private mount namespace, in a process group of its own.
class Editor {
 public:
  Editor(const std::string& shm, const std::string& home, const std::string& args, const std::string& env = "") {
    m_err = home + "/err";
    const std::string command = "mount --bind '" + shm + "' /dev/shm && exec env HOME='" + home + "' " + env + " '" +
                                Env("OV_TEST_BUILD_DIR") + "/bin/OrvaneEditor' " + args + " >/dev/null 2>'" +
                                m_err + "'";
    std::vector<std::string> argv = PrivateMounts();
    argv.insert(argv.end(), {"sh", "-c", command});
    m_pid = Spawn(argv, false);
    m_started = Clock::now();
  }
  ~Editor() {
    if (m_pid <= 0 || m_ended) return;
    kill(-m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
  }
  pid_t Pid() const { return m_pid; }
  std::string Err() const { return Read(m_err); }
  // Waits at most `seconds` for the program to end by itself; false when it did not.
  bool EndsWithin(int seconds) {
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    while (!m_ended && Clock::now() < until) {
      int raw = 0;
      if (waitpid(m_pid, &raw, WNOHANG) == m_pid) {
        m_ended = true;
        m_status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        m_seconds = std::chrono::duration<double>(Clock::now() - m_started).count();
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    return m_ended;
  }
  // Waits at most `seconds` for standard error to hold `text`.
  bool SaysWithin(const std::string& text, int seconds) {
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    while (Err().find(text) == std::string::npos && Clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return Err().find(text) != std::string::npos;
  }
  int Status() const { return m_status; }
  double Seconds() const { return m_seconds; }

 private:
  pid_t m_pid = -1;
  std::string m_err;
  Clock::time_point m_started;
  bool m_ended = false;
  int m_status = -1;
  double m_seconds = 0;
};

constexpr char kJackHint[] =
    "The sound devices did not answer within 8 seconds: the JACK library is waiting for the lock of its database in "
    "\"/dev/shm/jack_db-0\"";

class StaleJackLock : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (PrivateMounts(&why).empty())
      GTEST_SKIP() << "the editor cannot be given a /dev/shm of its own here: neither unshare -Urm nor unshare -m "
                      "could bind a folder over it (" << why << ")";
    dir = ovtest::NewScratchFolder("ov-jack");
    shm = dir + "/shm";
    fs::create_directories(shm);
    // Inside the namespace the user is root (mapped or real): the library's folder is jack_db-0.
    fs::copy(Env("OV_SOURCE_DIR") + "/tests/PICommon/Audio/SoundRun/jack-stale-lock", shm + "/jack_db-0");
    server = std::make_unique<ovtest::PulseTestServer>();
    ASSERT_TRUE(server->IsRunning());
  }
  void TearDown() override {
    if (listener >= 0) close(listener);
    server.reset();
  }

  // A socket where a JACK 2 server of this user listens, so that the JACK library is asked.
  void ListenAsJackServer() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = shm + "/jack_default_0_0";
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.c_str(), path.size());
    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << strerror(errno);
    ASSERT_EQ(listen(listener, 16), 0);
  }

  // An experiment of one trial with one sound, saved in the scratch folder.
  std::string SoundExperiment() {
    OrvaneSDK::OVPlugInLoader loader;
    EXPECT_TRUE(loader.Load(wxString::FromUTF8(Env("OV_PLUGIN_DIR").c_str()) + "/ev-Sound.so")) << loader.GetError();
    auto* sound = dynamic_cast<OrvaneSDK::OVSdkEventPlugin*>(loader.GetObject());
    if (!sound || sound->Init() < 0) {
      ADD_FAILURE() << "the sound plug-in did not load";
      return "";
    }
    Orvane::OVExperiment x;
    auto* block = ovdemo::AddElement<Orvane::OVBlock>(x, "Sounds");
    const wxString folder = wxString::FromUTF8(dir.c_str());
    EXPECT_TRUE(ovtest::AddSoundTrial(x, block, *sound, {{200, 0}}, folder));
    const std::string path = dir + "/Sound.ov5";
    wxString error;
    EXPECT_TRUE(x.SaveToFile(wxString::FromUTF8(path.c_str()), error)) << error;
    return path;
  }

  std::string Home(const std::string& name) {
    const std::string home = dir + "/" + name;
    fs::create_directories(home);
    return home;
  }

  std::string dir, shm;
  int listener = -1;
  std::unique_ptr<ovtest::PulseTestServer> server;
};
}  // namespace

// Where a JACK server listens, the library is asked and never answers: the sound run stops
// within seconds, saying what did not answer and what to do, and the program ends.
TEST_F(StaleJackLock, SoundRunStopsWithTheReasonWhereAServerListens) {
  ListenAsJackServer();
  const std::string experiment = SoundExperiment();
  const std::string home = Home("sound");
  Editor editor(shm, home, "-q -e '" + experiment + "' -o '" + home + "/data.txt' -n P1");
  ASSERT_TRUE(editor.EndsWithin(120)) << "still waiting after 120 s: " << editor.Err();
  EXPECT_NE(editor.Status(), 0) << editor.Err();
  EXPECT_NE(editor.Err().find("Error: " + std::string(kJackHint)), std::string::npos) << editor.Err();
  EXPECT_NE(editor.Err().find("s1"), std::string::npos) << "the event that could not play: " << editor.Err();
  std::cout << "sound run ended after " << editor.Seconds() << " s\n";
}

// A picture run needs no sound device: it goes through, and the probe the editor started in the
// background holds up neither the run nor the exit.
TEST_F(StaleJackLock, PictureRunIsUnaffected) {
  ListenAsJackServer();
  const std::string home = Home("picture");
  Editor editor(shm, home, "-q -e '" OV_QUICK_DEMO_DIR "/Demo.ov5' -o '" + home + "/data.txt' -n P1");
  ASSERT_TRUE(editor.EndsWithin(120)) << "still there after 120 s: " << editor.Err();
  EXPECT_EQ(editor.Status(), 0) << editor.Err();
  EXPECT_EQ(editor.Err().find("Error"), std::string::npos) << editor.Err();
  EXPECT_TRUE(fs::exists(home + "/data.txt"));
}

// Quitting the editor while its background probe hangs ends the process.
TEST_F(StaleJackLock, QuittingTheEditorEndsTheProcess) {
  ListenAsJackServer();
  const std::string home = Home("editor");
  Editor editor(shm, home, "'" OV_QUICK_DEMO_DIR "/Demo.ov5'", "ORVANE_TRACE=1");
  ASSERT_TRUE(editor.SaysWithin("Audio device probe started.", 120)) << editor.Err();
  const std::string pid = std::to_string(editor.Pid());
  // The experiment's window has the keyboard focus when Ctrl+Q is pressed.
  const std::string keys = "w=$(timeout 60 xdotool search --sync --onlyvisible --pid " + pid +
                           " | head -n 1) && xdotool windowfocus --sync \"$w\" key --clearmodifiers ctrl+q";
  ASSERT_EQ(std::system(keys.c_str()), 0);
  EXPECT_TRUE(editor.EndsWithin(60)) << "still there 60 s after Ctrl+Q: " << editor.Err();
  EXPECT_EQ(editor.Status(), 0) << editor.Err();
}

// Where no JACK server listens, the library is not asked at all: the sound plays as on any
// machine and the run goes through.
TEST_F(StaleJackLock, NoServerNoQuestionToTheLibrary) {
  const std::string experiment = SoundExperiment();
  const std::string home = Home("no-server");
  Editor editor(shm, home, "-q -e '" + experiment + "' -o '" + home + "/data.txt' -n P1");
  ASSERT_TRUE(editor.EndsWithin(120)) << "still waiting after 120 s: " << editor.Err();
  // A busy suite may starve the test's sound server; the run then rightly fails on that alone.
  if (editor.Status() != 0) {
    EXPECT_TRUE(ovtest::OnlyTheSoundServerRanDry(editor.Err())) << editor.Err();
  }
  std::ifstream data(home + "/data.txt");
  int rows = 0;
  for (std::string line; std::getline(data, line);) rows += !line.empty();
  EXPECT_EQ(rows, 2) << "header and the sound's row: " << editor.Err();
}
