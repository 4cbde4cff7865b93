/*
 * Holds the defaults of typed-string input and moves its settings to and from a stream. Saving
 * writes untagged fields one after another, so their order and widths are the format. Loading
 * fills a copy of the object, checks the two stored choices, and replaces this object's values
 * only when everything was accepted. A separate check logs contradictory character-limit settings.
 */
#include "OVSdkKeybStringSettings.h"

#include "OrvaneSDK/OVSdkStringInput.h"
#include "OrvaneSDK/OVStoredChoice.h"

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
  // Negative values survive the unsigned cast: the default y of -200 is written as 4294967096,
  // which is -200 again when taken as a signed 32-bit number.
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
  // Read into a copy: settings refused, whether cut short or naming a choice no version wrote,
  // leave this object as it was (the host then refuses the experiment).
  OVSdkKeybStringSettings read(*this);
  if (!PluginFlexibility::LoadCorrectDataAmountFor_OVSdkKeybStringSettings(
          helper, read.m_KeySettings, read.m_bReservedFlag, read.m_rectBox, read.m_nFontSize, border, read.m_bMultiLine,
          read.m_bLimitChars, read.m_nCharLimit, read.m_nTimeoutSeconds, read.m_bDoneOnCharLimit, read.m_bDoneOnTimeout,
          read.m_bDoneOnClick, read.m_strButtonLabel, returnAction))
    return false;
  const wxString where = _("the typed-answer input settings stored in the experiment");
  // Both numbers are checked while still plain integers, so the cast below cannot give the border
  // enum a value outside its three.
  if (!Orvane::StreamLimits::KnownChoice(border, {kNoBorder, kLineBelow, kLineAround}, _("border type"), where) ||
      !Orvane::StreamLimits::KnownChoice(returnAction, {kReturnCompletes, kReturnDoesNothing, kReturnTypesNewline},
                                         _("Return key action"), where))
    return false;
  read.m_eBorderType = static_cast<OVSdkBorderType>(border);
  read.m_nReturnKeyAction = returnAction;
  *this = read;
  return true;
}

void OVSdkKeybStringSettings::EmitErrorIfCharLimitSettingsAreConflicting() const {
  // Ending at the limit needs the limit switched on. Returning here keeps the second check from
  // adding another message.
  if (m_bDoneOnCharLimit && !m_bLimitChars) {
    wxLogError(wxT("String input is set to end after reaching the character limit, but no such limit was configured."));
    return;
  }
  // The default limit of -1 is acceptable while limiting is off; once it is on, the smallest valid
  // limit is 1.
  if (m_bLimitChars && m_nCharLimit < 1)
    wxLogError(
        wxT("String input it set to end after reaching the character limit, but an invalid limit of %d was found."),
        m_nCharLimit);
}

}  // namespace OrvaneSDK
