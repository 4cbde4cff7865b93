/*
 * Turns the state bytes of a serial response box into key presses and releases. Bytes are queued
 * with their arrival times in ms_Pending, and the poll function compares the newest state taken
 * with the last reported one, handing out one changed line per call. The state is static because
 * polling goes through a plain function pointer, with ms_Self leading back to the live object.
 * Flushing and waiting for release bring both states level, so earlier changes are not reported.
 */
#include "OVSdkPSTInput.h"

#include "OrvaneSDK/OVTimer.h"

#include <wx/intl.h>

namespace OrvaneSDK {

OVSdkPSTInput* OVSdkPSTInput::ms_Self = nullptr;
OVHwPhySerial OVSdkPSTInput::ms_SerialPort(0, wxString(), 1200, 8, 0, 0);
unsigned char OVSdkPSTInput::ms_CurrentByte = 0;
unsigned char OVSdkPSTInput::ms_PrevByte = 0;
double OVSdkPSTInput::ms_CurrentByteTime = -1;
bool OVSdkPSTInput::ms_bStaticIgnoreKeyReleases = true;
OVSdkDiscreteKeyResp OVSdkPSTInput::ms_LastResponse(true);
OVSdkSerialBoxInput::PendingBytes OVSdkPSTInput::ms_Pending;

namespace {
OVSdkPSTInput::SettingsMgr& Mgr() {
  // Allocated on first use and not deleted, so the settings exist whenever a plug-in object is
  // built and outlast the static objects at exit.
  static OVSdkPSTInput::SettingsMgr* mgr = new OVSdkPSTInput::SettingsMgr;
  return *mgr;
}
}  // namespace

OVSdkPSTInput::OVSdkPSTInput() : OVSdkSerialBoxInput(ms_SerialPort, Mgr(), kPlugInID) { ms_Self = this; }

OVSdkPSTInput::~OVSdkPSTInput() {
  // A newer object may have put itself here in the meantime; its pointer must stay.
  if (ms_Self == this) ms_Self = nullptr;
}

bool OVSdkPSTInput::GetString(int id, wxString& text) const {
  if (id == kStrDisplayName) {
    text = _("PST Serial Response Box");
    return true;
  }
  return OVSdkInputPlugin::GetString(id, text);
}

void OVSdkPSTInput::GetShortString(wxString& text) const { text = _("PST Box"); }

void OVSdkPSTInput::ConfigurePort(OVHwPhySerial& port, const OVSdkSerialPortSettings& settings) {
  // Only speed and port name come from the settings; the other line parameters stay as
  // ms_SerialPort was constructed.
  port.m_Baud = settings.GetPortConfig().m_Baud;
  port.m_PortName = settings.GetPortConfig().m_PortName;
}

void OVSdkPSTInput::OnPortOpened(OVHwPhySerial& port) {
  const unsigned char start = 0xE0;  // asks the box to report its lines
  int written = 0;
  port.Write(&start, 1, written);
}

wxString OVSdkPSTInput::OpenFailureMessage() const {
  return _("Orvane was unable to initialize the serial port for the PST Response Pad.");
}

void OVSdkPSTInput::ResetLineState() {
  ms_PrevByte = ms_CurrentByte = 0;
  ms_Pending.clear();
  ms_LastResponse.ResetToDiscreteKeyDefaults();
}

InputDetectedFunction OVSdkPSTInput::GetIsInputDetectedFunctionPtr() const {
  // Copied into a static because the poll function has no object of its own; a later change of the
  // setting takes effect when this pointer is fetched again.
  ms_bStaticIgnoreKeyReleases = GetSettings()->GetKeySettings().m_IgnoreReleases;
  return &IsResponseBoxInputFound;
}

bool OVSdkPSTInput::IsResponseBoxInputFound(RAII_InputDetectionForCyclingOverAllDevices* detection) {
  if (!ms_Self || !ms_SerialPort.IsOpen()) return false;
  ReadInto(ms_SerialPort, ms_Pending, 128);
  if (DeviceIsGone(ms_SerialPort, ms_Self->DeviceName())) return false;
  for (;;) {
    // The next byte is taken only when both states agree. Otherwise a byte that changes several
    // lines would be overwritten before all of them were reported.
    if (ms_CurrentByte == ms_PrevByte) {
      if (ms_Pending.empty()) return false;
      ms_CurrentByte = ms_Pending.front().first;
      ms_CurrentByteTime = ms_Pending.front().second;
      ms_Pending.pop_front();
      continue;
    }
    const unsigned changed = unsigned(ms_PrevByte ^ ms_CurrentByte);
    const int line = GetBitNumber(changed);
    const unsigned char bit = static_cast<unsigned char>(1u << line);
    const bool released = (ms_PrevByte & bit) != 0;
    ms_PrevByte ^= bit;  // this line is reported (or ignored) now; the others stay pending
    if (released && ms_bStaticIgnoreKeyReleases) continue;
    ms_LastResponse.SetInputPlugInID(kPlugInID);
    ms_LastResponse.SetKeyCode(uint16_t(line));
    ms_LastResponse.SetRespType(released ? ResponseType::kRelease : ResponseType::kPress);
    ms_LastResponse.SetEventTimeExact(ms_CurrentByteTime);  // when the byte came, not when it is taken
    SetResponseIDForLastResponse(ms_LastResponse,
                                 detection ? detection->GetDRE() : boost::shared_ptr<Interface_DREForPlugins>());
    // The line was already flipped in ms_PrevByte, so an undefined response is used up here and
    // the loop goes on to the next change.
    if (ms_Self->GetSettings()->GetKeySettings().m_OnlyDefinedResponses &&
        !ms_Self->CheckIfResponseIsDefined(ms_LastResponse))
      continue;
    return true;
  }
}

boost::shared_ptr<OVSdkBaseResponse> OVSdkPSTInput::OnGetCompleteResponse(int& time,
                                                                          boost::shared_ptr<Interface_DREForPlugins>) {
  // This is the time of the call; the moment the byte came is inside the response. The clone lets
  // the next poll overwrite ms_LastResponse.
  time = Orvane::OVTimer::GetTimer()->GetElapsedTime();
  return boost::shared_ptr<OVSdkBaseResponse>(ms_LastResponse.Clone());
}

int OVSdkPSTInput::CreateDefaultResponses(AddResponseFunction add) {
  // The position in the list is the key code: the left button is 0, "Button 2" to "Button 5" are 1
  // to 4, and the voice key is 5.
  std::vector<wxString> names{_("Button 1 (left)")};
  for (int code = 1; code <= 4; ++code) names.push_back(wxString::Format(_("Button %d"), code + 1));
  names.push_back(_("Voice Key"));
  return AddDefaultResponses(add, names);
}

bool OVSdkPSTInput::TakeLinesAsReported() {
  // The number of reads is limited so that a box that keeps sending cannot hold the caller here.
  for (int n = 0; n < kMaxDrainReads && ReadInto(ms_SerialPort, ms_Pending, 128) > 0; ++n) {
  }
  // Only the last state counts. With nothing read, ms_CurrentByte stays, and levelling ms_PrevByte
  // still drops a change not yet reported.
  if (!ms_Pending.empty()) ms_CurrentByte = ms_Pending.back().first;
  ms_Pending.clear();
  ms_PrevByte = ms_CurrentByte;
  return !(ms_Self && DeviceIsGone(ms_SerialPort, ms_Self->DeviceName()));
}

// Each check drains the port first, so releases seen while waiting count as reported and do not
// turn up later as responses.
bool OVSdkPSTInput::WaitForAllKeysToBeReleased(RAII_InputDetectionForCyclingOverAllDevices*) {
  // A box that is gone holds no line down any more.
  return WaitUntilReleased([] { return TakeLinesAsReported() && ms_CurrentByte != 0; });
}

// Changes up to now belong to the time before the event: a line held across stays down, and
// only its release can answer the event.
void OVSdkPSTInput::OnFlushInput() {
  if (ms_SerialPort.IsOpen()) TakeLinesAsReported();
}

}  // namespace OrvaneSDK
