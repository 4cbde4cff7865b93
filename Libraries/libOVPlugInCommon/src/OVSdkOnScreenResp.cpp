/*
 * Keeps an on-screen response as an action, a press or release choice, a region type and a
 * rectangle, and stores them after the base response's data. Loading checks the whole record
 * before it changes these members, and saving writes the fields in the order loading reads them.
 */
#include "OrvaneSDK/OVSdkOnScreenResp.h"
#include "OrvaneSDK/OVStoredChoice.h"

#include "StreamHelpers.h"

#include <wx/datstrm.h>
#include <wx/intl.h>

namespace OrvaneSDK {

OVSdkOnScreenResp::OVSdkOnScreenResp() { m_KeyCode = static_cast<uint16_t>(m_keyOrAction); }

void OVSdkOnScreenResp::SetBoundingRectForRegion(int x, int y, int width, int height) {
  m_Region = wxRect(x, y, width, height);
}

bool OVSdkOnScreenResp::OnLoadFromFile(int version, wxDataInputStream& in) {
  if (!OVSdkBaseResponse::OnLoadFromFile(version, in)) return false;
  int action = 0, press = 0, region = 0, x = 0, y = 0, w = 0, h = 0;
  // The order of this list is the order in the stream, the same as in OnSaveToFile.
  for (int* v : {&action, &press, &region, &x, &y, &w, &h})
    if (!detail::ReadInt(in, *v)) return false;
  const wxString where = _("a stored on-screen response");
  if (!Orvane::StreamLimits::KnownChoice(press, {1, 2}, _("press or release"), where) ||
      !Orvane::StreamLimits::KnownChoice(region, {kAnywhere, kStimulusPosition, kSpecificArea}, _("region"), where))
    return false;
  // The file holds 32 bits for the action, but the member keeps only 16.
  m_keyOrAction = static_cast<int16_t>(action);
  m_PressOrRelease = press;
  m_RegionType = region;
  m_Region = wxRect(x, y, w, h);
  return true;
}

bool OVSdkOnScreenResp::OnSaveToFile(wxDataOutputStream& out) const {
  if (!OVSdkBaseResponse::OnSaveToFile(out)) return false;
  for (int v :
       {int(m_keyOrAction), m_PressOrRelease, m_RegionType, m_Region.x, m_Region.y, m_Region.width, m_Region.height})
    out.Write32(static_cast<wxUint32>(v));
  return out.IsOk();
}

}  // namespace OrvaneSDK
