#pragma once
// Dialog base that reappears where and as large as the user last left it. The place of the outer
// frame and the size inside it are kept in the global configuration under "/<persistence name>/"
// as window_x, window_y, client_width and client_height; they are read when the dialog shows and
// written when it hides. The size inside the frame is what is kept because the window manager's
// frame is not known until the dialog is on the screen: an outer size would come back larger by
// the frame each time. A remembered size or place that does not fit the work area of the display
// is brought inside it, and a place that is not over the dialog's parent window gives way to
// centring on that window.
#include <wx/dialog.h>

namespace Orvane {

class wxDialogPersistentPosition : public wxDialog {
 public:
  using wxDialog::wxDialog;

  // False turns restoring and saving off for every dialog.
  static void UsePersistence(bool use);
  static bool ms_UsePersistence;

  bool Show(bool show = true) override;
  virtual wxString GetPersistenceName() const = 0;

 private:
  void RestoreGeometry();
  void SaveGeometry();
  void KeepInsideWorkArea();
  void KeepOverTheWindowInUse();
};

}  // namespace Orvane
