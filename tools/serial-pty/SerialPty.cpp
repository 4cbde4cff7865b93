/*
 * Opens a pseudo-terminal pair, keeps both ends, and moves bytes through the master while the
 * program under test uses the slave by its path. The held slave descriptor also serves to look at
 * the terminal itself: its unread input and its line speed. Waits are bounded by deadlines on a
 * steady clock, and after unplugging both descriptors are -1, which the other methods meet by
 * doing nothing or returning empty results.
 */
#include "SerialPty.h"

#include <cerrno>
#include <chrono>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace serialpty {

namespace {
int SpeedToBaud(speed_t s) {
  switch (s) {
    case B1200:
      return 1200;
    case B2400:
      return 2400;
    case B4800:
      return 4800;
    case B9600:
      return 9600;
    case B19200:
      return 19200;
    case B38400:
      return 38400;
    case B57600:
      return 57600;
    case B115200:
      return 115200;
    default:
      return 0;
  }
}

double Ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Pty::Pty() {
  // The slave can be opened only after grantpt and unlockpt.
  m_Master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (m_Master < 0 || grantpt(m_Master) != 0 || unlockpt(m_Master) != 0) throw std::runtime_error("no pseudo-terminal");
  m_Path = ptsname(m_Master);
  // Holding the slave open keeps the master readable between the program's opens; raw, so
  // nothing is echoed before the program sets its own line settings.
  m_KeepSlave = ::open(m_Path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios t{};
  tcgetattr(m_KeepSlave, &t);
  cfmakeraw(&t);
  cfsetispeed(&t, B9600);
  cfsetospeed(&t, B9600);
  tcsetattr(m_KeepSlave, TCSANOW, &t);
  // Receive reads until nothing is left and Send watches a deadline; a blocking master would stall
  // both.
  fcntl(m_Master, F_SETFL, fcntl(m_Master, F_GETFL) | O_NONBLOCK);
}

Pty::~Pty() { Unplug(); }

// Resetting both to -1 lets the destructor run after an explicit call without closing a descriptor
// twice.
void Pty::Unplug() {
  if (m_KeepSlave >= 0) ::close(m_KeepSlave);
  if (m_Master >= 0) ::close(m_Master);
  m_KeepSlave = m_Master = -1;
}

int Pty::Queued() const {
  int n = 0;
  // The input queue is the terminal's, whichever descriptor of it asks.
  if (m_KeepSlave < 0 || ioctl(m_KeepSlave, FIONREAD, &n) != 0) return 0;
  return n;
}

// The queue is checked before the deadline, so a wait of 0 still succeeds when enough bytes are
// there.
bool Pty::WaitQueued(int n, int waitMs) const {
  const double end = Ms() + waitMs;
  while (Queued() < n) {
    if (Ms() >= end) return false;
    usleep(500);
  }
  return true;
}

void Pty::Send(const std::string& bytes) {
  if (m_Master < 0) return;
  size_t done = 0;
  const double giveUp = Ms() + 200;
  while (done < bytes.size() && Ms() < giveUp) {
    ssize_t n = ::write(m_Master, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += size_t(n);
    else if (n < 0 && errno != EAGAIN && errno != EINTR)
      return;
    else {
      // A full terminal is waited on for 1 ms at a time, so the loop neither spins nor overruns
      // its deadline by much.
      pollfd p{m_Master, POLLOUT, 0};
      ::poll(&p, 1, 1);
    }
  }
}

std::string Pty::Receive(int waitMs) {
  std::string out;
  pollfd p{m_Master, POLLIN, 0};
  if (::poll(&p, 1, waitMs) <= 0) return out;
  char chunk[256];
  for (;;) {
    ssize_t n = ::read(m_Master, chunk, sizeof chunk);
    if (n <= 0) break;
    out.append(chunk, size_t(n));
  }
  return out;
}

// Line settings belong to the terminal, so the held slave shows what the program set; until then
// this gives 9600.
int Pty::HostBaud() const {
  termios t{};
  if (tcgetattr(m_KeepSlave, &t) != 0) return 0;
  return SpeedToBaud(cfgetispeed(&t));
}

}  // namespace serialpty
