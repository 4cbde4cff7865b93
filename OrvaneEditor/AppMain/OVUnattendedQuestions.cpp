/*
 * Describes a modal dialog that is about to open, logs that description as an error and answers
 * wxID_CANCEL, which ShowModal then returns without showing the dialog.
 */
#include "OVUnattendedQuestions.h"

#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

namespace Orvane {

int UnattendedQuestions::Enter(wxDialog* dialog) {
  wxString question = dialog->GetTitle();
  if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) question += ": " + box->GetMessage();
  // A file or folder chooser keeps its title as its message.
  if (auto* files = dynamic_cast<wxFileDialogBase*>(dialog)) question = files->GetMessage();
  if (auto* folders = dynamic_cast<wxDirDialogBase*>(dialog)) question = folders->GetMessage();
  // Keeps the logged question on one line: "Save" with "Keep\nit?" becomes "Save: Keep it?".
  question.Replace("\n", " ");
  wxLogError(_("Nobody can answer in an unattended run (-q), so this question was cancelled: \"%s\"."),
             question.Strip(wxString::both));
  return wxID_CANCEL;
}

}  // namespace Orvane
