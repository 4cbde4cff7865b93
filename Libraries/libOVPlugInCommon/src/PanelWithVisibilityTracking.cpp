/*
 * Remembers whether a panel has ever been visible on screen, and lets XRC layouts create such
 * panels. Show and paint events both lead to NoteIfOnScreen, which sets m_wasDisplayed and never
 * clears it. The XML handler builds the panel, applies the common window settings and then creates
 * its children.
 */
#include "OrvaneSDK/PanelWithVisibilityTracking.h"

#include <wx/dcclient.h>

namespace Tavrel {

wxIMPLEMENT_DYNAMIC_CLASS(PanelWithVisibilityTracking, wxPanel);

PanelWithVisibilityTracking::PanelWithVisibilityTracking(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                                         const wxSize& size, long style, const wxString& name)
    : wxPanel(parent, id, pos, size, style, name) {
  Bind();
}

void PanelWithVisibilityTracking::Bind() {
  // Qualified because this class's own Bind hides the inherited one.
  wxPanel::Bind(wxEVT_SHOW, &PanelWithVisibilityTracking::OnShow, this);
  wxPanel::Bind(wxEVT_PAINT, &PanelWithVisibilityTracking::OnPaint, this);
}

void PanelWithVisibilityTracking::NoteIfOnScreen() {
  // True only if the parents are shown as well, so a panel on a hidden page does not count yet.
  if (IsShownOnScreen()) m_wasDisplayed = true;
}

void PanelWithVisibilityTracking::OnShow(wxShowEvent& event) {
  event.Skip();
  if (event.IsShown()) NoteIfOnScreen();
}

void PanelWithVisibilityTracking::OnPaint(wxPaintEvent& event) {
  // A paint handler must paint; the panel draws nothing of its own.
  wxPaintDC dc(this);
  (void)event;
  // Catches a panel whose show event came while a parent was still hidden: it is painted once it
  // really appears.
  NoteIfOnScreen();
}

// ------------------------------------------------------------------ layout handler

wxIMPLEMENT_DYNAMIC_CLASS(PanelWithVisibilityTrackingXmlHandler, wxXmlResourceHandler);

PanelWithVisibilityTrackingXmlHandler::PanelWithVisibilityTrackingXmlHandler() {
  XRC_ADD_STYLE(wxTAB_TRAVERSAL);
  XRC_ADD_STYLE(wxWS_EX_VALIDATE_RECURSIVELY);
  AddWindowStyles();
}

wxObject* PanelWithVisibilityTrackingXmlHandler::DoCreateResource() {
  XRC_MAKE_INSTANCE(panel, PanelWithVisibilityTracking)
  panel->Create(m_parentAsWindow, GetID(), GetPosition(), GetSize(), GetStyle(wxT("style"), wxTAB_TRAVERSAL),
                GetName());
  SetupWindow(panel);
  CreateChildren(panel);
  return panel;
}

bool PanelWithVisibilityTrackingXmlHandler::CanHandle(wxXmlNode* node) {
  return IsOfClass(node, wxT("PanelWithVisibilityTracking"));
}

}  // namespace Tavrel
