#pragma once
// Questions in an unattended session, where nobody is there to answer them.
#include <wx/modalhook.h>

namespace Orvane {

// Once registered, every modal dialog is cancelled before it opens, and named in an error line,
// so that a run goes on to a non-zero status instead of waiting for ever.
class UnattendedQuestions : public wxModalDialogHook {
 protected:
  int Enter(wxDialog* dialog) override;
  void Exit(wxDialog*) override {}
};

}  // namespace Orvane
