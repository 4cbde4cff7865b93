// Driving the event editor in window tests as a user would: finding its controls, pressing
// buttons, choosing entries, and running it modally as the launcher does.
#pragma once

#include "OVEditEventDlg.h"
#include "Screenshot.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/xrc/xmlres.h>

#include <functional>

namespace ovtest {

// The control with that layout name (or window name) under `dialog`.
template <class W>
W* Get(wxWindow* dialog, const char* name) {
  auto* w = dynamic_cast<W*>(dialog->FindWindow(XRCID(name)));
  if (!w) w = dynamic_cast<W*>(wxWindow::FindWindowByName(name, dialog));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

inline void Press(wxWindow* dialog, int id) {
  wxWindow* button = dialog->FindWindow(id);
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  (button ? button : dialog)->GetEventHandler()->ProcessEvent(click);
}

inline void Tick(wxCheckBox* box, bool on) {
  box->SetValue(on);
  wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
  click.SetEventObject(box);
  click.SetInt(on);
  box->GetEventHandler()->ProcessEvent(click);
}

inline void Choose(wxChoice* choice, int row) {
  choice->SetSelection(row);
  wxCommandEvent pick(wxEVT_CHOICE, choice->GetId());
  pick.SetEventObject(choice);
  pick.SetInt(row);
  choice->GetEventHandler()->ProcessEvent(pick);
}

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
