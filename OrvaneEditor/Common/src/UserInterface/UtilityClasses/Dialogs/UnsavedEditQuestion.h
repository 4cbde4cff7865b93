#pragma once
// An editor's changes are not lost to its window's close box or to quitting: a changed editor
// asks as a changed experiment does ("Do you want to save changes to ...?"); Yes does what its OK
// does, No what its Cancel does, Cancel keeps it open. Ctrl+Q in the editor asks the same, then
// quits the program once the editor has ended (each changed experiment is then asked about). Changes are what differs in the editor's controls
// from the element as it was loaded into them.
#include <wx/string.h>

#include <functional>
#include <map>

class wxCloseEvent;
class wxDialog;
class wxKeyEvent;
class wxShowEvent;
class wxWindow;

namespace Tavrel {

// Each control's value as text, by control (the editable ones a user changes an element with).
std::map<wxWindow*, wxString> ControlValues(wxWindow* top);

class UnsavedEditQuestion {
 public:
  // `name` gives what the question names (the element).
  void Attach(wxDialog* dialog, std::function<wxString()> name);
  // The controls as they are now hold the element unchanged (called after an element was loaded).
  void TakeBaseline();
  // Controls made after the element was loaded (a page made when it is first shown) hold the
  // element as made: their values join the baseline.
  void TakeBaselineOf(wxWindow* part);
  bool HasChanges() const;
  // Asks when there are changes and ends the editor as answered; false while it stays open.
  bool EndAsked();

 private:
  void OnClose(wxCloseEvent& event);
  void OnCharHook(wxKeyEvent& event);
  void OnShow(wxShowEvent& event);
  bool Commit();
  bool Discard();
  bool PressButton(int id);

  wxDialog* m_dialog = nullptr;
  std::function<wxString()> m_name;
  std::map<wxWindow*, wxString> m_baseline;
  int m_baselines = 0;
};

// Sends the quit command to the main window once the modal loop running now has ended, when that
// leaves the program in its main loop.
void QuitWhenModalLoopEnded();

}  // namespace Tavrel
