/*
 * Gives a document its own child frame under the main frame, with menu bar, toolbar and status
 * bar, and turns the experiment menus on once the frame is shown. Closing runs the other way: the
 * frame is destroyed, and the menus are turned off when no other document remains.
 */
#include "OVPlaceholderView.h"

#include "DummyWindowForMainMenuBarCode.h"
#include "OVApp.h"
#include "OVMainFrame.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace Orvane
{
wxIMPLEMENT_DYNAMIC_CLASS(OVPlaceholderView, wxView);

bool OVPlaceholderView::OnCreate(wxDocument* doc, long flags)
{
    if (!wxView::OnCreate(doc, flags))
        return false;
    wxGetApp().MakeSureSplashscreenIsDestroyedNow();
    auto* frame = new wxDocChildFrame(doc, this, wxGetApp().GetMainFrame(), wxID_ANY,
                                      doc->GetUserReadableName(), wxDefaultPosition,
                                      wxSize(770, 540));
    frame->SetMenuBar(DummyWindowForMainMenuBarCode::CreateMenuBar());
    OVMainFrame::ShowToolbarHere(frame, true);
    OVMainFrame::ShowStatusBarHere(frame, true);
    auto* panel = new wxPanel(frame);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(panel, wxID_ANY, doc->GetUserReadableName()), 0, wxALL, 20);
    panel->SetSizer(sizer);
    SetFrame(frame);
    frame->Show();
    if (OVMainFrame* main = wxGetApp().GetMainFrame())
        main->ToggleExperimentSpecificMenus(true);
    return true;
}

bool OVPlaceholderView::OnClose(bool deleteWindow)
{
    if (!wxView::OnClose(deleteWindow))
        return false;
    Activate(false);
    if (deleteWindow && GetFrame())
    {
        GetFrame()->Destroy();
        SetFrame(nullptr);
    }
    OVMainFrame* main = wxGetApp().GetMainFrame();
    // The document being closed is still in the manager's list at this point, so a size of 1 means
    // it was the last. With two open, the size is 2 and the menus stay enabled.
    if (main && GetDocumentManager() && GetDocumentManager()->GetDocumentsVector().size() <= 1)
        main->ToggleExperimentSpecificMenus(false);
    return true;
}
} // namespace Orvane
