#pragma once
// The editor of responses made on the experiment screen (mouse buttons, eye-tracker areas of
// interest), built in code. The input's response-window logic reaches it as an
// Interface_ResponseWindow (a cast of the window it is given) and shows a response in mouse or
// eye-tracker form.
#include "OVEditResponseDlg.h"
#include "OrvaneSDK/OVSdkOnScreenResp.h"

class wxChoice;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticBoxSizer;
class wxStaticText;

namespace Orvane {
class OVEditResponseDlg;
}

class GUIDialogOnScreenResponse : public Orvane::OVEditResponseDlg, public Interface_ResponseWindow {
 public:
  GUIDialogOnScreenResponse(wxWindow* parent, Orvane::OVExperiment* experiment, wxWindow* listWindow, bool isNew,
                            bool keepAdding,
                            boost::shared_ptr<OrvaneSDK::Interface_EditResponseWindowHelper> windowLogic, wxWindowID id,
                            const wxString& caption, const wxPoint& pos, const wxSize& size, long style);

  void StoreWindowWidgetStatesOntoResponseObj(OrvaneSDK::OVSdkBaseResponse& response) const override;
  void ApplyResponseValuesToWindow(const OrvaneSDK::OVSdkBaseResponse& response, bool eyeTracker) override;

  void Init();
  bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
              long style);
  void CreateControls();
  static bool ShowToolTips() { return true; }
  wxBitmap GetBitmapResource(const wxString&) { return wxNullBitmap; }
  wxIcon GetIconResource(const wxString&) { return wxNullIcon; }

  void SetupForMouse();
  void SetupForEyetracker();
  void StoreKeyOrActionOntoResponseObj(OrvaneSDK::OVSdkOnScreenResp& response) const;
  void AnySpinActionCausesRadioSelection();

  void OnSpin(wxCommandEvent& event);
  void OnChoiceResponseNameDropdown(wxCommandEvent& event);
  void OnIdle(wxIdleEvent& event);

  // The presenter's size in pixels, or the main display's when there is no presenter (or it has
  // not opened its window yet).
  static wxSize PresenterOrDisplaySize();

 private:
  bool IsSpinOrPartOfOne(const wxWindow* window) const;

  wxStaticText* m_example = nullptr;
  wxStaticBoxSizer* m_actionBox = nullptr;
  wxStaticText* m_consistsOf = nullptr;
  wxChoice* m_keyChoice = nullptr;
  wxStaticText* m_being = nullptr;
  wxChoice* m_pressRelease = nullptr;
  wxRadioButton* m_anywhere = nullptr;
  wxRadioButton* m_automatic = nullptr;
  wxRadioButton* m_specificArea = nullptr;
  wxSpinCtrl* m_x = nullptr;
  wxSpinCtrl* m_y = nullptr;
  wxSpinCtrl* m_width = nullptr;
  wxSpinCtrl* m_height = nullptr;
  wxWindow* m_lastFocus = nullptr;
  bool m_eyeTracker = false;
};
