/*
 * Plays the device's side of a serial line from one thread that polls the pseudo-terminal's master
 * end. Each pass of its loop appends what arrived to a buffer, cuts whole commands off the front,
 * records and answers them, then writes the key packets that have come due. Callers on other
 * threads queue packets and read copies of the record; one mutex guards that shared state. The
 * arrival times of trial starts are kept apart from the record, because delayed key packets are
 * timed from them.
 */
#include "KvdSimulator.h"

#include "OrvaneSDK/OVTimer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <termios.h>
#include <unistd.h>

namespace kvdsim {

namespace {
double Now() { return Orvane::OVTimer::GetTimer()->GetElapsedTimeExact(); }

}  // namespace

KvdSimulator::KvdSimulator(const Config& config) : m_Config(config), m_Lines(config.initialLines) {
  m_Master = m_Pty.Master();
  m_Path = m_Pty.Path();
  // Started last, since Run() uses m_Master and the other members at once.
  m_Thread = std::thread([this] { Run(); });
  // A device answers at once whatever the computer is doing: run ahead of ordinary threads
  // where the system allows it (root or CAP_SYS_NICE), as it is otherwise.
  sched_param param{};
  param.sched_priority = 5;  // below the run thread, which it must never hold up
  pthread_setschedparam(m_Thread.native_handle(), SCHED_FIFO, &param);
}

KvdSimulator::~KvdSimulator() { Unplug(); }

// The flag is set in a scope of its own because Run() takes the same mutex to read it: joining
// with the lock held would deadlock. The port is hung up after the join, when the loop no longer
// uses it.
void KvdSimulator::Unplug() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stop = true;
  }
  if (m_Thread.joinable()) m_Thread.join();
  m_Pty.Unplug();
}

// Key 3 pressed on port 0 gives the info byte 0x10 | 0x60 = 0x70. Three bits hold the key, so key
// 8 goes out as 0. The stamp keeps its low 24 bits: 1000 becomes E8 03 00.
std::string KvdSimulator::KeyPacket(int port, int key, bool pressed, uint32_t stamp) {
  std::string p(6, '\0');
  p[0] = 'k';
  p[1] = char((port & 0x0F) | (pressed ? 0x10 : 0) | ((key & 7) << 5));
  p[2] = char(stamp & 0xFF);
  p[3] = char((stamp >> 8) & 0xFF);
  p[4] = char((stamp >> 16) & 0xFF);
  p[5] = 0;
  return p;
}

void KvdSimulator::Send(const std::string& bytes) { m_Pty.Send(bytes); }

void KvdSimulator::SendKeyAfterTrialStart(int key, bool pressed, double delayMs, int afterE5) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  Scheduled s{-1, KeyPacket(0, key, pressed, 0), afterE5 < 0 ? -1 : afterE5, delayMs};
  // Fixed at the time of the call: with two e5s received, index 2 waits for the third.
  if (afterE5 < 0) s.afterE5 = int(m_E5Times.size());  // the next one
  m_Scheduled.push_back(s);
}

void KvdSimulator::SendKeyAt(double when, int key, bool pressed) {
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Scheduled.push_back(Scheduled{when, KeyPacket(0, key, pressed, uint32_t(when)), -2, 0});
}

std::vector<Received> KvdSimulator::Commands() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Record;
}

std::vector<Received> KvdSimulator::CommandsStartingWith(const std::string& prefix) const {
  std::vector<Received> out;
  for (const Received& r : Commands())
    if (r.command.compare(0, prefix.size(), prefix) == 0) out.push_back(r);
  return out;
}

std::vector<Received> KvdSimulator::LineCommands() const {
  std::vector<Received> out;
  for (const Received& r : Commands())
    if (r.command.size() == 4 && (r.command[0] == 'a' || r.command[0] == 'm') && r.command[1] == 'h') out.push_back(r);
  return out;
}

std::vector<double> KvdSimulator::WriteTimes() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_WriteTimes;
}

char KvdSimulator::Mode() const {
  std::lock_guard<std::mutex> lock(m_Mutex);
  return m_Config.mode;
}

int KvdSimulator::HostBaud() const { return m_Pty.HostBaud(); }

bool KvdSimulator::BaudMatches() const { return m_Config.baud == 0 || HostBaud() == m_Config.baud; }

// Counts commands recorded before the call too; ClearRecord() first makes it wait for fresh ones.
bool KvdSimulator::WaitFor(const std::string& prefix, size_t n, int timeoutMs) {
  const double end = Now() + timeoutMs;
  while (Now() < end) {
    if (CommandsStartingWith(prefix).size() >= n) return true;
    usleep(1000);
  }
  return false;
}

void KvdSimulator::ClearRecord() {
  // m_E5Times stays, so the indexes held by scheduled packets keep their meaning.
  std::lock_guard<std::mutex> lock(m_Mutex);
  m_Record.clear();
  m_WriteTimes.clear();
}

// How many bytes of `buf` make the next whole command; 0 when more must come. A byte that
// begins no command is taken alone (and ignored).
size_t KvdSimulator::Parse(const std::string& b) const {
  if (b.empty()) return 0;
  const char c = b[0];
  auto need = [&](size_t n) { return b.size() >= n ? n : 0; };
  if (c == '_') {
    if (b.size() < 2) return 0;
    return b[1] == '_' ? need(6) : need(3);
  }
  if (c == 'a' || c == 'm') {
    // The second byte decides the length: "a11" is three bytes, a command starting "ah" four.
    if (b.size() < 2) return 0;
    return b[1] == 'h' ? need(4) : need(3);
  }
  if (c == 'c') return need(3);
  if (c == 'e') return need(2);
  return 1;
}

void KvdSimulator::Reply(const std::string& bytes) {
  if (!m_Config.silent && BaudMatches()) Send(bytes);
}

void KvdSimulator::Handle(const std::string& cmd, double now, double firstByte) {
  {
    // Released before the answer, as the mode branch below locks the same mutex again.
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Record.push_back(Received{now, cmd, firstByte});
    if (cmd == "e5") m_E5Times.push_back(now);
  }
  m_Changed.notify_all();
  if (cmd == "____c1") {
    std::string r = m_Config.beforeProbeAnswer;
    // The length is given because the text holds zero bytes, the first of which would otherwise
    // end it.
    r += m_Config.zeroBytesInProbe ? std::string("\0_k\0vd\0", 7) : std::string("_kvd");
    r += m_Config.mode;
    r += '\n';
    Reply(r);
  } else if (cmd == "_d2") {
    Reply(m_Config.product);
  } else if (cmd == "_d3") {
    Reply(m_Config.model);
  } else if (cmd.size() == 3 && cmd[0] == '_' && cmd[2] == 'h') {
    char text[8];
    std::snprintf(text, sizeof text, "%03u\r", unsigned(m_Lines));
    Reply(text);
  } else if (cmd.size() == 4 && cmd[1] == 'h') {
    m_Lines = uint8_t(cmd[2]);
  } else if (cmd[0] == 'c' && cmd.size() == 3) {
    // The third byte becomes the new mode, but only when the baud rates agree.
    if (BaudMatches()) {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_Config.mode = cmd[2];
    }
    Reply("ok");
  } else if (cmd == "e5" || cmd == "a11" || cmd == "a10" || cmd == "a01") {
    Reply("ok");
  }
}

void KvdSimulator::Run() {
  std::string buf;
  double firstByte = 0;  // when the oldest byte still in buf arrived
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      if (m_Stop) return;
    }
    pollfd p{m_Master, POLLIN, 0};
    ::poll(&p, 1, 0);
    const double now = Now();
    if (p.revents & POLLIN) {
      char chunk[256];
      ssize_t n = ::read(m_Master, chunk, sizeof chunk);
      if (n > 0) {
        // A command split over several reads keeps the time of its first part.
        if (buf.empty()) firstByte = now;
        buf.append(chunk, size_t(n));
      }
    }
    while (size_t n = Parse(buf)) {
      std::string cmd = buf.substr(0, n);
      buf.erase(0, n);
      if (n > 1 || cmd[0] == 'k') Handle(cmd, now, firstByte);
      firstByte = now;  // the rest came with this read
    }
    // Scheduled packets: spin near their time so the write time is exact.
    std::vector<std::string> due;
    // Stands for "nothing due", also for a packet whose e5 has not come yet.
    double nextDue = 1e300;
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      for (auto it = m_Scheduled.begin(); it != m_Scheduled.end();) {
        double when = it->when;
        if (it->afterE5 >= 0)
          when = it->afterE5 < int(m_E5Times.size()) ? m_E5Times[size_t(it->afterE5)] + it->delay : 1e300;
        if (when <= Now()) {
          due.push_back(it->bytes);
          it = m_Scheduled.erase(it);
        } else {
          nextDue = std::min(nextDue, when);
          ++it;
        }
      }
    }
    // Written with the lock released, in the order queued; the time is taken just after each
    // write.
    for (const std::string& d : due) {
      Send(d);
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_WriteTimes.push_back(Now());
    }
    // With a packet due in 5 ms the loop waits in steps of up to 1 ms, cut short by input, and
    // spins for the last 2 ms.
    if (nextDue - Now() > 2.0) {
      pollfd q{m_Master, POLLIN, 0};
      ::poll(&q, 1, 1);
    }
  }
}

}  // namespace kvdsim
