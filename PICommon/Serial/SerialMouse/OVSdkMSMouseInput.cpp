/*
 * Turns the bytes of a two-button serial mouse into discrete key presses and releases. The host
 * polls the static detection function, which reads a byte and keeps the button bits of a header
 * byte in ms_CurrentByte. NextChange compares them with ms_PrevByte, the state already reported,
 * and OnGetCompleteResponse builds the response and flips that button in ms_PrevByte. A change
 * therefore stays pending until it is completed, and two changes in one packet come out as two
 * responses. Port and button state are static because the detection function has no instance.
 */
#include "OVSdkMSMouseInput.h"

#include "OrvaneSDK/OVTimer.h"

#include <wx/intl.h>

namespace OrvaneSDK {

OVHwPhySerial OVSdkMSMouseInput::ms_SerialPort(0, wxString(), 1200, 8, 0, 0);
unsigned char OVSdkMSMouseInput::ms_CurrentByte = 0;
unsigned char OVSdkMSMouseInput::ms_PrevByte = 0;
double OVSdkMSMouseInput::ms_CurrentByteTime = -1;
bool OVSdkMSMouseInput::ms_bStaticIgnoreKeyReleases = true;
OVSdkDiscreteKeyResp OVSdkMSMouseInput::ms_LastResponse(true);

namespace {
OVSdkMSMouseInput::SettingsMgr& Mgr() {
  // Not deleted, so the manager stays valid while other static objects are destroyed at exit.
  static OVSdkMSMouseInput::SettingsMgr* mgr = new OVSdkMSMouseInput::SettingsMgr;
  return *mgr;
}
}  // namespace

OVSdkMSMouseInput::OVSdkMSMouseInput() : OVSdkSerialBoxInput(ms_SerialPort, Mgr(), kPlugInID) {}
OVSdkMSMouseInput::~OVSdkMSMouseInput() = default;

bool OVSdkMSMouseInput::GetString(int id, wxString& text) const {
  if (id == kStrDisplayName) {
    text = _("Microsoft Serial Mouse");
    return true;
  }
  return OVSdkInputPlugin::GetString(id, text);
}

void OVSdkMSMouseInput::GetShortString(wxString& text) const { text = _("Serial Mouse"); }

void OVSdkMSMouseInput::ConfigurePort(OVHwPhySerial& port, const OVSdkSerialPortSettings& settings) {
  // Only the port name comes from the settings; speed and data bits are fixed here, and these 7
  // data bits replace the 8 the static port was constructed with.
  port.m_PortName = settings.GetPortConfig().m_PortName;
  port.m_Baud = 1200;
  port.m_DataBits = 7;
}

wxString OVSdkMSMouseInput::OpenFailureMessage() const {
  return _("Orvane was unable to initialize the serial port for the Microsoft Serial Mouse.");
}

void OVSdkMSMouseInput::ResetLineState() {
  ms_PrevByte = ms_CurrentByte = 0;
  ms_LastResponse.ResetToDiscreteKeyDefaults();
}

InputDetectedFunction OVSdkMSMouseInput::GetIsInputDetectedFunctionPtr() const {
  // Copied to a static because the function returned below cannot reach the settings of an
  // instance.
  ms_bStaticIgnoreKeyReleases = GetSettings()->GetKeySettings().m_IgnoreReleases;
  return &IsSerialMouseInputFound;
}

// With releases ignored, going from 0x20 to 0x10 changes both bits: the left release is absorbed
// into ms_PrevByte, and the second pass answers the right press, 0x10.
unsigned char OVSdkMSMouseInput::NextChange() {
  for (;;) {
    const unsigned changed = unsigned(ms_PrevByte ^ ms_CurrentByte) & (kLeft | kRight);
    if (!changed) return 0;
    const unsigned char bit = (changed & kLeft) ? kLeft : kRight;
    if (!(ms_bStaticIgnoreKeyReleases && (ms_PrevByte & bit))) return bit;
    ms_PrevByte ^= bit;  // an ignored release is taken as reported
  }
}

bool OVSdkMSMouseInput::IsSerialMouseInputFound(RAII_InputDetectionForCyclingOverAllDevices*) {
  if (NextChange()) return true;  // the second of two changes in one packet
  if (!ms_SerialPort.IsOpen()) return false;
  unsigned char b = 0;
  int got = 0;
  if (ms_SerialPort.Read(&b, 1, got) != 0) {
    DeviceIsGone(ms_SerialPort, kDeviceName);
    return false;
  }
  // Movement bytes are consumed and dropped here. A header of 0x60 leaves 0x20, left button down.
  if (got != 1 || !IsHeaderByte(b)) return false;
  ms_CurrentByte = static_cast<unsigned char>(b & (kLeft | kRight));
  ms_CurrentByteTime = Orvane::OVTimer::GetTimer()->GetElapsedTimeExact();
  return NextChange() != 0;
}

boost::shared_ptr<OVSdkBaseResponse> OVSdkMSMouseInput::OnGetCompleteResponse(
    int& time, boost::shared_ptr<Interface_DREForPlugins> dre) {
  time = Orvane::OVTimer::GetTimer()->GetElapsedTime();
  const unsigned char bit = NextChange();
  if (bit) {
    ms_LastResponse.SetEventTimeExact(ms_CurrentByteTime);  // when the packet came, not when it is taken
    ms_LastResponse.SetInputPlugInID(kPlugInID);
    ms_LastResponse.SetKeyCode(bit == kLeft ? 0 : 1);
    // ms_PrevByte still holds the old state, so a set bit means the button was down and is now
    // released; the flip has to come after this.
    ms_LastResponse.SetRespType((ms_PrevByte & bit) ? ResponseType::kRelease : ResponseType::kPress);
    ms_PrevByte ^= bit;
    SetResponseIDForLastResponse(ms_LastResponse, dre);
  }
  return boost::shared_ptr<OVSdkBaseResponse>(ms_LastResponse.Clone());
}

int OVSdkMSMouseInput::CreateDefaultResponses(AddResponseFunction add) {
  return AddDefaultResponses(add, {_("Serial Mouse - Left Button"), _("Serial Mouse - Right Button")});
}

bool OVSdkMSMouseInput::TakeButtonsAsReported() {
  PendingBytes bytes;
  for (int n = 0; n < kMaxDrainReads && ms_SerialPort.IsOpen() && ReadInto(ms_SerialPort, bytes, 128) > 0; ++n) {
  }
  // Later headers overwrite earlier ones, so a click that began and ended within these bytes
  // leaves no trace.
  for (const auto& b : bytes)
    if (IsHeaderByte(b.first)) ms_CurrentByte = static_cast<unsigned char>(b.first & (kLeft | kRight));
  ms_PrevByte = ms_CurrentByte;
  return !DeviceIsGone(ms_SerialPort, kDeviceName);
}

bool OVSdkMSMouseInput::WaitForAllKeysToBeReleased(RAII_InputDetectionForCyclingOverAllDevices*) {
  // A mouse that is gone holds no button down any more.
  return WaitUntilReleased([] { return TakeButtonsAsReported() && ms_CurrentByte != 0; });
}

// Clicks up to now belong to the time before the event: a button held across stays down, and
// only its release can answer the event.
void OVSdkMSMouseInput::OnFlushInput() {
  if (ms_SerialPort.IsOpen()) TakeButtonsAsReported();
}

}  // namespace OrvaneSDK
