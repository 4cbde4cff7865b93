// Serial ports on a pseudo-terminal pair: configuration, non-blocking reads, writes, flushing,
// enumeration, and errors that name the port.
#include "OrvaneSDK/OVHwPhySerial.h"
#include "WxTestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using namespace OrvaneSDK;

namespace {

::testing::Environment* const g_wx = ::testing::AddGlobalTestEnvironment(new ovtest::WxBaseEnvironment);

// The device end of a port: the master of a pseudo-terminal whose slave the port opens.
class PtyPair {
 public:
  // The slave can be opened only after grantpt and unlockpt. If a step fails, the name stays
  // empty, which a test can check before using it.
  PtyPair() {
    m_Master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_Master >= 0 && grantpt(m_Master) == 0 && unlockpt(m_Master) == 0)
      m_SlaveName = wxString::FromUTF8(ptsname(m_Master));
  }
  ~PtyPair() {
    if (m_Master >= 0) close(m_Master);
  }
  int Master() const { return m_Master; }
  const wxString& SlaveName() const { return m_SlaveName; }
  // Reads until at least want bytes have come, and may return more, since one read takes up to
  // 256. The timeout applies to each wait, not to the whole call. On a timeout or an error the
  // bytes so far are returned, so callers must compare the content.
  std::string ReadMaster(size_t want, int timeoutMs = 2000) {
    std::string got;
    while (got.size() < want) {
      pollfd p{m_Master, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) break;
      char buf[256];
      ssize_t n = read(m_Master, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }
  // A fatal assertion needs a function returning void and leaves only that function; the calling
  // test goes on after a failed write.
  void WriteMaster(const std::string& s) { ASSERT_EQ(write(m_Master, s.data(), s.size()), (ssize_t)s.size()); }

 private:
  int m_Master = -1;
  wxString m_SlaveName;
};

int ReadAll(OVHwPhySerial& port, std::string& out, size_t want) {
  unsigned char buf[64];
  for (int i = 0; i < 200 && out.size() < want; ++i) {
    int got = 0;
    int r = port.Read(buf, sizeof buf, got);
    if (r != 0) return r;
    out.append(reinterpret_cast<char*>(buf), static_cast<size_t>(got));
    if (got == 0) usleep(2000);
  }
  return 0;
}

TEST(SerialPort, WritesReadsWithoutBlockingFlushesAndCloses) {
  PtyPair pty;
  ASSERT_FALSE(pty.SlaveName().empty());
  OVHwPhySerial port(7, pty.SlaveName(), 19200, 8, OVHwSerialPortConfigInfo::kParityNone, 0);
  ASSERT_EQ(port.Open(), 0) << port.GetLastErrorText();
  EXPECT_TRUE(port.IsOpen());
  EXPECT_EQ(port.Open(), 0);  // already open

  // These bytes show whether the line is raw. With the terminal's usual output processing, for
  // example, '\n' would arrive as "\r\n", and the master would see six bytes instead of five.
  const unsigned char bytes[] = {'A', 0x00, 0xff, '\r', '\n'};
  int written = 0;
  EXPECT_EQ(port.Write(bytes, sizeof bytes, written), 0);
  EXPECT_EQ(written, 5);
  EXPECT_EQ(pty.ReadMaster(5), std::string(reinterpret_cast<const char*>(bytes), 5));

  // Nothing waiting: the read returns at once with nothing.
  unsigned char buf[16];
  // Starting at -1 proves that Read itself sets the count to 0 when nothing is waiting.
  int got = -1;
  EXPECT_EQ(port.Read(buf, sizeof buf, got), 0);
  EXPECT_EQ(got, 0);

  pty.WriteMaster("hello");
  std::string in;
  EXPECT_EQ(ReadAll(port, in, 5), 0);
  EXPECT_EQ(in, "hello");

  pty.WriteMaster("stale");
  // The pause gives the bytes time to reach the port's input queue. Flushed too early, "stale"
  // could arrive afterwards and be read below.
  usleep(20000);
  port.FlushEx();
  EXPECT_EQ(port.Read(buf, sizeof buf, got), 0);
  EXPECT_EQ(got, 0);

  port.Close();
  EXPECT_FALSE(port.IsOpen());
  // Reading a closed port is an error and not an empty read, and the message still names the port.
  EXPECT_NE(port.Read(buf, sizeof buf, got), 0);
  EXPECT_TRUE(port.GetLastErrorText().Contains(pty.SlaveName()));
}

TEST(SerialPort, ConfigurationBecomesRawLineSettings) {
  using C = OVHwSerialPortConfigInfo;
  struct Case {
    int baud, dataBits, parity, stopBits, handshake;
    speed_t speed;
    tcflag_t size;
  } cases[] = {
      {1200, 7, C::kParityEven, C::kStopBitsTwo, C::kHandshakeRtsCts, B1200, CS7},
      {9600, 8, C::kParityOdd, C::kStopBitsOne, C::kHandshakeXonXoff, B9600, CS8},
      {115200, 8, C::kParityNone, C::kStopBitsOne, C::kHandshakeNone, B115200, CS8},
  };
  for (const Case& c : cases) {
    termios t{};
    // Both flags are set first, so the check for raw bytes passes only if MakeLineSettings clears
    // them.
    t.c_lflag = ICANON | ECHO;
    wxString why;
    ASSERT_TRUE(OVHwPhySerial::MakeLineSettings(C("p", c.baud, c.dataBits, c.parity, c.stopBits, c.handshake), t, why));
    EXPECT_EQ(cfgetospeed(&t), c.speed) << c.baud;
    EXPECT_EQ(cfgetispeed(&t), c.speed);
    EXPECT_EQ(t.c_cflag & CSIZE, c.size);
    // Odd parity needs both PARENB and PARODD, even parity PARENB alone, and no parity neither of
    // them.
    EXPECT_EQ((t.c_cflag & PARENB) != 0, c.parity != C::kParityNone);
    EXPECT_EQ((t.c_cflag & PARODD) != 0, c.parity == C::kParityOdd);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.stopBits == C::kStopBitsTwo);
    EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.handshake == C::kHandshakeRtsCts);
    EXPECT_EQ((t.c_iflag & IXON) != 0, c.handshake == C::kHandshakeXonXoff);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);  // raw bytes
    EXPECT_EQ(t.c_cc[VMIN], 0);                  // reads never wait
  }
}

TEST(SerialPort, OpenAppliesTheSpeedToTheLine) {
  PtyPair pty;
  OVHwPhySerial port(1, pty.SlaveName(), 4800, 8, 0, 0);
  ASSERT_EQ(port.Open(), 0) << port.GetLastErrorText();
  // Line settings belong to the terminal and not to a descriptor, so a second descriptor on the
  // slave sees what the port has set.
  int fd = open(pty.SlaveName().fn_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  termios t;
  ASSERT_EQ(tcgetattr(fd, &t), 0);
  close(fd);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B4800));
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
}

TEST(SerialPort, ErrorsNameThePortAndLeaveItClosed) {
  PtyPair pty;
  // The null device can be opened but is no terminal, so it fails for another reason than the
  // missing one. The rows with the pseudo-terminal name a port that exists, which leaves the odd
  // setting as the only cause. A stopBits of 1 means 1.5 stop bits, as the expected text shows.
  struct Case {
    wxString name;
    int baud, dataBits, parity, stopBits;
    const char* reason;
  } cases[] = {
      {"/dev/ov-no-such-port", 9600, 8, 0, 0, "could not be opened"},
      {"/dev/null", 9600, 8, 0, 0, "is not a serial port"},
      {pty.SlaveName(), 14400, 8, 0, 0, "baud rate 14400"},
      {pty.SlaveName(), 9600, 9, 0, 0, "9 data bits"},
      {pty.SlaveName(), 9600, 8, 7, 0, "parity setting 7"},
      {pty.SlaveName(), 9600, 8, 0, 1, "1.5 stop bits"},
      {"", 9600, 8, 0, 0, "No serial port is chosen. Choose one in the settings"},
  };
  for (const Case& c : cases) {
    OVHwPhySerial port(1, c.name, c.baud, c.dataBits, c.parity, c.stopBits);
    EXPECT_NE(port.Open(), 0) << c.reason;
    EXPECT_FALSE(port.IsOpen());
    EXPECT_TRUE(port.GetLastErrorText().Contains(c.reason)) << port.GetLastErrorText();
    // A port without a name is not quoted as an empty name.
    EXPECT_EQ(port.GetLastErrorText().Contains("\"" + c.name + "\""), !c.name.empty()) << port.GetLastErrorText();
    int written = 0;
    const unsigned char b = 1;
    // A port that failed to open must also report an error on writing, even to a caller that
    // ignored the result of Open.
    EXPECT_NE(port.Write(&b, 1, written), 0);
  }
}

TEST(SerialPort, EnumerationOverrideAndEquality) {
  // The override replaces the search for real ports. It is cleared before the environment variable
  // is tried, so that the second count can only come from the variable.
  OVHwPhySerial::SetEnumerationOverride({"/dev/pts/90", "/dev/pts/91"});
  std::vector<wxString> ports;
  EXPECT_EQ(OVHwPhySerial::EnumerateConnections(ports), 2);
  EXPECT_EQ(ports[1], "/dev/pts/91");
  OVHwPhySerial::ClearEnumerationOverride();
  // The list is split at colons, and the empty piece after the last one is not counted, which
  // leaves two ports.
  setenv("OV_SERIAL_PORTS", "/dev/a:/dev/b:", 1);
  EXPECT_EQ(OVHwPhySerial::EnumerateConnections(ports), 2);
  unsetenv("OV_SERIAL_PORTS");
  EXPECT_GE(OVHwPhySerial::EnumerateConnections(ports), 0);  // whatever this machine has

  // A name without a folder means the same port as the one under /dev. The first argument plays no
  // part in equality: a has 1 and b has 2, yet they are equal, while c differs from a only by its
  // speed.
  OVHwPhySerial a(1, "ttyUSB0", 9600, 8, 0, 0), b(2, "/dev/ttyUSB0", 9600, 8, 0, 0),
      c(1, "/dev/ttyUSB0", 19200, 8, 0, 0);
  EXPECT_TRUE(a == b);  // same port, same settings
  EXPECT_FALSE(a == c);
  // The assignment replaces the name and the speed of 19200, after which c equals a.
  c = OVHwSerialPortConfigInfo("ttyUSB0", 9600);  // assigning the configuration part
  EXPECT_TRUE(a == c);
}

}  // namespace
