#pragma once
// The error type of the plug-in interface: caught at command and dialog boundaries and shown
// through DisplayErrorMessage.
#include "OrvaneSDK/OVSdkExport.h"

#include <wx/string.h>

#include <exception>
#include <string>

namespace OrvaneSDK {

class OV_SDK_API OVException : public std::exception {
 public:
  enum When { kGeneral = -1, kLoadingSettings = 0, kStartingTrial = 1 };

  OVException(When phase, const wxString& text, int number = 0);
  explicit OVException(const wxString& text);
  ~OVException() override;

  [[noreturn]] static void Throw(When phase, const wxString& text, int number = 0);

  When GetPhase() const { return m_Phase; }
  const wxString& GetText() const { return m_Text; }
  int GetNumber() const { return m_Number; }
  // The text as shown to the user: what went wrong, when, and the error number.
  wxString GetDisplayText() const;
  // Shows the error to the user (the toolkit's error log; a dialog in the editor).
  void DisplayErrorMessage() const;
  const char* what() const noexcept override { return m_What.c_str(); }

 private:
  When m_Phase;
  wxString m_Text;
  int m_Number;
  std::string m_What;
};

}  // namespace OrvaneSDK
