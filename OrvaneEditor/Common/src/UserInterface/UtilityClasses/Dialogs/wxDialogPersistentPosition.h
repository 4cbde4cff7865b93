#pragma once
// Dialog base that reappears where the user last left it. The outer rectangle is kept in the
// global configuration under "/<persistence name>/" as window_x, window_y, window_width and
// window_height; it is read when the dialog shows and written when it hides, each only when the
// rectangle lies wholly inside the main display's client area. A remembered place that is not
// over the dialog's parent window gives way to centring on that window.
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
  void KeepOverTheWindowInUse();
};

}  // namespace Orvane
