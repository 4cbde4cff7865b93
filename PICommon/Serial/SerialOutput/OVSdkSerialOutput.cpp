/*
 * Stores what a serial-output event sends and writes it to the port when the event is presented.
 * The event object keeps a text and a list of values side by side, and its output form decides
 * which of them GetOutputDataPtr turns into bytes. The plug-in copies the current settings into
 * one static port at experiment start, opens it through the serial device, writes each presented
 * event to it and closes it at the end. A preview goes through the same start, present and end
 * steps for a single event.
 */
#include "OVSdkSerialOutput.h"

#include "OVSdkSerialOutputEditorPage.h"

#include "OrvaneSDK/OVResourceHelper.h"
#include "OrvaneSDK/OVStoredChoice.h"
#include "OrvaneSDK/OVStreamLimits.h"

#include <wx/datstrm.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <cstring>

namespace OrvaneSDK {

// ---- event object

// The editor matches its pages and the model its events by the owner type: it must be this plug-in's.
OVSdkSerialOutputObject::OVSdkSerialOutputObject() : OVSdkEventInstance(OVSdkSerialOutput::kPlugInID) {
  // The arrays have no initializers of their own; zeroed, the text is empty and unused entries are
  // saved as zeros.
  std::memset(m_Text, 0, sizeof m_Text);
  std::memset(m_Values, 0, sizeof m_Values);
  std::memset(m_SendBuffer, 0, sizeof m_SendBuffer);
}

OVSdkSerialOutputObject::~OVSdkSerialOutputObject() = default;

// An event of another type passes on only its base part. The send buffer is not copied, since
// GetOutputDataPtr rebuilds it on each call.
OVSdkEventInstance& OVSdkSerialOutputObject::operator=(const OVSdkEventInstance& other) {
  if (&other == this) return *this;
  OVSdkEventInstance::operator=(other);
  if (auto* o = dynamic_cast<const OVSdkSerialOutputObject*>(&other)) {
    std::memcpy(m_Text, o->m_Text, sizeof m_Text);
    std::memcpy(m_Values, o->m_Values, sizeof m_Values);
    m_ValueCount = o->m_ValueCount;
    m_OutputForm = o->m_OutputForm;
    m_AddCR = o->m_AddCR;
    m_AddLF = o->m_AddLF;
  }
  return *this;
}

// No terminator is added: a caller with a shorter text must include the 0 in its bytes, or the
// tail of the old text is sent too. A full 100 bytes have no terminator, so readers must stop at
// kMaxBytes.
int OVSdkSerialOutputObject::SetStringOutput(const char* bytes, int n) {
  n = std::max(0, std::min(n, int(kMaxBytes)));
  if (bytes) std::memcpy(m_Text, bytes, size_t(n));
  return n;
}

void OVSdkSerialOutputObject::SetAsciiValue(short value, int index) {
  if (index < 0 || index >= kMaxBytes) return;
  m_Values[index] = value;
  // The count follows the last index written, not the highest, so values have to be stored in
  // ascending order: writing index 2 after index 4 cuts the count from 5 to 3.
  m_ValueCount = index + 1;
}

// The pointer leads into this object's own buffer and its content holds until the next call. The
// text "AT" with CR on gives 65 84 13 and a length of 3.
const unsigned char* OVSdkSerialOutputObject::GetOutputDataPtr(int& length) {
  std::memset(m_SendBuffer, 0, sizeof m_SendBuffer);
  length = 0;
  if (m_OutputForm == kFormText) {
    while (length < kMaxBytes && m_Text[length] != 0) {
      m_SendBuffer[length] = static_cast<unsigned char>(m_Text[length]);
      ++length;
    }
  } else if (m_OutputForm == kFormValues) {
    length = std::max(0, std::min(int(m_ValueCount), int(kMaxBytes)));
    // Only the low byte goes out: 300 is sent as 44 and -1 as 255.
    for (int i = 0; i < length; ++i) m_SendBuffer[i] = static_cast<unsigned char>(m_Values[i] & 0xFF);
  }
  // The buffer is two bytes longer than kMaxBytes, so CR and LF still fit after 100 bytes of
  // content.
  if (m_AddCR == 1) m_SendBuffer[length++] = 13;
  if (m_AddLF == 1) m_SendBuffer[length++] = 10;
  return m_SendBuffer;
}

namespace {
// Reads a count and that many entries, keeping the first 100: a larger count from a damaged
// or foreign file never writes past the fields, and a stream that ends early is a failure.
template <class Read>
bool ReadEntries(wxDataInputStream& in, uint32_t entryBytes, Read read) {
  wxUint32 count = 0;
  if (!Orvane::StreamLimits::ReadCount(in, entryBytes, count)) return false;
  for (wxUint32 i = 0; i < count; ++i) {
    read(i);
    // Checked after each entry, so a large count ends as soon as the stream runs out.
    if (!in.IsOk()) return false;
  }
  return true;
}
}  // namespace

bool OVSdkSerialOutputObject::OnLoadFromFile(ManagerAndCachingObjectsDuringStreaming* manager, int version,
                                             wxDataInputStream& in) {
  OVSdkEventInstance::OnLoadFromFile(manager, version, in);
  char text[kMaxBytes];
  int16_t values[kMaxBytes];
  // Loading works on copies, so a damaged stream leaves this class's own fields as they were.
  // Starting from the current content also means that entries beyond a shorter stored count keep
  // their values.
  std::memcpy(text, m_Text, sizeof text);
  std::memcpy(values, m_Values, sizeof values);
  const bool ok = ReadEntries(in, 1,
                              [&](wxUint32 i) {
                                const wxUint8 b = in.Read8();
                                // Entries past the first 100 are still read, because the fields
                                // after them would otherwise be taken from the wrong place.
                                if (i < kMaxBytes) text[i] = char(b);
                              }) &&
                  ReadEntries(in, 2, [&](wxUint32 i) {
                    const wxUint16 v = in.Read16();
                    if (i < kMaxBytes) values[i] = int16_t(v);
                  });
  const int32_t count = int32_t(in.Read32());
  const int32_t form = int32_t(in.Read32());
  const wxUint8 cr = in.Read8();
  const wxUint8 lf = in.Read8();
  if (!ok || !in.IsOk()) {
    wxLogError(_("The stored serial-output event \"%s\" is cut short or damaged."), GetEventName());
    return false;
  }
  if (!Orvane::StreamLimits::KnownChoice(form, {kFormValues, kFormText}, _("output form"),
                                         Orvane::StreamLimits::StoredEvent(GetEventName())))
    return false;
  std::memcpy(m_Text, text, sizeof text);
  std::memcpy(m_Values, values, sizeof values);
  // The count is limited apart from the arrays, as it is stored separately: -3 becomes 0 and 500
  // becomes 100.
  m_ValueCount = std::max(0, std::min(count, int32_t(kMaxBytes)));
  m_OutputForm = form;
  m_AddCR = cr;
  m_AddLF = lf;
  return true;
}

bool OVSdkSerialOutputObject::OnSaveToFile(ManagerAndCachingObjectsDuringStreaming* manager, wxDataOutputStream& out) {
  OVSdkEventInstance::OnSaveToFile(manager, out);
  // Both arrays are written whole, each after its length, however much of them is in use. The
  // order and widths here must match OnLoadFromFile; after the base part they come to 318 bytes.
  out.Write32(wxUint32(kMaxBytes));
  for (char c : m_Text) out.Write8(wxUint8(c));
  out.Write32(wxUint32(kMaxBytes));
  for (int16_t v : m_Values) out.Write16(wxUint16(v));
  out.Write32(wxUint32(m_ValueCount));
  out.Write32(wxUint32(m_OutputForm));
  out.Write8(m_AddCR);
  out.Write8(m_AddLF);
  return out.IsOk();
}

// ---- plug-in

OVHwPhySerial OVSdkSerialOutput::m_SerialPort(0, wxString(), 19200, 8, 0, 0);

namespace {
OVSdkSerialOutput::SettingsMgr& Mgr() {
  static OVSdkSerialOutput::SettingsMgr* mgr = new OVSdkSerialOutput::SettingsMgr;
  return *mgr;
}
}  // namespace

OVSdkSerialOutput::OVSdkSerialOutput() = default;
OVSdkSerialOutput::~OVSdkSerialOutput() = default;

Interface_DynamicPluginSettingsManager* OVSdkSerialOutput::SettingsManager() { return &Mgr(); }

boost::shared_ptr<OVSdkSerialPortSettings> OVSdkSerialOutput::GetCurrentSettings() {
  // Created on first use, so callers can use the result without a null check.
  if (!Mgr().m_CurrentSettings) Mgr().m_CurrentSettings.reset(new OVSdkSerialPortSettings(kPlugInID));
  return Mgr().m_CurrentSettings;
}

OVHwSerialPort& OVSdkSerialOutput::SerialDevice() const {
  auto* device = dynamic_cast<OVHwSerialPort*>(m_pHwDevice);
  return device ? *device : OVHwSerialPort::GetSerialPortDevice();
}

bool OVSdkSerialOutput::GetString(int id, wxString& text) const {
  if (id == kStrDisplayName) {
    text = _("Serial Output");
    return true;
  }
  return OVSdkEventPlugin::GetString(id, text);
}

int OVSdkSerialOutput::OnStartExperiment(RunningExperimentNecessities& necessities) {
  m_pNecessities = &necessities;
  // The port works on a copy, so settings edited after this point take effect at the next start.
  m_SerialPort = GetHwPortSettings();
  m_ConnectionIndex = SerialDevice().Open(*this, m_SerialPort, true);
  // An index of -1 stands for no open connection, here and in OnEndExperiment.
  if (m_ConnectionIndex != -1) {
    m_SerialPort.FlushEx();
    return 0;
  }
  m_SerialPort.DisplayErrorMessage();
  wxLogError(_("Orvane was unable to initialize the serial port for the Serial Output event."));
  return -1;
}

int OVSdkSerialOutput::OnEndExperiment() {
  // Reset, so a second end (a preview after a run) never closes a connection twice.
  if (m_ConnectionIndex != -1) SerialDevice().Close(m_ConnectionIndex, *this, true);
  m_ConnectionIndex = -1;
  m_pNecessities = nullptr;
  return 0;
}

OVSdkEventInstance* OVSdkSerialOutput::CreateNewEventObject() {
  auto* e = new OVSdkSerialOutputObject;
  e->SetOwnerPlugInPtr(this);
  return e;
}

int OVSdkSerialOutput::OnPresentEvent(Interface_EventInstanceForRuntime& instance) {
  auto* e = dynamic_cast<OVSdkSerialOutputObject*>(&instance);
  if (!e) return 0;
  int length = 0;
  const unsigned char* bytes = e->GetOutputDataPtr(length);
  // An event with nothing to send skips the write and succeeds.
  int written = 0;
  // A port whose device went away takes no more codes: the event fails, naming the port.
  if (length > 0 && m_SerialPort.Write(bytes, length, written) != 0 && m_SerialPort.IsGone()) {
    m_SerialPort.DisplayErrorMessage();
    return -1;
  }
  return 0;
}

int OVSdkSerialOutput::OnPreviewEvent(Interface_EventInstanceForRuntime& instance) {
  // Outside a run there is no run record: an empty one stands in.
  static RunningExperimentNecessities none;
  // A port that fails to open ends the preview here. Once it is open, the end step runs whatever
  // the presentation answered, so the port is closed again.
  if (int r = OnStartExperiment(m_pNecessities ? *m_pNecessities : none)) return r;
  OnPresentEvent(instance);
  return OnEndExperiment();
}

OVSdkBaseEditorPage* OVSdkSerialOutput::CreatePropertyPage(OVSdkBaseEditorPageHost* host) {
  return new OVSdkSerialOutputEditorPage(host, this, GetCurrentSettings());
}

void OVSdkSerialOutput::GetPreviewInfoImageStrings(wxString* path, wxString* name) {
  const wxString file = "preview_info_srlout.jpg";
  // Either pointer may be null when the caller wants only the other string.
  if (name) *name = file;
  if (path) *path = OVResourceHelper::FindPath_SharedSupport_OrWin32Substitute(file);
}

}  // namespace OrvaneSDK
