// Finding a dialog's controls, and what a user's click on a button, check box, choice or radio button sends, delivered
// to the control's own handler so that it reaches the dialog as a real click does.
#pragma once

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/window.h>
#include <wx/xrc/xmlres.h>

namespace ovtest {

// The control with that layout name (or window name) under `dialog`.
template <class W>
W* Get(wxWindow* dialog, const char* name) {
  auto* w = dynamic_cast<W*>(dialog->FindWindow(XRCID(name)));
  if (!w) w = dynamic_cast<W*>(wxWindow::FindWindowByName(name, dialog));
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// The button under `window` showing that label (with or without its mnemonic), or null.
inline wxButton* ButtonLabelled(wxWindow* window, const wxString& label) {
  for (wxWindow* child : window->GetChildren()) {
    if (auto* b = dynamic_cast<wxButton*>(child); b && (b->GetLabel() == label || b->GetLabelText() == label)) return b;
    if (wxButton* b = ButtonLabelled(child, label)) return b;
  }
  return nullptr;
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

inline void Pick(wxRadioButton* radio) {
  radio->SetValue(true);
  wxCommandEvent click(wxEVT_RADIOBUTTON, radio->GetId());
  click.SetEventObject(radio);
  click.SetInt(1);
  radio->GetEventHandler()->ProcessEvent(click);
}

}  // namespace ovtest
