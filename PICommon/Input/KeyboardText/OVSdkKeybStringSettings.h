#pragma once
// Settings of typed-string input: where the entry box is and how it looks, the character
// limit, what ends typing and what the Return key does.

#include "OrvaneSDK/OVSdkResponse.h"
#include "OrvaneSDK/OVSdkSettings.h"

#include <wx/gdicmn.h>

namespace OrvaneSDK {

class OV_SDK_API OVSdkKeybStringSettings : public Interface_PlugInSettings {
 public:
  enum OVSdkBorderType { kNoBorder = 0, kLineBelow = 1, kLineAround = 2 };
  enum { kReturnCompletes = 0, kReturnDoesNothing = 1, kReturnTypesNewline = 2 };

  OVSdkKeybStringSettings();
  bool OnLoadFromFile(PlugInSettingsStreamingHelper* helper) override;
  bool OnSaveToFile(wxDataOutputStream& out) override;
  // Logs limit settings that contradict each other; changes nothing.
  void EmitErrorIfCharLimitSettingsAreConflicting() const;

  OVSdkDiscreteKeySettings m_KeySettings;
  bool m_bReservedFlag = true;
  wxRect m_rectBox{0, -200, 200, 50};  // user space of the active presenter (centre offset)
  int m_nFontSize = 0;                 // points; 0 stands for 12
  OVSdkBorderType m_eBorderType = kLineAround;
  bool m_bMultiLine = false;
  bool m_bLimitChars = false;
  int m_nCharLimit = -1;
  int m_nTimeoutSeconds = 3;
  bool m_bDoneOnCharLimit = false;
  bool m_bDoneOnTimeout = true;
  bool m_bDoneOnClick = false;
  wxString m_strButtonLabel;
  unsigned m_nReturnKeyAction = kReturnCompletes;
};

}  // namespace OrvaneSDK
