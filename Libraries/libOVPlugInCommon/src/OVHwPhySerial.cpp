/*
 * Drives a serial port through Linux termios calls and keeps the settings, port lists and stored
 * forms that go with it. A configuration holds plain numbers; Open turns them into line settings
 * through MakeLineSettings, and Read and Write then work on the non-blocking descriptor in m_Fd.
 * Methods that can fail return 0 or an errno code and leave a readable text in m_LastError, while
 * m_Gone records that the device vanished. Port lists and the source of ports in use are
 * process-wide state, each behind its own mutex.
 */
#include "OrvaneSDK/OVHwPhySerial.h"
#include "OrvaneSDK/OVStoredChoice.h"

#include "StreamHelpers.h"

#include <wx/choice.h>
#include <wx/dir.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

namespace OrvaneSDK {

// ---- configuration

OVHwSerialPortConfigInfo::OVHwSerialPortConfigInfo(const wxString& portName, int baud, int dataBits, int parity,
                                                   int stopBits, int handshaking)
    : m_PortName(portName),
      m_Baud(baud),
      m_DataBits(dataBits),
      m_Parity(parity),
      m_StopBits(stopBits),
      m_Handshaking(handshaking) {}

// Names are compared as device paths, so "ttyUSB0" and "/dev/ttyUSB0" count as the same port.
bool OVHwSerialPortConfigInfo::operator==(const OVHwSerialPortConfigInfo& o) const {
  return OVHwPhySerial::DevicePath(m_PortName) == OVHwPhySerial::DevicePath(o.m_PortName) && m_Baud == o.m_Baud &&
         m_DataBits == o.m_DataBits && m_Parity == o.m_Parity && m_StopBits == o.m_StopBits &&
         m_Handshaking == o.m_Handshaking;
}

// Reads the name and five integers in the order OnSaveToFile writes them. The members are assigned
// only after everything was read and accepted, so a failed load leaves the old configuration
// whole. Baud rate and data bits are taken as they come; MakeLineSettings judges them when the
// port is opened.
bool OVHwSerialPortConfigInfo::OnLoadFromFile(int version, wxDataInputStream& in) {
  (void)version;
  wxString name;
  int v[5];
  if (!detail::ReadBoundedString(in, name)) return false;
  for (int& x : v)
    if (!detail::ReadInt(in, x)) return false;
  // Parity, stop bits and handshaking choose among the dialogs' choices (and are their indexes).
  const wxString where = _("the serial port settings stored in the experiment");
  if (!Orvane::StreamLimits::KnownChoice(v[2], {kParityNone, kParityOdd, kParityEven}, _("parity"), where) ||
      !Orvane::StreamLimits::KnownChoice(v[3], {kStopBitsOne, kStopBitsOneAndHalf, kStopBitsTwo}, _("stop-bit setting"),
                                         where) ||
      !Orvane::StreamLimits::KnownChoice(v[4], {kHandshakeNone, kHandshakeRtsCts, kHandshakeXonXoff}, _("handshaking"),
                                         where))
    return false;
  m_PortName = name;
  m_Baud = v[0];
  m_DataBits = v[1];
  m_Parity = v[2];
  m_StopBits = v[3];
  m_Handshaking = v[4];
  return true;
}

bool OVHwSerialPortConfigInfo::OnSaveToFile(wxDataOutputStream& out) const {
  out.WriteString(m_PortName);
  // The order is the file format: OnLoadFromFile picks these values up by position as v[0] to
  // v[4].
  for (int x : {m_Baud, m_DataBits, m_Parity, m_StopBits, m_Handshaking}) out.Write32(static_cast<wxUint32>(x));
  return out.IsOk();
}

// ---- the connection

OVHwPhySerial::OVHwPhySerial(unsigned id, const wxString& portName, int baud, int dataBits, int parity, int stopBits)
    : OVHwSerialPortConfigInfo(portName, baud, dataBits, parity, stopBits), m_ID(id) {}

OVHwPhySerial::~OVHwPhySerial() { Close(); }

// Compares configurations, not ids or open state: two connections with different ids are equal
// when their settings match.
bool OVHwPhySerial::operator==(const OVHwPhySerial& other) const {
  return this == &other || OVHwSerialPortConfigInfo::operator==(other);
}

// An empty name stays empty, so callers can still tell that no port is chosen; "ttyS0" becomes
// "/dev/ttyS0", and a name starting with a slash is kept.
wxString OVHwPhySerial::DevicePath(const wxString& portName) {
  if (portName.empty() || portName.StartsWith("/")) return portName;
  return "/dev/" + portName;
}

// Hands the code back so that a caller can record the text and return in one statement.
int OVHwPhySerial::Fail(int code, const wxString& what) {
  m_LastError = wxString::Format("Serial port \"%s\": %s", m_PortName, what);
  return code;
}

// These three codes mean the device itself is gone, not that one transfer failed. The mark stays
// until Open succeeds again.
int OVHwPhySerial::FailIO(int code, const wxString& what) {
  if (code == EIO || code == ENXIO || code == ENODEV) m_Gone = true;
  return Fail(code, what);
}

namespace {
// Returns 0 for a rate without a constant. That is also the value of B0, which means hang up, so
// it can never be a usable speed here.
speed_t BaudConstant(int baud) {
  switch (baud) {
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return 0;
  }
}

wxString ErrnoText(int e) { return wxString::FromUTF8(std::strerror(e)); }
}  // namespace

// Checks every setting before it touches t, so on false t is unchanged and why holds the reason.
// On true, t keeps whatever it held in fields not set here, which is why Open passes it the port's
// current settings.
bool OVHwPhySerial::MakeLineSettings(const OVHwSerialPortConfigInfo& c, termios& t, wxString& why) {
  speed_t speed = BaudConstant(c.m_Baud);
  if (speed == 0) {
    why = wxString::Format("the baud rate %d is not supported (1200 to 115200).", c.m_Baud);
    return false;
  }
  if (c.m_DataBits < 5 || c.m_DataBits > 8) {
    why = wxString::Format("%d data bits are not supported (5 to 8).", c.m_DataBits);
    return false;
  }
  if (c.m_Parity < kParityNone || c.m_Parity > kParityEven) {
    why = wxString::Format("the parity setting %d is not known.", c.m_Parity);
    return false;
  }
  // Stored settings may hold this choice, since it is one of the known ones, but termios can
  // express only one or two stop bits.
  if (c.m_StopBits == kStopBitsOneAndHalf) {
    why = "1.5 stop bits are not supported.";
    return false;
  }
  if (c.m_StopBits != kStopBitsOne && c.m_StopBits != kStopBitsTwo) {
    why = wxString::Format("the stop-bit setting %d is not known.", c.m_StopBits);
    return false;
  }
  if (c.m_Handshaking < kHandshakeNone || c.m_Handshaking > kHandshakeXonXoff) {
    why = wxString::Format("the handshaking setting %d is not known.", c.m_Handshaking);
    return false;
  }
  // Raw mode turns off echo, line editing, signal characters and newline translation, so binary
  // data passes unchanged. It also sets eight bits without parity, so the chosen format has to be
  // applied after it.
  cfmakeraw(&t);
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  // The size is a field of several bits: adding CS7 while CS8 is still set would leave CS8.
  // Clearing the rest also drops choices left by an earlier user of the port.
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  // CLOCAL ignores the modem's carrier line, so a device that does not drive it still works; CREAD
  // enables the receiver.
  t.c_cflag |= CLOCAL | CREAD;
  static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
  // The range check above keeps the index within the table: 5 data bits give index 0 and 8 give
  // index 3.
  t.c_cflag |= sizes[c.m_DataBits - 5];
  // PARODD only selects the kind of parity; PARENB switches it on, and alone it means even.
  if (c.m_Parity == kParityOdd) t.c_cflag |= PARENB | PARODD;
  if (c.m_Parity == kParityEven) t.c_cflag |= PARENB;
  if (c.m_Parity != kParityNone) t.c_iflag |= INPCK;
  if (c.m_StopBits == kStopBitsTwo) t.c_cflag |= CSTOPB;
  t.c_iflag &= ~(IXON | IXOFF | IXANY);
  if (c.m_Handshaking == kHandshakeRtsCts) t.c_cflag |= CRTSCTS;
  if (c.m_Handshaking == kHandshakeXonXoff) t.c_iflag |= IXON | IXOFF;
  // With both at 0 a read returns at once, with 0 bytes when none are waiting. Read relies on this
  // and must therefore tell an empty port from a dead one.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  return true;
}

// Returns 0 or an errno code. A port that is already open counts as success and is left alone, so
// changed settings take effect only after Close and a new Open.
int OVHwPhySerial::Open() {
  if (m_Fd >= 0) return 0;
  m_LastError.clear();
  if (m_PortName.empty()) {
    // There is no name to quote: say what to do instead.
    m_LastError = "No serial port is chosen. Choose one in the settings of the input or device that uses it.";
    return EINVAL;
  }
  termios t{};
  wxString why;
  // A trial run on a blank structure: unusable settings are refused before the device is touched.
  if (!MakeLineSettings(*this, t, why)) return Fail(EINVAL, why);

  wxString path = DevicePath(m_PortName);
  // O_NOCTTY keeps the port from becoming the controlling terminal, O_NONBLOCK keeps the open from
  // waiting for a carrier, and O_CLOEXEC keeps the descriptor out of programs started later.
  int fd = ::open(path.fn_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Saved first, because building the message may change errno.
    int e = errno;
    return Fail(e, "could not be opened (" + ErrnoText(e) + ").");
  }
  if (!isatty(fd) || tcgetattr(fd, &t) != 0) {
    int e = isatty(fd) ? errno : ENOTTY;
    ::close(fd);
    return Fail(e, "is not a serial port (" + ErrnoText(e) + ").");
  }
  // The same configuration passed the trial run above, so the result needs no check; this time t
  // holds the port's real settings.
  MakeLineSettings(*this, t, why);
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    int e = errno;
    ::close(fd);
    return Fail(e, "could not be configured (" + ErrnoText(e) + ").");
  }
  // Stale input goes; output still on its way (a previous close of the same port) is kept.
  tcflush(fd, TCIFLUSH);
  // Stored only when every step has worked, so after a failure the object still counts as closed.
  m_Fd = fd;
  m_Gone = false;
  return 0;
}

// May be called repeatedly. The last error and the gone mark are kept, so they can still be asked
// for after closing.
void OVHwPhySerial::Close() {
  if (m_Fd < 0) return;
  ::close(m_Fd);
  m_Fd = -1;
}

// Never waits: a result of 0 with got at 0 means that nothing has arrived yet. One call delivers
// what a single read gives, up to max bytes.
int OVHwPhySerial::Read(unsigned char* bytes, int max, int& got) {
  got = 0;
  if (m_Fd < 0) return Fail(EBADF, "is not open.");
  if (!bytes || max <= 0) return 0;
  for (;;) {
    ssize_t n = ::read(m_Fd, bytes, static_cast<size_t>(max));
    if (n > 0) {
      got = static_cast<int>(n);
      return 0;
    }
    if (n == 0) {
      // A port whose device went away (a USB adapter unplugged, the far end of a
      // pseudo-terminal closed) is hung up: it reads as empty for ever, and only poll tells.
      pollfd p{m_Fd, POLLIN, 0};
      // The zero timeout makes this a mere question. Hang-up and error flags are reported without
      // being requested.
      if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return FailIO(ENODEV, "is gone (the device was disconnected).");
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    int e = errno;
    return FailIO(e, "could not be read (" + ErrnoText(e) + ").");
  }
}

// Returns 0 only when all bytes were accepted; on failure, written still tells how many were. If
// the port takes 60 of 100 bytes, the next round offers the remaining 40.
int OVHwPhySerial::Write(const unsigned char* bytes, int length, int& written) {
  written = 0;
  if (m_Fd < 0) return Fail(EBADF, "is not open.");
  if (!bytes || length <= 0) return 0;
  // The port may take the bytes in pieces (flow control); give it a second in all.
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (written < length) {
    ssize_t n = ::write(m_Fd, bytes + written, static_cast<size_t>(length - written));
    if (n > 0) {
      written += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      int e = errno;
      return FailIO(e, "could not be written (" + ErrnoText(e) + ").");
    }
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative and still adds up: from 5.9 s to 6.1 s gives 1000 - 800
    // = 200 ms.
    long elapsedMs = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (elapsedMs >= 1000)
      return Fail(ETIMEDOUT, wxString::Format("took only %d of %d bytes within a second.", written, length));
    // Sleeps until there is room, but no longer than the time left: at most 700 ms after 300 have
    // passed. The result is not needed, as the next write shows the port's state.
    pollfd p{m_Fd, POLLOUT, 0};
    ::poll(&p, 1, static_cast<int>(1000 - elapsedMs));
  }
  return 0;
}

// Drops input that has arrived but was not read; output on its way is kept.
void OVHwPhySerial::FlushEx() {
  if (m_Fd >= 0) tcflush(m_Fd, TCIFLUSH);
}

void OVHwPhySerial::DisplayErrorMessage() const {
  if (!m_LastError.empty()) wxLogError("%s", m_LastError);
}

// ---- enumeration

namespace {
std::mutex g_EnumMutex;
bool g_HasOverride = false;
// An empty override is a valid one and means no ports, hence the separate flag.
std::vector<wxString> g_Override;

// A ttyS device that the kernel lists exists whether or not a UART is behind it.
bool HasUart(const wxString& path) {
  int fd = ::open(path.fn_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  serial_struct s;
  // A failed open or query also counts as no UART, which leaves the port out of the list.
  bool ok = ioctl(fd, TIOCGSERIAL, &s) == 0 && s.type != PORT_UNKNOWN;
  ::close(fd);
  return ok;
}
}  // namespace

void OVHwPhySerial::SetEnumerationOverride(const std::vector<wxString>& ports) {
  std::lock_guard<std::mutex> lock(g_EnumMutex);
  g_HasOverride = true;
  g_Override = ports;
}

void OVHwPhySerial::ClearEnumerationOverride() {
  std::lock_guard<std::mutex> lock(g_EnumMutex);
  g_HasOverride = false;
  g_Override.clear();
}

// The first source present decides: the override, then OV_SERIAL_PORTS, then the kernel's list.
// Returns the number of ports.
int OVHwPhySerial::EnumerateConnections(std::vector<wxString>& ports) {
  ports.clear();
  {
    std::lock_guard<std::mutex> lock(g_EnumMutex);
    if (g_HasOverride) {
      ports = g_Override;
      return static_cast<int>(ports.size());
    }
  }
  wxString env;
  // A variable that is set but empty yields no ports and does not fall through to the kernel's
  // list. The order given in the variable is kept.
  if (wxGetEnv("OV_SERIAL_PORTS", &env)) {
    wxStringTokenizer tok(env, ":");
    while (tok.HasMoreTokens()) {
      wxString p = tok.GetNextToken();
      if (!p.empty()) ports.push_back(p);
    }
    return static_cast<int>(ports.size());
  }
  // Every tty the kernel ties to a device (USB adapters, modems, UARTs), sorted by name.
  DIR* d = opendir("/sys/class/tty");
  if (!d) return 0;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string link = "/sys/class/tty/" + name + "/device";
    if (access(link.c_str(), F_OK) != 0) continue;
    wxString path = "/dev/" + wxString::FromUTF8(name.c_str());
    if (name.rfind("ttyS", 0) == 0 && !HasUart(path)) continue;
    // The kernel may list a tty that has no node under /dev, and such a port could not be opened.
    if (access(path.fn_str(), F_OK) != 0) continue;
    ports.push_back(path);
  }
  closedir(d);
  // Sorted as text, so ttyUSB10 comes before ttyUSB2.
  std::sort(ports.begin(), ports.end());
  return static_cast<int>(ports.size());
}

// ---- ports the experiment uses

namespace {
std::mutex g_InUseMutex;
OVHwPhySerial::PortsInUseSource g_InUse;
}  // namespace

// Returns the previous source, so a caller can put it back later.
OVHwPhySerial::PortsInUseSource OVHwPhySerial::SetPortsInUseSource(PortsInUseSource source) {
  std::lock_guard<std::mutex> lock(g_InUseMutex);
  std::swap(g_InUse, source);
  return source;
}

bool OVHwPhySerial::PortIsUsedByAnotherDevice(const wxString& portName, int devicePlugInID) {
  PortsInUseSource source;
  {
    std::lock_guard<std::mutex> lock(g_InUseMutex);
    // Copied under the lock but called after its release, so a source that itself calls
    // SetPortsInUseSource does not deadlock.
    source = g_InUse;
  }
  if (!source || portName.empty()) return false;
  for (const OVHwPortInUse& used : source())
    if (used.devicePlugInID != devicePlugInID && DevicePath(used.port) == DevicePath(portName)) return true;
  return false;
}

// ---- the serial-port device

bool OVHwSerialPort::GetString(int id, wxString& text) const {
  if (id == kStrDisplayName) {
    text = "Serial Ports";
    return true;
  }
  return OVHwBaseDevice::GetString(id, text);
}

int OVHwSerialPort::OnEndExperiment() {
  CloseAllConnections();
  return OVHwBaseDevice::OnEndExperiment();
}

void OVHwSerialPort::FillPortChoice(wxChoice& choice, const wxString& selected) const {
  std::vector<wxString> ports;
  OVHwPhySerial::EnumerateConnections(ports);
  // A chosen port that is unplugged at the moment stays in the list, so opening the dialog does
  // not lose the setting.
  if (!selected.empty() && std::find(ports.begin(), ports.end(), selected) == ports.end()) ports.push_back(selected);
  choice.Clear();
  for (const wxString& p : ports) choice.Append(p);
  choice.SetStringSelection(selected);
}

OVHwSerialPort& OVHwSerialPort::GetSerialPortDevice() {
  static OVHwSerialPort device;
  return device;
}

// ---- serial settings

OVSdkSerialPortSettings::OVSdkSerialPortSettings(int settingsID) : m_SettingsID(settingsID) {}

// Stored form: settings id, port configuration, key settings, model id.
bool OVSdkSerialPortSettings::OnLoadFromFile(PlugInSettingsStreamingHelper* helper) {
  if (!helper) return false;
  wxDataInputStream& in = helper->GetStream();
  // Everything is read into locals and copied at the end, so a failed load or a foreign id leaves
  // these settings as they were.
  int id = 0, model = 0;
  OVHwSerialPortConfigInfo port;
  OVSdkDiscreteKeySettings keys;
  if (!detail::ReadInt(in, id) || !port.OnLoadFromFile(helper->GetVersion(), in) || !keys.OnLoadFromFile(helper) ||
      !detail::ReadInt(in, model))
    return false;
  if (id != m_SettingsID) return false;  // another plug-in's settings
  m_PortConfig = port;
  m_KeySettings = keys;
  m_ModelID = model;
  return true;
}

bool OVSdkSerialPortSettings::OnSaveToFile(wxDataOutputStream& out) {
  out.Write32(static_cast<wxUint32>(m_SettingsID));
  m_PortConfig.OnSaveToFile(out);
  m_KeySettings.OnSaveToFile(out);
  out.Write32(static_cast<wxUint32>(m_ModelID));
  return out.IsOk();
}

}  // namespace OrvaneSDK
