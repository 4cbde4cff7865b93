#include "UnsavedEditQuestion.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

namespace Tavrel {
namespace {

wxString ListValue(wxListBox* list) {
  wxString value;
  auto* checks = wxDynamicCast(list, wxCheckListBox);
  for (unsigned i = 0; i < list->GetCount(); ++i)
    value << list->GetString(i) << (checks && checks->IsChecked(i) ? "\t+\n" : "\n");
  return value;
}

wxString ListValue(wxListCtrl* list) {
  wxString value;
  for (long i = 0; i < list->GetItemCount(); ++i) value << list->GetItemText(i) << "\n";
  return value;
}

wxString GridValue(wxGrid* grid) {
  wxString value;
  for (int r = 0; r < grid->GetNumberRows(); ++r) {
    for (int c = 0; c < grid->GetNumberCols(); ++c) value << grid->GetCellValue(r, c) << "\t";
    value << "\n";
  }
  return value;
}

// The control's value as text; false for a window that holds no value a user edits.
bool ValueOf(wxWindow* w, wxString& value) {
  if (auto* text = wxDynamicCast(w, wxTextCtrl)) {
    if (!text->IsEditable()) return false;
    value = text->GetValue();
  } else if (auto* combo = wxDynamicCast(w, wxComboBox)) {
    value = combo->GetValue();
  } else if (auto* choice = wxDynamicCast(w, wxChoice)) {
    value = wxString::Format("%d", choice->GetSelection());
  } else if (auto* check = wxDynamicCast(w, wxCheckBox)) {
    value = wxString::Format("%d", int(check->Get3StateValue()));
  } else if (auto* radio = wxDynamicCast(w, wxRadioButton)) {
    value = radio->GetValue() ? "1" : "0";
  } else if (auto* spin = wxDynamicCast(w, wxSpinCtrl)) {
    value = wxString::Format("%d", spin->GetValue());
  } else if (auto* spinDouble = wxDynamicCast(w, wxSpinCtrlDouble)) {
    value = wxString::Format("%.17g", spinDouble->GetValue());
  } else if (auto* slider = wxDynamicCast(w, wxSlider)) {
    value = wxString::Format("%d", slider->GetValue());
  } else if (auto* list = wxDynamicCast(w, wxListBox)) {
    value = ListValue(list);
  } else if (auto* listCtrl = wxDynamicCast(w, wxListCtrl)) {
    value = ListValue(listCtrl);
  } else if (auto* grid = wxDynamicCast(w, wxGrid)) {
    value = GridValue(grid);
  } else {
    return false;
  }
  return true;
}

void CollectValues(wxWindow* w, std::map<wxWindow*, wxString>& values) {
  for (wxWindow* child : w->GetChildren()) {
    if (child->IsTopLevel()) continue;
    wxString value;
    if (ValueOf(child, value)) values[child] = value;
    CollectValues(child, values);
  }
}

// Quits through the main window's exit command at the first idle time after the editor's modal
// loop has ended, so that no editor's launcher is still on the stack while the windows go. An
// editor opened from another dialog leaves that dialog open and the program running.
class QuitAfterModalLoop : public wxEvtHandler {
 public:
  QuitAfterModalLoop() : m_editorLoop(wxEventLoopBase::GetActive()) {
    wxTheApp->Bind(wxEVT_IDLE, &QuitAfterModalLoop::OnIdle, this);
  }
  static bool& Pending() {
    static bool pending = false;
    return pending;
  }

 private:
  void OnIdle(wxIdleEvent& event) {
    event.Skip();
    wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (active == m_editorLoop) return;
    wxTheApp->Unbind(wxEVT_IDLE, &QuitAfterModalLoop::OnIdle, this);
    Pending() = false;
    wxWindow* top = wxTheApp->GetTopWindow();
    if (top && active == wxTheApp->GetMainLoop())
      top->GetEventHandler()->QueueEvent(new wxCommandEvent(wxEVT_MENU, wxID_EXIT));
    wxTheApp->CallAfter([this] { delete this; });
  }
  wxEventLoopBase* m_editorLoop;
};

}  // namespace

std::map<wxWindow*, wxString> ControlValues(wxWindow* top) {
  std::map<wxWindow*, wxString> values;
  if (top) CollectValues(top, values);
  return values;
}

void UnsavedEditQuestion::Attach(wxDialog* dialog, std::function<wxString()> name) {
  m_dialog = dialog;
  m_name = std::move(name);
  dialog->Bind(wxEVT_CLOSE_WINDOW, &UnsavedEditQuestion::OnClose, this);
  dialog->Bind(wxEVT_CHAR_HOOK, &UnsavedEditQuestion::OnCharHook, this);
  dialog->Bind(wxEVT_SHOW, &UnsavedEditQuestion::OnShow, this);
}

void UnsavedEditQuestion::TakeBaseline() {
  m_baseline = ControlValues(m_dialog);
  ++m_baselines;
}

void UnsavedEditQuestion::TakeBaselineOf(wxWindow* part) {
  for (const auto& [control, value] : ControlValues(part)) m_baseline[control] = value;
}

// Only controls there were when the element was loaded count: a page built later starts with
// the element's values.
bool UnsavedEditQuestion::HasChanges() const {
  for (const auto& [control, value] : ControlValues(m_dialog))
    if (const auto loaded = m_baseline.find(control); loaded != m_baseline.end() && loaded->second != value)
      return true;
  return false;
}

bool UnsavedEditQuestion::EndAsked() {
  if (!HasChanges()) return Discard();
  wxString name = m_name ? m_name() : wxString();
  if (name.empty()) name = m_dialog->GetTitle();
  const int answer = wxMessageBox(wxString::Format(_("Do you want to save changes to %s?"), name),
                                  wxTheApp->GetAppDisplayName(), wxYES_NO | wxCANCEL | wxICON_QUESTION | wxCENTRE,
                                  m_dialog);
  if (answer == wxYES) return Commit();
  if (answer == wxNO) return Discard();
  return false;
}

void UnsavedEditQuestion::OnClose(wxCloseEvent& event) {
  if (!event.CanVeto() || !m_dialog->IsModal()) {
    event.Skip();
    return;
  }
  if (!EndAsked()) event.Veto();
}

void UnsavedEditQuestion::OnCharHook(wxKeyEvent& event) {
  if (event.GetKeyCode() != 'Q' || event.GetModifiers() != wxMOD_CONTROL || !m_dialog->IsModal()) {
    event.Skip();
    return;
  }
  if (EndAsked()) QuitWhenModalLoopEnded();
}

void UnsavedEditQuestion::OnShow(wxShowEvent& event) {
  event.Skip();
  if (event.IsShown()) TakeBaseline();
}

// What OK does; an OK that is not offered (no name yet, rule edits not applied) or that refuses
// leaves the editor open with its changes.
bool UnsavedEditQuestion::Commit() {
  const int loaded = m_baselines;
  if (!PressButton(wxID_OK)) return false;
  if (!m_dialog->IsModal()) return true;
  // An editor that keeps adding took the element and loaded a fresh one: it ends as "Done" does.
  return m_baselines != loaded && Discard();
}

bool UnsavedEditQuestion::Discard() {
  if (!PressButton(wxID_CANCEL) && m_dialog->IsModal()) m_dialog->EndModal(wxID_CANCEL);
  return !m_dialog->IsModal();
}

bool UnsavedEditQuestion::PressButton(int id) {
  auto* button = wxDynamicCast(m_dialog->FindWindow(id), wxButton);
  if (!button || !button->IsEnabled()) return false;
  wxCommandEvent click(wxEVT_BUTTON, id);
  click.SetEventObject(button);
  button->GetEventHandler()->ProcessEvent(click);
  return true;
}

void QuitWhenModalLoopEnded() {
  if (QuitAfterModalLoop::Pending()) return;
  QuitAfterModalLoop::Pending() = true;
  new QuitAfterModalLoop;
}

}  // namespace Tavrel
