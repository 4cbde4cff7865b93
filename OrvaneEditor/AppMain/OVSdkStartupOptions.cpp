#include "OVSdkStartupOptions.h"

#include <wx/intl.h>

void OrvaneSDK::OVSdkStartupOptions::Create(wxCmdLineParser& parser) {
  m_parser = &parser;
  m_language = wxLocale::GetSystemLanguage();
}

void OrvaneSDK::OVSdkStartupOptions::SetValue(const StartupParam&, const wxString&, int, int) {
  // The editor keeps its own copies of the values; nothing is stored here.
}
