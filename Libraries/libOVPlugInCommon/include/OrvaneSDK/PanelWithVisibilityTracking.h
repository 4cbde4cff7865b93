#pragma once
// A settings panel that knows whether the user has ever seen it. A dialog that shows several
// plug-in panels in turn applies only the values of panels that were on screen: a panel never
// shown still holds whatever its controls were created with, not the user's choice.
#include "OrvaneSDK/OVSdkTypes.h"

#include <wx/panel.h>
#include <wx/xrc/xmlres.h>

namespace Tavrel {

class OV_SDK_API PanelWithVisibilityTracking : public wxPanel {
 public:
  PanelWithVisibilityTracking() { Bind(); }
  PanelWithVisibilityTracking(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                              const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                              const wxString& name = "panel");

  bool WasDisplayedVisiblyAtSomePoint() const { return m_wasDisplayed; }
  // The panel is about to be offered afresh (a new dialog holds it).
  void ResetToNeverYetShown() { m_wasDisplayed = false; }
  // The owner made the panel the current page; counts as seen even before it paints.
  void ForceRegisteringVisibility() { m_wasDisplayed = true; }
  // The dialog holding the panel is closing: the next dialog starts from "never shown".
  virtual void OnParentDialogClosing() { ResetToNeverYetShown(); }

 private:
  void Bind();
  void OnShow(wxShowEvent& event);
  void OnPaint(wxPaintEvent& event);
  void NoteIfOnScreen();

  bool m_wasDisplayed = false;

  wxDECLARE_DYNAMIC_CLASS(PanelWithVisibilityTracking);
};

// Lets layouts create the panel as <object class="PanelWithVisibilityTracking">, with the
// children and settings of a wxPanel.
class OV_SDK_API PanelWithVisibilityTrackingXmlHandler : public wxXmlResourceHandler {
 public:
  PanelWithVisibilityTrackingXmlHandler();
  wxObject* DoCreateResource() override;
  bool CanHandle(wxXmlNode* node) override;

 private:
  wxDECLARE_DYNAMIC_CLASS(PanelWithVisibilityTrackingXmlHandler);
};

}  // namespace Tavrel
