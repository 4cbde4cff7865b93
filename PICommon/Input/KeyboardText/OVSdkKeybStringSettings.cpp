#include "OVSdkKeybStringSettings.h"

#include "OrvaneSDK/OVSdkStringInput.h"

#include <wx/datstrm.h>
#include <wx/intl.h>
#include <wx/log.h>

namespace OrvaneSDK {

OVSdkKeybStringSettings::OVSdkKeybStringSettings() : m_strButtonLabel(_("Next >")) {
  m_KeySettings.m_IgnoreReleases = true;
}

bool OVSdkKeybStringSettings::OnSaveToFile(wxDataOutputStream& out) {
  m_KeySettings.OnSaveToFile(out);
  out.Write8(m_bReservedFlag ? 1 : 0);
  for (int v : {m_rectBox.x, m_rectBox.y, m_rectBox.width, m_rectBox.height, m_nFontSize, int(m_eBorderType)})
    out.Write32(static_cast<wxUint32>(v));
  out.Write8(m_bMultiLine ? 1 : 0);
  out.Write8(m_bLimitChars ? 1 : 0);
  out.Write32(static_cast<wxUint32>(m_nCharLimit));
  out.Write32(static_cast<wxUint32>(m_nTimeoutSeconds));
  out.Write8(m_bDoneOnCharLimit ? 1 : 0);
  out.Write8(m_bDoneOnTimeout ? 1 : 0);
  out.Write8(m_bDoneOnClick ? 1 : 0);
  out.WriteString(m_strButtonLabel);
  out.Write32(0);  // reserved
  out.Write32(m_nReturnKeyAction);
  return true;
}

bool OVSdkKeybStringSettings::OnLoadFromFile(PlugInSettingsStreamingHelper* helper) {
  // A stored form without the border type and the Return action means no border and Return
  // completes, whatever this object held.
  int border = 0;
  unsigned returnAction = 0;
  // A damaged stream is reported, not taken for settings: the host then refuses the experiment.
  const bool ok = PluginFlexibility::LoadCorrectDataAmountFor_OVSdkKeybStringSettings(
      helper, m_KeySettings, m_bReservedFlag, m_rectBox, m_nFontSize, border, m_bMultiLine, m_bLimitChars, m_nCharLimit,
      m_nTimeoutSeconds, m_bDoneOnCharLimit, m_bDoneOnTimeout, m_bDoneOnClick, m_strButtonLabel, returnAction);
  if (!ok) return false;
  m_eBorderType = static_cast<OVSdkBorderType>(border);
  m_nReturnKeyAction = returnAction;
  return true;
}

void OVSdkKeybStringSettings::EmitErrorIfCharLimitSettingsAreConflicting() const {
  if (m_bDoneOnCharLimit && !m_bLimitChars) {
    wxLogError(wxT("String input is set to end after reaching the character limit, but no such limit was configured."));
    return;
  }
  if (m_bLimitChars && m_nCharLimit < 1)
    wxLogError(
        wxT("String input it set to end after reaching the character limit, but an invalid limit of %d was found."),
        m_nCharLimit);
}

}  // namespace OrvaneSDK
