// Answering the editor's deletion question as a user does.
#pragma once

#include "ControlEvents.h"
#include "Screenshot.h"
#include "WhenModal.h"

#include <wx/generic/msgdlgg.h>

namespace ovtest {

// The next question box is answered by a click on its button labelled `answer` (no such button:
// it is closed as by Cancel); its text goes to `asked`, which must live until it is answered.
inline void AnswerDeletionQuestion(const wxString& answer, wxString& asked) {
  WhenModal<wxGenericMessageDialog>([&asked, answer](wxGenericMessageDialog* box) {
    asked = box->GetMessage();
    wxButton* button = ButtonLabelled(box, answer);
    if (!button) return box->EndModal(wxID_CANCEL);
    ClickOn(button);
  });
}

}  // namespace ovtest
