/*
 * Carries an error's phase, text and number as an exception, with GetDisplayText composing the
 * message for both m_What and the log.
 */
#include "OrvaneSDK/OVException.h"

#include <wx/log.h>

namespace OrvaneSDK {

// GetDisplayText reads the phase, text and number, so the class must declare these before m_What:
// members are initialised in declaration order.
OVException::OVException(When phase, const wxString& text, int number)
    : m_Phase(phase), m_Text(text), m_Number(number), m_What(GetDisplayText().utf8_str().data()) {}

OVException::OVException(const wxString& text) : OVException(kGeneral, text, 0) {}

OVException::~OVException() = default;

void OVException::Throw(When phase, const wxString& text, int number) { throw OVException(phase, text, number); }

wxString OVException::GetDisplayText() const {
  wxString s;
  switch (m_Phase) {
    case kLoadingSettings:
      s = "An error occurred while loading settings:\n";
      break;
    case kStartingTrial:
      s = "An error occurred while starting a trial:\n";
      break;
    default:
      break;
  }
  s += m_Text;
  // Text "No port" with number 5 gives "No port", a blank line and "(Error number 5)"; 0 adds
  // nothing.
  if (m_Number != 0) s += wxString::Format("\n\n(Error number %d)", m_Number);
  return s;
}

void OVException::DisplayErrorMessage() const { wxLogError("%s", GetDisplayText()); }

}  // namespace OrvaneSDK
