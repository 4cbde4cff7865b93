#include "DeletionQuestion.h"

#include <algorithm>

#include <wx/display.h>
#include <wx/generic/msgdlgg.h>
#include <wx/intl.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "OVCore/OVDeletionMgr.h"

namespace Orvane {

namespace {
// The box never widens to a long line (a list of long names): each line of the question wraps at a
// width that leaves room for the icon and margins on the smallest screen the editor is used on.
class QuestionBox : public wxGenericMessageDialog {
 public:
  using wxGenericMessageDialog::wxGenericMessageDialog;

 protected:
  // Called once the question's lines are made, before the box is sized to them.
  void AddMessageDialogCheckBox(wxSizer*) override {
    const int screen = wxDisplay(static_cast<wxWindow*>(this)).GetClientArea().width;
    const int width = std::max(200, std::min(FromDIP(520), screen - FromDIP(200)));
    for (wxWindow* child : GetChildren())
      if (auto* line = wxDynamicCast(child, wxStaticText)) line->Wrap(width);
  }
};
}  // namespace

// The generic box: its buttons are ordinary controls, so Cancel can be the default one.
bool AskBeforeRemovingWhatIsUsed(wxWindow* parent, const wxString& question) {
  QuestionBox box(parent ? wxGetTopLevelParent(parent) : nullptr, question, "Orvane",
                  wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING);
  box.SetOKCancelLabels(_("Continue"), _("Cancel"));
  return box.ShowModal() == wxID_OK;
}

void InstallDeletionQuestion() { OVDeletionMgr::SetConfirmer(&AskBeforeRemovingWhatIsUsed); }

}  // namespace Orvane
