#pragma once
// Yes/no questions that plug-ins put to the user. In unattended runs, and in a program without a
// display, nobody can answer: the answer is No and the question goes to the log with the reason
// (an error where there is no display).
#include "OrvaneSDK/OVSdkExport.h"

#include <boost/function.hpp>
#include <wx/string.h>

class wxWindow;

namespace OrvaneSDK {

class OV_SDK_API OVSdkQuestions {
 public:
  // Set by the host for runs started with nobody at the screen (-q).
  static void SetUnattended(bool unattended);
  static bool IsUnattended();
  // Asks `question` (caption "Orvane", Yes/No, question icon); true for Yes.
  static bool AskYesNo(const wxString& question, wxWindow* parent = nullptr);
  // Replaces the message box (tests); an empty function restores it.
  static void SetAnswerer(boost::function<bool(const wxString&)> answerer);
};

}  // namespace OrvaneSDK
