#pragma once
// Settings of visual events, edited in a dialog of tabs that work on the event object itself:
// where the stimulus is (offset of its centre from the screen centre), how big it is, how it
// is drawn, and whether a click on it counts as a response. OK writes every tab; Cancel nothing.
#include "OrvaneSDK/OVSdkEditorPage.h"
#include "OrvaneSDK/OVSdkEventInstance.h"

#include <wx/dialog.h>
#include <wx/panel.h>

class wxCheckBox;
class wxChoice;
class wxNotebook;
class wxRadioButton;
class wxSpinCtrl;

namespace OrvaneSDK {

// "Position": the centre's offset in pixels or percent of the screen, x to the right, y up.
class OV_SDK_API OVSdkVisualObjPositionPanel : public wxPanel {
 public:
  OVSdkVisualObjPositionPanel(wxWindow* parent, OVSdkBaseEditorPageHost* host, OVSdkVisualEventInstanceBase* object,
                              wxXmlResource* resource);
  bool TransferDataFromWindow() override;
  wxSpinCtrl* GetX() const { return m_pX; }
  wxSpinCtrl* GetY() const { return m_pY; }
  wxChoice* GetXUnits() const { return m_pXUnits; }
  wxChoice* GetYUnits() const { return m_pYUnits; }

 private:
  OVSdkVisualEventInstanceBase* m_pObject;
  wxSpinCtrl* m_pX = nullptr;
  wxSpinCtrl* m_pY = nullptr;
  wxChoice* m_pXUnits = nullptr;
  wxChoice* m_pYUnits = nullptr;
};

// "Size": the stimulus's own size, a size in pixels or in percent of the screen.
class OV_SDK_API OVSdkVisualObjSizePanel : public wxPanel {
 public:
  OVSdkVisualObjSizePanel(wxWindow* parent, OVSdkBaseEditorPageHost* host, OVSdkVisualEventInstanceBase* object,
                          wxXmlResource* resource);
  bool TransferDataFromWindow() override;
  wxRadioButton* GetModeButton(int mode) const;
  wxSpinCtrl* GetWidth(int mode) const { return mode == OVSdkStimSize::kPercent ? m_pPercentW : m_pPixelW; }
  wxSpinCtrl* GetHeight(int mode) const { return mode == OVSdkStimSize::kPercent ? m_pPercentH : m_pPixelH; }

 private:
  void EnableFields();
  OVSdkVisualEventInstanceBase* m_pObject;
  wxRadioButton* m_pNatural = nullptr;
  wxRadioButton* m_pPixels = nullptr;
  wxRadioButton* m_pPercent = nullptr;
  wxSpinCtrl* m_pPixelW = nullptr;
  wxSpinCtrl* m_pPixelH = nullptr;
  wxSpinCtrl* m_pPercentW = nullptr;
  wxSpinCtrl* m_pPercentH = nullptr;
};

// "Presentation Options": erasing, aspect ratio, drawing off screen first, keeping the background.
class OV_SDK_API OVSdkBitmapObjPresentationPanel : public wxPanel {
 public:
  OVSdkBitmapObjPresentationPanel(wxWindow* parent, OVSdkBaseEditorPageHost* host, OVSdkBitmapObjectBase* object,
                                  wxXmlResource* resource);
  bool TransferDataFromWindow() override;
  // The check box of one option, by the option's place in OVSdkStimPresentation (0 to 4).
  wxCheckBox* GetOption(int index) const { return index >= 0 && index < 5 ? m_pOptions[index] : nullptr; }

 private:
  OVSdkBitmapObjectBase* m_pObject;
  wxCheckBox* m_pOptions[5] = {};
};

// "On-Screen Response Area": whether a click on the stimulus counts as one of the experiment's
// on-screen responses, kept in the editor's settings form.
class OV_SDK_API PanelForClickableStimulus : public wxPanel {
 public:
  PanelForClickableStimulus(MiscEventSettingsOrderForm* form, wxWindow* parent, wxWindowID id = wxID_ANY,
                            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                            long style = wxTAB_TRAVERSAL);
  bool TransferDataFromWindow() override;
  wxCheckBox* GetClickable() const { return m_pClickable; }
  wxChoice* GetResponses() const { return m_pResponses; }

 private:
  MiscEventSettingsOrderForm* m_pForm;
  std::vector<NameIDPair> m_Responses;
  wxCheckBox* m_pClickable = nullptr;
  wxChoice* m_pResponses = nullptr;
};

// The dialog of those tabs; events add the tabs they have.
class OV_SDK_API OVSdkVisualObjSettingsDlg : public wxDialog {
 public:
  OVSdkVisualObjSettingsDlg(wxWindow* parent, OVSdkBaseEditorPageHost* host, OVSdkVisualEventInstanceBase* object,
                            wxXmlResource* resource);
  wxNotebook* GetNotebook() const { return m_pNotebook; }
  bool TransferDataFromWindow() override;

 protected:
  OVSdkBaseEditorPageHost* m_pHost;         // not owned
  OVSdkVisualEventInstanceBase* m_pObject;  // not owned
  wxXmlResource* m_pResource;               // not owned
  wxNotebook* m_pNotebook = nullptr;
};

}  // namespace OrvaneSDK
