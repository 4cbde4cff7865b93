#include "DeletionQuestion.h"

#include <wx/generic/msgdlgg.h>
#include <wx/intl.h>
#include <wx/toplevel.h>

#include "OVCore/OVDeletionMgr.h"

namespace Orvane {

// The generic box: its buttons are ordinary controls, so Cancel can be the default one.
bool AskBeforeRemovingWhatIsUsed(wxWindow* parent, const wxString& question) {
  wxGenericMessageDialog box(parent ? wxGetTopLevelParent(parent) : nullptr, question, "Orvane",
                             wxOK | wxCANCEL | wxCANCEL_DEFAULT | wxICON_WARNING);
  box.SetOKCancelLabels(_("Continue"), _("Cancel"));
  return box.ShowModal() == wxID_OK;
}

void InstallDeletionQuestion() { OVDeletionMgr::SetConfirmer(&AskBeforeRemovingWhatIsUsed); }

}  // namespace Orvane
