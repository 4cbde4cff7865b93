// Stored forms of the visual and bitmap event bases: where and how big a stimulus is and how
// it is presented belong to the event's settings and must survive saving and loading.
#include "OrvaneSDK/OVSdkEventInstance.h"
#include "OrvaneSDK/OVStoredChoice.h"

#include "StreamHelpers.h"

#include <wx/datstrm.h>
#include <wx/intl.h>

namespace OrvaneSDK {

// The base event's part comes first in the stream, then seven 32-bit values in the order
// OnSaveToFile writes them. They are read into locals and copied to the members only after the
// checks, so a failure here leaves m_Position and m_Size as they were. The version is only handed
// to the base; the layout read here does not depend on it.
bool OVSdkVisualEventInstanceBase::OnLoadFromFile(ManagerAndCachingObjectsDuringStreaming* manager, int version,
                                                  wxDataInputStream& in) {
  if (!OVSdkEventInstance::OnLoadFromFile(manager, version, in)) return false;
  OVSdkStimPosition p;
  OVSdkStimSize s;
  if (!detail::ReadInt(in, p.m_X) || !detail::ReadInt(in, p.m_Y) || !detail::ReadInt(in, p.m_XUnits) ||
      !detail::ReadInt(in, p.m_YUnits) || !detail::ReadInt(in, s.m_Mode) || !detail::ReadInt(in, s.m_Width) ||
      !detail::ReadInt(in, s.m_Height))
    return false;
  // Only the units and the size mode must be known values; coordinates, width and height are taken
  // as read, negative ones included.
  const wxString where = Orvane::StreamLimits::StoredEvent(GetEventName());
  const std::initializer_list<long long> units{OVSdkStimPosition::kPixels, OVSdkStimPosition::kPercent};
  if (!Orvane::StreamLimits::KnownChoice(p.m_XUnits, units, _("unit of the horizontal position"), where) ||
      !Orvane::StreamLimits::KnownChoice(p.m_YUnits, units, _("unit of the vertical position"), where) ||
      !Orvane::StreamLimits::KnownChoice(
          s.m_Mode, {OVSdkStimSize::kPixels, OVSdkStimSize::kPercent, OVSdkStimSize::kNatural}, _("size mode"), where))
    return false;
  m_Position = p;
  m_Size = s;
  return true;
}

bool OVSdkVisualEventInstanceBase::OnSaveToFile(ManagerAndCachingObjectsDuringStreaming* manager,
                                                wxDataOutputStream& out) {
  if (!OVSdkEventInstance::OnSaveToFile(manager, out)) return false;
  // This order is the file format and must match OnLoadFromFile. Negative values survive the
  // unsigned cast: -5 is written as 0xFFFFFFFB, and ReadInt turns it back into -5.
  for (int v : {m_Position.m_X, m_Position.m_Y, m_Position.m_XUnits, m_Position.m_YUnits, m_Size.m_Mode, m_Size.m_Width,
                m_Size.m_Height})
    out.Write32(static_cast<wxUint32>(v));
  return out.IsOk();
}

bool OVSdkBitmapObjectBase::OnLoadFromFile(ManagerAndCachingObjectsDuringStreaming* manager, int version,
                                           wxDataInputStream& in) {
  if (!OVSdkVisualEventInstanceBase::OnLoadFromFile(manager, version, in)) return false;
  // Filled completely before it replaces m_Presentation, so a stream that ends among the flags
  // changes none of them.
  OVSdkStimPresentation p;
  if (!detail::ReadBool(in, p.m_EraseBefore) || !detail::ReadBool(in, p.m_EraseAfter) ||
      !detail::ReadBool(in, p.m_MaintainAspect) || !detail::ReadBool(in, p.m_UseOffscreenBuffer))
    return false;
  m_Presentation = p;
  return true;
}

bool OVSdkBitmapObjectBase::OnSaveToFile(ManagerAndCachingObjectsDuringStreaming* manager, wxDataOutputStream& out) {
  if (!OVSdkVisualEventInstanceBase::OnSaveToFile(manager, out)) return false;
  // One byte for each flag, in the order the load reads them; loading takes a non-zero byte as
  // true.
  for (bool b : {m_Presentation.m_EraseBefore, m_Presentation.m_EraseAfter, m_Presentation.m_MaintainAspect,
                 m_Presentation.m_UseOffscreenBuffer})
    out.Write8(b ? 1 : 0);
  return out.IsOk();
}

}  // namespace OrvaneSDK
