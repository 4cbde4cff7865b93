// Running the event editor modally in window tests as the launcher does.
#pragma once

#include "ControlEvents.h"
#include "OVEditEventDlg.h"
#include "Screenshot.h"
#include <functional>

namespace ovtest {

// Runs an editor modally on `experiment` and acts once it is up; answers how it ended.
inline int RunEventEditor(wxWindow* parent, Orvane::OVExperiment& experiment, wxWindow* list, bool create,
                          bool keepAdding, const std::function<void(Orvane::OVEditEventDlg&)>& act) {
  auto* dialog = new Orvane::OVEditEventDlg(parent, &experiment, list, create, keepAdding);
  dialog->InitDialog();
  dialog->CallAfter([dialog, act] {
    PumpUntil([&] { return dialog->IsShownOnScreen(); }, 2000);
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    act(*dialog);
    if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
  });
  const int result = dialog->ShowModal();
  dialog->Destroy();
  return result;
}

}  // namespace ovtest
