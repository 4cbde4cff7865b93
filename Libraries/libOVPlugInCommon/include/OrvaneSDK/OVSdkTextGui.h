#pragma once
// Editor pieces of text events: the text control that shows the event's font, the settings
// pages loaded from dialog resources, and the text settings dialog with its notebook of pages.
#include "OrvaneSDK/OVSdkEditorPage.h"
#include "OrvaneSDK/OVSdkTextObject.h"

#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

class wxNotebook;
class wxSpinCtrl;
class wxColourPickerCtrl;

namespace OrvaneSDK {

// The multi-line text of an event, shown in the event's own font and colour; the experiment's
// variables are offered through the provider the page hands it.
class OV_SDK_API OVSdkTextCtrlWithVars : public wxTextCtrl {
 public:
  OVSdkTextCtrlWithVars(wxWindow* parent, wxWindowID id, const wxString& value = wxString(),
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                        long style = wxTE_MULTILINE | wxTE_RICH2);
  void SetVarValueProvider(OVSdkVarValueProviderBase* provider) { m_pProvider = provider; }
  OVSdkVarValueProviderBase* GetVarValueProvider() const { return m_pProvider; }
  // Takes the font and colour of the event's text (nothing without an event).
  void AdjustTextAppearanceOnControl(const OVSdkTextObject* event);

 private:
  OVSdkVarValueProviderBase* m_pProvider = nullptr;  // not owned
};

// A settings page whose controls come from a panel layout of the dialog resources, found by
// name; it keeps the event it edits.
class OV_SDK_API OVSdkVisualObjPropPanelBase : public wxPanel {
 public:
  OVSdkVisualObjPropPanelBase(wxWindow* parent, wxXmlResource* resource, const wxString& layout,
                              OVSdkTextObject* event);
  bool IsLoaded() const { return m_Loaded; }
  // The control of the layout with that resource name (null when there is none).
  template <class T>
  T* Control(const char* name) const {
    return dynamic_cast<T*>(FindWindow(wxXmlResource::GetXRCID(name)));
  }

 protected:
  OVSdkTextObject* m_pEvent;  // not owned
  bool m_Loaded = false;
};

// The settings of a text event: a notebook whose first page places the text (position offset
// from the screen centre, and colour); events add their own pages after it. OK writes every
// page into the event.
class OV_SDK_API OVSdkTextSettingsDlg : public wxDialog {
 public:
  OVSdkTextSettingsDlg(MiscEventSettingsOrderForm* form, wxWindow* parent, OVSdkBaseEditorPageHost* host,
                       OVSdkTextObject* event, wxXmlResource* resource);
  wxNotebook* GetNotebook() const { return m_pNotebook; }
  bool TransferDataFromWindow() override;

 protected:
  MiscEventSettingsOrderForm* m_pForm;  // not owned
  OVSdkBaseEditorPageHost* m_pHost;     // not owned
  OVSdkTextObject* m_pText;             // not owned
  wxXmlResource* m_pResource;           // not owned
  wxNotebook* m_pNotebook = nullptr;
  wxSpinCtrl* m_pX = nullptr;
  wxSpinCtrl* m_pY = nullptr;
  wxColourPickerCtrl* m_pColour = nullptr;
};

}  // namespace OrvaneSDK
