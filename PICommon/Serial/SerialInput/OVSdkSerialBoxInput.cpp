/*
 * Shared base for response boxes on a serial port: it opens and closes the port around an
 * experiment, collects bytes with their times, and connects the settings window. When a box asks
 * for it, a PortReader thread reads the port as bytes arrive; ReadInto and DeviceIsGone find that
 * reader through a registry keyed by the port object, and fall back to the port itself when there
 * is none. The registry has one lock and each reader's byte queue another.
 */
#include "OVSdkSerialBoxInput.h"

#include "OrvaneSDK/OVRunThreadPriority.h"
#include "OrvaneSDK/OVTimer.h"

#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace OrvaneSDK {

// The run thread looks at its inputs between short sleeps; on a busy machine a thread woken by a
// timer may wait for the running task's time slice (2 to 3 ms) before it looks. A thread that
// waits in poll is woken by the byte's arrival and runs at once, so it stamps each byte when it
// came; the run thread takes the bytes with their times.
class OVSdkSerialBoxInput::PortReader {
 public:
  explicit PortReader(OVHwPhySerial& port) : m_Port(port), m_Wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    {
      std::lock_guard<std::mutex> lock(Mutex());
      Readers().push_back(this);
    }
    // Started in the body, after all members exist, since Run uses them. Without an eventfd there
    // is no thread, With then skips this reader, and bytes are read directly from the port.
    if (m_Wake >= 0) m_Thread = std::thread([this] { Run(); });
  }
  ~PortReader() {
    if (m_Thread.joinable()) {
      // Any non-zero count makes the eventfd readable, which ends the endless poll in Run. The
      // descriptor is closed only after the join, because the thread polls it until then.
      const uint64_t one = 1;
      if (write(m_Wake, &one, sizeof one) != sizeof one) {
      }
      m_Thread.join();
    }
    if (m_Wake >= 0) close(m_Wake);
    std::lock_guard<std::mutex> lock(Mutex());
    Readers().erase(std::remove(Readers().begin(), Readers().end(), this), Readers().end());
  }
  PortReader(const PortReader&) = delete;
  PortReader& operator=(const PortReader&) = delete;

  // The reader of `port`, or null where none runs; `take` is called under the registry's lock.
  template <typename Take>
  static bool With(const OVHwPhySerial& port, Take take) {
    std::lock_guard<std::mutex> lock(Mutex());
    for (PortReader* r : Readers())
      if (&r->m_Port == &port && r->m_Thread.joinable()) {
        take(*r);
        return true;
      }
    return false;
  }
  // What the thread read, then what waits in the port that it has not read yet (in order: both
  // read under one lock).
  int TakeInto(PendingBytes& pending, int max) {
    std::lock_guard<std::mutex> lock(m_BytesMutex);
    // Fetches bytes the thread has not got to yet. This relies on a read of an empty port
    // returning at once, as the lock is held meanwhile.
    if (int(m_Bytes.size()) < max) ReadLocked();
    int n = 0;
    for (; n < max && !m_Bytes.empty(); ++n) {
      pending.push_back(m_Bytes.front());
      m_Bytes.pop_front();
    }
    return n;
  }
  bool Gone() const { return m_Gone; }
  int Held() {
    std::lock_guard<std::mutex> lock(m_BytesMutex);
    return int(m_Bytes.size());
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static std::vector<PortReader*>& Readers() {
    static std::vector<PortReader*> readers;
    return readers;
  }
  void Run() {
    Orvane::RaiseToRunThreadPriority();
    const int fd = m_Port.FileDescriptor();
    for (;;) {
      pollfd p[2] = {{fd, POLLIN, 0}, {m_Wake, POLLIN, 0}};
      if (poll(p, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // A request to stop comes before any bytes that arrived in the same wake-up.
      if (p[1].revents) return;
      std::lock_guard<std::mutex> lock(m_BytesMutex);
      const ssize_t n = ReadLocked();
      // Temporary errors just lead to another poll. A read of 0 without a hang-up flag also polls
      // again; that can happen when TakeInto emptied the port between the poll and the lock.
      if (n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))) continue;
      // Hung up (unplugged, the far end closed) or failing: it reads as empty or fails for ever.
      if (n < 0 || (p[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
        // The finished thread stays joinable until the destructor, so With still finds the reader
        // and the loss can be reported.
        m_Gone = true;
        return;
      }
    }
  }
  // Reads what the port has, each byte stamped now; m_BytesMutex is held.
  ssize_t ReadLocked() {
    unsigned char bytes[128];
    const ssize_t n = read(m_Port.FileDescriptor(), bytes, sizeof bytes);
    // Taken once per read, so bytes that arrive together share a time. On an error n is -1 and the
    // loop adds nothing.
    const double now = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact();
    for (ssize_t i = 0; i < n; ++i) m_Bytes.emplace_back(bytes[i], now);
    return n;
  }

  OVHwPhySerial& m_Port;
  int m_Wake;
  std::mutex m_BytesMutex;
  PendingBytes m_Bytes;
  // Atomic because Gone reads it without holding m_BytesMutex.
  std::atomic<bool> m_Gone{false};
  std::thread m_Thread;
};

OVSdkSerialBoxInput::OVSdkSerialBoxInput(OVHwPhySerial& port, SerialSettingsMgr& settings, int settingsID)
    : m_Port(port), m_Mgr(settings), m_SettingsID(settingsID) {}

// Defaulted here, where PortReader is a complete type and can be destroyed.
OVSdkSerialBoxInput::~OVSdkSerialBoxInput() = default;

boost::shared_ptr<OVSdkSerialPortSettings> OVSdkSerialBoxInput::GetSettings() const {
  // Created on first request and kept in the manager, so objects that use the same manager share
  // one set of settings.
  if (!m_Mgr.m_CurrentSettings) m_Mgr.m_CurrentSettings.reset(new OVSdkSerialPortSettings(m_SettingsID));
  return m_Mgr.m_CurrentSettings;
}

OVHwSerialPort& OVSdkSerialBoxInput::SerialDevice() const {
  // The cast gives null both for a missing device and for one of another kind; either way the
  // general serial device is used.
  auto* device = dynamic_cast<OVHwSerialPort*>(m_pHwDevice);
  return device ? *device : OVHwSerialPort::GetSerialPortDevice();
}

const OVSdkDiscreteKeySettings& OVSdkSerialBoxInput::GetConstReferenceToKeypressKeyreleaseSettings() const {
  return GetSettings()->GetKeySettings();
}

boost::shared_ptr<OVSdkBaseResponse> OVSdkSerialBoxInput::CreateNewResponse() const {
  boost::shared_ptr<OVSdkBaseResponse> r(new OVSdkDiscreteKeyResp(false));
  r->SetInputPlugInID(GetPlugInID());
  return r;
}

int OVSdkSerialBoxInput::OnStartExperiment(RunningExperimentNecessities& necessities) {
  OVSdkInputPlugin::OnStartExperiment(necessities);
  ConfigurePort(m_Port, *GetSettings());
  m_ConnectionIndex = SerialDevice().Open(*this, m_Port, true);
  int result = 0;
  if (m_ConnectionIndex == -1) {
    m_Port.DisplayErrorMessage();
    wxLogError("%s", OpenFailureMessage());
    result = -1;
  } else {
    // Old input is flushed before OnPortOpened, so that replies to a start command sent there are
    // not thrown away with it.
    m_Port.FlushEx();
    OnPortOpened(m_Port);
  }
  ResetLineState();
  // Ends an earlier reader first. Passing a new one straight to reset would build it while the old
  // one was still registered and reading the same port.
  m_Reader.reset();
  if (result == 0 && ReadsAsBytesCome()) m_Reader.reset(new PortReader(m_Port));
  return result;
}

int OVSdkSerialBoxInput::OnEndExperiment() {
  OVSdkInputPlugin::OnEndExperiment();
  m_Reader.reset();  // before the port closes
  if (m_ConnectionIndex != -1) SerialDevice().Close(m_ConnectionIndex, *this, true);
  m_ConnectionIndex = -1;
  return 0;
}

int OVSdkSerialBoxInput::AddDefaultResponses(AddResponseFunction add, const std::vector<wxString>& names) const {
  // The index becomes the key code, so the order of the names matters: six names give codes 0 to 5
  // and a result of 6.
  for (size_t i = 0; i < names.size(); ++i) {
    OVSdkDiscreteKeyResp* r = new OVSdkDiscreteKeyResp(false);
    r->SetInputPlugInID(GetPlugInID());
    r->SetKeyCode(uint16_t(i));
    add(names[i], r);
  }
  return int(names.size());
}

bool OVSdkSerialBoxInput::WaitUntilReleased(boost::function<bool()> stillDown) {
  return Orvane::OVTimer::GetTimer()->BlockEverythingExceptCancellationKeypress_InputPlugin(stillDown);
}

// Adds what the system still holds to what the reader has queued: 3 bytes in the port and 2 in the
// reader give 5. A closed port or failed query counts as 0, and bytes already moved to a pending
// queue are not included.
int OVSdkSerialBoxInput::BytesReceivedNotTaken() const {
  int waiting = 0;
  if (!m_Port.IsOpen() || ioctl(m_Port.FileDescriptor(), FIONREAD, &waiting) != 0) waiting = 0;
  PortReader::With(m_Port, [&](PortReader& reader) { waiting += reader.Held(); });
  return waiting;
}

int OVSdkSerialBoxInput::ReadInto(OVHwPhySerial& port, PendingBytes& pending, int max) {
  unsigned char bytes[128];
  int got = 0;
  // The limit protects the local buffer, but it also applies to the reader: a call takes 128 bytes
  // at most.
  if (max > int(sizeof bytes)) max = int(sizeof bytes);
  if (PortReader::With(port, [&](PortReader& reader) { got = reader.TakeInto(pending, max); })) return got;
  if (port.Read(bytes, max, got) != 0) return 0;
  // Without a reader the bytes get the time of this poll, which can be later than their arrival.
  const double now = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact();
  for (int i = 0; i < got; ++i) pending.emplace_back(bytes[i], now);
  return got;
}

bool OVSdkSerialBoxInput::DeviceIsGone(OVHwPhySerial& port, const wxString& deviceName) {
  bool gone = port.IsGone();
  PortReader::With(port, [&](PortReader& reader) { gone = gone || reader.Gone(); });
  if (!gone) return false;
  // Called after With has returned, so the registry lock is not held while the loss is reported.
  ReportLostDevice(deviceName, OVHwPhySerial::DevicePath(port.m_PortName));
  return true;
}

boost::shared_ptr<Interface_ParticipantInputWindowHelper> OVSdkSerialBoxInput::GetParticipantInputWindowHelper() {
  const OVSdkPlugInInfo* info = GetPlugInInfoObject();
  return boost::shared_ptr<Interface_ParticipantInputWindowHelper>(
      new SerialBoxGUILogic(GetSettings(), &SerialDevice(), info ? info->m_FilePath : wxString(), this));
}

// ---- settings window

namespace {
// Null when the window has no such control or it is not a wxChoice; both callers test for that.
wxChoice* SpeedChoice(const wxWindow& window) {
  return dynamic_cast<wxChoice*>(window.FindWindow(wxXmlResource::GetXRCID("choice_speed")));
}
}  // namespace

SerialBoxGUILogic::SerialBoxGUILogic(boost::shared_ptr<OVSdkSerialPortSettings> settings, OVHwSerialPort* device,
                                     const wxString& plugInPath, OVSdkSerialBoxInput* input)
    : m_Settings(settings), m_pDevice(device), m_PlugInPath(plugInPath), m_pInput(input) {}

bool SerialBoxGUILogic::ApplyWindowValuesToInputPlugin(const wxWindow& window) {
  InputGUIFunctions::ApplySerialPortData(window, *m_Settings, m_pInput->DeviceName());
  // Entry 0 means 9600 and everything else 19200, including no selection, which wxChoice reports
  // as -1.
  if (m_pInput->HasSpeedChoice())
    if (wxChoice* speed = SpeedChoice(window))
      m_Settings->GetPortConfig().m_Baud = speed->GetSelection() == 0 ? 9600 : 19200;
  OVSdkSettingsChanged(*m_pInput);
  return true;
}

void SerialBoxGUILogic::ConfigureWindowUsingCurrentPluginState(wxWindow& window) {
  // The reverse mapping: a stored speed other than 9600 shows as entry 1, and applying the window
  // then stores 19200.
  if (m_pInput->HasSpeedChoice())
    if (wxChoice* speed = SpeedChoice(window)) speed->SetSelection(m_Settings->GetPortConfig().m_Baud == 9600 ? 0 : 1);
  InputGUIFunctions::ConfigureSerialPortDataUsingPluginState(window, true, *m_Settings, m_pDevice, m_PlugInPath, false);
  window.Layout();
}

}  // namespace OrvaneSDK
