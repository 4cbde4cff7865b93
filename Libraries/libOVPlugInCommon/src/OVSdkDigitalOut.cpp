/*
 * Holds the settings of a digital output event and copies, describes, loads and saves them. The
 * port is kept as a model ID and a port ID, and FindPort looks it up through the device on each
 * call, so no port pointer is stored. Loading and saving use one fixed order of nine integers
 * after the base event's data, and the two lists must change together.
 */
#include "OrvaneSDK/OVSdkDigitalOut.h"
#include "OrvaneSDK/OVStoredChoice.h"

#include "OrvaneSDK/OVHwDevice.h"
#include "StreamHelpers.h"

#include <wx/intl.h>

namespace OrvaneSDK {

namespace {
constexpr int kLayout = 1;
}

OVSdkDigitalOutObject::OVSdkDigitalOutObject() : OVSdkEventInstance(kPlugInID) {
  m_RequiredHwPlugInID = kKvdDevicePlugInID;
}

OVSdkDigitalOutObject::OVSdkDigitalOutObject(const OVSdkDigitalOutObject& other) = default;
OVSdkDigitalOutObject::~OVSdkDigitalOutObject() = default;

// Assignment through the base type copies everything when the other object is a digital output
// event too; from another kind of event only the base part is taken.
OVSdkEventInstance& OVSdkDigitalOutObject::operator=(const OVSdkEventInstance& other) {
  if (auto* o = dynamic_cast<const OVSdkDigitalOutObject*>(&other)) return *this = *o;
  return OVSdkEventInstance::operator=(other);
}

OVSdkDigitalOutObject& OVSdkDigitalOutObject::operator=(const OVSdkDigitalOutObject& other) {
  if (this == &other) return *this;
  OVSdkEventInstance::operator=(other);
  m_ModelID = other.m_ModelID;
  m_Port = other.m_Port;
  m_Action = other.m_Action;
  m_Value = other.m_Value;
  m_RemainingLines = other.m_RemainingLines;
  m_PulseDuration = other.m_PulseDuration;
  m_PulseInterval = other.m_PulseInterval;
  m_RepeatCount = other.m_RepeatCount;
  m_pDevice = other.m_pDevice;
  return *this;
}

// Takes decimal digits only, so a sign or a space is refused and m_Value keeps its old number.
// Empty text passes and sets 0.
bool OVSdkDigitalOutObject::OnSetValueText(const wxString& text) {
  unsigned long long value = 0;
  for (wxUniChar c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + unsigned(c.GetValue() - '0');
    // Testing after each digit keeps the 64-bit sum from overflowing on long text. 4294967295 is
    // taken, 4294967296 is refused.
    if (value > 0xFFFFFFFFull) return false;
  }
  m_Value = wxUint32(value);
  return true;
}

wxString OVSdkDigitalOutObject::GetShortDescription() const {
  static const char* const kActions[] = {"Send pulse", "Raise lines", "Lower lines"};
  // The result indexes the table above, whose order has to follow the action constants. A number
  // that is neither raise nor lower is described as a pulse.
  const int a = m_Action == kRaiseLines || m_Action == kLowerLines ? m_Action : kSendPulse;
  return wxString::Format("%s, value %u", kActions[a], unsigned(m_Value));
}

bool OVSdkDigitalOutObject::OnLoadFromFile(ManagerAndCachingObjectsDuringStreaming* manager, int version,
                                           wxDataInputStream& in) {
  if (!OVSdkEventInstance::OnLoadFromFile(manager, version, in)) return false;
  // The values are read and checked here before a member of this class changes, though the base
  // part has been loaded by then.
  int v[9];
  for (int& x : v)
    if (!detail::ReadInt(in, x)) return false;
  // A layout this version does not know, or choices no version wrote.
  const wxString where = Orvane::StreamLimits::StoredEvent(GetEventName());
  if (!Orvane::StreamLimits::KnownChoice(v[0], {kLayout}, _("layout"), where) ||
      !Orvane::StreamLimits::KnownChoice(v[3], {kSendPulse, kRaiseLines, kLowerLines}, _("action"), where) ||
      !Orvane::StreamLimits::KnownChoice(v[5], {kRemainingOpposite, kRemainingKeep}, _("treatment of the other lines"),
                                         where))
    return false;
  m_ModelID = unsigned(v[1]);
  m_Port = v[2];
  m_Action = v[3];
  // The value passes through a signed int in the file: 4294967295 is held as -1 and the cast turns
  // it back.
  m_Value = wxUint32(v[4]);
  m_RemainingLines = v[5];
  m_PulseDuration = v[6];
  m_PulseInterval = v[7];
  m_RepeatCount = v[8];
  return true;
}

bool OVSdkDigitalOutObject::OnSaveToFile(ManagerAndCachingObjectsDuringStreaming* manager, wxDataOutputStream& out) {
  if (!OVSdkEventInstance::OnSaveToFile(manager, out)) return false;
  // The position in this list is the index in v when loading, with the layout number first.
  for (int x : {kLayout, int(m_ModelID), m_Port, m_Action, int(m_Value), m_RemainingLines, m_PulseDuration,
                m_PulseInterval, m_RepeatCount})
    out.Write32(wxUint32(x));
  return out.IsOk();
}

OVHwPort* OVSdkDigitalOutObject::FindPort() const {
  OVHwBaseModel* model = m_pDevice ? m_pDevice->GetModelPtrByID(m_ModelID) : nullptr;
  if (!model) return nullptr;
  // The search stops at the first index that gives no port.
  for (unsigned i = 0; OVHwPort* p = model->GetPortByIndex(i); ++i)
    if (p->GetID() == m_Port) return p;
  return nullptr;
}

int OVSdkDigitalOutObject::GetLineCount() const {
  OVHwPort* port = FindPort();
  // With no device, model or matching port, 8 lines are assumed.
  return port ? port->GetNumberOfLines() : 8;
}

}  // namespace OrvaneSDK
