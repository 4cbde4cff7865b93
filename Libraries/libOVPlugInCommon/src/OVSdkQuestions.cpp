#include "OrvaneSDK/OVSdkQuestions.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

#include <atomic>

namespace OrvaneSDK {

namespace {
std::atomic<bool> g_Unattended{false};
boost::function<bool(const wxString&)>& Answerer() {
  static boost::function<bool(const wxString&)> answerer;
  return answerer;
}
}  // namespace

void OVSdkQuestions::SetUnattended(bool unattended) { g_Unattended = unattended; }
bool OVSdkQuestions::IsUnattended() { return g_Unattended; }
void OVSdkQuestions::SetAnswerer(boost::function<bool(const wxString&)> answerer) { Answerer() = answerer; }

bool OVSdkQuestions::AskYesNo(const wxString& question, wxWindow* parent) {
  if (g_Unattended) {
    wxLogWarning("Answered No without asking, as nobody can answer during an unattended run: %s", question);
    return false;
  }
  if (Answerer()) return Answerer()(question);
  // A program without a display (no GUI application) cannot show the question, and what needed
  // the answer cannot be done: it is said as an error, never a crash.
  if (!wxTheApp || !wxTheApp->IsGUI()) {
    wxLogError("Answered No without asking, as this program has no display to ask on: %s", question);
    return false;
  }
  return wxMessageBox(question, "Orvane", wxYES_NO | wxICON_QUESTION, parent) == wxYES;
}

}  // namespace OrvaneSDK
