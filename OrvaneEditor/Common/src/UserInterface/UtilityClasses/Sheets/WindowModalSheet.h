#pragma once
// Window-modal sheets that never block. wxGTK's own ShowWindowModal runs a nested modal loop, so
// sheets here are shown modeless while their parent's top-level window is disabled; when the
// sheet hides, the parent is enabled again and wxEVT_WINDOW_MODAL_DIALOG_CLOSED is sent under
// the sheet's id, first to the sheet and then to its parent. A closed sheet stays a hidden
// child of its parent.
#include <wx/dialog.h>
#include <wx/nonownedwnd.h>

#include <optional>

namespace Tavrel {

// Shows any dialog as a non-blocking sheet on its parent's top-level window and returns at once.
// Pressing the affirmative or escape button, or closing the window, sets the return code that
// the closed event carries. Showing an already open sheet only raises it.
void ShowNonBlockingSheet(wxDialog* dialog);

// Ends a dialog from its own OK or Cancel handler: EndModal when it runs modally, otherwise the
// return code is set and the dialog hides, which closes a sheet and reports the code.
void EndSheetOrModal(wxDialog* dialog, int code);

// True while the dialog is up as a sheet.
bool IsOpenAsSheet(const wxDialog* dialog);

// Base for dialogs whose ShowWindowModal must not block; use as the C++ base in place of
// wxDialog (the class information may still name wxDialog as the base).
template <class Base = wxDialog>
class NonBlockingSheetT : public Base {
 public:
  using Base::Base;
  void ShowWindowModal() override { ShowNonBlockingSheet(this); }
};

// True when no sheet is attached to the window (a null window has none).
bool WindowHasVacancyForNewModalSheet(const wxNonOwnedWindow* window);
// True once the window manager has mapped the window, so that its place on the screen is known:
// a sheet shown on a window not yet placed comes up where the window was before, and then jumps.
bool WindowIsMapped(const wxWindow* window);

// Hides a dialog that runs modally without ending its modal loop (a run preview takes the
// screen meanwhile); the destructor shows it again in front and gives it the focus.
class RAII_TemporaryHidingForOpenModalDialog {
 public:
  explicit RAII_TemporaryHidingForOpenModalDialog(wxDialog* dialog);
  ~RAII_TemporaryHidingForOpenModalDialog();
  RAII_TemporaryHidingForOpenModalDialog(const RAII_TemporaryHidingForOpenModalDialog&) = delete;
  RAII_TemporaryHidingForOpenModalDialog& operator=(const RAII_TemporaryHidingForOpenModalDialog&) = delete;

 private:
  wxDialog* m_Dialog;
  bool m_Hidden = false;
};

// Brings the window to the front with the focus once the window manager has it on screen (a
// request made earlier, while it is still being mapped, is easily lost).
void BringToFrontWithFocus(wxTopLevelWindow* window);

// Where the window's outer frame (the window manager's decoration included) is on the screen,
// asked of the X server; none until the map notice of a window brought to the front above has
// come back (a window manager places a window only when it maps it).
std::optional<wxPoint> OuterPositionOnScreen(const wxTopLevelWindow* window);

// Makes a place asked for a top-level window before it is first shown hold. wxGTK's first showing
// realizes the window, waits for the window manager's frame sizes and only then shows it; GTK
// then maps it where it was made (the screen's corner) and forgets the place asked. A window
// realized before its first showing is shown at once, at the place asked. Call before moving.
void KeepPlaceAskedBeforeShowing(wxTopLevelWindow* window);

// A window hidden before the window manager had mapped it gets the map notice afterwards, and the
// toolkit then counts it as shown though nothing is on the screen: showing it again would do
// nothing. Call before showing a window that is reused.
void ForgetShowingThatNeverHappened(wxTopLevelWindow* window);

// Moves the window so that it is centred on the parent's screen rectangle; the size stays.
void ExecuteMacOnlyCodeToCenterOnParent(wxWindow* window, const wxWindow* parent);

// Adds the "Window" menu (Minimize, Ctrl+M; Zoom; then one item per open window) to the menu bar
// of the application's top window at index 4. Adding it a second time does nothing.
void ExecuteMacOnlyCodeToEnableWindowsMenu();
// The same menu on the menu bar of the given frame (each experiment window has its own bar).
void AddWindowMenu(wxFrame* frame);

}  // namespace Tavrel
